// The jigsaw page (model 601) over a small layout: the cells laid over the
// picture by the grid type, the pieces' row, pieces dragged with real touches
// onto their cells or elsewhere, the feedback of each drop and the celebration
// when the picture is whole.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cocos2d.h"
#include "editor/LayoutBuilder.h"
#include "lesson/FuncBtnLayer.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"
#include "lesson/exercises/Jigsaw.h"
#include "DragPageHost.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cocos2d::layout;
using namespace dragtest;

namespace {

// The picture: 600 x 400 with its centre at (640, 360), so it spans x 340-940 and
// y 160-560.
const Vec2 kCentre(640, 360);
// Cell n takes piece kAnswers[n - 1].
const std::vector<long long> kAnswers = {3, 5, 2, 6, 1, 4};

enum class Result { Hidden, Shown };

// "BgImg1" at the picture's centre, the cells "PanelImg1" ... "PanelImg6" (tags
// 20001 ..., 10 x 10 at the origin until the page places them; `missing` is left
// out), six pieces "OperImg1" ... at y 120 (above the function buttons of a
// hosted frame) and the row's area "Layout1" (40, 0) 1200 x 120, "ResultImg1" in
// the upper right corner.
NodeBuilder jigsawLayout(int missing = 0)
{
    NodeBuilder root = node("Topic601").size(1280, 720);
    root.child(panel("Layout1", 1200, 120).pos(40, 0));
    root.child(imageView("BgImg1").pos(kCentre.x, kCentre.y).size(10, 10).visible(false));
    for (int n = 1; n <= 6; ++n) {
        if (n == missing) continue;
        root.child(panel("PanelImg" + std::to_string(n), 10, 10).tag(20000 + n).anchor(0.5f, 0.5f));
    }
    for (int k = 1; k <= 6; ++k) {
        root.child(imageView("OperImg" + std::to_string(k)).tag(10000 + k).pos(640, 120).size(10, 10).visible(false));
    }
    root.child(imageView("ResultImg1").pos(1150, 650).size(40, 40).visible(false));
    return root;
}

class JigsawPage : public DragPageTest {
protected:
    ValueMap jigsawTopic(int type = 3, long long rows = 2, long long cols = 3, int pieces = 6,
                         Result result = Result::Hidden, const std::vector<long long>& answers = kAnswers, int step = 6)
    {
        ValueVector operImgs;
        for (int k = 1; k <= pieces; ++k) operImgs.push_back(Value(picture("piece", 100, 100)));
        ValueMap images = dict({{"BgImgs", Value(strings({picture("whole", 600, 400)}))}, {"OperImgs", Value(operImgs)}});
        if (result == Result::Shown) images["ResultImgs"] = Value(strings({picture("answer", 40, 40)}));
        ValueVector answerList;
        for (long long a : answers) answerList.push_back(Value(a));
        return dict({{"LayoutModel", Value(601)},
                     {"LayoutType", Value(1)},
                     {"Answers", Value(ValueVector{Value(answerList)})},
                     {"Images", Value(images)},
                     {"AutoLayout", Value(dict({{"Type", Value(type)}, {"RowNum", Value(rows)}, {"ColNum", Value(cols)}}))},
                     {"Animations", feedbackNames()},
                     {"Step", Value(step)}});
    }

    Jigsaw* open(const ValueMap& topic, int missing = 0)
    {
        writeLayout(601, jigsawLayout(missing));
        useTopic(topic);
        page = showPageAs<Jigsaw>();
        return page;
    }

    ui::Widget* piece(int k) const { return page->operItems.at(k - 1); }
    Node* cell(int n) const { return page->topicNode->getChildByName("PanelImg" + std::to_string(n)); }
    // The piece that belongs on cell n.
    int pieceFor(int n) const { return static_cast<int>(kAnswers.at(n - 1)); }
    // Drags piece k from where it lies to the point.
    void drop(int k, const Vec2& to) { dragAlong(piece(k)->getPosition(), to); }

    Jigsaw* page = nullptr;
};

TEST_F(JigsawPage, TheCellsLieOverThePictureByTheGridType)
{
    struct CellAt {
        int n;
        Size size;
        Vec2 pos;
    };
    const struct {
        const char* name;
        int type;
        long long rows, cols;
        int missing;  // a cell number the layout lacks
        std::vector<int> numbers;  // the cells the page placed, in order
        std::vector<CellAt> cells;
    } cases[] = {
        {"a grid of two rows of three, cell 1 at the top left", 3, 2, 3, 0, {1, 2, 3, 4, 5, 6},
         {{1, Size(200, 200), Vec2(440, 460)},
          {2, Size(200, 200), Vec2(640, 460)},
          {4, Size(200, 200), Vec2(440, 260)},
          {6, Size(200, 200), Vec2(840, 260)}}},
        {"a missing cell number is skipped", 3, 2, 3, 5, {1, 2, 3, 4, 6},
         {{4, Size(200, 200), Vec2(440, 260)}, {6, Size(200, 200), Vec2(840, 260)}}},
        {"one column, cell 1 at the top", 2, 2, 3, 0, {1, 2},
         {{1, Size(600, 200), Vec2(640, 460)}, {2, Size(600, 200), Vec2(640, 260)}}},
        {"one row, cell 1 at the left", 1, 2, 3, 0, {1, 2, 3},
         {{1, Size(200, 400), Vec2(440, 360)}, {3, Size(200, 400), Vec2(840, 360)}}},
        {"an unknown type builds no cells", 4, 2, 3, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(open(jigsawTopic(c.type, c.rows, c.cols), c.missing), nullptr);
        Node* whole = page->topicNode->getChildByName("BgImg1");
        ASSERT_TRUE(whole->isVisible());
        EXPECT_EQ(whole->getContentSize(), Size(600, 400));
        std::vector<int> numbers;
        for (ui::Widget* w : page->cells) numbers.push_back(w->getTag() - 20000);
        EXPECT_EQ(numbers, c.numbers);
        for (const CellAt& at : c.cells) {
            SCOPED_TRACE(at.n);
            EXPECT_EQ(cell(at.n)->getContentSize(), at.size);
            EXPECT_EQ(cell(at.n)->getPosition(), at.pos);
        }
        if (c.numbers.empty()) {
            // The layout's cells stay as the file has them.
            EXPECT_EQ(cell(1)->getContentSize(), Size(10, 10));
            EXPECT_EQ(cell(1)->getPosition(), Vec2::ZERO);
            // No cell, no place: every drop goes back and is wrong.
            const Vec2 start = piece(1)->getPosition();
            drop(1, kCentre);
            EXPECT_EQ(piece(1)->getPosition(), start);
            EXPECT_EQ(SubManage::getInstance()->rightCount, 0);
        }
        page->removeFromParent();
    }
}

TEST_F(JigsawPage, ThePiecesStandInOneRowOfAsManyColumnsAsTheTopicHasPieces)
{
    const struct {
        int pieces;
        std::vector<float> xs;
    } cases[] = {
        {6, {140, 340, 540, 740, 940, 1140}},
        {4, {190, 490, 790, 1090}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pieces);
        ASSERT_NE(open(jigsawTopic(3, 2, 3, c.pieces)), nullptr);
        ASSERT_EQ(page->operItems.size(), c.xs.size());
        for (std::size_t i = 0; i < c.xs.size(); ++i) {
            // The row keeps the layout's y.
            EXPECT_EQ(page->operItems[i]->getPosition(), Vec2(c.xs[i], 120)) << i;
            EXPECT_EQ(page->operItems[i]->getContentSize(), Size(100, 100)) << i;
        }
        page->removeFromParent();
    }
}

TEST_F(JigsawPage, EachDropIsJudgedAtOnceOnItsOwnCellItSnapsAndCounts)
{
    enum class To { OwnCell, OtherCell, Outside };
    const struct {
        const char* name;
        Result result;
        To to;
        bool snapped;
        std::vector<std::string> atResult;  // played at "ResultImg1"
    } cases[] = {
        {"own cell, result image shown", Result::Shown, To::OwnCell, true, {"R"}},
        {"other cell, result image shown", Result::Shown, To::OtherCell, false, {"W"}},
        {"outside, result image shown", Result::Shown, To::Outside, false, {"W"}},
        // Hidden: the celebration's path, which plays only once the page is done.
        {"own cell, result image hidden", Result::Hidden, To::OwnCell, true, {}},
        {"other cell, result image hidden", Result::Hidden, To::OtherCell, false, {}},
        {"outside, result image hidden", Result::Hidden, To::Outside, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        audio->clearRecords();
        ASSERT_NE(open(jigsawTopic(3, 2, 3, 6, c.result)), nullptr);
        // Cell 2 takes piece 5; cell 1 takes piece 3.
        const int k = pieceFor(2);
        const Vec2 start = piece(k)->getPosition();
        const Vec2 to = c.to == To::OwnCell ? cell(2)->getPosition() + Vec2(30, -40)
                        : c.to == To::OtherCell ? cell(1)->getPosition()
                                                : Vec2(1100, 400);
        const TouchDispatchReport began = dragHold(start, to);
        EXPECT_NE(began.claimer, nullptr);
        EXPECT_EQ(page->dragItem, piece(k));
        // The piece follows the finger, and no drawing order changes.
        EXPECT_EQ(piece(k)->getPosition(), to);
        for (int j = 1; j <= 6; ++j) EXPECT_EQ(piece(j)->getLocalZOrder(), 0) << j;
        stage.touchUp(to);
        stage.step();
        EXPECT_EQ(page->dragItem, nullptr);
        EXPECT_EQ(piece(k)->getPosition(), c.snapped ? cell(2)->getPosition() : start);
        EXPECT_EQ(SubManage::getInstance()->rightCount, c.snapped ? 1 : 0);
        EXPECT_EQ(animationsIn(page->topicNode), c.atResult);
        EXPECT_TRUE(animationsIn(stage.runningScene()).empty());
        const int sounds = soundsPlayed("SubjectRight.mp3") + soundsPlayed("SubjectWrong.mp3");
        EXPECT_EQ(sounds, c.atResult.empty() ? 0 : 1);
        if (!c.atResult.empty()) {
            // While the result plays, no piece is taken.
            EXPECT_TRUE(SubManage::getInstance()->resultBusy);
            const Vec2 other = piece(pieceFor(1))->getPosition();
            dragAlong(other, cell(1)->getPosition());
            EXPECT_EQ(page->dragItem, nullptr);
            EXPECT_EQ(piece(pieceFor(1))->getPosition(), other);
            EXPECT_EQ(SubManage::getInstance()->rightCount, c.snapped ? 1 : 0);
            finishAnimations();
        }
        page->removeFromParent();
    }
}

TEST_F(JigsawPage, ASnappedPieceStaysDraggableOnItsCellItCountsAgainElsewhereItGoesBackToItsCell)
{
    ASSERT_NE(open(jigsawTopic()), nullptr);
    SubManage* lesson = SubManage::getInstance();
    const int k = pieceFor(4);
    drop(k, cell(4)->getPosition());
    ASSERT_EQ(piece(k)->getPosition(), cell(4)->getPosition());
    ASSERT_EQ(lesson->rightCount, 1);

    // On its own cell again: one more right step.
    drop(k, cell(4)->getPosition() + Vec2(50, 50));
    EXPECT_EQ(piece(k)->getPosition(), cell(4)->getPosition());
    EXPECT_EQ(lesson->rightCount, 2);

    // On another cell or outside: back to its cell, nothing counted.
    for (const Vec2& to : {cell(6)->getPosition(), Vec2(1200, 600)}) {
        drop(k, to);
        EXPECT_EQ(piece(k)->getPosition(), cell(4)->getPosition());
        EXPECT_EQ(lesson->rightCount, 2);
    }
}

TEST_F(JigsawPage, ACellNumberedPastTheAnswersTakesNoPiece)
{
    // Five answers for six cells: cell 6 has none.
    ASSERT_NE(open(jigsawTopic(3, 2, 3, 6, Result::Hidden, {3, 5, 2, 6, 1})), nullptr);
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        const Vec2 start = piece(k)->getPosition();
        drop(k, cell(6)->getPosition());
        EXPECT_EQ(piece(k)->getPosition(), start);
    }
    EXPECT_EQ(SubManage::getInstance()->rightCount, 0);
}

TEST_F(JigsawPage, TheLastRightPieceCelebratesOverTheFrameAndThenEveryTouchIsRefused)
{
    writeLayout(601, jigsawLayout());
    ValueMap topic = jigsawTopic();
    topic["FuncBtns"] = Value("0&1&2&3");
    TopicLayer* layer = hostFrame(topic);
    ASSERT_NE(layer, nullptr);
    page = dynamic_cast<Jigsaw*>(layer->getPage());
    ASSERT_NE(page, nullptr);
    Scene* scene = stage.runningScene();

    // Confirm judges nothing on this page.
    press(FuncBtn::Confirm);
    EXPECT_TRUE(animationsIn(scene).empty());
    EXPECT_EQ(soundsPlayed("SubjectRight.mp3") + soundsPlayed("SubjectWrong.mp3"), 0);

    SubManage* lesson = SubManage::getInstance();
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(animationsIn(scene).empty());
        drop(pieceFor(n), cell(n)->getPosition());
        EXPECT_EQ(piece(pieceFor(n))->getPosition(), cell(n)->getPosition());
        EXPECT_EQ(lesson->rightCount, n);
    }
    // The celebration plays in the lesson screen, at the window's centre, with the
    // right sound.
    ASSERT_EQ(animationsIn(scene), std::vector<std::string>{"C"});
    for (Node* child : scene->getChildren()) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) {
            EXPECT_EQ(sprite->getPosition(), Vec2(640, 360));
        }
    }
    EXPECT_EQ(soundsPlayed("SubjectRight.mp3"), 1);
    EXPECT_TRUE(animationsIn(page->topicNode).empty());

    // The page is done: no piece can be taken any more.
    finishAnimations();
    for (int k = 1; k <= 6; ++k) {
        const Vec2 at = piece(k)->getPosition();
        EXPECT_EQ(dragAlong(at, Vec2(200, 600)).claimer, nullptr) << k;
        EXPECT_EQ(piece(k)->getPosition(), at) << k;
    }
}

TEST_F(JigsawPage, TouchesAreRefusedWithoutStepsAndWhileAResultPlays)
{
    const struct {
        const char* name;
        int step;
        bool busy;
    } cases[] = {
        {"Step 0", 0, false},
        {"a result animation playing", 6, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(open(jigsawTopic(3, 2, 3, 6, Result::Hidden, kAnswers, c.step)), nullptr);
        SubManage::getInstance()->resultBusy = c.busy;
        const Vec2 start = piece(3)->getPosition();
        EXPECT_EQ(dragAlong(start, cell(1)->getPosition()).claimer, nullptr);
        EXPECT_EQ(piece(3)->getPosition(), start);
        EXPECT_EQ(page->dragItem, nullptr);
        EXPECT_EQ(SubManage::getInstance()->rightCount, 0);
        SubManage::getInstance()->resultBusy = false;
        page->removeFromParent();
    }
    // A touch on no piece is not taken either.
    ASSERT_NE(open(jigsawTopic()), nullptr);
    EXPECT_EQ(stage.touchDown(kCentre).claimer, nullptr);
    stage.touchUp(kCentre);
}

} // namespace
