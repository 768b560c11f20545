// The local course database "LocalData.db" and the unpacking of downloaded packages.
#include "LocalStorage.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include "app/CommonTools.h"
#include "app/PlatformFunc.h"
#include "platform/Platform.h"

using namespace cocos2d;

namespace {

const char* const kDatabaseName = "LocalData.db";
const char* const kTable = "CourseData";
const char* const kVersionColumn = "Version";

// A column read as a number the way atoi reads it (leading digits, 0 when there
// are none), saturated at the int range; NULL or a missing column reads as 0.
int numberAt(int columnCount, char** values, int column)
{
    if (column >= columnCount || !values[column]) return 0;
    return Value(values[column]).asInt();
}

// A column read as text; NULL or a missing column reads as "".
std::string textAt(int columnCount, char** values, int column)
{
    if (column >= columnCount || !values[column]) return std::string();
    return values[column];
}

} // namespace

sqlite3* LocalStorage::db = nullptr;

LocalStorage* LocalStorage::getInstance()
{
    static LocalStorage* instance = [] {
        auto* storage = new LocalStorage();
        if (!storage->init()) {
            storage->release();
            return static_cast<LocalStorage*>(nullptr);
        }
        return storage;
    }();
    return instance;
}

LocalStorage::~LocalStorage()
{
    // Reached only when init failed: the poll must not outlive its target.
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

bool LocalStorage::init()
{
    zipQueue.clear();
    // The poll belongs to the service, not to a scene: a non-node target that is
    // never paused, so scene changes leave it running.
    Director::getInstance()->getScheduler()->schedule(CC_SCHEDULE_SELECTOR(LocalStorage::update), this, 0.1f,
                                                      CC_REPEAT_FOREVER, 0.f, false);
    unpackState = UnpackState::Idle;
    return true;
}

// ---- database -----------------------------------------------------------------------

void LocalStorage::openDB()
{
    closeDB();
    const std::string folder = PlatformFunc::getNetResPath();
    // Without the program's folder the bare file name would land in the working folder.
    if (folder.empty()) return;
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2((folder + kDatabaseName).c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(handle);
        return;
    }
    db = handle;
}

void LocalStorage::closeDB()
{
    if (!db) return;
    sqlite3_close(db);
    db = nullptr;
}

bool LocalStorage::runStatement(const std::string& sql, const std::vector<SqlValue>& values, RowCallback onRow,
                                void* context)
{
    if (!db) return false;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return false;
    }
    bool bound = true;
    for (std::size_t i = 0; bound && i < values.size(); ++i) {
        const int index = static_cast<int>(i + 1);
        if (const int* number = std::get_if<int>(&values[i])) {
            bound = sqlite3_bind_int(statement, index, *number) == SQLITE_OK;
        } else {
            const std::string& text = std::get<std::string>(values[i]);
            bound = sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) ==
                    SQLITE_OK;
        }
    }
    int result = SQLITE_DONE;
    std::vector<char*> row;
    std::vector<char*> names;
    while (bound && (result = sqlite3_step(statement)) == SQLITE_ROW) {
        if (!onRow) continue;
        const int columns = sqlite3_column_count(statement);
        row.assign(static_cast<std::size_t>(columns), nullptr);
        names.assign(static_cast<std::size_t>(columns), nullptr);
        for (int c = 0; c < columns; ++c) {
            row[c] = reinterpret_cast<char*>(const_cast<unsigned char*>(sqlite3_column_text(statement, c)));
            names[c] = const_cast<char*>(sqlite3_column_name(statement, c));
        }
        if (onRow(context, columns, row.data(), names.data()) != 0) break;
    }
    sqlite3_finalize(statement);
    return bound && (result == SQLITE_DONE || result == SQLITE_ROW);
}

void LocalStorage::execSql(const std::string& sql, const std::string& label, const std::vector<SqlValue>& values)
{
    // The outcome is dropped: failures are silent by design.
    (void)label;
    runStatement(sql, values, nullptr, nullptr);
}

int LocalStorage::onCountResult(void* context, int columnCount, char** values, char** names)
{
    (void)names;
    *static_cast<bool*>(context) = columnCount > 0 && values[0] && values[0][0] != '0';
    return 0;
}

int LocalStorage::onSelectResult(void* context, int columnCount, char** values, char** names)
{
    (void)names;
    CourseRecord& row = static_cast<LocalStorage*>(context)->record;
    // By position, 0 being id; column 9 (Version) is not read.
    row.courseId = numberAt(columnCount, values, 1);
    row.subject = numberAt(columnCount, values, 2);
    row.gradeId = numberAt(columnCount, values, 3);
    row.lectureId = numberAt(columnCount, values, 4);
    row.hash = textAt(columnCount, values, 5);
    row.name = textAt(columnCount, values, 6);
    row.url = textAt(columnCount, values, 7);
    row.size = numberAt(columnCount, values, 8);
    return 0;
}

bool LocalStorage::isTableExist(const std::string& name)
{
    if (!db) return false;
    bool exists = false;
    runStatement("select count(*) from sqlite_master where type = 'table' and name = ?", {name}, onCountResult,
                 &exists);
    return exists;
}

bool LocalStorage::isColumnExist(const std::string& column)
{
    if (!db) return false;
    bool exists = false;
    runStatement(std::string("select * from sqlite_master where name = '") + kTable + "' and sql like ?",
                 {"%" + column + "%"}, onCountResult, &exists);
    return exists;
}

void LocalStorage::addColumnIfMissing(const std::string& column)
{
    if (isColumnExist(column)) return;
    execSql(std::string("alter table ") + kTable + " add " + column + " text", "Alter CourseData");
}

void LocalStorage::insertCourseData(const CourseRecord& course)
{
    openDB();
    if (isTableExist(kTable)) {
        addColumnIfMissing(kVersionColumn);
    } else {
        execSql(kCreateCourseData, "Create CourseData");
    }
    execSql("insert into CourseData (CourseId, Subject, GradeId, LectureId, Hash, Name, Url, Size, Version) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            "Insert CourseData",
            {course.courseId, course.subject, course.gradeId, course.lectureId, course.hash, course.name, course.url,
             course.size, course.version});
    closeDB();
}

void LocalStorage::updateCourseData(int courseId, const std::string& hash)
{
    openDB();
    // No table test: without the table this and the update fail without effect.
    addColumnIfMissing(kVersionColumn);
    execSql("update CourseData set Hash = ? where CourseId = ?", "Update CourseData", {hash, courseId});
    closeDB();
}

CourseRecord LocalStorage::getCourseData(int gradeId, int lectureId)
{
    record = CourseRecord();
    record.subject = 0;
    openDB();
    runStatement("select * from CourseData where GradeId = ? and LectureId = ?", {gradeId, lectureId},
                 onSelectResult, this);
    closeDB();
    return record;
}

void LocalStorage::deleteCourseData(int gradeId, int lectureId)
{
    openDB();
    execSql("delete from CourseData where GradeId = ? and LectureId = ?", "Delete CourseData", {gradeId, lectureId});
    closeDB();
}

// ---- unpacking ----------------------------------------------------------------------

void LocalStorage::update(float dt)
{
    (void)dt;
    if (zipQueue.empty() || unpackState != UnpackState::Idle) return;
    unpackState = UnpackState::Busy;
    unzipFront();
}

bool LocalStorage::isSafeEntryName(const char* name, unsigned long length)
{
    // Too long for the name buffer: its bytes past the buffer were never read.
    if (length >= kEntryNameBytes) return false;
    if (std::memchr(name, '\0', length)) return false;
    const std::string text(name, length);
    // ":" is a drive ("C:x") or an alternate data stream ("x:y") on Windows.
    if (text.find(':') != std::string::npos) return false;
    if (!text.empty() && (text[0] == '/' || text[0] == '\\')) return false;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find_first_of("/\\", start), text.size());
        if (text.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

bool LocalStorage::unpackEntry(unzFile zip, const std::string& path)
{
    FileUtils* files = FileUtils::getInstance();
    if (!path.empty() && path.back() == '/') return files->createDirectory(path);

    if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
    std::FILE* out = platform::openFile(path, "wb");
    if (!out) {
        unzCloseCurrentFile(zip);
        return false;
    }
    // A damaged entry, a write that falls short (a full disk) or a close that fails
    // leaves a wrong or incomplete file: it goes, and the package stops.
    auto fail = [&](bool closeOutput) {
        if (closeOutput) std::fclose(out);
        files->removeFile(path);
        unzCloseCurrentFile(zip);
        return false;
    };
    for (;;) {
        const int n = unzReadCurrentFile(zip, _piece.data(), kUnpackPieceBytes);
        if (n < 0) return fail(true);
        if (n == 0) {
            if (std::fclose(out) != 0) return fail(false);
            break;
        }
        if (std::fwrite(_piece.data(), 1, static_cast<std::size_t>(n), out) != static_cast<std::size_t>(n)) {
            return fail(true);
        }
    }
    // The checksum is checked when the entry closes: all its data was read, and a
    // mismatch means the file just written is damaged.
    if (unzCloseCurrentFile(zip) == UNZ_CRCERROR) {
        files->removeFile(path);
        return false;
    }
    return true;
}

void LocalStorage::unzipFront()
{
    if (zipQueue.empty()) {
        unpackState = UnpackState::Idle;
        return;
    }
    const std::string zipPath = zipQueue.front();
    unzFile zip = unzOpen(zipPath.c_str());
    if (!zip) return failFront(zipPath);
    unz_global_info global;
    if (unzGetGlobalInfo(zip, &global) != UNZ_OK) {
        unzClose(zip);
        return failFront(zipPath);
    }
    const std::size_t slash = zipPath.rfind('/');
    const std::string target = slash == std::string::npos ? zipPath : zipPath.substr(0, slash);

    for (unsigned long i = 0; i < global.number_entry; ++i) {
        char name[kEntryNameBytes];
        unz_file_info info;
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            unzClose(zip);
            return failFront(zipPath);
        }
        if (isSafeEntryName(name, info.size_filename) &&
            !unpackEntry(zip, target + "/" + std::string(name, info.size_filename))) {
            unzClose(zip);
            return failFront(zipPath);
        }
        if (i + 1 < global.number_entry && unzGoToNextFile(zip) != UNZ_OK) {
            unzClose(zip);
            return failFront(zipPath);
        }
    }
    unzClose(zip);
    FileUtils::getInstance()->removeFile(zipPath);
    dropFront();
}

void LocalStorage::failFront(const std::string& zip)
{
    // The row was written with the new hash when the package arrived; the files on
    // disk are now old, mixed or missing, so the lecture must not count as present
    // and the screens must offer it again. The row and its other columns stay.
    const std::size_t slash = zip.find_last_of("/\\");
    const std::string fileName = slash == std::string::npos ? zip : zip.substr(slash + 1);
    int gradeId = 0;
    int lectureId = 0;
    CommonTools::splitLessonId(fileName, gradeId, lectureId);
    if (gradeId > 0 && lectureId > 0) {
        const int courseId = getCourseData(gradeId, lectureId).courseId;
        if (courseId != 0) updateCourseData(courseId, "");
    }
    dropFront();
    // A copy: the handler may replace itself.
    if (const auto handler = unpackFailedHandler) handler(zip);
}

void LocalStorage::dropFront()
{
    if (!zipQueue.empty()) zipQueue.erase(zipQueue.begin());
    unpackState = UnpackState::Idle;
}
