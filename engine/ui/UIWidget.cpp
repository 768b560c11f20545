/*
 * Turns touches into highlight changes, touch events and clicks, and gives widgets shared code for
 * sizing, cloning and drawing textured quads. init() must run before touches can arrive, because
 * it creates the listener and wires it to the four onTouch methods. A touch that passes the hit
 * test sets _touchClaimed; the later callbacks do nothing without that flag, and ending,
 * cancelling or leaving the scene clears it. Changes of look and size are passed on through
 * onPressStateChanged() and onSizeChanged(), which derived kinds override. WidgetTexture holds a
 * counted reference to one texture and the pixel rectangle shown from it.
 */
#include "ui/UIWidget.h"

#include <cmath>

#include "base/Log.h"
#include "render/Sprite.h"
#include "render/Texture2D.h"
#include "render/TextureCache.h"
#include "scene/Director.h"
#include "scene/EventDispatcher.h"
#include "scene/Renderer.h"

namespace cocos2d {
namespace ui {

namespace {
// Node::clipsChildren is protected; a pointer to it formed through a derived class
// can be applied to any node, which lets the hit test ask every ancestor.
struct ClipQuery : Node {
    static bool clips(const Node* node) { return (node->*(&ClipQuery::clipsChildren))(); }
};

// Whether a node-to-world transform keeps some area (a zero scale collapses it and
// its inverse would map whole lines of the screen onto the widget's edge).
bool hasArea(const Mat4& m)
{
    // The determinant of the matrix's x/y part is the factor by which it scales areas: scale (0.5,
    // 0.5) gives 0.25, scale (0, 2) gives 0 and is refused. The absolute value lets mirrored
    // nodes, whose determinant is negative, pass.
    return std::fabs(m.m[0] * m.m[5] - m.m[1] * m.m[4]) > 1e-12f;
}

// Whether the world point lies inside the node's own rectangle, which must have area.
bool insideNode(const Node* node, const Vec2& worldPoint)
{
    const Size& size = node->getContentSize();
    // Written as negated comparisons so that NaN is refused along with zero and negative sizes. A
    // clipping ancestor without area therefore blocks every point.
    if (!(size.width > 0.f) || !(size.height > 0.f)) return false;
    const Mat4 toWorld = node->getNodeToWorldTransform();
    if (!hasArea(toWorld)) return false;
    // Testing in the node's own space keeps the rectangle upright, so rotated, skewed and scaled
    // nodes need no special case.
    const Vec2 local = toWorld.getInversed().transformPoint(worldPoint);
    return Rect(Vec2::ZERO, size).containsPoint(local);
}
} // namespace

// ---- WidgetTexture -------------------------------------------------------------

WidgetTexture::~WidgetTexture()
{
    CC_SAFE_RELEASE(_texture);
}

WidgetTexture::WidgetTexture(const WidgetTexture& other)
    : _texture(other._texture), _rect(other._rect), _file(other._file), _type(other._type)
{
    // Each copy holds its own reference, which its own destructor or clear() gives back.
    CC_SAFE_RETAIN(_texture);
}

WidgetTexture& WidgetTexture::operator=(const WidgetTexture& other)
{
    if (this == &other) return *this;
    CC_SAFE_RETAIN(other._texture);
    CC_SAFE_RELEASE(_texture);
    _texture = other._texture;
    _rect = other._rect;
    _file = other._file;
    _type = other._type;
    return *this;
}

void WidgetTexture::clear()
{
    CC_SAFE_RELEASE_NULL(_texture);
    _rect = Rect::ZERO;
    _file.clear();
    _type = Widget::TextureResType::LOCAL;
}

bool WidgetTexture::load(const std::string& file, Widget::TextureResType type)
{
    // The old image goes before the new one is looked up, so a failed load leaves an empty slot
    // with no file name and type LOCAL, not the previous picture.
    clear();
    if (file.empty()) return false;
    Texture2D* texture = nullptr;
    Rect rect;
    if (type == Widget::TextureResType::PLIST) {
        SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(file);
        if (frame && frame->getTexture()) {
            texture = frame->getTexture();
            rect = frame->getRectInPixels();
        } else {
            log("ui: no sprite frame named '%s'", file.c_str());
            return false;
        }
    } else {
        // The cache writes the log line for a missing or undecodable file.
        texture = Director::getInstance()->getTextureCache()->addImage(file);
        if (!texture) return false;
        rect = Rect(0.f, 0.f, static_cast<float>(texture->getPixelsWide()),
                    static_cast<float>(texture->getPixelsHigh()));
    }
    // The slot's own reference, balanced in clear() and the destructor; it keeps the texture alive
    // whatever its other holders do.
    texture->retain();
    _texture = texture;
    _rect = rect;
    _file = file;
    _type = type;
    return true;
}

Size WidgetTexture::getNaturalSize() const
{
    if (!_texture) return Size::ZERO;
    const float f = Director::getInstance()->getContentScaleFactor();
    // With a content scale factor of 2, a part 200 pixels wide measures 100 design units. A factor
    // of zero or less leaves the pixel size as it is, which avoids the division.
    return f > 0.f ? _rect.size / f : _rect.size;
}

// ---- Widget --------------------------------------------------------------------

Widget::Widget()
{
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
    _cascadeColor = true;
    _cascadeOpacity = true;
    // Overrides the member's default of true: a plain widget starts with a custom size, and a kind
    // that adapts to its content has to switch this on.
    _ignoreSize = false;
}

Widget::~Widget()
{
    CC_SAFE_RELEASE_NULL(_touchListener);
}

Widget* Widget::create()
{
    auto* w = new Widget();
    if (w->init()) {
        w->autorelease();
        return w;
    }
    // autorelease() has not run on this path, so nothing else would free the object.
    delete w;
    return nullptr;
}

bool Widget::init()
{
    if (!Node::init()) return false;
    // A repeated init() keeps the first listener; a second one would handle each touch twice.
    if (_touchListener) return true;
    _touchListener = EventListenerTouchOneByOne::create();
    // The widget's own reference, released in the destructor, so the setters can still use the
    // pointer if the dispatcher lets go of the listener first.
    _touchListener->retain();
    _touchListener->setSwallowTouches(_swallowTouches);
    // Touch is off by default, so a new widget's listener starts disabled until
    // setTouchEnabled(true).
    _touchListener->setEnabled(_touchEnabled);
    // The listener dies with the widget (the node removes its listeners), so the raw
    // pointer never outlives it.
    _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    _touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    return true;
}

void Widget::onEnter()
{
    Node::onEnter();
}

void Widget::onExit()
{
    // A widget that leaves in the middle of its touch gets no more of it; the press
    // highlight goes with it.
    if (_touchClaimed) {
        // With the flag cleared, any later move, end or cancel of this touch returns at once. The
        // touch slot gets no CANCELED event here.
        _touchClaimed = false;
        setHighlighted(false);
    }
    Node::onExit();
}

void Widget::addTouchEventListener(const ccWidgetTouchCallback& callback)
{
    _touchEventCallback = callback;
}

void Widget::addClickEventListener(const ccWidgetClickCallback& callback)
{
    _clickEventCallback = callback;
}

void Widget::setTouchEnabled(bool enabled)
{
    _touchEnabled = enabled;
    if (_touchListener) _touchListener->setEnabled(enabled);
}

void Widget::setEnabled(bool enabled)
{
    // An unchanged value returns early, so onPressStateChanged() runs only on a real change. The
    // listener stays on; it is hitTest() that turns touches away from a disabled widget.
    if (_enabled == enabled) return;
    _enabled = enabled;
    onPressStateChanged();
}

void Widget::setBright(bool bright)
{
    if (_bright == bright) return;
    _bright = bright;
    onPressStateChanged();
}

void Widget::setHighlighted(bool highlighted)
{
    if (_highlighted == highlighted) return;
    _highlighted = highlighted;
    onPressStateChanged();
}

Widget::BrightStyle Widget::getBrightStyle() const
{
    // Not being bright wins over the highlight: a highlighted widget that is not bright still
    // reports NONE.
    if (!_bright) return BrightStyle::NONE;
    return _highlighted ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL;
}

void Widget::setSwallowTouches(bool swallow)
{
    _swallowTouches = swallow;
    if (_touchListener) _touchListener->setSwallowTouches(swallow);
}

// ---- hit test ------------------------------------------------------------------

bool Widget::isReachable(const Vec2& worldPoint) const
{
    if (!_visible) return false;
    for (const Node* p = _parent; p; p = p->getParent()) {
        if (!p->isVisible()) return false;
        // The point must lie inside each clipping ancestor, not just the nearest, because nested
        // clips cut each other down.
        if (ClipQuery::clips(p) && !insideNode(p, worldPoint)) return false;
    }
    return true;
}

bool Widget::hitTestLocal(const Vec2& localPoint) const
{
    return Rect(Vec2::ZERO, _contentSize).containsPoint(localPoint);
}

bool Widget::hitTest(const Vec2& worldPoint) const
{
    // The cheap flags come first, before the walk up the parents and the matrix inverse.
    if (!_touchEnabled || !_enabled) return false;
    if (!isReachable(worldPoint)) return false;
    const Mat4 toWorld = getNodeToWorldTransform();
    if (!hasArea(toWorld)) return false;
    return hitTestLocal(toWorld.getInversed().transformPoint(worldPoint));
}

// ---- touches -------------------------------------------------------------------

bool Widget::sendTouchEvent(TouchEventType type)
{
    if (_touchEventCallback) {
        // The handler may remove the widget from its parent, so the guard keeps it alive until
        // stillAlive() has been read. After a false result the caller must not touch members,
        // since the guard's reference is gone by then.
        RefGuard keep(this);
        auto callback = _touchEventCallback;  // the handler may replace the slot
        callback(this, type);
        if (!stillAlive()) return false;
    }
    return true;
}

bool Widget::sendClick()
{
    if (_clickEventCallback) {
        RefGuard keep(this);
        auto callback = _clickEventCallback;
        callback(this);
        if (!stillAlive()) return false;
    }
    return true;
}

bool Widget::onTouchBegan(Touch* touch, Event*)
{
    // Drops any claim left from an earlier touch, so a miss cannot leave the later callbacks
    // active.
    _touchClaimed = false;
    const Vec2 p = touch->getLocation();
    if (!hitTest(p)) return false;
    _touchBeganPosition = p;
    _touchClaimed = true;
    setHighlighted(true);
    // The result can be ignored because no member is used afterwards. Claim and highlight are set
    // before the call, so the handler sees the pressed state, and onExit() can undo both if it
    // removes the widget.
    sendTouchEvent(TouchEventType::BEGAN);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*)
{
    if (!_touchClaimed) return;
    _touchMovePosition = touch->getLocation();
    // The highlight follows the finger: dragging off the widget drops it, and dragging back on
    // restores it while the claim lasts.
    setHighlighted(hitTest(_touchMovePosition));
    sendTouchEvent(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, Event*)
{
    if (!_touchClaimed) return;
    _touchClaimed = false;
    _touchEndPosition = touch->getLocation();
    // The release point counts as a last move (without a MOVED event of its own).
    const bool wasHighlighted = hitTest(_touchEndPosition);
    setHighlighted(false);
    if (wasHighlighted) {
        // The click follows ENDED only if the widget is still running, so an ENDED handler that
        // removes it suppresses the click. Merely disabling the widget there does not.
        if (sendTouchEvent(TouchEventType::ENDED)) sendClick();
    } else {
        sendTouchEvent(TouchEventType::CANCELED);
    }
}

void Widget::onTouchCancelled(Touch* touch, Event*)
{
    if (!_touchClaimed) return;
    _touchClaimed = false;
    _touchEndPosition = touch->getLocation();
    setHighlighted(false);
    sendTouchEvent(TouchEventType::CANCELED);
}

// ---- size ----------------------------------------------------------------------

void Widget::ignoreContentAdaptWithSize(bool ignore)
{
    _ignoreSize = ignore;
    // Switching adaptation on resizes at once; switching it off keeps the current size as the
    // custom one.
    if (ignore) setNaturalSize(getVirtualRendererSize());
}

void Widget::setContentSize(const Size& size)
{
    Node::setContentSize(size);
    onSizeChanged();
}

void Widget::setNaturalSize(const Size& size)
{
    // True only during this call, so an onSizeChanged() override can tell a size taken from the
    // content from one set in code.
    _settingNaturalSize = true;
    setContentSize(size);
    _settingNaturalSize = false;
}

// ---- clone ---------------------------------------------------------------------

Widget* Widget::createCloneInstance()
{
    return Widget::create();
}

void Widget::copySpecialProperties(Widget*) {}

void Widget::copyProperties(Widget* model)
{
    setName(model->getName());
    setTag(model->getTag());
    setActionTag(model->getActionTag());
    setAnchorPoint(model->getAnchorPoint());
    setIgnoreAnchorPointForPosition(model->isIgnoreAnchorPointForPosition());
    setPosition(model->getPosition());
    setScale(model->getScaleX(), model->getScaleY());
    setRotation(model->getRotation());
    setSkewX(model->getSkewX());
    setSkewY(model->getSkewY());
    setLocalZOrder(model->getLocalZOrder());
    setGlobalZOrder(model->getGlobalZOrder());
    setVisible(model->isVisible());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    setCascadeColorEnabled(model->isCascadeColorEnabled());
    setCascadeOpacityEnabled(model->isCascadeOpacityEnabled());
    setTouchEnabled(model->isTouchEnabled());
    setEnabled(model->isEnabled());
    setBright(model->isBright());
    setSwallowTouches(model->isSwallowTouches());
    // The kind's content (textures, texts) first, then the size, which wins over the
    // natural size a load may have set.
    _ignoreSize = model->_ignoreSize;
    copySpecialProperties(model);
    // Calls the Node version directly, bypassing setContentSize() overrides, so the hook has to be
    // run by hand on the next line.
    Node::setContentSize(model->getContentSize());
    onSizeChanged();
}

Widget* Widget::clone()
{
    Widget* copy = createCloneInstance();
    if (!copy) return nullptr;
    copy->copyProperties(this);
    for (Node* child : _children) {
        // Children that are not widgets are left out of the copy, together with everything below
        // them.
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            if (Widget* childCopy = widget->clone()) copy->addChild(childCopy, childCopy->getLocalZOrder());
        }
    }
    return copy;
}

// ---- drawing -------------------------------------------------------------------

Color4B Widget::displayedColor4B() const
{
    return Color4B(getDisplayedColor(), getDisplayedOpacity());
}

void Widget::drawTexture(Renderer* renderer, const Mat4& transform, Texture2D* texture, const Rect& px,
                         const Rect& dest, bool flipX, bool flipY) const
{
    if (!renderer || !texture) return;
    if (!(dest.size.width > 0.f) || !(dest.size.height > 0.f)) return;
    if (!(px.size.width > 0.f) || !(px.size.height > 0.f)) return;
    const float tw = static_cast<float>(texture->getPixelsWide());
    const float th = static_cast<float>(texture->getPixelsHigh());
    if (tw <= 0.f || th <= 0.f) return;
    const Color4B color = displayedColor4B();
    if (color.a == 0) return;
    // Pixels become fractions of the texture: a part starting at x = 32 and 64 wide in a 256-pixel
    // texture gives u from 0.125 to 0.375. Swapping the two ends mirrors the image without moving
    // the quad.
    float u0 = px.getMinX() / tw, u1 = px.getMaxX() / tw;
    float v0 = px.getMinY() / th, v1 = px.getMaxY() / th;
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    const float x0 = dest.getMinX(), x1 = dest.getMaxX(), y0 = dest.getMinY(), y1 = dest.getMaxY();
    V3F_C4B_T2F quad[4];
    // Corners run bottom left, bottom right, top left, top right. The lower edge takes v1 because
    // y grows upwards in the widget while v grows downwards in the image.
    quad[0] = V3F_C4B_T2F{Vec3(x0, y0, 0.f), color, Tex2F(u0, v1)};
    quad[1] = V3F_C4B_T2F{Vec3(x1, y0, 0.f), color, Tex2F(u1, v1)};
    quad[2] = V3F_C4B_T2F{Vec3(x0, y1, 0.f), color, Tex2F(u0, v0)};
    quad[3] = V3F_C4B_T2F{Vec3(x1, y1, 0.f), color, Tex2F(u1, v0)};
    renderer->drawQuad(texture, quad, transform, BlendFunc::ALPHA_NON_PREMULTIPLIED);
}

} // namespace ui
} // namespace cocos2d
