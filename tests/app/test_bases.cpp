// The scene and layer bases: initialisation order and what their destruction does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AudioManager.h"
#include "app/BaseLayer.h"
#include "app/BaseScene.h"
#include "support/Images.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cbtest;

namespace {

// Shared log that both recording classes append to. It lives as long as the program, so a test
// clears it before creating anything, or entries from an earlier run would be compared too.
std::vector<std::string> steps;

class RecordingLayer : public BaseLayer {
public:
    CREATE_FUNC(RecordingLayer);
    void initData() override { steps.push_back("layer data"); }
    void initUI() override { steps.push_back("layer ui"); }
};

class RecordingScene : public BaseScene {
public:
    CREATE_FUNC(RecordingScene);
    void initData() override { steps.push_back("scene data"); }
    void initUI() override { steps.push_back("scene ui"); }
};

// A texture that only the cache holds, as a closed screen leaves behind.
std::string cacheUnusedTexture(ProgramFolder& folder)
{
    // The returned path is also the key under which the texture cache files the picture, so
    // callers can ask for it with cached().
    const std::string path = writePNG(folder, "ui/Bg.png", 4, 4);
    Director::getInstance()->getTextureCache()->addImage(path);
    return path;
}

bool cached(const std::string& path)
{
    // The lookup does not load anything, so asking about a purged picture cannot bring it back.
    return Director::getInstance()->getTextureCache()->getTextureForKey(path) != nullptr;
}

} // namespace

TEST(Bases, InitRunsTheDataStepBeforeTheUiStep)
{
    Stage stage;
    steps.clear();
    RecordingLayer* layer = RecordingLayer::create();
    ASSERT_NE(layer, nullptr);
    RecordingScene* scene = RecordingScene::create();
    ASSERT_NE(scene, nullptr);
    // The whole sequence is compared, so a step that ran twice or was skipped fails as surely as a
    // wrong order.
    EXPECT_EQ(steps, (std::vector<std::string>{"layer data", "layer ui", "scene data", "scene ui"}));
    EXPECT_TRUE(AutoreleasePool::getInstance()->contains(layer));
    EXPECT_TRUE(AutoreleasePool::getInstance()->contains(scene));
}

TEST(Bases, ClosingAPanelStopsItsEffectAndPurgesUnusedImages)
{
    ProgramFolder folder;
    folder.write("Voice.mp3", "voice");
    Stage stage;
    NullAudio audio;
    AudioManager::getInstance()->stopEffect();  // the channel outlives tests
    // The stop just made would otherwise be counted among the stops that closing the panel causes.
    audio->clearRecords();
    Scene* scene = Scene::create();
    stage.run(scene);
    BaseLayer* panel = BaseLayer::create();
    scene->addChild(panel);
    AudioManager::getInstance()->playEffect("Voice.mp3");
    // Read before the panel closes, because closing resets the manager's id.
    const int voice = AudioManager::getInstance()->effectId;
    const std::string texture = cacheUnusedTexture(folder);
    // Without a valid id and a cached picture to begin with, the expectations after the close
    // would hold for a panel that did nothing.
    ASSERT_NE(voice, experimental::AudioEngine::INVALID_AUDIO_ID);
    ASSERT_TRUE(cached(texture));

    panel->removeFromParentAndCleanup(true);
    stage.step();
    EXPECT_EQ(audio->stops(), std::vector<int>{voice});
    EXPECT_EQ(AudioManager::getInstance()->effectId, experimental::AudioEngine::INVALID_AUDIO_ID);
    EXPECT_FALSE(cached(texture));
}

TEST(Bases, ReplacingAScreenPurgesUnusedImagesButLeavesTheSound)
{
    ProgramFolder folder;
    folder.write("Voice.mp3", "voice");
    Stage stage;
    NullAudio audio;
    stage.run(BaseScene::create());
    AudioManager::getInstance()->playEffect("Voice.mp3");
    const int voice = AudioManager::getInstance()->effectId;
    const std::string texture = cacheUnusedTexture(folder);
    // Playing stops whatever effect an earlier screen left; only the switch counts here.
    audio->clearRecords();

    // The switch takes place on a following frame, hence the time advanced before looking.
    Director::getInstance()->replaceScene(Scene::create());
    stage.advance(0.1f);
    EXPECT_FALSE(cached(texture));
    EXPECT_TRUE(audio->stops().empty());
    EXPECT_EQ(AudioManager::getInstance()->effectId, voice);
    // The manager is a singleton, so an effect left playing would reach into the next test.
    AudioManager::getInstance()->stopEffect();
}
