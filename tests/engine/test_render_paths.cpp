// How the SDL renderer draws: mirrored and turned screen-sized sprites on the
// software renderer, textures at and beyond the renderer's limits, reuse of
// renderer storage, and the CPU copy of uploaded pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/CpuRasterizer.h"
#include "render/SDLRenderer.h"
#include "support/Images.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cbtest;

namespace {

struct Orientation {
    const char* name;
    std::function<void(Sprite*)> apply;
    // The texel shown at an output offset (dx, dy) from the sprite's centre (rows
    // going down): (w / 2 + ux dx + uy dy, h / 2 + vx dx + vy dy).
    int ux, uy, vx, vy;
};

// Positive rotations turn clockwise on the screen.
const Orientation kOrientations[] = {
    {"as is", [](Sprite*) {}, 1, 0, 0, 1},
    {"scaleX -1", [](Sprite* s) { s->setScaleX(-1.f); }, -1, 0, 0, 1},
    {"scaleY -1", [](Sprite* s) { s->setScaleY(-1.f); }, 1, 0, 0, -1},
    {"scale -1", [](Sprite* s) { s->setScale(-1.f); }, -1, 0, 0, -1},
    {"rotation 90", [](Sprite* s) { s->setRotation(90.f); }, 0, 1, -1, 0},
    {"rotation 270", [](Sprite* s) { s->setRotation(270.f); }, 0, -1, 1, 0},
    {"rotation 180", [](Sprite* s) { s->setRotation(180.f); }, -1, 0, 0, -1},
    {"flipped X", [](Sprite* s) { s->setFlippedX(true); }, -1, 0, 0, 1},
    {"flipped Y", [](Sprite* s) { s->setFlippedY(true); }, 1, 0, 0, -1},
    {"flipped X, rotation 90", [](Sprite* s) { s->setFlippedX(true); s->setRotation(90.f); }, 0, -1, -1, 0},
    {"scaleY -1, rotation 270", [](Sprite* s) { s->setScaleY(-1.f); s->setRotation(270.f); }, 0, -1, -1, 0},
};

TEST(SoftwareRendererQuads, MirroredAndTurnedScreenSizedSpritesShowTheirTexture)
{
    const std::pair<int, int> sizes[] = {{1280, 720}, {1000, 600}};
    for (const auto& [w, h] : sizes) {
        Texture2D* texture = patternTexture(w, h);
        RefGuard keep(texture);
        for (const Orientation& o : kOrientations) {
            SCOPED_TRACE(testing::Message() << w << " x " << h << ", " << o.name);
            Stage stage;
            SoftwareScreen screen;
            auto* scene = Scene::create();
            stage.run(scene);
            auto* sprite = Sprite::createWithTexture(texture);
            sprite->setPosition(640, 360);
            o.apply(sprite);
            scene->addChild(sprite);
            stage.step();
            const Picture p = screen.picture();
            ASSERT_EQ(p.width, 1280);
            ASSERT_EQ(p.height, 720);
            long long differing = 0;
            for (int y = 0; y < p.height; ++y) {
                const double dy = y + 0.5 - 360.0;
                for (int x = 0; x < p.width; ++x) {
                    const double dx = x + 0.5 - 640.0;
                    const double tx = w / 2.0 + o.ux * dx + o.uy * dy;
                    const double ty = h / 2.0 + o.vx * dx + o.vy * dy;
                    uint8_t want[4] = {0, 0, 0, 255};
                    if (tx >= 0 && ty >= 0 && tx < w && ty < h)
                        patternAt(static_cast<int>(tx), static_cast<int>(ty), w, h, want);
                    const uint8_t* got = p.rgba.data() + (static_cast<std::size_t>(y) * p.width + x) * 4u;
                    if (std::abs(got[0] - want[0]) > 4 || std::abs(got[1] - want[1]) > 4 ||
                        std::abs(got[2] - want[2]) > 4)
                        ++differing;
                }
            }
            EXPECT_EQ(differing, 0);
        }
    }
}

TEST(SoftwareRendererQuads, LargeTurnedAndSkewedTexturesAreCutSmallEnoughToDraw)
{
    // Not rectangles on the output: drawn as triangles, in pieces small enough
    // for SDL's triangle filler, and what the middle of the texture shows lands
    // in the middle of the screen.
    const std::function<void(Sprite*)> cases[] = {
        [](Sprite* s) { s->setRotation(30.f); },
        [](Sprite* s) { s->setRotation(-135.f); s->setScaleX(-1.2f); },
        [](Sprite* s) { s->setSkewX(20.f); },
    };
    for (const auto& apply : cases) {
        Stage stage;
        SoftwareScreen screen;
        auto* scene = Scene::create();
        stage.run(scene);
        auto* sprite = Sprite::createWithTexture(patternTexture(2048, 1152));
        sprite->setPosition(640, 360);
        apply(sprite);
        scene->addChild(sprite);
        stage.step();
        const Picture p = screen.picture();
        uint8_t want[4];
        patternAt(1024, 576, 2048, 1152, want);
        EXPECT_NEAR(p.channel(640, 360, 0), want[0], 8);
        EXPECT_NEAR(p.channel(640, 360, 1), want[1], 8);
    }
}

} // namespace

namespace {

struct TextureMemoryTest : ::testing::Test {
    Stage stage;
    ProgramFolder folder;
    Scene* scene = nullptr;
    TextureCache* cache = Director::getInstance()->getTextureCache();

    void SetUp() override
    {
        cache->removeAllTextures();
        scene = Scene::create();
        stage.run(scene);
    }
    Sprite* show(const std::string& file, Vec2 at)
    {
        auto* s = Sprite::create(file);
        EXPECT_NE(s, nullptr) << file;
        if (!s) return nullptr;
        s->setPosition(at);
        scene->addChild(s);
        return s;
    }
};

TEST_F(TextureMemoryTest, TheWindowsRendererLetsGoOfPicturesItCanDecodeAgain)
{
    SoftwareScreen screen;
    screen.renderer()->setReleasesUploadedPixels(true);
    writePNG(folder, "img/file.png", 20, 20, Color4B(200, 30, 30, 255));
    writePNG(folder, "img/kept.png", 20, 20, Color4B::BLUE);
    writePNG(folder, "img/edited.png", 20, 20, Color4B::BLUE);
    Sprite* file = show("img/file.png", Vec2(100, 100));
    Sprite* kept = show("img/kept.png", Vec2(200, 100));
    kept->getTexture()->setKeepsPixels(true);
    Sprite* edited = show("img/edited.png", Vec2(300, 100));
    edited->getTexture()->editPixels()[0] = 7;
    auto* made = Sprite::createWithTexture(patternTexture(20, 20));  // no file to decode again
    made->setPosition(400, 100);
    scene->addChild(made);
    auto* board = RenderTexture::create(20, 20);
    board->setPosition(500, 100);
    scene->addChild(board);
    stage.step();

    struct Case {
        const char* what;
        Texture2D* texture;
        bool inMemory;
    };
    const Case cases[] = {
        {"file texture", file->getTexture(), false},
        {"asked to keep its pixels", kept->getTexture(), true},
        {"changed in place", edited->getTexture(), true},
        {"made in code", made->getTexture(), true},
        {"render texture", board->getTexture(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.texture->hasPixelsInMemory(), c.inMemory);
    }
    // The window's picture itself is unchanged.
    EXPECT_EQ(screen.picture().at(100, 720 - 100), 0xC81E1EFFu);
    Director::getInstance()->requestRedraw();
    stage.step();
    EXPECT_EQ(screen.picture().at(100, 720 - 100), 0xC81E1EFFu);
    EXPECT_EQ(screen.renderer()->getUploadCount(), 5);  // nothing uploaded twice
}

TEST_F(TextureMemoryTest, PicturesLetGoAreDecodedAgainForOtherRenderersAndTheCpuRasterizer)
{
    writePNG(folder, "img/a.png", 20, 20, Color4B(200, 30, 30, 255));
    writePNG(folder, "img/brush.png", 4, 4, Color4B(20, 220, 40, 255));
    Sprite* a = show("img/a.png", Vec2(100, 100));
    Texture2D* brush = cache->addImage("img/brush.png");
    ASSERT_NE(brush, nullptr);
    auto* stamp = Sprite::createWithTexture(brush);
    stamp->setPosition(640, 600);
    scene->addChild(stamp);
    {
        SoftwareScreen window;
        window.renderer()->setReleasesUploadedPixels(true);
        stage.step();
        ASSERT_FALSE(a->getTexture()->hasPixelsInMemory());
        ASSERT_FALSE(brush->hasPixelsInMemory());

        // A picture of the scene by a second renderer.
        const Picture p = Screenshot::renderRunningScene(1280, 720);
        EXPECT_EQ(p.at(100, 720 - 100), 0xC81E1EFFu);
        EXPECT_TRUE(a->getTexture()->hasPixelsInMemory());  // kept from now on
        window.renderer()->requestRedraw();
        stage.step();
        EXPECT_TRUE(a->getTexture()->hasPixelsInMemory());

        // A drawing board stamping with the brush.
        auto* board = RenderTexture::create(10, 10);
        scene->addChild(board);
        board->begin();
        auto* dab = Sprite::createWithTexture(brush);
        dab->setPosition(5, 5);
        dab->visit();
        board->end();
        EXPECT_EQ(board->readPixel(5, 5), Color4B(20, 220, 40, 255));
    }

    // A file that went meanwhile: transparent pixels of the right size, one log line.
    writePNG(folder, "img/gone.png", 8, 8, Color4B::WHITE);
    Sprite* gone = show("img/gone.png", Vec2(300, 300));
    SoftwareScreen window;
    window.renderer()->setReleasesUploadedPixels(true);
    stage.step();
    ASSERT_FALSE(gone->getTexture()->hasPixelsInMemory());
    folder.remove("img/gone.png");
    LogRecorder logs;
    const std::vector<uint8_t>& px = gone->getTexture()->getPixels();
    EXPECT_EQ(px.size(), 8u * 8u * 4u);
    EXPECT_EQ(px[3], 0);
    EXPECT_EQ(logs.count("cannot decode"), 1u);
}

TEST_F(TextureMemoryTest, TexturesOfOnePixelAndBeyondTheLimitDrawOrLeaveNothingWithoutACrash)
{
    SoftwareScreen screen;
    auto* dot = Sprite::createWithTexture(patternTexture(1, 1));
    dot->setContentSize(Size(100, 100));
    dot->setPosition(100, 100);
    scene->addChild(dot);
    LogRecorder logs;
    auto* huge = new Texture2D();
    ASSERT_TRUE(huge->initWithPixels(std::vector<uint8_t>(8192u * 8192u * 4u, 255), 8192, 8192));
    huge->autorelease();
    auto* big = Sprite::createWithTexture(huge);
    big->setPosition(640, 360);
    scene->addChild(big);
    auto* after = Sprite::createWithTexture(patternTexture(10, 10));
    after->setPosition(1000, 600);
    scene->addChild(after);
    for (int i = 0; i < 3; ++i) stage.step();
    const Picture p = screen.picture();
    uint8_t want[4];
    patternAt(0, 0, 1, 1, want);
    EXPECT_EQ(p.channel(100, 720 - 100, 2), want[2]);
    EXPECT_EQ(p.channel(100, 720 - 100, 3), 255);
    EXPECT_EQ(p.at(640, 360), 0x000000FFu);  // the huge one draws as nothing
    patternAt(5, 5, 10, 10, want);
    EXPECT_EQ(p.channel(1000, 720 - 600, 0), want[0]);
    EXPECT_EQ(logs.count("beyond this renderer's limit"), 1u);  // once, not every frame
}

TEST_F(TextureMemoryTest, ChangingTextsReuseRendererStorageOfTheirSizeClassAndDrawTheSame)
{
    SoftwareScreen screen;
    auto* label = Label::createWithTTF("x", CLASSBRIDGE_SOURCE_DIR "/res/fonts/DejaVuSans.ttf", 30);
    label->setPosition(640, 360);
    scene->addChild(label);
    stage.step();
    for (int i = 1; i <= 200; ++i) {
        label->setString(std::string(1 + i % 12, static_cast<char>('a' + i % 26)));
        stage.step();
        if (i % 50 == 0) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(screen.picture().rgba == Screenshot::renderRunningScene(1280, 720).rgba);
        }
    }
    EXPECT_LE(screen.renderer()->getCreatedTextureCount(), 12);
}

TEST_F(TextureMemoryTest, AScaledTextureInLargerStorageShowsNothingOfWhatTheStorageHeldBefore)
{
    SoftwareScreen screen;
    // Red storage of 24 x 24, given back to the pool...
    {
        auto* red = Sprite::createWithTexture(solidTexture(23, 23, Color4B::RED));
        scene->addChild(red);
        stage.step();
        red->removeFromParent();
        stage.step();
    }
    ASSERT_GE(screen.renderer()->getPooledTextureCount(), 1u);
    // ... then taken by smaller white textures drawn eight times their size, as a
    // rectangle copy and (turned a little) as triangles.
    for (float turn : {0.f, 10.f}) {
        SCOPED_TRACE(turn);
        auto* white = Sprite::createWithTexture(solidTexture(17, 17, Color4B::WHITE));
        white->setScale(8.f);
        white->setRotation(turn);
        white->setPosition(640, 360);
        scene->addChild(white);
        const int created = screen.renderer()->getCreatedTextureCount();
        stage.step();
        EXPECT_EQ(screen.renderer()->getCreatedTextureCount(), created);
        const Picture p = screen.picture();
        const double half = 17 * 8 / 2.0, c = std::cos(turn * M_PI / 180.0), s = std::sin(turn * M_PI / 180.0);
        for (double d = 1.5; d <= 6.0; d += 1.5) {
            SCOPED_TRACE(d);
            // Points just inside the right edge, the bottom edge and the corner between.
            for (const auto& [ox, oy] : {std::pair<double, double>{half - d, 0.0}, {0.0, half - d}, {half - d, half - d}}) {
                const int x = static_cast<int>(640 + ox * c - oy * s), y = static_cast<int>(360 + ox * s + oy * c);
                EXPECT_EQ(p.at(x, y), 0xFFFFFFFFu) << x << ", " << y;
            }
        }
        white->removeFromParent();
        stage.step();
    }
}

} // namespace
