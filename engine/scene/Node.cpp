/*
 * Keeps the scene tree and what each node carries: its transform, its look, and the timers,
 * actions and listeners registered for it with the shared services. Children stay sorted by z, and
 * drawing, searching and touch order build on that. Entering starts a subtree, leaving pauses it,
 * and cleanup removes its actions and timers. Since callbacks may change the tree, the lifecycle
 * methods go through copies of the child list. Transforms and cascaded values are computed anew
 * from the parent chain at each call, with nothing cached.
 */
#include "scene/Node.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Log.h"
#include "scene/Action.h"
#include "scene/ActionManager.h"
#include "scene/Director.h"
#include "scene/EventDispatcher.h"
#include "scene/Renderer.h"
#include "scene/Scene.h"

namespace cocos2d {

namespace {
unsigned long long g_arrivalCounter = 0;
}

Node::Node()
{
    Director* director = Director::getInstance();
    _scheduler = director->getScheduler();
    _actionManager = director->getActionManager();
    _eventDispatcher = director->getEventDispatcher();
    _scheduler->retain();
    _actionManager->retain();
    _eventDispatcher->retain();
}

Node::~Node()
{
    // Children outlive a destroyed parent only when someone else holds them; they
    // are then parentless.
    for (Node* child : _children) child->_parent = nullptr;
    _children.clear();

    // Even a node that never received cleanup leaves no timer, action or listener behind.
    _actionManager->removeAllActionsFromTarget(this);
    // The services are given the node's bare address, so an entry left behind would outlive the
    // node it points to. Their own references are given up only after these calls.
    _scheduler->unscheduleAllForTarget(this);
    _eventDispatcher->removeEventListenersForTarget(this);
    CC_SAFE_RELEASE_NULL(_userObject);

    _eventDispatcher->release();
    _actionManager->release();
    _scheduler->release();
}

Node* Node::create()
{
    auto* node = new Node();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool Node::init()
{
    return true;
}

// ---- tree --------------------------------------------------------------------

void Node::insertChild(Node* child, int localZOrder)
{
    child->_localZOrder = localZOrder;
    child->_orderOfArrival = ++g_arrivalCounter;
    // Children stay sorted by z; a newcomer goes after its equals.
    const auto& list = _children.asStdVector();
    // Finds the first child with a greater z: among the z values -1, 0, 0, 2 a new 0 goes to index
    // 3, behind its equals.
    auto pos = std::upper_bound(list.begin(), list.end(), localZOrder,
                                [](int z, const Node* n) { return z < n->_localZOrder; });
    _children.insert(static_cast<std::size_t>(pos - list.begin()), child);
}

void Node::addChild(Node* child)
{
    addChild(child, child ? child->_localZOrder : 0);
}

void Node::addChild(Node* child, int localZOrder)
{
    if (!child) return;
    addChild(child, localZOrder, child->_tag);
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    if (!child || child == this) return;
    if (child->_parent) {
        log("addChild: node '%s' already has a parent", child->_name.c_str());
        return;
    }
    child->_tag = tag;
    insertChild(child, localZOrder);
    child->_parent = this;
    // The parent is set first, so the child's onEnter can reach its scene. While this node is
    // still inside its own onEnter, _running is false and the late-child loop there takes the
    // newcomer in.
    if (_running && !child->_running) child->onEnter();
}

void Node::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (!child) return;
    child->_name = name;
    addChild(child, localZOrder, child->_tag);
}

void Node::detachChild(Node* child)
{
    child->_parent = nullptr;
    _children.eraseObject(child);
}

void Node::removeChild(Node* child, bool cleanup)
{
    if (!child || child->_parent != this) return;
    RefGuard keep(child);
    // onExit and cleanup run while the child is still attached, so both can use getScene and the
    // parent. A child that is not running gets cleanup alone.
    if (child->_running) child->onExit();
    if (cleanup) child->cleanup();
    // onExit or cleanup may already have moved the child elsewhere.
    if (child->_parent == this) detachChild(child);
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup)
{
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    Vector<Node*> snapshot = _children;
    for (Node* child : snapshot) removeChild(child, cleanup);
}

void Node::removeFromParent()
{
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    // The parent may hold the last reference, in which case this node is gone when the call
    // returns.
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int localZOrder)
{
    // An unchanged z leaves the child where it is among its equals; a changed one puts it behind
    // those of the new z. The child gets neither onExit nor onEnter.
    if (!child || child->_parent != this || child->_localZOrder == localZOrder) return;
    RefGuard keep(child);
    _children.eraseObject(child);
    insertChild(child, localZOrder);
}

void Node::setLocalZOrder(int z)
{
    if (_localZOrder == z) return;
    if (_parent) {
        // The parent must move the node in its list, or the sort order that insertChild and visit
        // rely on would break.
        _parent->reorderChild(this, z);
    } else {
        _localZOrder = z;
        _orderOfArrival = ++g_arrivalCounter;
    }
}

Node* Node::getChildByTag(int tag) const
{
    // Looks at direct children only, in z order; when several have the tag, the first in the list
    // wins.
    for (Node* child : _children) {
        if (child->_tag == tag) return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    for (Node* child : _children) {
        if (child->_name == name) return child;
    }
    return nullptr;
}

Scene* Node::getScene() const
{
    const Node* top = this;
    while (top->_parent) top = top->_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(top));
}

// ---- geometry ----------------------------------------------------------------

void Node::setPosition(const Vec2& position)
{
    _position = position;
}

void Node::getPosition(float* x, float* y) const
{
    if (x) *x = _position.x;
    if (y) *y = _position.y;
}

void Node::setAnchorPoint(const Vec2& anchor)
{
    _anchorPoint = anchor;
}

Vec2 Node::getAnchorPointInPoints() const
{
    return Vec2(_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height);
}

void Node::setContentSize(const Size& size)
{
    _contentSize = size;
}

void Node::setScale(float scale)
{
    _scaleX = _scaleY = scale;
}

void Node::setScale(float scaleX, float scaleY)
{
    _scaleX = scaleX;
    _scaleY = scaleY;
}

void Node::setScaleX(float sx)
{
    _scaleX = sx;
}

void Node::setScaleY(float sy)
{
    _scaleY = sy;
}

void Node::setRotation(float degrees)
{
    _rotation = degrees;
}

void Node::setSkewX(float degrees)
{
    _skewX = degrees;
}

void Node::setSkewY(float degrees)
{
    _skewY = degrees;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore)
{
    _ignoreAnchorPointForPosition = ignore;
}

Mat4 Node::getNodeToParentTransform() const
{
    // position * rotation * skew * scale * (-anchor), rotation clockwise with y up.
    const Vec2 anchor = getAnchorPointInPoints();
    Vec2 origin = _position;
    // Cancels the anchor shift made below, so an unscaled, unturned node has its lower left corner
    // at _position. Scale and rotation still work about the anchor.
    if (_ignoreAnchorPointForPosition) origin += anchor;

    // Most nodes are neither turned nor skewed: no trigonometry for them (the
    // values are the same: cos 0 = 1, sin 0 = tan 0 = 0).
    const double rad = static_cast<double>(_rotation) * 3.14159265358979323846 / 180.0;
    const double c = _rotation == 0.f ? 1.0 : std::cos(rad);
    const double s = _rotation == 0.f ? 0.0 : std::sin(rad);
    const double kx = _skewX == 0.f ? 0.0 : std::tan(static_cast<double>(_skewX) * 3.14159265358979323846 / 180.0);
    const double ky = _skewY == 0.f ? 0.0 : std::tan(static_cast<double>(_skewY) * 3.14159265358979323846 / 180.0);

    // Linear part L = R * K * S with R = [c s; -s c], K = [1 kx; ky 1], S = diag(sx, sy).
    const double k00 = 1.0 * _scaleX, k01 = kx * _scaleY;
    const double k10 = ky * _scaleX, k11 = 1.0 * _scaleY;
    // At 90 degrees c = 0 and s = 1, so without scale or skew a = 0 and d = -1: the point (1, 0)
    // goes to (0, -1), a clockwise turn.
    const double a = c * k00 + s * k10;   // row 0, col 0
    const double b = c * k01 + s * k11;   // row 0, col 1
    const double d = -s * k00 + c * k10;  // row 1, col 0
    const double e = -s * k01 + c * k11;  // row 1, col 1

    Mat4 m;
    m.m[0] = static_cast<float>(a);
    m.m[1] = static_cast<float>(d);
    m.m[4] = static_cast<float>(b);
    m.m[5] = static_cast<float>(e);
    // The shift that lands the anchor on origin: with scale 2, anchor (100, 50) and position (300,
    // 200) it is (100, 100), and 2 * 100 + 100 = 300 again.
    m.m[12] = static_cast<float>(origin.x - (a * anchor.x + b * anchor.y));
    m.m[13] = static_cast<float>(origin.y - (d * anchor.x + e * anchor.y));
    return m;
}

Mat4 Node::getParentToNodeTransform() const
{
    return getNodeToParentTransform().getInversed();
}

Mat4 Node::getNodeToWorldTransform() const
{
    Mat4 t = getNodeToParentTransform();
    for (const Node* p = _parent; p; p = p->_parent) t = p->getNodeToParentTransform() * t;
    return t;
}

Mat4 Node::getWorldToNodeTransform() const
{
    return getNodeToWorldTransform().getInversed();
}

Rect Node::getBoundingBox() const
{
    return RectApplyTransform(Rect(Vec2::ZERO, _contentSize), getNodeToParentTransform());
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const
{
    return getWorldToNodeTransform().transformPoint(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const
{
    return getNodeToWorldTransform().transformPoint(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const
{
    // convertToNodeSpace measures from the lower left corner of the content, this from the anchor:
    // with the anchor at (100, 50), the point (120, 60) becomes (20, 10).
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const
{
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

// ---- look --------------------------------------------------------------------

uint8_t Node::cascadedOpacity() const
{
    // Wide enough for the product before the division: 128 under a parent of 128 is 16384 / 255 =
    // 64, rounded down.
    unsigned value = _realOpacity;
    // The ancestor's own flag decides whether it passes its opacity on. The walk stops at the
    // first that does not, so the ancestors above that one have no effect either.
    for (const Node* p = _parent; p && p->_cascadeOpacity; p = p->_parent) {
        value = value * p->_realOpacity / 255u;
    }
    return static_cast<uint8_t>(value);
}

Color3B Node::cascadedColor() const
{
    unsigned r = _realColor.r, g = _realColor.g, b = _realColor.b;
    for (const Node* p = _parent; p && p->_cascadeColor; p = p->_parent) {
        r = r * p->_realColor.r / 255u;
        g = g * p->_realColor.g / 255u;
        b = b * p->_realColor.b / 255u;
    }
    return Color3B(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
}

// ---- lifecycle ---------------------------------------------------------------

void Node::onEnter()
{
    if (_running) return;
    RefGuard keepSelf(this);
    // A child's onEnter may add or remove siblings; work on a snapshot, then pick up
    // any child that arrived meanwhile.
    Vector<Node*> snapshot = _children;
    for (Node* child : snapshot) {
        if (child->_parent == this && !child->_running) child->onEnter();
    }
    for (;;) {
        Node* late = nullptr;
        for (Node* child : _children) {
            if (!child->_running && !snapshot.contains(child)) {
                late = child;
                break;
            }
        }
        if (!late) break;
        // Recorded before the call, so this child is not picked again even if its onEnter leaves
        // it not running. The search then starts over, as the call may have changed the list.
        snapshot.pushBack(late);
        late->onEnter();
    }
    // Set once the children have entered. resume then wakes the timers, actions and listeners that
    // were registered as paused while the node was not running.
    _running = true;
    resume();
}

void Node::onExit()
{
    if (!_running) return;
    RefGuard keepSelf(this);
    pause();
    // Cleared before the children exit, so that addChild does not enter a child added from their
    // callbacks.
    _running = false;
    Vector<Node*> snapshot = _children;
    for (Node* child : snapshot) {
        if (child->_parent == this && child->_running) child->onExit();
    }
}

void Node::cleanup()
{
    // Listeners are not removed here: onExit pauses them, and they work again if the node is added
    // back. The destructor removes them.
    stopAllActions();
    unscheduleAllCallbacks();
    Vector<Node*> snapshot = _children;
    for (Node* child : snapshot) child->cleanup();
}

void Node::pause()
{
    // Acts on this node alone, so a direct call leaves the children running. Through onExit each
    // running child pauses itself.
    _scheduler->pauseTarget(this);
    _actionManager->pauseTarget(this);
    _eventDispatcher->pauseEventListenersForTarget(this);
}

void Node::resume()
{
    _scheduler->resumeTarget(this);
    _actionManager->resumeTarget(this);
    _eventDispatcher->resumeEventListenersForTarget(this);
}

// ---- drawing seam ------------------------------------------------------------

void Node::visit()
{
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (!renderer) return;
    // Starting in the middle of the tree takes in the ancestors' transforms, but not their
    // visibility or clipping.
    visit(renderer, _parent ? _parent->getNodeToWorldTransform() : Mat4::IDENTITY, 0);
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible || !renderer) return;
    const Mat4 transform = parentTransform.timesPlane(getNodeToParentTransform());
    const bool clip = clipsChildren();
    if (clip) {
        // A clipping rectangle of no area hides the whole subtree.
        if (_contentSize.width <= 0.f || _contentSize.height <= 0.f) return;
        // Past this point there is no early return, so each pushClip meets its popClip.
        renderer->pushClip(RectApplyTransform(Rect(Vec2::ZERO, _contentSize), transform));
    }
    std::size_t i = 0;
    // Children below zero lie behind the node's own drawing, the rest in front. EventDispatcher
    // walks the same order backwards for touches, so the two must change together.
    for (; i < _children.size() && _children.at(i)->_localZOrder < 0; ++i) {
        _children.at(i)->visit(renderer, transform, parentFlags);
    }
    draw(renderer, transform, parentFlags);
    for (; i < _children.size(); ++i) _children.at(i)->visit(renderer, transform, parentFlags);
    if (clip) renderer->popClip();
}

void Node::draw(Renderer*, const Mat4&, uint32_t) {}

// ---- actions -----------------------------------------------------------------

Action* Node::runAction(Action* action)
{
    if (!action) return nullptr;
    // On a node that is not running the action starts paused and waits for the resume in onEnter.
    _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions()
{
    _actionManager->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action)
{
    _actionManager->removeAction(action);
}

void Node::stopActionByTag(int tag)
{
    _actionManager->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const
{
    return _actionManager->getActionByTag(tag, this);
}

std::size_t Node::getNumberOfRunningActions() const
{
    return _actionManager->getNumberOfRunningActionsInTarget(this);
}

// ---- timers ------------------------------------------------------------------

void Node::update(float) {}

void Node::scheduleUpdate()
{
    // The lambda holds a bare this; the unscheduling in the destructor keeps it from being called
    // after the node is gone.
    _scheduler->scheduleUpdate(this, [this](float dt) { update(dt); }, !_running);
}

void Node::unscheduleUpdate()
{
    _scheduler->unscheduleUpdate(this);
}

void Node::schedule(SEL_SCHEDULE selector)
{
    schedule(selector, 0.f, CC_REPEAT_FOREVER, 0.f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval)
{
    schedule(selector, interval, CC_REPEAT_FOREVER, 0.f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay)
{
    _scheduler->schedule(selector, this, interval, repeat, delay, !_running);
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay)
{
    // The repeat count leaves out the first call, so 0 means a single one.
    schedule(selector, 0.f, 0, delay);
}

void Node::unschedule(SEL_SCHEDULE selector)
{
    _scheduler->unschedule(selector, this);
}

bool Node::isScheduled(SEL_SCHEDULE selector) const
{
    return _scheduler->isScheduled(selector, this);
}

void Node::schedule(const std::function<void(float)>& callback, const std::string& key)
{
    schedule(callback, 0.f, CC_REPEAT_FOREVER, 0.f, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key)
{
    schedule(callback, interval, CC_REPEAT_FOREVER, 0.f, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat,
                    float delay, const std::string& key)
{
    // The keyed overloads all end here. The key and this node together name the timer, so
    // unschedule and isScheduled need the same key.
    _scheduler->schedule(callback, this, interval, repeat, delay, !_running, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key)
{
    schedule(callback, 0.f, 0, delay, key);
}

void Node::unschedule(const std::string& key)
{
    _scheduler->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const
{
    return _scheduler->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks()
{
    _scheduler->unscheduleAllForTarget(this);
}

void Node::setUserObject(Ref* object)
{
    if (object == _userObject) return;
    // Retained before the old object is released, since that one may hold the last reference to
    // the new.
    CC_SAFE_RETAIN(object);
    CC_SAFE_RELEASE(_userObject);
    _userObject = object;
}

} // namespace cocos2d
