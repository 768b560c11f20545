// The roll call: the class roster as two paged lists of head icons, eight to a
// page: the pupils not signed in yet ("IconFrame1".."IconFrame8" on "Image5") and
// those signed in ("SignIcon1".."SignIcon8" on the ship "ShipBgImg"). A double
// click on an icon, a drag onto the other list or the one-key button moves pupils;
// Confirm folds the list, sails the ship off and opens grouping.
//
// Reached on the lesson road from lecture choice (replaced in) and pushed over the
// lesson hub (CommonTools::sceneEntryMode Pushed), which decides how it leaves.
#pragma once

#include "app/BaseScene.h"
#include "app/LifeToken.h"
#include "cocos2d.h"
#include "ui/CocosGUI.h"

// The direction in which a pupil's icon moves.
enum class OperType : int {
    SignIn = 1,   // an icon of the list not signed in: its pupil becomes signed in
    SignOut = 2,  // an icon of the ship: its pupil is signed out (and leaves its group)
};

class SignScene : public BaseScene {
public:
    // Icons per page of either list.
    static constexpr int kPageSize = 8;
    // The double-click window.
    static constexpr float kClickWindow = 0.5f;
    // From the end of the sail animation to grouping.
    static constexpr float kSailTime = 1.25f;

    // Autoreleased, or null when init fails.
    static SignScene* create();

    ~SignScene() override;
    void onEnter() override;
    // The engine's init, initData, initUI, the music, then the scene's own touch
    // listener (scene-graph priority, touches passed on).
    bool init() override;
    // Loads the roster into an empty CommonTools::students, or renumbers the seats
    // of the roster there by position; then no click, no drag, pages 1.
    void initData() override;
    // "SignScene.csb", its buttons, and both lists drawn.
    void initUI() override;

    // The drag of an icon between the lists.
    virtual bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);
    virtual void onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event);
    virtual void onTouchMoved(cocos2d::Touch* touch, cocos2d::Event* event);

    // "Balloon" at "BalloonPos", once the "Sign" frames are loaded.
    void playBalloons();
    // Redraws one list on its current page.
    void refreshUnsignedList();
    void refreshSignedList();
    // The touch handler of every list icon: a double click (two ended touches
    // within kClickWindow) moves the icon's pupil to the other list.
    void onIconTouch(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type, OperType kind);
    void onOneKeySignBtn();
    // list 0: not signed in, 1: signed in; step -1 or +1.
    void onPageBtn(int list, int step);
    // Pages of 8 of the list's pupils over the whole roster.
    int pageCount(int list) const;
    void onReturnBtn();
    void onConfirmBtn();
    void playSailAnimation();
    void playSeaAnimation();
    void goGroupScene();
    void forgetClick(float dt);

    cocos2d::ui::Widget* leftBtn = nullptr;
    cocos2d::ui::Widget* rightBtn = nullptr;
    cocos2d::ui::Widget* signPageUpBtn = nullptr;
    cocos2d::ui::Widget* signPageDownBtn = nullptr;
    // Root of "SignScene.csb", child of the scene.
    cocos2d::Node* root = nullptr;
    // The icon being dragged; null when none.
    cocos2d::ui::Widget* draggedIcon = nullptr;
    // The icon of a first click still waiting for its second; null when none.
    cocos2d::ui::Widget* lastClickedIcon = nullptr;
    // The dragged icon's position when the drag began.
    cocos2d::Vec2 dragOrigin;
    // The list of the dragged icon, an OperType value; 0 = no drag.
    int dragKind = 0;
    // Pages shown, from 1.
    int signedPage = 1;
    int unsignedPage = 1;
    // Confirm was pressed; later presses are ignored.
    bool confirmed = false;

protected:
    SignScene() = default;

private:
    // The panel of a list's icons ("Image5" or "ShipBgImg") and its icon number n.
    cocos2d::Node* listPanel(OperType kind) const;
    cocos2d::ui::Widget* listIcon(OperType kind, int n) const;
    void refreshList(OperType kind);
    // The roster position an icon stands for; -1 when its tag no longer fits the
    // roster.
    static int positionOf(const cocos2d::Node* icon);
    // Moves the pupil at a roster position to the other list; false (nobody
    // changed) when the pupil is there already.
    static bool movePupil(int position, OperType kind);

    // The roster position read from the dragged icon when the drag began: the drop
    // acts on it, whatever the icon shows by the time the finger lifts.
    int _dragPosition = -1;
    // The scene has asked the director to leave (Return or the end of the sail);
    // a second leave in the same frames is ignored.
    bool _leaving = false;
    // Silences what this screen gave the longer-lived player (the preload's end,
    // the sail's finish) once the screen is gone.
    LifeToken _life;
};
