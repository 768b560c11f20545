// Message boxes: shown over the running scene from a text or a key, closed by
// either button after its callback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/TipsManager.h"
#include "app/UIHelpers.h"
#include "cocostudio/CocoStudio.h"
#include "editor/LayoutBuilder.h"
#include "support/Probes.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cocos2d::layout;

namespace {

// Each test runs over an empty scene with a fresh "Tips.csb" layout, one known text and a click
// sound. The manager is a singleton shared by all the tests, so boxes are found through the
// running scene rather than through anything the manager keeps.
class TipsManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The full-screen panel accepts touches, which is what lets an upper box keep them from
        // the one below. Content starts with text of its own, so an empty string read back later
        // proves that the box replaced it.
        LayoutBuilder(node("TipsRoot").size(1280, 720).child(
                          panel("TipsBg", 1280, 720).touch(true).background(Color3B::BLACK, 128).child(
                              text("Content", "placeholder")).child(
                              button("Button1").pos(500, 200).size(160, 60)).child(
                              button("Button2").pos(780, 200).size(160, 60))))
            .registerAs("Tips.csb");
        ValueMap strings;
        strings["Greeting"] = Value("Hello, class");
        folder.writePlist("Strings.plist", strings);
        folder.write("ClickNormal.mp3", "click");
        stage.run(Scene::create());
    }

    void TearDown() override { CSLoader::unregisterLayout("Tips.csb"); }

    // Matches direct children of the running scene by the layout's root name, in the scene's child
    // order. A box that was detached or left behind in an old scene is not counted.
    std::vector<Node*> boxes() const
    {
        std::vector<Node*> found;
        for (Node* child : stage.runningScene()->getChildren())
            if (child->getName() == "TipsRoot") found.push_back(child);
        return found;
    }

    // The marker keeps a box that has no text widget apart from one whose text is empty, which
    // several tests expect.
    static std::string contentOf(Node* box)
    {
        auto* content = dynamic_cast<ui::Text*>(seekWidgetByName(box, "Content"));
        return content ? content->getString() : "<no content>";
    }

    void tap(Node* box, const std::string& button)
    {
        stage.tapNode(seekWidgetByName(box, button));
        stage.step();
    }

    // Members are destroyed in reverse order, so the stage outlasts the folder and the audio
    // declared after it.
    cbtest::Stage stage;
    cbtest::ProgramFolder folder;
    cbtest::NullAudio audio;
    TipsManager* tips = TipsManager::getInstance();
};

TEST_F(TipsManagerTest, EachButtonRunsOnlyItsOwnCallbackThenClosesTheBox)
{
    for (const std::string button : {"Button1", "Button2"}) {
        SCOPED_TRACE(button);
        std::vector<std::string> calls;
        audio->clearRecords();
        // The first callback belongs to Button2 and the second to Button1. Each pushes its
        // button's name, so swapped wiring would show up in the comparison with the tapped name.
        Node* box = tips->showTipByKey(
            "Greeting", [&] { calls.push_back("Button2"); }, [&] { calls.push_back("Button1"); });
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getParent(), stage.runningScene());
        EXPECT_EQ(box->getLocalZOrder(), 106);
        EXPECT_EQ(contentOf(box), "Hello, class");

        tap(box, button);
        EXPECT_EQ(calls, std::vector<std::string>{button});
        EXPECT_TRUE(boxes().empty());
        // The records are cleared on each pass, so this counts the plays of a single tap: one
        // click sound per closed box.
        ASSERT_EQ(audio->plays().size(), 1u);
        EXPECT_EQ(audio->plays()[0].path, "ClickNormal.mp3");
    }
}

TEST_F(TipsManagerTest, AConfirmingCallbackThatOpensASecondBoxKeepsTheSecond)
{
    std::vector<std::string> calls;
    Node* second = nullptr;
    Node* first = tips->showTip("Delete the lecture?", [&] {
        calls.push_back("first confirmed");
        // The second box opens while the first is still in the scene, and both have the same root
        // name. Closing must therefore remove the box that was tapped; removing by name or by
        // "latest box" could take the wrong one.
        second = tips->showTip("Deleted.", nullptr, [&] { calls.push_back("second closed"); });
    });
    ASSERT_NE(first, nullptr);

    tap(first, "Button2");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(boxes(), std::vector<Node*>{second});
    EXPECT_EQ(contentOf(second), "Deleted.");

    tap(second, "Button1");
    EXPECT_EQ(calls, (std::vector<std::string>{"first confirmed", "second closed"}));
    EXPECT_TRUE(boxes().empty());
}

TEST_F(TipsManagerTest, ACallbackMayRemoveItsOwnBox)
{
    int calls = 0;
    Node* box = tips->showTip("Bye", [&] {
        ++calls;
        // Only one box is open, so front() is the box whose callback is running. Its closing step
        // then meets a box that already has no parent and has to cope with that.
        boxes().front()->removeFromParent();
    });
    tap(box, "Button2");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(TipsManagerTest, AMissingKeyShowsAnEmptyBoxThatEitherButtonCloses)
{
    for (const std::string button : {"Button1", "Button2"}) {
        SCOPED_TRACE(button);
        // An unknown key still gives a box, with empty text, and no callbacks are passed: a button
        // without one must still close it.
        Node* box = tips->showTipByKey("NoSuchKey");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(contentOf(box), "");
        tap(box, button);
        EXPECT_TRUE(boxes().empty());
    }
}

TEST_F(TipsManagerTest, WithoutTheTextsFileBoxesAreEmptyAndItIsLoggedOnce)
{
    // SetUp has already written the file, so it is taken away again here. The three lookups below
    // all fail, yet together they may log only one line.
    folder.remove("Strings.plist");
    cbtest::LogRecorder log;
    for (int i = 0; i < 3; ++i) {
        Node* box = tips->showTipByKey("Greeting");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(contentOf(box), "");
        tap(box, "Button1");
    }
    EXPECT_TRUE(boxes().empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("\"Strings.plist\""), std::string::npos) << log.lines()[0];
}

TEST_F(TipsManagerTest, BoxesStackAndGoWithTheirSceneWithoutCallbacks)
{
    std::vector<std::string> calls;
    Node* lower = tips->showTip("one", nullptr, [&] { calls.push_back("one"); });
    Node* upper = tips->showTip("two", nullptr, [&] { calls.push_back("two"); });
    EXPECT_EQ(boxes(), (std::vector<Node*>{lower, upper}));
    // The later box lies over the earlier one and takes the touch.
    const Rect lowerButton = cbtest::worldBox(seekWidgetByName(lower, "Button1"));
    // Both boxes come from the same layout, so this point lies on Button1 of each. The tap goes to
    // a screen position instead of a node, which leaves the choice of box to the touch dispatch.
    stage.tap(Vec2(lowerButton.getMidX(), lowerButton.getMidY()));
    stage.step();
    EXPECT_EQ(calls, std::vector<std::string>{"two"});
    EXPECT_EQ(boxes(), std::vector<Node*>{lower});

    // Both callbacks push the same word, so a call through either one would show in the final
    // check.
    Node* third = tips->showTip("three", [&] { calls.push_back("three"); }, [&] { calls.push_back("three"); });
    ASSERT_NE(third, nullptr);
    // A probe inside each box still shown tells when its box is torn down and freed.
    cbtest::Journal journal;
    lower->addChild(cbtest::ProbeNode::create("one", &journal));
    third->addChild(cbtest::ProbeNode::create("three", &journal));
    stage.step();
    EXPECT_EQ(journal, (cbtest::Journal{"one:onEnter", "three:onEnter"}));

    stage.run(Scene::create());
    for (const std::string box : {"one", "three"}) {
        SCOPED_TRACE(box);
        // An index of 0 or more only says that the entry exists; the order of the three entries is
        // not checked.
        EXPECT_GE(cbtest::indexOf(journal, box + ":onExit"), 0);
        EXPECT_GE(cbtest::indexOf(journal, box + ":cleanup"), 0);
        EXPECT_GE(cbtest::indexOf(journal, box + ":~"), 0);
    }
    EXPECT_TRUE(boxes().empty());  // none moved over to the new scene
    // Leaving the scene frees the boxes without counting as a button press, so the list still
    // holds just the earlier tap.
    EXPECT_EQ(calls, std::vector<std::string>{"two"});
}

TEST_F(TipsManagerTest, NoBoxWithoutItsLayout)
{
    // TearDown unregisters the same name once more, so that call has to accept a name that is
    // already gone.
    CSLoader::unregisterLayout("Tips.csb");
    EXPECT_EQ(tips->showTip("lost"), nullptr);
    EXPECT_TRUE(boxes().empty());
}

} // namespace
