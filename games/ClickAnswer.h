// Game type 4: the student clicks the option that answers the question shown; the
// right one gets a burst of stars above it and scores.
#pragma once

#include <vector>

#include "games/GameLayer.h"
#include "games/QuestionBoard.h"

class ClickAnswer : public GameLayer {
public:
    // The frame that created the game (set by the frame's createGame, cleared by
    // the frame's destructor).
    static GameLayer* gameLayer;

    ClickAnswer() = default;
    ~ClickAnswer() override;

    // The set-up: the answers, the start hook, the layout filled, the options
    // wired, Start and Reset shown, the question order drawn.
    void onEnter() override;

    // Draws the ten-question order.
    void initQuestionOrder();
    // The start hook and the step to the next question.
    void showQuestion();
    // An option's click; `option` is its number from 1 (the decision uses the
    // sender's tag).
    void onOperClick(cocos2d::ui::Widget* sender, int option);
    // The end of the right answer's effect: the scoring step.
    void onCorrectDone();

    cocos2d::Node* gameLayout = nullptr;  // the loaded "Game<type><layout>.csb"
    std::vector<int> answers;             // "Answers" by question index
    std::vector<int> questionOrder;       // question indexes in playing order

private:
    questionboard::AnswerGate _answer;
};
