// The local course database and the package unpacker.
//
// Database side: "LocalData.db" in the network resource folder holds the table
// CourseData, one row per downloaded package. Every operation opens the file, runs
// its statements with every outside value bound, and closes it again; failures are
// silent (a failed read answers "no row", courseId 0).
//
// Unpack side: downloaded packages queue up in zipQueue; a poll every 0.1 s on the
// director's scheduler unpacks the first one into the folder that holds it and
// deletes the zip when every entry was handled. A package that cannot be unpacked
// is dropped without a message and its zip is kept.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "cocos2d.h"

#include "app/CourseRecord.h"

struct sqlite3;

// Where the unpacker stands.
enum class UnpackState : int {
    Idle = 1,  // between packages
    Busy = 2,  // while unzipFront runs
};

class LocalStorage : public cocos2d::Ref {
public:
    // One value bound to the next "?" of a statement.
    using SqlValue = std::variant<int, std::string>;
    // A row callback: the row's columns as text (null for NULL) and their names.
    // A non-zero result stops the statement.
    using RowCallback = int (*)(void* context, int columnCount, char** values, char** names);

    // The exact statement that creates the table.
    static constexpr const char* kCreateCourseData =
        "create table CourseData (id integer primary key autoincrement, CourseId int, Subject int, GradeId int, "
        "LectureId int, Hash text, Name text, Url text, Size int, Version text);";
    // The unpacker's limits: entry names of kEntryNameBytes bytes or more are
    // skipped; file data is copied in pieces of kUnpackPieceBytes.
    static constexpr unsigned long kEntryNameBytes = 512;
    static constexpr unsigned int kUnpackPieceBytes = 8192;

    // Created on first use (init schedules the unpack poll) and kept until the
    // process ends; null only if init failed, which it never does.
    static LocalStorage* getInstance();
    ~LocalStorage() override;
    // Empties the queue, schedules update every 0.1 s on the director's scheduler
    // (not paused, tied to no scene, never unscheduled), state Idle. True.
    virtual bool init();

    // The row read last by getCourseData.
    CourseRecord record;
    // Full paths of downloaded zips waiting to be unpacked, first in first out.
    std::vector<std::string> zipQueue;
    UnpackState unpackState = UnpackState::Idle;
    // Told the zip's full path after a package failed to unpack, once it has been
    // dropped from the queue; never after a success. May be empty (the catalogue
    // installs it).
    std::function<void(const std::string& zipPath)> unpackFailedHandler;
    // The connection of the operation that is running; null between operations.
    static sqlite3* db;

    // ---- database: the four operations, each opening and closing the file ----
    // Creates the table when it is missing (kCreateCourseData), otherwise adds a
    // missing Version column; then stores one row of the record's nine values.
    void insertCourseData(const CourseRecord& course);
    // Adds a missing Version column, then sets Hash on the rows whose CourseId is
    // courseId. Nothing when there is no table.
    void updateCourseData(int courseId, const std::string& hash);
    // The row of grade and lecture number (stage * 100 + lecture). The record starts
    // all zeros and empty (subject 0 too); each matching row overwrites it, so the
    // last one delivered wins. Version is never read back. courseId 0: no row.
    CourseRecord getCourseData(int gradeId, int lectureId);
    // Removes the rows of grade and lecture number; silent when there are none.
    void deleteCourseData(int gradeId, int lectureId);

    // ---- database: the helpers, run on the open connection, never opening it ----
    // Opens network resource folder + "LocalData.db" for reading and writing,
    // creating it when missing; no handle when that fails or the folder is unknown.
    void openDB();
    void closeDB();
    // Whether a table of that name exists; false without a handle.
    bool isTableExist(const std::string& name);
    // Whether the stored CREATE text of CourseData matches '%' + column + '%' under
    // SQLite's LIKE rules (a substring, ASCII case ignored); false without a handle.
    bool isColumnExist(const std::string& column);
    // Adds the column as text to CourseData when isColumnExist says it is missing.
    void addColumnIfMissing(const std::string& column);
    // Runs one statement that returns no rows, the values bound in order, and drops
    // its outcome. The label names the operation and has no other effect.
    void execSql(const std::string& sql, const std::string& label, const std::vector<SqlValue>& values = {});
    // Row callbacks. onCountResult: *(bool*) context = the first column does not
    // begin with '0'. onSelectResult: the CourseData row (columns by position, id
    // first) into ((LocalStorage*) context)->record.
    static int onCountResult(void* context, int columnCount, char** values, char** names);
    static int onSelectResult(void* context, int columnCount, char** values, char** names);

    // ---- unpacking ----
    // The poll: when a zip is queued and the state is Idle, Busy and unzipFront.
    void update(float dt);
    // Unpacks the first queued zip into the folder that holds it (its path up to
    // the last "/") and drops it from the queue (state Idle), whatever the outcome.
    // Entries with unsafe names are skipped. On success the zip is deleted; on a
    // failure it stays, the failing entry's own file is removed, files finished
    // before it stay, the lecture's row (lesson id = the zip's file name) loses
    // its Hash, so the lecture no longer counts as downloaded, and
    // unpackFailedHandler is told.
    void unzipFront();
    // Whether an entry name of the given recorded length may be unpacked: shorter
    // than kEntryNameBytes, no NUL and no ":" in it, not absolute, no ".." part
    // (with "/" or "\" as separators).
    static bool isSafeEntryName(const char* name, unsigned long length);

private:
    LocalStorage() = default;

    // Prepares, binds and steps one statement on the open connection, calling
    // onRow (when given) once per row. False when it fails or there is no handle.
    bool runStatement(const std::string& sql, const std::vector<SqlValue>& values, RowCallback onRow,
                      void* context);
    // Unpacks the current entry to path; false when the package fails there.
    bool unpackEntry(cocos2d::unzFile zip, const std::string& path);
    // Clears the Hash of the lecture whose package failed, drops it, then tells
    // unpackFailedHandler.
    void failFront(const std::string& zip);
    // Removes the first queued zip and sets the state Idle.
    void dropFront();

    // The one buffer every entry's data goes through.
    std::array<char, kUnpackPieceBytes> _piece{};
};
