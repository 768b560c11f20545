// The game frame around every classroom mini-game ("GameLayer.csb"): the lesson's
// game background, the countdown, the score, a paged row of the students' head
// icons from which the teacher picks whose turn it is, and the buttons Start,
// Pause, Stop, Reset, Rank, Return, Left, Right, Up and Down. The frame creates
// the lesson's game (by "GameType") inside "GamePanel", keeps the clock and the
// score, records the result into the chosen student's record and opens the
// ranking board.
//
// The game contract. A game class derives from GameLayer, overrides only its
// destructor and onEnter, and has a class-wide pointer `gameLayer` to the frame
// that created it (set by createGame before the game is made, cleared by the
// frame's destructor); all frame state a game reads or writes goes through it.
//  1. createGame makes the game (allocation, Layer::init, autorelease) and adds it
//     to "GamePanel"; the frame is on the scene, so the game's onEnter runs at
//     once, after the frame's counters were reset and its players shown.
//  2. onEnter calls Node::onEnter (never GameLayer::onEnter), reads the answers,
//     sets the frame's startCallback to its start step, loads its layout
//     (GameManager::loadGameLayout) into itself and fills it
//     (GameManager::initBoard), wires its touchable items, builds its question
//     order and shows the frame's "StartBtn" and "ResetBtn" once it can be played.
//  3. Input is taken only while the frame's `running` is true; taking an answer
//     sets it false at once. The game also keeps an answer of its own pending
//     from then until the scoring step or the wrong feedback's end, and takes no
//     input meanwhile whatever `running` says (Pause then Start during an effect
//     must not let the same question be answered twice).
//  4. A right answer, after its effect, makes the scoring step: scoreStep(), and
//     when that returns false the next question.
//  5. A wrong answer plays SubManage::showWrongCommon on the game's own parent
//     with a completion that calls reopenInput(); the question stays.
//  6. The question of step n is entry n of the game's question order, n =
//     answeredCount.
// A game's completions that may come after its frame went (animations, actions)
// are guarded by its own `_life`.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/LifeToken.h"
#include "cocos2d.h"

enum class NavLayerTag : int;

// The frame's state, read and set by the games.
enum class GameState : int { Ready = 1, Playing = 2, Ended = 3 };

// The lesson's "GameType": the game class the frame creates.
enum class GameType : int {
    Supperzzle = 1,
    Classify = 2,
    WhacAMole = 3,
    ClickAnswer = 4,
    BalloonHit = 5,
    Puzzle = 6,
    AutoChess = 7,
    LuckyTurn = 8,
    BigGun = 9,
};

class GameLayer : public cocos2d::Layer {
public:
    // Drawing order of the ranking board beside the frame.
    static constexpr int kRankZOrder = 1;

    // A new frame (no start hook, no head icons) after init, autoreleased; null
    // when init fails.
    static GameLayer* create();
    // Clears every game class's `gameLayer` that still points at this frame.
    ~GameLayer() override;

    // Node::onEnter, the touch listener that swallows every touch reaching the
    // frame, then the loading screen for the game's animations with onLoaded as
    // its completion.
    void onEnter() override;
    // The engine's Layer::init and nothing else.
    bool init() override;
    // The began handler claims every touch; moved and ended do nothing.
    virtual bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);
    virtual void onTouchMoved(cocos2d::Touch* touch, cocos2d::Event* event);
    virtual void onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event);
    // Loads "GameLayer.csb", shows the background, "00:00" and "0", and wires the
    // ten buttons.
    virtual void initUI();
    // The frame's completions fall silent when it leaves the screen.
    void cleanup() override;

    // The set-up after loading: initUI, counters 0, page 1, no student, Ready, no
    // start hook, showPlayers, the music, createGame, updatePageNum.
    void onLoaded();
    // Creates the game of "GameType" in "GamePanel" (none for a type without a
    // game class).
    void createGame();
    // The clock, every frame of play.
    void update(float dt) override;
    // `score` as "%.0f".
    std::string getScoreString() const;
    // After each scoring step: false (input open again) while answers remain,
    // otherwise Ended, stopGame and true.
    bool checkFinished();
    // Stop, time-out and the end: the clock stops, the buttons of play go, and
    // the celebration plays with showResult at its end.
    void stopGame();
    // Records the result into the chosen student's record and shows it.
    void showResult();
    // The head icons of the current page, after the roster is sorted by game
    // score (and best time among equal scores).
    void showPlayers();
    // The icon at place 0-4 of the page becomes the chosen student.
    void selectPlayer(int place);
    void updatePageNum();
    void onPageBtn(int delta);
    void onStart();
    void onPause();
    // Replaces this frame by a fresh one.
    void onReset();
    void onRank();
    void onRankClosed();
    // Stops the music and opens the tab.
    void onNav(NavLayerTag tag);
    void onReturn();

    // ---- for the games ----
    // The scoring step: one more right answer, the score per question added,
    // input open again (unless paused), "ScoreText" refreshed; then checkFinished,
    // whose result it returns.
    bool scoreStep();
    // The wrong feedback's end: input open again, unless the teacher has paused.
    void reopenInput();

    // ---- the frame's state (the games reach it through their `gameLayer`) ----
    cocos2d::Node* root = nullptr;
    bool running = false;        // input is accepted only while true
    int answeredCount = 0;       // right answers (pairs found) so far
    float elapsedTime = 0.f;     // seconds of play since Start, pauses excluded
    float score = 0.f;
    cocos2d::ui::Text* timeText = nullptr;
    cocos2d::ui::Text* scoreText = nullptr;
    cocos2d::ui::Button* startBtn = nullptr;
    cocos2d::ui::Button* pauseBtn = nullptr;
    cocos2d::ui::Button* stopBtn = nullptr;
    cocos2d::ui::Button* resetBtn = nullptr;
    cocos2d::ui::Button* rankBtn = nullptr;
    cocos2d::ui::Button* leftBtn = nullptr;
    cocos2d::ui::Button* rightBtn = nullptr;
    int page = 1;                // page of the player list, from 1
    int selectedStudent = -1;    // roster place of the chosen student; -1 none
    int state = static_cast<int>(GameState::Ready);
    std::function<void()> startCallback;  // the game's start step; may be empty
    std::vector<cocos2d::Node*> headIcons;  // the icons of the page, by place
    // Set by Pause (and by Rank during play), cleared by Start and by closing the
    // board: an effect or wrong feedback that ends meanwhile does not reopen input.
    bool paused = false;
    // The seat number of the chosen student (0 none): the choice follows the
    // student when the roster is sorted again.
    int selectedSeat = 0;

    // ---- the factory ----
    // The game object of a game class: allocation, the engine's Layer::init,
    // autorelease; null when that fails.
    template <class Game>
    static GameLayer* makeGame()
    {
        auto* game = new (std::nothrow) Game();
        if (game && game->cocos2d::Layer::init()) {
            game->autorelease();
            return game;
        }
        delete game;
        return nullptr;
    }
    // One row of the factory: a game type, how its game is made and the class's
    // `gameLayer`.
    struct GameClass {
        int type;
        GameLayer* (*create)();
        GameLayer** frame;
    };
    // The factory's rows (games/GameFactory.cpp).
    static const std::vector<GameClass>& gameClasses();
    // Lets createGame make its games with `factory` (game type, frame -> an
    // autoreleased game, or null) instead of the rows; an empty function restores
    // the rows.
    static void setGameFactoryForTests(std::function<GameLayer*(int type, GameLayer* frame)> factory);

protected:
    GameLayer() = default;

    // Ties the completions this object hands out to its life on the screen.
    LifeToken _life;

private:
    // Refreshes the time left and the score.
    void showClock(int secondsLeft);
    // Finds the chosen student's place again from the seat number after a sort.
    void followSelectedSeat();

    cocos2d::EventListener* _touchListener = nullptr;
    // The page place (0-4) of each of headIcons: a place without its "PosNode"
    // has no icon.
    std::vector<int> _iconPlaces;
};
