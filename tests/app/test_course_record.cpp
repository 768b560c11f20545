// Reading course items of a server reply into records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CourseRecord.h"
#include "platform/JsonRead.h"

namespace {

Json::Value parsed(const std::string& text)
{
    Json::Value root;
    EXPECT_TRUE(cocos2d::jsonread::parse(text, root)) << text;
    return root;
}

} // namespace

TEST(CourseRecord, StartsFromItsDefaults)
{
    const CourseRecord record;
    EXPECT_EQ(record.courseId, 0);
    EXPECT_EQ(record.subject, 1);
    EXPECT_EQ(record.gradeId, 0);
    EXPECT_EQ(record.lectureId, 0);
    EXPECT_EQ(record.size, 0);
    EXPECT_TRUE(record.hash.empty() && record.name.empty() && record.url.empty() && record.version.empty());
}

TEST(CourseRecord, ReadsEveryMemberOfACourseItem)
{
    CourseRecord record;
    ASSERT_TRUE(CourseRecord::fromJson(
        parsed(R"({"id":7,"subject":1,"grade":2,"lesson":305,"hash":"","name":"Shapes","url":"",)"
               R"("size":0,"version":"1.1"})"),
        record));
    EXPECT_EQ(record.courseId, 7);
    EXPECT_EQ(record.subject, 1);
    EXPECT_EQ(record.gradeId, 2);
    // "lesson" arrives as one number that lectureId keeps whole: for 305, 305 / 100 is 3 and 305 %
    // 100 is 5.
    EXPECT_EQ(record.lectureId / 100, 3);
    EXPECT_EQ(record.lectureId % 100, 5);
    EXPECT_EQ(record.name, "Shapes");
    EXPECT_EQ(record.version, "1.1");
    EXPECT_TRUE(record.hash.empty());  // not downloaded
    EXPECT_TRUE(record.url.empty());   // not downloadable
}

TEST(CourseRecord, ConvertsNumbersAsTheServerMaySendThem)
{
    // A pointer to member lets one table check different int fields; record.*c.field reads the
    // field that the row names.
    struct Case {
        const char* item;
        int CourseRecord::*field;
        int value;
    };
    // Fractions are cut toward zero, so -12.9 gives -12 and not -13. The last row is the largest
    // value a 32-bit int holds, which still has to be accepted.
    const Case cases[] = {
        {R"({"size":12.9})", &CourseRecord::size, 12},
        {R"({"size":-12.9})", &CourseRecord::size, -12},
        {R"({"grade":true})", &CourseRecord::gradeId, 1},
        {R"({"grade":false})", &CourseRecord::gradeId, 0},
        {R"({"id":3})", &CourseRecord::lectureId, 0},      // missing "lesson"
        {R"({"id":3})", &CourseRecord::subject, 0},        // missing "subject": 0, not 1
        {R"({"lesson":null})", &CourseRecord::lectureId, 0},
        {R"({"size":2147483647})", &CourseRecord::size, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        CourseRecord record;
        ASSERT_TRUE(CourseRecord::fromJson(parsed(c.item), record));
        EXPECT_EQ(record.*c.field, c.value);
    }
    CourseRecord record;
    ASSERT_TRUE(CourseRecord::fromJson(parsed(R"({"name":null})"), record));
    EXPECT_EQ(record.name, "");
}

TEST(CourseRecord, RefusesMalformedItems)
{
    // The first four are not objects. The others carry one member of the wrong kind or out of
    // range: "2" is not turned into a number, 1.2 is not turned into a text, and 1e12 and
    // -3000000000 do not fit a 32-bit int.
    const char* items[] = {
        "5", "[]", "\"text\"", "null",
        R"({"grade":"a"})", R"({"grade":"2"})", R"({"name":{}})", R"({"url":["x"]})",
        R"({"size":1e12})", R"({"id":-3000000000})", R"({"version":1.2})", R"({"hash":7})",
        R"({"subject":{"a":1}})",
    };
    for (const char* item : items) {
        SCOPED_TRACE(item);
        CourseRecord record;
        // Without an old value here, a call that returned false and left the record untouched
        // would pass as well.
        record.name = "stale";
        EXPECT_FALSE(CourseRecord::fromJson(parsed(item), record));
        EXPECT_EQ(record.name, "");  // back at the defaults
        EXPECT_EQ(record.subject, 1);
        // The overload with one argument has no success flag; a refused item shows as a record
        // with the default courseId 0.
        EXPECT_EQ(CourseRecord::fromJson(parsed(item)).courseId, 0);
    }
}

TEST(CourseRecord, TheValidItemsOfAReplyAreReadBesideMalformedOnes)
{
    const Json::Value reply = parsed(
        R"({"code":0,"data":[{"id":1,"grade":1,"lesson":101,"hash":"h1","url":"u1","version":"1.0"},)"
        R"(5,{"id":2,"grade":"a"},{"id":3,"name":{}},{"id":4,"size":1e12},)"
        R"({"id":5,"grade":1,"lesson":102,"hash":"h2","url":"u2","version":"1.1"}]})");
    const Json::Value& data = cocos2d::jsonread::member(reply, "data");
    std::vector<int> read;
    for (Json::ArrayIndex i = 0; i < cocos2d::jsonread::size(data); ++i) {
        CourseRecord record;
        // Each element is judged alone, so the four bad ones between ids 1 and 5 cost neither of
        // the two valid ones.
        if (CourseRecord::fromJson(cocos2d::jsonread::element(data, i), record)) read.push_back(record.courseId);
    }
    EXPECT_EQ(read, (std::vector<int>{1, 5}));
}

TEST(CourseRecord, CopiesKeepAndMovesEmptyTheSource)
{
    CourseRecord source;
    source.courseId = 4;
    // Together with the name, this is longer than the inline buffer of the usual string libraries,
    // so the move has to hand over heap storage.
    source.hash = std::string(40, 'h');
    source.name = "Long enough to live on the heap, not inline";
    source.url = "u";
    source.version = "1.2";

    const CourseRecord copy = source;
    EXPECT_EQ(copy.hash, source.hash);
    EXPECT_EQ(copy.name, source.name);

    CourseRecord moved = std::move(source);
    EXPECT_EQ(moved.courseId, 4);
    EXPECT_EQ(moved.name, copy.name);
    // Reading the moved-from record is intended. The standard only promises that a moved-from
    // string is valid, with unspecified content, while the record is held to the stronger rule
    // that its texts are empty.
    EXPECT_TRUE(source.hash.empty() && source.name.empty() && source.url.empty() && source.version.empty());

    CourseRecord assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.hash, copy.hash);
    EXPECT_TRUE(moved.hash.empty() && moved.version.empty());
}
