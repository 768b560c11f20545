// The SDL renderer on an accelerated renderer: a hidden window of SDL's offscreen
// video driver (GL without a display). Skipped where there is none.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <SDL.h>

#include "render/SDLRenderer.h"
#include "support/Images.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cbtest;

namespace {

struct WindowRendererTest : ::testing::Test {
    Stage stage;
    Scene* scene = nullptr;
    SDL_Window* window = nullptr;
    std::unique_ptr<SDLRenderer> renderer;
    bool startedVideo = false;

    void SetUp() override
    {
        if (!SDL_WasInit(SDL_INIT_VIDEO)) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
            startedVideo = true;
        }
        window = SDL_CreateWindow("test", 0, 0, 1280, 720, SDL_WINDOW_HIDDEN);
        if (!window) GTEST_SKIP() << SDL_GetError();
        renderer.reset(SDLRenderer::createForWindow(window));
        if (!renderer || renderer->isSoftware()) GTEST_SKIP() << "no accelerated renderer";
        renderer->setShowAll(Size(1280, 720), Size(1280, 720));
        Director::getInstance()->setRenderer(renderer.get());
        scene = Scene::create();
        stage.run(scene);
    }
    void TearDown() override
    {
        Director::getInstance()->setRenderer(nullptr);
        stage.run(Scene::create());
        renderer.reset();
        if (window) SDL_DestroyWindow(window);
        if (startedVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // The next frame, drawn whatever it holds, read before it is presented.
    Picture capture()
    {
        Picture p;
        renderer->capturePicture([&](std::vector<uint8_t>& rgba, int w, int h) {
            p.rgba = rgba;
            p.width = w;
            p.height = h;
        });
        stage.step();
        return p;
    }
};

TEST_F(WindowRendererTest, TexturesInLargerStorageAreFilteredAsIfTheStorageFitThem)
{
    // Red storage of 24 x 24 goes back to the pool, then holds a white 17 x 17
    // texture drawn eight times its size with linear filtering: its edges blend
    // with its own edge pixels, never with the red beyond them.
    auto* red = Sprite::createWithTexture(solidTexture(24, 24, Color4B::RED));
    red->setPosition(100, 100);
    scene->addChild(red);
    stage.step();
    red->removeFromParent();
    stage.step();
    // Two sprites of it, drawn in one batch.
    Texture2D* texture = solidTexture(17, 17, Color4B::WHITE);
    for (float x : {320.f, 640.f}) {
        auto* white = Sprite::createWithTexture(texture);
        white->setScale(8.f);
        white->setPosition(x, 360);
        scene->addChild(white);
    }
    const int created = renderer->getCreatedTextureCount();
    const Picture p = capture();
    EXPECT_EQ(renderer->getCreatedTextureCount(), created);
    ASSERT_EQ(p.width, 1280);
    const int half = 17 * 8 / 2;
    for (int x : {320, 640}) {
        for (int d = 1; d <= 6; ++d) {
            SCOPED_TRACE(testing::Message() << x << ", " << d);
            EXPECT_EQ(p.at(x + half - d, 360), 0xFFFFFFFFu);
            EXPECT_EQ(p.at(x, 360 + half - d), 0xFFFFFFFFu);
            EXPECT_EQ(p.at(x + half - d, 360 + half - d), 0xFFFFFFFFu);
            EXPECT_EQ(p.at(x + half + d, 360), 0x000000FFu);  // nothing outside
        }
    }
}

TEST_F(WindowRendererTest, UnchangedFramesAreNotDrawnAndAForcedOneDrawsTheSamePicture)
{
    scene->addChild(LayerColor::create(Color4B(30, 40, 50, 255)));
    auto* label = Label::createWithTTF("Group 1", CLASSBRIDGE_SOURCE_DIR "/res/fonts/DejaVuSans.ttf", 30);
    label->setPosition(300, 300);
    scene->addChild(label);
    auto* turned = Sprite::createWithTexture(patternTexture(200, 100));
    turned->setRotation(90.f);
    turned->setScaleX(-1.f);
    turned->setPosition(800, 400);
    scene->addChild(turned);
    const Picture first = capture();
    const int drawn = renderer->getDrawnFrameCount();
    for (int i = 0; i < 5; ++i) stage.step();
    EXPECT_EQ(renderer->getDrawnFrameCount(), drawn);
    const Picture again = capture();
    EXPECT_TRUE(again.rgba == first.rgba);
    // The mirrored and turned sprite (centre at output pixel (800, 320), 100 wide
    // and 200 high) shows its texture's first pixel at its bottom-right corner
    // and the texture's rows running up the output.
    uint8_t corner[4], along[4];
    patternAt(0, 0, 200, 100, corner);
    patternAt(150, 0, 200, 100, along);
    EXPECT_NEAR(first.channel(800 + 50 - 2, 320 + 100 - 2, 0), corner[0], 12);
    EXPECT_NEAR(first.channel(800 + 50 - 2, 320 + 100 - 2, 1), corner[1], 12);
    EXPECT_NEAR(first.channel(800 + 50 - 2, 320 + 100 - 150, 0), along[0], 12);
    label->setString("Group 2");
    stage.step();
    EXPECT_EQ(renderer->getDrawnFrameCount(), drawn + 2);
}

} // namespace
