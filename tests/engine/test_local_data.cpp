// The local database used the way the program uses it (open, prepare, bind,
// step, finalize, close per operation), and guarded reading of server JSON.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/JsonRead.h"
#include "support/LocalDb.h"
#include "support/Stage.h"

using namespace cocos2d;

namespace {

// One operation as the program performs it: every outside value bound as text,
// one handler call per row, nothing reported on failure.
bool runStatement(const std::string& dbPath, const std::string& sql, const std::vector<std::string>& texts,
                  const std::function<void(sqlite3_stmt*)>& onRow = {})
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, so it is closed here too; closing
        // a null handle does nothing.
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    // Only the first statement in the text is compiled, so anything after its semicolon would not
    // run.
    bool ok = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK;
    for (std::size_t i = 0; ok && i < texts.size(); ++i) {
        // SQLite numbers parameters from 1, hence i + 1. SQLITE_TRANSIENT makes it take its own
        // copy, and the length -1 means the text ends at its first zero byte.
        ok = sqlite3_bind_text(statement, static_cast<int>(i + 1), texts[i].c_str(), -1, SQLITE_TRANSIENT) ==
             SQLITE_OK;
    }
    // When prepare or bind failed, the loop is never entered and rc stays SQLITE_DONE, so the
    // final result has to test ok as well.
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        if (onRow) onRow(statement);
    }
    // The statement must go before the connection, because sqlite3_close refuses to close while
    // statements are still open. After a failed prepare the statement is null, which finalize
    // accepts.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return ok && rc == SQLITE_DONE;
}

// Copies the text at once, since SQLite's pointer is only good until the next step, conversion or
// finalize. A null column and an empty text both come back as "".
std::string columnText(sqlite3_stmt* statement, int column)
{
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// A count query yields one row even when nothing matches, so 0 means no matches, while -1 means
// that the statement failed before giving a row.
int countRows(const std::string& dbPath, const std::string& sql, const std::vector<std::string>& texts)
{
    int count = -1;
    runStatement(dbPath, sql, texts, [&count](sqlite3_stmt* s) { count = sqlite3_column_int(s, 0); });
    return count;
}

class LocalData : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SQLite creates a missing database file but not its folders, so the directory has to come
        // first.
        folder.makeDir("res/NetRes");
        dbPath = folder.path("res/NetRes/LocalData.db");
        db = std::make_unique<cbtest::LocalDb>(dbPath);
        ASSERT_TRUE(db->createLegacyCourseData({"CourseId", "Name", "State"}));
    }

    // Searches the stored create statement, which SQLite rewrites when a column is added. This is
    // a substring match that ignores ASCII case, so pick a column name that is not part of other
    // words there. A failed query gives -1 and reads as false.
    bool hasColumn(const std::string& column)
    {
        return countRows(dbPath, "select count(*) from sqlite_master where name = 'CourseData' and sql like ?",
                         {"%" + column + "%"}) > 0;
    }

    cbtest::ProgramFolder folder;
    std::string dbPath;
    std::unique_ptr<cbtest::LocalDb> db;
};

TEST_F(LocalData, BoundTextsRoundTripUnchanged)
{
    const std::vector<std::string> hostile = {"it's", "say \"hi\"", "a; drop table CourseData; --",
                                              "'); delete from CourseData; --", "line\nbreak", "\xe8\xaf\xbe"};
    for (std::size_t i = 0; i < hostile.size(); ++i) {
        ASSERT_TRUE(runStatement(dbPath, "insert into CourseData (CourseId, Name, State) values (?, ?, ?)",
                                 {std::to_string(i), hostile[i], "1"}));
    }
    std::vector<std::string> names;
    // The ids 0 to 5 have one digit each, so text order equals insertion order. With eleven
    // entries, "10" would sort before "2" as text.
    ASSERT_TRUE(runStatement(dbPath, "select Name from CourseData order by CourseId", {},
                             [&names](sqlite3_stmt* s) { names.push_back(columnText(s, 0)); }));
    EXPECT_EQ(names, hostile);
    EXPECT_EQ(countRows(dbPath, "select count(*) from sqlite_master where type = 'table' and name = ?",
                        {"CourseData"}),
              1);
    // The counterpart of the check above: it shows that the count depends on the bound name.
    EXPECT_EQ(countRows(dbPath, "select count(*) from sqlite_master where type = 'table' and name = ?",
                        {"Missing"}),
              0);
}

TEST_F(LocalData, NullColumnsReadAsEmptyAndZero)
{
    ASSERT_TRUE(db->exec("insert into CourseData (CourseId) values ('7')"));
    std::string name = "unset";
    // Start values that differ from the expected results, so the checks fail if the row handler
    // never runs.
    int state = -1, stateByAtoi = -1;
    ASSERT_TRUE(runStatement(dbPath, "select Name, State from CourseData where CourseId = ?", {"7"},
                             [&](sqlite3_stmt* s) {
                                 name = columnText(s, 0);
                                 stateByAtoi = std::atoi(columnText(s, 1).c_str());
                                 state = sqlite3_column_int(s, 1);
                             }));
    EXPECT_EQ(name, "");
    EXPECT_EQ(state, 0);
    EXPECT_EQ(stateByAtoi, 0);
    // Reads the stored value itself, showing that the column holds null and that the empty string
    // comes from columnText.
    EXPECT_EQ(db->rows("select Name from CourseData"), (std::vector<cbtest::DbRow>{{std::nullopt}}));
}

TEST_F(LocalData, VersionColumnIsAddedToALegacyTable)
{
    // The insert names no columns, so its three values fit only while the table has three; it must
    // run before the alter.
    ASSERT_TRUE(db->exec("insert into CourseData values ('1', 'Old course', '2')"));
    EXPECT_FALSE(hasColumn("Version"));
    // A column name cannot be a bound parameter, so it is joined into the SQL. Existing rows get
    // null in the new column.
    ASSERT_TRUE(runStatement(dbPath, std::string("alter table CourseData add ") + "Version" + " text", {}));
    EXPECT_TRUE(hasColumn("Version"));
    EXPECT_EQ(db->columns("CourseData"), (std::vector<std::string>{"CourseId", "Name", "State", "Version"}));
    EXPECT_EQ(db->rows("select Name, Version from CourseData"),
              (std::vector<cbtest::DbRow>{{std::string("Old course"), std::nullopt}}));
}

TEST_F(LocalData, AnUnopenableDatabaseChangesNothing)
{
    const std::string nowhere = folder.path("no/such/folder/LocalData.db");
    // Fails at open because the parent folder is missing; the next call opens fine and fails at
    // prepare because the table does not exist.
    EXPECT_FALSE(runStatement(nowhere, "create table T (a text)", {}));
    EXPECT_FALSE(runStatement(dbPath, "select nothing from nowhere", {}));
    EXPECT_FALSE(FileUtils::getInstance()->isDirectoryExist(folder.path("no")));
}

// ---- JSON -----------------------------------------------------------------------------

// Reads a course list answer the way the program does, through the guarded
// readers only.
struct CourseAnswer {
    bool parsed = false;
    int code = -1;
    std::vector<int> grades;
    std::vector<std::string> names;
};

// Reads on even when parsing fails, so the readers must cope with whatever root then holds. The
// fallbacks -1 and "?" mark values of the wrong kind, whereas null or missing ones become 0 and
// "".
CourseAnswer readAnswer(const std::string& body)
{
    CourseAnswer answer;
    Json::Value root;
    answer.parsed = jsonread::parse(body, root);
    answer.code = jsonread::toInt(jsonread::member(root, "code"));
    const Json::Value& data = jsonread::member(root, "data");
    for (Json::ArrayIndex i = 0; i < jsonread::size(data); ++i) {
        const Json::Value& item = jsonread::element(data, i);
        answer.grades.push_back(jsonread::toInt(jsonread::member(item, "grade"), -1));
        answer.names.push_back(jsonread::toString(jsonread::member(item, "name"), "?"));
    }
    return answer;
}

TEST(JsonRead, GuardedReadersNeverThrow)
{
    struct Case {
        std::string body;
        bool parsed;
        int code;
        std::vector<int> grades;
        std::vector<std::string> names;
    };
    // Grade "2" is text and gives the fallback -1, 2.9 is cut to 2, and true becomes 1. Name 12
    // turns into "12", but an array gives "?". The codes 1e300 and -2147483649, one below the
    // smallest 32-bit int, do not fit and give 0. In the list 7, "x", null, the items have no
    // members, so each adds grade 0 and an empty name. The 5000 nested arrays must be reported as
    // unparsed without an exception.
    const std::vector<Case> cases = {
        {"", false, 0, {}, {}},
        {"text", false, 0, {}, {}},
        {"[]", true, 0, {}, {}},
        {"[1, 2]", true, 0, {}, {}},
        {R"({"code":"5"})", true, 0, {}, {}},
        {R"({"data":{}})", true, 0, {}, {}},
        {R"({"code":0,"data":[{"grade":"2","name":"Maths"},{"grade":3,"name":["x"]}]})", true, 0, {-1, 3},
         {"Maths", "?"}},
        {R"({"code":1e300,"data":[{"grade":2.9,"name":12},{"grade":true,"name":null}]})", true, 0, {2, 1},
         {"12", ""}},
        {R"({"code":-2147483649,"data":"not a list"})", true, 0, {}, {}},
        {R"({"code":200,"data":[7, "x", null, {"grade":-1}]})", true, 200, {0, 0, 0, -1}, {"", "", "", ""}},
        {std::string(5000, '[') + std::string(5000, ']'), false, 0, {}, {}},
    };
    for (const Case& c : cases) {
        // Shortened because the nested case is 10000 characters long.
        SCOPED_TRACE(c.body.substr(0, 80));
        CourseAnswer answer;
        ASSERT_NO_THROW(answer = readAnswer(c.body));
        EXPECT_EQ(answer.parsed, c.parsed);
        EXPECT_EQ(answer.code, c.code);
        EXPECT_EQ(answer.grades, c.grades);
        EXPECT_EQ(answer.names, c.names);
    }
}

TEST(JsonRead, ReadingNeverInsertsMembers)
{
    Json::Value root;
    ASSERT_TRUE(jsonread::parse(R"({"code":3})", root));
    EXPECT_TRUE(jsonread::member(root, "missing").isNull());
    EXPECT_FALSE(jsonread::hasMember(root, "missing"));
    EXPECT_TRUE(jsonread::hasMember(root, "code"));
    // JsonCpp's operator[] on a non-const object adds a null member for an unknown key; a size
    // still at 1 shows that the lookups above did not.
    EXPECT_EQ(root.size(), 1u);
    // What the guards are for: JsonCpp itself throws on the wrong kind of value.
    Json::Value array(Json::arrayValue);
    // The const reference selects the const operator[], the overload that looks up without
    // inserting.
    const Json::Value& constArray = array;
    EXPECT_THROW(constArray["code"], Json::LogicError);
    EXPECT_THROW(Json::Value("5").asInt(), Json::LogicError);
}

} // namespace
