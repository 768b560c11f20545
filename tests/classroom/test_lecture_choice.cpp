// Lecture choice over a small "LectureDemo.csb" built in code and lecture lists
// and lesson files written by the tests: which lesson file each entry looks for,
// what a missing one shows, how entries go onto the buttons, lists that are
// missing or damaged, and the classroom state each build of the screen empties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RoadScreens.h"
#include "app/CommonTools.h"
#include "app/UIHelpers.h"
#include "classroom/GradeScene.h"
#include "classroom/LectureDemoScene.h"
#include "classroom/SignScene.h"
#include "cocos2d.h"
#include "editor/CSLoader.h"
#include "lesson/SubManage.h"
#include "support/Images.h"
#include "ui/CocosGUI.h"

using namespace cocos2d;

namespace {

// Fixture that puts the lecture and grade layouts, a picture and the grade in place, so that a
// test has only to write a lecture list and the lesson files it wants found. The list must be
// written before open(), because the screen reads it while it is being built.
class LectureChoice : public roadtest::RoadTest {
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        roadtest::registerLectureLayout();
        roadtest::registerGradeLayout();
        // The grade picks the entry of the list and is the first digit of a lesson file's name, so
        // lists written under "1" are the ones the screen uses.
        SubManage::getInstance()->grade = 1;
        // 30 by 17 pixels, a tenth of the button's 300 by 170, so a button that took its size from
        // the picture would be noticed.
        cbtest::writePNG(folder, "Lecture/L.png", 30, 17);
    }

    // "DemoConfig.plist" with one grade's entry.
    void writeList(const std::string& grade, const Value& entry)
    {
        // The file holds this one grade and replaces what an earlier case wrote.
        ValueMap list;
        list[grade] = entry;
        folder.writePlist("DemoConfig.plist", list);
    }

    LectureDemoScene* open()
    {
        LectureDemoScene* screen = LectureDemoScene::create();
        EXPECT_NE(screen, nullptr);
        if (screen) stage.run(screen);
        return screen;
    }

    ui::ImageView* lectureButton(LectureDemoScene* screen, int i) const
    {
        return dynamic_cast<ui::ImageView*>(seekWidgetByName(screen->rootNode, "Lecture" + std::to_string(i)));
    }

    std::string titleOf(ui::Widget* button) const
    {
        // A button with no title node gives a text of its own, so it cannot pass for a title that
        // is present but empty.
        auto* title = dynamic_cast<ui::Text*>(seekWidgetByName(button, "LectureTitle"));
        return title ? title->getString() : "<no title>";
    }

    // Buttons 1 to 9 that are shown with a click listener.
    std::vector<int> wiredButtons(LectureDemoScene* screen) const
    {
        std::vector<int> wired;
        for (int i = 1; i <= 9; ++i) {
            ui::ImageView* button = lectureButton(screen, i);
            // All four conditions are needed: a button that is visible but has no listener, or has
            // one while hidden, does not count as wired.
            if (button && button->isVisible() && button->isTouchEnabled() && button->hasClickEventListener())
                wired.push_back(i);
        }
        return wired;
    }
};

} // namespace

TEST_F(LectureChoice, AnEntryOpensTheRollCallWhenTheSearchPathsFindItsLessonFile)
{
    // The stage and lecture columns are expected values for rows that open; rows that do not open
    // leave them at 0 and check the earlier choice instead.
    struct Case {
        const char* what;
        ValueVector entries;
        int tapped;  // button number
        bool opens;
        int stage, lecture;
    };
    // A text where a number belongs, and a negative number. Such an entry still takes a button,
    // but it must lead to the message and not to a roll call.
    ValueMap textAndNegative;
    textAndNegative["StageID"] = Value("two");
    textAndNegative["LectureID"] = Value(-3);
    ValueMap bigNumbers;
    bigNumbers["StageID"] = Value(999);
    bigNumbers["LectureID"] = Value(0);
    // The file name is the grade, the stage and the lecture in two digits: grade 1, stage 2,
    // lecture 5 gives 1205, and lecture 12 gives 1212. The two rows with a repeated lecture put
    // another entry first, so buttons 2 and 3 are both shown to open it.
    const Case cases[] = {
        {"stage 2, lecture 5 looks for 1205.plist", {roadtest::lectureEntry(2, 5)}, 1, true, 2, 5},
        {"lecture 12 takes two digits: 1212.plist", {roadtest::lectureEntry(2, 12)}, 1, true, 2, 12},
        {"two entries naming one lecture: the first",
         {roadtest::lectureEntry(3, 3), roadtest::lectureEntry(2, 5), roadtest::lectureEntry(2, 5)}, 2, true, 2, 5},
        {"two entries naming one lecture: the second",
         {roadtest::lectureEntry(3, 3), roadtest::lectureEntry(2, 5), roadtest::lectureEntry(2, 5)}, 3, true, 2, 5},
        {"no lesson file 1307.plist", {roadtest::lectureEntry(3, 7)}, 1, false, 0, 0},
        {"an entry that is not a dictionary", {Value(12)}, 1, false, 0, 0},
        {"a text stage and a negative lecture", {Value(textAndNegative)}, 1, false, 0, 0},
        {"numbers out of range", {Value(bigNumbers)}, 1, false, 0, 0},
    };
    // Just these two lesson files are written, so 1307 is missing although its entry is well
    // formed.
    folder.write("1205.plist", "lesson");
    folder.write("1212.plist", "lesson");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SubManage* lesson = SubManage::getInstance();
        // No row uses stage 4 or lecture 9, so finding them unchanged after a refused tap proves
        // that the choice is stored only once the lesson file has been found.
        lesson->stage = 4;
        lesson->lecture = 9;
        writeList("1", Value(c.entries));
        LectureDemoScene* screen = open();
        ASSERT_NE(screen, nullptr);
        // Sounds from building the screen are dropped, so the check below concerns the tap alone.
        audio->clearRecords();

        stage.tapNode(lectureButton(screen, c.tapped));
        stage.step();
        EXPECT_TRUE(plays().empty()) << "a lecture button plays no sound";
        if (c.opens) {
            EXPECT_NE(dynamic_cast<SignScene*>(stage.runningScene()), nullptr);
            EXPECT_EQ(lesson->stage, c.stage);
            EXPECT_EQ(lesson->lecture, c.lecture);
            EXPECT_TRUE(boxTexts().empty());
        } else {
            EXPECT_EQ(stage.runningScene(), screen);
            EXPECT_EQ(boxTexts(), std::vector<std::string>{"This lecture is not installed."});
            EXPECT_EQ(lesson->stage, 4);
            EXPECT_EQ(lesson->lecture, 9);
            // The message has to close and leave the same screen running, ready for another
            // choice.
            tapBoxButton("Button1");
            EXPECT_TRUE(boxTexts().empty());
            EXPECT_EQ(stage.runningScene(), screen);
        }
    }
}

TEST_F(LectureChoice, EntriesGoOntoTheButtonsInOrderAndUnusedButtonsKeepTheirLayoutState)
{
    struct Case {
        int entries;
        std::vector<int> wired;
    };
    // The layout has nine buttons. With 12 entries the list still keeps all 12, but the last three
    // have no button to go onto.
    const Case cases[] = {{3, {1, 2, 3}}, {9, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {12, {1, 2, 3, 4, 5, 6, 7, 8, 9}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.entries) + " entries");
        ValueVector entries;
        for (int i = 1; i <= c.entries; ++i) entries.push_back(roadtest::lectureEntry(1, i, "Title " + std::to_string(i)));
        writeList("1", Value(entries));
        LectureDemoScene* screen = open();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->lectures.size(), static_cast<std::size_t>(c.entries));
        EXPECT_EQ(wiredButtons(screen), c.wired);
        for (int i = 1; i <= 9; ++i) {
            SCOPED_TRACE("Lecture" + std::to_string(i));
            ui::ImageView* button = lectureButton(screen, i);
            ASSERT_NE(button, nullptr);
            // For 3 entries, buttons 4 to 9 must stay hidden, without picture and with an empty
            // title; for 12 all nine are used.
            const bool used = i <= c.entries;
            EXPECT_EQ(button->isVisible(), used);
            EXPECT_EQ(button->hasTexture(), used);
            EXPECT_EQ(titleOf(button), used ? "Title " + std::to_string(i) : "");
            // The picture fills the button's own size.
            EXPECT_EQ(button->getContentSize(), Size(300, 170));
        }
    }
}

TEST_F(LectureChoice, AnEntryWithoutAUsablePictureStillOpensItsLecture)
{
    // This entry names no picture at all; the two beside it name a damaged file and a missing one.
    // All three point to lesson 1205.
    ValueMap noPicture;
    noPicture["StageID"] = Value(2);
    noPicture["LectureID"] = Value(5);
    noPicture["Name"] = Value(77);
    cbtest::writeCorruptImage(folder, "Lecture/Broken.png");
    writeList("1", Value(ValueVector{Value(noPicture), roadtest::lectureEntry(2, 5, "Broken", "Lecture/Broken.png"),
                                     roadtest::lectureEntry(2, 5, "Gone", "Lecture/Missing.png")}));
    folder.write("1205.plist", "lesson");
    // Starts recording before the screen opens, because the pictures are loaded during the build.
    cbtest::LogRecorder log;
    LectureDemoScene* screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(wiredButtons(screen), (std::vector<int>{1, 2, 3}));
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(lectureButton(screen, i)->hasTexture()) << i;
    // A number as the name shows its text.
    EXPECT_EQ(titleOf(lectureButton(screen, 1)), "77");
    // One line for each picture that cannot be shown.
    EXPECT_EQ(log.lines().size(), 3u);
    stage.tapNode(lectureButton(screen, 1));
    stage.step();
    EXPECT_NE(dynamic_cast<SignScene*>(stage.runningScene()), nullptr);
}

TEST_F(LectureChoice, WithoutTheGradesListOnlyTheReturnButtonIsWired)
{
    struct Case {
        const char* what;
        bool writeFile;
        const char* key;
        Value entry;
        bool damaged;
    };
    // Four ways to end up without lectures: the list lacks the current grade 1, its entry has the
    // wrong type, the file is absent, or the file cannot be parsed. Each must give an empty screen
    // that can still be left.
    const Case cases[] = {
        {"a grade without an entry", true, "2", Value(ValueVector{roadtest::lectureEntry(1, 1)}), false},
        {"the grade's entry is not an array", true, "1", Value("lectures"), false},
        {"no lecture list", false, "", Value(), false},
        {"a list that is not a property list", false, "", Value(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file of the case before would otherwise still be there for the case that expects
        // none.
        folder.remove("DemoConfig.plist");
        // The shipped list, too, is out of reach here.
        folder.setSearchPaths({roadtest::shippedRes() + "csb/", roadtest::shippedRes(),
                               roadtest::shippedRes() + "sound/", roadtest::shippedRes() + "anim/"});
        if (c.writeFile) writeList(c.key, c.entry);
        if (c.damaged) folder.write("DemoConfig.plist", "\x01\x02 not a list");
        LectureDemoScene* screen = open();
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->lectures.empty());
        EXPECT_TRUE(wiredButtons(screen).empty());
        for (int i = 1; i <= 9; ++i) EXPECT_FALSE(lectureButton(screen, i)->isVisible()) << i;

        // Return does not depend on the list and, unlike a lecture button, plays the click sound.
        stage.tapNode(seekWidgetByName(screen->rootNode, "ReturnBtn"));
        EXPECT_EQ(playsOf("ClickNormal.mp3"), 1);
        ASSERT_TRUE(stage.runUntil([&] { return dynamic_cast<GradeScene*>(stage.runningScene()) != nullptr; }, 30));
        audio->clearRecords();
        // Clears away the grade screen, so the next case starts with an empty director.
        Director::getInstance()->reset();
    }
}

TEST_F(LectureChoice, EveryBuildEmptiesTheRosterAndTheScoresAndKeepsTheGroupCount)
{
    writeList("1", Value(ValueVector{roadtest::lectureEntry(1, 1)}));
    CommonTools* tools = CommonTools::getInstance();
    // The second round fills everything again, which shows that the emptying happens with each
    // build and not just the first time.
    for (int build = 0; build < 2; ++build) {
        SCOPED_TRACE(build);
        tools->students.assign(5, StudentRecord{});
        tools->groupScores = {4, 3, 2, 1};
        tools->groupCount = 3;
        ASSERT_NE(open(), nullptr);
        EXPECT_TRUE(tools->students.empty());
        EXPECT_EQ(tools->groupScores, (std::array<int, 4>{0, 0, 0, 0}));
        // The group count is the one value that outlives a change of lecture, while pupils and
        // scores start afresh.
        EXPECT_EQ(tools->groupCount, 3);
    }
}

// The shipped screen, lecture list and lectures: grade 1's nine lectures, of which
// the shipped lesson file opens and the others say they are not installed.
TEST_F(LectureChoice, TheShippedListGivesGradeOneNinePictureButtonsAndOnlyShippedLessonsOpen)
{
    // Layouts registered by the set-up would otherwise be used in place of the shipped ones.
    CSLoader::clearRegisteredLayouts();
    useShippedContent(true);
    // The set-up's own picture goes too, so a button can show a texture only from the shipped
    // pictures.
    folder.remove("Lecture/L.png");
    const std::vector<std::string> titles = {"Showcase", "Pairs",      "Sorting", "Moles", "Balloons",
                                             "Picture",  "Board walk", "Wheel",   "Gun"};
    LectureDemoScene* screen = open();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->rootNode, nullptr);
    EXPECT_EQ(wiredButtons(screen), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (int i = 1; i <= 9; ++i) {
        SCOPED_TRACE("Lecture" + std::to_string(i));
        ui::ImageView* button = lectureButton(screen, i);
        EXPECT_TRUE(button->hasTexture());
        // The picture's name follows the lesson numbering: lecture 3 of grade 1, stage 1 is
        // "Lecture/L1103.png".
        EXPECT_EQ(button->getTextureFile(), "Lecture/L110" + std::to_string(i) + ".png");
        EXPECT_EQ(titleOf(button), titles[static_cast<std::size_t>(i - 1)]);
    }

    // Lecture 6 is not shipped yet.
    stage.tapNode(lectureButton(screen, 6));
    stage.step();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"This lecture is not installed."});
    // The second button closes the message just as the first one does in the test above.
    tapBoxButton("Button2");
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(stage.runningScene(), screen);

    // Tapped on the same screen after the refusal, so a lecture that is not installed does not
    // block the others.
    stage.tapNode(lectureButton(screen, 1));
    stage.step();
    EXPECT_NE(dynamic_cast<SignScene*>(stage.runningScene()), nullptr);
    EXPECT_EQ(SubManage::getInstance()->stage, 1);
    EXPECT_EQ(SubManage::getInstance()->lecture, 1);
}
