// The shipped message box, loading screen and modal panel, driven by the
// services that use them: "Tips.csb", "LoadingLayer.csb", "Panels.csb" with the
// shipped "Strings.plist", "Perload.plist" and "Animations.plist".
#include <gtest/gtest.h>

#include <string>

#include "app/SFAnimation.h"
#include "app/TipsManager.h"
#include "app/UIHelpers.h"
#include "cocostudio/CocoStudio.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"

using namespace cocos2d;

namespace {

const std::string kRes = CLASSBRIDGE_SOURCE_DIR "/res/";

class FeedbackContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* file : {"csb/Tips.csb", "csb/LoadingLayer.csb", "csb/Panels.csb", "Plist/Strings.plist",
                                 "Plist/Perload.plist", "Plist/Animations.plist"}) {
            // A skip returns from SetUp before the search paths and the scene are set, and gtest
            // then leaves out the test body.
            if (!FileUtils::getInstance()->isFileExist(kRes + file)) GTEST_SKIP() << "no shipped " << file;
        }
        folder.setSearchPaths({kRes + "Plist/", kRes + "csb/", kRes, kRes + "sound/", kRes + "anim/"});
        stage.run(Scene::create());
    }

    cbtest::Stage stage;
    cbtest::ProgramFolder folder;
    cbtest::NullAudio audio;
};

TEST_F(FeedbackContentTest, TheShippedMessageBoxShowsATextAndClosesByItsButtons)
{
    // A new box is opened for each button, because either button closes the box it belongs to.
    for (const std::string button : {"Button1", "Button2"}) {
        SCOPED_TRACE(button);
        int calls = 0;
        // Both callbacks raise the same counter, so the count of 1 below proves that one of them
        // ran once, whichever button was tapped.
        Node* box = TipsManager::getInstance()->showTipByKey("GameStr2", [&] { ++calls; }, [&] { ++calls; });
        ASSERT_NE(box, nullptr);
        // The box is read again after it has closed. Leaving its parent can drop the last
        // reference to a node, so one is held here.
        RefGuard keep(box);
        auto* content = dynamic_cast<ui::Text*>(seekWidgetByName(box, "Content"));
        ASSERT_NE(content, nullptr);
        EXPECT_FALSE(content->getString().empty());
        stage.tapNode(seekWidgetByName(box, button));
        stage.step();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(box->getParent(), nullptr);
    }
}

TEST_F(FeedbackContentTest, TheShippedLoginListPreloadsAndTheCommonFeedbackPlaysModally)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    SFAnimation* player = SFAnimation::getInstance();
    int done = 0;
    player->preload("Login", [&] { ++done; });
    EXPECT_GT(player->totalCount, 0);
    ASSERT_NE(player->getLoadingBar(), nullptr);
    // Waiting for the loads is not enough: the done callback arrives while the stage steps, so
    // runUntil has to follow.
    cache->waitForAsyncLoads();
    ASSERT_TRUE(stage.runUntil([&] { return done > 0; }));
    EXPECT_EQ(player->loadedCount, player->totalCount);
    EXPECT_EQ(player->getLoadingLayer(), nullptr);

    Node* layer = Node::create();
    Node* anchor = Node::create();
    anchor->setPosition(640, 360);
    layer->addChild(anchor);
    stage.runningScene()->addChild(layer);
    int finished = 0;
    Sprite* sprite = player->playAnimation(anchor, "RightCommon", true, [&] { ++finished; }, true);
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(player->getModalPanel(), nullptr);
    // The point lies far from the anchor at (640, 360), so a claim by "Panel1" shows that the
    // modal panel takes touches across the screen and not just on the animation.
    EXPECT_EQ(stage.tap(Vec2(100, 100)).claimerNodeName, "Panel1");
    ASSERT_TRUE(stage.runUntil([&] { return finished > 0; }));
    EXPECT_EQ(player->getModalPanel(), nullptr);
    // The anchor is the one child left, so the finished animation leaves nothing of its own in the
    // layer.
    EXPECT_EQ(layer->getChildrenCount(), 1u);
}

} // namespace
