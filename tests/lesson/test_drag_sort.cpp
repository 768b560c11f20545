// The drag-sort page (model 901) over a small layout: cards dragged with real
// touches onto the drop area, the stack they form, the Confirm judge and its
// result animation, the play button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d.h"
#include "editor/LayoutBuilder.h"
#include "lesson/FuncBtnLayer.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"
#include "lesson/exercises/DownPage.h"
#include "lesson/exercises/DragSort.h"
#include "DragPageHost.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cocos2d::layout;
using namespace dragtest;

namespace {

// The cards' heights: card k is 60 wide and kHeights[k - 1] high.
const float kHeights[] = {40, 50, 30, 60};
const Vec2 kArea(1000, 100);  // the drop area's anchor, the middle of its bottom edge

enum class Result { None, Hidden, Shown };

// Four cards (anchor at the middle of the bottom edge) at y 450, spread by the
// topic over "Layout1" (0, 400) 800 x 100 to x 100, 300, 500, 700; the drop area
// "PanelImg1" 200 x 400 at (1000, 100).
NodeBuilder sortLayout(Result result, bool withArea = true, bool playButton = false)
{
    NodeBuilder root = node("Topic901").size(1280, 720);
    root.child(panel("Layout1", 800, 100).pos(0, 400));
    if (withArea) root.child(panel("PanelImg1", 200, 400).anchor(0.5f, 0.f).pos(kArea.x, kArea.y));
    for (int k = 1; k <= 4; ++k) {
        root.child(imageView("OperImg" + std::to_string(k)).tag(10000 + k).anchor(0.5f, 0.f).pos(400, 450).size(10, 10)
                       .visible(false));
    }
    if (result != Result::None) root.child(imageView("ResultImg1").pos(1150, 620).size(40, 40).visible(false));
    if (playButton) {
        root.child(button("PlayBtn").pos(100, 650).size(80, 50));
        root.child(loadingBar("LoadingBar").pos(300, 650).size(200, 20).percent(60));
    }
    return root;
}

class DragSortPage : public DragPageTest {
protected:
    ValueMap sortTopic(const ValueVector& answers, Result result)
    {
        ValueVector cards;
        for (int k = 1; k <= 4; ++k) cards.push_back(Value(picture("card" + std::to_string(k), 60, static_cast<int>(kHeights[k - 1]))));
        ValueMap images = dict({{"OperImgs", Value(cards)}});
        if (result == Result::Shown) images["ResultImgs"] = Value(strings({picture("answer", 40, 40)}));
        return dict({{"LayoutModel", Value(901)},
                     {"LayoutType", Value(1)},
                     {"Answers", Value(ValueVector{Value(answers)})},
                     {"Images", Value(images)},
                     {"AutoLayout", Value(dict({{"Type", Value(1)}, {"RowNum", Value(1)}, {"ColNum", Value(4)}}))},
                     {"Animations", feedbackNames()},
                     {"ContentDubbing", Value(strings({"clip1.mp3", "clip2.mp3"}))},
                     {"Step", Value(1)}});
    }

    DragSort* open(const ValueVector& answers = ints({3, 1, 4, 2}), Result result = Result::Shown)
    {
        writeLayout(901, sortLayout(result));
        useTopic(sortTopic(answers, result));
        page = showPageAs<DragSort>();
        return page;
    }

    ui::Widget* card(int k) const { return page->operItems.at(k - 1); }
    // Drags card k (from where it lies) into the middle of the drop area.
    void stack(int k) { dragAlong(card(k)->getPosition() + Vec2(0, 5), Vec2(kArea.x, kArea.y + 200)); }
    std::vector<int> stacked() const
    {
        std::vector<int> tags;
        for (ui::Widget* w : page->placedItems) tags.push_back(w->getTag() - 10000);
        return tags;
    }

    DragSort* page = nullptr;
};

TEST_F(DragSortPage, EachDroppedCardGoesOnTopOfTheStackLaidOutFromTheAreaUp)
{
    ASSERT_NE(open(), nullptr);
    ASSERT_EQ(page->operItems.size(), 4u);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(card(k)->getPosition(), Vec2(100.f + 200.f * (k - 1), 450)) << k;

    const struct {
        int card;
        std::vector<int> stack;
    } drops[] = {{3, {3}}, {1, {3, 1}}, {4, {3, 1, 4}}};
    for (const auto& d : drops) {
        SCOPED_TRACE(d.card);
        stack(d.card);
        ASSERT_EQ(stacked(), d.stack);
        float y = kArea.y;
        for (std::size_t i = 0; i < d.stack.size(); ++i) {
            ui::Widget* placed = page->placedItems[i];
            if (i > 0) y += kHeights[d.stack[i - 1] - 1];
            EXPECT_EQ(placed->getPosition(), Vec2(kArea.x, y)) << i;
            EXPECT_EQ(placed->getLocalZOrder(), 100 + static_cast<int>(i)) << i;
        }
    }
    EXPECT_EQ(page->dragItem, nullptr);
    // Nothing is judged or counted while stacking.
    EXPECT_TRUE(animationsIn(page->topicNode).empty());
    EXPECT_EQ(SubManage::getInstance()->rightCount, 0);
}

TEST_F(DragSortPage, ACardDroppedElsewhereGoesBackToWhereItsDragBegan)
{
    ASSERT_NE(open(), nullptr);
    // From the row: back to the row.
    dragAlong(card(2)->getPosition() + Vec2(0, 5), Vec2(640, 250));
    EXPECT_EQ(card(2)->getPosition(), Vec2(300, 450));
    EXPECT_TRUE(page->placedItems.empty());

    // From the stack: back to its place in the stack, which it keeps.
    stack(3);
    stack(1);
    dragAlong(Vec2(kArea.x, kArea.y + 5), Vec2(640, 250));
    EXPECT_EQ(card(3)->getPosition(), kArea);
    EXPECT_EQ(stacked(), (std::vector<int>{3, 1}));

    // Dropped on the area again, it is appended again: listed twice, and the
    // stack keeps a gap of its height below it.
    dragAlong(Vec2(kArea.x, kArea.y + 5), Vec2(kArea.x, kArea.y + 300));
    EXPECT_EQ(stacked(), (std::vector<int>{3, 1, 3}));
    EXPECT_EQ(card(3)->getPosition(), Vec2(kArea.x, kArea.y + kHeights[2] + kHeights[0]));
    EXPECT_EQ(card(1)->getPosition(), Vec2(kArea.x, kArea.y + kHeights[2]));
}

TEST_F(DragSortPage, ConfirmComparesTheStackBottomFirstWithTheAnswer)
{
    const struct {
        const char* name;
        ValueVector answers;
        std::vector<int> drops;
        Result result;
        std::vector<std::string> played;  // at "ResultImg1"
    } cases[] = {
        {"the right order", ints({3, 1, 4, 2}), {3, 1, 4, 2}, Result::Shown, {"R"}},
        {"another order", ints({3, 1, 4, 2}), {3, 1, 2, 4}, Result::Shown, {"W"}},
        {"too few", ints({3, 1, 4, 2}), {3, 1, 4}, Result::Shown, {"W"}},
        {"a card twice", ints({3, 1, 4, 2}), {3, 1, 4, 2, 2}, Result::Shown, {"W"}},
        {"empty stack, empty answer", ValueVector{}, {}, Result::Shown, {"R"}},
        {"empty stack, an answer", ints({3, 1, 4, 2}), {}, Result::Shown, {"W"}},
        {"a hidden result image plays all the same", ints({2}), {2}, Result::Hidden, {"R"}},
        {"without a result image nothing plays", ints({2}), {2}, Result::None, {}},
        {"without a result image nothing plays, wrong", ints({2}), {1}, Result::None, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        audio->clearRecords();
        ASSERT_NE(open(c.answers, c.result), nullptr);
        for (int k : c.drops) stack(k);
        page->checkAnswer();
        EXPECT_EQ(animationsIn(page->topicNode), c.played);
        const int sounds = soundsPlayed("SubjectRight.mp3") + soundsPlayed("SubjectWrong.mp3");
        EXPECT_EQ(sounds, c.played.empty() ? 0 : 1);
        if (!c.played.empty()) {
            EXPECT_EQ(soundsPlayed(c.played[0] == "R" ? "SubjectRight.mp3" : "SubjectWrong.mp3"), 1);
            Node* result = page->topicNode->getChildByName("ResultImg1");
            finishAnimations();
            // The result image is shown once the animation has ended, also one the
            // topic did not fill.
            EXPECT_TRUE(result->isVisible());
            // The check counts nothing and can be repeated.
            page->checkAnswer();
            EXPECT_EQ(animationsIn(page->topicNode), c.played);
            finishAnimations();
        }
        EXPECT_EQ(SubManage::getInstance()->rightCount, 0);
        page->removeFromParent();
    }
}

TEST_F(DragSortPage, DragsGoOnWhileAResultAnimationPlaysAndAfterTheTopicsSteps)
{
    ASSERT_NE(open(), nullptr);
    SubManage* lesson = SubManage::getInstance();
    lesson->resultBusy = true;
    lesson->rightCount = 5;  // past "Step"
    ASSERT_TRUE(lesson->isStepFinished());
    stack(4);
    EXPECT_EQ(stacked(), std::vector<int>{4});
    EXPECT_EQ(card(4)->getPosition(), kArea);
}

TEST_F(DragSortPage, OfOverlappingCardsTheLastIsTakenAndDrawnAboveTheOthers)
{
    writeLayout(901, sortLayout(Result::Shown));
    ValueMap topic = sortTopic(ints({1}), Result::Shown);
    topic.erase("AutoLayout");  // the cards stay where the layout puts them: all at (400, 450)
    useTopic(topic);
    page = showPageAs<DragSort>();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->operItems.size(), 4u);

    // A point on cards 1, 2 and 4 (card 3 is only 30 high).
    const Vec2 where(400, 485);
    ASSERT_NE(dragHold(where, Vec2(600, 300)).claimer, nullptr);
    EXPECT_EQ(page->dragItem, card(4));
    EXPECT_EQ(page->dragStart, Vec2(400, 450));
    EXPECT_EQ(card(4)->getPosition(), Vec2(600, 300));
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(card(k)->getLocalZOrder(), k == 4 ? 2 : 1) << k;
    stage.touchUp(Vec2(600, 300));
    EXPECT_EQ(card(4)->getPosition(), Vec2(400, 450));

    // Card 4 on the stack: now card 2 is the last one there. Every card looked at
    // drops to 1, the stacked one too.
    dragAlong(where, Vec2(kArea.x, kArea.y + 100));
    ASSERT_EQ(stacked(), std::vector<int>{4});
    ASSERT_EQ(card(4)->getLocalZOrder(), 100);
    ASSERT_NE(dragHold(where, Vec2(600, 300)).claimer, nullptr);
    EXPECT_EQ(page->dragItem, card(2));
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(card(k)->getLocalZOrder(), k == 2 ? 2 : 1) << k;
    stage.touchUp(Vec2(600, 300));
}

TEST_F(DragSortPage, WithoutADropAreaEveryCardGoesBack)
{
    writeLayout(901, sortLayout(Result::Shown, false));
    useTopic(sortTopic(ints({1}), Result::Shown));
    page = showPageAs<DragSort>();
    ASSERT_NE(page, nullptr);
    dragAlong(card(1)->getPosition() + Vec2(0, 5), Vec2(kArea.x, kArea.y + 200));
    EXPECT_EQ(card(1)->getPosition(), Vec2(100, 450));
    EXPECT_TRUE(page->placedItems.empty());
}

TEST_F(DragSortPage, ThePlayButtonPlaysTheCurrentStepsClipAndTheBarStaysEmpty)
{
    writeLayout(901, sortLayout(Result::Shown, true, true));
    folder.write("clip1.mp3", "first");
    folder.write("clip2.mp3", "second");
    useTopic(sortTopic(ints({1}), Result::Shown));
    page = showPageAs<DragSort>();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->playBtn, nullptr);
    ASSERT_NE(page->loadingBar, nullptr);
    EXPECT_FLOAT_EQ(page->loadingBar->getPercent(), 0.f);

    stage.tapNode(page->playBtn);
    stage.step();
    ASSERT_EQ(audio->plays().size(), 1u);
    EXPECT_EQ(audio->plays()[0].path, "clip1.mp3");
    EXPECT_FALSE(audio->plays()[0].loop);
    EXPECT_FLOAT_EQ(audio->plays()[0].volume, 1.f);
    // The entry at the right-step count.
    SubManage::getInstance()->rightCount = 1;
    stage.tapNode(page->playBtn);
    ASSERT_EQ(audio->plays().size(), 2u);
    EXPECT_EQ(audio->plays()[1].path, "clip2.mp3");
    EXPECT_FLOAT_EQ(page->loadingBar->getPercent(), 0.f);
    // No click sound of its own.
    EXPECT_EQ(soundsPlayed("ClickNormal.mp3"), 0);
}

TEST_F(DragSortPage, InTheFrameConfirmJudgesResetStartsAgainAndDownShowsTheAnswer)
{
    writeLayout(901, sortLayout(Result::Shown));
    ValueMap topic = sortTopic(ints({3, 1}), Result::Shown);
    topic["FuncBtns"] = Value("0&1&2&3&5");
    TopicLayer* layer = hostFrame(topic);
    ASSERT_NE(layer, nullptr);
    page = dynamic_cast<DragSort*>(layer->getPage());
    ASSERT_NE(page, nullptr);

    // Confirm of a wrong stack: "W" at the result image, and the frame shows no
    // common feedback of its own.
    stack(1);
    stack(3);
    press(FuncBtn::Confirm);
    EXPECT_EQ(animationsIn(page->topicNode), std::vector<std::string>{"W"});
    EXPECT_TRUE(animationsIn(stage.runningScene()).empty());
    EXPECT_EQ(soundsPlayed("SubjectWrong.mp3"), 1);
    finishAnimations();

    // Reset: a new page with every card back in its row and an empty stack.
    press(FuncBtn::Reset);
    page = dynamic_cast<DragSort*>(layer->getPage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->placedItems.empty());
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(card(k)->getPosition(), Vec2(100.f + 200.f * (k - 1), 450)) << k;
    stack(3);
    stack(1);
    press(FuncBtn::Confirm);
    EXPECT_EQ(animationsIn(page->topicNode), std::vector<std::string>{"R"});
    EXPECT_EQ(soundsPlayed("SubjectRight.mp3"), 1);
    finishAnimations();

    // Down: the answer page, the cards hidden and the answer picture shown.
    press(FuncBtn::Down);
    auto* down = dynamic_cast<DownPage*>(layer->getPage());
    ASSERT_NE(down, nullptr);
    ASSERT_NE(down->getRootNode(), nullptr);
    EXPECT_TRUE(SubManage::getChildrenByPrefix(down->getRootNode(), "OperImg").empty());
    EXPECT_TRUE(cbtest::isShown(down->getRootNode()->getChildByName("ResultImg1")));
    // Up: the page again, built anew.
    press(FuncBtn::Up);
    page = dynamic_cast<DragSort*>(layer->getPage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->placedItems.empty());
    EXPECT_EQ(page->operItems.size(), 4u);
}

} // namespace
