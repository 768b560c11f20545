// The showcase's fill-in pages walked as a class works them: the shipped
// layouts, pictures, animations and lesson file through the configured search
// paths, both bars hosted as the lesson hub hosts them, every drag and button
// press through the real dispatcher. With CLASSBRIDGE_SHOT_DIR set, the walk writes
// "fill-page.png" there: showcase 2.5 with its sum filled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "cocos2d.h"
#include "lesson/FuncBtnLayer.h"
#include "lesson/NavLayer.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"
#include "lesson/exercises/DownPage.h"
#include "lesson/exercises/FillNumSymbol.h"
#include "LessonHost.h"
#include "support/Stage.h"

using namespace cocos2d;

namespace {

const std::string kRes = CLASSBRIDGE_SOURCE_DIR "/res/";

class FillWalk : public lessontest::LessonHostTest {
protected:
    void SetUp() override
    {
        folder.setSearchPaths({kRes + "Plist/", kRes + "csb/", kRes, kRes + "sound/", kRes + "anim/", kRes + "Demo/",
                               kRes + "Demo/movie/"});
        resetLesson(1, 1, 1);
        hostBars();
    }
    void TearDown() override
    {
        SFAnimation::getInstance()->finishCallbacks.clear();
        SubManage::getInstance()->resultCallback = nullptr;
        LessonHostTest::TearDown();
    }

    // Opens section 2 and its page button n (from 1).
    FillNumSymbol* openPage(int n)
    {
        openTab(5);
        stage.tapNode(cbtest::findNode(nav, "AdvBtn" + std::to_string(n)));
        stage.step();
        return page();
    }
    FillNumSymbol* page() const { return frame() ? dynamic_cast<FillNumSymbol*>(frame()->getPage()) : nullptr; }
    Node* item(const std::string& name) const { return seekWidgetByName(page()->topicNode, name); }
    // The card of that value, null when the page has none.
    Node* cardOf(long long value) const
    {
        for (ui::Widget* c : page()->operItems)
            if (c->getTag() - 10000LL == value) return c;
        return nullptr;
    }
    std::vector<std::string> labels() const
    {
        std::vector<std::string> found;
        for (ui::Widget* slot : page()->panelItems) {
            auto* label = dynamic_cast<ui::Text*>(seekWidgetByName(slot, "Content"));
            found.push_back(label ? label->getString() : "<none>");
        }
        return found;
    }
    static Vec2 centre(const Node* n)
    {
        const Rect box = cbtest::worldBox(n);
        return Vec2(box.getMidX(), box.getMidY());
    }
    // The card of the value dragged onto blank n (from 1; 0: beside every blank).
    // Whether the page took the drag; the card must lie where it lay before.
    bool drop(long long value, int n)
    {
        Node* card = cardOf(value);
        EXPECT_NE(card, nullptr) << "no card " << value;
        if (!card) return false;
        const Vec2 before = card->getPosition();
        const Vec2 to = n > 0 ? centre(page()->panelItems.at(static_cast<std::size_t>(n - 1))) : Vec2(60, 560);
        const Vec2 from = centre(card);
        const TouchDispatchReport began = stage.touchDown(from);
        for (int i = 1; i <= 6; ++i) stage.touchMove(from + (to - from) * (static_cast<float>(i) / 6.f));
        stage.touchUp(to);
        stage.step();
        EXPECT_EQ(card->getPosition(), before) << "card " << value;
        const auto own = Director::getInstance()->getEventDispatcher()->getListenersForTarget(page());
        return began.claimer && std::find(own.begin(), own.end(), began.claimer) != own.end();
    }
    // The frame animations on the screen, by name, in tree order.
    std::vector<std::string> animations() const
    {
        std::vector<std::string> names;
        std::vector<Node*> queue{stage.runningScene()};
        for (std::size_t i = 0; i < queue.size(); ++i) {
            for (Node* child : queue[i]->getChildren()) queue.push_back(child);
            auto* sprite = dynamic_cast<Sprite*>(queue[i]);
            if (!sprite || dynamic_cast<ui::Widget*>(queue[i]) || !sprite->getTexture()) continue;
            const std::string& path = sprite->getTexture()->getPath();
            const std::size_t anim = path.find("/anim/");
            if (anim == std::string::npos) continue;
            names.push_back(path.substr(anim + 6, path.find('/', anim + 6) - anim - 6));
        }
        return names;
    }
    bool showing(const std::string& name) const
    {
        const auto names = animations();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    // The screen as the class sees it; kept under the name when asked for.
    void shoot(const std::string& name)
    {
        const Picture shot = Screenshot::renderRunningScene();
        ASSERT_FALSE(shot.empty());
        if (const char* dir = std::getenv("CLASSBRIDGE_SHOT_DIR")) {
            EXPECT_TRUE(Screenshot::savePNG(shot, std::string(dir) + "/" + name));
        }
    }
    void finishFeedback()
    {
        SubManage* lesson = SubManage::getInstance();
        ASSERT_TRUE(stage.runUntil([&] { return !lesson->resultBusy && !lesson->commonBusy && animations().empty(); }));
    }
};

TEST_F(FillWalk, FreeFillWritesTheSlotsAndIsJudgedOnConfirm)
{
    ASSERT_NE(openPage(1), nullptr) << "2.5 is a fill-in page";
    SubManage* lesson = SubManage::getInstance();
    ASSERT_EQ(lesson->getLayoutModel(), 701);
    EXPECT_EQ(buttonsShown(), "0&1&2&3");
    const std::vector<std::string> empty(5, "");
    ASSERT_EQ(labels(), empty);

    // A number on a sign's blank and a sign on a number's blank change nothing.
    EXPECT_TRUE(drop(2, 2));
    EXPECT_TRUE(drop(101, 1));
    EXPECT_EQ(labels(), empty);

    // "2 - 3 = 5" is wrong.
    for (auto [value, n] : std::vector<std::pair<long long, int>>{{2, 1}, {102, 2}, {3, 3}, {105, 4}, {5, 5}})
        EXPECT_TRUE(drop(value, n));
    EXPECT_EQ(labels(), (std::vector<std::string>{"2", "-", "3", "=", "5"}));
    press(FuncBtn::Confirm);
    EXPECT_TRUE(showing("WrongCommon"));
    EXPECT_EQ(lesson->rightCount, 0);
    finishFeedback();

    // "+" on blank 2: the last card wins, and Confirm is right.
    EXPECT_TRUE(drop(101, 2));
    EXPECT_EQ(labels(), (std::vector<std::string>{"2", "+", "3", "=", "5"}));
    shoot("fill-page.png");
    press(FuncBtn::Confirm);
    EXPECT_TRUE(showing("RightCommon"));
    EXPECT_EQ(lesson->rightCount, 1);
    finishFeedback();
    EXPECT_FALSE(drop(4, 1)) << "a finished page takes no drag";
    // Confirm again counts again.
    press(FuncBtn::Confirm);
    EXPECT_TRUE(showing("RightCommon"));
    EXPECT_EQ(lesson->rightCount, 2);
    finishFeedback();

    // Reset builds the page anew.
    press(FuncBtn::Reset);
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(labels(), empty);
    EXPECT_EQ(lesson->rightCount, 0);
}

TEST_F(FillWalk, FillPerDropCountsRightCardsAndEndsWithTheCelebration)
{
    ASSERT_NE(openPage(2), nullptr) << "2.6 is a fill-in page";
    SubManage* lesson = SubManage::getInstance();
    ASSERT_EQ(lesson->getLayoutModel(), 702);
    EXPECT_EQ(buttonsShown(), "0&1&2&5");

    // A wrong card: the wrong animation on the answer corner, the label empty.
    EXPECT_TRUE(drop(3, 1));
    EXPECT_TRUE(showing("TopicWrong"));
    EXPECT_EQ(labels(), (std::vector<std::string>{"", "", ""}));
    finishFeedback();
    // Beside every blank: back, and nothing shown.
    EXPECT_TRUE(drop(4, 0));
    EXPECT_TRUE(animations().empty());

    const std::vector<std::vector<std::string>> after = {{"4", "", ""}, {"4", "7", ""}, {"4", "7", "9"}};
    const long long values[] = {4, 7, 9};
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(drop(values[n - 1], n));
        EXPECT_EQ(labels(), after[static_cast<std::size_t>(n - 1)]);
        EXPECT_EQ(lesson->rightCount, n);
        EXPECT_TRUE(showing("TopicRight"));
        EXPECT_EQ(showing("Celebrate"), n == 3);
        finishFeedback();
    }
    EXPECT_FALSE(drop(5, 1)) << "a finished page takes no drag";

    // Down shows the answer page with the corner card; Up builds the page anew.
    press(FuncBtn::Down);
    auto* down = dynamic_cast<DownPage*>(frame()->getPage());
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(buttonsShown(), "0&1&2&4");
    EXPECT_TRUE(cbtest::isShown(seekWidgetByName(down->getRootNode(), "ResultImg1")));
    press(FuncBtn::Up);
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(labels(), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(lesson->rightCount, 0);
}

// Every fill-in page of the demo lectures, opened by its tab and Right, solved from
// its own answers with real drags (and Confirm where the model has it): the page
// ends finished without a wrong sound; Down and Up on the pages that have Down.
TEST_F(FillWalk, EveryDemoFillPageIsSolvedWithRealInput)
{
    SubManage* lesson = SubManage::getInstance();
    std::multiset<int> solved;
    for (int lecture : {1, 4, 5}) {
        resetLesson(1, 1, lecture);
        for (int tab : {3, 5, 6}) {
            openTab(tab);
            const std::size_t topics = lesson->topics.size();
            for (std::size_t i = 0; i < topics; ++i) {
                if (i > 0) press(FuncBtn::Right);
                ASSERT_NE(frame(), nullptr);
                ASSERT_EQ(lesson->topicIndex, static_cast<int>(i));
                const int m = lesson->getLayoutModel();
                if (m < 701 || m > 714) continue;
                SCOPED_TRACE("110" + std::to_string(lecture) + " tab " + std::to_string(tab) + " topic " +
                             std::to_string(i + 1) + " model " + std::to_string(m));
                ASSERT_NE(page(), nullptr);
                audio->clearRecords();
                const ValueVector first = lesson->getFirstAnswers();
                ASSERT_EQ(first.size(), page()->panelItems.size());
                for (std::size_t n = 0; n < first.size(); ++n) {
                    EXPECT_TRUE(drop(first[n].asLongLong(), static_cast<int>(n) + 1));
                    finishFeedback();
                }
                const bool free = m == 701 || m == 708 || m == 713 || m == 714;
                if (free) {
                    EXPECT_FALSE(lesson->isStepFinished());
                    press(FuncBtn::Confirm);
                    EXPECT_TRUE(showing("RightCommon"));
                    finishFeedback();
                }
                EXPECT_TRUE(lesson->isStepFinished());
                for (const auto& play : audio->plays()) EXPECT_NE(play.path, "SubjectWrong.mp3");
                const std::string buttons = lesson->getFuncBtns();
                if (buttons.find('5') != std::string::npos) {
                    press(FuncBtn::Down);
                    auto* down = dynamic_cast<DownPage*>(frame()->getPage());
                    ASSERT_NE(down, nullptr);
                    EXPECT_TRUE(cbtest::isShown(seekWidgetByName(down->getRootNode(), "ResultImg1")));
                    press(FuncBtn::Up);
                    ASSERT_NE(page(), nullptr);
                    EXPECT_EQ(lesson->rightCount, 0);
                    EXPECT_FALSE(lesson->isStepFinished());
                }
                solved.insert(m);
            }
        }
    }
    std::multiset<int> all;
    for (int m = 701; m <= 714; ++m) all.insert(m);
    EXPECT_EQ(solved, all);
}

} // namespace
