// A variant value for settings and property lists: number, boolean, string, or a
// vector or map of values. Conversions between kinds never assert or throw.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace cocos2d {

class Value;

using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

class Value {
public:
    enum class Type { NONE, INTEGER, FLOAT, DOUBLE, BOOLEAN, STRING, VECTOR, MAP };

    static const Value Null;

    Value();
    explicit Value(int v);
    // Held as an INTEGER; the full unsigned range is kept.
    explicit Value(unsigned int v);
    // Wide integers (for example from a property list) are kept as they are; asInt
    // clamps them.
    explicit Value(long long v);
    explicit Value(float v);
    explicit Value(double v);
    explicit Value(bool v);
    // A null pointer gives an empty string.
    explicit Value(const char* v);
    explicit Value(const std::string& v);
    explicit Value(std::string&& v);
    explicit Value(const ValueVector& v);
    explicit Value(ValueVector&& v);
    explicit Value(const ValueMap& v);
    explicit Value(ValueMap&& v);

    Value(const Value& other);
    Value(Value&& other) noexcept;
    ~Value();

    Value& operator=(const Value& other);
    // Leaves `other` NONE.
    Value& operator=(Value&& other) noexcept;
    Value& operator=(int v);
    Value& operator=(unsigned int v);
    Value& operator=(long long v);
    Value& operator=(float v);
    Value& operator=(double v);
    Value& operator=(bool v);
    Value& operator=(const char* v);
    Value& operator=(const std::string& v);
    Value& operator=(std::string&& v);
    Value& operator=(const ValueVector& v);
    Value& operator=(ValueVector&& v);
    Value& operator=(const ValueMap& v);
    Value& operator=(ValueMap&& v);

    // Same type and same content (FLOAT and DOUBLE are different types).
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    Type getType() const { return _type; }
    bool isNull() const { return _type == Type::NONE; }

    // Numbers out of range are clamped, NaN gives 0, strings are read like atoi/atof
    // (leading digits, else 0), containers and NONE give 0.
    int asInt() const;
    unsigned int asUnsignedInt() const;
    long long asLongLong() const;
    float asFloat() const;
    double asDouble() const;
    // Numbers: != 0. Strings: false for "", "0" and "false", true otherwise.
    bool asBool() const;
    // INTEGER in decimal, FLOAT/DOUBLE in fixed notation with six decimals,
    // BOOLEAN "true"/"false"; "" for NONE and containers.
    std::string asString() const;

    // The held container, or an empty one for any other type. The non-const forms
    // return a scratch container (emptied at each call) for other types, so writing
    // through it never changes this value.
    ValueVector& asValueVector();
    const ValueVector& asValueVector() const;
    ValueMap& asValueMap();
    const ValueMap& asValueMap() const;

    // A readable dump for diagnostics, nested containers included.
    std::string getDescription() const;

    void clear();

    // The text readings behind the conversions, shared with the property-list reader.
    // parseInteger: like atoi (leading whitespace, optional sign, leading digits, else
    // 0) but saturating instead of overflowing. parseDouble: like atof (a leading
    // decimal, hexadecimal, inf or nan number, else 0) independent of the C locale.
    static long long parseInteger(const char* text);
    static double parseDouble(const char* text);

private:
    void copyFrom(const Value& other);
    void moveFrom(Value& other) noexcept;
    void describe(std::string& out, int indent) const;

    Type _type = Type::NONE;
    union {
        long long _int;
        float _float;
        double _double;
        bool _bool;
        std::string* _string;
        ValueVector* _vector;
        ValueMap* _map;
    };
};

} // namespace cocos2d
