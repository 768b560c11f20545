// The lesson hub over a small "MainScene.csb" and "TabLayer.csb" built in code,
// the shipped bars and the shipped lecture 1101: what stands on entry, the roll
// call pushed over the lesson, the return to grouping, and the exercise pages
// stepped through the real function buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RoadScreens.h"
#include "app/AudioManager.h"
#include "app/CommonTools.h"
#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "classroom/GroupScene.h"
#include "classroom/MainScene.h"
#include "classroom/SignScene.h"
#include "classroom/TabLayer.h"
#include "cocos2d.h"
#include "editor/CSLoader.h"
#include "editor/LayoutBuilder.h"
#include "lesson/FuncBtnLayer.h"
#include "lesson/NavLayer.h"
#include "lesson/SectionLayers.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"
#include "lesson/exercises/DownPage.h"
#include "lesson/exercises/SingleTopic.h"

using namespace cocos2d;

namespace {

class LessonHub : public roadtest::HubTest {
protected:
    Node* ledgeButton(MainScene* hub, const std::string& name) const
    {
        for (Node* child : hub->getChildren()) {
            if (child->getLocalZOrder() != MainScene::kLayoutZOrder) continue;
            if (Node* found = seekWidgetByName(child, name)) return found;
        }
        return nullptr;
    }
};

} // namespace

TEST_F(LessonHub, OnEntryTheReviewTabIsChosenAndTheBarsStandInTheirOrder)
{
    SubManage::getInstance()->grade = 1;
    SubManage::getInstance()->stage = 1;
    SubManage::getInstance()->lecture = 1;
    MainScene* hub = MainScene::create();
    ASSERT_NE(hub, nullptr);
    stage.run(hub);

    // The "Main" preload covers the whole hub until the break animations are in.
    Node* loading = SFAnimation::getInstance()->getLoadingLayer();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getParent(), hub);
    EXPECT_EQ(loading->getLocalZOrder(), 105);
    settleHub();

    // The bars kept in CommonTools are this hub's, in drawing order; the drawer
    // comes after the function-button bar at the same order, so it lies above it.
    ASSERT_NE(nav(), nullptr);
    ASSERT_NE(funcBar(), nullptr);
    ASSERT_NE(drawer(), nullptr);
    EXPECT_EQ(nav()->getParent(), hub);
    EXPECT_EQ(funcBar()->getParent(), hub);
    EXPECT_EQ(nav()->getLocalZOrder(), 100);
    EXPECT_EQ(funcBar()->getLocalZOrder(), 102);
    EXPECT_EQ(drawer()->getLocalZOrder(), 102);
    EXPECT_LT(funcBar()->getOrderOfArrival(), drawer()->getOrderOfArrival());

    // The review is chosen: its tab highlighted and its section open below the
    // function-button bar.
    EXPECT_EQ(highlightedTab(), 1);
    ASSERT_NE(dynamic_cast<ReviewLayer*>(nav()->getCurrentLayer()), nullptr);
    EXPECT_EQ(nav()->getCurrentLayer()->getParent(), hub);
    EXPECT_EQ(nav()->getCurrentLayer()->getLocalZOrder(), NavLayer::kSectionZOrder);
    EXPECT_EQ(SubManage::getInstance()->section, static_cast<int>(LessonSection::Review));
    // The hub starts no music.
    EXPECT_EQ(AudioManager::getInstance()->musicId, experimental::AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(playsOf("LoginBg.mp3"), 0);
}

TEST_F(LessonHub, TheScoreboardAndDrawingBoardButtonsAreHiddenAndReturnOpensGrouping)
{
    MainScene* hub = openHub();
    ASSERT_NE(hub, nullptr);
    for (const char* name : {"ScoreBtn", "DrawBtn"}) {
        Node* button = ledgeButton(hub, name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->isVisible()) << name;
    }
    CommonTools::getInstance()->sceneEntryMode = SceneEntryMode::Sequence;
    Node* back = ledgeButton(hub, "ReturnBtn");
    ASSERT_NE(back, nullptr);
    stage.tapNode(back);
    EXPECT_EQ(playsOf("ClickNormal.mp3"), 1);
    // After the press animation the hub is replaced, and its bars are forgotten.
    ASSERT_TRUE(stage.runUntil([&] { return dynamic_cast<GroupScene*>(stage.runningScene()) != nullptr; }, 30));
    EXPECT_EQ(stage.stackDepth(), 1u);
    EXPECT_EQ(CommonTools::getInstance()->sceneEntryMode, SceneEntryMode::Sequence);
    EXPECT_EQ(nav(), nullptr);
    EXPECT_EQ(funcBar(), nullptr);
}

TEST_F(LessonHub, TheRollCallIsPushedInPushedModeAndPopsBackToTheHubAsItWas)
{
    MainScene* hub = openHub();
    ASSERT_NE(hub, nullptr);
    openTab(3);
    press(FuncBtn::Right);
    ASSERT_NE(frame(), nullptr);
    TopicLayer* page = frame();
    ASSERT_EQ(SubManage::getInstance()->topicIndex, 1);
    const std::string stem = stemShown();
    const std::string buttons = buttonsShown();

    stage.tapNode(ledgeButton(hub, "SignBtn"));
    EXPECT_EQ(CommonTools::getInstance()->sceneEntryMode, SceneEntryMode::Pushed);
    stage.step();
    ASSERT_NE(dynamic_cast<SignScene*>(stage.runningScene()), nullptr);
    EXPECT_EQ(stage.stackDepth(), 2u);
    EXPECT_EQ(stage.stackEntry(0), hub);

    Director::getInstance()->popScene();
    stage.step();
    ASSERT_EQ(stage.runningScene(), hub);
    settle();
    EXPECT_EQ(highlightedTab(), 3);
    EXPECT_EQ(frame(), page);
    EXPECT_EQ(SubManage::getInstance()->topicIndex, 1);
    EXPECT_EQ(stemShown(), stem);
    EXPECT_EQ(buttonsShown(), buttons);
    EXPECT_EQ(nav()->getParent(), hub);
    EXPECT_EQ(funcBar()->getParent(), hub);
}

TEST_F(LessonHub, TheExerciseTabShowsTheLecturesModelElevenPagesThroughTheRealButtons)
{
    ASSERT_NE(openHub(), nullptr);
    openTab(3);
    ASSERT_NE(frame(), nullptr);
    EXPECT_EQ(highlightedTab(), 3);
    EXPECT_EQ(stemShown(), shippedStem(1, 0));
    EXPECT_NE(dynamic_cast<SingleTopic*>(frame()->getPage()), nullptr);
    EXPECT_EQ(buttonsShown(), "0&1&2&5");

    press(FuncBtn::Right);
    EXPECT_EQ(stemShown(), shippedStem(1, 1));
    press(FuncBtn::Down);
    ASSERT_NE(frame(), nullptr);
    EXPECT_NE(dynamic_cast<DownPage*>(frame()->getPage()), nullptr);
    EXPECT_EQ(dynamic_cast<SingleTopic*>(frame()->getPage()), nullptr);
    EXPECT_EQ(buttonsShown(), "0&1&2&4");
    press(FuncBtn::Up);
    // The topic's own page again (the second topic has a page class of its own).
    ASSERT_NE(frame()->getPage(), nullptr);
    EXPECT_EQ(dynamic_cast<DownPage*>(frame()->getPage()), nullptr);
    EXPECT_EQ(stemShown(), shippedStem(1, 1));
    EXPECT_EQ(buttonsShown(), "0&1&2&5");
}

TEST_F(LessonHub, AHubForgetsItsBarsWhenItGoesButLeavesALaterHubsBars)
{
    MainScene* first = openHub();
    ASSERT_NE(first, nullptr);
    // Held past its replacement, so that it goes only after the next hub is built.
    first->retain();
    NavLayer* firstNav = nav();
    MainScene* second = openHub();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(nav(), firstNav);
    NavLayer* secondNav = nav();
    FuncBtnLayer* secondFuncBar = funcBar();
    first->release();
    EXPECT_EQ(nav(), secondNav);
    EXPECT_EQ(funcBar(), secondFuncBar);
    EXPECT_EQ(nav()->getParent(), second);

    stage.run(Scene::create());
    EXPECT_EQ(nav(), nullptr);
    EXPECT_EQ(funcBar(), nullptr);
}

TEST_F(LessonHub, WithoutItsOwnLayoutsTheHubStillRunsTheLesson)
{
    using namespace cocos2d::layout;
    struct Case {
        const char* what;
        bool hubLayout, drawerLayout;
    };
    const Case cases[] = {{"no hub layout", false, true},
                          {"no drawer layout", true, false},
                          {"a drawer without its buttons", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSLoader::unregisterLayout("MainScene.csb");
        CSLoader::unregisterLayout("TabLayer.csb");
        withoutShippedLayouts({"MainScene.csb", "TabLayer.csb"}, true);
        if (c.hubLayout) roadtest::registerHubLayout();
        if (c.drawerLayout) roadtest::registerDrawerLayout();
        if (std::string(c.what) == "a drawer without its buttons")
            LayoutBuilder(node("TabRoot").size(1280, 720).child(imageView("SetBgImg").size(240, 420).pos(1480, 380)))
                .registerAs("TabLayer.csb");
        ASSERT_NE(openHub(), nullptr);
        ASSERT_NE(drawer(), nullptr);
        EXPECT_EQ(drawer()->rootNode != nullptr, c.drawerLayout);
        openTab(3);
        ASSERT_NE(frame(), nullptr);
        EXPECT_EQ(stemShown(), shippedStem(1, 0));
        press(FuncBtn::Right);
        EXPECT_EQ(stemShown(), shippedStem(1, 1));
        // The handle works where the drawer has one; elsewhere nothing happens.
        const bool handle = c.drawerLayout && std::string(c.what) != "a drawer without its buttons";
        stage.tap(Vec2(1262, 380));
        stage.advance(0.4f);
        EXPECT_EQ(drawer()->drawerOpen, handle);
    }
}
