// A fixture base that hosts the lesson player the way the lesson screen does: the
// section bar at drawing order 100 and the function-button bar at 102 in the
// running scene, both kept in CommonTools. Subclasses write their content into
// `folder`, choose the lecture with resetLesson, then call hostBars.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d.h"
#include "lesson/FuncBtnLayer.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"

class NavLayer;
class PopupLayer;
class TopicLayer;

namespace lessontest {

class LessonHostTest : public ::testing::Test {
protected:
    void TearDown() override;

    // Opens the lecture grade/stage/lecture with nothing else set: section 0,
    // topic 0, no right steps, both busy flags clear.
    static void resetLesson(int grade, int stage, int lecture);
    // Runs an empty scene with both bars in it.
    void hostBars();

    // Taps the tab and waits until its section stands.
    void openTab(int tab);
    // Waits for the loading screen and every strip movement to end.
    void settle();
    // Taps a function button, then steps one frame.
    void press(FuncBtn button);

    // The open section layer as a page frame, or null.
    TopicLayer* frame() const;
    // The frame's "ContentText", "<no frame>" without one.
    std::string stemShown() const;
    // The visible function buttons, as their numbers joined by "&".
    std::string buttonsShown() const;
    // The numbers (from 1) of the highlighted page buttons, and of the highlighted
    // tab (0 for none).
    std::vector<int> highlightedPageButtons() const;
    int highlightedTab() const;
    // The width of "NavPanel<n>", -1 when there is none.
    float panelWidth(int n) const;
    // The pop-up in the running scene, or null.
    PopupLayer* popup() const;

    cbtest::Stage stage;
    cbtest::ProgramFolder folder;
    cbtest::NullAudio audio;
    FuncBtnLayer* funcBar = nullptr;
    NavLayer* nav = nullptr;
};

} // namespace lessontest
