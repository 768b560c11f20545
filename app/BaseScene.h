// The base of the program's screens: a scene that can switch to other scenes by
// name, whose init runs the engine's init, then initData, then initUI, and whose
// destruction purges the texture and sprite-frame caches of what is unused.
#pragma once

#include "cocos2d.h"

#include "ProcedureManager.h"

class BaseScene : public cocos2d::Scene, public ProcedureManager {
public:
    CREATE_FUNC(BaseScene);

    // The engine's Scene::init; false when that fails, otherwise initData, then
    // initUI, then true.
    bool init() override;

    // Resets the subclass's members. Empty here.
    virtual void initData();
    // Loads the subclass's layout, adds it and wires its widgets. Empty here.
    virtual void initUI();

    // Drops unused textures and sprite frames. Sound is left alone.
    ~BaseScene() override;

protected:
    BaseScene() = default;
};
