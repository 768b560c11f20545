// The lesson screen's bar of six function buttons from "BaseLayer.csb". The bar
// only decides which buttons are visible; whichever section layer, page frame or
// reading page is built last binds its own handler to all six and so becomes
// their owner. A binding made through bindButtons is tied to its owner's
// LifeToken: once the owner is gone the buttons keep their visibility but do
// nothing until the next owner binds them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/BaseLayer.h"
#include "app/LifeToken.h"
#include "cocos2d.h"

// The six buttons, in the bar's list order.
enum class FuncBtn : int { Left = 0, Right = 1, Reset = 2, Confirm = 3, Up = 4, Down = 5 };

class FuncBtnLayer : public BaseLayer {
public:
    using Handler = std::function<void(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type, FuncBtn button)>;

    CREATE_FUNC(FuncBtnLayer);

    // Loads "BaseLayer.csb", adds it and collects "LeftBtn", "RightBtn",
    // "ResetBtn", "ConfirmBtn", "UpBtn", "DownBtn" (a missing one is a null entry).
    void initUI() override;

    // Hides all six, then shows the buttons whose numbers the "&"-joined spec
    // lists (empty pieces skipped, leading digits read, numbers outside 0-5
    // ignored).
    void showBtns(const std::string& spec);

    // Installs on button i (0-5) a touch-event listener that calls handler with
    // FuncBtn i, replacing the previous owner's; the listener does nothing once
    // `owner` is destroyed.
    void bindButtons(const LifeToken& owner, const Handler& handler);

    // Button i in FuncBtn order, or null (missing from the layout, or i outside).
    cocos2d::ui::Widget* getButton(FuncBtn button) const;
    const std::vector<cocos2d::ui::Widget*>& getButtons() const { return _buttons; }

private:
    std::vector<cocos2d::ui::Widget*> _buttons;
};
