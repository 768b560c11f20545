// The course catalogue: its 240 lectures and their counts, entry access by lesson
// id, and the course-list chain with the replies it stores.
#include <string>
#include <vector>

#include "courses/CourseManagerHost.h"
#include "courses/HttpManager.h"

using namespace cocos2d;
using coursetest::courseItem;
using coursetest::itemsOf;
using coursetest::parseJson;

namespace {

// Adds nothing to the host; it only gives these tests a suite name of their own.
class CourseCatalogue : public coursetest::CourseManagerHost {};

TEST_F(CourseCatalogue, InitBuildsEveryLectureOfEveryGradeAndCountsThePresentOnesFromDisk)
{
    // 1101: lesson file and a hashed row, present. 1102: lesson file, no row.
    // 1203: hashed row, no lesson file. 2104: lesson file, row with an empty hash.
    // 3412: present. Ids are looked up by grade and lecture number.
    for (const char* id : {"1101", "1102", "2104", "3412"}) folder.write(std::string("res/NetRes/") + id + ".plist", "x");
    // The second number joins stage and lecture: grade 1 with 203 is stage 2, lecture 03, and
    // belongs to the file name 1203.plist. A lecture counts as present only when both its lesson
    // file and a row with a hash exist, so each half is left out once.
    for (const Json::Value& item : {courseItem(1, 101), courseItem(1, 203), courseItem(2, 104, "u", ""),
                                    courseItem(3, 412)}) {
        storage->insertCourseData(CourseRecord::fromJson(item));
    }
    // SetUp has already built the catalogue over an empty folder. The counts are taken during
    // init, so it has to run again now that the files and rows are in place.
    resetManager();

    ASSERT_EQ(manager->courses.size(), 5u);
    int entries = 0;
    for (int grade = 1; grade <= 5; ++grade) {
        const GradeCourses& gradeCourses = manager->courses.at(std::to_string(grade));
        ASSERT_EQ(gradeCourses.stages.size(), 4u);
        for (int stage = 1; stage <= 4; ++stage) {
            const auto& lectures = gradeCourses.stages.at(std::to_string(stage));
            ASSERT_EQ(lectures.size(), 12u);
            for (int lecture = 1; lecture <= 12; ++lecture) {
                // The lecture is padded to two digits: grade 1, stage 2, lecture 3 gives "1203".
                // Without the padding it would be "123" and miss its key.
                const std::string id = StringUtils::format("%d%d%.2d", grade, stage, lecture);
                ASSERT_EQ(lectures.count(id), 1u) << id;
                const CourseEntry& entry = lectures.at(id);
                EXPECT_EQ(entry.state, DownloadState::None);
                EXPECT_EQ(entry.downloader, nullptr);
                EXPECT_EQ(entry.received, 0.0);
                EXPECT_EQ(entry.expected, 0.0);
                // This holds for 1101 too, although its database row has a url: the rows serve for
                // counting and are not loaded into the catalogue's records.
                EXPECT_TRUE(entry.record.url.empty());
                EXPECT_EQ(entry.record.subject, 1) << "the default record";
                ++entries;
            }
        }
        EXPECT_EQ(gradeCourses.totalCount, 0);
    }
    // 5 grades of 4 stages with 12 lectures each.
    EXPECT_EQ(entries, 240);
    EXPECT_EQ(manager->requestIndex, 0);

    // Indexed by grade - 1. Grade 1 has 1101 and grade 3 has 3412; 1102, 1203 and 2104 each lack
    // one half and add nothing.
    const int expected[] = {1, 0, 1, 0, 0};
    for (int grade = 1; grade <= 5; ++grade) {
        EXPECT_EQ(manager->getDownloadedCount(grade), expected[grade - 1]) << "grade " << grade;
        // The count kept by init and a fresh count from disk have to agree.
        EXPECT_EQ(manager->countDownloaded(grade), expected[grade - 1]) << "grade " << grade;
    }
    // Counting a grade outside the catalogue answers 0 and must not create that grade as a side
    // effect.
    EXPECT_EQ(manager->countDownloaded(6), 0);
    EXPECT_EQ(manager->courses.count("6"), 0u);
}

TEST_F(CourseCatalogue, EntryAccessCreatesMissingLevelsAndNeverLooksUpTheEmptyId)
{
    // Ids outside the built range are answerable and get their levels on the way.
    EXPECT_EQ(manager->getCourseState("7305"), DownloadState::None);
    // The read above was enough to create the path: the first digit names the grade, the second
    // the stage, and the whole id is the key within the stage.
    ASSERT_EQ(manager->courses.count("7"), 1u);
    EXPECT_EQ(manager->courses.at("7").stages.at("3").count("7305"), 1u);
    // Lecture 13 lies past the twelve built ones, so here the grade and stage exist and only the
    // entry is new.
    manager->setCourseState("1113", DownloadState::Waiting);
    EXPECT_EQ(manager->courses.at("1").stages.at("1").at("1113").state, DownloadState::Waiting);

    // Each operation given "" does nothing and answers defaults.
    const auto before = manager->courses.size();
    // The values written under "" differ from the defaults (a url here, Downloaded below), so a
    // write that got through would show up when they are read back.
    CourseRecord record;
    record.url = "https://x";
    manager->setCourseRecord("", record);
    manager->setCourseState("", DownloadState::Downloading);
    manager->setProgress("", 5, 10);
    CourseEntry entry;
    entry.state = DownloadState::Downloaded;
    manager->setCourseEntry("", entry);
    manager->enqueueDownload("");
    manager->dequeueDownload("");
    manager->setCurrentDownload("");
    manager->clearCurrentDownload("");
    manager->addDownloadedCount("", 3);
    manager->startDownload("");
    manager->pauseDownload("");
    manager->retryDownload("");
    EXPECT_EQ(manager->getCourseRecord("").url, "");
    EXPECT_EQ(manager->getCourseRecord("").subject, 1);
    EXPECT_EQ(manager->getCourseState(""), DownloadState::None);
    EXPECT_EQ(manager->getProgress(""), 0);
    EXPECT_EQ(manager->getCourseEntry("").state, DownloadState::None);
    // These two take a grade key instead of a lesson id; an empty key has to be answered in the
    // same way.
    EXPECT_EQ(manager->getQueueFront(""), "");
    EXPECT_EQ(manager->getCurrentDownload(""), "");
    EXPECT_EQ(manager->courses.size(), before);
    EXPECT_EQ(manager->courses.count(""), 0u);
    EXPECT_TRUE(manager->downloadQueues.empty());
    EXPECT_TRUE(manager->currentDownloads.empty());
    // The start, pause and retry calls must return before they create a downloader or put up a
    // message box.
    EXPECT_EQ(downloads.downloaderCount(), 0u);
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(CourseCatalogue, EntriesRecordsStatesAndProgressAreStoredPerLecture)
{
    CourseEntry entry;
    entry.state = DownloadState::Downloaded;
    entry.received = 7;
    entry.expected = 9;
    entry.record = CourseRecord::fromJson(courseItem(2, 305));
    manager->setCourseEntry("2305", entry);
    EXPECT_EQ(manager->getCourseEntry("2305").state, DownloadState::Downloaded);
    EXPECT_EQ(manager->getCourseRecord("2305").lectureId, 305);
    // 7 of 9 is 77.8 percent, cut to 77.
    EXPECT_EQ(manager->getProgress("2305"), 77);

    manager->setCourseState("2305", DownloadState::None);
    manager->setProgress("2305", 1, 4);
    // Setting the state and the progress leaves the record alone: courseId is still 2 * 1000 +
    // 305.
    EXPECT_EQ(manager->getCourseEntry("2305").record.courseId, 2305);
    EXPECT_EQ(manager->getProgress("2305"), 25);
    EXPECT_EQ(manager->getCourseState("2306"), DownloadState::None) << "neighbours untouched";
    EXPECT_EQ(manager->getProgress("2306"), 0);
}

TEST_F(CourseCatalogue, ProgressIsAWholePercentComputedInDoubleNarrowedToFloatAndTruncated)
{
    struct Case {
        double received, expected;
        int percent;
    };
    // 1023 of 1024 is 99.9 percent and has to read 99, where rounding would show 100 before the
    // last byte. An expected size of zero or less gives 0, which avoids a division by zero and a
    // negative percentage.
    const Case cases[] = {
        {512, 1024, 50},
        {1023, 1024, 99},
        {1024, 1024, 100},
        {1, 3, 33},
        // 29 / 100 * 100 is 28.999999999999996 in double, 29 once narrowed to float.
        {29, 100, 29},
        {0, 1024, 0},
        {512, 0, 0},    // expected not known
        {512, -1, 0},   // the downloader's "unknown"
    };
    // All cases write to the same lecture, so a case that expects 0 also shows that the percentage
    // of the case before it does not linger.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.received << " of " << c.expected);
        manager->setProgress("1205", c.received, c.expected);
        EXPECT_EQ(manager->getProgress("1205"), c.percent);
    }
    EXPECT_EQ(manager->getProgress("1206"), 0) << "before any report";
}

TEST_F(CourseCatalogue, DownloadedCountsMoveByDeltaNeverBelowZeroAndOnlyForGradesOfTheCatalogue)
{
    // Only the grade digit of the id matters here: 1101 and 1412 both add to grade 1, giving 2 + 1
    // = 3.
    manager->addDownloadedCount("1101", 2);
    manager->addDownloadedCount("1412", 1);
    EXPECT_EQ(manager->getDownloadedCount(1), 3);
    manager->addDownloadedCount("1101", -1);
    EXPECT_EQ(manager->getDownloadedCount(1), 2);
    // 2 - 5 would be -3; the count stops at 0.
    manager->addDownloadedCount("1101", -5);
    EXPECT_EQ(manager->getDownloadedCount(1), 0);
    EXPECT_EQ(manager->getDownloadedCount(2), 0);

    // Unlike the entry access, which creates what it does not find, the counts are changed only
    // where the grade already exists.
    manager->addDownloadedCount("9101", 1);
    EXPECT_EQ(manager->courses.count("9"), 0u) << "counts never create a grade";
    EXPECT_EQ(manager->getDownloadedCount(9), 0);
    EXPECT_EQ(manager->getTotalCount(9), 0);
    EXPECT_EQ(manager->getDownloadedCount(0), 0);
}

TEST_F(CourseCatalogue, QueuesKeepStartOrderWithoutDuplicatesAndCurrentDownloadsArePerGrade)
{
    manager->enqueueDownload("1101");
    manager->enqueueDownload("1203");
    // Queued a second time, 1101 keeps its place at the front; it is neither moved behind 1203 nor
    // listed twice.
    manager->enqueueDownload("1101");
    manager->enqueueDownload("3101");
    EXPECT_EQ(queueOf("1"), (std::vector<std::string>{"1101", "1203"}));
    EXPECT_EQ(queueOf("3"), (std::vector<std::string>{"3101"}));
    EXPECT_EQ(manager->getQueueFront("1"), "1101");
    EXPECT_EQ(manager->getQueueFront("2"), "");
    // Asking for the front of a grade that has no queue must not leave an empty queue behind.
    EXPECT_EQ(manager->downloadQueues.count("2"), 0u);

    manager->dequeueDownload("1101");
    manager->dequeueDownload("1409");  // not queued
    EXPECT_EQ(queueOf("1"), (std::vector<std::string>{"1203"}));
    manager->dequeueDownload("1203");
    // A queue that has been emptied answers like one that never existed.
    EXPECT_EQ(manager->getQueueFront("1"), "");

    manager->setCurrentDownload("1203");
    manager->setCurrentDownload("2305");
    EXPECT_EQ(manager->getCurrentDownload("1"), "1203");
    EXPECT_EQ(manager->getCurrentDownload("2"), "2305");
    EXPECT_EQ(manager->getCurrentDownload("4"), "");
    // Clears the grade's current download, whichever lecture it was.
    manager->clearCurrentDownload("1409");
    EXPECT_EQ(manager->getCurrentDownload("1"), "");
    EXPECT_EQ(manager->getCurrentDownload("2"), "2305");
    // Grade 4 has no current download: neither reading it above nor clearing it here may create a
    // key.
    manager->clearCurrentDownload("4101");
    EXPECT_EQ(manager->currentDownloads.count("4"), 0u);
}

// ---- the course-list chain ------------------------------------------------------

class CourseListChain : public coursetest::CourseManagerHost {
protected:
    // Needs at least one request sent, because the index is count() - 1.
    std::string lastBody() const { return http.request(http.count() - 1).body; }

    // Answers the newest request with status 200 and steps one frame, so that the reply has been
    // handled before the caller checks anything. A failed ASSERT in here leaves only this helper,
    // and the calling test goes on.
    void answer(const std::string& body)
    {
        ASSERT_GT(http.count(), 0u);
        ASSERT_TRUE(http.respond(http.count() - 1, 200, body));
        stage.step();
    }
};

TEST_F(CourseListChain, AsksGradeOneFirstThenEachNextGradeAfterASuccessAndNothingAfterGradeFive)
{
    manager->requestCourses();
    ASSERT_EQ(http.count(), 1u);
    const auto first = http.request(0);
    EXPECT_EQ(first.method, network::HttpRequest::Type::POST);
    EXPECT_NE(first.url.find("/api/v1/getCourse"), std::string::npos) << first.url;
    EXPECT_EQ(first.tag, "getCourse");
    EXPECT_EQ(first.body, "grade=1&subject=1");

    for (int grade = 1; grade <= 5; ++grade) {
        SCOPED_TRACE("grade " + std::to_string(grade));
        // The request for this grade is already out: the call before the loop sent the first, and
        // each answer sends the next. requestIndex counts the grades answered, so while grade 3 is
        // pending it is 2, and the request asks for requestIndex + 1.
        ASSERT_EQ(http.count(), static_cast<std::size_t>(grade));
        EXPECT_EQ(lastBody(), "grade=" + std::to_string(grade) + "&subject=1");
        EXPECT_EQ(manager->requestIndex, grade - 1);
        answer("{\"code\":0,\"msg\":\"ok\",\"data\":[]}");
        EXPECT_EQ(manager->requestIndex, grade);
    }
    EXPECT_EQ(http.count(), 5u);
    // With requestIndex at 5 no grade is left to ask for, so further entries send nothing.
    for (int again = 0; again < 3; ++again) manager->requestCourses();
    stage.step();
    EXPECT_EQ(http.count(), 5u) << "the chain runs once per process";
}

TEST_F(CourseListChain, AnUnreachableServerLeavesTheChainAtGradeOneWithEmptyTotalsAndUrls)
{
    // Each pass stands for one more entry to the screen. The failure leaves requestIndex at 0, so
    // the next call asks for grade 1 again, and three entries make exactly three requests.
    for (int entry = 0; entry < 3; ++entry) {
        SCOPED_TRACE("entry " + std::to_string(entry));
        manager->requestCourses();
        ASSERT_EQ(http.count(), static_cast<std::size_t>(entry + 1));
        EXPECT_EQ(lastBody(), "grade=1&subject=1");
        ASSERT_TRUE(http.fail(http.count() - 1, "Failed to connect to 127.0.0.1 port 1"));
        stage.step();
        EXPECT_EQ(manager->requestIndex, 0);
    }
    EXPECT_EQ(http.count(), 3u) << "a failure sends nothing by itself";
    for (int grade = 1; grade <= 5; ++grade) EXPECT_EQ(manager->getTotalCount(grade), 0);
    EXPECT_TRUE(manager->getCourseRecord("1101").url.empty());
}

TEST_F(CourseListChain, ARefusalOrAnUnreadableReplyStopsTheChainAndTheNextEntryAsksTheSameGrade)
{
    // In turn: a non-zero code, text that is not JSON, JSON whose root is not an object, and a
    // code that is not a number.
    const char* const stoppers[] = {"{\"code\":5,\"msg\":\"token expired\"}", "<html>busy</html>", "[]",
                                    "{\"code\":\"x\"}"};
    // Grade 1 succeeds first, so the stops happen at grade 2. This tells resuming at the grade
    // that stopped from starting over at grade 1.
    manager->requestCourses();
    answer("{\"code\":0,\"data\":[]}");
    ASSERT_EQ(manager->requestIndex, 1);
    for (const char* reply : stoppers) {
        SCOPED_TRACE(reply);
        // Read before the answer: a stopper must leave the number of requests as it is, and only
        // the explicit call at the end of the pass may add one.
        const std::size_t sent = http.count();
        EXPECT_EQ(lastBody(), "grade=2&subject=1");
        answer(reply);
        EXPECT_EQ(manager->requestIndex, 1);
        EXPECT_EQ(http.count(), sent) << "nothing sent until the next entry";
        manager->requestCourses();
        ASSERT_EQ(http.count(), sent + 1);
    }
    // Answers the request that the last pass left pending; one good reply is enough to set the
    // chain going again.
    answer("{\"code\":0,\"data\":[]}");
    EXPECT_EQ(manager->requestIndex, 2);
    EXPECT_EQ(lastBody(), "grade=3&subject=1");
}

TEST_F(CourseListChain, AGradesReplyThroughTheServerClientFillsItsRecordsAndTotal)
{
    manager->requestCourses();
    // The writer ends each item with a line feed, which JSON allows as white space between
    // elements. The second item has an empty url and hash and still counts towards the total of 2.
    answer("{\"code\":0,\"msg\":\"ok\",\"data\":[" + Json::FastWriter().write(courseItem(1, 101)) + "," +
           Json::FastWriter().write(courseItem(1, 205, "", "")) + "]}");
    EXPECT_EQ(manager->getTotalCount(1), 2);
    EXPECT_EQ(manager->getCourseRecord("1101").url, "https://127.0.0.1:8443/pkg/x.zip");
    EXPECT_EQ(manager->getCourseRecord("1101").courseId, 1101);
    EXPECT_EQ(manager->getCourseRecord("1205").name, "Grade 1 lesson 205");
    EXPECT_TRUE(manager->getCourseRecord("1205").url.empty());
    EXPECT_EQ(lastBody(), "grade=2&subject=1");
}

// ---- replies ----------------------------------------------------------------------

class CourseListReply : public coursetest::CourseManagerHost {};

TEST_F(CourseListReply, EachItemIsStoredUnderTheIdOfItsGradeAndLessonNumbers)
{
    struct Case {
        int grade, lesson;
        const char* id;
    };
    // The id is the two numbers written one after the other, without padding: 3 and 1 give "31",
    // and 2 and 1234 give "21234". Such ids lie outside the built catalogue and are stored all the
    // same.
    const Case cases[] = {{1, 205, "1205"}, {1, 101, "1101"}, {5, 412, "5412"}, {3, 1, "31"}, {2, 1234, "21234"}};
    std::vector<Json::Value> items;
    for (const Case& c : cases) items.push_back(courseItem(c.grade, c.lesson));
    // Hands the data array straight to the handler, without the transport and the reply's
    // envelope.
    manager->onGetCourse("getCourse", itemsOf(items));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const CourseRecord record = manager->getCourseRecord(c.id);
        EXPECT_EQ(record.gradeId, c.grade);
        EXPECT_EQ(record.lectureId, c.lesson);
        EXPECT_EQ(record.courseId, c.grade * 1000 + c.lesson);
        EXPECT_EQ(record.hash, "h");
        EXPECT_EQ(record.size, 1000 + c.lesson);
        EXPECT_EQ(record.version, "1.0");
    }
}

TEST_F(CourseListReply, OnlyALectureInStateNoneTakesTheNewRecord)
{
    const DownloadState states[] = {DownloadState::None, DownloadState::Waiting, DownloadState::Downloading,
                                    DownloadState::Downloaded};
    for (DownloadState state : states) {
        SCOPED_TRACE(static_cast<int>(state));
        // The pass with state None replaces the record, so every pass puts the old one back before
        // it sets its state.
        offer("1205", "https://old/1205.zip", "old");
        manager->setCourseState("1205", state);
        manager->onGetCourse("getCourse", itemsOf({courseItem(1, 205, "https://new/1205.zip", "new")}));
        // A lecture that is waiting, downloading or downloaded keeps the url and hash it was
        // started with; a new list must not change them under it.
        const bool replaced = state == DownloadState::None;
        EXPECT_EQ(manager->getCourseRecord("1205").hash, replaced ? "new" : "old");
        EXPECT_EQ(manager->getCourseRecord("1205").url, replaced ? "https://new/1205.zip" : "https://old/1205.zip");
        EXPECT_EQ(manager->getCourseState("1205"), state);
        EXPECT_EQ(manager->getTotalCount(1), 1) << "counted either way";
    }
}

TEST_F(CourseListReply, TheTotalIsTheNumberOfItemsAndAReplyWithoutItemsKeepsIt)
{
    std::vector<Json::Value> items;
    // 4 stages of 10 lectures make 40 items; stage 4, lecture 10 is lesson 410 and is stored as
    // "2410".
    for (int stage = 1; stage <= 4; ++stage)
        for (int lecture = 1; lecture <= 10; ++lecture) items.push_back(courseItem(2, stage * 100 + lecture));
    manager->onGetCourse("getCourse", itemsOf(items));
    EXPECT_EQ(manager->getTotalCount(2), 40);
    EXPECT_EQ(manager->getTotalCount(1), 0);
    EXPECT_EQ(manager->getCourseRecord("2410").lectureId, 410);

    // Only a non-empty array counts as a list. An object is refused even when its keys look like
    // array positions and its values like items.
    const char* const noItems[] = {"null", "{}", "{\"0\":{\"grade\":2,\"lesson\":101}}", "\"text\"", "3", "[]"};
    for (const char* data : noItems) {
        SCOPED_TRACE(data);
        // Read anew in each pass, since every call moves it on by one: from 1 after the first
        // reply to 7 at the end.
        const int index = manager->requestIndex;
        manager->onGetCourse("getCourse", parseJson(data));
        EXPECT_EQ(manager->getTotalCount(2), 40);
        EXPECT_EQ(manager->requestIndex, index + 1) << "the chain moves on";
    }
}

TEST_F(CourseListReply, MalformedItemsAreSkippedAndNotCountedBesideValidOnes)
{
    Json::Value badGrade = courseItem(1, 102);
    badGrade["grade"] = "a";
    Json::Value badLesson = courseItem(1, 103);
    badLesson["lesson"] = "x";
    Json::Value badName = courseItem(1, 104);
    // A name or a url of the wrong JSON type drops the whole item. That differs from a url that is
    // text with an unsupported scheme, which is only stored empty.
    badName["name"] = Json::Value(Json::objectValue);
    Json::Value badSize = courseItem(1, 105);
    // A number, but one too large for a 32-bit integer.
    badSize["size"] = 1e12;
    Json::Value badUrl = courseItem(1, 106);
    badUrl["url"] = Json::Value(Json::arrayValue);
    // The three valid items stand between the malformed ones, so a handler that stopped at the
    // first bad item would miss 1201 and 1301.
    const std::vector<Json::Value> items = {Json::Value(5),   courseItem(1, 101), badGrade, badLesson,
                                            courseItem(1, 201), badName,          badSize,  badUrl,
                                            Json::Value("x"), courseItem(1, 301), Json::Value(Json::nullValue)};
    manager->onGetCourse("getCourse", itemsOf(items));

    EXPECT_EQ(manager->getTotalCount(1), 3);
    for (const char* id : {"1101", "1201", "1301"}) EXPECT_FALSE(manager->getCourseRecord(id).url.empty()) << id;
    for (const char* id : {"1102", "1103", "1104", "1105", "1106"}) {
        EXPECT_TRUE(manager->getCourseRecord(id).url.empty()) << id;
        // The default courseId shows that no part of a skipped item was stored, not even the
        // fields that were valid.
        EXPECT_EQ(manager->getCourseRecord(id).courseId, 0) << id;
    }
    EXPECT_EQ(manager->requestIndex, 1);
}

TEST_F(CourseListReply, AUrlThatIsNotHttpOrHttpsIsStoredEmpty)
{
    struct Case {
        int lesson;
        const char* url;
        bool kept;
    };
    // The scheme is compared without regard to case, but it must stand at the very start and be
    // followed by "://". A leading space, a single slash or a missing scheme is enough to empty
    // the url, and a url that is kept is stored exactly as it was sent.
    const Case cases[] = {
        {101, "https://127.0.0.1:8443/pkg/1101.zip", true},
        {102, "HTTPS://127.0.0.1:8443/pkg/1102.zip", true},
        {103, "Http://127.0.0.1/pkg/1103.zip", true},
        {104, "file:///etc/passwd", false},
        {105, "ftp://127.0.0.1/1105.zip", false},
        {106, "javascript:alert(1)", false},
        {107, "", false},
        {108, "//127.0.0.1/1108.zip", false},
        {109, " https://127.0.0.1/1109.zip", false},
        {110, "https:/127.0.0.1/1110.zip", false},
    };
    std::vector<Json::Value> items;
    for (const Case& c : cases) items.push_back(courseItem(1, c.lesson, c.url));
    manager->onGetCourse("getCourse", itemsOf(items));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const CourseRecord record = manager->getCourseRecord(StringUtils::format("1%d", c.lesson));
        EXPECT_EQ(record.url, c.kept ? c.url : "");
        EXPECT_EQ(record.lectureId, c.lesson) << "the rest of the record is stored";
    }
    // The seven items whose url was emptied count as well as the three that kept theirs.
    EXPECT_EQ(manager->getTotalCount(1), 10);

    // Not offered: the lecture shows its message and nothing is queued.
    manager->startDownload("1104");
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"This lecture has no download yet."});
    EXPECT_TRUE(queueOf("1").empty());
    EXPECT_EQ(downloads.downloaderCount(), 0u);
}

TEST_F(CourseListReply, TheTotalGoesToTheGradeOfTheItemsWhenThatGradeIsKnown)
{
    // The running count is written to the grade of each item as it is handled: grade 3 gets 1 and
    // then 2, and the third item gives grade 4 the value 3. The count does not start again when
    // the grade changes within a reply.
    manager->onGetCourse("getCourse", itemsOf({courseItem(3, 101), courseItem(3, 102), courseItem(4, 101)}));
    EXPECT_EQ(manager->getTotalCount(3), 2);
    EXPECT_EQ(manager->getTotalCount(4), 3) << "n counts the items handled so far";
    // A grade outside 1 to 5 gets its levels through the entry access, and so a total.
    manager->onGetCourse("getCourse", itemsOf({courseItem(7, 101)}));
    EXPECT_EQ(manager->getTotalCount(7), 1);
    EXPECT_EQ(manager->getCourseRecord("7101").gradeId, 7);
}

} // namespace
