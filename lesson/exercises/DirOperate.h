// The direction page of layout models 801 to 804. Up to eight direction buttons
// (the layout's "DirImg" family) either walk a figure ("OperImg1") cell by cell
// over a board of cells "PosNode<column><row>" (801-803), or answer the questions
// of a listening quiz (804).
//
// - 801, 802: the cells visited are recorded as a path; the frame's Confirm
//   judges it against Answers[0] through checkAnswer and then shows the path's
//   pieces "AnswerImg<a><b>".
// - 803: pictures ("ContImg") lie on some cells. Stepping onto a picture whose
//   cell is not an answer is wrong and the walker stays; reaching an answer's
//   picture counts a step and plays that answer's animation.
// - 804: "PlayBtn" asks a question (the topic's "ContentDubbing" in a drawn
//   order); the buttons "DirImg1" to "DirImg4" carry 40000 + the answer they
//   stand for, and each answer is judged at once.
//
// A board cell carries 30000 + its value. Tags are worked out in 64 bits, so no
// tag a layout can hold overflows on the way.
#pragma once

#include <vector>

#include "app/BaseLayer.h"
#include "app/LifeToken.h"
#include "cocos2d.h"

// The direction of button "DirImg<k>" is the value k - 1.
enum class DirType : int {
    Left = 0,
    Right = 1,
    Up = 2,
    Down = 3,
    UpLeft = 4,
    UpRight = 5,
    DownLeft = 6,
    DownRight = 7,
};

class DirOperate : public BaseLayer {
public:
    // How far one press of a direction moves: columns grow to the right, rows
    // downwards.
    struct Step {
        int column;
        int row;
    };
    // The number of directions; buttons past the eighth have none and do nothing.
    static constexpr int kDirCount = 8;
    // The step of a direction value; {0, 0} for a value outside the table.
    static Step stepOf(DirType dirType);

    // How long one walk step takes, in seconds.
    static constexpr float kMoveSeconds = 0.5f;

    DirOperate() = default;
    ~DirOperate() override;

    // rightCount 0, resultBusy clear; no walker, not moving, at column 1 and row
    // 1 with the path [1]; no play button or bar; no pictures, no question order,
    // no question played, heading for answer 0.
    void initData() override;
    // The topic's layout with its pictures; the bar at 0 %, the play button and
    // the direction buttons wired (801-803 spread the buttons by the topic's
    // "AutoLayout"), the pictures collected; then the question order drawn.
    void initUI() override;

    // A direction button: nothing once the page is finished or for a value past
    // the table; 801-803 walk one step, 804 takes Left to Down (0-3) as answers.
    void onDirBtn(cocos2d::Ref* sender, DirType dirType);
    // One walk step by the given column and row offsets: nothing while the walker
    // moves or when the board has no such cell; 803 refuses a wrong picture's cell
    // with the common wrong feedback. Otherwise the cell joins the path and the
    // walker goes there over kMoveSeconds, ending in onMoveEnd.
    void move(int columnStep, int rowStep);
    // 803: 0 for a cell without a picture, 1 for a picture on an answer's cell
    // (matchedAnswer then names that answer), -1 for any other picture. The other
    // models always give 0. Positions are compared as truncated integers.
    int checkCell(cocos2d::Node* cell);
    // The walker has reached its cell; 803 counts an answer's picture there.
    void onMoveEnd(int result);
    // 804: judges the button as the answer to the question played last.
    void onAnswerBtn(cocos2d::Ref* sender);
    // "PlayBtn": 804 asks the current question; the other models play the topic's
    // clip for the current step.
    void onPlayBtn(cocos2d::Ref* sender);
    // Draws questionOrder, a permutation of the indices of Answers[0].
    void shuffleAnswers();
    // 801, 802, on Confirm: the path must be Answers[0] exactly; the common
    // feedback on the frame, then the path's pieces shown whatever the verdict.
    // Counts nothing.
    void checkAnswer();

    // ---- state (read by the tests) ----
    // The loaded "Topic<model>.csb", a child of the page; null when it is missing.
    cocos2d::Node* topicNode = nullptr;
    // "OperImg1", null when the layout lacks it.
    cocos2d::ui::Widget* walker = nullptr;
    bool moving = false;
    int column = 1;
    int row = 1;
    // The values of the cells visited, the start cell's 1 first.
    std::vector<long long> steps;
    cocos2d::ui::Button* playBtn = nullptr;
    cocos2d::ui::LoadingBar* loadingBar = nullptr;
    // The shown "ContImg" pictures, in number order.
    std::vector<cocos2d::Node*> contItems;
    // 804: the indices of Answers[0] in the order the questions are asked.
    std::vector<int> questionOrder;
    bool questionPlayed = false;
    // 803: the index in Answers[0] of the picture the walker is heading for.
    int matchedAnswer = 0;

private:
    // The board cell at the column and row, null when there is none.
    cocos2d::Node* cellAt(long long column, long long row) const;

    // Ties the walk's end and the buttons' handlers to the page's life.
    LifeToken _life;
};
