// The lesson hub's settings drawer from "TabLayer.csb": the handle "SetBtn"
// slides the panel "SetBgImg" in and out with the layout's timelines "SetOpen"
// and "SetClose"; the panel's buttons end the program ("SetBtn1"), start a break
// with the break pop-up ("SetBtn2") and open the supplementary reading, tab 8 of
// the section bar ("SetBtn3"). Every button acts on touch ended, without sound.
#pragma once

#include "app/BaseLayer.h"
#include "app/LifeToken.h"
#include "cocos2d.h"
#include "ui/CocosGUI.h"

class TabLayer : public BaseLayer {
public:
    // Drawing order at which the hub adds the drawer.
    static constexpr int kZOrder = 102;

    CREATE_FUNC(TabLayer);
    ~TabLayer() override;

    // BaseLayer's init (engine init, initData, initUI), then the drawer closed.
    bool init() override;
    // Loads "TabLayer.csb", wires "SetBtn" to toggleDrawer, then initSetBtns.
    void initUI() override;
    // "SetBtn1" to onExitBtn, "SetBtn2" to onBreakBtn, "SetBtn3" to onAdditionBtn.
    void initSetBtns();

    // Plays "SetClose" on "SetBgImg" when the drawer is open, else "SetOpen" (at
    // once, also over a clip still running), then flips drawerOpen.
    void toggleDrawer(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type);
    // Ends the process with code 0, without a question.
    void onExitBtn(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type);
    // A break pop-up at 104 on this layer, shown as the break panel with
    // removePopup of that pop-up as its callback; then the drawer closes.
    void onBreakBtn(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type);
    // Tab 8 of the hub's section bar (nothing without a bar); then the drawer closes.
    void onAdditionBtn(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type);
    // Removes the pop-up from its parent with cleanup; nothing is touched after.
    void removePopup(cocos2d::Node* popup);

    // Root of "TabLayer.csb"; null when the layout could not be loaded.
    cocos2d::Node* rootNode = nullptr;
    // The panel is (being) slid in.
    bool drawerOpen = false;

private:
    // Plays the clip of "TabLayer.csb" on "SetBgImg" (no loop, no end callback).
    void playDrawerClip(const char* clip);
    // Plays "SetClose" and flips the flag, as the panel's buttons do after acting.
    void closeAfterUse();

    // Ties the pop-up's callback to the drawer's life.
    LifeToken _life;
};
