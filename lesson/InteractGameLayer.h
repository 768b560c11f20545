// The game section (tab 4): hosts the game frame, which covers the window and
// takes every touch, at drawing order 103 above the function-button bar. It
// binds the six function buttons (Left opens tab 3, Right tab 5) but chooses
// none of them: they stay as the previous owner left them, and as the frame
// swallows every touch they are not reached while it is shown.
#pragma once

#include "app/BaseLayer.h"
#include "app/LifeToken.h"
#include "cocos2d.h"
#include "lesson/FuncBtnLayer.h"

class InteractGameLayer : public BaseLayer {
public:
    CREATE_FUNC(InteractGameLayer);
    ~InteractGameLayer() override;

    // Binds the function buttons and adds a new game frame.
    void initUI() override;
    // Leaving the screen: the function buttons bound here fall silent at once.
    void cleanup() override;
    // On the touch's end only: Left and Right open the neighbouring tabs; the
    // other four do nothing.
    void onFuncBtn(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type, FuncBtn button);

private:
    LifeToken _life;
};
