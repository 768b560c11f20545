/*
 * Each call opens its own SQLite connection to the stored path and closes it on return, so nothing
 * stays open between calls. The table helpers only build SQL and pass it to the two methods that
 * run it. An open or SQL error becomes a non-fatal test failure, and the caller gets false or an
 * empty result.
 */
#include "support/LocalDb.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace cbtest {

namespace {

struct Db {
    sqlite3* handle = nullptr;
    explicit Db(const std::string& path)
    {
        // SQLite usually hands out a handle even when opening fails. It carries the message and
        // must still be closed, then nulled so that the destructor's close does nothing.
        if (sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(handle);
            sqlite3_close(handle);
            handle = nullptr;
        }
    }
    ~Db() { sqlite3_close(handle); }
};

} // namespace

bool LocalDb::exec(const std::string& sql) const
{
    Db db(_path);
    if (!db.handle) return false;
    char* error = nullptr;
    const int rc = sqlite3_exec(db.handle, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) ADD_FAILURE() << "SQL failed: " << sql << ": " << (error ? error : "?");
    sqlite3_free(error);
    return rc == SQLITE_OK;
}

bool LocalDb::createLegacyCourseData(const std::vector<std::string>& columns) const
{
    std::string sql = "create table CourseData (";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) sql += ", ";
        sql += columns[i] + " text";
    }
    sql += ")";
    return exec(sql);
}

std::vector<DbRow> LocalDb::rows(const std::string& sql) const
{
    std::vector<DbRow> result;
    Db db(_path);
    if (!db.handle) return result;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db.handle, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot prepare " << sql << ": " << sqlite3_errmsg(db.handle);
        return result;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        DbRow row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const unsigned char* text = sqlite3_column_text(statement, i);
            if (text) {
                // The byte count is passed so that text with embedded zero bytes is kept whole.
                row.emplace_back(std::string(reinterpret_cast<const char*>(text),
                                             static_cast<std::size_t>(sqlite3_column_bytes(statement, i))));
            } else {
                row.emplace_back(std::nullopt);
            }
        }
        result.push_back(std::move(row));
    }
    // The statement must be finalized before db leaves scope, since sqlite3_close refuses a
    // connection with unfinalized statements.
    sqlite3_finalize(statement);
    return result;
}

std::vector<std::string> LocalDb::columns(const std::string& table) const
{
    std::vector<std::string> names;
    for (const DbRow& row : rows("pragma table_info(" + table + ")")) {
        // In a table_info row, column 0 is the position and column 1 the name.
        if (row.size() > 1 && row[1]) names.push_back(*row[1]);
    }
    return names;
}

} // namespace cbtest
