// The settings drawer inside a real lesson hub, over a small "TabLayer.csb" built
// in code (its panel slides in 0.3 s), the shipped bars, the shipped break pop-up
// and the shipped lecture 1101: the handle, the reading tab, the break and its
// end, the program's end, and the pop-up that removes itself through the drawer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RoadScreens.h"
#include "app/CommonTools.h"
#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "classroom/LoginScene.h"
#include "classroom/MainScene.h"
#include "classroom/PopupLayer.h"
#include "classroom/TabLayer.h"
#include "cocos2d.h"
#include "lesson/FuncBtnLayer.h"
#include "lesson/NavLayer.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"
#include "support/ServiceFakes.h"

using namespace cocos2d;

namespace {

class SettingsDrawer : public roadtest::HubTest {
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        hub = openHub();
        ASSERT_NE(hub, nullptr);
        ASSERT_NE(drawer(), nullptr);
        audio->clearRecords();
    }

    Node* panel() const { return seekWidgetByName(drawer()->rootNode, "SetBgImg"); }
    void tapDrawer(const std::string& button) { stage.tapNode(seekWidgetByName(drawer()->rootNode, button)); }
    // Lets a drawer clip run to its end.
    void slide() { stage.advance(0.4f); }
    void openDrawer()
    {
        tapDrawer("SetBtn");
        slide();
        ASSERT_TRUE(drawer()->drawerOpen);
        ASSERT_EQ(panel()->getPosition(), roadtest::kDrawerOpen);
    }
    // The break pop-ups on the drawer.
    std::vector<PopupLayer*> popups() const
    {
        std::vector<PopupLayer*> found;
        for (Node* child : drawer()->getChildren()) {
            if (auto* popup = dynamic_cast<PopupLayer*>(child)) found.push_back(popup);
        }
        return found;
    }
    Node* popupPart(const std::string& name) const
    {
        const auto shown = popups();
        return shown.empty() ? nullptr : seekWidgetByName(shown.back()->rootNode, name);
    }
    // The hub with a page of the first exercise section open, as the break finds it.
    void expectHubAsBefore(TopicLayer* page, const std::string& stem)
    {
        EXPECT_EQ(stage.runningScene(), hub);
        EXPECT_EQ(nav()->getParent(), hub);
        EXPECT_EQ(funcBar()->getParent(), hub);
        EXPECT_EQ(frame(), page);
        ASSERT_NE(frame(), nullptr);
        EXPECT_NE(frame()->getPage(), nullptr);
        EXPECT_EQ(stemShown(), stem);
        EXPECT_EQ(highlightedTab(), 3);
        EXPECT_EQ(buttonsShown(), "0&1&2&5");
    }

    MainScene* hub = nullptr;
};

} // namespace

TEST_F(SettingsDrawer, TheHandleOpensThenClosesTheDrawer)
{
    EXPECT_FALSE(drawer()->drawerOpen);
    EXPECT_EQ(panel()->getPosition(), roadtest::kDrawerClosed);
    tapDrawer("SetBtn");
    EXPECT_TRUE(drawer()->drawerOpen);
    stage.advance(0.15f);
    EXPECT_LT(panel()->getPositionX(), roadtest::kDrawerClosed.x);
    EXPECT_GT(panel()->getPositionX(), roadtest::kDrawerOpen.x);
    slide();
    EXPECT_EQ(panel()->getPosition(), roadtest::kDrawerOpen);

    tapDrawer("SetBtn");
    EXPECT_FALSE(drawer()->drawerOpen);
    slide();
    EXPECT_EQ(panel()->getPosition(), roadtest::kDrawerClosed);
    EXPECT_TRUE(plays().empty()) << "the drawer plays no sound";
}

TEST_F(SettingsDrawer, ReadingFromTheExerciseTabHighlightsTabEightRemovesThePageAndClosesTheDrawer)
{
    openTab(3);
    TopicLayer* page = frame();
    ASSERT_NE(page, nullptr);
    RefGuard keep(page);
    openDrawer();
    tapDrawer("SetBtn3");
    EXPECT_FALSE(drawer()->drawerOpen);
    EXPECT_EQ(highlightedTab(), 8);
    // The reading section is not built yet: nothing opens in the page's place.
    EXPECT_EQ(nav()->getCurrentLayer(), nullptr);
    EXPECT_EQ(page->getParent(), nullptr);
    EXPECT_EQ(SubManage::getInstance()->section, static_cast<int>(LessonSection::Addition));
    slide();
    EXPECT_EQ(panel()->getPosition(), roadtest::kDrawerClosed);
    EXPECT_TRUE(plays().empty());
}

TEST_F(SettingsDrawer, TheBreakLiesAboveBothBarsAndItsEndLeavesTheHubAsItWas)
{
    openTab(3);
    TopicLayer* page = frame();
    const std::string stem = stemShown();
    openDrawer();
    tapDrawer("SetBtn2");
    ASSERT_EQ(popups().size(), 1u);
    PopupLayer* popup = popups().front();
    EXPECT_EQ(popup->getLocalZOrder(), PopupLayer::kZOrder);
    EXPECT_EQ(popup->kind, static_cast<int>(PopupType::BreakRest));
    EXPECT_FALSE(drawer()->drawerOpen);
    slide();
    EXPECT_EQ(panel()->getPosition(), roadtest::kDrawerClosed);

    // Where a function button and a tab are, the pop-up takes the touch.
    for (Node* under : {static_cast<Node*>(funcBar()->getButton(FuncBtn::Right)),
                        cbtest::findNode(nav(), "NavBtn5")}) {
        const Rect box = cbtest::worldBox(under);
        const auto report = stage.touchDown(Vec2(box.getMidX(), box.getMidY()));
        EXPECT_EQ(report.claimerNodeName, "PopupPanel1");
        // Let go off the screen, so the touch ends as nobody's click.
        stage.touchMove(Vec2(-40.f, -40.f));
        stage.touchUp(Vec2(-40.f, -40.f));
    }
    EXPECT_EQ(popup->kind, static_cast<int>(PopupType::BreakRest));

    // Lock, then unlock, restores the panel as the layout draws it.
    Node* lockPanel = popupPart("LockPanel");
    Node* unlock = popupPart("UnLockBtn");
    ASSERT_NE(lockPanel, nullptr);
    ASSERT_NE(unlock, nullptr);
    const bool lockShown = lockPanel->isVisible(), unlockShown = unlock->isVisible();
    stage.tapNode(popupPart("LockBtn"));
    EXPECT_NE(lockPanel->isVisible(), lockShown);
    stage.tapNode(unlock);
    EXPECT_EQ(lockPanel->isVisible(), lockShown);
    EXPECT_EQ(unlock->isVisible(), unlockShown);

    // A touch leads on to the break start; at its end the pop-up is gone.
    stage.tapNode(popupPart("PopupPanel1"));
    EXPECT_EQ(popup->kind, static_cast<int>(PopupType::BreakStart));
    ASSERT_TRUE(stage.runUntil([&] { return popups().empty(); }, 600));
    expectHubAsBefore(page, stem);
    EXPECT_TRUE(plays().empty());
}

// A1: the pop-up's callback removes the pop-up that is running it, by a plain
// pointer, through the drawer. In every row the pop-up goes once and the hub stays.
TEST_F(SettingsDrawer, TheBreakPopupGoesByTouchOrAtItsEndWithoutHarm)
{
    enum class Ending { TouchBeforeItsEnd, ItsEndThenATouch, TwoTouchesInOneFrame };
    const Ending rows[] = {Ending::TouchBeforeItsEnd, Ending::ItsEndThenATouch, Ending::TwoTouchesInOneFrame};
    openTab(3);
    TopicLayer* page = frame();
    const std::string stem = stemShown();
    for (Ending ending : rows) {
        SCOPED_TRACE(static_cast<int>(ending));
        openDrawer();
        tapDrawer("SetBtn2");
        ASSERT_EQ(popups().size(), 1u);
        PopupLayer* popup = popups().front();
        // Counts the runs of the drawer's own callback, which stays in place.
        int runs = 0;
        const std::function<void()> drawersCallback = popup->callback;
        ASSERT_TRUE(drawersCallback);
        popup->callback = [&runs, drawersCallback] {
            ++runs;
            drawersCallback();
        };
        stage.tapNode(popupPart("PopupPanel1"));
        ASSERT_EQ(popup->kind, static_cast<int>(PopupType::BreakStart));
        Node* startPanel = popupPart("PopupPanel2");
        ASSERT_NE(startPanel, nullptr);
        const Rect box = cbtest::worldBox(startPanel);
        const Vec2 centre(box.getMidX(), box.getMidY());

        switch (ending) {
        case Ending::TouchBeforeItsEnd:
            stage.advance(0.5f);
            stage.tap(centre);
            break;
        case Ending::ItsEndThenATouch:
            ASSERT_TRUE(stage.runUntil([&] { return runs > 0; }, 600));
            stage.tap(centre);
            break;
        case Ending::TwoTouchesInOneFrame:
            stage.tap(centre);
            stage.tap(centre);
            break;
        }
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(popups().empty());
        // Nothing comes back at the animation's end.
        stage.advance(3.5f);
        EXPECT_EQ(runs, 1);
        expectHubAsBefore(page, stem);
    }
}

TEST_F(SettingsDrawer, TheExitButtonEndsTheProgramWithoutAQuestion)
{
    cbtest::ExitRecorder exits;
    openDrawer();
    tapDrawer("SetBtn1");
    EXPECT_EQ(exits.codes(), std::vector<int>{0});
    stage.step();
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_TRUE(plays().empty());
}

TEST_F(SettingsDrawer, ThePopupsReturnButtonGoesToLoginWithTheRosterUnchanged)
{
    CommonTools* tools = CommonTools::getInstance();
    tools->students.assign(4, StudentRecord{});
    tools->students[2].name = "Chloe";
    tools->groupScores = {3, 1, 0, 2};
    openDrawer();
    tapDrawer("SetBtn2");
    Node* toLogin = popupPart("Button2");
    ASSERT_NE(toLogin, nullptr);
    stage.tapNode(toLogin);
    stage.step();
    EXPECT_NE(dynamic_cast<LoginScene*>(stage.runningScene()), nullptr);
    ASSERT_EQ(tools->students.size(), 4u);
    EXPECT_EQ(tools->students[2].name, "Chloe");
    EXPECT_EQ(tools->groupScores, (std::array<int, 4>{3, 1, 0, 2}));
}
