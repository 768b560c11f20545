// The full-screen pop-up of "PopupLayer.csb" with three panels: the break panel
// (screen lock, the "BreakRest" animation), the break-start panel (the
// "BreakStart" animation, then the caller's callback) and the finish panel (the
// "ShowFinish" timeline; showing it clears the roster and the group scores).
// "Button1" ends the program, "Button2" returns to the login screen.
#pragma once

#include <functional>

#include "app/LifeToken.h"
#include "cocos2d.h"

// The kind of a pop-up: the panel "PopupPanel%d" it shows.
enum class PopupType : int { BreakRest = 1, BreakStart = 2, ShowFinish = 3 };

class PopupLayer : public cocos2d::Layer {
public:
    // Drawing order at which callers add the pop-up.
    static constexpr int kZOrder = 104;

    CREATE_FUNC(PopupLayer);
    ~PopupLayer() override;
    bool init() override;
    // Loads the layout and wires "Button1" and "Button2".
    virtual void initUI();

    // Stores kind and callback, then shows the panel of the kind (nothing more
    // when the layout has none).
    void show(int kind, const std::function<void()>& callback);
    // A touch on the shown panel (and the end of the break-start animation).
    void onPanelClick();
    void showBreakPanel(cocos2d::Node* panel);
    void onExitBtn(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type);
    void onReturnLoginBtn(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type);
    void onLockBtn(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type);
    void onUnlockBtn(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type);

    cocos2d::Node* rootNode = nullptr;
    int kind = 0;
    std::function<void()> callback;

private:
    // Ties the animation's finish callback to this pop-up's life.
    LifeToken _life;
};
