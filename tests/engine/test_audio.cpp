// The audio engine: ids, states, times and mixing, on the real SDL2_mixer backend
// (through SDL's dummy driver when there is no sound card): looping sounds
// streamed on the music channel, others decoded on the engine's thread and kept;
// on the silent timing backend, and on the scripted backend for what a real
// device cannot show.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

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

    // Waits until the sound's clock runs (it has reached the mixer); false when it
    // ended or `limit` seconds passed first.
    bool heard(int id, double limit = 5.0)
    {
        const double start = wallSeconds();
        while (wallSeconds() - start < limit) {
            if (AudioEngine::getCurrentTime(id) > 0.0f) return true;
            if (AudioEngine::getState(id) != State::PLAYING) return false;
            sleepSeconds(0.001);
        }
        return false;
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
    // The length is known at once from the file's headers, before decoding.
    EXPECT_NEAR(AudioEngine::getDuration(id), 2.0, 0.05);
    ASSERT_TRUE(heard(id));
    EXPECT_NEAR(AudioEngine::getDuration(id), 2.0, 0.05) << "the decoded length";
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

TEST_F(MixerAudio, LoopsStreamOnTheMusicChannelWhileItIsFree)
{
    const int music = AudioEngine::play2d("long.mp3", true, 0.5f);
    ASSERT_GE(music, 0);
    EXPECT_EQ(Mix_PlayingMusic(), 1) << "the looping sound streams";
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    EXPECT_NEAR(AudioEngine::getDuration(music), 2.0, 0.05);
    EXPECT_LT(AudioEngine::getCurrentTime(music), 0.1f);

    // A second loop and an effect beside it play from decoded copies.
    const int secondLoop = AudioEngine::play2d("short.mp3", true);
    const int effect = AudioEngine::play2d("short.wav");
    ASSERT_GE(secondLoop, 0);
    ASSERT_GE(effect, 0);
    EXPECT_TRUE(heard(secondLoop));
    EXPECT_TRUE(heard(effect));
    EXPECT_EQ(AudioEngine::getState(music), State::PLAYING);
    EXPECT_GE(secondsUntilEnded(effect, 5.0), 0.0) << "the effect never ended";
    EXPECT_EQ(AudioEngine::getState(music), State::PLAYING);
    EXPECT_EQ(AudioEngine::getState(secondLoop), State::PLAYING);

    AudioEngine::stop(music);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_EQ(AudioEngine::getState(music), State::ERROR);
    EXPECT_EQ(AudioEngine::getState(secondLoop), State::PLAYING);
    // The freed channel takes the next loop not decoded before.
    const int next = AudioEngine::play2d("long.mp3", true);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    AudioEngine::end();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_EQ(AudioEngine::getState(next), State::ERROR);
    EXPECT_EQ(AudioEngine::getState(secondLoop), State::ERROR);
}

TEST_F(MixerAudio, DecodedSoundsAreKeptPerFileVersion)
{
    const int first = AudioEngine::play2d("short.wav");
    ASSERT_TRUE(heard(first));
    AudioEngine::stop(first);
    // Kept: the clock of the next play runs from the call.
    const int again = AudioEngine::play2d("short.wav");
    sleepSeconds(0.02);
    EXPECT_GE(AudioEngine::getCurrentTime(again), 0.015f);
    AudioEngine::stop(again);

    // The same file replaced by a longer one is read again.
    folder.write("sounds/short.wav", wavBytes(1.0));
    const int replaced = AudioEngine::play2d("short.wav");
    EXPECT_NEAR(AudioEngine::getDuration(replaced), 1.0, 0.01);
    ASSERT_TRUE(heard(replaced));
    EXPECT_NEAR(AudioEngine::getDuration(replaced), 1.0, 0.01);

    // Two plays of a file not decoded yet both start.
    const int a = AudioEngine::play2d("long.mp3");
    const int b = AudioEngine::play2d("long.mp3");
    EXPECT_TRUE(heard(a));
    EXPECT_TRUE(heard(b));
}

TEST_F(MixerAudio, StoppingOrEndingWhileASoundDecodesIsSafe)
{
    // 100 s at 8 kHz: decoded for the device it is more than the engine keeps,
    // so a decode nobody waits for is given up.
    folder.write("sounds/lecture.wav", wavBytes(100.0));
    for (int round = 0; round < 3; ++round) {
        const int id = AudioEngine::play2d("lecture.wav");
        ASSERT_GE(id, 0);
        EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
        EXPECT_NEAR(AudioEngine::getDuration(id), 100.0, 0.01);
        AudioEngine::stop(id);
        EXPECT_EQ(AudioEngine::getState(id), State::ERROR);
        EXPECT_EQ(AudioEngine::getCurrentTime(id), 0.0f);
    }
    // Ended while it decodes, twice over: nothing plays afterwards.
    const int long1 = AudioEngine::play2d("lecture.wav");
    const int click = AudioEngine::play2d("short.wav");
    AudioEngine::end();
    EXPECT_EQ(AudioEngine::getState(long1), State::ERROR);
    EXPECT_EQ(AudioEngine::getState(click), State::ERROR);
    const int long2 = AudioEngine::play2d("lecture.wav", true);
    AudioEngine::end();
    EXPECT_EQ(AudioEngine::getState(long2), State::ERROR);

    // And it plays when left alone.
    const int id = AudioEngine::play2d("lecture.wav");
    EXPECT_TRUE(heard(id, 30.0));
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
}

// Damaged MP3 files from a lesson package: nothing crashes or hangs. A file is
// refused at once (with one log line naming it), or it plays what it holds and,
// unless looping, ends by itself.
TEST_F(MixerAudio, DamagedMp3FilesPlayWhatTheyHoldAndNeverHang)
{
    const std::string mp3 = fileBytes(kFixtures + "tone_2.0s.mp3");
    ASSERT_GT(mp3.size(), 1000u);
    std::string noise;
    for (std::uint32_t i = 0, v = 12345; i < 8192; ++i) {
        v = v * 1103515245u + 12345u;
        noise.push_back(static_cast<char>(v >> 16));
    }
    // Where the first MPEG frame starts (after the ID3 tag sox writes, if any).
    std::size_t frame = 0;
    while (frame + 1 < mp3.size() &&
           !(static_cast<unsigned char>(mp3[frame]) == 0xFF && (static_cast<unsigned char>(mp3[frame + 1]) & 0xE0) == 0xE0)) {
        ++frame;
    }
    ASSERT_LT(frame + 4, mp3.size());

    enum class Outcome { Refused, PlaysThenEnds, Either };
    const struct {
        const char* name;
        std::string bytes;
        Outcome outcome;
    } cases[] = {
        {"zero.mp3", "", Outcome::Refused},
        {"id3-only.mp3", std::string("ID3\x03\x00\x00\x00\x00\x00\x00", 10), Outcome::Refused},
        {"noise.mp3", noise, Outcome::Refused},
        {"cut-in-first-frame.mp3", mp3.substr(0, frame + 20), Outcome::Either},
        {"first-half.mp3", mp3.substr(0, mp3.size() / 2), Outcome::PlaysThenEnds},
        {"header-then-noise.mp3", mp3.substr(0, frame + 4) + noise, Outcome::Either},
        {"holes.mp3", mp3.substr(0, mp3.size() / 3) + noise.substr(0, 600) + mp3.substr(mp3.size() / 2),
         Outcome::PlaysThenEnds},
    };
    for (const auto& c : cases) {
        folder.write(std::string("sounds/") + c.name, c.bytes);
        for (const bool loop : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (loop ? " looping" : ""));
            cbtest::LogRecorder log;
            const int id = AudioEngine::play2d(c.name, loop);
            if (id == AudioEngine::INVALID_AUDIO_ID) {
                EXPECT_NE(c.outcome, Outcome::PlaysThenEnds);
                EXPECT_EQ(log.count(c.name), 1u);
                continue;
            }
            EXPECT_NE(c.outcome, Outcome::Refused);
            if (loop) {
                stage.advance(0.3f);
                AudioEngine::stop(id);
                EXPECT_EQ(AudioEngine::getState(id), State::ERROR);
                continue;
            }
            const double ended = secondsUntilEnded(id, 10.0);
            EXPECT_GE(ended, 0.0) << "never ended";
            if (c.outcome == Outcome::PlaysThenEnds) {
                EXPECT_EQ(log.count(c.name), 0u);
            }
        }
    }
    // The engine is still fine afterwards.
    const int id = AudioEngine::play2d("short.wav");
    EXPECT_TRUE(heard(id));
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
