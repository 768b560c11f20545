// The movie panel and the review, flash and summary sections over small fixtures
// of their own: a lecture whose "Movie" names previews of distinct sizes, and a
// movie panel layout of the fixture's, hosted with the shipped section bar and
// function-button bar as the lesson screen hosts them. Every button is pressed
// through the real touch dispatcher; the video scene plays against the libvlc
// test double.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "FakeVlc.h"
#include "app/CommonTools.h"
#include "app/SFAnimation.h"
#include "classroom/PopupLayer.h"
#include "cocos2d.h"
#include "editor/CSLoader.h"
#include "editor/LayoutBuilder.h"
#include "lesson/FuncBtnLayer.h"
#include "lesson/NavLayer.h"
#include "lesson/SectionLayers.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"
#include "LessonHost.h"
#include "support/Images.h"
#include "support/Probes.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"
#include "video/VideoLayer.h"
#include "video/VideoScene.h"
#include "video/VlcTesting.h"

using namespace cocos2d;
using namespace cocos2d::layout;

namespace {

const std::string kRes = CLASSBRIDGE_SOURCE_DIR "/res/";

// The fixture's previews, one per movie section, each of its own size.
struct Preview {
    int section;
    const char* name;
    int width;
    int height;
};
const Preview kPreviews[] = {{5, "m5", 64, 36}, {7, "m7", 48, 30}, {8, "m8", 30, 20}};

// Where the fixture's panel puts its preview, at the size the layout gives it.
const Vec2 kPreviewAt(640, 380);
const Size kLayoutPreviewSize(200, 120);

// Lets the section bar build the sections as it does, but nothing for tab `silent`,
// for the lifetime of the object.
class SilentTab {
public:
    explicit SilentTab(int silent)
    {
        NavLayer::setSectionFactoryForTests(
            [silent](int n) -> Node* { return n == silent ? nullptr : NavLayer::createSectionLayer(n); });
    }
    ~SilentTab() { NavLayer::setSectionFactoryForTests(nullptr); }
    SilentTab(const SilentTab&) = delete;
    SilentTab& operator=(const SilentTab&) = delete;
};

// Restores the content scale factor of a test run when it ends.
class ScaleFactor {
public:
    explicit ScaleFactor(float factor) { Director::getInstance()->setContentScaleFactor(factor); }
    ~ScaleFactor() { Director::getInstance()->setContentScaleFactor(1.f); }
    ScaleFactor(const ScaleFactor&) = delete;
    ScaleFactor& operator=(const ScaleFactor&) = delete;
};

// The fixture lecture 2304: the movies m5, m7 and m8 (previews and files), and
// sections 1 and 3 of two plain pages each ("E1", "E2"; "P1", "P2").
class MovieHost : public lessontest::LessonHostTest {
protected:
    void SetUp() override
    {
        for (const char* file : {"csb/BaseLayer.csb", "csb/NavLayer.csb", "csb/SubjectLayer.csb", "csb/Topic11.csb",
                                 "csb/PopupLayer.csb", "csb/Tips.csb", "Plist/Strings.plist"}) {
            if (!FileUtils::getInstance()->isFileExist(kRes + file)) GTEST_SKIP() << "no shipped " << file;
        }
        CSLoader::unregisterLayout("MovieLayer.csb");
        folder.setSearchPaths({kRes + "Plist/", kRes + "csb/", kRes, kRes + "sound/", kRes + "anim/"});
        videotest::startVlc();
        writeMovieLayout();
        for (const Preview& p : kPreviews) {
            cbtest::writePNG(folder, std::string(p.name) + ".png", p.width, p.height);
            folder.write("movie/" + std::string(p.name) + ".mp4", "not really a movie");
        }
        ValueMap movies;
        for (const Preview& p : kPreviews) movies[std::to_string(p.section)] = Value(p.name);
        writeLecture(Value(movies));
        resetLesson(2, 3, 4);
        hostBars();
    }
    void TearDown() override
    {
        // Every player the walk started has been released by now.
        VlcHost::drain();
        EXPECT_EQ(fakevlc::livePlayers(), 0);
        LessonHostTest::TearDown();
    }

    void writeMovieLayout()
    {
        ASSERT_TRUE(LayoutBuilder(node("MovieLayer")
                                      .child(imageView("PerImg").pos(kPreviewAt.x, kPreviewAt.y)
                                                 .size(kLayoutPreviewSize.width, kLayoutPreviewSize.height))
                                      .child(button("PlayBtn").pos(kPreviewAt.x, kPreviewAt.y).size(100, 100))
                                      .child(button("FinishBtn").pos(1100, 150).size(160, 60).visible(false)))
                        .writeFile(folder.path("MovieLayer.csb")));
    }

    // The lecture with the given "Movie" entry (none for the null value).
    void writeLecture(const Value& movies)
    {
        auto page = [](const char* stem) {
            ValueMap t;
            t["LayoutModel"] = Value(11);
            t["Stem"] = Value(stem);
            t["FuncBtns"] = Value("0&1");
            return Value(t);
        };
        ValueMap subject;
        subject["1"] = Value(ValueVector{page("E1"), page("E2")});
        subject["3"] = Value(ValueVector{page("P1"), page("P2")});
        ValueMap lesson;
        lesson["Subject"] = Value(subject);
        if (!movies.isNull()) lesson["Movie"] = movies;
        folder.writePlist("2304.plist", lesson);
    }

    // A movie panel for the section, in a section node of the running scene (which
    // stands for the lesson screen).
    VideoLayer* openPanel(int section)
    {
        SubManage::getInstance()->section = section;
        Node* host = Node::create();
        stage.runningScene()->addChild(host, NavLayer::kSectionZOrder);
        VideoLayer* panel = VideoLayer::create();
        if (panel) host->addChild(panel);
        stage.step();
        return panel;
    }
    static ui::ImageView* previewOf(Node* panel)
    {
        return dynamic_cast<ui::ImageView*>(cbtest::findNode(panel, "PerImg"));
    }
    // The movie panel of the open section layer.
    VideoLayer* sectionPanel() const
    {
        Node* layer = nav->getCurrentLayer();
        if (!layer) return nullptr;
        for (Node* child : layer->getChildren()) {
            if (auto* panel = dynamic_cast<VideoLayer*>(child)) return panel;
        }
        return nullptr;
    }
    // The text of the message box on the running scene, "<no box>" without one.
    std::string tipShown() const
    {
        auto* content = dynamic_cast<ui::Text*>(stage.find("Content"));
        return content ? content->getString() : "<no box>";
    }
    void closeTip()
    {
        stage.tapNode("Button1");
        stage.step();
    }

    VideoScene* videoScene() const { return dynamic_cast<VideoScene*>(stage.find("VideoScene")); }
    // Past the video scene's start delay: the sprite has its player.
    void pastStartDelay()
    {
        stage.advance(0.55f);
        videotest::settle(stage);
    }
};

class MovieSection : public MovieHost {};
class SectionLayers : public MovieHost {};

} // namespace

// ---- the movie panel ---------------------------------------------------------------

TEST_F(MovieSection, EachSectionShowsItsPreviewAtItsPixelSizeAndOnlyTheSummaryItsFinishButton)
{
    for (float factor : {1.f, 1.6f}) {
        ScaleFactor scale(factor);
        for (const Preview& p : kPreviews) {
            SCOPED_TRACE("section " + std::to_string(p.section) + " at " + std::to_string(factor));
            VideoLayer* panel = openPanel(p.section);
            ASSERT_NE(panel, nullptr);
            ui::ImageView* preview = previewOf(panel);
            ASSERT_NE(preview, nullptr);
            EXPECT_TRUE(preview->hasTexture());
            EXPECT_EQ(preview->getTextureFile(), std::string(p.name) + ".png");
            EXPECT_TRUE(preview->getContentSize().equals(Size(static_cast<float>(p.width), static_cast<float>(p.height))))
                << preview->getContentSize().width << " x " << preview->getContentSize().height;
            EXPECT_EQ(preview->getPosition(), kPreviewAt);

            // Shown and wired in the summary only: a tap on it (shown for the
            // others too) opens the pop-up there alone.
            Node* finish = cbtest::findNode(panel, "FinishBtn");
            ASSERT_NE(finish, nullptr);
            EXPECT_EQ(finish->isVisible(), p.section == 8);
            finish->setVisible(true);
            stage.tapNode(finish);
            stage.step();
            EXPECT_EQ(popup() != nullptr, p.section == 8);
            if (PopupLayer* shown = popup()) shown->removeFromParent();
            panel->getParent()->removeFromParent();
        }
    }
}

TEST_F(MovieSection, PlayPushesTheVideoSceneWithTheSectionsMovieWhichPopsBackWhenItEnds)
{
    const struct {
        const char* name;
        int section;
        Value movie;  // the lecture's entry for the section
        const char* path;
        int endEvent;
    } cases[] = {
        {"review", 5, Value("m5"), "movie/m5.mp4", VideoSprite::EndReachedEvent},
        {"flash", 7, Value("m7"), "movie/m7.mp4", VideoSprite::EndReachedEvent},
        {"summary", 8, Value("m8"), "movie/m8.mp4", VideoSprite::EndReachedEvent},
        // A number reads as its text; a file that does not play ends like an end.
        {"a number", 5, Value(42), "movie/42.mp4", VideoSprite::EncounteredErrorEvent},
    };
    folder.write("movie/42.mp4", "not a movie at all");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ValueMap movies;
        movies[std::to_string(c.section)] = c.movie;
        writeLecture(Value(movies));
        VideoLayer* panel = openPanel(c.section);
        ASSERT_NE(panel, nullptr);
        Scene* screen = stage.runningScene();
        const std::size_t played = fakevlc::record().paths.size();

        stage.tapNode(cbtest::findNode(panel, "PlayBtn"));
        stage.step();
        ASSERT_EQ(stage.stackDepth(), 2u);
        VideoScene* scene = videoScene();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->getVideos(), (std::map<int, std::string>{{1, c.path}}));
        EXPECT_EQ(scene->getEndAction(), 1);
        EXPECT_EQ(scene->getNextProcedure(), "");

        pastStartDelay();
        ASSERT_EQ(fakevlc::record().paths.size(), played + 1);
        EXPECT_EQ(fakevlc::record().paths.back(), folder.path(c.path));
        ASSERT_EQ(fakevlc::deliverFrames(1), 1);
        stage.step();
        ASSERT_TRUE(fakevlc::fireEvent(c.endEvent));
        videotest::settle(stage);
        stage.step();
        EXPECT_EQ(stage.stackDepth(), 1u);
        EXPECT_EQ(stage.runningScene(), screen);
        EXPECT_TRUE(panel->isRunning());
        panel->getParent()->removeFromParent();
    }
}

TEST_F(MovieSection, WithoutItsMovieThePreviewIsEmptyAndPlayAnswersNoFileExist)
{
    const std::string noFile = CommonTools::getPlistString("Strings.plist", "NoFileExist");
    ASSERT_FALSE(noFile.empty());
    cbtest::writePNG(folder, "nomovie.png", 20, 10);
    cbtest::writeCorruptImage(folder, "broken.png");
    auto movies = [](std::map<std::string, Value> entries) {
        ValueMap map;
        for (auto& [key, value] : entries) map[key] = value;
        return Value(map);
    };
    const struct {
        const char* name;
        Value movie;        // the lecture's "Movie"; null for none
        bool lessonFile;    // false: the lecture has no lesson file at all
        bool previewShown;  // the preview exists though the movie does not
    } cases[] = {
        {"no lesson file", Value(), false, false},
        {"no Movie", Value(), true, false},
        {"no entry for the section", movies({{"7", Value("m7")}, {"8", Value("m8")}}), true, false},
        {"a Movie that is a list", Value(ValueVector{Value("m5")}), true, false},
        {"an entry that is a dictionary", movies({{"5", movies({{"name", Value("m5")}})}}), true, false},
        {"an empty entry", movies({{"5", Value("")}}), true, false},
        {"a name without files", movies({{"5", Value("gone")}}), true, false},
        {"a preview without its movie", movies({{"5", Value("nomovie")}}), true, true},
        {"an unreadable preview", movies({{"5", Value("broken")}}), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.lessonFile) {
            writeLecture(c.movie);
        } else {
            folder.remove("2304.plist");
        }
        VideoLayer* panel = openPanel(5);
        ASSERT_NE(panel, nullptr);
        ui::ImageView* preview = previewOf(panel);
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->hasTexture(), c.previewShown);
        if (!c.previewShown) {
            EXPECT_TRUE(preview->getContentSize().equals(kLayoutPreviewSize));
        }

        stage.tapNode(cbtest::findNode(panel, "PlayBtn"));
        stage.step();
        EXPECT_EQ(stage.stackDepth(), 1u);
        EXPECT_EQ(videoScene(), nullptr);
        EXPECT_EQ(tipShown(), noFile);
        // The box has no callbacks: closing it changes nothing else.
        closeTip();
        EXPECT_EQ(tipShown(), "<no box>");
        EXPECT_EQ(stage.stackDepth(), 1u);
        panel->getParent()->removeFromParent();
    }
}

TEST_F(MovieSection, PlayAndFinishActWhenTheTouchEndsAndPlayNoClickSound)
{
    VideoLayer* panel = openPanel(8);
    ASSERT_NE(panel, nullptr);
    Node* play = cbtest::findNode(panel, "PlayBtn");
    Node* finish = cbtest::findNode(panel, "FinishBtn");
    ASSERT_TRUE(play && finish);
    for (auto type : {ui::Widget::TouchEventType::BEGAN, ui::Widget::TouchEventType::MOVED,
                      ui::Widget::TouchEventType::CANCELED}) {
        panel->onPlayBtn(play, type);
        panel->onFinishBtn(finish, type);
        stage.step();
        EXPECT_EQ(stage.stackDepth(), 1u);
        EXPECT_EQ(popup(), nullptr);
        EXPECT_EQ(tipShown(), "<no box>");
    }

    audio->clearRecords();
    stage.tapNode(play);
    stage.step();
    ASSERT_EQ(stage.stackDepth(), 2u);
    Director::getInstance()->popScene();
    stage.step();
    ASSERT_EQ(stage.stackDepth(), 1u);
    stage.tapNode(finish);
    stage.step();
    EXPECT_NE(popup(), nullptr);
    EXPECT_TRUE(audio->plays().empty());
}

TEST_F(MovieSection, FinishShowsTheFinishPopupInTheLessonScreenAndEmptiesTheRoster)
{
    CommonTools* tools = CommonTools::getInstance();
    tools->students.assign(3, StudentRecord());
    for (int& score : tools->groupScores) score = 7;
    openTab(7);
    VideoLayer* panel = sectionPanel();
    ASSERT_NE(panel, nullptr);
    Node* finish = cbtest::findNode(panel, "FinishBtn");
    ASSERT_NE(finish, nullptr);
    EXPECT_TRUE(cbtest::isShown(finish));
    stage.tapNode(finish);
    stage.step();

    PopupLayer* shown = popup();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getParent(), nav->getParent());
    EXPECT_EQ(shown->getLocalZOrder(), 104);
    EXPECT_EQ(shown->kind, static_cast<int>(PopupType::ShowFinish));
    EXPECT_FALSE(shown->callback);
    EXPECT_TRUE(cbtest::isShown(cbtest::findNode(shown->rootNode, "PopupPanel3")));
    EXPECT_TRUE(tools->students.empty());
    for (int score : tools->groupScores) EXPECT_EQ(score, 0);
}

TEST_F(MovieSection, WithoutItsLayoutThePanelIsEmptyAndTheSectionsStillWork)
{
    // The bars stand already; from now on the shipped layouts are not found, and
    // the page frame takes its own from the program folder.
    folder.remove("MovieLayer.csb");
    for (const char* file : {"SubjectLayer.csb", "Topic11.csb"})
        std::filesystem::copy_file(kRes + "csb/" + file, folder.path(file));
    folder.setSearchPaths({kRes + "Plist/", kRes, kRes + "sound/", kRes + "anim/"});
    for (int tab : {1, 2, 7}) {
        SCOPED_TRACE(tab);
        openTab(tab);
        VideoLayer* panel = sectionPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getChildrenCount(), 0u);
    }
    EXPECT_EQ(buttonsShown(), "0");
    press(FuncBtn::Left);
    settle();
    EXPECT_EQ(highlightedTab(), 6);
    EXPECT_EQ(stemShown(), "P1");
}

// ---- the sections ------------------------------------------------------------------

TEST_F(SectionLayers, EachSectionShowsItsButtonsAndLeadsLeftAndRightToItsNeighbours)
{
    const struct {
        const char* name;
        int tab;
        const char* shown;
        FuncBtn button;
        int next;
        std::function<void()> check;  // what stands once the next tab is open
    } rows[] = {
        {"review, Right", 1, "1", FuncBtn::Right, 2,
         [&] { EXPECT_NE(dynamic_cast<FlashLayer*>(nav->getCurrentLayer()), nullptr); }},
        {"flash, Left", 2, "0&1", FuncBtn::Left, 1,
         [&] { EXPECT_NE(dynamic_cast<ReviewLayer*>(nav->getCurrentLayer()), nullptr); }},
        {"flash, Right", 2, "0&1", FuncBtn::Right, 3,
         [&] {
             EXPECT_EQ(stemShown(), "E1");
             EXPECT_FLOAT_EQ(panelWidth(2), NavLayer::kPanel2Width);
         }},
        {"summary, Left", 7, "0", FuncBtn::Left, 6,
         [&] {
             EXPECT_EQ(stemShown(), "P1");
             EXPECT_EQ(SubManage::getInstance()->topicIndex, 0);
         }},
    };
    const std::map<int, int> sectionOfTab = {{1, 5}, {2, 7}, {3, 1}, {6, 3}, {7, 8}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        openTab(row.tab);
        EXPECT_EQ(SubManage::getInstance()->section, sectionOfTab.at(row.tab));
        ASSERT_NE(sectionPanel(), nullptr);
        EXPECT_EQ(buttonsShown(), row.shown);
        press(row.button);
        EXPECT_EQ(highlightedTab(), row.next);
        settle();
        EXPECT_EQ(SubManage::getInstance()->section, sectionOfTab.at(row.next));
        row.check();
    }

    // The summary's Right, which it does not show, builds the summary anew.
    openTab(7);
    Node* summary = nav->getCurrentLayer();
    RefGuard keep(summary);
    auto* layer = dynamic_cast<SummaryLayer*>(summary);
    ASSERT_NE(layer, nullptr);
    layer->onFuncBtn(nullptr, ui::Widget::TouchEventType::ENDED, FuncBtn::Right);
    EXPECT_EQ(highlightedTab(), 7);
    EXPECT_NE(dynamic_cast<SummaryLayer*>(nav->getCurrentLayer()), nullptr);
    EXPECT_NE(nav->getCurrentLayer(), summary);
}

TEST_F(SectionLayers, TheOtherButtonsAndTouchesThatDoNotEndDoNothing)
{
    for (int tab : {1, 2, 7}) {
        SCOPED_TRACE(tab);
        openTab(tab);
        auto* section = dynamic_cast<SectionLayer*>(nav->getCurrentLayer());
        ASSERT_NE(section, nullptr);
        const std::string shown = buttonsShown();
        for (FuncBtn button : {FuncBtn::Reset, FuncBtn::Confirm, FuncBtn::Up, FuncBtn::Down})
            section->onFuncBtn(nullptr, ui::Widget::TouchEventType::ENDED, button);
        for (auto type : {ui::Widget::TouchEventType::BEGAN, ui::Widget::TouchEventType::MOVED,
                          ui::Widget::TouchEventType::CANCELED}) {
            section->onFuncBtn(nullptr, type, FuncBtn::Left);
            section->onFuncBtn(nullptr, type, FuncBtn::Right);
        }
        // The review has nothing to its left.
        if (tab == 1) section->onFuncBtn(nullptr, ui::Widget::TouchEventType::ENDED, FuncBtn::Left);
        stage.step();
        EXPECT_EQ(nav->getCurrentLayer(), section);
        EXPECT_EQ(highlightedTab(), tab);
        EXPECT_EQ(buttonsShown(), shown);
    }
}

TEST_F(SectionLayers, ASummaryChosenWhileTheFirstSectionsPanelOpensLeavesItOpenUntilItsLeft)
{
    // Tab 3, and once its loading screen has gone, tab 7 while the panel still opens.
    stage.tapNode(cbtest::findNode(nav, "NavBtn3"));
    Director::getInstance()->getTextureCache()->waitForAsyncLoads();
    ASSERT_TRUE(stage.runUntil([] { return SFAnimation::getInstance()->getLoadingLayer() == nullptr; }, 4));
    ASSERT_TRUE(nav->isBusy());
    stage.tapNode(cbtest::findNode(nav, "NavBtn7"));
    settle();
    EXPECT_NE(dynamic_cast<SummaryLayer*>(nav->getCurrentLayer()), nullptr);
    EXPECT_EQ(SubManage::getInstance()->section, static_cast<int>(LessonSection::Summary));
    EXPECT_FLOAT_EQ(panelWidth(2), NavLayer::kPanel2Width);

    press(FuncBtn::Left);
    settle();
    EXPECT_EQ(highlightedTab(), 6);
    EXPECT_LE(panelWidth(2), 0.f);
    EXPECT_EQ(stemShown(), "P1");
}

// A section selects from inside its own handler: the bar takes it off the screen
// at once, silences its buttons, and frees it with the end of the tick.
TEST_F(SectionLayers, AReplacedSectionIsFreedOnlyAtTheEndOfTheFrame)
{
    const struct {
        const char* name;
        int tab;
        FuncBtn button;
        int next;
    } rows[] = {
        {"review, Right", 1, FuncBtn::Right, 2},
        {"flash, Right", 2, FuncBtn::Right, 3},
        {"summary, Left", 7, FuncBtn::Left, 6},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        openTab(row.tab);
        // The next tab builds nothing, so the buttons keep the replaced section's
        // listeners.
        SilentTab silent(row.next);
        Node* old = nav->getCurrentLayer();
        ASSERT_NE(old, nullptr);
        cbtest::Journal journal;
        old->addChild(cbtest::ProbeNode::create("old", &journal));

        stage.tapNode(funcBar->getButton(row.button));
        EXPECT_EQ(highlightedTab(), row.next);
        EXPECT_EQ(nav->getCurrentLayer(), nullptr);
        EXPECT_EQ(old->getParent(), nullptr);
        EXPECT_TRUE(AutoreleasePool::getInstance()->contains(old));
        EXPECT_EQ(cbtest::indexOf(journal, "old:~"), -1);

        // Within the same tick its buttons reach nothing. (The first exercise
        // section's loading screen, which covers them, is set aside for the taps.)
        const int section = SubManage::getInstance()->section;
        Node* loading = SFAnimation::getInstance()->getLoadingLayer();
        if (loading) loading->setVisible(false);
        funcBar->showBtns("0&1&2&3&4&5");
        for (ui::Widget* button : funcBar->getButtons()) stage.tapNode(button);
        if (loading) loading->setVisible(true);
        EXPECT_EQ(highlightedTab(), row.next);
        EXPECT_EQ(SubManage::getInstance()->section, section);
        EXPECT_EQ(nav->getCurrentLayer(), nullptr);

        stage.step();
        EXPECT_NE(cbtest::indexOf(journal, "old:~"), -1);
        settle();
    }
}
