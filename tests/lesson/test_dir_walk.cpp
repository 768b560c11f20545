// The direction pages over the shipped content: the layouts, the real animations
// and the demo lectures 1101 and 1104, hosted as the lesson screen hosts them (the
// section bar and the function-button bar in the running scene). Every press is a
// real tap through the dispatcher; the walker's steps run on the stage's frames.
//
// With CLASSBRIDGE_SHOT_DIR set, the walk writes "walk-page.png" (the showcase's
// walk after a right Confirm, with the path shown) and "quiz-page.png" (the
// listening quiz after its first right answer) there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/CommonTools.h"
#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "cocos2d.h"
#include "lesson/FuncBtnLayer.h"
#include "lesson/NavLayer.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"
#include "lesson/exercises/DirOperate.h"
#include "lesson/exercises/DownPage.h"
#include "LessonHost.h"
#include "support/Stage.h"

using namespace cocos2d;

namespace {

const std::string kRes = CLASSBRIDGE_SOURCE_DIR "/res/";

class DirWalk : public lessontest::LessonHostTest {
protected:
    void SetUp() override
    {
        for (const char* file : {"csb/BaseLayer.csb", "csb/NavLayer.csb", "csb/SubjectLayer.csb", "csb/Topic801.csb",
                                 "csb/Topic802.csb", "csb/Topic804.csb", "Plist/Animations.plist", "Demo/1101.plist",
                                 "Demo/1104.plist"}) {
            ASSERT_TRUE(FileUtils::getInstance()->isFileExist(kRes + file)) << "no shipped " << file;
        }
        folder.setSearchPaths({kRes + "Plist/", kRes + "csb/", kRes, kRes + "sound/", kRes + "anim/", kRes + "Demo/",
                               kRes + "Demo/movie/"});
        resetLesson(1, 1, 1);
        hostBars();
    }

    void TearDown() override
    {
        CommonTools::setDrawSourceForTests(nullptr);
        SFAnimation::getInstance()->finishCallbacks.clear();
        SubManage::getInstance()->resultCallback = nullptr;
        LessonHostTest::TearDown();
    }

    // Opens the tab and its page button n (from 1), as a teacher does.
    void openPage(int tab, int n)
    {
        openTab(tab);
        if (n > 1) {
            const auto& buttons = nav->getSubBtns();
            ASSERT_GE(static_cast<int>(buttons.size()), n);
            stage.tapNode(buttons[static_cast<std::size_t>(n - 1)]);
            stage.step();
        }
        ASSERT_NE(frame(), nullptr);
        ASSERT_EQ(SubManage::getInstance()->topicIndex, n - 1);
    }
    // The section's first topic of the model, by its page button; false for none.
    bool openModel(int tab, int model)
    {
        openTab(tab);
        SubManage* lesson = SubManage::getInstance();
        for (std::size_t i = 0; i < lesson->topics.size(); ++i) {
            const ValueMap& t = lesson->topics[i].asValueMap();
            const auto it = t.find("LayoutModel");
            if (it == t.end() || it->second.asInt() != model) continue;
            openPage(tab, static_cast<int>(i) + 1);
            return true;
        }
        return false;
    }

    DirOperate* page() const { return frame() ? dynamic_cast<DirOperate*>(frame()->getPage()) : nullptr; }
    Node* item(const std::string& name) const
    {
        return page() && page()->topicNode ? page()->topicNode->getChildByName(name) : nullptr;
    }
    ui::Widget* arrow(int k) const { return dynamic_cast<ui::Widget*>(item("DirImg" + std::to_string(k))); }
    // A real tap on button k, then the walk step (if any) runs to its end.
    void walk(int k)
    {
        stage.tapNode(arrow(k));
        stage.advance(DirOperate::kMoveSeconds + 0.1f);
    }
    // The button whose step leads from cell a to cell b of a 3 x 3 board.
    static int arrowBetween(long long a, long long b)
    {
        const long long dc = (b - 1) % 3 - (a - 1) % 3, dr = (b - 1) / 3 - (a - 1) / 3;
        for (int t = 0; t < DirOperate::kDirCount; ++t) {
            const DirOperate::Step s = DirOperate::stepOf(static_cast<DirType>(t));
            if (s.column == dc && s.row == dr) return t + 1;
        }
        return 0;
    }
    std::vector<std::string> shownPieces() const
    {
        std::vector<std::string> shown;
        if (!page() || !page()->topicNode) return shown;
        for (Node* child : page()->topicNode->getChildren()) {
            if (child->getName().rfind("AnswerImg", 0) == 0 && child->isVisible()) shown.push_back(child->getName());
        }
        std::sort(shown.begin(), shown.end());
        return shown;
    }

    // ---- feedback ----
    // The frame animations anywhere on the screen now, by name.
    std::vector<std::string> animations() const
    {
        std::vector<std::string> found;
        std::vector<Node*> queue{stage.runningScene()};
        for (std::size_t i = 0; i < queue.size(); ++i) {
            for (Node* child : queue[i]->getChildren()) queue.push_back(child);
            auto* sprite = dynamic_cast<Sprite*>(queue[i]);
            if (!sprite || dynamic_cast<ui::Widget*>(sprite)) continue;
            const std::string file = sprite->getResourceName();
            const std::size_t anim = file.find("/anim/");
            if (anim == std::string::npos) continue;
            const std::size_t start = anim + 6;
            found.push_back(file.substr(start, file.find('/', start) - start));
        }
        return found;
    }
    bool playing(const std::string& name) const
    {
        const std::vector<std::string> all = animations();
        return std::find(all.begin(), all.end(), name) != all.end();
    }
    void finishAnimations()
    {
        SubManage* lesson = SubManage::getInstance();
        ASSERT_TRUE(stage.runUntil([lesson] { return !lesson->resultBusy && !lesson->commonBusy; }, 1200));
        stage.advance(0.5f);
    }
    // Confirm through the bar: the common feedback that plays.
    std::string confirm()
    {
        press(FuncBtn::Confirm);
        std::string verdict;
        for (const std::string& name : animations()) {
            if (name == "RightCommon" || name == "WrongCommon") verdict = name;
        }
        finishAnimations();
        return verdict;
    }
    int soundsPlayed(const std::string& path) const
    {
        int count = 0;
        for (const auto& play : audio->plays()) count += play.path == path ? 1 : 0;
        return count;
    }
    std::string lastSound() const { return audio->plays().empty() ? std::string() : audio->plays().back().path; }
    // The texts of the message boxes in the running scene.
    std::vector<std::string> boxes() const
    {
        std::vector<std::string> texts;
        for (Node* child : stage.runningScene()->getChildren()) {
            if (!cbtest::findNode(child, "TipsBox")) continue;
            auto* content = dynamic_cast<ui::Text*>(cbtest::findNode(child, "Content"));
            texts.push_back(content ? content->getString() : std::string());
        }
        return texts;
    }
    // Closes the box by its closing button.
    void closeBox()
    {
        for (Node* child : stage.runningScene()->getChildren()) {
            if (!cbtest::findNode(child, "TipsBox")) continue;
            stage.tapNode(cbtest::findNode(child, "Button1"));
            stage.step();
            return;
        }
        ADD_FAILURE() << "no box to close";
    }

    void shoot(const std::string& name)
    {
        const Picture shot = Screenshot::renderRunningScene();
        ASSERT_FALSE(shot.empty());
        if (const char* dir = std::getenv("CLASSBRIDGE_SHOT_DIR")) {
            EXPECT_TRUE(Screenshot::savePNG(shot, std::string(dir) + "/" + name));
        }
    }
};

TEST_F(DirWalk, TheWalkerMovesStopsAtTheBoardsEdgeAndIsJudgedOnConfirm)
{
    ASSERT_TRUE(openModel(5, 801));
    DirOperate* walk801 = page();
    ASSERT_NE(walk801, nullptr);
    EXPECT_EQ(buttonsShown(), "0&1&2&3&5");
    Node* walker = item("OperImg1");
    ASSERT_NE(walker, nullptr);
    EXPECT_TRUE(cbtest::isShown(walker));
    const Vec2 start = item("PosNode11")->getPosition();
    EXPECT_EQ(walker->getPosition(), start);

    // Left and Up lead off the board.
    walk(1);
    walk(3);
    EXPECT_EQ(walk801->steps, std::vector<long long>{1});
    EXPECT_EQ(walker->getPosition(), start);

    // Right takes half a second; Down pressed meanwhile is ignored.
    stage.tapNode(arrow(2));
    stage.advance(0.25f);
    EXPECT_TRUE(walk801->moving);
    stage.tapNode(arrow(4));
    stage.advance(0.35f);
    EXPECT_EQ(walker->getPosition(), item("PosNode21")->getPosition());
    EXPECT_EQ(walk801->steps, (std::vector<long long>{1, 2}));

    walk(4);
    walk(4);
    EXPECT_EQ(walk801->steps, (std::vector<long long>{1, 2, 5, 8}));
    press(FuncBtn::Confirm);
    EXPECT_TRUE(playing("RightCommon"));
    EXPECT_EQ(shownPieces(), (std::vector<std::string>{"AnswerImg12", "AnswerImg25", "AnswerImg58"}));
    finishAnimations();
    shoot("walk-page.png");
    // Never counted: the page stays open.
    EXPECT_EQ(SubManage::getInstance()->rightCount, 0);

    // Play speaks the route.
    stage.tapNode(walk801->playBtn);
    EXPECT_EQ(lastSound(), "1101/snd/1101_Route.mp3");

    // Reset: the walker back on the first cell, no piece shown.
    press(FuncBtn::Reset);
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(item("OperImg1")->getPosition(), start);
    EXPECT_TRUE(shownPieces().empty());

    // Down, Right, Down ends on 8 by another way: wrong, and that way shows.
    walk(4);
    walk(2);
    walk(4);
    EXPECT_EQ(confirm(), "WrongCommon");
    EXPECT_EQ(shownPieces(), (std::vector<std::string>{"AnswerImg14", "AnswerImg45", "AnswerImg58"}));
}

TEST_F(DirWalk, TheListeningQuizIsAnsweredWithTheDirectionButtons)
{
    ASSERT_TRUE(openModel(5, 804));
    DirOperate* quiz = page();
    ASSERT_NE(quiz, nullptr);
    SubManage* lesson = SubManage::getInstance();
    const ValueVector answers = lesson->getFirstAnswers();
    ASSERT_EQ(answers.size(), 3u);
    ASSERT_EQ(quiz->questionOrder.size(), 3u);

    // Before Play: the tip.
    stage.tapNode(arrow(1));
    EXPECT_EQ(boxes(), std::vector<std::string>{"Press play and listen first."});
    closeBox();
    EXPECT_TRUE(boxes().empty());

    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        const int q = quiz->questionOrder[static_cast<std::size_t>(n)];
        ASSERT_TRUE(quiz->playBtn->isEnabled());
        stage.tapNode(quiz->playBtn);
        EXPECT_EQ(lastSound(), lesson->getContentDubbing(q));
        const int right = answers[static_cast<std::size_t>(q)].asInt();
        const int wrong = right % 4 + 1;
        stage.tapNode(arrow(wrong));
        EXPECT_TRUE(playing("WrongCommon"));
        EXPECT_EQ(lesson->rightCount, n);
        finishAnimations();
        stage.tapNode(arrow(right));
        EXPECT_TRUE(playing("TopicRight"));
        EXPECT_EQ(lesson->rightCount, n + 1);
        if (n == 0) shoot("quiz-page.png");
        finishAnimations();
        if (n < 2) {
            // The next answer needs the next question first.
            stage.tapNode(arrow(right));
            EXPECT_EQ(boxes().size(), 1u);
            closeBox();
        }
    }
    EXPECT_FALSE(quiz->playBtn->isEnabled());
    for (int k = 1; k <= 4; ++k) stage.tapNode(arrow(k));
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(animations().empty());
    EXPECT_EQ(lesson->rightCount, 3);

    // Reset draws the order again: other draws, another order.
    const std::vector<int> before = quiz->questionOrder;
    auto draws = std::make_shared<std::vector<int>>(before[0] == 0 ? std::vector<int>{32767, 0, 0}
                                                                   : std::vector<int>{0, 0, 0});
    auto at = std::make_shared<std::size_t>(0);
    CommonTools::setDrawSourceForTests([draws, at] { return (*draws)[(*at)++ % draws->size()]; });
    press(FuncBtn::Reset);
    ASSERT_NE(page(), nullptr);
    EXPECT_NE(page()->questionOrder, before);
    EXPECT_EQ(lesson->rightCount, 0);
}

// Every direction topic of the demo lectures, opened by its tab and page button
// and solved from its own answers with real taps; then Down shows the answer page
// and Up builds the page anew.
TEST_F(DirWalk, EveryDemoDirectionTopicIsSolvedWithRealInput)
{
    SubManage* lesson = SubManage::getInstance();
    int solved = 0;
    for (int lecture : {1, 4}) {
        resetLesson(1, 1, lecture);
        for (int tab : {3, 5}) {
            openTab(tab);
            const std::size_t topics = lesson->topics.size();
            for (std::size_t i = 0; i < topics; ++i) {
                const int m = lesson->topics[i].asValueMap().at("LayoutModel").asInt();
                if (m < 801 || m > 804) continue;
                SCOPED_TRACE("110" + std::to_string(lecture) + " tab " + std::to_string(tab) + " model " + std::to_string(m));
                openPage(tab, static_cast<int>(i) + 1);
                ASSERT_NE(page(), nullptr);
                const ValueVector first = lesson->getFirstAnswers();
                if (m == 804) {
                    for (std::size_t n = 0; n < first.size(); ++n) {
                        stage.tapNode(page()->playBtn);
                        const int q = page()->questionOrder[n];
                        stage.tapNode(arrow(first[static_cast<std::size_t>(q)].asInt()));
                        finishAnimations();
                    }
                    EXPECT_TRUE(lesson->isStepFinished());
                } else {
                    for (std::size_t n = 1; n < first.size(); ++n) {
                        const int k = arrowBetween(first[n - 1].asLongLong(), first[n].asLongLong());
                        ASSERT_GT(k, 0);
                        walk(k);
                    }
                    // The path is judged right, and never counted.
                    EXPECT_EQ(confirm(), "RightCommon");
                }
                EXPECT_EQ(soundsPlayed("SubjectWrong.mp3"), 0);
                ++solved;
                if (lesson->getFuncBtns().find('5') != std::string::npos) {
                    press(FuncBtn::Down);
                    EXPECT_NE(dynamic_cast<DownPage*>(frame()->getPage()), nullptr);
                    EXPECT_EQ(buttonsShown(), "0&1&2&4");
                    press(FuncBtn::Up);
                    ASSERT_NE(page(), nullptr);
                    EXPECT_EQ(lesson->rightCount, 0);
                    EXPECT_EQ(page()->steps, std::vector<long long>{1});
                }
                audio->clearRecords();
            }
        }
    }
    EXPECT_EQ(solved, 3);
}

} // namespace
