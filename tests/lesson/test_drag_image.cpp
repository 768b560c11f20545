// The drag page of layout models 501-511 over small layouts of its own, hosted as
// the lesson screen hosts it: the section bar, the function-button bar and a real
// page frame around the page. Every drag goes through the real dispatcher (down,
// several moves, up), every Confirm through the function bar's button.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/AudioManager.h"
#include "app/CommonTools.h"
#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "cocos2d.h"
#include "editor/CSLoader.h"
#include "editor/LayoutBuilder.h"
#include "lesson/FuncBtnLayer.h"
#include "lesson/NavLayer.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"
#include "lesson/exercises/DownPage.h"
#include "lesson/exercises/DragImage.h"
#include "lesson/exercises/DragSupport.h"
#include "LessonHost.h"
#include "support/Images.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cocos2d::layout;

namespace {

// ---- fixture content ------------------------------------------------------------------

// The area every fixture layout spreads its families over, and the topic's own
// spread: one row of five cells (x 160, 280, 400, ...).
const Rect kArea(100, 100, 600, 300);
// Lies right of the area, which ends at x 700, so no spread card or target covers the result
// picture.
const Vec2 kResultAt(1150, 180);
// Picture sizes: cards 40 x 40, targets 60 x 60, contents 50 x 50.
const float kCard = 40.f, kTarget = 60.f, kContent = 50.f;
// A point on the board that no item covers.
const Vec2 kNowhere(1000, 560);

// What a fixture layout "Topic<model>.csb" holds. Family nodes are hidden image
// views in the file, as in the shipped layouts; the topic's pictures show them.
// Card k lies at (900 + k, 500 + k) in the file with tag 10000 + k, target n at
// (700 + n, 300 + n) with tag 20000 + n, content k at (500 + k, 450 + k).
struct Layout {
    int cards = 2;
    int targets = 2;
    int contents = 0;
    // Adds "PlayBtn" to the layout, unless an extra node already uses that name; the same holds
    // for the loading bar and its name.
    bool playButton = false;
    bool loadingBar = false;
    // The page reads a card's value as its tag minus 10000, so a tag of 10000 here makes a card of
    // value 0, which a slot cannot tell from being empty.
    std::map<int, int> cardTags;     // card number -> tag, in place of 10000 + k
    // A target's number is its tag minus 20000, whatever its name says. A tag of 20000 therefore
    // gives number 0 and 20021 gives number 21, both outside the slots 1 to 20.
    std::map<int, int> targetTags;   // target number -> tag, in place of 20000 + n
    std::map<int, Vec2> cardPlaces;  // card number -> file position
    // Extra nodes, or nodes in place of family nodes (a name given twice keeps the
    // extra one, which comes first).
    std::vector<NodeBuilder> extra;
};

// Takes 64-bit numbers because slot values are compared as such, but a Value stores an int, so
// callers must stay within the int range.
ValueVector ints(const std::vector<long long>& values)
{
    ValueVector list;
    for (long long v : values) list.push_back(Value(static_cast<int>(v)));
    return list;
}

// Builds the nested answers of models 501 and 504, one inner list of accepted card values per
// target: {{1, 3}, {2}} lets target 1 take cards 1 and 3, and target 2 take card 2.
ValueVector lists(const std::vector<std::vector<long long>>& values)
{
    ValueVector list;
    for (const auto& v : values) list.push_back(Value(ints(v)));
    return list;
}

ValueVector repeated(const std::string& path, int n)
{
    ValueVector list;
    for (int i = 0; i < n; ++i) list.push_back(Value(path));
    return list;
}

// A topic of the model for a layout: one picture per family node, the answer
// picture shown, "Step" 1, the topic's spread a row of five cells, result
// animations "R" and "W", celebration "C", and every function button but Up.
ValueMap topicFor(int model, const Layout& layout, bool resultShown = true)
{
    ValueMap t;
    t["LayoutModel"] = Value(model);
    t["LayoutType"] = Value(1);
    t["Stem"] = Value("Drag " + std::to_string(model));
    // The numbers name function buttons: 3 is Confirm, 4 is Up and 5 is Down. The answer page
    // swaps Confirm and Down for Up, which the reset test reads back as "0&1&2&4".
    t["FuncBtns"] = Value("0&1&2&3&5");
    ValueMap images;
    // The list length has to match the number of card nodes, because the file hides the nodes and
    // a card without a usable picture stays hidden and cannot be dragged.
    images["OperImgs"] = Value(repeated("img/card.png", layout.cards));
    images["PanelImgs"] = Value(repeated("img/target.png", layout.targets));
    if (layout.contents > 0) images["ContImgs"] = Value(repeated("img/content.png", layout.contents));
    // Without this entry "ResultImg1" stays hidden, and the models that judge at the drop choose
    // other feedback: 502 then shows nothing for a wrong card, and 507 falls back to the common
    // animations.
    if (resultShown) images["ResultImgs"] = Value(repeated("img/result.png", 1));
    t["Images"] = Value(images);
    ValueMap spread;
    spread["Type"] = Value(1);
    spread["RowNum"] = Value(1);
    // Five cells over the 600 wide area are 120 wide each, so the first centre is 100 + 60 = 160
    // and the second 280. Two items therefore fill just the first two cells, which tells this
    // spread apart from a row sized to the family.
    spread["ColNum"] = Value(5);
    t["AutoLayout"] = Value(spread);
    ValueMap animations;
    animations["Right"] = Value("R");
    animations["Wrong"] = Value("W");
    animations["Celebrate"] = Value("C");
    t["Animations"] = Value(animations);
    // Drags are refused once the right count reaches this number. The slot models do not raise the
    // count at a drop, so 1 is enough for any number of drags there; cases that count drops set
    // their own value.
    t["Step"] = Value(1);
    return t;
}

// Returns the layout as the text of a layout file. Extra nodes go in ahead of the families, and a
// family node whose name is taken is left out, so a case can put a label or a plain node where the
// page expects a picture.
std::string layoutText(int model, const Layout& layout)
{
    NodeBuilder root = node("Topic" + std::to_string(model));
    root.child(panel("Layout1", kArea.size.width, kArea.size.height).pos(kArea.origin.x, kArea.origin.y));
    for (const NodeBuilder& extra : layout.extra) root.child(extra);
    // Compares names only, not kinds: a text node named "OperImg2" is enough to keep the card
    // picture of that name out of the layout.
    auto taken = [&](const std::string& name) {
        for (const NodeBuilder& extra : layout.extra)
            if (extra.desc().name == name) return true;
        return false;
    };
    for (int k = 1; k <= layout.cards; ++k) {
        const std::string name = "OperImg" + std::to_string(k);
        if (taken(name)) continue;
        const auto tag = layout.cardTags.find(k);
        const auto place = layout.cardPlaces.find(k);
        // By default each card has its own x and its own y, such as (901, 501) and (902, 502). A
        // spread that changes one coordinate leaves the other recognisable as the file's.
        const Vec2 at = place != layout.cardPlaces.end() ? place->second : Vec2(900.f + k, 500.f + k);
        root.child(imageView(name).tag(tag != layout.cardTags.end() ? tag->second : 10000 + k).pos(at.x, at.y)
                       .visible(false));
    }
    for (int n = 1; n <= layout.targets; ++n) {
        const std::string name = "PanelImg" + std::to_string(n);
        if (taken(name)) continue;
        const auto tag = layout.targetTags.find(n);
        root.child(imageView(name).tag(tag != layout.targetTags.end() ? tag->second : 20000 + n)
                       .pos(700.f + n, 300.f + n).visible(false));
    }
    for (int k = 1; k <= layout.contents; ++k) {
        root.child(imageView("ContImg" + std::to_string(k)).pos(500.f + k, 450.f + k).visible(false));
    }
    if (layout.playButton && !taken("PlayBtn")) root.child(button("PlayBtn").pos(1150, 450).size(80, 80));
    if (layout.loadingBar && !taken("LoadingBar"))
        root.child(loadingBar("LoadingBar", "img/bar.png", 100.f).pos(1150, 380));
    // Hidden in the file like the families, so its being visible later shows that the topic's
    // pictures or the answer page turned it on.
    root.child(imageView("ResultImg1").pos(kResultAt.x, kResultAt.y).size(170, 170).visible(false));
    return LayoutBuilder(root).text();
}

// ---- the host ----------------------------------------------------------------------

// The lesson screen around the page: the bars, the frame with its stem, a lecture
// of one exercise section, the fixture pictures, animations of two short frames
// (0.1 s) and the feedback sounds.
class DragHost : public lessontest::LessonHostTest {
public:
    // The table rows of the bad-input suite drive the host from outside.
    using lessontest::LessonHostTest::audio;
    using lessontest::LessonHostTest::buttonsShown;
    using lessontest::LessonHostTest::folder;
    using lessontest::LessonHostTest::frame;
    using lessontest::LessonHostTest::press;
    using lessontest::LessonHostTest::stage;
    using lessontest::LessonHostTest::stemShown;

    // Writes everything the screen loads before the bars are hosted at the end. The layouts of the
    // topics are not written here; each test writes its own before it opens a lesson.
    void SetUp() override
    {
        folder.setSearchPaths({"csb/", "img/", "anim/", "sound/"});
        // Tests write different layouts under the same names, such as "Topic503.csb", so none may
        // start with a layout kept from an earlier one.
        CSLoader::purgeCache();
        // The message box is registered from code and not written as a file. Its root name
        // "TipsRoot" is what boxes() searches for, and "Content" is the label the missing-layout
        // row reads.
        LayoutBuilder(node("TipsRoot").size(1280, 720).child(text("Content")).child(button("Button1").pos(40, 700))
                          .child(button("Button2").pos(100, 700)))
            .registerAs("Tips.csb");
        ValueMap texts;
        // This text becomes the front part of the box message, as in "File missing:Topic503.csb".
        texts["NoFileExist"] = Value("File missing");
        folder.writePlist("Strings.plist", texts);
        writeFrameLayouts();
        ValueMap animations;
        for (const char* name : {"R", "W", "C", "RightCommon", "WrongCommon"}) {
            ValueMap entry;
            // Two frames of 0.05 s played once take 0.1 s, well inside the 0.3 s that
            // waitForFeedback() lets pass. A longer animation here would need a longer wait there.
            entry["Frames"] = Value(2);
            entry["Begin"] = Value(1);
            entry["Delay"] = Value(0.05);
            entry["Loop"] = Value(1);
            animations[name] = Value(entry);
            for (int i : {1, 2})
                cbtest::writePNG(folder, std::string("anim/") + name + "/" + name + std::to_string(i) + ".png", 8, 8);
        }
        folder.writePlist("anim/Animations.plist", animations);
        folder.write("sound/SubjectRight.mp3", "right");
        folder.write("sound/SubjectWrong.mp3", "wrong");
        for (const char* clip : {"before.mp3", "clip0.mp3", "clip1.mp3"}) folder.write(std::string("sound/") + clip, "clip");
        // The picture sizes matter to the expected positions: models 501 and 507 shift cards by
        // half the height, 40 / 2 = 20, and the touch tests rely on cards being 40 wide.
        cbtest::writePNG(folder, "img/card.png", static_cast<int>(kCard), static_cast<int>(kCard));
        cbtest::writePNG(folder, "img/target.png", static_cast<int>(kTarget), static_cast<int>(kTarget));
        cbtest::writePNG(folder, "img/content.png", static_cast<int>(kContent), static_cast<int>(kContent));
        cbtest::writePNG(folder, "img/result.png", 30, 30);
        cbtest::writePNG(folder, "img/bar.png", 160, 20);

        resetLesson(9, 9, 1);
        hostBars();
    }

    // Undoes what outlives a test in singletons and in the layout registry, and does so before the
    // base class takes its own part down.
    void TearDown() override
    {
        // The player's table holds the result end callbacks (and their widgets).
        SFAnimation::getInstance()->finishCallbacks.clear();
        // The callback sits in a singleton, so left in place it would reach the next test with
        // whatever it captured from this one.
        SubManage::getInstance()->resultCallback = nullptr;
        CSLoader::unregisterLayout("Tips.csb");
        LessonHostTest::TearDown();
    }

    void writeFrameLayouts()
    {
        // A layout registered under one of these names by other tests must not stand in for the
        // files written below.
        for (const char* name : {"BaseLayer.csb", "NavLayer.csb", "SubjectLayer.csb"}) CSLoader::unregisterLayout(name);
        // An ASSERT inside a lambda leaves just the lambda: a failed write marks the test as
        // failed, but the remaining layouts are still written.
        auto write = [&](const NodeBuilder& root, const std::string& name) {
            ASSERT_TRUE(LayoutBuilder(root).writeFile(folder.path("csb/" + name)));
        };
        NodeBuilder bar = node("BaseLayer").size(1280, 720);
        const char* names[] = {"LeftBtn", "RightBtn", "ResetBtn", "ConfirmBtn", "UpBtn", "DownBtn"};
        // Puts the six buttons at x 100, 250, 400, 550, 700 and 850. At 90 wide they do not
        // overlap, so a press reaches a single button.
        for (int i = 0; i < 6; ++i) bar.child(button(names[i]).pos(100.f + 150.f * i, 45).size(90, 60));
        write(bar, "BaseLayer.csb");
        // Panel 1: tabs 1-3; panel 2: the page buttons; panel 3: tabs 4-5; panel 4:
        // "AdvBtn"; panel 5: tabs 6-8.
        auto tabs = [](NodeBuilder strip, int first, int last) {
            // Positions count from the panel's first tab while tags and names count through all
            // panels: tab 5 in the panel of tabs 4 and 5 lies at x 50 + 100 = 150 and has tag
            // 10005.
            for (int n = first; n <= last; ++n) {
                strip.child(button("NavBtn" + std::to_string(n)).tag(10000 + n).pos(50.f + 100.f * (n - first), 30)
                                .size(90, 50));
            }
            return strip;
        };
        // Places the buttons at x 35, 105 and 175 with tags 1001 to 1003. The panels they go into
        // have width 0 in the file, and the tab panel that follows starts at the same x.
        auto pageBtns = [](NodeBuilder strip, const std::string& prefix) {
            for (int i = 1; i <= 3; ++i)
                strip.child(button(prefix + std::to_string(i)).tag(1000 + i).pos(-35.f + 70.f * i, 30).size(60, 50));
            return strip;
        };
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
        write(node("SubjectLayer").size(1280, 720).child(text("ContentText", "layout text").pos(640, 606)),
              "SubjectLayer.csb");
    }

    // ---- content ----
    void writeLayout(int model, const Layout& layout)
    {
        // A model has one layout file, so this replaces the layout written for the same model
        // before. Two topics of one lecture with different layouts need different models.
        folder.write("csb/Topic" + std::to_string(model) + ".csb", layoutText(model, layout));
    }
    // The lecture's first exercise section holds the topics; tab 3 opens it anew.
    void openLesson(const std::vector<ValueMap>& topics)
    {
        // The order of the topics is the order of play: the first is shown when the tab opens, and
        // the Right button leads to the next.
        ValueVector list;
        for (const ValueMap& t : topics) list.push_back(Value(t));
        ValueMap subject;
        subject["1"] = Value(list);
        ValueMap lesson;
        lesson["Subject"] = Value(subject);
        folder.writePlist("9901.plist", lesson);
        openTab(3);
    }
    // Writes the layout and opens a lecture of the one topic; the page, or null.
    DragImage* open(const ValueMap& topic, const Layout& layout)
    {
        // The file name comes from the topic's own model number, so topic and layout cannot drift
        // apart. The layout has to be on disk before the tab opens, because opening builds the
        // page.
        writeLayout(topic.at("LayoutModel").asInt(), layout);
        openLesson({topic});
        return page();
    }

    // Null without a frame and also when the frame shows another kind of page. After Down the
    // frame holds a DownPage, so card() and target() give null as well.
    DragImage* page() const { return frame() ? dynamic_cast<DragImage*>(frame()->getPage()) : nullptr; }
    // Searches below the topic node and not the whole page, because the copies that 505, 506 and
    // 509 make lie directly in the page under the same name as their card.
    ui::Widget* card(int k) const
    {
        return page() ? dynamic_cast<ui::Widget*>(seekWidgetByName(page()->topicNode, "OperImg" + std::to_string(k)))
                      : nullptr;
    }
    ui::Widget* target(int n) const
    {
        return page() ? dynamic_cast<ui::Widget*>(seekWidgetByName(page()->topicNode, "PanelImg" + std::to_string(n)))
                      : nullptr;
    }

    // ---- touches ----
    // Down a little off the card's centre, four moves, up at `to`.
    TouchDispatchReport dragTo(Node* item, const Vec2& to)
    {
        // The node's position serves as the touch point without conversion, and the offset of (3,
        // 2) stays well inside a 40 x 40 card. Since a dragged card takes the touch point as its
        // position, the offset does not carry over to where it is dropped.
        const Vec2 from = item->getPosition() + Vec2(3, 2);
        return dragFrom(from, to);
    }
    // Returns the report of the touch down, which says who claimed the touch; the moves and the
    // release do not change it.
    TouchDispatchReport dragFrom(const Vec2& from, const Vec2& to)
    {
        const TouchDispatchReport began = stage.touchDown(from);
        // The steps lie at a quarter, half, three quarters and the whole way, so the last move
        // already reaches the end point and the release adds no further movement.
        for (int i = 1; i <= 4; ++i) stage.touchMove(from + (to - from) * (static_cast<float>(i) / 4.f));
        stage.touchUp(to);
        return began;
    }
    // Whether the page's own listener took a touch that began at the point.
    bool pageTakes(const Vec2& at)
    {
        const TouchDispatchReport began = stage.touchDown(at);
        // Released before the result is worked out, so that no early return leaves a finger down
        // for the next touch.
        stage.touchUp(at);
        if (!page() || !began.claimer) return false;
        // A claim alone is not enough, since a button of the bars could have made it. The claimer
        // has to be among the listeners registered for the page node.
        const auto own = Director::getInstance()->getEventDispatcher()->getListenersForTarget(page());
        return std::find(own.begin(), own.end(), began.claimer) != own.end();
    }

    // ---- feedback ----
    struct Shown {
        std::string name;
        Node* parent;
        Vec2 at;
    };
    // The frame animations on the screen now: the folder of each animation sprite's
    // picture.
    std::vector<Shown> animations() const
    {
        std::vector<Shown> found;
        std::vector<Node*> queue{stage.runningScene()};
        // Walks the scene breadth first. The list grows while it is read, so the loop uses an
        // index and checks the size anew each time; an iterator would become invalid at the first
        // push_back that reallocates.
        for (std::size_t i = 0; i < queue.size(); ++i) {
            Node* n = queue[i];
            for (Node* child : n->getChildren()) queue.push_back(child);
            auto* sprite = dynamic_cast<Sprite*>(n);
            // Widgets are passed over, so pictures, buttons and bars of the layouts cannot be
            // mistaken for feedback.
            if (!sprite || dynamic_cast<ui::Widget*>(n)) continue;
            const std::string file = sprite->getResourceName();
            const std::size_t anim = file.find("/anim/");
            if (anim == std::string::npos) continue;
            // Skips the six characters of "/anim/" and reads up to the next slash: a path ending
            // in "/anim/W/W1.png" gives "W".
            const std::size_t start = anim + 6;
            found.push_back({file.substr(start, file.find('/', start) - start), n->getParent(), n->getPosition()});
        }
        return found;
    }
    // Sorts the names before joining them, so the result does not depend on where in the scene the
    // sprites hang. R and C together would read "C,R", and no animation gives an empty string.
    std::string animationNames() const
    {
        std::vector<std::string> names;
        for (const Shown& s : animations()) names.push_back(s.name);
        std::sort(names.begin(), names.end());
        std::string joined;
        for (const std::string& n : names) joined += (joined.empty() ? "" : ",") + n;
        return joined;
    }
    // Long enough for every fixture animation to end.
    void waitForFeedback() { stage.advance(0.3f); }

    // Counts since the last clearRecords(), so a test that wants the sounds of one press has to
    // clear the records right before it.
    int plays(const std::string& path) const
    {
        int count = 0;
        for (const auto& play : audio->plays()) count += play.path == path ? 1 : 0;
        return count;
    }

    // Looks at the direct children of the scene, which is where a box is expected; one put deeper
    // in the tree would not be found.
    std::vector<Node*> boxes() const
    {
        std::vector<Node*> found;
        for (Node* child : stage.runningScene()->getChildren())
            if (child->getName() == "TipsRoot") found.push_back(child);
        return found;
    }
};

// ---- DragImagePage ---------------------------------------------------------------------

class DragImagePage : public DragHost {};

// The families land where the model's row of the layout table puts them: x of a
// row from the area's cells, y of a column likewise, the other coordinate from
// the file, the offsets by half the item's height.
TEST_F(DragImagePage, EachModelSpreadsItsFamiliesByItsOwnRule)
{
    // Two items of a family: a row of their own gives x 250, 550; the topic's row
    // of five 160, 280; three columns 200, 400; a column gives y 325, 175.
    const std::vector<float> own{250, 550}, topic{160, 280}, three{200, 400}, column{325, 175};
    // The numbers above follow from the area of 600 x 300 at (100, 100). Two cells of 300 have
    // centres 250 and 550, three of 200 begin with 200 and 400, and two rows of 150 counted from
    // the top, y 400, have centres 325 and 175.
    const std::vector<float> none;
    struct Row {
        int model;
        std::vector<float> cardX, cardY;  // empty: as in the file
        float cardRise;                   // added to y: the offset
        std::vector<float> targetX;
        float targetRise;
        std::vector<float> contentX;
        float contentRise;
    };
    // Read for 501: card 1 lies at x 160 in the topic's row and at y 501 + 20 = 521, while target
    // 1 lies at x 250 and y 301 - 30 = 271. The contents of 501 are not spread, so they keep (501,
    // 451) and (502, 452).
    const Row rows[] = {
        {501, topic, none, kCard / 2, own, -kTarget / 2, none, 0},
        {502, none, column, 0, topic, 0, own, 0},
        {503, own, none, 0, own, 0, none, 0},
        {504, topic, none, 0, own, 0, none, 0},
        {505, none, column, 0, topic, 0, none, 0},
        {506, three, none, 0, topic, 0, none, 0},
        {507, own, none, kCard / 2, own, 0, own, -kContent / 2},
        {508, three, none, 0, topic, 0, none, 0},
        {509, none, column, 0, topic, 0, none, 0},
        {510, own, none, 0, topic, 0, none, 0},
        {511, own, none, 0, own, 0, none, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.model);
        Layout layout;
        // Every model gets contents, including those that do not spread them, so that a model
        // moving them by mistake would show.
        layout.contents = 2;
        DragImage* shown = open(topicFor(row.model, layout), layout);
        ASSERT_NE(shown, nullptr);
        // ASSERT and not EXPECT, because the loop below indexes both lists up to 1.
        ASSERT_EQ(shown->operItems.size(), 2u);
        ASSERT_EQ(shown->panelItems.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i + 1);
            const Vec2 cardAt = shown->operItems[i]->getPosition();
            EXPECT_FLOAT_EQ(cardAt.x, row.cardX.empty() ? 901.f + i : row.cardX[i]);
            EXPECT_FLOAT_EQ(cardAt.y, (row.cardY.empty() ? 501.f + i : row.cardY[i]) + row.cardRise);
            const Vec2 targetAt = shown->panelItems[i]->getPosition();
            EXPECT_FLOAT_EQ(targetAt.x, row.targetX[i]);
            EXPECT_FLOAT_EQ(targetAt.y, 301.f + i + row.targetRise);
            Node* content = seekWidgetByName(shown->topicNode, "ContImg" + std::to_string(i + 1));
            ASSERT_NE(content, nullptr);
            EXPECT_FLOAT_EQ(content->getPositionX(), row.contentX.empty() ? 501.f + i : row.contentX[i]);
            EXPECT_FLOAT_EQ(content->getPositionY(), 451.f + i + row.contentRise);
        }
        // The topic node hangs in the page itself, a relation the search for copies in the drop
        // test builds on.
        EXPECT_EQ(shown->topicNode->getParent(), shown);
    }
}

// One drag: card k let go over target n (0: over no target), and where the card
// ends up.
enum class Lands {
    OnTarget,      // at the target's position
    Back,          // where it lay before this drag
    WhereDropped,  // at the point it was let go
    Unmoved,       // the drag never took it
};

// One step of a drop case. The members are listed in the order the tables use, so a new one
// belongs at the end with a default value, or the rows must be changed.
struct Move {
    int card;
    int target;
    Lands lands;
    // Compared with animationNames(), so an empty string demands that no animation is on the
    // screen, including one left from an earlier drag.
    const char* feedback = "";  // the animations on the screen right after the drop
    // False leaves the feedback running into the next drag, which is how the table shows that a
    // wrong drop blocks touches until its animation ends.
    bool waitAfter = true;      // let the feedback end before the next drag
};

struct DropCase {
    const char* name;
    int model;
    Layout layout;
    bool resultShown;
    // Changes the topic after topicFor() filled it, so it can replace or erase entries. It may be
    // null, as for 506, which needs no answers.
    std::function<void(ValueMap&)> topic;
    std::vector<Move> moves;
    // Holds tags and not card values: after card 1 moved on to target 2, the case expects {10002}
    // and {10001}.
    std::vector<std::vector<int>> groups;  // 501: groupTags
    // A slot keeps its value when its card is moved on, hence {1, 1} after card 1 went to slot 1
    // and then to slot 2.
    std::vector<long long> slots;          // the first entries of slotValues; the rest 0
    int rightCount;
    int copies;  // copies of cards in the page
};

Layout withCards(int cards, int targets, int contents = 0)
{
    Layout layout;
    layout.cards = cards;
    layout.targets = targets;
    layout.contents = contents;
    return layout;
}

// Wraps the numbers in an outer list, so {1, 2} becomes a list whose first entry is the list 1, 2.
// This is the shape of the slot models and of 502 and 507, where entry n is the card that target n
// wants. The numbers are captured by value because the function is called long after this one
// returned.
auto answers(std::vector<long long> first)
{
    return [first](ValueMap& t) { t["Answers"] = Value(ValueVector{Value(ints(first))}); };
}

TEST_F(DragImagePage, EveryDropFollowsItsModelsRule)
{
    // Card 1 gets value 0. Dropping it on slot 1 stores 0, which still reads as empty, so card 2
    // is accepted afterwards and the slot ends with 2.
    Layout zeroCard = withCards(2, 2);
    zeroCard.cardTags[1] = 10000;
    auto step = [](int count) { return [count](ValueMap& t) { t["Step"] = Value(count); }; };
    // Applies two changes in turn, the second seeing the result of the first. Both are captured by
    // copy, since the combined function outlives the call that made it.
    auto both = [](std::function<void(ValueMap&)> a, std::function<void(ValueMap&)> b) {
        return [a, b](ValueMap& t) {
            a(t);
            b(t);
        };
    };

    // For 508 with Step 3, card 1 dropped twice on target 1 counts 2, card 2 on no target counts
    // nothing, and card 2 on target 2 makes 3, after which drags are refused. For 502 with answers
    // {2, 1}, card 1 bounces off target 1, card 2 is not taken while W plays, then cards 2 and 1
    // snap and the count of 2 ends the dragging.
    const DropCase cases[] = {
        {"a drop on no target goes back to where the drag began, for a card on a slot that slot", 503,
         withCards(2, 2), true, answers({1, 2}),
         {{1, 0, Lands::Back}, {1, 1, Lands::OnTarget}, {1, 0, Lands::Back}}, {}, {1}, 0, 0},
        {"501: a card moved from target 1 to target 2 lies only on 2", 501, withCards(2, 2), true,
         [](ValueMap& t) { t["Answers"] = Value(lists({{1}, {2}})); },
         {{1, 1, Lands::WhereDropped}, {2, 1, Lands::WhereDropped}, {1, 2, Lands::WhereDropped},
          {2, 0, Lands::Back}},
         {{10002}, {10001}}, {}, 0, 0},
        {"a blocked slot refuses every card", 503, withCards(3, 3), true, answers({1, 0, 3}),
         {{1, 2, Lands::Back}, {2, 2, Lands::Back}, {3, 2, Lands::Back}, {3, 3, Lands::OnTarget}}, {}, {0, 0, 3}, 0,
         0},
        {"a value-0 card leaves its slot empty and the next card replaces it", 510, zeroCard, true, answers({2, 1}),
         {{1, 1, Lands::OnTarget}, {2, 1, Lands::OnTarget}}, {}, {2}, 0, 0},
        {"503: a placed card moved on fills both slots; onto a filled slot it goes back to its own", 503,
         withCards(2, 2), true, answers({1, 2}),
         {{1, 1, Lands::OnTarget}, {1, 2, Lands::OnTarget}, {2, 1, Lands::Back}, {1, 1, Lands::Back}}, {}, {1, 1}, 0,
         0},
        {"510: the same", 510, withCards(2, 2), true, answers({1, 2}),
         {{1, 1, Lands::OnTarget}, {1, 2, Lands::OnTarget}, {2, 1, Lands::Back}, {1, 1, Lands::Back}}, {}, {1, 1}, 0,
         0},
        {"511: the same", 511, withCards(2, 2), true, answers({1, 2}),
         {{1, 1, Lands::OnTarget}, {1, 2, Lands::OnTarget}, {2, 1, Lands::Back}, {1, 1, Lands::Back}}, {}, {1, 1}, 0,
         0},
        {"505: a copy goes into the slot and the card back, to fill another slot", 505, withCards(2, 2), true,
         answers({1, 1}), {{1, 1, Lands::Back}, {1, 2, Lands::Back}, {2, 1, Lands::Back}}, {}, {1, 1}, 0, 2},
        {"506: the same", 506, withCards(2, 2), true, nullptr,
         {{1, 1, Lands::Back}, {1, 2, Lands::Back}, {2, 1, Lands::Back}}, {}, {1, 1}, 0, 2},
        {"509: the same", 509, withCards(2, 2), true, answers({1, 1}),
         {{1, 1, Lands::Back}, {1, 2, Lands::Back}, {2, 1, Lands::Back}}, {}, {1, 1}, 0, 2},
        {"502: a wrong drop bounces with W, a drag during it moves nothing, right drops snap and count", 502,
         withCards(2, 2, 2), true, both(answers({2, 1}), step(2)),
         {{1, 1, Lands::Back, "W", false},
          {2, 1, Lands::Unmoved, "W"},
          {2, 1, Lands::OnTarget, "R"},
          {1, 2, Lands::OnTarget, "R"},
          {1, 1, Lands::Unmoved}},
         {}, {}, 2, 0},
        {"502 without a shown result picture: a wrong drop shows nothing, C comes at the step count", 502,
         withCards(2, 2, 2), false, both(answers({2, 1}), step(2)),
         {{1, 1, Lands::Back}, {2, 1, Lands::OnTarget}, {1, 2, Lands::OnTarget, "C"}, {1, 1, Lands::Unmoved, ""}},
         {}, {}, 2, 0},
        {"502: a target past the answers takes only wrong drops", 502, withCards(2, 3, 2), true, answers({2, 1}),
         {{1, 3, Lands::Back, "W"}, {2, 3, Lands::Back, "W"}}, {}, {}, 0, 0},
        {"507 without a shown result picture: the common feedback on the frame, never a celebration", 507,
         withCards(2, 2, 2), false, both(answers({2, 1}), step(2)),
         {{1, 1, Lands::Back, "WrongCommon"},
          {2, 1, Lands::OnTarget, "RightCommon"},
          {1, 2, Lands::OnTarget, "RightCommon"},
          {2, 2, Lands::Unmoved}},
         {}, {}, 2, 0},
        {"507 with a shown result picture: the result animations", 507, withCards(2, 2, 2), true,
         both(answers({2, 1}), step(2)), {{1, 1, Lands::Back, "W"}, {2, 1, Lands::OnTarget, "R"}}, {}, {}, 1, 0},
        {"508: every drop on a target snaps and counts, silently, up to the step count", 508, withCards(2, 2), true,
         step(3),
         {{1, 1, Lands::OnTarget},
          {1, 1, Lands::OnTarget},
          {2, 0, Lands::Back},
          {2, 2, Lands::OnTarget},
          {2, 1, Lands::Unmoved}},
         {}, {}, 3, 0},
        {"504: a target takes the cards its answers list, the others and a target past the answers bounce", 504,
         withCards(2, 3), true, [](ValueMap& t) { t["Answers"] = Value(lists({{1}, {2}})); },
         {{2, 1, Lands::Back}, {1, 1, Lands::WhereDropped}, {2, 3, Lands::Back}, {2, 2, Lands::WhereDropped}}, {}, {},
         0, 0},
        {"Step 0 refuses every touch", 503, withCards(2, 2), true, both(answers({1, 2}), step(0)),
         {{1, 1, Lands::Unmoved}}, {}, {}, 0, 0},
        {"no Step refuses every touch", 508, withCards(2, 2), true, [](ValueMap& t) { t.erase("Step"); },
         {{1, 1, Lands::Unmoved}}, {}, {}, 0, 0},
    };

    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        ValueMap topic = topicFor(c.model, c.layout, c.resultShown);
        // Calling an empty std::function would throw, and the 506 row passes nullptr.
        if (c.topic) c.topic(topic);
        DragImage* shown = open(topic, c.layout);
        ASSERT_NE(shown, nullptr);
        for (std::size_t i = 0; i < c.moves.size(); ++i) {
            const Move& m = c.moves[i];
            SCOPED_TRACE("drag " + std::to_string(i + 1));
            // Found by name below the topic node in each round, so the original card is dragged
            // even when copies of it already lie on targets.
            ui::Widget* item = card(m.card);
            ASSERT_NE(item, nullptr);
            // Taken before each drag and not once per case: a placed card that is refused
            // elsewhere returns to its slot, not to its place in the file.
            const Vec2 before = item->getPosition();
            Vec2 to = kNowhere;
            if (m.target > 0) {
                ASSERT_NE(target(m.target), nullptr);
                // Off the target's centre, so that a snap shows.
                to = target(m.target)->getPosition() + Vec2(7, -5);
            }
            dragTo(item, to);
            switch (m.lands) {
            case Lands::OnTarget: EXPECT_EQ(item->getPosition(), target(m.target)->getPosition()); break;
            // Both outcomes leave the card where this drag found it. The position cannot tell them
            // apart; the feedback, the slots and the count do so where the models differ.
            case Lands::Back:
            case Lands::Unmoved: EXPECT_EQ(item->getPosition(), before); break;
            case Lands::WhereDropped: EXPECT_EQ(item->getPosition(), to); break;
            }
            // After the release no card may remain held, whether the drop was accepted, refused or
            // the card was not taken at all.
            EXPECT_EQ(shown->dragItem, nullptr);
            // Checked directly after the release, with no time passed, so an animation started by
            // the drop is still at its beginning.
            EXPECT_EQ(animationNames(), m.feedback);
            if (m.waitAfter) waitForFeedback();
        }
        if (c.model == 501) {
            ASSERT_EQ(c.groups.size(), 2u);
            EXPECT_EQ(shown->groupTags[0], c.groups[0]);
            EXPECT_EQ(shown->groupTags[1], c.groups[1]);
        } else {
            EXPECT_TRUE(shown->groupTags[0].empty());
            EXPECT_TRUE(shown->groupTags[1].empty());
        }
        // Goes through all slots and not just those with a target, so a value written past the
        // layout's targets would be noticed.
        for (std::size_t i = 0; i < shown->slotValues.size(); ++i) {
            EXPECT_EQ(shown->slotValues[i], i < c.slots.size() ? c.slots[i] : 0) << "slot " << i + 1;
        }
        // Opening each case has to start the count from 0, otherwise the number left by the
        // previous case would be added in.
        EXPECT_EQ(SubManage::getInstance()->rightCount, c.rightCount);

        // The copies lie in the page itself, visible, on the targets filled, with
        // the card's name and tag; they are not cards and take no drag.
        std::vector<ui::Widget*> copies;
        // A copy is told from everything else by being a picture directly in the page. The cards
        // are not met here, since they lie below the topic node.
        for (Node* child : shown->getChildren()) {
            if (child == shown->topicNode) continue;
            if (auto* copy = dynamic_cast<ui::ImageView*>(child)) copies.push_back(copy);
        }
        ASSERT_EQ(copies.size(), static_cast<std::size_t>(c.copies));
        for (std::size_t i = 0; i < copies.size(); ++i) {
            ui::Widget* copy = copies[i];
            EXPECT_TRUE(copy->isVisible());
            // The name and tag are fixed because the copy cases place card 1 alone; their drop of
            // card 2 meets a filled slot and leaves no copy.
            EXPECT_EQ(copy->getName(), "OperImg1");
            EXPECT_EQ(copy->getTag(), 10001);
            // The children come in the order they were added, and the cases fill target 1 before
            // target 2, so copy i lies on target i + 1.
            EXPECT_EQ(copy->getPosition(), target(static_cast<int>(i) + 1)->getPosition());
            EXPECT_EQ(std::count(shown->operItems.begin(), shown->operItems.end(), copy), 0);
            const Vec2 at = copy->getPosition();
            // Starts exactly on the copy. Its card went back to its own place, so nothing
            // draggable lies under the finger and the copy has to stay.
            dragFrom(at, kNowhere);
            EXPECT_EQ(copy->getPosition(), at);
        }
    }
}

// The cards examined get z 1 until the first one under the finger, which gets 2;
// the scan stops there. The touch is claimed only with a card, and the card then
// follows the raw touch location.
TEST_F(DragImagePage, TheCardTakenComesToTheTopAndFollowsTheFinger)
{
    Layout layout = withCards(3, 2);
    // Cards 1 and 2 overlap between x 300 and 320, since each reaches 20 to both sides of its
    // centre. The point (310, 480) is on both, while (335, 490) is on card 2 alone.
    layout.cardPlaces = {{1, Vec2(300, 480)}, {2, Vec2(320, 480)}, {3, Vec2(500, 480)}};
    ValueMap topic = topicFor(504, layout);
    topic.erase("AutoLayout");  // the cards stay where the file puts them
    topic["Answers"] = Value(lists({{1, 2, 3}, {1, 2, 3}}));
    DragImage* shown = open(topic, layout);
    ASSERT_NE(shown, nullptr);
    auto zs = [&] {
        return std::vector<int>{card(1)->getLocalZOrder(), card(2)->getLocalZOrder(), card(3)->getLocalZOrder()};
    };
    // Nothing has been touched yet, so any z other than 0 below comes from a touch.
    ASSERT_EQ(zs(), (std::vector<int>{0, 0, 0}));

    struct Probe {
        Vec2 at;
        int taken;  // 0: none
        std::vector<int> z;
    };
    // The order of the touches matters, because z values carry over from one to the next. After
    // the second touch gives {1, 1, 2}, the third sets card 1 to 1 and card 2 to 2 and leaves card
    // 3 as it was.
    const Probe touches[] = {
        {Vec2(310, 480), 1, {2, 0, 0}},  // over cards 1 and 2: the first wins
        {Vec2(505, 470), 3, {1, 1, 2}},
        {Vec2(335, 490), 2, {1, 2, 2}},  // the scan stops at card 2: card 3 keeps its 2
        {Vec2(620, 480), 0, {1, 1, 1}},  // nothing there: every card examined
    };
    for (const Probe& t : touches) {
        SCOPED_TRACE(t.taken);
        const TouchDispatchReport began = stage.touchDown(t.at);
        EXPECT_EQ(zs(), t.z);
        const bool claimed = began.claimer != nullptr &&
                             Director::getInstance()->getEventDispatcher()->getListenersForTarget(shown).front() ==
                                 began.claimer;
        EXPECT_EQ(claimed, t.taken != 0);
        if (t.taken != 0) {
            EXPECT_EQ(shown->dragItem, card(t.taken));
            // The touch down alone does not move the card, although the finger is off its centre;
            // this is the position the page must remember for the way back.
            const Vec2 start = card(t.taken)->getPosition();
            EXPECT_EQ(shown->dragStart, start);
            // No finger offset, no conversion: the card's position is the touch.
            for (const Vec2 p : {Vec2(400, 200), Vec2(401.5f, 333.25f)}) {
                // Both points are exact in a float, so the positions can be compared for equality
                // without a tolerance.
                stage.touchMove(p);
                EXPECT_EQ(card(t.taken)->getPosition(), p);
            }
            // Let go over no target, so the card returns and the layout is the same for the next
            // touch.
            stage.touchUp(kNowhere);
            EXPECT_EQ(card(t.taken)->getPosition(), start);
        } else {
            EXPECT_EQ(shown->dragItem, nullptr);
            stage.touchUp(t.at);
        }
    }
    // The page's listener is one-by-one and lets touches on to the listeners below.
    const auto listeners = Director::getInstance()->getEventDispatcher()->getListenersForTarget(shown);
    ASSERT_EQ(listeners.size(), 1u);
    auto* own = dynamic_cast<EventListenerTouchOneByOne*>(listeners.front());
    ASSERT_NE(own, nullptr);
    // If the page swallowed touches, the listeners below it would no longer see those that begin
    // on a card.
    EXPECT_FALSE(own->isSwallowTouches());
}

// The play button of 505 and 511 plays the clip of the current step when its touch
// ends, after stopping the effect that plays; the bar stays at 0 %. A layout
// without the button and the bar still builds.
TEST_F(DragImagePage, ThePlayButtonPlaysTheCurrentStepsClip)
{
    for (int model : {505, 511}) {
        SCOPED_TRACE(model);
        Layout layout = withCards(2, 2);
        layout.playButton = true;
        layout.loadingBar = true;
        ValueMap topic = topicFor(model, layout);
        // The list is indexed by the right count, so a count of 1 selects "clip1.mp3". Two
        // different clips show that the index is used.
        topic["ContentDubbing"] = Value(ValueVector{Value("clip0.mp3"), Value("clip1.mp3")});
        DragImage* shown = open(topic, layout);
        ASSERT_NE(shown, nullptr);
        ASSERT_NE(shown->playBtn, nullptr);
        ASSERT_NE(shown->loadingBar, nullptr);
        EXPECT_EQ(shown->playBtn->getName(), "PlayBtn");
        EXPECT_FLOAT_EQ(shown->loadingBar->getPercent(), 0.f);

        AudioManager::getInstance()->playEffect("before.mp3");
        // The id of the effect now playing; a stop with this id must show up after the tap.
        const int before = AudioManager::getInstance()->effectId;
        audio->clearRecords();
        SubManage::getInstance()->rightCount = 1;
        // Passes the other touch types straight to the handler, which must ignore them. An
        // accidental play here would be seen before the tap is made.
        for (auto type : {ui::Widget::TouchEventType::BEGAN, ui::Widget::TouchEventType::MOVED,
                          ui::Widget::TouchEventType::CANCELED}) {
            shown->onPlayBtn(shown->playBtn, type);
        }
        EXPECT_TRUE(audio->plays().empty());
        stage.tapNode(shown->playBtn);
        ASSERT_EQ(audio->plays().size(), 1u);
        EXPECT_EQ(audio->plays()[0].path, "clip1.mp3");
        EXPECT_FALSE(audio->plays()[0].loop);
        EXPECT_FLOAT_EQ(audio->plays()[0].volume, 1.f);
        EXPECT_NE(std::find(audio->stops().begin(), audio->stops().end(), before), audio->stops().end());
        // With no progress callback set, nothing moves the bar while the clip plays.
        EXPECT_FALSE(static_cast<bool>(AudioManager::getInstance()->effectProgressCallback));
        EXPECT_FLOAT_EQ(shown->loadingBar->getPercent(), 0.f);
        // Takes back the count set by hand. With Step 1, a count of 1 would mean that no further
        // drag is taken.
        SubManage::getInstance()->rightCount = 0;

        Layout bare = withCards(2, 2);
        shown = open(topicFor(model, bare), bare);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->playBtn, nullptr);
        EXPECT_EQ(shown->loadingBar, nullptr);
        EXPECT_EQ(shown->operItems.size(), 2u);
        dragTo(card(1), target(1)->getPosition());
        // The drag shows that the page works fully without the two nodes: card 1 fills slot 1 in
        // both models.
        EXPECT_EQ(shown->slotValues[0], 1);
    }
}

// The frame's Confirm runs the page's check on 501, 503, 505, 509, 510 and 511:
// the common feedback at the window's centre on the lesson screen, judged again
// at every press; on the other drag models it does nothing.
TEST_F(DragImagePage, ConfirmJudgesTheGroupsAndTheSlotsWhereTheModelHasACheck)
{
    struct Drop {
        int card;
        int target;
    };
    struct Case {
        const char* name;
        int model;
        Layout layout;
        std::function<void(ValueMap&)> topic;
        std::vector<Drop> drops;
        // The name of the expected common animation. It also selects which sound the test looks
        // for below.
        const char* verdict;  // "" for no check
    };
    auto groups = [](std::vector<std::vector<long long>> g) {
        return [g](ValueMap& t) { t["Answers"] = Value(lists(g)); };
    };
    // With answers {3, 0, 1, 2}, target 2 is blocked, and the drops 3 on 1, 1 on 3 and 2 on 4 give
    // exactly those slot values. Card 4 on target 4 in place of card 2 makes the same layout
    // wrong. For 501 the whole group has to match: target 1 asking for {1} and holding card 3 has
    // the right count and is still wrong.
    const Case cases[] = {
        {"501 without answers is right", 501, withCards(2, 2), [](ValueMap& t) { t.erase("Answers"); }, {{1, 1}},
         "RightCommon"},
        {"501 with both groups right", 501, withCards(3, 2), groups({{1, 3}, {2}}), {{1, 1}, {3, 1}, {2, 2}},
         "RightCommon"},
        {"501 with a card moved to the other group", 501, withCards(3, 2), groups({{1, 3}, {2}}),
         {{1, 1}, {3, 1}, {2, 2}, {3, 2}}, "WrongCommon"},
        {"501 with the right count but a wrong card on target 1", 501, withCards(3, 2), groups({{1}, {2}}),
         {{3, 1}, {2, 2}}, "WrongCommon"},
        {"501 with nothing placed", 501, withCards(2, 2), groups({{1}, {2}}), {}, "WrongCommon"},
        {"503 with every slot right, the blocked one empty", 503, withCards(4, 4), answers({3, 0, 1, 2}),
         {{3, 1}, {1, 3}, {2, 4}}, "RightCommon"},
        {"503 with a wrong card", 503, withCards(4, 4), answers({3, 0, 1, 2}), {{3, 1}, {1, 3}, {4, 4}},
         "WrongCommon"},
        {"505 with copies", 505, withCards(2, 4), answers({1, 0, 1, 2}), {{1, 1}, {1, 3}, {2, 4}}, "RightCommon"},
        {"509 with a slot left empty", 509, withCards(2, 4), answers({1, 0, 1, 2}), {{1, 1}, {2, 4}}, "WrongCommon"},
        {"510 in order", 510, withCards(2, 2), answers({2, 1}), {{2, 1}, {1, 2}}, "RightCommon"},
        {"511 with a card moved on: both slots hold it", 511, withCards(2, 2), answers({1, 1}), {{1, 1}, {1, 2}},
         "RightCommon"},
        {"502 has no check", 502, withCards(2, 2, 2), answers({1, 2}), {}, ""},
        {"504 has no check", 504, withCards(2, 2), groups({{1}, {2}}), {}, ""},
        {"506 has no check", 506, withCards(2, 2), nullptr, {{1, 1}}, ""},
        {"507 has no check", 507, withCards(2, 2, 2), answers({1, 2}), {}, ""},
        {"508 has no check", 508, withCards(2, 2), [](ValueMap& t) { t["Step"] = Value(3); }, {{1, 1}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ValueMap topic = topicFor(c.model, c.layout);
        if (c.topic) c.topic(topic);
        DragImage* shown = open(topic, c.layout);
        ASSERT_NE(shown, nullptr);
        for (const Drop& d : c.drops) dragTo(card(d.card), target(d.target)->getPosition() + Vec2(4, 4));
        // Any animation started by a drop has to be gone, or it would be read as the answer to
        // Confirm.
        waitForFeedback();
        // Remembered after the drops, because 508 counts them; what follows checks that Confirm
        // itself adds nothing.
        const int count = SubManage::getInstance()->rightCount;
        // Pressing twice with the same cards must give the same verdict and the sound again, so
        // the check may not use itself up.
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            audio->clearRecords();
            press(FuncBtn::Confirm);
            const std::vector<Shown> now = animations();
            EXPECT_EQ(animationNames(), c.verdict);
            if (!now.empty()) {
                // The feedback hangs in the scene and not in the page, and (640, 360) is the
                // middle of the 1280 x 720 window.
                EXPECT_EQ(now[0].parent, stage.runningScene());
                EXPECT_EQ(now[0].at, Vec2(640, 360));
                EXPECT_EQ(plays(std::string(c.verdict) == "RightCommon" ? "SubjectRight.mp3" : "SubjectWrong.mp3"),
                          1);
            } else {
                EXPECT_EQ(plays("SubjectRight.mp3") + plays("SubjectWrong.mp3"), 0);
            }
            // Clears the screen for the second round, whose comparison expects one animation and
            // not two.
            waitForFeedback();
        }
        EXPECT_EQ(SubManage::getInstance()->rightCount, count);
        // Confirm neither rebuilds nor replaces the page, whatever the verdict.
        EXPECT_EQ(frame()->getPage(), shown);
    }
}

// Reset builds the page anew: every card back where the layout spreads it, the
// slots, groups and count empty. Down opens the answer page over the same layout
// (the cards hidden, "ResultImg1" shown, buttons Left, Right, Reset and Up); Up
// builds the page anew again.
TEST_F(DragImagePage, ResetAndUpStartThePageAgainAndDownShowsTheAnswer)
{
    struct Case {
        int model;
        Layout layout;
        std::function<void(ValueMap&)> topic;
        // Reset cases rebuild the page, drag again and then go on to Down and Up. Up cases go to
        // the answer page straight from the first drag.
        FuncBtn rebuild;
    };
    auto groups = [](ValueMap& t) { t["Answers"] = Value(lists({{1}, {2}})); };
    auto counted = [](ValueMap& t) {
        t["Answers"] = Value(ValueVector{Value(ints({1, 2}))});
        // Two steps keep the page open for dragging after the first right drop, so the count can
        // be seen at 1 before it is cleared.
        t["Step"] = Value(2);
    };
    const Case cases[] = {
        {501, withCards(2, 2), groups, FuncBtn::Reset},
        {502, withCards(2, 2, 2), counted, FuncBtn::Reset},
        {503, withCards(2, 2), answers({1, 2}), FuncBtn::Reset},
        {509, withCards(2, 2), answers({1, 2}), FuncBtn::Up},
        {511, withCards(2, 2), answers({1, 2}), FuncBtn::Up},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        ValueMap topic = topicFor(c.model, c.layout);
        c.topic(topic);
        DragImage* first = open(topic, c.layout);
        ASSERT_NE(first, nullptr);
        const Vec2 home = card(1)->getPosition();
        dragTo(card(1), target(1)->getPosition() + Vec2(3, 3));
        waitForFeedback();
        // Guards against an empty test: at least one trace of the drop must exist before its
        // removal means anything. For 509 the card is back home, so slot 1 is the trace; for 502
        // it is the position and the count.
        ASSERT_FALSE(card(1)->getPosition() == home && first->slotValues[0] == 0 && first->groupTags[0].empty() &&
                     SubManage::getInstance()->rightCount == 0)
            << "the drop changed nothing";

        auto expectFresh = [&](DragImage* now) {
            ASSERT_NE(now, nullptr);
            EXPECT_EQ(card(1)->getPosition(), home);
            for (long long v : now->slotValues) EXPECT_EQ(v, 0);
            EXPECT_TRUE(now->groupTags[0].empty());
            EXPECT_TRUE(now->groupTags[1].empty());
            // Leaves the topic node as the page's single child, which for 509 proves that the copy
            // made by the drag is gone.
            EXPECT_EQ(now->getChildrenCount(), 1u);  // no copies left
            EXPECT_EQ(SubManage::getInstance()->rightCount, 0);
            EXPECT_EQ(buttonsShown(), "0&1&2&3&5");
        };
        if (c.rebuild == FuncBtn::Reset) {
            press(FuncBtn::Reset);
            // Compares addresses only; the old page may already be destroyed and must not be used
            // through this pointer.
            EXPECT_NE(page(), first);
            expectFresh(page());
            // Dirties the new page too, so that Up later has something to clear and not a page
            // that is already fresh.
            dragTo(card(1), target(1)->getPosition() + Vec2(3, 3));
            waitForFeedback();
        }

        press(FuncBtn::Down);
        // The dragging page has been replaced, so from here until Up the nodes are searched from
        // the answer page's own root.
        EXPECT_EQ(page(), nullptr);
        auto* answer = dynamic_cast<DownPage*>(frame()->getPage());
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(buttonsShown(), "0&1&2&4");
        Node* root = answer->getRootNode();
        ASSERT_NE(root, nullptr);
        for (const char* name : {"OperImg1", "OperImg2", "PanelImg1", "PanelImg2"}) {
            EXPECT_FALSE(seekWidgetByName(root, name)->isVisible()) << name;
        }
        EXPECT_TRUE(seekWidgetByName(root, "ResultImg1")->isVisible());
        // Opening the answer already resets the count, before Up builds the page again.
        EXPECT_EQ(SubManage::getInstance()->rightCount, 0);

        press(FuncBtn::Up);
        expectFresh(page());
    }
}

// The slot models mark the slots whose answer is 0 with tag 20000, index by index
// over what both lists hold; 506 marks nothing.
TEST_F(DragImagePage, BlockedSlotsCarryTagTwentyThousand)
{
    for (int model : {503, 505, 506, 509, 510, 511}) {
        SCOPED_TRACE(model);
        Layout layout = withCards(2, 3);
        ValueMap topic = topicFor(model, layout);
        // Answers {0, 2, 0} block the first and the third target and leave the middle one, so
        // marking by position shows.
        answers({0, 2, 0})(topic);
        DragImage* shown = open(topic, layout);
        ASSERT_NE(shown, nullptr);
        const bool marks = model != 506;
        // Tag 20000 makes the target's number 0, which belongs to no slot, and that is why a
        // marked target turns every card away.
        EXPECT_EQ(target(1)->getTag(), marks ? 20000 : 20001);
        EXPECT_EQ(target(2)->getTag(), 20002);
        EXPECT_EQ(target(3)->getTag(), marks ? 20000 : 20003);
    }
}

// The last two rows would overflow if the subtraction were done in int: INT_MIN - 20000 does not
// fit in 32 bits, so the number has to be widened first.
TEST(DragSupport, TagNumbersAreWorkedOutIn64Bits)
{
    Node* item = Node::create();
    const struct {
        int tag;
        long long value;
        long long number;
    } rows[] = {
        {10003, 3, -9997},
        {20021, 10021, 21},
        {INT_MAX, INT_MAX - 10000LL, INT_MAX - 20000LL},
        {INT_MIN, INT_MIN - 10000LL, INT_MIN - 20000LL},
    };
    for (const auto& r : rows) {
        item->setTag(r.tag);
        EXPECT_EQ(drag::cardValue(item), r.value);
        EXPECT_EQ(drag::targetNumber(item), r.number);
    }
    // Without a card the value is 0, the same as for an empty slot.
    EXPECT_EQ(drag::cardValue(nullptr), 0);
}

// ---- DragPagesBadInput -------------------------------------------------------------

// A topic or layout that a lesson file or a package could bring, how its page
// reacts, and the lesson's next topic, a well-formed one, judged right after it.
struct BadRow {
    // Also the last part of the test's name, so it must be unique and made of letters, digits or
    // underscores. One name is compared in the test body and has to be changed there as well.
    const char* name;
    int model;
    // Writes the page layout (or leaves it out) and returns the topic.
    std::function<ValueMap(DragHost&)> make;
    // Runs on the damaged page while it is shown. The page is passed non-null, but its topic node
    // may be null, and then card() and target() are of no use.
    std::function<void(DragHost&, DragImage*)> check;
};

class DragPagesBadInput : public DragHost, public ::testing::WithParamInterface<BadRow> {};

// Whether a drag of card k to target n (0: over no target) leaves it where it lay.
bool bounces(DragHost& host, int k, int n)
{
    ui::Widget* item = host.card(k);
    ui::Widget* onto = host.target(n);
    // A missing node would make the answer meaningless. The function returns a value, so ASSERT
    // cannot be used here; it records a failure and returns false.
    if (!item || (n > 0 && !onto)) {
        ADD_FAILURE() << "no card " << k << " or target " << n;
        return false;
    }
    const Vec2 before = item->getPosition();
    host.dragTo(item, n > 0 ? onto->getPosition() + Vec2(5, 5) : kNowhere);
    // For the copying models 505 and 509 the card returns after an accepted drop too, so true does
    // not mean refused there. Their rows look at the slots, the verdict or the copies as well.
    return item->getPosition() == before;
}

// Confirm through the bar; the feedback shown.
std::string confirm(DragHost& host)
{
    host.press(FuncBtn::Confirm);
    const std::string shown = host.animationNames();
    // Lets the feedback end before returning, so a later call does not see this one's animation.
    host.waitForFeedback();
    return shown;
}

ValueMap plainTopic(DragHost& host, int model, const Layout& layout, const std::vector<long long>& first)
{
    // Writes the layout as well as building the topic. Rows that need answers of another shape
    // pass an empty list and overwrite "Answers" afterwards.
    host.writeLayout(model, layout);
    ValueMap t = topicFor(model, layout);
    answers(first)(t);
    return t;
}

Layout targetsTagged(std::vector<int> tags)
{
    Layout layout = withCards(2, static_cast<int>(tags.size()));
    // The list counts from 0 and the targets from 1, so the first tag goes to "PanelImg1". The
    // number of tags sets the number of targets.
    for (std::size_t i = 0; i < tags.size(); ++i) layout.targetTags[static_cast<int>(i) + 1] = tags[i];
    return layout;
}

// The functions are stored here and run inside the tests, once the host is set up, which is why
// they take it as an argument.
const BadRow kBadRows[] = {
    {"MissingLayout", 503,
     [](DragHost& host) {
         Layout layout = withCards(2, 2);
         ValueMap t = topicFor(503, layout);
         answers({1, 2})(t);
         // The topic is well formed and just its layout is absent, so the page has to cope with
         // having no nodes at all.
         host.folder.remove("csb/Topic503.csb");
         return t;
     },
     [](DragHost& host, DragImage* page) {
         EXPECT_EQ(page->topicNode, nullptr);
         EXPECT_EQ(page->getChildrenCount(), 0u);
         const std::vector<Node*> shown = host.boxes();
         ASSERT_EQ(shown.size(), 1u);
         auto* content = dynamic_cast<ui::Text*>(seekWidgetByName(shown[0], "Content"));
         ASSERT_NE(content, nullptr);
         EXPECT_EQ(content->getString(), "File missing:Topic503.csb");
         // The frame keeps working around the empty page: the stem and the buttons are those of
         // the topic.
         EXPECT_EQ(host.stemShown(), "Drag 503");
         EXPECT_EQ(host.buttonsShown(), "0&1&2&3&5");
         for (const Vec2 at : {Vec2(250, 501), Vec2(640, 360), Vec2(701, 301)}) EXPECT_FALSE(host.pageTakes(at));
         // The slots are all 0 while the answers ask for 1 and 2, so the check runs without a
         // layout and finds the topic wrong.
         EXPECT_EQ(confirm(host), "WrongCommon");
         shown[0]->removeFromParent();
     }},
    {"LayoutThatDoesNotParse", 503,
     [](DragHost& host) {
         // The text breaks off in the middle of a value. The file does exist, so no box appears;
         // the test looks for the file name in the log in its place.
         host.folder.write("csb/Topic503.csb", "{\"version\": 1, \"root\": {\"kind\": ");
         ValueMap t = topicFor(503, withCards(2, 2));
         answers({1, 2})(t);
         return t;
     },
     [](DragHost& host, DragImage* page) {
         EXPECT_EQ(page->topicNode, nullptr);
         EXPECT_TRUE(host.boxes().empty());
         EXPECT_EQ(host.stemShown(), "Drag 503");
         for (const Vec2 at : {Vec2(250, 501), Vec2(640, 360)}) EXPECT_FALSE(host.pageTakes(at));
         EXPECT_EQ(confirm(host), "WrongCommon");
     }},
    {"FamilyNodesOfTheWrongKind", 505,
     [](DragHost& host) {
         Layout layout = withCards(3, 2);
         // Puts a label where card 2 is expected and plain nodes for the button and the bar.
         // Because the names are taken, the two flags below add no proper ones.
         layout.extra = {text("OperImg2", "two").pos(300, 560), node("PlayBtn").pos(1150, 450),
                         node("LoadingBar").pos(1150, 380)};
         layout.playButton = true;
         layout.loadingBar = true;
         return plainTopic(host, 505, layout, {1, 3});
     },
     [](DragHost& host, DragImage* page) {
         ASSERT_EQ(page->operItems.size(), 2u);
         EXPECT_EQ(page->operItems[0]->getName(), "OperImg1");
         // The list closes up over the missing card, so index 1 holds card 3. Its value still
         // comes from its tag, which is what lets answers {1, 3} be met.
         EXPECT_EQ(page->operItems[1]->getName(), "OperImg3");
         EXPECT_EQ(page->playBtn, nullptr);
         EXPECT_EQ(page->loadingBar, nullptr);
         Node* label = seekWidgetByName(page->topicNode, "OperImg2");
         const Vec2 at = label->getPosition();
         EXPECT_FALSE(host.pageTakes(at));
         EXPECT_TRUE(bounces(host, 1, 1));  // a copy goes in, the card back
         EXPECT_TRUE(bounces(host, 3, 2));
         EXPECT_EQ(confirm(host), "RightCommon");
     }},
    {"MissingAndUnreadablePictures", 503,
     [](DragHost& host) {
         cbtest::writeCorruptImage(host.folder, "img/broken.png");
         ValueMap t = plainTopic(host, 503, withCards(3, 2), {1, 2});
         // Card 1 gets a good picture, card 2 one that is not there and card 3 one that cannot be
         // decoded. Both failures must end the same way.
         t["Images"].asValueMap()["OperImgs"] =
             Value(ValueVector{Value("img/card.png"), Value("img/none.png"), Value("img/broken.png")});
         return t;
     },
     [](DragHost& host, DragImage* page) {
         ASSERT_EQ(page->operItems.size(), 1u);
         EXPECT_EQ(page->operItems[0]->getName(), "OperImg1");
         for (int k : {2, 3}) {
             EXPECT_FALSE(host.card(k)->isVisible());
             EXPECT_FALSE(host.pageTakes(host.card(k)->getPosition()));
         }
         EXPECT_FALSE(bounces(host, 1, 1));
         EXPECT_EQ(page->slotValues[0], 1);
     }},
    {"AnswersAString", 502,
     [](DragHost& host) {
         ValueMap t = plainTopic(host, 502, withCards(2, 2, 2), {});
         // Text where a list belongs counts as no answers, so 502 judges each drop wrong at once
         // and the count stays at 0.
         t["Answers"] = Value("1,2");
         return t;
     },
     [](DragHost& host, DragImage*) {
         host.dragTo(host.card(1), host.target(1)->getPosition());
         EXPECT_EQ(host.animationNames(), "W");
         host.waitForFeedback();
         EXPECT_TRUE(bounces(host, 1, 1));
         EXPECT_EQ(SubManage::getInstance()->rightCount, 0);
     }},
    {"ANumberWhereAListShouldBe", 504,
     [](DragHost& host) {
         ValueMap t = plainTopic(host, 504, withCards(2, 2), {});
         // The outer list has the right form, but its entries are numbers and not lists of cards,
         // so the targets accept nothing.
         t["Answers"] = Value(ValueVector{Value(1), Value(2)});
         return t;
     },
     [](DragHost& host, DragImage*) {
         EXPECT_TRUE(bounces(host, 1, 1));
         EXPECT_TRUE(bounces(host, 2, 2));
     }},
    {"AutoLayoutOfTheWrongTypes", 509,
     [](DragHost& host) {
         ValueMap t = plainTopic(host, 509, withCards(2, 2), {1, 2});
         ValueMap spread;
         spread["Type"] = Value("row");
         spread["RowNum"] = Value("one");
         spread["ColNum"] = Value(-3);
         t["AutoLayout"] = Value(spread);
         return t;
     },
     [](DragHost& host, DragImage* page) {
         // The targets stay where the file has them; the cards' column is the
         // page's own.
         EXPECT_EQ(host.target(1)->getPosition(), Vec2(701, 301));
         // The spread is ignored, and the file's own places remain.
         EXPECT_EQ(host.target(2)->getPosition(), Vec2(702, 302));
         EXPECT_TRUE(bounces(host, 1, 1));
         // The card's return says nothing for a copying model; the filled slot is what shows that
         // the drop was accepted.
         EXPECT_EQ(page->slotValues[0], 1);
     }},
    {"NegativeAutoLayout", 510,
     [](DragHost& host) {
         ValueMap t = plainTopic(host, 510, withCards(2, 2), {1, 2});
         ValueMap spread;
         spread["Type"] = Value(1);
         spread["RowNum"] = Value(-1);
         spread["ColNum"] = Value(-5);
         t["AutoLayout"] = Value(spread);
         return t;
     },
     [](DragHost& host, DragImage*) {
         EXPECT_EQ(host.target(1)->getPosition(), Vec2(701, 301));
         // An unusable spread affects the places alone; dropping still works.
         EXPECT_FALSE(bounces(host, 1, 1));
     }},
    {"StepAString", 503,
     [](DragHost& host) {
         ValueMap t = plainTopic(host, 503, withCards(2, 2), {1, 2});
         t["Step"] = Value("three");
         return t;
     },
     [](DragHost& host, DragImage*) {
         // A step that is not a number works like Step 0, so no touch is taken, although the
         // layout and the answers are in order.
         EXPECT_TRUE(bounces(host, 1, 1));
         EXPECT_FALSE(host.pageTakes(host.card(2)->getPosition()));
     }},
    {"SlotsTaggedZeroAboveTwentyAndAtTheLimit", 503,
     [](DragHost& host) { return plainTopic(host, 503, targetsTagged({20000, 20021, INT_MAX}), {1, 1, 1}); },
     [](DragHost& host, DragImage* page) {
         // The tags give the numbers 0, 21 and INT_MAX - 20000. None of them is one of the twenty
         // slots, so card 1 is refused three times and nothing is written.
         for (int n : {1, 2, 3}) EXPECT_TRUE(bounces(host, 1, n)) << n;
         for (long long v : page->slotValues) EXPECT_EQ(v, 0);
     }},
    {"CopySlotsTaggedZeroAboveTwentyAndAtTheLimit", 509,
     [](DragHost& host) { return plainTopic(host, 509, targetsTagged({20000, 20021, INT_MAX}), {1, 1, 1}); },
     [](DragHost& host, DragImage* page) {
         for (int n : {1, 2, 3}) EXPECT_TRUE(bounces(host, 1, n)) << n;
         // The card would go back in either case with this model, so the missing copy is the
         // evidence that the drop was refused.
         EXPECT_EQ(page->getChildrenCount(), 1u);  // no copy
     }},
    {"TargetsTaggedZeroAndPastTheAnswersJudgedAtOnce", 502,
     [](DragHost& host) { return plainTopic(host, 502, targetsTagged({20000, INT_MAX}), {1, 2}); },
     [](DragHost& host, DragImage*) {
         for (int n : {1, 2}) {
             // Neither target has an answer belonging to its number, so even card 1, which the
             // first answer names, is wrong on both.
             host.dragTo(host.card(1), host.target(n)->getPosition());
             EXPECT_EQ(host.animationNames(), "W");
             host.waitForFeedback();
         }
         EXPECT_EQ(SubManage::getInstance()->rightCount, 0);
     }},
    {"TargetsTaggedZeroAndPastTheAnswersWithTheCommonFeedback", 507,
     [](DragHost& host) {
         Layout layout = targetsTagged({20000, INT_MAX});
         host.writeLayout(507, layout);
         // Leaves the result picture out, which sends 507 to the common feedback.
         ValueMap t = topicFor(507, layout, false);
         answers({1, 2})(t);
         return t;
     },
     [](DragHost& host, DragImage*) {
         for (int n : {1, 2}) {
             const Vec2 before = host.card(1)->getPosition();
             host.dragTo(host.card(1), host.target(n)->getPosition());
             EXPECT_EQ(host.card(1)->getPosition(), before);
             EXPECT_EQ(host.animationNames(), "WrongCommon");
             host.waitForFeedback();
         }
     }},
    {"AcceptingTargetTaggedZero", 504,
     [](DragHost& host) {
         ValueMap t = plainTopic(host, 504, targetsTagged({20000, 20001}), {});
         // There is one list, for target number 1. "PanelImg2" carries tag 20001 and so has that
         // number, while "PanelImg1" with tag 20000 has number 0 and refuses the same card.
         t["Answers"] = Value(lists({{1, 2}}));
         return t;
     },
     [](DragHost& host, DragImage*) {
         EXPECT_TRUE(bounces(host, 1, 1));
         EXPECT_FALSE(bounces(host, 1, 2));
     }},
    {"GroupsWithAThirdTarget", 501,
     [](DragHost& host) {
         ValueMap t = plainTopic(host, 501, targetsTagged({20001, 20002, 20003}), {});
         t["Answers"] = Value(lists({{1}, {2}}));
         return t;
     },
     [](DragHost& host, DragImage* page) {
         // There are two groups, so a third target has nowhere to keep a card and sends it back.
         EXPECT_TRUE(bounces(host, 1, 3));
         EXPECT_TRUE(page->groupTags[0].empty());
         EXPECT_TRUE(page->groupTags[1].empty());
         EXPECT_EQ(confirm(host), "WrongCommon");
     }},
    {"GroupsTaggedZeroAndAtTheLimit", 501,
     [](DragHost& host) {
         ValueMap t = plainTopic(host, 501, targetsTagged({20000, INT_MAX}), {});
         t["Answers"] = Value(lists({{1}, {2}}));
         return t;
     },
     [](DragHost& host, DragImage* page) {
         EXPECT_TRUE(bounces(host, 1, 1));
         EXPECT_TRUE(bounces(host, 2, 2));
         EXPECT_TRUE(page->groupTags[0].empty());
     }},
    {"TwentyFiveAnswersForTwoSlots", 503,
     [](DragHost& host) { return plainTopic(host, 503, withCards(2, 2), std::vector<long long>(25, 0)); },
     [](DragHost& host, DragImage* page) {
         // Both slots are marked; the answers past the twentieth have no slot.
         EXPECT_EQ(host.target(1)->getTag(), 20000);
         EXPECT_EQ(host.target(2)->getTag(), 20000);
         EXPECT_TRUE(bounces(host, 1, 1));
         // All slots hold 0, as the first twenty answers ask, yet the verdict is wrong because
         // five answers have no slot to be met by.
         EXPECT_EQ(confirm(host), "WrongCommon");
         for (long long v : page->slotValues) EXPECT_EQ(v, 0);
     }},
    {"AnswersShorterThanTheSlots", 503,
     [](DragHost& host) { return plainTopic(host, 503, withCards(2, 3), {1}); },
     [](DragHost& host, DragImage* page) {
         EXPECT_EQ(host.target(3)->getTag(), 20003);
         EXPECT_FALSE(bounces(host, 1, 1));
         EXPECT_FALSE(bounces(host, 2, 3));
         EXPECT_EQ(page->slotValues[2], 2);
         // The check goes as far as the answers go: slot 1 matches, and the extra card in slot 3
         // does not count against it.
         EXPECT_EQ(confirm(host), "RightCommon");
     }},
    {"AnswersLongerThanTheSlots", 511,
     [](DragHost& host) { return plainTopic(host, 511, withCards(2, 2), {1, 0, 2, 0, 0}); },
     [](DragHost& host, DragImage*) {
         EXPECT_EQ(host.target(2)->getTag(), 20000);
         EXPECT_FALSE(bounces(host, 1, 1));
         EXPECT_TRUE(bounces(host, 2, 2));
         // The third answer asks for card 2, but the layout has two targets, so that slot stays 0
         // and the topic cannot be solved.
         EXPECT_EQ(confirm(host), "WrongCommon");
     }},
};

TEST_P(DragPagesBadInput, NothingBreaksAndTheNextTopicStillPlays)
{
    const BadRow& row = GetParam();
    // Has to exist before the lesson opens, since the message about an unreadable layout is logged
    // while the page is built.
    cbtest::LogRecorder log;
    ValueMap bad = row.make(*this);
    // The lesson's next topic, well-formed, of a model no row damages.
    Layout good = withCards(2, 2);
    writeLayout(510, good);
    ValueMap fine = topicFor(510, good);
    answers({2, 1})(fine);
    // Both topics are in one lecture, so moving on goes through the lesson's own change of page
    // and starts from whatever the damaged topic left behind.
    openLesson({bad, fine});
    DragImage* shown = page();
    ASSERT_NE(shown, nullptr);
    if (std::string(row.name) == "LayoutThatDoesNotParse") {
        EXPECT_TRUE(log.contains("Topic503.csb"));
    }
    row.check(*this, shown);
    waitForFeedback();

    // A box still on the screen could take the press on the Right button.
    for (Node* box : boxes()) box->removeFromParent();
    press(FuncBtn::Right);
    ASSERT_NE(page(), nullptr);
    ASSERT_NE(page()->topicNode, nullptr);
    // Topic indexes start at 0, so 1 is the second topic.
    EXPECT_EQ(SubManage::getInstance()->topicIndex, 1);
    EXPECT_EQ(stemShown(), "Drag 510");
    // Answers {2, 1} want card 2 on target 1 and card 1 on target 2, so a right verdict needs both
    // drags taken and the slots empty at the start.
    dragTo(card(2), target(1)->getPosition());
    dragTo(card(1), target(2)->getPosition());
    EXPECT_EQ(confirm(*this), "RightCommon");
}

INSTANTIATE_TEST_SUITE_P(DragImage, DragPagesBadInput, ::testing::ValuesIn(kBadRows),
                         [](const ::testing::TestParamInfo<BadRow>& info) { return std::string(info.param.name); });

} // namespace
