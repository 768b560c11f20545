// The lecture management screen over a layout built in code, the catalogue with
// the fake downloader, and lectures made present in NetRes through LocalStorage:
// what each row shows by state, stored hash and presence; what a row touch, a
// stage button and download-all do; what a delete removes and what it leaves; and
// that reports reach the screen only while it is shown.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/PlatformFunc.h"
#include "courses/ResourceScreensHost.h"
#include "network/NetworkTesting.h"

using namespace cocos2d;
using coursetest::courseItem;
namespace fs = std::filesystem;

namespace {

// Adds to the shared host the lookups and file lists that the management tests have in common. A
// test first offers lectures as the server would, installs some into NetRes and the database, and
// then opens the screen for a grade. From there it acts through touches or through reported
// downloads and compares the rows with the manager, the queues, the database and the disk. Setup
// comes before the opening because the rows are first drawn there; a test that changes data later
// has to ask for a redraw. Lecture ids read as grade, stage and a two-digit lecture, so "1205" is
// grade 1, stage 2, lecture 5.
class Manage : public coursetest::ResourceScreensHost {
protected:
    Node* stageButton(int s) const { return manageNode("StageBtn" + std::to_string(s)); }
    bool highlighted(int s) const
    {
        // The cast gives null both for a missing button and for a node that is no widget, and
        // either then counts as not highlighted.
        auto* button = dynamic_cast<ui::Widget*>(stageButton(s));
        return button && button->isHighlighted();
    }
    // Every row's text, bar, overlay and delete button, for telling that nothing
    // changed.
    std::string rowsShown() const
    {
        // Builds one string from all twelve rows, so two calls can be compared with a single
        // equality check. A row under the overlay ends in "o-;", a downloaded one in "-d;".
        std::string shown;
        for (int r = 1; r <= 12; ++r) {
            shown += textOf(row(r), "Text") + "/" + std::to_string(barOf(row(r))) + "/" +
                     (overlayShown(r) ? "o" : "-") + (deleteShown(r) ? "d" : "-") + ";";
        }
        return shown;
    }
    // The files a lecture package leaves in NetRes (see packageOf).
    static std::vector<std::string> lectureFiles(const std::string& id)
    {
        // The lecture's own folder is not an entry here, only two files inside it, so tests that
        // expect the folder to go check netResHas(id) as well.
        return {id + ".plist", id + "/img/a.png", id + "/snd/b.mp3", "movie/" + id + "R.mp4", "movie/" + id + "R.png",
                "mp3/" + id + "_01.mp3"};
    }
    // "Configs.plist" with the entry changed (a null value removes it), written
    // before the shipped one in the search order; changes add up.
    void configWith(const std::string& key, const Value& value)
    {
        const std::string own = folder.path("Configs.plist");
        // Starts from the copy an earlier call wrote, if there is one. Starting from the shipped
        // file each time would lose the first change when a test makes two.
        ValueMap config = FileUtils::getInstance()->getValueMapFromFile(
            fs::exists(own) ? own : coursetest::shippedRes() + "Plist/Configs.plist");
        // An empty map means nothing was read; writing it back would strip every other entry from
        // the configuration. The assertion leaves only this helper, not the calling test.
        ASSERT_FALSE(config.empty());
        if (value.isNull()) {
            config.erase(key);
        } else {
            config[key] = value;
        }
        folder.writePlist("Configs.plist", config);
    }
    // Opens the confirmation of the row's delete button.
    void tapDelete(int r)
    {
        // A missing button ends this helper before anything is touched; the test itself runs on,
        // and its next check of the box text or files then fails too.
        ASSERT_TRUE(deleteShown(r)) << "row " << r;
        stage.tapNode(deleteButton(r));
        stage.step();
    }
};

// ---- rows ----------------------------------------------------------------------------

TEST_F(Manage, EachRowShowsItsLectureByStateStoredHashAndPresence)
{
    struct Case {
        const char* what;
        // Set on the manager before the screen opens; compare it with "after", which is read once
        // the rows are drawn.
        DownloadState state;
        bool offered;        // the server lists it with the hash "new"
        // Three meanings: nullptr installs nothing, "" installs and then clears the hash, and any
        // other text is installed as the row's hash.
        const char* stored;  // the database row's hash; nullptr: no row
        // Read only when "stored" is not nullptr, because without an install there is no lesson
        // file to remove.
        bool lessonFile;     // its lesson file in NetRes
        int percent;         // its progress
        // shown
        const char* text;    // key of "Strings.plist", or a literal when it starts with "="
        // Expected bar value: the progress while waiting or downloading, and 100 in all the other
        // cases, even for a lecture that has not been fetched.
        float bar;
        bool overlay;
        bool deleteButton;
        // Differs from "state" in one case only: an equal hash with the lesson file present turns
        // None into Downloaded when the screen opens.
        DownloadState after;
    };
    using S = DownloadState;
    // The cases fall in two groups. With a state other than None, that state alone picks the text,
    // whatever is stored. With None, the offer is looked at first, then the stored hash, then the
    // lesson file: an equal hash without the file goes back to "Str_Download", while a different
    // hash says "Str_Update" either way and the file only decides about the delete button.
    const Case cases[] = {
        {"waiting", S::Waiting, true, nullptr, false, 40, "Str_Waiting", 40.f, false, false, S::Waiting},
        {"downloading", S::Downloading, true, nullptr, false, 55, "=55%", 55.f, false, false, S::Downloading},
        {"downloaded, present", S::Downloaded, true, "new", true, 0, "Str_Downloaded", 100.f, false, true, S::Downloaded},
        {"downloaded, not present", S::Downloaded, true, nullptr, false, 0, "Str_Downloaded", 100.f, false, false,
         S::Downloaded},
        {"not offered", S::None, false, nullptr, false, 0, "=", 100.f, true, false, S::None},
        {"not offered, present", S::None, false, "new", true, 0, "=", 100.f, true, false, S::None},
        {"no row", S::None, true, nullptr, false, 0, "Str_Download", 100.f, false, false, S::None},
        {"row without a hash", S::None, true, "", true, 0, "Str_Download", 100.f, false, false, S::None},
        {"equal, present", S::None, true, "new", true, 0, "Str_Downloaded", 100.f, false, true, S::Downloaded},
        {"equal, not present", S::None, true, "new", false, 0, "Str_Download", 100.f, false, false, S::None},
        {"different, present", S::None, true, "old", true, 0, "Str_Update", 100.f, false, true, S::None},
        {"different, not present", S::None, true, "old", false, 0, "Str_Update", 100.f, false, false, S::None},
    };
    // One row of stage 1 per case.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The index counts from 0 and lectures from 1, padded to two digits: i = 0 gives "1101"
        // and i = 11 gives "1112".
        const std::string id = StringUtils::format("11%.2d", static_cast<int>(i + 1));
        if (c.stored) {
            // A row with an empty hash is made by clearing one afterwards.
            install(id, *c.stored ? c.stored : "cleared");
            if (!*c.stored) {
                // The database keys a lecture by stage and lecture in one number. The case without
                // a hash is i = 7, so "1108" is looked up as grade 1, number 108.
                const CourseRecord stored = storage->getCourseData(1, 100 + static_cast<int>(i + 1));
                // An id below 1 would mean the row was not found, and the clearing that follows
                // would then miss it.
                ASSERT_GE(stored.courseId, 1) << id;
                storage->updateCourseData(stored.courseId, "");
            }
            // Only the lesson file goes; the folder, movie and sounds stay. Presence therefore has
            // to be judged by the lesson file, not by leftovers of the package.
            if (!c.lessonFile) fs::remove(netRes + id + ".plist");
        }
        if (c.offered) offer(id, "https://127.0.0.1:8443/pkg/" + id + ".zip", "new");
        // Set after the install and the offer, so that the case's own state is the one the screen
        // finds.
        manager->setCourseState(id, c.state);
        manager->setProgress(id, c.percent, 100);
    }
    ASSERT_NE(openManage(1), nullptr);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const int r = static_cast<int>(i + 1);
        const std::string id = StringUtils::format("11%.2d", r);
        SCOPED_TRACE(c.what);
        // "=55%" stands for the literal "55%" and a lone "=" for an empty text; anything else is
        // looked up in the string table.
        const std::string expected = c.text[0] == '=' ? std::string(c.text + 1) : str(c.text);
        EXPECT_EQ(textOf(row(r), "Text"), expected);
        EXPECT_FLOAT_EQ(barOf(row(r)), c.bar);
        EXPECT_EQ(overlayShown(r), c.overlay);
        EXPECT_EQ(deleteShown(r), c.deleteButton);
        EXPECT_EQ(manager->getCourseState(id), c.after);
        if (c.overlay) {
            // The overlay carries a text of its own, separate from the row's, and must accept
            // touches, or a touch would fall through to the row below and reach its download.
            Node* overlay = seekWidgetByName(row(r), "Image");
            EXPECT_EQ(textOf(overlay, "Text1"), str("Str_Download"));
            EXPECT_TRUE(dynamic_cast<ui::Widget*>(overlay)->isTouchEnabled());
        }
    }
    // The overlay takes the touch: "LectureStr4", nothing queued.
    stage.tapNode(row(5));
    // Row 5 is the "not offered" case, so its overlay is up when it is touched.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{str("LectureStr4")});
    EXPECT_EQ(downloads.taskCount(), 0u);
}

TEST_F(Manage, UnderTheOverlayARowKeepsTheTextItShowed)
{
    offer("1101");
    ASSERT_NE(openManage(1), nullptr);
    EXPECT_EQ(textOf(row(1), "Text"), str("Str_Download"));
    // The list item goes (a record without a url): the row's own text stays.
    manager->setCourseRecord("1101", CourseRecord());
    // The record was changed directly on the manager, so the redraw is asked for by hand.
    manage()->refreshLectures();
    EXPECT_TRUE(overlayShown(1));
    EXPECT_EQ(textOf(row(1), "Text"), str("Str_Download"));
}

TEST_F(Manage, AnItemOfAnotherSchemeLiesUnderTheOverlayAndItsTouchSaysItHasNoDownload)
{
    // Through the course client, as the server's list arrives.
    manager->requestCourses();
    // The list is fetched grade by grade. Each pass answers the newest request, and the step after
    // it lets the client go on to the next grade.
    for (int grade = 1; grade <= 5; ++grade) {
        Json::Value items(Json::arrayValue);
        // The other four grades get an empty array, which is still a valid answer and keeps the
        // sequence going.
        if (grade == 1) {
            // The same kind of entry as the next one except for its scheme, so the different look
            // of rows 1 and 2 can only come from that.
            items.append(courseItem(1, 101, "file:///etc/passwd"));
            items.append(courseItem(1, 102, "https://127.0.0.1:8443/pkg/1102.zip"));
        }
        Json::Value reply(Json::objectValue);
        reply["code"] = 0;
        reply["msg"] = "ok";
        reply["data"] = items;
        ASSERT_TRUE(http.respond(http.count() - 1, 200, Json::FastWriter().write(reply)));
        stage.step();
    }
    // Shows that all five answers were taken before the rows are judged.
    ASSERT_EQ(manager->requestIndex, 5);
    ASSERT_NE(openManage(1), nullptr);
    EXPECT_TRUE(overlayShown(1));
    EXPECT_EQ(textOf(seekWidgetByName(row(1), "Image"), "Text1"), str("Str_Download"));
    EXPECT_FALSE(overlayShown(2));
    const std::string before = rowsShown();
    stage.tapNode(row(1));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{str("LectureStr4")});
    EXPECT_EQ(downloads.taskCount(), 0u);
    EXPECT_EQ(rowsShown(), before);
}

// ---- stage buttons ---------------------------------------------------------------------

TEST_F(Manage, StageOneIsChosenAtOpenAndAStageButtonShowsItsOwnTwelveLectures)
{
    for (int r = 1; r <= 12; ++r) offer(StringUtils::format("13%.2d", r));
    // A stage left over from an earlier visit; opening has to put it back to 1 instead of showing
    // stage 3.
    SubManage::getInstance()->stage = 3;
    ASSERT_NE(openManage(1), nullptr);
    EXPECT_EQ(SubManage::getInstance()->stage, 1);
    EXPECT_TRUE(highlighted(1));
    for (int s = 2; s <= 4; ++s) EXPECT_FALSE(highlighted(s)) << s;
    // Only stage 3 was offered, so a row without an overlay here would mean the wrong stage's
    // lectures are being shown.
    for (int r = 1; r <= 12; ++r) EXPECT_TRUE(overlayShown(r)) << "stage 1 is not offered, row " << r;

    stage.tapNode(stageButton(3));
    EXPECT_EQ(SubManage::getInstance()->stage, 3);
    // Checks all four buttons, because choosing one must also take the highlight off the one
    // chosen before.
    for (int s = 1; s <= 4; ++s) EXPECT_EQ(highlighted(s), s == 3) << s;
    for (int r = 1; r <= 12; ++r) {
        EXPECT_FALSE(overlayShown(r)) << r;
        EXPECT_EQ(textOf(row(r), "Text"), str("Str_Download")) << r;
    }
    // A touch on row 7 of stage 3 starts 1307.
    stage.tapNode(row(7));
    // Grade 1, stage 3 and row 7 make up "1307". The current download is kept per grade, under the
    // grade's number as a string.
    EXPECT_EQ(manager->getCurrentDownload("1"), "1307");
    EXPECT_EQ(textOf(row(7), "Text"), "0%");
    // Stage 3's button pressed again: still the only highlighted one.
    stage.tapNode(stageButton(3));
    for (int s = 1; s <= 4; ++s) EXPECT_EQ(highlighted(s), s == 3) << s;
}

// ---- row touches -------------------------------------------------------------------------

TEST_F(Manage, ATouchOnADownloadingRowPausesItAndNothingElseOfTheGradeStarts)
{
    for (const char* id : {"1101", "1102", "1103"}) offer(id);
    ASSERT_NE(openManage(1), nullptr);
    // Queues all three; the first one starts and the other two wait behind it.
    stage.tapNode(manageNode("DownAllBtn"));
    report("1101", 30, 100);
    ASSERT_EQ(textOf(row(1), "Text"), "30%");
    stage.tapNode(row(1));
    EXPECT_EQ(textOf(row(1), "Text"), str("Str_Waiting"));
    // The progress reached so far survives the pause: the text changes to waiting but the bar
    // stays at 30.
    EXPECT_FLOAT_EQ(barOf(row(1)), 30.f);
    EXPECT_EQ(manager->getCourseState("1101"), DownloadState::Waiting);
    // A pause does not pass the turn on. The grade has no current download, although 1102 and 1103
    // are still waiting.
    EXPECT_EQ(manager->getCurrentDownload("1"), "");
    // Counts transfers ever begun for the lecture, so 0 also rules out one that was started and
    // stopped again.
    EXPECT_EQ(tasksOf("1102"), 0u);
    EXPECT_EQ(tasksOf("1103"), 0u);
    EXPECT_EQ(manager->getCourseState("1102"), DownloadState::Waiting);
    // The paused transfer reports nothing more.
    EXPECT_FALSE(downloads.progress(static_cast<std::size_t>(taskOf("1101")), 40, 100));
    stage.step();
    EXPECT_EQ(textOf(row(1), "Text"), str("Str_Waiting"));
}

TEST_F(Manage, ATouchOnAWaitingRowPausesTheRunningOneAndStartsItself)
{
    for (const char* id : {"1101", "1102", "1103"}) offer(id);
    ASSERT_NE(openManage(1), nullptr);
    stage.tapNode(manageNode("DownAllBtn"));
    report("1101", 20, 100);
    stage.tapNode(row(3));
    // The touched lecture goes ahead of 1102, which was queued before it.
    EXPECT_EQ(manager->getCurrentDownload("1"), "1103");
    EXPECT_EQ(manager->getCourseState("1103"), DownloadState::Downloading);
    EXPECT_EQ(tasksOf("1103"), 1u);
    // The interrupted lecture returns to Waiting rather than None, so it keeps its place among the
    // lectures still to be fetched.
    EXPECT_EQ(manager->getCourseState("1101"), DownloadState::Waiting);
    EXPECT_EQ(textOf(row(1), "Text"), str("Str_Waiting"));
    EXPECT_EQ(textOf(row(3), "Text"), "0%");
    EXPECT_EQ(textOf(row(2), "Text"), str("Str_Waiting"));
}

TEST_F(Manage, ALectureNeedingANewerProgramGetsTheUpdatePrompt)
{
    // The needed version lies above the running program's, so the row looks like any other missing
    // lecture until it is touched.
    offerVersion("1101", "9.0");
    ASSERT_NE(openManage(1), nullptr);
    EXPECT_EQ(textOf(row(1), "Text"), str("Str_Download"));
    // Both recorders have to exist before Button2 is pressed: they note the launch and the exit
    // code while the test process goes on.
    cbtest::LaunchRecorder launches;
    cbtest::ExitRecorder exits;
    const std::string before = rowsShown();

    stage.tapNode(row(1));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{str("Str_SysUpdate")});
    EXPECT_EQ(rowsShown(), before);
    tapBox("Button1");
    EXPECT_TRUE(boxTexts().empty());
    // Declining leaves no trace: the lecture is not queued, no transfer starts and nothing is
    // launched.
    EXPECT_TRUE(queueOf("1").empty());
    EXPECT_EQ(downloads.taskCount(), 0u);
    EXPECT_TRUE(launches.paths().empty());

    stage.tapNode(row(1));
    tapBox("Button2");
    // Accepting launches one program and then asks for an exit with code 0; the lecture itself is
    // still not downloaded.
    ASSERT_EQ(launches.paths().size(), 1u);
    EXPECT_EQ(exits.codes(), std::vector<int>{0});
    EXPECT_EQ(downloads.taskCount(), 0u);
}

TEST_F(Manage, ANotOfferedRowShowsItsMessageAndNothingIsRedrawn)
{
    offer("1102");
    ASSERT_NE(openManage(1), nullptr);
    // A marker in the row's text: a redraw would leave it alone too, so the
    // offered row's text is changed as well.
    dynamic_cast<ui::Text*>(seekWidgetByName(row(2), "Text"))->setString("marker");
    // Calls the handler directly with the row and its number, so the message is shown to come from
    // the handler's own check and not only from the overlay.
    manage()->onDownloadBtn(row(1), 1);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{str("LectureStr4")});
    // A redraw would have written "Str_Download" over the marker.
    EXPECT_EQ(textOf(row(2), "Text"), "marker");
    EXPECT_EQ(downloads.taskCount(), 0u);
}

TEST_F(Manage, ARowTouchedTwiceInARowRunsItsListenerSafely)
{
    offer("1101");
    ASSERT_NE(openManage(1), nullptr);
    // The same node serves all three touches, as a redraw updates the rows in place.
    Node* target = row(1);
    stage.tapNode(target);  // starts it; the redraw replaces the running listener
    EXPECT_EQ(manager->getCourseState("1101"), DownloadState::Downloading);
    stage.tapNode(target);  // pauses it
    EXPECT_EQ(manager->getCourseState("1101"), DownloadState::Waiting);
    stage.tapNode(target);  // waiting: starts again
    EXPECT_EQ(manager->getCourseState("1101"), DownloadState::Downloading);
    // A pause ends its transfer for good, so starting again makes a second task: two starts, two
    // tasks.
    EXPECT_EQ(tasksOf("1101"), 2u);
}

// ---- download-all -------------------------------------------------------------------------

TEST_F(Manage, DownloadAllQueuesTheStagesMissingLecturesInRowOrder)
{
    for (int r = 1; r <= 12; ++r) offer(StringUtils::format("11%.2d", r), "https://127.0.0.1:8443/pkg/x.zip", "new");
    install("1101", "new");
    install("1102", "old");  // present with an update: left alone
    // Replaces the plain offer of 1104 with one that needs a newer program. Download-all skips it
    // silently, where a touch on the row would show the prompt.
    offerVersion("1104", "9.0");
    manager->countDownloaded(1);
    ASSERT_NE(openManage(1), nullptr);
    stage.tapNode(manageNode("DownAllBtn"));
    EXPECT_TRUE(boxTexts().empty()) << "no message";
    // Twelve lectures less 1101 (up to date), 1102 (has an update) and 1104 (needs a newer
    // program) leave nine.
    const std::vector<std::string> expected = {"1103", "1105", "1106", "1107", "1108",
                                               "1109", "1110", "1111", "1112"};
    EXPECT_EQ(queueOf("1"), expected);
    EXPECT_EQ(manager->getCurrentDownload("1"), "1103");
    EXPECT_EQ(textOf(row(3), "Text"), "0%");
    for (int r = 5; r <= 12; ++r) EXPECT_EQ(textOf(row(r), "Text"), str("Str_Waiting")) << r;
    EXPECT_EQ(textOf(row(2), "Text"), str("Str_Update"));
    EXPECT_EQ(textOf(row(4), "Text"), str("Str_Download"));
    // Nine are queued but only one transfer exists, since a grade runs one download at a time.
    EXPECT_EQ(downloads.taskCount(), 1u);
    // A second press queues nothing more.
    stage.tapNode(manageNode("DownAllBtn"));
    // Lectures already queued must not be added again, or each press would lengthen the queue.
    EXPECT_EQ(queueOf("1"), expected);
    EXPECT_EQ(downloads.taskCount(), 1u);
}

// ---- reports ---------------------------------------------------------------------------------

TEST_F(Manage, ReportsOfAnotherStageOrGradeLeaveTheRowsAndAnArrivalShowsTheDeleteButtonBeforeTheUnpack)
{
    for (const char* id : {"1101", "1201", "2101"}) offer(id);
    ASSERT_NE(openManage(1), nullptr);
    // Grade 2 has its own queue, so this runs while the screen shows grade 1.
    manager->startDownload("2101");
    const std::string before = rowsShown();
    report("2101", 60, 100);
    // A lecture of stage 2 cannot run beside stage 1's: its report is made by hand.
    manager->setProgress("1201", 50, 100);
    // Calls the screen's own callback with an id of stage 2. The progress of 50 is set first, so
    // that a screen mistaking 1201 for row 1's lecture would show it.
    const auto callback = manager->progressCallback;
    ASSERT_TRUE(callback);
    callback("1201");
    EXPECT_EQ(rowsShown(), before);

    stage.tapNode(row(1));
    report("1101", 70, 100);
    EXPECT_EQ(textOf(row(1), "Text"), "70%");
    EXPECT_FLOAT_EQ(barOf(row(1)), 70.f);
    // Hands over the finished package. The zip then waits for a timed poll to unpack it, so the
    // row says downloaded before the lesson file exists.
    arrive("1101");
    EXPECT_FALSE(netResHas("1101.plist")) << "not unpacked yet";
    EXPECT_EQ(textOf(row(1), "Text"), str("Str_Downloaded"));
    EXPECT_TRUE(deleteShown(1));
    // Long enough for the poll to come round and unpack.
    stage.advance(0.3f);
    EXPECT_TRUE(netResHas("1101.plist"));
    EXPECT_TRUE(deleteShown(1));
}

TEST_F(Manage, AFailedUnpackTurnsTheRowBackToDownloadWithoutADeleteButton)
{
    offer("1101");
    ASSERT_NE(openManage(1), nullptr);
    stage.tapNode(row(1));
    // The transfer itself succeeds; only the content is bad, so the failure does not come out
    // before the unpack.
    ASSERT_TRUE(downloads.succeed(static_cast<std::size_t>(taskOf("1101")), "not a zip"));
    stage.step();
    EXPECT_TRUE(deleteShown(1));
    stage.advance(0.3f);
    // Back to None, not Downloaded, which is what lets the touch below fetch the lecture again.
    EXPECT_EQ(manager->getCourseState("1101"), DownloadState::None);
    EXPECT_EQ(textOf(row(1), "Text"), str("Str_Download"));
    EXPECT_FALSE(deleteShown(1));
    EXPECT_TRUE(netResHas("1101.zip")) << "kept";
    EXPECT_TRUE(boxTexts().empty());
    // Fetched again by a touch.
    stage.tapNode(row(1));
    EXPECT_EQ(tasksOf("1101"), 2u);
}

// ---- delete -----------------------------------------------------------------------------------

TEST_F(Manage, ADeleteRemovesTheLecturesFilesFolderAndRowAfterTheConfirmation)
{
    offer("1205");
    offer("1101");
    install("1205");
    install("1101");
    // The count covers the whole grade, here one lecture of stage 1 and one of stage 2.
    ASSERT_EQ(manager->getDownloadedCount(1), 2);
    ASSERT_NE(openManage(1), nullptr);
    stage.tapNode(stageButton(2));
    EXPECT_EQ(textOf(row(5), "Text"), str("Str_Downloaded"));

    // Button1 removes nothing.
    tapDelete(5);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Delete Grade 1, Stage 2, lecture 5?"});
    tapBox("Button1");
    for (const std::string& file : lectureFiles("1205")) EXPECT_TRUE(netResHas(file)) << file;
    EXPECT_EQ(dbRows().size(), 2u);

    tapDelete(5);
    tapBox("Button2");
    for (const std::string& file : lectureFiles("1205")) EXPECT_FALSE(netResHas(file)) << file;
    // Checked apart from the files, because an emptied folder left behind would pass the loop
    // above.
    EXPECT_FALSE(netResHas("1205"));
    for (const std::string& file : lectureFiles("1101")) EXPECT_TRUE(netResHas(file)) << file;
    const auto rows = dbRows();
    ASSERT_EQ(rows.size(), 1u);
    // Column 3 holds stage and lecture as one number, so "101" is lecture 1101, the one that was
    // not deleted.
    EXPECT_EQ(rows[0][3], "101");
    EXPECT_EQ(textOf(row(5), "Text"), str("Str_Download"));
    EXPECT_FALSE(deleteShown(5));
    EXPECT_EQ(manager->getCourseState("1205"), DownloadState::None);
    EXPECT_EQ(manager->getProgress("1205"), 0);
    EXPECT_EQ(manager->getDownloadedCount(1), 1);
    EXPECT_TRUE(boxTexts().empty());

    // The count does not go below 0.
    install("1205");
    // Makes the count disagree with the disk: one lecture is installed but the count says 0, so a
    // plain subtraction would give -1.
    manager->courses["1"].downloadedCount = 0;
    manage()->refreshLectures();
    tapDelete(5);
    tapBox("Button2");
    EXPECT_EQ(manager->getDownloadedCount(1), 0);
}

TEST_F(Manage, TheConfirmationNamesGradeAndStageFromTheConfiguration)
{
    struct Case {
        const char* what;
        const char* key;  // the entry removed, or nullptr
        const char* text;
    };
    // A missing name becomes an empty text while the commas around it stay, so the question is
    // still asked and still names the lecture.
    const Case cases[] = {
        {"both names", nullptr, "Delete Grade 1, Stage 2, lecture 5?"},
        {"no GradeName", "GradeName", "Delete , Stage 2, lecture 5?"},
        {"no StageName", "StageName", "Delete Grade 1, , lecture 5?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.key) configWith(c.key, Value());
        offer("1205");
        install("1205");
        ASSERT_NE(openManage(1), nullptr);
        stage.tapNode(stageButton(2));
        tapDelete(5);
        EXPECT_EQ(boxTexts(), std::vector<std::string>{c.text});
        tapBox("Button1");
        // Changes to the configuration add up, so without this the third case would lack GradeName
        // as well as StageName.
        folder.remove("Configs.plist");
        startOver();
    }
}

TEST_F(Manage, ADeletePassesOverMissingAndUndeletableFilesAndRemovesTheRest)
{
    struct Case {
        const char* what;
        std::vector<std::string> missing;      // removed by hand before the delete
        std::vector<std::string> undeletable;  // refused by the file system
    };
    const Case cases[] = {
        {"a movie and the folder removed by hand", {"movie/1205R.mp4", "1205"}, {}},
        {"a picture in its folder that cannot be deleted", {}, {"1205/img/a.png"}},
        {"the voice-over removed, a sound in the folder locked", {"mp3/1205_01.mp3"}, {"1205/snd/b.mp3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        offer("1205");
        install("1205");
        // remove_all takes both single files and the filled folder "1205".
        for (const std::string& gone : c.missing) fs::remove_all(netRes + gone);
        std::vector<std::string> refused;
        for (const std::string& path : c.undeletable) refused.push_back(netRes + path);
        cbtest::UndeletablePaths locks(refused);
        ASSERT_NE(openManage(1), nullptr);
        stage.tapNode(stageButton(2));
        tapDelete(5);
        tapBox("Button2");
        for (const std::string& file : lectureFiles("1205")) {
            // Only the locked file may remain; its neighbours, even in the same folder, have to
            // go. A delete that stopped at the first refusal would fail here.
            const bool kept = std::find(c.undeletable.begin(), c.undeletable.end(), file) != c.undeletable.end();
            EXPECT_EQ(netResHas(file), kept) << file;
        }
        // The database row goes even when a file could not be deleted, so the lecture counts as
        // not downloaded afterwards.
        EXPECT_TRUE(dbRows().empty());
        EXPECT_EQ(manager->getCourseState("1205"), DownloadState::None);
        EXPECT_TRUE(boxTexts().empty());
        startOver();
    }
}

TEST_F(Manage, ADeleteRemovesAFolderNestedPastTheOldPathLimitWhole)
{
    offer("1205");
    install("1205");
    std::string deep = netRes + "1205/img";
    while (deep.size() < 320) deep += "/a-folder-nested-deep";
    fs::create_directories(deep);
    std::ofstream(deep + "/leaf.png") << "leaf";
    // Makes sure the nested path really passes 260 characters, the classic Windows limit; a
    // shorter one would prove nothing.
    ASSERT_GT((deep + "/leaf.png").size(), 260u);
    ASSERT_NE(openManage(1), nullptr);
    stage.tapNode(stageButton(2));
    tapDelete(5);
    tapBox("Button2");
    EXPECT_FALSE(netResHas("1205"));
}

TEST_F(Manage, ADeleteBeforeTheUnpackTakesThePackageOutOfTheQueue)
{
    offer("1101");
    offer("1102");
    ASSERT_NE(openManage(1), nullptr);
    stage.tapNode(row(1));
    stage.tapNode(row(2));  // waits behind 1101
    arrive("1101");
    // The arrival has put the zip in the queue and passed the grade's turn to 1102, but no poll
    // has run yet.
    ASSERT_EQ(storage->zipQueue.size(), 1u) << "waiting for the poll";
    ASSERT_TRUE(deleteShown(1));
    ASSERT_EQ(manager->getCurrentDownload("1"), "1102");
    const std::string zip1101 = storage->zipQueue.front();
    // Twice in the queue, as after an arrival counted twice.
    storage->zipQueue.push_back(zip1101);
    tapDelete(1);
    // Button2 while another arrival is reported in the same frame.
    ASSERT_TRUE(downloads.succeed(static_cast<std::size_t>(taskOf("1102")), packageOf("1102")));
    tapBox("Button2");
    // Both copies must be gone. A single one left would be picked up by a later poll and could
    // bring the deleted lecture back.
    EXPECT_EQ(std::count(storage->zipQueue.begin(), storage->zipQueue.end(), zip1101), 0);
    EXPECT_FALSE(netResHas("1101.zip"));
    stage.advance(1.5f);  // several polls
    for (const std::string& file : lectureFiles("1101")) EXPECT_FALSE(netResHas(file)) << file;
    EXPECT_FALSE(netResHas("1101"));
    EXPECT_TRUE(storage->zipQueue.empty());
    const auto rows = dbRows();
    // Only 1102's row exists: it was unpacked as usual, while the deleted lecture got no row from
    // the later polls.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][3], "102");
    EXPECT_EQ(textOf(row(1), "Text"), str("Str_Download"));
    EXPECT_FALSE(deleteShown(1));
    EXPECT_EQ(textOf(row(2), "Text"), str("Str_Downloaded"));
    EXPECT_TRUE(deleteShown(2));
    EXPECT_TRUE(netResHas("1102.plist"));
}

TEST_F(Manage, ADeleteWhileTheLecturesUpdateDownloadsEndsThatTransfer)
{
    offer("1101", "https://127.0.0.1:8443/pkg/1101.zip", "new");
    install("1101", "old");
    ASSERT_NE(openManage(1), nullptr);
    EXPECT_EQ(textOf(row(1), "Text"), str("Str_Update"));
    tapDelete(1);
    // The grade's queue reaches the update while the box is open.
    manager->startDownload("1101");
    ASSERT_EQ(manager->getCurrentDownload("1"), "1101");
    // Remembered now, so that the test can try to finish this very transfer after the delete.
    const int task = taskOf("1101");
    tapBox("Button2");
    EXPECT_EQ(manager->getCurrentDownload("1"), "");
    EXPECT_EQ(manager->getCourseState("1101"), DownloadState::None);
    // False means the task no longer takes a result; otherwise the update would arrive and install
    // the lecture again.
    EXPECT_FALSE(downloads.succeed(static_cast<std::size_t>(task), packageOf("1101"))) << "the transfer has ended";
    stage.advance(0.5f);
    for (const std::string& file : lectureFiles("1101")) EXPECT_FALSE(netResHas(file)) << file;
    EXPECT_TRUE(dbRows().empty());
    EXPECT_EQ(textOf(row(1), "Text"), str("Str_Download"));
}

TEST_F(Manage, WithoutANetworkFolderADeleteRemovesNothing)
{
    offer("1101");
    install("1101");
    ASSERT_NE(openManage(1), nullptr);
    ASSERT_TRUE(deleteShown(1));
    // The working folder holds names a relative delete would reach.
    const fs::path work = folder.makeDir("work");
    std::ofstream(work / "1101.plist") << "x";
    fs::create_directories(work / "1101/img");
    const fs::path saved = fs::current_path();
    // With an empty NetRes path, a name such as "1101.plist" would be resolved against the working
    // folder, which now holds exactly such names.
    fs::current_path(work);
    // Without this file the NetRes path comes back empty, as the next line confirms.
    folder.remove("Classbridge.exe");
    ASSERT_EQ(PlatformFunc::getNetResPath(), "");
    // Called directly, without the confirmation, so the delete itself has to notice the missing
    // folder.
    manage()->deleteLecture(1);
    // The working folder is put back before the checks, so that they and the following tests do
    // not run from the temporary one.
    fs::current_path(saved);
    folder.write("Classbridge.exe", "");
    EXPECT_TRUE(fs::exists(work / "1101.plist"));
    EXPECT_TRUE(fs::exists(work / "1101/img"));
    for (const std::string& file : lectureFiles("1101")) EXPECT_TRUE(netResHas(file)) << file;
    // The database row stays too: a lecture whose files were not removed must still be listed.
    EXPECT_EQ(dbRows().size(), 1u);
}

TEST_F(Manage, EndingsThatWouldLeaveTheirFolderArePassedOver)
{
    // Files beside NetRes that a "../" ending would reach.
    folder.write("res/1101R.mp4", "outside");
    folder.write("res/NetRes/1101_01.mp3", "beside");
    // The ending "/x" would name this file: "movie/" + "1101" + "/x".
    folder.write("res/NetRes/movie/1101/x", "inside a folder");
    // Each ending is put after the folder and the id, so "R.mp4" gives "movie/1101R.mp4". Ordinary
    // endings stand around the odd ones to show that passing one over does not stop the rest.
    ValueVector movies = {Value("R.mp4"), Value("/../../1101R.mp4"), Value("R.png"), Value("/x")};
    ValueVector sounds = {Value("_01.mp3"), Value("\\..\\_01.mp3"), Value("..")};
    configWith("PicAndMovie", Value(movies));
    configWith("Mp3Name", Value(sounds));
    ValueMap config = FileUtils::getInstance()->getValueMapFromFile(folder.path("Configs.plist"));
    // Confirms that all the endings survived being written and read back; a lost one would make
    // the checks below pass without testing anything.
    ASSERT_EQ(config["PicAndMovie"].asValueVector().size(), movies.size());
    ASSERT_EQ(config["Mp3Name"].asValueVector().size(), sounds.size());
    offer("1101");
    install("1101");
    ASSERT_NE(openManage(1), nullptr);
    tapDelete(1);
    tapBox("Button2");
    // The ordinary endings still do their work.
    EXPECT_FALSE(netResHas("movie/1101R.mp4"));
    EXPECT_FALSE(netResHas("mp3/1101_01.mp3"));
    EXPECT_TRUE(fs::exists(folder.path("res/1101R.mp4")));
    EXPECT_TRUE(netResHas("1101_01.mp3"));
    EXPECT_TRUE(netResHas("movie/1101/x"));
}

// ---- layouts with gaps --------------------------------------------------------------------------

TEST_F(Manage, ARowOrAPartOfOneMissingFromTheLayoutIsPassedOver)
{
    struct Case {
        const char* what;
        coursetest::LayoutGaps gaps;
    };
    // The gaps are filled in below by index, so the order of this list has to match those
    // assignments.
    std::vector<Case> cases = {{"no row 2", {}},       {"no Text", {}},  {"no LoadingBar", {}}, {"no Image", {}},
                               {"no Text1", {}},       {"no DeleteBtn1", {}}};
    cases[0].gaps.rows = {2};
    cases[1].gaps.rowParts = {"Text"};
    cases[2].gaps.rowParts = {"LoadingBar"};
    cases[3].gaps.rowParts = {"Image"};
    cases[4].gaps.rowParts = {"Text1"};
    cases[5].gaps.deleteButtons = {1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Registered before the screen opens, since the rows are found in the layout loaded then.
        coursetest::registerManageLayout(c.gaps);
        offer("1101");
        offer("1102");
        ASSERT_NE(openManage(1), nullptr);
        // Proves that the gap is really in the layout; in the other cases row 2 has to be there.
        EXPECT_EQ(row(2) != nullptr, c.gaps.rows.empty());
        stage.tapNode(manageNode("DownAllBtn"));
        report("1101", 40, 100);
        arrive("1101");
        stage.advance(0.3f);
        EXPECT_EQ(deleteShown(1), c.gaps.deleteButtons.empty());
        if (!c.gaps.rowParts.count("Text")) {
            EXPECT_EQ(textOf(row(1), "Text"), str("Str_Downloaded"));
        }
        // Row 3 lies under the overlay when it has one.
        if (!c.gaps.rowParts.count("Image")) {
            EXPECT_TRUE(overlayShown(3));
        }
        // A null row stands for one the layout lacks. Lecture 1103 is not offered, so the message
        // is due even though there is no row to draw on.
        manage()->onDownloadBtn(nullptr, 3);
        EXPECT_FALSE(boxTexts().empty());
        // The message has to go before the delete button is tapped, as the confirmation opens a
        // box of its own.
        closeBoxes();
        if (c.gaps.deleteButtons.empty()) {
            tapDelete(1);
            tapBox("Button2");
            EXPECT_FALSE(netResHas("1101.plist"));
        }
        startOver();
    }
}

TEST_F(Manage, ALayoutThatDoesNotLoadLeavesAnEmptyScreenThatStillTakesReports)
{
    // Takes away the layout built in code, so that the loader turns to the broken file written
    // next.
    CSLoader::unregisterLayout("ManageScene.csb");
    folder.write("ManageScene.csb", "{ not a layout");
    offer("1101");
    ManageScene* screen = openManage(1);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->rootNode, nullptr);
    // From here each way into the screen is used with no nodes behind it: download-all, a progress
    // report, an arrival, a redraw and a touch with a null row.
    screen->onDownAllBtn();
    report("1101", 5, 10);
    arrive("1101");
    stage.advance(0.3f);
    screen->refreshLectures();
    screen->onDownloadBtn(nullptr, 1);
    // The download runs to its end in the manager, whatever the screen could show of it.
    EXPECT_EQ(manager->getCourseState("1101"), DownloadState::Downloaded);
}

// ---- leaving ------------------------------------------------------------------------------------

TEST_F(Manage, AfterReturnRunningDownloadsReachNothingOfTheScreen)
{
    offer("1101");
    ASSERT_NE(openManage(1), nullptr);
    stage.tapNode(row(1));
    report("1101", 20, 100);
    // Holds the row beyond the life of its screen, so that its text can still be read at the end.
    RefGuard keepRow(row(1));
    // Kept as a pointer because row() looks in the open screen, which is gone by the time of the
    // check.
    Node* shown = row(1);
    press(manageNode("ReturnBtn"));
    ASSERT_NE(overview(), nullptr);
    // The overview's callbacks replaced the screen's; now it goes back to grade choice.
    press(seekWidgetByName(overview()->root, "ReturnBtn"));
    stage.step();
    // Empty now, so the reports that follow have no screen to go to.
    EXPECT_FALSE(manager->progressCallback);
    report("1101", 60, 100);
    arrive("1101");
    stage.advance(0.3f);
    // Still the last text from before the return; the report of 60 did not reach the row.
    EXPECT_EQ(textOf(shown, "Text"), "20%");
    EXPECT_EQ(manager->getCourseState("1101"), DownloadState::Downloaded);
    EXPECT_TRUE(netResHas("1101.plist"));
}

TEST_F(Manage, ADestroyedScreenIsReachedByNoLateReport)
{
    offer("1101");
    offer("1102");
    ASSERT_NE(openManage(1), nullptr);
    manager->startDownload("1101");
    manager->startDownload("1102");
    // Swaps the scene without the return button, so nothing on the usual way out gets a chance to
    // clear the callbacks.
    Director::getInstance()->replaceScene(Scene::create());
    stage.step();
    stage.step();
    ASSERT_EQ(manage(), nullptr);
    // The callback is still set although its screen is gone. The reports below therefore do call
    // it, and it must not reach into the destroyed screen.
    EXPECT_TRUE(manager->progressCallback);
    report("1101", 10, 100);
    arrive("1101");
    stage.advance(0.3f);
    // The arrival is handled in full by the manager, with no screen taking part.
    EXPECT_EQ(manager->getCourseState("1101"), DownloadState::Downloaded);
}

} // namespace
