// Widget lookup, button wiring, head icons and layout timelines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AudioManager.h"
#include "app/CommonTools.h"
#include "app/UIHelpers.h"
#include "editor/CSLoader.h"
#include "editor/LayoutBuilder.h"
#include "support/Images.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cbtest;

namespace {

// The node is autoreleased, so it lasts until the pool is cleared unless a parent retains it.
Node* named(const std::string& name)
{
    Node* n = Node::create();
    n->setName(name);
    return n;
}

// A button whose click can be sent from code, as a handler sending a click of its
// own would.
class ScriptedButton : public ui::Button {
public:
    // Follows the usual cocos2d creation pattern: the caller gets an autoreleased button and must
    // add it to a parent to keep it. The name is what addButtonListener searches for.
    static ScriptedButton* create(const std::string& name)
    {
        auto* b = new ScriptedButton();
        b->init();
        b->setName(name);
        b->autorelease();
        return b;
    }
    // Keeps the button alive but, unlike the touch dispatch, calls the stored
    // function itself rather than a copy of it.
    void click()
    {
        RefGuard keep(this);
        if (_clickEventCallback) _clickEventCallback(this);
    }
};

// A running scene with one wired button in the middle of the screen.
struct ButtonStage {
    ProgramFolder folder;
    Stage stage;
    NullAudio audio;
    // Member initializers run in declaration order, so the stage exists before this scene is
    // created.
    Scene* scene = Scene::create();
    ui::Button* button = nullptr;

    ButtonStage()
    {
        folder.write("ClickNormal.mp3", "click");
        folder.write("Voice.mp3", "voice");
        // The effect channel outlives tests: start from a silent one.
        AudioManager::getInstance()->stopEffect();
        // Cleared after stopEffect(), so that a stop recorded during setup does not show up in a
        // test's counts.
        audio->clearRecords();
        stage.run(scene);
        button = ui::Button::create();
        button->setName("OkBtn");
        // Must be off before the size is set: otherwise a widget takes its size from its texture,
        // and this button has none, leaving nothing to tap.
        button->ignoreContentAdaptWithSize(false);
        button->setContentSize(Size(200, 80));
        button->setPosition(Vec2(640, 360));
        scene->addChild(button);
    }
    // Lists plays in the order they started, including those that have been stopped since.
    std::vector<std::string> playedPaths() const
    {
        std::vector<std::string> paths;
        for (const auto& play : audio->plays()) paths.push_back(play.path);
        return paths;
    }
};

} // namespace

TEST(SeekWidgetByName, FindsTheMatchNearestToTheRootFirst)
{
    // root -> a -> (deep -> Target at depth 3), and root -> b -> Target at depth 2.
    // A depth-first walk would reach the depth-3 one first.
    Node* root = named("Root");
    Node* a = named("A");
    Node* deep = named("Deep");
    Node* far = named("Target");
    Node* b = named("B");
    Node* near = named("Target");
    root->addChild(a);
    a->addChild(deep);
    deep->addChild(far);
    root->addChild(b);
    b->addChild(near);

    EXPECT_EQ(seekWidgetByName(root, "Target"), near);
    // The root itself takes part in the search. The lines below add that names must match in full
    // and in case, and that a null root gives null.
    EXPECT_EQ(seekWidgetByName(root, "Root"), root);
    EXPECT_EQ(seekWidgetByName(root, "target"), nullptr);
    EXPECT_EQ(seekWidgetByName(root, "Targe"), nullptr);
    EXPECT_EQ(seekWidgetByName(nullptr, "Target"), nullptr);
    // No scene owns this tree. Clearing the pool drops the last reference to the root, which in
    // turn releases its children.
    AutoreleasePool::getInstance()->clear();
}

TEST(GetWidgetsByPrefix, StopsAtTheFirstMissingNumber)
{
    Node* root = named("Root");
    Node* one = named("OperImg1");
    Node* two = named("OperImg2");
    root->addChild(one);
    root->addChild(named("Panel"));
    root->getChildren().back()->addChild(two);  // deeper members count too
    // With 1 and 2 present and 3 absent, counting ends at 3, so this node is never reached.
    root->addChild(named("OperImg4"));

    std::vector<Node*> family{root};  // emptied first
    getWidgetsByPrefix(family, root, "OperImg");
    EXPECT_EQ(family, (std::vector<Node*>{one, two}));

    // "PanelImg1" does not exist, so the result is empty even though a node is named "Panel". The
    // two nodes from the previous call must be gone as well.
    getWidgetsByPrefix(family, root, "PanelImg");
    EXPECT_TRUE(family.empty());
    AutoreleasePool::getInstance()->clear();
}

TEST(AddButtonListener, WiresNothingWithoutAWidgetOfThatName)
{
    Node* root = named("Root");
    root->addChild(named("PlainNode"));
    EXPECT_EQ(addButtonListener(root, [] {}, false, "ClickNormal.mp3", "MissingBtn"), nullptr);
    // The name is found here, but it belongs to a plain Node that is not a widget and so has no
    // click to wire.
    EXPECT_EQ(addButtonListener(root, [] {}, false, "ClickNormal.mp3", "PlainNode"), nullptr);
    EXPECT_EQ(addButtonListener(nullptr, [] {}, false, "ClickNormal.mp3", "Root"), nullptr);
    AutoreleasePool::getInstance()->clear();
}

TEST(ButtonScenario, AnAnimatedButtonSoundsAtOnceAndRunsItsHandlerAfterItsPress)
{
    ButtonStage s;
    int calls = 0;
    // The return value is the button that was wired, which tells a caller that the name was found.
    ASSERT_EQ(addButtonListener(s.scene, [&calls] { ++calls; }, true, "ClickNormal.mp3", "OkBtn"), s.button);

    s.stage.tapNode("OkBtn");
    // The sound is already recorded while the handler count is still 0: only the handler waits for
    // the press animation.
    ASSERT_EQ(s.playedPaths(), std::vector<std::string>{"ClickNormal.mp3"});
    EXPECT_FALSE(s.audio->plays().front().loop);
    EXPECT_FLOAT_EQ(s.audio->plays().front().volume, 1.0f);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(s.button->isHighlighted());

    // The two advances bracket the delay: the handler has not run after 0.25 seconds and has run
    // by 0.35.
    s.stage.advance(0.25f);
    EXPECT_EQ(calls, 0);
    s.stage.advance(0.1f);
    EXPECT_EQ(calls, 1);
    // Nothing scales the button back or clears its look.
    s.stage.advance(1.0f);
    EXPECT_FLOAT_EQ(s.button->getScale(), 1.02f);
    EXPECT_TRUE(s.button->isHighlighted());
    EXPECT_EQ(calls, 1);
}

TEST(ButtonScenario, ASecondClickDuringThePressRunsTheHandlerAgain)
{
    ButtonStage s;
    int calls = 0;
    addButtonListener(s.scene, [&calls] { ++calls; }, true, "ClickNormal.mp3", "OkBtn");

    s.stage.tapNode("OkBtn");
    s.stage.advance(0.1f);
    // This tap comes 0.1 seconds into the first press, before its handler is due. It neither
    // cancels that handler nor is swallowed: both run, each with its own sound.
    s.stage.tapNode("OkBtn");
    s.stage.advance(1.0f);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(s.playedPaths().size(), 2u);
}

TEST(ButtonScenario, AClickStopsThePlayingEffectBeforeItsSound)
{
    ButtonStage s;
    AudioManager::getInstance()->playEffect("Voice.mp3");
    // Read before the tap, so that the recorded stop can be matched to this very play.
    const int voice = AudioManager::getInstance()->effectId;
    int calls = 0;
    addButtonListener(s.scene, [&calls] { ++calls; }, false, "ClickNormal.mp3", "OkBtn");

    s.stage.tapNode("OkBtn");
    EXPECT_EQ(calls, 1);  // at once, without an animation
    // The order shows the voice starting first and the click second; the stopped voice stays in
    // the list because starts are recorded, not what is still playing.
    EXPECT_EQ(s.playedPaths(), (std::vector<std::string>{"Voice.mp3", "ClickNormal.mp3"}));
    EXPECT_EQ(s.audio->stops(), std::vector<int>{voice});
    EXPECT_FALSE(s.audio->isLive(voice));
    EXPECT_FLOAT_EQ(s.button->getScale(), 1.0f);
}

TEST(ButtonScenario, AClickSentWhileAHandlerRunsIsDropped)
{
    ButtonStage s;
    auto* first = ScriptedButton::create("FirstBtn");
    auto* second = ScriptedButton::create("SecondBtn");
    s.scene->addChild(first);
    s.scene->addChild(second);
    int secondCalls = 0;
    // The guard is shared between buttons: the second button's click arrives while the first one's
    // handler is running, so it is dropped whole, sound included. That is why just one play is
    // expected.
    addButtonListener(s.scene, [second] { second->click(); }, false, "ClickNormal.mp3", "FirstBtn");
    addButtonListener(s.scene, [&secondCalls] { ++secondCalls; }, false, "ClickNormal.mp3", "SecondBtn");

    first->click();
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(s.playedPaths().size(), 1u);
    second->click();  // the guard is clear again
    EXPECT_EQ(secondCalls, 1);
}

// Handlers that remove their own button, or replace its listener, while their own
// function runs: the captured state must still be there afterwards (ASan checks).
TEST(ButtonScenario, AHandlerMayRemoveItsOwnButton)
{
    // In the plain case the handler runs inside the click itself; in the animated case it runs at
    // the end of the press, on a button that is then removed in the middle of its own animation.
    for (bool animate : {false, true}) {
        SCOPED_TRACE(animate ? "animated" : "plain");
        ButtonStage s;
        std::vector<std::string> log;
        // 64 characters are too long for the usual in-object string buffer, so the text is on the
        // heap and a read after its release is something ASan can report.
        const std::string tail(64, 'x');  // heap-held state inside the handler
        ui::Button* button = s.button;
        addButtonListener(
            s.scene,
            [button, &log, tail] {
                button->removeFromParentAndCleanup(true);
                // Reads tail after the button is gone. If the removal had destroyed this function,
                // this is the access that would touch freed memory.
                log.push_back("removed " + tail);
            },
            animate, "ClickNormal.mp3", "OkBtn");
        s.stage.tapNode("OkBtn");
        // Half a second is more than the animated press needs, so one wait serves both cases.
        s.stage.advance(0.5f);
        EXPECT_EQ(log, std::vector<std::string>{"removed " + tail});
        EXPECT_EQ(s.stage.find("OkBtn"), nullptr);
    }
}

TEST(ButtonScenario, AHandlerMayRewireItsOwnButton)
{
    // Clicked straight through the widget's slot, which is replaced (and its old
    // function destroyed) while that function runs.
    ButtonStage s;
    auto* button = ScriptedButton::create("RewiredBtn");
    s.scene->addChild(button);
    std::vector<std::string> log;
    const std::string tail(64, 'y');
    Scene* scene = s.scene;
    addButtonListener(
        scene,
        [scene, &log, tail] {
            addButtonListener(scene, [&log] { log.push_back("second"); }, false, "ClickNormal.mp3", "RewiredBtn");
            // By now the button holds a new listener, and tail belongs to the function that was
            // replaced. It is readable only if the running function was kept alive by its caller.
            log.push_back("first " + tail);
        },
        false, "ClickNormal.mp3", "RewiredBtn");
    button->click();
    button->click();
    // The first click runs the old handler to its end; the second reaches the new one, which also
    // shows that the guard was cleared in between.
    EXPECT_EQ(log, (std::vector<std::string>{"first " + tail, "second"}));
}

namespace {

// "Head1.csb" and "Head2.csb" as the program ships them, with their images.
struct HeadIconFixture : ::testing::Test {
    ProgramFolder folder;
    void SetUp() override
    {
        for (int kind : {1, 2}) {
            using namespace cocos2d::layout;
            // The three child names are the ones the tests look up again, so they must stay in
            // step with the checks below.
            LayoutBuilder(panel("Head", 110, 130)
                              .child(imageView("HeadImg").pos(55, 70))
                              .child(imageView("IconFrame").pos(55, 70).size(100, 100))
                              .child(text("NameText").pos(55, 10)))
                .registerAs("Head" + std::to_string(kind) + ".csb");
            // The kind and the group are joined without a separator: kind 1 with group 3 gives
            // "HeadFrame13.png".
            for (int group = 0; group <= 4; ++group)
                writePNG(folder, "HeadImage/HeadFrame" + std::to_string(kind) + std::to_string(group) + ".png", 4, 4);
        }
        writePNG(folder, "HeadImage/Head01.png", 4, 4);
    }
    void TearDown() override
    {
        CSLoader::unregisterLayout("Head1.csb");
        CSLoader::unregisterLayout("Head2.csb");
    }
    static StudentRecord student(int group)
    {
        StudentRecord s;
        s.name = "Ava";
        s.headImage = "HeadImage/Head01.png";
        s.group = group;
        s.iconTag = 7;
        return s;
    }
    // Gives the path of the frame image, or a marker when the icon has no image view of that name,
    // so a failure reads clearly.
    static std::string frameOf(Node* icon)
    {
        auto* frame = dynamic_cast<ui::ImageView*>(seekWidgetByName(icon, "IconFrame"));
        return frame ? frame->getTextureFile() : "<no frame>";
    }
};

} // namespace

TEST_F(HeadIconFixture, ShowsTheStudentWithTheFrameOfTheirGroup)
{
    Node* icon = createHeadIcon1(student(3));
    ASSERT_NE(icon, nullptr);
    // The tag comes from the record's iconTag.
    EXPECT_EQ(icon->getTag(), 7);
    EXPECT_EQ(icon->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(frameOf(icon), "HeadImage/HeadFrame13.png");
    EXPECT_EQ(dynamic_cast<ui::ImageView*>(seekWidgetByName(icon, "HeadImg"))->getTextureFile(),
              "HeadImage/Head01.png");
    EXPECT_EQ(dynamic_cast<ui::Text*>(seekWidgetByName(icon, "NameText"))->getString(), "Ava");

    // Without a group, the frame of group 0.
    EXPECT_EQ(frameOf(createHeadIcon1(student(0))), "HeadImage/HeadFrame10.png");
    EXPECT_EQ(frameOf(createHeadIcon2(student(0))), "HeadImage/HeadFrame20.png");
    // These icons were never added to a scene, so the pool held their last references.
    AutoreleasePool::getInstance()->clear();
}

TEST_F(HeadIconFixture, NoIconWithoutItsLayout)
{
    CSLoader::unregisterLayout("Head2.csb");
    EXPECT_EQ(createHeadIcon2(student(1)), nullptr);
}

TEST_F(HeadIconFixture, AHeadIconButtonCallsBackSilentlyAndMayBeRemovedByIt)
{
    Stage stage;
    NullAudio audio;
    Scene* scene = Scene::create();
    stage.run(scene);
    std::vector<std::string> calls;
    const std::string tail(64, 'z');  // heap-held state inside the callback
    // Declared ahead and captured by reference, because the callback is built before the call that
    // returns the icon. The value is set long before a tap can read it.
    Node* icon = nullptr;
    icon = createHeadIconButton(student(2), [&icon, &calls, tail] {
        icon->removeFromParentAndCleanup(true);
        calls.push_back(tail);
    });
    ASSERT_NE(icon, nullptr);
    icon->setPosition(Vec2(640, 360));
    scene->addChild(icon);
    // An image view does not take touches by default, so the frame must have been switched on to
    // work as the button.
    EXPECT_TRUE(dynamic_cast<ui::Widget*>(seekWidgetByName(icon, "IconFrame"))->isTouchEnabled());

    stage.tapNode("IconFrame");
    EXPECT_EQ(calls, std::vector<std::string>{tail});
    // Unlike a button wired through addButtonListener with a sound, the icon plays nothing.
    EXPECT_TRUE(audio->plays().empty());
    EXPECT_EQ(stage.find("IconFrame"), nullptr);
}

TEST(PlayCsbTimeline, PlaysTheNamedClipOnceAndCallsBackAtItsEnd)
{
    using namespace cocos2d::layout;
    // The posKey lines address the child by its action tag 3, not by its name. Their 30 frames at
    // 60 per second make a clip of half a second.
    LayoutBuilder(node("Drawer").child(node("SetBg").actionTag(3).pos(0, 0)))
        .fps(60)
        .clip("SetOpen", 0, 30)
        .posKey(3, 0, 0, 0)
        .posKey(3, 30, 300, 0)
        .registerAs("Drawer.csb");
    Stage stage;
    Scene* scene = Scene::create();
    stage.run(scene);
    Node* drawer = CSLoader::createNode("Drawer.csb");
    scene->addChild(drawer);

    int ends = 0;
    playCsbTimeline(drawer, "Drawer.csb", "SetOpen", [&ends] { ++ends; });
    // A quarter of a second is halfway through the clip, so the end callback must not have come
    // yet. The next advance brings the total to 0.75, past the end.
    stage.advance(0.25f);
    EXPECT_EQ(ends, 0);
    stage.advance(0.5f);
    EXPECT_EQ(ends, 1);
    // The node stays at its last key after the clip has ended.
    EXPECT_FLOAT_EQ(seekWidgetByName(drawer, "SetBg")->getPositionX(), 300.f);

    // An unknown clip never calls back.
    int unknownEnds = 0;
    playCsbTimeline(drawer, "Drawer.csb", "NoSuchClip", [&unknownEnds] { ++unknownEnds; });
    // Twice the length of the known clip, so a callback that was merely late would have arrived.
    stage.advance(1.0f);
    EXPECT_EQ(unknownEnds, 0);
    // There is no fixture here to do this, and a layout left registered would stay visible to
    // later tests.
    CSLoader::unregisterLayout("Drawer.csb");
}
