/*
 * Builds trees of reference-counted objects out of Value data and implements how a dictionary owns
 * what it holds. A property list comes from FileUtils as a ValueMap; newDictionary, newArray and
 * newObjectFor then call one another until the whole tree is converted. These helpers return
 * objects their caller owns, and since the containers retain what is added, each helper releases
 * its own reference afterwards. The public create functions autorelease their result, so a caller
 * that keeps it must retain it.
 */
#include "platform/Dictionary.h"

#include "platform/FileUtils.h"

namespace cocos2d {

namespace {

__Array* newArray(const ValueVector& vector);
__Dictionary* newDictionary(const ValueMap& map);

// A new object (reference count 1, not autoreleased) for a value, or null for NONE.
Ref* newObjectFor(const Value& value)
{
    switch (value.getType()) {
    case Value::Type::NONE: return nullptr;
    case Value::Type::VECTOR: return newArray(value.asValueVector());
    case Value::Type::MAP: return newDictionary(value.asValueMap());
    // Numbers and booleans end up here too: only their text is kept, not their type.
    default: return new __String(value.asString());
    }
}

__Array* newArray(const ValueVector& vector)
{
    auto* array = new __Array();
    for (const Value& v : vector) {
        // NONE elements are left out, so later ones move down: {a, NONE, b} becomes an array of
        // two with b at index 1.
        if (Ref* obj = newObjectFor(v)) {
            array->addObject(obj);
            obj->release();
        }
    }
    return array;
}

__Dictionary* newDictionary(const ValueMap& map)
{
    auto* dict = new __Dictionary();
    for (const auto& kv : map) {
        if (Ref* obj = newObjectFor(kv.second)) {
            dict->setObject(obj, kv.first);
            obj->release();
        }
    }
    return dict;
}

} // namespace

__String* __String::create(const std::string& str)
{
    auto* s = new __String(str);
    s->autorelease();
    return s;
}

int __String::intValue() const { return Value(_string).asInt(); }
unsigned int __String::uintValue() const { return Value(_string).asUnsignedInt(); }
float __String::floatValue() const { return Value(_string).asFloat(); }
double __String::doubleValue() const { return Value(_string).asDouble(); }
bool __String::boolValue() const { return Value(_string).asBool(); }

__Array* __Array::create()
{
    auto* array = new __Array();
    array->autorelease();
    return array;
}

__Dictionary* __Dictionary::create()
{
    auto* dict = new __Dictionary();
    dict->autorelease();
    return dict;
}

__Dictionary* __Dictionary::createWithValueMap(const ValueMap& map)
{
    __Dictionary* dict = newDictionary(map);
    dict->autorelease();
    return dict;
}

__Dictionary* __Dictionary::createWithContentsOfFile(const char* path)
{
    if (!path || !*path) return nullptr;
    ValueMap map;
    if (!FileUtils::getInstance()->tryGetValueMapFromFile(path, map)) return nullptr;
    return createWithValueMap(map);
}

__Dictionary::~__Dictionary()
{
    for (auto& kv : _objects) kv.second->release();
}

Ref* __Dictionary::objectForKey(const std::string& key) const
{
    const auto it = _objects.find(key);
    return it == _objects.end() ? nullptr : it->second;
}

void __Dictionary::setObject(Ref* object, const std::string& key)
{
    if (!object) return;
    // Retain comes before the release below: when the same object is set under its key again,
    // releasing first could destroy it.
    object->retain();
    Ref*& slot = _objects[key];
    Ref* previous = slot;
    slot = object;
    if (previous) previous->release();
}

void __Dictionary::removeObjectForKey(const std::string& key)
{
    const auto it = _objects.find(key);
    if (it == _objects.end()) return;
    Ref* obj = it->second;
    // The entry goes before the release, so a destructor run by the release no longer finds the
    // object in the map.
    _objects.erase(it);
    obj->release();
}

std::vector<std::string> __Dictionary::allKeys() const
{
    std::vector<std::string> keys;
    keys.reserve(_objects.size());
    for (const auto& kv : _objects) keys.push_back(kv.first);
    return keys;
}

} // namespace cocos2d
