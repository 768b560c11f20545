// The application loop: launch, ticks, background and foreground, close.
#include <gtest/gtest.h>

#include <functional>

#include "support/Stage.h"

using namespace cocos2d;
using namespace cbtest;

namespace {

// Runs the application loop against a headless window whose event pump serves as the script: it
// counts its own calls, minimises, restores and finally closes the window at fixed polls. A scene
// records the length of each tick, and the app notes at every poll how many ticks have run so far.
// After the run has returned, the tests compare those counts to see when ticking stopped and
// resumed. A null audio backend shows whether sound was left alone and at what point of the
// shutdown it ended.
class TickCounter : public Scene {
public:
    std::vector<float> deltas;
    static TickCounter* create()
    {
        auto* s = new TickCounter();
        s->init();
        s->autorelease();
        return s;
    }
    void onEnter() override
    {
        Scene::onEnter();
        scheduleUpdate();
    }
    void update(float dt) override { deltas.push_back(dt); }
};

class ScriptedApp : public Application {
public:
    bool launchResult = true;
    int background = 0, foreground = 0, polls = 0;
    std::vector<std::size_t> ticksAtPoll;
    TickCounter* scene = nullptr;
    HeadlessGLView* view = nullptr;
    std::function<void()> beforeClose;

    bool applicationDidFinishLaunching() override
    {
        // Leaves before the window and scene exist, so both pointers stay null and no pump is
        // installed.
        if (!launchResult) return false;
        Director* d = Director::getInstance();
        view = HeadlessGLView::create(Size(1920, 1080));
        view->setDesignResolutionSize(1280, 720, ResolutionPolicy::SHOW_ALL);
        d->setOpenGLView(view);
        d->setAnimationInterval(1.f / 60.f);
        scene = TickCounter::create();
        // This extra reference keeps the recorded deltas readable after the run has shut the
        // director down; the test releases it at the end.
        scene->retain();
        d->runWithScene(scene);
        view->setEventPump([this] {
            ++polls;
            // The count is stored before this poll's events are acted on, so an event at poll n
            // can first show in the entry of poll n + 1. Entry i belongs to poll i + 1. The pump
            // has to keep being called while minimised, or poll 10 would never restore the window.
            ticksAtPoll.push_back(scene->deltas.size());
            if (polls == 4) view->handleMinimized();
            if (polls == 5) view->handleMinimized();  // reported twice: one call
            if (polls == 10) view->handleRestored();
            if (polls == 14) {
                if (beforeClose) beforeClose();
                view->end();
            }
        });
        return true;
    }
    void applicationDidEnterBackground() override
    {
        ++background;
        Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override
    {
        ++foreground;
        Director::getInstance()->startAnimation();
    }
};

TEST(ApplicationLoop, BackgroundStopsTicksAndForegroundResumesWithOneInterval)
{
    Stage stage;
    ProgramFolder folder;
    folder.write("music.mp3", "");
    auto backend = std::make_unique<experimental::NullAudioBackend>();
    // Ownership moves to the audio engine on the next line, so this pointer may only be used until
    // the backend is replaced near the end of the test.
    experimental::NullAudioBackend* audio = backend.get();
    experimental::AudioEngine::setBackend(std::move(backend));
    const int music = experimental::AudioEngine::play2d("music.mp3", true);
    ASSERT_GE(music, 0);
    ScriptedApp app;
    bool playingAtClose = false;
    // Asked at the last poll, because once run() has returned the sound is gone and its state can
    // no longer tell whether it was playing.
    app.beforeClose = [&] {
        playingAtClose =
            experimental::AudioEngine::getState(music) == experimental::AudioEngine::AudioState::PLAYING;
    };
    // What was still there when the run's shutdown ended the audio engine.
    bool viewAtAudioEnd = false;
    // Both flags start at the opposite of the expected value, so the test also fails if the hook
    // never runs.
    bool sceneAtAudioEnd = true;
    audio->setShutdownHook([&] {
        viewAtAudioEnd = Director::getInstance()->getOpenGLView() != nullptr;
        sceneAtAudioEnd = Director::getInstance()->getRunningScene() != nullptr;
    });
    EXPECT_EQ(Application::getInstance(), &app);
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(app.background, 1);
    EXPECT_EQ(app.foreground, 1);
    ASSERT_GE(app.ticksAtPoll.size(), 14u);
    // No tick runs while minimised (polls 5 to 10 see the same count).
    EXPECT_EQ(app.ticksAtPoll[4], app.ticksAtPoll[9]);
    // Entry 13 is poll 14, the closing one, so ticks must have resumed in the four polls after the
    // restore.
    EXPECT_GT(app.ticksAtPoll[13], app.ticksAtPoll[9]);
    // The first tick after the restore lasts exactly one interval.
    const std::size_t firstAfter = app.ticksAtPoll[9];
    ASSERT_LT(firstAfter, app.scene->deltas.size());
    EXPECT_FLOAT_EQ(app.scene->deltas[firstAfter], 1.f / 60.f);
    // Minimise and restore leave the sound alone.
    EXPECT_TRUE(audio->stops().empty());
    EXPECT_EQ(audio->stopAllCalls(), 0);
    EXPECT_TRUE(playingAtClose);
    // The shutdown ended the audio engine once, after the scenes and before the
    // window went: nothing plays any more.
    EXPECT_EQ(audio->shutdownCalls(), 1);
    EXPECT_FALSE(sceneAtAudioEnd);
    EXPECT_TRUE(viewAtAudioEnd);
    EXPECT_EQ(experimental::AudioEngine::getState(music), experimental::AudioEngine::AudioState::ERROR);
    // The hook refers to local variables, so it is removed before the backend is dropped.
    audio->setShutdownHook(nullptr);
    experimental::AudioEngine::setBackend(nullptr);
    // On close the director shut down.
    EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
    EXPECT_EQ(Director::getInstance()->getOpenGLView(), nullptr);
    EXPECT_FALSE(app.scene->isRunning());
    app.scene->release();
}

TEST(ApplicationLoop, FailedLaunchReturnsAtOnce)
{
    Stage stage;
    ScriptedApp app;
    app.launchResult = false;
    EXPECT_NE(app.run(), 0);
    EXPECT_EQ(app.polls, 0);
}

} // namespace
