// The view's show-all mapping, textures and their cache, sprites, colour layers,
// clipping and what a picture of the scene shows; textures at and beyond the
// renderer's limits, reuse of renderer storage, and the CPU copy of uploaded pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "render/SDLRenderer.h"
#include "support/Images.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cbtest;

namespace {

struct RenderTest : ::testing::Test {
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
    void TearDown() override
    {
        Director::getInstance()->setContentScaleFactor(1.f);
        cache->setManualAsyncLoading(false);
        cache->unbindAllImageAsync();
    }
};

TEST(ViewMapping, ShowAllScalesCentresAndFlipsY)
{
    struct Case {
        float w, h, scale, vx, vy;
    };
    const Case cases[] = {
        {1920, 1080, 1.5f, 0, 0},
        {1366, 768, 768.f / 720.f, (1366.f - 1280.f * 768.f / 720.f) / 2.f, 0},
        {1024, 600, 0.8f, 0, (600.f - 576.f) / 2.f},
        {1280, 1024, 1.f, 0, 152.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        auto* view = HeadlessGLView::create(Size(c.w, c.h));
        view->setDesignResolutionSize(1280, 720, ResolutionPolicy::SHOW_ALL);
        EXPECT_FLOAT_EQ(view->getScaleX(), c.scale);
        EXPECT_NEAR(view->getViewportRect().origin.x, c.vx, 1e-3f);
        EXPECT_NEAR(view->getViewportRect().origin.y, c.vy, 1e-3f);
        const Vec2 centre = view->frameToDesign(c.w / 2.f, c.h / 2.f);
        EXPECT_NEAR(centre.x, 640.f, 1e-3f);
        EXPECT_NEAR(centre.y, 360.f, 1e-3f);
        // The window's top-left pixel of the design area is design (0, 720).
        const Vec2 topLeft = view->frameToDesign(c.vx, c.h - c.vy - 720.f * c.scale);
        EXPECT_NEAR(topLeft.x, 0.f, 1e-3f);
        EXPECT_NEAR(topLeft.y, 720.f, 1e-2f);
        EXPECT_EQ(view->getVisibleSize(), Size(1280, 720));
    }
}

TEST(ViewMapping, PressInABarStartsNoTouchButAStartedTouchEndsOutside)
{
    Stage stage;
    auto* scene = Scene::create();
    stage.run(scene);
    auto* view = HeadlessGLView::create(Size(1280, 1024));  // bars of 152 px above and below
    view->setDesignResolutionSize(1280, 720, ResolutionPolicy::SHOW_ALL);
    std::vector<Vec2> seen;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Event*) { seen.push_back(t->getLocation()); return true; };
    l->onTouchEnded = [&](Touch* t, Event*) { seen.push_back(t->getLocation()); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
    view->handlePointerDown(640, 20);  // top bar
    view->handlePointerUp(640, 20);
    EXPECT_TRUE(seen.empty());
    view->handlePointerDown(0, 1024 - 152);  // bottom-left corner of the design area
    view->handlePointerUp(100, 1000);         // released in the bottom bar
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NEAR(seen[0].x, 0.f, 1e-3f);
    EXPECT_NEAR(seen[0].y, 0.f, 1e-3f);
    EXPECT_LT(seen[1].y, 0.f);
}

TEST(ViewMapping, TheDirectorHasNoViewUntilOneIsSetAndKeepsIt)
{
    Director* d = Director::getInstance();
    EXPECT_EQ(d->getOpenGLView(), nullptr);
    auto* view = HeadlessGLView::create(Size(1920, 1080));
    d->setOpenGLView(view);
    EXPECT_EQ(d->getOpenGLView(), view);
    d->setOpenGLView(view);  // the same view again changes nothing
    EXPECT_EQ(view->getReferenceCount(), 2u);
    d->setOpenGLView(nullptr);
}

TEST_F(RenderTest, SpriteSizeFollowsTheContentScaleAndBadFilesGiveNull)
{
    writePNG(folder, "img/tall.png", 10, 20);
    writeCorruptImage(folder, "img/bad.png");
    writeJPEG(folder, "img/photo.jpg", 8, 6);
    Director::getInstance()->setContentScaleFactor(2.f);
    Sprite* s = Sprite::create("img/tall.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(5, 10));
    EXPECT_EQ(s->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    Director::getInstance()->setContentScaleFactor(1.f);
    EXPECT_EQ(Sprite::create("img/tall.png")->getContentSize(), Size(10, 20));
    EXPECT_EQ(Sprite::create("img/photo.jpg")->getContentSize(), Size(8, 6));
    LogRecorder logs;
    EXPECT_EQ(Sprite::create("img/missing.png"), nullptr);
    EXPECT_EQ(Sprite::create("img/bad.png"), nullptr);
    EXPECT_EQ(logs.lines().size(), 2u);
}

TEST_F(RenderTest, SpriteOfARectHasTheRectsSize)
{
    writePNG(folder, "img/cursor.png", 4, 40);
    Sprite* s = Sprite::create("img/cursor.png", Rect(0, 0, 2, 30));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(2, 30));
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 2, 30));
}

TEST_F(RenderTest, ReplacingAVideoSizedTextureEveryTickKeepsFewAlive)
{
    SoftwareScreen screen;
    auto* sprite = Sprite::create();
    sprite->setContentSize(Size(1280, 720));
    sprite->setPosition(640, 360);
    scene->addChild(sprite);
    const int w = 2048, h = 1152;
    std::vector<uint8_t> frame(static_cast<std::size_t>(w) * h * 4u, 200);
    const int before = Texture2D::getLiveCount();
    int peak = 0;
    for (int i = 0; i < 120; ++i) {
        auto* t = new Texture2D();
        ASSERT_TRUE(t->initWithData(frame.data(), frame.size(), Texture2D::PixelFormat::RGBA8888, w, h, Size(w, h)));
        t->autorelease();
        sprite->setTexture(t);
        stage.step();
        peak = std::max(peak, Texture2D::getLiveCount() - before);
    }
    EXPECT_LE(peak, 3);
    EXPECT_EQ(sprite->getContentSize(), Size(1280, 720));  // the owner's size is kept
    EXPECT_LE(screen.renderer()->getCreatedTextureCount(), 3);  // renderer storage is reused
}

TEST_F(RenderTest, UnchangedTexturesAreNotUploadedAgain)
{
    SoftwareScreen screen;
    writePNG(folder, "img/a.png", 16, 16);
    auto* s = Sprite::create("img/a.png");
    s->setPosition(100, 100);
    scene->addChild(s);
    for (int i = 0; i < 10; ++i) stage.step();
    EXPECT_EQ(screen.renderer()->getUploadCount(), 1);
    s->getTexture()->editPixels()[0] = 1;
    stage.step();
    EXPECT_EQ(screen.renderer()->getUploadCount(), 2);
}

TEST_F(RenderTest, AsyncLoadsCallBackLaterInCallOrder)
{
    writePNG(folder, "img/cached.png", 2, 2);
    writePNG(folder, "img/new.png", 3, 3);
    Texture2D* cached = cache->addImage("img/cached.png");
    cache->setManualAsyncLoading(true);
    std::vector<std::string> calls;
    bool inside = true;
    auto record = [&](const char* what) {
        return [&, what](Texture2D* t) {
            EXPECT_FALSE(inside);
            calls.push_back(std::string(what) + (t ? ":texture" : ":null"));
            if (std::string(what) == "cached") {
                EXPECT_EQ(t, cached);
            }
            if (t && std::string(what) == "new") {
                EXPECT_EQ(t->getPixelsWide(), 3);
            }
        };
    };
    cache->addImageAsync("img/cached.png", record("cached"));
    cache->addImageAsync("img/missing.png", record("missing"));
    cache->addImageAsync("img/new.png", record("new"));
    inside = false;
    EXPECT_TRUE(calls.empty());
    stage.step();
    // The first two are ready but wait for nothing; the third waits for its decode.
    EXPECT_EQ(calls, (std::vector<std::string>{"cached:texture", "missing:null"}));
    ASSERT_EQ(cache->getPendingAsyncLoads().size(), 1u);
    cache->completeAllAsyncLoads();
    EXPECT_EQ(calls.size(), 2u);
    stage.step();
    EXPECT_EQ(calls, (std::vector<std::string>{"cached:texture", "missing:null", "new:texture"}));
    EXPECT_NE(cache->getTextureForKey("img/new.png"), nullptr);
}

TEST_F(RenderTest, AsyncLoadsOnTheLoaderThreadArriveOnTheMainThread)
{
    for (int i = 0; i < 6; ++i) writePNG(folder, "img/f" + std::to_string(i) + ".png", 4 + i, 4);
    std::vector<int> order;
    const auto mainThread = std::this_thread::get_id();
    for (int i = 0; i < 6; ++i) {
        cache->addImageAsync("img/f" + std::to_string(i) + ".png", [&, i](Texture2D* t) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->getPixelsWide(), 4 + i);
            order.push_back(i);
        });
    }
    cache->waitForAsyncLoads();
    stage.step();
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(RenderTest, AnImageAskedForAgainWhileItLoadsIsDecodedOnce)
{
    writePNG(folder, "img/card.png", 5, 3);
    writePNG(folder, "img/other.png", 2, 2);
    writeCorruptImage(folder, "img/bad.png");
    struct Case {
        const char* name;
        bool succeed;          // the decode succeeds
        bool dropFromCache;    // the first callback takes the texture out of the cache
    };
    const Case cases[] = {
        {"decoded", true, false},
        {"decoded, then dropped from the cache by the first callback", true, true},
        {"failed", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cache->removeAllTextures();
        cache->setManualAsyncLoading(true);
        std::vector<std::pair<std::string, Texture2D*>> calls;  // compared, not used after the call
        std::vector<int> widths;
        bool inside = true;
        auto record = [&](const std::string& what) {
            return [&, what](Texture2D* t) {
                EXPECT_FALSE(inside);
                calls.emplace_back(what, t);
                widths.push_back(t ? t->getPixelsWide() : 0);
                if (c.dropFromCache && what == "card 1") cache->removeTextureForKey("img/card.png");
            };
        };
        LogRecorder log;
        cache->addImageAsync("img/card.png", record("card 1"));
        cache->addImageAsync("img/other.png", record("other"));
        cache->addImageAsync(folder.path("img/card.png"), record("card 2"));  // the same file by its full path
        inside = false;
        // Two files are decoded, not three.
        EXPECT_EQ(cache->getPendingAsyncLoads(),
                  (std::vector<std::string>{folder.path("img/card.png"), folder.path("img/other.png")}));
        stage.step();
        EXPECT_TRUE(calls.empty());
        ASSERT_TRUE(cache->completeAsyncLoad(0, c.succeed));
        EXPECT_EQ(cache->getPendingAsyncLoads(), (std::vector<std::string>{folder.path("img/other.png")}));
        // The second request for the file waits behind "other", in call order.
        stage.step();
        ASSERT_EQ(calls.size(), 1u);
        cache->completeAllAsyncLoads();
        stage.step();
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[0].first, "card 1");
        EXPECT_EQ(calls[1].first, "other");
        EXPECT_EQ(calls[2].first, "card 2");
        EXPECT_NE(calls[1].second, nullptr);
        EXPECT_EQ(calls[2].second, calls[0].second);  // one texture for both
        if (c.succeed) {
            EXPECT_EQ(widths, (std::vector<int>{5, 2, 5}));
            EXPECT_EQ(cache->getTextureForKey("img/card.png"), c.dropFromCache ? nullptr : calls[0].second);
            EXPECT_TRUE(log.lines().empty());
        } else {
            EXPECT_EQ(calls[0].second, nullptr);
            EXPECT_EQ(log.count("cannot decode"), 1u);  // one decode, one line
        }
        stage.advance(0.1f);
        EXPECT_EQ(calls.size(), 3u);
        EXPECT_EQ(cache->getUndeliveredCount(), 0u);
    }

    // On the loader thread too, also for a file that cannot be decoded.
    cache->setManualAsyncLoading(false);
    cache->removeAllTextures();
    std::vector<std::pair<int, Texture2D*>> calls;
    for (int i = 0; i < 4; ++i) {
        cache->addImageAsync(i % 2 ? "img/bad.png" : "img/card.png",
                             [&calls, i](Texture2D* t) { calls.emplace_back(i, t); });
    }
    LogRecorder log;
    cache->waitForAsyncLoads();
    stage.step();
    ASSERT_EQ(calls.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(calls[static_cast<std::size_t>(i)].first, i);
    ASSERT_NE(calls[0].second, nullptr);
    EXPECT_EQ(calls[2].second, calls[0].second);
    EXPECT_EQ(calls[1].second, nullptr);
    EXPECT_EQ(calls[3].second, nullptr);
    EXPECT_EQ(log.count("cannot decode"), 1u);
}

TEST_F(RenderTest, UnbindingOneOfTwoRequestsForAFileKeepsTheOther)
{
    const std::string full = writePNG(folder, "pics/img/card.png", 4, 4);
    folder.setSearchPaths({"pics/"});
    cache->setManualAsyncLoading(true);
    std::vector<std::string> calls;
    cache->addImageAsync("img/card.png", [&](Texture2D*) { calls.push_back("dropped"); });
    cache->addImageAsync(full, [&](Texture2D* t) { calls.push_back(t ? "kept:texture" : "kept:null"); });
    // Once the name no longer leads to the file, unbinding it drops only the
    // request made by that name; the other still gets the shared decode.
    folder.setSearchPaths({});
    cache->unbindImageAsync("img/card.png");
    EXPECT_EQ(cache->getPendingAsyncLoads(), (std::vector<std::string>{full}));
    cache->completeAllAsyncLoads();
    stage.step();
    EXPECT_EQ(calls, (std::vector<std::string>{"kept:texture"}));

    // Unbinding every request for a file drops its decode.
    cache->removeAllTextures();
    cache->addImageAsync(full, [&](Texture2D*) { calls.push_back("gone"); });
    cache->addImageAsync(full, [&](Texture2D*) { calls.push_back("gone too"); });
    EXPECT_EQ(cache->getPendingAsyncLoads().size(), 1u);
    cache->unbindImageAsync(full);
    EXPECT_TRUE(cache->getPendingAsyncLoads().empty());
    EXPECT_FALSE(cache->completeAsyncLoad(0));
    stage.advance(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"kept:texture"}));
    EXPECT_EQ(cache->getUndeliveredCount(), 0u);
}

TEST_F(RenderTest, UnboundAsyncLoadNeverCallsBack)
{
    writePNG(folder, "img/card.png", 2, 2);
    cache->setManualAsyncLoading(true);
    bool called = false;
    cache->addImageAsync("img/card.png", [&](Texture2D*) { called = true; });
    cache->unbindImageAsync("img/card.png");
    cache->completeAllAsyncLoads();
    stage.advance(0.1f);
    EXPECT_FALSE(called);
    EXPECT_EQ(cache->getUndeliveredCount(), 0u);
}

TEST_F(RenderTest, RemoveUnusedTexturesKeepsWhatIsShown)
{
    SoftwareScreen screen;
    writePNG(folder, "img/shown.png", 8, 8, Color4B::RED);
    writePNG(folder, "img/idle.png", 8, 8);
    auto* s = Sprite::create("img/shown.png");
    s->setPosition(100, 100);
    scene->addChild(s);
    cache->addImage("img/idle.png");
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("img/idle.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("img/shown.png"), s->getTexture());
    stage.step();
    const Picture p = screen.picture();
    EXPECT_EQ(p.at(100, 720 - 100), 0xFF0000FFu);
}

// A node that clips its subtree to its own rectangle, as clipping panels do.
struct ClipNode : Node {
    bool clipsChildren() const override { return true; }
};

TEST_F(RenderTest, ClippingShowsOnlyTheInsideAndNothingAtWidthZero)
{
    SoftwareScreen screen;
    writePNG(folder, "img/btn.png", 220, 40, Color4B::GREEN);
    auto* clip = new ClipNode();
    clip->autorelease();
    clip->setContentSize(Size(110, 40));
    clip->setPosition(100, 100);
    scene->addChild(clip);
    auto* button = Sprite::create("img/btn.png");
    button->setAnchorPoint(Vec2::ZERO);
    clip->addChild(button);
    stage.step();
    Picture p = screen.picture();
    EXPECT_EQ(p.at(150, 720 - 120), 0x00FF00FFu);  // left half
    EXPECT_EQ(p.at(260, 720 - 120), 0x000000FFu);  // right half clipped away
    clip->setContentSize(Size(0, 40));
    stage.step();
    p = screen.picture();
    EXPECT_EQ(p.at(150, 720 - 120), 0x000000FFu);
}

TEST_F(RenderTest, ChildOfATransparentColourLayerIsOpaque)
{
    SoftwareScreen screen;
    writePNG(folder, "img/btn.png", 20, 20, Color4B::RED);
    auto* layer = LayerColor::create(Color4B(0, 0, 0, 0));
    scene->addChild(layer);
    auto* child = Sprite::create("img/btn.png");
    child->setPosition(640, 360);
    layer->addChild(child);
    auto* veil = LayerColor::create(Color4B(0, 0, 0, 160), 100, 100);
    veil->setPosition(0, 0);
    scene->addChild(veil);
    stage.step();
    const Picture p = screen.picture();
    EXPECT_EQ(p.at(640, 360), 0xFF0000FFu);
    // The veil darkens what is under it (here black stays black) and blends its alpha.
    EXPECT_EQ(p.channel(50, 720 - 50, 3), 255);
}

TEST_F(RenderTest, PictureShowsBlackBarsAndTheScaledDesignArea)
{
    auto* bg = LayerColor::create(Color4B(255, 255, 255, 255));
    scene->addChild(bg);
    const Picture p = Screenshot::renderRunningScene(1280, 1024);
    ASSERT_EQ(p.width, 1280);
    EXPECT_EQ(p.at(640, 100), 0x000000FFu);   // top bar
    EXPECT_EQ(p.at(640, 1000), 0x000000FFu);  // bottom bar
    EXPECT_EQ(p.at(640, 512), 0xFFFFFFFFu);
}

// Shows an image file as a sprite of the scene at a point.
Sprite* show(Scene* scene, const std::string& file, Vec2 at)
{
    auto* s = Sprite::create(file);
    EXPECT_NE(s, nullptr) << file;
    if (!s) return nullptr;
    s->setPosition(at);
    scene->addChild(s);
    return s;
}


TEST_F(RenderTest, TheWindowsRendererLetsGoOfPicturesItCanDecodeAgain)
{
    SoftwareScreen screen;
    screen.renderer()->setReleasesUploadedPixels(true);
    writePNG(folder, "img/file.png", 20, 20, Color4B(200, 30, 30, 255));
    writePNG(folder, "img/kept.png", 20, 20, Color4B::BLUE);
    writePNG(folder, "img/edited.png", 20, 20, Color4B::BLUE);
    Sprite* file = show(scene, "img/file.png", Vec2(100, 100));
    Sprite* kept = show(scene, "img/kept.png", Vec2(200, 100));
    kept->getTexture()->setKeepsPixels(true);
    Sprite* edited = show(scene, "img/edited.png", Vec2(300, 100));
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

TEST_F(RenderTest, PicturesLetGoAreDecodedAgainForOtherRenderersAndTheCpuRasterizer)
{
    writePNG(folder, "img/a.png", 20, 20, Color4B(200, 30, 30, 255));
    writePNG(folder, "img/brush.png", 4, 4, Color4B(20, 220, 40, 255));
    Sprite* a = show(scene, "img/a.png", Vec2(100, 100));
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
    Sprite* gone = show(scene, "img/gone.png", Vec2(300, 300));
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

TEST_F(RenderTest, TexturesOfOnePixelAndBeyondTheLimitDrawOrLeaveNothingWithoutACrash)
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

TEST_F(RenderTest, ChangingTextsReuseRendererStorageOfTheirSizeClassAndDrawTheSame)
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

TEST_F(RenderTest, AScaledTextureInLargerStorageShowsNothingOfWhatTheStorageHeldBefore)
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
