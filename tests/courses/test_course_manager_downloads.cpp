// Downloads of the course catalogue over the fake downloader: starting and
// queuing per grade, progress, the arrival steps and the database row, errors and
// their immediate retry, pause and resume.
#include <filesystem>
#include <string>
#include <vector>

#include "app/CommonTools.h"
#include "courses/CourseManagerHost.h"
#include "support/ZipBuilder.h"

using namespace cocos2d;
using coursetest::courseItem;

namespace {

// Shared pattern of these tests: offer() puts a lecture on the fake server, startDownload()
// creates a task in the fake downloader, and succeed(), fail() or progress() only posts a result
// for that task. The manager sees the result when the stage runs its next step, so expectations
// about an outcome come after stage.step() or stage.advance().
class CourseDownloads : public coursetest::CourseManagerHost {
protected:
    // A small package of the lecture: its folder, a picture and the lesson file last.
    static std::string packageOf(const std::string& id)
    {
        // One entry is stored and one deflated, so unpacking has to cope with both methods.
        // Because the lesson file is the last entry, a test that waits for it may then expect the
        // picture too.
        cbtest::ZipBuilder zip;
        zip.folder(id + "/");
        zip.stored(id + "/a.png", "picture");
        zip.deflated(id + ".plist", "<plist/>");
        return zip.bytes();
    }

    // The name is appended to netRes without a separator, so netRes must end in one. Names
    // therefore look like "1205.zip" or "1205/a.png".
    bool fileExists(const std::string& relative) const { return std::filesystem::exists(netRes + relative); }
};

TEST_F(CourseDownloads, AStartedLectureDownloadsIntoNetResUnderItsIdWithTheDownloaderHints)
{
    offer("1205", "https://127.0.0.1:8443/pkg/1205.zip");
    manager->startDownload("1205");

    EXPECT_EQ(manager->getCourseState("1205"), DownloadState::Downloading);
    EXPECT_EQ(manager->getCurrentDownload("1"), "1205");
    EXPECT_EQ(queueOf("1"), std::vector<std::string>{"1205"});
    // One lecture costs one downloader holding one task; the counts are asserted before index 0 is
    // used below.
    ASSERT_EQ(downloads.downloaderCount(), 1u);
    const auto hints = downloads.downloader(0).hints;
    EXPECT_EQ(hints.countOfMaxProcessingTasks, 1u);
    EXPECT_EQ(hints.timeoutInSeconds, 10u);
    EXPECT_EQ(hints.tempFileNameSuffix, ".tmp");
    ASSERT_EQ(downloads.taskCount(), 1u);
    EXPECT_EQ(downloads.task(0).url, "https://127.0.0.1:8443/pkg/1205.zip");
    EXPECT_EQ(downloads.task(0).storagePath, netRes + "1205.zip");
    EXPECT_EQ(downloads.task(0).identifier, "1205");
    EXPECT_NE(manager->getCourseEntry("1205").downloader, nullptr);

    std::vector<std::pair<std::string, std::string>> finished;
    // Installing the callback after the start is early enough, since nothing is reported until the
    // step further down.
    manager->finishedCallback = [&](const std::string& id, const std::string& zip) { finished.emplace_back(id, zip); };
    ASSERT_TRUE(downloads.succeed(0, packageOf("1205")));
    stage.step();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].first, "1205");
    EXPECT_EQ(finished[0].second, netRes + "1205.zip");
}

TEST_F(CourseDownloads, OneLectureDownloadsPerGradeTheNextStartsWhenItArrivesAndGradesRunSideBySide)
{
    // The first digit of an id is its grade: 1101 and 1102 compete for the queue of grade 1, while
    // 3101 has grade 3 to itself.
    for (const char* id : {"1101", "1102", "3101"}) offer(id, std::string("https://127.0.0.1/pkg/") + id + ".zip");
    manager->startDownload("1101");
    manager->startDownload("1102");
    manager->startDownload("3101");
    EXPECT_EQ(manager->getCourseState("1101"), DownloadState::Downloading);
    EXPECT_EQ(manager->getCourseState("1102"), DownloadState::Waiting);
    EXPECT_EQ(manager->getCourseState("3101"), DownloadState::Downloading);
    EXPECT_EQ(manager->getCurrentDownload("1"), "1101");
    EXPECT_EQ(manager->getCurrentDownload("3"), "3101");
    EXPECT_EQ(queueOf("1"), (std::vector<std::string>{"1101", "1102"}));
    // Three starts give two tasks: 1102 is only queued behind 1101 and gets no task until its turn
    // comes.
    ASSERT_EQ(downloads.taskCount(), 2u);
    EXPECT_EQ(tasksOf("1102"), 0u);

    // Starting a queued lecture again queues it once.
    manager->startDownload("1102");
    EXPECT_EQ(queueOf("1"), (std::vector<std::string>{"1101", "1102"}));
    EXPECT_EQ(downloads.taskCount(), 2u);

    // The task is looked up by id because its index depends on the order in which the grades
    // started.
    ASSERT_TRUE(downloads.succeed(static_cast<std::size_t>(taskOf("1101")), packageOf("1101")));
    stage.step();
    EXPECT_EQ(manager->getCourseState("1101"), DownloadState::Downloaded);
    EXPECT_EQ(manager->getCourseState("1102"), DownloadState::Downloading);
    EXPECT_EQ(manager->getCurrentDownload("1"), "1102");
    // The running lecture stays at the front of its queue until it arrives. [1101, 1102] becomes
    // [1102], and that new front is the one now downloading.
    EXPECT_EQ(queueOf("1"), std::vector<std::string>{"1102"});
    EXPECT_EQ(tasksOf("1102"), 1u);
    EXPECT_EQ(manager->getCourseState("3101"), DownloadState::Downloading) << "grade 3 goes on by itself";
}

TEST_F(CourseDownloads, ALectureTheServerDoesNotOfferShowsItsMessageAndQueuesNothing)
{
    manager->startDownload("1112");
    // No offer() was made for this id, so the start ends in a message box before it touches state,
    // queue or downloader.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"This lecture has no download yet."});
    EXPECT_EQ(manager->getCourseState("1112"), DownloadState::None);
    EXPECT_TRUE(queueOf("1").empty());
    EXPECT_EQ(manager->getCurrentDownload("1"), "");
    EXPECT_EQ(downloads.downloaderCount(), 0u);
}

TEST_F(CourseDownloads, StartingADownloadedLectureDropsItFromTheQueueAndStartsTheGradesFront)
{
    offer("1103");
    offer("1104");
    // Enqueuing alone starts no transfer, so the states and the current download are set by hand.
    // This builds a situation the normal flow would not leave behind: a lecture already downloaded
    // that is still first in its queue and still current.
    manager->enqueueDownload("1103");
    manager->enqueueDownload("1104");
    manager->setCourseState("1103", DownloadState::Downloaded);
    manager->setCourseState("1104", DownloadState::Waiting);
    manager->setCurrentDownload("1103");

    manager->startDownload("1103");
    EXPECT_EQ(queueOf("1"), std::vector<std::string>{"1104"});
    // The call named 1103, yet 1104 starts: once the downloaded lecture is out of [1103, 1104],
    // the grade goes on with whatever is now in front.
    EXPECT_EQ(manager->getCurrentDownload("1"), "1104");
    EXPECT_EQ(manager->getCourseState("1104"), DownloadState::Downloading);
    EXPECT_EQ(manager->getCourseState("1103"), DownloadState::Downloaded);
    EXPECT_EQ(tasksOf("1103"), 0u);
    EXPECT_EQ(tasksOf("1104"), 1u);

    // Alone in its queue: it leaves it and nothing starts.
    manager->setCourseState("1104", DownloadState::Downloaded);
    manager->startDownload("1104");
    EXPECT_TRUE(queueOf("1").empty());
    EXPECT_EQ(manager->getCurrentDownload("1"), "");
    // Running out of queued lectures is not an error, so no message box may appear.
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(CourseDownloads, ProgressReportsStoreTheTotalsAndCallTheScreenAndANewTransferKeepsThem)
{
    offer("2305");
    std::vector<std::pair<std::string, int>> reports;
    // The callback receives only the id and asks the manager for the percentage. The recorded
    // values therefore also prove that the totals are stored before the screen is called.
    manager->progressCallback = [&](const std::string& id) { reports.emplace_back(id, manager->getProgress(id)); };
    manager->startDownload("2305");
    ASSERT_TRUE(downloads.progress(0, 512, 1024));
    stage.step();
    ASSERT_TRUE(downloads.progress(0, 1023, 1024));
    stage.step();
    ASSERT_TRUE(downloads.progress(0, 1500, -1));
    stage.step();
    // 512 of 1024 gives 50. 1023 of 1024 is 99.9 and is cut to 99, so 100 is not shown early. An
    // expected size of -1 means the length is unknown and gives 0 instead of a negative
    // percentage.
    EXPECT_EQ(reports, (std::vector<std::pair<std::string, int>>{{"2305", 50}, {"2305", 99}, {"2305", 0}}));
    EXPECT_EQ(manager->getCourseEntry("2305").received, 1500.0);
    EXPECT_EQ(manager->getCourseEntry("2305").expected, -1.0);

    manager->progressCallback = nullptr;  // an empty callback is skipped
    ASSERT_TRUE(downloads.progress(0, 1600, 2000));
    stage.step();
    EXPECT_EQ(reports.size(), 3u);
    // The totals are stored even with no callback set: 1600 of 2000 is 80.
    EXPECT_EQ(manager->getProgress("2305"), 80);
    ASSERT_TRUE(downloads.fail(0, network::DownloadTask::ERROR_IMPL_INTERNAL, 28, "stalled"));
    stage.step();
    ASSERT_EQ(tasksOf("2305"), 2u) << "restarted at once";
    // The restart has not reported anything yet, so 1600 of 2000 still stands and the display does
    // not jump back to 0.
    EXPECT_EQ(manager->getProgress("2305"), 80) << "the new transfer keeps the last totals";
}

TEST_F(CourseDownloads, AnArrivalRunsItsStepsInOrderWithTheFinishedCallbackLast)
{
    offer("1205");
    offer("1206");
    manager->startDownload("1205");
    manager->startDownload("1206");
    // Taken after both starts, so the later difference of one comes from the arrival alone.
    const int countBefore = manager->getDownloadedCount(1);

    // A snapshot of what is visible inside the finished callback, checked after the step. Several
    // defaults are the opposite of what is expected, such as lessonPresent starting as true, so a
    // value that was never recorded fails its check.
    struct Seen {
        std::vector<std::string> zipQueue;
        DownloadState state = DownloadState::None;
        int downloadedCount = 0;
        std::size_t rows = 0;
        std::vector<std::string> queue;
        std::string current;
        DownloadState nextState = DownloadState::None;
        bool zipPresent = false;
        bool lessonPresent = true;
        int calls = 0;
    } seen;
    manager->finishedCallback = [&](const std::string& id, const std::string& zip) {
        ++seen.calls;
        // Copied, since the unpack poll empties the real queue later in the test.
        seen.zipQueue = storage->zipQueue;
        seen.state = manager->getCourseState(id);
        seen.downloadedCount = manager->getDownloadedCount(1);
        seen.rows = dbRows().size();
        seen.queue = queueOf("1");
        seen.current = manager->getCurrentDownload("1");
        seen.nextState = manager->getCourseState("1206");
        seen.zipPresent = std::filesystem::exists(zip);
        seen.lessonPresent = fileExists(id + ".plist");
    };
    ASSERT_TRUE(downloads.succeed(0, packageOf("1205")));
    stage.step();

    ASSERT_EQ(seen.calls, 1);
    // The unpack queue holds the full path of the zip, not just the lecture id.
    EXPECT_EQ(seen.zipQueue, std::vector<std::string>{netRes + "1205.zip"});
    EXPECT_EQ(seen.state, DownloadState::Downloaded);
    EXPECT_EQ(seen.downloadedCount, countBefore + 1);
    EXPECT_EQ(seen.rows, 1u);
    EXPECT_EQ(seen.queue, std::vector<std::string>{"1206"});
    EXPECT_EQ(seen.current, "1206") << "the next lecture starts before the callback";
    EXPECT_EQ(seen.nextState, DownloadState::Downloading);
    EXPECT_TRUE(seen.zipPresent);
    EXPECT_FALSE(seen.lessonPresent) << "reported before the package is unpacked";

    // The unpack poll comes later and takes the package.
    ASSERT_TRUE(stage.runUntil([&] { return fileExists("1205.plist"); }, 30));
    // Nothing is stepped once the lesson file has shown up, so removing the zip and taking it off
    // the queue must be finished by then as well.
    EXPECT_FALSE(fileExists("1205.zip"));
    EXPECT_TRUE(fileExists("1205/a.png"));
    EXPECT_TRUE(storage->zipQueue.empty());
}

TEST_F(CourseDownloads, AFirstArrivalInsertsTheWholeRecord)
{
    offer("1205", "https://127.0.0.1:8443/pkg/1205.zip", "hash-1");
    manager->startDownload("1205");
    ASSERT_TRUE(downloads.succeed(0, packageOf("1205")));
    stage.step();

    const auto rows = dbRows();
    ASSERT_EQ(rows.size(), 1u);
    // The whole row is compared in column order, so a change to the table has to be repeated here.
    // The id 1205 splits into grade 1 and lesson number 205, and the hash and url are the ones
    // offered above.
    const cbtest::DbRow expected = {"1205", "1", "1", "205", "hash-1", "Grade 1 lesson 205",
                                    "https://127.0.0.1:8443/pkg/1205.zip", "1205", "1.0"};
    EXPECT_EQ(rows[0], expected);
    // The arrival only queues the zip. This gives the unpack poll time to run, so that the lesson
    // itself is in place for the check.
    stage.advance(0.2f);
    EXPECT_TRUE(CommonTools::isLessonDownloaded("1205"));
}

TEST_F(CourseDownloads, AnArrivalOverAnExistingRowChangesOnlyItsHash)
{
    // The row an earlier download left: another course number, name and url.
    CourseRecord old = CourseRecord::fromJson(courseItem(1, 205, "https://old/1205.zip", "hash-old"));
    // These two fields are made to differ from what the offer would write, so that overwriting the
    // whole record would show up in the comparison.
    old.courseId = 77;
    old.name = "old name";
    storage->insertCourseData(old);
    offer("1205", "https://127.0.0.1:8443/pkg/1205.zip", "hash-new");

    manager->startDownload("1205");
    ASSERT_TRUE(downloads.succeed(0, packageOf("1205")));
    stage.step();

    const auto rows = dbRows();
    ASSERT_EQ(rows.size(), 1u) << "no second row";
    // Only the fifth column moves, from hash-old to hash-new. The url stays the old one although
    // the package came from the new address.
    const cbtest::DbRow expected = {"77", "1", "1", "205", "hash-new", "old name", "https://old/1205.zip", "1205",
                                    "1.0"};
    EXPECT_EQ(rows[0], expected);
}

TEST_F(CourseDownloads, ATransferErrorLogsOneLinePerAttemptAndRestartsTheLoneLectureAtOnce)
{
    offer("1101");
    manager->startDownload("1101");
    // Attempt n must leave n log lines and n + 1 tasks: the first start plus one restart per
    // failure, so 1 and 2 after the first round, 3 and 4 after the last.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        const int task = taskOf("1101");
        // Remembered before the failure, because afterwards taskOf() leads to the task of the
        // replacement.
        const std::size_t downloader = downloads.task(static_cast<std::size_t>(task)).downloader;
        ASSERT_TRUE(downloads.fail(static_cast<std::size_t>(task), network::DownloadTask::ERROR_IMPL_INTERNAL, 500,
                                   "HTTP status 500"));
        stage.step();
        EXPECT_EQ(log.count("onTaskErroronTaskError : 1101"), static_cast<std::size_t>(attempt));
        EXPECT_EQ(tasksOf("1101"), static_cast<std::size_t>(attempt + 1));
        EXPECT_EQ(manager->getCourseState("1101"), DownloadState::Downloading);
        EXPECT_EQ(manager->getCurrentDownload("1"), "1101");
        EXPECT_EQ(queueOf("1"), std::vector<std::string>{"1101"});
        // The failed downloader was replaced inside its own error callback and is
        // gone once the callback has returned; the new one is alive.
        EXPECT_FALSE(downloads.downloader(downloader).alive);
        EXPECT_TRUE(downloads.downloader(downloads.task(static_cast<std::size_t>(taskOf("1101"))).downloader).alive);
    }
    // A failed transfer leaves no trace of an arrival: no count, no row and nothing queued for
    // unpacking.
    EXPECT_EQ(manager->getDownloadedCount(1), 0);
    EXPECT_TRUE(dbRows().empty());
    EXPECT_TRUE(storage->zipQueue.empty());
    EXPECT_TRUE(boxTexts().empty()) << "errors only go to the log";
}

TEST_F(CourseDownloads, AFailedLectureGoesToTheBackOfItsQueueAndTheNextOneStarts)
{
    for (const char* id : {"1101", "1102", "1103"}) offer(id);
    for (const char* id : {"1101", "1102", "1103"}) manager->startDownload(id);
    ASSERT_TRUE(downloads.fail(static_cast<std::size_t>(taskOf("1101")), network::DownloadTask::ERROR_FILE_OP_FAILED,
                               28, "disk full"));
    stage.step();
    // The failed front moves to the back, so [1101, 1102, 1103] becomes [1102, 1103, 1101] and the
    // others are not held up by it. With a single entry the same move puts it in front again,
    // which is why a lone lecture restarts at once.
    EXPECT_EQ(queueOf("1"), (std::vector<std::string>{"1102", "1103", "1101"}));
    EXPECT_EQ(manager->getCourseState("1101"), DownloadState::Waiting);
    EXPECT_EQ(manager->getCourseState("1102"), DownloadState::Downloading);
    EXPECT_EQ(manager->getCurrentDownload("1"), "1102");
    EXPECT_EQ(log.count("onTaskErroronTaskError : 1101"), 1u);
}

TEST_F(CourseDownloads, APauseKeepsThePlaceStartsNothingElseAndLateResultsOfTheDroppedTransferChangeNothing)
{
    for (const char* id : {"1101", "1102"}) offer(id);
    manager->startDownload("1101");
    manager->startDownload("1102");
    // Delivered before the pause, so 300 of 1000 is the last total the manager may keep.
    ASSERT_TRUE(downloads.progress(0, 300, 1000));
    stage.step();
    int finished = 0;
    manager->finishedCallback = [&](const std::string&, const std::string&) { ++finished; };
    int progressed = 0;
    manager->progressCallback = [&](const std::string&) { ++progressed; };

    // Results already on their way to the main thread when the teacher pauses.
    ASSERT_TRUE(downloads.progress(0, 900, 1000));
    // Posted but not stepped: this success and the progress before it are still pending when the
    // pause drops the downloader.
    ASSERT_TRUE(downloads.succeed(0, packageOf("1101")));
    manager->pauseDownload("1101");
    EXPECT_EQ(manager->getCourseEntry("1101").downloader, nullptr);
    // Long enough to deliver the pending results and for an unpack poll to come round, so a late
    // arrival would show in the checks below.
    stage.advance(0.3f);

    EXPECT_FALSE(downloads.downloader(0).alive);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(progressed, 0);
    EXPECT_EQ(manager->getCourseState("1101"), DownloadState::Waiting);
    EXPECT_EQ(manager->getCourseState("1102"), DownloadState::Waiting);
    EXPECT_EQ(manager->getCurrentDownload("1"), "");
    EXPECT_EQ(queueOf("1"), (std::vector<std::string>{"1101", "1102"}));
    EXPECT_EQ(downloads.taskCount(), 1u) << "the grade's queue stands still";
    // Still 30 from the delivered report; 90 would mean that the pending 900 of 1000 got through.
    EXPECT_EQ(manager->getProgress("1101"), 30);
    EXPECT_EQ(manager->getDownloadedCount(1), 0);
    EXPECT_TRUE(storage->zipQueue.empty());
    EXPECT_TRUE(dbRows().empty());
    EXPECT_FALSE(downloads.fail(0, network::DownloadTask::ERROR_IMPL_INTERNAL, 1, "late")) << "nobody listens";
    stage.step();
    EXPECT_EQ(log.count("onTaskErroronTaskError"), 0u);

    // Resuming the grade starts its front again with a new transfer.
    manager->resumeGradeDownload(1);
    // Unlike an error, a pause does not move the lecture to the back, so 1101 is still the front
    // that the resume starts.
    EXPECT_EQ(manager->getCourseState("1101"), DownloadState::Downloading);
    EXPECT_EQ(manager->getCurrentDownload("1"), "1101");
    ASSERT_EQ(downloads.taskCount(), 2u);
    EXPECT_EQ(downloads.task(1).identifier, "1101");
    ASSERT_TRUE(downloads.succeed(1, packageOf("1101")));
    stage.step();
    // The counting callback has been installed since before the pause, so exactly 1 also shows
    // that the dropped transfer never reported its success.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(manager->getCourseState("1102"), DownloadState::Downloading);
}

TEST_F(CourseDownloads, ResumingAGradeWithAnEmptyQueueStartsNothing)
{
    // No lecture of either grade was queued, so a resume has no front to start and must return
    // quietly, without creating a downloader or showing a message.
    manager->resumeGradeDownload(2);
    manager->resumeGradeDownload(9);
    EXPECT_EQ(downloads.downloaderCount(), 0u);
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(CourseDownloads, TheDownloadedCountRisesAlsoWhenAPresentLectureIsReplaced)
{
    folder.write("res/NetRes/1205.plist", "<plist/>");
    storage->insertCourseData(CourseRecord::fromJson(courseItem(1, 205, "https://old", "hash-old")));
    // The count is taken when the manager starts, so the lesson file and its row must both exist
    // before it is rebuilt.
    resetManager();
    ASSERT_EQ(manager->getDownloadedCount(1), 1);

    offer("1205", "https://127.0.0.1/pkg/1205.zip", "hash-new");
    manager->startDownload("1205");
    ASSERT_TRUE(downloads.succeed(0, packageOf("1205")));
    stage.step();
    // The arrival adds one without looking for an earlier copy: 1 becomes 2 although there is
    // still one lecture.
    EXPECT_EQ(manager->getDownloadedCount(1), 2) << "counted again until the next start recounts";
    // The poll has to take the zip before the rebuild, because a zip left lying unqueued makes the
    // next start clear the lecture's hash and not count it.
    stage.advance(0.2f);
    resetManager();
    EXPECT_EQ(manager->getDownloadedCount(1), 1);
}


// ---- a package that does not unpack ------------------------------------------------

TEST_F(CourseDownloads, AFailedUnpackClearsTheHashRecountsTheGradeAndTellsTheScreen)
{
    struct Case {
        const char* what;
        bool olderCopy;  // an earlier copy with its row is present
        // When set, the transfer still succeeds but delivers bytes that are not a zip, so the
        // failure appears only at the unpack poll.
        bool failing;
    };
    const Case cases[] = {
        {"a first download", false, true},
        {"an update over an older copy", true, true},
        {"a good package", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so row and folder are cleared and refilled before
        // resetManager(), which counts what it finds there.
        storage->deleteCourseData(1, 205);
        std::filesystem::remove_all(netRes);
        std::filesystem::create_directories(netRes);
        if (c.olderCopy) {
            folder.write("res/NetRes/1205.plist", "<plist/>");
            storage->insertCourseData(CourseRecord::fromJson(courseItem(1, 205, "https://old", "hash-old")));
        }
        resetManager();
        ASSERT_EQ(manager->getDownloadedCount(1), c.olderCopy ? 1 : 0);
        std::vector<std::string> told;
        manager->unpackFailedCallback = [&](const std::string& id) { told.push_back(id); };
        offer("1205", "https://127.0.0.1/pkg/1205.zip", "hash-new");
        manager->startDownload("1205");
        // Tasks pile up over the cases, so the newest one is the last and not index 0.
        const std::size_t task = downloads.taskCount() - 1;
        // Leaves received at 50, so that its return to 0 after a failed unpack can be told from a
        // value that was never set.
        ASSERT_TRUE(downloads.progress(task, 50, 100));
        stage.step();
        ASSERT_TRUE(downloads.succeed(task, c.failing ? std::string("not a zip") : packageOf("1205")));
        stage.step();
        // Between arrival and poll even a broken package counts as downloaded and already has the
        // new hash; the failure has to take both back.
        ASSERT_EQ(manager->getCourseState("1205"), DownloadState::Downloaded);
        ASSERT_EQ(storage->getCourseData(1, 205).hash, "hash-new");
        stage.advance(0.2f);  // the poll unpacks, or fails to

        EXPECT_TRUE(storage->zipQueue.empty());
        EXPECT_EQ(storage->getCourseData(1, 205).hash, c.failing ? "" : "hash-new");
        EXPECT_EQ(storage->getCourseData(1, 205).url, c.olderCopy ? "https://old" : "https://127.0.0.1/pkg/1205.zip")
            << "only the Hash changes";
        EXPECT_EQ(manager->getCourseState("1205"), c.failing ? DownloadState::None : DownloadState::Downloaded);
        EXPECT_EQ(manager->getCourseEntry("1205").received, c.failing ? 0.0 : 50.0);
        // A good update goes from 1 to 2, the arrival adding one to the older copy. A failure
        // recounts instead and gives 0 even with that copy's lesson file on disk, because a row
        // with an empty hash does not count.
        EXPECT_EQ(manager->getDownloadedCount(1), c.failing ? 0 : (c.olderCopy ? 2 : 1));
        EXPECT_EQ(CommonTools::isLessonDownloaded("1205"), !c.failing);
        EXPECT_EQ(told, c.failing ? std::vector<std::string>{"1205"} : std::vector<std::string>());
        EXPECT_EQ(fileExists("1205.zip"), c.failing) << "a failing zip is kept";
        EXPECT_TRUE(boxTexts().empty());
        // The callback refers to told, which ends with this round of the loop, so it must not stay
        // installed.
        manager->unpackFailedCallback = nullptr;
    }
}

TEST_F(CourseDownloads, AFailureReportOfAZipNotNamedAfterALectureOfTheCatalogueIsIgnored)
{
    folder.write("res/NetRes/1205.plist", "<plist/>");
    storage->insertCourseData(CourseRecord::fromJson(courseItem(1, 205, "https://old", "h")));
    resetManager();
    manager->setCourseState("1205", DownloadState::Downloaded);
    int told = 0;
    manager->unpackFailedCallback = [&](const std::string&) { ++told; };
    // The names miss in different ways: a well-formed id that the catalogue lacks (1113, 6101,
    // 1501), a missing, longer or upper-case extension, an id with a digit too many, and no id at
    // all. The empty string reports the bare folder path.
    for (const char* zip : {"1113.zip", "6101.zip", "1501.zip", "1205.zip.tmp", "1205", "x.zip", ".zip", "", "12050.zip",
                            "1205.ZIP"}) {
        SCOPED_TRACE(zip);
        manager->onUnpackFailed(netRes + zip);
        EXPECT_EQ(told, 0);
        EXPECT_EQ(storage->getCourseData(1, 205).hash, "h");
        EXPECT_EQ(manager->getCourseState("1205"), DownloadState::Downloaded);
    }
    // Looking up grade 6 for 6101, or stage 5 for 1501, with operator[] would insert an empty
    // entry, so the lookup must not create what it fails to find.
    EXPECT_EQ(manager->courses.count("6"), 0u) << "nothing is created in the catalogue";
    EXPECT_EQ(manager->courses["1"].stages.count("5"), 0u);
    // A lecture fetched again meanwhile keeps its transfer.
    offer("1205");
    // Starting a lecture marked Downloaded would only drop it from the queue, so the state is
    // reset to get a real transfer.
    manager->setCourseState("1205", DownloadState::None);
    manager->startDownload("1205");
    manager->onUnpackFailed(netRes + "1205.zip");
    EXPECT_EQ(told, 1);
    EXPECT_EQ(storage->getCourseData(1, 205).hash, "");
    // The report concerns the earlier zip: it clears the hash and tells the screen, but the
    // lecture is downloading again, so its state and its place as current download are left alone.
    EXPECT_EQ(manager->getCourseState("1205"), DownloadState::Downloading);
    EXPECT_EQ(manager->getCurrentDownload("1"), "1205");
    manager->unpackFailedCallback = nullptr;
}

TEST_F(CourseDownloads, AZipTheProgramLeftBeforeItsUnpackClearsItsLecturesHashAtTheNextStart)
{
    struct Case {
        const char* zip;
        bool queued;  // the unpack queue holds it: it is still to come
        bool cleared;
    };
    // Only a zip named exactly after a lecture and absent from the unpack queue counts as left
    // behind. A queued one will still be unpacked, the .tmp name is a transfer's temporary file,
    // and x2101 is no lecture id.
    const Case cases[] = {
        {"2101.zip", false, true},
        {"2101.zip", true, false},
        {"2101.zip.tmp", false, false},
        {"x2101.zip", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zip) + (c.queued ? " (queued)" : ""));
        std::filesystem::remove_all(netRes);
        std::filesystem::create_directories(netRes);
        // The storage outlives resetManager(), so a queue entry from the case before would carry
        // over.
        storage->zipQueue.clear();
        folder.write("res/NetRes/2101.plist", "<plist/>");
        // Only the name of the zip matters here: no step is run, so its content is never unpacked.
        folder.write(std::string("res/NetRes/") + c.zip, "PK");
        storage->insertCourseData(CourseRecord::fromJson(courseItem(2, 101, "https://old", "h")));
        if (c.queued) storage->zipQueue.push_back(netRes + c.zip);
        resetManager();
        EXPECT_EQ(storage->getCourseData(2, 101).hash, c.cleared ? "" : "h");
        // The lesson file is on disk in each case, so a count of 0 shows that the hash is cleared
        // before the start counts the grade.
        EXPECT_EQ(manager->getDownloadedCount(2), c.cleared ? 0 : 1);
        EXPECT_EQ(fileExists(c.zip), true) << "the zip is kept";
        storage->zipQueue.clear();
        storage->deleteCourseData(2, 101);
    }
}

} // namespace
