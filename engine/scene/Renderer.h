// The seam between the node tree and whatever draws it. The default renderer draws
// nothing, which is what the headless mode runs with.
#pragma once

namespace cocos2d {

class Scene;

class Renderer {
public:
    virtual ~Renderer() = default;
    // Called once per tick, around the visit of the running scene.
    virtual void beginFrame() {}
    virtual void endFrame() {}
};

} // namespace cocos2d
