// The line-matching page (models 301-303) over small layouts: lines drawn with
// real touches through the dispatcher, read back from the page's DrawNodes (from,
// to, colour), the pair keys, the Confirm judge and the frame's common feedback.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/SFAnimation.h"
#include "cocos2d.h"
#include "editor/LayoutBuilder.h"
#include "lesson/FuncBtnLayer.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"
#include "lesson/exercises/LineImage.h"
#include "DragPageHost.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cocos2d::layout;
using namespace dragtest;

namespace {

// SetUp() makes the test picture in this size too. Half of it, 30 and 20, is how far the edge test
// expects an item's middle to shift.
constexpr float kW = 60.f;
constexpr float kH = 40.f;

// The index gives the item's number: oper[0] is the tag of OperImg1. The length of a list decides
// how many items lineLayout() writes for that set.
struct Tags {
    std::vector<int> oper;
    std::vector<int> line;
};

// The pair keys use the tag less 10000, so 10001 counts as 1 and OperImg1 joined to LineImg2 is
// keyed "12".
const Tags kThreeEach = {{10001, 10002, 10003}, {10001, 10002, 10003}};

// The area (100, 100) 1000 x 500 and the pictures of both sets, hidden: OperImg
// at (300, 520), LineImg at (900, 160), where the rows (301) and columns (302)
// take the coordinate that the spreading leaves. With `apart` each item has a
// place of its own (for 303): OperImg i 150 lower than the one before, LineImg i
// 150 higher.
NodeBuilder lineLayout(int model, const Tags& tags = kThreeEach, bool apart = false)
{
    NodeBuilder root = node("Topic" + std::to_string(model)).size(1280, 720);
    root.child(panel("Layout1", 1000, 500).pos(100, 100));
    // With a step of 0 the items of a set lie on one another until the page spreads them. With
    // 150, OperImg gets y 520, 370, 220 and LineImg y 160, 310, 460.
    const float step = apart ? 150.f : 0.f;
    for (std::size_t i = 0; i < tags.oper.size(); ++i) {
        root.child(imageView("OperImg" + std::to_string(i + 1))
                       .tag(tags.oper[i])
                       .pos(300, 520 - step * static_cast<float>(i))
                       .size(kW, kH)
                       .visible(false));
    }
    for (std::size_t i = 0; i < tags.line.size(); ++i) {
        root.child(imageView("LineImg" + std::to_string(i + 1))
                       .tag(tags.line[i])
                       .pos(900, 160 + step * static_cast<float>(i))
                       .size(kW, kH)
                       .visible(false));
    }
    return root;
}

// A test writes the layout and the topic, shows the page and stores it in `page`, which the
// helpers read. Tests that open several pages remove the old one at the end of each round.
class LineImagePage : public DragPageTest {
protected:
    void SetUp() override
    {
        DragPageTest::SetUp();
        pic = picture("card", static_cast<int>(kW), static_cast<int>(kH));
    }

    // A topic of the model with `count` pictures in each set and the given pairs.
    ValueMap lineTopic(int model, int count, const ValueVector& pairs, int type = 0)
    {
        ValueVector pictures;
        for (int i = 0; i < count; ++i) pictures.push_back(Value(pic));
        // Answers is nested: the outer list has one entry, and that entry is the list of pairs.
        ValueMap topic = dict({{"LayoutModel", Value(model)},
                               {"LayoutType", Value(1)},
                               {"Answers", Value(ValueVector{Value(pairs)})},
                               {"Images", Value(dict({{"OperImgs", Value(pictures)}, {"LineImgs", Value(pictures)}}))},
                               {"Step", Value(1)}});
        // A type of 0 takes the layout type from the model: 301 gives 1, 302 gives 2, 303 gives 0.
        // With 0 no AutoLayout is written and the items keep the places of the layout file.
        const int layoutType = type ? type : (model == 301 ? 1 : model == 302 ? 2 : 0);
        if (layoutType) {
            topic["AutoLayout"] = Value(dict({{"Type", Value(layoutType)}, {"RowNum", Value(count)},
                                              {"ColNum", Value(count)}}));
        }
        return topic;
    }

    // The default pairs form a ring, 1 to 2, 2 to 3 and 3 to 1, which tests draw with i % 3 + 1.
    // The layout has three items in each set whatever `count` is. Callers check the result for
    // null before they use the helpers.
    LineImage* open(int model, int count = 3, const ValueVector& pairs = strings({"12", "23", "31"}))
    {
        writeLayout(model, lineLayout(model, kThreeEach, model == 303));
        useTopic(lineTopic(model, count, pairs));
        return showPageAs<LineImage>();
    }

    // Where to touch an item: the middle of its box.
    static Vec2 at(Node* item) { return centreOf(item); }
    // Here i counts from 1 through the page's joinable items, which can be fewer than those in the
    // layout; at() throws for a number outside the list.
    Vec2 oper(int i) const { return at(page->operItems.at(i - 1)); }
    Vec2 line(int i) const { return at(page->lineItems.at(i - 1)); }

    // The DrawNodes in the layout.
    std::vector<DrawNode*> drawNodes() const
    {
        // Looks at the direct children of topicNode, so a line taken off the layout no longer
        // counts.
        std::vector<DrawNode*> found;
        for (Node* child : page->topicNode->getChildren())
            if (auto* d = dynamic_cast<DrawNode*>(child)) found.push_back(d);
        return found;
    }
    // The segments of every DrawNode, in child order.
    std::vector<DrawNode::Segment> segments() const
    {
        std::vector<DrawNode::Segment> all;
        for (DrawNode* d : drawNodes())
            for (const auto& s : d->getSegments()) all.push_back(s);
        return all;
    }
    std::vector<std::string> keys() const
    {
        std::vector<std::string> found;
        for (const auto& [key, record] : page->lines) found.push_back(key);
        return found;
    }
    // The colour of the one segment of the pair's record.
    static Color4F colourOf(const LineRecord& record)
    {
        // With no segment or several the result is transparent black, which equals none of blue,
        // green and red, so the comparison in the test fails.
        const auto& s = record.line->getSegments();
        return s.size() == 1 ? s[0].color : Color4F(0, 0, 0, 0);
    }

    std::string pic;
    // Null until a test opens a page. The helpers above read it unchecked, so an ASSERT_NE has to
    // come first.
    LineImage* page = nullptr;
};

bool sameColour(const Color4F& a, const Color4F& b)
{
    // Exact equality, alpha included, suits lines that carry a Color4F constant; a colour reached
    // by arithmetic could miss by a rounding error.
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST_F(LineImagePage, ALineIsBlueWhileDrawnAndOnceDrawnBetweenTheTwoItems)
{
    page = open(302);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->operItems.size(), 3u);
    ASSERT_EQ(page->lineItems.size(), 3u);

    // Mid-drag: one blue segment from OperImg1's position to the finger.
    const Vec2 finger(600, 420);
    // dragHold() leaves the finger down, which keeps the line unfinished so that currentLine can
    // be examined.
    ASSERT_NE(dragHold(oper(1), finger).claimer, nullptr);
    ASSERT_NE(page->currentLine, nullptr);
    EXPECT_EQ(page->currentLine->getParent(), page->topicNode);
    ASSERT_EQ(page->currentLine->getSegments().size(), 1u);
    // The touch was in the middle of the item, but the line starts at getPosition(), the anchor
    // point. In model 302 that is the middle of the right edge.
    EXPECT_EQ(page->currentLine->getSegments()[0].from, page->operItems[0]->getPosition());
    EXPECT_EQ(page->currentLine->getSegments()[0].to, finger);
    EXPECT_TRUE(sameColour(page->currentLine->getSegments()[0].color, Color4F::BLUE));
    EXPECT_FLOAT_EQ(page->currentLine->getSegments()[0].width, 2.f);

    // Lifted on LineImg2: the pair "12", drawn from item to item.
    stage.touchUp(line(2));
    stage.step();
    EXPECT_EQ(page->currentLine, nullptr);
    ASSERT_EQ(keys(), std::vector<std::string>{"12"});
    const LineRecord& record = page->lines.at("12");
    EXPECT_EQ(record.start, page->operItems[0]->getPosition());
    // The end snaps to the item's anchor, although the finger was lifted in the middle of its box.
    EXPECT_EQ(record.end, page->lineItems[1]->getPosition());
    ASSERT_EQ(record.line->getSegments().size(), 1u);
    EXPECT_EQ(record.line->getSegments()[0].from, record.start);
    EXPECT_EQ(record.line->getSegments()[0].to, record.end);
    EXPECT_TRUE(sameColour(colourOf(record), Color4F::BLUE));
    // The page counts nothing and never finishes.
    EXPECT_EQ(SubManage::getInstance()->rightCount, 0);
}

TEST_F(LineImagePage, DrawnPairsAreKeyedOperFirstAndEachPairIsKeptOnce)
{
    struct Drag {
        bool fromOper;
        int from;
        int to;
    };
    // The DrawNodes are counted besides the keys because a repeated pair could leave the keys
    // right and still leave a second line on the board.
    const struct {
        const char* name;
        std::vector<Drag> drags;
        std::vector<std::string> keys;
        std::size_t drawNodes;  // left in the layout
    } cases[] = {
        {"oper to line", {{true, 1, 2}}, {"12"}, 1},
        {"line to oper gives the oper's value first", {{false, 3, 2}}, {"23"}, 1},
        {"both ways, both pairs", {{true, 1, 2}, {false, 3, 2}}, {"12", "23"}, 2},
        {"the same pair again goes at once", {{true, 1, 2}, {true, 1, 2}}, {"12"}, 1},
        {"the same pair the other way", {{true, 1, 2}, {false, 2, 1}}, {"12"}, 1},
        {"one oper to two lines", {{true, 1, 2}, {true, 1, 3}}, {"12", "13"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page = open(302);
        ASSERT_NE(page, nullptr);
        // For {false, 3, 2} the drag goes from LineImg3 to OperImg2 and the key is "23": the
        // oper's value comes first although it was touched last.
        for (const Drag& d : c.drags) {
            const Vec2 from = d.fromOper ? oper(d.from) : line(d.from);
            const Vec2 to = d.fromOper ? line(d.to) : oper(d.to);
            dragAlong(from, to);
        }
        EXPECT_EQ(keys(), c.keys);
        EXPECT_EQ(drawNodes().size(), c.drawNodes);
        EXPECT_EQ(page->currentLine, nullptr);
        for (const auto& [key, record] : page->lines) {
            EXPECT_EQ(record.line->getParent(), page->topicNode) << key;
            EXPECT_TRUE(sameColour(colourOf(record), Color4F::BLUE)) << key;
        }
        // The old page has to leave the scene before the next one opens, or its items could still
        // take the touches.
        page->removeFromParent();
    }
}

TEST_F(LineImagePage, LiftingOnTheSameSetOrOnNothingLeavesNoLine)
{
    page = open(302);
    ASSERT_NE(page, nullptr);
    const struct {
        const char* name;
        Vec2 from;
        Vec2 to;
    } cases[] = {
        {"oper on oper", oper(1), oper(2)},
        {"line on line", line(3), line(1)},
        {"oper on nothing", oper(3), Vec2(640, 700)},
        {"line on itself", line(2), line(2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The start lies on an item, so the touch is claimed in each case; the lifting point is
        // what leaves no line.
        ASSERT_NE(dragAlong(c.from, c.to).claimer, nullptr);
        EXPECT_TRUE(page->lines.empty());
        EXPECT_TRUE(drawNodes().empty());
        EXPECT_EQ(page->currentLine, nullptr);
    }
    // A touch on nothing is not claimed; its empty line waits for the next touch.
    EXPECT_EQ(stage.touchDown(Vec2(640, 700)).claimer, nullptr);
    stage.touchUp(Vec2(640, 700));
    // A DrawNode is added before an item is found under the finger, so a missed touch leaves one
    // without segments.
    ASSERT_EQ(drawNodes().size(), 1u);
    EXPECT_TRUE(drawNodes()[0]->getSegments().empty());
    dragAlong(oper(1), line(2));
    EXPECT_EQ(keys(), std::vector<std::string>{"12"});
    EXPECT_EQ(drawNodes().size(), 1u);
}

TEST_F(LineImagePage, ConfirmColoursTheExpectedPairsGreenAndTheOthersRed)
{
    struct Pair {
        int oper, line;
    };
    // The answer is right when the drawn keys and the expected ones are the same set. Two right
    // lines out of three turn green but the result is false, and so it is with all three and "11"
    // added.
    const struct {
        const char* name;
        std::vector<Pair> drawn;
        bool right;
        std::vector<std::string> green;
        std::vector<std::string> red;  // what stays in `lines`
    } cases[] = {
        {"nothing drawn", {}, false, {}, {}},
        {"a subset", {{2, 3}}, false, {"23"}, {}},
        {"a subset in another order", {{3, 1}, {1, 2}}, false, {"12", "31"}, {}},
        {"every pair", {{3, 1}, {1, 2}, {2, 3}}, true, {"12", "23", "31"}, {}},
        {"every pair and one more", {{1, 2}, {2, 3}, {3, 1}, {1, 1}}, false, {"12", "23", "31"}, {"11"}},
        {"only wrong pairs", {{1, 1}, {2, 2}}, false, {}, {"11", "22"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page = open(302);
        ASSERT_NE(page, nullptr);
        for (const Pair& p : c.drawn) dragAlong(oper(p.oper), line(p.line));
        // The nodes are noted before the check, since checkAnswer() takes matched pairs out of
        // `lines` while their DrawNodes stay in the layout. The std::map also gives `green` and
        // `red` their ascending order.
        std::map<std::string, DrawNode*> nodes;
        for (const auto& [key, record] : page->lines) nodes[key] = record.line;

        EXPECT_EQ(page->checkAnswer(), c.right);
        std::vector<std::string> green, red;
        for (const auto& [key, node] : nodes) {
            ASSERT_EQ(node->getSegments().size(), 1u) << key;
            if (sameColour(node->getSegments()[0].color, Color4F::GREEN)) green.push_back(key);
            if (sameColour(node->getSegments()[0].color, Color4F::RED)) red.push_back(key);
            // Recoloured lines stay on the board.
            EXPECT_EQ(node->getParent(), page->topicNode) << key;
        }
        EXPECT_EQ(green, c.green);
        EXPECT_EQ(red, c.red);
        EXPECT_EQ(keys(), c.red);
        // No feedback of its own, no count.
        EXPECT_TRUE(animationsIn(stage.runningScene()).empty());
        EXPECT_EQ(SubManage::getInstance()->rightCount, 0);
        page->removeFromParent();
    }
}

TEST_F(LineImagePage, AfterACheckAPairCanBeDrawnAgainAndTheNextCheckJudgesOnlyWhatIsLeft)
{
    page = open(302);
    ASSERT_NE(page, nullptr);
    for (int i = 1; i <= 3; ++i) dragAlong(oper(i), line(i % 3 + 1));
    ASSERT_TRUE(page->checkAnswer());
    EXPECT_TRUE(page->lines.empty());
    // Confirmed once and not redrawn: nothing is left, which is wrong.
    EXPECT_FALSE(page->checkAnswer());

    // The green pair "12" again: a new blue line beside the green one.
    dragAlong(oper(1), line(2));
    // The green "12" has left `lines`, so the new line does not count as a repeated pair and is
    // kept.
    ASSERT_EQ(keys(), std::vector<std::string>{"12"});
    EXPECT_TRUE(sameColour(colourOf(page->lines.at("12")), Color4F::BLUE));
    EXPECT_EQ(drawNodes().size(), 4u);
    // Only "12" is judged now: "23" and "31" are missing.
    EXPECT_FALSE(page->checkAnswer());
    EXPECT_TRUE(page->lines.empty());
    // The newest line is the last child, so back() is the redrawn "12". It turns green although
    // the answer as a whole is wrong.
    EXPECT_TRUE(sameColour(drawNodes().back()->getSegments()[0].color, Color4F::GREEN));
}

TEST_F(LineImagePage, AnswersAreReadAsTextAndNumbersAsTheirDigits)
{
    // The line drawn is "12" each time and the answer varies. 12 and 12.0 both read as "12"; 21
    // reads as "21", another key, because the order of the digits counts.
    const struct {
        const char* name;
        ValueVector answers;
        bool right;
    } cases[] = {
        {"texts", strings({"12"}), true},
        {"a number", ValueVector{Value(12)}, true},
        {"a whole real", ValueVector{Value(12.0)}, true},
        {"another number", ValueVector{Value(21)}, false},
        {"a list reads as nothing", ValueVector{Value(ints({1, 2}))}, false},
        {"a true reads as nothing", ValueVector{Value(true)}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page = open(302, 3, c.answers);
        ASSERT_NE(page, nullptr);
        dragAlong(oper(1), line(2));
        EXPECT_EQ(page->checkAnswer(), c.right);
        page->removeFromParent();
    }
}

TEST_F(LineImagePage, AHiddenItemEndsItsListAndTheLineTagsAreLogged)
{
    // open() is not used here because the topic's Images have to be changed before the page is
    // shown.
    writeLayout(302, lineLayout(302));
    ValueMap topic = lineTopic(302, 3, strings({"12", "23", "31"}));
    // OperImg2's picture cannot be read: it stays hidden, and OperImg3 after it is
    // never joinable.
    topic["Images"] = Value(dict({{"OperImgs", Value(strings({pic, "img/none.png", pic}))},
                                  {"LineImgs", Value(strings({pic, pic, pic}))}}));
    useTopic(topic);
    // The recorder has to exist before the page is shown, as the tags are logged while it is set
    // up.
    cbtest::LogRecorder log;
    page = showPageAs<LineImage>();
    ASSERT_NE(page, nullptr);
    // The list stops at the first hidden item, so OperImg2 costs OperImg3 its place as well: one
    // item, not two.
    EXPECT_EQ(page->operItems.size(), 1u);
    EXPECT_EQ(page->lineItems.size(), 3u);
    // Both sets use the same three tags, so a count of 1 and not 2 shows that just one set is
    // logged.
    for (int tag : {10001, 10002, 10003}) EXPECT_EQ(log.count("tag : " + std::to_string(tag)), 1u) << tag;

    Node* third = page->topicNode->getChildByName("OperImg3");
    // OperImg3 got its picture and can be seen; the touch goes unclaimed because the item is not
    // in operItems.
    ASSERT_TRUE(third->isVisible());
    EXPECT_EQ(dragAlong(at(third), line(1)).claimer, nullptr);
    EXPECT_TRUE(page->lines.empty());
}

TEST_F(LineImagePage, RowsJoinABottomEdgeToATopEdgeColumnsARightEdgeToALeftEdge)
{
    for (int model : {301, 302, 303}) {
        SCOPED_TRACE(model);
        page = open(model);
        ASSERT_NE(page, nullptr);
        dragAlong(oper(1), line(2));
        ASSERT_EQ(page->lines.count("12"), 1u);
        const auto& s = page->lines.at("12").line->getSegments().at(0);
        const Rect from = cbtest::worldBox(page->operItems[0]);
        const Rect to = cbtest::worldBox(page->lineItems[1]);
        switch (model) {
        case 301:
            // The rows spread across the area, both moved half a height inwards.
            EXPECT_EQ(s.from, Vec2(from.getMidX(), from.getMinY()));
            EXPECT_EQ(s.to, Vec2(to.getMidX(), to.getMaxY()));
            // The area starts at x 100 and is 1000 wide. Three items take a third each, so the
            // first middle lies at a sixth: 100 + 166.67 = 266.67.
            EXPECT_NEAR(from.getMidX(), 100.f + 1000.f / 6.f, 1e-3);
            // The upper middle goes from 520 to 500, which puts the bottom edge and the line's
            // start at y 480. The lower one goes from 160 to 180, with its top edge at 200.
            EXPECT_FLOAT_EQ(from.getMidY(), 520.f - kH / 2.f);
            EXPECT_FLOAT_EQ(to.getMidY(), 160.f + kH / 2.f);
            break;
        case 302:
            EXPECT_EQ(s.from, Vec2(from.getMaxX(), from.getMidY()));
            EXPECT_EQ(s.to, Vec2(to.getMinX(), to.getMidY()));
            // y grows upwards and the first item is the top one, so its middle lies at five sixths
            // of the height: 100 + 416.67 = 516.67.
            EXPECT_NEAR(from.getMidY(), 100.f + 500.f * 5.f / 6.f, 1e-3);
            // The left middle goes from 300 to 330 and the right one from 900 to 870, so the line
            // runs from x 360 to x 840.
            EXPECT_FLOAT_EQ(from.getMidX(), 300.f + kW / 2.f);
            EXPECT_FLOAT_EQ(to.getMidX(), 900.f - kW / 2.f);
            break;
        default:
            // Anchors and places as the layout has them.
            EXPECT_EQ(page->operItems[0]->getAnchorPoint(), Vec2(0.5f, 0.5f));
            EXPECT_EQ(s.from, Vec2(300, 520));
            // LineImg2 is one step of 150 above LineImg1 at 160, hence y 310.
            EXPECT_EQ(s.to, Vec2(900, 310));
            break;
        }
        page->removeFromParent();
    }
}

TEST_F(LineImagePage, PairsOfDigitsCanShareAKey)
{
    // Values 1 and 11 on the left, 12 and 2 on the right: 1-12 and 11-2 are both "112".
    writeLayout(302, lineLayout(302, {{10001, 10011}, {10012, 10002}}));
    useTopic(lineTopic(302, 2, strings({"112"})));
    page = showPageAs<LineImage>();
    ASSERT_NE(page, nullptr);
    dragAlong(oper(1), line(1));
    ASSERT_EQ(keys(), std::vector<std::string>{"112"});
    dragAlong(oper(2), line(2));
    EXPECT_EQ(keys(), std::vector<std::string>{"112"});
    // The second line joins other items, but its key is already taken, so it is dropped like a
    // repeated pair.
    EXPECT_EQ(drawNodes().size(), 1u);
    EXPECT_EQ(LineImage::pairKey(1, 12), LineImage::pairKey(11, 2));
    EXPECT_TRUE(page->checkAnswer());
}

TEST_F(LineImagePage, TheFramesConfirmShowsTheCommonRightFeedbackThatHoldsTheButtons)
{
    writeLayout(302, lineLayout(302));
    ValueMap topic = lineTopic(302, 3, strings({"12", "23", "31"}));
    topic["FuncBtns"] = Value("0&1&2&3&5");
    // The page runs inside the frame here, so Confirm goes through the frame's button and the
    // feedback is the frame's, not the page's.
    TopicLayer* layer = hostFrame(topic);
    ASSERT_NE(layer, nullptr);
    page = dynamic_cast<LineImage*>(layer->getPage());
    ASSERT_NE(page, nullptr);
    for (int i = 1; i <= 3; ++i) dragAlong(oper(i), line(i % 3 + 1));
    ASSERT_EQ(page->lines.size(), 3u);

    press(FuncBtn::Confirm);
    Scene* scene = stage.runningScene();
    ASSERT_EQ(animationsIn(scene), std::vector<std::string>{"RightCommon"});
    for (Node* child : scene->getChildren()) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) {
            EXPECT_EQ(sprite->getPosition(), Vec2(640, 360));
        }
    }
    EXPECT_EQ(soundsPlayed("SubjectRight.mp3"), 1);
    EXPECT_EQ(soundsPlayed("SubjectWrong.mp3"), 0);
    EXPECT_TRUE(page->lines.empty());

    // The animation's panel lies over the bars: Reset and Confirm do nothing.
    BaseLayer* before = layer->getPage();
    for (FuncBtn button : {FuncBtn::Reset, FuncBtn::Confirm}) {
        // stage.tap() is used in place of press() because its report names the node that claimed
        // the touch.
        const TouchDispatchReport report = stage.tap(centreOf(funcBar->getButton(button)));
        stage.step();
        EXPECT_EQ(report.claimerNodeName, "Panel1");
        EXPECT_EQ(layer->getPage(), before);
    }
    EXPECT_EQ(soundsPlayed("SubjectRight.mp3") + soundsPlayed("SubjectWrong.mp3"), 1);

    // Once it has ended the buttons act again: Confirm now judges the empty list.
    finishAnimations();
    EXPECT_TRUE(animationsIn(scene).empty());
    press(FuncBtn::Confirm);
    EXPECT_EQ(animationsIn(scene), std::vector<std::string>{"WrongCommon"});
    EXPECT_EQ(soundsPlayed("SubjectWrong.mp3"), 1);
}

} // namespace
