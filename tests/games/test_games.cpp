// The game data service, the game frame, the ranking board and the choice games in
// detail, and the frame's answers to bad content: lesson data that would index past
// its tables, Pause and Start around an effect, a round of no whole second. The frame runs in the lesson
// screen's host over the shipped layouts; the lesson file is written by each test
// into the program folder (it comes before the shipped lectures), so every case
// states the game it plays.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "GameHost.h"
#include "app/AudioManager.h"
#include "app/CommonTools.h"
#include "app/SFAnimation.h"
#include "cocos2d.h"
#include "games/AutoChess.h"
#include "games/BigGun.h"
#include "games/ClickAnswer.h"
#include "games/GameManager.h"
#include "games/QuestionBoard.h"
#include "games/RankLayer.h"
#include "lesson/InteractGameLayer.h"
#include "lesson/NavLayer.h"
#include "lesson/SubManage.h"

using namespace cocos2d;
using gametest::kRes;

namespace {

// Reads by the path under kRes's "Demo/", so an edit starts from the shipped contents and not from
// the 1101.plist that an earlier step of a test wrote into its own folder.
ValueMap shippedLecture(const std::string& file)
{
    return FileUtils::getInstance()->getValueMapFromFile(kRes + "Demo/" + file);
}

// Wraps each string in a Value, giving one entry of a nested list: "SelectImgs" is a list of
// lists, so the four option pictures of one question are one texts({...}) inside an outer
// ValueVector.
ValueVector texts(const std::vector<std::string>& items)
{
    ValueVector list;
    for (const std::string& item : items) list.push_back(Value(item));
    return list;
}

// The shipped layout with the named nodes taken out (and, when `edit` is given,
// changed by it), as JSON text.
std::string layoutWithout(const std::string& file, const std::vector<std::string>& names,
                          const std::function<void(Json::Value& root)>& edit = nullptr)
{
    std::ifstream in(kRes + "csb/" + file);
    Json::CharReaderBuilder reader;
    reader["allowComments"] = true;
    Json::Value doc;
    std::string errors;
    EXPECT_TRUE(Json::parseFromStream(reader, in, &doc, &errors)) << errors;
    // A std::function and not an auto lambda, because the body calls itself for the children. A
    // node without a "children" array ends the recursion. The root's own name is never compared,
    // so the root cannot be dropped.
    std::function<void(Json::Value&)> strip = [&](Json::Value& node) {
        if (!node.isMember("children") || !node["children"].isArray()) return;
        Json::Value& children = node["children"];
        // The kept nodes go into a new array, which leaves the loop over the old one undisturbed
        // and keeps their order. A dropped node takes its whole subtree with it.
        Json::Value kept(Json::arrayValue);
        for (Json::Value& child : children) {
            bool drop = false;
            for (const std::string& name : names) drop = drop || child["name"].asString() == name;
            if (drop) continue;
            // Must come before the append, which stores a copy: stripping the child afterwards
            // would leave the unwanted grandchildren in the copy.
            strip(child);
            kept.append(child);
        }
        children = kept;
    };
    strip(doc["root"]);
    // The edit sees the layout after the removals, so an index it uses, such as children[3],
    // counts the nodes that are left.
    if (edit) edit(doc["root"]);
    Json::StreamWriterBuilder writer;
    return Json::writeString(writer, doc);
}

ValueVector firstEntries(const ValueVector& list, std::size_t n)
{
    // Takes at most n entries. The minimum keeps the end iterator inside the list: 3 of 10 entries
    // gives 3, while 3 of 2 gives both instead of running past the end.
    return ValueVector(list.begin(), list.begin() + static_cast<long>(std::min(n, list.size())));
}

// A fixture that writes the lesson file of lecture 1101 before the frame opens.
class GameCase : public gametest::GameHostTest {
public:
    // For the checks of table rows.
    using GameHostTest::gameFrame;
    using GameHostTest::gameLayout;
    using GameHostTest::student;

protected:
    // Writes lecture 11<lecture>'s lesson file as 1101.plist with its game changed.
    void writeLectureGame(int lecture, const std::function<void(ValueMap&)>& edit)
    {
        // The number is padded to two digits, so lecture 7 gives "Demo/1107.plist", which fits the
        // 32 bytes with room to spare.
        char name[32];
        std::snprintf(name, sizeof name, "Demo/11%02d.plist", lecture);
        ValueMap file = FileUtils::getInstance()->getValueMapFromFile(kRes + name);
        ValueMap& game = file["Game"].asValueMap();
        if (edit) edit(game);
        // `game` is a reference into `file`, so the edit is already in what is written. The name
        // is 1101.plist for each source lecture, which lets openLecture(1) host any of the four
        // games.
        folder.writePlist("1101.plist", file);
    }
    Vec2 centreOf(Node* node) const
    {
        const Rect box = cbtest::worldBox(node);
        return Vec2(box.getMidX(), box.getMidY());
    }
    // Taps the option that answers the current question (by the lecture's
    // "Answers"), or option 1 when the question has no answer; waits for the end.
    void tapAnswer()
    {
        // Rows may tap past the last question that has an answer, and such a tap still needs
        // something to press. When the layout has neither node, the method returns without a tap,
        // and a loop counting taps still ends.
        Node* option = rightOption();
        if (!option) option = cbtest::findNode(gameLayout(), "OperImg1");
        if (!option) return;
        stage.tap(centreOf(option));
        // Two seconds let the wrong feedback or the right answer's effect finish, so that the next
        // call finds the frame taking input again.
        stage.advance(2.f);
    }
    int wrongSounds() const { return playsOf("SubjectWrong.mp3"); }

    // The shipped showcase's game, changed by `edit`, written as this test's 1101.plist.
    void writeGame(const std::function<void(ValueMap&)>& edit)
    {
        // Starts from the shipped lecture at each call, so edits do not add up: a second writeGame
        // in the same test drops what the first one changed.
        ValueMap lecture = shippedLecture("1101.plist");
        ValueMap& game = lecture["Game"].asValueMap();
        if (edit) edit(game);
        folder.writePlist("1101.plist", lecture);
    }
    void writeLecture(const ValueMap& lecture) { folder.writePlist("1101.plist", lecture); }

    bool shown(const std::string& name) const
    {
        // A node that does not exist counts as not shown. A false result therefore does not tell a
        // hidden button from one absent from the layout.
        Node* node = frameNode(name);
        return node && cbtest::isShown(node);
    }
    std::string textOf(const std::string& name) const
    {
        auto* text = dynamic_cast<ui::Text*>(frameNode(name));
        return text ? text->getString() : "<none>";
    }
    void startWith(int place)
    {
        // The choice has to come first: Start without a chosen student opens the message asking
        // for one and the round does not begin.
        choosePlayer(place);
        tapFrame("StartBtn");
    }
    RankLayer* board() const
    {
        // The name belongs to the loaded layout, and the RankLayer object is that layout's parent.
        // The result is null while no board is open, so tests use it to check closing as well.
        Node* layout = cbtest::findNode(stage.runningScene(), "RankLayer");
        return layout ? dynamic_cast<RankLayer*>(layout->getParent()) : nullptr;
    }
};

// ---- the game data -----------------------------------------------------------------------

using GameData = GameCase;

TEST_F(GameData, AccessorsReadTheLessonFilesGameAnewAtEveryCall)
{
    resetLesson(1, 1, 1);
    writeGame([](ValueMap& game) {
        game["Time"] = Value(75);
        game["QNum"] = Value(4);
        game["Score"] = Value(50.0);
    });
    GameManager* data = GameManager::getInstance();
    EXPECT_EQ(data->getGameType(), 4);
    EXPECT_EQ(data->getTime(), 75);
    EXPECT_EQ(data->getQuestionNum(), 4);
    EXPECT_EQ(data->getQuestionType(), 1);
    // A total of 50 over 4 questions is 12.5 each. The uneven value shows that the division keeps
    // its fraction.
    EXPECT_FLOAT_EQ(data->getScorePerQuestion(), 12.5f);
    EXPECT_EQ(data->getAnimation("Celebrate"), "Celebrate");
    EXPECT_EQ(data->getAnimation("Nothing"), "");
    EXPECT_EQ(data->getMusic("BackGround"), "GameBg.mp3");
    // The three lists still hold ten entries although QNum is 4: QNum sets the length of a round
    // and does not shorten the tables.
    EXPECT_EQ(data->getAnswers().size(), 10u);
    EXPECT_EQ(data->getQuestions().size(), 10u);
    EXPECT_EQ(data->getSelectImgs().size(), 10u);
    EXPECT_TRUE(data->getOperImgs().empty());
    EXPECT_TRUE(data->getContImgs().empty());
    // The name is built from the game type and the layout type: type 4 with layout 1 gives
    // "Game41.csb", and a LayoutType of 7 gives "Game47.csb" in the tests below.
    EXPECT_EQ(data->getGameLayoutName(), "Game41.csb");
    // Nothing is kept: the file's current contents answer.
    writeGame([](ValueMap& game) { game["Time"] = Value(30); });
    EXPECT_EQ(data->getTime(), 30);
}

TEST_F(GameData, ValuesOfTheWrongKindReadAsTheDefaults)
{
    resetLesson(1, 1, 1);
    GameManager* data = GameManager::getInstance();
    // Each row spoils one key. The getters sit inside a function because they must run after the
    // row's file is written. A QNum of zero or less has to give a score of 0 per question, not a
    // division by zero or a negative share. In {"x", 3} the bad entry becomes 0 and keeps its
    // place, so later answers still line up with their questions.
    const struct {
        const char* key;
        Value value;
        std::function<bool()> isDefault;
    } rows[] = {
        {"QNum", Value("5"), [&] { return data->getQuestionNum() == 0 && data->getScorePerQuestion() == 0.f; }},
        {"QNum", Value(0), [&] { return data->getScorePerQuestion() == 0.f; }},
        {"QNum", Value(-3), [&] { return data->getScorePerQuestion() == 0.f; }},
        {"Time", Value(-5), [&] { return data->getTime() == 0; }},
        {"Time", Value("90"), [&] { return data->getTime() == 0; }},
        {"GameType", Value(ValueVector{Value(4)}), [&] { return data->getGameType() == 0; }},
        {"SelectImgs", Value(7), [&] { return data->getSelectImgs().empty(); }},
        {"Questions", Value(ValueMap{{"1", Value("a")}}), [&] { return data->getQuestions().empty(); }},
        {"Answers", Value("1,2,3"), [&] { return data->getAnswers().empty(); }},
        {"Answers", Value(ValueVector{Value("x"), Value(3)}),
         [&] { return data->getAnswers() == std::vector<int>({0, 3}); }},
        {"Animations", Value("Effect"), [&] { return data->getAnimation("Effect").empty(); }},
        {"Music", Value(ValueMap{{"Effect", Value(5)}}), [&] { return data->getMusic("Effect").empty(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        writeGame([&](ValueMap& game) { game[row.key] = row.value; });
        EXPECT_TRUE(row.isDefault());
    }
    // No lesson file, and a "Game" that is no dictionary.
    for (const Value& game : {Value(), Value("Game"), Value(ValueVector{Value(1)})}) {
        ValueMap lecture;
        // The null Value leaves the key out altogether; assigning it would add a "Game" entry
        // holding null, which is a different case.
        if (!game.isNull()) lecture["Game"] = game;
        writeLecture(lecture);
        EXPECT_TRUE(data->getGameDict().empty());
        EXPECT_EQ(data->getGameType(), 0);
        EXPECT_EQ(data->getTime(), 0);
        EXPECT_EQ(data->loadGameLayout(), nullptr);
    }
}

TEST_F(GameData, TheLayoutLoadsWhenItExistsAndTheBoardFillsItsPictures)
{
    resetLesson(1, 1, 1);
    GameManager* data = GameManager::getInstance();
    const std::string card = kRes + "Demo/1101/img/Card1.png";
    const std::string board = kRes + "Demo/1101/img/board.png";
    folder.write("Game47.csb", R"({"version": 1, "root": {"kind": "Node", "name": "G", "children": [
        {"kind": "ImageView", "name": "BoardImage", "size": [10, 10]},
        {"kind": "ImageView", "name": "OperImg1", "size": [20, 20], "touch": true},
        {"kind": "ImageView", "name": "OperImg2", "size": [20, 20], "touch": true},
        {"kind": "Text", "name": "OperImg3", "text": "not a picture"},
        {"kind": "Text", "name": "TitleText", "text": ""}]}})");
    folder.write("Game48.csb", "{ this is no layout");
    writeGame([&](ValueMap& game) {
        game["LayoutType"] = Value(7);
        game["BoardImg"] = Value(board);
        game["Title"] = Value("Hello 100%");
        game["OperImgs"] = Value(ValueVector{Value(card), Value("missing.png"), Value(card)});
    });
    Node* layout = data->loadGameLayout();
    ASSERT_NE(layout, nullptr);
    // The loaded layout has no parent to hold it, so the guard keeps it alive for the checks that
    // follow.
    RefGuard keep(layout);
    data->initBoard(layout);
    auto* boardView = dynamic_cast<ui::ImageView*>(cbtest::findNode(layout, "BoardImage"));
    EXPECT_TRUE(boardView->getContentSize().equals(Size(640, 240)));
    // The three options cover three outcomes: a picture that loads, a file that does not exist,
    // and a node that is a Text. The layout's sizes of 10 and 20 differ from the pictures' own, so
    // a changed size proves that the picture was really put in.
    auto* first = dynamic_cast<ui::ImageView*>(cbtest::findNode(layout, "OperImg1"));
    auto* second = dynamic_cast<ui::ImageView*>(cbtest::findNode(layout, "OperImg2"));
    EXPECT_TRUE(first->getContentSize().equals(Size(150, 150)));
    // The layout sets touch on for both options. Filling the first one switches it off, while the
    // second, whose picture fails to load, is left exactly as the layout made it.
    EXPECT_FALSE(first->isTouchEnabled());
    // A picture that cannot be opened: the view keeps its size and its touch.
    EXPECT_TRUE(second->getContentSize().equals(Size(20, 20)));
    EXPECT_TRUE(second->isTouchEnabled());
    // The percent sign must come through unchanged, which it would not do reliably if the title
    // were used as a format string.
    EXPECT_EQ(dynamic_cast<ui::Text*>(cbtest::findNode(layout, "TitleText"))->getString(), "Hello 100%");

    // Missing, and not parsing (with the loader's log line).
    writeGame([](ValueMap& game) { game["LayoutType"] = Value(9); });
    EXPECT_EQ(data->loadGameLayout(), nullptr);
    // Created after the missing-layout case, so the line it is asked for comes from the layout
    // that does not parse.
    cbtest::LogRecorder log;
    writeGame([](ValueMap& game) { game["LayoutType"] = Value(8); });
    EXPECT_EQ(data->loadGameLayout(), nullptr);
    EXPECT_TRUE(log.contains("Game48.csb"));
    // There is no expectation here: the check is that a null layout, which loadGameLayout returns
    // on failure, can be handed on without a crash.
    data->initBoard(nullptr);
}

// ---- the frame ------------------------------------------------------------------------------

using GameFrame = GameCase;

TEST_F(GameFrame, StartAfterPauseRunsOneClockAndRankWaitsForTheResult)
{
    openLecture(1);
    openGame();
    GameLayer* frame = gameFrame();
    auto* rank = dynamic_cast<ui::Button*>(frameNode("RankBtn"));
    ASSERT_NE(rank, nullptr);
    EXPECT_TRUE(rank->isEnabled());
    EXPECT_EQ(textOf("TimeText"), "00:00");
    startWith(0);
    EXPECT_FALSE(rank->isEnabled());
    // Each Start after a Pause must replace the clock and not add one. If every Start left its own
    // timer running, there would be four after this loop, and two seconds of play would count as
    // eight.
    for (int i = 0; i < 3; ++i) {
        tapFrame("PauseBtn");
        tapFrame("StartBtn");
    }
    EXPECT_EQ(stage.timerCount(frame), 1u);
    const float before = frame->elapsedTime;
    stage.advance(2.f);
    EXPECT_NEAR(frame->elapsedTime - before, 2.f, 0.05f);
    // The label shows the time left: 87 seconds remain after a little over two seconds of play,
    // since the frames stepped by the taps count too.
    EXPECT_EQ(textOf("TimeText"), "01:27");
    // Stop: the buttons of play go, the celebration, then the result.
    tapFrame("StopBtn");
    EXPECT_FALSE(shown("PauseBtn"));
    EXPECT_FALSE(shown("StopBtn"));
    EXPECT_TRUE(shown("LeftBtn"));
    // Nothing may go on counting during the celebration, because the elapsed time is what the
    // result is made from.
    EXPECT_EQ(stage.timerCount(frame), 0u);
    ASSERT_TRUE(stage.runUntil([&] { return !tipTexts().empty(); }));
    EXPECT_TRUE(rank->isEnabled());
}

TEST_F(GameFrame, PagesOfThePlayersAndAChoiceThatFollowsItsStudent)
{
    openLecture(1);
    openGame();
    GameLayer* frame = gameFrame();
    EXPECT_TRUE(shown("DownBtn"));
    EXPECT_FALSE(shown("UpBtn"));
    // The demo roster has 24 students at five to a page, which makes five pages with four icons on
    // the last.
    for (int i = 0; i < 4; ++i) tapFrame("DownBtn");
    EXPECT_EQ(frame->page, 5);
    // Called directly because the Down button is hidden on the last page and cannot be pressed.
    // The handler itself has to clamp: 5 + 3 stays 5.
    frame->onPageBtn(+3);
    EXPECT_EQ(frame->page, 5);
    EXPECT_EQ(textOf("PageNum1"), "5");
    EXPECT_FALSE(shown("DownBtn"));
    EXPECT_TRUE(shown("UpBtn"));
    EXPECT_EQ(frame->headIcons.size(), 4u);
    tapFrame("UpBtn");
    EXPECT_EQ(frame->page, 4);
    EXPECT_TRUE(shown("DownBtn"));
    // The second icon of page 2 is roster place 6.
    while (frame->page > 2) tapFrame("UpBtn");
    choosePlayer(1);
    // The index is zero-based and spans the pages: (2 - 1) * 5 + 1 = 6.
    EXPECT_EQ(frame->selectedStudent, 6);
    // A copy, since the sort below moves whole records: a reference to students[6] would follow
    // the place and not the student.
    const std::string name = CommonTools::getInstance()->students[6].name;
    // The board sorts the roster: the choice stays with the student.
    CommonTools::getInstance()->students[20].gameScore = 5;
    // Opening the board sorts the roster by result. Student 20 now has the only score given here,
    // so the order changes, and an index left at 6 could name someone else.
    tapFrame("RankBtn");
    ASSERT_NE(board(), nullptr);
    stage.tapNode(cbtest::findNode(board(), "CloseBtn"));
    stage.step();
    EXPECT_EQ(CommonTools::getInstance()->students[static_cast<std::size_t>(frame->selectedStudent)].name, name);
    tapFrame("StartBtn");
    tapFrame("StopBtn");
    ASSERT_TRUE(stage.runUntil([&] { return !tipTexts().empty(); }));
    // The result message is the last proof of the choice: it is written for the student picked
    // before the sort, not for whoever now stands at the old place.
    EXPECT_NE(tipTexts().back().find(name), std::string::npos);
}

TEST_F(GameFrame, ANameHoldingAPercentIsShownAsText)
{
    openLecture(1);
    CommonTools::getInstance()->students[0].name = "100%s %d";
    openGame();
    startWith(0);
    stage.advance(1.5f);
    tapFrame("StopBtn");
    ASSERT_TRUE(stage.runUntil([&] { return !tipTexts().empty(); }));
    // rfind with position 0 tests for a prefix. Used as a format string, the name would read
    // arguments that were never passed. After about 1.5 seconds the text begins with "1." while
    // the record keeps the whole second, 1.
    EXPECT_EQ(tipTexts().back().rfind("100%s %d finished in 1.", 0), 0u) << tipTexts().back();
    EXPECT_EQ(CommonTools::getInstance()->students[0].bestTime, 1);
}

TEST_F(GameFrame, ResetDuringARightAnswersEffectGivesAFreshFrame)
{
    openLecture(1);
    openGame();
    startWith(0);
    // Kept for comparing addresses only. After Reset the old frame may already be freed, so
    // nothing may be read through this pointer.
    GameLayer* old = gameFrame();
    stage.tapNode(rightOption());
    stage.step();
    ASSERT_TRUE(animationShown("Effect"));
    tapFrame("ResetBtn");
    settle();
    ASSERT_NE(gameFrame(), nullptr);
    EXPECT_NE(gameFrame(), old);
    // The pointer is static and thus shared by the old and the new frame. Clearing it when the old
    // frame goes must not wipe out what the new frame has set.
    EXPECT_EQ(ClickAnswer::gameLayer, gameFrame());
    // Gives a scoring step left over from the interrupted effect time to fire; it would show up as
    // an answered question or a score on the new frame.
    stage.advance(1.f);
    EXPECT_EQ(gameFrame()->answeredCount, 0);
    EXPECT_EQ(gameFrame()->state, static_cast<int>(GameState::Ready));
    EXPECT_EQ(textOf("ScoreText"), "0");
}

TEST_F(GameFrame, AFrameRemovedDuringItsLoadingIsNeverSetUp)
{
    openLecture(1);
    nav->select(static_cast<int>(NavLayerTag::InteractGame));
    stage.step();
    ASSERT_NE(SFAnimation::getInstance()->getLoadingLayer(), nullptr);
    nav->select(static_cast<int>(NavLayerTag::Advanced));
    settle();
    // Waits longer than the removal itself needs, so that a delayed set-up would have happened by
    // now. The background music serves as its trace, because opening the game plays it.
    stage.advance(0.5f);
    EXPECT_EQ(playsOf("GameBg.mp3"), 0);
    EXPECT_EQ(ClickAnswer::gameLayer, nullptr);
}

// A replaced section is freed at the end of the frame: the frame's Left, Right and
// Return, and the section's own Left and Right.
TEST_F(GameFrame, LeavingBySectionButtonsFreesTheSectionAtTheEndOfTheFrame)
{
    openLecture(1);
    // The game's own tab is 4, so Left leads to 3, and Right and Return lead to 5. `func` counts
    // only in the rows without a button; in the others the tap on the frame's button decides.
    const struct {
        const char* button;  // a frame button, or null for the section's own handler
        FuncBtn func;
        int tab;
    } rows[] = {{"LeftBtn", FuncBtn::Left, 3}, {"RightBtn", FuncBtn::Left, 5}, {"ReturnBtn", FuncBtn::Left, 5},
                {nullptr, FuncBtn::Left, 3},    {nullptr, FuncBtn::Right, 5}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button ? row.button : "section");
        openGame();
        auto* section = dynamic_cast<InteractGameLayer*>(nav->getCurrentLayer());
        ASSERT_NE(section, nullptr);
        const bool animated = row.button && std::string(row.button) == "ReturnBtn";
        // Return selects after its press animation, inside a later frame: the test
        // holds the section to look at it after that frame.
        RefGuard hold(animated ? section : nullptr);
        if (row.button) {
            stage.tapNode(frameNode(row.button));
            if (animated) stage.runUntil([&] { return nav->getCurrentLayer() != section; }, 120);
        } else {
            section->onFuncBtn(nullptr, ui::Widget::TouchEventType::ENDED, row.func);
        }
        // The exchange is immediate: by the time the handler returns, the bar has a new current
        // layer and the old section has no parent.
        EXPECT_NE(nav->getCurrentLayer(), section);
        EXPECT_EQ(section->getParent(), nullptr);
        // The old section must outlive the handler that is still running inside it, so it waits in
        // the autorelease pool. Return switches in a later frame whose pool has been emptied by
        // the time the test looks, hence no such check for it.
        if (!animated) {
            EXPECT_TRUE(AutoreleasePool::getInstance()->contains(section));
        }
        // Its function-button binding falls silent.
        section->onFuncBtn(nullptr, ui::Widget::TouchEventType::ENDED, FuncBtn::Reset);
        // This step ends the frame and empties the pool. Without the guard's hold the section may
        // be freed here, so it is not read after this line.
        stage.step();
        settle();
        EXPECT_EQ(highlightedTab(), row.tab);
    }
}

// ---- the ranking board ---------------------------------------------------------------------

using RankBoard = GameCase;

TEST_F(RankBoard, CloseCallbacksThatRemoveTheBoardOrResetTheFrame)
{
    openLecture(1);
    openGame();
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        tapFrame("RankBtn");
        RankLayer* shownBoard = board();
        ASSERT_NE(shownBoard, nullptr);
        // Written inside the callback to record the order of closing: the callback runs while the
        // board is still in the scene.
        bool hadParent = false;
        GameLayer* frame = gameFrame();
        shownBoard->closeCallback = [&, shownBoard, frame] {
            hadParent = shownBoard->getParent() != nullptr;
            // Both variants take the board away while its own closeCallback is running, directly
            // or along with the whole frame. The closing code must therefore cope with a board
            // that is already gone from the scene when the callback returns.
            if (variant == 0) shownBoard->removeFromParentAndCleanup(true);
            else frame->onReset();
        };
        stage.tapNode(cbtest::findNode(shownBoard, "CloseBtn"));
        stage.step();
        EXPECT_TRUE(hadParent);
        EXPECT_EQ(board(), nullptr);
        settle();
        ASSERT_NE(gameFrame(), nullptr);
        if (variant == 1) {
            EXPECT_NE(gameFrame(), frame);
        }
    }
}

TEST_F(RankBoard, PagesAreClampedAndAnEmptyRosterShowsNoRows)
{
    openLecture(1);
    openGame();
    tapFrame("RankBtn");
    ASSERT_NE(board(), nullptr);
    auto* page = dynamic_cast<ui::Text*>(cbtest::findNode(board()->root, "PageText"));
    EXPECT_EQ(page->getString(), "1/5");
    // Four presses reach the last of the five pages; the other three must leave it at 5/5.
    for (int i = 0; i < 7; ++i) {
        stage.tapNode(cbtest::findNode(board()->root, "DownBtn"));
        stage.step();
    }
    EXPECT_EQ(page->getString(), "5/5");
    int rows = 0;
    // Each shown row adds 1. With 24 students the fifth page holds 24 - 20 = 4 rows, and the fifth
    // panel has to be hidden instead of keeping the previous page's student.
    for (int row = 1; row <= 5; ++row) rows += cbtest::isShown(cbtest::findNode(board()->root, "RankPanel" + std::to_string(row)));
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(board()->headIcons.size(), 4u);
    stage.tapNode(cbtest::findNode(board()->root, "CloseBtn"));
    stage.step();

    CommonTools::getInstance()->students.clear();
    tapFrame("RankBtn");
    ASSERT_NE(board(), nullptr);
    // With nobody in the roster the page count is 0 while the page number stays at its lower bound
    // of 1.
    EXPECT_EQ(dynamic_cast<ui::Text*>(cbtest::findNode(board()->root, "PageText"))->getString(), "1/0");
    for (int row = 1; row <= 5; ++row) EXPECT_FALSE(cbtest::isShown(cbtest::findNode(board()->root, "RankPanel" + std::to_string(row))));
}

// ---- the choice games ------------------------------------------------------------------------

using ChoiceGames = GameCase;

TEST_F(ChoiceGames, TheQuestionOrderIsThePermutationOfTheDraws)
{
    const auto expected = [](const std::vector<int>& draws) {
        std::vector<int> pool = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, order;
        for (std::size_t i = 0; !pool.empty(); ++i) {
            // The range shrinks with the pool, from 10 down to 1, so one draw value can pick
            // different questions as the pool empties. Erasing the picked entry is what rules out
            // repeats. With a draw of 0 the first remaining entry is taken each time, giving 0 to
            // 9 in order.
            const int k = CommonTools::indexFromDraw(draws[i % draws.size()], static_cast<int>(pool.size()));
            order.push_back(pool[static_cast<std::size_t>(k)]);
            pool.erase(pool.begin() + k);
        }
        return order;
    };
    const std::vector<std::vector<int>> cases = {{0}, {32767}, {5, 17000, 32767, 1, 9999, 123, 30000, 2, 16384, 7}};
    for (const auto& draws : cases) {
        std::size_t next = 0;
        // The source holds `next` and `draws` by reference, and both last for one pass of the
        // loop. Each pass must install its own source, and the modulo lets a one-entry list serve
        // all ten draws.
        CommonTools::setDrawSourceForTests([&] { return draws[next++ % draws.size()]; });
        const std::vector<int> order = questionboard::drawQuestionOrder();
        EXPECT_EQ(order, expected(draws));
        EXPECT_EQ(order.size(), 10u);
    }
    EXPECT_EQ(expected({0}), std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Restores the normal source before the locals used by the last one are out of scope, and
    // before the frames below draw orders of their own.
    CommonTools::setDrawSourceForTests(nullptr);

    // Two frames, one from the other's Reset, draw their own orders.
    openLecture(1);
    openGame();
    // A copy, because order() returns a reference into the game that Reset is about to replace.
    const std::vector<int> first = order();
    tapFrame("ResetBtn");
    settle();
    EXPECT_EQ(order().size(), 10u);
    // Ten questions have 3,628,800 possible orders, so two equal ones would point to an order
    // carried over and not to chance.
    EXPECT_NE(order(), first);
}

TEST_F(ChoiceGames, OptionTagsAndAnswersCompareWithoutOverflow)
{
    auto* option = Node::create();
    RefGuard keep(option);
    // An option's tag is 10000 plus its answer. The extreme rows catch careless arithmetic:
    // INT_MIN + 9999 less 10000 would wrap round to INT_MAX and match falsely, and INT_MAX plus
    // 10000 does not fit an int. The tag INT_MAX with the answer INT_MAX - 10000 is a true match
    // and must be accepted.
    const struct {
        int tag;
        int answer;
        bool right;
    } rows[] = {{10003, 3, true}, {10003, 2, false}, {INT_MIN + 9999, INT_MAX, false}, {INT_MAX, INT_MAX - 10000, true},
                {10000, 0, true}};
    for (const auto& row : rows) {
        option->setTag(row.tag);
        EXPECT_EQ(questionboard::isRightOption(option, {row.answer}, 0), row.right) << row.tag << " " << row.answer;
    }
    // A question index with no answer behind it is judged wrong without reading the list: an empty
    // list, one past the end, and a negative index.
    EXPECT_FALSE(questionboard::isRightOption(option, {}, 0));
    EXPECT_FALSE(questionboard::isRightOption(option, {1}, 1));
    EXPECT_FALSE(questionboard::isRightOption(option, {1}, -1));
}

TEST_F(ChoiceGames, TheBoardWalkWalksOneSquarePerRightAnswer)
{
    openLecture(7);
    openGame();
    auto* chess = dynamic_cast<AutoChess*>(game());
    ASSERT_NE(chess, nullptr);
    EXPECT_STREQ(AutoChess::walkRole(5), "Action1");
    EXPECT_STREQ(AutoChess::walkRole(6), "Action2");
    EXPECT_STREQ(AutoChess::walkRole(7), "Action3");
    EXPECT_FLOAT_EQ(AutoChess::walkTime(6), 0.8f);
    EXPECT_FLOAT_EQ(AutoChess::walkTime(2), 0.5f);
    startWith(0);
    Node* piece = cbtest::findNode(chess->gameLayout, "AniImg");
    const Vec2 start = piece->getPosition();
    for (int step = 1; step <= 3; ++step) {
        answerRight();
        Node* square = cbtest::findNode(chess->gameLayout, "ContImg" + std::to_string(step));
        EXPECT_FALSE(piece->isVisible());
        // Every walk leaves a still picture of the piece on its square. The previous one must be
        // removed first; otherwise three would stand on the board after the third step.
        int stills = 0;
        for (Node* child : piece->getParent()->getChildren()) stills += child->getTag() == SFAnimation::kStillFrameTag;
        EXPECT_EQ(stills, 1) << step;
        // The piece stands with its lower edge at the square's position, so its centre lies half
        // its own height above it.
        EXPECT_EQ(chess->piecePosition, square->getPosition() + Vec2(0.f, piece->getContentSize().height / 2.f));
    }
    // The original node is hidden and never moved. The place reached so far is in piecePosition,
    // so code that needs the piece's present place must not ask this node.
    EXPECT_EQ(piece->getPosition(), start);
    // A walk that cannot be played hides the piece only.
    chess->movePiece(11);
    EXPECT_FALSE(piece->isVisible());
}

TEST_F(ChoiceGames, TheCannonHidesWhileItsShotPlays)
{
    openLecture(9);
    openGame();
    auto* gun = dynamic_cast<BigGun*>(game());
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(gun->gunImage, nullptr);
    startWith(0);
    stage.tapNode(rightOption());
    stage.step();
    EXPECT_FALSE(gun->gunImage->isVisible());
    // The wait stops at the first frame with the answer counted and no further frame is stepped,
    // so the cannon has to be back by the time of the scoring step.
    ASSERT_TRUE(stage.runUntil([&] { return gameFrame()->answeredCount == 1; }));
    EXPECT_TRUE(gun->gunImage->isVisible());
}

// ---- bad content ---------------------------------------------------------------------------

using GamesBadInput = GameCase;

// Lessons whose game cannot be played: the frame opens, Start with a student runs,
// Stop and Reset work, and nothing crashes.
TEST_F(GamesBadInput, UnplayableGamesLeaveAWorkingFrame)
{
    // `hasGame` separates two kinds of failure. An unusable "Game" or an unknown type creates no
    // game object, whereas a missing layout leaves a game whose gameLayout() is null.
    const struct {
        const char* what;
        std::function<void(ValueMap& lecture)> edit;
        bool hasGame;
    } rows[] = {
        {"no Game", [](ValueMap& l) { l.erase("Game"); }, false},
        {"Game of the wrong kind", [](ValueMap& l) { l["Game"] = Value("4"); }, false},
        {"a type without a game", [](ValueMap& l) { l["Game"].asValueMap()["GameType"] = Value(2); }, false},
        {"a type outside 1-9", [](ValueMap& l) { l["Game"].asValueMap()["GameType"] = Value(40); }, false},
        {"no layout", [](ValueMap& l) { l["Game"].asValueMap()["LayoutType"] = Value(6); }, true},
        {"wrong kinds of values",
         [](ValueMap& l) {
             ValueMap& g = l["Game"].asValueMap();
             g["QNum"] = Value("5");
             g["SelectImgs"] = Value(ValueVector{Value(3), Value(ValueVector{Value(1), Value(2)})});
             g["Questions"] = Value(ValueMap{{"a", Value(1)}});
             g["Time"] = Value(-4);
             g["BgImg"] = Value(12);
         },
         true},
        {"missing pictures",
         [](ValueMap& l) {
             ValueMap& g = l["Game"].asValueMap();
             g["Questions"] = texts({"none/1.png", "none/2.png"});
             g["SelectImgs"] = Value(ValueVector{texts({"none/a.png", "none/b.png", "none/c.png", "none/d.png"})});
             g["BoardImg"] = Value("none/board.png");
         },
         true},
        {"a right answer's effect missing from the table",
         [](ValueMap& l) { l["Game"].asValueMap()["Animations"] = Value(ValueMap{{"Celebrate", Value("Celebrate")}}); },
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row edits a new copy of the shipped lecture and writes it before the lesson opens,
        // so one row's damage does not reach the next.
        ValueMap lecture = shippedLecture("1101.plist");
        row.edit(lecture);
        writeLecture(lecture);
        openLecture(1);
        openGame();
        EXPECT_EQ(game() != nullptr, row.hasGame);
        EXPECT_TRUE(shown("LeftBtn"));
        // Without a game nothing shows Start.
        if (!game()) {
            EXPECT_FALSE(shown("StartBtn"));
        }
        choosePlayer(0);
        if (game() && gameLayout()) {
            // An answer, right or wrong, never reopens input without its end.
            if (Node* option = rightOption()) {
                tapFrame("StartBtn");
                stage.tapNode(option);
                stage.advance(1.f);
                // Found by the wording of the row's `what`: changing that text would silently skip
                // the two checks below.
                if (std::string(row.what).find("effect missing") != std::string::npos) {
                    // The end of the effect is what scores an answer and reopens input. With no
                    // effect to play, the round stays closed to taps and the count stays 0, while
                    // Stop and Reset still have to work.
                    EXPECT_FALSE(gameFrame()->running);
                    EXPECT_EQ(gameFrame()->answeredCount, 0);
                }
            }
        }
        // Stop (when Start could run) and Reset work.
        if (shown("StartBtn")) tapFrame("StartBtn");
        if (shown("StopBtn")) {
            tapFrame("StopBtn");
            // The result of the wait is left unused on purpose: these rows ask that the buttons
            // work and nothing crashes, not that a message appears.
            stage.runUntil([&] { return !tipTexts().empty(); }, 300);
            closeTips();
        }
        if (shown("ResetBtn")) {
            GameLayer* old = gameFrame();
            tapFrame("ResetBtn");
            settle();
            EXPECT_NE(gameFrame(), old);
        }
        EXPECT_NE(gameFrame(), nullptr);
        // Clears the row's scene before the next one opens. The framework calls TearDown once more
        // after the last row, so it has to bear two calls in succession.
        TearDown();
    }
}

TEST_F(GamesBadInput, TimeZeroEndsAStartedRoundOnItsFirstFrame)
{
    writeGame([](ValueMap& game) { game["Time"] = Value("ninety"); });
    openLecture(1);
    openGame();
    startWith(0);
    // "ninety" is a string and so reads as 0, which leaves no time from the start: a single frame
    // must stop the round and remove its clock.
    stage.step();
    EXPECT_FALSE(gameFrame()->running);
    EXPECT_EQ(stage.timerCount(gameFrame()), 0u);
    ASSERT_TRUE(stage.runUntil([&] { return !tipTexts().empty(); }));
    // Running out of time leaves the state at Playing; it is answering the last question that sets
    // Ended.
    EXPECT_EQ(gameFrame()->state, static_cast<int>(GameState::Playing));
}

TEST_F(GamesBadInput, AMissingRosterGivesNoIconsAndAskForAStudent)
{
    folder.write("Student.plist", "<plist><dict><key>Students</key><string>none</string></dict></plist>");
    // Takes the place of openLecture, which would bring in the demo roster. The steps it normally
    // covers, the roster and the bars, are therefore done by hand here.
    resetLesson(1, 1, 1);
    // Cleared so that students from an earlier load cannot pass for the result of reading this
    // file, whose "Students" is a string and not a list.
    CommonTools::getInstance()->students.clear();
    CommonTools::getInstance()->loadRosterIfEmpty();
    EXPECT_TRUE(CommonTools::getInstance()->students.empty());
    hostBars();
    openGame();
    EXPECT_TRUE(gameFrame()->headIcons.empty());
    tapFrame("StartBtn");
    ASSERT_FALSE(tipTexts().empty());
    EXPECT_EQ(tipTexts().back(), "Choose a student first.");
    closeTips();
    tapFrame("RankBtn");
    ASSERT_NE(board(), nullptr);
    EXPECT_EQ(dynamic_cast<ui::Text*>(cbtest::findNode(board()->root, "PageText"))->getString(), "1/0");
}

TEST_F(GamesBadInput, WidgetsOfTheWrongKindAreNotUsed)
{
    // Each name the game looks for is here with another type: a Text as the question picture, a
    // plain Node as an option and a Button as the title. OperImg1 is a proper option, so a round
    // can still start.
    folder.write("Game47.csb", R"({"version": 1, "root": {"kind": "Node", "name": "G", "children": [
        {"kind": "Text", "name": "QImg", "text": "q"},
        {"kind": "Node", "name": "OperImg2"},
        {"kind": "ImageView", "name": "OperImg1", "size": [80, 80], "tag": 10001},
        {"kind": "Button", "name": "TitleText", "size": [80, 40]}]}})");
    writeGame([](ValueMap& game) { game["LayoutType"] = Value(7); });
    openLecture(1);
    openGame();
    ASSERT_NE(gameLayout(), nullptr);
    startWith(0);
    stage.advance(0.5f);
    EXPECT_EQ(dynamic_cast<ui::Text*>(cbtest::findNode(gameLayout(), "QImg"))->getString(), "q");
    tapFrame("StopBtn");
    ASSERT_TRUE(stage.runUntil([&] { return !tipTexts().empty(); }));
}

// ---- indexes and divisors from lesson data ---------------------------------------------------

TEST_F(GamesBadInput, LessonDataNeverIndexesPastItsTables)
{
    // In each row `edit` changes the lesson's game, while `layout`, `without` and `change`
    // describe a modified layout. `taps` is an upper limit, since tapping stops when the round has
    // ended. `check` receives the fixture as a parameter because the table's functions do not
    // capture it.
    const struct {
        const char* what;
        int lecture;
        std::function<void(ValueMap&)> edit;
        const char* layout;            // the shipped layout the variant is made of, or null
        std::vector<std::string> without;
        std::function<void(Json::Value&)> change;
        int taps;
        std::function<void(GameCase&)> check;
    } rows[] = {
        {"QNum 0", 1, [](ValueMap& g) { g["QNum"] = Value(0); }, nullptr, {}, nullptr, 1,
         [](GameCase& t) {
             // One right answer already reaches a question count of 0, so the round ends, and with
             // a share of 0 per question the score stays 0.
             EXPECT_EQ(t.gameFrame()->state, static_cast<int>(GameState::Ended));
             EXPECT_EQ(t.gameFrame()->score, 0.f);
         }},
        {"QNum -3", 5, [](ValueMap& g) { g["QNum"] = Value(-3); }, nullptr, {}, nullptr, 1,
         [](GameCase& t) { EXPECT_EQ(t.gameFrame()->score, 0.f); }},
        {"QNum 12", 1, [](ValueMap& g) { g["QNum"] = Value(12); }, nullptr, {}, nullptr, 12,
         [](GameCase& t) {
             // Steps 10 and 11 have no question: their clicks are judged wrong.
             EXPECT_EQ(t.gameFrame()->answeredCount, 10);
             // Ten scored answers do not reach the QNum of 12, so the round remains open until
             // Stop.
             EXPECT_EQ(t.gameFrame()->state, static_cast<int>(GameState::Playing));
         }},
        {"lists of 3 entries", 1,
         [](ValueMap& g) {
             // The order is still drawn from ten questions, so a step may land on question 7 with
             // three-entry lists. That question cannot be answered right and does not move on,
             // which is why the count may be anything up to 3.
             for (const char* key : {"Questions", "Answers", "SelectImgs"})
                 g[key] = Value(firstEntries(g[key].asValueVector(), 3));
         },
         nullptr, {}, nullptr, 6,
         [](GameCase& t) { EXPECT_LE(t.gameFrame()->answeredCount, 3); }},
        {"a Score of 1e30", 9, [](ValueMap& g) { g["Score"] = Value(1e30); }, nullptr, {}, nullptr, 5,
         [](GameCase& t) {
             ASSERT_NE(t.student("Ava"), nullptr);
             // The score is far beyond the range of an int, and converting such a float directly
             // is undefined in C++. The record has to hold the largest int instead.
             EXPECT_EQ(t.student("Ava")->gameScore, INT_MAX);
         }},
        {"five balloons", 5,
         [](ValueMap& g) {
             // Every question gets a fifth option picture, a repeat of its first, and the answer 5
             // throughout, so a round can advance only through the added balloon.
             ValueVector lists;
             for (const Value& list : g["SelectImgs"].asValueVector()) {
                 ValueVector five = list.asValueVector();
                 five.push_back(five.front());
                 lists.push_back(Value(five));
             }
             g["SelectImgs"] = Value(lists);
             g["Answers"] = Value(ValueVector(10, Value(5)));
         },
         "Game51.csb", {},
         [](Json::Value& root) {
             // A copy of an existing child, so it has all the fields of its kind. Tag 10005 is the
             // one that matches answer 5, and the new x position keeps it from lying exactly on
             // the node it was copied from.
             Json::Value fifth = root["children"][3];
             fifth["name"] = "OperImg5";
             fifth["tag"] = 10005;
             fifth["pos"][0] = 300;
             root["children"].append(fifth);
         },
         3, [](GameCase& t) {
             Node* fifth = cbtest::findNode(t.gameLayout(), "OperImg5");
             ASSERT_NE(fifth, nullptr);
             EXPECT_EQ(t.gameFrame()->answeredCount, 3);
         }},
        {"a board walk of 8 steps over 5 squares", 7, nullptr, "Game71.csb",
         {"ContImg6", "ContImg7", "ContImg8", "ContImg9", "ContImg10"}, nullptr, 8,
         [](GameCase& t) { EXPECT_EQ(t.gameFrame()->state, static_cast<int>(GameState::Ended)); }},
        {"an option tagged and an answer of 2147483647", 1,
         [](ValueMap& g) { g["Answers"] = Value(ValueVector(10, Value(INT_MAX))); }, "Game41.csb", {},
         [](Json::Value& root) {
             // Tag and answer are the same number, yet this is no match: the tag for an answer is
             // 10000 higher. Both taps must therefore be judged wrong, without overflow on the
             // way.
             for (Json::Value& child : root["children"])
                 if (child["name"].asString() == "OperImg1") child["tag"] = INT_MAX;
         },
         2, [](GameCase& t) { EXPECT_EQ(t.gameFrame()->answeredCount, 0); }},
        {"no QImg, TitleText or BoardImage", 1, nullptr, "Game41.csb", {"QImg", "TitleText", "BoardImage"}, nullptr, 2,
         [](GameCase& t) { EXPECT_EQ(t.gameFrame()->answeredCount, 2); }},
        {"a cannon without AniImg1", 9, nullptr, "Game91.csb", {"AniImg1"}, nullptr, 1,
         [](GameCase& t) { EXPECT_EQ(t.gameFrame()->answeredCount, 0); }},
        {"a cannon without ContImg1", 9, nullptr, "Game91.csb", {"ContImg1"}, nullptr, 2,
         [](GameCase& t) { EXPECT_EQ(t.gameFrame()->answeredCount, 2); }},
        {"a board walk without AniImg", 7, nullptr, "Game71.csb", {"AniImg"}, nullptr, 2,
         [](GameCase& t) { EXPECT_EQ(t.gameFrame()->answeredCount, 2); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        writeLectureGame(row.lecture, [&](ValueMap& game) {
            if (row.edit) row.edit(game);
            // Layout type 7 makes the frame look for the file written just below. The game type
            // stays as shipped, so it is still the same game that runs.
            if (row.layout) game["LayoutType"] = Value(7);
        });
        if (row.layout) {
            // "Game<type>1.csb" changed, as "Game<type>7.csb".
            const std::string type = std::string(row.layout).substr(4, 1);
            folder.write("Game" + type + "7.csb", layoutWithout(row.layout, row.without, row.change));
        }
        openLecture(1);
        openGame();
        ASSERT_NE(gameLayout(), nullptr);
        choosePlayer(0);
        tapFrame("StartBtn");
        for (int i = 0; i < row.taps && gameFrame()->state != static_cast<int>(GameState::Ended); ++i) tapAnswer();
        // Comes before Stop, so the row sees what the answers alone have done to the state, the
        // count and the score.
        row.check(*this);
        if (cbtest::isShown(frameNode("StopBtn"))) tapFrame("StopBtn");
        stage.runUntil([&] { return !tipTexts().empty(); }, 300);
        closeTips();
        TearDown();
    }
    // A well-formed game in the same run plays as it should.
    writeLectureGame(1, nullptr);
    openLecture(1);
    openGame();
    choosePlayer(0);
    tapFrame("StartBtn");
    for (int i = 0; i < 5; ++i) answerRight();
    EXPECT_EQ(gameFrame()->state, static_cast<int>(GameState::Ended));
    // Five questions at 20 each make up the full 100.
    EXPECT_FLOAT_EQ(gameFrame()->score, 100.f);
}

// ---- Pause and Start around an effect ---------------------------------------------------------

TEST_F(ChoiceGames, PauseAndStartDuringAnEffectScoreTheAnswerOnce)
{
    for (int lecture : {1, 5, 7, 9}) {
        SCOPED_TRACE(lecture);
        writeLectureGame(lecture, nullptr);
        openLecture(1);
        openGame();
        choosePlayer(0);
        tapFrame("StartBtn");
        Node* option = rightOption();
        ASSERT_NE(option, nullptr);
        // Taken before the first tap because a right balloon leaves its place during its effect.
        // The second tap has to land on the original spot.
        const Vec2 at = centreOf(option);
        stage.tap(at);
        stage.step();
        tapFrame("PauseBtn");
        tapFrame("StartBtn");
        // The effect is still playing, so this tap must count for nothing although Start has been
        // pressed. Were it taken, the answer would score twice or be judged against the next
        // question and sound as wrong.
        stage.tap(at);
        stage.step();
        stage.advance(3.f);
        EXPECT_EQ(gameFrame()->answeredCount, 1);
        EXPECT_EQ(wrongSounds(), 0);
        TearDown();
    }
}

TEST_F(ChoiceGames, AnEffectThatEndsDuringAPauseLeavesTheRoundPaused)
{
    for (int lecture : {1, 5, 7, 9}) {
        SCOPED_TRACE(lecture);
        writeLectureGame(lecture, nullptr);
        openLecture(1);
        openGame();
        choosePlayer(0);
        tapFrame("StartBtn");
        stage.tap(centreOf(rightOption()));
        stage.step();
        tapFrame("PauseBtn");
        const float elapsed = gameFrame()->elapsedTime;
        // Long enough for the effect to end within the pause. The answer given before it still
        // counts, but its end must neither restart the clock nor open the options.
        stage.advance(5.f);
        EXPECT_EQ(gameFrame()->answeredCount, 1);
        EXPECT_FALSE(gameFrame()->running);
        EXPECT_FLOAT_EQ(gameFrame()->elapsedTime, elapsed);
        EXPECT_TRUE(cbtest::isShown(frameNode("StartBtn")));
        // The options take nothing meanwhile.
        Node* option = rightOption();
        // By now this is the right option of the next question, so a tap that got through would
        // raise the count to 2 instead of being judged wrong.
        ASSERT_NE(option, nullptr);
        stage.tap(centreOf(option));
        stage.advance(2.f);
        EXPECT_EQ(gameFrame()->answeredCount, 1);
        EXPECT_EQ(wrongSounds(), 0);
        // Start: the current question, playable.
        tapFrame("StartBtn");
        answerRight();
        EXPECT_EQ(gameFrame()->answeredCount, 2);
        TearDown();
    }
}

// ---- results ---------------------------------------------------------------------------------

TEST_F(GameFrame, ARoundOfNoWholeSecondKeepsTheBestTime)
{
    writeLectureGame(1, nullptr);
    openLecture(1);
    openGame();
    // The best time starts at 30 in every row. 37.6 is slower and changes nothing; 25.2 is kept as
    // 25. A round under one second comes to 0 whole seconds, which would beat every real time for
    // good, so it must not be recorded.
    const struct {
        const char* what;
        float elapsed;   // < 0: Start then Stop by taps within 0.5 s; 0: Stop in Ready
        int bestAfter;
    } rows[] = {{"Stop in Ready", 0.f, 30}, {"Start then Stop within 0.5 s", -1.f, 30},
                {"37.6 s", 37.6f, 30}, {"25.2 s", 25.2f, 25}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        StudentRecord& first = CommonTools::getInstance()->students[0];
        // Set anew for each row, because the round before has already changed this record.
        first.bestTime = 30;
        first.gameScore = 70;
        const std::string name = first.name;
        GameLayer* frame = gameFrame();
        choosePlayer(0);
        if (row.elapsed < 0.f) {
            tapFrame("StartBtn");
            stage.advance(0.4f);
            tapFrame("StopBtn");
        } else {
            // Sets the time and stops the round directly, without playing it. Start is not
            // pressed, so no clock runs to alter the value before stopGame reads it.
            frame->elapsedTime = row.elapsed;
            frame->stopGame();
        }
        ASSERT_TRUE(stage.runUntil([&] { return !tipTexts().empty(); }));
        EXPECT_EQ(student(name)->bestTime, row.bestAfter);
        // The score is that of the latest round, not the best: 70 gives way to 0 even where the
        // best time is kept.
        EXPECT_EQ(student(name)->gameScore, 0);
        closeTips();
        tapFrame("ResetBtn");
        settle();
    }
}

} // namespace
