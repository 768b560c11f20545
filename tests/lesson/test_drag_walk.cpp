// The drag pages over the shipped content: the layouts, the real animations and the
// demo lectures 1101, 1103 and 1104, hosted as the lesson screen hosts them (the
// section bar and the function-button bar in the running scene). Every drag is a
// real touch through the dispatcher: down on the card, several moves, up.
//
// With CLASSBRIDGE_SHOT_DIR set, the walk writes "drag-page.png" there: the shape
// sorting page with a card under the finger over the boxes, before it is let go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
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
#include "lesson/exercises/DragImage.h"
#include "LessonHost.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"

using namespace cocos2d;

namespace {

const std::string kRes = CLASSBRIDGE_SOURCE_DIR "/res/";

class DragWalk : public lessontest::LessonHostTest {
protected:
    void SetUp() override
    {
        for (const char* file : {"csb/BaseLayer.csb", "csb/NavLayer.csb", "csb/SubjectLayer.csb", "csb/Topic501.csb",
                                 "Plist/Animations.plist", "Demo/1101.plist", "Demo/1103.plist", "Demo/1104.plist"}) {
            if (!FileUtils::getInstance()->isFileExist(kRes + file)) GTEST_SKIP() << "no shipped " << file;
        }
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

    DragImage* page() const { return frame() ? dynamic_cast<DragImage*>(frame()->getPage()) : nullptr; }
    ui::Widget* card(int k) const { return item("OperImg", k); }
    ui::Widget* target(int n) const { return item("PanelImg", n); }
    ui::Widget* item(const std::string& family, int k) const
    {
        return page() && page()->topicNode
                   ? dynamic_cast<ui::Widget*>(page()->topicNode->getChildByName(family + std::to_string(k)))
                   : nullptr;
    }
    int model() const { return SubManage::getInstance()->getLayoutModel(); }

    // Presses Right until the open topic is of the model; false when the section
    // ends first.
    bool rightTo(int wanted)
    {
        for (int i = 0; i < 12 && frame() && frame()->getPage(); ++i) {
            if (model() == wanted) return true;
            press(FuncBtn::Right);
        }
        return frame() && model() == wanted;
    }

    // Down on the card, four moves, then `beforeUp` with the card still under the
    // finger, then up at `to`.
    void dragTo(Node* from, const Vec2& to, const std::function<void()>& beforeUp = nullptr)
    {
        ASSERT_NE(from, nullptr);
        const Vec2 start = from->getPosition() + Vec2(4, -3);
        stage.touchDown(start);
        for (int i = 1; i <= 4; ++i) {
            stage.touchMove(start + (to - start) * (static_cast<float>(i) / 4.f));
            stage.step();
        }
        if (beforeUp) beforeUp();
        stage.touchUp(to);
        stage.step();
    }
    void dragOnto(int k, int n, const Vec2& offset = Vec2::ZERO)
    {
        ASSERT_NE(card(k), nullptr) << "card " << k;
        ASSERT_NE(target(n), nullptr) << "target " << n;
        dragTo(card(k), target(n)->getPosition() + offset);
    }

    // The animations on the screen now, by name ("TopicWrong", ...), with the
    // node each plays in.
    struct Shown {
        std::string name;
        Node* parent;
        Vec2 at;
    };
    std::vector<Shown> animations() const
    {
        std::vector<Shown> found;
        std::vector<Node*> queue{stage.runningScene()};
        for (std::size_t i = 0; i < queue.size(); ++i) {
            for (Node* child : queue[i]->getChildren()) queue.push_back(child);
            auto* sprite = dynamic_cast<Sprite*>(queue[i]);
            if (!sprite || dynamic_cast<ui::Widget*>(sprite)) continue;
            const std::string file = sprite->getResourceName();
            const std::size_t anim = file.find("/anim/");
            if (anim == std::string::npos) continue;
            const std::size_t start = anim + 6;
            found.push_back({file.substr(start, file.find('/', start) - start), sprite->getParent(),
                             sprite->getPosition()});
        }
        return found;
    }
    bool playing(const std::string& name) const
    {
        for (const Shown& s : animations())
            if (s.name == name) return true;
        return false;
    }
    // Until every result and common feedback has ended.
    void waitForFeedback()
    {
        SubManage* lesson = SubManage::getInstance();
        ASSERT_TRUE(stage.runUntil([lesson] { return !lesson->resultBusy && !lesson->commonBusy; }, 1200));
        stage.step();
    }
    // Confirm through the bar: the common feedback that plays.
    std::string confirm()
    {
        press(FuncBtn::Confirm);
        std::string verdict;
        for (const Shown& s : animations()) {
            if (s.name == "RightCommon" || s.name == "WrongCommon") verdict = s.name;
        }
        waitForFeedback();
        return verdict;
    }
};

// The card of the value on the open page, or null.
ui::Widget* cardOfValue(DragImage* page, long long value)
{
    if (!page) return nullptr;
    for (ui::Widget* c : page->operItems)
        if (c->getTag() - 10000LL == value) return c;
    return nullptr;
}

// The showcase's drag pages: the two groups of 1.7, the drops judged at once of
// 1.8, the slots of 3.1 with their closed slot.
TEST_F(DragWalk, TheShowcasesDragPagesAreSolvedByTouch)
{
    SubManage* lesson = SubManage::getInstance();
    openTab(3);
    ASSERT_TRUE(rightTo(501));
    ASSERT_NE(page(), nullptr);

    // 1.7. Circles (1, 3, 5) into box 1, triangles (2, 4, 6) into box 2. Cards 1
    // and 2 into the circles' box: wrong.
    dragOnto(1, 1, Vec2(-120, -30));
    dragOnto(2, 1, Vec2(0, -30));
    EXPECT_EQ(confirm(), "WrongCommon");
    // Card 2 on to the triangles' box; card 4 let go between the boxes goes back to
    // where its drag began.
    dragOnto(2, 2, Vec2(-120, -30));
    EXPECT_EQ(page()->groupTags[0], std::vector<int>{10001});
    EXPECT_EQ(page()->groupTags[1], std::vector<int>{10002});
    const Vec2 home4 = card(4)->getPosition();
    dragTo(card(4), Vec2(550, 300));
    EXPECT_EQ(card(4)->getPosition(), home4);
    // Both groups finished; the last card is photographed under the finger.
    dragOnto(3, 1, Vec2(0, -30));
    dragOnto(5, 1, Vec2(120, -30));
    dragOnto(4, 2, Vec2(0, -30));
    const Vec2 last = target(2)->getPosition() + Vec2(120, -30);
    dragTo(card(6), last, [&] {
        EXPECT_EQ(card(6)->getPosition(), last);
        const Picture shot = Screenshot::renderRunningScene();
        ASSERT_FALSE(shot.empty());
        if (const char* dir = std::getenv("CLASSBRIDGE_SHOT_DIR")) {
            EXPECT_TRUE(Screenshot::savePNG(shot, std::string(dir) + "/drag-page.png"));
        }
    });
    EXPECT_EQ(card(6)->getPosition(), last);
    press(FuncBtn::Confirm);
    const std::vector<Shown> shown = animations();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].name, "RightCommon");
    EXPECT_EQ(shown[0].parent, stage.runningScene());
    EXPECT_EQ(shown[0].at, Vec2(640, 360));
    waitForFeedback();

    // 1.8. Numbers under the groups of 2, 3 and 1 balls. A wrong card bounces with
    // "TopicWrong" at the answer corner; a drag meanwhile moves nothing.
    press(FuncBtn::Right);
    ASSERT_EQ(model(), 502);
    ASSERT_NE(page(), nullptr);
    Node* corner = page()->topicNode->getChildByName("ResultImg1");
    ASSERT_NE(corner, nullptr);
    const Vec2 home1 = card(1)->getPosition(), home2 = card(2)->getPosition();
    dragOnto(1, 1);
    EXPECT_EQ(card(1)->getPosition(), home1);
    std::vector<Shown> now = animations();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].name, "TopicWrong");
    EXPECT_EQ(now[0].at, corner->getPosition());
    EXPECT_EQ(now[0].parent, page()->topicNode);
    dragOnto(2, 1);
    EXPECT_EQ(card(2)->getPosition(), home2);
    waitForFeedback();
    // A right drop snaps and counts. Left while "TopicRight" plays opens 1.7; Right
    // builds 1.8 anew with nothing counted.
    dragOnto(2, 1, Vec2(30, -20));
    EXPECT_EQ(card(2)->getPosition(), target(1)->getPosition());
    EXPECT_EQ(lesson->rightCount, 1);
    EXPECT_TRUE(playing("TopicRight"));
    press(FuncBtn::Left);
    EXPECT_EQ(model(), 501);
    EXPECT_NE(page(), nullptr);
    waitForFeedback();
    press(FuncBtn::Right);
    ASSERT_EQ(model(), 502);
    EXPECT_EQ(lesson->rightCount, 0);
    EXPECT_EQ(card(2)->getPosition(), home2);
    // Solved: 2, 3 and 1; then every drag is refused.
    for (int n = 1; n <= 3; ++n) {
        const long long v = lesson->getFirstAnswers()[static_cast<std::size_t>(n - 1)].asLongLong();
        ui::Widget* c = cardOfValue(page(), v);
        ASSERT_NE(c, nullptr);
        dragTo(c, target(n)->getPosition());
        EXPECT_EQ(c->getPosition(), target(n)->getPosition());
        waitForFeedback();
    }
    EXPECT_EQ(lesson->rightCount, 3);
    EXPECT_TRUE(lesson->isStepFinished());
    const Vec2 placed = card(1)->getPosition();
    dragTo(card(1), Vec2(640, 450));
    EXPECT_EQ(card(1)->getPosition(), placed);
    // Down: the answer page; Up: the page anew, its cards in their column.
    press(FuncBtn::Down);
    auto* answer = dynamic_cast<DownPage*>(frame()->getPage());
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(buttonsShown(), "0&1&2&4");
    for (const char* name : {"OperImg1", "OperImg2", "OperImg3", "PanelImg1", "ContImg1"})
        EXPECT_FALSE(answer->getRootNode()->getChildByName(name)->isVisible()) << name;
    EXPECT_TRUE(answer->getRootNode()->getChildByName("ResultImg1")->isVisible());
    press(FuncBtn::Up);
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(card(1)->getPosition(), home1);
    EXPECT_EQ(card(2)->getPosition(), home2);
    EXPECT_FLOAT_EQ(card(3)->getPositionX(), home1.x);
    EXPECT_EQ(lesson->rightCount, 0);

    // 3.1. Slots for 3, closed, 1 and 2. A card on the closed slot bounces; the
    // three others filled rightly are right.
    openTab(6);
    ASSERT_EQ(model(), 503);
    const Vec2 home3 = card(3)->getPosition();
    dragOnto(3, 2);
    EXPECT_EQ(card(3)->getPosition(), home3);
    dragOnto(3, 1);
    dragOnto(1, 3);
    dragOnto(2, 4);
    EXPECT_EQ(confirm(), "RightCommon");
    // Reset. Card 3 into slot 1 and on to slot 3 (slot 1 stays filled), card 2 into
    // slot 4: wrong.
    press(FuncBtn::Reset);
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(card(3)->getPosition(), home3);
    dragOnto(3, 1);
    dragOnto(3, 3);
    EXPECT_EQ(card(3)->getPosition(), target(3)->getPosition());
    EXPECT_EQ(page()->slotValues[0], 3);
    EXPECT_EQ(page()->slotValues[2], 3);
    dragOnto(2, 4);
    EXPECT_EQ(confirm(), "WrongCommon");
}

// Lectures 1103 and 1104: every section opened, every drag page solved by drags
// worked out from its own answers, and judged right where its model judges. The
// demo content is thereby solvable.
TEST_F(DragWalk, EveryDragPageOfTheDemoLecturesIsSolvedFromItsAnswers)
{
    SubManage* lesson = SubManage::getInstance();
    int solved = 0;
    for (int lecture : {3, 4}) {
        resetLesson(1, 1, lecture);
        for (int tab : {3, 5, 6}) {
            openTab(tab);
            const std::size_t topics = lesson->topics.size();
            for (std::size_t i = 0; i < topics; ++i) {
                if (i > 0) press(FuncBtn::Right);
                ASSERT_NE(frame(), nullptr);
                ASSERT_EQ(lesson->topicIndex, static_cast<int>(i));
                const int m = model();
                if (m < 501 || m > 511) continue;
                SCOPED_TRACE("110" + std::to_string(lecture) + " tab " + std::to_string(tab) + " topic " +
                             std::to_string(i + 1) + " model " + std::to_string(m));
                DragImage* shown = page();
                ASSERT_NE(shown, nullptr);
                const ValueVector first = lesson->getFirstAnswers();
                switch (m) {
                case 501:
                case 504: {
                    // Each group's cards side by side in its target.
                    const ValueVector groups = lesson->getAnswers();
                    for (std::size_t n = 0; n < groups.size(); ++n) {
                        const ValueVector values = groups[n].asValueVector();
                        for (std::size_t j = 0; j < values.size(); ++j) {
                            ui::Widget* c = cardOfValue(shown, values[j].asLongLong());
                            ASSERT_NE(c, nullptr);
                            const Vec2 to = target(static_cast<int>(n) + 1)->getPosition() +
                                            Vec2(-120.f + 120.f * static_cast<float>(j % 3), 40.f - 90.f * (j / 3));
                            dragTo(c, to);
                            EXPECT_EQ(c->getPosition(), to) << "a card its target takes stays where dropped";
                        }
                    }
                    break;
                }
                case 506:
                    // Any card into every box: a copy each.
                    for (std::size_t n = 1; n <= shown->panelItems.size(); ++n)
                        dragOnto(1 + static_cast<int>(n - 1) % static_cast<int>(shown->operItems.size()),
                                 static_cast<int>(n));
                    EXPECT_EQ(shown->getChildrenCount(), 1 + shown->panelItems.size());
                    break;
                case 508:
                    // Any drop on a target counts, up to the step count.
                    for (int k = 1; !lesson->isStepFinished(); ++k) {
                        ASSERT_LE(k, static_cast<int>(shown->operItems.size()));
                        dragOnto(k, 1 + (k - 1) % static_cast<int>(shown->panelItems.size()));
                        EXPECT_EQ(card(k)->getPosition(), target(1 + (k - 1) % static_cast<int>(shown->panelItems.size()))
                                                              ->getPosition());
                    }
                    break;
                default:
                    // A card of value Answers[0][n-1] to slot n; a 0 leaves the slot closed.
                    for (std::size_t n = 1; n <= first.size(); ++n) {
                        const long long v = first[n - 1].asLongLong();
                        if (v == 0) continue;
                        ui::Widget* c = cardOfValue(shown, v);
                        ASSERT_NE(c, nullptr) << v;
                        dragOnto(static_cast<int>(c->getTag() - 10000), static_cast<int>(n));
                        if (m == 507) {
                            EXPECT_TRUE(playing("RightCommon"));
                        }
                        waitForFeedback();
                    }
                    break;
                }
                const bool judged = m == 501 || m == 503 || m == 505 || m >= 509;
                if (judged) {
                    EXPECT_EQ(confirm(), "RightCommon");
                } else if (m == 502 || m == 507 || m == 508) {
                    EXPECT_TRUE(lesson->isStepFinished());
                }
                ++solved;
            }
        }
    }
    EXPECT_EQ(solved, 8);
}

} // namespace
