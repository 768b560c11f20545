// The local course database over a real "LocalData.db": creation, the table text,
// upgrades of older files, bound values, reading by position, unusable files, and
// the downloaded-lecture test built on it.
#include <climits>
#include <filesystem>
#include <fstream>
#include <optional>

#include <sqlite3.h>

#include "app/CommonTools.h"
#include "localstorage_fixture.h"

using cbtest::DbRow;
using lstest::course;
using lstest::LocalStorageTest;

namespace {

// The layout an earlier build of the program gave the table: everything but Version.
const std::vector<std::string> kColumnsBeforeVersion = {"id",   "CourseId", "Subject", "GradeId", "LectureId",
                                                        "Hash", "Name",     "Url",     "Size"};

// The values follow the table's column order from CourseId to Version and leave out id, because
// rows are compared position by position. The version comes from the caller, not from r.version,
// so each comparison states outright what the column must hold.
DbRow rowOf(const CourseRecord& r, std::optional<std::string> version)
{
    return {std::to_string(r.courseId), std::to_string(r.subject), std::to_string(r.gradeId),
            std::to_string(r.lectureId), r.hash, r.name, r.url, std::to_string(r.size), std::move(version)};
}

// A read that finds no row has no separate status: it shows only as zeros and empty texts in the
// returned record.
void expectEmptyRecord(const CourseRecord& r)
{
    EXPECT_EQ(r.courseId, 0);
    EXPECT_EQ(r.subject, 0);
    EXPECT_EQ(r.gradeId, 0);
    EXPECT_EQ(r.lectureId, 0);
    EXPECT_EQ(r.hash, "");
    EXPECT_EQ(r.name, "");
    EXPECT_EQ(r.url, "");
    EXPECT_EQ(r.size, 0);
    EXPECT_EQ(r.version, "");
}

// The version of the read record must be empty whatever stored.version holds, so tests that care
// about the Version column look at it through rawDb() instead.
void expectSameExceptVersion(const CourseRecord& read, const CourseRecord& stored)
{
    EXPECT_EQ(read.courseId, stored.courseId);
    EXPECT_EQ(read.subject, stored.subject);
    EXPECT_EQ(read.gradeId, stored.gradeId);
    EXPECT_EQ(read.lectureId, stored.lectureId);
    EXPECT_EQ(read.hash, stored.hash);
    EXPECT_EQ(read.name, stored.name);
    EXPECT_EQ(read.url, stored.url);
    EXPECT_EQ(read.size, stored.size);
    EXPECT_EQ(read.version, "") << "Version is never read back";
}

} // namespace

using CourseDatabase = LocalStorageTest;

// SQLite creates a missing file when it is opened, so a read on a fresh folder leaves a database
// behind, but one without any table.
TEST_F(CourseDatabase, AFreshFolderReadsAnAllZeroRecordAndHasNoTable)
{
    // Whatever was read before, the record starts from zeros (subject too).
    storage->record = course(9, 3, 412, "old");
    // The old record is of grade 3, lecture 412 and the request is for grade 1, lecture 205, so
    // any field left over from it would show in the checks of both the returned copy and the
    // member.
    const CourseRecord read = storage->getCourseData(1, 205);
    expectClosed("getCourseData");
    expectEmptyRecord(read);
    expectEmptyRecord(storage->record);
    EXPECT_TRUE(lstest::exists(dbPath())) << "the first operation that opens the file creates it";
    EXPECT_EQ(rawDb().rows("select count(*) from sqlite_master"), (std::vector<DbRow>{{"0"}}));
}

// The statement text matters beyond the column list, because the test for the Version column
// searches this stored text.
TEST_F(CourseDatabase, TheFirstInsertCreatesTheTableWithTheExactStatementLaterOnesOnlyAddRows)
{
    const CourseRecord first = course(1205, 1, 205, "h1");
    storage->insertCourseData(first);
    expectClosed("the first insert");
    // SQLite keeps the statement as it was run, with its first two words in
    // capitals and without the final ";".
    EXPECT_EQ(rawDb().rows("select type, name, sql from sqlite_master where name = 'CourseData'"),
              (std::vector<DbRow>{{"table", "CourseData",
                                   "CREATE TABLE CourseData (id integer primary key autoincrement, CourseId int, "
                                   "Subject int, GradeId int, LectureId int, Hash text, Name text, Url text, "
                                   "Size int, Version text)"}}));
    EXPECT_EQ(rawDb().columns("CourseData"),
              (std::vector<std::string>{"id", "CourseId", "Subject", "GradeId", "LectureId", "Hash", "Name", "Url",
                                        "Size", "Version"}));
    // The first record was made without a version argument, and its row is expected to hold "1.0".
    EXPECT_EQ(storedRows(), (std::vector<DbRow>{rowOf(first, "1.0")}));

    const CourseRecord second = course(3412, 3, 412, "h2", "1.2");
    storage->insertCourseData(second);
    expectClosed("the second insert");
    // An autoincrement key makes SQLite keep a table of its own for the last id used, which
    // sqlite_master lists as well: CourseData plus that one gives 2.
    EXPECT_EQ(rawDb().rows("select count(*) from sqlite_master"), (std::vector<DbRow>{{"2"}}))
        << "the table and the autoincrement bookkeeping, nothing more";
    EXPECT_EQ(storedRows(), (std::vector<DbRow>{rowOf(first, "1.0"), rowOf(second, "1.2")}));
    // Reads go by grade and lecture, not by course id: course 1205 is found as grade 1, lecture
    // 205, and course 3412 as grade 3, lecture 412.
    expectSameExceptVersion(storage->getCourseData(1, 205), first);
    expectSameExceptVersion(storage->getCourseData(3, 412), second);
    expectClosed("getCourseData");
}

// Insert and update both have to bring an older table up to date before they run their own
// statement. Rows stored earlier get no version of their own: the new column is NULL in them,
// written here as std::nullopt.
TEST_F(CourseDatabase, AnOlderTableGainsVersionAtTheNextInsertOrUpdateAndKeepsItsRows)
{
    struct Case {
        const char* what;
        std::function<void(LocalStorage*)> operation;
        std::vector<DbRow> rowsAfter;
    };
    const CourseRecord added = course(2301, 2, 301, "new", "1.1");
    const std::vector<Case> cases = {
        {"insert", [&](LocalStorage* s) { s->insertCourseData(added); },
         {{"1101", "1", "1", "101", "old", "Old lecture", "https://old/1101.zip", "900", std::nullopt},
          rowOf(added, "1.1")}},
        {"update", [](LocalStorage* s) { s->updateCourseData(1101, "changed"); },
         {{"1101", "1", "1", "101", "changed", "Old lecture", "https://old/1101.zip", "900", std::nullopt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without a file, so the update case meets a table that still lacks
        // Version and holds just the one old row.
        std::filesystem::remove(dbPath());
        ASSERT_TRUE(rawDb().createLegacyCourseData(kColumnsBeforeVersion));
        // The nine values match the nine older columns; NULL for id lets SQLite assign the key.
        ASSERT_TRUE(rawDb().exec("insert into CourseData values (NULL, '1101', '1', '1', '101', 'old', "
                                 "'Old lecture', 'https://old/1101.zip', '900')"));

        c.operation(storage);
        expectClosed(c.what);
        // The new column has to come last: records are read by position, so a column put in
        // anywhere else would shift the fields after it.
        EXPECT_EQ(rawDb().columns("CourseData").back(), "Version");
        EXPECT_EQ(rawDb().columns("CourseData").size(), kColumnsBeforeVersion.size() + 1);
        EXPECT_EQ(storedRows(), c.rowsAfter);

        // The old row has NULL in Version and must still be readable after the upgrade.
        const CourseRecord old = storage->getCourseData(1, 101);
        EXPECT_EQ(old.courseId, 1101);
        EXPECT_EQ(old.name, "Old lecture");
        EXPECT_EQ(old.size, 900);
    }
}

// LIKE finds the name anywhere in the create statement and ignores the case of ASCII letters, so
// "PackageVersion" and "version" both count as Version. The answer therefore says that the text
// occurs, not that a column of exactly that name exists.
TEST_F(CourseDatabase, TheColumnTestIsALikeMatchOnTheStoredTableText)
{
    struct Case {
        const char* what;
        std::vector<std::string> columns;  // empty: the program's own table
        // The answer expected from isColumnExist, which is also true for two tables without a
        // column spelled Version.
        bool versionFound;
    };
    const std::vector<Case> cases = {
        {"the program's table", {}, true},
        {"an older table without it", kColumnsBeforeVersion, false},
        {"a column that merely contains the name", {"CourseId", "Hash", "PackageVersion"}, true},
        {"another letter case", {"CourseId", "version"}, true},
        {"no table at all", {"none"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dbPath());
        if (c.columns.empty()) {
            ASSERT_TRUE(rawDb().exec(LocalStorage::kCreateCourseData));
        } else if (c.columns[0] != "none") {
            // The "none" entry creates nothing, so openDB() below starts from an empty database.
            ASSERT_TRUE(rawDb().createLegacyCourseData(c.columns));
        }
        const std::vector<std::string> columnsBefore = rawDb().columns("CourseData");

        // Without a handle neither test answers yes, whatever the file holds.
        EXPECT_FALSE(storage->isTableExist("CourseData"));
        EXPECT_FALSE(storage->isColumnExist("Version"));

        // The helpers work on the shared static handle, so it has to be opened before they can
        // find anything and closed again before the next case removes the file.
        storage->openDB();
        ASSERT_NE(LocalStorage::db, nullptr);
        EXPECT_EQ(storage->isTableExist("CourseData"), c.columns.empty() || c.columns[0] != "none");
        // "Course" is only the beginning of "CourseData": the table name has to match as a whole,
        // unlike the column name.
        EXPECT_FALSE(storage->isTableExist("Course"));
        EXPECT_EQ(storage->isColumnExist("Version"), c.versionFound);
        // The helpers run on the open connection and leave it to the operation.
        EXPECT_NE(LocalStorage::db, nullptr);
        storage->closeDB();
        expectClosed(c.what);
        EXPECT_EQ(rawDb().columns("CourseData"), columnsBefore) << "the tests change nothing";
    }

    // Kept as it is: a table whose other column matched is not given Version, so an
    // insert naming Version fails and stores nothing.
    std::filesystem::remove(dbPath());
    ASSERT_TRUE(rawDb().createLegacyCourseData({"CourseId", "GradeId", "LectureId", "Hash", "PackageVersion"}));
    storage->insertCourseData(course(1205, 1, 205, "h"));
    EXPECT_EQ(rawDb().columns("CourseData"),
              (std::vector<std::string>{"CourseId", "GradeId", "LectureId", "Hash", "PackageVersion"}));
    EXPECT_TRUE(rawDb().rows("select * from CourseData").empty());
    expectClosed("the insert");
}

// An update selects its row by course id and never adds one. Without a table it leaves the schema
// empty, and the read that follows finds no record.
TEST_F(CourseDatabase, AnUpdateChangesOnlyTheHashOfItsCourseAndNothingBeforeAnyInsert)
{
    storage->updateCourseData(1205, "x");
    expectClosed("an update without a table");
    EXPECT_EQ(rawDb().rows("select count(*) from sqlite_master"), (std::vector<DbRow>{{"0"}}));
    EXPECT_EQ(storage->getCourseData(1, 205).courseId, 0);

    const CourseRecord a = course(1205, 1, 205, "a");
    const CourseRecord b = course(1206, 1, 206, "b");
    storage->insertCourseData(a);
    storage->insertCourseData(b);
    storage->updateCourseData(1205, "a2");
    // No row has course id 4444, so this must neither store "nobody" nor touch the two existing
    // rows.
    storage->updateCourseData(4444, "nobody");
    expectClosed("the updates");
    // The expected row is the inserted one with only the hash replaced; the comparison covers all
    // nine columns, so a change to any other would fail.
    CourseRecord a2 = a;
    a2.hash = "a2";
    EXPECT_EQ(storedRows(), (std::vector<DbRow>{rowOf(a2, "1.0"), rowOf(b, "1.0")}));
}

// Each text goes through insert, read and update. Pasted into a statement, a quote would end the
// literal early and the rest could run as SQL; a bound value is only ever data.
TEST_F(CourseDatabase, OutsideTextsAreBoundAndComeBackUnchanged)
{
    const std::vector<std::string> texts = {
        "it's", "say \"hi\"", "a; drop table CourseData; --", "'); delete from CourseData; --", "100%", "%", "_",
        "under_score", "-- comment", "line\nbreak", "\xe8\xaf\xbe\xe7\xa8\x8b \xc3\xbc\xc3\xb1\xc3\xaf",
        "https://host/p?a=1&b='2'"};
    int lecture = 101;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // Every text gets its own lecture and a matching id, 1101 for lecture 101, then 1102 for
        // 102, so a read can only return the row just stored.
        CourseRecord r = course(lecture + 1000, 1, lecture, text);
        r.name = text;
        r.url = text;
        r.version = text;
        storage->insertCourseData(r);
        const CourseRecord read = storage->getCourseData(1, lecture);
        expectSameExceptVersion(read, r);
        // getCourseData does not return the version, so the stored value is queried directly.
        EXPECT_EQ(rawDb().rows("select Version from CourseData where LectureId = " + std::to_string(lecture)),
                  (std::vector<DbRow>{{text}}));
        // The doubled text differs from the stored one, so an update that did nothing would show
        // in the next check.
        storage->updateCourseData(r.courseId, text + text);
        EXPECT_EQ(storage->getCourseData(1, lecture).hash, text + text);
        ++lecture;
    }
    expectClosed("the round trips");
    EXPECT_EQ(storedRows().size(), texts.size()) << "no text ran as a statement";
}

// The rows are written with raw SQL so that they can hold values an insert through CourseRecord
// would not produce, such as NULL or text in a number column.
TEST_F(CourseDatabase, ColumnsAreReadByPositionLikeAtoiWithNullAsZeroOrEmpty)
{
    ASSERT_TRUE(rawDb().exec(LocalStorage::kCreateCourseData));
    struct Case {
        const char* stored;  // SQL literal put into CourseId and Size
        int read;
    };
    // Leading digits count and the rest is dropped: '12abc' reads as 12, 'abc' as 0, and 3.9 as 3.
    // A value too large for int stops at the limit, so 99999999999 reads as INT_MAX.
    const std::vector<Case> cases = {
        {"'12abc'", 12}, {"'abc'", 0},      {"NULL", 0},          {"' 42'", 42},
        {"'-7'", -7},    {"3.9", 3},        {"99999999999", INT_MAX}, {"'+5'", 5},
    };
    int lecture = 101;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The ten values fill the columns in table order: the case's literal goes into CourseId
        // and Size, Subject and the three texts are NULL, and Version is 'kept'.
        ASSERT_TRUE(rawDb().exec(std::string("insert into CourseData values (NULL, ") + c.stored + ", NULL, 2, " +
                                 std::to_string(lecture) + ", NULL, NULL, NULL, " + c.stored + ", 'kept')"));
        const CourseRecord read = storage->getCourseData(2, lecture);
        EXPECT_EQ(read.courseId, c.read);
        EXPECT_EQ(read.size, c.read);
        EXPECT_EQ(read.subject, 0);
        EXPECT_EQ(read.gradeId, 2);
        EXPECT_EQ(read.lectureId, lecture);
        EXPECT_EQ(read.hash, "");
        EXPECT_EQ(read.name, "");
        EXPECT_EQ(read.url, "");
        // Version holds 'kept' in this row, yet the record's field stays empty.
        EXPECT_EQ(read.version, "");
        ++lecture;
    }
    expectClosed("the reads");
}

// The table has no unique key on grade and lecture, so delivering a lecture again adds a second
// row instead of replacing the first. Reading has to pick the later one, and deleting has to
// remove both.
TEST_F(CourseDatabase, TwoRowsOfOneLectureReadAsTheOneDeliveredLastAndDeleteTakesBoth)
{
    const CourseRecord first = course(1205, 1, 205, "first");
    // The second row differs in course id, subject, name and hash and shares only grade 1 and
    // lecture 205, which is all that the read and the delete go by.
    CourseRecord second = course(91205, 1, 205, "second", "2.0");
    second.subject = 3;
    second.name = "Second";
    const CourseRecord other = course(1206, 1, 206, "other");
    storage->insertCourseData(first);
    storage->insertCourseData(second);
    storage->insertCourseData(other);
    expectSameExceptVersion(storage->getCourseData(1, 205), second);

    // A later read of a missing lecture does not keep anything of the earlier one.
    expectEmptyRecord(storage->getCourseData(1, 207));

    storage->deleteCourseData(1, 205);
    expectClosed("deleteCourseData");
    EXPECT_EQ(storage->getCourseData(1, 205).courseId, 0);
    EXPECT_EQ(storedRows(), (std::vector<DbRow>{rowOf(other, "1.0")}));

    // A lecture without a row, and a file without the table: nothing happens.
    storage->deleteCourseData(1, 205);
    storage->deleteCourseData(5, 412);
    EXPECT_EQ(storedRows(), (std::vector<DbRow>{rowOf(other, "1.0")}));
    // With the file gone, the delete opens a new empty database and must not create the table in
    // it.
    std::filesystem::remove(dbPath());
    storage->deleteCourseData(1, 206);
    expectClosed("deletes of missing rows");
    EXPECT_EQ(rawDb().rows("select count(*) from sqlite_master"), (std::vector<DbRow>{{"0"}}));
}

// All four operations run against each kind of unusable file. None may report a record, replace
// the file with a fresh database, or leave the connection open.
TEST_F(CourseDatabase, AnUnusableFileStoresAndFindsNothingAndIsLeftAsItWas)
{
    struct Case {
        const char* what;
        std::function<void()> prepare;  // makes the file unusable
        std::function<void()> release;  // after the operations, before the checks
        bool folderMissing = false;
    };
    // Declared outside the cases because prepare opens this connection and release closes it, with
    // the operations running in between.
    sqlite3* holder = nullptr;
    const std::string randomBytes = lstest::noise(64 * 1024, 7);
    const std::vector<Case> cases = {
        {"missing network resource folder", [&] { folder.remove("res/NetRes"); }, [] {}, true},
        {"random bytes", [&] { folder.write("res/NetRes/LocalData.db", randomBytes); }, [] {}},
        {"text file", [&] { folder.write("res/NetRes/LocalData.db", "not a database\n"); }, [] {}},
        {"locked by another connection",
         [&] {
             ASSERT_TRUE(rawDb().exec(LocalStorage::kCreateCourseData));
             ASSERT_EQ(sqlite3_open(dbPath().c_str(), &holder), SQLITE_OK);
             // An exclusive transaction keeps other connections from reading and writing until it
             // ends, so the storage can open the file but not use it.
             ASSERT_EQ(sqlite3_exec(holder, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
         },
         [&] {
             sqlite3_exec(holder, "rollback", nullptr, nullptr, nullptr);
             sqlite3_close(holder);
             holder = nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilding the folder clears what the previous case left; the first case then takes the
        // folder away again in prepare().
        folder.remove("res/NetRes");
        folder.makeDir("res/NetRes");
        c.prepare();
        // Taken after prepare() and before the operations, so the checks compare with the unusable
        // state itself. In the missing folder case there is no file, and none may appear.
        const bool hadFile = lstest::exists(dbPath());
        const std::string before = lstest::readFile(dbPath());

        storage->insertCourseData(course(1205, 1, 205, "h"));
        storage->updateCourseData(1205, "h2");
        const CourseRecord read = storage->getCourseData(1, 205);
        storage->deleteCourseData(1, 205);
        c.release();

        expectEmptyRecord(read);
        expectClosed(c.what);
        EXPECT_EQ(lstest::exists(dbPath()), hadFile);
        EXPECT_TRUE(lstest::readFile(dbPath()) == before) << "the file is byte-identical";
        // SQLite keeps its rollback journal under this name beside the database; one left behind
        // would mean a write was started and not finished.
        EXPECT_FALSE(lstest::exists(dbPath() + "-journal"));
        EXPECT_EQ(lstest::exists(netRes), !c.folderMissing) << "a missing folder is not created";
    }
}

TEST(CourseDatabaseWithoutProgramFolder, NothingIsOpenedInTheWorkingFolder)
{
    cbtest::Stage stage;
    cbtest::ProgramFolder folder("");  // no executable: the network resource folder is unknown
    const std::string workingFolder = std::filesystem::current_path().string();
    // A bare file name would resolve against the working folder, so the test moves into its own
    // folder, where a stray LocalData.db would be seen.
    std::filesystem::current_path(folder.root());
    LocalStorage* storage = LocalStorage::getInstance();
    storage->insertCourseData(course(1205, 1, 205, "h"));
    EXPECT_EQ(storage->getCourseData(1, 205).courseId, 0);
    EXPECT_EQ(LocalStorage::db, nullptr);
    EXPECT_FALSE(lstest::exists(folder.path("LocalData.db")));
    // The working folder belongs to the whole process, so it is put back for later tests; a failed
    // EXPECT does not leave the function, so this line is still reached.
    std::filesystem::current_path(workingFolder);
}

using LessonDownloaded = LocalStorageTest;

// Both halves are needed: the lesson's plist in the network resource folder and a row for its
// grade and lecture with a non-empty hash. The six cases pair each state of the row with and
// without the file.
TEST_F(LessonDownloaded, NeedsTheLessonFileAndAHashInTheLecturesRow)
{
    enum class Row { None, EmptyHash, Hash };
    struct Case {
        bool lessonFile;
        Row row;
        bool downloaded;
    };
    const std::vector<Case> cases = {
        {false, Row::None, false}, {false, Row::EmptyHash, false}, {false, Row::Hash, false},
        {true, Row::None, false},  {true, Row::EmptyHash, false},  {true, Row::Hash, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "lesson file " << c.lessonFile << ", row " << static_cast<int>(c.row));
        std::filesystem::remove(dbPath());
        folder.remove("res/NetRes/1205.plist");
        // Rows of other lectures never count for 1205: the next lecture, the same
        // lecture number in another grade, and the lecture number 20.
        storage->insertCourseData(course(1206, 1, 206, "other"));
        storage->insertCourseData(course(2205, 2, 205, "other"));
        storage->insertCourseData(course(1020, 1, 20, "other"));
        if (c.row != Row::None) storage->insertCourseData(course(1205, 1, 205, c.row == Row::Hash ? "h" : ""));
        if (c.lessonFile) folder.write("res/NetRes/1205.plist", "<plist/>");
        // The shipped demo of the same id never counts.
        folder.write("res/Demo/1205.plist", "<plist/>");
        // The demo folder is on the search path, so a lookup by name alone would find 1205.plist
        // even in the cases without a downloaded file.
        folder.setSearchPaths({"res/NetRes/", "res/Demo/"});

        EXPECT_EQ(CommonTools::isLessonDownloaded("1205"), c.downloaded);
        expectClosed("isLessonDownloaded");
    }
    EXPECT_FALSE(CommonTools::isLessonDownloaded(""));
}

// The first character gives the grade and up to three after it the lecture: "1205" is grade 1,
// lecture 205, and "12345" is grade 1, lecture 234. A part that is missing or not a number gives
// 0, as in "1" and "x205".
TEST(LessonIds, SplitIntoTheGradeAndTheLectureNumberOfTheirRow)
{
    struct Case {
        const char* id;
        int grade;
        int lecture;
    };
    const std::vector<Case> cases = {
        {"1205", 1, 205}, {"5412", 5, 412}, {"1101.zip", 1, 101}, {"12", 1, 2},
        {"1", 1, 0},      {"", 0, 0},       {"x205", 0, 205},     {"12345", 1, 234},
    };
    for (const Case& c : cases) {
        // No case expects -1, so a result that splitLessonId left unset would fail the check.
        int grade = -1;
        int lecture = -1;
        CommonTools::splitLessonId(c.id, grade, lecture);
        EXPECT_EQ(grade, c.grade) << c.id;
        EXPECT_EQ(lecture, c.lecture) << c.id;
    }
}
