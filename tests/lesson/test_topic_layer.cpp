// The page frame over small layouts of its own: a lecture of three short
// sections, hosted with the section bar (drawing order 100) and the function-button
// bar (102) as the lesson screen hosts them, every button pressed through the real
// touch dispatcher; and how the section bar replaces a section whose own handler
// selects another tab.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/CommonTools.h"
#include "app/LifeToken.h"
#include "app/SFAnimation.h"
#include "classroom/PopupLayer.h"
#include "cocos2d.h"
#include "editor/CSLoader.h"
#include "editor/LayoutBuilder.h"
#include "lesson/FuncBtnLayer.h"
#include "lesson/InteractGameLayer.h"
#include "lesson/NavLayer.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"
#include "lesson/exercises/ClickColor.h"
#include "lesson/exercises/ClickPlay.h"
#include "lesson/exercises/DownPage.h"
#include "lesson/exercises/DirOperate.h"
#include "lesson/exercises/DragImage.h"
#include "lesson/exercises/DragSort.h"
#include "lesson/exercises/FillNumSymbol.h"
#include "lesson/exercises/Jigsaw.h"
#include "lesson/exercises/LineImage.h"
#include "lesson/exercises/ShowAnswer.h"
#include "lesson/exercises/SingleTopic.h"
#include "LessonHost.h"
#include "support/Images.h"
#include "support/Probes.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cocos2d::layout;

namespace {

// Each name here is unregistered and then written as a file by writeLayouts(), so a layout added
// there belongs in this list too.
const char* const kLayouts[] = {"BaseLayer.csb", "NavLayer.csb", "SubjectLayer.csb", "Topic11.csb",
                                "PopupLayer.csb"};

// The dubbing name comes from the stem, so "E1" asks for voice-E1.mp3, and both image lists name
// the PNGs that SetUp() writes.
ValueMap topic(int model, const std::string& stem, const std::string& funcBtns)
{
    ValueMap t;
    t["LayoutModel"] = Value(model);
    t["Stem"] = Value(stem);
    t["FuncBtns"] = Value(funcBtns);
    t["Dubbing"] = Value("voice-" + stem + ".mp3");
    ValueMap images;
    images["ContImgs"] = Value(ValueVector{Value("c.png")});
    images["ResultImgs"] = Value(ValueVector{Value("r.png")});
    t["Images"] = Value(images);
    t["Step"] = Value(1);
    return t;
}

// The order given here is the topic order: the first entry gets topicIndex 0 and page button 1.
ValueVector section(const std::vector<ValueMap>& topics)
{
    ValueVector list;
    for (const ValueMap& t : topics) list.push_back(Value(t));
    return list;
}

// A section layer built the way the sections still to come are: it owns the
// function buttons through its LifeToken, and its Right leaves for the tab
// `next` from inside its own handler, then goes on with its own members. What
// happens to it goes to `journal`, which it shares, so that a section freed
// after a failed test still has it.
class LeavingSection : public BaseLayer {
public:
    using Journal = std::shared_ptr<cbtest::Journal>;

    // Sets the name, target tab and journal before init(), because the destructor already needs
    // the journal if init() fails and the layer is deleted. Returns null then, otherwise an
    // autoreleased layer that must be retained to outlive the tick.
    static LeavingSection* make(const std::string& name, int next, const Journal& journal)
    {
        auto* layer = new LeavingSection();
        layer->setName(name);
        layer->_next = next;
        layer->_journal = journal;
        if (!layer->init()) {
            delete layer;
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }
    ~LeavingSection() override { _journal->push_back(getName() + ":~"); }

    // Without a function-button bar nothing is bound. The callback holds a bare this, so it
    // depends on _life being revoked before the section is destroyed; cleanup() does that.
    void initUI() override
    {
        if (FuncBtnLayer* bar = CommonTools::getInstance()->funcBtnLayer) {
            bar->bindButtons(_life, [this](Ref*, ui::Widget::TouchEventType type, FuncBtn button) {
                if (type == ui::Widget::TouchEventType::ENDED && button == FuncBtn::Right) onRight();
            });
        }
    }
    void onExit() override
    {
        _journal->push_back(getName() + ":onExit");
        BaseLayer::onExit();
    }
    void cleanup() override
    {
        // Revoked as soon as the section is removed, though the object may live on until the end
        // of the tick, so that a later press in that tick does not reach it.
        _life.revoke();
        _journal->push_back(getName() + ":cleanup");
        BaseLayer::cleanup();
    }

private:
    // Writes to _presses before and after the select and journals the lot at the end, so the line
    // comes out whole only if the section is still alive. For "review" it reads "review: review
    // right; off the screen;".
    void onRight()
    {
        _presses.push_back(getName() + " right");
        // The section is taken out of the scene within this call, so onExit() and cleanup() have
        // journaled before the next statement runs.
        CommonTools::getInstance()->navLayer->select(_next);
        // Still this section's own state, after the bar has replaced it.
        _presses.push_back(getParent() ? "still shown" : "off the screen");
        std::string line = getName() + ":";
        for (const std::string& press : _presses) line += " " + press + ";";
        _journal->push_back(line);
    }

    int _next = 0;
    Journal _journal;
    std::vector<std::string> _presses;
    LifeToken _life;
};

// Builds the sections of tabs 1 and 2 as LeavingSections (1 leads to 2, 2 to 3)
// for the lifetime of the object.
class LeavingSections {
public:
    // The factory holds its own copy of the shared pointer, so the journal lives at least as long
    // as the factory. Tabs other than 1 and 2 get their real layers, which lets the flash section
    // lead on to a real exercise frame.
    explicit LeavingSections(const LeavingSection::Journal& journal)
    {
        NavLayer::setSectionFactoryForTests([journal](int n) -> Node* {
            if (n == 1) return LeavingSection::make("review", 2, journal);
            if (n == 2) return LeavingSection::make("flash", 3, journal);
            return NavLayer::createSectionLayer(n);
        });
    }
    // The factory is static state of NavLayer, so it has to be cleared or later tests would build
    // these sections too. Copying is deleted because a copy's end would clear it early.
    ~LeavingSections() { NavLayer::setSectionFactoryForTests(nullptr); }
    LeavingSections(const LeavingSections&) = delete;
    LeavingSections& operator=(const LeavingSections&) = delete;
};

// The lesson has E1 to E3 behind tab 3, A1 to A3 behind tab 5, and T1 and T2 behind tab 6. A2 is
// the odd one, with a model that has no page class.
class TopicLayerTest : public lessontest::LessonHostTest {
protected:
    // The files come first and the bars last, so that layouts and lesson data are in the folder
    // before anything loads them. The search paths let the lesson name "c.png" or "voice-E1.mp3"
    // without a folder.
    void SetUp() override
    {
        folder.setSearchPaths({"csb/", "img/", "sound/"});
        writeLayouts();
        cbtest::writePNG(folder, "img/c.png", 40, 30);
        cbtest::writePNG(folder, "img/r.png", 50, 20);
        folder.write("sound/voice-E1.mp3", "not really a sound");

        ValueMap subject;
        subject["1"] = Value(section({topic(11, "E1", "0&1&2&5"), topic(11, "E2", "0&1&3"), topic(11, "E3", "0&1&5")}));
        // Model 12 puts a gap in the middle of the section, with A3 behind it, so a test can tell
        // a topic without a page from the last topic.
        subject["2"] = Value(section({topic(11, "A1", "0&1"), topic(12, "A2", "0&1&2"), topic(11, "A3", "0&1")}));
        subject["3"] = Value(section({topic(11, "T1", "0&1"), topic(11, "T2", "0&1")}));
        ValueMap lesson;
        lesson["Subject"] = Value(subject);
        folder.writePlist("2304.plist", lesson);

        resetLesson(2, 3, 4);
        hostBars();
    }

    // The layouts as files in the program folder (the page loader looks for the
    // file itself).
    void writeLayouts()
    {
        for (const char* name : kLayouts) CSLoader::unregisterLayout(name);
        auto write = [&](const NodeBuilder& root, const std::string& name) {
            // A failed ASSERT returns from this lambda only, so the test is marked as failed but
            // the other layouts are still written.
            ASSERT_TRUE(LayoutBuilder(root).writeFile(folder.path("csb/" + name)));
        };

        NodeBuilder bar = node("BaseLayer").size(1280, 720);
        const char* names[] = {"LeftBtn", "RightBtn", "ResetBtn", "ConfirmBtn", "UpBtn", "DownBtn"};
        for (int i = 0; i < 6; ++i) bar.child(button(names[i]).pos(100.f + 150.f * i, 60).size(100, 60));
        write(bar, "BaseLayer.csb");

        // Panel 1: tabs 1-3; panel 2: "ExBtn"; panel 3: tabs 4-5; panel 4: "AdvBtn";
        // panel 5: tabs 6-8.
        auto tabs = [](NodeBuilder panelNode, int first, int last) {
            // Tab n gets tag 10000 + n and is placed from its own panel's left edge: in panel 3,
            // where first is 4, NavBtn5 has tag 10005 and x 50 + 100 * 1 = 150.
            for (int n = first; n <= last; ++n) {
                panelNode.child(button("NavBtn" + std::to_string(n)).tag(10000 + n).pos(50.f + 100.f * (n - first), 30)
                                    .size(90, 50));
            }
            return panelNode;
        };
        auto pageBtns = [](NodeBuilder panelNode, const std::string& prefix) {
            for (int i = 1; i <= 3; ++i) {
                panelNode.child(button(prefix + std::to_string(i)).tag(1000 + i).pos(-35.f + 70.f * i, 30).size(60, 50));
            }
            return panelNode;
        };
        // The page-button panels 2 and 4 start 0 wide at the same x as the tab panels after them
        // (300 and 500), so while closed their buttons lie under tabs. A width above 0 marks an
        // open one.
        write(node("NavLayer")
                  .size(1280, 720)
                  .child(panel("BgPanel", 1280, 60).pos(0, 650))
                  .child(tabs(panel("NavPanel1", 300, 60).pos(0, 650), 1, 3))
                  .child(pageBtns(panel("NavPanel2", 0, 60).pos(300, 650), "ExBtn"))
                  .child(tabs(panel("NavPanel3", 200, 60).pos(300, 650), 4, 5))
                  .child(pageBtns(panel("NavPanel4", 0, 60).pos(500, 650), "AdvBtn"))
                  .child(tabs(panel("NavPanel5", 300, 60).pos(500, 650), 6, 8))
                  .child(button("LeftBtn").pos(20, 600).size(30, 30).visible(false))
                  .child(button("RightBtn").pos(1260, 600).size(30, 30).visible(false)),
              "NavLayer.csb");

        // The placeholder matches no stem, so stemShown() would give away a frame that left the
        // text alone.
        write(node("SubjectLayer")
                  .size(1280, 720)
                  .child(text("ContentText", "layout text").pos(640, 560))
                  .child(button("voiceBtn").pos(100, 560).size(80, 60)),
              "SubjectLayer.csb");

        // ResultImg1 starts hidden, so finding it visible later proves that the answer page turned
        // it on.
        write(node("Topic11")
                  .size(1280, 720)
                  .child(panel("Layout1", 800, 300).pos(240, 160))
                  .child(imageView("ContImg1").pos(640, 300))
                  .child(imageView("ResultImg1").pos(640, 300).visible(false)),
              "Topic11.csb");

        write(node("PopupLayer")
                  .size(1280, 720)
                  .child(button("Button1").pos(1200, 680).size(60, 40))
                  .child(button("Button2").pos(1100, 680).size(60, 40))
                  .child(panel("PopupPanel1", 1280, 720)
                             .visible(false)
                             .child(node("PosNode").pos(640, 360))
                             .child(panel("LockPanel", 100, 100))
                             .child(button("LockBtn").pos(100, 100).size(60, 40))
                             .child(button("UnLockBtn").pos(200, 100).size(60, 40).visible(false)))
                  .child(panel("PopupPanel2", 1280, 720).visible(false).child(node("PosNode").pos(640, 360))),
              "PopupLayer.csb");
    }
};

// Walks to the last topic and back, comparing the whole visible state after every press. Page
// buttons count from 1 and topics from 0, so topicIndex 1 goes with highlighted button 2.
TEST_F(TopicLayerTest, RightAndLeftStepThroughTheTopicsWithTheirStemButtonsAndPageButton)
{
    openTab(3);
    struct Expect {
        FuncBtn button;
        int index;
        const char* stem;
        const char* buttons;
    };
    // Starts with Reset, which keeps index 0, so the opening topic goes through the same checks
    // before anything moves.
    const Expect walk[] = {
        {FuncBtn::Reset, 0, "E1", "0&1&2&5"}, {FuncBtn::Right, 1, "E2", "0&1&3"}, {FuncBtn::Right, 2, "E3", "0&1&5"},
        {FuncBtn::Left, 1, "E2", "0&1&3"},    {FuncBtn::Left, 0, "E1", "0&1&2&5"},
    };
    for (const Expect& e : walk) {
        SCOPED_TRACE(e.stem);
        press(e.button);
        ASSERT_NE(frame(), nullptr);
        EXPECT_EQ(SubManage::getInstance()->topicIndex, e.index);
        EXPECT_EQ(stemShown(), e.stem);
        EXPECT_EQ(buttonsShown(), e.buttons);
        EXPECT_NE(dynamic_cast<SingleTopic*>(frame()->getPage()), nullptr);
        EXPECT_EQ(highlightedPageButtons(), std::vector<int>{e.index + 1});
    }

    // Only the end of a touch acts.
    for (auto type : {ui::Widget::TouchEventType::BEGAN, ui::Widget::TouchEventType::MOVED,
                      ui::Widget::TouchEventType::CANCELED}) {
        frame()->onFuncBtn(nullptr, type, FuncBtn::Right);
        EXPECT_EQ(SubManage::getInstance()->topicIndex, 0);
    }
}

TEST_F(TopicLayerTest, APageButtonShowsItsTopic)
{
    openTab(3);
    stage.tapNode(cbtest::findNode(nav, "ExBtn3"));  // tag 1003
    stage.step();
    ASSERT_NE(frame(), nullptr);
    EXPECT_EQ(SubManage::getInstance()->topicIndex, 2);
    EXPECT_EQ(stemShown(), "E3");
    EXPECT_EQ(highlightedPageButtons(), std::vector<int>{3});
}

TEST_F(TopicLayerTest, DownShowsTheAnswerPageAndUpAndResetBuildTheTopicsPageAnew)
{
    openTab(3);
    press(FuncBtn::Down);
    ASSERT_NE(frame(), nullptr);
    BaseLayer* answer = frame()->getPage();
    ASSERT_NE(dynamic_cast<DownPage*>(answer), nullptr);
    // The loop below recognises a rebuilt topic page by this cast, which means something only if
    // the answer page fails it.
    EXPECT_EQ(dynamic_cast<SingleTopic*>(answer), nullptr);
    EXPECT_EQ(buttonsShown(), "0&1&2&4");
    EXPECT_EQ(stemShown(), "E1");
    EXPECT_TRUE(cbtest::findNode(answer, "ResultImg1")->isVisible());

    // Up starts from the answer page, Reset from the topic page that Up has just built, so the
    // second pass replaces a page by another of the same class.
    for (FuncBtn button : {FuncBtn::Up, FuncBtn::Reset}) {
        SCOPED_TRACE(static_cast<int>(button));
        BaseLayer* before = frame()->getPage();
        // Keeps the old page alive past its replacement: getParent() can still be asked, and the
        // new page cannot be given the same address, which would spoil the comparison below.
        RefGuard keep(before);
        SubManage::getInstance()->rightCount = 3;
        frame()->onFuncBtn(nullptr, ui::Widget::TouchEventType::ENDED, button);
        EXPECT_EQ(before->getParent(), nullptr);
        ASSERT_NE(dynamic_cast<SingleTopic*>(frame()->getPage()), nullptr);
        EXPECT_NE(frame()->getPage(), before);
        EXPECT_EQ(frame()->getPage()->getParent(), frame());
        EXPECT_EQ(SubManage::getInstance()->rightCount, 0);
        EXPECT_EQ(buttonsShown(), "0&1&2&5");
        EXPECT_EQ(SubManage::getInstance()->topicIndex, 0);
    }

    // No Confirm check for these pages: the page stays as it is.
    BaseLayer* page = frame()->getPage();
    frame()->onFuncBtn(nullptr, ui::Widget::TouchEventType::ENDED, FuncBtn::Confirm);
    EXPECT_EQ(frame()->getPage(), page);
    EXPECT_FALSE(frame()->runConfirmCheck(11, page));
}

TEST_F(TopicLayerTest, OnlyModelsWithABuiltPageClassGetAPage)
{
    // No tab is opened here, so the section is chosen and its topics loaded by hand before pages
    // are created.
    SubManage::getInstance()->section = static_cast<int>(LessonSection::Exercise);
    SubManage::getInstance()->loadSubject();
    // Many of these sit just outside a range accepted below, or in a gap such as 102 between 101
    // and 103. 10011, 20011 and 200110 contain the digits 11 but must not be taken for model 11.
    for (int model : {0, -1, 12, 100, 102, 104, 200, 212, 300, 304, 400, 404, 500, 512, 600, 602, 700, 715, 800, 805, 900, 902, 10011, 20011, 200110}) {
        SCOPED_TRACE(model);
        EXPECT_EQ(TopicLayer::createPage(model), nullptr);
    }
    BaseLayer* page = TopicLayer::createPage(11);
    EXPECT_NE(dynamic_cast<SingleTopic*>(page), nullptr);
    for (int model : {501, 506, 511}) {
        SCOPED_TRACE(model);
        EXPECT_NE(dynamic_cast<DragImage*>(TopicLayer::createPage(model)), nullptr);
    }
    for (int model : {301, 302, 303}) {
        SCOPED_TRACE(model);
        EXPECT_NE(dynamic_cast<LineImage*>(TopicLayer::createPage(model)), nullptr);
    }
    EXPECT_NE(dynamic_cast<Jigsaw*>(TopicLayer::createPage(601)), nullptr);
    EXPECT_NE(dynamic_cast<DragSort*>(TopicLayer::createPage(901)), nullptr);
    for (int model : {101, 103}) {
        SCOPED_TRACE(model);
        EXPECT_NE(dynamic_cast<ClickPlay*>(TopicLayer::createPage(model)), nullptr);
    }
    for (int model : {401, 402, 403}) {
        SCOPED_TRACE(model);
        EXPECT_NE(dynamic_cast<ClickColor*>(TopicLayer::createPage(model)), nullptr);
    }
    for (int model = 201; model <= 211; ++model) {
        SCOPED_TRACE(model);
        EXPECT_NE(dynamic_cast<ShowAnswer*>(TopicLayer::createPage(model)), nullptr);
    }
    for (int model : {701, 707, 714}) {
        SCOPED_TRACE(model);
        EXPECT_NE(dynamic_cast<FillNumSymbol*>(TopicLayer::createPage(model)), nullptr);
    }
    for (int model : {801, 802, 803, 804}) {
        SCOPED_TRACE(model);
        EXPECT_NE(dynamic_cast<DirOperate*>(TopicLayer::createPage(model)), nullptr);
    }
}

// The same topic behaves differently by the way it is reached: its page button shows stem and
// buttons with a null page, while Right from A1 goes on to the third section and so passes over
// A3.
TEST_F(TopicLayerTest, ATopicWithoutPageClassShowsItsStemAndRightThereLeavesTheSection)
{
    // Its page button shows it.
    openTab(5);
    stage.tapNode(cbtest::findNode(nav, "AdvBtn2"));
    stage.step();
    ASSERT_NE(frame(), nullptr);
    EXPECT_EQ(SubManage::getInstance()->topicIndex, 1);
    EXPECT_EQ(stemShown(), "A2");
    EXPECT_EQ(buttonsShown(), "0&1&2");
    EXPECT_EQ(frame()->getPage(), nullptr);

    // Right onto it treats it as the end of the section: the third section opens
    // as its tab does.
    press(FuncBtn::Left);
    ASSERT_EQ(stemShown(), "A1");
    ASSERT_EQ(highlightedPageButtons(), std::vector<int>{1});
    press(FuncBtn::Right);
    stage.advance(NavLayer::kMoveSeconds + 0.1f);
    EXPECT_EQ(highlightedTab(), 6);
    EXPECT_EQ(SubManage::getInstance()->section, static_cast<int>(LessonSection::Topic3));
    ASSERT_NE(frame(), nullptr);
    EXPECT_EQ(SubManage::getInstance()->topicIndex, 0);
    EXPECT_EQ(stemShown(), "T1");

    // The third section installs no page buttons: the list still holds those of
    // the removed frame, and they do nothing. (The closed panel's button is moved
    // out from under the tabs to be tapped.)
    ASSERT_EQ(nav->getSubBtns().size(), 3u);
    // The button of A3, index 2. If it still worked, the index would leave 0, so the unchanged T1
    // shows that its listener no longer acts.
    ui::Widget* stale = nav->getSubBtns()[2];
    EXPECT_EQ(stale->getName(), "AdvBtn3");
    stale->setPosition(Vec2(600, -300));
    stage.tapNode(stale);
    stage.step();
    EXPECT_EQ(SubManage::getInstance()->topicIndex, 0);
    EXPECT_EQ(stemShown(), "T1");
}

TEST_F(TopicLayerTest, LeftOnTheFirstTopicOfTheThirdSectionOpensTheSecond)
{
    openTab(6);
    ASSERT_EQ(stemShown(), "T1");
    press(FuncBtn::Left);
    stage.advance(NavLayer::kMoveSeconds + 0.1f);
    EXPECT_EQ(highlightedTab(), 5);
    EXPECT_EQ(SubManage::getInstance()->section, static_cast<int>(LessonSection::Advanced));
    ASSERT_NE(frame(), nullptr);
    // The section opens at its first topic, as a tab press does, not at A3, the topic just before
    // T1.
    EXPECT_EQ(stemShown(), "A1");
    EXPECT_EQ(highlightedPageButtons(), std::vector<int>{1});
}

TEST_F(TopicLayerTest, RightPastTheFirstSectionShowsTheBreakWhoseEndOpensTheGameTab)
{
    openTab(3);
    stage.tapNode(cbtest::findNode(nav, "ExBtn3"));
    stage.step();
    TopicLayer* last = frame();
    ASSERT_NE(last, nullptr);
    // Called directly, so the frame can be examined before a tick runs. From E3 the index goes
    // from 2 to 3, one past the end, and the frame stays in place, emptied, behind the break.
    last->onFuncBtn(nullptr, ui::Widget::TouchEventType::ENDED, FuncBtn::Right);

    EXPECT_EQ(frame(), last);
    EXPECT_EQ(SubManage::getInstance()->topicIndex, 3);
    EXPECT_EQ(last->getPage(), nullptr);
    EXPECT_EQ(stemShown(), "");
    EXPECT_EQ(buttonsShown(), "");
    PopupLayer* breakPopup = popup();
    ASSERT_NE(breakPopup, nullptr);
    EXPECT_EQ(breakPopup->getLocalZOrder(), TopicLayer::kPopupZOrder);
    EXPECT_EQ(breakPopup->kind, static_cast<int>(PopupType::BreakRest));

    // A tap on the first panel's place leaves the break open; the one after it, on the second
    // panel, ends it and selects tab 4.
    stage.tapNode(cbtest::findNode(breakPopup->rootNode, "PopupPanel1"));
    stage.step();
    ASSERT_EQ(popup(), breakPopup);
    stage.tapNode(cbtest::findNode(breakPopup->rootNode, "PopupPanel2"));
    stage.step();
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(highlightedTab(), 4);
    ASSERT_NE(dynamic_cast<InteractGameLayer*>(nav->getCurrentLayer()), nullptr);
    EXPECT_EQ(nav->getCurrentLayer()->getLocalZOrder(), NavLayer::kGameZOrder);
    EXPECT_EQ(SubManage::getInstance()->section, static_cast<int>(LessonSection::Exercise));
    EXPECT_EQ(buttonsShown(), "");
}

TEST_F(TopicLayerTest, TheVoiceButtonPlaysTheTopicsDubbing)
{
    openTab(3);
    // Drops what was recorded while the tab opened, so the count of 1 is the tap's own.
    audio->clearRecords();
    stage.tapNode(cbtest::findNode(frame()->getRoot(), "voiceBtn"));
    stage.step();
    ASSERT_EQ(audio->plays().size(), 1u);
    EXPECT_EQ(audio->plays()[0].path, "voice-E1.mp3");
}

// The index starts at 0, Right makes it 1, Down, Up and Confirm leave it, and two Lefts take it
// through 0 to -1.
TEST_F(TopicLayerTest, AFrameWithoutItsLayoutOrBarsStillStepsThroughItsTopics)
{
    folder.remove("csb/SubjectLayer.csb");
    CommonTools::getInstance()->funcBtnLayer = nullptr;
    CommonTools::getInstance()->navLayer = nullptr;
    SubManage::getInstance()->section = static_cast<int>(LessonSection::Exercise);
    TopicLayer* alone = TopicLayer::create();
    ASSERT_NE(alone, nullptr);
    stage.runningScene()->addChild(alone, NavLayer::kSectionZOrder);
    EXPECT_EQ(alone->getRoot(), nullptr);
    EXPECT_NE(alone->getPage(), nullptr);
    for (FuncBtn button : {FuncBtn::Right, FuncBtn::Down, FuncBtn::Up, FuncBtn::Confirm}) {
        alone->onFuncBtn(nullptr, ui::Widget::TouchEventType::ENDED, button);
    }
    EXPECT_EQ(SubManage::getInstance()->topicIndex, 1);
    // At index 1 the topic is E2, for which SetUp() writes no sound file; the call only has to
    // return.
    alone->playDubbing();
    // Past either end there is no bar to select with: the frame stays, without a page.
    for (int i = 0; i < 2; ++i) alone->onFuncBtn(nullptr, ui::Widget::TouchEventType::ENDED, FuncBtn::Left);
    EXPECT_EQ(SubManage::getInstance()->topicIndex, -1);
    EXPECT_EQ(alone->getPage(), nullptr);
    EXPECT_EQ(alone->getParent(), stage.runningScene());
}

TEST_F(TopicLayerTest, ASectionSelectingFromItsHandlerLivesOnUntilTheEndOfTheTick)
{
    const auto shared = std::make_shared<cbtest::Journal>();
    cbtest::Journal& journal = *shared;
    LeavingSections sections(shared);
    openTab(1);
    ASSERT_NE(dynamic_cast<LeavingSection*>(nav->getCurrentLayer()), nullptr);
    ASSERT_TRUE(journal.empty());

    // Both presses in one tick: the review leaves for the flash section, whose
    // Right (it owns the buttons now) leaves for the first exercise section.
    // Each handler keeps using its section after the select.
    stage.tapNode(funcBar->getButton(FuncBtn::Right));
    // No stage.step() between the taps, so the second reaches the flash section's binding while
    // the review section is still waiting to be freed.
    stage.tapNode(funcBar->getButton(FuncBtn::Right));
    // For both sections removal is logged before the handler's own line, which shows that select()
    // replaces at once, and the lack of a "~" entry shows that neither has been freed yet.
    EXPECT_EQ(journal, (cbtest::Journal{"review:onExit", "review:cleanup", "review: review right; off the screen;",
                                        "flash:onExit", "flash:cleanup", "flash: flash right; off the screen;"}));
    ASSERT_NE(frame(), nullptr);
    EXPECT_EQ(frame()->getParent(), stage.runningScene());
    EXPECT_EQ(highlightedTab(), 3);

    // Both are freed with the tick.
    journal.clear();
    stage.step();
    // The order in which the two are freed is left open, so the entries are sorted before
    // comparing.
    std::sort(journal.begin(), journal.end());
    EXPECT_EQ(journal, (cbtest::Journal{"flash:~", "review:~"}));
    ASSERT_NE(frame(), nullptr);
    EXPECT_EQ(stemShown(), "E1");
}

TEST_F(TopicLayerTest, AReplacedFrameLeavesTheScreenAndItsButtonsAtOnce)
{
    // Left on the first topic leaves for the flash section, which builds nothing
    // here: the function and page buttons still carry the old frame's listeners.
    NavLayer::setSectionFactoryForTests(
        [](int n) -> Node* { return n == static_cast<int>(NavLayerTag::Flash) ? nullptr : NavLayer::createSectionLayer(n); });
    // Clears the factory by destructor, so an ASSERT that returns early cannot leave it set for
    // later tests.
    struct RestoreFactory {
        ~RestoreFactory() { NavLayer::setSectionFactoryForTests(nullptr); }
    } restore;
    openTab(3);
    TopicLayer* old = frame();
    ASSERT_NE(old, nullptr);
    ASSERT_EQ(nav->getSubBtns().size(), 3u);
    // No tick runs between this tap and the last use of old, so the bare pointer stays valid for
    // the checks below.
    stage.tapNode(funcBar->getButton(FuncBtn::Left));
    EXPECT_EQ(nav->getCurrentLayer(), nullptr);
    EXPECT_EQ(highlightedTab(), 2);
    EXPECT_EQ(SubManage::getInstance()->topicIndex, -1);
    // Off the screen, though alive until the end of the tick.
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_FALSE(old->isRunning());

    // In the same tick, none of its buttons reaches it any more. (Leaving, the
    // frame hid the function buttons; they are shown again to be tapped.)
    EXPECT_EQ(buttonsShown(), "");
    funcBar->showBtns("0&1&2");
    // The page buttons' panel must still be open, or the tap on one below would miss and prove
    // nothing.
    ASSERT_GT(cbtest::findNode(nav, "NavPanel2")->getContentSize().width, 0.f);
    stage.tapNode(funcBar->getButton(FuncBtn::Right));
    stage.tapNode(funcBar->getButton(FuncBtn::Reset));
    stage.tapNode(nav->getSubBtns()[1]);
    EXPECT_EQ(SubManage::getInstance()->topicIndex, -1);
    EXPECT_EQ(old->getPage(), nullptr);
    EXPECT_EQ(highlightedPageButtons(), std::vector<int>{1});
    // A tick later nothing has changed, so none of the presses was merely put off.
    stage.step();
    EXPECT_EQ(SubManage::getInstance()->topicIndex, -1);
    EXPECT_EQ(nav->getCurrentLayer(), nullptr);
}

} // namespace
