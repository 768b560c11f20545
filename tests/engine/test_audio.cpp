// The audio engine: ids, states, times and mixing, on the real SDL2_mixer backend
// (through SDL's dummy driver when there is no sound card), on the silent timing
// backend, and on the scripted backend for what a real device cannot show.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <thread>

#include "audio/AudioEngine.h"
#include "audio/NullAudioBackend.h"
#include "platform/GLView.h"
#include "scene/Director.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"

using namespace cocos2d;
using cocos2d::experimental::AudioEngine;
using State = AudioEngine::AudioState;

namespace {

const std::string kFixtures = std::string(CLASSBRIDGE_SOURCE_DIR) + "/tests/fixtures/audio/";

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A mono 16-bit PCM WAV file of the given length.
std::string wavBytes(double seconds, int rate = 8000)
{
    const std::uint32_t samples = static_cast<std::uint32_t>(std::lround(seconds * rate));
    std::string out;
    auto put = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    out += "RIFF";
    put(36 + samples * 2, 4);
    out += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(static_cast<std::uint32_t>(rate), 4);
    put(static_cast<std::uint32_t>(rate) * 2, 4);
    put(2, 2);
    put(16, 2);
    out += "data";
    put(samples * 2, 4);
    for (std::uint32_t i = 0; i < samples; ++i) {
        put(static_cast<std::uint32_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.1))) & 0xFFFF, 2);
    }
    return out;
}

double wallSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void sleepSeconds(double s)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(s));
}

// Sounds in a temporary program folder, found through the search paths.
class AudioFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.write("sounds/short.mp3", fileBytes(kFixtures + "tone_0.3s.mp3"));
        folder.write("sounds/long.mp3", fileBytes(kFixtures + "tone_2.0s.mp3"));
        folder.write("sounds/short.wav", wavBytes(0.3));
        folder.setSearchPaths({"sounds/"});
        ASSERT_GT(FileUtils::getInstance()->getFileSize("short.mp3"), 0) << "fixture missing";
    }

    cbtest::ProgramFolder folder;
    cbtest::Stage stage;
};

// ---- the real SDL2_mixer backend ---------------------------------------------------

class MixerAudio : public AudioFiles {
protected:
    static void SetUpTestSuite()
    {
        // CI has no sound card; a developer's machine stays quiet too.
#ifdef _WIN32
        if (!std::getenv("SDL_AUDIODRIVER")) _putenv_s("SDL_AUDIODRIVER", "dummy");
#else
        setenv("SDL_AUDIODRIVER", "dummy", 0);
#endif
    }
    void SetUp() override
    {
        AudioFiles::SetUp();
        AudioEngine::setBackend(experimental::createMixerAudioBackend());
    }
    void TearDown() override
    {
        AudioEngine::end();
        AudioEngine::setBackend(nullptr);
    }

    // Steps ticks in real time until the sound is no longer PLAYING; the seconds
    // that took, or a negative value after `limit`.
    double secondsUntilEnded(int id, double limit)
    {
        const double start = wallSeconds();
        while (wallSeconds() - start < limit) {
            stage.step();
            if (AudioEngine::getState(id) != State::PLAYING) return wallSeconds() - start;
            sleepSeconds(0.005);
        }
        return -1.0;
    }
};

TEST_F(MixerAudio, ShortSoundPlaysThenReadsAsError)
{
    cbtest::LogRecorder log;
    EXPECT_EQ(AudioEngine::play2d(""), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::play2d("missing.mp3"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(log.count("missing.mp3"), 1u);

    const double started = wallSeconds();
    const int id = AudioEngine::play2d("short.mp3");
    ASSERT_GE(id, 0);
    EXPECT_NE(AudioEngine::getBackend()->name().find("sdl2_mixer"), std::string::npos)
        << AudioEngine::getBackend()->name();
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
    EXPECT_NEAR(AudioEngine::getDuration(id), 0.3, 0.05);

    const double ended = secondsUntilEnded(id, 5.0);
    ASSERT_GE(ended, 0.0) << "the sound never ended";
    EXPECT_GE(wallSeconds() - started, 0.25) << "ended before its length had played";
    EXPECT_EQ(AudioEngine::getState(id), State::ERROR);
    EXPECT_EQ(AudioEngine::getCurrentTime(id), 0.0f);
    EXPECT_EQ(AudioEngine::getDuration(id), -1.0f);
}

TEST_F(MixerAudio, IdsAreNeverReused)
{
    EXPECT_EQ(AudioEngine::getState(987654), State::ERROR);
    EXPECT_EQ(AudioEngine::getState(AudioEngine::INVALID_AUDIO_ID), State::ERROR);
    const int a = AudioEngine::play2d("short.mp3");
    const int b = AudioEngine::play2d("short.mp3");
    AudioEngine::stop(a);
    const int c = AudioEngine::play2d("short.mp3");
    AudioEngine::end();
    const int d = AudioEngine::play2d("short.wav");
    ASSERT_GE(a, 0);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_LT(c, d);
    EXPECT_EQ(AudioEngine::getState(d), State::PLAYING) << "the device reopens after end()";
}

TEST_F(MixerAudio, LoopingMusicAndAnEffectMixAndSurviveMinimise)
{
    const int music = AudioEngine::play2d("short.mp3", true, 0.5f);
    const int effect = AudioEngine::play2d("long.mp3");
    ASSERT_GE(music, 0);
    ASSERT_GE(effect, 0);
    EXPECT_EQ(AudioEngine::getState(music), State::PLAYING);
    EXPECT_EQ(AudioEngine::getState(effect), State::PLAYING);

    AudioEngine::stop(effect);
    EXPECT_EQ(AudioEngine::getState(effect), State::ERROR);
    EXPECT_EQ(AudioEngine::getState(music), State::PLAYING);

    // Minimised with the director stopped, for longer than the music lasts.
    HeadlessGLView* view = HeadlessGLView::create(Size(1280, 720));
    RefGuard keepView(view);
    view->handleMinimized();
    Director::getInstance()->stopAnimation();
    const float length = AudioEngine::getDuration(music);
    const double start = wallSeconds();
    while (wallSeconds() - start < length * 1.6) {
        stage.step();
        sleepSeconds(0.01);
    }
    EXPECT_EQ(AudioEngine::getState(music), State::PLAYING) << "a looping sound ended";
    EXPECT_LT(AudioEngine::getCurrentTime(music), length) << "the current time restarts with each loop";
    view->handleRestored();
    Director::getInstance()->startAnimation();
    stage.advance(0.1f);
    EXPECT_EQ(AudioEngine::getState(music), State::PLAYING);

    AudioEngine::stop(music);
    EXPECT_EQ(AudioEngine::getState(music), State::ERROR);
}

TEST_F(MixerAudio, DurationAndCurrentTimeFollowTheClock)
{
    const int id = AudioEngine::play2d("long.mp3");
    ASSERT_GE(id, 0);
    EXPECT_NEAR(AudioEngine::getDuration(id), 2.0, 0.05);
    float previous = AudioEngine::getCurrentTime(id);
    EXPECT_LT(previous, 0.1f);
    for (int i = 0; i < 4; ++i) {
        const double before = wallSeconds();
        sleepSeconds(0.1);
        const float now = AudioEngine::getCurrentTime(id);
        const double waited = wallSeconds() - before;
        EXPECT_NEAR(now - previous, waited, 0.02);
        EXPECT_NEAR(now - previous, 0.1, 0.1);
        previous = now;
    }
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
}

TEST_F(MixerAudio, UndecodableFilesGiveTheInvalidId)
{
    folder.write("sounds/garbage.mp3", std::string(4096, '\x37'));
    folder.write("sounds/empty.wav", wavBytes(0.0));
    folder.write("sounds/text.mp3", "not a sound at all");
    folder.makeDir("sounds/folder.mp3");
    // Hours of sound at a tiny sample rate: decoding would expand to gigabytes.
    folder.write("sounds/slow.wav", wavBytes(5000.0, 100));
    folder.write("sounds/slowest.wav", wavBytes(500000.0, 1));
    for (const char* name : {"garbage.mp3", "empty.wav", "text.mp3", "folder.mp3", "slow.wav", "slowest.wav"}) {
        cbtest::LogRecorder log;
        EXPECT_EQ(AudioEngine::play2d(name, true), AudioEngine::INVALID_AUDIO_ID) << name;
        EXPECT_EQ(log.count(name), 1u) << name;
    }
    // The engine is still fine afterwards.
    const int id = AudioEngine::play2d("short.wav");
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
    EXPECT_NEAR(AudioEngine::getDuration(id), 0.3, 0.01);
}

TEST_F(MixerAudio, ManySoundsAtOnce)
{
    std::vector<int> ids;
    for (int i = 0; i < 40; ++i) ids.push_back(AudioEngine::play2d(i % 2 ? "short.wav" : "long.mp3", i % 3 == 0));
    for (int id : ids) {
        ASSERT_GE(id, 0);
        EXPECT_EQ(AudioEngine::getState(id), State::PLAYING) << id;
    }
    AudioEngine::stopAll();
    for (int id : ids) EXPECT_EQ(AudioEngine::getState(id), State::ERROR) << id;
}

// ---- the silent timing backend ------------------------------------------------------

TEST_F(AudioFiles, SilentBackendTimesWavFilesOnItsClock)
{
    double clock = 100.0;
    AudioEngine::setBackend(experimental::createSilentAudioBackend([&clock] { return clock; }));
    const int once = AudioEngine::play2d("short.wav");
    const int looped = AudioEngine::play2d("short.wav", true);
    ASSERT_GE(once, 0);
    EXPECT_EQ(AudioEngine::getBackend()->name(), "silent");
    EXPECT_NEAR(AudioEngine::getDuration(once), 0.3, 1e-3);

    clock += 0.1;
    EXPECT_NEAR(AudioEngine::getCurrentTime(once), 0.1, 1e-3);
    EXPECT_EQ(AudioEngine::getState(once), State::PLAYING);
    clock += 0.25;
    EXPECT_EQ(AudioEngine::getState(once), State::ERROR);
    EXPECT_EQ(AudioEngine::getState(looped), State::PLAYING);
    EXPECT_NEAR(AudioEngine::getCurrentTime(looped), 0.05, 1e-3);

    // Without an audio device MP3 cannot be decoded, so it is refused at once.
    EXPECT_EQ(AudioEngine::play2d("short.mp3"), AudioEngine::INVALID_AUDIO_ID);
    AudioEngine::setBackend(nullptr);
}

// ---- the scripted backend -----------------------------------------------------------

TEST_F(AudioFiles, NullBackendRecordsAndFollowsItsScript)
{
    cbtest::NullAudio audio;
    audio->failPath("broken.mp3");
    folder.write("sounds/broken.mp3", "x");

    const int music = AudioEngine::play2d("long.mp3", true, 0.4f);
    const int loud = AudioEngine::play2d("short.mp3", false, 7.0f);
    const int nan = AudioEngine::play2d("short.mp3", false, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(AudioEngine::play2d("broken.mp3"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::play2d("missing.mp3"), AudioEngine::INVALID_AUDIO_ID);

    const auto& plays = audio->plays();
    ASSERT_EQ(plays.size(), 4u) << "a missing file never reaches the backend";
    EXPECT_EQ(plays[0].path, "long.mp3");
    EXPECT_EQ(plays[0].fullPath, folder.path("sounds/long.mp3"));
    EXPECT_TRUE(plays[0].loop);
    EXPECT_FLOAT_EQ(plays[0].volume, 0.4f);
    EXPECT_FLOAT_EQ(plays[1].volume, 1.0f);
    EXPECT_FLOAT_EQ(plays[2].volume, 1.0f);
    EXPECT_FALSE(plays[3].accepted);

    audio->setDuration(music, 2.0f);
    audio->setCurrentTime(music, 0.5f);
    EXPECT_EQ(AudioEngine::getDuration(music), 2.0f);
    EXPECT_EQ(AudioEngine::getCurrentTime(music), 0.5f);
    EXPECT_EQ(AudioEngine::getDuration(loud), -1.0f) << "unknown until set";
    audio->setState(loud, State::INITIALIZING);
    EXPECT_EQ(AudioEngine::getState(loud), State::INITIALIZING);

    // An effect that ends is unknown within the same tick.
    audio->finish(nan);
    EXPECT_EQ(AudioEngine::getState(nan), State::ERROR);

    AudioEngine::stop(loud);
    AudioEngine::stop(AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(audio->stops(), std::vector<int>{loud});
    EXPECT_EQ(audio->liveIds(), std::vector<int>{music});
}

TEST_F(AudioFiles, TheLayerNeverStopsSoundByItself)
{
    cbtest::NullAudio audio;
    const int music = AudioEngine::play2d("long.mp3", true);
    HeadlessGLView* view = HeadlessGLView::create(Size(1280, 720));
    RefGuard keepView(view);
    view->handleMinimized();
    Director::getInstance()->stopAnimation();
    stage.advance(1.0f);
    view->handleRestored();
    Director::getInstance()->startAnimation();
    stage.advance(1.0f);
    Director::getInstance()->reset();
    EXPECT_TRUE(audio->stops().empty());
    EXPECT_EQ(audio->stopAllCalls(), 0);
    EXPECT_EQ(audio->shutdownCalls(), 0);
    EXPECT_EQ(AudioEngine::getState(music), State::PLAYING);
}

} // namespace
