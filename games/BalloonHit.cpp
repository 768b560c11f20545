/*
 * Runs a question round in which the right balloon rises, bursts and scores. onEnter hands
 * showQuestion to the set-up as the start hook. A click accepted by the answer gate starts the
 * rise, and from there the end of each step calls the next: onBalloonGone, then onCorrectDone,
 * then showQuestion if the round goes on. balloonPositions keeps the places that undo the flight.
 */
#include "games/BalloonHit.h"

#include <string>

#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "games/GameManager.h"

using namespace cocos2d;

GameLayer* BalloonHit::gameLayer = nullptr;

BalloonHit::~BalloonHit() = default;

void BalloonHit::onEnter()
{
    Node::onEnter();
    gameLayout = questionboard::setUpGame(
        this, gameLayer, answers, questionOrder, _life.guard([this] { showQuestion(); }),
        [this](ui::Widget* sender, int option) { onOperClick(sender, option); });
    questionboard::showReady(gameLayer);
    initQuestionOrder();
}

void BalloonHit::initQuestionOrder()
{
    questionOrder = questionboard::drawQuestionOrder();
}

void BalloonHit::showQuestion()
{
    const std::vector<int> filled =
        questionboard::showQuestion(gameLayout, questionboard::currentQuestion(gameLayer, questionOrder));
    for (int number : filled) {
        Node* balloon = seekWidgetByName(gameLayout, "OperImg" + std::to_string(number));
        if (!balloon) continue;
        balloon->setVisible(true);
        // A fifth balloon has no kept place; a balloon in flight (Start after Pause
        // runs this again) flies on and comes back at the next question.
        if (number > kBalloons || balloon->getNumberOfRunningActions() > 0) continue;
        // Numbers count from 1 and slots from 0: balloon 4 uses slot 3.
        Vec2& place = balloonPositions[static_cast<std::size_t>(number - 1)];
        // The place is read at the first fill, before a flight can have changed it.
        if (place.isZero()) {
            place = balloon->getPosition();
        } else {
            balloon->setPosition(place);
        }
    }
}

void BalloonHit::onOperClick(ui::Widget* sender, int)
{
    if (!_answer.takeRight(this, &gameLayer, _life, sender, answers, questionOrder)) return;
    // In a window 720 high, a balloon 120 high rises by 600.
    const float rise = Director::getInstance()->getWinSize().height - sender->getContentSize().height;
    sender->runAction(Sequence::create(MoveBy::create(1.0f, Vec2(0.f, rise)),
                                       CallFunc::create(_life.guard([this, sender] { onBalloonGone(sender); })),
                                       nullptr));
}

void BalloonHit::onBalloonGone(Node* balloon)
{
    // Hidden while the burst plays in its place; showQuestion shows it again.
    balloon->setVisible(false);
    questionboard::playRightEffect(balloon, _life.guard([this] { onCorrectDone(); }));
}

void BalloonHit::onCorrectDone()
{
    if (!_answer.score(gameLayer)) showQuestion();
}
