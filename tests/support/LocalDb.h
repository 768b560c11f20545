// Direct access to a SQLite database file for tests: set up tables the way an
// older program version left them, and read back raw rows.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cbtest {

using DbRow = std::vector<std::optional<std::string>>;

class LocalDb {
public:
    explicit LocalDb(std::string path) : _path(std::move(path)) {}
    const std::string& path() const { return _path; }

    // Runs SQL without results (several statements allowed); false on an error,
    // which is also reported as a test failure.
    bool exec(const std::string& sql) const;
    // "CourseData" as older versions made it: the given text columns and no
    // Version column.
    bool createLegacyCourseData(const std::vector<std::string>& columns) const;
    // Every row of a query, each column as text; SQL NULL as nullopt.
    std::vector<DbRow> rows(const std::string& sql) const;
    // The column names of a table, in order.
    std::vector<std::string> columns(const std::string& table) const;

private:
    std::string _path;
};

} // namespace cbtest
