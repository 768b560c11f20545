// Lecture choice: the lectures "DemoConfig.plist" offers for the chosen grade, as
// picture buttons "Lecture1", "Lecture2", ... with their titles. A lecture whose
// lesson file the search paths find (a download in res/NetRes/ first, else the
// shipped res/Demo/) is stored as the open stage and lecture and leads to the roll
// call; any other shows "GradeStr2". Every build of the screen starts a lesson
// afresh: the roster and the four group scores are emptied (the group count
// stays). "ReturnBtn" goes back to grade choice.
#pragma once

#include "app/BaseScene.h"
#include "cocos2d.h"

class LectureDemoScene : public BaseScene {
public:
    // Autoreleased, or null when init fails.
    static LectureDemoScene* create();

    // Frees the lecture list.
    ~LectureDemoScene() override;
    // Grade choice's init: the scene's init, then "LoginBg.mp3" when no music plays.
    bool init() override;
    // The grade's entries of "DemoConfig.plist" (key "%d" of the grade; none when
    // the file, the key or its array is missing), then the roster and the group
    // scores emptied.
    void initData() override;
    // Loads "LectureDemo.csb", wires "ReturnBtn", and shows and wires one button
    // per entry (entry i on "Lecture<i + 1>"; an entry without its button is not
    // shown). Unused buttons keep the state the layout gives them.
    void initUI() override;

    // The click of the button of entry `index` (from 0): the lesson file
    // "%d%d%.2d.plist" of grade, "StageID" and "LectureID" (read as ints) found
    // through the search paths stores stage and lecture and replaces the screen by
    // the roll call; otherwise the "GradeStr2" box, and nothing changes.
    void onLectureBtn(cocos2d::Ref* sender, int index);
    // Replaces the screen by a new grade choice.
    void goGradeScene();

    // Root of "LectureDemo.csb"; null when the layout could not be loaded.
    cocos2d::Node* rootNode = nullptr;
    // The grade's entries of "DemoConfig.plist", in display order.
    cocos2d::ValueVector lectures;

protected:
    LectureDemoScene() = default;
};
