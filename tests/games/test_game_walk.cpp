// The four choice games played as a class plays them: the shipped layouts,
// animations and lectures 1101, 1105, 1107 and 1109, the demo roster through the
// roster loader, the real section bar and function bar, and every press a real
// touch through the dispatcher with fixed frame steps. Each round answers from the
// game's own question order and the lecture's "Answers".
//
// With CLASSBRIDGE_SHOT_DIR set, the walks write "game-click.png", "game-balloon.png",
// "game-chess.png", "game-gun.png" and "rank-board.png" there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "GameHost.h"
#include "app/AudioManager.h"
#include "app/CommonTools.h"
#include "app/SFAnimation.h"
#include "cocos2d.h"
#include "games/AutoChess.h"
#include "games/BalloonHit.h"
#include "games/BigGun.h"
#include "games/GameManager.h"
#include "games/RankLayer.h"
#include "lesson/InteractGameLayer.h"
#include "lesson/NavLayer.h"
#include "lesson/SubManage.h"
#include "render/Screenshot.h"
#include "support/Images.h"

using namespace cocos2d;

namespace {

void shoot(const char* file)
{
    const Picture shot = Screenshot::renderRunningScene();
    ASSERT_FALSE(shot.empty());
    if (const char* dir = std::getenv("CLASSBRIDGE_SHOT_DIR")) {
        EXPECT_TRUE(Screenshot::savePNG(shot, std::string(dir) + "/" + file));
    }
}

class GameWalk : public gametest::GameHostTest {
protected:
    std::string timeShown() const
    {
        auto* text = dynamic_cast<ui::Text*>(frameNode("TimeText"));
        return text ? text->getString() : "<none>";
    }
    std::string scoreShown() const
    {
        auto* text = dynamic_cast<ui::Text*>(frameNode("ScoreText"));
        return text ? text->getString() : "<none>";
    }
    bool shown(const std::string& name) const
    {
        Node* node = frameNode(name);
        return node && cbtest::isShown(node);
    }

    // Picks the student by name from the pages of the list and presses Start.
    void chooseAndStart(const std::string& name)
    {
        GameLayer* frame = gameFrame();
        // Back to page 1.
        while (frame->page > 1) tapFrame("UpBtn");
        for (int guard = 0; guard < 10; ++guard) {
            for (std::size_t i = 0; i < frame->headIcons.size(); ++i) {
                auto* text = dynamic_cast<ui::Text*>(cbtest::findNode(frame->headIcons[i], "NameText"));
                if (text && text->getString() == name) {
                    choosePlayer(static_cast<int>(i));
                    tapFrame("StartBtn");
                    return;
                }
            }
            tapFrame("DownBtn");
        }
        FAIL() << name << " is not in the list";
    }

    // A wrong answer: the common wrong feedback, the same question stays, and a tap
    // meanwhile is ignored.
    void answerWrong()
    {
        const int q = question();
        const int wrongs = playsOf("SubjectWrong.mp3");
        stage.tapNode(wrongOption());
        stage.step();
        EXPECT_TRUE(SubManage::getInstance()->commonBusy);
        EXPECT_EQ(playsOf("SubjectWrong.mp3"), wrongs + 1);
        EXPECT_FALSE(gameFrame()->running);
        // A right answer during the feedback is not taken.
        Node* right = rightOption();
        ASSERT_NE(right, nullptr);
        stage.tap(Vec2(cbtest::worldBox(right).getMidX(), cbtest::worldBox(right).getMidY()));
        stage.step();
        EXPECT_EQ(gameFrame()->answeredCount, 0);
        ASSERT_TRUE(waitForInput());
        EXPECT_EQ(question(), q);
        EXPECT_EQ(gameFrame()->answeredCount, 0);
        EXPECT_EQ(scoreShown(), "0");
    }

    // Pause: the clock stands; Start: the same question goes on.
    void pauseAndGoOn()
    {
        const int q = question();
        tapFrame("PauseBtn");
        EXPECT_TRUE(shown("StartBtn"));
        EXPECT_FALSE(shown("PauseBtn"));
        const float elapsed = gameFrame()->elapsedTime;
        const std::string clock = timeShown();
        stage.advance(3.f);
        EXPECT_FLOAT_EQ(gameFrame()->elapsedTime, elapsed);
        EXPECT_EQ(timeShown(), clock);
        tapFrame("StartBtn");
        EXPECT_TRUE(shown("PauseBtn"));
        EXPECT_EQ(question(), q);
        EXPECT_TRUE(gameFrame()->running);
    }

    // Every remaining question answered right: the celebration, the result and the
    // record of the student.
    void finishRound(const std::string& name)
    {
        const int questions = GameManager::getInstance()->getQuestionNum();
        while (gameFrame()->answeredCount < questions) answerRight();
        EXPECT_EQ(gameFrame()->state, static_cast<int>(GameState::Ended));
        EXPECT_TRUE(animationShown("Celebrate"));
        ASSERT_TRUE(stage.runUntil([&] { return !tipTexts().empty(); }, 600));
        const std::string expected = "100";
        EXPECT_EQ(scoreShown(), expected);
        StudentRecord* record = student(name);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->gameScore, 100);
        EXPECT_EQ(record->bestTime, static_cast<int>(gameFrame()->elapsedTime));
        EXPECT_NE(tipTexts().back().find(name + " finished in "), std::string::npos) << tipTexts().back();
        auto* rank = dynamic_cast<ui::Button*>(frameNode("RankBtn"));
        ASSERT_NE(rank, nullptr);
        EXPECT_TRUE(rank->isEnabled());
        closeTips();
    }

    // The second round: one right answer, then the countdown runs out.
    void runOutTheClock(const std::string& name)
    {
        tapFrame("ResetBtn");
        settle();
        chooseAndStart(name);
        ASSERT_TRUE(gameFrame()->running);
        answerRight();
        stage.runUntil([&] { return !tipTexts().empty(); }, 60 * 100);
        ASSERT_FALSE(tipTexts().empty());
        EXPECT_EQ(gameFrame()->state, static_cast<int>(GameState::Playing));
        EXPECT_EQ(timeShown(), "00:00");
        StudentRecord* record = student(name);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->gameScore, static_cast<int>(GameManager::getInstance()->getScorePerQuestion()));
        EXPECT_GE(record->bestTime, 89);
        closeTips();
    }

    // A whole round of the open lecture's game with the same shape for every game.
    void playRound(const char* shot, const std::function<void()>& midRound)
    {
        openGame();
        ASSERT_NE(game(), nullptr);
        ASSERT_NE(gameLayout(), nullptr);
        EXPECT_TRUE(shown("StartBtn"));
        EXPECT_TRUE(shown("ResetBtn"));
        chooseAndStart("Ava");
        ASSERT_TRUE(gameFrame()->running);
        answerWrong();
        answerRight();
        pauseAndGoOn();
        if (midRound) midRound();
        (void)shot;
        finishRound("Ava");
        runOutTheClock("Ben");
    }
};

TEST_F(GameWalk, ClickAnswerRound)
{
    openLecture(1);
    // 1. From the flash section: the loading screen, then the frame with the
    // roster on five pages and Start and Reset.
    nav->select(static_cast<int>(NavLayerTag::Flash));
    stage.step();
    nav->select(static_cast<int>(NavLayerTag::InteractGame));
    stage.step();
    EXPECT_NE(SFAnimation::getInstance()->getLoadingLayer(), nullptr);
    settle();
    ASSERT_NE(gameFrame(), nullptr);
    ASSERT_NE(game(), nullptr);
    EXPECT_EQ(CommonTools::getInstance()->students.size(), 24u);
    EXPECT_EQ(gameFrame()->headIcons.size(), 5u);
    EXPECT_EQ(dynamic_cast<ui::Text*>(frameNode("PageNum2"))->getString(), "5");
    EXPECT_TRUE(shown("StartBtn"));
    EXPECT_TRUE(shown("ResetBtn"));
    EXPECT_FALSE(shown("UpBtn"));
    // The frame takes every touch: the function bar's Left is not reached.
    const Vec2 left = funcBar->getButton(FuncBtn::Left)->getParent()->convertToWorldSpace(
        funcBar->getButton(FuncBtn::Left)->getPosition());
    stage.tap(left);
    stage.step();
    EXPECT_EQ(highlightedTab(), 4);
    EXPECT_EQ(playsOf("GameBg.mp3"), 1);

    // 2. Start without a student asks for one.
    tapFrame("StartBtn");
    ASSERT_EQ(tipTexts().size(), 1u);
    EXPECT_EQ(tipTexts()[0], "Choose a student first.");
    EXPECT_FALSE(gameFrame()->running);
    closeTips();
    chooseAndStart("Ava");
    ASSERT_TRUE(gameFrame()->running);
    EXPECT_FALSE(shown("StartBtn"));
    EXPECT_TRUE(shown("PauseBtn"));
    EXPECT_TRUE(shown("StopBtn"));
    EXPECT_FALSE(shown("LeftBtn"));
    EXPECT_FALSE(dynamic_cast<ui::Button*>(frameNode("RankBtn"))->isEnabled());
    // A question and its four cards, the student chosen.
    EXPECT_TRUE(cbtest::isShown(cbtest::findNode(gameLayout(), "QImg")));
    EXPECT_FALSE(cbtest::isShown(cbtest::findNode(gameLayout(), "TitleText")));
    shoot("game-click.png");

    // 3. A wrong card.
    answerWrong();
    // 4. A right card: the effect and the chime, then the score.
    const int chimes = playsOf("GameRight.mp3");
    stage.tapNode(rightOption());
    stage.step();
    EXPECT_TRUE(animationShown("Effect"));
    EXPECT_EQ(playsOf("GameRight.mp3"), chimes + 1);
    EXPECT_EQ(gameFrame()->answeredCount, 0);
    ASSERT_TRUE(stage.runUntil([&] { return gameFrame()->answeredCount == 1; }));
    EXPECT_EQ(scoreShown(), "20");
    ASSERT_TRUE(waitForInput());
    // 5. Pause and Start.
    pauseAndGoOn();
    // 6. The rest of the five questions.
    finishRound("Ava");
    // 7. Ben runs the clock out; the board then Close.
    runOutTheClock("Ben");
    tapFrame("RankBtn");
    stage.step();
    auto* board = dynamic_cast<RankLayer*>(cbtest::findNode(stage.runningScene(), "RankLayer")
                                               ? cbtest::findNode(stage.runningScene(), "RankLayer")->getParent()
                                               : nullptr);
    ASSERT_NE(board, nullptr);
    stage.tapNode(cbtest::findNode(board, "CloseBtn"));
    stage.step();
    EXPECT_EQ(cbtest::findNode(stage.runningScene(), "RankLayer"), nullptr);
    EXPECT_TRUE(shown("PauseBtn"));
    EXPECT_TRUE(gameFrame()->running);
    const float elapsed = gameFrame()->elapsedTime;
    stage.advance(1.f);
    EXPECT_FLOAT_EQ(gameFrame()->elapsedTime, elapsed) << "no clock after the time ran out";
    const int scoredBefore = gameFrame()->answeredCount;
    answerRight();
    EXPECT_EQ(gameFrame()->answeredCount, scoredBefore + 1);

    // 8. Reset gives a fresh frame; Return stops the music and opens section 2.
    GameLayer* old = gameFrame();
    tapFrame("ResetBtn");
    settle();
    ASSERT_NE(gameFrame(), nullptr);
    EXPECT_NE(gameFrame(), old);
    EXPECT_EQ(gameFrame()->answeredCount, 0);
    EXPECT_EQ(scoreShown(), "0");
    const std::size_t stops = audio->stops().size();
    tapFrame("ReturnBtn");
    // Return plays its press animation first.
    stage.advance(0.5f);
    settle();
    EXPECT_GT(audio->stops().size(), stops);
    EXPECT_EQ(AudioManager::getInstance()->musicId, experimental::AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(highlightedTab(), 5);
}

TEST_F(GameWalk, BalloonHitRound)
{
    openLecture(5);
    playRound("game-balloon.png", [&] {
        // The right balloon flies up; half-way it is in the air.
        Node* balloon = rightOption();
        ASSERT_NE(balloon, nullptr);
        const Vec2 place = balloon->getPosition();
        stage.tapNode(balloon);
        stage.advance(0.5f);
        EXPECT_GT(balloon->getPosition().y, place.y + 100.f);
        shoot("game-balloon.png");
        ASSERT_TRUE(stage.runUntil([&] { return animationShown("Effect"); }));
        ASSERT_TRUE(waitForInput());
        // Back at its place with the next question's picture.
        EXPECT_EQ(balloon->getPosition(), place);
        EXPECT_TRUE(balloon->isVisible());
    });
}

TEST_F(GameWalk, AutoChessRound)
{
    openLecture(7);
    openGame();
    ASSERT_NE(dynamic_cast<AutoChess*>(game()), nullptr);
    chooseAndStart("Ava");
    answerWrong();
    const char* scores[] = {"12", "25", "38", "50", "62", "75", "88", "100"};
    for (int step = 1; step <= 8; ++step) {
        SCOPED_TRACE(step);
        if (step == 3) {
            // The effect, then the walk to square 3 begins with the scoring step.
            stage.tapNode(rightOption());
            ASSERT_TRUE(stage.runUntil([&] { return gameFrame()->answeredCount == 3; }, 600));
            stage.advance(0.25f);
            auto* chess = dynamic_cast<AutoChess*>(game());
            ASSERT_NE(chess->walkSprite, nullptr);
            EXPECT_FALSE(cbtest::findNode(chess->gameLayout, "AniImg")->isVisible());
            shoot("game-chess.png");
            ASSERT_TRUE(waitForInput());
        } else {
            answerRight();
        }
        EXPECT_EQ(scoreShown(), scores[step - 1]);
        if (step == 4) pauseAndGoOn();
    }
    EXPECT_EQ(gameFrame()->state, static_cast<int>(GameState::Ended));
    // The piece stands as the walk's still on square 8.
    auto* chess = dynamic_cast<AutoChess*>(game());
    Node* square = cbtest::findNode(chess->gameLayout, "ContImg8");
    Node* piece = cbtest::findNode(chess->gameLayout, "AniImg");
    Node* still = piece->getParent()->getChildByTag(SFAnimation::kStillFrameTag);
    ASSERT_NE(still, nullptr);
    EXPECT_FLOAT_EQ(still->getPosition().x, square->getPosition().x);
    ASSERT_TRUE(stage.runUntil([&] { return !tipTexts().empty(); }, 600));
    EXPECT_EQ(student("Ava")->gameScore, 100);
    closeTips();
    runOutTheClock("Ben");
}

TEST_F(GameWalk, BigGunRound)
{
    openLecture(9);
    playRound("game-gun.png", [&] {
        // A shot plays at the shot's place with the cannon hidden.
        auto* gun = dynamic_cast<BigGun*>(game());
        ASSERT_NE(gun, nullptr);
        const int number = answers()[static_cast<std::size_t>(question())];
        stage.tapNode(rightOption());
        stage.advance(0.15f);
        EXPECT_TRUE(animationShown("Effect" + std::to_string(number)));
        EXPECT_FALSE(gun->gunImage->isVisible());
        shoot("game-gun.png");
        const int before = gameFrame()->answeredCount;
        ASSERT_TRUE(stage.runUntil([&] { return gameFrame()->answeredCount == before + 1; }));
        EXPECT_TRUE(gun->gunImage->isVisible());
        ASSERT_TRUE(waitForInput());
    });
}

TEST_F(GameWalk, RankingBoardPages)
{
    openLecture(9);
    auto& students = CommonTools::getInstance()->students;
    students.resize(10);
    // Seven records played before: distinct scores and times.
    for (int i = 3; i < 10; ++i) {
        students[static_cast<std::size_t>(i)].gameScore = 10 * i;
        students[static_cast<std::size_t>(i)].bestTime = 100 - i;
    }
    openGame();
    const char* players[] = {"Ava", "Ben", "Chloe"};
    for (int i = 0; i < 3; ++i) {
        const std::string name = players[i];
        SCOPED_TRACE(name);
        if (i > 0) {
            tapFrame("ResetBtn");
            settle();
        }
        chooseAndStart(name);
        // Each takes a while longer to think than the one before.
        stage.advance(static_cast<float>(12 + 9 * i));
        finishRound(name);
    }
    tapFrame("RankBtn");
    stage.step();
    Node* layout = cbtest::findNode(stage.runningScene(), "RankLayer");
    ASSERT_NE(layout, nullptr);
    auto* board = dynamic_cast<RankLayer*>(layout->getParent());
    ASSERT_NE(board, nullptr);
    const auto rowText = [&](int row, const char* name) {
        Node* panel = cbtest::findNode(board->root, "RankPanel" + std::to_string(row));
        auto* text = dynamic_cast<ui::Text*>(cbtest::findNode(panel, name));
        return text ? text->getString() : std::string("<none>");
    };
    const auto medal = [&](int row) {
        Node* panel = cbtest::findNode(board->root, "RankPanel" + std::to_string(row));
        Node* image = cbtest::findNode(panel, "RandImage");
        return image && cbtest::isShown(image);
    };
    auto* page = dynamic_cast<ui::Text*>(cbtest::findNode(board->root, "PageText"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getString(), "1/2");
    // The three players of 100 first, by time, then the records of 90, 80.
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(rowText(row, "ScoreText"), "100") << row;
        EXPECT_TRUE(medal(row)) << row;
    }
    EXPECT_EQ(rowText(4, "ScoreText"), "90");
    EXPECT_EQ(rowText(5, "ScoreText"), "80");
    EXPECT_EQ(rowText(1, "RandText"), "1");
    EXPECT_EQ(rowText(5, "RandText"), "5");
    shoot("rank-board.png");
    stage.tapNode(cbtest::findNode(board->root, "DownBtn"));
    stage.step();
    EXPECT_EQ(page->getString(), "2/2");
    EXPECT_EQ(rowText(1, "RandText"), "6");
    EXPECT_EQ(rowText(1, "ScoreText"), "70");
    EXPECT_EQ(rowText(5, "ScoreText"), "30");
    EXPECT_FALSE(medal(1));
    stage.tapNode(cbtest::findNode(board->root, "DownBtn"));
    stage.step();
    EXPECT_EQ(page->getString(), "2/2");
    stage.tapNode(cbtest::findNode(board->root, "UpBtn"));
    stage.step();
    EXPECT_EQ(page->getString(), "1/2");
    stage.tapNode(cbtest::findNode(board->root, "CloseBtn"));
    stage.step();
    EXPECT_EQ(cbtest::findNode(stage.runningScene(), "RankLayer"), nullptr);
    EXPECT_FALSE(gameFrame()->running);
    EXPECT_EQ(gameFrame()->state, static_cast<int>(GameState::Ended));
}

} // namespace
