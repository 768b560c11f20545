// The course catalogue and its per-grade download queues.
#include "CourseManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <utility>

#include "app/CommonTools.h"
#include "app/PlatformFunc.h"
#include "app/TipsManager.h"
#include "courses/HttpManager.h"
#include "courses/LocalStorage.h"

using namespace cocos2d;
using cocos2d::network::DownloadTask;
using cocos2d::network::Downloader;
using cocos2d::network::DownloaderHints;

namespace {

// Holds the lecture catalogue as nested maps built up front, fills it with what the course server
// lists, and runs package downloads grade by grade. startDownload queues a lecture and passes it
// to downloadCourse when its grade has no current download. The downloader's callbacks then either
// record the arrival or move the lecture back in the queue, and start the queue's front again. An
// entry's state, its grade's queue and the grade's current download describe the same transfer, so
// they have to change together. The catalogue must be built before anything counts or scans it.
constexpr int kGrades = 5;
constexpr int kStages = 4;
constexpr int kLectures = 12;

// An empty id gives an empty key, since substr accepts a start equal to the length.
std::string gradeKeyOf(const std::string& lessonId)
{
    return lessonId.substr(0, 1);
}

std::string stageKeyOf(const std::string& lessonId)
{
    // Without the size test an empty id would make substr(1, 1) throw std::out_of_range. "1205"
    // gives "2".
    return lessonId.size() > 1 ? lessonId.substr(1, 1) : std::string();
}

// Whether the text starts with the prefix, ASCII letters compared without regard
// to case.
bool startsWithNoCase(const std::string& text, const std::string& prefix)
{
    // Keeps the loop below from indexing past the end of a text shorter than the prefix.
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // std::tolower is undefined for negative values other than EOF, which a plain char can
        // hold for non-ASCII bytes.
        const auto a = static_cast<unsigned char>(text[i]);
        const auto b = static_cast<unsigned char>(prefix[i]);
        if (std::tolower(a) != std::tolower(b)) return false;
    }
    return true;
}

// Packages are fetched over http or https only: any other scheme (file:, ftp:,
// javascript:) would let a reply name what the downloader reads.
bool isTransferUrl(const std::string& url)
{
    return startsWithNoCase(url, "https://") || startsWithNoCase(url, "http://");
}

} // namespace

CourseManager* CourseManager::getInstance()
{
    // The lambda runs once, on the first call. Were init to fail, the null pointer would be kept
    // and returned by later calls too, with no second try.
    static CourseManager* instance = [] {
        auto* manager = new CourseManager();
        if (!manager->init()) {
            delete manager;
            return static_cast<CourseManager*>(nullptr);
        }
        return manager;
    }();
    return instance;
}

CourseManager::~CourseManager() = default;

bool CourseManager::init()
{
    // Has to come first: the scan below walks the catalogue, and countDownloaded answers 0 for a
    // grade that is not in it.
    buildCatalogue();
    LocalStorage* storage = LocalStorage::getInstance();
    // A zip left in NetRes that no unpack is waiting for: the program ended between
    // the package's arrival (which wrote its row with the new hash) and its unpack.
    // Its lecture is as much in doubt as after a failed unpack.
    const std::string netRes = PlatformFunc::getNetResPath();
    if (!netRes.empty()) {
        FileUtils* files = FileUtils::getInstance();
        const auto& queue = storage->zipQueue;
        for (const auto& [gradeKey, grade] : courses) {
            for (const auto& [stageKey, lectures] : grade.stages) {
                for (const auto& [lessonId, entry] : lectures) {
                    const std::string zip = netRes + lessonId + ".zip";
                    // The comparison is on the full path, so it relies on downloadCourse building
                    // the storage path in the same way and onFileTaskSuccess queueing it
                    // unchanged. A zip still in the queue keeps its hash.
                    if (files->isFileExist(zip) && std::find(queue.begin(), queue.end(), zip) == queue.end())
                        clearStoredHash(lessonId);
                }
            }
        }
    }
    for (int grade = 1; grade <= kGrades; ++grade) countDownloaded(grade);
    // Nothing is sent from here; the next requestCourses call asks for grade 1.
    requestIndex = 0;
    storage->unpackFailedHandler = [this](const std::string& zipPath) { onUnpackFailed(zipPath); };
    return true;
}

// ---- catalogue -------------------------------------------------------------------

void CourseManager::buildCatalogue()
{
    // Also releases the downloader references held by the entries. The queues and current
    // downloads are left as they are.
    courses.clear();
    for (int grade = 1; grade <= kGrades; ++grade) {
        GradeCourses& gradeCourses = courses[std::to_string(grade)];
        for (int stage = 1; stage <= kStages; ++stage) {
            auto& lectures = gradeCourses.stages[std::to_string(stage)];
            for (int lecture = 1; lecture <= kLectures; ++lecture) {
                // The lecture is padded to two digits: grade 1, stage 2, lecture 5 gives "1205".
                lectures[StringUtils::format("%d%d%.2d", grade, stage, lecture)] = CourseEntry();
            }
        }
        gradeCourses.downloadedCount = 0;
        gradeCourses.totalCount = 0;
    }
}

// Checks all 48 lessons of the grade and overwrites the stored count, so whatever
// addDownloadedCount had added up is replaced by the fresh result.
int CourseManager::countDownloaded(int grade)
{
    const std::string gradeKey = std::to_string(grade);
    const auto it = courses.find(gradeKey);
    if (it == courses.end()) return 0;
    int count = 0;
    for (int stage = 1; stage <= kStages; ++stage) {
        for (int lecture = 1; lecture <= kLectures; ++lecture) {
            if (CommonTools::isLessonDownloaded(gradeKey + StringUtils::format("%d%.2d", stage, lecture))) ++count;
        }
    }
    it->second.downloadedCount = count;
    return count;
}

void CourseManager::requestCourses()
{
    // Ends the chain: after the fifth reply the index is 5 and no request follows.
    if (requestIndex >= kGrades) return;
    std::map<std::string, std::string> parameters;
    parameters["subject"] = "1";
    // The index counts from 0 and grades from 1, so index 0 asks for grade "1" and index 4 for
    // grade "5".
    parameters["grade"] = std::to_string(requestIndex + 1);
    // With no failure callback, HttpManager shows the server's message itself. The index then
    // stays put, so a later requestCourses asks for the same grade again.
    HttpManager::getInstance()->sendRequest(
        [this](const std::string& requestName, const Json::Value& data) { onGetCourse(requestName, data); }, nullptr,
        "getCourse", parameters);
}

void CourseManager::onGetCourse(const std::string& /*requestName*/, const Json::Value& data)
{
    // Data that is not an array counts as an empty list; the grade is still treated as answered
    // and the chain goes on.
    const Json::ArrayIndex count = data.isArray() ? data.size() : 0;
    int handled = 0;
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        CourseRecord record;
        // A malformed item is neither stored nor counted.
        if (!CourseRecord::fromJson(data[i], record)) continue;
        // Counted before the state is looked at, so lectures whose record is left alone are still
        // part of the total.
        ++handled;
        // Two numbers: a reply cannot put anything but digits and a sign into the id.
        const std::string lessonId = StringUtils::format("%d%d", record.gradeId, record.lectureId);
        if (!isTransferUrl(record.url)) record.url.clear();
        // A lecture that is queued, downloading or downloaded keeps its record.
        if (getCourseState(lessonId) == DownloadState::None) setCourseRecord(lessonId, record);
        // The total goes to the grade named in the record and is rewritten with each item: after
        // 48 well-formed items of one grade it stands at 48. A reply without such items leaves the
        // earlier total.
        const auto grade = courses.find(StringUtils::format("%d", record.gradeId));
        if (grade != courses.end()) grade->second.totalCount = handled;
    }
    // Must precede the next request, which would otherwise ask for the same grade again.
    ++requestIndex;
    requestCourses();
}

// ---- entries -----------------------------------------------------------------------

CourseEntry& CourseManager::entryOf(const std::string& lessonId)
{
    // "1205" resolves to courses["1"].stages["2"]["1205"]. Insertions into a std::map do not move
    // other elements, so the returned reference stays valid until the entry is removed.
    return courses[gradeKeyOf(lessonId)].stages[stageKeyOf(lessonId)][lessonId];
}

// Uses find instead of entryOf because the id comes from a file name, and a lookup by operator[]
// would add an entry for it.
bool CourseManager::inCatalogue(const std::string& lessonId) const
{
    const auto grade = courses.find(gradeKeyOf(lessonId));
    if (grade == courses.end()) return false;
    const auto stage = grade->second.stages.find(stageKeyOf(lessonId));
    return stage != grade->second.stages.end() && stage->second.count(lessonId) > 0;
}

// Returns a copy: changes to it reach the catalogue only through setCourseEntry. The copy shares
// the downloader, and so keeps it alive while it exists.
CourseEntry CourseManager::getCourseEntry(const std::string& lessonId)
{
    if (lessonId.empty()) return CourseEntry();
    return entryOf(lessonId);
}

void CourseManager::setCourseEntry(const std::string& lessonId, const CourseEntry& entry)
{
    if (lessonId.empty()) return;
    // Overwrites state, progress and record as well, so callers start from a fresh getCourseEntry
    // copy and change only what they mean to.
    entryOf(lessonId) = entry;
}

CourseRecord CourseManager::getCourseRecord(const std::string& lessonId)
{
    if (lessonId.empty()) return CourseRecord();
    return entryOf(lessonId).record;
}

void CourseManager::setCourseRecord(const std::string& lessonId, const CourseRecord& record)
{
    if (lessonId.empty()) return;
    entryOf(lessonId).record = record;
}

DownloadState CourseManager::getCourseState(const std::string& lessonId)
{
    if (lessonId.empty()) return DownloadState::None;
    return entryOf(lessonId).state;
}

void CourseManager::setCourseState(const std::string& lessonId, DownloadState state)
{
    if (lessonId.empty()) return;
    entryOf(lessonId).state = state;
}

void CourseManager::setProgress(const std::string& lessonId, double received, double expected)
{
    if (lessonId.empty()) return;
    CourseEntry& entry = entryOf(lessonId);
    entry.received = received;
    entry.expected = expected;
}

// 512 of 2048 bytes gives 25, and 1 of 3 gives 33, as the fraction is cut.
int CourseManager::getProgress(const std::string& lessonId)
{
    if (lessonId.empty()) return 0;
    const CourseEntry& entry = entryOf(lessonId);
    // Written as a negated comparison so that a NaN total also ends here, as well as zero and
    // negative ones.
    if (!(entry.expected > 0.0)) return 0;
    const float percent = static_cast<float>(entry.received / entry.expected * 100.0);
    // Totals handed in by a screen could make a value an int cannot hold.
    if (std::isnan(percent)) return 0;
    // Converting a float outside the int range is undefined. The bound is 2^31, which a float
    // holds exactly, whereas the largest int, 2^31 - 1, is not representable as a float.
    if (percent >= 2147483648.f) return std::numeric_limits<int>::max();
    if (percent <= -2147483648.f) return std::numeric_limits<int>::min();
    return static_cast<int>(percent);
}

// ---- counts ------------------------------------------------------------------------

void CourseManager::addDownloadedCount(const std::string& lessonId, int delta)
{
    if (lessonId.empty()) return;
    const auto it = courses.find(gradeKeyOf(lessonId));
    if (it == courses.end()) return;
    // Added in 64 bits so that the sum cannot overflow before it is clamped: count 0 with delta -1
    // gives -1, stored as 0.
    long long count = static_cast<long long>(it->second.downloadedCount) + delta;
    if (count < 0) count = 0;
    if (count > std::numeric_limits<int>::max()) count = std::numeric_limits<int>::max();
    it->second.downloadedCount = static_cast<int>(count);
}

int CourseManager::getDownloadedCount(int grade)
{
    const auto it = courses.find(std::to_string(grade));
    return it == courses.end() ? 0 : it->second.downloadedCount;
}

int CourseManager::getTotalCount(int grade)
{
    const auto it = courses.find(std::to_string(grade));
    return it == courses.end() ? 0 : it->second.totalCount;
}

// ---- queues ------------------------------------------------------------------------

void CourseManager::enqueueDownload(const std::string& lessonId)
{
    if (lessonId.empty()) return;
    std::vector<std::string>& queue = downloadQueues[gradeKeyOf(lessonId)];
    // A lecture started twice keeps its first place; moving it to the back takes a dequeueDownload
    // before this, as in retryDownload.
    if (std::find(queue.begin(), queue.end(), lessonId) == queue.end()) queue.push_back(lessonId);
}

void CourseManager::dequeueDownload(const std::string& lessonId)
{
    if (lessonId.empty()) return;
    const auto it = downloadQueues.find(gradeKeyOf(lessonId));
    if (it == downloadQueues.end()) return;
    std::vector<std::string>& queue = it->second;
    const auto found = std::find(queue.begin(), queue.end(), lessonId);
    if (found != queue.end()) queue.erase(found);
}

std::string CourseManager::getQueueFront(const std::string& gradeKey)
{
    // The empty answer can go straight to startDownload, which ignores it, so callers need no
    // check for an empty queue.
    if (gradeKey.empty()) return std::string();
    const auto it = downloadQueues.find(gradeKey);
    if (it == downloadQueues.end() || it->second.empty()) return std::string();
    return it->second.front();
}

void CourseManager::setCurrentDownload(const std::string& lessonId)
{
    if (lessonId.empty()) return;
    // One slot per grade is what limits a grade to a single current download; a new id replaces
    // the old one.
    currentDownloads[gradeKeyOf(lessonId)] = lessonId;
}

std::string CourseManager::getCurrentDownload(const std::string& gradeKey)
{
    if (gradeKey.empty()) return std::string();
    const auto it = currentDownloads.find(gradeKey);
    return it == currentDownloads.end() ? std::string() : it->second;
}

void CourseManager::clearCurrentDownload(const std::string& lessonId)
{
    if (lessonId.empty()) return;
    const auto it = currentDownloads.find(gradeKeyOf(lessonId));
    if (it != currentDownloads.end()) it->second.clear();
}

// ---- download control --------------------------------------------------------------

void CourseManager::startDownload(const std::string& lessonId)
{
    // Also ends the recursion below once the grade's queue has run empty.
    if (lessonId.empty()) return;
    const std::string gradeKey = gradeKeyOf(lessonId);
    // Each round takes one finished lecture off the queue and tries the new front. With 1101 and
    // 1102 queued and 1101 already downloaded, 1101 is removed and the call repeats for 1102.
    if (getCourseState(lessonId) == DownloadState::Downloaded) {
        clearCurrentDownload(lessonId);
        dequeueDownload(lessonId);
        startDownload(getQueueFront(gradeKey));
        return;
    }
    // The url is filled in by onGetCourse, so until the grade's list has arrived a lecture ends
    // here as well.
    if (getCourseRecord(lessonId).url.empty()) {
        TipsManager::getInstance()->showTipByKey("LectureStr4");
        return;
    }
    // Queued even when it can start at once, because a running lecture stays in the queue until
    // onFileTaskSuccess removes it. One started from the front is already there and keeps its
    // place.
    enqueueDownload(lessonId);
    // A pause also empties the slot: with 1101 paused, starting 1102 runs it immediately while
    // 1101 waits at the front.
    if (getCurrentDownload(gradeKey).empty()) {
        downloadCourse(lessonId);
    } else {
        setCourseState(lessonId, DownloadState::Waiting);
    }
}

void CourseManager::downloadCourse(const std::string& lessonId)
{
    if (lessonId.empty()) return;
    CourseEntry entry = getCourseEntry(lessonId);

    DownloaderHints hints;
    hints.countOfMaxProcessingTasks = 1;
    hints.timeoutInSeconds = 10;  // a stall limit: no connection or no byte for 10 s
    // The downloader writes to the suffixed name and renames on completion, so a partial transfer
    // is not mistaken for a finished zip by the scan in init.
    hints.tempFileNameSuffix = ".tmp";
    auto downloader = std::make_shared<Downloader>(hints);
    // The callbacks are set before the task is created, so that no report of it can be missed.
    downloader->onTaskProgress = [this](const DownloadTask& task, int64_t bytesReceived, int64_t totalReceived,
                                        int64_t totalExpected) {
        onTaskProgress(task, bytesReceived, totalReceived, totalExpected);
    };
    downloader->onFileTaskSuccess = [this](const DownloadTask& task) { onFileTaskSuccess(task); };
    downloader->onTaskError = [this](const DownloadTask& task, int errorCode, int errorCodeInternal,
                                     const std::string& errorStr) {
        onTaskError(task, errorCode, errorCodeInternal, errorStr);
    };

    // Without a known network resource folder the task gets no storage path, which
    // the downloader refuses (an error like any other), rather than a path
    // relative to wherever the process happens to run.
    const std::string netRes = PlatformFunc::getNetResPath();
    const std::string storagePath = netRes.empty() ? std::string() : netRes + lessonId + ".zip";
    // The lesson id travels as the task's identifier, which is how the callbacks find the lecture
    // again.
    downloader->createDownloadFileTask(entry.record.url, storagePath, lessonId);

    // Replacing the reference drops an earlier downloader of the lecture, which
    // abandons its transfer without further callbacks.
    entry.downloader = std::move(downloader);
    // Writes back the whole copy, including the state it was read with, so the state has to be set
    // after this and not before.
    setCourseEntry(lessonId, entry);
    setCourseState(lessonId, DownloadState::Downloading);
    setCurrentDownload(lessonId);
}

void CourseManager::pauseDownload(const std::string& lessonId)
{
    if (lessonId.empty()) return;
    CourseEntry entry = getCourseEntry(lessonId);
    // Resets only the copy's reference; the catalogue's own goes when the copy is written back on
    // the next line.
    entry.downloader.reset();
    setCourseEntry(lessonId, entry);
    setCourseState(lessonId, DownloadState::Waiting);
    // Frees the slot so that resumeGradeDownload can run the queue's front, which startDownload
    // would otherwise only mark as Waiting.
    clearCurrentDownload(lessonId);
}

void CourseManager::resumeGradeDownload(int grade)
{
    startDownload(getQueueFront(std::to_string(grade)));
}

void CourseManager::retryDownload(const std::string& lessonId)
{
    if (lessonId.empty()) return;
    // enqueueDownload alone would leave the lecture in place. With 1101, 1102 and 1103 queued and
    // 1101 failing, the order becomes 1102, 1103, 1101 and 1102 starts; a lecture alone in its
    // queue is started again itself.
    dequeueDownload(lessonId);
    enqueueDownload(lessonId);
    setCourseState(lessonId, DownloadState::Waiting);
    // Must come before startDownload, which would find the grade occupied and start nothing.
    clearCurrentDownload(lessonId);
    startDownload(getQueueFront(gradeKeyOf(lessonId)));
}

void CourseManager::saveCourseData(const std::string& lessonId)
{
    if (lessonId.empty()) return;
    const CourseRecord record = getCourseRecord(lessonId);
    LocalStorage* storage = LocalStorage::getInstance();
    const CourseRecord stored = storage->getCourseData(record.gradeId, record.lectureId);
    // A courseId below 1 is the sign that no row exists for this grade and lecture.
    if (stored.courseId < 1) {
        storage->insertCourseData(record);
    } else {
        // Only the Hash of an existing row changes; its other columns keep their
        // first values.
        storage->updateCourseData(stored.courseId, record.hash);
    }
}

void CourseManager::clearStoredHash(const std::string& lessonId)
{
    int gradeId = 0;
    int lectureId = 0;
    // Splits the id into the grade and lecture numbers by which rows are looked up, so no
    // catalogue record is needed. init depends on this, as it runs before any course list has
    // arrived.
    CommonTools::splitLessonId(lessonId, gradeId, lectureId);
    LocalStorage* storage = LocalStorage::getInstance();
    const CourseRecord stored = storage->getCourseData(gradeId, lectureId);
    // Only the Hash changes, as after an update.
    if (stored.courseId >= 1 && !stored.hash.empty()) storage->updateCourseData(stored.courseId, "");
}

void CourseManager::onUnpackFailed(const std::string& zipPath)
{
    // Accepts both kinds of separator; a path ending in "/1205.zip" yields the file name
    // "1205.zip" and then the id "1205".
    const std::size_t slash = zipPath.find_last_of("/\\");
    const std::string fileName = slash == std::string::npos ? zipPath : zipPath.substr(slash + 1);
    const std::string suffix = ".zip";
    // The size test rejects a bare ".zip" and keeps the unsigned subtraction after it from
    // wrapping around.
    if (fileName.size() <= suffix.size() || fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) != 0)
        return;
    const std::string id = fileName.substr(0, fileName.size() - suffix.size());
    if (id.empty() || !inCatalogue(id)) return;

    clearStoredHash(id);
    // Only the arrival's Downloaded goes: a lecture fetched again meanwhile keeps
    // its transfer.
    CourseEntry& entry = entryOf(id);
    if (entry.state == DownloadState::Downloaded) {
        entry.state = DownloadState::None;
        // Brings getProgress back to 0 while the expected total is kept.
        entry.received = 0.0;
    }
    // Turns the leading digit into the grade number, '1' into 1. Recounting replaces the one that
    // onFileTaskSuccess added on arrival.
    countDownloaded(id[0] - '0');
    const UnpackFailedCallback callback = unpackFailedCallback;
    if (callback) callback(id);
}

// ---- the downloader's callbacks ----------------------------------------------------

void CourseManager::onTaskProgress(const DownloadTask& task, int64_t /*bytesReceived*/, int64_t totalBytesReceived,
                                   int64_t totalBytesExpected)
{
    const std::string id = task.identifier;
    setProgress(id, static_cast<double>(totalBytesReceived), static_cast<double>(totalBytesExpected));
    // A copy: the screen may replace the callback from inside it.
    const ProgressCallback callback = progressCallback;
    if (callback) callback(id);
}

void CourseManager::onFileTaskSuccess(const DownloadTask& task)
{
    // Copies: the steps below may start other transfers.
    const std::string id = task.identifier;
    const std::string zipPath = task.storagePath;

    // The path is queued exactly as the downloader stored it, the form that the scan in init
    // compares against.
    LocalStorage::getInstance()->zipQueue.push_back(zipPath);
    addDownloadedCount(id, 1);
    setCourseState(id, DownloadState::Downloaded);
    // Stores the hash from the record the transfer was started with; onGetCourse does not replace
    // it while the state is other than None.
    saveCourseData(id);
    // Both this and the clearing of the current download must precede the lookup of the next
    // lecture: otherwise the front could be this same id, and the next one would find the grade
    // occupied and merely wait.
    dequeueDownload(id);
    clearCurrentDownload(id);
    const std::string next = getQueueFront(gradeKeyOf(id));
    if (!next.empty()) startDownload(next);
    const FinishedCallback callback = finishedCallback;
    // Runs last, so the callback sees the lecture recorded and off the queue, and the grade's next
    // download may already be under way.
    if (callback) callback(id, zipPath);
}

void CourseManager::onTaskError(const DownloadTask& task, int /*errorCode*/, int /*errorCodeInternal*/,
                                const std::string& /*errorStr*/)
{
    // A copy: the retry below replaces this task's downloader. The engine keeps the
    // downloader alive until this callback has returned.
    const std::string id = task.identifier;
    log("onTaskErroronTaskError : %s", id.c_str());
    // The kind of error makes no difference: the lecture goes to the back of its queue and the
    // front starts in its place.
    retryDownload(id);
}
