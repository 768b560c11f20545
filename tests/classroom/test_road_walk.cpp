// Walks of the classroom road over the shipped program: its layouts, texts, class,
// lectures and animations in a program folder laid out as an installation (the
// configured search paths, a writable res/NetRes/), the login movie through the
// libvlc test double, and the course list from the real demo course server of the
// build over verified HTTPS on 127.0.0.1, or from no server at all. Every touch
// goes through the real dispatcher.
//
// With CLASSBRIDGE_SHOT_DIR set, the walks write road-grade.png, road-lectures.png,
// road-rollcall.png (a pupil dragged over the ship), road-rollcall-sail.png,
// road-grouping.png (4 groups after Random), road-hub.png (an exercise page and
// the ledge), road-drawer.png (the drawer open) and road-break.png there.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "FakeVlc.h"
#include "app/AudioManager.h"
#include "app/CommonTools.h"
#include "app/PlatformFunc.h"
#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "classroom/GradeScene.h"
#include "classroom/GroupScene.h"
#include "classroom/KeyBordLayer.h"
#include "classroom/LectureDemoScene.h"
#include "classroom/LoginScene.h"
#include "classroom/MainScene.h"
#include "classroom/PopupLayer.h"
#include "classroom/SignScene.h"
#include "classroom/TabLayer.h"
#include "cocos2d.h"
#include "courses/CourseManager.h"
#include "courses/HttpManager.h"
#include "courses/LocalStorage.h"
#include "lesson/FuncBtnLayer.h"
#include "lesson/NavLayer.h"
#include "lesson/SectionLayers.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"
#include "lesson/exercises/DownPage.h"
#include "lesson/exercises/SingleTopic.h"
#include "network/NetworkTesting.h"
#include "network/TrustedCertificates.h"
#include "render/Screenshot.h"
#include "RoadScreens.h"
#include "support/DemoCourseServer.h"
#include "support/InstalledProgram.h"
#include "support/LoopbackServer.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"
#include "support/ZipBuilder.h"
#include "video/VideoScene.h"
#include "video/VlcHost.h"

using namespace cocos2d;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const std::string kRes = CLASSBRIDGE_SOURCE_DIR "/res/";

// Every file below the folder with its bytes, in path order: a listing that
// changes with any file written, added or removed.
std::string listingOf(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        if (!item.is_regular_file()) continue;
        std::ifstream in(item.path(), std::ios::binary);
        files[fs::relative(item.path(), folder).generic_string()] =
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string listing;
    for (const auto& [path, bytes] : files)
        listing += path + " " + std::to_string(bytes.size()) + " " + std::to_string(std::hash<std::string>()(bytes)) + "\n";
    return listing;
}

class RoadWalk : public roadtest::RoadStage {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::is_regular_file(kRes + "Demo/1101.plist")) << "no shipped demo lecture";
        ASSERT_TRUE(fs::is_regular_file(kRes + "csb/GradeScene.csb")) << "no shipped grade choice";
        netRes = cbtest::installShippedProgram(folder, kRes);
        ASSERT_FALSE(netRes.empty());
        ASSERT_EQ(PlatformFunc::getNetResPath(), netRes);
        // Nothing leaves the machine.
        network::TransportTestSettings settings;
        settings.loopbackOnly = true;
        ASSERT_TRUE(network::setTransportTestSettings(settings));
        fakevlc::reset();
        LocalStorage::getInstance()->zipQueue.clear();
        RoadStage::SetUp();
        manager = CourseManager::getInstance();
        demoBefore = listingOf(kRes + "Demo");
    }

    void TearDown() override
    {
        RoadStage::TearDown();
        LocalStorage::getInstance()->zipQueue.clear();
        manager->buildCatalogue();
        network::setTransportTestSettings(network::TransportTestSettings());
        network::clearTrustedCertificates();
        HttpManager::getInstance()->init();  // the built-in address again
        // Nothing on the road writes into the shipped lectures.
        EXPECT_EQ(listingOf(kRes + "Demo"), demoBefore);
    }

    // ---- what is on the screen ----
    template <class S>
    S* screen() const
    {
        if (auto* running = dynamic_cast<S*>(stage.runningScene())) return running;
        Scene* wrapper = stage.runningScene();
        if (!wrapper) return nullptr;
        for (Node* child : wrapper->getChildren()) {
            if (auto* inside = dynamic_cast<S*>(child)) return inside;
        }
        return nullptr;
    }
    template <class S>
    bool waitFor(int ticks = 600)
    {
        return stage.runUntil([&] { return screen<S>() != nullptr; }, ticks);
    }
    // The course client's waiting panel on the running scene, or null.
    Node* waitingPanel() const
    {
        if (!stage.runningScene()) return nullptr;
        for (Node* child : stage.runningScene()->getChildren()) {
            if (child->getLocalZOrder() == HttpManager::kLoadingZOrder && cbtest::findNode(child, "PosNode")) return child;
        }
        return nullptr;
    }
    void shoot(const std::string& name)
    {
        const Picture shot = Screenshot::renderRunningScene();
        ASSERT_FALSE(shot.empty());
        if (const char* dir = std::getenv("CLASSBRIDGE_SHOT_DIR")) {
            EXPECT_TRUE(Screenshot::savePNG(shot, std::string(dir) + "/" + name)) << name;
        }
    }
    // Taps a button and lets a press animation run out.
    void pressButton(const std::string& name)
    {
        Node* button = stage.find(name);
        ASSERT_NE(button, nullptr) << name;
        stage.tapNode(button);
        stage.advance(0.35f);
    }

    // ---- the course server ----
    cbtest::DemoCourseServer startServer()
    {
        cbtest::DemoCourseServer server =
            cbtest::startDemoCourseServer(kRes + "Demo", folder.path("server-state"), folder.makeDir("server-logs"));
        EXPECT_TRUE(server.ready()) << server.output();
        if (server.ready()) {
            network::addTrustedCertificates(server.caFile());
            HttpManager::getInstance()->setBaseUrl(server.baseUrl());
        }
        return server;
    }

    // ---- steps of the road ----
    // Types on the open on-screen keyboard, key by key.
    void type(const std::string& text)
    {
        for (char c : text) {
            Node* keyboard = screen<LoginScene>()->rootNode->getChildByTag(KeyBordLayer::kTag);
            ASSERT_NE(keyboard, nullptr);
            Node* found = nullptr;
            for (int i = 1; !found; ++i) {
                Node* key = seekWidgetByName(keyboard, "KeyBtn" + std::to_string(i));
                if (!key) break;
                auto* label = dynamic_cast<ui::Text*>(key->getChildByName("Text"));
                if (label && label->getString() == std::string(1, c)) found = key;
            }
            ASSERT_NE(found, nullptr) << c;
            stage.tapNode(found);
        }
    }
    // The login with the on-screen keyboard, the movie played to its end by the
    // test double: grade choice stands in the video scene's wrapper.
    void loginAndWatchTheMovie()
    {
        LoginScene* login = LoginScene::create();
        ASSERT_NE(login, nullptr);
        stage.run(login);
        settle();
        stage.tapNode("UserName");
        type("teacher");
        stage.tapNode("PassWord");
        type("1234");
        pressButton("LoginBtn");
        // The password is checked on a worker: the switch comes in real time.
        ASSERT_TRUE(stage.waitUntil([&] { return screen<VideoScene>() != nullptr; }));
        stage.advance(0.6f);
        // The player is made on the libvlc worker and taken up at a later tick.
        VlcHost::drain();
        stage.step();
        ASSERT_EQ(fakevlc::deliverFrames(1), 1);
        stage.step();
        ASSERT_TRUE(fakevlc::fireEvent(265));
        ASSERT_TRUE(waitFor<GradeScene>(10));
        GradeScene* grade = screen<GradeScene>();
        EXPECT_EQ(grade->getParent(), stage.runningScene()) << "grade choice stands in the wrapper";
        EXPECT_EQ(grade->getName(), "GradeScene");
    }
    // The unreachable server's box, closed with "Button1".
    void closeTheUnreachableServersBox()
    {
        ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return !boxTexts().empty(); }, 20s));
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"The course server cannot be reached."});
        EXPECT_EQ(waitingPanel(), nullptr);
        tapBoxButton("Button1");
        EXPECT_TRUE(boxTexts().empty());
    }
    // Grade 1, then lecture `n` of lecture choice: the roll call of 24.
    void chooseLecture(int n, bool shots = false)
    {
        settle();
        ASSERT_NE(screen<GradeScene>(), nullptr);
        if (shots) shoot("road-grade.png");
        stage.tapNode(seekWidgetByName(screen<GradeScene>()->rootNode, "GradeBtn1"));
        ASSERT_TRUE(waitFor<LectureDemoScene>(30));
        EXPECT_EQ(SubManage::getInstance()->grade, 1);
        if (shots) shoot("road-lectures.png");
        stage.tapNode(seekWidgetByName(screen<LectureDemoScene>()->rootNode, "Lecture" + std::to_string(n)));
        ASSERT_TRUE(waitFor<SignScene>(5));
        settle();
    }
    SignScene* rollCall() const { return screen<SignScene>(); }
    ui::Widget* rollCallIcon(const char* prefix, int n) const
    {
        return dynamic_cast<ui::Widget*>(seekWidgetByName(rollCall()->root, prefix + std::to_string(n)));
    }
    int signedIn() const
    {
        int n = 0;
        for (const StudentRecord& s : CommonTools::getInstance()->students) n += s.signedIn;
        return n;
    }
    // One pupil by double click, one by a drag onto the ship, the rest by the
    // one-key button; then Confirm, and grouping once the ship has sailed.
    void signEveryoneIn(bool shots = false)
    {
        ASSERT_NE(rollCall(), nullptr);
        CommonTools* tools = CommonTools::getInstance();
        ASSERT_EQ(tools->students.size(), 24u);
        EXPECT_EQ(rollCall()->pageCount(0), 3);
        EXPECT_TRUE(rollCall()->rightBtn->isVisible());
        const std::string first = tools->students[0].name;
        stage.tapNode(rollCallIcon("IconFrame", 1));
        stage.advance(0.2f);
        stage.tapNode(rollCallIcon("IconFrame", 1));
        stage.step();
        EXPECT_TRUE(tools->students[0].signedIn) << first;
        EXPECT_EQ(signedIn(), 1);

        // The next pupil onto the ship, with a picture while over it.
        const Rect from = cbtest::worldBox(rollCallIcon("IconFrame", 1));
        const Rect ship = cbtest::worldBox(seekWidgetByName(rollCall()->root, "ShipBgImg"));
        const Vec2 start(from.getMidX(), from.getMidY()), over(ship.getMidX(), ship.getMidY());
        stage.advance(0.6f);  // the double click's window has passed
        stage.touchDown(start);
        for (int i = 1; i <= 8; ++i) stage.touchMove(start + (over - start) * (i / 8.f));
        stage.step();
        if (shots) shoot("road-rollcall.png");
        stage.touchUp(over);
        stage.step();
        EXPECT_TRUE(tools->students[1].signedIn);
        EXPECT_EQ(signedIn(), 2);

        pressButton("OneKeySignBtn");
        EXPECT_EQ(signedIn(), 24);
        pressButton("ConfirmBtn");
        stage.advance(1.f);
        if (shots) shoot("road-rollcall-sail.png");
        ASSERT_TRUE(waitFor<GroupScene>(600));
    }
    std::vector<int> groupSizes() const
    {
        std::vector<int> sizes(5, 0);
        for (const StudentRecord& s : CommonTools::getInstance()->students) ++sizes[std::clamp(s.group, 0, 4)];
        return sizes;
    }
    // Two groups drawn at random, then the lesson hub.
    void groupAndStart(bool shots = false)
    {
        ASSERT_NE(screen<GroupScene>(), nullptr);
        if (shots) {
            pressButton("GroupBtn4");
            pressButton("RandomBtn");
            EXPECT_EQ(groupSizes(), (std::vector<int>{0, 6, 6, 6, 6}));
            stage.step();
            shoot("road-grouping.png");
            pressButton("GroupBtn2");
        }
        EXPECT_EQ(CommonTools::getInstance()->groupCount, 2);
        pressButton("RandomBtn");
        EXPECT_EQ(groupSizes(), (std::vector<int>{0, 12, 12, 0, 0}));
        pressButton("ConfirmBtn");
        ASSERT_TRUE(waitFor<MainScene>(30));
        settle();
    }
    // From lecture choice of grade 1 to the hub.
    void fromLectureChoiceToTheHub(int lecture = 1)
    {
        SubManage::getInstance()->grade = 1;
        LectureDemoScene* lectures = LectureDemoScene::create();
        ASSERT_NE(lectures, nullptr);
        stage.run(lectures);
        stage.tapNode(seekWidgetByName(lectures->rootNode, "Lecture" + std::to_string(lecture)));
        ASSERT_TRUE(waitFor<SignScene>(5));
        settle();
        signEveryoneIn();
        groupAndStart();
    }

    // ---- the hub ----
    MainScene* hub() const { return screen<MainScene>(); }
    void tapDrawer(const std::string& name)
    {
        stage.tapNode(seekWidgetByName(drawer()->rootNode, name));
        stage.advance(0.4f);
    }
    // Tab 3 of the hub: the first page of the lecture, then Right, Down (the
    // answer page) and Up.
    void stepThroughTheExercisePages(const std::string& firstStem, bool shots = false)
    {
        EXPECT_EQ(highlightedTab(), 1);
        EXPECT_NE(dynamic_cast<ReviewLayer*>(nav()->getCurrentLayer()), nullptr);
        openTab(3);
        ASSERT_NE(frame(), nullptr);
        EXPECT_EQ(stemShown(), firstStem);
        EXPECT_NE(dynamic_cast<SingleTopic*>(frame()->getPage()), nullptr);
        EXPECT_EQ(buttonsShown(), "0&1&2&5");
        if (shots) shoot("road-hub.png");
        press(FuncBtn::Right);
        EXPECT_EQ(SubManage::getInstance()->topicIndex, 1);
        EXPECT_EQ(stemShown(), shippedStem(1, 1));
        press(FuncBtn::Down);
        EXPECT_NE(dynamic_cast<DownPage*>(frame()->getPage()), nullptr);
        EXPECT_EQ(buttonsShown(), "0&1&2&4");
        press(FuncBtn::Up);
        // The topic's own page again (the second topic has a page class of its own).
        ASSERT_NE(frame()->getPage(), nullptr);
        EXPECT_EQ(dynamic_cast<DownPage*>(frame()->getPage()), nullptr);
        EXPECT_EQ(stemShown(), shippedStem(1, 1));
    }

    std::string netRes;
    std::string demoBefore;
    CourseManager* manager = nullptr;
};

} // namespace

TEST_F(RoadWalk, FromTheLoginMovieToTheLessonHub)
{
    cbtest::DemoCourseServer server = startServer();
    ASSERT_TRUE(server.ready());
    loginAndWatchTheMovie();

    // The waiting panel comes and goes, and all five grades are answered.
    EXPECT_NE(waitingPanel(), nullptr);
    ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return manager->requestIndex == 5 && !waitingPanel(); }, 30s))
        << server.output();
    const auto requests = server.courseRequests();
    ASSERT_EQ(requests.size(), 5u) << server.output();
    for (int grade = 1; grade <= 5; ++grade) {
        EXPECT_NE(requests[grade - 1].find("grade=" + std::to_string(grade) + " status=200 "), std::string::npos)
            << requests[grade - 1];
    }
    EXPECT_TRUE(boxTexts().empty());

    chooseLecture(1, true);
    signEveryoneIn(true);
    groupAndStart(true);
    stepThroughTheExercisePages(shippedStem(1, 0), true);
}

TEST_F(RoadWalk, WithoutACourseServerTheShippedLecturesStillOpen)
{
    cbtest::RefusingPort closed;
    HttpManager::getInstance()->setBaseUrl("https://127.0.0.1:" + std::to_string(closed.port()));
    loginAndWatchTheMovie();
    closeTheUnreachableServersBox();
    EXPECT_EQ(manager->requestIndex, 0);

    // Back from lecture choice, grade choice asks again and says so again.
    settle();
    stage.tapNode(seekWidgetByName(screen<GradeScene>()->rootNode, "GradeBtn1"));
    ASSERT_TRUE(waitFor<LectureDemoScene>(30));
    pressButton("ReturnBtn");
    ASSERT_TRUE(waitFor<GradeScene>(30));
    closeTheUnreachableServersBox();

    chooseLecture(1);
    signEveryoneIn();
    groupAndStart();
    stepThroughTheExercisePages(shippedStem(1, 0));
}

TEST_F(RoadWalk, ADownloadedLectureOpensInPlaceOfTheShippedOne)
{
    // 1101 as a download leaves it: its package unpacked into NetRes by the
    // program's own unpacker, its row in the local database, a first stem of its own.
    ValueMap lecture = FileUtils::getInstance()->getValueMapFromFile(kRes + "Demo/1101.plist");
    ValueMap& sections = lecture["Subject"].asValueMap();
    ValueVector& topics = sections["1"].asValueVector();
    ASSERT_FALSE(topics.empty());
    topics[0].asValueMap()["Stem"] = Value("Downloaded: count the shapes");
    const std::string lessonFile = folder.writePlist("package/1101.plist", lecture);
    std::ifstream in(lessonFile, std::ios::binary);
    cbtest::ZipBuilder zip;
    zip.deflated("1101.plist", std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    LocalStorage* storage = LocalStorage::getInstance();
    storage->zipQueue.push_back(zip.write(netRes + "1101.zip"));
    storage->unzipFront();
    ASSERT_TRUE(fs::is_regular_file(netRes + "1101.plist"));
    CourseRecord record;
    record.courseId = 1101;
    record.gradeId = 1;
    record.lectureId = 101;
    record.hash = "downloaded";
    record.name = "Showcase";
    record.version = "1.0";
    storage->insertCourseData(record);
    ASSERT_TRUE(CommonTools::isLessonDownloaded("1101"));

    std::string damaged;
    for (int i = 0; i < 300; ++i) damaged.push_back(static_cast<char>((i * 151 + 17) % 256));
    struct Case {
        const char* what;
        std::string netResLesson;  // "" leaves it as unpacked; "-" removes it
        std::string firstStem;
    };
    const Case cases[] = {
        {"the download", "", "Downloaded: count the shapes"},
        {"a damaged download", damaged, "<empty>"},
        {"no download", "-", shippedStem(1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.netResLesson == "-") {
            fs::remove(netRes + "1101.plist");
        } else if (!c.netResLesson.empty()) {
            std::ofstream(netRes + "1101.plist", std::ios::binary | std::ios::trunc) << c.netResLesson;
        }
        fromLectureChoiceToTheHub();
        ASSERT_NE(hub(), nullptr);
        if (c.firstStem == "<empty>") {
            // The exercise tab shows its frame, empty.
            openTab(3);
            ASSERT_NE(frame(), nullptr);
            EXPECT_EQ(frame()->getPage(), nullptr);
            EXPECT_EQ(stemShown(), "");
        } else {
            stepThroughTheExercisePages(c.firstStem);
        }
        Director::getInstance()->reset();
        CommonTools::getInstance()->students.clear();
    }
}

TEST_F(RoadWalk, TheHubsRollCallAndGroupingReturnToTheSameHub)
{
    fromLectureChoiceToTheHub();
    MainScene* first = hub();
    ASSERT_NE(first, nullptr);
    openTab(3);
    press(FuncBtn::Right);
    TopicLayer* page = frame();
    const std::string stem = stemShown();

    // The roll call over the lesson: one pupil signed out, then Confirm: grouping
    // takes the roll call's place over the hub.
    stage.tapNode(seekWidgetByName(first, "SignBtn"));
    ASSERT_TRUE(waitFor<SignScene>(5));
    EXPECT_EQ(stage.stackDepth(), 2u);
    settle();
    const std::string leaving = CommonTools::getInstance()->students[0].name;
    stage.tapNode(rollCallIcon("SignIcon", 1));
    stage.advance(0.2f);
    stage.tapNode(rollCallIcon("SignIcon", 1));
    stage.step();
    EXPECT_EQ(signedIn(), 23);
    pressButton("ConfirmBtn");
    ASSERT_TRUE(waitFor<GroupScene>(600));
    EXPECT_EQ(stage.stackDepth(), 2u);
    EXPECT_EQ(stage.stackEntry(0), first);
    EXPECT_EQ(CommonTools::getInstance()->sceneEntryMode, SceneEntryMode::Pushed);
    for (const StudentRecord& s : CommonTools::getInstance()->students) {
        if (s.name == leaving) {
            EXPECT_FALSE(s.signedIn);
            EXPECT_EQ(s.group, 0) << "a pupil signed out is in no group";
        }
    }
    pressButton("ConfirmBtn");
    ASSERT_TRUE(stage.runUntil([&] { return stage.runningScene() == first; }, 30));
    // Entered again, the hub loads its break animations behind the loading screen.
    settle();

    // The same hub as it was, the mode back to Sequence and the music stopped.
    EXPECT_EQ(stage.stackDepth(), 1u);
    EXPECT_EQ(frame(), page);
    EXPECT_EQ(stemShown(), stem);
    EXPECT_EQ(highlightedTab(), 3);
    EXPECT_EQ(SubManage::getInstance()->topicIndex, 1);
    EXPECT_EQ(CommonTools::getInstance()->sceneEntryMode, SceneEntryMode::Sequence);
    EXPECT_EQ(AudioManager::getInstance()->musicId, experimental::AudioEngine::INVALID_AUDIO_ID);

    // The hub's own Return: grouping on the road, whose Confirm gives a new hub.
    pressButton("ReturnBtn");
    ASSERT_TRUE(waitFor<GroupScene>(30));
    EXPECT_EQ(stage.stackDepth(), 1u);
    pressButton("ConfirmBtn");
    ASSERT_TRUE(waitFor<MainScene>(30));
    settle();
    EXPECT_NE(hub(), nullptr);
    EXPECT_EQ(highlightedTab(), 1);
    EXPECT_EQ(nav()->getParent(), hub());
}

TEST_F(RoadWalk, TheDrawerTakesABreakOpensReadingAndEndsTheProgram)
{
    fromLectureChoiceToTheHub();
    ASSERT_NE(hub(), nullptr);
    openTab(3);
    const std::string stem = stemShown();
    Node* panel = seekWidgetByName(drawer()->rootNode, "SetBgImg");
    const Vec2 closed = panel->getPosition();

    // Open and closed again.
    tapDrawer("SetBtn");
    EXPECT_TRUE(drawer()->drawerOpen);
    EXPECT_EQ(panel->getPosition(), Vec2(1130, 380));
    shoot("road-drawer.png");
    tapDrawer("SetBtn");
    EXPECT_FALSE(drawer()->drawerOpen);
    EXPECT_EQ(panel->getPosition(), closed);

    // The break, its start, and back to the hub as it was.
    tapDrawer("SetBtn");
    tapDrawer("SetBtn2");
    EXPECT_FALSE(drawer()->drawerOpen);
    Node* breakPanel = stage.find("PopupPanel1");
    ASSERT_NE(breakPanel, nullptr);
    EXPECT_TRUE(cbtest::isShown(breakPanel));
    shoot("road-break.png");
    stage.tapNode(breakPanel);
    ASSERT_TRUE(cbtest::isShown(stage.find("PopupPanel2")));
    ASSERT_TRUE(stage.runUntil([&] { return stage.find("PopupPanel2") == nullptr; }, 600));
    EXPECT_EQ(stemShown(), stem);
    EXPECT_EQ(highlightedTab(), 3);
    EXPECT_EQ(buttonsShown(), "0&1&2&5");

    // Reading: tab 8 chosen, no section in place of the page.
    tapDrawer("SetBtn");
    tapDrawer("SetBtn3");
    EXPECT_EQ(highlightedTab(), 8);
    EXPECT_EQ(nav()->getCurrentLayer(), nullptr);
    EXPECT_FALSE(drawer()->drawerOpen);

    // The end of the program, without a question.
    cbtest::ExitRecorder exits;
    tapDrawer("SetBtn");
    tapDrawer("SetBtn1");
    EXPECT_EQ(exits.codes(), std::vector<int>{0});
    EXPECT_TRUE(boxTexts().empty());
}
