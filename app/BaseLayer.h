// The base of the program's panels: a layer whose init runs the engine's init,
// then initData, then initUI, and whose destruction stops the current sound
// effect and purges the texture and sprite-frame caches of what is unused.
#pragma once

#include "cocos2d.h"

class BaseLayer : public cocos2d::Layer {
public:
    CREATE_FUNC(BaseLayer);

    // The engine's Layer::init; false when that fails, otherwise initData, then
    // initUI, then true. Subclasses overriding init keep these three steps first.
    bool init() override;

    // Resets the subclass's members. Empty here.
    virtual void initData();
    // Loads the subclass's layout, adds it and wires its widgets. Empty here.
    virtual void initUI();

    // Stops the effect channel, then drops unused textures and sprite frames.
    ~BaseLayer() override;

protected:
    BaseLayer() = default;
};
