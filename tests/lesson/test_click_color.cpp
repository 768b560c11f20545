// The colouring page (models 401-403) over small layouts of its own: the region
// tags written from the answers, the swatches' row or column, picks and region
// clicks through the real dispatcher, the coloured pictures, the feedback paths
// and lesson data past its limits.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "cocos2d.h"
#include "editor/LayoutBuilder.h"
#include "lesson/FuncBtnLayer.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"
#include "lesson/exercises/ClickColor.h"
#include "lesson/exercises/DownPage.h"
#include "DragPageHost.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cocos2d::layout;
using namespace dragtest;

namespace {

// "Layout1" at (100, 50), 600 x 400. Swatch k lies at (800 + k, 600 + k) in the
// file, region n at (300 + n, 200 + n), answer picture n at (50, 50).
const Vec2 kResult(1100, 600);

// The counts may differ from what the topic lists, which is how tests leave a region without its
// picture or a cell without its node. Tests fill this by position, as in Layout{3, 2, 1, true, {},
// {}}, so the order of the fields matters.
struct Layout {
    int swatches = 3;
    int regions = 4;
    int answers = 4;  // "AnswerImg" nodes
    bool result = true;
    std::vector<int> swatchTags;  // in place of 10000 + k
    std::vector<int> regionTags;  // in place of 20900 + n
};

// Both coordinates differ from swatch to swatch, so a test can tell that the page kept the one it
// does not arrange.
Vec2 swatchInFile(int k) { return Vec2(800.f + k, 600.f + k); }

// The items start hidden, so one that a test finds visible was shown by the page.
NodeBuilder colourLayout(int model, const Layout& layout)
{
    NodeBuilder root = node("Topic" + std::to_string(model));
    root.child(panel("Layout1", 600, 400).pos(100, 50));
    for (int n = 1; n <= layout.regions; ++n) {
        // A tag list may be shorter than the number of regions: with two tags given, regions 3 and
        // 4 still get 20903 and 20904.
        const int tag = n <= static_cast<int>(layout.regionTags.size()) ? layout.regionTags[n - 1] : 20900 + n;
        root.child(imageView("PanelImg" + std::to_string(n)).tag(tag).pos(300.f + n, 200.f + n).visible(false));
    }
    for (int n = 1; n <= layout.answers; ++n)
        root.child(imageView("AnswerImg" + std::to_string(n)).pos(50, 50).visible(false));
    for (int k = 1; k <= layout.swatches; ++k) {
        const int tag = k <= static_cast<int>(layout.swatchTags.size()) ? layout.swatchTags[k - 1] : 10000 + k;
        const Vec2 at = swatchInFile(k);
        root.child(imageView("OperImg" + std::to_string(k)).tag(tag).pos(at.x, at.y).visible(false));
    }
    if (layout.result) root.child(imageView("ResultImg1").pos(kResult.x, kResult.y).size(60, 60).visible(false));
    return root;
}

class ClickColorPage : public DragPageTest {
protected:
    // A topic of the model: `swatches` swatch pictures listed, `regions` regions
    // and coloured pictures, the regions in a 2 x 2 grid, Step 4.
    ValueMap colourTopic(int model, const ValueVector& answers, int swatches = 3, int regions = 4, bool result = true)
    {
        ValueVector swatchList, regionList, answerList;
        for (int k = 1; k <= swatches; ++k) swatchList.push_back(Value(picture("swatch" + std::to_string(k), 30, 30)));
        for (int n = 1; n <= regions; ++n) {
            regionList.push_back(Value(picture("region" + std::to_string(n), 80, 60)));
            answerList.push_back(Value(picture("coloured" + std::to_string(n), 80, 60)));
        }
        ValueMap images = dict({{"OperImgs", Value(swatchList)}, {"PanelImgs", Value(regionList)},
                                {"AnswerImgs", Value(answerList)}});
        if (result) images["ResultImgs"] = Value(strings({picture("answer", 60, 60)}));
        // "Answers" is a list of lists, and the colours are its first entry, one per region. A
        // "Step" of 4 matches the default four regions, so the topic is done once each of them is
        // coloured.
        return dict({{"LayoutModel", Value(model)},
                     {"LayoutType", Value(1)},
                     {"Answers", Value(ValueVector{Value(answers)})},
                     {"Images", Value(images)},
                     {"AutoLayout", Value(dict({{"Type", Value(3)}, {"RowNum", Value(2)}, {"ColNum", Value(2)}}))},
                     {"Animations", feedbackNames()},
                     {"Step", Value(4)}});
    }

    // The layout file and the current topic must be in place before the page is built from them.
    // The model is read from the topic, so the file name and the topic cannot disagree. Returns
    // null, with a test failure recorded, when the page is not a ClickColor.
    ClickColor* open(const ValueMap& topic, const Layout& layout = Layout())
    {
        const int model = topic.at("LayoutModel").asInt();
        writeLayout(model, colourLayout(model, layout));
        useTopic(topic);
        page = showPageAs<ClickColor>();
        return page;
    }

    // Searches under the current `page`, so a test that gets a new page must update `page` before
    // using swatch, region or coloured.
    Node* item(const std::string& family, int n) const
    {
        return page ? seekWidgetByName(page->topicNode, family + std::to_string(n)) : nullptr;
    }
    Node* swatch(int k) const { return item("OperImg", k); }
    Node* region(int n) const { return item("PanelImg", n); }
    Node* coloured(int n) const { return item("AnswerImg", n); }
    // Counts the celebrations found in the scene at this moment, so it has to be read before
    // finishAnimations plays them out.
    int celebrations() const
    {
        int n = 0;
        for (const std::string& name : animationsIn(stage.runningScene())) n += name == "C" ? 1 : 0;
        return n;
    }
    // A tap on the region, then its feedback played out.
    void colour(int n)
    {
        stage.tapNode(region(n));
        finishAnimations();
    }

    ClickColor* page = nullptr;
};

// A region's tag becomes 20000 plus its answer: 2 gives 20002, the text "3" gives 20003 and a
// dictionary reads as 0, giving 20000. INT_MAX + 20000 does not fit an int, so region 3 keeps its
// layout tag 20903, while INT_MIN + 20000 fits and is taken. Regions past the end of the list keep
// their layout tags too.
TEST_F(ClickColorPage, RegionsTakeTheirColourFromTheAnswersAndKeepTheirLayoutTagPastThem)
{
    struct Row {
        const char* why;
        ValueVector answers;
        std::vector<int> tags;  // of regions 1-4
    };
    const Row rows[] = {
        {"one colour each", ints({1, 2, 3, 1}), {20001, 20002, 20003, 20001}},
        {"a short list", ints({2, 3}), {20002, 20003, 20903, 20904}},
        {"no list", ValueVector{}, {20901, 20902, 20903, 20904}},
        {"text, a dictionary, the int limits",
         ValueVector{Value("3"), Value(ValueMap{}), Value(INT_MAX), Value(INT_MIN)},
         {20003, 20000, 20903, INT_MIN + 20000}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Drops the page of the previous row; `page` dangles until open sets it again.
        frame->removeAllChildren();
        ASSERT_NE(open(colourTopic(401, row.answers)), nullptr);
        for (int n = 1; n <= 4; ++n) EXPECT_EQ(region(n)->getTag(), row.tags[n - 1]) << n;
    }
}

// The number of cells comes from the pictures listed, not from the nodes present: with 4 listed
// and 2 nodes, the two swatches take the first two of four cells.
TEST_F(ClickColorPage, SwatchesStandInAColumnOrARowOfAsManyCellsAsTheTopicListsAndRegionsByTheTopic)
{
    struct Row {
        int model;
        int listed;    // "OperImgs" entries
        int nodes;     // swatch nodes in the layout
        bool column;
    };
    const Row rows[] = {{401, 3, 3, true}, {402, 4, 2, true}, {403, 3, 3, false}, {403, 4, 2, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.model << " listing " << row.listed);
        frame->removeAllChildren();
        Layout layout;
        layout.swatches = row.nodes;
        ASSERT_NE(open(colourTopic(row.model, ints({1, 2, 3, 1}), row.listed), layout), nullptr);
        const float n = static_cast<float>(row.listed);
        for (int k = 1; k <= row.nodes; ++k) {
            const float i = static_cast<float>(k - 1);
            if (row.column) {
                EXPECT_FLOAT_EQ(swatch(k)->getPositionX(), swatchInFile(k).x) << k;
                // Cell centres from the top down: with 4 cells, 400 / 8 = 50, so the first swatch
                // is at 50 + 50 * 7 = 400 and the second at 50 + 50 * 5 = 300.
                EXPECT_FLOAT_EQ(swatch(k)->getPositionY(), 50.f + 400.f / (2 * n) * (2 * n - 1 - 2 * i)) << k;
            } else {
                // Cell centres from the left: with 4 cells, 600 / 8 = 75, so the first swatch is
                // at 100 + 75 = 175 and the second at 100 + 75 * 3 = 325.
                EXPECT_FLOAT_EQ(swatch(k)->getPositionX(), 100.f + 600.f / (2 * n) * (2 * i + 1)) << k;
                EXPECT_FLOAT_EQ(swatch(k)->getPositionY(), swatchInFile(k).y) << k;
            }
        }
        // The regions: a 2 x 2 grid of the area.
        const Vec2 grid[] = {{250, 350}, {550, 350}, {250, 150}, {550, 150}};
        // Each cell is 300 x 200, so the first centre is (100 + 150, 50 + 300) = (250, 350); the
        // cells fill row by row from the top.
        for (int r = 1; r <= 4; ++r) EXPECT_EQ(region(r)->getPosition(), grid[r - 1]) << r;
    }
}

// Colour 1 belongs to regions 1 and 4, so the test has to return to swatch 1 at the end. The order
// of the clicks matters, as the sound counts add up over the whole test.
TEST_F(ClickColorPage, ThePickedColourOnItsRegionShowsTheColouredPictureThereAndCountsOnce)
{
    ASSERT_NE(open(colourTopic(401, ints({1, 2, 3, 1}))), nullptr);
    SubManage* lesson = SubManage::getInstance();

    // Before any pick the colour is 0: wrong.
    colour(1);
    EXPECT_EQ(lesson->rightCount, 0);
    EXPECT_FALSE(coloured(1)->isVisible());
    EXPECT_EQ(soundsPlayed("SubjectWrong.mp3"), 1);

    stage.tapNode(swatch(1));
    // The colour is the swatch's tag less 10000: 10001 gives 1.
    EXPECT_EQ(page->selectedColor, 1);
    EXPECT_FLOAT_EQ(swatch(1)->getScale(), 1.2f);
    stage.tapNode(region(1));
    // With the result picture shown, the feedback plays inside the layout and not in the scene.
    EXPECT_EQ(animationsIn(page->topicNode), std::vector<std::string>{"R"});
    finishAnimations();
    EXPECT_EQ(lesson->rightCount, 1);
    EXPECT_TRUE(coloured(1)->isVisible());
    // The file puts the coloured picture at (50, 50), so equal positions prove that the page moved
    // it onto the region.
    EXPECT_EQ(coloured(1)->getPosition(), region(1)->getPosition());

    // Again: right, no count.
    colour(1);
    EXPECT_EQ(lesson->rightCount, 1);
    EXPECT_EQ(soundsPlayed("SubjectRight.mp3"), 2);

    // A wrong region changes nothing but the feedback; the mark stays.
    colour(2);
    EXPECT_EQ(lesson->rightCount, 1);
    EXPECT_FALSE(coloured(2)->isVisible());
    EXPECT_EQ(page->selectedColor, 1);
    EXPECT_FLOAT_EQ(swatch(1)->getScale(), 1.2f);
    EXPECT_EQ(soundsPlayed("SubjectWrong.mp3"), 2);

    // Another pick moves the mark; the selection stays for several regions.
    stage.tapNode(swatch(2));
    EXPECT_FLOAT_EQ(swatch(1)->getScale(), 1.f);
    EXPECT_FLOAT_EQ(swatch(2)->getScale(), 1.2f);
    colour(2);
    stage.tapNode(swatch(3));
    colour(3);
    stage.tapNode(swatch(1));
    EXPECT_EQ(celebrations(), 0);
    // Tapped without colour(), whose finishAnimations would also wait for the celebration to end
    // and leave nothing to count.
    stage.tapNode(region(4));
    EXPECT_EQ(lesson->rightCount, 4);
    // The celebration follows the last result animation.
    EXPECT_EQ(celebrations(), 0);
    // Stops at the frame that clears the flag, while the celebration can still be seen.
    ASSERT_TRUE(stage.runUntil([&] { return !lesson->resultBusy; }));
    EXPECT_EQ(celebrations(), 1);

    // Done: picks and regions are ignored.
    page->onOperImg(swatch(2));
    EXPECT_EQ(page->selectedColor, 1);
    // The handlers are called directly, so the refusal is the page's own and not the dispatcher's.
    page->onPanelImg(region(1), 0);
    // Five right clicks (region 1 twice, then 2, 3 and 4) and the celebration, which plays the
    // same sound, make 6; the ignored click adds none.
    EXPECT_EQ(soundsPlayed("SubjectRight.mp3"), 6);
}

// With nothing picked the selection is 0, which equals an answer of 0, so region 1 is right at
// once. Region 2 expects 1 and is wrong, leaving the count at 1.
TEST_F(ClickColorPage, ARegionExpectingColourZeroIsRightBeforeAnyPick)
{
    ASSERT_NE(open(colourTopic(403, ints({0, 1}), 2, 2)), nullptr);
    colour(1);
    EXPECT_EQ(SubManage::getInstance()->rightCount, 1);
    EXPECT_TRUE(coloured(1)->isVisible());
    colour(2);
    EXPECT_EQ(SubManage::getInstance()->rightCount, 1);
}

TEST_F(ClickColorPage, WithoutAShownResultPictureTheCommonFeedbackPlaysAndNoCelebrationEver)
{
    // The layout has a "ResultImg1" node, but the topic lists no picture for it; that alone leads
    // to the common feedback.
    ValueMap topic = colourTopic(402, ints({1, 2}), 2, 2, false);
    topic["Step"] = Value(2);
    ASSERT_NE(open(topic, Layout{2, 2, 2, true, {}, {}}), nullptr);
    SubManage* lesson = SubManage::getInstance();
    stage.tapNode(swatch(1));
    stage.tapNode(region(1));
    EXPECT_EQ(animationsIn(stage.runningScene()), std::vector<std::string>{"RightCommon"});
    finishAnimations();
    stage.tapNode(swatch(2));
    stage.tapNode(region(2));
    EXPECT_TRUE(lesson->isStepFinished());
    finishAnimations();
    // Longer than the short animations need, so a late celebration would have started by now.
    stage.advance(0.5f);
    EXPECT_EQ(celebrations(), 0);
    // One per right click; a celebration would have made it 3.
    EXPECT_EQ(soundsPlayed("SubjectRight.mp3"), 2);
}

// Both regions expect colour 1, but the layout holds only "AnswerImg1". Region 2 gets the right
// sound without a count, and region 1 shows that counting still works afterwards.
TEST_F(ClickColorPage, ARegionWithoutItsColouredPictureIsRightButCountsNothing)
{
    ASSERT_NE(open(colourTopic(401, ints({1, 1})), Layout{3, 2, 1, true, {}, {}}), nullptr);
    stage.tapNode(swatch(1));
    colour(2);
    EXPECT_EQ(SubManage::getInstance()->rightCount, 0);
    EXPECT_EQ(soundsPlayed("SubjectRight.mp3"), 1);
    colour(1);
    EXPECT_EQ(SubManage::getInstance()->rightCount, 1);
}

TEST_F(ClickColorPage, ATopicWithoutStepsRefusesEveryClick)
{
    for (int step : {-1, 0}) {
        SCOPED_TRACE(step);
        frame->removeAllChildren();
        // Region 1 expects 0, so it would be right even without a pick; a lack of feedback can
        // only come from the refusal. Step -1 stands for a topic with no "Step" key.
        ValueMap topic = colourTopic(401, ints({0, 1, 2, 3}));
        if (step < 0) {
            topic.erase("Step");
        } else {
            topic["Step"] = Value(step);
        }
        ASSERT_NE(open(topic), nullptr);
        stage.tapNode(swatch(2));
        EXPECT_EQ(page->selectedColor, 0);
        EXPECT_FLOAT_EQ(swatch(2)->getScale(), 1.f);
        stage.tapNode(region(1));
        EXPECT_FALSE(coloured(1)->isVisible());
        // Feedback can play in the scene or in the layout, so both are checked.
        EXPECT_TRUE(animationsIn(stage.runningScene()).empty());
        EXPECT_TRUE(animationsIn(page->topicNode).empty());
    }
}

// Tags at the ends of the int range: no colour leaves the int range, and no
// comparison overflows.
TEST_F(ClickColorPage, TagsAtTheIntLimitsPickNothingOrAreJudgedWrong)
{
    Layout layout;
    layout.swatchTags = {INT_MIN, INT_MAX, 10001};
    layout.regionTags = {INT_MIN, INT_MAX};
    // An empty answer list lets the regions keep the extreme tags of the layout.
    ValueMap topic = colourTopic(401, ValueVector{});
    ASSERT_NE(open(topic, layout), nullptr);
    SubManage* lesson = SubManage::getInstance();
    stage.tapNode(swatch(1));
    // INT_MIN - 10000 does not fit an int, so the pick is dropped and the swatch is not marked.
    EXPECT_EQ(page->selectedColor, 0);
    EXPECT_FLOAT_EQ(swatch(1)->getScale(), 1.f);
    stage.tapNode(swatch(2));
    EXPECT_EQ(page->selectedColor, INT_MAX - 10000);
    // The picked colour is INT_MAX - 10000, while region 2 stands for INT_MAX - 20000, so even the
    // two largest tags do not match.
    for (int n : {1, 2}) colour(n);
    EXPECT_EQ(lesson->rightCount, 0);
    stage.tapNode(swatch(3));
    colour(3);  // 20903 - 20000 = 903
    EXPECT_EQ(lesson->rightCount, 0);
    EXPECT_EQ(soundsPlayed("SubjectWrong.mp3"), 3);
}

TEST_F(ClickColorPage, InTheFrameConfirmDoesNothingResetClearsDownShowsTheAnswer)
{
    // Writes the layout itself instead of calling open, because here hostFrame has the page frame
    // build the page.
    writeLayout(403, colourLayout(403, Layout()));
    ValueMap topic = colourTopic(403, ints({1, 2, 3, 1}));
    topic["FuncBtns"] = Value("0&1&2&5");
    TopicLayer* layer = hostFrame(topic);
    ASSERT_NE(layer, nullptr);
    page = dynamic_cast<ClickColor*>(layer->getPage());
    ASSERT_NE(page, nullptr);
    stage.tapNode(swatch(1));
    colour(1);
    EXPECT_EQ(SubManage::getInstance()->rightCount, 1);

    EXPECT_FALSE(layer->runConfirmCheck(403, page));
    press(FuncBtn::Reset);
    // Taken from the frame again, since swatch() and coloured() search under `page` and Reset
    // starts the topic over.
    page = dynamic_cast<ClickColor*>(layer->getPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(SubManage::getInstance()->rightCount, 0);
    EXPECT_EQ(page->selectedColor, 0);
    EXPECT_FALSE(coloured(1)->isVisible());
    EXPECT_FLOAT_EQ(swatch(1)->getScale(), 1.f);

    press(FuncBtn::Down);
    auto* down = dynamic_cast<DownPage*>(layer->getPage());
    ASSERT_NE(down, nullptr);
    // The answer page drops the regions and shows the result picture instead.
    EXPECT_TRUE(SubManage::getChildrenByPrefix(down->getRootNode(), "PanelImg").empty());
    EXPECT_TRUE(cbtest::isShown(seekWidgetByName(down->getRootNode(), "ResultImg1")));
}

// Region 4 expects colour 1, so the click is right and leaves a result callback waiting when the
// page goes away.
TEST_F(ClickColorPage, ARemovedPageLeavesCallbacksThatReachNothing)
{
    ASSERT_NE(open(colourTopic(401, ints({1, 2, 3, 1}))), nullptr);
    stage.tapNode(swatch(1));
    stage.tapNode(region(4));
    ASSERT_TRUE(SubManage::getInstance()->resultBusy);
    // A copy, so the callback can still be called whatever happens to the stored one.
    const SubManage::Callback kept = SubManage::getInstance()->resultCallback;
    ASSERT_TRUE(kept);
    frame->removeAllChildren();
    page = nullptr;
    stage.advance(0.3f);
    // Meets the topic's "Step" of 4, so a callback that still acted for the page would have cause
    // to celebrate.
    SubManage::getInstance()->rightCount = 4;
    kept();
    EXPECT_EQ(celebrations(), 0);
}

// Bypasses open, which would write the layout: first there is no file, then one with an unclosed
// list. Both times the page itself is created and only `topicNode` stays null, so code using the
// page has to allow for that.
TEST_F(ClickColorPage, AMissingOrBrokenLayoutLeavesAnEmptyPage)
{
    useTopic(colourTopic(402, ints({1})));
    page = showPageAs<ClickColor>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->topicNode, nullptr);
    EXPECT_FALSE(messageBoxes().empty());
    folder.write("Topic402.csb", "[1, 2");
    frame->removeAllChildren();
    page = showPageAs<ClickColor>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->topicNode, nullptr);
}

} // namespace
