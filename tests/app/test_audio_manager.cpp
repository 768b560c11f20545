// The two sound channels: one effect at a time with its progress listener, and a
// music that is never restarted.
#include <gtest/gtest.h>

#include <vector>

#include "app/AudioManager.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"

using namespace cocos2d;
using cocos2d::experimental::AudioEngine;

namespace {

// The stage, the folder and the audio fake are new for each test, but the manager is a singleton
// that carries its state from one test to the next. SetUp therefore has to bring it back to idle.
class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The files need only exist; their text is no real sound, and the tests set length and
        // position by hand.
        folder.write("voice1.mp3", "sound");
        folder.write("voice2.mp3", "sound");
        folder.write("LoginBg.mp3", "sound");
        stage.run(Scene::create());
        // The service lives for the whole run: start from free channels.
        audioManager->stopEffect();
        audioManager->stopMusic();
        // The ids are cleared after the stops, which need them to find what is playing.
        audioManager->effectId = AudioEngine::INVALID_AUDIO_ID;
        audioManager->musicId = AudioEngine::INVALID_AUDIO_ID;
        audioManager->effectProgressCallback = nullptr;
        // Last, so that the stops made above do not show up in the records a test counts.
        audio->clearRecords();
    }

    cbtest::Stage stage;
    cbtest::ProgramFolder folder;
    cbtest::NullAudio audio;
    AudioManager* audioManager = AudioManager::getInstance();
};

TEST_F(AudioManagerTest, ANewEffectStopsThePreviousOneAndItsListener)
{
    std::vector<float> first, second;
    audioManager->playEffect("voice1.mp3", [&](float p) { first.push_back(p); });
    const int firstId = audioManager->effectId;
    // Progress needs a known length, so without this the first listener would not be called at
    // all.
    audio->setDuration(firstId, 2.f);
    stage.advance(0.1f);
    ASSERT_EQ(first.size(), 1u);

    audioManager->playEffect("voice2.mp3", [&](float p) { second.push_back(p); }, true, 0.5f);
    const int secondId = audioManager->effectId;
    EXPECT_FALSE(audio->isLive(firstId));
    ASSERT_EQ(audio->plays().size(), 2u);
    EXPECT_TRUE(audio->plays()[1].loop);
    EXPECT_FLOAT_EQ(audio->plays()[1].volume, 0.5f);

    // 1 s of 4 s gives the 25 percent expected below, while the first listener stays at its single
    // report.
    audio->setDuration(secondId, 4.f);
    audio->setCurrentTime(secondId, 1.f);
    stage.advance(0.1f);
    EXPECT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_FLOAT_EQ(second[0], 25.f);
}

TEST_F(AudioManagerTest, ProgressIsReportedOnlyForAKnownLengthAndNotClamped)
{
    struct Case {
        float current, duration;
        bool reported;
        float percent;
    };
    // The percentage is current / duration * 100, so 3 s of 2 s gives 150. A zero or negative
    // length yields no report, which also keeps the division from running on it.
    const Case cases[] = {
        {1.f, 2.f, true, 50.f},
        {3.f, 2.f, true, 150.f},  // passed as computed
        {0.5f, 0.f, false, 0.f},  // zero length
        {0.5f, -1.f, false, 0.f}, // length not known yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " of " << c.duration);
        std::vector<float> reports;
        audioManager->playEffect("voice1.mp3", [&](float p) { reports.push_back(p); });
        audio->setCurrentTime(audioManager->effectId, c.current);
        audio->setDuration(audioManager->effectId, c.duration);
        stage.advance(0.1f);
        ASSERT_EQ(reports.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_FLOAT_EQ(reports[0], c.percent);
        }
        // Frees the channel, so the next case starts with no effect playing.
        audioManager->stopEffect();
    }
}

TEST_F(AudioManagerTest, ReportsTenTimesASecondAndForgetsAnEndedEffectWithoutAFinalCall)
{
    std::vector<float> reports;
    audioManager->playEffect("voice1.mp3", [&](float p) { reports.push_back(p); });
    const int id = audioManager->effectId;
    audio->setDuration(id, 10.f);
    // One poll every 0.1 s makes ten reports in one second.
    stage.advance(1.f);
    EXPECT_EQ(reports.size(), 10u);

    // The end is noticed at the next poll, which clears the id and the listener without an
    // eleventh report.
    audio->finish(id);
    stage.advance(0.1f);
    EXPECT_EQ(audioManager->effectId, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_FALSE(audioManager->effectProgressCallback);
    EXPECT_EQ(reports.size(), 10u);
}

TEST_F(AudioManagerTest, ThePollOutlivesSceneChangesAndIsNeverPaused)
{
    int reports = 0;
    audioManager->playEffect("voice1.mp3", [&](float) { ++reports; });
    audio->setDuration(audioManager->effectId, 10.f);
    stage.run(Scene::create());
    stage.advance(0.5f);
    EXPECT_EQ(reports, 5);
    // The poll is scheduled with the manager itself as target, not with a node of the scene, so
    // replacing the scene neither removes nor pauses it.
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    EXPECT_TRUE(scheduler->isScheduled(CC_SCHEDULE_SELECTOR(AudioManager::update), audioManager));
    EXPECT_FALSE(scheduler->isTargetPaused(audioManager));
}

TEST_F(AudioManagerTest, AListenerMayStopOrReplaceItsOwnEffect)
{
    int calls = 0;
    // The listener replaces itself while it is running, then stops the replacement. The manager
    // must cope with its stored callback and id changing during the call.
    audioManager->playEffect("voice1.mp3", [&](float) {
        ++calls;
        audioManager->playEffect("voice2.mp3", [&](float) { ++calls; });
        audioManager->stopEffect();
    });
    audio->setDuration(audioManager->effectId, 2.f);
    // Time for three polls, yet one call in all: the inner listener's effect is stopped before a
    // poll can reach it.
    stage.advance(0.3f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(audioManager->effectId, AudioEngine::INVALID_AUDIO_ID);
}

TEST_F(AudioManagerTest, StopEffectFreesTheChannelOnlyWhenSomethingPlays)
{
    // On a free channel no stop request reaches the engine.
    audioManager->stopEffect();
    EXPECT_TRUE(audio->stops().empty());

    audioManager->playEffect("voice1.mp3", [](float) {});
    const int id = audioManager->effectId;
    audioManager->stopEffect();
    EXPECT_EQ(audio->stops(), std::vector<int>{id});
    EXPECT_EQ(audioManager->effectId, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_FALSE(audioManager->effectProgressCallback);
}

TEST_F(AudioManagerTest, MusicIsNeverRestartedWhileItPlays)
{
    audioManager->playMusic("LoginBg.mp3");
    const int id = audioManager->musicId;
    ASSERT_GT(id, AudioEngine::INVALID_AUDIO_ID);
    // The same file and then a different one are both ignored while music plays, so the engine
    // sees one play and the id stays.
    audioManager->playMusic("LoginBg.mp3");
    audioManager->playMusic("voice1.mp3");
    ASSERT_EQ(audio->plays().size(), 1u);
    EXPECT_TRUE(audio->plays()[0].loop);
    EXPECT_EQ(audioManager->musicId, id);
    // Effects come and go on their own channel.
    audioManager->playEffect("voice2.mp3");
    audioManager->stopEffect();
    EXPECT_TRUE(audio->isLive(id));

    audioManager->stopMusic();
    EXPECT_FALSE(audio->isLive(id));
    audioManager->playMusic("LoginBg.mp3");
    // A larger id means a new play: once stopped, the channel accepts music again.
    EXPECT_GT(audioManager->musicId, id);
}

TEST_F(AudioManagerTest, MusicThatCannotPlayLeavesTheChannelFreeForTheNextRequest)
{
    // A failed play must leave the invalid id behind. If the manager took the channel as busy, the
    // request for "voice1.mp3" below would be ignored like any request made during playing music.
    audio->failPath("LoginBg.mp3");
    audioManager->playMusic("LoginBg.mp3");
    EXPECT_EQ(audioManager->musicId, AudioEngine::INVALID_AUDIO_ID);
    audioManager->playMusic("voice1.mp3");
    EXPECT_GT(audioManager->musicId, AudioEngine::INVALID_AUDIO_ID);
}

} // namespace
