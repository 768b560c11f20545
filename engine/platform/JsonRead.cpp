/*
 * Parses JSON text and reads the values by testing their kind before calling a JsonCpp accessor. A
 * failed lookup gives a reference to one shared null value, so lookups can be chained without
 * tests between them. The converters at the end turn that null into 0 or an empty string, whatever
 * fallback was passed.
 */
#include "platform/JsonRead.h"

#include <climits>
#include <cmath>
#include <memory>

namespace cocos2d {
namespace jsonread {

namespace {

const Json::Value& nullValue()
{
    // Lookups return references, so a miss needs an object that outlives the call.
    static const Json::Value null;
    return null;
}

} // namespace

bool parse(const char* begin, const char* end, Json::Value& root)
{
    root = Json::Value();
    if (!begin || !end || end <= begin) return false;
    try {
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        if (reader->parse(begin, end, &root, &errors)) return true;
    } catch (const std::exception&) {
        // JsonCpp throws instead of failing when nesting exceeds its depth limit.
    }
    // A failed parse may have filled part of root before the error.
    root = Json::Value();
    return false;
}

bool parse(const std::string& text, Json::Value& root)
{
    // Passing both ends keeps a zero byte inside the text from cutting it short.
    return parse(text.data(), text.data() + text.size(), root);
}

const Json::Value& member(const Json::Value& value, const char* key)
{
    if (!key || !value.isObject()) return nullValue();
    const Json::Value* found = value.find(key, key + std::char_traits<char>::length(key));
    return found ? *found : nullValue();
}

const Json::Value& member(const Json::Value& value, const std::string& key)
{
    if (!value.isObject()) return nullValue();
    const Json::Value* found = value.find(key.data(), key.data() + key.size());
    return found ? *found : nullValue();
}

bool hasMember(const Json::Value& value, const char* key)
{
    // A member that holds null counts as present here, while member() gives a null value in both
    // cases.
    return key && value.isObject() && value.find(key, key + std::char_traits<char>::length(key)) != nullptr;
}

const Json::Value& element(const Json::Value& value, Json::ArrayIndex index)
{
    if (!value.isArray() || index >= value.size()) return nullValue();
    return value[index];
}

Json::ArrayIndex size(const Json::Value& value)
{
    return value.isArray() || value.isObject() ? value.size() : 0;
}

int toInt(const Json::Value& value, int fallback)
{
    switch (value.type()) {
    case Json::nullValue: return 0;
    case Json::booleanValue: return value.asBool() ? 1 : 0;
    case Json::intValue: {
        const Json::LargestInt v = value.asLargestInt();
        // A plain cast would change the number: 3000000000 gives the fallback.
        return v >= INT_MIN && v <= INT_MAX ? static_cast<int>(v) : fallback;
    }
    case Json::uintValue: {
        const Json::LargestUInt v = value.asLargestUInt();
        return v <= static_cast<Json::LargestUInt>(INT_MAX) ? static_cast<int>(v) : fallback;
    }
    case Json::realValue: {
        // Both bounds lie one outside int and are exclusive, because the fraction is cut off:
        // 2147483647.9 gives 2147483647, while 2147483648.0 gives the fallback. Converting a
        // double beyond the range would be undefined.
        const double v = value.asDouble();
        // Truncated toward zero, as asInt does, when the result fits.
        return std::isfinite(v) && v > static_cast<double>(INT_MIN) - 1.0 && v < static_cast<double>(INT_MAX) + 1.0
                   ? static_cast<int>(v)
                   : fallback;
    }
    default: return fallback;
    }
}

std::string toString(const Json::Value& value, const std::string& fallback)
{
    switch (value.type()) {
    case Json::nullValue: return std::string();
    case Json::stringValue:
    case Json::booleanValue:
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
        try {
            return value.asString();
        } catch (const std::exception&) {
            return fallback;
        }
    default: return fallback;
    }
}

} // namespace jsonread
} // namespace cocos2d
