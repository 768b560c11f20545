// The fill-in page (models 701-714) over small layouts of its own: number and
// operator cards dragged with real touches onto blanks, the texts the blanks
// show, the verdict of each drop or of Confirm, the feedback and the count, and
// lesson data past the page's tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "cocos2d.h"
#include "editor/CSLoader.h"
#include "editor/LayoutBuilder.h"
#include "lesson/FuncBtnLayer.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"
#include "lesson/exercises/FillNumSymbol.h"
#include "DragPageHost.h"
#include "support/Images.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cocos2d::layout;
using namespace dragtest;

namespace {

// The area the page spreads over: (100, 200) 1000 x 300. The topic's own spread
// is one row of five cells: x 200, 400, 600, 800, 1000.
const Rect kArea(100, 200, 1000, 300);
const Vec2 kAniAt(640, 620);
const Vec2 kResultAt(1180, 620);
// A point on the board that no item covers.
const Vec2 kNowhere(60, 160);
const float kCardSize = 40.f, kSlotSize = 80.f;

// What a fixture layout "Topic<model>.csb" holds. Card k (from 1) carries
// 10000 + cards[k - 1] and lies at (150 + 90 (k - 1), 560) in the file; blank n
// carries slotTags[n - 1] and lies at (150 + 150 (n - 1), 330), with a centred
// "Content" label. Cards and blanks are hidden in the file, as in the shipped
// layouts; the topic's pictures show them.
struct Layout {
    std::vector<long long> cards;
    std::vector<int> slotTags;
    // Blanks (from 1) shown in the file, so that they stand without a picture.
    std::set<int> shownSlots;
    // A blank (from 1) without its "Content" label; 0 for none.
    int slotWithoutLabel = 0;
    // The text every label starts with.
    std::string labelText;
    bool aniImg = true;
};

Vec2 cardPlace(int k)
{
    return Vec2(150.f + 90.f * static_cast<float>(k - 1), 560.f);
}

Vec2 slotPlace(int n)
{
    return Vec2(150.f + 150.f * static_cast<float>(n - 1), 330.f);
}

NodeBuilder fillLayout(int model, const Layout& layout)
{
    NodeBuilder root = node("Topic" + std::to_string(model));
    root.child(panel("Layout1", kArea.size.width, kArea.size.height).pos(kArea.origin.x, kArea.origin.y));
    for (std::size_t i = 0; i < layout.cards.size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        const long long tag = 10000 + layout.cards[i];
        root.child(imageView("OperImg" + std::to_string(k))
                       .tag(static_cast<int>(tag))
                       .pos(cardPlace(k).x, cardPlace(k).y)
                       .size(10, 10)
                       .visible(false));
    }
    for (std::size_t i = 0; i < layout.slotTags.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        NodeBuilder slot = imageView("PanelImg" + std::to_string(n))
                               .tag(layout.slotTags[i])
                               .pos(slotPlace(n).x, slotPlace(n).y)
                               .size(kSlotSize, kSlotSize)
                               .visible(layout.shownSlots.count(n) > 0);
        if (n != layout.slotWithoutLabel) {
            slot.child(text("Content", layout.labelText).pos(kSlotSize / 2, kSlotSize / 2));
        }
        root.child(slot);
    }
    if (layout.aniImg) root.child(imageView("AniImg1").pos(kAniAt.x, kAniAt.y).size(10, 10).visible(false));
    root.child(imageView("ResultImg1").pos(kResultAt.x, kResultAt.y).size(60, 60).visible(false));
    return root;
}

ValueVector repeated(const std::string& path, std::size_t n)
{
    ValueVector list;
    for (std::size_t i = 0; i < n; ++i) list.push_back(Value(path));
    return list;
}

ValueVector intList(const std::vector<long long>& values)
{
    ValueVector list;
    for (long long v : values) list.push_back(Value(v));
    return list;
}

struct TopicOptions {
    std::vector<long long> answers;
    int step = 1;
    bool resultShown = false;   // a "ResultImgs" picture shows "ResultImg1"
    bool contents = true;       // "Contents" [K]
    bool resultNames = true;    // "Right" R and "Wrong" W
    int panelImgs = -1;         // entries of "PanelImgs"; -1: one per blank
};

class FillPage : public DragPageTest {
protected:
    void SetUp() override
    {
        DragPageTest::SetUp();
        // The base's animations and "K", the topic's content animation.
        ValueMap animations;
        for (const std::string name : {"R", "W", "C", "RightCommon", "WrongCommon", "K"}) {
            animations[name] = Value(
                dict({{"Frames", Value(2)}, {"Begin", Value(1)}, {"Delay", Value(0.05)}, {"Loop", Value(1)}}));
            for (int i : {1, 2})
                cbtest::writePNG(folder, "anim/" + name + "/" + name + std::to_string(i) + ".png", 8, 8);
        }
        folder.writePlist("anim/Animations.plist", animations);
        cardPicture = picture("card", static_cast<int>(kCardSize), static_cast<int>(kCardSize));
        slotPicture = picture("slot", static_cast<int>(kSlotSize), static_cast<int>(kSlotSize));
        otherPicture = picture("other", 30, 30);
    }

    ValueMap fillTopic(int model, const Layout& layout, const TopicOptions& options)
    {
        const std::size_t panels =
            options.panelImgs < 0 ? layout.slotTags.size() : static_cast<std::size_t>(options.panelImgs);
        ValueMap images = dict({{"OperImgs", Value(repeated(cardPicture, layout.cards.size()))},
                                {"PanelImgs", Value(repeated(slotPicture, panels))},
                                {"AniImgs", Value(repeated(otherPicture, 1))}});
        if (options.resultShown) images["ResultImgs"] = Value(repeated(otherPicture, 1));
        ValueMap animations = dict({{"Celebrate", Value("C")}});
        if (options.resultNames) {
            animations["Right"] = Value("R");
            animations["Wrong"] = Value("W");
        }
        if (options.contents) animations["Contents"] = Value(strings({"K"}));
        return dict({{"LayoutModel", Value(model)},
                     {"LayoutType", Value(1)},
                     {"Stem", Value("Fill " + std::to_string(model))},
                     {"FuncBtns", Value("0&1&2&3&5")},
                     {"Answers", Value(ValueVector{Value(intList(options.answers))})},
                     {"Images", Value(images)},
                     {"AutoLayout", Value(dict({{"Type", Value(1)}, {"RowNum", Value(1)}, {"ColNum", Value(5)}}))},
                     {"Animations", Value(animations)},
                     {"Step", Value(options.step)}});
    }

    // The page alone under the stand-in frame.
    FillNumSymbol* open(int model, const Layout& layout, const TopicOptions& options)
    {
        return openTopic(fillTopic(model, layout, options), layout);
    }
    FillNumSymbol* openTopic(const ValueMap& topic, const Layout& layout)
    {
        const int model = topic.at("LayoutModel").asInt();
        writeLayout(model, fillLayout(model, layout));
        useTopic(topic);
        page = showPageAs<FillNumSymbol>();
        return page;
    }
    // The page in a real frame with both bars, for Confirm.
    FillNumSymbol* host(int model, const Layout& layout, const TopicOptions& options)
    {
        writeLayout(model, fillLayout(model, layout));
        TopicLayer* shown = hostFrame(fillTopic(model, layout, options));
        page = shown ? dynamic_cast<FillNumSymbol*>(shown->getPage()) : nullptr;
        return page;
    }

    Node* item(const std::string& name) const { return seekWidgetByName(page->topicNode, name); }
    Node* card(int k) const { return item("OperImg" + std::to_string(k)); }
    Node* slot(int n) const { return item("PanelImg" + std::to_string(n)); }
    std::string label(int n) const
    {
        auto* text = dynamic_cast<ui::Text*>(seekWidgetByName(slot(n), "Content"));
        return text ? text->getString() : "<none>";
    }
    std::vector<std::string> labels() const
    {
        std::vector<std::string> found;
        for (std::size_t n = 1; slot(static_cast<int>(n)); ++n) found.push_back(label(static_cast<int>(n)));
        return found;
    }

    // Card k dragged with real touches from its centre to the middle of blank n
    // (0: to a point beside every blank). Whether the page took the touch; the
    // card must be back where it lay in either case.
    bool drop(int k, int n)
    {
        Node* c = card(k);
        EXPECT_NE(c, nullptr);
        if (!c) return false;
        const Vec2 before = c->getPosition();
        const Vec2 to = n > 0 ? centreOf(slot(n)) : kNowhere;
        const TouchDispatchReport began = dragAlong(centreOf(c), to);
        EXPECT_EQ(c->getPosition(), before) << "card " << k << " stays away from where it lay";
        return began.claimer != nullptr;
    }

    // The frame animations on the screen, by name, each with its parent and place.
    struct Shown {
        std::string name;
        Node* parent;
        Vec2 at;
    };
    std::vector<Shown> shownAnimations() const
    {
        std::vector<Shown> found;
        std::vector<Node*> queue{stage.runningScene()};
        for (std::size_t i = 0; i < queue.size(); ++i) {
            Node* n = queue[i];
            for (Node* child : n->getChildren()) queue.push_back(child);
            auto* sprite = dynamic_cast<Sprite*>(n);
            if (!sprite || dynamic_cast<ui::Widget*>(n) || !sprite->getTexture()) continue;
            // Frame i of animation A is ".../anim/A/Ai.png".
            const std::string& path = sprite->getTexture()->getPath();
            const std::size_t anim = path.find("/anim/");
            if (anim == std::string::npos) continue;
            const std::size_t from = anim + 6;
            found.push_back({path.substr(from, path.find('/', from) - from), n->getParent(), n->getPosition()});
        }
        return found;
    }
    // The names of the animations lying directly in the parent, in child order.
    std::vector<std::string> namesIn(Node* parent) const
    {
        std::vector<std::string> names;
        for (const Shown& s : shownAnimations())
            if (s.parent == parent) names.push_back(s.name);
        return names;
    }
    std::string animationsShown() const
    {
        std::multiset<std::string> names;
        for (const Shown& s : shownAnimations()) names.insert(s.name);
        std::string joined;
        for (const std::string& n : names) joined += (joined.empty() ? "" : ",") + n;
        return joined;
    }
    bool pageListens(const TouchDispatchReport& report) const
    {
        if (!report.claimer || !page) return false;
        const auto own = Director::getInstance()->getEventDispatcher()->getListenersForTarget(page);
        return std::find(own.begin(), own.end(), report.claimer) != own.end();
    }

    std::string cardPicture, slotPicture, otherPicture;
    FillNumSymbol* page = nullptr;
};

// The free models' blanks: number, operator, number, operator, number.
const std::vector<int> kSumSlots = {20001, 20002, 20001, 20002, 20001};

// ---- FillPage -------------------------------------------------------------------------

TEST_F(FillPage, TheTextTablesHoldEveryNumberAndOperatorAndTheShippedFontDrawsThem)
{
    ASSERT_EQ(FillNumSymbol::kNumberTexts.size(), 21u);
    for (int v = 0; v <= 20; ++v) {
        SCOPED_TRACE(v);
        EXPECT_STREQ(FillNumSymbol::kNumberTexts[static_cast<std::size_t>(v)], std::to_string(v).c_str());
        EXPECT_STREQ(FillNumSymbol::numberText(v), std::to_string(v).c_str());
    }
    const std::vector<std::string> operators = {"+", "-", "*", "\xC3\xB7", "="};
    ASSERT_EQ(FillNumSymbol::kOperatorTexts.size(), operators.size());
    for (std::size_t i = 0; i < operators.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(FillNumSymbol::kOperatorTexts[i], operators[i]);
        EXPECT_EQ(FillNumSymbol::operatorText(101 + static_cast<long long>(i)), operators[i]);
    }
    // The division sign is exactly the two bytes of U+00F7.
    EXPECT_EQ(std::strlen(FillNumSymbol::kOperatorTexts[3]), 2u);
    EXPECT_EQ(static_cast<unsigned char>(FillNumSymbol::kOperatorTexts[3][0]), 0xC3);
    EXPECT_EQ(static_cast<unsigned char>(FillNumSymbol::kOperatorTexts[3][1]), 0xB7);
    // Values past either table have no text.
    for (long long v : {-1LL, 21LL, 100LL, 106LL, static_cast<long long>(INT_MAX), static_cast<long long>(INT_MIN)}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(FillNumSymbol::numberText(v), nullptr);
        EXPECT_EQ(FillNumSymbol::operatorText(v), nullptr);
    }
    // The shipped font draws every text a blank can show.
    const std::string font = CLASSBRIDGE_SOURCE_DIR "/res/fonts/DejaVuSans.ttf";
    for (const std::string& op : operators) {
        SCOPED_TRACE(op);
        EXPECT_TRUE(Label::fontHasGlyphs(font, op));
    }
    EXPECT_TRUE(Label::fontHasGlyphs(font, "0123456789"));
}

TEST_F(FillPage, EachModelLaysOutItsFamiliesByItsOwnRule)
{
    // Three cards as a row of their own: x 100 + 1000/6 (2i + 1). The topic's
    // spread of the blanks: x 200, 400, 600.
    const std::vector<float> cardRow = {100.f + 1000.f / 6.f, 600.f, 100.f + 5000.f / 6.f};
    const std::vector<float> topicRow = {200.f, 400.f, 600.f};
    const std::vector<float> none;
    const struct {
        int model;
        std::vector<float> cardX, slotX;  // empty: as in the file
    } rows[] = {
        {701, cardRow, topicRow}, {713, cardRow, topicRow}, {708, cardRow, none}, {702, none, none},
        {707, none, none},        {709, none, none},        {714, none, none},
    };
    Layout layout;
    layout.cards = {1, 2, 101};
    layout.slotTags = {20001, 20002, 20001};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.model);
        ASSERT_NE(open(row.model, layout, {{1, 101, 2}}), nullptr);
        EXPECT_EQ(page->topicNode->getParent(), page);
        ASSERT_EQ(page->operItems.size(), 3u);
        ASSERT_EQ(page->panelItems.size(), 3u);
        EXPECT_EQ(page->slotValues, std::vector<int>(3, 0));
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_EQ(page->operItems[i], card(i + 1));
            EXPECT_EQ(page->panelItems[i], slot(i + 1));
            EXPECT_FLOAT_EQ(card(i + 1)->getPositionX(), row.cardX.empty() ? cardPlace(i + 1).x : row.cardX[i]);
            EXPECT_FLOAT_EQ(card(i + 1)->getPositionY(), cardPlace(i + 1).y);
            EXPECT_FLOAT_EQ(slot(i + 1)->getPositionX(), row.slotX.empty() ? slotPlace(i + 1).x : row.slotX[i]);
            EXPECT_FLOAT_EQ(slot(i + 1)->getPositionY(), slotPlace(i + 1).y);
            // No z-order is changed by building or dragging.
            EXPECT_EQ(card(i + 1)->getLocalZOrder(), 0);
        }
        page->removeFromParent();
    }
}

// One drag: card k onto blank n (0: beside every blank), and what follows.
struct Drop {
    int card;
    int slot;
    std::vector<std::string> labels;  // every blank's label after the drop
    int rightCount;
    std::string feedback;  // the animations on the screen right after it, sorted
};

struct DropCase {
    const char* name;
    std::vector<int> models;
    Layout layout;
    TopicOptions options;
    std::vector<Drop> drops;
    std::vector<int> slotValues;  // after the last drop
};

TEST_F(FillPage, EveryDropFollowsItsModelsRuleAndTheCardAlwaysGoesBack)
{
    Layout sum;
    sum.cards = {2, 3, 101, 102, 105, 100, 5};
    sum.slotTags = kSumSlots;
    Layout perDrop;
    perDrop.cards = {4, 7, 5};
    perDrop.slotTags = {20001, 20001};
    Layout specials;
    specials.cards = {2, 6, 3};
    specials.slotTags = {20001, 20002, 20001};
    specials.labelText = "?";
    Layout values;
    values.cards = {12, 20, 5};
    values.slotTags = {20001, 20001};
    const std::vector<int> freeModels = {701, 708, 713, 714};
    const std::vector<int> numberModels = {702, 703, 704, 705, 706};
    const std::vector<int> valueModels = {709, 710, 711, 712};
    const std::string e;

    const DropCase cases[] = {
        {"the free models: a blank takes only its kind, the last card wins, 100 fits nowhere", freeModels, sum,
         {{2, 101, 3, 105, 5}},
         {{1, 2, {e, e, e, e, e}, 0, ""},        // a number on an operator blank
          {3, 1, {e, e, e, e, e}, 0, ""},        // an operator on a number blank
          {6, 1, {e, e, e, e, e}, 0, ""},        // 100 on a number blank
          {6, 2, {e, e, e, e, e}, 0, ""},        // 100 on an operator blank
          {1, 1, {"2", e, e, e, e}, 0, ""},
          {4, 2, {"2", "-", e, e, e}, 0, ""},
          {2, 3, {"2", "-", "3", e, e}, 0, ""},
          {5, 4, {"2", "-", "3", "=", e}, 0, ""},
          {7, 5, {"2", "-", "3", "=", "5"}, 0, ""},
          {3, 2, {"2", "+", "3", "=", "5"}, 0, ""},
          {1, 0, {"2", "+", "3", "=", "5"}, 0, ""}},
         {2, 101, 3, 105, 5}},
        {"702-706: a right card writes its number and counts, also again; the last one ends the page",
         numberModels, perDrop, {{4, 7}, 3},
         {{3, 1, {e, e}, 0, "W"},
          {1, 0, {e, e}, 0, ""},
          {1, 1, {"4", e}, 1, "R"},
          {1, 1, {"4", e}, 2, "R"},
          {2, 2, {"4", "7"}, 3, "C,K,R"}},
         {0, 0}},
        {"702: without a shown result picture the animation still plays there", {702}, perDrop,
         {{4, 7}, 2, false},
         {{3, 2, {e, e}, 0, "W"}, {1, 1, {"4", e}, 1, "R"}, {2, 2, {"4", "7"}, 2, "C,K,R"}}, {0, 0}},
        {"702: without result names only the celebration and the step-end animation", {702}, perDrop,
         {{4, 7}, 1, true, true, false},
         {{3, 1, {e, e}, 0, ""}, {1, 1, {"4", e}, 1, "C,K"}}, {0, 0}},
        {"705 without content animations: no step-end animation", {705}, perDrop, {{4, 7}, 1, true, false},
         {{1, 1, {"4", e}, 1, "C,R"}}, {0, 0}},
        {"a blank past Answers[0] takes nothing and shows nothing", {702}, perDrop, {{4}, 1},
         {{2, 2, {e, e}, 0, ""}, {1, 1, {"4", e}, 1, "C,K,R"}}, {0, 0}},
        {"the same without feedback of its own", {709}, perDrop, {{4}, 1},
         {{2, 2, {e, e}, 0, ""}, {1, 1, {"4", e}, 1, "C"}}, {0, 0}},
        {"707: the right 2 writes 6, the right 6 writes +4, any other right card leaves the label", {707},
         specials, {{2, 6, 3}, 3},
         {{2, 1, {"?", "?", "?"}, 0, "W"},
          {1, 1, {"6", "?", "?"}, 1, "R"},
          {2, 2, {"6", "+4", "?"}, 2, "R"},
          {3, 3, {"6", "+4", "?"}, 3, "C,K,R"}},
         {0, 0, 0}},
        {"709-712: the value itself, and a wrong drop shows nothing at all", valueModels, values, {{12, 20}, 2},
         {{3, 1, {e, e}, 0, ""}, {2, 1, {e, e}, 0, ""}, {1, 1, {"12", e}, 1, ""}, {2, 2, {"12", "20"}, 2, "C"}},
         {0, 0}},
    };
    for (const DropCase& c : cases) {
        for (int model : c.models) {
            SCOPED_TRACE(std::string(c.name) + ", model " + std::to_string(model));
            ASSERT_NE(open(model, c.layout, c.options), nullptr);
            SubManage* lesson = SubManage::getInstance();
            for (std::size_t d = 0; d < c.drops.size(); ++d) {
                const Drop& drop = c.drops[d];
                SCOPED_TRACE("drop " + std::to_string(d + 1));
                EXPECT_TRUE(this->drop(drop.card, drop.slot));
                EXPECT_EQ(labels(), drop.labels);
                EXPECT_EQ(lesson->rightCount, drop.rightCount);
                EXPECT_EQ(animationsShown(), drop.feedback);
                for (const Shown& s : shownAnimations()) {
                    if (s.name == "K") {
                        // The step-end animation takes the place of "AniImg1".
                        EXPECT_EQ(s.parent, page->topicNode);
                        EXPECT_EQ(s.at, kAniAt);
                        EXPECT_FALSE(item("AniImg1")->isVisible());
                    }
                    if (s.name == "R" || s.name == "W") {
                        EXPECT_EQ(s.at, kResultAt);
                    }
                }
                if (drop.feedback.find('K') == std::string::npos) {
                    EXPECT_TRUE(item("AniImg1")->isVisible());
                }
                finishAnimations();
            }
            EXPECT_EQ(page->slotValues, c.slotValues);
            // The step-end animation is removed when done.
            EXPECT_EQ(animationsShown(), "");
            page->removeFromParent();
        }
    }
}

TEST_F(FillPage, TouchesAreRefusedWhileAResultPlaysOnceFinishedAndBesideEveryCard)
{
    Layout layout;
    layout.cards = {4, 5};
    layout.slotTags = {20001};

    // A wrong drop's result animation is running: the next drag takes nothing.
    ASSERT_NE(open(702, layout, {{4}, 1}), nullptr);
    EXPECT_TRUE(drop(2, 1));
    ASSERT_TRUE(SubManage::getInstance()->resultBusy);
    const Vec2 start = card(1)->getPosition();
    EXPECT_FALSE(pageListens(dragHold(centreOf(card(1)), centreOf(slot(1)))));
    EXPECT_EQ(card(1)->getPosition(), start);
    stage.touchUp(centreOf(slot(1)));
    EXPECT_EQ(label(1), "");
    finishAnimations();

    // A touch beside every card is not claimed.
    EXPECT_FALSE(pageListens(stage.touchDown(kNowhere)));
    stage.touchUp(kNowhere);

    // The right card finishes the page; from then on nothing is taken.
    EXPECT_TRUE(drop(1, 1));
    EXPECT_EQ(SubManage::getInstance()->rightCount, 1);
    finishAnimations();
    EXPECT_FALSE(pageListens(dragAlong(centreOf(card(2)), centreOf(slot(1)))));
    EXPECT_EQ(SubManage::getInstance()->rightCount, 1);
    page->removeFromParent();

    // Step 0 and a topic without "Step" are finished from the start.
    for (bool absent : {false, true}) {
        SCOPED_TRACE(absent ? "no Step" : "Step 0");
        ValueMap topic = fillTopic(702, layout, {{4}, 0});
        if (absent) topic.erase("Step");
        ASSERT_NE(openTopic(topic, layout), nullptr);
        EXPECT_FALSE(pageListens(dragAlong(centreOf(card(1)), centreOf(slot(1)))));
        EXPECT_EQ(label(1), "");
        EXPECT_EQ(SubManage::getInstance()->rightCount, 0);
        page->removeFromParent();
    }
}

// Confirm through the function bar of a real frame.
TEST_F(FillPage, ConfirmJudgesEveryBlankAndARightCheckCountsEveryTime)
{
    Layout layout;
    layout.cards = {2, 3, 5, 101, 102, 105};
    layout.slotTags = kSumSlots;
    ASSERT_NE(host(701, layout, {{2, 101, 3, 105, 5}}), nullptr);
    SubManage* lesson = SubManage::getInstance();
    Node* scene = stage.runningScene();

    // "2 - 3 = 5": wrong, with the common feedback in the lesson screen.
    for (auto [k, n] : std::vector<std::pair<int, int>>{{1, 1}, {5, 2}, {2, 3}, {6, 4}, {3, 5}}) drop(k, n);
    EXPECT_EQ(labels(), (std::vector<std::string>{"2", "-", "3", "=", "5"}));
    press(FuncBtn::Confirm);
    EXPECT_EQ(namesIn(scene), std::vector<std::string>{"WrongCommon"});
    EXPECT_EQ(lesson->rightCount, 0);
    finishAnimations();

    // "+" on blank 2: right. The content animation stays on "AniImg1".
    drop(4, 2);
    press(FuncBtn::Confirm);
    EXPECT_EQ(namesIn(scene), std::vector<std::string>{"RightCommon"});
    EXPECT_EQ(namesIn(page->topicNode), std::vector<std::string>{"K"});
    EXPECT_FALSE(item("AniImg1")->isVisible());
    EXPECT_EQ(lesson->rightCount, 1);
    finishAnimations();
    EXPECT_EQ(namesIn(page->topicNode), std::vector<std::string>{"K"}) << "the last frame stays";
    // Finished: drags are refused; Confirm counts again, with no second content
    // animation (its place is hidden now).
    EXPECT_FALSE(pageListens(dragAlong(centreOf(card(1)), centreOf(slot(3)))));
    EXPECT_EQ(labels(), (std::vector<std::string>{"2", "+", "3", "=", "5"}));
    press(FuncBtn::Confirm);
    EXPECT_EQ(lesson->rightCount, 2);
    EXPECT_EQ(namesIn(scene), std::vector<std::string>{"RightCommon"});
    EXPECT_EQ(namesIn(page->topicNode), std::vector<std::string>{"K"});
    finishAnimations();

    // Reset builds the page anew: empty labels, count 0.
    press(FuncBtn::Reset);
    page = dynamic_cast<FillNumSymbol*>(dynamic_cast<TopicLayer*>(frame)->getPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(labels(), std::vector<std::string>(5, ""));
    EXPECT_EQ(lesson->rightCount, 0);
}

TEST_F(FillPage, ConfirmOnEmptyBlanksAShortAnswerListAndAShownResultPicture)
{
    Layout layout;
    layout.cards = {2, 101};
    layout.slotTags = {20001, 20002, 20001};
    const struct {
        const char* name;
        TopicOptions options;
        std::vector<std::pair<int, int>> drops;
        std::string common;  // in the lesson screen
        std::string result;  // on "ResultImg1"
        int rightCount;
    } cases[] = {
        {"all blanks empty, every answer 0: right", {{0, 0, 0}}, {}, "RightCommon", "", 1},
        {"all blanks empty, an answer not 0: wrong", {{0, 101, 0}}, {}, "WrongCommon", "", 0},
        {"an answer list shorter than the blanks: wrong", {{2, 101}}, {{1, 1}, {2, 2}}, "WrongCommon", "", 0},
        {"a longer one is judged on the blanks", {{2, 101, 0, 7}}, {{1, 1}, {2, 2}}, "RightCommon", "", 1},
        {"a shown result picture takes the verdict", {{2, 101, 0}, 1, true}, {{1, 1}, {2, 2}}, "", "R", 1},
        {"a shown result picture, wrong", {{2, 102, 0}, 1, true}, {{1, 1}, {2, 2}}, "", "W", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(host(701, layout, c.options), nullptr);
        for (auto [k, n] : c.drops) drop(k, n);
        press(FuncBtn::Confirm);
        const auto common = namesIn(stage.runningScene());
        EXPECT_EQ(common.empty() ? std::string() : common.front(), c.common);
        std::string result;
        for (const Shown& s : shownAnimations())
            if (s.at == kResultAt) result = s.name;
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(SubManage::getInstance()->rightCount, c.rightCount);
        finishAnimations();
    }
}

TEST_F(FillPage, ConfirmJudgesOnlyTheFreeModels)
{
    Layout layout;
    layout.cards = {4};
    layout.slotTags = {20001};
    for (int model : {702, 703, 704, 705, 706, 707, 709, 710, 711, 712}) {
        SCOPED_TRACE(model);
        ASSERT_NE(host(model, layout, {{4}, 1, true}), nullptr);
        press(FuncBtn::Confirm);
        EXPECT_EQ(animationsShown(), "");
        EXPECT_EQ(SubManage::getInstance()->rightCount, 0);
        EXPECT_TRUE(item("AniImg1")->isVisible());
    }
    for (int model : {701, 708, 713, 714}) {
        SCOPED_TRACE(model);
        ASSERT_NE(host(model, layout, {{0}}), nullptr);
        press(FuncBtn::Confirm);
        EXPECT_EQ(namesIn(stage.runningScene()), std::vector<std::string>{"RightCommon"});
        EXPECT_EQ(SubManage::getInstance()->rightCount, 1);
        finishAnimations();
    }
}

// Lesson data past the page's tables: nothing is read or written outside them,
// and the page stays usable.
TEST_F(FillPage, LessonDataPastThePagesTablesIsRefusedOrJudgedWrong)
{
    const long long intMaxCard = static_cast<long long>(INT_MAX) - 10000;
    // Cards whose values have no text: 21, 100, 106, -1 and the largest tag.
    Layout odd;
    odd.cards = {21, 100, 106, -1, intMaxCard, 4};
    odd.slotTags = {20001, 20002};
    for (int model : {701, 702}) {
        SCOPED_TRACE(model);
        ASSERT_NE(open(model, odd, {{4, 101}, 2}), nullptr);
        for (int k = 1; k <= 5; ++k) {
            SCOPED_TRACE(k);
            for (int n : {1, 2}) EXPECT_TRUE(drop(k, n));
            EXPECT_EQ(labels(), (std::vector<std::string>{"", ""}));
            EXPECT_EQ(animationsShown(), "");
        }
        EXPECT_EQ(page->slotValues, (std::vector<int>{0, 0}));
        EXPECT_EQ(SubManage::getInstance()->rightCount, 0);
        // A card with a text still works after them.
        EXPECT_TRUE(drop(6, 1));
        EXPECT_EQ(label(1), "4");
        finishAnimations();
        page->removeFromParent();
    }

    // "PanelImgs" of 2 with 5 blanks shown: blanks 3 to 5 take no card, and an
    // Answers[0] of 3 against the 2 recorded values is judged on those 2.
    Layout wide;
    wide.cards = {2};
    wide.slotTags = {20001, 20001, 20001, 20001, 20001};
    wide.shownSlots = {1, 2, 3, 4, 5};
    ASSERT_NE(open(701, wide, {{2, 0, 9}, 1, false, true, true, 2}), nullptr);
    ASSERT_EQ(page->panelItems.size(), 5u);
    ASSERT_EQ(page->slotValues.size(), 2u);
    for (int n = 3; n <= 5; ++n) drop(1, n);
    EXPECT_EQ(labels(), std::vector<std::string>(5, ""));
    drop(1, 1);
    EXPECT_EQ(page->slotValues, (std::vector<int>{2, 0}));
    page->checkAnswer();
    EXPECT_EQ(SubManage::getInstance()->rightCount, 1);
    finishAnimations();
    page->removeFromParent();

    // A blank without its label: the value is recorded or counted, the text skipped.
    Layout unlabelled;
    unlabelled.cards = {2};
    unlabelled.slotTags = {20001, 20001};
    unlabelled.slotWithoutLabel = 1;
    for (int model : {701, 702, 707, 709}) {
        SCOPED_TRACE(model);
        ASSERT_NE(open(model, unlabelled, {{2, 2}, 2}), nullptr);
        drop(1, 1);
        EXPECT_EQ(label(1), "<none>");
        if (model == 701) {
            EXPECT_EQ(page->slotValues, (std::vector<int>{2, 0}));
        } else {
            EXPECT_EQ(SubManage::getInstance()->rightCount, 1);
        }
        finishAnimations();
        page->removeFromParent();
    }

    // Answers entries of other kinds go through the engine's conversion: numeric
    // text as its number, a dictionary as 0, the int limit as itself.
    Layout two;
    two.cards = {2, 3};
    two.slotTags = {20001, 20001, 20001};
    ValueMap topic = fillTopic(701, two, {{}});
    topic["Answers"] = Value(ValueVector{Value(ValueVector{Value("2"), Value(ValueMap{}), Value(INT_MAX)})});
    ASSERT_NE(openTopic(topic, two), nullptr);
    drop(1, 1);
    page->checkAnswer();
    EXPECT_EQ(SubManage::getInstance()->rightCount, 0) << "the int limit matches no empty blank";
    finishAnimations();
    page->removeFromParent();
    topic["Answers"] = Value(ValueVector{Value(ValueVector{Value("2"), Value(ValueMap{}), Value("x")})});
    ASSERT_NE(openTopic(topic, two), nullptr);
    drop(1, 1);
    page->checkAnswer();
    EXPECT_EQ(SubManage::getInstance()->rightCount, 1);
    finishAnimations();
    page->removeFromParent();

    // "Answers" of another type: an empty list, every blank judged wrong at once.
    topic = fillTopic(702, two, {{}});
    topic["Answers"] = Value("4");
    ASSERT_NE(openTopic(topic, two), nullptr);
    drop(1, 1);
    EXPECT_EQ(animationsShown(), "");
    EXPECT_EQ(SubManage::getInstance()->rightCount, 0);
    page->removeFromParent();
}

TEST_F(FillPage, AMissingOrBrokenLayoutLeavesAnEmptyPageThatTheFrameStillLeaves)
{
    Layout layout;
    layout.cards = {2};
    layout.slotTags = {20001};
    for (bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "not a layout" : "missing");
        cbtest::LogRecorder log;
        ASSERT_NE(host(701, layout, {{2}}), nullptr);
        if (broken) {
            folder.write("Topic701.csb", "{ not json");
        } else {
            folder.remove("Topic701.csb");
        }
        CSLoader::purgeCache();
        press(FuncBtn::Reset);
        page = dynamic_cast<FillNumSymbol*>(dynamic_cast<TopicLayer*>(frame)->getPage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->topicNode, nullptr);
        EXPECT_TRUE(page->operItems.empty());
        EXPECT_EQ(messageBoxes().size(), broken ? 0u : 1u);
        if (!broken) {
            EXPECT_EQ(messageBoxes().front(), "File missing:Topic701.csb");
        } else {
            EXPECT_TRUE(log.contains("cannot load layout \"Topic701.csb\""));
        }
        EXPECT_FALSE(pageListens(stage.touchDown(Vec2(150, 560))));
        stage.touchUp(Vec2(150, 560));
        // Confirm judges the empty record, and Down still opens the answer page.
        dynamic_cast<TopicLayer*>(frame)->runConfirmCheck(701, page);
        EXPECT_EQ(SubManage::getInstance()->rightCount, 0);
        finishAnimations();
        dynamic_cast<TopicLayer*>(frame)->showDownPage();
        EXPECT_NE(dynamic_cast<TopicLayer*>(frame)->getPage(), nullptr);
        frame->removeFromParent();
        std::vector<Node*> boxes;
        for (Node* child : stage.runningScene()->getChildren())
            if (child->getName() == "TipsRoot") boxes.push_back(child);
        for (Node* box : boxes) box->removeFromParent();
    }
}

} // namespace
