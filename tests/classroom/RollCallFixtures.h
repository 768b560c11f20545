// Small layouts and rosters for the roll-call and grouping screens, built in code.
// The screens' layouts, the head icon and the frame animations come from here;
// the message box, the loading screen and the pictures are the shipped ones.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/CommonTools.h"
#include "cocos2d.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"

namespace classroomtest {

// Where the list icons of the roll-call fixture lie (world space, centres): icon n
// (1 to 8) of the list not signed in and of the ship.
cocos2d::Vec2 unsignedIconAt(int n);
cocos2d::Vec2 shipIconAt(int n);
// The items joined by ",".
std::string joined(const std::vector<std::string>& items);

// Inside neither list.
extern const cocos2d::Vec2 kNowhere;

// The grouping fixture's drop areas: the middle of "GroupBg<g>" for a count of
// groups, and of the list's strip.
cocos2d::Vec2 groupAreaCentre(int groups, int group);
extern const cocos2d::Vec2 kListStrip;

struct GroupLayoutOptions {
    // Seats per group in every panel.
    int seats = 12;
    // Groups of the 4-group panel without a "GroupBg" / without any seat.
    std::set<int> withoutArea;
    std::set<int> withoutSeats;
};

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The shipped layouts, class, animations and texts in place of the fixtures:
    // the program's search paths over the repository's res/.
    void useShippedContent();
    // "SignScene.csb" with every node the screen looks up except those named.
    static void registerSignLayout(const std::set<std::string>& missing = {});
    static void registerGroupLayout(const GroupLayoutOptions& options = {});
    // "Student.plist" with the "Students" array as given.
    void writeRosterFile(const cocos2d::ValueVector& students);
    // A roster file of n pupils "P1".."Pn" with pictures.
    void writeRoster(int n);
    static cocos2d::ValueMap pupil(const std::string& name, int sex, const std::string& picture);

    // The roster in CommonTools: n pupils "P1".."Pn" in seats 1..n, the first
    // `signedIn` of them signed in.
    static void setRoster(int n, int signedIn);
    static std::vector<StudentRecord>& roster() { return CommonTools::getInstance()->students; }
    static std::string names(bool signedIn);

    // Waits for the loading screen to go.
    void settle();
    // The roll call, running and settled; null when it could not be built.
    template <class S>
    S* runScreen()
    {
        S* screen = S::create();
        if (!screen) return nullptr;
        stage.run(screen);
        settle();
        return screen;
    }

    // Sets the mode to Pushed, pushes the screen and lets it settle.
    void pushScreen(cocos2d::Scene* screen);
    // A scene standing for the lesson hub under a pushed screen, journaling its
    // life ("hub:onEnter", ...).
    cocos2d::Scene* runHub();

    // The music channel: the plays of "LoginBg.mp3" and whether one is live.
    int musicPlays() const;
    bool musicPlaying() const;

    // Declared first: the scenes still standing when the stage shuts down write
    // into it.
    std::vector<std::string> journal;
    cbtest::Stage stage;
    cbtest::ProgramFolder folder;
    cbtest::NullAudio audio;
    cbtest::FakeClock clock;
};

} // namespace classroomtest
