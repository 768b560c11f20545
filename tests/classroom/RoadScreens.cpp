/*
 * Prepares the content, layouts and starting state on which tests of the grade, lecture and lesson
 * screens run, drives those screens by taps, and reads back what they show. SetUp resets the
 * shared singletons first, then RoadTest sets the search paths and HubTest adds lectures and its
 * own layouts. A test opens a screen, acts on it, and uses settle() or settleHub() to wait out
 * loading and panel motion before reading. Because the lesson position and the bars live in
 * singletons, they are reset both before and after each test. Course requests are answered by
 * hand, newest first.
 */
#include "RoadScreens.h"

#include <algorithm>
#include <filesystem>

#include "app/AudioManager.h"
#include "app/CommonTools.h"
#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "classroom/MainScene.h"
#include "classroom/TabLayer.h"
#include "courses/CourseManager.h"
#include "editor/CSLoader.h"
#include "editor/LayoutBuilder.h"
#include "lesson/NavLayer.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"
#include "ui/CocosGUI.h"

using namespace cocos2d;
using namespace cocos2d::layout;

namespace roadtest {

// The path is joined from adjacent literals, so the macro must itself be a string literal. It ends
// in a slash because callers append names directly.
const std::string& shippedRes()
{
    static const std::string res = CLASSBRIDGE_SOURCE_DIR "/res/";
    return res;
}

// FileUtils tries the paths in order and takes the first hit. The lecture folders therefore go
// last, where they cannot hide a file of the same name in an earlier folder.
std::vector<std::string> shippedSearchPaths(bool withLectures)
{
    const std::string& res = shippedRes();
    std::vector<std::string> paths{res + "Plist/", res + "csb/", res, res + "sound/", res + "anim/"};
    if (withLectures) {
        for (const char* folder : {"NetRes/", "NetRes/movie/", "Demo/", "Demo/movie/"}) paths.push_back(res + folder);
    }
    return paths;
}

void registerGradeLayout(int firstTag, bool secondAnchor)
{
    NodeBuilder root = node("GradeRoot").size(1280, 720);
    root.child(imageView("GradeBackdrop").size(1280, 720).pos(640, 360));
    root.child(button("ReturnBtn").pos(70, 660).size(100, 70));
    root.child(button("ResManageBtn").pos(1210, 660).size(100, 70));
    for (int i = 1; i <= 5; ++i) {
        // Only the first button takes the caller's tag; the others get 20002 to 20005. The centres
        // run from x = 160 to 1120 in steps of 240, which leaves 40 between buttons 200 wide.
        root.child(button("GradeBtn" + std::to_string(i))
                       .tag(i == 1 ? firstTag : 20000 + i)
                       .pos(160.f + 240.f * (i - 1), 360)
                       .size(200, 240));
    }
    root.child(node("AniPos1").pos(200, 110));
    // Leaving this out gives a layout with a single animation anchor.
    if (secondAnchor) root.child(node("AniPos2").pos(1080, 110));
    LayoutBuilder(root).registerAs("GradeScene.csb");
}

void registerLectureLayout(int buttons)
{
    NodeBuilder root = node("LectureRoot").size(1280, 720);
    root.child(button("ReturnBtn").pos(70, 660).size(100, 70));
    for (int i = 0; i < buttons; ++i) {
        // Fills rows of three from the top left. Index 4, "Lecture5", gets column 1 and row 1 and
        // so lands at (640, 330). A tenth entry would be centred at y = -90, off the screen.
        const int column = i % 3, row = i / 3;
        root.child(imageView("Lecture" + std::to_string(i + 1))
                       .size(300, 170)
                       .pos(240.f + 400.f * column, 540.f - 210.f * row)
                       .visible(false)
                       .child(text("LectureTitle", "").pos(150, -15)));
    }
    LayoutBuilder(root).registerAs("LectureDemo.csb");
}

void registerHubLayout()
{
    NodeBuilder root = node("MainRoot").size(1280, 720);
    root.child(imageView("HubBackdrop").size(1280, 720).pos(640, 360));
    root.child(button("ReturnBtn").pos(200, 46).size(88, 80));
    root.child(button("SignBtn").pos(330, 46).size(88, 80));
    root.child(button("ScoreBtn").pos(950, 46).size(88, 80));
    root.child(button("DrawBtn").pos(1070, 46).size(88, 80));
    LayoutBuilder(root).registerAs("MainScene.csb");
}

void registerDrawerLayout()
{
    // Ties the keys to the panel: actionTag and every posKey below must use the same number. Each
    // clip spans 18 frames at 60 per second, or 0.3 seconds, and SetClose starts from the position
    // where SetOpen ends.
    constexpr int kPanelTag = 31;
    LayoutBuilder(node("TabRoot").size(1280, 720)
                      .child(imageView("SetBgImg").actionTag(kPanelTag).size(240, 420)
                                 .pos(kDrawerClosed.x, kDrawerClosed.y)
                                 .child(button("SetBtn1").pos(120, 340).size(180, 90))
                                 .child(button("SetBtn2").pos(120, 210).size(180, 90))
                                 .child(button("SetBtn3").pos(120, 80).size(180, 90)))
                      .child(button("SetBtn").pos(1262, 380).size(36, 120)))
        .fps(60)
        .clip("SetOpen", 0, 18)
        .posKey(kPanelTag, 0, kDrawerClosed.x, kDrawerClosed.y)
        .posKey(kPanelTag, 18, kDrawerOpen.x, kDrawerOpen.y)
        .clip("SetClose", 20, 38)
        .posKey(kPanelTag, 20, kDrawerOpen.x, kDrawerOpen.y)
        .posKey(kPanelTag, 38, kDrawerClosed.x, kDrawerClosed.y)
        .registerAs("TabLayer.csb");
}

// Returned already wrapped as a Value, ready to be put into a list of lectures. Both ids are
// stored as integers.
Value lectureEntry(int stage, int lecture, const std::string& name, const std::string& image)
{
    ValueMap entry;
    entry["StageID"] = Value(stage);
    entry["LectureID"] = Value(lecture);
    entry["Name"] = Value(name);
    entry["ImageName"] = Value(image);
    return Value(entry);
}

// ---- the fixture ------------------------------------------------------------------

namespace {

void resetClassroom()
{
    AudioManager::getInstance()->stopMusic();
    AudioManager::getInstance()->stopEffect();
    CommonTools* tools = CommonTools::getInstance();
    tools->students.clear();
    tools->groupCount = 0;
    tools->groupScores = {};
    tools->sceneEntryMode = SceneEntryMode::Sequence;
    // With both pointers cleared, nav() and funcBar() report no bar instead of one from an earlier
    // test's screen.
    tools->navLayer = nullptr;
    tools->funcBtnLayer = nullptr;
    SubManage* lesson = SubManage::getInstance();
    lesson->grade = 0;
    lesson->stage = 0;
    lesson->lecture = 0;
    lesson->section = 0;
    lesson->topicIndex = 0;
    lesson->rightCount = 0;
    lesson->resultBusy = false;
    lesson->commonBusy = false;
}

} // namespace

void RoadStage::SetUp()
{
    CSLoader::clearRegisteredLayouts();
    resetClassroom();
    CourseManager* courses = CourseManager::getInstance();
    ASSERT_NE(courses, nullptr);
    // A callback left by an earlier test may refer to that test's locals, so both are dropped,
    // along with any queued downloads, before init() runs.
    courses->progressCallback = nullptr;
    courses->finishedCallback = nullptr;
    courses->downloadQueues.clear();
    courses->currentDownloads.clear();
    ASSERT_TRUE(courses->init());
    // Done last, so that the stops made by the reset above are not counted as the test's own.
    audio->clearRecords();
}

void RoadStage::TearDown()
{
    // The screens go before the state they read is reset.
    Director::getInstance()->reset();
    // Frees the nodes that only the pool still holds, again before the reset below.
    AutoreleasePool::getInstance()->clear();
    resetClassroom();
    CSLoader::clearRegisteredLayouts();
}

void RoadTest::SetUp()
{
    RoadStage::SetUp();
    useShippedContent(false);
}

void RoadTest::useShippedContent(bool withLectures)
{
    folder.setSearchPaths(shippedSearchPaths(withLectures));
}

// Search paths can only add files, so hiding a shipped layout takes a copy of the whole csb folder
// without it. The copy then takes the place of the original in the search paths.
void RoadTest::withoutShippedLayouts(const std::vector<std::string>& layouts, bool withLectures)
{
    namespace fs = std::filesystem;
    const std::string copy = folder.makeDir("csb-copy");
    for (const auto& item : fs::directory_iterator(shippedRes() + "csb")) {
        const std::string name = item.path().filename().string();
        if (std::find(layouts.begin(), layouts.end(), name) != layouts.end()) {
            // Removing a file that is not there is no error. This matters on a second call in one
            // test, where an earlier call may have copied a layout that must now be absent.
            fs::remove(copy + name);
        } else {
            fs::copy_file(item.path(), copy + name, fs::copy_options::overwrite_existing);
        }
    }
    std::vector<std::string> paths{copy};
    for (const std::string& path : shippedSearchPaths(withLectures)) {
        // The original csb folder has to be left out: with it in the list, a layout absent from
        // the copy would still be found there.
        if (path != shippedRes() + "csb/") paths.push_back(path);
    }
    folder.setSearchPaths(paths);
}

void RoadStage::settle()
{
    Director::getInstance()->getTextureCache()->waitForAsyncLoads();
    // Each pass waits for loads again, since a frame may start new ones. Loading counts as
    // finished once the loading layer is gone, and one more frame then runs on the finished
    // screen.
    ASSERT_TRUE(stage.runUntil([] {
        Director::getInstance()->getTextureCache()->waitForAsyncLoads();
        return SFAnimation::getInstance()->getLoadingLayer() == nullptr;
    }));
    stage.step();
}

std::vector<std::string> RoadStage::boxTexts() const
{
    std::vector<std::string> texts;
    Scene* running = stage.runningScene();
    if (!running) return texts;
    for (Node* child : running->getChildren()) {
        // Boxes are told from other children by their z-order of 106, the value the message box
        // tests check. Changing it there means changing it here and in tapBoxButton().
        if (child->getLocalZOrder() != 106) continue;
        if (auto* content = dynamic_cast<ui::Text*>(seekWidgetByName(child, "Content")))
            texts.push_back(content->getString());
    }
    return texts;
}

void RoadStage::tapBoxButton(const std::string& button)
{
    Scene* running = stage.runningScene();
    ASSERT_NE(running, nullptr);
    Node* box = nullptr;
    for (Node* child : running->getChildren()) {
        // There is no break, so with several boxes open the last match is tapped: among siblings
        // of equal z-order, the later one lies on top.
        if (child->getLocalZOrder() == 106) box = child;
    }
    ASSERT_NE(box, nullptr) << "no message box";
    stage.tapNode(seekWidgetByName(box, button));
    stage.step();
}

int RoadStage::playsOf(const std::string& path) const
{
    int n = 0;
    // The comparison binds before +=, so each match adds 1.
    for (const auto& call : audio->plays()) n += call.path == path;
    return n;
}

std::vector<std::string> RoadStage::plays() const
{
    std::vector<std::string> paths;
    for (const auto& call : audio->plays()) paths.push_back(call.path);
    return paths;
}

std::vector<std::string> RoadTest::courseRequests() const
{
    std::vector<std::string> bodies;
    for (std::size_t i = 0; i < http.count(); ++i) bodies.push_back(http.request(i).body);
    return bodies;
}

void RoadTest::answerCourses(const std::string& data)
{
    // Without a request, count() - 1 would not be a valid index.
    ASSERT_GT(http.count(), 0u);
    // The data is pasted in as raw JSON, so the caller passes a complete value, quotes or brackets
    // included. The step afterwards lets the program handle the reply.
    ASSERT_TRUE(http.respond(http.count() - 1, 200, "{\"code\":0,\"msg\":\"ok\",\"data\":" + data + "}"));
    stage.step();
}

void RoadTest::failCourses()
{
    ASSERT_GT(http.count(), 0u);
    ASSERT_TRUE(http.fail(http.count() - 1, "Failed to connect to 127.0.0.1 port 1"));
    stage.step();
}

void RoadTest::answerRemainingGrades()
{
    CourseManager* courses = CourseManager::getInstance();
    // Each answer must move requestIndex on by exactly one; starting from 2, three answers bring
    // it to 5. The guard ends the loop after five passes in any case.
    for (int guard = 0; courses->requestIndex < 5 && guard < 5; ++guard) {
        const int before = courses->requestIndex;
        answerCourses();
        ASSERT_EQ(courses->requestIndex, before + 1);
    }
    ASSERT_EQ(courses->requestIndex, 5);
}

// ---- the lesson hub -------------------------------------------------------------

void HubTest::SetUp()
{
    RoadTest::SetUp();
    // Replaces the paths without lectures that RoadTest::SetUp() has just set. The layouts are
    // registered after that call because it clears every registered layout.
    useShippedContent(true);
    registerHubLayout();
    registerDrawerLayout();
}

MainScene* RoadStage::openHub()
{
    SubManage* lesson = SubManage::getInstance();
    // The lesson position goes in before the scene is created, so the hub is built for grade 1,
    // stage 1, lecture 1.
    lesson->grade = 1;
    lesson->stage = 1;
    lesson->lecture = 1;
    MainScene* hub = MainScene::create();
    // An ASSERT would not compile in a function that returns a value, so the null case is reported
    // here and returned by hand.
    EXPECT_NE(hub, nullptr);
    if (!hub) return nullptr;
    stage.run(hub);
    settleHub();
    return hub;
}

NavLayer* RoadStage::nav() const
{
    return CommonTools::getInstance()->navLayer;
}

FuncBtnLayer* RoadStage::funcBar() const
{
    return CommonTools::getInstance()->funcBtnLayer;
}

TabLayer* RoadStage::drawer() const
{
    Scene* running = stage.runningScene();
    if (!running) return nullptr;
    for (Node* child : running->getChildren()) {
        if (auto* found = dynamic_cast<TabLayer*>(child)) return found;
    }
    return nullptr;
}

void RoadStage::openTab(int tab)
{
    ASSERT_NE(nav(), nullptr);
    // Tabs are numbered from 1, as in highlightedTab().
    stage.tapNode(cbtest::findNode(nav(), "NavBtn" + std::to_string(tab)));
    settleHub();
}

void RoadStage::settleHub()
{
    settle();
    NavLayer* bar = nav();
    // A screen without a navigation bar is settled once loading is over.
    if (!bar) return;
    // All three conditions are needed: the bar must be idle, with no panel still opening and none
    // still closing.
    ASSERT_TRUE(stage.runUntil(
        [&] { return !bar->isBusy() && bar->getOpeningPanel() == 0 && bar->getClosingPanel() == 0; }));
    stage.step();
}

// Runs a single frame after the tap; a caller that expects a panel or a load must settle as well.
void RoadStage::press(FuncBtn button)
{
    ASSERT_NE(funcBar(), nullptr);
    stage.tapNode(funcBar()->getButton(button));
    stage.step();
}

TopicLayer* RoadStage::frame() const
{
    // Null when there is no bar, and also when the current layer is not a TopicLayer.
    return nav() ? dynamic_cast<TopicLayer*>(nav()->getCurrentLayer()) : nullptr;
}

std::string RoadStage::stemShown() const
{
    // Without a frame a null root is passed on, and the result is the marker. The same marker
    // comes back when the frame has no such text.
    auto* text = dynamic_cast<ui::Text*>(cbtest::findNode(frame() ? frame()->getRoot() : nullptr, "ContentText"));
    return text ? text->getString() : "<no frame>";
}

std::string RoadStage::buttonsShown() const
{
    std::string shown;
    if (!funcBar()) return shown;
    for (int i = 0; i < 6; ++i) {
        ui::Widget* button = funcBar()->getButton(static_cast<FuncBtn>(i));
        // Joins the indexes of the visible buttons: with 0, 2 and 5 showing, the result is
        // "0&2&5". It is empty when none shows or there is no bar.
        if (button && button->isVisible()) shown += (shown.empty() ? "" : "&") + std::to_string(i);
    }
    return shown;
}

// Gives the first highlighted tab, counted from 1, so that 0 can mean none.
int RoadStage::highlightedTab() const
{
    if (!nav()) return 0;
    for (std::size_t i = 0; i < nav()->getTabs().size(); ++i) {
        if (nav()->getTabs()[i]->isHighlighted()) return static_cast<int>(i) + 1;
    }
    return 0;
}

// Reads the expected text straight from the shipped lecture by its full path, so the result does
// not depend on the test's search paths. The section is looked up by its number as text; i counts
// from 0, and an index outside the list gives the marker.
std::string RoadStage::shippedStem(int section, int i)
{
    const ValueMap lecture = FileUtils::getInstance()->getValueMapFromFile(shippedRes() + "Demo/1101.plist");
    const ValueMap& sections = CommonTools::entryOf(lecture, "Subject").asValueMap();
    const ValueVector& topics = CommonTools::entryOf(sections, std::to_string(section)).asValueVector();
    if (i < 0 || static_cast<std::size_t>(i) >= topics.size()) return "<no topic>";
    return CommonTools::entryOf(topics[static_cast<std::size_t>(i)].asValueMap(), "Stem").asString();
}

} // namespace roadtest
