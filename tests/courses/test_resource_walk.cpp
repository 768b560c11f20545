// Walks of the resource screens against the real demo course server of the build,
// over verified HTTPS on 127.0.0.1, in a program folder laid out as an
// installation: grade choice asks for the course list on entry, its resource
// button opens the overview, a panel's "ManageBtn" the management screen, and
// every touch goes through the real dispatcher. Packages arrive in real time
// (slowed with the server's rate cap) into the folder's NetRes and are recorded in
// its real "LocalData.db".
//
// The two screens' layouts come from res/csb when it ships them; otherwise the
// fixture's code-built ones with the same node names stand in.
//
// With CLASSBRIDGE_SHOT_DIR set, the walks write resource-overview.png (a grade
// downloading) and manage-screen.png (rows in every state) there.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <json/json.h>

#include "app/CommonTools.h"
#include "app/PlatformFunc.h"
#include "app/UIHelpers.h"
#include "classroom/GradeScene.h"
#include "classroom/LectureDemoScene.h"
#include "classroom/SignScene.h"
#include "cocos2d.h"
#include "courses/CourseManager.h"
#include "courses/CourseManagerHost.h"
#include "courses/HttpManager.h"
#include "courses/LocalStorage.h"
#include "courses/ManageScene.h"
#include "courses/ResourceScene.h"
#include "courses/ResourceScreensHost.h"
#include "courseserver/ServerHarness.h"
#include "lesson/SubManage.h"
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

// Runs the resource screens' whole path against a local server: course list, transfers, unpacking,
// database and files on disk. The fixture lays out a program folder and resets the shared
// singletons. A test then starts a server, points the client at it, enters grade choice to fetch
// the list and goes on by touches. Results come in real time, so a test pumps frames until a
// condition holds and then compares widgets, catalogue, disk and server log. A lecture is marked
// downloaded at its arrival and unpacked later from a queue, so checks of unpacked files wait for
// that queue to empty too.
const std::string kRes = CLASSBRIDGE_SOURCE_DIR "/res/";

// Every file below the folder with its size and a hash of its bytes, in path
// order.
std::string listingOf(const std::string& folder)
{
    // The map sorts by path, because a directory iterator gives its entries in no fixed order and
    // two listings are compared as plain strings.
    std::map<std::string, std::string> entries;
    // With an error code the iterator does not throw for a folder that is missing: it starts at
    // the end and the listing is empty.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Directories are skipped, so an empty folder left behind does not show in a listing; a
        // test that cares about one has to ask for it by name.
        if (!it->is_regular_file()) continue;
        const std::string relative = fs::relative(it->path(), folder).generic_string();
        std::ifstream in(it->path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // std::hash gives equal values for equal bytes within one run of the program, which is
        // enough here. A listing must not be stored and compared with one from another run.
        entries[relative] = std::to_string(bytes.size()) + " " + std::to_string(std::hash<std::string>()(bytes));
    }
    std::string listing;
    for (const auto& [path, what] : entries) listing += path + " " + what + "\n";
    return listing;
}

// Reads in binary mode, so line ends stay as they are. A file that cannot be opened gives an empty
// string and no error, so comparing two missing files would pass.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The screen helpers build on each other: the server must be ready before the client is pointed at
// it, grade choice must be showing before the overview is opened, and the overview before the
// management screen. A failed ASSERT leaves just the helper it stands in and not the test, which
// is why tests check the screen again after opening it or wrap a helper in
// ASSERT_NO_FATAL_FAILURE.
class ResourceWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // What the walks cannot do without is checked first, so that a build lacking the server or
        // the shipped files fails with that message and not with a timeout later.
        ASSERT_TRUE(fs::is_regular_file(COURSESERVER_PROGRAM)) << "no built course server at " COURSESERVER_PROGRAM;
        ASSERT_TRUE(fs::is_regular_file(kRes + "Demo/1101.plist")) << "no shipped demo lecture";
        ASSERT_TRUE(fs::is_regular_file(kRes + "csb/GradeScene.csb")) << "no shipped grade choice";
        netRes = cbtest::installShippedProgram(folder, kRes);
        ASSERT_FALSE(netRes.empty());
        // The program must resolve the same NetRes the test looks into; otherwise the checks on
        // files would read one folder while the downloads land in another.
        ASSERT_EQ(PlatformFunc::getNetResPath(), netRes);
        for (const char* layout : {"ResourceScene.csb", "ManageScene.csb"}) {
            // A shipped layout is used as it is. Only a missing one is replaced by the layout
            // built in code, and its name is kept so that TearDown unregisters exactly what was
            // registered here.
            if (fs::is_regular_file(kRes + "csb/" + layout)) continue;
            if (std::string(layout) == "ResourceScene.csb") {
                coursetest::registerOverviewLayout();
            } else {
                coursetest::registerManageLayout();
            }
            registered.push_back(layout);
        }
        network::TransportTestSettings settings;
        // Has to be in force before the first request. The settings belong to the whole process,
        // so TearDown puts the default ones back.
        settings.loopbackOnly = true;
        ASSERT_TRUE(network::setTransportTestSettings(settings));
        // Taken before any screen runs; TearDown compares it with the folder as it is then, so
        // each test also shows that the shipped lectures were not written to.
        demoBefore = listingOf(kRes + "Demo");

        stage.run(Scene::create());
        storage = LocalStorage::getInstance();
        manager = CourseManager::getInstance();
        // The manager and the storage are singletons that still hold what the previous test left
        // in them, so the catalogue is rebuilt against the new folder before anything reads it.
        ASSERT_TRUE(secondRun());
        network::HttpClient::getInstance()->setTimeoutForRead(60);
    }

    void TearDown() override
    {
        // The screen goes first, with a frame to let the switch happen, so that none is showing
        // when the catalogue and the unpack queue are emptied under it.
        stage.run(Scene::create());
        stage.step();
        coursetest::clearCatalogue(manager);
        storage->zipQueue.clear();
        for (const std::string& layout : registered) CSLoader::unregisterLayout(layout);
        network::HttpClient::getInstance()->setTimeoutForRead(60);
        network::setTransportTestSettings(network::TransportTestSettings());
        network::clearTrustedCertificates();
        HttpManager::getInstance()->init();  // the built-in address again
        EXPECT_EQ(listingOf(kRes + "Demo"), demoBefore) << "the shipped lectures were written";
    }

    // ---- the server ----
    cbtest::DemoCourseServer startServer(const std::string& fault = "", long long rate = 0,
                                         const std::string& stateName = "state")
    {
        // The state folder takes the server's certificate file and its packages, so a test that
        // starts more than one server passes a different name for each to keep them apart.
        cbtest::DemoCourseServer server =
            cbtest::startDemoCourseServer(kRes + "Demo", work.path(stateName), work.makeDir("logs"), fault, rate);
        // A function that returns a value cannot use ASSERT, so a failed start is only recorded
        // here and the server is returned anyway. That is why callers assert ready() again.
        EXPECT_TRUE(server.ready()) << server.output();
        return server;
    }
    // Call it once the server is ready, as the address contains the port it got. The server's
    // certificate has to be trusted before the first request, or the verified connection would be
    // refused. TearDown takes both changes back.
    void useServer(const cbtest::DemoCourseServer& server)
    {
        network::addTrustedCertificates(server.caFile());
        HttpManager::getInstance()->setBaseUrl(server.baseUrl());
    }
    // Packages of lectures the program does not ship, made here: the lecture's
    // folder with one picture of about 600 KB (stored, so that a transfer at the
    // walks' rates lasts a few seconds) and its lesson file last, whose first stem
    // names the edition. Written as <id>.zip into a folder of their own.
    std::string packagesFolder(const std::string& name, const std::vector<std::string>& ids, int edition = 1)
    {
        const std::string dir = work.makeDir(name);
        for (const std::string& id : ids) {
            std::string picture(600 * 1024, '\0');
            // The id and the edition go into the seed, so the same pair gives the same picture in
            // every run, while another edition gives other bytes and so a package with another
            // hash.
            unsigned seed = static_cast<unsigned>(std::stoi(id)) * 2654435761u + static_cast<unsigned>(edition);
            for (char& c : picture) {
                seed = seed * 1103515245u + 12345u;
                // Takes the top byte of the state, since the low bits of such a generator repeat
                // after a short period. The unsigned arithmetic wraps around, which the language
                // defines.
                c = static_cast<char>(seed >> 24);
            }
            cbtest::ZipBuilder zip;
            zip.folder(id + "/");
            zip.folder(id + "/img/");
            zip.stored(id + "/img/page.png", picture);
            zip.deflated(id + ".plist", lessonFileOf(id, edition));
            // The folder and the file name are joined directly, so the folder's path has to end in
            // a slash. Callers rely on the same when they append "2101.zip" to the returned path.
            zip.write(dir + id + ".zip");
        }
        return dir;
    }
    // Edition 2 gives "Count the shapes (edition 2)". The text of edition 1 is the beginning of
    // every later one, so finding it in a lesson file does not prove edition 1; finding the text
    // of edition 2 does prove edition 2.
    static std::string firstStemOf(int edition)
    {
        return edition == 1 ? "Count the shapes" : "Count the shapes (edition " + std::to_string(edition) + ")";
    }
    // The smallest lesson file the walks need: one group with one entry, its stem and its id. Both
    // are inserted without escaping, so they must not contain characters that mean something in
    // XML.
    static std::string lessonFileOf(const std::string& id, int edition)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Subject</key><dict>"
               "<key>1</key><array><dict><key>Stem</key><string>" +
               firstStemOf(edition) + "</string><key>Id</key><string>" + id +
               "</string></dict></array></dict></dict></plist>\n";
    }
    // The server over the shipped demo lectures and a folder of ready-made packages.
    cbtest::DemoCourseServer startServerWith(const std::string& packages, const std::string& stateName,
                                             const std::string& fault = "", long long rate = 0, int port = 0)
    {
        cbtest::DemoCourseServer server;
        server.state = work.path(stateName);
        // The port is passed even when it is 0, which lets the system pick a free one. The rate
        // and fault options are added only when set, so by default neither is given to the server.
        std::vector<std::string> options = {"--demo", kRes + "Demo", "--packages", packages,
                                            "--state", server.state, "--port", std::to_string(port)};
        if (rate > 0) options.insert(options.end(), {"--rate", std::to_string(rate)});
        if (!fault.empty()) options.insert(options.end(), {"--fault", fault});
        server.run = std::make_unique<cstest::ServerRun>(options, work.makeDir("logs"));
        EXPECT_TRUE(server.run->ready()) << server.output();
        return server;
    }
    // How many lectures the server lists for the grade, asked straight over HTTPS.
    static int listedBy(const cbtest::DemoCourseServer& server, int grade)
    {
        // Asks over the harness's own connection and not through the program's client, so the
        // total on a panel is compared with a count the program had no part in.
        const cstest::Answer answer =
            cstest::exchange(server.run->port(), server.caFile(),
                             cstest::post("/api/v1/getCourse", "grade=" + std::to_string(grade) + "&subject=1"));
        EXPECT_EQ(answer.status, 200) << answer.failure;
        const Json::Value reply = coursetest::parseJson(answer.body);
        return static_cast<int>(reply["data"].size());
    }
    // Requests of the package the server logged.
    static int packageRequests(const cbtest::DemoCourseServer& server, const std::string& id)
    {
        const std::string output = server.run->output();
        const std::string needle = "/pkg/" + id + ".zip";
        int n = 0;
        // Goes on one character after each hit, so every occurrence in the output is counted. A
        // lecture that is paused and started again gives 2, since the second transfer is a request
        // of its own.
        for (std::size_t at = output.find(needle); at != std::string::npos; at = output.find(needle, at + 1)) ++n;
        return n;
    }

    // ---- the program ----
    // The catalogue and the unpack queue as a new start of the program finds them:
    // rebuilt, counted from disk, the course-list chain at grade 1.
    bool secondRun()
    {
        // An empty scene comes first, so that no screen draws from the catalogue while it is
        // rebuilt. NetRes is not wiped, so what earlier steps downloaded is found again by the
        // count from disk.
        stage.run(Scene::create());
        stage.step();
        // The storage object lives on between the simulated runs, so packages still waiting in its
        // queue have to be dropped by hand, as the end of a real program would drop them.
        storage->zipQueue.clear();
        return coursetest::restartCatalogue(manager);
    }
    // Grade choice, which asks for the course list; waits for the list (or its
    // failure) and for the waiting panel to go.
    void enterGradeChoice(bool listExpected = true)
    {
        GradeScene* grade = GradeScene::create();
        ASSERT_NE(grade, nullptr);
        stage.run(grade);
        // The index stands at 5 once all five grades have answered. A server that fails does not
        // get it there, so such a test passes false and waits just for the waiting panel to go.
        if (listExpected) {
            ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return manager->requestIndex == 5; }, 30s))
                << "grades answered: " << manager->requestIndex;
        }
        ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return !waitingPanel(); }, 30s));
        waitForTheLoadingScreen();
    }
    // The entry animations load behind the loading screen, which takes the touches
    // until it goes.
    void waitForTheLoadingScreen()
    {
        // Having no running scene ends the wait as well, so that the lambda does not search a null
        // scene.
        ASSERT_TRUE(cbtest::pumpUntil(
            stage, [&] { return !stage.runningScene() || !cbtest::findNode(stage.runningScene(), "LoadingBg"); }, 30s));
        stage.step();
    }
    Node* waitingPanel() const
    {
        if (!stage.runningScene()) return nullptr;
        for (Node* child : stage.runningScene()->getChildren()) {
            // The panel is recognised by its z-order together with a child of a known name; the
            // z-order alone could belong to something else on the same layer.
            if (child->getLocalZOrder() == 105 && cbtest::findNode(child, "PosNode")) return child;
        }
        return nullptr;
    }
    // Grade choice's resource button, then the overview.
    void openOverview()
    {
        // Works from grade choice only: with any other scene running the cast gives null and the
        // helper stops before it taps anything.
        auto* grade = dynamic_cast<GradeScene*>(stage.runningScene());
        ASSERT_NE(grade, nullptr);
        stage.tapNode(seekWidgetByName(grade->rootNode, "ResManageBtn"));
        ASSERT_TRUE(stage.runUntil([&] { return overview() != nullptr; }, 60));
        stage.step();
    }
    // The panel's "ManageBtn", then the management screen.
    void openManage(int grade)
    {
        // The panel lookup gives null unless an overview with a loaded layout is showing, so this
        // also catches a call made from the wrong screen.
        ASSERT_NE(panel(grade), nullptr);
        stage.tapNode(seekWidgetByName(panel(grade), "ManageBtn"));
        ASSERT_TRUE(stage.runUntil([&] { return manage() != nullptr; }, 10));
        stage.step();
    }
    // Takes the screen's root and not the screen, so that one helper serves both screens, whose
    // root members have different names. The scene behind the button has been replaced on return,
    // so the node passed in must not be used afterwards.
    void back(Node* screenRoot)
    {
        ASSERT_NE(screenRoot, nullptr);
        stage.tapNode(seekWidgetByName(screenRoot, "ReturnBtn"));
        stage.advance(0.4f);
        stage.step();
    }

    // Looked up anew at each call and null while another kind of scene runs, so a check made after
    // a screen change sees the new screen and not a stale pointer.
    ResourceScene* overview() const { return dynamic_cast<ResourceScene*>(stage.runningScene()); }
    ManageScene* manage() const { return dynamic_cast<ManageScene*>(stage.runningScene()); }
    // Null without an overview or a loaded layout, so assert it before passing it on; panels are
    // numbered by grade, "Panel1" to "Panel5".
    Node* panel(int grade) const
    {
        return overview() && overview()->root ? seekWidgetByName(overview()->root, "Panel" + std::to_string(grade))
                                              : nullptr;
    }
    Node* overviewNode(const std::string& name) const
    {
        return overview() && overview()->root ? seekWidgetByName(overview()->root, name) : nullptr;
    }
    Node* manageNode(const std::string& name) const
    {
        return manage() && manage()->rootNode ? seekWidgetByName(manage()->rootNode, name) : nullptr;
    }
    // The row number is the lecture within the stage shown at the moment: row 1 of grade 2 is 2101
    // on stage 1 and 2201 after a tap on "StageBtn2".
    Node* row(int r) const { return manageNode("DownloadBg" + std::to_string(r)); }
    // A missing button counts as not shown, so a false here does not prove that the row exists.
    bool deleteShown(int r) const
    {
        Node* button = manageNode("DeleteBtn" + std::to_string(r));
        return button && button->isVisible();
    }
    // The overlay covers the row of a lecture the server does not offer. A missing image reads as
    // false, the same as a hidden one.
    bool overlayShown(int r) const
    {
        Node* image = seekWidgetByName(row(r), "Image");
        return image && image->isVisible();
    }
    static std::string textOf(Node* parent, const std::string& name)
    {
        auto* label = dynamic_cast<ui::Text*>(seekWidgetByName(parent, name));
        // A label that is missing gives a text that no real one has, so a comparison fails with a
        // readable value and does not touch a null pointer.
        return label ? label->getString() : "<none>";
    }
    static float barOf(Node* parent)
    {
        auto* bar = dynamic_cast<ui::LoadingBar*>(seekWidgetByName(parent, "LoadingBar"));
        // A missing bar gives -1, which lies outside 0 to 100, so range checks such as "at least
        // 10" fail for it.
        return bar ? bar->getPercent() : -1.f;
    }
    static std::string str(const std::string& key) { return CommonTools::getPlistString("Strings.plist", key); }
    std::vector<std::string> boxTexts() const { return coursetest::messageBoxTexts(stage.runningScene()); }
    void tapBox(const std::string& button)
    {
        Node* box = nullptr;
        // The loop keeps the last match, so with several boxes open the one added last among
        // equals is tapped, the one that lies on top.
        for (Node* child : stage.runningScene()->getChildren())
            if (child->getLocalZOrder() == 106) box = child;
        ASSERT_NE(box, nullptr) << "no message box";
        stage.tapNode(seekWidgetByName(box, button));
        stage.step();
    }
    void closeBoxes()
    {
        while (!boxTexts().empty()) {
            const std::size_t before = boxTexts().size();
            tapBox("Button1");
            // Stops when a tap closed nothing, as the loop would otherwise run forever.
            // HasFailure() also sees earlier failures of the same test, so after one of those a
            // call closes a single box and returns.
            if (HasFailure() || boxTexts().size() >= before) return;
        }
    }
    void shoot(const std::string& name)
    {
        // The picture is rendered in every run, so a blank screen fails the test even when no
        // folder for the files is set.
        const Picture shot = Screenshot::renderRunningScene();
        ASSERT_FALSE(shot.empty()) << name;
        if (const char* dir = std::getenv("CLASSBRIDGE_SHOT_DIR")) {
            EXPECT_TRUE(Screenshot::savePNG(shot, std::string(dir) + "/" + name)) << name;
        }
    }
    // Downloads the lecture through the catalogue alone, as an earlier run did,
    // and waits for its unpack.
    void downloadInSetup(const std::string& id)
    {
        // The catalogue must already have the course list, or there would be no address to fetch
        // from. The wait needs both conditions: the state turns to Downloaded at the arrival, and
        // the lesson file exists once the unpack queue is empty.
        manager->startDownload(id);
        ASSERT_TRUE(cbtest::pumpUntil(
            stage, [&] { return manager->getCourseState(id) == DownloadState::Downloaded && storage->zipQueue.empty(); },
            30s))
            << id;
        ASSERT_TRUE(CommonTools::isLessonDownloaded(id)) << id;
    }
    // The shipped grade's lesson files in res/Demo.
    static int shippedLectures(int grade)
    {
        int n = 0;
        for (const auto& item : fs::directory_iterator(kRes + "Demo")) {
            const std::string name = item.path().filename().string();
            // A lesson file such as "1101.plist" has ten characters, four digits and the
            // extension. The comparison turns grade 1 into the character '1', and the boolean adds
            // 0 or 1 to the count.
            n += name.size() == 10 && name[0] == '0' + grade && item.path().extension() == ".plist";
        }
        return n;
    }
    std::vector<cbtest::DbRow> dbRows() const { return coursetest::courseRows(netRes); }
    bool netResHas(const std::string& relative) const { return fs::exists(netRes + relative); }
    std::vector<std::string> tempFiles() const
    {
        std::vector<std::string> found;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(netRes, ec); it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            // Searches all of NetRes and not just its top level, so a partial download left in a
            // subfolder is found as well.
            if (it->path().extension() == ".tmp") found.push_back(it->path().string());
        }
        return found;
    }

    cbtest::Stage stage;
    // Server state and logs; made first, so that `folder` is the resource root.
    cbtest::ProgramFolder work{""};
    cbtest::ProgramFolder folder;
    cbtest::NullAudio audio;
    cbtest::LogRecorder log;
    // Ends in a slash, as file names are appended to it directly throughout the tests.
    std::string netRes;
    std::string demoBefore;
    std::vector<std::string> registered;
    CourseManager* manager = nullptr;
    LocalStorage* storage = nullptr;
};

TEST_F(ResourceWalk, TheOverviewShowsEachGradesPresentAndListedLectures)
{
    // Before any course list was asked for: nothing listed, everything finished,
    // and the buttons queue nothing (grade choice would ask at once).
    {
        ResourceScene* straight = ResourceScene::create();
        ASSERT_NE(straight, nullptr);
        stage.run(straight);
        stage.step();
        for (int g = 1; g <= 5; ++g) {
            EXPECT_EQ(textOf(panel(g), "ServerNum"), "0") << g;
            EXPECT_EQ(textOf(panel(g), "Text"), str("Str_Finish")) << g;
        }
        stage.tapNode(overviewNode("DownAllBtn"));
        // The message comes whether or not there was anything to queue; the empty queues are
        // checked at the end of the block.
        EXPECT_EQ(boxTexts(), std::vector<std::string>{str("ResourceStr1")});
        closeBoxes();
        stage.tapNode(seekWidgetByName(panel(1), "DownloadBg"));
        EXPECT_EQ(boxTexts(), std::vector<std::string>{str("ResourceStr2")});
        closeBoxes();
        for (const auto& [grade, queued] : manager->downloadQueues) EXPECT_TRUE(queued.empty()) << grade;
    }

    cbtest::DemoCourseServer server = startServer();
    ASSERT_TRUE(server.ready());
    useServer(server);
    // An earlier run downloaded 1101.
    manager->requestCourses();
    ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return manager->requestIndex == 5; }, 30s));
    ASSERT_NO_FATAL_FAILURE(downloadInSetup("1101"));
    // After the restart the 1 on the panel has to come from disk, since the states of the download
    // just made are gone.
    ASSERT_TRUE(secondRun());

    enterGradeChoice();
    openOverview();
    ASSERT_NE(overview(), nullptr);
    // Makes sure the comparison below has something in it: a server that listed nothing would make
    // the totals agree at 0.
    ASSERT_GE(listedBy(server, 1), shippedLectures(1)) << "the shipped lectures are listed too";
    for (int g = 1; g <= 5; ++g) {
        SCOPED_TRACE(g);
        const int listed = listedBy(server, g);
        const int present = g == 1 ? 1 : 0;
        EXPECT_EQ(textOf(panel(g), "LocalNum"), std::to_string(present));
        EXPECT_EQ(textOf(panel(g), "ServerNum"), std::to_string(listed));
        // The text is checked only where the counts decide that it says finished; a grade with
        // fewer present than listed is left to the other walks.
        if (present >= listed) {
            EXPECT_EQ(textOf(panel(g), "Text"), str("Str_Finish"));
        }
    }
    EXPECT_EQ(manager->getDownloadedCount(1), 1) << "the shipped copy in res/Demo counts as not present";
}

TEST_F(ResourceWalk, AQueuedGradeDownloadsLectureByLectureWithProgress)
{
    cbtest::DemoCourseServer server =
        startServerWith(packagesFolder("packages", {"2101", "2201"}), "state", "", 300000);
    ASSERT_TRUE(server.ready());
    useServer(server);
    enterGradeChoice();
    openOverview();
    // What the grade's button will queue: offered, playable, stage then lecture.
    std::vector<std::string> expected;
    for (int s = 1; s <= 4; ++s) {
        for (int l = 1; l <= 12; ++l) {
            const std::string id = StringUtils::format("2%d%.2d", s, l);
            // Applies the two conditions for queuing to every id from 2101 to 2412. The assertion
            // after the loops then fixes the result, so an empty catalogue cannot pass as "nothing
            // expected, nothing queued".
            const CourseRecord record = manager->getCourseRecord(id);
            if (!record.url.empty() && CommonTools::isVersionSupported(record.version)) expected.push_back(id);
        }
    }
    ASSERT_EQ(expected, (std::vector<std::string>{"2101", "2201"}));

    stage.tapNode(seekWidgetByName(panel(2), "DownloadBg"));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{str("ResourceStr2")});
    closeBoxes();
    EXPECT_EQ(manager->downloadQueues["2"], expected);
    EXPECT_EQ(manager->getCurrentDownload("2"), expected[0]);
    for (std::size_t i = 1; i < expected.size(); ++i)
        EXPECT_EQ(manager->getCourseState(expected[i]), DownloadState::Waiting) << expected[i];

    // The bar rises and never falls within a lecture; each arrival counts.
    float last = 0.f;
    bool seen = false;
    int arrived = 0;
    // Bounds the loop in real time, so that a stalled transfer ends in the assertion behind the
    // loop and not in a hang.
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    std::string running = expected[0];
    while (arrived < static_cast<int>(expected.size()) && std::chrono::steady_clock::now() < deadline) {
        cbtest::pumpFor(stage, 50ms);
        const std::string now = manager->getCurrentDownload("2");
        // The grade moved on to its next lecture, whose bar starts low again. Without this reset
        // the check that the bar does not fall would fail at the change.
        if (now != running) {
            running = now;
            last = 0.f;
        }
        arrived = 0;
        // Counted afresh from the states in each round, so that two arrivals within one pump are
        // both seen.
        for (const std::string& id : expected) arrived += manager->getCourseState(id) == DownloadState::Downloaded;
        EXPECT_EQ(textOf(panel(2), "LocalNum"), std::to_string(arrived)) << "each arrival counts at once";
        // After the last arrival no lecture of the grade is downloading any more, so there is no
        // bar to follow and the loop condition ends the loop.
        if (manager->getCourseState(running) != DownloadState::Downloading) continue;
        const float bar = barOf(panel(2));
        // Until the new lecture's first report the bar shows the last arrival's 100.
        if (static_cast<int>(bar) != manager->getProgress(running)) continue;
        EXPECT_GE(bar, last) << running;
        last = bar;
        // Samples the middle of a transfer, away from both ends, where the downloading text must
        // hold. Passing here at least once is required after the loop, or the progress would have
        // gone unseen.
        if (bar > 10.f && bar < 90.f) {
            EXPECT_EQ(textOf(panel(2), "Text"), str("Str_Downloading"));
            if (!seen) {
                seen = true;
                // A second press meanwhile queues nothing more.
                stage.tapNode(seekWidgetByName(panel(2), "DownloadBg"));
                closeBoxes();
                // An arrived lecture has left the queue: with none of the two arrived it still
                // holds 2, with one arrived 1. The second press must not change that.
                EXPECT_EQ(manager->downloadQueues["2"].size(), expected.size() - arrived);
            }
        }
    }
    ASSERT_EQ(arrived, static_cast<int>(expected.size()));
    EXPECT_TRUE(seen) << "the progress was seen";
    // The unpacks trail the arrivals, so the queue is emptied before the final counts are read.
    ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return storage->zipQueue.empty(); }, 10s));
    overview()->refreshPanels();
    EXPECT_EQ(textOf(panel(2), "LocalNum"), "2");
    EXPECT_EQ(textOf(panel(2), "ServerNum"), "2");
    EXPECT_EQ(textOf(panel(2), "Text"), str("Str_Finish"));
    // One request each shows that the second press during the transfer did not start another one.
    for (const std::string& id : expected) EXPECT_EQ(packageRequests(server, id), 1) << id;
}

TEST_F(ResourceWalk, TheManagementRowsShowWhereEachLectureStands)
{
    cbtest::DemoCourseServer server = startServer("", 400000);
    ASSERT_TRUE(server.ready());
    useServer(server);
    enterGradeChoice();
    openOverview();
    openManage(1);
    ASSERT_NE(manage(), nullptr);
    // The highlight marks the chosen stage; the screen opens on stage 1 without a touch.
    auto* first = dynamic_cast<ui::Widget*>(manageNode("StageBtn1"));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isHighlighted());

    stage.tapNode(manageNode("DownAllBtn"));
    const std::string running = manager->getCurrentDownload("1");
    ASSERT_FALSE(running.empty());
    // Drops grade and stage: "1101" leaves "01", which is row 1. This holds as long as the running
    // lecture is of stage 1, the stage on show.
    const int r = std::stoi(running.substr(2));
    ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return manager->getProgress(running) >= 10; }, 30s));
    // Read with no frame in between, so that the text and the manager's progress are of the same
    // report.
    const std::string shown = textOf(row(r), "Text");
    EXPECT_EQ(shown, std::to_string(manager->getProgress(running)) + "%");
    EXPECT_GT(barOf(row(r)), 0.f);
    EXPECT_LT(barOf(row(r)), 100.f);
    // Every other row of stage 1: waiting when queued, under the overlay when not
    // offered.
    for (int other = 1; other <= 12; ++other) {
        if (other == r) continue;
        const std::string id = StringUtils::format("11%.2d", other);
        SCOPED_TRACE(id);
        // Rows that are neither unoffered nor waiting are passed over here; the loop for lectures
        // of a newer program looks at some of them below.
        if (manager->getCourseRecord(id).url.empty()) {
            EXPECT_TRUE(overlayShown(other));
            EXPECT_EQ(textOf(seekWidgetByName(row(other), "Image"), "Text1"), str("Str_Download"));
        } else if (manager->getCourseState(id) == DownloadState::Waiting) {
            EXPECT_EQ(textOf(row(other), "Text"), str("Str_Waiting"));
        }
    }
    shoot("manage-screen.png");
    // A row offered for a newer program: never queued, and its touch asks to
    // update the program (closed with Button1).
    for (int other = 1; other <= 12; ++other) {
        const std::string id = StringUtils::format("11%.2d", other);
        const CourseRecord record = manager->getCourseRecord(id);
        // Leaves just the rows that are offered in a version this program cannot play. If the
        // server lists none, the loop checks nothing.
        if (record.url.empty() || CommonTools::isVersionSupported(record.version)) continue;
        SCOPED_TRACE(id);
        EXPECT_EQ(manager->getCourseState(id), DownloadState::None);
        EXPECT_EQ(textOf(row(other), "Text"), str("Str_Download"));
        stage.tapNode(row(other));
        EXPECT_EQ(boxTexts(), std::vector<std::string>{str("Str_SysUpdate")});
        closeBoxes();
        EXPECT_EQ(packageRequests(server, id), 0);
    }
    // A not-offered row's touch.
    for (int other = 1; other <= 12; ++other) {
        if (!overlayShown(other)) continue;
        stage.tapNode(row(other));
        EXPECT_EQ(boxTexts(), std::vector<std::string>{str("LectureStr4")});
        closeBoxes();
        // One such row is enough, as all of them answer a touch with the same box.
        break;
    }
    // Stage 2: nothing there is offered by the server.
    bool stageTwoOffered = false;
    for (int l = 1; l <= 12; ++l) stageTwoOffered |= !manager->getCourseRecord(StringUtils::format("12%.2d", l)).url.empty();
    stage.tapNode(manageNode("StageBtn2"));
    // The overlays on all twelve rows are expected only when the list held nothing for this stage,
    // so a server with more lectures does not break the walk.
    if (!stageTwoOffered) {
        for (int other = 1; other <= 12; ++other) EXPECT_TRUE(overlayShown(other)) << other;
    }
    // Back on stage 1 after the arrival: downloaded with its delete button.
    stage.tapNode(manageNode("StageBtn1"));
    ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return manager->getCourseState(running) == DownloadState::Downloaded; },
                                  30s));
    // The screen was not reopened or refreshed after the arrival, so the text and the delete
    // button show that the finish report redrew the row.
    EXPECT_EQ(textOf(row(r), "Text"), str("Str_Downloaded"));
    EXPECT_TRUE(deleteShown(r));
}

TEST_F(ResourceWalk, APausedLectureStandsStillAndDownloadsAgainWhileTheTeacherLeaves)
{
    cbtest::DemoCourseServer server = startServer("", 250000);
    ASSERT_TRUE(server.ready());
    useServer(server);
    enterGradeChoice();
    openOverview();
    openManage(1);
    ASSERT_FALSE(manager->getCourseRecord("1101").url.empty());

    stage.tapNode(row(1));
    // The row shows a percentage right after the touch, before the first report has come in.
    EXPECT_EQ(textOf(row(1), "Text"), "0%");
    // Far enough that the bar kept over the pause is clearly not the 0 it started with.
    ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return manager->getProgress("1101") >= 15; }, 30s));
    stage.tapNode(row(1));
    EXPECT_EQ(textOf(row(1), "Text"), str("Str_Waiting"));
    const float atPause = barOf(row(1));
    // Waits until the network layer has no transfer left. The row says waiting as soon as it is
    // touched, so its text alone would not show that the transfer really ended.
    ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return network::activeTransferCount() == 0; }, 5s));
    // A second of idle frames gives a late report or an unwanted restart the time to show itself
    // before the values are compared.
    cbtest::pumpFor(stage, 1s);
    EXPECT_EQ(textOf(row(1), "Text"), str("Str_Waiting"));
    EXPECT_FLOAT_EQ(barOf(row(1)), atPause);
    // The aborted transfer's partial file is removed too, so a pause leaves nothing to pick up
    // later.
    EXPECT_TRUE(tempFiles().empty());

    // Touched again it downloads in a new transfer; the teacher goes back to grade
    // choice meanwhile and the transfer goes on without a screen.
    stage.tapNode(row(1));
    EXPECT_EQ(manager->getCourseState("1101"), DownloadState::Downloading);
    EXPECT_EQ(textOf(row(1), "Text"), std::to_string(manager->getProgress("1101")) + "%")
        << "the shown percent keeps the old totals until the first report";
    back(manage()->rootNode);
    ASSERT_NE(overview(), nullptr);
    back(overview()->root);
    ASSERT_NE(dynamic_cast<GradeScene*>(stage.runningScene()), nullptr);
    // Leaving the overview emptied the callback, so the rest of the transfer runs without any
    // screen being told.
    EXPECT_FALSE(manager->progressCallback);
    ASSERT_TRUE(cbtest::pumpUntil(
        stage, [&] { return manager->getCourseState("1101") == DownloadState::Downloaded && storage->zipQueue.empty(); },
        30s));
    EXPECT_TRUE(CommonTools::isLessonDownloaded("1101"));
    // One request for the paused transfer and one for the transfer that replaced it.
    EXPECT_EQ(packageRequests(server, "1101"), 2);

    openOverview();
    openManage(1);
    // These screens were built after the arrival, so what they show comes from the manager and not
    // from a report.
    EXPECT_EQ(textOf(row(1), "Text"), str("Str_Downloaded"));
    EXPECT_TRUE(deleteShown(1));
}

TEST_F(ResourceWalk, ADeleteLeavesNothingOfTheLectureBehind)
{
    // Taken before any download, as the state to which the two deletes have to bring the folder
    // back.
    const std::string netResBefore = listingOf(netRes);
    cbtest::DemoCourseServer server = startServerWith(packagesFolder("packages", {"2101"}), "state");
    ASSERT_TRUE(server.ready());
    useServer(server);
    enterGradeChoice();
    openOverview();
    // 2101 by its grade's button, 1101 (folder, movies, previews, voice-overs) by its row.
    stage.tapNode(seekWidgetByName(panel(2), "DownloadBg"));
    closeBoxes();
    openManage(1);
    stage.tapNode(row(1));
    // Asks for the empty unpack queue too, since the checks that follow look for unpacked files.
    auto bothDownloaded = [&] {
        return manager->getCourseState("1101") == DownloadState::Downloaded &&
               manager->getCourseState("2101") == DownloadState::Downloaded && storage->zipQueue.empty();
    };
    ASSERT_TRUE(cbtest::pumpUntil(stage, bothDownloaded, 30s));
    // A lecture spreads over its own folder and the shared "movie" and "mp3" folders, so a delete
    // has to look in all of them. Each kind is seen here first, or its absence later would prove
    // nothing.
    ASSERT_TRUE(netResHas("1101/img"));
    ASSERT_TRUE(netResHas("movie/1101R.mp4"));
    ASSERT_TRUE(netResHas("mp3/1101_01.mp3"));
    ASSERT_TRUE(netResHas("2101/img/page.png"));
    ASSERT_EQ(dbRows().size(), 2u);

    // 2101: its delete button, then Button2.
    back(manage()->rootNode);
    ASSERT_EQ(textOf(panel(2), "LocalNum"), "1");
    openManage(2);
    ASSERT_TRUE(deleteShown(1));
    stage.tapNode(manageNode("DeleteBtn1"));
    stage.step();
    // The question names grade, stage and lecture, so this also checks how the id 2101 is taken
    // apart.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Delete Grade 2, Stage 1, lecture 1?"});
    // Button2 confirms the delete; Button1 is the one that closes a box elsewhere in these walks.
    tapBox("Button2");
    EXPECT_FALSE(netResHas("2101.plist"));
    EXPECT_FALSE(netResHas("2101"));
    EXPECT_FALSE(netResHas("2101.zip"));
    ASSERT_EQ(dbRows().size(), 1u);
    // Column 2 holds the grade, so what is left is the row of 1101.
    EXPECT_EQ(dbRows()[0][2], std::optional<std::string>("1")) << "only the row of (2, 101) went";
    EXPECT_EQ(textOf(row(1), "Text"), str("Str_Download"));
    EXPECT_FALSE(deleteShown(1));
    EXPECT_EQ(manager->getCourseState("2101"), DownloadState::None);
    // The old progress must go as well, or the next download of the lecture would begin with the
    // last percentage.
    EXPECT_EQ(manager->getProgress("2101"), 0);
    back(manage()->rootNode);
    EXPECT_EQ(textOf(panel(2), "LocalNum"), "0");

    // 1101: NetRes holds the files it held before, plus the database without rows.
    openManage(1);
    manage()->refreshLectures();
    ASSERT_TRUE(deleteShown(1));
    stage.tapNode(manageNode("DeleteBtn1"));
    stage.step();
    tapBox("Button2");
    EXPECT_TRUE(dbRows().empty());
    EXPECT_EQ(textOf(row(1), "Text"), str("Str_Download"));
    EXPECT_FALSE(deleteShown(1));
    EXPECT_EQ(manager->getCourseState("1101"), DownloadState::None);
    EXPECT_FALSE(netResHas("1101"));
    std::string after = listingOf(netRes);
    // The space after the name belongs to the listing's format of path, size and hash, so another
    // file whose name merely starts alike is not matched.
    const std::size_t db = after.find("LocalData.db ");
    ASSERT_NE(db, std::string::npos);
    // Cuts the line with its line end: from the position found, up to and including the next line
    // break. The database file stays after the last delete, now without rows, and was not there at
    // the start, so it is left out of the comparison.
    after.erase(db, after.find('\n', db) + 1 - db);
    EXPECT_EQ(after, netResBefore);
    // The shipped copy is still found (res/Demo is compared byte for byte at the end).
    EXPECT_EQ(FileUtils::getInstance()->fullPathForFilename("1101.plist").find(netRes), std::string::npos);
    // With the downloaded copy gone, the search falls back to the shipped one, so the lecture
    // still opens from there.
    EXPECT_TRUE(FileUtils::getInstance()->isFileExist("1101.plist"));

    back(manage()->rootNode);
    ASSERT_NE(overview(), nullptr);
    EXPECT_EQ(textOf(panel(1), "LocalNum"), "0");

    // Lecture choice still opens the shipped 1101: the roll call comes, no box.
    back(overview()->root);
    auto* grades = dynamic_cast<GradeScene*>(stage.runningScene());
    ASSERT_NE(grades, nullptr);
    waitForTheLoadingScreen();
    stage.tapNode(seekWidgetByName(grades->rootNode, "GradeBtn1"));
    ASSERT_TRUE(stage.runUntil([&] { return dynamic_cast<LectureDemoScene*>(stage.runningScene()) != nullptr; }, 60));
    waitForTheLoadingScreen();
    auto* lectures = dynamic_cast<LectureDemoScene*>(stage.runningScene());
    ASSERT_NE(lectures, nullptr);
    // The roll call can only come up if the lesson file was found; a missing one would show a box
    // here instead.
    stage.tapNode(seekWidgetByName(lectures->rootNode, "Lecture1"));
    ASSERT_TRUE(stage.runUntil([&] { return dynamic_cast<SignScene*>(stage.runningScene()) != nullptr; }, 60))
        << "boxes: " << boxTexts().size();
    stage.run(Scene::create());
    stage.step();

    // Back to the overview for the last delete.
    enterGradeChoice();
    openOverview();

    // A delete right after an arrival, before the unpack's poll (held back here,
    // so that the arrival cannot meet a poll in the same frame).
    openManage(1);
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    scheduler->pauseTarget(storage);
    stage.tapNode(row(1));
    ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return manager->getCourseState("1101") == DownloadState::Downloaded; },
                                  30s));
    // The state already says Downloaded while the package still waits in the queue, which is the
    // moment this part is about.
    ASSERT_EQ(storage->zipQueue.size(), 1u);
    ASSERT_TRUE(deleteShown(1));
    stage.tapNode(manageNode("DeleteBtn1"));
    // The delete has to drop the waiting package from the queue as well. If it stayed, the next
    // poll would unpack it and bring the lecture back.
    tapBox("Button2");
    scheduler->resumeTarget(storage);
    // Gives the resumed poll more than enough time to act, so the absent files below mean that
    // nothing was left for it to unpack.
    cbtest::pumpFor(stage, 1500ms);
    EXPECT_FALSE(netResHas("1101.plist"));
    EXPECT_FALSE(netResHas("1101"));
    EXPECT_FALSE(netResHas("1101.zip"));
    EXPECT_TRUE(dbRows().empty());
}

TEST_F(ResourceWalk, AFailedUnpackLeavesTheLectureFetchableAgain)
{
    // (a) A first download from a server whose packages do not unpack.
    {
        cbtest::DemoCourseServer server = startServer("package-crc", 0, "state-crc");
        ASSERT_TRUE(server.ready());
        useServer(server);
        enterGradeChoice();
        openOverview();
        openManage(1);
        stage.tapNode(row(1));
        bool arrivalShown = false;
        ASSERT_TRUE(cbtest::pumpUntil(
            stage,
            [&] {
                // The lecture counts as downloaded just for the short time between its arrival and
                // the failed unpack. The flag keeps that moment once it was seen, and the wait
                // does not depend on its lasting.
                arrivalShown |= manager->getCourseState("1101") == DownloadState::Downloaded && deleteShown(1);
                return arrivalShown;
            },
            30s));
        ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return storage->zipQueue.empty(); }, 10s));
        stage.step();
        const auto rows = dbRows();
        ASSERT_EQ(rows.size(), 1u);
        // Column 4 is the hash. Emptying it marks the lecture as not present while the row itself
        // is kept.
        EXPECT_EQ(rows[0][4], std::optional<std::string>("")) << "the Hash";
        EXPECT_FALSE(CommonTools::isLessonDownloaded("1101"));
        EXPECT_EQ(manager->getCourseState("1101"), DownloadState::None);
        EXPECT_EQ(textOf(row(1), "Text"), str("Str_Download"));
        EXPECT_FALSE(deleteShown(1));
        // The package that did not unpack stays on disk; the restart in part (c) below builds on
        // it.
        EXPECT_TRUE(netResHas("1101.zip")) << "kept";
        EXPECT_FALSE(netResHas("1101.plist"));
        EXPECT_TRUE(boxTexts().empty());
        back(manage()->rootNode);
        EXPECT_EQ(textOf(panel(1), "LocalNum"), "0");
        openManage(1);
        stage.tapNode(row(1));
        // Waits for the second request first, so that the None awaited next is the result of this
        // attempt and not of the one before.
        ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return packageRequests(server, "1101") == 2; }, 30s));
        ASSERT_TRUE(cbtest::pumpUntil(
            stage, [&] { return manager->getCourseState("1101") == DownloadState::None && storage->zipQueue.empty(); },
            30s));
        // Leaves the screen while the server still runs, since the server goes away with this
        // block.
        stage.run(Scene::create());
        stage.step();
    }
    // (c) A start that finds a zip beside an older lesson file, its row hashed:
    // the program ended between arrival and unpack.
    {
        // Builds the interrupted state by hand: the package is left from part (a), and an older
        // lesson file and a hash in the row are added to it.
        std::ofstream(netRes + "1101.plist") << "<plist version=\"1.0\"><dict/></plist>";
        const auto rows = dbRows();
        ASSERT_EQ(rows.size(), 1u);
        CourseRecord stored = storage->getCourseData(1, 101);
        storage->updateCourseData(stored.courseId, "an older hash");
        // Without the restart this state passes for a downloaded lecture, as both the file and the
        // hash are there. This makes sure that the change below comes from the restart.
        ASSERT_TRUE(CommonTools::isLessonDownloaded("1101"));
        ASSERT_TRUE(netResHas("1101.zip"));
        ASSERT_TRUE(secondRun());
        // The start empties the hash of a lecture whose package was not unpacked, so the lecture
        // no longer counts and can be fetched again.
        EXPECT_EQ(dbRows()[0][4], std::optional<std::string>(""));
        EXPECT_FALSE(CommonTools::isLessonDownloaded("1101"));
        EXPECT_EQ(manager->getDownloadedCount(1), 0);
    }
    // A healthy server: a touch fetches and unpacks it.
    {
        cbtest::DemoCourseServer server = startServer("", 0, "state-healthy");
        ASSERT_TRUE(server.ready());
        useServer(server);
        enterGradeChoice();
        openOverview();
        openManage(1);
        stage.tapNode(row(1));
        ASSERT_TRUE(cbtest::pumpUntil(
            stage,
            [&] { return manager->getCourseState("1101") == DownloadState::Downloaded && storage->zipQueue.empty(); },
            30s));
        EXPECT_TRUE(CommonTools::isLessonDownloaded("1101"));
        // The package is removed after a good unpack, and the row takes the SHA-256 of the package
        // the server sent.
        EXPECT_FALSE(netResHas("1101.zip"));
        EXPECT_EQ(dbRows()[0][4],
                  std::optional<std::string>(cstest::sha256Hex(cstest::readFile(server.state + "/pkg/1101.zip"))));
    }
}

TEST_F(ResourceWalk, AnUnreachableServerLosesNothing)
{
    // A first run downloaded 1101.
    {
        cbtest::DemoCourseServer server = startServer();
        ASSERT_TRUE(server.ready());
        useServer(server);
        manager->requestCourses();
        ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return manager->requestIndex == 5; }, 30s));
        ASSERT_NO_FATAL_FAILURE(downloadInSetup("1101"));
        // The address is kept beyond the server's life, so that the second run asks a port where
        // nobody answers any more.
        const std::string base = server.baseUrl();
        server.run->stop();
        HttpManager::getInstance()->setBaseUrl(base);
    }
    ASSERT_TRUE(secondRun());
    const std::string before = listingOf(netRes);
    const std::string dbBefore = fileBytes(netRes + "LocalData.db");

    // No list can arrive, so the helper must not wait for the five answers; it waits for the
    // waiting panel to go.
    enterGradeChoice(false);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{str("HttpStr1")});
    closeBoxes();
    openOverview();
    // The present count comes from disk and needs no list, while the totals stay at 0 without one.
    EXPECT_EQ(textOf(panel(1), "LocalNum"), "1");
    for (int g = 1; g <= 5; ++g) EXPECT_EQ(textOf(panel(g), "ServerNum"), "0") << g;
    stage.tapNode(seekWidgetByName(panel(1), "DownloadBg"));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{str("ResourceStr2")});
    closeBoxes();
    for (const auto& [grade, queued] : manager->downloadQueues) EXPECT_TRUE(queued.empty()) << grade;
    openManage(1);
    for (int r = 1; r <= 12; ++r) {
        // Without a list no lecture has an address, so even row 1, whose lecture is present on
        // disk, lies under the overlay and shows no delete button.
        EXPECT_TRUE(overlayShown(r)) << r;
        EXPECT_FALSE(deleteShown(r)) << r;
    }
    stage.tapNode(row(1));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{str("LectureStr4")});
    closeBoxes();
    stage.run(Scene::create());
    stage.step();
    EXPECT_EQ(listingOf(netRes), before);
    // The listing compares the database by size and hash; this compares its bytes, so that nothing
    // at all was written to it.
    EXPECT_EQ(fileBytes(netRes + "LocalData.db"), dbBefore);
}

TEST_F(ResourceWalk, AServerGoneMidTransferIsRetriedUntilItIsBack)
{
    const std::string state = work.path("state");
    const std::string logs = work.makeDir("logs");
    // Both starts share the state folder. The certificate file trusted once therefore still fits
    // the second server, and the client needs nothing new to reach it.
    auto serverOn = [&](int port) {
        return std::make_unique<cstest::ServerRun>(
            std::vector<std::string>{"--demo", kRes + "Demo", "--state", state, "--port", std::to_string(port), "--rate",
                                     "250000"},
            logs);
    };
    std::unique_ptr<cstest::ServerRun> server = serverOn(0);
    ASSERT_TRUE(server->ready()) << server->errors();
    // The first start lets the system choose the port. It is kept, because the retries go on
    // asking this same address.
    const int port = server->port();
    network::addTrustedCertificates(state + "/ca.pem");
    HttpManager::getInstance()->setBaseUrl(server->base());
    enterGradeChoice();
    openOverview();
    openManage(1);
    stage.tapNode(row(1));
    ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return manager->getProgress("1101") >= 20; }, 30s));
    // Cleared just before the stop, so that the errors counted below all come from the server's
    // absence.
    log.clear();
    server->stop();
    // Retried at once, and failing while the server is away.
    ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return log.count("onTaskErroronTaskError : 1101") >= 2; }, 20s));
    const std::string shown = textOf(row(1), "Text");
    EXPECT_NE(shown.find('%'), std::string::npos) << shown;
    // More attempts fail during this time; a retry that set the progress back would change the
    // text read before.
    cbtest::pumpFor(stage, 300ms);
    EXPECT_EQ(textOf(row(1), "Text"), shown) << "the row keeps its last percentage";
    // The shorter text occurs twice in the longer one, so the two counts can only agree because
    // lines are counted and not occurrences.
    EXPECT_EQ(log.count("onTaskErroronTaskError : 1101"), log.count("onTaskError"))
        << "one line per attempt, of this lecture only";
    // At most the file of the attempt that is running: a failed one leaves none.
    EXPECT_LE(tempFiles().size(), 1u);
    // Failed attempts do not change the state, so to the manager the lecture is downloading the
    // whole time.
    EXPECT_EQ(manager->getCourseState("1101"), DownloadState::Downloading);

    // Back on the same port: the download completes without a touch.
    server = serverOn(port);
    ASSERT_TRUE(server->ready()) << server->errors();
    ASSERT_TRUE(cbtest::pumpUntil(
        stage, [&] { return manager->getCourseState("1101") == DownloadState::Downloaded && storage->zipQueue.empty(); },
        40s));
    EXPECT_TRUE(CommonTools::isLessonDownloaded("1101"));
    EXPECT_TRUE(tempFiles().empty());
    EXPECT_EQ(textOf(row(1), "Text"), str("Str_Downloaded"));
    server->stop();
}

TEST_F(ResourceWalk, DownloadAllRunsTheGradesSideBySide)
{
    // One lecture for each grade from 2 to 5 and a second one for grade 2. Grade 1 has the shipped
    // lectures, so 1101 is not made here.
    const std::vector<std::string> extra = {"2101", "2201", "3101", "4101", "5101"};
    cbtest::DemoCourseServer server = startServerWith(packagesFolder("packages", extra), "state", "", 200000);
    ASSERT_TRUE(server.ready());
    useServer(server);
    enterGradeChoice();
    openOverview();
    EXPECT_EQ(textOf(panel(2), "ServerNum"), "2");
    // Grade 2's own button first: 2101 downloads, 2201 waits.
    stage.tapNode(seekWidgetByName(panel(2), "DownloadBg"));
    closeBoxes();
    ASSERT_EQ(manager->getCurrentDownload("2"), "2101");
    EXPECT_EQ(manager->getCourseState("2201"), DownloadState::Waiting);

    stage.tapNode(overviewNode("DownAllBtn"));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{str("ResourceStr1")});
    closeBoxes();
    // Each grade has a download of its own at the same time, and grade 2 keeps the one it had
    // already started.
    EXPECT_EQ(manager->getCurrentDownload("1"), "1101");
    EXPECT_EQ(manager->getCurrentDownload("2"), "2101");
    EXPECT_EQ(manager->getCurrentDownload("3"), "3101");
    EXPECT_EQ(manager->getCurrentDownload("4"), "4101");
    EXPECT_EQ(manager->getCurrentDownload("5"), "5101");
    // Both lectures of grade 2 were queued by its own button, so download-all adds neither of them
    // a second time.
    EXPECT_EQ(manager->downloadQueues["2"], (std::vector<std::string>{"2101", "2201"}));
    // At one frame every grade's bar stands part-filled (a tenth at least, so that
    // the picture shows it): the five run side by side.
    ASSERT_TRUE(cbtest::pumpUntil(
        stage,
        [&] {
            for (int g = 1; g <= 5; ++g) {
                const float bar = barOf(panel(g));
                // All five must be in the range in the same frame. If the grades ran one after
                // another, one bar would be full or another still at 0, and the wait would run
                // out.
                if (!(bar >= 10.f && bar < 100.f)) return false;
            }
            return true;
        },
        20s));
    for (int g = 1; g <= 5; ++g) {
        EXPECT_EQ(textOf(panel(g), "Text"), str("Str_Downloading")) << g;
    }
    shoot("resource-overview.png");

    std::vector<std::string> everyone = extra;
    everyone.push_back("1101");
    ASSERT_TRUE(cbtest::pumpUntil(
        stage,
        [&] {
            for (const std::string& id : everyone)
                if (manager->getCourseState(id) != DownloadState::Downloaded) return false;
            return storage->zipQueue.empty();
        },
        60s));
    for (const std::string& id : everyone) {
        EXPECT_TRUE(CommonTools::isLessonDownloaded(id)) << id;
        // 2101 and 2201 were asked for by two buttons, and yet each package was fetched once.
        EXPECT_EQ(packageRequests(server, id), 1) << id;
    }
    EXPECT_EQ(packageRequests(server, "1112"), 0);
    // Draws the panels from the final counts, so the texts do not depend on the last report.
    overview()->refreshPanels();
    EXPECT_EQ(textOf(panel(2), "LocalNum"), "2");
    EXPECT_EQ(textOf(panel(2), "Text"), str("Str_Finish"));
    for (int g = 3; g <= 5; ++g) EXPECT_EQ(textOf(panel(g), "Text"), str("Str_Finish")) << g;
    // Grade 1 lists a lecture without a package: it never finishes.
    EXPECT_EQ(textOf(panel(1), "Text"), str("Str_Downloading"));
}

TEST_F(ResourceWalk, ASingleLectureDownloadsPausesAndOvertakesWhileTheTeacherKeepsWorking)
{
    cbtest::DemoCourseServer server =
        startServerWith(packagesFolder("packages", {"2101", "2201"}), "state", "", 150000);
    ASSERT_TRUE(server.ready());
    useServer(server);
    enterGradeChoice();
    openOverview();
    openManage(2);
    stage.tapNode(row(1));
    EXPECT_EQ(textOf(row(1), "Text"), "0%");
    // Far enough that the new transfer's first report, from byte 0, shows less.
    ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return manager->getProgress("2101") >= 40; }, 30s));
    EXPECT_EQ(textOf(row(1), "Text"), std::to_string(manager->getProgress("2101")) + "%");
    stage.tapNode(row(1));  // pauses it
    // Kept to be compared twice: the row shows it again when the lecture is resumed, and the first
    // new report must lie below it.
    const int atPause = manager->getProgress("2101");
    ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return network::activeTransferCount() == 0; }, 5s));

    stage.tapNode(manageNode("StageBtn2"));
    // The row numbers start again in each stage, so row 1 now stands for 2201.
    stage.tapNode(row(1));  // 2201
    EXPECT_EQ(manager->getCurrentDownload("2"), "2201");
    ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return manager->getProgress("2201") >= 10; }, 30s));
    stage.tapNode(manageNode("StageBtn1"));
    EXPECT_EQ(textOf(row(1), "Text"), str("Str_Waiting"));
    // Touching a paused lecture while another of its grade runs puts it in front: 2101 starts at
    // once and 2201 goes back to waiting.
    stage.tapNode(row(1));  // 2101 overtakes
    EXPECT_EQ(manager->getCurrentDownload("2"), "2101");
    EXPECT_EQ(manager->getCourseState("2201"), DownloadState::Waiting);
    EXPECT_EQ(textOf(row(1), "Text"), std::to_string(atPause) + "%") << "the old totals until the first report";
    // Any change ends the wait. The next line then tells a fresh start from a continued transfer,
    // which could only have shown more.
    ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return manager->getProgress("2101") != atPause; }, 10s));
    EXPECT_LT(manager->getProgress("2101"), atPause) << "a new transfer from byte 0";

    // The teacher goes back to grade choice meanwhile: the transfer goes on with
    // empty callbacks.
    back(manage()->rootNode);
    ASSERT_NE(overview(), nullptr);
    back(overview()->root);
    ASSERT_NE(dynamic_cast<GradeScene*>(stage.runningScene()), nullptr);
    EXPECT_FALSE(manager->progressCallback);
    EXPECT_FALSE(manager->finishedCallback);
    ASSERT_TRUE(cbtest::pumpUntil(
        stage, [&] { return manager->getCourseState("2101") == DownloadState::Downloaded && storage->zipQueue.empty(); },
        30s));
    EXPECT_TRUE(CommonTools::isLessonDownloaded("2101"));
    // The first transfer was given up at the pause, so the whole package was asked for again.
    EXPECT_EQ(packageRequests(server, "2101"), 2);
    // The grade's queue goes on with 2201.
    EXPECT_EQ(manager->getCurrentDownload("2"), "2201");

    openOverview();
    openManage(2);
    EXPECT_EQ(textOf(row(1), "Text"), str("Str_Downloaded"));
    EXPECT_TRUE(deleteShown(1));
}

TEST_F(ResourceWalk, AnOlderEditionIsUpdatedInPlace)
{
    {
        cbtest::DemoCourseServer server = startServerWith(packagesFolder("edition1", {"2101"}, 1), "state1");
        ASSERT_TRUE(server.ready());
        useServer(server);
        manager->requestCourses();
        ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return manager->requestIndex == 5; }, 30s));
        ASSERT_NO_FATAL_FAILURE(downloadInSetup("2101"));
    }
    // Kept to show later which columns an update changes.
    const auto rowsBefore = dbRows();
    ASSERT_EQ(rowsBefore.size(), 1u);
    // Forgets that 2101 was downloaded in this run. With the state still at Downloaded, the checks
    // for an update below would not be reached.
    ASSERT_TRUE(secondRun());
    const std::string edition2 = packagesFolder("edition2", {"2101"}, 2);
    cbtest::DemoCourseServer server = startServerWith(edition2, "state2");
    ASSERT_TRUE(server.ready());
    useServer(server);
    enterGradeChoice();
    openOverview();
    // The older edition counts as present, since the count does not ask whether the server's hash
    // has changed.
    EXPECT_EQ(textOf(panel(2), "LocalNum"), "1");
    // The overview's download-all passes it over, since it is present.
    stage.tapNode(overviewNode("DownAllBtn"));
    closeBoxes();
    EXPECT_EQ(manager->getCourseState("2101"), DownloadState::None);
    openManage(2);
    // The lesson file is there, but the hash in its row is not the one the new server lists, so
    // the row offers an update and still the delete.
    EXPECT_EQ(textOf(row(1), "Text"), str("Str_Update"));
    EXPECT_TRUE(deleteShown(1));
    stage.tapNode(manageNode("DownAllBtn"));
    EXPECT_EQ(manager->getCourseState("2101"), DownloadState::None) << "download-all leaves an update alone";
    EXPECT_EQ(packageRequests(server, "2101"), 0);

    // The touch on the row is the one way shown here to fetch an update; both download-all buttons
    // passed it over.
    stage.tapNode(row(1));
    ASSERT_TRUE(cbtest::pumpUntil(
        stage, [&] { return manager->getCourseState("2101") == DownloadState::Downloaded && storage->zipQueue.empty(); },
        30s));
    // Only edition 2 contains this text, so the lesson file was really replaced.
    EXPECT_NE(fileBytes(netRes + "2101.plist").find(firstStemOf(2)), std::string::npos);
    EXPECT_FALSE(netResHas("2101.zip"));
    // The one row of (2, 101); the overview's download-all fetched grade 1 too.
    std::vector<cbtest::DbRow> rows;
    for (const auto& r : dbRows())
        if (r[2] == std::optional<std::string>("2")) rows.push_back(r);
    ASSERT_EQ(rows.size(), 1u);
    const std::string newHash = cstest::sha256Hex(fileBytes(edition2 + "2101.zip"));
    EXPECT_EQ(rows[0][4], std::optional<std::string>(newHash));
    // All columns but the hash must be as before, so the row was changed in place and not deleted
    // and inserted again.
    for (std::size_t column = 0; column < rows[0].size(); ++column) {
        if (column != 4) {
            EXPECT_EQ(rows[0][column], rowsBefore[0][column]) << "column " << column;
        }
    }
    EXPECT_EQ(textOf(row(1), "Text"), str("Str_Downloaded"));
    back(manage()->rootNode);
    // The 1 counted from disk at the start plus 1 for the arrival gives 2, although it is the same
    // lecture.
    EXPECT_EQ(textOf(panel(2), "LocalNum"), "2") << "the count rises when a present lecture is replaced";
}

TEST_F(ResourceWalk, AFailedUpdateLeavesTheOldLessonFileAndTheLectureFetchable)
{
    {
        cbtest::DemoCourseServer server = startServerWith(packagesFolder("edition1", {"2101"}, 1), "state1");
        ASSERT_TRUE(server.ready());
        useServer(server);
        manager->requestCourses();
        ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return manager->requestIndex == 5; }, 30s));
        ASSERT_NO_FATAL_FAILURE(downloadInSetup("2101"));
    }
    // The bytes of the working edition, with which the file is compared after the failed update.
    const std::string oldLesson = fileBytes(netRes + "2101.plist");
    const std::string edition2 = packagesFolder("edition2", {"2101"}, 2);
    {
        ASSERT_TRUE(secondRun());
        cbtest::DemoCourseServer server = startServerWith(edition2, "state-crc", "package-crc");
        ASSERT_TRUE(server.ready());
        useServer(server);
        enterGradeChoice();
        openOverview();
        openManage(2);
        EXPECT_EQ(textOf(row(1), "Text"), str("Str_Update"));
        stage.tapNode(row(1));
        // Two waits in this order: the first sees the arrival, the second the failed unpack. The
        // second one alone would not show that a package had come in.
        ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return manager->getCourseState("2101") == DownloadState::Downloaded; },
                                      30s));
        ASSERT_TRUE(cbtest::pumpUntil(
            stage, [&] { return manager->getCourseState("2101") == DownloadState::None && storage->zipQueue.empty(); },
            10s));
        stage.step();
        ASSERT_EQ(dbRows().size(), 1u);
        // The arrival replaced a valid edition's hash. After the failure the hash is empty, so the
        // lecture does not count as present although its old lesson file is still there.
        EXPECT_EQ(dbRows()[0][4], std::optional<std::string>(""));
        EXPECT_EQ(textOf(row(1), "Text"), str("Str_Download"));
        EXPECT_FALSE(deleteShown(1));
        EXPECT_EQ(fileBytes(netRes + "2101.plist"), oldLesson) << "kept";
        EXPECT_FALSE(CommonTools::isLessonDownloaded("2101"));
    }
    {
        // A new start with the old lesson file and an empty hash: the lecture must still be
        // offered for download and not taken for present.
        ASSERT_TRUE(secondRun());
        cbtest::DemoCourseServer server = startServerWith(edition2, "state-healthy");
        ASSERT_TRUE(server.ready());
        useServer(server);
        enterGradeChoice();
        openOverview();
        openManage(2);
        stage.tapNode(row(1));
        ASSERT_TRUE(cbtest::pumpUntil(
            stage,
            [&] { return manager->getCourseState("2101") == DownloadState::Downloaded && storage->zipQueue.empty(); },
            30s));
        // A good unpack sets the hash again, this time to that of the second edition's package.
        EXPECT_EQ(dbRows()[0][4], std::optional<std::string>(cstest::sha256Hex(fileBytes(edition2 + "2101.zip"))));
        EXPECT_NE(fileBytes(netRes + "2101.plist").find(firstStemOf(2)), std::string::npos);
        EXPECT_FALSE(netResHas("2101.zip"));
        EXPECT_TRUE(CommonTools::isLessonDownloaded("2101"));
    }
}

TEST_F(ResourceWalk, ServerFaultsShowTheirMessagesAndChangeNothing)
{
    struct Case {
        const char* fault;
        // Holds a key of the strings file and not the text itself.
        const char* box;      // the box on grade choice; "" none
        const char* logLine;  // "" none
        bool listed;          // the list arrives
    };
    const Case cases[] = {
        {"reply-garbage", "HttpStr2", "", false},
        {"reply-500", "", "error buffer: HTTP status 500", false},
        {"package-truncated", "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Each case starts with an empty NetRes, database included, so nothing from the case
        // before can be mistaken for its result.
        std::filesystem::remove_all(netRes);
        fs::create_directories(netRes);
        ASSERT_TRUE(secondRun());
        log.clear();
        cbtest::DemoCourseServer server = startServer(c.fault, 0, std::string("state-") + c.fault);
        ASSERT_TRUE(server.ready());
        useServer(server);
        enterGradeChoice(c.listed);
        std::vector<std::string> boxes;
        // The text of this key has a place for a request's name, so it is filled in before it is
        // compared with the box.
        if (std::string(c.box) == "HttpStr2") boxes.push_back(StringUtils::format(str("HttpStr2").c_str(), "getCourse"));
        EXPECT_EQ(boxTexts(), boxes);
        // Looks at the first character, which is the end mark for an empty text, so cases without
        // a log line skip the check.
        if (*c.logLine) {
            EXPECT_TRUE(log.contains(c.logLine)) << c.logLine;
        }
        closeBoxes();
        openOverview();
        EXPECT_EQ(textOf(panel(1), "ServerNum"), c.listed ? std::to_string(listedBy(server, 1)) : "0");
        openManage(1);
        EXPECT_EQ(overlayShown(1), !c.listed);
        if (c.listed) {
            stage.tapNode(row(1));
            // Waits for the request before the state, so that the None below follows from the
            // package that arrived damaged.
            ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return packageRequests(server, "1101") == 1; }, 30s));
            ASSERT_TRUE(cbtest::pumpUntil(
                stage,
                [&] { return manager->getCourseState("1101") == DownloadState::None && storage->zipQueue.empty(); },
                30s));
            stage.step();
            EXPECT_EQ(textOf(row(1), "Text"), str("Str_Download"));
            EXPECT_FALSE(deleteShown(1));
            EXPECT_FALSE(netResHas("1101.plist"));
            EXPECT_TRUE(netResHas("1101.zip")) << "kept";
            // The arrival wrote a row and the failed unpack left it there with an empty hash, so
            // the lecture stays fetchable.
            EXPECT_EQ(dbRows().size(), 1u);
            EXPECT_EQ(dbRows()[0][4], std::optional<std::string>(""));
        } else {
            // An empty listing means that a failed course list created no file at all, not even
            // the database.
            EXPECT_EQ(listingOf(netRes), "");
        }
        // Leaves the screen before the round's server is destroyed and the next round wipes the
        // folder.
        stage.run(Scene::create());
        stage.step();
    }
}

} // namespace
