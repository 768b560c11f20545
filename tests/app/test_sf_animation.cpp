// Frame animations: the preload behind the loading screen, and playing a named
// animation (modal or not) with its still frame and finish callback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "cocostudio/CocoStudio.h"
#include "editor/LayoutBuilder.h"
#include "support/Images.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cocos2d::layout;

namespace {

// "Count5.png" of ".../anim/Count/Count5.png".
std::string baseName(const std::string& path)
{
    // A path without a slash is already a bare file name and comes back unchanged.
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> baseNames(const std::vector<std::string>& paths)
{
    std::vector<std::string> names;
    for (const auto& p : paths) names.push_back(baseName(p));
    return names;
}

// Wraps plain strings in Value so that they can be written to a plist as an array.
ValueVector listOf(const std::vector<std::string>& names)
{
    ValueVector list;
    for (const auto& n : names) list.push_back(Value(n));
    return list;
}

// Builds a small animation folder, its two plists and three layouts in code, then runs a scene
// with one test layer. The player and the texture cache are shared singletons, so whatever a test
// sets on them has to be undone in TearDown.
class SFAnimationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.setSearchPaths({"anim/"});
        // Asynchronous loads wait until a test completes them, which lets it look at the loading
        // screen between two frames.
        cache->setManualAsyncLoading(true);
        LayoutBuilder(node("LoadingRoot").size(1280, 720).child(panel("LoadingBg", 1280, 720).touch(true).child(
                          loadingBar("LoadingBar").pos(640, 100).size(600, 20))))
            .registerAs("LoadingLayer.csb");
        // Panel1 starts hidden and with a visible background. The modal test checks that the
        // player turns it visible and fully transparent.
        LayoutBuilder(node("PanelsRoot").size(1280, 720).child(
                          panel("Panel1", 1280, 720).touch(true).visible(false).background(Color3B::BLACK, 120).child(
                              node("PosNode").pos(640, 360))))
            .registerAs("Panels.csb");
        LayoutBuilder(node("TestLayer").size(1280, 720)
                          .child(button("UnderBtn").pos(640, 360).size(200, 100))
                          .child(node("AniPos1").pos(300, 200)))
            .registerAs("TestLayer.csb");

        // After the name come Frames, Begin, Delay and Loop, then the numbers of the files that
        // are written. "Count" has five frames but begins at 3 and loops twice, so it shows six.
        addAnimation("Tick", 3, 1, 0.1, 1, {1, 2, 3});
        addAnimation("Count", 5, 3, 0.1, 2, {1, 2, 3, 4, 5});
        // Number 3 is left out here: three frames are found, yet the last one is numbered 4.
        addAnimation("Gappy", 3, 1, 0.1, 1, {1, 2, 4});
        addAnimation("Dot", 2, 1, 0.1, 1, {1, 2});
        writeAnimations();
        ValueMap perload;
        perload["Login"] = Value(listOf({"Tick", "Nope", "Tick"}));
        perload["Short"] = Value(listOf({"Dot"}));
        perload["Empty"] = Value(ValueVector());
        perload["Unknown"] = Value(listOf({"Nope", ""}));
        // Neither of these names has an entry in Animations.plist, so they add no frames to a
        // preload.
        perload["Subject"] = Value(listOf({"RightCommon", "WrongCommon"}));
        folder.writePlist("anim/Perload.plist", perload);

        // The lambda captures the fixture while the player outlives it, so TearDown has to clear
        // the hook.
        player->onAnyAnimationEnded = [this] { ++animationEnds; };
        player->lessonFileSource = nullptr;
        stage.run(Scene::create());
        layer = addTestLayer();
    }

    void TearDown() override
    {
        player->onAnyAnimationEnded = nullptr;
        player->lessonFileSource = nullptr;
        // Cleared before the outstanding loads are completed, since a late frame could otherwise
        // call a done callback whose captured locals no longer exist.
        player->loadDoneCallback = nullptr;
        // Left-over requests are finished while manual loading is still on, so none of them
        // reaches the next test.
        cache->completeAllAsyncLoads();
        cache->setManualAsyncLoading(false);
        for (const char* file : {"LoadingLayer.csb", "Panels.csb", "TestLayer.csb"}) CSLoader::unregisterLayout(file);
    }

    // Writes the image files at once but puts the entry just in the map. A test that adds
    // animations must call writeAnimations() afterwards for the player to see them.
    void addAnimation(const std::string& name, int frames, int begin, double delay, int loop,
                      const std::vector<int>& files)
    {
        ValueMap entry;
        entry["Frames"] = Value(frames);
        entry["Begin"] = Value(begin);
        entry["Delay"] = Value(delay);
        entry["Loop"] = Value(loop);
        animations[name] = Value(entry);
        for (int i : files) cbtest::writePNG(folder, "anim/" + name + "/" + name + std::to_string(i) + ".png", 8, 8);
    }
    void writeAnimations() { folder.writePlist("anim/Animations.plist", animations); }

    Node* addTestLayer()
    {
        Node* root = CSLoader::createNode("TestLayer.csb");
        stage.runningScene()->addChild(root);
        return root;
    }

    // The frames shown by the sprite until its animation ends, each once.
    std::vector<std::string> framesShownUntilEnd(Sprite* sprite)
    {
        // The sprite leaves its parent when the animation ends, which could free it. The guard
        // keeps it alive for the last getParent() call.
        RefGuard keep(sprite);
        std::vector<std::string> shown;
        // The limit on ticks stops a test from hanging if an animation does not end.
        for (int tick = 0; tick < 600 && sprite->getParent(); ++tick) {
            const std::string frame = baseName(sprite->getResourceName());
            // A frame is added when it differs from the one before it. Repeated ticks collapse
            // into one entry, while a second loop is listed again: 3, 4, 5, 3, 4, 5.
            if (shown.empty() || shown.back() != frame) shown.push_back(frame);
            stage.step();
        }
        return shown;
    }

    std::size_t panelsIn(Node* parent) const
    {
        std::size_t n = 0;
        // The comparison adds 1 for each direct child that is a modal panel and 0 for the others.
        for (Node* child : parent->getChildren()) n += child->getName() == "PanelsRoot";
        return n;
    }

    // Members are built in this order, so the stage exists before the initializers below ask for
    // the texture cache and the player.
    cbtest::Stage stage;
    cbtest::ProgramFolder folder;
    TextureCache* cache = Director::getInstance()->getTextureCache();
    SFAnimation* player = SFAnimation::getInstance();
    ValueMap animations;
    Node* layer = nullptr;
    int animationEnds = 0;
};

// ---- frame paths ----

TEST_F(SFAnimationTest, FramePathsAreTheFirstExistingFramesInNumberOrder)
{
    struct Case {
        const char* name;
        int frames;
        std::vector<int> files;
        std::vector<std::string> expected;
    };
    // A missing number is skipped and does not count as a frame: "Gap" wants three and takes 1, 2
    // and 4. "NearGap" misses the 58 numbers 2 to 59 and still reaches 60. "FarGap" misses the 64
    // numbers 2 to 65, so its file 66 is not found.
    const std::vector<Case> cases = {
        {"Full", 3, {1, 2, 3, 4}, {"Full1.png", "Full2.png", "Full3.png"}},
        {"Gap", 3, {1, 2, 4}, {"Gap1.png", "Gap2.png", "Gap4.png"}},
        {"Short", 5, {1, 2, 3}, {"Short1.png", "Short2.png", "Short3.png"}},  // search ends by itself
        {"Zero", 0, {1, 2}, {"Zero1.png"}},                                // the first try ends it
        {"Negative", -1, {1, 2}, {"Negative1.png"}},                       // counts as 0
        {"NearGap", 2, {1, 60}, {"NearGap1.png", "NearGap60.png"}},
        {"FarGap", 2, {1, 66}, {"FarGap1.png"}},  // 64 missing numbers in a row end the search
        {"NoFiles", 4, {}, {}},
    };
    for (const Case& c : cases) addAnimation(c.name, c.frames, 1, 0.1, 1, c.files);
    writeAnimations();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(baseNames(player->getFramePaths(c.name)), c.expected);
    }
    EXPECT_TRUE(player->getFramePaths("Nope").empty());
    EXPECT_TRUE(player->getFramePaths("").empty());
}

// ---- preloading ----

TEST_F(SFAnimationTest, APreloadOfKnownAndUnknownNamesCompletesOnceWithTheBarAt100)
{
    int done = 0;
    player->preload("Login", [&] { ++done; });
    Node* loading = player->getLoadingLayer();
    ui::LoadingBar* bar = player->getLoadingBar();
    ASSERT_NE(loading, nullptr);
    ASSERT_NE(bar, nullptr);
    // The loading layer is removed on completion, but the bar's percentage is read after that, so
    // the test has to hold the bar itself.
    RefGuard keepBar(bar);
    EXPECT_EQ(loading->getParent(), stage.runningScene());
    EXPECT_EQ(loading->getLocalZOrder(), 105);
    EXPECT_FLOAT_EQ(bar->getPercent(), 0.f);
    // "Tick" twice (names are not de-duplicated), "Nope" adds nothing. Each of the
    // three files is decoded once for both of its requests.
    EXPECT_EQ(player->totalCount, 6);
    ASSERT_EQ(cache->getPendingAsyncLoads().size(), 3u);

    std::vector<float> percents;
    while (cache->completeAsyncLoad(0)) {
        // Completing a load does not report it yet. Even after the last one, done stays 0 until
        // the next step.
        EXPECT_EQ(done, 0);
        stage.step();
        percents.push_back(bar->getPercent());
    }
    // The second "Tick" arrives in call order after the first, so all of it comes
    // with the first one's last frame.
    ASSERT_EQ(percents.size(), 3u);
    // The first frame gives 1 of 6, the second 2 of 6. The third takes the count from 2 straight
    // to 6, because the second "Tick" is delivered along with it.
    const float expected[] = {100.f / 6.f, 200.f / 6.f, 100.f};
    for (std::size_t i = 0; i < percents.size(); ++i) EXPECT_NEAR(percents[i], expected[i], 1e-3);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(bar->getScene(), nullptr);
    EXPECT_EQ(player->getLoadingLayer(), nullptr);

    // Some more time passes to show that the callback does not run a second time.
    stage.advance(0.5f);
    EXPECT_EQ(done, 1);
}

TEST_F(SFAnimationTest, AListWithoutKnownFramesCompletesAtOnce)
{
    // An empty list, a list of names without frames and a key with no list at all behave alike:
    // done runs inside the preload call, and no loading layer is left.
    for (const std::string key : {"Empty", "Unknown", "NoSuchScreen"}) {
        SCOPED_TRACE(key);
        int done = 0;
        player->preload(key, [&] { ++done; });
        EXPECT_EQ(done, 1);
        EXPECT_EQ(player->getLoadingLayer(), nullptr);
        EXPECT_EQ(stage.runningScene()->getChildrenCount(), 1u);  // the test layer alone
        stage.step();
        EXPECT_EQ(done, 1);
    }
}

TEST_F(SFAnimationTest, FramesAlreadyCachedStillArriveAtALaterTick)
{
    // Loading the images beforehand leaves nothing to wait for. The callback must still come at a
    // later tick and not inside preload, so callers see the same order as with a real load.
    for (const auto& path : player->getFramePaths("Tick")) ASSERT_NE(cache->addImage(path), nullptr);
    int done = 0;
    player->preload("Login", [&] { ++done; });
    EXPECT_EQ(done, 0);
    stage.step();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(player->loadedCount, 6);
}

TEST_F(SFAnimationTest, AReplacedPreloadNeverCallsItsDoneAndKeepsTheScreenAsItIs)
{
    int doneA = 0, doneB = 0;
    player->preload("Login", [&] { ++doneA; });
    Node* loading = player->getLoadingLayer();
    // One frame of the first preload arrives, so the bar is above 0 when the second one replaces
    // it.
    ASSERT_TRUE(cache->completeAsyncLoad(0));
    stage.step();
    const float shown = player->getLoadingBar()->getPercent();
    EXPECT_GT(shown, 0.f);

    // The replacement takes over the same loading layer and leaves the bar where it was. The total
    // is now just the two frames of "Dot".
    player->preload("Short", [&] { ++doneB; });
    EXPECT_EQ(player->getLoadingLayer(), loading);
    EXPECT_FLOAT_EQ(player->getLoadingBar()->getPercent(), shown);
    EXPECT_EQ(player->totalCount, 2);

    // This also completes the two "Tick" files that the first preload still waited for. They must
    // not count for the second, whose loadedCount ends at 2.
    cache->completeAllAsyncLoads();
    stage.step();
    EXPECT_EQ(doneA, 0);
    EXPECT_EQ(doneB, 1);
    EXPECT_EQ(player->loadedCount, 2);  // the first preload's late frames did not count
    EXPECT_EQ(player->getLoadingLayer(), nullptr);
}

TEST_F(SFAnimationTest, ALoadingScreenThatGoesWithItsSceneEndsThePreloadQuietly)
{
    int done = 0;
    player->preload("Login", [&] { ++done; });
    // Replacing the scene takes the loading layer with it while loads are pending. Their late
    // arrival must neither call done nor touch the removed layer.
    stage.run(Scene::create());
    cache->completeAllAsyncLoads();
    stage.step();
    EXPECT_EQ(done, 0);
    EXPECT_EQ(player->getLoadingLayer(), nullptr);

    // The next screen gets a loading screen of its own.
    player->preload("Short", [&] { ++done; });
    ASSERT_NE(player->getLoadingLayer(), nullptr);
    EXPECT_EQ(player->getLoadingLayer()->getScene(), stage.runningScene());
    cache->completeAllAsyncLoads();
    stage.step();
    EXPECT_EQ(done, 1);
}

TEST_F(SFAnimationTest, FrameCountsBeyondTheFilesStillComplete)
{
    addAnimation("Few", 5, 1, 0.1, 1, {1, 2, 3});
    addAnimation("Minus", -1, 1, 0.1, 1, {1, 2});
    writeAnimations();
    ValueMap perload;
    perload["Broken"] = Value(listOf({"Few", "Minus"}));
    folder.writePlist("anim/Perload.plist", perload);

    int done = 0;
    player->preload("Broken", [&] { ++done; });
    // "Few" has three files of the five it claims, and "Minus" counts as 0 and gives its first
    // frame: 3 + 1 = 4. A total taken from the Frames values would not match what arrives.
    EXPECT_EQ(player->totalCount, 4);
    cache->completeAllAsyncLoads();
    stage.step();
    EXPECT_EQ(done, 1);

    int ended = 0;
    for (const char* name : {"Few", "Minus"}) {
        SCOPED_TRACE(name);
        Sprite* sprite = player->playAnimation(seekWidgetByName(layer, "AniPos1"), name, true, [&] { ++ended; }, false);
        ASSERT_NE(sprite, nullptr);
        framesShownUntilEnd(sprite);
    }
    EXPECT_EQ(ended, 2);
}

TEST_F(SFAnimationTest, LessonAndGameListsComeFromTheOpenLessonFile)
{
    // Builds one topic of a lesson. An empty string stands for an animation the topic does not
    // have.
    auto topic = [](const char* celebrate, const char* right, const char* wrong, std::vector<std::string> contents) {
        ValueMap anims;
        anims["Celebrate"] = Value(celebrate);
        anims["Right"] = Value(right);
        anims["Wrong"] = Value(wrong);
        anims["Contents"] = Value(listOf(contents));
        ValueMap t;
        t["Animations"] = Value(anims);
        return Value(t);
    };
    ValueMap subject;
    // The keys are inserted as 2, 1, 3 on purpose, since the list has to follow the topic numbers.
    // The empty map after "R2" is a topic without animations, which adds nothing.
    subject["2"] = Value(ValueVector{topic("", "R2", "W2", {}), Value(ValueMap())});
    subject["1"] = Value(ValueVector{topic("Tick", "R1", "", {"C1", "C2"})});
    subject["3"] = Value(ValueVector{topic("Tick", "", "", {"C1"})});
    ValueMap gameAnims;
    gameAnims["Celebrate"] = Value("Tick");
    gameAnims["Effect"] = Value("");
    ValueMap game;
    game["Animations"] = Value(gameAnims);
    ValueMap lesson;
    lesson["Subject"] = Value(subject);
    lesson["Game"] = Value(game);
    folder.writePlist("anim/1101.plist", lesson);

    // With no lesson file open, the lesson list falls back to the two common names and the game
    // list is empty.
    EXPECT_EQ(player->getLessonPreloadList(), (std::vector<std::string>{"RightCommon", "WrongCommon"}));
    EXPECT_TRUE(player->getGamePreloadList().empty());

    player->lessonFileSource = [] { return std::string("1101.plist"); };
    // Key 1 gives Tick, R1, C1, C2, key 2 gives R2, W2, and key 3 gives Tick, C1. Within a topic
    // the order is Celebrate, Right, Wrong, Contents. Empty names are dropped and repeated ones
    // stay.
    EXPECT_EQ(player->getLessonPreloadList(),
              (std::vector<std::string>{"RightCommon", "WrongCommon", "Tick", "R1", "C1", "C2", "R2", "W2", "Tick",
                                        "C1"}));
    EXPECT_EQ(player->getGamePreloadList(), std::vector<std::string>{"Tick"});

    int done = 0;
    player->preload("Game", [&] { ++done; });
    EXPECT_EQ(player->totalCount, 3);
    player->preload("Subject", [&] { ++done; });
    // Of the listed names just "Tick" has an entry in Animations.plist, so the two mentions give 3
    // + 3 frames.
    EXPECT_EQ(player->totalCount, 6);  // "Tick" twice
    cache->completeAllAsyncLoads();
    stage.step();
    // The "Subject" preload replaced the "Game" one before it was complete, so one of the two
    // callbacks runs.
    EXPECT_EQ(done, 1);
}

TEST_F(SFAnimationTest, ADoneCallbackMayStartTheNextPreload)
{
    int second = 0;
    // "Empty" completes inside its own call, so the inner preload starts while the outer one is
    // still finishing. The outer one must not then clear the loading layer or the callback of the
    // new preload.
    player->preload("Empty", [&] { player->preload("Short", [&] { ++second; }); });
    ASSERT_NE(player->getLoadingLayer(), nullptr);
    cache->completeAllAsyncLoads();
    stage.step();
    EXPECT_EQ(second, 1);
    EXPECT_EQ(player->getLoadingLayer(), nullptr);
}

// ---- playing ----

TEST_F(SFAnimationTest, PlaysFromBeginLoopTimesAndLeavesTheLastFrameWhenKept)
{
    Node* anchor = seekWidgetByName(layer, "AniPos1");
    int finished = 0;
    // The first flag tells whether the sprite goes without a trace: false leaves a still of the
    // last frame. The second flag asks for a modal panel, so with false the layer holds none.
    Sprite* sprite = player->playAnimation(anchor, "Count", false, [&] { ++finished; }, false);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getParent(), layer);
    EXPECT_EQ(sprite->getLocalZOrder(), 105);
    EXPECT_EQ(sprite->getPosition(), anchor->getPosition());
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(panelsIn(layer), 0u);

    const std::vector<std::string> shown = framesShownUntilEnd(sprite);
    // Begin is 3, so each of the two loops shows 3, 4 and 5, and frames 1 and 2 are not shown.
    EXPECT_EQ(shown, (std::vector<std::string>{"Count3.png", "Count4.png", "Count5.png", "Count3.png", "Count4.png",
                                               "Count5.png"}));
    // Six frames of 0.1 s last 0.6 s, plus one tick, with some tolerance because an end can fall
    // between two ticks.
    EXPECT_NEAR(stage.ticks() * cbtest::kFrame, 1.f / 60.f + 0.6f, 0.05f);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(animationEnds, 1);

    auto* still = dynamic_cast<Sprite*>(layer->getChildByTag(SFAnimation::kStillFrameTag));
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(baseName(still->getResourceName()), "Count5.png");
    EXPECT_EQ(still->getPosition(), anchor->getPosition());
    // The still lies at order 0, while the running animation was at 105, above the layer's other
    // nodes.
    EXPECT_EQ(still->getLocalZOrder(), 0);
}

TEST_F(SFAnimationTest, AModalAnimationBlocksTheButtonBelowUntilItEnds)
{
    int clicks = 0, finished = 0;
    auto* under = dynamic_cast<ui::Widget*>(seekWidgetByName(layer, "UnderBtn"));
    under->addClickEventListener([&](Ref*) { ++clicks; });

    // An explicit position replaces that of the anchor at (300, 200). It puts the sprite right
    // over the button, so the tap below goes through the middle of both.
    Sprite* sprite = player->playAnimationAt(seekWidgetByName(layer, "AniPos1"), "Tick", false, [&] { ++finished; },
                                             true, Vec2(640, 360));
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(panelsIn(layer), 1u);
    Node* blocker = seekWidgetByName(player->getModalPanel(), "Panel1");
    EXPECT_TRUE(blocker->isVisible());
    // The panel swallows touches without darkening the screen: visible, so that it takes part in
    // touch handling, but with opacity 0.
    EXPECT_EQ(blocker->getOpacity(), 0);

    // The report names the node that claimed the touch, which proves that the panel took it and
    // that the tap did not simply miss the button.
    const TouchDispatchReport report = stage.tap(Vec2(640, 360));
    EXPECT_EQ(report.claimerNodeName, "Panel1");
    EXPECT_EQ(clicks, 0);

    framesShownUntilEnd(sprite);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(panelsIn(layer), 0u);
    EXPECT_EQ(player->getModalPanel(), nullptr);
    ASSERT_NE(layer->getChildByTag(SFAnimation::kStillFrameTag), nullptr);
    // The still frame is a plain sprite: it takes no touches.
    stage.tapNode("UnderBtn");
    // The same button answers again once the panel is gone, even with the still lying over it.
    EXPECT_EQ(clicks, 1);
}

TEST_F(SFAnimationTest, TheLatestCallbackOfANameServesEveryEnd)
{
    std::vector<std::string> calls;
    Node* anchor = seekWidgetByName(layer, "AniPos1");
    Sprite* first = player->playAnimation(anchor, "Tick", true, [&] { calls.push_back("first"); }, false);
    // Callbacks are kept by animation name, so this second play overwrites the callback of the
    // first. Both ends then call "second".
    Sprite* second = player->playAnimation(anchor, "Tick", true, [&] { calls.push_back("second"); }, false);
    ASSERT_TRUE(first && second);
    // Both sprites start in the same tick and have the same length, so waiting for the second also
    // covers the first.
    framesShownUntilEnd(second);
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "second"}));
    EXPECT_EQ(layer->getChildByTag(SFAnimation::kStillFrameTag), nullptr);
}

TEST_F(SFAnimationTest, AFinishCallbackMayChainTheNextAnimationAndRemoveItsLayer)
{
    // The roll-call pattern: one animation's end starts the next under the same
    // name registry; the last end closes the layer that held them.
    std::vector<std::string> calls;
    Node* anchor = seekWidgetByName(layer, "AniPos1");
    ASSERT_NE(player->playAnimation(anchor, "Tick", false, [&] {
        calls.push_back("Tick");
        // This starts a modal play from inside the end of another one. The end of "Tick" must have
        // let go of its panel and callback in a way that leaves those of "Dot" untouched.
        player->playAnimation(anchor, "Dot", true, [&] {
            calls.push_back("Dot");
            // The layer that holds the sprite, the panel and the anchor goes away during the end
            // handling, which must not use them afterwards.
            layer->removeFromParent();
        }, true);
    }, true), nullptr);
    // "Tick" lasts 0.3 s and "Dot" 0.2 s, so one second covers both.
    stage.advance(1.f);
    EXPECT_EQ(calls, (std::vector<std::string>{"Tick", "Dot"}));
    EXPECT_EQ(stage.runningScene()->getChildrenCount(), 0u);
    EXPECT_EQ(player->getModalPanel(), nullptr);
}

TEST_F(SFAnimationTest, ALastFrameMissingFromTheNumberingLeavesNoStill)
{
    int finished = 0;
    Sprite* sprite =
        player->playAnimation(seekWidgetByName(layer, "AniPos1"), "Gappy", false, [&] { ++finished; }, false);
    ASSERT_NE(sprite, nullptr);
    // The sprite ends on number 4, while Frames is 3 and no file has that number. The play counts
    // as finished as usual but leaves no still.
    EXPECT_EQ(framesShownUntilEnd(sprite), (std::vector<std::string>{"Gappy1.png", "Gappy2.png", "Gappy4.png"}));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(layer->getChildByTag(SFAnimation::kStillFrameTag), nullptr);
}

TEST_F(SFAnimationTest, NothingIsShownForAnAnimationThatCannotPlay)
{
    // Begin counts from 1. A value of 4 lies past the three frames, and 0 lies before the first
    // one.
    addAnimation("LateBegin", 3, 4, 0.1, 1, {1, 2, 3});
    addAnimation("NoBegin", 3, 0, 0.1, 1, {1, 2, 3});
    writeAnimations();
    // Node::create returns an autoreleased node, so the loop uses it before the first frame of the
    // stage passes.
    Node* loose = Node::create();
    struct Case {
        const char* label;
        Node* anchor;
        const char* name;
    };
    const Case cases[] = {
        {"unknown name", seekWidgetByName(layer, "AniPos1"), "Nope"},
        {"begin past the frames", seekWidgetByName(layer, "AniPos1"), "LateBegin"},
        {"begin 0", seekWidgetByName(layer, "AniPos1"), "NoBegin"},
        {"anchor without parent", loose, "Tick"},
        {"no anchor", nullptr, "Tick"},
    };
    int finished = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(player->playAnimation(c.anchor, c.name, false, [&] { ++finished; }, true), nullptr);
        // Each case asks for a modal play. A failed one must not leave a panel behind, as no end
        // would come to remove it.
        EXPECT_EQ(panelsIn(layer), 0u);
    }
    stage.advance(1.f);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(animationEnds, 0);
    // The button and the anchor are the layer's two own children, so no sprite, still or panel was
    // added.
    EXPECT_EQ(layer->getChildrenCount(), 2u);
}

TEST_F(SFAnimationTest, AMissingAnimationFolderOrAnimationsFileIsLoggedOnceByName)
{
    addAnimation("Lost", 2, 1, 0.1, 1, {});  // listed, without a folder
    addAnimation("Hollow", 2, 1, 0.1, 1, {});
    folder.makeDir("anim/Hollow");  // a folder without frames
    writeAnimations();
    Node* anchor = seekWidgetByName(layer, "AniPos1");
    // Recording starts after the setup, so the counts below cover the lookups of this test.
    cbtest::LogRecorder log;
    // Three rounds with two calls each look up every broken name six times, yet each name may be
    // logged once. The healthy "Tick" in between must go on working.
    for (int i = 0; i < 3; ++i) {
        for (const char* name : {"Lost", "Hollow"}) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(player->getFramePaths(name).empty());
            EXPECT_EQ(player->playAnimation(anchor, name, true, nullptr, false), nullptr);
        }
        EXPECT_EQ(player->getFramePaths("Tick").size(), 3u);
    }
    EXPECT_EQ(log.count("animation \"Lost\": its folder \"Lost/\" is missing"), 1u);
    EXPECT_EQ(log.count("animation \"Hollow\": its folder \"Hollow/\" holds none of its frames"), 1u);
    // The two messages above are the whole log, so playing adds no message of its own.
    EXPECT_EQ(log.lines().size(), 2u);

    // "Tick" worked a moment ago, so its empty result from here on shows that a removed list is
    // noticed and not answered from an earlier read.
    folder.remove("anim/Animations.plist");
    log.clear();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(player->getFramePaths("Tick").empty());
        EXPECT_EQ(player->playAnimation(anchor, "Tick", true, nullptr, false), nullptr);
    }
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("\"Animations.plist\""), std::string::npos) << log.lines()[0];
}

TEST_F(SFAnimationTest, AnAnimationWhoseLayerGoesEarlyDoesTheEndBookkeepingWithoutItsCallback)
{
    int finished = 0;
    Sprite* sprite =
        player->playAnimation(seekWidgetByName(layer, "AniPos1"), "Count", false, [&] { ++finished; }, true);
    ASSERT_NE(sprite, nullptr);
    // The animation lasts 0.6 s in all, so the layer is removed in the middle of it.
    stage.advance(0.2f);
    layer->removeFromParent();
    // Removing the layer counts as an end for the general hook and frees the modal panel at once.
    // The play's own callback is dropped, since the screen it belongs to is gone.
    EXPECT_EQ(animationEnds, 1);
    EXPECT_EQ(player->getModalPanel(), nullptr);
    // Runs past the time of the regular end, to show that no second end and no late callback
    // follow.
    stage.advance(1.f);
    EXPECT_EQ(finished, 0);

    // The next modal animation plays and ends as usual.
    Node* next = addTestLayer();
    sprite = player->playAnimation(seekWidgetByName(next, "AniPos1"), "Tick", true, [&] { ++finished; }, true);
    ASSERT_NE(sprite, nullptr);
    framesShownUntilEnd(sprite);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(animationEnds, 2);
    EXPECT_EQ(panelsIn(next), 0u);
}

TEST_F(SFAnimationTest, AnAnimationWhoseSceneIsReplacedLeavesNothingBehind)
{
    // Captures nothing, so a wrong late call is reported as a test failure and does not touch dead
    // data.
    const auto notAfterTheScene = [] { ADD_FAILURE() << "called after its scene went"; };
    ASSERT_NE(player->playAnimation(seekWidgetByName(layer, "AniPos1"), "Count", true, notAfterTheScene, true),
              nullptr);
    stage.advance(0.1f);
    stage.run(Scene::create());
    // Replacing the whole scene gives the same single end as removing the layer alone.
    EXPECT_EQ(animationEnds, 1);
    EXPECT_EQ(player->getModalPanel(), nullptr);
    stage.advance(1.f);
}

TEST_F(SFAnimationTest, EveryModalPlayRemovesItsOwnPanel)
{
    Node* other = addTestLayer();
    Sprite* longer = player->playAnimation(seekWidgetByName(layer, "AniPos1"), "Count", true, nullptr, true);
    Sprite* shorter = player->playAnimation(seekWidgetByName(other, "AniPos1"), "Tick", true, nullptr, true);
    ASSERT_TRUE(longer && shorter);
    // getModalPanel() holds the panel of the play started last, here the one of "Tick" in the
    // other layer.
    Node* held = player->getModalPanel();
    ASSERT_EQ(held->getParent(), other);

    // The layer of the first goes: its own panel goes with it, the held one stays.
    stage.advance(0.1f);
    layer->removeFromParent();
    // The end of the older play must remove its own panel and not simply the held one, or the
    // other layer would lose its touch block too early.
    EXPECT_EQ(player->getModalPanel(), held);
    EXPECT_EQ(panelsIn(other), 1u);
    framesShownUntilEnd(shorter);
    EXPECT_EQ(panelsIn(other), 0u);
    EXPECT_EQ(player->getModalPanel(), nullptr);

    // Two at once in one layer: the shorter, started last, takes its own panel (the
    // held one) at its end, and the longer removes its own at its end.
    Sprite* b = player->playAnimation(seekWidgetByName(other, "AniPos1"), "Count", true, nullptr, true);
    Sprite* a = player->playAnimation(seekWidgetByName(other, "AniPos1"), "Tick", true, nullptr, true);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(panelsIn(other), 2u);
    framesShownUntilEnd(a);
    EXPECT_EQ(panelsIn(other), 1u);
    EXPECT_EQ(player->getModalPanel(), nullptr);
    // No panel is held any more, so the longer play has to find its own panel without the help of
    // getModalPanel().
    framesShownUntilEnd(b);
    EXPECT_EQ(panelsIn(other), 0u);
    // Two plays in each half make four ends, including the one cut short by removing its layer.
    EXPECT_EQ(animationEnds, 4);
}

} // namespace
