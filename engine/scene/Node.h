// The node tree: ownership, order, geometry, colour, actions, timers and touches
// of everything on screen.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/Math.h"
#include "base/Ref.h"
#include "base/Vector.h"
#include "scene/Scheduler.h"

namespace cocos2d {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    virtual bool init();
    ~Node() override;

    // ---- tree ----
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);

    Node* getParent() const { return _parent; }
    // Children sorted by local z, then by arrival.
    const Vector<Node*>& getChildren() const { return _children; }
    std::size_t getChildrenCount() const { return _children.size(); }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // The scene this node is part of, or null.
    Scene* getScene() const;

    void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }
    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    // The number by which layout timelines find the node (INVALID_TAG: none).
    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }

    // A new value re-sorts the node among its siblings at once and makes it the last
    // arrival among its equals; the same value changes nothing.
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return _localZOrder; }
    virtual void setGlobalZOrder(float z) { _globalZOrder = z; }
    float getGlobalZOrder() const { return _globalZOrder; }
    unsigned long long getOrderOfArrival() const { return _orderOfArrival; }

    // ---- geometry ----
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return _position; }
    void getPosition(float* x, float* y) const;
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return _contentSize; }
    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float sx);
    virtual void setScaleY(float sy);
    float getScale() const { return _scaleX; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    virtual void setRotation(float degrees);
    float getRotation() const { return _rotation; }
    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);
    float getSkewX() const { return _skewX; }
    float getSkewY() const { return _skewY; }
    // Scenes and layers place their origin (not their anchor) at their position.
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    Mat4 getNodeToParentTransform() const;
    Mat4 getParentToNodeTransform() const;
    Mat4 getNodeToWorldTransform() const;
    Mat4 getWorldToNodeTransform() const;
    // The axis-aligned box of (0, 0, width, height) in the parent's space.
    Rect getBoundingBox() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;

    // ---- look ----
    virtual void setVisible(bool visible) { _visible = visible; }
    bool isVisible() const { return _visible; }
    virtual void setOpacity(uint8_t opacity) { _realOpacity = opacity; }
    uint8_t getOpacity() const { return _realOpacity; }
    // Opacity and colour as drawn: multiplied by the parent's when it cascades
    // (inline for the common case of a parent that does not).
    uint8_t getDisplayedOpacity() const
    {
        return _parent && _parent->_cascadeOpacity ? cascadedOpacity() : _realOpacity;
    }
    virtual void setColor(const Color3B& color) { _realColor = color; }
    const Color3B& getColor() const { return _realColor; }
    Color3B getDisplayedColor() const
    {
        return _parent && _parent->_cascadeColor ? cascadedColor() : _realColor;
    }
    virtual void setCascadeOpacityEnabled(bool enabled) { _cascadeOpacity = enabled; }
    bool isCascadeOpacityEnabled() const { return _cascadeOpacity; }
    virtual void setCascadeColorEnabled(bool enabled) { _cascadeColor = enabled; }
    bool isCascadeColorEnabled() const { return _cascadeColor; }

    // ---- lifecycle ----
    // Enters the children first, then runs this node's actions, timers and listeners.
    virtual void onEnter();
    // Pauses this node, then exits the children.
    virtual void onExit();
    // Stops the actions and timers of the whole subtree.
    virtual void cleanup();
    bool isRunning() const { return _running; }
    // Pauses or resumes this node's actions, timers and listeners.
    virtual void pause();
    virtual void resume();

    // ---- drawing seam ----
    // Draws the node with the director's current renderer, under its parent's world
    // transform (its own transform alone when it has no parent).
    void visit();
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);

    // ---- actions ----
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // ---- timers ----
    virtual void update(float dt);
    void scheduleUpdate();
    void unscheduleUpdate();
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, float interval);
    void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void unschedule(SEL_SCHEDULE selector);
    bool isScheduled(SEL_SCHEDULE selector) const;
    void schedule(const std::function<void(float)>& callback, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat,
                  float delay, const std::string& key);
    void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // ---- services ----
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }

    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }
    void setUserObject(Ref* object);
    Ref* getUserObject() const { return _userObject; }

protected:
    Node();

    // Whether the subtree is drawn only inside this node's rectangle.
    virtual bool clipsChildren() const { return false; }

    uint8_t cascadedOpacity() const;
    Color3B cascadedColor() const;

    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child);

    Node* _parent = nullptr;
    Vector<Node*> _children;
    std::string _name;
    int _tag = INVALID_TAG;
    int _actionTag = INVALID_TAG;
    int _localZOrder = 0;
    float _globalZOrder = 0.f;
    unsigned long long _orderOfArrival = 0;

    Vec2 _position;
    Vec2 _anchorPoint;
    Size _contentSize;
    float _scaleX = 1.f;
    float _scaleY = 1.f;
    float _rotation = 0.f;
    float _skewX = 0.f;
    float _skewY = 0.f;
    bool _ignoreAnchorPointForPosition = false;

    bool _visible = true;
    uint8_t _realOpacity = 255;
    Color3B _realColor = Color3B::WHITE;
    bool _cascadeOpacity = false;
    bool _cascadeColor = false;

    bool _running = false;

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;

    void* _userData = nullptr;
    Ref* _userObject = nullptr;
};

} // namespace cocos2d
