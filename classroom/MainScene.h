// The lesson hub, on which a lecture is run: "MainScene.csb" with its ledge of
// buttons at drawing order 0, the section bar at 100 (opening the review first),
// the function-button bar at 102 and the settings drawer above it, also at 102.
// Both bars are kept in CommonTools for the sections, pages and games. "ReturnBtn"
// goes back to grouping; "SignBtn" pushes the roll call over the lesson, which
// pops back to the hub as it was. The hub starts no music.
#pragma once

#include "app/BaseScene.h"
#include "cocos2d.h"

class MainScene : public BaseScene {
public:
    // Drawing orders of the hub's layout and bars.
    static constexpr int kLayoutZOrder = 0;
    static constexpr int kNavZOrder = 100;
    static constexpr int kFuncBtnZOrder = 102;

    // Autoreleased, or null when init fails.
    static MainScene* create();

    // Forgets the bars in CommonTools when they are still this hub's.
    ~MainScene() override;
    // The engine's onEnter, then the "Main" preload (no callback): the loading
    // screen covers the hub until the break animations are loaded.
    void onEnter() override;
    bool init() override;
    // The layout, then the function-button bar, the section bar (tab 1 selected)
    // and the drawer, then the ledge buttons. A bar whose init fails is neither
    // added nor kept (its CommonTools pointer is null).
    void initUI() override;

    // Replaces the hub by a new grouping screen; the entry mode is left as it is.
    void onReturnBtn();
    // Sets the entry mode to Pushed, then pushes a new roll call.
    void onSignBtn();

protected:
    MainScene() = default;
};
