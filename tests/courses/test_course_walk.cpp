// Walks of the course road against the real demo course server from the build:
// a host scene that asks for the course list on entry (as grade choice does) and
// listens to both catalogue callbacks (as the resource screens do), over verified
// HTTPS on 127.0.0.1, with downloads unpacked into the program folder's NetRes.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommonTools.h"
#include "app/PlatformFunc.h"
#include "app/UIHelpers.h"
#include "cocos2d.h"
#include "courseserver/ServerHarness.h"
#include "courses/CourseManager.h"
#include "courses/CourseManagerHost.h"
#include "courses/HttpManager.h"
#include "courses/LocalStorage.h"
#include "network/HttpClient.h"
#include "network/NetworkTesting.h"
#include "network/TrustedCertificates.h"
#include "render/Screenshot.h"
#include "support/DemoCourseServer.h"
#include "support/InstalledProgram.h"
#include "support/LocalDb.h"
#include "support/LoopbackServer.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"
#include "support/ZipBuilder.h"

using namespace cocos2d;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const std::string kRes = CLASSBRIDGE_SOURCE_DIR "/res/";

using cstest::readFile;
using cstest::sha256Hex;

// Everything the catalogue told the host scene.
struct Reports {
    std::vector<std::pair<std::string, int>> progress;  // id, percent at the report
    std::vector<std::pair<std::string, std::string>> finished;
    std::vector<bool> lessonFileAtArrival;
};

// Stands in for grade choice and the resource screens: listens to both callbacks
// from its creation, and asks for the course list every time it is entered.
class CourseHostScene : public Scene {
public:
    static CourseHostScene* create(Reports* reports)
    {
        auto* scene = new CourseHostScene(reports);
        if (!scene->init()) {
            delete scene;
            return nullptr;
        }
        scene->autorelease();
        return scene;
    }

    bool init() override
    {
        if (!Scene::init()) return false;
        CourseManager* manager = CourseManager::getInstance();
        Reports* reports = _reports;
        manager->progressCallback = [reports, manager](const std::string& id) {
            reports->progress.emplace_back(id, manager->getProgress(id));
        };
        manager->finishedCallback = [reports](const std::string& id, const std::string& zip) {
            reports->finished.emplace_back(id, zip);
            reports->lessonFileAtArrival.push_back(fs::exists(PlatformFunc::getNetResPath() + id + ".plist"));
        };
        return true;
    }

    void onEnter() override
    {
        Scene::onEnter();
        CourseManager::getInstance()->requestCourses();
    }

private:
    explicit CourseHostScene(Reports* reports) : _reports(reports) {}
    Reports* _reports;
};

// The demo course server of the build on a free port, with its own state folder.
using DemoServer = cbtest::DemoCourseServer;

class CourseWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program folder holds the shipped content (linked, never written) and
        // an empty, writable NetRes; the search paths are the configured ones.
        ASSERT_TRUE(fs::is_regular_file(COURSESERVER_PROGRAM)) << "no built course server at " COURSESERVER_PROGRAM;
        ASSERT_TRUE(fs::is_regular_file(kRes + "Demo/1101.plist")) << "no shipped demo lecture";
        netRes = cbtest::installShippedProgram(folder, kRes);
        ASSERT_FALSE(netRes.empty());
        ASSERT_EQ(PlatformFunc::getNetResPath(), netRes);

        // Nothing leaves the machine; trust comes from the program's own call.
        network::TransportTestSettings settings;
        settings.loopbackOnly = true;
        ASSERT_TRUE(network::setTransportTestSettings(settings));

        stage.run(Scene::create());
        storage = LocalStorage::getInstance();
        storage->zipQueue.clear();
        manager = CourseManager::getInstance();
        ASSERT_TRUE(coursetest::restartCatalogue(manager));
        network::HttpClient::getInstance()->setTimeoutForRead(60);
    }

    void TearDown() override
    {
        coursetest::clearCatalogue(manager);
        storage->zipQueue.clear();
        network::HttpClient::getInstance()->setTimeoutForRead(60);
        network::setTransportTestSettings(network::TransportTestSettings());
        network::clearTrustedCertificates();
        HttpManager::getInstance()->init();  // the built-in address again
    }

    // Starts a server on the shipped demo lectures with a state folder of its own.
    DemoServer startServer(const std::string& fault = "", long long rate = 0, const std::string& stateName = "state")
    {
        DemoServer server =
            cbtest::startDemoCourseServer(kRes + "Demo", work.path(stateName), work.makeDir("logs"), fault, rate);
        EXPECT_TRUE(server.ready()) << server.output();
        return server;
    }

    // Points the program at the server and trusts its certificate authority.
    void useServer(const DemoServer& server, bool trust = true)
    {
        if (trust) network::addTrustedCertificates(server.caFile());
        HttpManager::getInstance()->setBaseUrl(server.baseUrl());
    }

    void enterHost()
    {
        host = CourseHostScene::create(&reports);
        ASSERT_NE(host, nullptr);
        stage.run(host);
    }

    // Enters the host scene and waits for all five grades.
    void fetchCourseList()
    {
        enterHost();
        ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return manager->requestIndex == 5; }, 30s))
            << "grades answered: " << manager->requestIndex;
        ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return !waitingPanel(); }, 5s));
    }

    // The waiting panel in the running scene, or null.
    Node* waitingPanel() const
    {
        if (!stage.runningScene()) return nullptr;
        for (Node* child : stage.runningScene()->getChildren()) {
            if (child->getLocalZOrder() == 105 && cbtest::findNode(child, "PosNode")) return child;
        }
        return nullptr;
    }

    std::vector<std::string> boxTexts() const { return coursetest::messageBoxTexts(stage.runningScene()); }

    static std::string plistString(const std::string& key)
    {
        return CommonTools::getPlistString("Strings.plist", key);
    }

    void shoot(const std::string& name)
    {
        const Picture shot = Screenshot::renderRunningScene();
        ASSERT_FALSE(shot.empty());
        if (const char* dir = std::getenv("CLASSBRIDGE_SHOT_DIR")) {
            EXPECT_TRUE(Screenshot::savePNG(shot, std::string(dir) + "/" + name)) << name;
        }
    }

    bool netResHas(const std::string& relative) const { return fs::exists(netRes + relative); }

    // Files anywhere in NetRes ending in ".tmp".
    std::vector<std::string> tempFiles() const
    {
        std::vector<std::string> found;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(netRes, ec); it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->path().extension() == ".tmp") found.push_back(it->path().string());
        }
        return found;
    }

    std::vector<cbtest::DbRow> dbRows() const { return coursetest::courseRows(netRes); }

    // Waits for the lecture to arrive and for the unpack poll to take its package.
    bool downloadAndSettle(const std::string& id, std::chrono::seconds limit = 30s)
    {
        const std::size_t before = reports.finished.size();
        if (!cbtest::pumpUntil(stage, [&] { return reports.finished.size() > before; }, limit)) return false;
        return cbtest::pumpUntil(stage, [&] { return storage->zipQueue.empty(); }, 5s) &&
               manager->getCourseState(id) == DownloadState::Downloaded;
    }

    cbtest::Stage stage;
    // Server state and logs; made first, so that `folder` is the resource root.
    cbtest::ProgramFolder work{""};
    cbtest::ProgramFolder folder;
    cbtest::NullAudio audio;
    cbtest::LogRecorder log;
    Reports reports;
    std::string netRes;
    CourseHostScene* host = nullptr;
    CourseManager* manager = nullptr;
    LocalStorage* storage = nullptr;
};

TEST_F(CourseWalk, TheCourseListComesGradeByGradeFromTheDemoServer)
{
    DemoServer server = startServer();
    ASSERT_TRUE(server.ready());
    useServer(server);

    enterHost();
    Node* panel = waitingPanel();
    ASSERT_NE(panel, nullptr) << "the waiting panel is over the host scene";
    Node* panel1 = cbtest::findNode(panel, "Panel1");
    ASSERT_NE(panel1, nullptr);
    EXPECT_TRUE(cbtest::isShown(panel1));
    // "NetLoading" plays beside "PosNode".
    bool playing = false;
    for (Node* child : cbtest::findNode(panel, "PosNode")->getParent()->getChildren()) {
        if (dynamic_cast<Sprite*>(child) && stage.actionCount(child) > 0) playing = true;
    }
    EXPECT_TRUE(playing);
    stage.advance(0.2f);
    if (waitingPanel()) shoot("course-waiting.png");

    ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return manager->requestIndex == 5; }, 30s))
        << server.output();
    ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return !waitingPanel(); }, 5s));
    const auto requests = server.courseRequests();
    ASSERT_EQ(requests.size(), 5u) << server.output();
    for (int grade = 1; grade <= 5; ++grade) {
        EXPECT_NE(requests[grade - 1].find("grade=" + std::to_string(grade)), std::string::npos) << requests[grade - 1];
    }

    // Grade 1 lists every demo package of grade 1 and the server's own two: 1111,
    // which needs a newer program, and the unoffered 1112.
    int packages = 0;
    for (const auto& item : fs::directory_iterator(kRes + "Demo")) {
        const std::string name = item.path().filename().string();
        if (item.path().extension() == ".plist" && name[0] == '1') ++packages;
    }
    EXPECT_EQ(manager->getTotalCount(1), packages + 2);
    EXPECT_EQ(manager->getCourseRecord("1111").version, "9.0");
    EXPECT_EQ(manager->getCourseRecord("1111").url, server.baseUrl() + "/pkg/1111.zip");
    const CourseRecord record = manager->getCourseRecord("1101");
    const std::string zip = readFile(server.state + "/pkg/1101.zip");
    ASSERT_FALSE(zip.empty());
    EXPECT_EQ(record.url, server.baseUrl() + "/pkg/1101.zip");
    EXPECT_EQ(record.hash, sha256Hex(zip));
    EXPECT_EQ(record.size, static_cast<int>(zip.size()));
    EXPECT_EQ(record.version, "1.0");
    EXPECT_EQ(record.gradeId, 1);
    EXPECT_EQ(record.lectureId, 101);
    EXPECT_TRUE(manager->getCourseRecord("1112").url.empty());
    EXPECT_TRUE(boxTexts().empty());

    // Entering grade choice again sends nothing.
    stage.run(Scene::create());
    enterHost();
    cbtest::pumpFor(stage, 500ms);
    EXPECT_EQ(server.courseRequests().size(), 5u);
    EXPECT_EQ(network::HttpClient::getInstance()->getPendingCount(), 0u);
}

TEST_F(CourseWalk, ALectureDownloadsWithProgressUnpacksAndIsRecorded)
{
    DemoServer server = startServer();
    ASSERT_TRUE(server.ready());
    useServer(server);
    fetchCourseList();
    ASSERT_FALSE(netResHas("1101.plist"));

    manager->startDownload("1101");
    EXPECT_EQ(manager->getCourseState("1101"), DownloadState::Downloading);
    ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return !reports.finished.empty(); }, 30s)) << server.output();
    ASSERT_EQ(reports.finished.size(), 1u);
    EXPECT_EQ(reports.finished[0].first, "1101");
    EXPECT_EQ(reports.finished[0].second, netRes + "1101.zip");
    EXPECT_FALSE(reports.lessonFileAtArrival[0]) << "reported before the unpack";
    ASSERT_FALSE(reports.progress.empty());
    int last = 0;
    for (const auto& report : reports.progress) {
        EXPECT_EQ(report.first, "1101");
        EXPECT_GE(report.second, last);
        last = report.second;
    }
    EXPECT_LE(last, 100);

    ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return netResHas("1101.plist"); }, 5s));
    EXPECT_FALSE(netResHas("1101.zip"));
    EXPECT_TRUE(tempFiles().empty());

    const auto rows = dbRows();
    ASSERT_EQ(rows.size(), 1u);
    const CourseRecord record = manager->getCourseRecord("1101");
    EXPECT_EQ(rows[0][0], std::optional<std::string>("1101"));
    EXPECT_EQ(rows[0][2], std::optional<std::string>("1"));
    EXPECT_EQ(rows[0][3], std::optional<std::string>("101"));
    EXPECT_EQ(rows[0][4], std::optional<std::string>(sha256Hex(readFile(server.state + "/pkg/1101.zip"))));
    EXPECT_EQ(rows[0][4], std::optional<std::string>(record.hash));
    EXPECT_EQ(rows[0][8], std::optional<std::string>("1.0"));
    EXPECT_TRUE(CommonTools::isLessonDownloaded("1101"));

    // The downloaded copy now comes before the shipped demo.
    auto* files = FileUtils::getInstance();
    EXPECT_EQ(files->fullPathForFilename("1101.plist"), netRes + "1101.plist");
    const ValueMap lesson = files->getValueMapFromFile("1101.plist");
    ASSERT_FALSE(lesson.empty());
    int pictures = 0;
    for (const auto& item : fs::recursive_directory_iterator(netRes + "1101")) {
        if (!item.is_regular_file()) continue;
        const std::string relative = item.path().string().substr(netRes.size());
        EXPECT_EQ(files->fullPathForFilename(relative), netRes + relative);
        ++pictures;
    }
    EXPECT_GT(pictures, 0);
}

TEST_F(CourseWalk, AnUnofferedLectureShowsItsMessageAndQueuesNothing)
{
    DemoServer server = startServer();
    ASSERT_TRUE(server.ready());
    useServer(server);
    fetchCourseList();

    manager->startDownload("1112");
    stage.step();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{plistString("LectureStr4")});
    EXPECT_FALSE(plistString("LectureStr4").empty());
    EXPECT_EQ(manager->getCourseState("1112"), DownloadState::None);
    EXPECT_EQ(manager->getQueueFront("1"), "");
    EXPECT_EQ(manager->getCurrentDownload("1"), "");
    shoot("course-lecturestr4.png");
    cbtest::pumpFor(stage, 300ms);
    EXPECT_EQ(network::activeTransferCount(), 0u);
}

TEST_F(CourseWalk, APausedDownloadStaysStillAndResumesFromTheStart)
{
    // About four seconds for the demo package.
    DemoServer server = startServer("", 250000);
    ASSERT_TRUE(server.ready());
    useServer(server);
    fetchCourseList();
    const int size = manager->getCourseRecord("1101").size;
    ASSERT_GT(size, 500000) << "the package should take a while at this rate";

    manager->startDownload("1101");
    ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return manager->getProgress("1101") >= 20; }, 20s));
    const int atPause = manager->getProgress("1101");
    ASSERT_LT(atPause, 90);
    manager->pauseDownload("1101");
    EXPECT_EQ(manager->getCourseState("1101"), DownloadState::Waiting);
    EXPECT_EQ(manager->getCurrentDownload("1"), "");
    EXPECT_EQ(manager->getQueueFront("1"), "1101");
    const std::size_t reportsAtPause = reports.progress.size();
    ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return network::activeTransferCount() == 0 && tempFiles().empty(); },
                                  5s));
    cbtest::pumpFor(stage, 1s);
    EXPECT_EQ(reports.progress.size(), reportsAtPause) << "no progress while paused";
    EXPECT_EQ(manager->getProgress("1101"), atPause);
    EXPECT_TRUE(tempFiles().empty());
    EXPECT_FALSE(netResHas("1101.zip"));
    EXPECT_TRUE(reports.finished.empty());

    manager->resumeGradeDownload(1);
    EXPECT_EQ(manager->getCourseState("1101"), DownloadState::Downloading);
    ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return reports.progress.size() > reportsAtPause; }, 10s));
    EXPECT_LT(reports.progress[reportsAtPause].second, atPause) << "the transfer starts again from byte 0";
    ASSERT_TRUE(downloadAndSettle("1101"));
    EXPECT_TRUE(netResHas("1101.plist"));
    EXPECT_FALSE(netResHas("1101.zip"));
    EXPECT_TRUE(CommonTools::isLessonDownloaded("1101"));
}

TEST_F(CourseWalk, BadRepliesFromTheServerShowTheirMessages)
{
    struct Case {
        const char* fault;
        const char* boxKey;  // "" = no box
        const char* logLine;
        const char* shot;
    };
    const Case cases[] = {
        {"reply-garbage", "HttpStr2", "", "course-httpstr2.png"},
        {"reply-500", "", "error buffer: HTTP status 500", ""},
        {"reply-hold", "HttpStr1", "error buffer: ", "course-httpstr1.png"},
        {"reply-partial", "HttpStr1", "error buffer: ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        DemoServer server = startServer(c.fault, 0, std::string("state-") + c.fault);
        ASSERT_TRUE(server.ready());
        useServer(server);
        // The held reply gives up on the client's side well before the server's.
        network::HttpClient::getInstance()->setTimeoutForRead(std::string(c.fault) == "reply-hold" ? 2 : 60);
        log.clear();
        reports = Reports();
        stage.run(Scene::create());
        enterHost();
        ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return !waitingPanel(); }, 20s));
        stage.step();

        std::vector<std::string> expectedBoxes;
        if (std::string(c.boxKey) == "HttpStr2") {
            expectedBoxes.push_back(StringUtils::format(plistString("HttpStr2").c_str(), "getCourse"));
        } else if (*c.boxKey) {
            expectedBoxes.push_back(plistString(c.boxKey));
        }
        EXPECT_EQ(boxTexts(), expectedBoxes);
        if (*c.logLine) {
            EXPECT_TRUE(log.contains(c.logLine)) << c.logLine;
        }
        if (*c.shot) shoot(c.shot);
        EXPECT_EQ(manager->requestIndex, 0) << "the chain waits at grade 1";
        EXPECT_EQ(manager->getTotalCount(1), 0);
        EXPECT_TRUE(manager->getCourseRecord("1101").url.empty()) << "no callback ran";
        // The held request is logged only once the server gives up on it.
        const auto requests = server.courseRequests();
        EXPECT_LE(requests.size(), 1u);
        if (std::string(c.fault) != "reply-hold") {
            EXPECT_EQ(requests.size(), 1u);
        }
        for (const std::string& line : requests) EXPECT_NE(line.find("grade=1 "), std::string::npos) << line;
    }
}

TEST_F(CourseWalk, BadPackagesAreDroppedAndTheirZipKept)
{
    struct Case {
        const char* fault;
        bool olderCopy;  // an earlier 1101 is present, with its row
        bool zipKept;
        bool unpacked;
    };
    const Case cases[] = {
        {"package-crc", false, true, false},
        {"package-crc", true, true, false},
        {"package-truncated", false, true, false},
        {"package-slip", false, false, true},
    };
    const std::string olderLesson = "<plist version=\"1.0\"><dict/></plist>";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + (c.olderCopy ? " over an older copy" : ""));
        DemoServer server = startServer(c.fault, 0, std::string("state-") + c.fault);
        ASSERT_TRUE(server.ready());
        useServer(server);
        fs::remove_all(netRes);
        fs::create_directories(netRes);
        if (c.olderCopy) {
            std::ofstream(netRes + "1101.plist") << olderLesson;
            CourseRecord older;
            older.courseId = 1101;
            older.gradeId = 1;
            older.lectureId = 101;
            older.hash = "older";
            older.url = "https://127.0.0.1/pkg/1101.zip";
            storage->insertCourseData(older);
        }
        ASSERT_TRUE(coursetest::restartCatalogue(manager));
        ASSERT_EQ(CommonTools::isLessonDownloaded("1101"), c.olderCopy);
        std::vector<std::string> failed;
        reports = Reports();
        stage.run(Scene::create());
        fetchCourseList();
        manager->unpackFailedCallback = [&](const std::string& id) { failed.push_back(id); };

        manager->startDownload("1101");
        ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return !reports.finished.empty(); }, 30s)) << server.output();
        EXPECT_EQ(reports.finished[0], std::make_pair(std::string("1101"), netRes + "1101.zip"));
        EXPECT_EQ(manager->getCourseState("1101"), DownloadState::Downloaded) << "the arrival was recorded";
        ASSERT_EQ(dbRows().size(), 1u);
        EXPECT_EQ(dbRows()[0][4], std::optional<std::string>(manager->getCourseRecord("1101").hash))
            << "the row takes the new hash at the arrival";
        ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return storage->zipQueue.empty(); }, 5s));
        stage.step();

        EXPECT_EQ(netResHas("1101.zip"), c.zipKept);
        EXPECT_EQ(netResHas("1101.plist"), c.unpacked || c.olderCopy);
        if (c.olderCopy) {
            EXPECT_EQ(readFile(netRes + "1101.plist"), olderLesson) << "the lesson file comes last: the old one stays";
        }
        EXPECT_EQ(CommonTools::isLessonDownloaded("1101"), c.unpacked);
        // A failed unpack leaves the lecture to fetch again: no hash, state None,
        // counted from disk, the screen told.
        ASSERT_EQ(dbRows().size(), 1u);
        EXPECT_EQ(dbRows()[0][4], std::optional<std::string>(c.unpacked ? manager->getCourseRecord("1101").hash : ""));
        EXPECT_EQ(dbRows()[0][0], std::optional<std::string>("1101")) << "the row's other columns stay";
        EXPECT_EQ(manager->getCourseState("1101"), c.unpacked ? DownloadState::Downloaded : DownloadState::None);
        EXPECT_EQ(manager->getDownloadedCount(1), c.unpacked ? 1 : 0);
        EXPECT_EQ(failed, c.unpacked ? std::vector<std::string>() : std::vector<std::string>{"1101"});
        EXPECT_TRUE(boxTexts().empty()) << "a failed unpack shows nothing";
        // Nothing outside NetRes: the program folder holds what it held.
        EXPECT_FALSE(fs::exists(folder.path("res/escaped.txt")));
        EXPECT_FALSE(fs::exists(folder.path("escaped.txt")));
        std::vector<std::string> outside;
        for (const auto& item : fs::directory_iterator(folder.root())) {
            const std::string name = item.path().filename().string();
            if (name != "res" && name != "Plist" && name != "Classbridge.exe" && name != "writable")
                outside.push_back(name);
        }
        EXPECT_TRUE(outside.empty()) << outside.front();
        manager->unpackFailedCallback = nullptr;
    }
}

TEST_F(CourseWalk, AFullDiskFailsTheTransferAndTheUnpackWithoutHarm)
{
    DemoServer server = startServer();
    ASSERT_TRUE(server.ready());
    useServer(server);
    fetchCourseList();
    ASSERT_GT(manager->getCourseRecord("1101").size, 300000);

    // Every write of this process beyond 200 KB fails, as on a full disk. The
    // server was started before, so it is not limited.
    struct FileSizeLimit {
        rlimit saved{};
        void (*savedHandler)(int) = nullptr;
        explicit FileSizeLimit(rlim_t bytes)
        {
            getrlimit(RLIMIT_FSIZE, &saved);
            savedHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit = saved;
            limit.rlim_cur = bytes;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        ~FileSizeLimit()
        {
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, savedHandler);
        }
    };
    {
        const FileSizeLimit limit(200 * 1024);
        log.clear();
        manager->startDownload("1101");
        ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return log.count("onTaskErroronTaskError : 1101") >= 3; }, 30s))
            << server.output();
        manager->pauseDownload("1101");
        ASSERT_TRUE(cbtest::pumpUntil(
            stage, [&] { return network::activeTransferCount() == 0 && tempFiles().empty(); }, 5s));
        const std::size_t attempts = log.count("onTaskErroronTaskError : 1101");
        cbtest::pumpFor(stage, 300ms);
        EXPECT_EQ(log.count("onTaskErroronTaskError : 1101"), attempts) << "paused: no further attempt";
        EXPECT_TRUE(tempFiles().empty());
        EXPECT_FALSE(netResHas("1101.zip"));
        EXPECT_TRUE(dbRows().empty());
        EXPECT_TRUE(reports.finished.empty());
        EXPECT_EQ(manager->getDownloadedCount(1), 0);

        // A package whose second file does not fit.
        cbtest::ZipBuilder zip;
        zip.folder("1205/");
        zip.stored("1205/small.png", std::string(1000, 'p'));
        zip.deflated("1205/big.png", std::string(1024 * 1024, 'b'));
        zip.deflated("1205.plist", "<plist/>");
        const std::string path = zip.write(netRes + "1205.zip");
        storage->zipQueue.push_back(path);
        ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return storage->zipQueue.empty(); }, 5s));
        stage.step();
        EXPECT_TRUE(netResHas("1205.zip")) << "the zip is kept";
        EXPECT_TRUE(netResHas("1205/small.png")) << "files finished before stay";
        EXPECT_FALSE(netResHas("1205/big.png")) << "the failing entry's file is removed";
        EXPECT_FALSE(netResHas("1205.plist"));
        // The stage keeps running.
        stage.advance(0.5f);
    }
    EXPECT_FALSE(CommonTools::isLessonDownloaded("1205"));
}

TEST_F(CourseWalk, AnUntrustedServerIsRefused)
{
    // A certificate authority of another state folder is trusted; the server's own is not.
    {
        DemoServer other = startServer("", 0, "other-state");
        ASSERT_TRUE(other.ready());
        network::addTrustedCertificates(other.caFile());
    }
    DemoServer server = startServer();
    ASSERT_TRUE(server.ready());
    useServer(server, false);

    enterHost();
    ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return !waitingPanel(); }, 20s));
    stage.step();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{plistString("HttpStr1")});
    EXPECT_TRUE(log.contains("error buffer: "));
    EXPECT_EQ(manager->requestIndex, 0);
    EXPECT_TRUE(manager->getCourseRecord("1101").url.empty()) << "no callback ran";
    EXPECT_TRUE(server.courseRequests().empty()) << "the handshake failed before any request";

    manager->startDownload("1101");
    EXPECT_EQ(manager->getQueueFront("1"), "");
    EXPECT_EQ(manager->getCurrentDownload("1"), "");
}

} // namespace
