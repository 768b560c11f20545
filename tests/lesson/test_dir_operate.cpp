// The direction page (models 801-804) over small layouts of its own: a 3 x 3
// board of cells, the walker on the first cell, the direction buttons spread in a
// row, the path pieces, pictures on cells and the quiz buttons. Every press of a
// button is a real tap through the dispatcher; the walk's 0.5 s steps run on the
// stage's fixed frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommonTools.h"
#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "cocos2d.h"
#include "editor/LayoutBuilder.h"
#include "lesson/FuncBtnLayer.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"
#include "lesson/exercises/DirOperate.h"
#include "lesson/exercises/DownPage.h"
#include "DragPageHost.h"
#include "support/Images.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cocos2d::layout;
using namespace dragtest;

namespace {

// Cell (c, r) of the board lies at (300 + 160 (c - 1), 480 - 120 (r - 1)) and
// holds the value (r - 1) * 3 + c:
//   1 2 3
//   4 5 6
//   7 8 9
Vec2 cellPlace(int c, int r)
{
    // Rows count downwards while y grows upwards, so a larger r gives a smaller y. Cell (3, 2)
    // lies at (300 + 320, 480 - 120) = (620, 360).
    return Vec2(300.f + 160.f * static_cast<float>(c - 1), 480.f - 120.f * static_cast<float>(r - 1));
}
int cellValueAt(int c, int r)
{
    // Values run along the rows from 1, so cell (2, 3) holds 2 * 3 + 2 = 8.
    return (r - 1) * 3 + c;
}
// The column and row of a value.
int columnOf(int value)
{
    // The inverse of cellValueAt for values 1 to 9. Value 6 gives 5 % 3 + 1 = 3, the third column.
    return (value - 1) % 3 + 1;
}
int rowOf(int value)
{
    // Integer division drops the column part. Value 6 gives 5 / 3 + 1 = 2, the second row.
    return (value - 1) / 3 + 1;
}

// The direction buttons' area: a row of cells across (100, 100) 1000 x 100.
const Rect kButtonArea(100, 100, 1000, 100);
const Vec2 kResultAt(1150, 620);

// What a fixture "Topic<model>.csb" holds.
struct Board {
    // The defaults describe a full walking board with four straight directions, so a test states
    // only what it changes. Diagonal steps need at least 8 buttons.
    int buttons = 4;          // "DirImg1" ... in the file
    bool walker = true;       // "OperImg1" on cell (1, 1)
    bool playButton = true;   // "PlayBtn" and "LoadingBar"
    bool cells = true;        // the 3 x 3 board (804 has none)
    bool pieces = true;       // "AnswerImg<a><b>" for every pair of neighbours, both ways
    bool result = false;      // "ResultImg1", hidden
    // The page records a cell as its tag minus 30000, so a replaced tag changes the recorded value
    // but not the place or the name of the cell.
    std::map<int, int> cellTags;     // value -> tag, in place of 30000 + value
    // A button's answer value in the quiz is its tag minus 40000, while the direction it walks
    // follows from its number in the name.
    std::map<int, int> buttonTags;   // button number -> tag, in place of 40000 + number
    std::set<int> hiddenButtons;     // buttons hidden in the file
    std::vector<Vec2> pictures;      // "ContImg1" ... at these places
    int places = 0;                  // "AniImg1" ... above the board
};

// Turns a Board into the root node of "Topic<model>". The names and tags given here are what the
// page looks its parts up by, so a part left out of the Board is simply absent from the tree,
// which is how the tests make incomplete layouts.
NodeBuilder boardLayout(int model, const Board& b)
{
    NodeBuilder root = node("Topic" + std::to_string(model));
    root.child(panel("Layout1", kButtonArea.size.width, kButtonArea.size.height)
                   .pos(kButtonArea.origin.x, kButtonArea.origin.y));
    if (b.cells) {
        for (int r = 1; r <= 3; ++r) {
            for (int c = 1; c <= 3; ++c) {
                const int value = cellValueAt(c, r);
                const auto tag = b.cellTags.find(value);
                const Vec2 at = cellPlace(c, r);
                // The name holds the column first and then the row, but the values count along the
                // rows. "PosNode31" is therefore value 3, and "PosNode13" is value 7.
                root.child(node("PosNode" + std::to_string(c) + std::to_string(r))
                               .tag(tag != b.cellTags.end() ? tag->second : 30000 + value)
                               .pos(at.x, at.y));
            }
        }
    }
    if (b.pieces) {
        for (int a = 1; a <= 9; ++a) {
            for (int n = 1; n <= 9; ++n) {
                // Neighbours are cells at most one column and one row apart, diagonals included.
                // Values 1 and 5 differ by (1, 1) and get a piece; 3 and 4 follow each other as
                // numbers but lie two columns apart and get none.
                const int dc = std::abs(columnOf(a) - columnOf(n)), dr = std::abs(rowOf(a) - rowOf(n));
                if (a == n || dc > 1 || dr > 1) continue;
                // The pieces of both ways, such as 12 and 21, share this midpoint, so only their
                // names tell which way was walked.
                const Vec2 mid = (cellPlace(columnOf(a), rowOf(a)) + cellPlace(columnOf(n), rowOf(n))) * 0.5f;
                // Pieces start hidden, so any piece that is visible later was shown by the page.
                root.child(imageView("AnswerImg" + std::to_string(a) + std::to_string(n))
                               .pos(mid.x, mid.y)
                               .size(20, 20)
                               .visible(false));
            }
        }
    }
    for (std::size_t i = 0; i < b.pictures.size(); ++i) {
        root.child(imageView("ContImg" + std::to_string(i + 1)).pos(b.pictures[i].x, b.pictures[i].y).size(40, 40));
    }
    for (int i = 1; i <= b.places; ++i) root.child(node("AniImg" + std::to_string(i)).pos(900.f, 300.f + 60.f * i));
    if (b.walker) {
        const Vec2 start = cellPlace(1, 1);
        root.child(imageView("OperImg1").pos(start.x, start.y).size(50, 50));
    }
    for (int k = 1; k <= b.buttons; ++k) {
        const auto tag = b.buttonTags.find(k);
        // Buttons stand at x = 250, 350 and so on in the file. A page that spreads them moves them
        // away from there, which lets a test tell a spread row from an untouched one.
        root.child(imageView("DirImg" + std::to_string(k))
                       .tag(tag != b.buttonTags.end() ? tag->second : 40000 + k)
                       .pos(150.f + 100.f * static_cast<float>(k), 620.f)
                       .size(60, 60)
                       .visible(b.hiddenButtons.count(k) == 0));
    }
    if (b.playButton) {
        root.child(button("PlayBtn").pos(1150, 450).size(80, 80));
        // The bar is full in the file on purpose: a reading of 0 after opening can only come from
        // the page.
        root.child(loadingBar("LoadingBar", "", 100.f).pos(1150, 380).size(120, 20));
    }
    if (b.result) root.child(imageView("ResultImg1").pos(kResultAt.x, kResultAt.y).size(60, 60).visible(false));
    return root;
}

// Counted from 1 so that a value is also the number in "DirImg<k>". DirType counts from 0, so
// Dir::Left = 1 stands for DirType::Left = 0, and the two must keep the same order.
enum class Dir { Left = 1, Right, Up, Down, UpLeft, UpRight, DownLeft, DownRight };

// Shared fixture of the direction tests. A test describes a layout with Board and a topic with
// topicFor or quizTopic, opens the page with open(), then drives it with press() or walk() and
// reads the page's fields and the scene.
class DirOperatePage : public DragPageTest {
protected:
    void SetUp() override
    {
        DragPageTest::SetUp();
        // The page's texts come from this file. The tests compare them word for word: the first is
        // followed by a colon and the layout's name, the second is the tip shown when an arrow is
        // tapped before Play.
        folder.writePlist("Strings.plist", dict({{"NoFileExist", Value("File missing")},
                                                 {"SubjectStr1", Value("Press play and listen first.")}}));
        // The feedback animations of the host, and "P" and "Q" for the pictures'
        // animations.
        ValueMap animations;
        for (const std::string name : {"R", "W", "C", "RightCommon", "WrongCommon", "P", "Q"}) {
            // Two frames with a delay of 0.05 keep each animation short: an advance of 0.03 s
            // still finds it running, and one of 0.3 s outlasts it.
            animations[name] =
                Value(dict({{"Frames", Value(2)}, {"Begin", Value(1)}, {"Delay", Value(0.05)}, {"Loop", Value(1)}}));
            for (int i : {1, 2}) cbtest::writePNG(folder, "anim/" + name + "/" + name + std::to_string(i) + ".png", 8, 8);
        }
        folder.writePlist("anim/Animations.plist", animations);
        // The clips only need to exist under these names, since the tests look at which paths were
        // played and not at the sound.
        for (const char* clip : {"q0.mp3", "q1.mp3", "q2.mp3", "q3.mp3", "route.mp3"}) folder.write(clip, "clip");
    }

    void TearDown() override
    {
        // The draw source is global to CommonTools and outlives the page. Without this reset a
        // forced draw would carry over into the next test, also when a failed ASSERT left the test
        // early.
        CommonTools::setDrawSourceForTests(nullptr);
        DragPageTest::TearDown();
    }

    // A topic of the model: a picture for every button and the walker, the
    // buttons' row spread by the topic, "Step" 1.
    ValueMap topicFor(int model, const std::vector<long long>& answers, int buttons = 4, int step = 1)
    {
        ValueVector dirImgs;
        // The number of pictures is separate from the number of buttons in the layout. Asking for
        // 8 here with 9 buttons on the board leaves the ninth without a picture.
        for (int k = 1; k <= buttons; ++k) dirImgs.push_back(Value(picture("arrow", 60, 60)));
        ValueMap images = dict({{"DirImgs", Value(dirImgs)}, {"OperImgs", Value(strings({picture("walker", 50, 50)}))}});
        ValueVector answerList;
        for (long long a : answers) answerList.push_back(Value(a));
        // "Answers" is a list of lists with a single inner list, which holds the whole path on 801
        // and 802, the cells with right pictures on 803, and one arrow per question on 804.
        return dict({{"LayoutModel", Value(model)},
                     {"LayoutType", Value(1)},
                     {"Answers", Value(ValueVector{Value(answerList)})},
                     {"Images", Value(images)},
                     {"AutoLayout", Value(dict({{"Type", Value(1)}, {"RowNum", Value(1)}, {"ColNum", Value(buttons)}}))},
                     {"Animations", feedbackNames()},
                     {"ContentDubbing", Value(strings({"route.mp3"}))},
                     {"Step", Value(step)}});
    }
    // 804: three questions asking for the arrows of `answers`, with their clips.
    ValueMap quizTopic(const std::vector<long long>& answers, int step)
    {
        ValueMap t = topicFor(804, answers, 4, step);
        // The clip at index q belongs to the answer at index q, so a shuffled order must pick both
        // with the same index.
        t["ContentDubbing"] = Value(strings({"q0.mp3", "q1.mp3", "q2.mp3", "q3.mp3"}));
        // Without "AutoLayout" the buttons keep the places the layout file gives them.
        t.erase("AutoLayout");
        return t;
    }

    DirOperate* open(const ValueMap& topic, const Board& board)
    {
        // The layout has to be on disk and the topic set before the page is shown, because the
        // page reads both while it is being built.
        writeLayout(topic.at("LayoutModel").asInt(), boardLayout(topic.at("LayoutModel").asInt(), board));
        useTopic(topic);
        // A test that opens several pages removes the old one first, otherwise both would stay in
        // the scene and the animation checks would see them together.
        page = showPageAs<DirOperate>();
        return page;
    }

    // Searches below the topic's layout, so it needs page->topicNode. Rows whose layout fails to
    // load must not call it.
    Node* item(const std::string& name) const { return seekWidgetByName(page->topicNode, name); }
    ui::Widget* dirButton(int k) const { return dynamic_cast<ui::Widget*>(item("DirImg" + std::to_string(k))); }
    // A real tap on the button of the direction.
    void press(Dir d) { stage.tapNode(dirButton(static_cast<int>(d))); }
    // Taps, then lets the walk step end.
    void walk(Dir d)
    {
        press(d);
        // The extra 0.05 s makes sure the step has ended on the fixed frames. If the walker were
        // still moving, the next press would be ignored and the path would lack a cell.
        stage.advance(DirOperate::kMoveSeconds + 0.05f);
    }
    // Needs a walker in the layout, as the result of the search is used unchecked.
    Vec2 walkerAt() const { return item("OperImg1")->getPosition(); }
    std::vector<std::string> shownPieces() const
    {
        std::vector<std::string> shown;
        for (Node* child : page->topicNode->getChildren()) {
            // rfind with position 0 only matches at the very start, so this is a test for the
            // prefix "AnswerImg".
            if (child->getName().rfind("AnswerImg", 0) == 0 && child->isVisible()) shown.push_back(child->getName());
        }
        // Sorted so that a comparison depends neither on the order of the children nor on the
        // order in which the pieces were shown.
        std::sort(shown.begin(), shown.end());
        return shown;
    }

    // Removes every message box from the running scene.
    void closeBoxes()
    {
        // The boxes are collected first because removing a child changes the list of children that
        // the loop above walks through.
        std::vector<Node*> boxes;
        for (Node* child : stage.runningScene()->getChildren())
            if (child->getName() == "TipsRoot") boxes.push_back(child);
        for (Node* box : boxes) box->removeFromParent();
    }

    // A plain pointer that keeps nothing alive. After removeFromParent() or a page change in the
    // frame it must be set again before it is used.
    DirOperate* page = nullptr;
};

// ---- walking ---------------------------------------------------------------------

TEST_F(DirOperatePage, EveryDirectionStepsOneCellFromTheMiddleOfTheBoard)
{
    // The ends of the enum are pinned because the button's number minus one is used as its
    // direction: "DirImg1" walks Left and "DirImg8" walks DownRight.
    EXPECT_EQ(static_cast<int>(DirType::Left), 0);
    EXPECT_EQ(static_cast<int>(DirType::DownRight), 7);
    const struct {
        Dir button;
        DirType type;
        int column, row;  // where the walker ends, from (2, 2)
    } cases[] = {
        {Dir::Left, DirType::Left, 1, 2},          {Dir::Right, DirType::Right, 3, 2},
        {Dir::Up, DirType::Up, 2, 1},              {Dir::Down, DirType::Down, 2, 3},
        {Dir::UpLeft, DirType::UpLeft, 1, 1},      {Dir::UpRight, DirType::UpRight, 3, 1},
        {Dir::DownLeft, DirType::DownLeft, 1, 3},  {Dir::DownRight, DirType::DownRight, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        const DirOperate::Step step = DirOperate::stepOf(c.type);
        // The cases name the cell reached from (2, 2), so subtracting 2 gives the step itself.
        // UpRight ends on (3, 1), which is one column on and one row back: (1, -1).
        EXPECT_EQ(step.column, c.column - 2);
        EXPECT_EQ(step.row, c.row - 2);

        Board board;
        board.buttons = 8;
        ASSERT_NE(open(topicFor(802, {1}, 8), board), nullptr);
        // A page starts on cell (1, 1), where five of the eight directions leave the board. One
        // diagonal step to the middle makes room for all of them.
        walk(Dir::DownRight);
        ASSERT_EQ(walkerAt(), cellPlace(2, 2));
        walk(c.button);
        EXPECT_EQ(page->column, c.column);
        EXPECT_EQ(page->row, c.row);
        EXPECT_EQ(walkerAt(), cellPlace(c.column, c.row));
        // The record opens with the starting cell 1, then holds 5 for the middle and the value of
        // the last cell. For Left that is {1, 5, 4}.
        EXPECT_EQ(page->steps, (std::vector<long long>{1, 5, cellValueAt(c.column, c.row)}));
        EXPECT_FALSE(page->moving);
        page->removeFromParent();
    }
    // Numbers outside the enum give no step at all, so neither coordinate can change.
    EXPECT_EQ(DirOperate::stepOf(static_cast<DirType>(8)).column, 0);
    EXPECT_EQ(DirOperate::stepOf(static_cast<DirType>(-1)).row, 0);
}

TEST_F(DirOperatePage, TheBoardsEdgeStopsTheWalkerAndAStepMustEndFirst)
{
    Board board;
    board.buttons = 8;
    ASSERT_NE(open(topicFor(802, {1}, 8), board), nullptr);
    // Off the board from the first cell: no move, no record.
    for (Dir d : {Dir::Left, Dir::Up, Dir::UpLeft, Dir::UpRight, Dir::DownLeft}) {
        SCOPED_TRACE(static_cast<int>(d));
        press(d);
        EXPECT_FALSE(page->moving);
        // No action on the walker shows that the press was turned down outright, and not that a
        // move of no length was started.
        EXPECT_EQ(stage.actionCount(item("OperImg1")), 0u);
        EXPECT_EQ(page->steps, std::vector<long long>{1});
        EXPECT_EQ(walkerAt(), cellPlace(1, 1));
    }
    // Right starts a 0.5 s step; Down during it does nothing.
    press(Dir::Right);
    EXPECT_TRUE(page->moving);
    // Half of the 0.5 s step, so the walker must lie strictly between the two cells.
    stage.advance(0.25f);
    const Vec2 halfway = walkerAt();
    EXPECT_GT(halfway.x, cellPlace(1, 1).x);
    EXPECT_LT(halfway.x, cellPlace(2, 1).x);
    press(Dir::Down);
    // The new cell is recorded when the step starts, not when the walker arrives: 2 is already in
    // the list while the walker is on its way. The 5 that Down would add is missing.
    EXPECT_EQ(page->steps, (std::vector<long long>{1, 2}));
    // Together with the 0.25 s above this makes 0.55 s, just past the end of the step.
    stage.advance(0.3f);
    EXPECT_FALSE(page->moving);
    EXPECT_EQ(walkerAt(), cellPlace(2, 1));
    // The press made during the step was dropped and not kept for later, otherwise the walker
    // would now be leaving the first row.
    EXPECT_EQ(page->row, 1);
    // Then the next press walks.
    walk(Dir::Down);
    EXPECT_EQ(page->steps, (std::vector<long long>{1, 2, 5}));
}

TEST_F(DirOperatePage, AMissingWalkerRecordsTheStepsAndMovesNothing)
{
    Board board;
    board.walker = false;
    ASSERT_NE(open(topicFor(801, {1, 2, 5}), board), nullptr);
    EXPECT_EQ(page->walker, nullptr);
    press(Dir::Right);
    // With no walker there is no movement to wait for, so the page is ready at once and the second
    // press below works without any time passing.
    EXPECT_FALSE(page->moving);
    press(Dir::Down);
    EXPECT_EQ(page->steps, (std::vector<long long>{1, 2, 5}));
    EXPECT_EQ(page->column, 2);
    EXPECT_EQ(page->row, 2);
}

TEST_F(DirOperatePage, TheButtonsAreSpreadWiredHiddenOnesIncludedAndTheNinthDoesNothing)
{
    Board board;
    board.buttons = 9;
    board.hiddenButtons = {9};
    // Eight pictures: the ninth stays hidden as the file has it.
    ASSERT_NE(open(topicFor(802, {1}, 8), board), nullptr);
    for (int k = 1; k <= 9; ++k) {
        SCOPED_TRACE(k);
        // Wiring does not depend on visibility: the hidden ninth button is enabled and has its
        // listener too.
        EXPECT_TRUE(dirButton(k)->isTouchEnabled());
        EXPECT_TRUE(dirButton(k)->hasClickEventListener());
    }
    // Eight shown buttons spread over a row of eight cells of 125 across the area.
    for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE(k);
        // Each button sits in the middle of its cell. The first lies at 100 + 125 * 0.5 = 162.5
        // and the eighth at 100 + 125 * 7.5 = 1037.5.
        EXPECT_FLOAT_EQ(dirButton(k)->getPositionX(), kButtonArea.origin.x + 125.f * (static_cast<float>(k) - 0.5f));
    }
    // The ninth has no direction: nothing happens, even from the middle.
    walk(Dir::DownRight);
    // A hidden button cannot be hit by a tap, so it is shown and moved to a free spot between the
    // button row and "PlayBtn" before it is tapped.
    dirButton(9)->setVisible(true);
    dirButton(9)->setPosition(Vec2(1150, 540));
    stage.tapNode(dirButton(9));
    stage.advance(0.6f);
    EXPECT_EQ(page->steps, (std::vector<long long>{1, 5}));
    EXPECT_FALSE(page->moving);
    // The handler is also called directly, since no tap can produce numbers this far outside the
    // enum. None of them may reach the record.
    page->onDirBtn(dirButton(9), static_cast<DirType>(8));
    page->onDirBtn(dirButton(9), static_cast<DirType>(INT_MAX));
    page->onDirBtn(dirButton(9), static_cast<DirType>(-1));
    EXPECT_EQ(page->steps, (std::vector<long long>{1, 5}));
}

TEST_F(DirOperatePage, ThePlayButtonPlaysTheClipOfTheCountAndTheBarStartsEmpty)
{
    Board board;
    ASSERT_NE(open(topicFor(801, {1, 2}), board), nullptr);
    auto* bar = dynamic_cast<ui::LoadingBar*>(item("LoadingBar"));
    ASSERT_NE(bar, nullptr);
    // The layout has the bar at 100, so 0 shows that the page emptied it on opening.
    EXPECT_FLOAT_EQ(bar->getPercent(), 0.f);
    stage.tapNode(page->playBtn);
    EXPECT_EQ(soundsPlayed("route.mp3"), 1);
    EXPECT_FLOAT_EQ(bar->getPercent(), 0.f);
    // Every step is done from the start on a topic without "Step": the buttons
    // do nothing, but the clip still plays.
    ValueMap noStep = topicFor(801, {1, 2});
    // A missing "Step" counts as 0, and the count of 0 has already reached it. That is why the
    // buttons are finished before the first press.
    noStep.erase("Step");
    page->removeFromParent();
    ASSERT_NE(open(noStep, board), nullptr);
    press(Dir::Right);
    EXPECT_EQ(page->steps, std::vector<long long>{1});
    stage.tapNode(page->playBtn);
    // The list of played sounds is not cleared between the two pages, so the second page's tap
    // brings the total to 2.
    EXPECT_EQ(soundsPlayed("route.mp3"), 2);
}

// ---- the path judged on Confirm (801, 802) --------------------------------------------

TEST_F(DirOperatePage, ThePathMustBeTheAnswerExactlyAndItsPiecesShowWhateverTheVerdict)
{
    const struct {
        const char* name;
        std::vector<Dir> walk;
        bool right;
        std::vector<std::string> pieces;
    } cases[] = {
        {"exactly the answer", {Dir::Right, Dir::Down}, true, {"AnswerImg12", "AnswerImg25"}},
        {"one step longer", {Dir::Right, Dir::Down, Dir::Down}, false, {"AnswerImg12", "AnswerImg25", "AnswerImg58"}},
        {"one step short", {Dir::Right}, false, {"AnswerImg12"}},
        {"no step", {}, false, {}},
        {"another way to 5", {Dir::Down, Dir::Right}, false, {"AnswerImg14", "AnswerImg45"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board board;
        // The answer {1, 2, 5} includes the starting cell. The walk Right, Down records exactly
        // that, while Down, Right gives {1, 4, 5}: the same end by another path, and wrong.
        ASSERT_NE(open(topicFor(801, {1, 2, 5}), board), nullptr);
        for (Dir d : c.walk) walk(d);
        // Walking alone shows no piece; they appear only once the path is judged.
        EXPECT_TRUE(shownPieces().empty());
        page->checkAnswer();
        // The common feedback anchored at the frame (the page's parent), so it lies
        // beside the frame; it counts nothing.
        EXPECT_TRUE(animationsIn(frame).empty());
        EXPECT_EQ(animationsIn(stage.runningScene()),
                  std::vector<std::string>{c.right ? "RightCommon" : "WrongCommon"});
        EXPECT_EQ(SubManage::getInstance()->rightCount, 0);
        // A piece is named by two cells that follow each other in the record. {1, 2, 5, 8} gives
        // 12, 25 and 58; a path of one cell has no pair and shows nothing.
        EXPECT_EQ(shownPieces(), c.pieces);
        // The feedback lies outside the page and would not leave with it, so it is finished before
        // the page goes. Otherwise the next case would find it in the scene.
        finishAnimations();
        page->removeFromParent();
    }
}

TEST_F(DirOperatePage, ConfirmInTheFrameJudgesThePathOn801And802AndNothingOn803And804)
{
    for (int model : {801, 802, 803, 804}) {
        SCOPED_TRACE(model);
        Board board;
        ValueMap topic = topicFor(model, {1, 2});
        topic["FuncBtns"] = Value("0&1&2&3&5");
        // Written before the frame is built, because the page loads its layout as the frame opens
        // it.
        writeLayout(model, boardLayout(model, board));
        TopicLayer* layer = hostFrame(topic);
        ASSERT_NE(layer, nullptr);
        page = dynamic_cast<DirOperate*>(layer->getPage());
        ASSERT_NE(page, nullptr);
        // On 804 the arrows answer questions and do not walk, so there is no path to prepare.
        if (model != 804) {
            walk(Dir::Right);
            ASSERT_EQ(page->steps, (std::vector<long long>{1, 2}));
        }
        // Names the base class because press(Dir) of this fixture hides the press that taps the
        // frame's function buttons.
        LessonHostTest::press(FuncBtn::Confirm);
        const bool checks = model == 801 || model == 802;
        EXPECT_EQ(animationsIn(stage.runningScene()),
                  checks ? std::vector<std::string>{"RightCommon"} : std::vector<std::string>{});
        EXPECT_EQ(shownPieces(), checks ? std::vector<std::string>{"AnswerImg12"} : std::vector<std::string>{});
        // Never counted: the page stays open for more.
        EXPECT_EQ(SubManage::getInstance()->rightCount, 0);
        finishAnimations();
    }
}

// ---- pictures on the board (803) ----------------------------------------------------

TEST_F(DirOperatePage, AWrongPictureKeepsTheWalkerAndTheAnswersPictureEndsTheStep)
{
    Board board;
    // A wrong picture on cell 3, the answer's on cell 7 a fraction off the cell
    // (the same whole numbers), a third one a whole unit off cell 6.
    const Vec2 seven = cellPlace(1, 3);
    // Places are compared after dropping the fraction. Cell 7 lies at (300, 240), and (300.6,
    // 240.4) still becomes (300, 240), so it matches; rounding would give 301. Cell 6 lies at
    // (620, 360), and 619 does not match.
    board.pictures = {cellPlace(3, 1), seven + Vec2(0.6f, 0.4f), cellPlace(3, 2) + Vec2(-1.f, 0.f)};
    board.places = 2;
    // The cell reached in this test is the second answer. This tells a page that uses the matching
    // answer's index from one that takes the first animation or place.
    ValueMap topic = topicFor(803, {9, 7});
    topic["Animations"] = Value(dict({{"Right", Value("R")}, {"Wrong", Value("W")}, {"Celebrate", Value("C")},
                                      {"Contents", Value(strings({"P", "Q"}))}}));
    ASSERT_NE(open(topic, board), nullptr);
    ASSERT_EQ(page->contItems.size(), 3u);
    SubManage* lesson = SubManage::getInstance();

    // checkCell by itself: empty cells 0, the wrong picture -1, the answer 1.
    EXPECT_EQ(page->checkCell(item("PosNode21")), 0);
    EXPECT_EQ(page->checkCell(item("PosNode31")), -1);
    EXPECT_EQ(page->checkCell(item("PosNode32")), 0);
    EXPECT_EQ(page->checkCell(item("PosNode13")), 1);
    // An index into the answers, counted from 0: cell 7 stands second in {9, 7}. It later selects
    // both the content "Q" and the place "AniImg2".
    EXPECT_EQ(page->matchedAnswer, 1);
    // The direct call above left its match behind. Clearing it means the walk below has to find
    // the answer by itself.
    page->matchedAnswer = 0;

    walk(Dir::Right);
    EXPECT_EQ(page->steps, (std::vector<long long>{1, 2}));
    // Onto the wrong picture: the common wrong feedback over the page itself (in
    // its parent), and nothing moves or is recorded.
    press(Dir::Right);
    // A wrong step on 803 puts its feedback inside the frame, next to the page, while the judging
    // of a path on 801 puts it beside the frame in the scene.
    EXPECT_EQ(animationsIn(frame), std::vector<std::string>{"WrongCommon"});
    EXPECT_FALSE(page->moving);
    EXPECT_EQ(page->steps, (std::vector<long long>{1, 2}));
    // The cell is checked before the walker sets off, so a wrong picture acts like a wall and the
    // walker may go round it.
    EXPECT_EQ(walkerAt(), cellPlace(2, 1));
    finishAnimations();
    // Past the picture a unit off cell 6: an empty cell.
    walk(Dir::Down);
    walk(Dir::Right);
    EXPECT_EQ(page->steps, (std::vector<long long>{1, 2, 5, 6}));
    EXPECT_EQ(lesson->rightCount, 0);
    // From cell 6 the walker goes back over 5 and 4 so that Down leads to cell 7. Visiting a cell
    // again is allowed and is recorded again.
    walk(Dir::Left);
    walk(Dir::Left);
    press(Dir::Down);
    // The count waits for the walker to arrive.
    EXPECT_EQ(lesson->rightCount, 0);
    stage.advance(DirOperate::kMoveSeconds + 0.02f);
    EXPECT_EQ(lesson->rightCount, 1);
    EXPECT_FALSE(page->walker->isVisible());
    // All pictures go, the wrong one on cell 3 included, and not just the one that was reached.
    for (Node* picture : page->contItems) EXPECT_FALSE(picture->isVisible());
    EXPECT_EQ(soundsPlayed("SubjectRight.mp3"), 1);
    // The second answer's animation ("Q") at "AniImg2", kept at its end; no
    // celebration.
    Node* place = item("AniImg2");
    EXPECT_EQ(animationsIn(page->topicNode), std::vector<std::string>{"Q"});
    for (Node* child : page->topicNode->getChildren()) {
        // The animation is a plain sprite among the layout's children, which are widgets or bare
        // nodes. That is how the loop picks it out without knowing its name.
        if (dynamic_cast<Sprite*>(child) && !dynamic_cast<ui::Widget*>(child)) {
            EXPECT_EQ(child->getPosition(), place->getPosition());
        }
    }
    stage.advance(0.3f);
    EXPECT_EQ(animationsIn(page->topicNode), std::vector<std::string>{"Q"});
    EXPECT_TRUE(animationsIn(frame).empty());
    // Step 1 reached: the buttons do nothing more.
    page->walker->setVisible(true);
    press(Dir::Up);
    // The seven entries are 1, 2, 5, 6, 5, 4 and 7.
    EXPECT_EQ(page->steps.size(), 7u);
    EXPECT_FALSE(page->moving);
}

TEST_F(DirOperatePage, AnArrivalWithoutAPlaceOrAFirstContentPlaysNothingButCounts)
{
    const struct {
        const char* name;
        int places;
        std::vector<std::string> contents;
    } cases[] = {
        {"no AniImg1", 0, {"P"}},
        {"an empty first content", 1, {"", "P"}},
        {"no contents", 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board board;
        board.pictures = {cellPlace(2, 1)};
        board.places = c.places;
        ValueMap topic = topicFor(803, {2});
        ValueVector contents;
        for (const std::string& s : c.contents) contents.push_back(Value(s));
        topic["Animations"] = Value(dict({{"Right", Value("R")}, {"Contents", Value(contents)}}));
        ASSERT_NE(open(topic, board), nullptr);
        // The played sounds add up over the cases, so each case compares with the number it found
        // at its start.
        const int sounds = soundsPlayed("SubjectRight.mp3");
        walk(Dir::Right);
        // Still 1 in each round: the missing animation does not cost the learner the step, and the
        // count does not carry over from the page before.
        EXPECT_EQ(SubManage::getInstance()->rightCount, 1);
        EXPECT_EQ(soundsPlayed("SubjectRight.mp3"), sounds);
        EXPECT_TRUE(animationsIn(page->topicNode).empty());
        page->removeFromParent();
    }
}

// The wrong feedback of a step lies over the page itself, in the frame. When the
// frame goes mid-feedback (the section changes), nothing of it is left behind and
// the next page's feedback plays.
TEST_F(DirOperatePage, LeavingDuringAStepsWrongFeedbackLeavesNoPanelAndTheNextFeedbackPlays)
{
    SubManage* lesson = SubManage::getInstance();
    SFAnimation* player = SFAnimation::getInstance();
    // The second round is the real check. If the player or the lesson had stayed busy after the
    // first, the wrong feedback would not appear again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Board board;
        // The picture lies on cell 2 and the answer is 7, so the first step to the right meets a
        // wrong picture.
        board.pictures = {cellPlace(2, 1)};
        ASSERT_NE(open(topicFor(803, {7}), board), nullptr);
        press(Dir::Right);
        ASSERT_EQ(animationsIn(frame), std::vector<std::string>{"WrongCommon"});
        EXPECT_TRUE(lesson->commonBusy);
        ASSERT_NE(player->getModalPanel(), nullptr);
        // The panel must hang in the frame. Only then does it leave the scene together with it.
        EXPECT_EQ(player->getModalPanel()->getParent(), frame);
        // Short of the animation's end, so the frame is removed while the feedback is still
        // running.
        stage.advance(0.03f);
        // The frame leaves with the page and the feedback in it.
        frame->removeFromParent();
        stage.advance(0.3f);
        EXPECT_EQ(player->getModalPanel(), nullptr);
        // The busy mark belongs to the lesson, not to the page, so it has to be released even
        // though the animation never reached its end.
        EXPECT_FALSE(lesson->commonBusy);
        // The fixture shows its pages in this frame, so the next round needs a new one in the
        // running scene.
        frame = Node::create();
        stage.runningScene()->addChild(frame, 101);
    }
}

// ---- the listening quiz (804) -----------------------------------------------------

TEST_F(DirOperatePage, TheQuizAsksByPlayAndJudgesEachAnswerAtOnce)
{
    Board board;
    board.cells = false;
    board.pieces = false;
    board.walker = false;
    board.result = true;
    ASSERT_NE(open(quizTopic({2, 4, 1}, 3), board), nullptr);
    SubManage* lesson = SubManage::getInstance();
    // One entry for each question, holding indexes into the answers and clips in the order they
    // are asked.
    ASSERT_EQ(page->questionOrder.size(), 3u);
    // No spread on 804: the buttons stay where the file puts them.
    EXPECT_FLOAT_EQ(dirButton(1)->getPositionX(), 250.f);

    // Before Play: the tip, nothing else.
    press(Dir::Right);
    EXPECT_EQ(messageBoxes(), std::vector<std::string>{"Press play and listen first."});
    EXPECT_EQ(lesson->rightCount, 0);
    EXPECT_TRUE(animationsIn(frame).empty());
    closeBoxes();

    const std::vector<long long> answers = {2, 4, 1};
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        // The order is drawn at random here, so the test asks the page which question comes n-th
        // and works out the clip and the right arrow from it.
        const int q = page->questionOrder[static_cast<std::size_t>(n)];
        stage.tapNode(page->playBtn);
        EXPECT_EQ(audio->plays().back().path, "q" + std::to_string(q) + ".mp3");
        EXPECT_TRUE(page->questionPlayed);
        // A wrong arrow, twice: wrong each time, the question still played.
        const int right = static_cast<int>(answers[static_cast<std::size_t>(q)]);
        // Gives another arrow from 1 to 4 that is never the right one: 2 becomes 3, and 4 becomes
        // 1.
        const int wrong = right % 4 + 1;
        for (int attempt = 0; attempt < 2; ++attempt) {
            stage.tapNode(dirButton(wrong));
            EXPECT_EQ(animationsIn(frame), std::vector<std::string>{"WrongCommon"});
            EXPECT_EQ(lesson->rightCount, n);
            // A wrong answer leaves the question open, so the learner may try again without
            // pressing Play.
            EXPECT_TRUE(page->questionPlayed);
            finishAnimations();
        }
        // The right arrow: the topic's right animation on "ResultImg1".
        stage.tapNode(dirButton(right));
        EXPECT_EQ(animationsIn(page->topicNode), std::vector<std::string>{"R"});
        EXPECT_EQ(lesson->rightCount, n + 1);
        // A right answer closes the question. Until Play is pressed again an arrow only brings the
        // tip, which the next block checks.
        EXPECT_FALSE(page->questionPlayed);
        // Play is switched off once the count reaches "Step", here 3, so it is still enabled after
        // the first two right answers.
        EXPECT_EQ(page->playBtn->isEnabled(), n < 2);
        finishAnimations();
        // The next answer needs the next question first.
        if (n < 2) {
            stage.tapNode(dirButton(right));
            EXPECT_EQ(messageBoxes().size(), 1u);
            closeBoxes();
            EXPECT_EQ(lesson->rightCount, n + 1);
        }
    }
    // Done: the buttons change nothing, no tip comes.
    for (int k = 1; k <= 4; ++k) stage.tapNode(dirButton(k));
    // Reaching "Step" is tested before the question of whether Play was pressed. In the other
    // order these taps would bring the tip.
    EXPECT_TRUE(messageBoxes().empty());
    EXPECT_EQ(lesson->rightCount, 3);
}

TEST_F(DirOperatePage, TheQuizUsesTheCommonFeedbackWithoutAResultAndIgnoresTheDiagonals)
{
    Board board;
    board.cells = false;
    board.pieces = false;
    board.buttons = 8;
    ASSERT_NE(open(quizTopic({3}, 1), board), nullptr);
    stage.tapNode(page->playBtn);
    // Values 4-7 are no answers.
    for (int k = 5; k <= 8; ++k) stage.tapNode(dirButton(k));
    // The diagonal arrows are ignored altogether, even with a question open: they are not judged
    // wrong and bring no tip.
    EXPECT_TRUE(animationsIn(frame).empty());
    EXPECT_TRUE(messageBoxes().empty());
    stage.tapNode(dirButton(3));
    // The layout has no "ResultImg1" for the topic's own right animation, so the common one is
    // shown in the frame.
    EXPECT_EQ(animationsIn(frame), std::vector<std::string>{"RightCommon"});
    EXPECT_EQ(SubManage::getInstance()->rightCount, 1);
    EXPECT_FALSE(page->playBtn->isEnabled());
}

TEST_F(DirOperatePage, EveryDrawnOrderIsAPermutationAndRebuildsFollowTheDraws)
{
    // Forced draws at both ends of the range and past it.
    for (int forced : {0, 32767, RAND_MAX}) {
        for (std::size_t n : {1u, 3u, 4u}) {
            SCOPED_TRACE(std::to_string(forced) + " / " + std::to_string(n));
            CommonTools::setDrawSourceForTests([forced] { return forced; });
            std::vector<long long> answers;
            // Answers repeat from 1 to 4 and stay valid arrows for any number of questions. The
            // order holds indexes, so equal answers would not hide a missing question.
            for (std::size_t i = 0; i < n; ++i) answers.push_back(static_cast<long long>(i % 4) + 1);
            Board board;
            board.cells = false;
            ASSERT_NE(open(quizTopic(answers, static_cast<int>(n)), board), nullptr);
            // A sorted copy equal to 0, 1, ... n - 1 proves that each question comes exactly once.
            std::vector<int> sorted = page->questionOrder;
            std::sort(sorted.begin(), sorted.end());
            std::vector<int> all;
            for (std::size_t i = 0; i < n; ++i) all.push_back(static_cast<int>(i));
            EXPECT_EQ(sorted, all);
            page->removeFromParent();
        }
    }
    // One draw per pick, in pool order: a script of draws decides the order.
    auto scripted = [](std::vector<int> draws) {
        // The position is shared, so copies of the returned function go on from the same draw. A
        // position held by value would start over in each copy.
        auto at = std::make_shared<std::size_t>(0);
        // Starts again from the front once the script is used up, so an extra draw never reads
        // past its end.
        return [draws, at] { return draws[(*at)++ % draws.size()]; };
    };
    Board board;
    board.cells = false;
    // The draw d picks entry int(d / 32767 * 1e6) % pool size: 0 picks the
    // first, 1 (30 % 3 = 0, then 30 % 2 = 0) too; 32767 picks 1e6 % 3 = 1.
    CommonTools::setDrawSourceForTests(scripted({0, 0, 0}));
    ASSERT_NE(open(quizTopic({1, 2, 3}, 3), board), nullptr);
    const std::vector<int> first = page->questionOrder;
    // Each draw takes the first of those left: 0 from {0, 1, 2}, then 1 from {1, 2}, then 2.
    EXPECT_EQ(first, (std::vector<int>{0, 1, 2}));
    page->removeFromParent();
    CommonTools::setDrawSourceForTests(scripted({32767, 32767, 0}));
    ASSERT_NE(open(quizTopic({1, 2, 3}, 3), board), nullptr);
    EXPECT_NE(page->questionOrder, first);
    // The first draw takes entry 1 of {0, 1, 2}. Two are left, 1000000 % 2 = 0 takes question 0,
    // and the last draw takes 2. Those left keep their order when one is taken out.
    EXPECT_EQ(page->questionOrder, (std::vector<int>{1, 0, 2}));
}

// ---- content from outside --------------------------------------------------------

// Each row brings a broken topic or layout into a real frame: nothing crashes or
// reaches outside a table, the step is skipped or judged wrong, and Down, Up and
// Reset still work. A well-formed walk of the same lesson plays after each row.
TEST_F(DirOperatePage, BrokenTopicsAndLayoutsAreSkippedOrJudgedWrong)
{
    SubManage* lesson = SubManage::getInstance();
    // Has no "ResultImg1", so right answers in these rows show the common feedback in the frame.
    auto quizBoard = [] {
        Board b;
        b.cells = false;
        b.pieces = false;
        b.walker = false;
        return b;
    };
    auto list = [](std::vector<Value> values) { return ValueVector(values.begin(), values.end()); };
    auto withAnswers = [](ValueMap topic, const ValueVector& answers) {
        topic["Answers"] = Value(ValueVector{Value(answers)});
        return topic;
    };
    // A value that is no number, used where an answer is expected.
    const Value aDict(dict({{"a", Value(1)}}));
    // make() prepares the files and returns the topic before the frame is built; check() runs on
    // the opened page. The lambdas refer to the locals of this test, so the rows must not outlive
    // it.
    struct Row {
        const char* name;
        std::function<ValueMap()> make;
        std::function<void()> check;
    };
    const Row rows[] = {
        {"801 without its layout file",
         [&] {
             // Layout files stay in the folder from row to row, so a row has to write or remove
             // the one it depends on and cannot count on the state left before it.
             folder.remove("Topic801.csb");
             return topicFor(801, {1, 2});
         },
         [&] {
             EXPECT_EQ(page->topicNode, nullptr);
             EXPECT_EQ(messageBoxes(), std::vector<std::string>{"File missing:Topic801.csb"});
             EXPECT_EQ(buttonsShown(), "0&1&2&3&5");
             LessonHostTest::press(FuncBtn::Confirm);
             // Without a layout there are no arrows to walk with, so the path cannot become {1,
             // 2}. Confirm still answers instead of staying silent.
             EXPECT_EQ(animationsIn(stage.runningScene()), std::vector<std::string>{"WrongCommon"});
         }},
        {"804 with a layout that does not parse",
         [&] {
             folder.write("Topic804.csb", "{\"version\": 1, \"root\": {\"kind\": ");
             return quizTopic({1, 2, 3}, 3);
         },
         [&] {
             EXPECT_EQ(page->topicNode, nullptr);
             // A layout that exists but cannot be read is reported in the log only, unlike a
             // missing one, which brings the message box.
             EXPECT_TRUE(messageBoxes().empty());
             // The order depends on the topic alone, so it is drawn even though the page has
             // nothing to show.
             EXPECT_EQ(page->questionOrder.size(), 3u);
             EXPECT_EQ(page->playBtn, nullptr);
         }},
        {"801 answers as text are their numbers",
         [&] {
             writeLayout(801, boardLayout(801, Board()));
             return withAnswers(topicFor(801, {}), list({Value("1"), Value("2")}));
         },
         [&] {
             walk(Dir::Right);
             page->checkAnswer();
             EXPECT_EQ(animationsIn(stage.runningScene()), std::vector<std::string>{"RightCommon"});
         }},
        {"801 answers of a dictionary and 2^31 - 1 are wrong",
         [&] {
             Board b;
             b.cellTags = {{2, INT_MAX}};
             writeLayout(801, boardLayout(801, b));
             return withAnswers(topicFor(801, {}), list({Value(1), Value(2147483647LL), aDict}));
         },
         [&] {
             walk(Dir::Right);
             walk(Dir::Left);
             // Cell 2 is recorded as 2147483647 - 30000 = 2147453647. This is not the 2147483647
             // in the answer, so the path is wrong at its second entry already.
             EXPECT_EQ(page->steps, (std::vector<long long>{1, 2147483647LL - 30000, 1}));
             page->checkAnswer();
             EXPECT_EQ(animationsIn(stage.runningScene()), std::vector<std::string>{"WrongCommon"});
             // No piece is named after such a value, so the search finds nothing and nothing is
             // shown.
             EXPECT_TRUE(shownPieces().empty());
         }},
        {"801 cells tagged at the int limits are recorded in 64 bits",
         [&] {
             Board b;
             b.cellTags = {{2, INT_MIN}, {4, INT_MAX}};
             writeLayout(801, boardLayout(801, b));
             return topicFor(801, {1, 2});
         },
         [&] {
             walk(Dir::Right);
             walk(Dir::Left);
             walk(Dir::Down);
             // -2147483648 - 30000 = -2147513648 does not fit into 32 bits. The expected values
             // are widened before the subtraction for the same reason.
             EXPECT_EQ(page->steps,
                       (std::vector<long long>{1, static_cast<long long>(INT_MIN) - 30000, 1,
                                               static_cast<long long>(INT_MAX) - 30000}));
             page->checkAnswer();
             EXPECT_EQ(animationsIn(stage.runningScene()), std::vector<std::string>{"WrongCommon"});
         }},
        {"801 without cells, buttons, play button or bar",
         [&] {
             Board b;
             b.cells = false;
             b.buttons = 0;
             b.playButton = false;
             writeLayout(801, boardLayout(801, b));
             return topicFor(801, {1});
         },
         [&] {
             EXPECT_EQ(page->playBtn, nullptr);
             EXPECT_EQ(page->loadingBar, nullptr);
             // Called directly because the layout has no arrows. With no cells to step on, the
             // move must leave the record alone.
             page->move(1, 0);
             page->onPlayBtn(nullptr);
             EXPECT_EQ(page->steps, std::vector<long long>{1});
             // The path [1] is the answer.
             page->checkAnswer();
             EXPECT_EQ(animationsIn(stage.runningScene()), std::vector<std::string>{"RightCommon"});
         }},
        {"804 buttons tagged at the int limits",
         [&] {
             Board b = quizBoard();
             b.buttonTags = {{1, INT_MIN}, {2, INT_MAX}};
             writeLayout(804, boardLayout(804, b));
             // The answer equals the tag of button 2 minus 40000, which is 2147443647. A straight
             // arrow is thus judged by its tag whatever its size, while the diagonals are left out
             // by their direction.
             return quizTopic({static_cast<long long>(INT_MAX) - 40000}, 1);
         },
         [&] {
             stage.tapNode(page->playBtn);
             stage.tapNode(dirButton(1));
             EXPECT_EQ(animationsIn(frame), std::vector<std::string>{"WrongCommon"});
             finishAnimations();
             stage.tapNode(dirButton(2));
             EXPECT_EQ(animationsIn(frame), std::vector<std::string>{"RightCommon"});
             EXPECT_EQ(lesson->rightCount, 1);
         }},
        {"804 answers as text, a dictionary and 2^31 - 1",
         [&] {
             writeLayout(804, boardLayout(804, quizBoard()));
             // Draws of 0 always take the first question left, so the questions come in the order
             // of the list and the check can name the right button.
             CommonTools::setDrawSourceForTests([] { return 0; });
             return withAnswers(quizTopic({}, 3), list({Value("3"), aDict, Value(2147483647LL)}));
         },
         [&] {
             ASSERT_EQ(page->questionOrder, (std::vector<int>{0, 1, 2}));
             stage.tapNode(page->playBtn);
             stage.tapNode(dirButton(3));
             EXPECT_EQ(lesson->rightCount, 1);
             finishAnimations();
             // Question 2 reads as 0: no button answers it.
             stage.tapNode(page->playBtn);
             for (int k = 1; k <= 4; ++k) {
                 stage.tapNode(dirButton(k));
                 // Each of the four straight arrows is a wrong answer here, so the lesson cannot
                 // get past this question, but the page goes on judging.
                 EXPECT_EQ(animationsIn(frame), std::vector<std::string>{"WrongCommon"}) << k;
                 finishAnimations();
             }
             EXPECT_EQ(lesson->rightCount, 1);
         }},
        {"804 with Step 5 and three questions: Play after the last sounds nothing",
         [&] {
             writeLayout(804, boardLayout(804, quizBoard()));
             CommonTools::setDrawSourceForTests([] { return 0; });
             return quizTopic({1, 2, 3}, 5);
         },
         [&] {
             for (int k = 1; k <= 3; ++k) {
                 stage.tapNode(page->playBtn);
                 stage.tapNode(dirButton(k));
                 finishAnimations();
             }
             ASSERT_EQ(lesson->rightCount, 3);
             // Remembers the number of sounds so that silence can be shown by an unchanged total.
             const std::size_t sounds = audio->plays().size();
             stage.tapNode(page->playBtn);
             EXPECT_EQ(audio->plays().size(), sounds);
             // Play marks a question as asked even when none is left, so the tap below is judged
             // wrong and does not bring the tip.
             EXPECT_TRUE(page->questionPlayed);
             stage.tapNode(dirButton(1));
             EXPECT_EQ(animationsIn(frame), std::vector<std::string>{"WrongCommon"});
             EXPECT_EQ(lesson->rightCount, 3);
             // Only three right answers are possible while "Step" asks for five, so the lesson
             // never finishes and Play stays enabled.
             EXPECT_TRUE(page->playBtn->isEnabled());
         }},
        {"804 with fewer clips than questions",
         [&] {
             writeLayout(804, boardLayout(804, quizBoard()));
             CommonTools::setDrawSourceForTests([] { return 0; });
             ValueMap t = quizTopic({1, 2}, 2);
             t["ContentDubbing"] = Value(strings({"q0.mp3"}));
             return t;
         },
         [&] {
             stage.tapNode(page->playBtn);
             EXPECT_EQ(soundsPlayed("q0.mp3"), 1);
             stage.tapNode(dirButton(1));
             finishAnimations();
             const std::size_t sounds = audio->plays().size();
             stage.tapNode(page->playBtn);
             // The second question has no clip and stays silent, but pressing Play still counts as
             // asking it, so the answer below is accepted.
             EXPECT_EQ(audio->plays().size(), sounds);
             stage.tapNode(dirButton(2));
             EXPECT_EQ(lesson->rightCount, 2);
             EXPECT_FALSE(page->playBtn->isEnabled());
         }},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Some rows force their draws in make(). Resetting first keeps that from reaching the rows
        // that follow.
        CommonTools::setDrawSourceForTests(nullptr);
        // Lets the checks count sounds from zero in each row.
        audio->clearRecords();
        ValueMap bad = row.make();
        bad["FuncBtns"] = Value("0&1&2&3&5");
        // Must exist before the frame is built, as the failure to load is logged while the page
        // opens.
        cbtest::LogRecorder log;
        TopicLayer* layer = hostFrame(bad);
        ASSERT_NE(layer, nullptr);
        page = dynamic_cast<DirOperate*>(layer->getPage());
        ASSERT_NE(page, nullptr);
        // With neither a layout nor a message box, the file was there but could not be read. The
        // log is then the only trace of it.
        if (!page->topicNode && messageBoxes().empty()) {
            EXPECT_TRUE(log.contains("CSLoader: cannot load layout \"Topic"));
        }
        // An ASSERT inside a row's lambda leaves only that lambda, so the frame is still tried and
        // the other rows still run after a failure.
        row.check();
        finishAnimations();
        closeBoxes();
        // The frame still works: the answer page, then the page anew, then Reset.
        LessonHostTest::press(FuncBtn::Down);
        // From here on the page opened above is gone from the frame, so `page` is not used again
        // until it is set for the well-formed walk.
        EXPECT_NE(dynamic_cast<DownPage*>(layer->getPage()), nullptr);
        EXPECT_EQ(buttonsShown(), "0&1&2&4");
        LessonHostTest::press(FuncBtn::Up);
        ASSERT_NE(dynamic_cast<DirOperate*>(layer->getPage()), nullptr);
        // The page is built anew after Up, and the right answers from before are not kept.
        EXPECT_EQ(lesson->rightCount, 0);
        LessonHostTest::press(FuncBtn::Reset);
        ASSERT_NE(dynamic_cast<DirOperate*>(layer->getPage()), nullptr);
        // Opening the page again can bring up the missing file's message once more.
        closeBoxes();

        // A well-formed walk in the same frame is still judged right.
        writeLayout(801, boardLayout(801, Board()));
        ValueMap good = topicFor(801, {1, 2, 5});
        good["FuncBtns"] = Value("0&1&2&3&5");
        // Only the topic is exchanged; Reset makes the same frame build its page from it. This
        // shows that the broken content left no damage in the frame itself.
        useTopic(good);
        LessonHostTest::press(FuncBtn::Reset);
        page = dynamic_cast<DirOperate*>(layer->getPage());
        ASSERT_NE(page, nullptr);
        walk(Dir::Right);
        walk(Dir::Down);
        LessonHostTest::press(FuncBtn::Confirm);
        EXPECT_EQ(animationsIn(stage.runningScene()), std::vector<std::string>{"RightCommon"});
        EXPECT_EQ(shownPieces(), (std::vector<std::string>{"AnswerImg12", "AnswerImg25"}));
        finishAnimations();
        // Each row opens a frame of its own, so this one leaves before the next is built.
        layer->removeFromParent();
        stage.step();
    }
}

TEST(LessonDraws, NoLessonCodeCallsRandOfItsOwn)
{
    // Every draw of the lesson player goes through CommonTools.
    namespace fs = std::filesystem;
    const fs::path root = fs::path(CLASSBRIDGE_SOURCE_DIR) / "lesson";
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        // Other files, such as data or build scripts, are not searched.
        if (ext != ".cpp" && ext != ".h") continue;
        ++files;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        // Plain text search, so comments and strings count as well. Going on from at + 1 finds
        // each occurrence in the file.
        for (std::size_t at = s.find("rand("); at != std::string::npos; at = s.find("rand(", at + 1)) {
            // At the start of a file there is no character before, and a space stands in for it,
            // so the match counts as a call.
            const char before = at > 0 ? s[at - 1] : ' ';
            // A letter, digit or underscore before the match means that it is the end of a longer
            // name, as in "srand(", and passes. "std::rand(" has a colon there and fails. The cast
            // is needed because isalnum is undefined for negative characters.
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(before)) || before == '_')
                << entry.path() << " calls rand( at " << at;
        }
    }
    // A folder with no source files would pass the loop without checking anything, so a minimum
    // number of files is required.
    EXPECT_GT(files, 10);
}

} // namespace
