// Grade choice: the screen after the login movie, where the teacher picks the
// grade (1 to 5) whose lectures lecture choice offers. Every entry replays the
// entry animations of "Grade" behind the loading screen and starts the course
// catalogue's course-list requests; the screen waits for neither. A grade card
// stores its grade (its tag - 20000) and opens lecture choice once its press
// animation has run; "ReturnBtn" goes back to the login screen and
// "ResManageBtn" opens the resource overview, each once its press animation has
// run.
#pragma once

#include "app/BaseScene.h"
#include "app/LifeToken.h"
#include "cocos2d.h"
#include "ui/CocosGUI.h"

class GradeScene : public BaseScene {
public:
    // Tags of the grade cards: this base + the grade.
    static constexpr int kGradeTagBase = 20000;

    // Autoreleased, or null when init fails.
    static GradeScene* create();

    ~GradeScene() override;
    // The engine's onEnter, then the "Grade" preload (its end plays the entry
    // animations), then the course-list requests.
    void onEnter() override;
    bool init() override;
    // Loads "GradeScene.csb" and wires "ReturnBtn", "ResManageBtn" and the five
    // grade cards.
    void initUI() override;

    // The init of the classroom screens before the roll call (grade and lecture
    // choice): the scene's own init (engine init, initData, initUI), then
    // "LoginBg.mp3" as music when no music plays. False when the engine's init
    // fails.
    static bool initWithLoginMusic(BaseScene& scene);

    // A grade card's touch: on ENDED only, the grade becomes the card's tag - 20000
    // and the card, highlighted, scales to 1.02 over 0.3 s, then lecture choice
    // opens. No sound.
    void onGradeBtnTouch(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type);
    // Replace the running scene, without transition.
    void goLectureDemoScene();
    void goLoginScene();
    void goResourceScene();
    // Plays each name of the "Grade" list at "AniPos1", "AniPos2", ..., removed at
    // its end; an unknown name or a missing anchor is skipped.
    void playEnterAnimations();

    // Root of "GradeScene.csb"; null when the layout could not be loaded.
    cocos2d::Node* rootNode = nullptr;

protected:
    GradeScene() = default;

private:
    // Ties what the screen hands to the animation player to the screen's life.
    LifeToken _life;
};
