// Reference-counted string, array and dictionary objects, read from property lists at
// launch. Values are converted once, when a dictionary is built; callers tell the
// kinds apart with dynamic_cast.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Ref.h"
#include "base/Value.h"
#include "base/Vector.h"

namespace cocos2d {

class __String : public Ref {
public:
    // Autoreleased.
    static __String* create(const std::string& str);

    explicit __String(std::string str) : _string(std::move(str)) {}

    const char* getCString() const { return _string.c_str(); }
    const std::string& getString() const { return _string; }
    std::size_t length() const { return _string.size(); }
    int compare(const char* str) const { return _string.compare(str ? str : ""); }
    bool isEqual(const __String* other) const { return other && other->_string == _string; }

    // Read as Value reads strings: leading digits (else 0), "0"/"false"/"" false.
    int intValue() const;
    unsigned int uintValue() const;
    float floatValue() const;
    double doubleValue() const;
    bool boolValue() const;

private:
    std::string _string;
};

class __Array : public Ref {
public:
    // Empty and autoreleased.
    static __Array* create();

    std::size_t count() const { return _objects.size(); }
    // Null when the index is out of range.
    Ref* getObjectAtIndex(std::size_t index) const { return _objects.at(index); }
    Ref* getLastObject() const { return _objects.back(); }
    bool containsObject(Ref* object) const { return _objects.contains(object); }
    // Retains the object; null is ignored.
    void addObject(Ref* object) { _objects.pushBack(object); }
    void removeAllObjects() { _objects.clear(); }

private:
    Vector<Ref*> _objects;
};

class __Dictionary : public Ref {
public:
    // Empty and autoreleased.
    static __Dictionary* create();
    // An autoreleased dictionary holding the property list's contents (empty for an
    // empty dictionary), or null when the file is missing or does not read as a
    // dictionary. The path goes through the search paths.
    static __Dictionary* createWithContentsOfFile(const char* path);
    // An autoreleased dictionary converted from the map.
    static __Dictionary* createWithValueMap(const ValueMap& map);

    ~__Dictionary() override;

    // The object under the key, owned by the dictionary, or null when absent:
    // strings and numbers as __String (numbers in Value::asString form), arrays as
    // __Array, dictionaries as __Dictionary.
    Ref* objectForKey(const std::string& key) const;
    // Retains the object, replacing (and releasing) any object under the key.
    void setObject(Ref* object, const std::string& key);
    void removeObjectForKey(const std::string& key);
    std::size_t count() const { return _objects.size(); }
    std::vector<std::string> allKeys() const;

private:
    std::unordered_map<std::string, Ref*> _objects;
};

} // namespace cocos2d
