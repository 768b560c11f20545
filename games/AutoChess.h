// Game type 7: every right answer walks a piece one square further along a path
// of squares ("ContImg1" ... "ContImg10"). The walk is a frame animation ("Action1"
// for squares 1-5, "Action2" for square 6, "Action3" from square 7 on) that moves
// from where the last walk ended to the square and stays there as its last frame.
#pragma once

#include <vector>

#include "games/GameLayer.h"
#include "games/QuestionBoard.h"

class AutoChess : public GameLayer {
public:
    // The frame that created the game (set by the frame's createGame, cleared by
    // the frame's destructor).
    static GameLayer* gameLayer;

    AutoChess() = default;
    ~AutoChess() override;

    // The set-up: the answers, the start hook, the piece's place forgotten, the
    // layout filled, the options wired, Start and Reset shown, the question order
    // drawn.
    void onEnter() override;

    void initQuestionOrder();
    // The start hook and the step to the next question: the board, then the
    // question.
    void showQuestion();
    // An option's click; `option` is its number from 1 (the decision uses the
    // sender's tag).
    void onOperClick(cocos2d::ui::Widget* sender, int option);
    // The end of the right answer's effect: the walk to the next square, then the
    // scoring step.
    void onCorrectDone();
    // The squares' pictures ("ContImgs") and the piece's ("AniImgs"[0], in "AniImg").
    void initPieces();
    // Walks the piece to square `step` ("ContImg<step>"). Without that square (or
    // without the piece) nothing walks and the piece, or the last walk's still,
    // stays where it is.
    void movePiece(int step);

    // The walk's animation role and its time for a step.
    static const char* walkRole(int step);
    static float walkTime(int step);

    cocos2d::Node* gameLayout = nullptr;
    std::vector<int> answers;
    std::vector<int> questionOrder;
    cocos2d::Vec2 piecePosition;               // where the piece stands; (0, 0) not yet known
    cocos2d::Sprite* walkSprite = nullptr;     // the last walk's sprite (held), or null

private:
    void setWalkSprite(cocos2d::Sprite* sprite);

    questionboard::AnswerGate _answer;
};
