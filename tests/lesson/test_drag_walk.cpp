// The finger pages over the shipped content: the layouts, the real animations and
// the demo lectures 1101, 1103 and 1104, hosted as the lesson screen hosts them
// (the section bar and the function-button bar in the running scene). Every drag
// is a real touch through the dispatcher: down on the item, several moves, up.
// The walk goes through the showcase's first section (the line page, the two
// groups, the numbers judged per drop, the jigsaw and the tower), its slot page
// with a closed slot, and every drag, line, jigsaw and stacking page of the other
// demo lectures, solved from its own answers.
//
// With CLASSBRIDGE_SHOT_DIR set, the walk writes "line-page.png",
// "drag-page.png", "jigsaw-page.png" and "drag-sort-page.png" there, each taken
// mid-drag, before the finger is lifted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/SFAnimation.h"
#include "cocos2d.h"
#include "lesson/FuncBtnLayer.h"
#include "lesson/NavLayer.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"
#include "lesson/exercises/DownPage.h"
#include "lesson/exercises/DragImage.h"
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
                                 "csb/Topic501.csb", "csb/Topic601.csb", "csb/Topic901.csb", "Plist/Animations.plist",
                                 "Demo/1101.plist", "Demo/1103.plist", "Demo/1104.plist"}) {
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

    // ---- finding topics and pages ----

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
    // Opens the showcase's first topic of the model in section 1 (tab 3): by its
    // page button, or with `byRight` by the page button of the topic before it and
    // then Right.
    void openShowcaseModel(int model, bool byRight = false)
    {
        const ValueVector topics = topicsOf(1, 1);
        for (std::size_t i = 0; i < topics.size(); ++i) {
            if (modelOf(topics[i]) != model) continue;
            const int n = static_cast<int>(i) + 1;
            if (byRight && n > 1) {
                openPage(3, n - 1);
                press(FuncBtn::Right);
                ASSERT_NE(frame(), nullptr);
                ASSERT_EQ(SubManage::getInstance()->topicIndex, n - 1);
            } else {
                openPage(3, n);
            }
            return;
        }
        FAIL() << "the showcase's section 1 has no topic of model " << model;
    }
    int model() const { return SubManage::getInstance()->getLayoutModel(); }

    // The open page as the class, or null.
    template <class Page = DragImage>
    Page* page() const
    {
        return frame() ? dynamic_cast<Page*>(frame()->getPage()) : nullptr;
    }
    // Cards and targets of the open drag page by number.
    ui::Widget* card(int k) const { return item("OperImg", k); }
    ui::Widget* target(int n) const { return item("PanelImg", n); }
    ui::Widget* item(const std::string& family, int k) const
    {
        return page() && page()->topicNode
                   ? dynamic_cast<ui::Widget*>(page()->topicNode->getChildByName(family + std::to_string(k)))
                   : nullptr;
    }

    // ---- touches ----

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
    // Down on the card a little off its position, four moves, then `beforeUp` with
    // the card still under the finger, then up at `to`.
    void dragTo(Node* from, const Vec2& to, const std::function<void()>& beforeUp = nullptr)
    {
        ASSERT_NE(from, nullptr);
        const Vec2 start = from->getPosition() + Vec2(4, -3);
        dragHold(start, to, 4);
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

    void shoot(const std::string& name)
    {
        const Picture shot = Screenshot::renderRunningScene();
        ASSERT_FALSE(shot.empty());
        if (const char* dir = std::getenv("CLASSBRIDGE_SHOT_DIR")) {
            EXPECT_TRUE(Screenshot::savePNG(shot, std::string(dir) + "/" + name));
        }
    }

    // ---- feedback ----

    int soundsPlayed(const std::string& file) const
    {
        int count = 0;
        for (const auto& play : audio->plays()) {
            const std::string& p = play.path;
            count += p.size() >= file.size() && p.compare(p.size() - file.size(), file.size(), file) == 0 ? 1 : 0;
        }
        return count;
    }
    // Until every result and common feedback has ended.
    void finishAnimations()
    {
        SubManage* lesson = SubManage::getInstance();
        ASSERT_TRUE(stage.runUntil([lesson] { return !lesson->resultBusy && !lesson->commonBusy; }, 1200));
        stage.advance(0.5f);
    }
    // Frame animations playing in the lesson screen (over the frame and both bars).
    std::vector<std::string> screenAnimations() const { return animationNames(stage.runningScene()); }

    // The animations anywhere on the screen now, by name ("TopicWrong", ...), with
    // the node each plays in.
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
    // Confirm through the bar: the common feedback that plays.
    std::string confirm()
    {
        press(FuncBtn::Confirm);
        std::string verdict;
        for (const Shown& s : animations()) {
            if (s.name == "RightCommon" || s.name == "WrongCommon") verdict = s.name;
        }
        finishAnimations();
        return verdict;
    }

    // ---- lines ----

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

// The item of the value (its tag less 10000) among the items, or null.
template <class Items>
ui::Widget* itemOfValue(const Items& items, long long value)
{
    for (ui::Widget* w : items)
        if (w->getTag() - 10000LL == value) return w;
    return nullptr;
}
ui::Widget* cardOfValue(DragImage* page, long long value)
{
    return page ? itemOfValue(page->operItems, value) : nullptr;
}

// Page button 5: pictures of things joined to numerals, judged by the frame.
TEST_F(DragWalk, TheShowcaseLinePageJudgesItsLinesOverTheFrame)
{
    openShowcaseModel(302);
    EXPECT_EQ(highlightedPageButtons(), std::vector<int>{5});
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

// Right from the line page: the two groups of shapes, then the numbers under the
// groups of balls, each drop judged at once.
TEST_F(DragWalk, TheShowcasesGroupAndNumberPagesAreSolvedByTouch)
{
    SubManage* lesson = SubManage::getInstance();
    openShowcaseModel(501, true);
    ASSERT_EQ(model(), 501);
    ASSERT_NE(page(), nullptr);

    // Circles (1, 3, 5) into box 1, triangles (2, 4, 6) into box 2. Cards 1 and 2
    // into the circles' box: wrong.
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
        shoot("drag-page.png");
    });
    EXPECT_EQ(card(6)->getPosition(), last);
    press(FuncBtn::Confirm);
    const std::vector<Shown> shown = animations();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].name, "RightCommon");
    EXPECT_EQ(shown[0].parent, stage.runningScene());
    EXPECT_EQ(shown[0].at, Vec2(640, 360));
    finishAnimations();

    // Numbers under the groups of 2, 3 and 1 balls. A wrong card bounces with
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
    finishAnimations();
    // A right drop snaps and counts. Right while "TopicRight" plays opens the
    // jigsaw after it; Left builds the numbers' page anew with nothing counted.
    dragOnto(2, 1, Vec2(30, -20));
    EXPECT_EQ(card(2)->getPosition(), target(1)->getPosition());
    EXPECT_EQ(lesson->rightCount, 1);
    EXPECT_TRUE(playing("TopicRight"));
    press(FuncBtn::Right);
    EXPECT_EQ(model(), 601);
    EXPECT_NE(page<Jigsaw>(), nullptr);
    finishAnimations();
    press(FuncBtn::Left);
    ASSERT_EQ(model(), 502);
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(lesson->rightCount, 0);
    EXPECT_EQ(card(2)->getPosition(), home2);
    // Solved: 2, 3 and 1; then every drag is refused.
    for (int n = 1; n <= 3; ++n) {
        const long long v = lesson->getFirstAnswers()[static_cast<std::size_t>(n - 1)].asLongLong();
        ui::Widget* c = cardOfValue(page(), v);
        ASSERT_NE(c, nullptr);
        dragTo(c, target(n)->getPosition());
        EXPECT_EQ(c->getPosition(), target(n)->getPosition());
        finishAnimations();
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
}

// Right from the numbers' page: a picture put back together piece by piece.
TEST_F(DragWalk, TheShowcaseJigsawIsPutTogetherAndCelebrates)
{
    openShowcaseModel(601, true);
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
        return itemOfValue(jigsaw->operItems, answers.at(static_cast<std::size_t>(n - 1)).asInt());
    };
    audio->clearRecords();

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

// Right from the jigsaw: a tower stacked in its order.
TEST_F(DragWalk, TheShowcaseTowerIsStackedAndJudged)
{
    openShowcaseModel(901, true);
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
    audio->clearRecords();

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

// Tab 6, topic 1: slots for 3, closed, 1 and 2.
TEST_F(DragWalk, TheShowcasesSlotPageKeepsItsClosedSlotShut)
{
    openTab(6);
    ASSERT_EQ(model(), 503);
    ASSERT_NE(page(), nullptr);
    // A card on the closed slot bounces; the three others filled rightly are right.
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

// Lectures 1103 and 1104: every section opened, every finger page solved by drags
// worked out from its own answers, by model, and judged right where its model
// judges. The demo content is thereby solvable.
TEST_F(DragWalk, EveryFingerPageOfTheOtherDemoLecturesIsSolvedFromItsAnswers)
{
    SubManage* lesson = SubManage::getInstance();
    std::multiset<int> solved;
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
                // Plain pages have nothing to solve. The click and colouring pages take
                // taps, not drags: the click walk solves them; the fill-in and direction
                // pages are solved by their own walks.
                if (m == 11 || (m >= 401 && m <= 403) || (m >= 701 && m <= 714) || (m >= 801 && m <= 804)) continue;
                SCOPED_TRACE("110" + std::to_string(lecture) + " tab " + std::to_string(tab) + " topic " +
                             std::to_string(i + 1) + " model " + std::to_string(m));
                const ValueVector first = lesson->getFirstAnswers();
                audio->clearRecords();
                if (m >= 301 && m <= 303) {
                    // Each pair "<left value><right value>" as a line.
                    LineImage* lines = page<LineImage>();
                    ASSERT_NE(lines, nullptr);
                    for (const Value& a : first) {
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
                    EXPECT_EQ(confirm(), "RightCommon");
                } else if (m == 601) {
                    // Piece Answers[0][n-1] on to cell n.
                    Jigsaw* jigsaw = page<Jigsaw>();
                    ASSERT_NE(jigsaw, nullptr);
                    for (std::size_t n = 0; n < first.size() && n < jigsaw->cells.size(); ++n) {
                        ui::Widget* piece = itemOfValue(jigsaw->operItems, first[n].asLongLong());
                        ASSERT_NE(piece, nullptr) << first[n].asLongLong();
                        dragAlong(centreOf(piece), centreOf(jigsaw->cells[n]));
                    }
                    EXPECT_TRUE(lesson->isStepFinished());
                } else if (m == 901) {
                    // The cards stacked in the order of Answers[0].
                    DragSort* sort = page<DragSort>();
                    ASSERT_NE(sort, nullptr);
                    Node* area = sort->topicNode->getChildByName("PanelImg1");
                    ASSERT_NE(area, nullptr);
                    for (const Value& a : first) {
                        ui::Widget* c = itemOfValue(sort->operItems, a.asLongLong());
                        ASSERT_NE(c, nullptr) << a.asLongLong();
                        dragAlong(centreOf(c), centreOf(area));
                    }
                    press(FuncBtn::Confirm);
                    EXPECT_EQ(animationNames(sort->topicNode), std::vector<std::string>{"TopicRight"});
                } else if (m == 501 || m == 504) {
                    // Each group's cards side by side in its target.
                    DragImage* shown = page();
                    ASSERT_NE(shown, nullptr);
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
                    if (m == 501) {
                        EXPECT_EQ(confirm(), "RightCommon");
                    }
                } else if (m == 506) {
                    // Any card into every box: a copy each.
                    DragImage* shown = page();
                    ASSERT_NE(shown, nullptr);
                    for (std::size_t n = 1; n <= shown->panelItems.size(); ++n)
                        dragOnto(1 + static_cast<int>(n - 1) % static_cast<int>(shown->operItems.size()),
                                 static_cast<int>(n));
                    EXPECT_EQ(shown->getChildrenCount(), 1 + shown->panelItems.size());
                } else if (m == 508) {
                    // Any drop on a target counts, up to the step count.
                    DragImage* shown = page();
                    ASSERT_NE(shown, nullptr);
                    const int targets = static_cast<int>(shown->panelItems.size());
                    for (int k = 1; !lesson->isStepFinished(); ++k) {
                        ASSERT_LE(k, static_cast<int>(shown->operItems.size()));
                        dragOnto(k, 1 + (k - 1) % targets);
                        EXPECT_EQ(card(k)->getPosition(), target(1 + (k - 1) % targets)->getPosition());
                    }
                } else if (m >= 502 && m <= 511) {
                    // A card of value Answers[0][n-1] to slot n; a 0 leaves the slot closed.
                    DragImage* shown = page();
                    ASSERT_NE(shown, nullptr);
                    for (std::size_t n = 1; n <= first.size(); ++n) {
                        const long long v = first[n - 1].asLongLong();
                        if (v == 0) continue;
                        ui::Widget* c = cardOfValue(shown, v);
                        ASSERT_NE(c, nullptr) << v;
                        dragOnto(static_cast<int>(c->getTag() - 10000), static_cast<int>(n));
                        if (m == 507) {
                            EXPECT_TRUE(playing("RightCommon"));
                        }
                        finishAnimations();
                    }
                    if (m == 502 || m == 507) {
                        EXPECT_TRUE(lesson->isStepFinished());
                    } else {
                        EXPECT_EQ(confirm(), "RightCommon");
                    }
                } else {
                    ADD_FAILURE() << "no finger page of model " << m << " in the walk's table";
                    continue;
                }
                EXPECT_EQ(soundsPlayed("SubjectWrong.mp3"), 0);
                finishAnimations();
                solved.insert(m);
            }
        }
    }
    EXPECT_EQ(solved, (std::multiset<int>{301, 303, 504, 505, 506, 507, 508, 509, 510, 511}));
}

} // namespace
