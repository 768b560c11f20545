// Grouping over a small layout built in code: random groups by the quota table,
// drags between the list and the groups, the list's pages, the count buttons,
// confirming with pupils left over, leaving a pushed grouping and its close
// callback, and groups larger than their seats.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "RollCallFixtures.h"
#include "app/AudioManager.h"
#include "app/CommonTools.h"
#include "app/LifeToken.h"
#include "classroom/GroupScene.h"
#include "classroom/MainScene.h"
#include "classroom/SignScene.h"
#include "cocos2d.h"
#include "support/Probes.h"

using namespace cocos2d;
using namespace classroomtest;

namespace {

// Away from the list, the groups and every button.
const Vec2 kOutside(640.f, 190.f);

// Fixture whose helpers look at a grouping from two sides: the roster says which group a pupil is
// in, the icons say where a pupil is drawn. The drag tests compare both, since a drop that updates
// one without the other would leave the screen and the data apart.
class Grouping : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        registerGroupLayout();
    }

    GroupScene* open()
    {
        GroupScene* scene = runScreen<GroupScene>();
        EXPECT_NE(scene, nullptr);
        return scene;
    }

    // The cast is there because the node search takes a non-const node; the icon is only read. An
    // icon without a name text gives "?", which matches no pupil, so a comparison fails instead of
    // a null pointer being read.
    static std::string nameOf(const Node* icon)
    {
        auto* text = dynamic_cast<ui::Text*>(cbtest::findNode(const_cast<Node*>(icon), "NameText"));
        return text ? text->getString() : "?";
    }
    static std::string namesOf(const std::vector<Node*>& icons)
    {
        std::vector<std::string> names;
        for (const Node* icon : icons) names.push_back(nameOf(icon));
        return joined(names);
    }
    // The pupils of a group, by the roster.
    static std::string members(int group)
    {
        // Walks the roster from the front, so the names come out in roster order whatever order
        // the pupils were dropped in. Group 0 gives the ungrouped pupils. Sign-in is not looked at
        // here, unlike in groupSize.
        std::vector<std::string> names;
        for (const StudentRecord& student : roster())
            if (student.group == group) names.push_back(student.name);
        return joined(names);
    }
    static int groupSize(int group)
    {
        // Counts signed-in pupils alone, so groupSize(0) is the number still waiting for a group
        // and leaves out pupils who are absent.
        int size = 0;
        for (const StudentRecord& student : roster())
            if (student.signedIn && student.group == group) ++size;
        return size;
    }
    // The icons drawn inside a group's area.
    static std::string iconsIn(const GroupScene* scene, int groups, int group)
    {
        // The box around the centre narrows with the number of groups: 320 units to either side
        // for 2 groups, 160 for 4, and 220 up and down for any count. Icons are told apart by
        // position alone, so one drawn in the wrong group's area shows up under that group. Names
        // keep the order of groupIcons.
        const Vec2 centre = groupAreaCentre(groups, group);
        std::vector<Node*> inside;
        for (Node* icon : scene->groupIcons) {
            const Vec2 p = icon->getPosition();
            if (std::abs(p.x - centre.x) < 640.f / groups && std::abs(p.y - centre.y) < 220.f) inside.push_back(icon);
        }
        return namesOf(inside);
    }
    std::string pageText(const char* name) const
    {
        auto* text = dynamic_cast<ui::Text*>(stage.find(name));
        return text ? text->getString() : "?";
    }
    // A node that is not in the scene counts as hidden. The flag read is the node's own, so a
    // hidden parent does not make this false.
    bool shownNode(const char* name) const { return stage.find(name) && stage.find(name)->isVisible(); }
    // Presses at the icon's position, not on the icon object. Where several icons lie on one spot
    // the scene decides which of them is picked up, and the shared-seat tests below depend on
    // that.
    void drag(const Node* icon, const Vec2& to) { stage.drag(icon->getPosition(), to); }
};

// ---- random groups ------------------------------------------------------------------

TEST_F(Grouping, RandomGroupsFillTheQuotas)
{
    // Kept outside the lambda and shared by all rows, so a row starts wherever the previous one
    // stopped in the cycle.
    int counter = 0;
    // 0, the largest 15-bit draw, the C library's RAND_MAX and a stepping counter,
    // in turn: a constant source would never give a group with room.
    const std::function<int()> cycling = [&counter] {
        const int values[] = {0, 32767, RAND_MAX};
        // Turns 0 to 7 give 0, 32767, RAND_MAX, 3, 0, 32767, RAND_MAX, 7: the fourth value of each
        // cycle is the turn itself and keeps growing.
        const int turn = counter++;
        return turn % 4 < 3 ? values[turn % 4] : turn;
    };
    // Quotas add up to the signed-in count and differ by at most one. The larger groups come first
    // (10 over 4 is 3, 3, 2, 2), except for 10 over 3, where the last group takes the extra pupil.
    // An empty class gives zeros, not an empty list.
    const struct {
        int signedIn, groups;
        std::vector<int> quotas;
    } rows[] = {
        {10, 4, {3, 3, 2, 2}}, {10, 3, {3, 3, 4}},    {10, 2, {5, 5}},         {11, 3, {4, 4, 3}},
        {7, 4, {2, 2, 2, 1}},  {24, 2, {12, 12}},     {24, 3, {8, 8, 8}},      {24, 4, {6, 6, 6, 6}},
        {0, 2, {0, 0}},        {0, 4, {0, 0, 0, 0}},
    };
    for (const bool forced : {false, true}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::to_string(row.signedIn) + " over " + std::to_string(row.groups) +
                         (forced ? ", forced draws" : ", seeded draws"));
            EXPECT_EQ(GroupScene::randomQuotas(row.signedIn, row.groups), row.quotas);
            // A null source goes back to the ordinary draws. It has to be set before the tap on
            // "RandomBtn", which is what uses the draws.
            CommonTools::setDrawSourceForTests(forced ? cycling : nullptr);
            // Two pupils not signed in among the signed-in ones.
            setRoster(row.signedIn + 2, row.signedIn + 2);
            // The roster is two longer than the signed-in count, and the second index is at least
            // 1, so two different pupils drop out. For 10 the roster has 12 and indexes 0 and 6
            // are absent, which leaves exactly 10.
            roster()[0].signedIn = false;
            roster()[row.signedIn / 2 + 1].signedIn = false;
            CommonTools::getInstance()->groupCount = row.groups;
            GroupScene* scene = open();
            ASSERT_NE(scene, nullptr);

            stage.tapNode("RandomBtn");
            for (int g = 1; g <= row.groups; ++g) EXPECT_EQ(groupSize(g), row.quotas[g - 1]) << "group " << g;
            for (const StudentRecord& student : roster()) {
                // The sizes above count signed-in pupils only, so this also checks that an absent
                // pupil was not given a group and that nobody landed in a group beyond the count.
                const bool placed = student.signedIn ? student.group >= 1 && student.group <= row.groups
                                                     : student.group == 0;
                EXPECT_TRUE(placed) << student.name << " in group " << student.group;
            }
            EXPECT_EQ(scene->groupIcons.size(), static_cast<std::size_t>(row.signedIn));
            EXPECT_TRUE(scene->listIcons.empty());
            EXPECT_TRUE(shownNode("ListNonePanel"));
        }
    }
}

TEST_F(Grouping, APupilNotSignedInTakesADrawAllTheSame)
{
    // Raw draws whose index over 2 groups is known: 0 -> group 1, 2 -> group 2.
    ASSERT_EQ(CommonTools::indexFromDraw(0, 2), 0);
    ASSERT_EQ(CommonTools::indexFromDraw(2, 2), 1);
    const std::vector<int> draws = {2, 0, 0, 2};
    std::size_t next = 0;
    // The index wraps, so code that draws more than four times gets further values instead of
    // reading past the end, and the final count of draws then reports it.
    CommonTools::setDrawSourceForTests([&] { return draws[next++ % draws.size()]; });
    setRoster(3, 3);
    // With P1 absent two pupils are left for two groups, a quota of one each. That is why a second
    // draw of group 1 finds it full. If P1 took no draw, P2 would get the 2 and end up in group 2.
    roster()[0].signedIn = false;
    CommonTools::getInstance()->groupCount = 2;
    open();
    stage.tapNode("RandomBtn");
    // P1 takes the first draw and is passed over; P2 draws group 1; P3 draws
    // group 1, full by then, and draws again.
    EXPECT_EQ(members(0), "P1");
    EXPECT_EQ(members(1), "P2");
    EXPECT_EQ(members(2), "P3");
    EXPECT_EQ(next, 4u);
}

// ---- drags ------------------------------------------------------------------------

TEST_F(Grouping, DragsMoveExactlyTheDraggedPupil)
{
    // The three group columns hold the whole roster after the drop, so a row also fails when a
    // pupil who was not dragged changes group.
    const struct {
        const char* name;
        bool fromList;
        int icon;          // index into the list's or the groups' icons
        int targetGroup;   // 0: the list's strip, -1: outside everything
        const char* group0;
        const char* group1;
        const char* group2;
    } rows[] = {
        {"the third list icon onto group 2", true, 2, 2, "P1,P2,P4", "P5,P6", "P3"},
        {"a list icon onto group 1", true, 0, 1, "P2,P3,P4", "P1,P5,P6", ""},
        {"a list icon let go outside", true, 1, -1, "P1,P2,P3,P4", "P5,P6", ""},
        {"a group icon onto the list", false, 1, 0, "P1,P2,P3,P4,P6", "P5", ""},
        {"a group icon onto the other group", false, 0, 2, "P1,P2,P3,P4", "P6", "P5"},
        {"a group icon let go outside", false, 0, -1, "P1,P2,P3,P4", "P5,P6", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        setRoster(6, 6);
        // P5 and P6 start in group 1, which makes them groupIcons 0 and 1, while P1 to P4 fill the
        // list's first page.
        roster()[4].group = 1;
        roster()[5].group = 1;
        // The count is set before the scene opens because the screen takes it from the shared
        // tools when it is built.
        CommonTools::getInstance()->groupCount = 2;
        GroupScene* scene = open();
        ASSERT_NE(scene, nullptr);
        // The rows address icons by index, so the starting order is asserted before any index is
        // used.
        ASSERT_EQ(namesOf(scene->listIcons), "P1,P2,P3,P4");
        ASSERT_EQ(iconsIn(scene, 2, 1), "P5,P6");

        Node* icon = row.fromList ? scene->listIcons[row.icon] : scene->groupIcons[row.icon];
        // Place and name are copied before the drag. The drop builds the icons anew, so afterwards
        // the pupil has to be found by name and not through the old pointer.
        const Vec2 home = icon->getPosition();
        const std::string name = nameOf(icon);
        const Vec2 target = row.targetGroup > 0    ? groupAreaCentre(2, row.targetGroup)
                            : row.targetGroup == 0 ? kListStrip
                                                   : kOutside;
        drag(icon, target);
        EXPECT_EQ(members(0), row.group0);
        EXPECT_EQ(members(1), row.group1);
        EXPECT_EQ(members(2), row.group2);
        EXPECT_EQ(scene->draggedIcon, nullptr);
        // Both are drawn again: the pupil's new icon shows where it belongs (the
        // list on its first page of four).
        EXPECT_EQ(namesOf(scene->listIcons), std::string(row.group0).substr(0, 11));
        EXPECT_EQ(iconsIn(scene, 2, 1), row.group1);
        EXPECT_EQ(iconsIn(scene, 2, 2), row.group2);
        // A drop that hits neither the list nor a group must put the pupil back at exactly the old
        // position, not merely in the old group.
        if (row.targetGroup < 0) {
            const auto& icons = row.fromList ? scene->listIcons : scene->groupIcons;
            const auto again = std::find_if(icons.begin(), icons.end(), [&](Node* n) { return nameOf(n) == name; });
            ASSERT_NE(again, icons.end());
            EXPECT_EQ((*again)->getPosition(), home);
        }
    }
}

TEST_F(Grouping, IconsCarryTheirSeatNumberAndTheSeatScale)
{
    for (int groups : {2, 3, 4}) {
        SCOPED_TRACE(groups);
        setRoster(groups + 1, groups + 1);
        // Starts at index 1, so P1 stays in the list and group g receives P(g+1). With 2 groups,
        // P2 is in group 1 and P3 in group 2.
        for (int g = 1; g <= groups; ++g) roster()[g].group = g;
        CommonTools::getInstance()->groupCount = groups;
        GroupScene* scene = open();
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->listIcons.size(), 1u);
        // The tag holds the pupil's seat number; it is the link from an icon back to the roster.
        EXPECT_EQ(scene->listIcons[0]->getTag(), 1);
        EXPECT_EQ(scene->listIcons[0]->getScale(), 1.f);
        EXPECT_EQ(scene->listIcons[0]->getParent(), scene->root);
        ASSERT_EQ(scene->groupIcons.size(), static_cast<std::size_t>(groups));
        for (int g = 1; g <= groups; ++g) {
            Node* icon = scene->groupIcons[g - 1];
            EXPECT_EQ(icon->getTag(), g + 1);
            // Two groups draw their icons at 0.83, three and four at 0.8, while list icons keep
            // full size.
            EXPECT_FLOAT_EQ(icon->getScale(), groups == 2 ? 0.83f : 0.8f);
            EXPECT_EQ(iconsIn(scene, groups, g), "P" + std::to_string(g + 1));
        }
    }
}

TEST_F(Grouping, AnIconWhoseSeatNoLongerFitsChangesNobody)
{
    setRoster(3, 3);
    CommonTools::getInstance()->groupCount = 2;
    GroupScene* scene = open();
    ASSERT_NE(scene, nullptr);
    // The icon was built while P2 still had seat 2, so its tag now matches no pupil. The drop
    // lands on a real group area, so the missing seat is the one thing that keeps P2 where it was.
    roster()[1].seatNumber = 99;
    drag(scene->listIcons[1], groupAreaCentre(2, 1));
    EXPECT_EQ(members(0), "P1,P2,P3");
}

// ---- pages ------------------------------------------------------------------------

TEST_F(Grouping, PagesCountEveryPupilSignedInSoTrailingPagesCanBeEmpty)
{
    setRoster(12, 12);
    // Indexes 4 to 11 alternate between the groups, which leaves P1 to P4 ungrouped: one page of
    // icons, while 12 signed-in pupils at four to a page make three pages.
    for (int i = 4; i < 12; ++i) roster()[i].group = 1 + i % 2;
    CommonTools::getInstance()->groupCount = 2;
    GroupScene* scene = open();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(namesOf(scene->listIcons), "P1,P2,P3,P4");
    EXPECT_EQ(pageText("PageText11"), "1");
    EXPECT_EQ(pageText("PageText12"), "3");
    for (int page : {2, 3}) {
        stage.tapNode("PageDownBtn");
        stage.step();
        EXPECT_EQ(scene->page, page);
        EXPECT_TRUE(scene->listIcons.empty());
        EXPECT_EQ(pageText("PageText11"), std::to_string(page));
        // P1 to P4 are still waiting, so an empty page keeps "ListPanel". Once everybody is
        // placed, the random test above expects "ListNonePanel".
        EXPECT_TRUE(shownNode("ListPanel"));
    }
}

TEST_F(Grouping, ThePageButtonsShowByPage)
{
    // In these rows the up button is hidden on page 1 alone, so page 0 of an empty class shows it.
    // The down button is hidden on the last page, and page 0 of 0 counts as that.
    const struct {
        const char* name;
        int signedIn;
        int downs;  // taps of "PageDownBtn" first
        int page;
        bool up, down;
    } rows[] = {
        {"page 1 of 3", 12, 0, 1, false, true},
        {"page 2 of 3", 12, 1, 2, true, true},
        {"page 3 of 3", 12, 2, 3, true, false},
        {"one page", 4, 0, 1, false, false},
        {"nobody signed in: page 0", 0, 0, 0, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // One extra pupil is not signed in and must not count towards the pages: 4 signed in of 5
        // is one page, where 5 would need a second.
        setRoster(row.signedIn + 1, row.signedIn);
        GroupScene* scene = open();
        ASSERT_NE(scene, nullptr);
        for (int i = 0; i < row.downs; ++i) {
            stage.tapNode("PageDownBtn");
            stage.step();
        }
        EXPECT_EQ(scene->page, row.page);
        EXPECT_EQ(shownNode("PageUpBtn"), row.up);
        EXPECT_EQ(shownNode("PageDownBtn"), row.down);
        EXPECT_EQ(shownNode("ListNonePanel"), row.signedIn == 0);
        EXPECT_EQ(shownNode("ListPanel"), row.signedIn != 0);
    }
}

// ---- the count buttons, Reset, and a later visit ---------------------------------------

TEST_F(Grouping, ACountChangeClearsTheGroupsAndALaterVisitShowsThemAndTheCount)
{
    setRoster(6, 6);
    // P1 and P3 go to group 1, P2 and P4 to group 2, so the change of count has something to
    // clear.
    for (int i = 0; i < 4; ++i) roster()[i].group = 1 + i % 2;
    CommonTools::getInstance()->groupCount = 2;
    GroupScene* scene = open();
    ASSERT_NE(scene, nullptr);
    // Both buttons belong to this first scene, so they are used only until the later visit opens.
    auto* two = dynamic_cast<ui::Widget*>(stage.find("GroupBtn2"));
    auto* three = dynamic_cast<ui::Widget*>(stage.find("GroupBtn3"));
    EXPECT_TRUE(two->isHighlighted());
    EXPECT_TRUE(shownNode("GroupPanel2"));

    stage.tapNode("GroupBtn3");
    EXPECT_EQ(CommonTools::getInstance()->groupCount, 3);
    EXPECT_EQ(members(0), "P1,P2,P3,P4,P5,P6");
    EXPECT_FALSE(two->isHighlighted());
    EXPECT_TRUE(three->isHighlighted());
    EXPECT_EQ(scene->countBtn, three);
    EXPECT_FALSE(shownNode("GroupPanel2"));
    EXPECT_TRUE(shownNode("GroupPanel3"));

    drag(scene->listIcons[0], groupAreaCentre(3, 3));
    // The same index names another pupil now: P1 left the list with the drag before, the list was
    // drawn again, and P2 moved to the front.
    drag(scene->listIcons[0], groupAreaCentre(3, 1));
    EXPECT_EQ(members(3), "P1");
    EXPECT_EQ(members(1), "P2");

    // Reset puts everybody back, on page 1.
    stage.tapNode("PageDownBtn");
    stage.tapNode("ResetBtn");
    EXPECT_EQ(members(0), "P1,P2,P3,P4,P5,P6");
    EXPECT_EQ(scene->page, 1);
    // Reset emptied the groups, so P1 is grouped once more to give the later visit something to
    // show.
    drag(scene->listIcons[0], groupAreaCentre(3, 3));

    // A second scene object is built. The groups and the count can reach it only through the
    // shared roster and tools, which shows that they are not kept in the scene.
    GroupScene* later = open();
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(CommonTools::getInstance()->groupCount, 3);
    EXPECT_EQ(members(3), "P1");
    EXPECT_TRUE(shownNode("GroupPanel3"));
    EXPECT_TRUE(dynamic_cast<ui::Widget*>(stage.find("GroupBtn3"))->isHighlighted());
    EXPECT_EQ(iconsIn(later, 3, 3), "P1");
}

// ---- confirm and return --------------------------------------------------------------

TEST_F(Grouping, ConfirmWithPupilsLeftOverAsksFirst)
{
    // The count survives leaving as long as somebody is grouped, even with others left over.
    // Leaving with nobody grouped sets it to 0, so the hub does not go on with three empty groups.
    const struct {
        const char* name;
        int grouped;       // of 4 signed in
        const char* button;
        bool leaves;
        int countAfter;
    } rows[] = {
        {"Button1 keeps the screen", 2, "Button1", false, 3},
        {"Button2 leaves with them ungrouped", 2, "Button2", true, 3},
        {"Button2 with nobody grouped", 0, "Button2", true, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        setRoster(4, 4);
        for (int i = 0; i < row.grouped; ++i) roster()[i].group = 1;
        CommonTools::getInstance()->groupCount = 3;
        // The hub runs underneath, so leaving has to pop back to this very object, which is
        // compared by pointer below.
        Scene* hub = runHub();
        pushScreen(GroupScene::create());
        Scene* grouping = stage.runningScene();
        ASSERT_NE(dynamic_cast<GroupScene*>(grouping), nullptr);

        stage.tapNode("ConfirmBtn");
        auto* content = dynamic_cast<ui::Text*>(stage.find("Content"));
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->getString(), "Some pupils have no group yet. Go on?");
        EXPECT_TRUE(musicPlaying());
        stage.tapNode(row.button);
        stage.advance(0.1f);
        EXPECT_EQ(stage.find("Content"), nullptr);
        EXPECT_EQ(stage.runningScene(), row.leaves ? hub : grouping);
        EXPECT_EQ(CommonTools::getInstance()->groupCount, row.countAfter);
        // Agreeing to go on does not place the rest: with 2 of 4 grouped, 2 are still in group 0
        // afterwards.
        EXPECT_EQ(groupSize(0), 4 - row.grouped);
        EXPECT_EQ(musicPlaying(), !row.leaves);
        // The entry mode goes back to Sequence on leaving. Staying must keep Pushed, otherwise a
        // later Confirm would take the lesson road and not return to the hub below.
        EXPECT_EQ(CommonTools::getInstance()->sceneEntryMode,
                  row.leaves ? SceneEntryMode::Sequence : SceneEntryMode::Pushed);
    }
}

TEST_F(Grouping, ConfirmOnTheLessonRoadOpensTheHub)
{
    // With 4 grouped no question appears and Confirm leaves at once; with 2 it asks first and
    // "Button2" agrees. Both ways must end at the hub.
    for (int grouped : {4, 2}) {
        SCOPED_TRACE(grouped);
        setRoster(4, 4);
        for (int i = 0; i < grouped; ++i) roster()[i].group = 1;
        open();
        stage.tapNode("ConfirmBtn");
        if (grouped < 4) stage.tapNode("Button2");
        ASSERT_TRUE(stage.runUntil([&] { return dynamic_cast<MainScene*>(stage.runningScene()) != nullptr; }, 10));
        // No hub lies beneath on this road, so the hub takes the place of the grouping and the
        // stack does not grow.
        EXPECT_EQ(stage.stackDepth(), 1u);
        EXPECT_EQ(CommonTools::getInstance()->sceneEntryMode, SceneEntryMode::Sequence);
        EXPECT_FALSE(musicPlaying());
    }
}

TEST_F(Grouping, ReturnOnTheLessonRoadGoesBackToTheRollCallWithTheMusicOn)
{
    registerSignLayout();
    setRoster(4, 4);
    roster()[0].group = 2;
    open();
    stage.tapNode("ReturnBtn");
    ASSERT_TRUE(stage.runUntil([&] { return dynamic_cast<SignScene*>(stage.runningScene()) != nullptr; }, 60));
    EXPECT_TRUE(musicPlaying());
    EXPECT_EQ(musicPlays(), 1);
    // Going back to the roll call does not clear groups already made.
    EXPECT_EQ(roster()[0].group, 2);
}

TEST_F(Grouping, PushedReturnAndConfirmPopAndTheCloseCallbackRunsOnceTheSceneIsGone)
{
    for (const char* button : {"ReturnBtn", "ConfirmBtn"}) {
        SCOPED_TRACE(button);
        setRoster(2, 2);
        // Both pupils have a group, so Confirm leaves without its question and the two buttons can
        // share the same steps.
        roster()[0].group = 1;
        roster()[1].group = 2;
        Scene* hub = runHub();
        GroupScene* grouping = GroupScene::create();
        ASSERT_NE(grouping, nullptr);
        int runs = 0;
        // Filled in by the callback itself. A depth of 1 proves that the grouping had already left
        // the stack when the callback ran, and the starting 0 would betray a callback that was
        // never called.
        std::size_t depthThen = 0;
        grouping->closeCallback = [&] {
            ++runs;
            depthThen = Director::getInstance()->getSceneStack().size();
        };
        pushScreen(grouping);

        stage.tapNode(button);
        ASSERT_TRUE(stage.runUntil([&] { return stage.runningScene() == hub; }, 60));
        // The hub can be running before the old scene is released, so one more step is allowed
        // before the runs are counted.
        stage.step();
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(depthThen, 1u);
        EXPECT_EQ(stage.stackDepth(), 1u);
        EXPECT_EQ(CommonTools::getInstance()->sceneEntryMode, SceneEntryMode::Sequence);
        EXPECT_FALSE(musicPlaying());
        EXPECT_EQ(members(1), "P1");
    }
}

TEST_F(Grouping, APupilSignedOutAtTheRollCallIsInNoGroup)
{
    registerSignLayout();
    setRoster(3, 3);
    // P2 is in group 1 as well at first, so its absence at the end has to come from the roll call.
    for (int i = 0; i < 3; ++i) roster()[i].group = 1;
    runScreen<SignScene>();
    stage.tapNode("SignIcon2");
    stage.advance(0.2f);
    stage.tapNode("SignIcon2");
    stage.tapNode("ConfirmBtn");
    ASSERT_TRUE(stage.runUntil([&] { return dynamic_cast<GroupScene*>(stage.runningScene()) != nullptr; }));
    auto* scene = dynamic_cast<GroupScene*>(stage.runningScene());
    // This lookup ignores sign-in, so P2 missing here means its group number was really cleared.
    // The empty list below shows that it is not offered as an ungrouped pupil either.
    EXPECT_EQ(members(1), "P1,P3");
    EXPECT_EQ(namesOf(scene->groupIcons), "P1,P3");
    EXPECT_TRUE(scene->listIcons.empty());
}

// ---- more pupils than seats ------------------------------------------------------------

TEST_F(Grouping, StudentsBeyondTheLastSeatShareIt)
{
    GroupLayoutOptions options;
    options.seats = 3;
    // Registered again over the layout from the set-up, and before the scene opens, so that the
    // scene is built with three seats per group.
    registerGroupLayout(options);
    setRoster(5, 5);
    CommonTools::getInstance()->groupCount = 2;
    GroupScene* scene = open();
    ASSERT_NE(scene, nullptr);
    // Taking the front icon five times moves P1 to P5 in order, because the list is drawn again
    // after each drop.
    for (int i = 0; i < 5; ++i) drag(scene->listIcons.front(), groupAreaCentre(2, 1));
    EXPECT_EQ(members(1), "P1,P2,P3,P4,P5");
    ASSERT_EQ(scene->groupIcons.size(), 5u);
    // P3 has the third and last seat; P4 and P5 are expected on top of it.
    const Vec2 lastSeat = scene->groupIcons[2]->getPosition();
    EXPECT_NE(scene->groupIcons[1]->getPosition(), lastSeat);
    EXPECT_EQ(scene->groupIcons[3]->getPosition(), lastSeat);
    EXPECT_EQ(scene->groupIcons[4]->getPosition(), lastSeat);

    // A drag on the stack takes the first of its icons in list order.
    drag(scene->groupIcons[4], kListStrip);
    EXPECT_EQ(members(0), "P3");
    // P1, P2, P4 and P5 remain, with the last two on the third seat. Pressing on the last icon
    // takes P4 first, then P5, P2 and P1, so four drags empty the group.
    for (int left = 4; left > 0; --left) drag(scene->groupIcons.back(), kListStrip);
    EXPECT_EQ(members(1), "");
    EXPECT_TRUE(scene->groupIcons.empty());
    // All five are back, but a page holds four, so P5 is on the second page.
    EXPECT_EQ(namesOf(scene->listIcons), "P1,P2,P3,P4");
}

TEST_F(Grouping, AGroupWithoutSeatsUsesTheMiddleOfItsAreaAndWithoutEitherShowsNoIcon)
{
    GroupLayoutOptions options;
    options.withoutSeats = {2, 3};
    options.withoutArea = {3};
    registerGroupLayout(options);
    setRoster(5, 5);
    roster()[0].group = 2;
    roster()[1].group = 2;
    roster()[2].group = 3;
    CommonTools::getInstance()->groupCount = 4;
    GroupScene* scene = open();
    ASSERT_NE(scene, nullptr);
    // P1 and P2 are drawn for group 2. P3 stays in group 3 on the roster but has no icon, as that
    // group has neither a seat nor an area to place it on.
    ASSERT_EQ(scene->groupIcons.size(), 2u);
    for (Node* icon : scene->groupIcons) EXPECT_EQ(icon->getPosition(), groupAreaCentre(4, 2));
    EXPECT_EQ(members(3), "P3");

    // No area: a drop there puts the icon back; the others still take drops.
    drag(scene->listIcons[0], groupAreaCentre(4, 3));
    EXPECT_EQ(members(0), "P4,P5");
    drag(scene->listIcons[0], groupAreaCentre(4, 2));
    EXPECT_EQ(members(2), "P1,P2,P4");
    EXPECT_EQ(scene->groupIcons.size(), 3u);
    // Three icons share the middle of group 2, and the press picks the first of them, P1.
    drag(scene->groupIcons[0], groupAreaCentre(4, 1));
    EXPECT_EQ(members(1), "P1");
}

// ---- the shipped layout ------------------------------------------------------------------

TEST_F(Grouping, TheShippedLayoutSeatsTheWholeClassInEveryCount)
{
    useShippedContent();
    setRoster(24, 24);
    GroupScene* scene = open();
    ASSERT_NE(scene, nullptr);
    for (int groups : {2, 3, 4}) {
        SCOPED_TRACE(groups);
        // Changing the count clears the groups of the round before, so the random draw starts with
        // all 24 pupils ungrouped.
        stage.tapNode("GroupBtn" + std::to_string(groups));
        EXPECT_EQ(scene->groupPanel, stage.find("GroupPanel" + std::to_string(groups)));
        stage.tapNode("RandomBtn");
        ASSERT_EQ(scene->groupIcons.size(), 24u);
        // Every icon on a seat of its own, inside its group's area.
        std::vector<Vec2> seats;
        for (Node* icon : scene->groupIcons) {
            const int seat = icon->getTag();
            // Checked before the tag is used as a roster index one line further down.
            ASSERT_TRUE(seat >= 1 && seat <= 24);
            const int group = roster()[seat - 1].group;
            Node* area = cbtest::findNode(scene->groupPanel, "GroupBg" + std::to_string(group));
            ASSERT_NE(area, nullptr);
            EXPECT_TRUE(cbtest::worldBox(area).containsPoint(icon->getPosition())) << seat;
            // Exact equality is enough: two pupils sharing a seat would have identical positions.
            // The fullest case is 12 to a group with two groups.
            EXPECT_EQ(std::find(seats.begin(), seats.end(), icon->getPosition()), seats.end()) << seat;
            seats.push_back(icon->getPosition());
        }
        // One of them back to the list, and onto the last group.
        drag(scene->groupIcons.front(), cbtest::worldBox(stage.find("ListPanel")).origin + Vec2(20.f, 20.f));
        ASSERT_EQ(scene->listIcons.size(), 1u);
        drag(scene->listIcons.front(), cbtest::worldBox(cbtest::findNode(scene->groupPanel, "GroupBg" +
                                                                                  std::to_string(groups)))
                                           .origin +
                                           Vec2(20.f, 20.f));
        EXPECT_EQ(groupSize(0), 0);
    }
}

// ---- the close callback at shutdown ------------------------------------------------------

// Stands for the scoreboard: a node of the hub that pushes grouping with a close
// callback of its own, guarded by its life.
class GroupingOwner : public Node {
public:
    static GroupingOwner* create(std::vector<std::string>* journal)
    {
        auto* owner = new GroupingOwner();
        owner->init();
        // Set before the owner is handed out, since the destructor writes to the journal without
        // checking it.
        owner->_journal = journal;
        owner->autorelease();
        return owner;
    }
    ~GroupingOwner() override { _journal->push_back("owner:~"); }

    void openGrouping()
    {
        CommonTools::getInstance()->sceneEntryMode = SceneEntryMode::Pushed;
        GroupScene* grouping = GroupScene::create();
        // A failure here only returns from this method; the stack depth the test asserts
        // afterwards is what stops the test.
        ASSERT_NE(grouping, nullptr);
        // The lambda captures the owner, which can die before the grouping closes. The guard ties
        // the call to the owner's life token, so after the owner's death it does nothing.
        grouping->closeCallback = _life.guard([this] { _journal->push_back("owner:rebuilt"); });
        Director::getInstance()->pushScene(grouping);
    }

private:
    std::vector<std::string>* _journal = nullptr;
    LifeToken _life;
};

TEST_F(Grouping, APushedGroupingsCloseCallbackRunsOnceBeforeTheHubGoes)
{
    for (const bool realHub : {false, true}) {
        for (const bool ownerFirst : {false, true}) {
            SCOPED_TRACE(std::string(realHub ? "the lesson hub" : "a plain scene") +
                         (ownerFirst ? ", the owner removed first" : ", the owner in place"));
            setRoster(3, 3);
            journal.clear();
            Scene* hub = realHub ? static_cast<Scene*>(MainScene::create()) : Scene::create();
            ASSERT_NE(hub, nullptr);
            stage.run(hub);
            settle();
            // Journals "hub:~" when the hub lets its children go.
            hub->addChild(cbtest::ProbeNode::create("hub", &journal));
            GroupingOwner* owner = GroupingOwner::create(&journal);
            hub->addChild(owner);
            owner->openGrouping();
            // The push becomes the running scene with the next frame, so one step is needed before
            // the running scene is checked.
            stage.step();
            ASSERT_NE(dynamic_cast<GroupScene*>(stage.runningScene()), nullptr);
            ASSERT_EQ(stage.stackDepth(), 2u);
            // The hub holds the owner, so removing it destroys the owner and ends its life token
            // while the grouping is still on the stack.
            if (ownerFirst) owner->removeFromParent();

            // As at window close.
            Director::getInstance()->reset();
            const int rebuilt = cbtest::indexOf(journal, "owner:rebuilt");
            const int hubGone = cbtest::indexOf(journal, "hub:~");
            ASSERT_NE(hubGone, -1);
            if (ownerFirst) {
                EXPECT_EQ(rebuilt, -1);
            } else {
                // Checked apart from the order, because a missing entry gives -1, which would also
                // count as lying before "hub:~".
                EXPECT_NE(rebuilt, -1);
                EXPECT_LT(rebuilt, hubGone);
                EXPECT_EQ(std::count(journal.begin(), journal.end(), "owner:rebuilt"), 1);
            }
        }
    }
}

TEST_F(Grouping, TheHubsReturnGivesAGroupingThatLeadsToANewHub)
{
    setRoster(4, 4);
    // Everybody is grouped, so Confirm further down leaves without asking.
    for (int i = 0; i < 4; ++i) roster()[i].group = 1 + i % 2;
    CommonTools::getInstance()->groupCount = 2;
    MainScene* hub = MainScene::create();
    ASSERT_NE(hub, nullptr);
    stage.run(hub);
    settle();
    stage.tapNode("ReturnBtn");
    ASSERT_TRUE(stage.runUntil([&] { return dynamic_cast<GroupScene*>(stage.runningScene()) != nullptr; }, 60));
    // The hub's own return replaces the hub and does not push, so no old hub waits underneath and
    // Confirm has to build a new one.
    EXPECT_EQ(stage.stackDepth(), 1u);
    EXPECT_EQ(members(1), "P1,P3");
    EXPECT_EQ(CommonTools::getInstance()->sceneEntryMode, SceneEntryMode::Sequence);

    stage.tapNode("ConfirmBtn");
    ASSERT_TRUE(stage.runUntil([&] { return dynamic_cast<MainScene*>(stage.runningScene()) != nullptr; }, 10));
    EXPECT_NE(stage.runningScene(), hub);
    EXPECT_EQ(stage.stackDepth(), 1u);
    EXPECT_EQ(CommonTools::getInstance()->groupCount, 2);
}

} // namespace
