// Frame animations on sprites, shapes drawn in code, and render textures that
// nodes are drawn into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/SDLRenderer.h"
#include "support/Images.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cbtest;

namespace {

// Checks frame animations on sprites, line drawing in code and drawing nodes into an off-screen
// board, mostly by stepping a stage in small fixed ticks and comparing what is then shown. The
// animation tests write small images into a temporary folder and identify the current frame by its
// resource name or size. The drawing tests read single pixels back, either from a
// software-rendered screen or from the board itself, and compare them as packed RGBA numbers. The
// tests share the process-wide Director, so the fixture clears its texture cache before each test
// and resets its scale factor and renderer afterwards.
constexpr uint32_t kRed = 0xff0000ffu;
constexpr uint32_t kBlue = 0x0000ffffu;

// Puts red in the highest byte and alpha in the lowest, so a pixel compares directly with a hex
// literal: (255, 255, 255, 128) becomes 0xffffff80. Each channel is widened before the shift,
// which keeps red's top bit out of a signed int.
uint32_t packed(const Color4B& c)
{
    return (uint32_t(c.r) << 24) | (uint32_t(c.g) << 16) | (uint32_t(c.b) << 8) | c.a;
}

struct AnimationDrawTest : ::testing::Test {
    Stage stage;
    ProgramFolder folder;
    Scene* scene = nullptr;

    void SetUp() override
    {
        // Several tests reuse file names such as f1.png and red.png, so a texture cached by an
        // earlier test must not answer for a newly written file.
        Director::getInstance()->getTextureCache()->removeAllTextures();
        scene = Scene::create();
        stage.run(scene);
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test early, possibly with the scale factor still at 2, so both
        // settings are put back here and not only in the test bodies.
        Director::getInstance()->setContentScaleFactor(1.f);
        Director::getInstance()->setRenderer(nullptr);
    }

    // A sprite of a w x h single-colour image, placed at p (anchor in the middle).
    Sprite* stamp(const std::string& name, int w, int h, Color4B color, Vec2 p)
    {
        Sprite* s = Sprite::create(writePNG(folder, name, w, h, color));
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void. The sprite is
        // not added to the scene: the caller either adds it or visits it directly.
        EXPECT_NE(s, nullptr);
        if (s) s->setPosition(p);
        return s;
    }
};

// ---- Animate ---------------------------------------------------------------------

TEST_F(AnimationDrawTest, AnimateShowsFramesByElapsedTimeLoopsAndRestoresTheOriginal)
{
    // The idle image is 5 x 5 and no frame has that size, so the content size alone tells whether
    // the original is back.
    const std::string original = writePNG(folder, "idle.png", 5, 5, Color4B::WHITE);
    const std::string f1 = writePNG(folder, "f1.png", 2, 2, Color4B::RED);
    const std::string f2 = writePNG(folder, "f2.png", 3, 1, Color4B::GREEN);
    const std::string f3 = writePNG(folder, "f3.png", 2, 2, Color4B::BLUE);
    Sprite* sprite = Sprite::create(original);
    ASSERT_NE(sprite, nullptr);
    scene->addChild(sprite);

    Animation* animation = Animation::create();
    for (const auto& f : {f1, f2, f3}) animation->addSpriteFrameWithFile(f);
    animation->setDelayPerUnit(0.1f);
    animation->setLoops(2);
    animation->setRestoreOriginalFrame(true);
    EXPECT_EQ(animation->getFrames().size(), 3u);
    EXPECT_NEAR(animation->getDuration(), 0.3f, 1e-6f);
    Animate* animate = Animate::create(animation);
    ASSERT_NE(animate, nullptr);
    // Three frames of 0.1 s make 0.3 s per pass, and the Animate covers both loops, hence 0.6 s.
    EXPECT_NEAR(animate->getDuration(), 0.6f, 1e-6f);

    unsigned int calledAtTick = 0;
    std::string shownAtCall;
    // The CallFunc notes both when it ran and which image was showing at that moment, so the
    // checks below can tell whether the original frame came back before or after the next action
    // of the sequence.
    sprite->runAction(Sequence::create(animate, CallFunc::create([&] {
                                           calledAtTick = stage.ticks();
                                           shownAtCall = sprite->getResourceName();
                                       }),
                                       nullptr));
    const unsigned int startTick = stage.ticks();

    // Ticks of 0.01 s: frame k shows from k x 0.1 s on, even though the float sums
    // land a hair short of the boundary.
    struct Sample {
        int ticks;
        std::string frame;
    };
    // The tick counts are totals since the start, and done carries over between samples, so they
    // must stay in ascending order. Each pair such as 9 and 10 brackets a frame change. After 40
    // ticks, 0.4 s is slot 4, and 4 modulo 3 frames is index 1, which is f2 in the second loop.
    const Sample samples[] = {{0, f1},  {9, f1},  {10, f2}, {19, f2}, {20, f3},
                              {30, f1}, {40, f2}, {50, f3}, {59, f3}};
    int done = 0;
    for (const Sample& s : samples) {
        for (; done < s.ticks; ++done) stage.step(0.01f);
        SCOPED_TRACE(testing::Message() << "after " << s.ticks << " ticks");
        EXPECT_EQ(sprite->getResourceName(), s.frame);
        // Zero stands for "not called yet"; the callback overwrites it with the tick number.
        EXPECT_EQ(calledAtTick, 0u);
    }
    // The content size follows the frame.
    EXPECT_EQ(sprite->getContentSize(), Size(2, 2));
    stage.step(0.01f);  // 0.6 s
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(calledAtTick, startTick + 60u) << "the CallFunc runs in the tick the animation ends";
    // Equal names here, together with the next check, mean the original was already restored when
    // the CallFunc ran, not merely by the end of the tick.
    EXPECT_EQ(shownAtCall, sprite->getResourceName());
    EXPECT_EQ(sprite->getResourceName(), original);
    EXPECT_EQ(sprite->getContentSize(), Size(5, 5));
}

TEST_F(AnimationDrawTest, WithoutRestoreTheLastFrameStaysAndContentSizeFollowsEachFrame)
{
    Sprite* sprite = stamp("idle.png", 5, 5, Color4B::WHITE, Vec2(100, 100));
    scene->addChild(sprite);
    // Neither loops nor restore is set, so this also relies on the defaults: one pass, with the
    // last frame kept.
    Animation* animation = Animation::create();
    animation->addSpriteFrameWithFile(writePNG(folder, "wide.png", 6, 2, Color4B::RED));
    animation->addSpriteFrameWithFile(writePNG(folder, "tall.png", 1, 4, Color4B::GREEN));
    animation->setDelayPerUnit(0.05f);
    sprite->runAction(Animate::create(animation));
    // No tick has run yet: the first frame is applied as soon as the action starts.
    EXPECT_EQ(sprite->getContentSize(), Size(6, 2));
    // 0.06 s lies past the 0.05 s change to the second frame but before the end at 0.1 s. The next
    // advance brings the total to 0.16 s, well beyond the end.
    stage.advance(0.06f, 0.01f);
    EXPECT_EQ(sprite->getContentSize(), Size(1, 4));
    stage.advance(0.1f, 0.01f);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(sprite->getResourceName(), folder.path("tall.png"));
}

TEST_F(AnimationDrawTest, AMissingFrameFileIsSkippedWithOneLogLine)
{
    const std::string f1 = writePNG(folder, "f1.png", 2, 2, Color4B::RED);
    const std::string f2 = writePNG(folder, "f2.png", 2, 2, Color4B::GREEN);
    Animation* animation = Animation::create();
    {
        // The recorder lives only in this block, so its count covers the three additions and
        // nothing logged later.
        LogRecorder log;
        animation->addSpriteFrameWithFile(f1);
        animation->addSpriteFrameWithFile("nowhere/missing.png");
        animation->addSpriteFrameWithFile(f2);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("missing.png"));
    }
    ASSERT_EQ(animation->getFrames().size(), 2u);
    animation->setDelayPerUnit(0.1f);
    Sprite* sprite = stamp("idle.png", 5, 5, Color4B::WHITE, Vec2(100, 100));
    scene->addChild(sprite);
    sprite->runAction(Animate::create(animation));
    EXPECT_EQ(sprite->getResourceName(), f1);
    // The missing file takes up no time slot: f2 follows f1 after 0.1 s. An empty slot kept in its
    // place would delay f2 until 0.2 s.
    stage.advance(0.1f, 0.01f);
    EXPECT_EQ(sprite->getResourceName(), f2);
}

TEST_F(AnimationDrawTest, DegenerateAnimationsEndAtOnceAndLeaveTheTargetAlone)
{
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    const std::string frame = writePNG(folder, "f.png", 2, 2, Color4B::RED);
    struct Case {
        const char* name;
        int frames;
        unsigned int loops;
    };
    // Both cases come to a duration of zero: 0 frames x 0.1 s x 3 loops, and 2 frames x 0.1 s x 0
    // loops.
    const Case cases[] = {{"no frames", 0, 3}, {"zero loops", 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animation* animation = Animation::create();
        for (int i = 0; i < c.frames; ++i) animation->addSpriteFrameWithFile(frame);
        animation->setDelayPerUnit(0.1f);
        animation->setLoops(c.loops);
        Animate* animate = Animate::create(animation);
        EXPECT_EQ(animate->getDuration(), 0.f);
        Sprite* sprite = stamp("idle.png", 5, 5, Color4B::WHITE, Vec2(100, 100));
        scene->addChild(sprite);
        bool after = false;
        sprite->runAction(Sequence::create(animate, CallFunc::create([&] { after = true; }), nullptr));
        // A single tick has to finish the empty animation and also reach the CallFunc behind it.
        // The sprite must still show idle.png, even in the zero-loops case, where there are frames
        // that could have been applied.
        stage.step(0.01f);
        EXPECT_TRUE(after);
        EXPECT_EQ(sprite->getResourceName(), folder.path("idle.png"));
    }

    // A node that is not a sprite just waits out the duration.
    Animation* animation = Animation::create();
    animation->addSpriteFrameWithFile(frame);
    animation->setDelayPerUnit(0.1f);
    Node* plain = Node::create();
    scene->addChild(plain);
    plain->runAction(Animate::create(animation));
    stage.advance(0.2f, 0.01f);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimationDrawTest, AStoppedOrRemovedAnimationLeavesTheCurrentFrame)
{
    const std::string f1 = writePNG(folder, "f1.png", 2, 2, Color4B::RED);
    const std::string f2 = writePNG(folder, "f2.png", 2, 2, Color4B::GREEN);
    Animation* animation = Animation::create();
    animation->addSpriteFrameWithFile(f1);
    animation->addSpriteFrameWithFile(f2);
    animation->setDelayPerUnit(0.1f);
    // Ten loops of 0.2 s last 2 s, so both actions are still in the middle of their run when they
    // are interrupted. Restore is on to show that it belongs to a normal end and not to a stop.
    animation->setLoops(10);
    animation->setRestoreOriginalFrame(true);

    Sprite* stopped = stamp("idle.png", 5, 5, Color4B::WHITE, Vec2(100, 100));
    Sprite* removed = stamp("idle.png", 5, 5, Color4B::WHITE, Vec2(200, 100));
    scene->addChild(stopped);
    scene->addChild(removed);
    // Two actions share one Animation, so the progress of each run has to be kept outside it.
    stopped->runAction(RepeatForever::create(Animate::create(animation)));
    removed->runAction(Animate::create(animation));
    // 0.15 s falls in the second slot, 0.1 to 0.2 s, so f2 is showing at the interruption.
    stage.advance(0.15f, 0.01f);
    stopped->stopAllActions();
    // The test holds no reference of its own to this sprite, so it must not be used after this
    // line. The ticks that follow only check that the removed target does no harm.
    removed->removeFromParentAndCleanup(true);
    stage.advance(0.2f, 0.01f);
    EXPECT_EQ(stopped->getResourceName(), f2);
    EXPECT_EQ(stopped->getNumberOfRunningActions(), 0u);
}

// ---- DrawNode ------------------------------------------------------------------

TEST_F(AnimationDrawTest, DrawNodeKeepsLinesUntilClearAndDrawsThemAtTheirWidth)
{
    DrawNode* lines = DrawNode::create();
    lines->drawLine(Vec2(0, 0), Vec2(10, 10), Color4F::RED);
    lines->drawSegment(Vec2(0, 0), Vec2(0, 10), 3.f, Color4F::GREEN);
    ASSERT_EQ(lines->getSegments().size(), 2u);
    // drawSegment takes a radius, so 3 is stored as a width of 6. drawLine has no such argument
    // and gets the width of 2 checked below.
    EXPECT_EQ(lines->getSegments()[1].width, 6.f);
    lines->clear();
    EXPECT_TRUE(lines->getSegments().empty());
    EXPECT_EQ(lines->getVertexCount(), 0u);

    lines->drawLine(Vec2(100, 100), Vec2(200, 100), Color4F::BLUE);
    ASSERT_EQ(lines->getSegments().size(), 1u);
    const DrawNode::Segment& s = lines->getSegments()[0];
    EXPECT_EQ(s.from, Vec2(100, 100));
    EXPECT_EQ(s.to, Vec2(200, 100));
    EXPECT_EQ(s.width, 2.f);
    EXPECT_EQ(s.color, Color4F::BLUE);

    // A second node at half opacity: its colours are multiplied by it.
    DrawNode* faint = DrawNode::create();
    faint->drawLine(Vec2(100, 300), Vec2(200, 300), Color4F::BLUE);
    faint->setOpacity(128);

    // The screen has to exist before the step, since it supplies the renderer that the frame is
    // drawn with.
    SoftwareScreen screen;
    scene->addChild(lines);
    scene->addChild(faint);
    stage.step();
    const Picture p = screen.picture();
    ASSERT_EQ(p.width, 1280);
    // Design y = 100 is the boundary between rows 619 (y 100..101) and 620 (y 99..100).
    EXPECT_EQ(p.at(150, 619), kBlue);
    // A width of 2 centred on y = 100 covers y 99 to 101, which is exactly these two rows. The
    // misses further down are taken a little away from the edges, so they don't depend on how an
    // edge pixel is rounded.
    EXPECT_EQ(p.at(150, 620), kBlue);
    EXPECT_EQ(p.at(101, 620), kBlue);
    EXPECT_EQ(p.at(198, 619), kBlue);
    EXPECT_NE(p.at(150, 617), kBlue);  // y = 103
    EXPECT_NE(p.at(150, 622), kBlue);
    EXPECT_NE(p.at(90, 620), kBlue);
    EXPECT_NE(p.at(210, 620), kBlue);
    // Row 420 is 720 - 300. Full blue at opacity 128 gives 255 x 128 / 255 = 128 over a background
    // without blue, and red staying 0 shows that nothing else is mixed in.
    EXPECT_NEAR(p.channel(150, 420, 2), 128, 3);
    EXPECT_EQ(p.channel(150, 420, 0), 0);
}

// ---- RenderTexture -------------------------------------------------------------

TEST_F(AnimationDrawTest, StampsLandAtTheirPointInTheTexturesUnitSpace)
{
    struct Case {
        float scale;
        int pixels;
    };
    // The board is always 100 units wide; only its pixel count grows with the scale factor, 100 x
    // 2 = 200 in the second case.
    const Case cases[] = {{1.f, 100}, {2.f, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale);
        Director::getInstance()->setContentScaleFactor(c.scale);
        RenderTexture* board = RenderTexture::create(100, 100, Texture2D::PixelFormat::RGBA8888);
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->getPixelsWide(), c.pixels);
        EXPECT_EQ(board->getPixelsHigh(), c.pixels);
        EXPECT_EQ(board->getContentSize(), Size(100, 100));
        EXPECT_EQ(board->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
        const auto& px = board->getPixels();
        EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](uint8_t v) { return v == 0; }));

        // A 4 x 4 pixel image: 4 / scale units wide, centred on design (10, 10).
        Sprite* red = stamp("red.png", 4, 4, Color4B::RED, Vec2(10, 10));
        // The version is read before drawing because a rise in it is the sign that the texture's
        // pixels have changed.
        const uint64_t version = board->getTexture()->getVersion();
        board->begin();
        red->visit();
        board->end();
        EXPECT_GT(board->getTexture()->getVersion(), version);

        // The image stays 4 pixels wide at either scale. At scale 2 its centre is pixel 20 and it
        // covers pixels 18 to 21, so centre - 2 and centre + 1 are the outermost hits, while
        // centre + 2 and centre - 3 are the nearest misses.
        const int centre = static_cast<int>(10 * c.scale);
        EXPECT_EQ(packed(board->readPixel(centre, centre)), kRed);
        EXPECT_EQ(packed(board->readPixel(centre - 2, centre + 1)), kRed);
        EXPECT_EQ(packed(board->readPixel(centre + 2, centre)), 0u);
        EXPECT_EQ(packed(board->readPixel(centre, centre - 3)), 0u);
        Director::getInstance()->setContentScaleFactor(1.f);
    }
}

TEST_F(AnimationDrawTest, TheEraserScalesEveryCoveredPixelByOneMinusItsAlpha)
{
    RenderTexture* board = RenderTexture::create(100, 100);
    ASSERT_NE(board, nullptr);
    Sprite* red = stamp("red.png", 4, 4, Color4B::RED, Vec2(10, 10));
    Sprite* outside = stamp("red.png", 4, 4, Color4B::RED, Vec2(70, 70));
    // Copied as is (no blending): white pixels of alpha 128, one of them on the
    // eraser's diagonal, where its two triangles meet (it must be erased once).
    Sprite* half = stamp("half.png", 2, 2, Color4B(255, 255, 255, 128), Vec2(20, 20));
    half->setBlendFunc(BlendFunc::DISABLE);
    // The eraser's own pixels are fully transparent: only its rectangle counts.
    Sprite* eraser = stamp("clear.png", 40, 40, Color4B(0, 0, 0, 0), Vec2(20, 20));
    // The source counts for nothing and the destination is multiplied by one minus its own alpha.
    // Opaque red therefore drops to 0, an empty pixel stays 0, and alpha 128 becomes 128 x (1 -
    // 128 / 255), about 64.
    eraser->setBlendFunc(BlendFunc{GL_ZERO, GL_ONE_MINUS_DST_ALPHA});

    board->begin();
    for (Sprite* s : {red, outside, half}) s->visit();
    board->end();
    // Confirms the starting value: with blending disabled the stamp's alpha of 128 is stored
    // unchanged, which the arithmetic after erasing builds on.
    EXPECT_EQ(packed(board->readPixel(19, 20)), 0xffffff80u);

    board->begin();
    eraser->visit();
    board->end();
    // The eraser covers 0 to 40 on both axes. (10, 10) held opaque red, (25, 25) was already
    // empty, and (70, 70) lies outside and must keep its colour.
    EXPECT_EQ(packed(board->readPixel(10, 10)), 0u);
    EXPECT_EQ(packed(board->readPixel(25, 25)), 0u);
    EXPECT_EQ(packed(board->readPixel(70, 70)), kRed);
    // The pixel centres are (19.5, 20.5) and (20.5, 20.5), one on each diagonal of the 40 x 40
    // square, so one of them lies on the shared edge whichever way the square is split. Erasing
    // twice would leave an alpha of about 48 instead of 64.
    for (const Vec2& p : {Vec2(19, 20), Vec2(20, 20)}) {
        const Color4B quarter = board->readPixel(static_cast<int>(p.x), static_cast<int>(p.y));
        EXPECT_NEAR(quarter.a, 64, 1);
        EXPECT_NEAR(quarter.r, 127, 1);
    }

    // Clearing sets every pixel at once; begin() keeps what is there.
    board->clear(0.f, 0.f, 1.f, 0.5f);
    board->begin();
    board->end();
    // Alpha 0.5 is 127.5 of 255 and is stored as 0x80, while blue stays at full strength and is
    // not multiplied by alpha. The empty begin and end pair in between must not wipe it.
    EXPECT_EQ(packed(board->readPixel(0, 99)), 0x0000ff80u);
    board->beginWithClear(0.f, 0.f, 0.f, 0.f);
    board->end();
    EXPECT_EQ(packed(board->readPixel(0, 99)), 0u);
}

TEST_F(AnimationDrawTest, TheBoardShowsItsPixelsOnScreenAndRestoresTheRendererItReplaced)
{
    SoftwareScreen screen;
    RenderTexture* board = RenderTexture::create(100, 100);
    ASSERT_NE(board, nullptr);
    board->setPosition(640, 360);  // covers design 590..690 x 310..410
    scene->addChild(board);
    // Showing the empty board first makes the later frame a real test: the screen has to pick up
    // pixels that changed after the texture was first drawn.
    stage.step();
    EXPECT_NE(screen.picture().at(600, 400), kRed);

    Sprite* red = stamp("red.png", 4, 4, Color4B::RED, Vec2(10, 10));
    board->begin();
    // While the board is open, the Director's renderer is the board's own, which is how visit()
    // ends up drawing into the texture and not on the screen.
    EXPECT_NE(Director::getInstance()->getRenderer(), screen.renderer());
    red->visit();
    board->end();
    EXPECT_EQ(Director::getInstance()->getRenderer(), screen.renderer());
    stage.step();
    // Board point (10, 10) is design (600, 320), frame row 720 - 320.
    const Picture p = screen.picture();
    // The stamp covers design y 318 to 322, and row 399 is y 320 to 321, inside it. Column 620 is
    // board x = 30, well clear of the stamp's 8 to 12.
    EXPECT_EQ(p.at(600, 399), kRed);
    EXPECT_NE(p.at(620, 399), kRed);

    // Without a renderer before, none is installed after.
    Director::getInstance()->setRenderer(nullptr);
    board->begin();
    board->end();
    EXPECT_EQ(Director::getInstance()->getRenderer(), nullptr);

    // Taken while the board is still in the scene, so a drop of exactly one means its texture went
    // with it and no other did.
    const int live = Texture2D::getLiveCount();
    board->removeFromParentAndCleanup(true);
    stage.step();
    EXPECT_EQ(Texture2D::getLiveCount(), live - 1);
}

TEST_F(AnimationDrawTest, BadSizesAreRefusedAndEndsOutOfOrderLeaveNoDeadRenderer)
{
    {
        LogRecorder log;
        EXPECT_EQ(RenderTexture::create(0, 100), nullptr);
        EXPECT_EQ(RenderTexture::create(100, -5), nullptr);
        // At four bytes per pixel this would need 40 GB, so the size has to be refused before any
        // memory is requested.
        EXPECT_EQ(RenderTexture::create(100000, 100000), nullptr);
        EXPECT_EQ(log.lines().size(), 3u);
    }
    RenderTexture* outer = RenderTexture::create(10, 10);
    RenderTexture* inner = RenderTexture::create(10, 10);
    outer->begin();
    // The inner board now replaces the outer board's renderer, not the empty slot that was there
    // before the outer one began.
    inner->begin();
    LogRecorder log;
    outer->end();  // ends the inner board first
    EXPECT_FALSE(inner->isDrawing());
    EXPECT_EQ(Director::getInstance()->getRenderer(), nullptr);
    // The inner board is already closed, so this call must change nothing. Restoring what it had
    // replaced would bring back the renderer of the outer board, which has ended too.
    inner->end();
    EXPECT_EQ(Director::getInstance()->getRenderer(), nullptr);
}

} // namespace
