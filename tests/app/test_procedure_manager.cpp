// Scene switching by name.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/BaseScene.h"
#include "app/ProcedureManager.h"
#include "support/Images.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cbtest;

namespace {

// Runs a named first scene, so each test can tell whether the screen changed by comparing
// pointers. Scene registrations are static and outlive a test. TearDown therefore drops
// "TestScreen", whose builders capture locals of the test body that are gone by then.
struct SwitchFixture : ::testing::Test {
    Stage stage;
    BaseScene* first = nullptr;
    void SetUp() override
    {
        first = BaseScene::create();
        first->setName("First");
        stage.run(first);
    }
    void TearDown() override { ProcedureManager::unregisterScene("TestScreen"); }
};

} // namespace

TEST_F(SwitchFixture, AnEmptyNameSwitchesNothing)
{
    // The two calls take their arguments in opposite order: replaceScene wants the record first,
    // pushScene the name first.
    first->replaceScene(nullptr, "");
    first->pushScene("", nullptr);
    // A scene change takes effect at a later frame, so the checks are made after advancing.
    // Without this step, an unwanted switch would go unnoticed.
    stage.advance(0.1f);
    EXPECT_EQ(stage.runningScene(), first);
    EXPECT_EQ(stage.stackDepth(), 1u);
}

TEST_F(SwitchFixture, AnUnknownNameReplacesTheScreenByAnEmptyBlackScene)
{
    SoftwareScreen screen;
    // The red layer makes the pixel check meaningful: if the first scene were still drawn, the
    // picture would not be black.
    first->addChild(LayerColor::create(Color4B(200, 40, 40, 255)));
    first->replaceScene(nullptr, "NoSuchScene");
    stage.advance(0.1f);
    Scene* wrapper = stage.runningScene();
    ASSERT_NE(wrapper, nullptr);
    EXPECT_NE(wrapper, first);
    EXPECT_EQ(wrapper->getChildrenCount(), 0u);
    EXPECT_EQ(stage.stackDepth(), 1u);
    const Picture picture = screen.picture();
    ASSERT_FALSE(picture.empty());
    // Just the three colour channels are compared, not alpha. The streamed index names the channel
    // that failed.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(picture.channel(640, 360, c), 0) << c;
}

TEST_F(SwitchFixture, AnUnknownNameIsPushedAsAnEmptySceneAndPopsBack)
{
    first->pushScene("NoSuchScene", nullptr);
    stage.advance(0.1f);
    EXPECT_EQ(stage.stackDepth(), 2u);
    EXPECT_NE(stage.runningScene(), first);
    EXPECT_EQ(stage.runningScene()->getChildrenCount(), 0u);

    Director::getInstance()->popScene();
    stage.advance(0.1f);
    EXPECT_EQ(stage.runningScene(), first);
    // Reading the name after the pop shows that the first scene stayed alive on the stack while
    // the other one was on top.
    EXPECT_EQ(first->getName(), "First");
}

TEST_F(SwitchFixture, AKnownNameIsBuiltFromTheRecordInsideTheWrapper)
{
    std::string seenVideo;
    ProcedureManager::registerScene("TestScreen", ProcedureManager::ByReplaceOrPush,
                                    [&seenVideo](const ProcedureRecord* record) -> Node* {
                                        // The record, its video map and the entry with key 1 may
                                        // each be absent, so all three are tested before at() is
                                        // used.
                                        if (record && record->videos && record->videos->count(1))
                                            seenVideo = record->videos->at(1);
                                        // The layer is returned without a name. The name
                                        // "TestScreen" found below is given to it during the
                                        // switch.
                                        return Layer::create();
                                    });
    {
        const std::map<int, std::string> videos{{1, "movie/Login.mp4"}};
        ProcedureRecord record;
        // The record holds just a pointer to the map, and both die at the closing brace. Nothing
        // may read them once the push has returned.
        record.videos = &videos;
        record.nextProcedure = "After";
        first->pushScene("TestScreen", &record);
    }  // the record may go before the switch takes effect
    // Checked before any frame passes: the builder runs inside pushScene itself and not when the
    // switch takes effect, so the record is still valid for it.
    EXPECT_EQ(seenVideo, "movie/Login.mp4");
    stage.advance(0.1f);
    ASSERT_EQ(stage.stackDepth(), 2u);
    Scene* wrapper = stage.runningScene();
    ASSERT_EQ(wrapper->getChildrenCount(), 1u);
    EXPECT_EQ(wrapper->getChildren().front()->getName(), "TestScreen");

    // Replacing swaps the top of the stack; the pushing screen stays below.
    struct Switcher : ProcedureManager {} switcher;  // any carrier of the base switches alike
    // The depth stays 2, with the first scene at entry 0 and a new wrapper in place of the old
    // one.
    switcher.replaceScene(nullptr, "TestScreen");
    stage.advance(0.1f);
    EXPECT_EQ(stage.stackDepth(), 2u);
    EXPECT_NE(stage.runningScene(), wrapper);
    EXPECT_NE(stage.find("TestScreen"), nullptr);
    EXPECT_EQ(stage.stackEntry(0), first);
}

TEST_F(SwitchFixture, ANameReachableOnlyByReplaceIsPushedAsAnEmptyScene)
{
    int built = 0;
    ProcedureManager::registerScene("TestScreen", ProcedureManager::ByReplace, [&built](const ProcedureRecord*) -> Node* {
        ++built;
        return Layer::create();
    });
    EXPECT_TRUE(ProcedureManager::isSceneRegistered("TestScreen", ProcedureManager::ByReplace));
    // The two ways are asked for separately: a name registered for replacing does not count as
    // registered for pushing.
    EXPECT_FALSE(ProcedureManager::isSceneRegistered("TestScreen", ProcedureManager::ByPush));

    first->pushScene("TestScreen", nullptr);
    stage.advance(0.1f);
    // The push must not call the builder at all. It shows a wrapper without children, just as an
    // unknown name does.
    EXPECT_EQ(built, 0);
    EXPECT_EQ(stage.runningScene()->getChildrenCount(), 0u);

    first->replaceScene(nullptr, "TestScreen");
    stage.advance(0.1f);
    EXPECT_EQ(built, 1);
    EXPECT_NE(stage.find("TestScreen"), nullptr);
}

TEST(SceneSwitch, OnlyBuiltScreensAreReachableByName)
{
    // The video scene by replace and by push, grade choice by replace only (a
    // push of it gives an empty wrapper); the login screen is started directly,
    // never by name.
    EXPECT_TRUE(ProcedureManager::isSceneRegistered("VideoScene", ProcedureManager::ByReplace));
    EXPECT_TRUE(ProcedureManager::isSceneRegistered("VideoScene", ProcedureManager::ByPush));
    EXPECT_TRUE(ProcedureManager::isSceneRegistered("GradeScene", ProcedureManager::ByReplace));
    EXPECT_FALSE(ProcedureManager::isSceneRegistered("GradeScene", ProcedureManager::ByPush));
    EXPECT_FALSE(ProcedureManager::isSceneRegistered("LoginScene", ProcedureManager::ByReplace));
    EXPECT_FALSE(ProcedureManager::isSceneRegistered("LoginScene", ProcedureManager::ByPush));
}
