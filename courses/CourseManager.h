// The course catalogue: every lecture of grades 1 to 5 (stages 1 to 4, lectures
// 1 to 12) with what the course server says about its package and where its
// download stands, and the downloads themselves.
//
// The course list is asked for grade by grade, each successful reply asking for the
// next grade, until all five have answered; grade choice starts the chain on every
// entry. Each grade has its own queue and at most one running download, so up to
// five packages (one per grade) travel at once. A package that arrives is handed to
// the unpack queue of LocalStorage, recorded in the local database and reported
// through finishedCallback before it is unpacked.
//
// Lectures are keyed by their lesson id "%d%d%.2d" (grade, stage, lecture), e.g.
// "1205"; the grade key is the id's first character and the stage key its second.
// Reading or writing an entry through a lesson id creates the missing levels and a
// default entry on the way, so any id is answerable. The empty id is never looked
// up: operations given "" do nothing and answer defaults.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <json/json.h>

#include "cocos2d.h"
#include "network/Downloader.h"

#include "app/CourseRecord.h"

// Where one lecture's package stands.
enum class DownloadState : int {
    None = 0,         // not queued: not downloaded, or not yet known to be
    Waiting = 1,      // in its grade's queue behind the current download, or paused
    Downloading = 2,  // the current download of its grade
    Downloaded = 3,   // arrived (and recorded) in this run, or found present and current
};

// One lecture of the catalogue.
struct CourseEntry {
    // The downloader of the lecture's latest transfer, or empty. Dropping the last
    // reference abandons the transfer without any further callback.
    std::shared_ptr<cocos2d::network::Downloader> downloader;
    DownloadState state = DownloadState::None;
    double received = 0.0;  // total bytes received (last progress report)
    double expected = 0.0;  // total bytes expected (last progress report)
    // What the course server said about the package; the default record (empty
    // url: not offered) until the grade's list arrives.
    CourseRecord record;
};

// One grade of the catalogue.
struct GradeCourses {
    // Stage key -> (lesson id -> entry).
    std::map<std::string, std::map<std::string, CourseEntry>> stages;
    int downloadedCount = 0;  // lectures counted as present, never below 0
    int totalCount = 0;       // courses the server listed; 0 until its reply arrives
};

class CourseManager : public cocos2d::Ref {
public:
    using ProgressCallback = std::function<void(const std::string& lessonId)>;
    using FinishedCallback = std::function<void(const std::string& lessonId, const std::string& zipPath)>;
    using UnpackFailedCallback = std::function<void(const std::string& lessonId)>;

    // Created on first use and initialised; kept until the process ends.
    static CourseManager* getInstance();
    ~CourseManager() override;
    // Builds the catalogue, clears the Hash of every lecture whose package the
    // program left in NetRes without unpacking it (it ended between arrival and
    // unpack), counts each grade's present lectures from disk, starts the
    // course-list chain over at grade 1 and has LocalStorage report failed
    // unpacks to onUnpackFailed.
    virtual bool init();

    // ---- catalogue ----
    // Empties the catalogue and adds a default entry for all 240 lectures; both
    // counts of every grade 0.
    void buildCatalogue();
    // When the grade is in the catalogue: its downloadedCount = the lectures for
    // which CommonTools::isLessonDownloaded holds, which is returned. Else 0.
    int countDownloaded(int grade);

    // The course-list chain: while fewer than five grades have answered, asks the
    // server for the next one ("getCourse", subject 1).
    void requestCourses();
    // A successful course-list reply: every well-formed item becomes its lecture's
    // record (unless the lecture is queued or downloaded), the grade's total is the
    // number of well-formed items, and the chain moves on to the next grade. A url
    // that is not http or https is stored empty: the lecture counts as not offered.
    void onGetCourse(const std::string& requestName, const Json::Value& data);

    // ---- entries by lesson id (each creates the missing levels) ----
    CourseEntry getCourseEntry(const std::string& lessonId);
    // Replaces the whole entry, downloader reference included.
    void setCourseEntry(const std::string& lessonId, const CourseEntry& entry);
    CourseRecord getCourseRecord(const std::string& lessonId);
    void setCourseRecord(const std::string& lessonId, const CourseRecord& record);
    DownloadState getCourseState(const std::string& lessonId);
    void setCourseState(const std::string& lessonId, DownloadState state);
    void setProgress(const std::string& lessonId, double received, double expected);
    // received / expected * 100 in double, narrowed to float, truncated toward zero;
    // 0 while expected is not above 0.
    int getProgress(const std::string& lessonId);

    // ---- per-grade counts ----
    // When the lecture's grade is in the catalogue: downloadedCount += delta, then 0
    // if it went below 0.
    void addDownloadedCount(const std::string& lessonId, int delta);
    // 0 for a grade not in the catalogue.
    int getDownloadedCount(int grade);
    int getTotalCount(int grade);

    // ---- queues and current downloads ----
    // Appends the id to its grade's queue unless it is already in it.
    void enqueueDownload(const std::string& lessonId);
    // Removes the first occurrence of the id from its grade's queue.
    void dequeueDownload(const std::string& lessonId);
    // The first id of the grade's queue; "" when it is empty or missing.
    std::string getQueueFront(const std::string& gradeKey);
    void setCurrentDownload(const std::string& lessonId);
    // The grade's running download; "" when none.
    std::string getCurrentDownload(const std::string& gradeKey);
    // The id's grade has no current download afterwards, whichever lecture it was.
    void clearCurrentDownload(const std::string& lessonId);

    // ---- download control ----
    // Queues the lecture and starts it when its grade is free (Waiting otherwise).
    // A lecture the server does not offer shows "LectureStr4" and is not queued. A
    // lecture already downloaded leaves the queue, and the grade's next one starts.
    void startDownload(const std::string& lessonId);
    // Starts the transfer now into NetRes + id + ".zip" and makes it the grade's
    // current download; the progress totals are kept.
    void downloadCourse(const std::string& lessonId);
    // Abandons the lecture's transfer: Waiting at its place in the queue, and
    // nothing else of the grade starts.
    void pauseDownload(const std::string& lessonId);
    // Starts the front of the grade's queue (for a grade without a current download).
    void resumeGradeDownload(int grade);
    // Moves a failed lecture to the back of its queue and starts the front at once.
    void retryDownload(const std::string& lessonId);
    // Records the lecture in the local database: a new row when there is none for
    // its grade and lecture, otherwise only the row's Hash changes.
    void saveCourseData(const std::string& lessonId);
    // A package that did not unpack (its zip's full path): the lecture's row keeps
    // everything but its Hash, the lecture is no longer Downloaded (None, received
    // total 0) and its grade is counted again from disk, so that the screens offer
    // it again; then unpackFailedCallback. A zip not named after a lesson id of the
    // catalogue is ignored. The zip and the files already written stay.
    void onUnpackFailed(const std::string& zipPath);

    // ---- the downloader's callbacks ----
    void onTaskProgress(const cocos2d::network::DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                        int64_t totalBytesExpected);
    void onFileTaskSuccess(const cocos2d::network::DownloadTask& task);
    void onTaskError(const cocos2d::network::DownloadTask& task, int errorCode, int errorCodeInternal,
                     const std::string& errorStr);

    // Set by the screen on display; each may be empty. Each is called from a copy,
    // so that it may set new callbacks while it runs.
    ProgressCallback progressCallback;
    FinishedCallback finishedCallback;
    UnpackFailedCallback unpackFailedCallback;
    // Grade key -> the grade's lectures.
    std::map<std::string, GradeCourses> courses;
    // Grade key -> lesson ids in start order; a lecture stays in it while waiting
    // and while downloading.
    std::map<std::string, std::vector<std::string>> downloadQueues;
    // Grade key -> the running download; "" or no entry = none.
    std::map<std::string, std::string> currentDownloads;
    // Grades of the course-list chain answered so far (0 to 5).
    int requestIndex = 0;

private:
    CourseManager() = default;

    // The entry of a non-empty lesson id, created with its levels when missing.
    CourseEntry& entryOf(const std::string& lessonId);
    // Whether the id names one of the catalogue's lectures (nothing is created).
    bool inCatalogue(const std::string& lessonId) const;
    // The lecture's row loses its Hash (nothing when it has no row or no Hash).
    static void clearStoredHash(const std::string& lessonId);
};
