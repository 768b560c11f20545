// The video sprite against the libvlc test double: set-up and its failures, the
// first picture and the events, the controls, and the decoder thread's buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "FakeVlc.h"
#include "cocos2d.h"
#include "render/Screenshot.h"
#include "support/Images.h"
#include "support/Stage.h"
#include "video/VideoSprite.h"

USING_NS_CC;
using VE = VideoSprite::VideoEnumType;

namespace {

class VideoSpriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakevlc::reset();
        for (const char* image : {"video/loadingbg.png", "video/loading.png", "video/loading1.png"})
            cbtest::writePNG(folder, image, 1280, 40);
        cbtest::writePNG(folder, "video/loadbutton.png", 30, 30);
        for (const char* image : {"video/pasue.png", "video/resume.png", "video/jump.png"})
            cbtest::writePNG(folder, image, 100, 100);
        folder.write("movie/a.mp4", "not really a movie");
    }
    void TearDown() override
    {
        // Leaving the scene destroys the sprite, which must give everything back.
        scene = nullptr;
        sprite = nullptr;
    }

    // A sprite at the window centre of a running scene, its events recorded.
    VideoSprite* start(bool play = true)
    {
        scene = Scene::create();
        stage.run(scene);
        sprite = VideoSprite::create(folder.path("movie/a.mp4"));
        EXPECT_NE(sprite, nullptr);
        const Size win = Director::getInstance()->getWinSize();
        sprite->setPosition(Vec2(win.width / 2, win.height / 2));
        sprite->videoCallback = [this](VE e) { events.push_back(e); };
        scene->addChild(sprite);
        if (play) sprite->play();
        stage.step();
        return sprite;
    }
    int count(VE e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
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
        stage.step();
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
        fakevlc::reset();
        events.clear();
        fakevlc::options().failNew = c.failNew;
        fakevlc::options().failPlayer = c.failPlayer;
        fakevlc::options().failMedia = c.failMedia;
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
        stage.step();
        const fakevlc::Record after = fakevlc::record();
        EXPECT_EQ(after.instancesReleased, after.instancesCreated);
        EXPECT_EQ(after.playersReleased, after.playersCreated);
    }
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

TEST_F(VideoSpriteTest, TheDecodedPictureCoversTheWindow)
{
    for (const ScaleCase c : {ScaleCase{1.f, 1280, 720}, ScaleCase{1.6f, 2048, 1152}}) {
        SCOPED_TRACE(c.scale);
        fakevlc::reset();
        Director::getInstance()->setContentScaleFactor(c.scale);
        const int w = static_cast<int>(c.width), h = static_cast<int>(c.height);
        cbtest::SoftwareScreen screen(w, h);
        start();
        stage.step();
        // Before the first picture the sprite is transparent.
        EXPECT_EQ(screen.picture().channel(w / 2, h / 2, 0), 0);
        ASSERT_EQ(fakevlc::deliverFrames(1, 0xff0000ffu), 1);
        stage.step();
        const Picture p = screen.picture();
        for (const auto& xy : std::vector<std::pair<int, int>>{{1, 1}, {w - 2, 1}, {w / 2, h / 2}, {1, h - 2},
                                                               {w - 2, h - 2}}) {
            SCOPED_TRACE(testing::Message() << xy.first << "," << xy.second);
            EXPECT_GT(p.channel(xy.first, xy.second, 0), 200);
            EXPECT_LT(p.channel(xy.first, xy.second, 1), 40);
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
        stage.step();
    }
    Director::getInstance()->setContentScaleFactor(1.f);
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
        stage.step();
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
    EXPECT_EQ(fakevlc::livePlayers(), 0);
    EXPECT_FALSE(sprite->hasPlayer());
    EXPECT_EQ(fakevlc::record().stopCalls, 1);
    EXPECT_EQ(fakevlc::record().instancesReleased, 1);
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
    firstPicture();
    stage.step();
    EXPECT_EQ(events, (std::vector<VE>{VE::Started}));
    EXPECT_EQ(fakevlc::livePlayers(), 0);
}

TEST_F(VideoSpriteTest, RemovingThePlayingSpriteStopsTheDecoderFirst)
{
    start();
    firstPicture();
    ASSERT_TRUE(fakevlc::stream(1000, 500.0));
    stage.advance(0.1f);
    sprite->removeFromParent();
    stage.step();
    EXPECT_EQ(fakevlc::livePlayers(), 0);
    const fakevlc::Record r = fakevlc::record();
    EXPECT_EQ(r.playersReleased, 1);
    EXPECT_EQ(r.instancesReleased, 1);
    EXPECT_EQ(r.mediaReleased, r.mediaCreated);
}

} // namespace
