/*
 * Creates scenes and layers in two steps, construction then init, and hands them out autoreleased.
 * Init takes the window size from the director, so that size must be set before create is called.
 * A coloured layer keeps its fill in the node's own colour and opacity, which draw reads back on
 * each call and turns into one untextured quad.
 */
#include "scene/Scene.h"

#include "scene/Director.h"
#include "scene/Renderer.h"

namespace cocos2d {

namespace {
// Deletes the object directly on failure, as nobody else holds it yet. On success the caller must
// retain it or add it to a parent to keep it.
template <class T>
T* make(T* obj, bool ok)
{
    if (ok) {
        obj->autorelease();
        return obj;
    }
    delete obj;
    return nullptr;
}
} // namespace

Scene::Scene()
{
    _ignoreAnchorPointForPosition = true;
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
}

Scene* Scene::create()
{
    auto* s = new Scene();
    return make(s, s->init());
}

bool Scene::init()
{
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Layer::Layer()
{
    _ignoreAnchorPointForPosition = true;
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
}

Layer* Layer::create()
{
    auto* l = new Layer();
    return make(l, l->init());
}

bool Layer::init()
{
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

LayerColor::LayerColor() = default;

LayerColor* LayerColor::create()
{
    auto* l = new LayerColor();
    return make(l, l->init());
}

LayerColor* LayerColor::create(const Color4B& color)
{
    auto* l = new LayerColor();
    return make(l, l->initWithColor(color));
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height)
{
    auto* l = new LayerColor();
    return make(l, l->initWithColor(color, width, height));
}

bool LayerColor::init()
{
    // Zero alpha makes draw return early until the opacity is raised.
    return initWithColor(Color4B(0, 0, 0, 0));
}

bool LayerColor::initWithColor(const Color4B& color)
{
    const Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height)
{
    // Must come before setContentSize below, because it sets the window size and would overwrite
    // the requested one.
    if (!Layer::init()) return false;
    _realColor = Color3B(color.r, color.g, color.b);
    // Alpha becomes the node's opacity: (255, 0, 0, 128) is stored as pure red at opacity 128, and
    // a later setOpacity replaces it.
    _realOpacity = color.a;
    setContentSize(Size(width, height));
    return true;
}

} // namespace cocos2d

namespace cocos2d {

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t)
{
    const uint8_t alpha = getDisplayedOpacity();
    if (!renderer || alpha == 0 || _contentSize.width <= 0.f || _contentSize.height <= 0.f) return;
    const Color3B c = getDisplayedColor();
    const Color4B color(c.r, c.g, c.b, alpha);
    const float w = _contentSize.width, h = _contentSize.height;
    // Corners follow the bottom-left, bottom-right, top-left, top-right order that drawQuad's
    // indices expect.
    const V3F_C4B_T2F quad[4] = {{Vec3(0, 0, 0), color, Tex2F()},
                                 {Vec3(w, 0, 0), color, Tex2F()},
                                 {Vec3(0, h, 0), color, Tex2F()},
                                 {Vec3(w, h, 0), color, Tex2F()}};
    renderer->drawQuad(nullptr, quad, transform, _blend);
}

} // namespace cocos2d
