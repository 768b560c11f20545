// What every question game shares: the order in which it asks its ten questions,
// how a question is shown in the game layout, how an answer is taken and judged,
// and the wrong answer's path. The games call these free functions; they are not
// a base class, so each game still derives from GameLayer directly.
//
// The lesson's "Game" lists ("Questions", "Answers", "SelectImgs") are outside
// input: every index into them is checked first. A step past the question order
// (more right answers than the ten questions) and a question past a list show
// nothing new, and a click on them is judged wrong.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "app/LifeToken.h"
#include "cocos2d.h"

class GameLayer;

namespace questionboard {

// Questions a game draws its order from: the indexes 0 to 9.
constexpr int kQuestionCount = 10;
// An option's tag is 10000 + the number by which "Answers" names it.
constexpr int64_t kOptionTagBase = 10000;

// A permutation of 0 to 9: a pool of 0 to 9 in order, then, until it is empty,
// the pool's entry CommonTools::drawIndex(pool size) moves to the order. Always
// ten entries, whatever "QNum" says.
std::vector<int> drawQuestionOrder();

// The question index of step `step` (the frame's answeredCount), or -1 when the
// order has no entry there.
int questionOfStep(const std::vector<int>& order, int step);

// Shows question `q` in the layout (nothing for a null layout or q < 0):
// - "QuestionType" 2: "QImg" hidden, "BoardImage" shown, "TitleText" shown with
//   "Questions"[q] as text;
// - "QuestionType" 1: "QImg" shown with "Questions"[q] as a picture at its size,
//   "BoardImage" and "TitleText" hidden;
// - any other type changes none of the three. A question past "Questions" (or
//   not a text) leaves them as they are.
// Then picture i of "SelectImgs"[q] goes into the image view "OperImg<i + 1>" at
// its size, where that view exists; entries that are no text are skipped, and
// options past the list keep their pictures. Returns the numbers (from 1) of the
// options that received a picture entry, in order.
std::vector<int> showQuestion(cocos2d::Node* layout, int q);

// Whether the option is the right answer of question q: its tag equals
// answers[q] + 10000, compared in 64 bits. False for a null option or a q outside
// the answers.
bool isRightOption(const cocos2d::Node* option, const std::vector<int>& answers, int q);

// The option family "OperImg1", "OperImg2", ... of the layout (up to the first
// missing number), each made touchable with a click listener calling
// onClick(option, its number from 1). A node of the family that is no widget is
// skipped but keeps its number.
void wireOptions(cocos2d::Node* layout, const std::function<void(cocos2d::ui::Widget*, int)>& onClick);

// Steps 2 to 6 of a question game's set-up, in order: `answers` = "Answers"; the
// frame's start hook = `startHook`; `order` emptied; the game's layout loaded,
// added to the game and filled (GameManager::initBoard); its options wired to
// `onClick`. Returns the layout, or null without a layout file (the game then
// shows nothing and takes no input).
cocos2d::Node* setUpGame(cocos2d::Node* game, GameLayer* frame, std::vector<int>& answers, std::vector<int>& order,
                         std::function<void()> startHook,
                         const std::function<void(cocos2d::ui::Widget*, int)>& onClick);
// The game can be played: the frame's "StartBtn" and "ResetBtn" are shown.
void showReady(GameLayer* frame);
// The question index of the frame's current step, -1 without a frame or past the
// order.
int currentQuestion(const GameLayer* frame, const std::vector<int>& order);

// The right answer's sound: the game's "Music" "Effect" on the effect channel,
// with no progress listener, no loop, at volume 1.
void playRightSound();
// The right answer's effect over an option: the game's "Animations" "Effect" at
// the option's position raised by half its height (in the option's parent, not
// touch-blocking, removed at its end, `done` run then), and the sound at once.
// When the animation cannot be played its end never comes.
void playRightEffect(cocos2d::Node* option, const std::function<void()>& done);

// One game's answer in progress. An answer is pending from the click that takes
// it until its scoring step or the end of its wrong feedback; no other click is
// taken meanwhile, whatever the frame's `running` says (Start after Pause during
// an effect reopens the frame's input).
struct AnswerGate {
    bool pending = false;

    // A click on an option. Ignored (false) without a frame, while the frame's
    // input is closed or while an answer is pending. Otherwise the frame's input
    // closes, the answer is pending and judged against the current question: a
    // wrong one takes the wrong path (false); a right one gives true, and the game
    // plays its effect, at whose end it calls score().
    // `frame` is the game class's `gameLayer` and `life` the game's own token.
    bool takeRight(cocos2d::Node* game, GameLayer* const* frame, const LifeToken& life, const cocos2d::Node* sender,
                   const std::vector<int>& answers, const std::vector<int>& order);
    // The scoring step of the pending answer (GameLayer::scoreStep): the answer
    // is no longer pending; returns scoreStep's result (true: the round ended).
    // Without a frame nothing happens and the result is true.
    bool score(GameLayer* frame);
    // The wrong path: SubManage::showWrongCommon on the game's parent, whose end
    // clears the pending answer and reopens the frame's input (unless paused).
    // The frame is read at the end, when it may have gone, and a game that went
    // meanwhile is not reached. When the common feedback cannot start because
    // another one plays, the end comes at once.
    void wrong(cocos2d::Node* game, GameLayer* const* frame, const LifeToken& life);
};

} // namespace questionboard
