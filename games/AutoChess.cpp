/*
 * Runs a question round in which a right answer walks a board piece one square on. onEnter hands
 * showQuestion to the set-up as the start hook, and showQuestion fills the pictures and then the
 * question. A click has to pass the answer gate; an accepted one plays an effect, and the end of
 * that effect calls onCorrectDone, which starts the walk and then scores. piecePosition carries
 * the end of one walk over to the start of the next.
 */
#include "games/AutoChess.h"

#include <string>

#include "app/CommonTools.h"
#include "app/ImageSizing.h"
#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "games/GameManager.h"

using namespace cocos2d;

GameLayer* AutoChess::gameLayer = nullptr;

AutoChess::~AutoChess()
{
    // Gives back the reference that movePiece took on the last walk's sprite.
    setWalkSprite(nullptr);
}

void AutoChess::onEnter()
{
    Node::onEnter();
    // Zero marks the place as unknown, so the first walk reads it from the layout.
    piecePosition = Vec2::ZERO;
    setWalkSprite(nullptr);
    gameLayout = questionboard::setUpGame(
        this, gameLayer, answers, questionOrder, _life.guard([this] { showQuestion(); }),
        [this](ui::Widget* sender, int option) { onOperClick(sender, option); });
    questionboard::showReady(gameLayer);
    initQuestionOrder();
}

void AutoChess::initQuestionOrder()
{
    questionOrder = questionboard::drawQuestionOrder();
}

void AutoChess::showQuestion()
{
    initPieces();
    questionboard::showQuestion(gameLayout, questionboard::currentQuestion(gameLayer, questionOrder));
}

void AutoChess::onOperClick(ui::Widget* sender, int)
{
    if (!_answer.takeRight(this, &gameLayer, _life, sender, answers, questionOrder)) return;
    questionboard::playRightEffect(sender, _life.guard([this] { onCorrectDone(); }));
}

void AutoChess::onCorrectDone()
{
    // The count does not hold this answer yet, hence the + 1: with 2 answered, the piece walks to
    // square 3.
    if (gameLayer) movePiece(gameLayer->answeredCount + 1);
    if (!_answer.score(gameLayer)) showQuestion();
}

void AutoChess::initPieces()
{
    if (!gameLayout) return;
    GameManager* data = GameManager::getInstance();
    const ValueVector squares = data->getContImgs();
    // Entries count from 0 and widgets from 1, so entry 0 fills "ContImg1". An entry that is not a
    // string, or a missing widget, skips that square alone.
    for (std::size_t i = 0; i < squares.size(); ++i) {
        if (squares[i].getType() != Value::Type::STRING) continue;
        auto* square = dynamic_cast<ui::ImageView*>(seekWidgetByName(gameLayout, "ContImg" + std::to_string(i + 1)));
        if (square) loadImageAtItsSize(square, squares[i].asString());
    }
    // Kept in a local because pieces and first are references that are read further down.
    const ValueMap game = data->getGameDict();
    const Value& pieces = CommonTools::entryOf(game, "AniImgs");
    if (pieces.getType() != Value::Type::VECTOR || pieces.asValueVector().empty()) return;
    const Value& first = pieces.asValueVector().front();
    auto* piece = dynamic_cast<ui::ImageView*>(seekWidgetByName(gameLayout, "AniImg"));
    if (piece && first.getType() == Value::Type::STRING) loadImageAtItsSize(piece, first.asString());
}

const char* AutoChess::walkRole(int step)
{
    if (step <= 5) return "Action1";
    return step == 6 ? "Action2" : "Action3";
}

float AutoChess::walkTime(int step)
{
    return step == 6 ? 0.8f : 0.5f;
}

void AutoChess::movePiece(int step)
{
    Node* piece = seekWidgetByName(gameLayout, "AniImg");
    Node* square = seekWidgetByName(gameLayout, "ContImg" + std::to_string(step));
    if (!piece || !piece->getParent() || !square || !square->getParent()) return;
    Node* board = piece->getParent();
    // The last walk left a still frame on the board; it has to go before the next walk draws the
    // piece again.
    if (walkSprite) {
        if (Node* still = board->getChildByTag(SFAnimation::kStillFrameTag)) still->removeFromParent();
        setWalkSprite(nullptr);
    }
    // The square's place in the piece's parent (the layouts give both one parent).
    const Vec2 squareAt = board->convertToNodeSpace(square->getParent()->convertToWorldSpace(square->getPosition()));
    // Half the piece's height is added: a piece 80 high ends 40 above the square's own position.
    const Vec2 target = squareAt + Vec2(0.f, piece->getContentSize().height / 2.f);
    if (piecePosition.isZero()) piecePosition = piece->getPosition();
    Sprite* walk = SFAnimation::getInstance()->playAnimationAt(
        piece, GameManager::getInstance()->getAnimation(walkRole(step)), false,
        _life.guard([this, board, target] {
            piecePosition = target;
            // The walk's frames may end a little before its move (six frames of 0.08 s
            // against 0.5 s): the still stands on the square all the same.
            if (Node* still = board->getChildByTag(SFAnimation::kStillFrameTag)) still->setPosition(target);
        }),
        true, piecePosition);
    // Held by this class, so the pointer stays valid even after the board lets the sprite go.
    setWalkSprite(walk);
    piece->setVisible(false);
    if (walk) walk->runAction(MoveTo::create(walkTime(step), target));
}

void AutoChess::setWalkSprite(Sprite* sprite)
{
    // Retain comes before release, so passing in the sprite already held cannot free it halfway.
    if (sprite) sprite->retain();
    if (walkSprite) walkSprite->release();
    walkSprite = sprite;
}
