/*
 * Runs the plain question round: the set-up in onEnter wires the options and the start hook, and a
 * click accepted by the answer gate plays an effect whose end scores.
 */
#include "games/ClickAnswer.h"


using namespace cocos2d;

GameLayer* ClickAnswer::gameLayer = nullptr;

ClickAnswer::~ClickAnswer() = default;

void ClickAnswer::onEnter()
{
    Node::onEnter();
    gameLayout = questionboard::setUpGame(
        this, gameLayer, answers, questionOrder, _life.guard([this] { showQuestion(); }),
        [this](ui::Widget* sender, int option) { onOperClick(sender, option); });
    questionboard::showReady(gameLayer);
    initQuestionOrder();
}

void ClickAnswer::initQuestionOrder()
{
    questionOrder = questionboard::drawQuestionOrder();
}

void ClickAnswer::showQuestion()
{
    questionboard::showQuestion(gameLayout, questionboard::currentQuestion(gameLayer, questionOrder));
}

void ClickAnswer::onOperClick(ui::Widget* sender, int)
{
    if (!_answer.takeRight(this, &gameLayer, _life, sender, answers, questionOrder)) return;
    questionboard::playRightEffect(sender, _life.guard([this] { onCorrectDone(); }));
}

void ClickAnswer::onCorrectDone()
{
    // The next question comes up only when the scoring step returns false; after true the board
    // stays as it is.
    if (!_answer.score(gameLayer)) showQuestion();
}
