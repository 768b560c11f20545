// The video sprite against the libvlc test double: set-up and its failures, the
// shared libvlc instance and the worker, the first picture and the events, the
// controls, and the hand-over of pictures from the decoder thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "FakeVlc.h"
#include "VlcTesting.h"
#include "cocos2d.h"
#include "render/Screenshot.h"
#include "support/Images.h"
#include "support/Stage.h"
#include "video/VideoSprite.h"
#include "video/VlcHost.h"

USING_NS_CC;
using VE = VideoSprite::VideoEnumType;

namespace {

class VideoSpriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        videotest::startVlc();
        for (const char* image : {"video/loadingbg.png", "video/loading.png", "video/loading1.png"})
            cbtest::writePNG(folder, image, 1280, 40);
        cbtest::writePNG(folder, "video/loadbutton.png", 30, 30);
        for (const char* image : {"video/pasue.png", "video/resume.png", "video/jump.png"})
            cbtest::writePNG(folder, image, 100, 100);
        folder.write("movie/a.mp4", "not really a movie");
    }
    void TearDown() override
    {
        // Leaving the scene destroys the sprite, which must give everything back:
        // its player, and its reference to the instance (the process keeps one).
        stage.run(Scene::create());
        stage.step();
        scene = nullptr;
        sprite = nullptr;
        videotest::expectNothingLeft();
    }
    void settle() { videotest::settle(stage); }

    // A sprite at the window centre of a running scene, its events recorded; with
    // `wait`, the worker has made its player and the first tick took it. With
    // `whiteUnder` the screen under the sprite is white.
    VideoSprite* start(bool play = true, bool wait = true, bool whiteUnder = false)
    {
        scene = Scene::create();
        stage.run(scene);
        if (whiteUnder) scene->addChild(LayerColor::create(Color4B(255, 255, 255, 255)));
        sprite = VideoSprite::create(folder.path("movie/a.mp4"));
        EXPECT_NE(sprite, nullptr);
        const Size win = Director::getInstance()->getWinSize();
        sprite->setPosition(Vec2(win.width / 2, win.height / 2));
        sprite->videoCallback = [this](VE e) { events.push_back(e); };
        scene->addChild(sprite);
        if (play) sprite->play();
        stage.step();
        if (wait) settle();
        return sprite;
    }
    // The colour of the texture's first pixel (R, G, B, A in one value); 0 before the first picture.
    uint32_t shownPixel() const
    {
        Texture2D* t = sprite->getFrameTexture();
        if (!t || t->getPixels().size() < 4) return 0;
        const uint8_t* p = t->getPixels().data();
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
    // Whether every pixel of the texture is the first one: no picture mixed of two.
    bool shownPictureIsWhole() const
    {
        Texture2D* t = sprite->getFrameTexture();
        if (!t) return true;
        const std::vector<uint8_t>& px = t->getPixels();
        for (std::size_t i = 4; i + 4 <= px.size(); i += 4)
            if (std::memcmp(px.data() + i, px.data(), 4) != 0) return false;
        return true;
    }
    int count(VE e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
    int count_finished() const { return count(VE::Finished); }
    // Delivers a picture and lets the main thread see it.
    void firstPicture()
    {
        ASSERT_EQ(fakevlc::deliverFrames(1), 1);
        stage.step();
        ASSERT_EQ(count(VE::Started), 1);
    }

    cbtest::Stage stage;
    cbtest::ProgramFolder folder;
    Scene* scene = nullptr;
    VideoSprite* sprite = nullptr;
    std::vector<VE> events;
};

struct ScaleCase {
    float scale;
    unsigned width, height;
};

TEST_F(VideoSpriteTest, PictureSizeIsTheWindowInPixels)
{
    for (const ScaleCase c : {ScaleCase{1.f, 1280, 720}, ScaleCase{1.6f, 2048, 1152}}) {
        SCOPED_TRACE(c.scale);
        fakevlc::reset();
        Director::getInstance()->setContentScaleFactor(c.scale);
        start();
        const fakevlc::Record r = fakevlc::record();
        EXPECT_EQ(r.chroma, "RGBA");
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.height, c.height);
        EXPECT_EQ(r.pitch, c.width * 4);
        EXPECT_EQ(sprite->getContentSize().width, 1280.f);
        // The end and the error both count as the end.
        EXPECT_EQ(r.attachedEvents, (std::vector<int>{265, 266}));
        sprite->removeFromParent();
        settle();
        EXPECT_EQ(fakevlc::livePlayers(), 0);
    }
    Director::getInstance()->setContentScaleFactor(1.f);
}

struct FailureCase {
    const char* name;
    bool failNew, failPlayer, failMedia;
};

TEST_F(VideoSpriteTest, AFailedSetUpReportsFinishedOnceAndStaysInert)
{
    for (const FailureCase c : {FailureCase{"instance", true, false, false}, FailureCase{"player", false, true, false},
                                FailureCase{"media", false, false, true}}) {
        SCOPED_TRACE(c.name);
        fakevlc::Options options;
        options.failNew = c.failNew;
        options.failPlayer = c.failPlayer;
        options.failMedia = c.failMedia;
        videotest::restartVlc(options);
        events.clear();
        start();
        sprite->play();
        sprite->play();
        stage.advance(0.5f);
        EXPECT_EQ(events, (std::vector<VE>{VE::Finished}));
        const fakevlc::Record r = fakevlc::record();
        EXPECT_LE(r.instancesCreated, 1);
        EXPECT_LE(r.playersCreated, 1);
        EXPECT_EQ(r.playCalls, 0);
        // A touch on the inert sprite shows nothing and breaks nothing.
        stage.tap(Vec2(640, 360));
        sprite->onPause();
        sprite->onResume();
        sprite->onJump();
        EXPECT_EQ(events.size(), 1u);
        sprite->removeFromParent();
        settle();
        const fakevlc::Record after = fakevlc::record();
        EXPECT_EQ(after.playersReleased, after.playersCreated);
        EXPECT_LE(fakevlc::instanceReferences(), 1);
    }
}

// The main thread never waits for libvlc: while the instance is still being
// made, the sprite is there, takes touches and reports nothing; its player comes
// on a later frame and the movie starts then, or the failure is reported then.
struct SlowStartCase {
    const char* name;
    bool instanceFails;
};

TEST_F(VideoSpriteTest, AnInstanceStillBeingMadeDelaysThePlayerNotTheFrame)
{
    for (const SlowStartCase c : {SlowStartCase{"instance comes", false}, SlowStartCase{"instance fails", true}}) {
        SCOPED_TRACE(c.name);
        fakevlc::Options options;
        options.holdNew = true;
        options.failNew = c.instanceFails;
        videotest::restartVlc(options);
        events.clear();
        // With libvlc_new held on the worker, none of this may wait for it.
        start(true, false);
        sprite->play();
        stage.advance(0.5f);
        stage.tap(Vec2(640, 360));
        EXPECT_TRUE(sprite->isSettingUp());
        EXPECT_FALSE(sprite->hasPlayer());
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(fakevlc::record().playCalls, 0);
        EXPECT_EQ(sprite->getFrameTexture(), nullptr);

        fakevlc::releaseNew();
        settle();
        EXPECT_FALSE(sprite->isSettingUp());
        if (c.instanceFails) {
            EXPECT_EQ(events, (std::vector<VE>{VE::Finished}));
            EXPECT_TRUE(sprite->hasFailed());
            EXPECT_EQ(fakevlc::record().playersCreated, 0);
        } else {
            EXPECT_TRUE(sprite->hasPlayer());
            // Asked for twice while waiting: started once.
            EXPECT_EQ(fakevlc::record().playCalls, 1);
            firstPicture();
        }
        sprite->removeFromParent();
        settle();
    }
}

TEST_F(VideoSpriteTest, ASpriteGoneBeforeItsPlayerCameLeavesNothingBehind)
{
    fakevlc::Options options;
    options.holdNew = true;
    videotest::restartVlc(options);
    start(true, false);
    sprite->removeFromParent();
    stage.step();
    fakevlc::releaseNew();
    VlcHost::drain();
    const fakevlc::Record r = fakevlc::record();
    EXPECT_EQ(r.playersCreated, 1);
    EXPECT_EQ(r.playersReleased, 1);
    EXPECT_EQ(r.playCalls, 0);
    EXPECT_EQ(fakevlc::instanceReferences(), 1);
    EXPECT_TRUE(events.empty());
}

TEST_F(VideoSpriteTest, EverySpriteSharesTheProcesssOneInstanceAndLibvlcsSlowCallsRunOnTheWorker)
{
    // Made at start-up (the fixture), before any sprite.
    EXPECT_EQ(fakevlc::record().instancesCreated, 1);
    EXPECT_EQ(fakevlc::instanceReferences(), 1);
    start();
    VideoSprite* second = VideoSprite::create(folder.path("movie/a.mp4"));
    ASSERT_NE(second, nullptr);
    scene->addChild(second);
    second->play();
    settle();
    EXPECT_TRUE(sprite->hasPlayer());
    EXPECT_TRUE(second->hasPlayer());
    EXPECT_EQ(fakevlc::livePlayers(), 2);
    // One reference for the process and one for each sprite.
    EXPECT_EQ(fakevlc::instanceReferences(), 3);
    second->removeFromParent();
    settle();
    EXPECT_EQ(fakevlc::instanceReferences(), 2);
    firstPicture();
    sprite->removeFromParent();
    settle();

    const fakevlc::Record r = fakevlc::record();
    EXPECT_EQ(r.instancesCreated, 1);
    EXPECT_EQ(r.instancesReleased, 0);
    EXPECT_EQ(r.playersCreated, 2);
    EXPECT_EQ(r.playersReleased, 2);
    EXPECT_EQ(fakevlc::instanceReferences(), 1);
    const std::thread::id main = std::this_thread::get_id();
    for (const std::thread::id id : {r.newThread, r.playerThread, r.stopThread}) {
        EXPECT_NE(id, std::thread::id());
        EXPECT_NE(id, main);
    }
    // The next sprite after all have gone still finds the instance there.
    start();
    EXPECT_TRUE(sprite->hasPlayer());
    EXPECT_EQ(fakevlc::record().instancesCreated, 1);
}

TEST_F(VideoSpriteTest, StartedFollowsTheFirstPictureOnce)
{
    start();
    EXPECT_EQ(fakevlc::record().playCalls, 1);
    EXPECT_EQ(fakevlc::record().paths, (std::vector<std::string>{folder.path("movie/a.mp4")}));
    stage.advance(0.2f);
    EXPECT_TRUE(events.empty());
    firstPicture();
    EXPECT_EQ(fakevlc::deliverFrames(5), 5);
    stage.advance(0.2f);
    EXPECT_EQ(events, (std::vector<VE>{VE::Started}));
}

TEST_F(VideoSpriteTest, TheDecodedPictureCoversTheWindowAndReplacesWhatLiesUnder)
{
    for (const ScaleCase c : {ScaleCase{1.f, 1280, 720}, ScaleCase{1.6f, 2048, 1152}}) {
        SCOPED_TRACE(c.scale);
        fakevlc::reset();
        Director::getInstance()->setContentScaleFactor(c.scale);
        const int w = static_cast<int>(c.width), h = static_cast<int>(c.height);
        cbtest::SoftwareScreen screen(w, h);
        // A white screen under the movie.
        start(true, true, true);
        stage.step();
        // Before the first picture nothing is drawn: what lies under shows.
        EXPECT_EQ(screen.picture().channel(w / 2, h / 2, 1), 255);
        EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::DISABLE);
        // A half-transparent red picture: drawn without blending, it is pure red
        // on the screen, not pink.
        ASSERT_EQ(fakevlc::deliverFrames(1, 0xff000080u), 1);
        stage.step();
        const Picture p = screen.picture();
        for (const auto& xy : std::vector<std::pair<int, int>>{{1, 1}, {w - 2, 1}, {w / 2, h / 2}, {1, h - 2},
                                                               {w - 2, h - 2}}) {
            SCOPED_TRACE(testing::Message() << xy.first << "," << xy.second);
            EXPECT_GT(p.channel(xy.first, xy.second, 0), 200);
            EXPECT_LT(p.channel(xy.first, xy.second, 1), 40);
            EXPECT_LT(p.channel(xy.first, xy.second, 2), 40);
        }
        // A later picture replaces it; one copy per picture, none lost.
        ASSERT_EQ(fakevlc::deliverFrames(1, 0x0000ffffu), 1);
        stage.step();
        EXPECT_GT(screen.picture().channel(w / 2, h / 2, 2), 200);
        EXPECT_EQ(sprite->getFramesUploaded(), 2u);
        EXPECT_EQ(sprite->getFramesDropped(), 0u);
        // Two pictures between draws: the first of them was never shown.
        ASSERT_EQ(fakevlc::deliverFrames(2), 2);
        stage.step();
        EXPECT_EQ(sprite->getFramesDropped(), 1u);
        sprite->removeFromParent();
        settle();
    }
    Director::getInstance()->setContentScaleFactor(1.f);
}

// Each picture the decoder delivers reaches the texture in order, also when
// nothing draws when it comes (no tick, or the sprite hidden): it waits for the
// next tick instead of being lost.
TEST_F(VideoSpriteTest, EachPictureIsShownInOrderAndWaitsForTheNextTick)
{
    start();
    struct Delivery {
        const char* when;
        uint32_t rgba;
        bool hidden;
    };
    const Delivery deliveries[] = {
        {"first", 0x102030ffu, false},
        {"second", 0x405060ffu, false},
        {"while hidden", 0x708090ffu, true},
        {"hidden again", 0xa0b0c0ffu, true},
        {"shown again", 0xd0e0f0ffu, false},
    };
    uint64_t uploaded = 0;
    for (const Delivery& d : deliveries) {
        SCOPED_TRACE(d.when);
        sprite->setVisible(!d.hidden);
        ASSERT_EQ(fakevlc::deliverFrames(1, d.rgba), 1);
        // Nothing has run on the main thread since the picture came.
        EXPECT_NE(shownPixel(), d.rgba);
        stage.step();
        EXPECT_EQ(shownPixel(), d.rgba);
        EXPECT_TRUE(shownPictureIsWhole());
        EXPECT_EQ(sprite->getFramesUploaded(), ++uploaded);
        EXPECT_EQ(sprite->getFramesDropped(), 0u);
        // A tick without a new picture changes nothing.
        stage.step();
        EXPECT_EQ(shownPixel(), d.rgba);
        EXPECT_EQ(sprite->getFramesUploaded(), uploaded);
    }
}

// The decoder thread writes pictures as fast as it can while the main thread
// ticks: every picture the texture shows is whole (never part of two), the
// numbers only go up, and every delivered picture was either shown or replaced.
TEST_F(VideoSpriteTest, PicturesStreamedDuringTicksArriveWholeAndInOrder)
{
    start();
    const int count = 200;
    ASSERT_TRUE(fakevlc::streamNumbered(count, 0.0));
    uint32_t last = 0;
    int ticks = 0;
    while (count_finished() == 0 && ticks < 100000) {
        stage.step();
        ++ticks;
        ASSERT_TRUE(shownPictureIsWhole()) << "tick " << ticks;
        const uint32_t shown = shownPixel();
        ASSERT_GE(shown, last) << "tick " << ticks;
        last = shown;
    }
    ASSERT_EQ(count_finished(), 1);
    EXPECT_EQ(last, fakevlc::numberedPixel(count));
    EXPECT_EQ(fakevlc::delivered(), count);
    EXPECT_EQ(sprite->getFramesUploaded() + sprite->getFramesDropped(), static_cast<uint64_t>(count));
}

TEST_F(VideoSpriteTest, TheEndAndAPlaybackErrorReportFinishedOnce)
{
    for (const int type : {265, 266}) {
        SCOPED_TRACE(type);
        fakevlc::reset();
        events.clear();
        start();
        firstPicture();
        ASSERT_TRUE(fakevlc::fireEvent(type));
        ASSERT_TRUE(fakevlc::fireEvent(type));
        stage.advance(0.3f);
        EXPECT_EQ(events, (std::vector<VE>{VE::Started, VE::Finished}));
        // A skip after the end reports nothing more.
        sprite->onJump();
        EXPECT_EQ(events.size(), 2u);
        sprite->removeFromParent();
        settle();
    }
}

TEST_F(VideoSpriteTest, AnEventBeforeTheFirstPictureStillEnds)
{
    start();
    ASSERT_TRUE(fakevlc::fireEvent(266));
    stage.step();
    EXPECT_EQ(events, (std::vector<VE>{VE::Finished}));
}

TEST_F(VideoSpriteTest, SliderFollowsThePlayTime)
{
    start();
    firstPicture();
    fakevlc::setTimeMs(2599);
    stage.step();
    EXPECT_EQ(sprite->getSlider()->getPercent(), 25);
    // An unknown length leaves the slider where it is.
    fakevlc::options().lengthMs = 0;
    fakevlc::setTimeMs(9000);
    stage.step();
    EXPECT_EQ(sprite->getSlider()->getPercent(), 25);
}

TEST_F(VideoSpriteTest, ControlsShowOnlyAfterTheFirstPictureAndHideFiveSecondsAfterTheLastTouch)
{
    start();
    stage.tap(Vec2(300, 300));
    stage.step();
    EXPECT_FALSE(sprite->areControlsShown());
    EXPECT_FALSE(cbtest::isShown(sprite->getControlLayer()));

    firstPicture();
    stage.tap(Vec2(300, 300));
    EXPECT_TRUE(sprite->areControlsShown());
    EXPECT_TRUE(cbtest::isShown(sprite->getPauseButton()));
    EXPECT_FALSE(cbtest::isShown(sprite->getResumeButton()));
    EXPECT_TRUE(cbtest::isShown(sprite->getSkipButton()));
    stage.advance(4.f);
    // Touching again restarts the wait.
    stage.tap(Vec2(300, 300));
    stage.advance(4.f);
    EXPECT_TRUE(sprite->areControlsShown());
    stage.advance(1.2f);
    EXPECT_FALSE(sprite->areControlsShown());
    EXPECT_FALSE(cbtest::isShown(sprite->getControlLayer()));
}

TEST_F(VideoSpriteTest, DraggingTheSliderToItsEndSeeksTo99PercentAndHoldsBackTheEnd)
{
    start();
    firstPicture();
    stage.tap(Vec2(300, 300));
    ui::Slider* slider = sprite->getSlider();
    stage.touchDown(slider->getWorldPointAtPercent(50.f));
    EXPECT_TRUE(sprite->isSeeking());
    stage.touchMove(slider->getWorldPointAtPercent(100.f));
    // The end arrives while the ball is held: not reported yet.
    ASSERT_TRUE(fakevlc::fireEvent(265));
    stage.advance(0.5f);
    EXPECT_EQ(count(VE::Finished), 0);
    stage.touchUp(slider->getWorldPointAtPercent(100.f));
    EXPECT_FALSE(sprite->isSeeking());
    ASSERT_EQ(fakevlc::record().positions.size(), 1u);
    EXPECT_FLOAT_EQ(fakevlc::record().positions[0], 0.99f);
    stage.step();
    EXPECT_EQ(count(VE::Finished), 1);
}

TEST_F(VideoSpriteTest, SliderReleasedMidwaySeeksThere)
{
    start();
    firstPicture();
    stage.tap(Vec2(300, 300));
    ui::Slider* slider = sprite->getSlider();
    stage.drag(slider->getWorldPointAtPercent(10.f), slider->getWorldPointAtPercent(40.f));
    ASSERT_EQ(fakevlc::record().positions.size(), 1u);
    EXPECT_NEAR(fakevlc::record().positions[0], 0.40f, 0.015f);
    // The hide is pending again after the release.
    stage.advance(5.2f);
    EXPECT_FALSE(sprite->areControlsShown());
}

TEST_F(VideoSpriteTest, PauseThenResumeContinuesWithoutMovingTheSlider)
{
    start();
    firstPicture();
    fakevlc::setTimeMs(3000);
    stage.step();
    EXPECT_EQ(sprite->getSlider()->getPercent(), 30);
    stage.tap(Vec2(300, 300));
    stage.tapNode(sprite->getPauseButton());
    EXPECT_EQ(fakevlc::record().pauseCalls, 1);
    EXPECT_FALSE(cbtest::isShown(sprite->getPauseButton()));
    EXPECT_TRUE(cbtest::isShown(sprite->getResumeButton()));
    // Paused: no pictures, and the slider stays even when the time is moved.
    EXPECT_EQ(fakevlc::deliverFrames(3), 0);
    fakevlc::setTimeMs(5000);
    stage.advance(0.5f);
    EXPECT_EQ(sprite->getSlider()->getPercent(), 30);

    stage.tapNode(sprite->getResumeButton());
    EXPECT_EQ(fakevlc::record().setPauseCalls, 1);
    EXPECT_TRUE(cbtest::isShown(sprite->getPauseButton()));
    EXPECT_FALSE(cbtest::isShown(sprite->getResumeButton()));
    fakevlc::setTimeMs(3000);
    EXPECT_EQ(fakevlc::deliverFrames(1), 1);
    stage.step();
    EXPECT_EQ(sprite->getSlider()->getPercent(), 30);
    EXPECT_EQ(count(VE::Started), 1);
}

TEST_F(VideoSpriteTest, SkipReportsSkippedAndNeverFinished)
{
    start();
    firstPicture();
    stage.tap(Vec2(300, 300));
    stage.tapNode(sprite->getSkipButton());
    EXPECT_EQ(events, (std::vector<VE>{VE::Started, VE::Skipped}));
    EXPECT_FALSE(sprite->hasPlayer());
    VlcHost::drain();
    EXPECT_EQ(fakevlc::livePlayers(), 0);
    EXPECT_EQ(fakevlc::record().stopCalls, 1);
    // The sprite gave its reference back; the instance stays for the next movie.
    EXPECT_EQ(fakevlc::instanceReferences(), 1);
    // The last picture stays on the screen.
    EXPECT_NE(sprite->getFrameTexture(), nullptr);
    stage.advance(0.5f);
    sprite->play();
    sprite->onJump();
    stage.advance(0.5f);
    EXPECT_EQ(events, (std::vector<VE>{VE::Started, VE::Skipped}));
}

TEST_F(VideoSpriteTest, AnOwnerThatRemovesTheSpriteFromItsCallbackIsSafe)
{
    start(false);
    sprite->videoCallback = [this](VE e) {
        events.push_back(e);
        sprite->removeFromParent();
    };
    sprite->play();
    settle();
    firstPicture();
    stage.step();
    EXPECT_EQ(events, (std::vector<VE>{VE::Started}));
    VlcHost::drain();
    EXPECT_EQ(fakevlc::livePlayers(), 0);
}

// The sprite goes while the decoder thread is delivering pictures, or halfway
// through writing one: the player is stopped before the buffers go (the test
// double's decoder finishes its picture inside stop, into memory that must still
// be there), and nothing is left behind.
TEST_F(VideoSpriteTest, RemovingTheSpriteWhileTheDecoderWritesStopsTheDecoderFirst)
{
    for (const bool halfway : {false, true}) {
        SCOPED_TRACE(halfway ? "halfway through a picture" : "while pictures stream");
        fakevlc::reset();
        events.clear();
        start();
        firstPicture();
        if (halfway) {
            ASSERT_TRUE(fakevlc::holdInsidePicture());
        } else {
            ASSERT_TRUE(fakevlc::stream(1000, 500.0));
        }
        stage.step();
        sprite->removeFromParent();
        stage.step();
        VlcHost::drain();
        EXPECT_EQ(fakevlc::livePlayers(), 0);
        const fakevlc::Record r = fakevlc::record();
        EXPECT_EQ(r.playersReleased, 1);
        EXPECT_EQ(r.stopCalls, 1);
        EXPECT_EQ(fakevlc::instanceReferences(), 1);
        EXPECT_EQ(r.mediaReleased, r.mediaCreated);
    }
}

} // namespace
