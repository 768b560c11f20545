// The base of the ui family: a node that takes touches through its own listener,
// with a highlight, a touch-event slot and a click slot.
#pragma once

#include <functional>
#include <string>

#include "base/Math.h"
#include "render/GLTypes.h"
#include "scene/Node.h"

namespace cocos2d {

class EventListenerTouchOneByOne;
class Event;
class Texture2D;
class Touch;

namespace ui {

class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    enum class TextureResType { LOCAL, PLIST };
    enum class BrightStyle { NONE, NORMAL, HIGHLIGHT };

    using ccWidgetTouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    using ccWidgetClickCallback = std::function<void(Ref* sender)>;

    static Widget* create();
    bool init() override;
    ~Widget() override;

    // ---- listener slots: each add replaces the previous function of its slot ----
    void addTouchEventListener(const ccWidgetTouchCallback& callback);
    void addClickEventListener(const ccWidgetClickCallback& callback);
    bool hasTouchEventListener() const { return static_cast<bool>(_touchEventCallback); }
    bool hasClickEventListener() const { return static_cast<bool>(_clickEventCallback); }

    // ---- touch state ----
    // Only a touch-enabled widget takes touches; its listener is off otherwise.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    // A disabled widget takes no touches and shows its disabled look.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    // The look only: a widget that is not bright draws in its disabled look.
    virtual void setBright(bool bright);
    bool isBright() const { return _bright; }
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const { return _highlighted; }
    BrightStyle getBrightStyle() const;
    // On by default: a claimed touch does not reach the listeners below.
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return _swallowTouches; }
    // Whether the widget has claimed the touch that is going on.
    bool isTouchClaimed() const { return _touchClaimed; }

    // The widget's own touch listener (registered at its scene-graph priority).
    EventListenerTouchOneByOne* getTouchListener() const { return _touchListener; }

    // ---- hit test ----
    // Whether a world point lands on the widget right now: enabled and touch-enabled,
    // the widget and all ancestors visible, the point inside the widget's rectangle
    // (through the full inverse transform, edges included) and inside the rectangle
    // of every ancestor that clips its children. Opacity plays no part.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // The geometric part alone: the point lies inside the widget's own area.
    virtual bool hitTestLocal(const Vec2& localPoint) const;
    // Every ancestor visible and every clipping ancestor containing the point.
    bool isReachable(const Vec2& worldPoint) const;

    // ---- size adaptation ----
    // true: the content size follows the texture or text; false: the content size is
    // the custom size and the content is stretched (or laid out) to it. A content size
    // set in code always takes effect at once; while adaptation is on, the next load of
    // a texture or text resets it to the natural size.
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }
    void setContentSize(const Size& size) override;
    // The size the content would have by itself (texture or text size).
    virtual Size getVirtualRendererSize() const { return _contentSize; }

    // ---- copies ----
    // A deep copy of this widget and its widget children (kind, textures, sizes,
    // geometry, colour, opacity, z, tag, name, visibility, flags, texts). The copy is
    // unparented, not running and autoreleased; listeners are not copied.
    Widget* clone();

    void onEnter() override;
    void onExit() override;

    Widget();

protected:
    // The touch callbacks of the internal listener; kinds extend them.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // Sends one event to the touch slot (and, for ENDED, then the click slot). False
    // when the widget left the running scene meanwhile: nothing more of it may run.
    bool sendTouchEvent(TouchEventType type);
    bool sendClick();
    // Whether the widget is still part of the scene it was touched in.
    bool stillAlive() const { return isRunning(); }

    // The look changed (enabled, bright or highlighted).
    virtual void onPressStateChanged() {}
    // The content size changed (from code or from the content).
    virtual void onSizeChanged() {}
    // Sets the content size from the texture or text (adaptation on).
    void setNaturalSize(const Size& size);

    // Clone support: a new empty widget of the same kind, and the copy of this
    // widget's own properties into it.
    virtual Widget* createCloneInstance();
    virtual void copySpecialProperties(Widget* model);
    void copyProperties(Widget* model);

    // Draws a part (in pixels) of a texture over a rectangle of the widget's space,
    // tinted with the widget's displayed colour and opacity.
    void drawTexture(Renderer* renderer, const Mat4& transform, Texture2D* texture, const Rect& rectInPixels,
                     const Rect& dest, bool flipX = false, bool flipY = false) const;
    Color4B displayedColor4B() const;

    EventListenerTouchOneByOne* _touchListener = nullptr;
    ccWidgetTouchCallback _touchEventCallback;
    ccWidgetClickCallback _clickEventCallback;
    bool _touchEnabled = false;
    bool _enabled = true;
    bool _bright = true;
    bool _highlighted = false;
    bool _swallowTouches = true;
    bool _touchClaimed = false;
    bool _ignoreSize = true;
    bool _settingNaturalSize = false;
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;
};

// Where a widget's image comes from.
struct ResourceData {
    int type = 0;  // Widget::TextureResType as an int
    std::string file;
};

// One image of a widget: the file asked for, and the texture and part of it that
// were found (none when the file was missing or undecodable).
class WidgetTexture {
public:
    WidgetTexture() = default;
    ~WidgetTexture();
    WidgetTexture(const WidgetTexture& other);
    WidgetTexture& operator=(const WidgetTexture& other);

    // Loads a file: LOCAL through the search paths, PLIST as a named sprite frame.
    // A missing file logs one line and leaves no texture; "" just clears the slot.
    // True when a texture is shown afterwards.
    bool load(const std::string& file, Widget::TextureResType type);
    void clear();

    bool hasTexture() const { return _texture != nullptr; }
    Texture2D* getTexture() const { return _texture; }
    // The shown part of the texture, in pixels.
    const Rect& getRect() const { return _rect; }
    // The file of the last successful load ("" when none is shown).
    const std::string& getFile() const { return _file; }
    Widget::TextureResType getType() const { return _type; }
    // The size of the shown part in design units (pixels / content scale factor).
    Size getNaturalSize() const;

private:
    Texture2D* _texture = nullptr;
    Rect _rect;
    std::string _file;
    Widget::TextureResType _type = Widget::TextureResType::LOCAL;
};

} // namespace ui
} // namespace cocos2d
