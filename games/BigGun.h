// Game type 9: the student fires the star cannon at the target that answers the
// question; the shot of that target's number ("Effect<n>") plays at the layout's
// "AniImg1" while the cannon ("ContImg1") is hidden, then it scores.
#pragma once

#include <vector>

#include "games/GameLayer.h"
#include "games/QuestionBoard.h"

class BigGun : public GameLayer {
public:
    // The frame that created the game (set by the frame's createGame, cleared by
    // the frame's destructor).
    static GameLayer* gameLayer;

    BigGun() = default;
    ~BigGun() override;

    // The set-up: the answers, the start hook, the layout filled, the options
    // wired, the cannon found, Start and Reset shown, the question order drawn.
    void onEnter() override;

    void initQuestionOrder();
    // The start hook and the step to the next question.
    void showQuestion();
    // A target's click; `option` is its number from 1 (the decision uses the
    // sender's tag).
    void onOperClick(cocos2d::ui::Widget* sender, int option);
    // The end of the shot: the cannon comes back, then the scoring step.
    void onCorrectDone();

    cocos2d::Node* gameLayout = nullptr;
    std::vector<int> answers;
    std::vector<int> questionOrder;
    cocos2d::ui::ImageView* gunImage = nullptr;  // "ContImg1"

private:
    questionboard::AnswerGate _answer;
};
