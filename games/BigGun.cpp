#include "games/BigGun.h"

#include <cstdint>
#include <string>

#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "games/GameManager.h"

using namespace cocos2d;

GameLayer* BigGun::gameLayer = nullptr;

BigGun::~BigGun() = default;

void BigGun::onEnter()
{
    Node::onEnter();
    gameLayout = questionboard::setUpGame(
        this, gameLayer, answers, questionOrder, _life.guard([this] { showQuestion(); }),
        [this](ui::Widget* sender, int option) { onOperClick(sender, option); });
    gunImage = dynamic_cast<ui::ImageView*>(seekWidgetByName(gameLayout, "ContImg1"));
    questionboard::showReady(gameLayer);
    initQuestionOrder();
}

void BigGun::initQuestionOrder()
{
    questionOrder = questionboard::drawQuestionOrder();
}

void BigGun::showQuestion()
{
    questionboard::showQuestion(gameLayout, questionboard::currentQuestion(gameLayer, questionOrder));
}

void BigGun::onOperClick(ui::Widget* sender, int)
{
    if (!_answer.takeRight(this, &gameLayer, _life, sender, answers, questionOrder)) return;
    GameManager* data = GameManager::getInstance();
    // A right option's tag is 10000 + its answer: the shot of that number.
    const int64_t number = static_cast<int64_t>(sender->getTag()) - questionboard::kOptionTagBase;
    const std::string shot = data->getAnimation("Effect" + std::to_string(number));
    // Without its place the shot cannot play, like a shot missing from the table:
    // the game then waits with input closed (Stop and Reset still work).
    if (Node* place = seekWidgetByName(gameLayout, "AniImg1")) {
        SFAnimation::getInstance()->playAnimation(place, shot, true, _life.guard([this] { onCorrectDone(); }), false);
    }
    if (gunImage) gunImage->setVisible(false);
    questionboard::playRightSound();
}

void BigGun::onCorrectDone()
{
    if (gunImage) gunImage->setVisible(true);
    if (!_answer.score(gameLayer)) showQuestion();
}
