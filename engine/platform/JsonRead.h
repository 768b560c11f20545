// Reading JsonCpp values without exceptions. JsonCpp's accessors throw
// Json::LogicError on a value of the wrong kind (a member of an array, asInt of
// a string, asString of an object); a server answer or a course list must never
// end the program that way. These readers return a fallback instead, and never
// insert missing members (all access is const).
#pragma once

#include <string>

#include <json/json.h>

namespace cocos2d {
namespace jsonread {

// Parses with a default Json::CharReaderBuilder. False (root null) for an empty
// text, plain text, malformed or too deeply nested JSON.
bool parse(const std::string& text, Json::Value& root);
bool parse(const char* begin, const char* end, Json::Value& root);

// The member of an object, or a null value when `value` is not an object or has
// no such member.
const Json::Value& member(const Json::Value& value, const char* key);
const Json::Value& member(const Json::Value& value, const std::string& key);
bool hasMember(const Json::Value& value, const char* key);
// The element of an array, or a null value.
const Json::Value& element(const Json::Value& value, Json::ArrayIndex index);
// Elements of an array or members of an object; 0 for anything else.
Json::ArrayIndex size(const Json::Value& value);

// Integers, and reals truncated, when they fit an int; bools as 1/0; null (a
// missing member) as 0. Anything else, strings included, gives the fallback.
int toInt(const Json::Value& value, int fallback = 0);
// Strings as they are, numbers and bools as their text, null as "". Arrays and
// objects give the fallback.
std::string toString(const Json::Value& value, const std::string& fallback = std::string());

} // namespace jsonread
} // namespace cocos2d
