// The roll call over a small layout built in code: both lists, double clicks,
// drags and their page rules, the one-key sign-in, the sail to grouping and the
// two ways of leaving, on the lesson road and pushed over the hub.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "RollCallFixtures.h"
#include "app/AudioManager.h"
#include "app/CommonTools.h"
#include "app/SFAnimation.h"
#include "classroom/GroupScene.h"
#include "classroom/LectureDemoScene.h"
#include "classroom/SignScene.h"
#include "cocos2d.h"
#include "support/Probes.h"

using namespace cocos2d;
using namespace classroomtest;

namespace {

// Fixture for the roll call. The pupils live in CommonTools, outside the scene, so a test fills or
// clears the roster first and calls open() afterwards. The helpers then name an icon by its list
// and its slot on the shown page, counted from 1.
class RollCall : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Both layouts are registered because a confirmed roll call goes on to the grouping scene,
        // so a test that presses Confirm needs the second one as well.
        registerSignLayout();
        registerGroupLayout();
    }

    // The roll call over the roster in CommonTools (or the roster file when that
    // is empty).
    SignScene* open()
    {
        SignScene* scene = runScreen<SignScene>();
        // An ASSERT macro returns without a value and would not compile in a function that returns
        // a pointer. The failure is therefore only recorded here, and callers that use the scene
        // assert on it again.
        EXPECT_NE(scene, nullptr);
        return scene;
    }

    // SignIn is the list a pupil leaves by signing in, so its icons are IconFrame1 and so on.
    // SignOut is the ship with the signed-in pupils, whose icons are SignIcon1 and so on.
    static const char* iconPrefix(OperType kind) { return kind == OperType::SignIn ? "IconFrame" : "SignIcon"; }
    ui::Widget* icon(OperType kind, int n) const
    {
        // Gives null both when no node has that name and when the node is not a widget, so a
        // caller that may meet a missing slot has to check.
        return dynamic_cast<ui::Widget*>(stage.find(iconPrefix(kind) + std::to_string(n)));
    }
    static Vec2 iconAt(OperType kind, int n) { return kind == OperType::SignIn ? unsignedIconAt(n) : shipIconAt(n); }
    // The drop point for a move: the sixth slot of the opposite list, whether or not an icon is
    // showing there.
    static Vec2 otherList(OperType kind) { return kind == OperType::SignIn ? shipIconAt(6) : unsignedIconAt(6); }

    // The names the shown icons of a list carry, in slot order.
    std::string shown(OperType kind) const
    {
        std::vector<std::string> out;
        // A page has eight slots. Hidden ones are skipped, so an empty result means no icon is
        // showing. An icon without its NameText gives "?", which makes the comparison fail instead
        // of letting the icon drop out unnoticed.
        for (int n = 1; n <= 8; ++n) {
            ui::Widget* slot = icon(kind, n);
            if (!slot || !slot->isVisible()) continue;
            auto* name = dynamic_cast<ui::Text*>(cbtest::findNode(slot, "NameText"));
            out.push_back(name ? name->getString() : "?");
        }
        return joined(out);
    }

    void tapIcon(OperType kind, int n) { stage.tapNode(icon(kind, n)); }
    // The default gap of 0.2 s lies well inside the half-second window, so the two taps count as
    // one double click.
    void doubleClick(OperType kind, int n, float gap = 0.2f)
    {
        tapIcon(kind, n);
        stage.advance(gap);
        tapIcon(kind, n);
    }
    // Works by position and not by node: the touch begins where the fixture layout puts slot n, so
    // it suits that layout and not the shipped one.
    void dragIcon(OperType kind, int n, const Vec2& to) { stage.drag(iconAt(kind, n), to); }
    // Taps a button and lets its press animation end.
    void press(const std::string& button)
    {
        stage.tapNode(button);
        stage.advance(0.35f);
    }

    // Asks for the type of the running scene, so it turns true only once grouping has really taken
    // over. Most waits below use it as their condition.
    bool groupingRuns() const { return dynamic_cast<GroupScene*>(stage.runningScene()) != nullptr; }
};

// ---- the lists ------------------------------------------------------------------

TEST_F(RollCall, SmallAndEmptyClassesShowTheirListsAndStillLeadToGrouping)
{
    // Eight pupils just fill one page and nine are the first class to need a second, so the list's
    // arrows appear only in the last row.
    const struct {
        int pupils;
        bool arrows;
        const char* shownFirstPage;
    } rows[] = {
        {0, false, ""},
        {8, false, "P1,P2,P3,P4,P5,P6,P7,P8"},
        {9, true, "P1,P2,P3,P4,P5,P6,P7,P8"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pupils);
        writeRoster(row.pupils);
        // A roster with pupils in it is kept and the file left unread. Without the clearing, the
        // row of nine would still show the eight of the row before.
        roster().clear();
        SignScene* scene = open();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(roster().size(), static_cast<std::size_t>(row.pupils));
        EXPECT_EQ(shown(OperType::SignIn), row.shownFirstPage);
        EXPECT_EQ(shown(OperType::SignOut), "");
        EXPECT_EQ(scene->leftBtn->isVisible(), row.arrows);
        EXPECT_EQ(scene->rightBtn->isVisible(), row.arrows);
        // Unlike the list's arrows, the ship's page buttons stay visible however few pupils there
        // are.
        EXPECT_TRUE(scene->signPageUpBtn->isVisible());
        EXPECT_TRUE(scene->signPageDownBtn->isVisible());

        // Nobody signed in: Confirm leads on all the same, with no message box.
        stage.tapNode("ConfirmBtn");
        EXPECT_TRUE(stage.runUntil([&] { return groupingRuns(); }));
        // A depth of one shows that grouping replaced the roll call and was not pushed on top of
        // it.
        EXPECT_EQ(stage.stackDepth(), 1u);
        EXPECT_EQ(stage.find("Content"), nullptr);
    }
}

TEST_F(RollCall, TheRosterIsLoadedOnceAndRenumberedOnEveryEntry)
{
    writeRoster(3);
    open();
    ASSERT_EQ(roster().size(), 3u);
    // Index counts from 0 and seat from 1: the third pupil has index 2, seat 3 and picture Head03.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(roster()[i].name, "P" + std::to_string(i + 1));
        EXPECT_EQ(roster()[i].index, i);
        EXPECT_EQ(roster()[i].seatNumber, i + 1);
        EXPECT_EQ(roster()[i].headImage, "HeadImage/Head0" + std::to_string(i + 1) + ".png");
        EXPECT_FALSE(roster()[i].signedIn);
    }
    auto* picture = dynamic_cast<ui::ImageView*>(cbtest::findNode(icon(OperType::SignIn, 2), "IconImg"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getTextureFile(), "HeadImage/Head02.png");

    // A second roll call keeps the class it finds (the file is not read again).
    roster()[1].signedIn = true;
    // The file now holds five pupils, so a second reading would show in the size. That P2 is still
    // on the ship shows that entering does not reset the sign-ins either.
    writeRoster(5);
    open();
    EXPECT_EQ(roster().size(), 3u);
    EXPECT_EQ(shown(OperType::SignOut), "P2");
}

TEST_F(RollCall, AfterASortTheSeatsFollowTheNewOrderAndAClickMovesThePupilItShows)
{
    setRoster(4, 0);
    for (int i = 0; i < 4; ++i) roster()[i].gameScore = i;  // P4 has the highest
    CommonTools::getInstance()->sortStudents(StudentSortOrder::GameScoreDescending);
    ASSERT_EQ(roster()[0].name, "P4");
    // The sort moves whole records: P4 comes first but still carries seat 4. The seats checked
    // after open() can therefore only come from the renumbering on entry.
    ASSERT_EQ(roster()[0].seatNumber, 4);

    open();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(roster()[i].seatNumber, i + 1);
    EXPECT_EQ(shown(OperType::SignIn), "P4,P3,P2,P1");
    // Slot 2 now shows P3, where P2 stood before the sort. A click resolved by the old order would
    // sign in P2.
    doubleClick(OperType::SignIn, 2);
    EXPECT_EQ(names(true), "P3");
    EXPECT_EQ(shown(OperType::SignOut), "P3");
}

// ---- moving pupils ----------------------------------------------------------------

TEST_F(RollCall, ClicksOnOneIconWithinHalfASecondMoveItsPupil)
{
    // The window is half a second and both clicks must hit the same icon in a row. In "A, B, A"
    // the click on B takes A's place as the remembered one, so the last A counts as a first click
    // although the first A is only about 0.2 s back.
    const struct {
        const char* name;
        std::vector<int> icons;  // icons of the list tapped, in order
        float gap;
        const char* signedAfter;
    } rows[] = {
        {"0.4 s apart", {1, 1}, 0.4f, "P1"},
        {"0.6 s apart", {1, 1}, 0.6f, ""},
        {"A, B, B", {1, 2, 2}, 0.1f, "P2"},
        {"A, B, A", {1, 2, 1}, 0.1f, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh roster for each row, since sign-ins outlive the scene. The second number is how
        // many pupils, from P1 on, start signed in.
        setRoster(3, 0);
        SignScene* scene = open();
        ASSERT_NE(scene, nullptr);
        for (std::size_t i = 0; i < row.icons.size(); ++i) {
            if (i > 0) stage.advance(row.gap);
            tapIcon(OperType::SignIn, row.icons[i]);
        }
        // The roster and the icons are checked separately: names() reads the pupils' own state,
        // shown() what the redrawn lists display.
        EXPECT_EQ(names(true), row.signedAfter);
        EXPECT_EQ(shown(OperType::SignOut), row.signedAfter);
        EXPECT_EQ(scene->unsignedPage, 1);
        EXPECT_EQ(scene->signedPage, 1);
    }
}

TEST_F(RollCall, DropsOnTheOtherListMovePupilsAndTurnPagesByTheRules)
{
    // A drop turns the receiving list to the page where the pupil lands, and a list whose last
    // page empties falls back one. With 10 pupils and 2 on the ship, the list has 8; dropping P1
    // on it makes 9, so it turns to page 2. With 9 unsigned, taking P9 off page 2 leaves 8, and
    // the list returns to page 1.
    const struct {
        const char* name;
        int pupils, signedIn;
        const char* pageButton;  // pressed before the drag, or null
        OperType kind;
        bool ontoTheOtherList;
        const char* signedAfter;
        int unsignedPage, signedPage;
    } rows[] = {
        {"the one pupil of page 2 onto the ship", 9, 0, "RightBtn", OperType::SignIn, true, "P9", 1, 1},
        {"a ninth pupil onto the ship", 9, 8, nullptr, OperType::SignIn, true, "P1,P2,P3,P4,P5,P6,P7,P8,P9", 1, 2},
        {"a ninth pupil back onto the list", 10, 2, nullptr, OperType::SignOut, true, "P2", 2, 1},
        {"the one pupil of the ship's page 2 onto the list", 9, 9, "Sign_Btn_page2", OperType::SignOut, true,
         "P1,P2,P3,P4,P5,P6,P7,P8", 1, 1},
        {"a pupil let go outside the ship", 9, 0, nullptr, OperType::SignIn, false, "", 1, 1},
        {"a signed-in pupil let go outside the list", 9, 9, nullptr, OperType::SignOut, false,
         "P1,P2,P3,P4,P5,P6,P7,P8,P9", 1, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        setRoster(row.pupils, row.signedIn);
        SignScene* scene = open();
        ASSERT_NE(scene, nullptr);
        if (row.pageButton) stage.tapNode(row.pageButton);
        // The pointer is taken before the drag, so the position is compared on the same widget
        // even after the lists are redrawn.
        ui::Widget* dragged = icon(row.kind, 1);
        const Vec2 home = dragged->getPosition();
        dragIcon(row.kind, 1, row.ontoTheOtherList ? otherList(row.kind) : kNowhere);
        EXPECT_EQ(names(true), row.signedAfter);
        EXPECT_EQ(scene->unsignedPage, row.unsignedPage);
        EXPECT_EQ(scene->signedPage, row.signedPage);
        // The icon belongs to the slot and not to the pupil. It must return home after a
        // successful drop too, or the next pupil shown in that slot would appear at the drop
        // point.
        EXPECT_EQ(dragged->getPosition(), home);
        EXPECT_EQ(scene->draggedIcon, nullptr);
        // A drop that moves its pupil ends the click its own release began.
        if (row.ontoTheOtherList) {
            EXPECT_EQ(scene->lastClickedIcon, nullptr);
        }
    }
}

// The counterpart to the drop rules: only a drag turns the ship to the new pupil's page. Here P9
// joins eight others and lands on page 2, while the ship goes on showing page 1.
TEST_F(RollCall, ANinthPupilByDoubleClickOrOneKeyLeavesTheShipOnPageOne)
{
    for (const char* how : {"double click", "one key"}) {
        SCOPED_TRACE(how);
        setRoster(9, 8);
        SignScene* scene = open();
        ASSERT_NE(scene, nullptr);
        if (std::string(how) == "double click")
            doubleClick(OperType::SignIn, 1);
        else
            stage.tapNode("OneKeySignBtn");
        EXPECT_EQ(names(false), "");
        EXPECT_EQ(scene->signedPage, 1);
        EXPECT_EQ(shown(OperType::SignOut), "P1,P2,P3,P4,P5,P6,P7,P8");
        // Page counts take 1 for the ship and 0 for the list. Nine pupils need two pages; an empty
        // list has zero pages, though its page number never falls below 1.
        EXPECT_EQ(scene->pageCount(1), 2);
        EXPECT_EQ(scene->pageCount(0), 0);
    }
}

TEST_F(RollCall, APageButtonOnAnEmptyListStaysOnPageOneAndANewPupilShowsAtOnce)
{
    setRoster(3, 0);
    SignScene* scene = open();
    ASSERT_NE(scene, nullptr);
    // With zero pages the number must neither run ahead to 2 nor drop to 0, or the pupil signed in
    // below would land on a page that is not shown.
    for (const char* button : {"Sign_Btn_page2", "Sign_Btn_page2", "Sign_Btn_page1"}) {
        stage.tapNode(button);
        EXPECT_EQ(scene->signedPage, 1) << button;
    }
    doubleClick(OperType::SignIn, 3);
    EXPECT_EQ(shown(OperType::SignOut), "P3");
    EXPECT_EQ(shown(OperType::SignIn), "P1,P2");
}

TEST_F(RollCall, ASignedOutPupilLeavesItsGroup)
{
    for (const char* how : {"double click", "drag"}) {
        SCOPED_TRACE(how);
        setRoster(3, 3);
        // Two different groups, so the test can tell clearing the moved pupil's group (P1 from 2
        // to 0) from clearing everybody's (P2 must keep 1).
        roster()[0].group = 2;
        roster()[1].group = 1;
        open();
        if (std::string(how) == "double click")
            doubleClick(OperType::SignOut, 1);
        else
            dragIcon(OperType::SignOut, 1, otherList(OperType::SignOut));
        EXPECT_FALSE(roster()[0].signedIn);
        EXPECT_EQ(roster()[0].group, 0);
        EXPECT_EQ(roster()[1].group, 1);
    }
}

// A first click on a pupil and a drag of the same icon within the double-click
// window: the drag's own release completes the double click, and the drop that
// follows must not move the pupil the slot shows by then.
TEST_F(RollCall, ATapThenADragMovesOnlyThatStudent)
{
    // In the first row the list shows P9 and P10. The tap and the drag's release sign in P9, slot
    // 1 is redrawn with P10, and the drop must leave P10 alone. The second row does the same with
    // P1 and P2 on the ship. Both pages stay at 1 because the move counts as a double click, which
    // turns no page.
    const struct {
        const char* name;
        int pupils, signedIn;
        OperType kind;
        const char* signedAfter;
    } rows[] = {
        {"sign in, with 8 on the ship", 10, 8, OperType::SignIn, "P1,P2,P3,P4,P5,P6,P7,P8,P9"},
        {"sign out, with 8 on the list", 10, 2, OperType::SignOut, "P2"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        setRoster(row.pupils, row.signedIn);
        SignScene* scene = open();
        ASSERT_NE(scene, nullptr);
        tapIcon(row.kind, 1);
        stage.advance(0.2f);
        dragIcon(row.kind, 1, otherList(row.kind));
        EXPECT_EQ(names(true), row.signedAfter);
        EXPECT_EQ(scene->unsignedPage, 1);
        EXPECT_EQ(scene->signedPage, 1);
    }
}

TEST_F(RollCall, AnIconWhosePositionNoLongerFitsTheRosterChangesNobody)
{
    for (const char* how : {"double click", "drag"}) {
        SCOPED_TRACE(how);
        setRoster(3, 0);
        SignScene* scene = open();
        ASSERT_NE(scene, nullptr);
        // Removes P3 behind the scene's back. Slot 3 was drawn for index 2, which a roster of two
        // no longer has.
        roster().pop_back();
        if (std::string(how) == "double click") {
            // Every touch redraws the lists, so the stale icon is handed in as the
            // widget would hand it.
            ui::Widget* stale = icon(OperType::SignIn, 3);
            // The two releases come with no time between them, so they would count as a double
            // click if the icon still stood for a pupil.
            for (int click = 0; click < 2; ++click)
                scene->onIconTouch(stale, ui::Widget::TouchEventType::ENDED, OperType::SignIn);
            // A stale icon is not kept as a first click either, so no later click can pair with
            // it.
            EXPECT_EQ(scene->lastClickedIcon, nullptr);
        } else {
            dragIcon(OperType::SignIn, 3, otherList(OperType::SignIn));
        }
        EXPECT_EQ(names(true), "");
        EXPECT_EQ(scene->signedPage, 1);
    }
}

// ---- confirm and the sail -----------------------------------------------------------

TEST_F(RollCall, TheSailChainFoldsTheListSailsAndOpensGroupingAfterTheSail)
{
    setRoster(3, 3);
    SignScene* scene = open();
    ASSERT_NE(scene, nullptr);
    Node* list = stage.find("Image5");
    Node* title = stage.find("Image4");
    Node* earth = stage.find("EarthPanel");
    Node* root = scene->root;

    stage.tapNode("ConfirmBtn");
    // Times are measured in ticks from here and turned into seconds with the frame length.
    const unsigned int pressed = stage.ticks();
    // The button's own press animation, then the fold of 0.5 s.
    ASSERT_TRUE(stage.runUntil([&] { return list->getScaleY() == 0.f; }));
    // About 0.3 s for the button and 0.5 s for the fold; the tolerance absorbs rounding to whole
    // frames.
    EXPECT_NEAR((stage.ticks() - pressed) * cbtest::kFrame, 0.8f, 0.05f);
    EXPECT_EQ(title->getScaleY(), 0.f);
    // The list folds by height alone, so its width must stay untouched.
    EXPECT_EQ(list->getScaleX(), 1.f);

    // The sail takes the furled sail's place at once.
    ASSERT_TRUE(stage.runUntil([&] { return stage.find("SailImg") == nullptr; }, 3));
    // While the sail is still playing its last frame must not stand there yet; otherwise the next
    // wait would succeed at once and the timing after it would start too early.
    EXPECT_EQ(root->getChildByTag(SFAnimation::kStillFrameTag), nullptr);
    // The sail ends (3 frames of 0.1 s) and stays as its last frame; the globe turns.
    ASSERT_TRUE(stage.runUntil([&] { return root->getChildByTag(SFAnimation::kStillFrameTag) != nullptr; }));
    const unsigned int sailed = stage.ticks();
    stage.step();
    EXPECT_GT(earth->getRotation(), 0.f);
    EXPECT_FALSE(groupingRuns());

    ASSERT_TRUE(stage.runUntil([&] { return groupingRuns(); }));
    // The sail time runs from the end of the sail animation, not from the tap on Confirm.
    EXPECT_NEAR((stage.ticks() - sailed) * cbtest::kFrame, SignScene::kSailTime, 0.05f);
    EXPECT_EQ(stage.stackDepth(), 1u);
}

TEST_F(RollCall, ConfirmTwiceRunsOneChainAndOpensOneGrouping)
{
    setRoster(3, 3);
    open();
    Node* list = stage.find("Image5");
    stage.tapNode("ConfirmBtn");
    stage.advance(0.35f);
    stage.tapNode("ConfirmBtn");
    stage.advance(0.35f);
    // The first fold runs from about 0.3 to 0.8 s after the first tap. At 0.7 s the second tap's
    // press animation is over too, so a second chain would show here as a second action on the
    // list.
    EXPECT_EQ(stage.actionCount(list), 1u);
    ASSERT_TRUE(stage.runUntil([&] { return groupingRuns(); }));
    Scene* grouping = stage.runningScene();
    // Leaves time for a second chain to finish. Comparing the scene pointer would reveal a new
    // grouping scene, which a check of the type alone would miss.
    stage.advance(3.f);
    EXPECT_EQ(stage.runningScene(), grouping);
    EXPECT_EQ(stage.stackDepth(), 1u);
}

TEST_F(RollCall, ReturnDuringTheChainOpensNoGrouping)
{
    // Both ways of entry are tried because Return leads to different places: pushed, it pops back
    // to the hub; on the lesson road it goes to the lecture demo.
    for (SceneEntryMode mode : {SceneEntryMode::Sequence, SceneEntryMode::Pushed}) {
        SCOPED_TRACE(static_cast<int>(mode));
        setRoster(3, 3);
        if (mode == SceneEntryMode::Pushed) {
            runHub();
            pushScreen(SignScene::create());
        } else {
            open();
        }

        stage.tapNode("ConfirmBtn");
        // Once the furled sail is gone the fold is over and the step to grouping is still pending,
        // so Return has something to cancel.
        ASSERT_TRUE(stage.runUntil([&] { return stage.find("SailImg") == nullptr; }));
        stage.tapNode("ReturnBtn");
        // The condition must stay false for the whole limit, so this line also waits out the time
        // in which grouping would have opened.
        EXPECT_FALSE(stage.runUntil([&] { return groupingRuns(); }, 300));
        if (mode == SceneEntryMode::Pushed) {
            EXPECT_EQ(stage.stackDepth(), 1u);
            EXPECT_EQ(stage.runningScene()->getName(), "hub");
        } else {
            EXPECT_NE(dynamic_cast<LectureDemoScene*>(stage.runningScene()), nullptr);
        }
    }
}

TEST_F(RollCall, PushedOverTheHubReturnStopsTheMusicAndPopsBack)
{
    setRoster(3, 1);
    Scene* hub = runHub();
    pushScreen(SignScene::create());
    ASSERT_EQ(stage.stackDepth(), 2u);
    EXPECT_TRUE(musicPlaying());

    stage.tapNode("ReturnBtn");
    ASSERT_TRUE(stage.runUntil([&] { return stage.runningScene() == hub; }));
    EXPECT_EQ(stage.stackDepth(), 1u);
    EXPECT_FALSE(musicPlaying());
    // The mode must go back to Sequence with the pop; left at Pushed, it would no longer match a
    // stack that holds the hub alone.
    EXPECT_EQ(CommonTools::getInstance()->sceneEntryMode, SceneEntryMode::Sequence);
    EXPECT_EQ(names(true), "P1");
}

TEST_F(RollCall, PushedOverTheHubConfirmPutsGroupingInItsPlace)
{
    setRoster(3, 3);
    Scene* hub = runHub();
    pushScreen(SignScene::create());
    // Cleared after the push, so the journal holds only what happens from Confirm on.
    journal.clear();

    stage.tapNode("ConfirmBtn");
    ASSERT_TRUE(stage.runUntil([&] { return groupingRuns(); }));
    EXPECT_EQ(stage.stackDepth(), 2u);
    EXPECT_EQ(stage.stackEntry(0), hub);
    EXPECT_EQ(CommonTools::getInstance()->sceneEntryMode, SceneEntryMode::Pushed);
    // The hub must not be entered even briefly: grouping takes the roll call's place on the stack,
    // with no pop to the hub and new push in between.
    EXPECT_EQ(cbtest::indexOf(journal, "hub:onEnter"), -1);
    stage.advance(1.f);
    EXPECT_TRUE(groupingRuns());
}

// ---- the shipped roll call ------------------------------------------------------------

TEST_F(RollCall, TheShippedClassComesOnThreePagesAndSailsToGrouping)
{
    useShippedContent();
    SignScene* scene = open();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(roster().size(), 24u);
    EXPECT_EQ(roster()[0].name, "Ava");
    EXPECT_EQ(roster()[23].name, "Yusuf");
    EXPECT_TRUE(scene->leftBtn->isVisible());
    // 24 pupils at eight to a page make three pages.
    EXPECT_EQ(scene->pageCount(0), 3);
    EXPECT_EQ(shown(OperType::SignIn), "Ava,Ben,Chloe,Diego,Emma,Farah,Gabe,Hana");
    stage.tapNode("RightBtn");
    stage.tapNode("RightBtn");
    // The first two presses go from page 1 to 3. The third has no page to go to and must stay on 3
    // without wrapping round.
    stage.tapNode("RightBtn");
    EXPECT_EQ(scene->unsignedPage, 3);
    EXPECT_EQ(shown(OperType::SignIn), "Quinn,Rosa,Sami,Tess,Usha,Victor,Wen,Yusuf");

    // A double click, a drag onto the ship and back, then everybody.
    doubleClick(OperType::SignIn, 2);
    EXPECT_EQ(names(true), "Rosa");
    // The shipped layout has its own positions, so the drag points are taken from the nodes'
    // boxes, a little inside the lower left corner, and not from the fixture's constants.
    stage.drag(cbtest::worldBox(icon(OperType::SignIn, 1)).origin + Vec2(40.f, 40.f),
               cbtest::worldBox(stage.find("ShipBgImg")).origin + Vec2(60.f, 60.f));
    // The order is the roster's and not that of signing in: Quinn comes before Rosa although Rosa
    // went first. This is why slot 2 of the ship is Rosa in the next drag.
    EXPECT_EQ(names(true), "Quinn,Rosa");
    EXPECT_EQ(shown(OperType::SignOut), "Quinn,Rosa");
    stage.drag(cbtest::worldBox(icon(OperType::SignOut, 2)).origin + Vec2(40.f, 40.f),
               cbtest::worldBox(stage.find("Image5")).origin + Vec2(60.f, 60.f));
    EXPECT_EQ(names(true), "Quinn");
    stage.tapNode("OneKeySignBtn");
    EXPECT_EQ(names(false), "");
    EXPECT_EQ(scene->pageCount(1), 3);

    stage.tapNode("ConfirmBtn");
    ASSERT_TRUE(stage.runUntil([&] { return groupingRuns(); }));
}

// ---- bad input --------------------------------------------------------------------

TEST_F(RollCall, AMissingOrDamagedRosterFileGivesAnEmptyClass)
{
    const struct {
        const char* name;
        const char* content;  // null: no file at all
    } rows[] = {
        {"no file", nullptr},
        {"not a property list", "\x01\x02garbage<<<"},
        {"root not a dictionary",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>"},
        {"no Students", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Other</key><array/></dict></plist>"},
        {"Students not an array",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Students</key><string>Ava</string></dict></plist>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Removed before each row, so the row without content really finds no file and no row
        // reads what the one before it wrote.
        folder.remove("fix/Student.plist");
        if (row.content) folder.write("fix/Student.plist", row.content);
        roster().clear();
        SignScene* scene = open();
        ASSERT_NE(scene, nullptr);
        EXPECT_TRUE(roster().empty());
        EXPECT_EQ(shown(OperType::SignIn), "");
        EXPECT_EQ(shown(OperType::SignOut), "");
        EXPECT_FALSE(scene->leftBtn->isVisible());
        // One-key sign-in and Confirm must also cope with an empty class, where there is nobody to
        // move.
        stage.tapNode("OneKeySignBtn");
        stage.tapNode("ConfirmBtn");
        EXPECT_TRUE(stage.runUntil([&] { return groupingRuns(); }));
    }
}

TEST_F(RollCall, OddRosterEntriesBecomePupilsWithWhatTheyCarry)
{
    // Values of the wrong type are converted and not refused: the number 42 becomes the name "42",
    // the text "2" the sex 2 and the number 7 the picture "7".
    ValueMap typed;
    typed["Name"] = Value(42);
    typed["Sex"] = Value("2");
    typed["HeadImage"] = Value(7);
    ValueMap noPicture;
    noPicture["Name"] = Value("Ava");
    // The three entries that are not dictionaries still become pupils, with empty fields. They
    // keep their places, so the typed entry gets seat 4.
    writeRosterFile({Value(5), Value("text"), Value(ValueVector{Value(1)}), Value(typed), Value(noPicture),
                     Value(pupil("Ben", 1, "HeadImage/Missing.png"))});
    open();
    ASSERT_EQ(roster().size(), 6u);
    const struct {
        const char* name;
        int sex;
        const char* picture;
    } expected[] = {{"", 0, ""}, {"", 0, ""}, {"", 0, ""}, {"42", 2, "7"}, {"Ava", 0, ""},
                    {"Ben", 1, "HeadImage/Missing.png"}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(roster()[i].name, expected[i].name);
        EXPECT_EQ(roster()[i].sex, expected[i].sex);
        EXPECT_EQ(roster()[i].headImage, expected[i].picture);
        EXPECT_EQ(roster()[i].seatNumber, i + 1);
    }
    // The three nameless pupils have visible icons with empty texts, hence the leading commas. The
    // pupil named 42 is therefore in slot 4, the one clicked next.
    EXPECT_EQ(shown(OperType::SignIn), ",,,42,Ava,Ben");
    doubleClick(OperType::SignIn, 4);
    EXPECT_EQ(shown(OperType::SignOut), "42");
}

TEST_F(RollCall, ALayoutLackingNodesLeavesThosePartsInert)
{
    const struct {
        const char* name;
        std::set<std::string> missing;
    } rows[] = {
        {"no ship", {"ShipBgImg"}},
        {"no list", {"Image5"}},
        {"no decorations", {"Image4", "SailImg", "EarthPanel", "WaveImg", "BalloonPos"}},
        {"no page buttons", {"LeftBtn", "RightBtn", "Sign_Btn_page1", "Sign_Btn_page2"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Replaces the full layout from SetUp with one that lacks this row's nodes.
        registerSignLayout(row.missing);
        setRoster(10, 0);
        SignScene* scene = open();
        ASSERT_NE(scene, nullptr);
        // The drags go by fixed coordinates because the icons may not exist in this row. Where
        // both lists are present, the first drag brings P1 onto the ship and the second takes it
        // back.
        stage.drag(unsignedIconAt(1), shipIconAt(6));
        stage.drag(shipIconAt(1), unsignedIconAt(6));
        // Without the list there are no icons in it to look up and tap.
        if (!row.missing.count("Image5")) doubleClick(OperType::SignIn, 1);
        stage.tapNode("OneKeySignBtn");
        // One-key sign-in works on the roster and not on the icons, so it reaches all ten pupils
        // even when a list or its page buttons are absent.
        EXPECT_EQ(names(false), "");
        stage.tapNode("ConfirmBtn");
        // The way to grouping must not depend on the nodes it animates: with no title, sail or
        // globe the chain still has to reach its end.
        EXPECT_TRUE(stage.runUntil([&] { return groupingRuns(); }));
    }
}

} // namespace
