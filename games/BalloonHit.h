// Game type 5: the student bursts the balloon that answers the question. The
// right balloon flies up by the window's height less its own and bursts where it
// stops; at the next question every balloon is back in its place.
#pragma once

#include <array>
#include <vector>

#include "games/GameLayer.h"
#include "games/QuestionBoard.h"

class BalloonHit : public GameLayer {
public:
    // The balloons whose places are kept; a fifth option of a layout is filled and
    // shown like the others but stays where it is.
    static constexpr int kBalloons = 4;

    // The frame that created the game (set by the frame's createGame, cleared by
    // the frame's destructor).
    static GameLayer* gameLayer;

    BalloonHit() = default;
    ~BalloonHit() override;

    // The set-up: the answers, the start hook, the layout filled, the balloons
    // wired, Start and Reset shown, the question order drawn.
    void onEnter() override;

    void initQuestionOrder();
    // The start hook and the step to the next question: the question, the
    // balloons' pictures, each filled balloon shown in its place.
    void showQuestion();
    // A balloon's click; `option` is its number from 1 (the decision uses the
    // sender's tag).
    void onOperClick(cocos2d::ui::Widget* sender, int option);
    // The right balloon has flown: it bursts where it stopped.
    void onBalloonGone(cocos2d::Node* balloon);
    // The end of the burst: the scoring step.
    void onCorrectDone();

    cocos2d::Node* gameLayout = nullptr;
    // Where each of the first four balloons stands; (0, 0) until it is first filled.
    std::array<cocos2d::Vec2, kBalloons> balloonPositions{};
    std::vector<int> answers;
    std::vector<int> questionOrder;

private:
    questionboard::AnswerGate _answer;
};
