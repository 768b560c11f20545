// Scenes and layers: full-window nodes whose local space is the design space.
#pragma once

#include "render/GLTypes.h"
#include "scene/Node.h"

namespace cocos2d {

class Scene : public Node {
public:
    static Scene* create();
    // Takes the window's size and places its origin at its position.
    bool init() override;

protected:
    Scene();
};

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

protected:
    Layer();
};

// A layer filled with one colour.
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float w) { setContentSize(Size(w, _contentSize.height)); }
    void changeHeight(float h) { setContentSize(Size(_contentSize.width, h)); }
    void changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }

    void setBlendFunc(const BlendFunc& blend) { _blend = blend; }
    const BlendFunc& getBlendFunc() const { return _blend; }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    LayerColor();
    BlendFunc _blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
};

} // namespace cocos2d
