// The finger pages of the shipped demo lectures, hosted the way the lesson screen
// hosts them (the section bar and the function-button bar over the shipped
// layouts, the real animations with their frames), every step by real touches
// through the dispatcher: the line page, the jigsaw and the stacking page of the
// showcase, and every line, jigsaw and stacking page of the other demo lectures
// solved from its own answers.
//
// With CLASSBRIDGE_SHOT_DIR set, the walk writes "line-page.png",
// "jigsaw-page.png" and "drag-sort-page.png" there, each taken mid-drag, before
// the finger is lifted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/SFAnimation.h"
#include "cocos2d.h"
#include "lesson/FuncBtnLayer.h"
#include "lesson/NavLayer.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"
#include "lesson/exercises/DragSort.h"
#include "lesson/exercises/Jigsaw.h"
#include "lesson/exercises/LineImage.h"
#include "DragPageHost.h"
#include "LessonHost.h"
#include "support/Images.h"
#include "support/Stage.h"

using namespace cocos2d;
using dragtest::animationNames;
using dragtest::centreOf;

namespace {

const std::string kRes = CLASSBRIDGE_SOURCE_DIR "/res/";

bool sameColour(const Color4F& a, const Color4F& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

class DragWalk : public lessontest::LessonHostTest {
protected:
    void SetUp() override
    {
        for (const char* file : {"csb/BaseLayer.csb", "csb/NavLayer.csb", "csb/SubjectLayer.csb", "csb/Topic302.csb",
                                 "csb/Topic601.csb", "csb/Topic901.csb", "Plist/Animations.plist", "Demo/1101.plist"}) {
            if (!FileUtils::getInstance()->isFileExist(kRes + file)) GTEST_SKIP() << "no shipped " << file;
        }
        folder.setSearchPaths({kRes + "Plist/", kRes + "csb/", kRes, kRes + "sound/", kRes + "anim/", kRes + "Demo/",
                               kRes + "Demo/movie/"});
        openLecture(1);
    }

    void TearDown() override
    {
        SFAnimation::getInstance()->finishCallbacks.clear();
        LessonHostTest::TearDown();
    }

    // Lecture 110<n> in freshly hosted bars.
    void openLecture(int lecture)
    {
        resetLesson(1, 1, lecture);
        hostBars();
    }

    // The topics of a section of lecture 110<lecture>.
    static ValueVector topicsOf(int lecture, int section)
    {
        const ValueMap file = FileUtils::getInstance()->getValueMapFromFile(kRes + "Demo/110" + std::to_string(lecture) +
                                                                          ".plist");
        const auto subject = file.find("Subject");
        if (subject == file.end()) return {};
        const ValueMap& sections = subject->second.asValueMap();
        const auto it = sections.find(std::to_string(section));
        return it == sections.end() ? ValueVector() : it->second.asValueVector();
    }
    static int modelOf(const Value& topic)
    {
        const ValueMap& map = topic.asValueMap();
        const auto it = map.find("LayoutModel");
        return it == map.end() ? 0 : it->second.asInt();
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
    // Opens the showcase's first topic of the model in section 1 (tab 3).
    void openShowcaseModel(int model)
    {
        const ValueVector topics = topicsOf(1, 1);
        for (std::size_t i = 0; i < topics.size(); ++i) {
            if (modelOf(topics[i]) == model) {
                openPage(3, static_cast<int>(i) + 1);
                return;
            }
        }
        FAIL() << "the showcase's section 1 has no topic of model " << model;
    }
    template <class Page>
    Page* page() const
    {
        return frame() ? dynamic_cast<Page*>(frame()->getPage()) : nullptr;
    }

    // A drag through the real dispatcher, the finger held at `to`.
    TouchDispatchReport dragHold(const Vec2& from, const Vec2& to, int moves = 5)
    {
        const TouchDispatchReport began = stage.touchDown(from);
        for (int i = 1; i <= moves; ++i) {
            stage.touchMove(from + (to - from) * (static_cast<float>(i) / static_cast<float>(moves)));
            stage.step();
        }
        return began;
    }
    TouchDispatchReport dragAlong(const Vec2& from, const Vec2& to, int moves = 5)
    {
        const TouchDispatchReport began = dragHold(from, to, moves);
        stage.touchUp(to);
        stage.step();
        return began;
    }

    void shoot(const std::string& name)
    {
        const Picture shot = Screenshot::renderRunningScene();
        ASSERT_FALSE(shot.empty());
        if (const char* dir = std::getenv("CLASSBRIDGE_SHOT_DIR")) {
            EXPECT_TRUE(Screenshot::savePNG(shot, std::string(dir) + "/" + name));
        }
    }

    int soundsPlayed(const std::string& file) const
    {
        int count = 0;
        for (const auto& play : audio->plays()) {
            const std::string& p = play.path;
            count += p.size() >= file.size() && p.compare(p.size() - file.size(), file.size(), file) == 0 ? 1 : 0;
        }
        return count;
    }
    void finishAnimations()
    {
        SubManage* lesson = SubManage::getInstance();
        ASSERT_TRUE(stage.runUntil([&] { return !lesson->resultBusy && !lesson->commonBusy; }, 600));
        stage.advance(0.5f);
    }
    // Frame animations playing in the lesson screen (over the frame and both bars).
    std::vector<std::string> screenAnimations() const { return animationNames(stage.runningScene()); }

    // The colours of the line page's pairs, by key.
    static std::map<std::string, Color4F> lineColours(LineImage* lines)
    {
        std::map<std::string, Color4F> colours;
        for (const auto& [key, record] : lines->lines) {
            if (record.line && !record.line->getSegments().empty()) colours[key] = record.line->getSegments().back().color;
        }
        return colours;
    }
    static std::vector<DrawNode*> drawNodes(LineImage* lines)
    {
        std::vector<DrawNode*> found;
        for (Node* child : lines->topicNode->getChildren())
            if (auto* d = dynamic_cast<DrawNode*>(child)) found.push_back(d);
        return found;
    }
    // Colours of every line drawn on the page.
    static std::vector<Color4F> drawnColours(LineImage* lines)
    {
        std::vector<Color4F> colours;
        for (DrawNode* d : drawNodes(lines))
            for (const auto& s : d->getSegments()) colours.push_back(s.color);
        return colours;
    }
};

TEST_F(DragWalk, TheShowcaseLinePageJudgesItsLinesOverTheFrame)
{
    openShowcaseModel(302);
    LineImage* lines = page<LineImage>();
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->operItems.size(), 3u);
    ASSERT_EQ(lines->lineItems.size(), 3u);
    const auto oper = [&](int i) { return centreOf(lines->operItems.at(i - 1)); };
    const auto line = [&](int i) { return centreOf(lines->lineItems.at(i - 1)); };

    // Two lines, the second started from its far end.
    dragAlong(oper(1), line(2));
    dragAlong(line(3), oper(2));
    EXPECT_EQ(lines->lines.size(), 2u);
    EXPECT_TRUE(lines->lines.count("12"));
    EXPECT_TRUE(lines->lines.count("23"));
    // Lifted on a picture of the same set: no line.
    dragAlong(oper(3), oper(1));
    EXPECT_EQ(lines->lines.size(), 2u);
    EXPECT_EQ(drawNodes(lines).size(), 2u);
    for (const Color4F& c : drawnColours(lines)) EXPECT_TRUE(sameColour(c, Color4F::BLUE));

    // Confirm: two right pairs of three is wrong; the pairs turn green, none red.
    press(FuncBtn::Confirm);
    EXPECT_EQ(screenAnimations(), std::vector<std::string>{"WrongCommon"});
    EXPECT_EQ(soundsPlayed("SubjectWrong.mp3"), 1);
    ASSERT_EQ(drawNodes(lines).size(), 2u);
    for (const Color4F& c : drawnColours(lines)) EXPECT_TRUE(sameColour(c, Color4F::GREEN));
    // Right while it plays: the cover takes the tap, the page stays.
    const int topic = SubManage::getInstance()->topicIndex;
    stage.tap(centreOf(funcBar->getButton(FuncBtn::Right)));
    stage.step();
    EXPECT_EQ(SubManage::getInstance()->topicIndex, topic);
    EXPECT_EQ(page<LineImage>(), lines);
    finishAnimations();

    // Reset: a new page without lines.
    press(FuncBtn::Reset);
    lines = page<LineImage>();
    ASSERT_NE(lines, nullptr);
    EXPECT_TRUE(lines->lines.empty());
    EXPECT_TRUE(drawNodes(lines).empty());

    // All three pairs, the picture taken with one line drawn and the second on its way.
    dragAlong(oper(1), line(2));
    dragHold(oper(2), (oper(2) + line(3)) * 0.5f);
    ASSERT_EQ(drawNodes(lines).size(), 2u);
    for (const Color4F& c : drawnColours(lines)) EXPECT_TRUE(sameColour(c, Color4F::BLUE));
    shoot("line-page.png");
    stage.touchMove(line(3));
    stage.touchUp(line(3));
    stage.step();
    dragAlong(line(1), oper(3));
    EXPECT_EQ(lines->lines.size(), 3u);
    press(FuncBtn::Confirm);
    EXPECT_EQ(screenAnimations(), std::vector<std::string>{"RightCommon"});
    EXPECT_EQ(soundsPlayed("SubjectRight.mp3"), 1);
    const std::vector<Color4F> colours = drawnColours(lines);
    EXPECT_EQ(colours.size(), 3u);
    for (const Color4F& c : colours) EXPECT_TRUE(sameColour(c, Color4F::GREEN));
    finishAnimations();
}

TEST_F(DragWalk, TheShowcaseJigsawIsPutTogetherAndCelebrates)
{
    openShowcaseModel(601);
    Jigsaw* jigsaw = page<Jigsaw>();
    ASSERT_NE(jigsaw, nullptr);
    SubManage* lesson = SubManage::getInstance();
    const ValueVector answers = lesson->getFirstAnswers();
    ASSERT_EQ(answers.size(), 6u);
    ASSERT_EQ(jigsaw->cells.size(), 6u);
    ASSERT_EQ(jigsaw->operItems.size(), 6u);

    // The six cells lie over the picture.
    const Rect picture = cbtest::worldBox(jigsaw->topicNode->getChildByName("BgImg1"));
    for (ui::Widget* cell : jigsaw->cells) {
        const Rect box = cbtest::worldBox(cell);
        EXPECT_TRUE(picture.containsPoint(Vec2(box.getMinX() + 1, box.getMinY() + 1))) << cell->getName();
        EXPECT_TRUE(picture.containsPoint(Vec2(box.getMaxX() - 1, box.getMaxY() - 1))) << cell->getName();
    }
    const auto cell = [&](int n) { return jigsaw->cells.at(static_cast<std::size_t>(n - 1)); };
    const auto pieceFor = [&](int n) {
        for (ui::Widget* p : jigsaw->operItems)
            if (p->getTag() - 10000 == answers.at(static_cast<std::size_t>(n - 1)).asInt()) return p;
        return static_cast<ui::Widget*>(nullptr);
    };

    // A piece on a wrong cell goes back, silently.
    ui::Widget* first = pieceFor(1);
    ASSERT_NE(first, nullptr);
    const Vec2 start = first->getPosition();
    dragAlong(centreOf(first), centreOf(cell(2)));
    EXPECT_EQ(first->getPosition(), start);
    EXPECT_TRUE(audio->plays().empty());
    EXPECT_TRUE(screenAnimations().empty());
    // On its own cell it snaps to the cell's centre.
    dragAlong(centreOf(first), centreOf(cell(1)) + Vec2(25, -30));
    EXPECT_EQ(first->getPosition(), cell(1)->getPosition());
    EXPECT_EQ(lesson->rightCount, 1);
    EXPECT_TRUE(audio->plays().empty());

    // Two in place and a third in the air.
    dragAlong(centreOf(pieceFor(2)), centreOf(cell(2)));
    dragHold(centreOf(pieceFor(3)), centreOf(cell(3)) + Vec2(-60, -90));
    shoot("jigsaw-page.png");
    stage.touchMove(centreOf(cell(3)));
    stage.touchUp(centreOf(cell(3)));
    stage.step();
    for (int n = 4; n <= 6; ++n) {
        EXPECT_TRUE(screenAnimations().empty()) << n;
        dragAlong(centreOf(pieceFor(n)), centreOf(cell(n)));
    }
    EXPECT_EQ(lesson->rightCount, 6);
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(pieceFor(n)->getPosition(), cell(n)->getPosition()) << n;

    // The sixth right piece celebrates at the window's centre, over the frame.
    ASSERT_EQ(screenAnimations(), std::vector<std::string>{"Celebrate"});
    for (Node* child : stage.runningScene()->getChildren()) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) {
            EXPECT_EQ(sprite->getPosition(), Vec2(640, 360));
        }
    }
    EXPECT_EQ(soundsPlayed("SubjectRight.mp3"), 1);
    stage.advance(3.f);
    // Done: touches move nothing.
    for (int n = 1; n <= 6; ++n) {
        dragAlong(centreOf(pieceFor(n)), Vec2(640, 150));
        EXPECT_EQ(pieceFor(n)->getPosition(), cell(n)->getPosition()) << n;
    }
}

TEST_F(DragWalk, TheShowcaseTowerIsStackedAndJudged)
{
    openShowcaseModel(901);
    DragSort* sort = page<DragSort>();
    ASSERT_NE(sort, nullptr);
    ASSERT_EQ(sort->operItems.size(), 4u);
    Node* area = sort->topicNode->getChildByName("PanelImg1");
    ASSERT_NE(area, nullptr);
    Vec2 into = centreOf(area);
    const auto card = [&](int k) { return sort->operItems.at(static_cast<std::size_t>(k - 1)); };
    const auto stacked = [&] {
        std::vector<int> values;
        for (ui::Widget* w : sort->placedItems) values.push_back(w->getTag() - 10000);
        return values;
    };

    // 3, 1, 4, the picture taken with 2 in the air, then 2 on top.
    for (int k : {3, 1, 4}) dragAlong(centreOf(card(k)), into);
    EXPECT_EQ(stacked(), (std::vector<int>{3, 1, 4}));
    float y = area->getPositionY();
    for (int k : {3, 1, 4}) {
        EXPECT_EQ(card(k)->getPosition(), Vec2(area->getPositionX(), y)) << k;
        y += card(k)->getContentSize().height;
    }
    dragHold(centreOf(card(2)), into + Vec2(-150, 40));
    shoot("drag-sort-page.png");
    stage.touchMove(into);
    stage.touchUp(into);
    stage.step();
    EXPECT_EQ(stacked(), (std::vector<int>{3, 1, 4, 2}));
    press(FuncBtn::Confirm);
    Node* result = sort->topicNode->getChildByName("ResultImg1");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(animationNames(sort->topicNode), std::vector<std::string>{"TopicRight"});
    EXPECT_EQ(soundsPlayed("SubjectRight.mp3"), 1);
    finishAnimations();

    // Reset, 1 and 3; card 1 dragged off the stack goes back to its place there.
    press(FuncBtn::Reset);
    sort = page<DragSort>();
    ASSERT_NE(sort, nullptr);
    EXPECT_TRUE(sort->placedItems.empty());
    area = sort->topicNode->getChildByName("PanelImg1");
    ASSERT_NE(area, nullptr);
    into = centreOf(area);
    for (int k : {1, 3}) dragAlong(centreOf(card(k)), into);
    const Vec2 place = card(1)->getPosition();
    EXPECT_EQ(place, area->getPosition());
    dragAlong(centreOf(card(1)), Vec2(300, 200));
    EXPECT_EQ(card(1)->getPosition(), place);
    EXPECT_EQ(stacked(), (std::vector<int>{1, 3}));
    press(FuncBtn::Confirm);
    EXPECT_EQ(animationNames(sort->topicNode), std::vector<std::string>{"TopicWrong"});
    EXPECT_EQ(soundsPlayed("SubjectWrong.mp3"), 1);
    finishAnimations();
}

// Every line, jigsaw and stacking page of the other demo lectures is solved by
// drags worked out from its own answers and judged right where its model judges.
TEST_F(DragWalk, EveryFingerPageOfTheOtherDemoLecturesIsSolvedFromItsAnswers)
{
    const int tabs[] = {3, 5, 6};  // the tabs of sections 1, 2 and 3
    int solved = 0;
    for (int lecture : {3, 4}) {
        if (!FileUtils::getInstance()->isFileExist(kRes + "Demo/110" + std::to_string(lecture) + ".plist")) continue;
        SCOPED_TRACE("lecture 110" + std::to_string(lecture));
        openLecture(lecture);
        for (int section = 1; section <= 3; ++section) {
            const ValueVector topics = topicsOf(lecture, section);
            for (std::size_t i = 0; i < topics.size(); ++i) {
                const int model = modelOf(topics[i]);
                const bool lineModel = model >= 301 && model <= 303;
                if (!lineModel && model != 601 && model != 901) continue;
                SCOPED_TRACE("section " + std::to_string(section) + " topic " + std::to_string(i + 1));
                openPage(tabs[section - 1], static_cast<int>(i) + 1);
                SubManage* lesson = SubManage::getInstance();
                const ValueVector answers = lesson->getFirstAnswers();
                audio->clearRecords();
                if (auto* lines = page<LineImage>()) {
                    // Each pair "<left value><right value>" as a line.
                    for (const Value& a : answers) {
                        bool drawn = false;
                        for (ui::Widget* from : lines->operItems) {
                            for (ui::Widget* to : lines->lineItems) {
                                if (drawn || LineImage::pairKey(from->getTag() - 10000, to->getTag() - 10000) != a.asString())
                                    continue;
                                dragAlong(centreOf(from), centreOf(to));
                                drawn = true;
                            }
                        }
                        EXPECT_TRUE(drawn) << a.asString();
                    }
                    press(FuncBtn::Confirm);
                    EXPECT_EQ(screenAnimations(), std::vector<std::string>{"RightCommon"});
                } else if (auto* jigsaw = page<Jigsaw>()) {
                    for (std::size_t n = 0; n < answers.size() && n < jigsaw->cells.size(); ++n) {
                        for (ui::Widget* piece : jigsaw->operItems) {
                            if (piece->getTag() - 10000 != answers[n].asInt()) continue;
                            dragAlong(centreOf(piece), centreOf(jigsaw->cells[n]));
                            break;
                        }
                    }
                    EXPECT_TRUE(lesson->isStepFinished());
                } else if (auto* sort = page<DragSort>()) {
                    Node* area = sort->topicNode->getChildByName("PanelImg1");
                    ASSERT_NE(area, nullptr);
                    for (const Value& a : answers) {
                        for (ui::Widget* card : sort->operItems) {
                            if (card->getTag() - 10000 != a.asInt()) continue;
                            dragAlong(centreOf(card), centreOf(area));
                            break;
                        }
                    }
                    press(FuncBtn::Confirm);
                    EXPECT_EQ(animationNames(sort->topicNode), std::vector<std::string>{"TopicRight"});
                } else {
                    ADD_FAILURE() << "model " << model << " is not built by its page class";
                }
                EXPECT_EQ(soundsPlayed("SubjectWrong.mp3"), 0);
                finishAnimations();
                ++solved;
            }
        }
    }
    if (solved == 0) GTEST_SKIP() << "no line, jigsaw or stacking page in the other demo lectures";
}

} // namespace
