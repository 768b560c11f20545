// The section bar over a small "NavLayer.csb": tab selection, the section layers
// it creates, and the strip's sub-panels and slides, stepped frame by frame.
//
// The strip of the fixture, left to right (x, width):
//   NavPanel1 (0, 300) tabs 1-3 | NavPanel2 (300, 0) "ExBtn" | NavPanel3 (300, 200)
//   tabs 4-5 | NavPanel4 (500, 0) "AdvBtn" | NavPanel5 (500, 300) tabs 6-8
// inside "BgPanel" of width 1000: the strip ends at 800, or at 1020 with
// "NavPanel2" open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommonTools.h"
#include "cocos2d.h"
#include "cocostudio/CocoStudio.h"
#include "editor/LayoutBuilder.h"
#include "lesson/InteractGameLayer.h"
#include "lesson/NavLayer.h"
#include "lesson/SectionLayers.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cocos2d::layout;

namespace {

// Tab n gets tag 10000 + n, while x starts again at 50 in each panel: tab 4, the first of
// NavPanel3, lies at 50 and tab 5 at 150.
NodeBuilder tabs(NodeBuilder strip, int first, int last)
{
    for (int n = first; n <= last; ++n)
        strip.child(button("NavBtn" + std::to_string(n)).tag(10000 + n).pos(50.f + 100.f * (n - first), 50).size(90, 60));
    return strip;
}

// The buttons lie at x 40, 110 and 180 from the start. Their panel has width 0 and clips, so they
// stay out of sight until the bar widens it.
NodeBuilder pageButtons(NodeBuilder strip, const std::string& prefix, int count)
{
    for (int i = 1; i <= count; ++i)
        strip.child(button(prefix + std::to_string(i)).tag(1000 + i).pos(40.f + 70.f * (i - 1), 50).size(60, 60));
    return strip;
}

// SetUp() builds the bar from a layout file it writes itself. Tests then choose tabs, step the
// stage until settle() finds the strip still, and compare panel places and widths with exact
// numbers.
class NavLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // CSLoader keeps registered layouts for the whole process, so one left by another test
        // could stand in for the file written below.
        for (const char* file : {"NavLayer.csb", "SubjectLayer.csb", "BaseLayer.csb", "LoadingLayer.csb"})
            CSLoader::unregisterLayout(file);
        folder.setSearchPaths({"csb/"});
        NodeBuilder root = node("NavLayer").size(1280, 100);
        root.child(panel("BgPanel", 1000, 100))
            .child(tabs(panel("NavPanel1", 300, 100), 1, 3))
            .child(pageButtons(panel("NavPanel2", 0, 100).pos(300, 0).clip(true), "ExBtn", 3))
            .child(tabs(panel("NavPanel3", 200, 100).pos(300, 0), 4, 5))
            .child(pageButtons(panel("NavPanel4", 0, 100).pos(500, 0).clip(true), "AdvBtn", 2))
            .child(tabs(panel("NavPanel5", 300, 100).pos(500, 0), 6, 8))
            .child(button("LeftBtn").pos(1100, 50).size(60, 60))
            .child(button("RightBtn").pos(1200, 50).size(60, 60));
        // The file has to be there before NavLayer::create() below loads it.
        ASSERT_TRUE(LayoutBuilder(root).writeFile(folder.path("csb/NavLayer.csb")));

        // No lesson file: the exercise sections open as empty frames.
        SubManage* sm = SubManage::getInstance();
        sm->grade = 9;
        sm->stage = 9;
        sm->lecture = 99;
        sm->section = 0;
        sm->topicIndex = 0;

        // A scene has to be running first, because the bar is added to it and the section layers
        // become its children too.
        stage.run(Scene::create());
        nav = NavLayer::create();
        ASSERT_NE(nav, nullptr);
        stage.runningScene()->addChild(nav, 100);
        // The opened sections reach the bar through this shared pointer: the frame installs its
        // "AdvBtn" listeners that way. It does not follow the bar's life, so TearDown() clears it.
        CommonTools::getInstance()->navLayer = nav;
        CommonTools::getInstance()->funcBtnLayer = nullptr;
        stage.step();
    }

    void TearDown() override { CommonTools::getInstance()->navLayer = nullptr; }

    // Null when there is no such panel. width() and x() use the result unchecked, so n has to stay
    // within 1 to 5.
    ui::Widget* panelOf(int n) const
    {
        return dynamic_cast<ui::Widget*>(cbtest::findNode(nav, "NavPanel" + std::to_string(n)));
    }
    float width(int n) const { return panelOf(n)->getContentSize().width; }
    float x(int n) const { return panelOf(n)->getPositionX(); }
    std::vector<float> xs() const
    {
        std::vector<float> all;
        for (int n = 1; n <= 5; ++n) all.push_back(x(n));
        return all;
    }
    Node* arrow(const std::string& name) const { return cbtest::findNode(nav, name); }

    // Steps until the strip is still: no movement, nothing pending.
    void settle()
    {
        // A panel waiting to open counts as pending, so the pause between closing one and opening
        // the next does not pass for the end. A failed ASSERT leaves settle() but not the test
        // that called it.
        ASSERT_TRUE(stage.runUntil([&] {
            return !nav->isBusy() && nav->getOpeningPanel() == 0 && nav->getClosingPanel() == 0 &&
                   stage.timerCount(nav) == 0;
        }));
    }

    void shiftStrip(float dx)
    {
        // The same shift for the five panels keeps the gaps between them.
        for (int n = 1; n <= 5; ++n) panelOf(n)->setPositionX(x(n) + dx);
    }

    cbtest::Stage stage;
    cbtest::ProgramFolder folder;
    cbtest::NullAudio audio;
    NavLayer* nav = nullptr;
};

TEST_F(NavLayerTest, ATabIsHighlightedAloneAndOpensItsSection)
{
    struct Case {
        int tab;
        int section;        // -1: left as it was
        std::string layer;  // the class of the section layer created, "" for none
        bool frame() const { return layer == "frame"; }
    };
    // The game section (tab 4) covers the window and takes every touch, so it
    // comes last: its tab is tapped, and the tap after it reaches nothing.
    const std::vector<Case> cases = {
        {1, 5, "review"}, {2, 7, "flash"},  {3, 1, "frame"}, {5, 2, "frame"},
        {6, 3, "frame"},  {7, 8, "summary"}, {8, 4, ""},     {4, -1, "game"},
    };
    // An unexpected layer gives "another class", which matches no expected name, so the case fails
    // with a readable message.
    const auto classOf = [](Node* layer) -> std::string {
        if (!layer) return "";
        if (dynamic_cast<TopicLayer*>(layer)) return "frame";
        if (dynamic_cast<ReviewLayer*>(layer)) return "review";
        if (dynamic_cast<FlashLayer*>(layer)) return "flash";
        if (dynamic_cast<SummaryLayer*>(layer)) return "summary";
        if (dynamic_cast<InteractGameLayer*>(layer)) return "game";
        return "another class";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        // 42 is a section that no tab sets. If it is still there after the tap, the tab left the
        // section alone, as the case with -1 expects.
        SubManage::getInstance()->section = 42;
        stage.tapNode("NavBtn" + std::to_string(c.tab));
        for (std::size_t i = 0; i < nav->getTabs().size(); ++i)
            EXPECT_EQ(nav->getTabs()[i]->isHighlighted(), static_cast<int>(i) + 1 == c.tab);
        EXPECT_EQ(SubManage::getInstance()->section, c.section < 0 ? 42 : c.section);

        Node* layer = nav->getCurrentLayer();
        EXPECT_EQ(classOf(layer), c.layer);
        const bool game = c.tab == static_cast<int>(NavLayerTag::InteractGame);
        // Tab 8 sets its section but creates no layer, so there is no parent or z-order to check.
        if (layer) {
            EXPECT_EQ(layer->getParent(), stage.runningScene());
            EXPECT_EQ(layer->getLocalZOrder(), game ? NavLayer::kGameZOrder : NavLayer::kSectionZOrder);
        }
        // The section opened before has left the screen.
        std::size_t frames = 0;
        // From tab 5 to tab 6 a frame follows a frame: a count of 1 and not 2 shows that the old
        // one was removed.
        for (Node* child : stage.runningScene()->getChildren()) frames += dynamic_cast<TopicLayer*>(child) != nullptr;
        EXPECT_EQ(frames, c.frame() ? 1u : 0u);
        // The strip has to be still before the next tab, since a tab chosen while it moves gets no
        // panel change.
        settle();
    }
    // Even without its layouts the game section swallows the tap on a tab.
    const TouchDispatchReport tap = stage.tap(cbtest::worldBox(cbtest::findNode(nav, "NavBtn5")).origin + Vec2(5, 5));
    EXPECT_NE(tap.claimer, nullptr);
    EXPECT_TRUE(nav->getTabs()[3]->isHighlighted());
    EXPECT_FALSE(nav->getTabs()[4]->isHighlighted());
    EXPECT_NE(dynamic_cast<InteractGameLayer*>(nav->getCurrentLayer()), nullptr);
}

TEST_F(NavLayerTest, ANumberThatIsNoTabRemovesTheSectionAndCreatesNone)
{
    // 0 and 9 lie just outside the tabs 1 to 8.
    for (int n : {0, 9}) {
        SCOPED_TRACE(n);
        // A section is opened first, so that there is a layer for the invalid number to remove.
        nav->select(6);
        ASSERT_NE(nav->getCurrentLayer(), nullptr);
        SubManage::getInstance()->section = 42;
        nav->select(n);
        EXPECT_EQ(nav->getCurrentLayer(), nullptr);
        EXPECT_EQ(SubManage::getInstance()->section, 42);
        for (ui::Widget* tab : nav->getTabs()) EXPECT_FALSE(tab->isHighlighted());
        for (Node* child : stage.runningScene()->getChildren()) EXPECT_EQ(dynamic_cast<TopicLayer*>(child), nullptr);
        settle();
    }
}

TEST_F(NavLayerTest, TheFirstSelectionOfTheReviewMovesNothingAndHidesTheArrows)
{
    nav->select(1);
    EXPECT_FALSE(nav->isBusy());
    EXPECT_FALSE(arrow("LeftBtn")->isVisible());
    EXPECT_FALSE(arrow("RightBtn")->isVisible());
    stage.advance(0.3f);
    EXPECT_EQ(xs(), (std::vector<float>{0, 300, 300, 500, 500}));
}

TEST_F(NavLayerTest, TheAdvancedTabClosesTheOpenExercisePanelFirst)
{
    nav->select(3);
    EXPECT_TRUE(nav->isBusy());
    settle();
    // The width grows by a ninth of the full width per step and ends at the first value that
    // reaches it, so it may overshoot by less than one step.
    const float step = NavLayer::kPanel2Width / 9.f;
    EXPECT_GE(width(2), NavLayer::kPanel2Width);
    EXPECT_LT(width(2), NavLayer::kPanel2Width + step);
    // The panels after NavPanel2 moved right by its full width of 220: 300 to 520 and 500 to 720.
    // Their places are exact even where the width overshoots.
    EXPECT_EQ(xs(), (std::vector<float>{0, 300, 520, 720, 720}));
    EXPECT_FALSE(arrow("LeftBtn")->isVisible());
    EXPECT_TRUE(arrow("RightBtn")->isVisible());  // the strip ends at 1020

    nav->select(5);
    // Both numbers are set at once, but NavPanel4 waits until NavPanel2 has closed.
    EXPECT_EQ(nav->getClosingPanel(), 2);
    EXPECT_EQ(nav->getOpeningPanel(), 4);
    const unsigned int start = stage.ticks();
    ASSERT_TRUE(stage.runUntil([&] { return width(2) <= 0.f; }));
    const unsigned int closingTicks = stage.ticks() - start;
    // Nine steps of a ninth make the full width; a tenth is allowed because float rounding can
    // leave a tiny rest.
    EXPECT_GE(closingTicks, 9u);
    EXPECT_LE(closingTicks, 10u);
    EXPECT_FLOAT_EQ(x(3), 300.f);  // the panels after it closed the gap
    EXPECT_FLOAT_EQ(x(5), 500.f);

    settle();
    EXPECT_FLOAT_EQ(width(2), 0.f);
    EXPECT_GE(width(4), NavLayer::kPanel4Width);
    EXPECT_LT(width(4), NavLayer::kPanel4Width + NavLayer::kPanel4Width / 9.f);
    // NavPanel5 moved from 500 to 730, the full width of NavPanel4, and the panels before it
    // stayed.
    EXPECT_EQ(xs(), (std::vector<float>{0, 300, 300, 500, 730}));
    EXPECT_EQ(SubManage::getInstance()->section, static_cast<int>(LessonSection::Advanced));
}

TEST_F(NavLayerTest, AClosingInsideTheBarMovesThePanelsUpToItAndLeavesBothArrowsHidden)
{
    nav->select(3);
    settle();
    shiftStrip(-300.f);  // the strip now ends at 720, inside the bar
    // Both arrows are shown by hand, so that finding them hidden later is the work of the closing.
    arrow("LeftBtn")->setVisible(true);
    arrow("RightBtn")->setVisible(true);

    nav->select(1);
    EXPECT_EQ(nav->getClosingPanel(), 2);
    settle();
    EXPECT_FLOAT_EQ(width(2), 0.f);
    // After the shift the panels stood at -300, 0, 220, 420, 420. The first two moved right by 220
    // to close the gap and the others stayed.
    EXPECT_EQ(xs(), (std::vector<float>{-80, 220, 220, 420, 420}));
    // NavPanel1 lies left of the bar, but no move of the last panel ended to say so.
    EXPECT_FALSE(arrow("LeftBtn")->isVisible());
    EXPECT_FALSE(arrow("RightBtn")->isVisible());
}

TEST_F(NavLayerTest, TheArrowsSlideTheWholeStripToItsEnd)
{
    shiftStrip(-180.f);
    stage.tapNode("LeftBtn");
    EXPECT_TRUE(nav->isBusy());
    settle();
    // The strip stood 180 left of its start, and one tap brings it the whole way back to 0.
    EXPECT_EQ(xs(), (std::vector<float>{0, 300, 300, 500, 500}));
    EXPECT_FALSE(arrow("LeftBtn")->isVisible());
    EXPECT_FALSE(arrow("RightBtn")->isVisible());

    // A narrower bar: the strip now reaches 200 beyond it.
    cbtest::findNode(nav, "BgPanel")->setContentSize(Size(600, 100));
    nav->slidePanels(-1);
    settle();
    // The strip is 800 long and the bar 600, so the slide ends at -200, where the last panel meets
    // the bar's right edge. That leaves something hidden on the left alone, which the arrows show.
    EXPECT_EQ(xs(), (std::vector<float>{-200, 100, 100, 300, 300}));
    EXPECT_TRUE(arrow("LeftBtn")->isVisible());
    EXPECT_FALSE(arrow("RightBtn")->isVisible());
}

TEST_F(NavLayerTest, TheExerciseTabTwiceKeepsItsPanelAndAFlashThenClosesIt)
{
    nav->select(3);
    settle();
    Node* first = nav->getCurrentLayer();
    // Holding the old layer keeps its memory in use. Without that the new layer could get the same
    // address and the comparison below would fail for no reason.
    RefGuard keepFirst(first);
    nav->select(3);
    EXPECT_FALSE(nav->isBusy());
    EXPECT_EQ(nav->getOpeningPanel(), 0);
    EXPECT_NE(nav->getCurrentLayer(), first);  // the section is built anew
    EXPECT_GE(width(2), NavLayer::kPanel2Width);

    nav->select(2);
    EXPECT_EQ(nav->getClosingPanel(), 2);
    settle();
    EXPECT_FLOAT_EQ(width(2), 0.f);
    EXPECT_EQ(xs(), (std::vector<float>{0, 300, 300, 500, 500}));
}

TEST_F(NavLayerTest, ATabChosenWhileTheStripMovesGetsItsSectionButNoPanelChange)
{
    nav->select(3);
    // One step leaves the opening of NavPanel2 under way, so the next two selections meet a moving
    // strip.
    stage.step();
    nav->select(1);
    EXPECT_EQ(SubManage::getInstance()->section, static_cast<int>(LessonSection::Review));
    EXPECT_NE(dynamic_cast<ReviewLayer*>(nav->getCurrentLayer()), nullptr);
    nav->select(5);
    EXPECT_EQ(SubManage::getInstance()->section, static_cast<int>(LessonSection::Advanced));
    EXPECT_NE(nav->getCurrentLayer(), nullptr);
    settle();
    EXPECT_GE(width(2), NavLayer::kPanel2Width);  // still opened, not closed
    EXPECT_FLOAT_EQ(width(4), 0.f);
    // The same places as after tab 3 alone: neither the review nor the advanced tab changed a
    // panel.
    EXPECT_EQ(xs(), (std::vector<float>{0, 300, 520, 720, 720}));
}

TEST_F(NavLayerTest, PageButtonsReplaceTheListUnhighlightedWithTheGivenListener)
{
    nav->select(5);  // the frame installs its own "AdvBtn" listeners
    settle();
    int touched = 0;
    // The buttons are highlighted by hand first, so that the checks below show addSubBtns()
    // clearing it.
    for (const char* name : {"ExBtn1", "AdvBtn1"})
        dynamic_cast<ui::Widget*>(cbtest::findNode(nav, name))->setHighlighted(true);
    nav->addSubBtns("ExBtn", [&](Ref*, ui::Widget::TouchEventType) { ++touched; });
    ASSERT_EQ(nav->getSubBtns().size(), 3u);
    EXPECT_EQ(nav->getSubBtns()[2]->getName(), "ExBtn3");
    EXPECT_FALSE(nav->getSubBtns()[0]->isHighlighted());

    // This listener adds 10 and the one before adds 1, so the sum tells which one ran: 20 is two
    // events here and none from "ExBtn".
    nav->addSubBtns("AdvBtn", [&](Ref*, ui::Widget::TouchEventType) { touched += 10; });
    ASSERT_EQ(nav->getSubBtns().size(), 2u);
    EXPECT_FALSE(nav->getSubBtns()[0]->isHighlighted());
    stage.tapNode("AdvBtn2");
    EXPECT_EQ(touched, 20);  // began and ended

    // A prefix that matches no button still replaces the list, here with an empty one.
    nav->addSubBtns("NoBtn", nullptr);
    EXPECT_TRUE(nav->getSubBtns().empty());
}

} // namespace
