// The resource overview over a layout built in code, the catalogue with the fake
// downloader, and lectures made present in NetRes through LocalStorage: what each
// panel shows, what its buttons queue, how reports move it, and how it hands the
// catalogue's callbacks on when it is left.
#include <string>
#include <vector>

#include "classroom/GradeScene.h"
#include "courses/ResourceScreensHost.h"
#include "network/NetworkTesting.h"

using namespace cocos2d;
using coursetest::courseItem;

namespace {

// Drives the overview with a downloader the test controls, so a test decides when a transfer
// progresses, arrives or fails. A test sets up offers, totals and installed lectures, opens the
// screen, taps widgets found by name, and compares the panels with the manager's queues and the
// downloader's tasks. The manager and the downloader outlive a screen, so a test that runs several
// rounds has to reset the catalogue between them. The lookups here go through the overview that is
// showing at the moment, so a node pointer kept across a screen change still belongs to the old
// screen.
class Overview : public coursetest::ResourceScreensHost {
protected:
    // Searches inside the grade's own panel, because several panels hold a node of this name and a
    // search from the root could return another grade's button.
    Node* downloadButton(int grade) const { return seekWidgetByName(panel(grade), "DownloadBg"); }
    // Gives null both when no overview is showing and when its layout did not load and left the
    // root null; a caller cannot tell the two apart.
    Node* overviewNode(const std::string& name) const
    {
        return overview() && overview()->root ? seekWidgetByName(overview()->root, name) : nullptr;
    }
    // Every panel's four texts and bar, for telling that nothing changed.
    std::string panelsShown() const
    {
        std::string shown;
        for (int g = 1; g <= 5; ++g) {
            Node* p = panel(g);
            // std::to_string writes a float with six decimals, so a bar at 30 reads "30.000000".
            // The slashes keep neighbouring values apart: "1/10" and "11/0" stay different
            // strings.
            shown += textOf(p, "LocalNum") + "/" + textOf(p, "ServerNum") + "/" + textOf(p, "Text") + "/" +
                     std::to_string(barOf(p)) + ";";
        }
        return shown;
    }
};

// ---- panels --------------------------------------------------------------------

TEST_F(Overview, AGradeWithEveryListedLecturePresentShowsFinishAndOnlyItsOwnButtonQueuesItAgain)
{
    // Grade 3: twenty lectures listed, all twenty present with the server's hash.
    std::vector<std::string> ids;
    for (int stage = 1; stage <= 2; ++stage) {
        // The ids are grade, stage and a two-digit lecture: 3101 to 3110, then 3201 to 3210. This
        // is also the order in which the grade's button is expected to queue them.
        for (int lecture = 1; lecture <= 10; ++lecture) ids.push_back(StringUtils::format("3%d%.2d", stage, lecture));
    }
    for (const std::string& id : ids) {
        offer(id, "https://127.0.0.1:8443/pkg/" + id + ".zip", "h");
        install(id, "h");
    }
    listTotal(3, 20);
    // The management screen found five of them current in this run.
    for (int i = 0; i < 5; ++i) manager->setCourseState(ids[i], DownloadState::Downloaded);
    // Opened once the counts are in place, since the texts below are expected from the first
    // drawing, without a refresh.
    ASSERT_NE(openOverview(), nullptr);
    EXPECT_EQ(textOf(panel(3), "LocalNum"), "20");
    EXPECT_EQ(textOf(panel(3), "ServerNum"), "20");
    // 20 present against 20 listed gives the finish text. The five states set by hand above do not
    // add to the count, or it would read 25.
    EXPECT_EQ(textOf(panel(3), "Text"), str("Str_Finish"));

    stage.tapNode(overviewNode("DownAllBtn"));
    EXPECT_TRUE(queueOf("3").empty()) << "present lectures are passed over";
    EXPECT_EQ(downloads.taskCount(), 0u);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{str("ResourceStr1")});
    // Closed before the next tap, so that the next box comparison sees the new message alone.
    closeBoxes();

    // The grade's own button re-queues those still in state None.
    stage.tapNode(downloadButton(3));
    // Skips 3101 to 3105, whose state is already Downloaded; the queue then starts at 3106 and
    // holds fifteen lectures, though every one of them is present on disk.
    const std::vector<std::string> expected(ids.begin() + 5, ids.end());
    EXPECT_EQ(queueOf("3"), expected);
    EXPECT_EQ(manager->getCurrentDownload("3"), ids[5]);
    EXPECT_EQ(tasksOf(ids[5]), 1u);
    // Both counts stood at 20 before the tap and nothing has arrived since, so the text changes
    // because of the queue and not because of the counts.
    EXPECT_EQ(textOf(panel(3), "Text"), str("Str_Downloading"));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{str("ResourceStr2")});
}

TEST_F(Overview, BeforeAnyListEveryGradeShowsItsPresentCountNoneListedAndFinishAndTheButtonsQueueNothing)
{
    // The first digit of an id is its grade, so these two installs make grades 1 and 4 show "1"
    // and the other three "0".
    install("1101");
    install("4203");
    ASSERT_NE(openOverview(), nullptr);
    for (int g = 1; g <= 5; ++g) {
        SCOPED_TRACE(g);
        ASSERT_NE(panel(g), nullptr);
        EXPECT_TRUE(panel(g)->isVisible());
        EXPECT_EQ(textOf(panel(g), "LocalNum"), g == 1 || g == 4 ? "1" : "0");
        EXPECT_EQ(textOf(panel(g), "ServerNum"), "0");
        // The text says finished when the present count is not below the listed total. With a
        // total of 0 that holds for 0 present as well as for 1.
        EXPECT_EQ(textOf(panel(g), "Text"), str("Str_Finish"));
        EXPECT_FLOAT_EQ(barOf(panel(g)), 0.f) << "the bar is not touched";
    }
    struct Case {
        const char* button;
        const char* box;
    };
    for (const Case& c : {Case{"DownAllBtn", "ResourceStr1"}, Case{"Panel1/DownloadBg", "ResourceStr2"}}) {
        SCOPED_TRACE(c.button);
        const std::string name = c.button;
        // The second case's name is a label for the trace and not a node path; its button comes
        // from the lookup inside panel 1.
        Node* button = name == "DownAllBtn" ? overviewNode(name) : downloadButton(1);
        stage.tapNode(button);
        EXPECT_EQ(boxTexts(), std::vector<std::string>{str(c.box)}) << "the box comes also when nothing was queued";
        closeBoxes();
    }
    // A grade may have an entry whose queue is empty, so the entries are checked one by one
    // instead of the map's size.
    for (const auto& [grade, queued] : manager->downloadQueues) EXPECT_TRUE(queued.empty()) << grade;
    EXPECT_EQ(downloads.taskCount(), 0u);
}

TEST_F(Overview, APanelOrAPartOfOneMissingFromTheLayoutIsPassedOver)
{
    struct Case {
        const char* what;
        coursetest::LayoutGaps gaps;
    };
    std::vector<Case> cases = {{"no panel 2", {}}, {"no LocalNum", {}}, {"no Text", {}}, {"no LoadingBar", {}},
                               {"no DownloadBg", {}}, {"no ManageBtn", {}}};
    // The gaps are filled in by index, in the order of the names above, so a new case has to
    // extend both places alike.
    cases[0].gaps.panels = {2};
    cases[1].gaps.panelParts = {"LocalNum"};
    cases[2].gaps.panelParts = {"Text"};
    cases[3].gaps.panelParts = {"LoadingBar"};
    cases[4].gaps.panelParts = {"DownloadBg"};
    cases[5].gaps.panelParts = {"ManageBtn"};
    // Grade 2 is the one that loses its panel in the first case. Grade 3 keeps its panel in every
    // case, which is why the checks below look at grade 3.
    offer("2101");
    offer("3101");
    listTotal(2, 1);
    listTotal(3, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        coursetest::registerOverviewLayout(c.gaps);
        ASSERT_NE(openOverview(), nullptr);
        EXPECT_EQ(panel(2) != nullptr, c.gaps.panels.empty());
        // The rest of the screen works: all grades queued and started.
        stage.tapNode(overviewNode("DownAllBtn"));
        closeBoxes();
        // Queuing does not depend on the panel: grade 2 starts its lecture even in the round where
        // it has nothing to show it on.
        EXPECT_EQ(manager->getCurrentDownload("2"), "2101");
        EXPECT_EQ(manager->getCurrentDownload("3"), "3101");
        // In the first round this report finds no panel for its grade. The one for 3101 that
        // follows has to move its bar all the same, from 0 to 30.
        report("2101", 10, 100);
        report("3101", 30, 100);
        if (c.gaps.panelParts.count("LoadingBar") == 0) {
            EXPECT_FLOAT_EQ(barOf(panel(3)), 30.f);
        }
        if (c.gaps.panelParts.count("Text") == 0) {
            EXPECT_EQ(textOf(panel(3), "Text"), str("Str_Downloading"));
        }
        if (c.gaps.panelParts.count("LocalNum") == 0) {
            EXPECT_EQ(textOf(panel(3), "LocalNum"), "0");
        }
        arrive("2101");
        arrive("3101");
        if (c.gaps.panelParts.count("LocalNum") == 0) {
            EXPECT_EQ(textOf(panel(3), "LocalNum"), "1");
        }
        if (c.gaps.panelParts.count("DownloadBg") == 0) {
            // 3101 has arrived by now, so the tap finds nothing left to queue, and the box is
            // expected regardless.
            stage.tapNode(downloadButton(3));
            EXPECT_EQ(boxTexts(), std::vector<std::string>{str("ResourceStr2")});
            closeBoxes();
        }
        // Back to the start for the next layout.
        startOver();
        // The reset leaves the catalogue without these, so the offers and totals are set as at the
        // top; otherwise the next round would have nothing to queue.
        offer("2101");
        offer("3101");
        listTotal(2, 1);
        listTotal(3, 1);
    }
}

TEST_F(Overview, ALayoutThatDoesNotLoadLeavesAnEmptyScreenThatStillTakesReports)
{
    // A damaged file searched before the shipped one.
    CSLoader::unregisterLayout("ResourceScene.csb");
    // This file counts only because the layout built in code was unregistered first. Its text is
    // no layout, so the screen comes up with a null root.
    folder.write("ResourceScene.csb", "{ not a layout");
    offer("2101");
    ResourceScene* screen = openOverview();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->root, nullptr);
    // Called directly, since without a layout there is no button to tap. It starts 2101, which the
    // report and the arrival below need.
    screen->onDownloadGrade(2);
    closeBoxes();
    report("2101", 5, 10);
    arrive("2101");
    screen->refreshPanels();
    // The count is kept by the manager and not read from a panel, so it rises although nothing can
    // be drawn.
    EXPECT_EQ(manager->getDownloadedCount(2), 1);
}

// ---- queuing ----------------------------------------------------------------------

TEST_F(Overview, TheButtonsQueueByStageThenLectureAndPassOverWhatTheyMust)
{
    struct Offer {
        const char* id;
        const char* version;  // nullptr: not offered (empty url)
    };
    // Listed out of order, so that a queue in table order would fail. The limit lies at 1.2:
    // versions 1.2 and 1.1.9 are queued, 1.2.1, 1.3, 2 and 9.0 are not. An empty version and one
    // without digits, "x", are queued too.
    const Offer offers[] = {
        {"2112", "1.0"}, {"2201", "1.2"}, {"2105", ""},     {"2301", "x"},     {"2102", "9.0"},
        {"2103", "1.2.1"}, {"2104", nullptr}, {"2106", "1.1.9"}, {"2401", "1.3"}, {"2402", "2"},
    };
    for (const Offer& o : offers) {
        if (o.version) offerVersion(o.id, o.version);
    }
    install("2106");  // present: passed over by "DownAllBtn" only
    listTotal(2, 9);
    // Stage comes before lecture, so 2112 stands ahead of 2201. The present 2106 is in this list
    // and missing from the next one, which is the whole difference between the two buttons.
    const std::vector<std::string> gradeButton = {"2105", "2106", "2112", "2201", "2301"};
    const std::vector<std::string> allButton = {"2105", "2112", "2201", "2301"};

    struct Case {
        const char* button;
        const std::vector<std::string>* queued;
    };
    for (const Case& c : {Case{"DownloadBg", &gradeButton}, Case{"DownAllBtn", &allButton}}) {
        SCOPED_TRACE(c.button);
        coursetest::clearCatalogue(manager);
        for (const Offer& o : offers) {
            if (o.version) offerVersion(o.id, o.version);
        }
        // The catalogue was just cleared while 2106 still lies on disk, so the grade is counted
        // again before the screen and its button ask what is present.
        manager->countDownloaded(2);
        listTotal(2, 9);
        ASSERT_NE(openOverview(), nullptr);
        // The task count runs on across both rounds, so the checks below compare with this value
        // and not with a fixed number.
        const std::size_t tasksBefore = downloads.taskCount();
        Node* button = std::string(c.button) == "DownAllBtn" ? overviewNode("DownAllBtn") : downloadButton(2);
        stage.tapNode(button);
        closeBoxes();
        EXPECT_EQ(queueOf("2"), *c.queued);
        EXPECT_EQ(manager->getCurrentDownload("2"), "2105");
        EXPECT_EQ(manager->getCourseState("2105"), DownloadState::Downloading);
        for (std::size_t i = 1; i < c.queued->size(); ++i)
            EXPECT_EQ(manager->getCourseState((*c.queued)[i]), DownloadState::Waiting) << (*c.queued)[i];
        for (const char* skipped : {"2102", "2103", "2104", "2401", "2402"})
            EXPECT_EQ(manager->getCourseState(skipped), DownloadState::None) << skipped;
        EXPECT_EQ(tasksOf("2102"), 0u);
        // Five or four lectures were queued, yet one transfer was started: within a grade the rest
        // wait for their turn.
        EXPECT_EQ(downloads.taskCount(), tasksBefore + 1);

        // A second press finds them waiting or downloading.
        stage.tapNode(button);
        closeBoxes();
        EXPECT_EQ(queueOf("2"), *c.queued);
        EXPECT_EQ(downloads.taskCount(), tasksBefore + 1);
    }
}

TEST_F(Overview, AListItemOfAnotherSchemeIsNotOfferedAndNeverQueued)
{
    // Through the course client, as the server's list arrives.
    manager->requestCourses();
    for (int grade = 1; grade <= 5; ++grade) {
        Json::Value items(Json::arrayValue);
        if (grade == 2) {
            items.append(courseItem(2, 101, "file:///etc/passwd"));
            items.append(courseItem(2, 102, "ftp://127.0.0.1/pkg/2102.zip"));
            items.append(courseItem(2, 103, "https://127.0.0.1:8443/pkg/2103.zip"));
        }
        Json::Value reply(Json::objectValue);
        reply["code"] = 0;
        reply["msg"] = "ok";
        reply["data"] = items;
        // The list is asked for grade by grade, so the newest request belongs to this round's
        // grade. The step lets the reply be handled and the next request go out before the next
        // round answers it.
        ASSERT_TRUE(http.respond(http.count() - 1, 200, Json::FastWriter().write(reply)));
        stage.step();
    }
    ASSERT_EQ(manager->requestIndex, 5);
    ASSERT_NE(openOverview(), nullptr);
    // The total counts the items of the list whatever their address: three are listed, and just
    // 2103 can be queued.
    EXPECT_EQ(textOf(panel(2), "ServerNum"), "3");
    stage.tapNode(downloadButton(2));
    closeBoxes();
    EXPECT_EQ(queueOf("2"), std::vector<std::string>{"2103"});
    for (std::size_t i = 0; i < downloads.taskCount(); ++i) EXPECT_EQ(downloads.task(i).identifier, "2103");
}

TEST_F(Overview, DownloadAllWhileAGradeDownloadsQueuesBehindItAndStartsTheOtherGradesAtOnce)
{
    for (const char* id : {"1101", "2101", "2102", "2201", "3101", "4101", "5101"}) offer(id);
    ASSERT_NE(openOverview(), nullptr);
    // Started ahead of lower ids, so that a queue sorted anew by the button would show up in the
    // order checked below.
    manager->startDownload("2201");
    report("2201", 10, 100);
    ASSERT_EQ(manager->getCurrentDownload("2"), "2201");

    stage.tapNode(overviewNode("DownAllBtn"));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{str("ResourceStr1")});
    // The running lecture stays at the head. The new ones are appended in stage and lecture order,
    // even though 2101 and 2102 sort before 2201.
    EXPECT_EQ(queueOf("2"), (std::vector<std::string>{"2201", "2101", "2102"}));
    EXPECT_EQ(manager->getCurrentDownload("2"), "2201") << "the running download goes on";
    EXPECT_EQ(tasksOf("2201"), 1u);
    EXPECT_EQ(manager->getCourseState("2101"), DownloadState::Waiting);
    for (const char* id : {"1101", "3101", "4101", "5101"}) {
        EXPECT_EQ(manager->getCourseState(id), DownloadState::Downloading) << id;
        EXPECT_EQ(tasksOf(id), 1u) << id;
    }
    for (int g = 1; g <= 5; ++g) EXPECT_EQ(textOf(panel(g), "Text"), str("Str_Downloading")) << g;
}

// ---- reports -----------------------------------------------------------------------

TEST_F(Overview, ProgressMovesItsGradesBarAndAReportOfAGradeWithoutAPanelChangesNothing)
{
    offer("2305");
    ASSERT_NE(openOverview(), nullptr);
    listTotal(2, 1);
    // The total was set after the screen opened, so the panels have to be drawn again to show it.
    overview()->refreshPanels();
    manager->startDownload("2305");
    report("2305", 300, 1000);
    EXPECT_FLOAT_EQ(barOf(panel(2)), 30.f);
    EXPECT_EQ(textOf(panel(2), "Text"), str("Str_Downloading"));
    report("2305", 999, 1000);
    // 999 of 1000 is 99.9 percent and shows as 99: the percentage is cut to a whole number, so the
    // bar does not reach 100 before the arrival.
    EXPECT_FLOAT_EQ(barOf(panel(2)), 99.f);

    const std::string before = panelsShown();
    // Two ids whose first digit is no grade from 1 to 5, one that starts with a letter, and an
    // empty one that has no first character at all.
    for (const char* id : {"7101", "0101", "A101", ""}) {
        SCOPED_TRACE(id);
        manager->setProgress(id, 5, 10);
        // No transfer runs for these ids, so the callback is called by hand. The copy keeps the
        // function alive even if the call replaces the manager's own.
        const auto callback = manager->progressCallback;
        ASSERT_TRUE(callback);
        callback(id);
        EXPECT_EQ(panelsShown(), before);
    }
}

TEST_F(Overview, AnArrivalFillsTheBarAndTheTextFollowsTheCounts)
{
    struct Case {
        int listed;
        const char* text;
    };
    // One lecture arrives in both rounds: 1 of 2 listed still reads as downloading, 1 of 1 as
    // finished.
    for (const Case& c : {Case{2, "Str_Downloading"}, Case{1, "Str_Finish"}}) {
        SCOPED_TRACE(c.listed);
        startOver();
        offer("3101");
        listTotal(3, c.listed);
        ASSERT_NE(openOverview(), nullptr);
        manager->startDownload("3101");
        report("3101", 40, 100);
        arrive("3101");
        // The last report said 40 of 100, so the 100 comes from the arrival itself.
        EXPECT_FLOAT_EQ(barOf(panel(3)), 100.f);
        EXPECT_EQ(textOf(panel(3), "LocalNum"), "1") << "counted at the arrival, before the unpack";
        EXPECT_FALSE(netResHas("3101.plist"));
        EXPECT_EQ(textOf(panel(3), "Text"), str(c.text));
        stage.advance(0.3f);  // the unpack
        EXPECT_TRUE(netResHas("3101.plist"));
    }
}

TEST_F(Overview, TheBarKeepsItsLastValueAfterATransferError)
{
    offer("4101");
    ASSERT_NE(openOverview(), nullptr);
    manager->startDownload("4101");
    report("4101", 45, 100);
    ASSERT_FLOAT_EQ(barOf(panel(4)), 45.f);
    ASSERT_TRUE(downloads.fail(static_cast<std::size_t>(taskOf("4101")), network::DownloadTask::ERROR_IMPL_INTERNAL,
                               7, "refused"));
    stage.step();
    // The doubled word is how the program writes this log line, and the test matches it letter for
    // letter.
    EXPECT_TRUE(log.contains("onTaskErroronTaskError : 4101"));
    EXPECT_EQ(tasksOf("4101"), 2u) << "retried at once";
    // The retry is a new task that has not reported yet, so the bar still shows the failed
    // attempt's 45.
    EXPECT_FLOAT_EQ(barOf(panel(4)), 45.f);
    EXPECT_EQ(textOf(panel(4), "Text"), str("Str_Downloading"));
    EXPECT_TRUE(boxTexts().empty());
}

// ---- leaving -----------------------------------------------------------------------

TEST_F(Overview, ReturnEmptiesTheCallbacksBeforeGradeChoiceRunsAndManageHandsThemToTheManagementScreen)
{
    offer("2101");
    ASSERT_NE(openOverview(), nullptr);
    manager->startDownload("2101");
    // Holds the old overview through the screen change, so that its bar can still be read
    // afterwards to show that the report did not reach it.
    RefGuard keepOverview(overview());
    Node* bar = seekWidgetByName(panel(2), "LoadingBar");
    RefGuard keepBar(bar);

    // "ManageBtn": the management screen's callbacks are the ones installed.
    stage.tapNode(seekWidgetByName(panel(2), "ManageBtn"));
    // The grade is handed over during the tap, before the next frame brings up the management
    // screen that reads it.
    EXPECT_EQ(SubManage::getInstance()->grade, 2);
    stage.step();
    ASSERT_NE(manage(), nullptr);
    EXPECT_TRUE(manager->progressCallback);
    report("2101", 60, 100);
    EXPECT_EQ(textOf(row(1), "Text"), "60%") << "the report reaches the management screen";
    EXPECT_FLOAT_EQ(dynamic_cast<ui::LoadingBar*>(bar)->getPercent(), 0.f) << "and nothing of the overview";

    // Back to the overview, then its "ReturnBtn".
    press(manageNode("ReturnBtn"));
    ASSERT_NE(overview(), nullptr);
    report("2101", 70, 100);
    EXPECT_FLOAT_EQ(barOf(panel(2)), 70.f) << "the new overview listens";
    press(overviewNode("ReturnBtn"));
    stage.step();
    ASSERT_NE(dynamic_cast<GradeScene*>(stage.runningScene()), nullptr);
    EXPECT_FALSE(manager->progressCallback);
    EXPECT_FALSE(manager->finishedCallback);
    EXPECT_FALSE(manager->unpackFailedCallback);
    // The download goes on without a screen.
    report("2101", 80, 100);
    // With all three callbacks empty the arrival still has to move the lecture's state, so the
    // manager must test each callback before it calls it.
    arrive("2101");
    EXPECT_EQ(manager->getCourseState("2101"), DownloadState::Downloaded);
}

TEST_F(Overview, ADestroyedOverviewIsReachedByNoLateReport)
{
    offer("2101");
    offer("3101");
    ASSERT_NE(openOverview(), nullptr);
    manager->startDownload("2101");
    manager->startDownload("3101");
    // Another screen replaces it without its return button: the callbacks stay set.
    Director::getInstance()->replaceScene(Scene::create());
    stage.step();
    // Two frames go by, so that the switch is over and the old overview is destroyed before the
    // reports start.
    stage.step();
    ASSERT_EQ(overview(), nullptr);
    // The callbacks set by the destroyed overview are still installed, so the reports below run
    // them with no screen behind them.
    EXPECT_TRUE(manager->progressCallback);
    report("2101", 10, 100);
    arrive("2101");
    // These bytes arrive like any package and fail later, in the unpack. That takes 3101 back to
    // None while 2101 stays Downloaded.
    ASSERT_TRUE(downloads.succeed(static_cast<std::size_t>(taskOf("3101")), "not a zip"));
    stage.step();
    stage.advance(0.3f);  // the failing unpack reports too
    EXPECT_EQ(manager->getCourseState("3101"), DownloadState::None);
    EXPECT_EQ(manager->getCourseState("2101"), DownloadState::Downloaded);
}

// ---- callbacks that replace their own sender ----------------------------------------

TEST_F(Overview, ButtonsThatRedrawOrReplaceTheScreenFromInsideTheirClickRunSafelyTwiceInARow)
{
    offer("2101");
    offer("2102");
    ASSERT_NE(openOverview(), nullptr);
    // The grade's button redraws the panel, replacing its own listener.
    Node* button = downloadButton(2);
    stage.tapNode(button);
    closeBoxes();
    // The same node is tapped again: a redraw replaces its listener and not the button. The second
    // tap finds both lectures queued and adds neither of them.
    stage.tapNode(button);
    closeBoxes();
    EXPECT_EQ(queueOf("2"), (std::vector<std::string>{"2101", "2102"}));

    // "ManageBtn" twice before the switch, while a download reports: the first
    // management screen is dropped unseen and the second one listens.
    Node* manageButton = seekWidgetByName(panel(2), "ManageBtn");
    stage.tapNode(manageButton);
    stage.tapNode(manageButton);
    // Given to the downloader before any frame runs, so this progress is pending together with the
    // two screen changes.
    ASSERT_TRUE(downloads.progress(static_cast<std::size_t>(taskOf("2101")), 30, 100));
    stage.step();
    stage.step();
    ASSERT_NE(manage(), nullptr);
    EXPECT_EQ(textOf(row(1), "Text"), "30%");
    report("2101", 40, 100);
    EXPECT_EQ(textOf(row(1), "Text"), "40%");
}

} // namespace
