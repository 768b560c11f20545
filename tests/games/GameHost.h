// The game section hosted as the lesson screen hosts it, over the shipped content:
// the section bar and the function bar (tests/lesson/LessonHost.h), the demo roster
// read by the roster loader, and a lecture chosen by its number (1101, 1105, ...).
// Everything is pressed through the real touch dispatcher.
#pragma once

#include <string>
#include <vector>

#include "app/CommonTools.h"
#include "cocos2d.h"
#include "games/GameLayer.h"
#include "lesson/LessonHost.h"

namespace gametest {

extern const std::string kRes;

class GameHostTest : public lessontest::LessonHostTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens lecture 11<lecture> with the demo roster (all records fresh) and both
    // bars; the game tab is not open yet.
    void openLecture(int lecture);
    // Opens the game tab and waits for its loading screen to end.
    void openGame();

    // The frame of the open game section, or null.
    GameLayer* gameFrame() const;
    // The game inside the frame's "GamePanel", or null.
    GameLayer* game() const;
    // The game's layout (a child of the game), or null.
    cocos2d::Node* gameLayout() const;
    // The question index of the step the frame is at, from the game's own order.
    int question() const;
    // The option that answers that question right, and one that does not.
    cocos2d::Node* rightOption() const;
    cocos2d::Node* wrongOption() const;
    // A node of the frame by name.
    cocos2d::Node* frameNode(const std::string& name) const;
    // Taps a node of the frame by name and steps one frame.
    void tapFrame(const std::string& name);
    // Taps the head icon of the roster place on the current page (0-4).
    void choosePlayer(int place);
    // The texts of the message boxes in the running scene, oldest first.
    std::vector<std::string> tipTexts() const;
    // Closes every message box by its first button.
    void closeTips();
    // Whether an animation sprite of the name plays anywhere in the scene.
    bool animationShown(const std::string& name) const;
    // Counts the plays of a sound so far.
    int playsOf(const std::string& sound) const;
    // The roster record of the name.
    StudentRecord* student(const std::string& name) const;

    // Steps until the frame takes input again (or the round ended); false on time-out.
    bool waitForInput();
    // Answers the current question right and waits for its scoring step.
    void answerRight();
    // The frame's question order of the game, whatever the game's class.
    const std::vector<int>& order() const;
    const std::vector<int>& answers() const;
};

} // namespace gametest
