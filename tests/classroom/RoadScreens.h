// Fixtures for the classroom screens from grade choice to the lesson hub: a
// temporary program folder searched first, then the shipped texts, layouts,
// sounds and animations (the shipped lectures only when a test asks for them);
// the engine's fake HTTP transport in place of the course server (the road walks
// use the real one), the scripted audio backend, a clock that moves on at every
// read, and the classroom state, the lesson state and the course catalogue
// started over for every test.
//
// Small layouts of the screens are built in code under the names of the shipped
// files, with the nodes the screens look up; a test registers the ones it needs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d.h"
#include "lesson/FuncBtnLayer.h"
#include "network/NetworkTesting.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"

class MainScene;
class NavLayer;
class TabLayer;
class TopicLayer;

namespace roadtest {

const std::string& shippedRes();
// The shipped folders as the configuration lists them (absolute), without the
// downloads and the shipped lectures unless `withLectures`.
std::vector<std::string> shippedSearchPaths(bool withLectures);

// ---- layouts built in code ----------------------------------------------------
// "GradeScene.csb": "ReturnBtn", "ResManageBtn", "GradeBtn1" ... "GradeBtn5" in a
// row (tags 20001-20005, the first one `firstTag`), "AniPos1" and "AniPos2" (the
// second left out without `secondAnchor`).
void registerGradeLayout(int firstTag = 20001, bool secondAnchor = true);
// "LectureDemo.csb": "ReturnBtn" and `buttons` hidden 300 x 170 image views
// "Lecture%d" in a 3 x 3 grid, each with a text "LectureTitle".
void registerLectureLayout(int buttons = 9);
// "MainScene.csb": the ledge with "ReturnBtn", "SignBtn", "ScoreBtn", "DrawBtn".
void registerHubLayout();
// "TabLayer.csb": "SetBgImg" (240 x 420, centre (1480, 380)) holding "SetBtn1" to
// "SetBtn3", and the handle "SetBtn" at the right edge; "SetOpen" slides the panel
// to (1130, 380) in 0.3 s, "SetClose" back.
void registerDrawerLayout();
// Where the drawer's panel rests closed and open.
const cocos2d::Vec2 kDrawerClosed(1480.f, 380.f);
const cocos2d::Vec2 kDrawerOpen(1130.f, 380.f);

// One entry of "DemoConfig.plist".
cocos2d::Value lectureEntry(int stage, int lecture, const std::string& name = "Lecture",
                            const std::string& image = "Lecture/L.png");

// The stage of the classroom screens: the program folder, the scripted audio,
// the clock and the classroom, lesson and catalogue state started over; the
// search paths are the caller's. With what the screens' tests and walks look at.
class RoadStage : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Waits for the frames being loaded and for the loading screen to go.
    void settle();
    // The texts of the message boxes on the running scene, in order.
    std::vector<std::string> boxTexts() const;
    // Taps a button of the message box shown last.
    void tapBoxButton(const std::string& button);
    // How often the path was given to the audio engine.
    int playsOf(const std::string& path) const;
    // The paths given to the audio engine, in order.
    std::vector<std::string> plays() const;

    // ---- the lesson hub ----
    // Runs a new hub over lecture 1101 and waits for its loading screen to go.
    MainScene* openHub();
    // The bars kept in CommonTools, and the drawer of the hub on the stage.
    NavLayer* nav() const;
    FuncBtnLayer* funcBar() const;
    TabLayer* drawer() const;
    // Taps the tab and waits until its section stands.
    void openTab(int tab);
    // Waits for the loading screen and every strip movement to end.
    void settleHub();
    // Taps a function button, then steps one frame.
    void press(FuncBtn button);
    // The open section layer as a page frame, or null; its "ContentText".
    TopicLayer* frame() const;
    std::string stemShown() const;
    // The visible function buttons, as their numbers joined by "&".
    std::string buttonsShown() const;
    // The highlighted tab (0 for none).
    int highlightedTab() const;
    // The "Stem" of topic i of section `section` of the shipped lecture 1101.
    static std::string shippedStem(int section, int i);

    cbtest::NullAudio audio;
    cbtest::ProgramFolder folder;
    cbtest::FakeClock clock;
    cbtest::Stage stage;
};

// The screens over layouts built in code and the shipped content, with the
// engine's fake HTTP transport in place of the course server.
class RoadTest : public RoadStage {
protected:
    void SetUp() override;

    // Search paths: the program folder, then the shipped folders.
    void useShippedContent(bool withLectures);
    // The same, but the shipped layouts come from a copy in the program folder
    // that lacks the named ones.
    void withoutShippedLayouts(const std::vector<std::string>& layouts, bool withLectures);
    // The body of each course request sent so far.
    std::vector<std::string> courseRequests() const;
    // Answers the course request sent last with a list (empty by default).
    void answerCourses(const std::string& data = "[]");
    // Fails the course request sent last as an unreachable server.
    void failCourses();
    // Answers every course request until all five grades have answered.
    void answerRemainingGrades();

    cocos2d::network::FakeHttpTransport http;
};

// The lesson hub's fixture: the shipped content with the shipped lectures, and the
// hub's and the drawer's layouts built in code.
class HubTest : public RoadTest {
protected:
    void SetUp() override;
};

} // namespace roadtest
