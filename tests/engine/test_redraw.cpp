// Frames that equal the last one drawn are not drawn again: the director ticks on,
// and exactly the ticks whose picture changes are drawn, each to the picture a
// forced redraw (and a fresh renderer) makes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "render/SDLRenderer.h"
#include "support/Images.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cbtest;

namespace {

// A node that clips its subtree to its own rectangle, as clipping panels do.
struct ClipNode : Node {
    bool clipsChildren() const override { return true; }
};

struct RedrawTest : ::testing::Test {
    Stage stage;
    ProgramFolder folder;
    SoftwareScreen screen;
    Scene* scene = nullptr;

    void SetUp() override
    {
        scene = Scene::create();
        stage.run(scene);
    }
    int drawn() const { return screen.renderer()->getDrawnFrameCount(); }
    // The same scene drawn again from scratch, by this renderer and by a new one.
    void expectPictureIsWhatARedrawMakes(const Picture& shown)
    {
        Director::getInstance()->requestRedraw();
        const int before = drawn();
        stage.step();
        EXPECT_EQ(drawn(), before + 1);
        const Picture again = screen.picture();
        EXPECT_TRUE(again.rgba == shown.rgba);
        const Picture fresh = Screenshot::renderRunningScene(1280, 720);
        EXPECT_TRUE(fresh.rgba == shown.rgba);
    }
};

TEST_F(RedrawTest, OnlyTicksThatChangeThePictureDrawAndEachDrawsWhatARedrawWould)
{
    scene->addChild(LayerColor::create(Color4B(30, 40, 50, 255)));
    auto* label = Label::createWithTTF("Group 1", CLASSBRIDGE_SOURCE_DIR "/res/fonts/DejaVuSans.ttf", 30);
    label->setPosition(200, 600);
    scene->addChild(label);
    auto* sprite = Sprite::createWithTexture(solidTexture(40, 40, Color4B(250, 200, 0, 255)));
    sprite->setPosition(400, 600);
    scene->addChild(sprite);
    // A movie-like picture, changed in place.
    Texture2D* movie = solidTexture(64, 36, Color4B(0, 120, 200, 255));
    movie->setKeepsPixels(true);
    auto* screenSprite = Sprite::createWithTexture(movie);
    screenSprite->setPosition(640, 400);
    scene->addChild(screenSprite);
    auto* board = RenderTexture::create(60, 60);
    ASSERT_NE(board, nullptr);
    board->setPosition(900, 400);
    scene->addChild(board);
    auto* clip = new ClipNode();
    clip->autorelease();
    clip->setContentSize(Size(100, 40));
    clip->setPosition(100, 100);
    clip->addChild(Sprite::createWithTexture(solidTexture(220, 40, Color4B::GREEN)));
    clip->getChildren().at(0)->setAnchorPoint(Vec2::ZERO);
    scene->addChild(clip);
    auto* panel = ui::Layout::create();
    panel->setClippingEnabled(true);
    panel->setContentSize(Size(100, 40));
    panel->setPosition(Vec2(400, 100));
    auto* inside = Sprite::createWithTexture(solidTexture(220, 40, Color4B::RED));
    inside->setAnchorPoint(Vec2::ZERO);
    panel->addChild(inside);
    scene->addChild(panel);
    // Something that runs on every tick without changing the picture.
    int updates = 0;
    scene->schedule([&](float) { ++updates; }, 0.f, "count");

    struct Change {
        const char* what;
        std::function<void()> apply;
        long long pixels;  // how many pixels change; -1: some
    };
    std::vector<uint8_t> next(64u * 36u * 4u, 255);
    const std::vector<Change> changes = {
        {"label text", [&] { label->setString("Group 12"); }, -1},
        {"sprite opacity", [&] { sprite->setOpacity(128); }, 40 * 40},
        {"one pixel of the movie", [&] {
             std::vector<uint8_t> px = movie->getPixels();
             px[(18u * 64u + 32u) * 4u] = 255;  // the texel under the sprite's centre
             movie->updatePixels(px.data(), px.size());
         }, 1},
        {"the movie's next picture", [&] { ASSERT_TRUE(movie->swapPixels(next)); }, 64 * 36},
        {"render texture", [&] {
             board->begin();
             auto* dot = Sprite::createWithTexture(solidTexture(10, 10, Color4B::WHITE));
             dot->setPosition(30, 30);
             dot->visit();
             board->end();
         }, 10 * 10},
        {"clipping node width", [&] { clip->setContentSize(Size(180, 40)); }, 80 * 40},
        {"clipping layout width", [&] { panel->setContentSize(Size(180, 40)); }, 80 * 40},
    };

    stage.step();
    stage.step();
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const Picture before = screen.picture();
        const int drawnBefore = drawn();
        const int updatesBefore = updates;
        for (int i = 0; i < 3; ++i) stage.step();  // quiet ticks
        EXPECT_EQ(drawn(), drawnBefore);
        EXPECT_EQ(updates, updatesBefore + 3);
        c.apply();
        stage.step();
        EXPECT_EQ(drawn(), drawnBefore + 1);
        const Picture after = screen.picture();
        long long differing = 0;
        for (int y = 0; y < after.height; ++y)
            for (int x = 0; x < after.width; ++x) differing += after.at(x, y) != before.at(x, y) ? 1 : 0;
        if (c.pixels < 0) {
            EXPECT_GT(differing, 0);
        } else {
            EXPECT_EQ(differing, c.pixels);
        }
        stage.step();  // quiet again
        EXPECT_EQ(drawn(), drawnBefore + 1);
        expectPictureIsWhatARedrawMakes(after);
    }
    EXPECT_GT(screen.renderer()->getSkippedFrameCount(), 20);
}

TEST_F(RedrawTest, RunningActionsDrawEveryTickAndAWindowEventForcesOneFrame)
{
    auto* sprite = Sprite::createWithTexture(solidTexture(20, 20, Color4B::WHITE));
    sprite->setPosition(100, 100);
    scene->addChild(sprite);
    sprite->runAction(MoveBy::create(0.5f, Vec2(300, 0)));
    stage.step();
    const int start = drawn();
    for (int i = 0; i < 10; ++i) stage.step();
    EXPECT_EQ(drawn(), start + 10);
    stage.advance(1.f);  // the move is over
    const int settled = drawn();
    stage.step();
    stage.step();
    EXPECT_EQ(drawn(), settled);
    screen.renderer()->requestRedraw();
    stage.step();
    EXPECT_EQ(drawn(), settled + 1);
    stage.step();
    EXPECT_EQ(drawn(), settled + 1);

    // A picture asked for draws the next frame and hands it over before it is shown.
    Picture captured;
    screen.renderer()->capturePicture([&](std::vector<uint8_t>& rgba, int w, int h) {
        captured.rgba = rgba;
        captured.width = w;
        captured.height = h;
    });
    stage.step();
    EXPECT_EQ(drawn(), settled + 2);
    ASSERT_EQ(captured.width, 1280);
    EXPECT_EQ(captured.at(400, 720 - 100), 0xFFFFFFFFu);
}

TEST_F(RedrawTest, AnUnblendedPictureOverTheWholeOutputIsDrawnWithoutAClearUnderIt)
{
    struct Case {
        int frameW, frameH;
        BlendFunc blend;
        bool under;  // something drawn before the movie, hidden by it
        bool clears;
    };
    const Case cases[] = {
        {1280, 720, BlendFunc::DISABLE, false, false},
        {1280, 720, BlendFunc::DISABLE, true, false},
        {1280, 720, BlendFunc::ALPHA_NON_PREMULTIPLIED, false, true},
        {1280, 720, BlendFunc::ALPHA_NON_PREMULTIPLIED, true, true},
        {1280, 1024, BlendFunc::DISABLE, false, true},  // black bars above and below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameW << " x " << c.frameH << " blend " << c.blend.src << " under "
                                        << c.under);
        SoftwareScreen output(c.frameW, c.frameH);
        if (c.under) scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
        auto* movie = Sprite::createWithTexture(solidTexture(128, 72, Color4B(10, 200, 30, 255)));
        movie->setContentSize(Size(1280, 720));
        movie->setPosition(640, 360);
        movie->setBlendFunc(c.blend);
        scene->addChild(movie);
        auto* caption = Sprite::createWithTexture(solidTexture(100, 20, Color4B::WHITE));
        caption->setPosition(640, 50);
        scene->addChild(caption);
        stage.step();
        EXPECT_EQ(output.renderer()->getClearCount(), c.clears ? 1 : 0);
        const Picture p = output.picture();
        const float s = static_cast<float>(c.frameW) / 1280.f;
        const int top = (c.frameH - static_cast<int>(720 * s)) / 2;
        EXPECT_EQ(p.at(c.frameW / 2, top + static_cast<int>(360 * s)), 0x0AC81EFFu);
        EXPECT_EQ(p.at(3, top + 3), 0x0AC81EFFu);
        EXPECT_EQ(p.at(c.frameW - 3, top + static_cast<int>(717 * s)), 0x0AC81EFFu);
        EXPECT_EQ(p.at(c.frameW / 2, top + static_cast<int>(670 * s)), 0xFFFFFFFFu);
        if (top > 0) {
            EXPECT_EQ(p.at(c.frameW / 2, top / 2), 0x000000FFu);
        }
        scene->removeAllChildren();
    }
}

} // namespace
