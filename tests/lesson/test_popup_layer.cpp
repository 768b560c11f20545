// The break and finish pop-ups over a small "PopupLayer.csb" and two short frame
// animations ("BreakRest", "BreakStart": 3 frames of 0.1 s).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommonTools.h"
#include "app/SFAnimation.h"
#include "classroom/LoginScene.h"
#include "classroom/PopupLayer.h"
#include "cocos2d.h"
#include "cocostudio/CocoStudio.h"
#include "editor/LayoutBuilder.h"
#include "support/Images.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cocos2d::layout;

namespace {

// Drives PopupLayer through its three kinds, rest, start and finish, with taps and simulated time,
// and checks which panel shows, when the callback runs and who removes the pop-up. The fixture
// writes the layout and the frame animations to a folder and fills the CommonTools singleton with
// a roster and scores, which TearDown empties again. A test adds the pop-up to the running scene,
// calls show, and then either taps a panel or lets the animation run out. Much of it concerns
// lifetime: callbacks that free the pop-up while they run, and a finish callback that the
// animation player keeps after the pop-up has gone.
class PopupLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drops layouts that other tests may have registered in memory under these names, so that
        // the files written below are the ones loaded.
        for (const char* file : {"PopupLayer.csb", "LoginScene.csb", "LoadingLayer.csb", "Panels.csb"})
            CSLoader::unregisterLayout(file);
        // Files are written with the folder prefix but looked up by bare name:
        // "csb/PopupLayer.csb" is found as "PopupLayer.csb".
        folder.setSearchPaths({"csb/", "anim/"});

        // Panel 1 shows "LockPanel" and hides "UnLockBtn"; panel 3 carries the
        // "ShowFinish" timeline, which moves its "Banner" up.
        LayoutBuilder(node("PopupLayer").size(1280, 720)
                          .child(panel("PopupPanel1", 1280, 720).visible(false)
                                     .child(node("PosNode").pos(640, 360))
                                     .child(panel("LockPanel", 200, 100).pos(50, 50))
                                     .child(button("LockBtn").pos(400, 100).size(80, 60))
                                     .child(button("UnLockBtn").pos(500, 100).size(80, 60).visible(false)))
                          .child(panel("PopupPanel2", 1280, 720).visible(false).child(node("PosNode").pos(640, 360)))
                          .child(panel("PopupPanel3", 1280, 720).visible(false)
                                     .child(node("Banner").actionTag(7).pos(640, 100)))
                          .child(button("Button1").pos(1100, 660).size(80, 60))
                          .child(button("Button2").pos(1200, 660).size(80, 60)))
            .clip("ShowFinish", 0, 30)
            .posKey(7, 0, 640, 100)
            .posKey(7, 30, 640, 400)
            .writeFile(folder.path("csb/PopupLayer.csb"));

        ValueMap animations;
        for (const std::string name : {"BreakRest", "BreakStart"}) {
            ValueMap entry;
            entry["Frames"] = Value(3);
            // Matches the image numbering below: the first frame of "BreakRest" is
            // anim/BreakRest/BreakRest1.png and the last is BreakRest3.png. One pass takes 3 * 0.1
            // = 0.3 s, which the waiting times in the tests have to exceed.
            entry["Begin"] = Value(1);
            entry["Delay"] = Value(0.1);
            entry["Loop"] = Value(1);
            animations[name] = Value(entry);
            for (int i = 1; i <= 3; ++i)
                cbtest::writePNG(folder, "anim/" + name + "/" + name + std::to_string(i) + ".png", 8, 8);
        }
        folder.writePlist("anim/Animations.plist", animations);

        CommonTools* tools = CommonTools::getInstance();
        // Three records and four different non-zero scores, so a test can tell a cleared roster
        // from one that was kept.
        tools->students.assign(3, StudentRecord{});
        tools->groupCount = 2;
        tools->groupScores = {1, 2, 3, 4};

        stage.run(Scene::create());
    }

    void TearDown() override
    {
        CommonTools* tools = CommonTools::getInstance();
        tools->students.clear();
        tools->groupCount = 0;
        tools->groupScores = {};
    }

    PopupLayer* addPopup()
    {
        // The scene owns the pop-up once it is added, and the returned pointer is not retained. It
        // goes stale when the pop-up is removed and the frame has ended.
        PopupLayer* popup = PopupLayer::create();
        if (popup) stage.runningScene()->addChild(popup, PopupLayer::kZOrder);
        return popup;
    }
    Node* part(PopupLayer* popup, const std::string& name) const { return cbtest::findNode(popup, name); }
    // The animation sprite playing at "PosNode" of a panel (a sprite without the
    // still-frame tag), or null.
    Sprite* playing(PopupLayer* popup, const std::string& panelName) const
    {
        for (Node* child : part(popup, panelName)->getChildren()) {
            // The cast passes over the panel's buttons and plain nodes, since the animation is a
            // direct child of the panel and the only kind of Sprite there.
            auto* sprite = dynamic_cast<Sprite*>(child);
            // When an animation ends it leaves a still frame, also a Sprite, in the panel. Without
            // the tag check that frame would count as playing.
            if (sprite && sprite->getTag() != SFAnimation::kStillFrameTag) return sprite;
        }
        return nullptr;
    }

    cbtest::Stage stage;
    cbtest::ProgramFolder folder;
    cbtest::NullAudio audio;
};

TEST_F(PopupLayerTest, TheBreakPanelLeadsToTheBreakStartAndItsEndRunsTheCallback)
{
    PopupLayer* popup = addPopup();
    ASSERT_NE(popup, nullptr);
    int calls = 0;
    popup->show(static_cast<int>(PopupType::BreakRest), [&] { ++calls; });
    EXPECT_TRUE(part(popup, "PopupPanel1")->isVisible());
    EXPECT_NE(playing(popup, "PopupPanel1"), nullptr);

    stage.tapNode("PopupPanel1");
    EXPECT_EQ(popup->kind, static_cast<int>(PopupType::BreakStart));
    EXPECT_FALSE(part(popup, "PopupPanel1")->isVisible());
    EXPECT_TRUE(part(popup, "PopupPanel2")->isVisible());
    ASSERT_NE(playing(popup, "PopupPanel2"), nullptr);
    // Moving from rest to start must not use up the callback: it is kept for the end of the second
    // animation.
    EXPECT_EQ(calls, 0);

    ASSERT_TRUE(stage.runUntil([&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(playing(popup, "PopupPanel2"), nullptr);
    EXPECT_NE(part(popup, "PopupPanel2")->getChildByTag(SFAnimation::kStillFrameTag), nullptr);
    // Longer than the 0.3 s of one pass, so a second run of the animation would show up as a
    // second call.
    stage.advance(0.5f);
    EXPECT_EQ(calls, 1);
}

TEST_F(PopupLayerTest, ATouchOnTheBreakStartRunsTheCallbackAtOnceAndTheEndRunsItAgain)
{
    PopupLayer* popup = addPopup();
    ASSERT_NE(popup, nullptr);
    int calls = 0;
    popup->show(static_cast<int>(PopupType::BreakStart), [&] { ++calls; });
    stage.tapNode("PopupPanel2");
    EXPECT_EQ(calls, 1);
    // The touch does not stop the animation, so its end adds the second call. The panel also still
    // takes touches afterwards, which gives the third.
    ASSERT_TRUE(stage.runUntil([&] { return calls == 2; }));
    stage.tapNode("PopupPanel2");
    EXPECT_EQ(calls, 3);
}

TEST_F(PopupLayerTest, WithoutACallbackTheBreakStartRemovesThePopup)
{
    for (const bool byTouch : {true, false}) {
        SCOPED_TRACE(byTouch ? "touch" : "animation end");
        PopupLayer* popup = addPopup();
        ASSERT_NE(popup, nullptr);
        popup->show(static_cast<int>(PopupType::BreakStart), nullptr);
        Node* panel = part(popup, "PopupPanel2");
        // Holds the panel and not the pop-up, so the pop-up can be freed while the panel's
        // getScene() may still be asked. It returns null once the panel is no longer under a
        // scene.
        RefGuard keep(panel);
        if (byTouch) stage.tapNode(panel);
        ASSERT_TRUE(stage.runUntil([&] { return panel->getScene() == nullptr; }, 60));
    }
}

TEST_F(PopupLayerTest, ACallbackThatRemovesThePopupFreesItSafely)
{
    for (const bool byTouch : {true, false}) {
        SCOPED_TRACE(byTouch ? "touch" : "animation end");
        PopupLayer* popup = addPopup();
        ASSERT_NE(popup, nullptr);
        int calls = 0;
        // It goes on using its own captures after the pop-up is gone.
        popup->show(static_cast<int>(PopupType::BreakStart), [&calls, popup] {
            popup->removeFromParentAndCleanup(true);
            // Reads a captured reference after the removal. If the function ran straight out of
            // the pop-up's own callback member, freeing the pop-up would destroy these captures in
            // the middle of the call.
            ++calls;
        });
        if (byTouch) stage.tapNode("PopupPanel2");
        ASSERT_TRUE(stage.runUntil([&] { return calls > 0; }, 60));
        // In the touch round the animation is still under way when the pop-up goes. Its end falls
        // within this half second and must not call a second time.
        stage.advance(0.5f);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(stage.find("PopupLayer"), nullptr);
    }
}

TEST_F(PopupLayerTest, TheAnimationsFinishCallbackOutlivesThePopupHarmlessly)
{
    int calls = 0;
    {
        PopupLayer* popup = addPopup();
        ASSERT_NE(popup, nullptr);
        popup->show(static_cast<int>(PopupType::BreakStart), [&] { ++calls; });
        // Takes away the scene's reference; the step that follows drains the pool, so the pop-up
        // is destroyed before the stored callback is tried.
        popup->removeFromParentAndCleanup(true);
        stage.step();  // the pop-up is freed
    }
    // The player still holds the callback under the animation's name.
    SFAnimation::Callback stored = SFAnimation::getInstance()->getFinishCallback("BreakStart");
    // Calling an empty std::function throws, so the test stops here if the player no longer holds
    // one.
    ASSERT_TRUE(stored);
    stored();
    EXPECT_EQ(calls, 0);
}

TEST_F(PopupLayerTest, LockThenUnlockRestoresTheBreakPanel)
{
    PopupLayer* popup = addPopup();
    ASSERT_NE(popup, nullptr);
    popup->show(static_cast<int>(PopupType::BreakRest), nullptr);
    // The lock buttons lie inside "PopupPanel1", where a tap leads on to the break start. A touch
    // that reached the panel as well would change the kind checked at the end.
    stage.tapNode("LockBtn");
    EXPECT_FALSE(part(popup, "LockPanel")->isVisible());
    EXPECT_TRUE(part(popup, "UnLockBtn")->isVisible());
    stage.tapNode("UnLockBtn");
    EXPECT_TRUE(part(popup, "LockPanel")->isVisible());
    EXPECT_FALSE(part(popup, "UnLockBtn")->isVisible());
    EXPECT_EQ(popup->kind, static_cast<int>(PopupType::BreakRest));  // the buttons took the touches
}

TEST_F(PopupLayerTest, TheFinishPanelClearsTheRosterAndScoresAtOnceAndStays)
{
    PopupLayer* popup = addPopup();
    ASSERT_NE(popup, nullptr);
    popup->show(static_cast<int>(PopupType::ShowFinish), nullptr);
    CommonTools* tools = CommonTools::getInstance();
    // No time has passed since show, so the clearing happens in that call and does not wait for
    // the timeline.
    EXPECT_TRUE(tools->students.empty());
    EXPECT_EQ(tools->groupScores, (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(tools->groupCount, 2);

    Node* banner = part(popup, "Banner");
    stage.advance(0.6f);
    EXPECT_FLOAT_EQ(banner->getPositionY(), 400.f);  // the timeline ran to its end
    // There is no callback here either, but unlike the break start this panel does not remove the
    // pop-up when tapped.
    stage.tapNode("PopupPanel3");
    EXPECT_EQ(popup->getParent(), stage.runningScene());
}

TEST_F(PopupLayerTest, AKindWithoutAPanelShowsNothingButIsStored)
{
    PopupLayer* popup = addPopup();
    ASSERT_NE(popup, nullptr);
    // No panel belongs to 7, yet the kind and the callback are stored all the same.
    popup->show(7, [] {});
    EXPECT_EQ(popup->kind, 7);
    EXPECT_TRUE(popup->callback);
    for (const char* name : {"PopupPanel1", "PopupPanel2", "PopupPanel3"}) EXPECT_FALSE(part(popup, name)->isVisible());

    // Without its layout the pop-up is an empty layer that shows nothing.
    folder.remove("csb/PopupLayer.csb");
    PopupLayer* empty = addPopup();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->rootNode, nullptr);
    empty->show(static_cast<int>(PopupType::BreakStart), nullptr);
    // Called directly, as there is no panel to tap.
    empty->onPanelClick();
    // The pointer is still good here only because no step has run since the pop-up was created, so
    // the autorelease pool still holds it.
    EXPECT_EQ(empty->getParent(), nullptr);  // no callback: it removed itself
}

TEST_F(PopupLayerTest, Button2ReturnsToTheLoginScreenWithTheRosterKept)
{
    LayoutBuilder(node("LoginScene").size(1280, 720)
                      .child(textField("UserName").pos(640, 400).size(300, 40))
                      .child(textField("PassWord").pos(640, 340).size(300, 40))
                      .child(button("LoginBtn").pos(640, 250).size(100, 50))
                      .child(button("ExitBtn").pos(1200, 60).size(80, 50)))
        .writeFile(folder.path("csb/LoginScene.csb"));
    PopupLayer* popup = addPopup();
    ASSERT_NE(popup, nullptr);
    // The break kind is used because the finish kind would clear the roster and scores that this
    // test expects to survive.
    popup->show(static_cast<int>(PopupType::BreakRest), nullptr);
    stage.tapNode("Button2");
    // The Director swaps scenes at the start of a frame, so the login screen is not the running
    // scene until a step has passed.
    stage.step();
    EXPECT_NE(dynamic_cast<LoginScene*>(stage.runningScene()), nullptr);
    EXPECT_EQ(CommonTools::getInstance()->students.size(), 3u);
    EXPECT_EQ(CommonTools::getInstance()->groupScores, (std::array<int, 4>{1, 2, 3, 4}));
}

TEST_F(PopupLayerTest, Button1EndsTheProgramWithCodeZero)
{
    // Must exist before the tap: it catches the request to exit, so the test program goes on and
    // can read the code.
    cbtest::ExitRecorder exits;
    PopupLayer* popup = addPopup();
    ASSERT_NE(popup, nullptr);
    popup->show(static_cast<int>(PopupType::ShowFinish), nullptr);
    stage.tapNode("Button1");
    // Comparing the whole list also proves that the exit was asked for exactly once.
    EXPECT_EQ(exits.codes(), (std::vector<int>{0}));
}

} // namespace
