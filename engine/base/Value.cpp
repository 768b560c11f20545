/*
 * Implements a tagged value that holds nothing, a number, a boolean, a string, a vector or a map.
 * _type tells which member is meaningful; strings and containers are heap objects owned through
 * raw pointers. Copying duplicates the whole tree, moving hands the pointer over and leaves the
 * source as NONE, and clear is where owned memory is freed. The conversions do not report failure:
 * they clamp, parse what they can, or fall back to zero or an empty result.
 */
#include "base/Value.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

namespace cocos2d {

const Value Value::Null;

namespace {

// Lists the whitespace characters itself, so parsing does not depend on the C locale.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Limits are compared as long long, so Int's whole range must fit in it. For unsigned int, -1
// becomes 0 and 4294967296 becomes 4294967295.
template <class Int>
Int clampToInt(long long v)
{
    if (v < static_cast<long long>(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    if (v > static_cast<long long>(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(v);
}

// Truncates toward zero, clamps to the target's range, maps NaN to 0. Bounds are
// compared in double, where both ends of every target range here are exact (INT_MAX,
// UINT_MAX) or a power of two (2^63).
template <class Int>
Int truncateToInt(double d)
{
    // NaN would fail both range tests below and reach the cast, which is undefined for it.
    if (std::isnan(d)) return 0;
    const double lo = static_cast<double>(std::numeric_limits<Int>::min());
    // For int, digits is 31 and the bound is 2147483648, so 2147483647.5 still passes and
    // truncates to 2147483647. For long long the maximum itself has no exact double, hence the
    // exclusive power of two.
    const double hiExclusive = std::ldexp(1.0, std::numeric_limits<Int>::digits);
    if (d <= lo) return std::numeric_limits<Int>::min();
    if (d >= hiExclusive) return std::numeric_limits<Int>::max();
    return static_cast<Int>(d);
}

float toFloat(double d)
{
    // Explicit overflow handling: converting an out-of-range double to float is
    // undefined in C++.
    if (d > static_cast<double>(std::numeric_limits<float>::max()))
        return std::numeric_limits<float>::infinity();
    if (d < -static_cast<double>(std::numeric_limits<float>::max()))
        return -std::numeric_limits<float>::infinity();
    // NaN fails both tests above and stays NaN.
    return static_cast<float>(d);
}

} // namespace

// Reads optional whitespace, one optional sign and then digits, stopping at the first other
// character: "12abc" gives 12 and "abc" gives 0. Values out of range saturate.
long long Value::parseInteger(const char* text)
{
    if (!text) return 0;
    const char* p = text;
    while (isSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // Accumulate as a negative number: its range is one larger than the positive one.
    long long acc = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const int digit = *p - '0';
        // Checks before multiplying, because signed overflow is undefined. The division truncates
        // toward zero: with acc = -922337203685477580, digit 8 is accepted and gives exactly
        // LLONG_MIN, while digit 9 makes the bound -922337203685477579 and saturates.
        if (acc < (LLONG_MIN + digit) / 10) {
            acc = LLONG_MIN;
            while (*p >= '0' && *p <= '9') ++p;
            break;
        }
        acc = acc * 10 - digit;
    }
    if (negative) return acc;
    // LLONG_MIN has no positive counterpart, so negating it would overflow; a positive input that
    // reached it becomes LLONG_MAX.
    return acc == LLONG_MIN ? LLONG_MAX : -acc;
}

double Value::parseDouble(const char* text)
{
    if (!text) return 0.0;
    const char* p = text;
    while (isSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // from_chars accepts a minus of its own, so without this "+-5" would be read as -5.
    if (*p == '+' || *p == '-') return 0.0;

    std::chars_format fmt = std::chars_format::general;
    // from_chars does not take a "0x" prefix, so it is stripped and the hex format chosen. When no
    // hex digit or dot follows, the text stays decimal and yields the 0 before the x.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        const char c = p[2];
        const bool hexDigit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
                              (c >= 'A' && c <= 'F') || c == '.';
        if (hexDigit) {
            p += 2;
            fmt = std::chars_format::hex;
        }
    }
    const char* end = p;
    while (*end) ++end;

    double value = 0.0;
    // Stops at the first character that does not fit and ignores the locale, so "1,5" gives 1.
    const std::from_chars_result r = std::from_chars(p, end, value, fmt);
    if (r.ec == std::errc::result_out_of_range) {
        // Overflow or underflow: strtod gives the saturated result (HUGE_VAL or 0).
        std::string token = fmt == std::chars_format::hex ? "0x" : "";
        // r.ptr marks the end of the matched number, which keeps trailing text out of the token.
        // The value must be recomputed because from_chars leaves it unmodified on a range error.
        token.append(p, r.ptr);
        value = std::strtod(token.c_str(), nullptr);
    } else if (r.ec != std::errc()) {
        return 0.0;
    }
    // Applied last so that it also reaches saturated results: "-1e999" gives negative infinity.
    return negative ? -value : value;
}

Value::Value() : _int(0) {}
Value::Value(int v) : _type(Type::INTEGER), _int(v) {}
// Widened rather than reinterpreted, so 4294967295 stays positive. The original width is not
// remembered; asInt clamps such a value.
Value::Value(unsigned int v) : _type(Type::INTEGER), _int(static_cast<long long>(v)) {}
Value::Value(long long v) : _type(Type::INTEGER), _int(v) {}
Value::Value(float v) : _type(Type::FLOAT), _float(v) {}
Value::Value(double v) : _type(Type::DOUBLE), _double(v) {}
Value::Value(bool v) : _type(Type::BOOLEAN), _bool(v) {}
// A null pointer becomes an empty STRING, not a NONE value.
Value::Value(const char* v) : _type(Type::STRING), _string(new std::string(v ? v : "")) {}
Value::Value(const std::string& v) : _type(Type::STRING), _string(new std::string(v)) {}
Value::Value(std::string&& v) : _type(Type::STRING), _string(new std::string(std::move(v))) {}
Value::Value(const ValueVector& v) : _type(Type::VECTOR), _vector(new ValueVector(v)) {}
Value::Value(ValueVector&& v) : _type(Type::VECTOR), _vector(new ValueVector(std::move(v))) {}
Value::Value(const ValueMap& v) : _type(Type::MAP), _map(new ValueMap(v)) {}
Value::Value(ValueMap&& v) : _type(Type::MAP), _map(new ValueMap(std::move(v))) {}

Value::Value(const Value& other) : _int(0)
{
    copyFrom(other);
}

Value::Value(Value&& other) noexcept : _int(0)
{
    moveFrom(other);
}

Value::~Value()
{
    clear();
}

Value& Value::operator=(const Value& other)
{
    if (this != &other) {
        // Copy before releasing: `other` may live inside this value's container.
        Value copy(other);
        // moveFrom overwrites the pointer without freeing it, so the old contents must go first.
        // Had the copy above thrown, this value would still be intact.
        clear();
        moveFrom(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept
{
    if (this != &other) {
        // Take `other` out first, for the same reason as in the copy assignment.
        Value taken(std::move(other));
        clear();
        moveFrom(taken);
    }
    return *this;
}

// These overloads build a temporary and move-assign it, so an argument that lives inside this
// value is taken out before the old contents are freed.
Value& Value::operator=(int v) { return *this = Value(v); }
Value& Value::operator=(unsigned int v) { return *this = Value(v); }
Value& Value::operator=(long long v) { return *this = Value(v); }
Value& Value::operator=(float v) { return *this = Value(v); }
Value& Value::operator=(double v) { return *this = Value(v); }
Value& Value::operator=(bool v) { return *this = Value(v); }
Value& Value::operator=(const char* v) { return *this = Value(v); }
Value& Value::operator=(const std::string& v) { return *this = Value(v); }
Value& Value::operator=(std::string&& v) { return *this = Value(std::move(v)); }
Value& Value::operator=(const ValueVector& v) { return *this = Value(v); }
Value& Value::operator=(ValueVector&& v) { return *this = Value(std::move(v)); }
Value& Value::operator=(const ValueMap& v) { return *this = Value(v); }
Value& Value::operator=(ValueMap&& v) { return *this = Value(std::move(v)); }

// Expects this value to own nothing, as existing pointers are overwritten without a delete.
// Containers copy their elements through the copy constructor, which makes the copy deep.
void Value::copyFrom(const Value& other)
{
    switch (other._type) {
    case Type::STRING: _string = new std::string(*other._string); break;
    case Type::VECTOR: _vector = new ValueVector(*other._vector); break;
    case Type::MAP: _map = new ValueMap(*other._map); break;
    case Type::FLOAT: _float = other._float; break;
    case Type::DOUBLE: _double = other._double; break;
    case Type::BOOLEAN: _bool = other._bool; break;
    default: _int = other._int; break;
    }
    // Set after the allocations, so the tag never announces a pointer that was not obtained.
    _type = other._type;
}

void Value::moveFrom(Value& other) noexcept
{
    // Containers change hands by pointer; scalars are copied.
    switch (other._type) {
    case Type::STRING: _string = other._string; break;
    case Type::VECTOR: _vector = other._vector; break;
    case Type::MAP: _map = other._map; break;
    case Type::FLOAT: _float = other._float; break;
    case Type::DOUBLE: _double = other._double; break;
    case Type::BOOLEAN: _bool = other._bool; break;
    default: _int = other._int; break;
    }
    _type = other._type;
    // Without this reset both values would own the same pointer and delete it twice.
    other._type = Type::NONE;
    other._int = 0;
}

void Value::clear()
{
    switch (_type) {
    case Type::STRING: delete _string; break;
    case Type::VECTOR: delete _vector; break;
    case Type::MAP: delete _map; break;
    default: break;
    }
    // The reset makes a second clear harmless, such as the one in the destructor.
    _type = Type::NONE;
    _int = 0;
}

bool Value::operator==(const Value& other) const
{
    // Also makes a value holding NaN equal to itself, which the member comparisons below would
    // deny.
    if (this == &other) return true;
    // Types are not converted for comparison: INTEGER 1 differs from DOUBLE 1.0.
    if (_type != other._type) return false;
    switch (_type) {
    case Type::NONE: return true;
    case Type::INTEGER: return _int == other._int;
    case Type::FLOAT: return _float == other._float;
    case Type::DOUBLE: return _double == other._double;
    case Type::BOOLEAN: return _bool == other._bool;
    case Type::STRING: return *_string == *other._string;
    case Type::VECTOR: return *_vector == *other._vector;
    case Type::MAP: return *_map == *other._map;
    }
    return false;
}

long long Value::asLongLong() const
{
    switch (_type) {
    case Type::INTEGER: return _int;
    case Type::FLOAT: return truncateToInt<long long>(_float);
    case Type::DOUBLE: return truncateToInt<long long>(_double);
    case Type::BOOLEAN: return _bool ? 1 : 0;
    case Type::STRING: return parseInteger(_string->c_str());
    default: return 0;
    }
}

// Strings go through parseInteger and its digits-only reading, so "1e3" gives 1 here while
// asDouble gives 1000.
int Value::asInt() const
{
    switch (_type) {
    case Type::FLOAT: return truncateToInt<int>(_float);
    case Type::DOUBLE: return truncateToInt<int>(_double);
    default: return clampToInt<int>(asLongLong());
    }
}

// Negative numbers become 0 instead of wrapping around.
unsigned int Value::asUnsignedInt() const
{
    switch (_type) {
    case Type::FLOAT: return truncateToInt<unsigned int>(_float);
    case Type::DOUBLE: return truncateToInt<unsigned int>(_double);
    default: return clampToInt<unsigned int>(asLongLong());
    }
}

double Value::asDouble() const
{
    switch (_type) {
    case Type::INTEGER: return static_cast<double>(_int);
    case Type::FLOAT: return _float;
    case Type::DOUBLE: return _double;
    case Type::BOOLEAN: return _bool ? 1.0 : 0.0;
    case Type::STRING: return parseDouble(_string->c_str());
    default: return 0.0;
    }
}

float Value::asFloat() const
{
    // A FLOAT is returned untouched; other types pass through double, where 1e300 turns into
    // infinity.
    return _type == Type::FLOAT ? _float : toFloat(asDouble());
}

bool Value::asBool() const
{
    switch (_type) {
    case Type::INTEGER: return _int != 0;
    case Type::FLOAT: return _float != 0.f;
    case Type::DOUBLE: return _double != 0.0;
    case Type::BOOLEAN: return _bool;
    // The comparison is exact, so "0.0", "False" and " 0" all count as true.
    case Type::STRING: return !(_string->empty() || *_string == "0" || *_string == "false");
    default: return false;
    }
}

std::string Value::asString() const
{
    switch (_type) {
    case Type::INTEGER: return std::to_string(_int);
    // std::to_string prints six decimals: 0.5 becomes "0.500000", and very small values read as
    // zero.
    case Type::FLOAT: return std::to_string(_float);
    case Type::DOUBLE: return std::to_string(_double);
    case Type::BOOLEAN: return _bool ? "true" : "false";
    case Type::STRING: return *_string;
    // NONE and the containers give an empty string; getDescription is the one that prints their
    // contents.
    default: return std::string();
    }
}

ValueVector& Value::asValueVector()
{
    if (_type == Type::VECTOR) return *_vector;
    // A value of another type hands out a per-thread scratch vector. Writes to it do not change
    // this value, and the next mismatched call on the same thread empties it, so the reference
    // must not be kept.
    thread_local ValueVector scratch;
    scratch.clear();
    return scratch;
}

const ValueVector& Value::asValueVector() const
{
    // Shared by mismatched calls; being const, it cannot be altered through the returned
    // reference.
    static const ValueVector empty;
    return _type == Type::VECTOR ? *_vector : empty;
}

ValueMap& Value::asValueMap()
{
    if (_type == Type::MAP) return *_map;
    // Follows the same rule as the scratch vector above: what is written here is lost at the next
    // mismatched call.
    thread_local ValueMap scratch;
    scratch.clear();
    return scratch;
}

const ValueMap& Value::asValueMap() const
{
    static const ValueMap empty;
    return _type == Type::MAP ? *_map : empty;
}

std::string Value::getDescription() const
{
    std::string out;
    describe(out, 0);
    return out;
}

void Value::describe(std::string& out, int indent) const
{
    // Two spaces per level. Elements get one level more than the closing bracket, which lines up
    // with the parent; the opening bracket continues the current line.
    const std::string pad(static_cast<std::size_t>(indent) * 2, ' ');
    switch (_type) {
    case Type::NONE: out += "null"; break;
    // The text is written as stored, without escaping quotes or line breaks, so the output is for
    // reading and not for parsing back.
    case Type::STRING: out += '"'; out += *_string; out += '"'; break;
    case Type::VECTOR:
        out += "[\n";
        for (const Value& v : *_vector) {
            out += pad + "  ";
            v.describe(out, indent + 1);
            out += '\n';
        }
        out += pad + "]";
        break;
    case Type::MAP:
        out += "{\n";
        // Entries appear in the map's own iteration order.
        for (const auto& kv : *_map) {
            out += pad + "  " + kv.first + ": ";
            kv.second.describe(out, indent + 1);
            out += '\n';
        }
        out += pad + "}";
        break;
    default: out += asString(); break;
    }
}

} // namespace cocos2d
