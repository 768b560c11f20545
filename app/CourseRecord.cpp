// Reading one course item of a server reply.
#include "CourseRecord.h"

#include <utility>

#include "platform/JsonRead.h"

namespace {

// A number member: whole numbers in the int range, fractional ones truncated
// towards zero, true/false as 1/0, missing or null as 0. False for text,
// containers and numbers outside the int range.
bool readInt(const Json::Value& item, const char* key, int& out)
{
    const Json::Value& value = cocos2d::jsonread::member(item, key);
    if (value.isNull()) {
        out = 0;
        return true;
    }
    if (value.isBool()) {
        out = value.asBool() ? 1 : 0;
        return true;
    }
    if (!value.isNumeric() || !value.isConvertibleTo(Json::intValue)) return false;
    out = cocos2d::jsonread::toInt(value);
    return true;
}

// A text member: a string as it is, missing or null as "". False for anything else.
bool readText(const Json::Value& item, const char* key, std::string& out)
{
    const Json::Value& value = cocos2d::jsonread::member(item, key);
    if (value.isNull()) {
        out.clear();
        return true;
    }
    if (!value.isString()) return false;
    out = value.asString();
    return true;
}

} // namespace

CourseRecord::CourseRecord(CourseRecord&& other) noexcept
    : courseId(other.courseId),
      subject(other.subject),
      gradeId(other.gradeId),
      lectureId(other.lectureId),
      hash(std::move(other.hash)),
      name(std::move(other.name)),
      url(std::move(other.url)),
      size(other.size),
      version(std::move(other.version))
{
    other.hash.clear();
    other.name.clear();
    other.url.clear();
    other.version.clear();
}

CourseRecord& CourseRecord::operator=(CourseRecord&& other) noexcept
{
    if (this != &other) {
        courseId = other.courseId;
        subject = other.subject;
        gradeId = other.gradeId;
        lectureId = other.lectureId;
        hash = std::move(other.hash);
        name = std::move(other.name);
        url = std::move(other.url);
        size = other.size;
        version = std::move(other.version);
        other.hash.clear();
        other.name.clear();
        other.url.clear();
        other.version.clear();
    }
    return *this;
}

bool CourseRecord::fromJson(const Json::Value& item, CourseRecord& out)
{
    out = CourseRecord();
    if (!item.isObject()) return false;
    CourseRecord record;
    const bool wellFormed = readInt(item, "id", record.courseId) && readInt(item, "subject", record.subject) &&
                            readInt(item, "grade", record.gradeId) && readInt(item, "lesson", record.lectureId) &&
                            readText(item, "hash", record.hash) && readText(item, "name", record.name) &&
                            readText(item, "url", record.url) && readInt(item, "size", record.size) &&
                            readText(item, "version", record.version);
    if (!wellFormed) return false;
    out = std::move(record);
    return true;
}

CourseRecord CourseRecord::fromJson(const Json::Value& item)
{
    CourseRecord record;
    fromJson(item, record);
    return record;
}
