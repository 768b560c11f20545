// The line, jigsaw and stacking pages over topics and layouts that a lesson file
// or a package could bring broken: a missing or unreadable layout, numbers that
// pick no cell or item, grids of absurd sizes, answers of the wrong kind. Every
// row is driven by real drags in a real page frame: nothing crashes, nothing
// outside the page changes, the drop goes back or the verdict is wrong. After
// each row a well-formed topic of the same lesson still plays and is judged right.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cocos2d.h"
#include "editor/LayoutBuilder.h"
#include "lesson/FuncBtnLayer.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"
#include "lesson/exercises/DragSort.h"
#include "lesson/exercises/Jigsaw.h"
#include "lesson/exercises/LineImage.h"
#include "DragPageHost.h"
#include "support/Images.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cocos2d::layout;
using namespace dragtest;

namespace {

// Points spread over the board, for touches that must find nothing.
const Vec2 kEverywhere[] = {{200, 500}, {640, 360}, {1000, 200}, {360, 330}, {900, 330}};

// Three pictures on each side of a 302 page: OperImg at x 300, LineImg at x 900,
// spread down "Layout1" (100, 100) 1000 x 450.
NodeBuilder linesLayout()
{
    // All three pictures of a side start on the same spot, hidden and 60 x 40. Telling them apart
    // by touch therefore depends on the page filling them and spreading them over "Layout1". Tags
    // 10001 to 10003 repeat on both sides, so a number alone does not say which side is meant.
    NodeBuilder root = node("Topic302").size(1280, 720);
    root.child(panel("Layout1", 1000, 450).pos(100, 100));
    for (int i = 1; i <= 3; ++i) {
        root.child(imageView("OperImg" + std::to_string(i)).tag(10000 + i).pos(300, 300).size(60, 40).visible(false));
        root.child(imageView("LineImg" + std::to_string(i)).tag(10000 + i).pos(900, 300).size(60, 40).visible(false));
    }
    return root;
}

// A 2 x 3 jigsaw over a 600 x 400 picture at (640, 360); cell tags may be set,
// and piece 2 may be a text of that name.
NodeBuilder jigsawLayout(bool picture = true, int firstCellTag = 20001, bool textPiece = false)
{
    // With the default 2 x 3 grid the 600 x 400 picture is cut into cells of 200 x 200. Centred at
    // (640, 360) it begins at x 340 and ends at y 560 on top, so the middle of cell 1 is (440,
    // 460), the drop point the rows below use.
    NodeBuilder root = node("Topic601").size(1280, 720);
    root.child(panel("Layout1", 1200, 120).pos(40, 0));
    // The cells take their place and size from this picture, so leaving it out is how a row gets a
    // page with pieces but no cells.
    if (picture) root.child(imageView("BgImg1").pos(640, 360).size(10, 10).visible(false));
    for (int n = 1; n <= 6; ++n) {
        // Only the first cell's tag can be changed; the others keep 20002 to 20006. The middle
        // anchor makes a cell's position its centre, so a test can use getPosition() directly as a
        // drop point.
        root.child(panel("PanelImg" + std::to_string(n), 10, 10).tag(n == 1 ? firstCellTag : 20000 + n).anchor(0.5f, 0.5f));
    }
    for (int k = 1; k <= 6; ++k) {
        if (textPiece && k == 2) {
            // The text carries both the name and the tag a real second piece would have and,
            // unlike the pictures, is visible from the start. Only its kind tells the page to
            // leave it out.
            root.child(text("OperImg2", "two").tag(10002).pos(640, 120));
            continue;
        }
        root.child(imageView("OperImg" + std::to_string(k)).tag(10000 + k).pos(640, 120).size(10, 10).visible(false));
    }
    return root;
}

// Three cards, the drop area, "ResultImg1" and, with `wrongKinds`, a plain node
// named "PlayBtn" and another named "LoadingBar".
NodeBuilder stackLayout(bool wrongKinds = false)
{
    // Both extra nodes are plain nodes, not widgets, so a lookup by name finds something that
    // cannot be cast to a button or a bar. They lie clear of the cards, which lets a touch on one
    // of them be judged by itself.
    NodeBuilder root = node("Topic901").size(1280, 720);
    root.child(panel("Layout1", 800, 100).pos(0, 400));
    root.child(panel("PanelImg1", 200, 400).anchor(0.5f, 0.f).pos(1000, 110));
    for (int k = 1; k <= 3; ++k) {
        root.child(imageView("OperImg" + std::to_string(k)).tag(10000 + k).anchor(0.5f, 0.f).pos(400, 450).size(10, 10)
                       .visible(false));
    }
    root.child(imageView("ResultImg1").pos(1150, 620).size(40, 40).visible(false));
    if (wrongKinds) {
        root.child(node("PlayBtn").pos(100, 650));
        root.child(node("LoadingBar").pos(300, 650));
    }
    return root;
}

// Holds one well-formed topic builder per page kind. A row breaks a single thing, either in the
// topic it gets from here or in the layout it writes, so that a failure points to that one thing.
class FingerPagesBadInput : public DragPageTest {
protected:
    // An answer is two digits, the number of the left picture and then that of the right one: "12"
    // joins OperImg1 to LineImg2. The answers are passed in, as most line rows differ only there;
    // the six pictures are one and the same file name.
    ValueMap lineTopic(const ValueVector& answers)
    {
        const std::string pic = picture("card", 60, 40);
        const ValueVector pictures{Value(pic), Value(pic), Value(pic)};
        return dict({{"LayoutModel", Value(302)},
                     {"LayoutType", Value(1)},
                     {"Stem", Value("Lines")},
                     {"FuncBtns", Value("0&1&2&3")},
                     {"Answers", Value(ValueVector{Value(answers)})},
                     {"Images", Value(dict({{"OperImgs", Value(pictures)}, {"LineImgs", Value(pictures)}}))},
                     {"AutoLayout", Value(dict({{"Type", Value(2)}, {"RowNum", Value(3)}, {"ColNum", Value(1)}}))},
                     {"Animations", feedbackNames()},
                     {"Step", Value(1)}});
    }
    // Rows and columns come in as Values so that a row can pass numbers that make no grid. The
    // buttons leave out 3, which the other two topics have for Confirm: here a piece is judged
    // when it is dropped, and rightCount shows the result.
    ValueMap jigsawTopic(const Value& rows = Value(2), const Value& cols = Value(3))
    {
        ValueVector pieces;
        for (int k = 1; k <= 6; ++k) pieces.push_back(Value(picture("piece", 100, 100)));
        return dict({{"LayoutModel", Value(601)},
                     {"LayoutType", Value(1)},
                     {"Stem", Value("Jigsaw")},
                     {"FuncBtns", Value("0&1&2")},
                     {"Answers", Value(ValueVector{Value(ints({1, 2, 3, 4, 5, 6}))})},
                     {"Images", Value(dict({{"BgImgs", Value(strings({picture("whole", 600, 400)}))},
                                            {"OperImgs", Value(pieces)}}))},
                     {"AutoLayout", Value(dict({{"Type", Value(3)}, {"RowNum", rows}, {"ColNum", cols}}))},
                     {"Animations", feedbackNames()},
                     {"Step", Value(6)}});
    }
    // The right order is card 2, then 1, then 3, so cards left in the order of the layout would
    // not match it.
    ValueMap stackTopic()
    {
        ValueVector cards;
        for (int k = 1; k <= 3; ++k) cards.push_back(Value(picture("card" + std::to_string(k), 60, 40)));
        return dict({{"LayoutModel", Value(901)},
                     {"LayoutType", Value(1)},
                     {"Stem", Value("Stack")},
                     {"FuncBtns", Value("0&1&2&3")},
                     {"Answers", Value(ValueVector{Value(ints({2, 1, 3}))})},
                     {"Images", Value(dict({{"OperImgs", Value(cards)}}))},
                     {"AutoLayout", Value(dict({{"Type", Value(1)}, {"RowNum", Value(1)}, {"ColNum", Value(3)}}))},
                     {"Animations", feedbackNames()},
                     {"Step", Value(1)}});
    }

    // Whether a touch down at the point is taken by the page (or anything).
    bool taken(const Vec2& at)
    {
        // The finger is lifted at the same point before the result is returned, so no touch stays
        // open to disturb the next probe. The claimer comes from the touch down alone.
        const TouchDispatchReport report = stage.touchDown(at);
        stage.touchUp(at);
        stage.step();
        return report.claimer != nullptr;
    }
    // The frame's current page.
    BaseLayer* current() const { return hostedFrame ? hostedFrame->getPage() : nullptr; }

    // Set by the loop before a row's check runs and null again once the frame is removed.
    // current() reads it, so a check sees the page of its own row.
    TopicLayer* hostedFrame = nullptr;
};

// The two steps are kept apart because the layout has to be on disk before the frame is hosted and
// loads the page: make runs first, then the frame goes up, then check.
struct Row {
    const char* name;
    // Writes the layout (or not) and returns the topic.
    std::function<ValueMap()> make;
    // An ASSERT in here returns from this function only, so the loop still goes on to the clean-up
    // and to the well-formed topic after it.
    std::function<void()> check;
};

TEST_F(FingerPagesBadInput, EachPageKeepsToItselfAndRefusesOrJudgesWrong)
{
    const Row rows[] = {
        {"a line page without its layout file",
         [this] { return this->lineTopic(strings({"11", "22", "33"})); },
         [this] {
             auto* page = dynamic_cast<LineImage*>(this->current());
             ASSERT_NE(page, nullptr);
             EXPECT_EQ(page->topicNode, nullptr);
             // One box, naming the file by the topic's model: 302 asks for Topic302.csb. The
             // jigsaw and stacking rows expect the same with 601 and 901.
             EXPECT_EQ(this->messageBoxes(), std::vector<std::string>{"File missing:Topic302.csb"});
             for (const Vec2& at : kEverywhere) {
                 this->dragAlong(at, at + Vec2(200, -50));
                 EXPECT_EQ(page->getChildrenCount(), 0u);
                 EXPECT_EQ(page->currentLine, nullptr);
             }
             EXPECT_EQ(this->buttonsShown(), "0&1&2&3");
             // Without a layout no line can be drawn, yet the topic still asks for three pairs, so
             // Confirm has to end in the wrong verdict.
             this->press(FuncBtn::Confirm);
             EXPECT_EQ(this->animationsIn(this->stage.runningScene()), std::vector<std::string>{"WrongCommon"});
         }},
        {"a jigsaw without its layout file", [this] { return this->jigsawTopic(); },
         [this] {
             auto* page = dynamic_cast<Jigsaw*>(this->current());
             ASSERT_NE(page, nullptr);
             EXPECT_EQ(page->topicNode, nullptr);
             EXPECT_EQ(this->messageBoxes(), std::vector<std::string>{"File missing:Topic601.csb"});
             for (const Vec2& at : kEverywhere) EXPECT_FALSE(this->taken(at));
             EXPECT_EQ(this->buttonsShown(), "0&1&2");
         }},
        {"a stacking page without its layout file", [this] { return this->stackTopic(); },
         [this] {
             auto* page = dynamic_cast<DragSort*>(this->current());
             ASSERT_NE(page, nullptr);
             EXPECT_EQ(page->topicNode, nullptr);
             EXPECT_EQ(this->messageBoxes(), std::vector<std::string>{"File missing:Topic901.csb"});
             for (const Vec2& at : kEverywhere) EXPECT_FALSE(this->taken(at));
             // Confirm judges the empty page and, without "ResultImg1", shows nothing.
             this->press(FuncBtn::Confirm);
             EXPECT_TRUE(this->animationsIn(this->stage.runningScene()).empty());
             // The sum is zero only when neither sound was played. The audio records are cleared
             // before each row, so sounds of earlier rows do not count here.
             EXPECT_EQ(this->soundsPlayed("SubjectWrong.mp3") + this->soundsPlayed("SubjectRight.mp3"), 0);
         }},
        {"a line layout that does not parse",
         [this] {
             // The text breaks off after the key "kind", so the file is found but cannot be read
             // as a layout.
             this->folder.write("Topic302.csb", "{\"version\": 1, \"root\": {\"kind\": ");
             return this->lineTopic(strings({"11"}));
         },
         [this] {
             auto* page = dynamic_cast<LineImage*>(this->current());
             ASSERT_NE(page, nullptr);
             EXPECT_EQ(page->topicNode, nullptr);
             // The file exists, so the box for a missing file does not come up; the null topicNode
             // is the only sign of the failure. The drags below must still leave the page without
             // children.
             EXPECT_TRUE(this->messageBoxes().empty());
             for (const Vec2& at : kEverywhere) {
                 this->dragAlong(at, at + Vec2(200, -50));
                 EXPECT_EQ(page->getChildrenCount(), 0u);
             }
         }},
        {"four answers for three pairs of pictures",
         [this] {
             this->writeLayout(302, linesLayout());
             return this->lineTopic(strings({"11", "22", "33", "44"}));
         },
         [this] {
             auto* page = dynamic_cast<LineImage*>(this->current());
             ASSERT_NE(page, nullptr);
             ASSERT_EQ(page->operItems.size(), 3u);
             for (int i = 0; i < 3; ++i) {
                 // With this anchor the picture's position is the middle of its right edge, not
                 // its centre. That is why the drags on line pages start from centreOf() and not
                 // from getPosition().
                 EXPECT_EQ(page->operItems[i]->getAnchorPoint(), Vec2::ANCHOR_MIDDLE_RIGHT);
                 this->dragAlong(centreOf(page->operItems[i]), centreOf(page->lineItems[i]));
             }
             EXPECT_EQ(page->lines.size(), 3u);
             // The fourth pair cannot be drawn: wrong.
             EXPECT_FALSE(page->checkAnswer());
         }},
        {"an answer that is neither text nor a number reads as \"\"",
         [this] {
             this->writeLayout(302, linesLayout());
             ValueVector answers = strings({"11", "22"});
             // A dictionary stands where "33" belongs. Read as "", it matches no line, so the
             // third line has no answer to pair with although the other two are right.
             answers.push_back(Value(dict({{"33", Value(1)}})));
             return this->lineTopic(answers);
         },
         [this] {
             auto* page = dynamic_cast<LineImage*>(this->current());
             ASSERT_NE(page, nullptr);
             for (int i = 0; i < 3; ++i) this->dragAlong(centreOf(page->operItems[i]), centreOf(page->lineItems[i]));
             ASSERT_EQ(page->lines.size(), 3u);
             // Judging changes the page: the lines for "11" and "22" leave the map and only the
             // unmatched one stays. The count of three therefore has to be checked before this
             // call.
             EXPECT_FALSE(page->checkAnswer());
             // "33" is left over, red.
             ASSERT_EQ(page->lines.size(), 1u);
             EXPECT_EQ(page->lines.begin()->first, "33");
         }},
        {"a jigsaw cell tagged 20000 takes no piece",
         [this] {
             // Cell tags count from 20001, so 20000 gives cell number 0, while the pieces are
             // numbered 1 to 6. The cell still counts among the six, but every piece dropped on it
             // must go back, piece 1 included.
             this->writeLayout(601, jigsawLayout(true, 20000));
             return this->jigsawTopic();
         },
         [this] {
             auto* page = dynamic_cast<Jigsaw*>(this->current());
             ASSERT_NE(page, nullptr);
             ASSERT_EQ(page->cells.size(), 6u);
             Node* cell = page->topicNode->getChildByName("PanelImg1");
             for (ui::Widget* piece : page->operItems) {
                 const Vec2 start = piece->getPosition();
                 this->dragAlong(start, cell->getPosition());
                 EXPECT_EQ(piece->getPosition(), start) << piece->getName();
             }
             EXPECT_EQ(SubManage::getInstance()->rightCount, 0);
         }},
        {"a jigsaw without its picture has no cells",
         [this] {
             this->writeLayout(601, jigsawLayout(false));
             return this->jigsawTopic();
         },
         [this] {
             auto* page = dynamic_cast<Jigsaw*>(this->current());
             ASSERT_NE(page, nullptr);
             EXPECT_TRUE(page->cells.empty());
             ui::Widget* piece = page->operItems.at(0);
             const Vec2 start = piece->getPosition();
             // Where the cell lies in the file (the origin) and where it would be.
             for (const Vec2& to : {Vec2(5, 5), Vec2(440, 460)}) {
                 this->dragAlong(start, to);
                 EXPECT_EQ(piece->getPosition(), start);
             }
             EXPECT_EQ(SubManage::getInstance()->rightCount, 0);
         }},
        {"grids of 0, -2 and 100000 rows and columns",
         [this] {
             this->writeLayout(601, jigsawLayout());
             // This topic only gets the frame hosted. The check below builds a page of its own for
             // each grid, the 0 x 3 one included.
             return this->jigsawTopic(Value(0), Value(3));
         },
         [this] {
             SubManage* lesson = SubManage::getInstance();
             // -2 x -2 is listed because its product, 4, looks like a proper count although
             // neither side is. 100000 x 100000 is 10000000000, more than 32 bits hold, and still
             // only the six panels of the layout may become cells.
             const struct {
                 long long rows, cols;
                 std::size_t cells;
             } grids[] = {{0, 3, 0}, {2, -2, 0}, {-2, -2, 0}, {100000, 100000, 6}};
             for (const auto& g : grids) {
                 SCOPED_TRACE(std::to_string(g.rows) + " x " + std::to_string(g.cols));
                 ValueMap topic = this->jigsawTopic(Value(g.rows), Value(g.cols));
                 this->useTopic(topic);
                 auto* page = dynamic_cast<Jigsaw*>(this->showPage());
                 ASSERT_NE(page, nullptr);
                 // Only the layout's own cells, each at most the picture's size.
                 EXPECT_EQ(page->cells.size(), g.cells);
                 for (ui::Widget* cell : page->cells) {
                     EXPECT_LE(cell->getContentSize().width, 600.f);
                     EXPECT_LE(cell->getContentSize().height, 400.f);
                 }
                 ui::Widget* piece = page->operItems.at(0);
                 const Vec2 start = piece->getPosition();
                 // This is the middle of cell 1 in a 2 x 3 grid. None of these grids has a cell
                 // that takes the piece there, so it must return to its start.
                 this->dragAlong(start, Vec2(440, 460));
                 EXPECT_EQ(piece->getPosition(), start);
                 EXPECT_EQ(lesson->rightCount, 0);
                 // The page goes before the next grid's page is shown; left in place, its pieces
                 // could take the touches meant for the new one.
                 page->removeFromParent();
             }
         }},
        {"a text named like a piece is no piece",
         [this] {
             this->writeLayout(601, jigsawLayout(true, 20001, true));
             return this->jigsawTopic();
         },
         [this] {
             auto* page = dynamic_cast<Jigsaw*>(this->current());
             ASSERT_NE(page, nullptr);
             std::vector<std::string> names;
             for (ui::Widget* piece : page->operItems) names.push_back(piece->getName());
             // The gap at 2 does not end the list, and pieces 3 to 6 still count. The line page
             // differs: there the first picture that cannot be filled ends its side.
             EXPECT_EQ(names, (std::vector<std::string>{"OperImg1", "OperImg3", "OperImg4", "OperImg5", "OperImg6"}));
             Node* label = page->topicNode->getChildByName("OperImg2");
             ASSERT_NE(label, nullptr);
             // A touch on it takes nothing, and a drag from there moves nothing.
             const Vec2 at = label->getPosition();
             EXPECT_FALSE(this->taken(at));
             this->dragAlong(at, Vec2(440, 460));
             EXPECT_EQ(label->getPosition(), at);
         }},
        {"a plain node named like the play button and its bar",
         [this] {
             this->writeLayout(901, stackLayout(true));
             return this->stackTopic();
         },
         [this] {
             auto* page = dynamic_cast<DragSort*>(this->current());
             ASSERT_NE(page, nullptr);
             // The nodes are found by name but are of the wrong kind, so both members stay null,
             // while the three cards are collected as usual.
             EXPECT_EQ(page->playBtn, nullptr);
             EXPECT_EQ(page->loadingBar, nullptr);
             EXPECT_EQ(page->operItems.size(), 3u);
             EXPECT_FALSE(this->taken(Vec2(100, 650)));
         }},
        {"a missing and an unreadable picture end the line page's list",
         [this] {
             this->writeLayout(302, linesLayout());
             cbtest::writeCorruptImage(this->folder, "img/broken.png");
             ValueMap t = this->lineTopic(strings({"11", "22", "33"}));
             const std::string pic = this->picture("card", 60, 40);
             // This is a copy of the topic's dictionary, so the changed lists reach the topic only
             // when it is stored back under "Images".
             ValueMap images = t["Images"].asValueMap();
             // The gap is second on the left and third on the right, which leaves one picture and
             // two. The good picture after "img/none.png" is not reached.
             images["OperImgs"] = Value(strings({pic, "img/none.png", pic}));
             images["LineImgs"] = Value(strings({pic, pic, "img/broken.png"}));
             t["Images"] = Value(images);
             return t;
         },
         [this] {
             auto* page = dynamic_cast<LineImage*>(this->current());
             ASSERT_NE(page, nullptr);
             // The unfilled pictures stay hidden and end their lists.
             EXPECT_EQ(page->operItems.size(), 1u);
             EXPECT_EQ(page->lineItems.size(), 2u);
             Node* hidden = page->topicNode->getChildByName("OperImg2");
             ASSERT_NE(hidden, nullptr);
             EXPECT_FALSE(hidden->isVisible());
             this->dragAlong(centreOf(hidden), centreOf(page->lineItems[1]));
             EXPECT_TRUE(page->lines.empty());
             this->dragAlong(centreOf(page->operItems[0]), centreOf(page->lineItems[0]));
             EXPECT_EQ(page->lines.size(), 1u);
             // The one line drawn is "11", which is right, but "22" and "33" cannot be drawn with
             // a single picture on the left, so the verdict stays wrong.
             EXPECT_FALSE(page->checkAnswer());
         }},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row must start without layouts, as the line layout written at the end of the
        // previous round would hide a missing file. This has to come before make(), which writes
        // the files the row wants.
        folder.remove("Topic302.csb");
        folder.remove("Topic601.csb");
        folder.remove("Topic901.csb");
        audio->clearRecords();
        ValueMap bad = row.make();
        hostedFrame = hostFrame(bad);
        ASSERT_NE(hostedFrame, nullptr);
        row.check();
        // Feedback started by the check has to run out first, or it would still be playing over
        // the well-formed topic.
        finishAnimations();
        // Nothing of the page is left over the screen but its box.
        // Collected first: removing a child while walking the list would skip or
        // read past its end.
        std::vector<Node*> boxes;
        for (Node* child : stage.runningScene()->getChildren())
            if (child->getName() == "TipsRoot") boxes.push_back(child);
        for (Node* box : boxes) box->removeFromParent();

        // The same lesson's well-formed line topic still plays and is judged right.
        writeLayout(302, linesLayout());
        useTopic(lineTopic(strings({"12", "23", "31"})));
        auto* good = dynamic_cast<LineImage*>(showPage());
        ASSERT_NE(good, nullptr);
        // Each left picture is joined to the next one on the right, wrapping at the end: i = 0
        // draws "12", i = 1 draws "23", and i = 2 gives (2 + 1) % 3 = 0 and draws "31". Straight
        // pairs would not match these answers.
        for (int i = 0; i < 3; ++i) dragAlong(centreOf(good->operItems[i]), centreOf(good->lineItems[(i + 1) % 3]));
        EXPECT_TRUE(good->checkAnswer());
        good->removeFromParent();
        hostedFrame->removeFromParent();
        // The frame may be gone once its parent lets go of it, so the pointer is cleared at once
        // and current() gives null until the next row hosts its own.
        hostedFrame = nullptr;
        stage.step();
    }
}

} // namespace
