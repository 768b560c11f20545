// One downloadable lecture package, in the shape in which the course server lists
// it, the local database stores it and the course catalogue keeps it.
#pragma once

#include <string>

#include <json/json.h>

struct CourseRecord {
    int courseId = 0;     // "id": the server's number; 0 in a record that was not found
    int subject = 1;      // "subject"
    int gradeId = 0;      // "grade": 1 to 5
    int lectureId = 0;    // "lesson": stage * 100 + lecture
    std::string hash;     // "hash": non-empty in the database once downloaded
    std::string name;     // "name"
    std::string url;      // "url": empty = not downloadable
    int size = 0;         // "size"
    std::string version;  // "version": dotted

    CourseRecord() = default;
    CourseRecord(const CourseRecord&) = default;
    CourseRecord& operator=(const CourseRecord&) = default;
    // Moving leaves the source's texts empty.
    CourseRecord(CourseRecord&& other) noexcept;
    CourseRecord& operator=(CourseRecord&& other) noexcept;

    // Reads one course item of a server reply, starting from the defaults. Number
    // members take whole numbers in the int range as they are, fractional ones
    // truncated towards zero, true/false as 1/0, and a missing or null member as 0
    // (a missing "subject" gives 0). Text members take a string as it is and a
    // missing or null member as "". Returns false, leaving `out` at the defaults,
    // when the item is malformed: not an object, a number member that is text, a
    // container or out of the int range, or a text member that is not a string.
    static bool fromJson(const Json::Value& item, CourseRecord& out);
    // The same, giving the record, or the default record for a malformed item.
    static CourseRecord fromJson(const Json::Value& item);
};
