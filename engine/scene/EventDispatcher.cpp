/*
 * Delivers the single pointer's touch events to listeners and remembers which of them claimed the
 * touch. A listener sits in the retained slot list and also in its node's list or the
 * fixed-priority list; adding and removing keep these in step. Each event gets a fresh call order,
 * with the fixed listeners placed around those of the running scene, topmost node first. A began
 * event goes down that order until a claimer swallows it or the event is stopped; later events go
 * to claimers alone. Callbacks may add or remove listeners, so the dispatch walks a copy.
 */
#include "scene/EventDispatcher.h"

#include <algorithm>

#include "scene/Director.h"
#include "scene/Node.h"
#include "scene/Scene.h"

namespace cocos2d {

void Touch::setTouchInfo(int id, const Vec2& location)
{
    _id = id;
    _location = _previous = _start = location;
}

void Touch::moveTo(const Vec2& location)
{
    // The last location moves down before it is overwritten, so getDelta covers one step: from
    // (10, 10) to (15, 10) it gives (5, 0). _start is left as it was.
    _previous = _location;
    _location = location;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create()
{
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher()
{
    removeAllEventListeners();
    CC_SAFE_RELEASE_NULL(_activeTouch);
}

void EventDispatcher::addListener(EventListener* listener)
{
    listener->retain();
    listener->_registered = true;
    listener->_slot = _listeners.size();
    _listeners.push_back(listener);
    if (listener->_node) {
        _byNode[listener->_node].push_back(listener);
    } else {
        _fixed.push_back(listener);
    }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    if (!listener || !node || listener->_registered) return;
    listener->_node = node;
    listener->_fixedPriority = 0;
    // A listener of a node that is not running waits; Node::resume, called from onEnter, clears
    // the flag.
    listener->_paused = !node->isRunning();
    addListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority)
{
    if (!listener || listener->_registered || fixedPriority == 0) return;
    listener->_node = nullptr;
    listener->_fixedPriority = fixedPriority;
    listener->_paused = false;
    addListener(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener)
{
    if (!listener) return;
    const std::size_t slot = listener->_slot;
    // _slot keeps its old value after a removal, so the slot must still hold this very listener. A
    // second removal, or one of a listener never added, ends here.
    if (slot >= _listeners.size() || _listeners[slot] != listener) return;
    _listeners[slot] = nullptr;
    ++_holes;
    // The erase keeps the order, because both kinds of list stand in registration order.
    auto drop = [listener](std::vector<EventListener*>& list) {
        auto it = std::find(list.begin(), list.end(), listener);
        if (it != list.end()) list.erase(it);
    };
    if (Node* node = listener->_node) {
        auto it = _byNode.find(node);
        if (it != _byNode.end()) {
            drop(it->second);
            // An entry in _byNode means that the node has listeners; orderedListeners relies on
            // that.
            if (it->second.empty()) _byNode.erase(it);
        }
    } else {
        drop(_fixed);
    }
    listener->_registered = false;
    listener->_node = nullptr;
    if (listener->getType() == EventListener::Type::TOUCH_ONE_BY_ONE) {
        static_cast<EventListenerTouchOneByOne*>(listener)->_claimedTouches.clear();
    }
    // Nothing walks _listeners while it calls out, so the holes may close at once.
    if (_holes > 32 && _holes * 2 > _listeners.size()) compact();
    // A dispatch in progress holds its own reference, so the listener survives the
    // rest of that dispatch and is skipped there.
    listener->release();
}

// Shifts the live listeners down in place. The write position never passes the read position, so
// nothing unread is overwritten, and the relative order, which stands for registration order, is
// unchanged.
void EventDispatcher::compact()
{
    std::size_t kept = 0;
    for (EventListener* l : _listeners) {
        if (!l) continue;
        l->_slot = kept;
        _listeners[kept++] = l;
    }
    _listeners.resize(kept);
    _holes = 0;
}

namespace {
void collectSubtree(Node* node, std::vector<Node*>& out)
{
    out.push_back(node);
    for (Node* child : node->getChildren()) collectSubtree(child, out);
}
} // namespace

// Returns a copy, which lets callers remove listeners while they go through it. The subtree case
// gathers node by node and then sorts by slot, since tree order need not be registration order.
std::vector<EventListener*> EventDispatcher::listenersOf(Node* target, bool recursive) const
{
    std::vector<EventListener*> found;
    if (!target || _byNode.empty()) return found;
    if (!recursive) {
        auto it = _byNode.find(target);
        if (it != _byNode.end()) found = it->second;
        return found;
    }
    std::vector<Node*> targets;
    collectSubtree(target, targets);
    for (Node* n : targets) {
        auto it = _byNode.find(n);
        if (it != _byNode.end()) found.insert(found.end(), it->second.begin(), it->second.end());
    }
    // Registration order, as the slots keep it.
    std::sort(found.begin(), found.end(), [](EventListener* a, EventListener* b) { return a->_slot < b->_slot; });
    return found;
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive)
{
    for (EventListener* l : listenersOf(target, recursive)) removeEventListener(l);
}

void EventDispatcher::removeAllEventListeners()
{
    std::vector<EventListener*> all;
    all.reserve(_listeners.size() - _holes);
    for (EventListener* l : _listeners) {
        if (l) all.push_back(l);
    }
    for (EventListener* l : all) removeEventListener(l);
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive)
{
    for (EventListener* l : listenersOf(target, recursive)) l->_paused = true;
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive)
{
    for (EventListener* l : listenersOf(target, recursive)) l->_paused = false;
}

std::vector<EventListener*> EventDispatcher::getListenersForTarget(const Node* target) const
{
    auto it = _byNode.find(target);
    return it == _byNode.end() ? std::vector<EventListener*>() : it->second;
}

std::size_t EventDispatcher::getListenerCount() const
{
    return _listeners.size() - _holes;
}

namespace {
// The nodes of the running scene that have listeners, in draw order: children with
// negative z before their parent, the parent, then the other children. Visibility
// does not matter.
template <class HasListeners>
void collectInDrawOrder(Node* node, const HasListeners& hasListeners, std::vector<Node*>& out)
{
    const auto& children = node->getChildren();
    std::size_t i = 0;
    // Relies on the children being sorted by z, so the first one at 0 or above ends the negative
    // ones. With z -1 (A), 0 (B) and 2 (C) under P the result is A, P, B, C, the order in which
    // Node::visit draws.
    for (; i < children.size() && children.at(i)->getLocalZOrder() < 0; ++i) {
        collectInDrawOrder(children.at(i), hasListeners, out);
    }
    if (hasListeners(node)) out.push_back(node);
    for (; i < children.size(); ++i) collectInDrawOrder(children.at(i), hasListeners, out);
}
} // namespace

std::vector<EventListener*> EventDispatcher::orderedListeners()
{
    // Scene-graph listeners: what is drawn on top is asked first; the listeners of
    // one node in registration order. Listeners of nodes outside the running scene
    // are not asked. One walk of the scene, no sort.
    std::vector<Node*> drawn;
    if (Scene* scene = Director::getInstance()->getRunningScene()) {
        if (!_byNode.empty()) {
            collectInDrawOrder(scene, [this](const Node* n) { return _byNode.count(n) != 0; }, drawn);
        }
    }

    std::vector<EventListener*> before, after;
    // Priority 0 is refused at registration, so each fixed listener belongs on one side.
    // Priorities 5, -2, 1, -7 give -7, -2, the scene graph, then 1, 5; the stable sort keeps equal
    // ones in registration order.
    for (EventListener* l : _fixed) (l->_fixedPriority < 0 ? before : after).push_back(l);
    auto byPriority = [](EventListener* a, EventListener* b) { return a->_fixedPriority < b->_fixedPriority; };
    std::stable_sort(before.begin(), before.end(), byPriority);
    std::stable_sort(after.begin(), after.end(), byPriority);

    std::vector<EventListener*> all;
    all.reserve(_listeners.size() - _holes);
    all.insert(all.end(), before.begin(), before.end());
    for (auto node = drawn.rbegin(); node != drawn.rend(); ++node) {
        // The lookup cannot fail: the walk kept only nodes with an entry, and no callback has run
        // since.
        const auto& own = _byNode.find(*node)->second;
        all.insert(all.end(), own.begin(), own.end());
    }
    all.insert(all.end(), after.begin(), after.end());
    return all;
}

// Walks a retained snapshot of the call order. A listener that a callback removes is skipped by
// the _registered test, and one added meanwhile waits for the next event.
TouchDispatchReport EventDispatcher::dispatchTouch(EventTouch::EventCode code, Touch* touch)
{
    TouchDispatchReport report;
    report.delivered = true;
    if (!_enabled) return report;

    std::vector<EventListener*> ordered = orderedListeners();
    for (EventListener* l : ordered) l->retain();
    ++_dispatching;

    EventTouch event;
    event.setEventCode(code);
    event.setTouches({touch});
    // A callback may end the touch through a nested dispatch, which drops the dispatcher's own
    // reference.
    RefGuard keepTouch(touch);

    for (EventListener* base : ordered) {
        if (base->getType() != EventListener::Type::TOUCH_ONE_BY_ONE) continue;
        auto* l = static_cast<EventListenerTouchOneByOne*>(base);
        if (!l->_registered) continue;
        auto claim = std::find(l->_claimedTouches.begin(), l->_claimedTouches.end(), touch);
        const bool claimed = claim != l->_claimedTouches.end();
        if (code != EventTouch::EventCode::BEGAN && !claimed) continue;
        if (l->_paused || !l->_enabled) {
            // A paused or disabled listener misses the event. A move leaves its claim, so it hears
            // later events if it is resumed in time; an end or a cancel takes the claim without a
            // call.
            if (claimed && code != EventTouch::EventCode::MOVED) l->_claimedTouches.erase(claim);
            continue;
        }

        event.setCurrentTarget(l->_node);
        RefGuard keepNode(l->_node);
        const bool swallow = l->_swallowTouches;
        ++report.listenersCalled;
        if (code == EventTouch::EventCode::BEGAN) {
            if (!l->onTouchBegan) continue;
            // Copied before the call, like the function below: the callback may remove its own
            // listener, which clears _node, or assign a new onTouchBegan while the old one runs.
            const std::string nodeName = l->_node ? l->_node->getName() : std::string();
            auto fn = l->onTouchBegan;
            const bool took = fn(touch, &event);
            if (took) {
                if (l->_registered) l->_claimedTouches.push_back(touch);
                if (!report.claimer) {
                    report.claimer = l;
                    report.claimerNodeName = nodeName;
                }
                report.claimerNodeNames.push_back(nodeName);
                if (swallow) break;
            }
        } else {
            // Erased before the call, because the callback may change _claimedTouches and leave
            // the iterator invalid.
            if (code != EventTouch::EventCode::MOVED) l->_claimedTouches.erase(claim);
            EventListenerTouchOneByOne::ccTouchCallback fn;
            switch (code) {
            case EventTouch::EventCode::MOVED: fn = l->onTouchMoved; break;
            case EventTouch::EventCode::ENDED: fn = l->onTouchEnded; break;
            case EventTouch::EventCode::CANCELLED: fn = l->onTouchCancelled; break;
            default: break;
            }
            if (fn) fn(touch, &event);
            if (swallow) break;
        }
        if (event.isStopped()) break;
    }

    if (code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED) {
        // No listener keeps a claim on a finished touch.
        for (EventListener* base : _listeners) {
            if (!base || base->getType() != EventListener::Type::TOUCH_ONE_BY_ONE) continue;
            // Also reaches listeners that the loop above skipped or never got to. Claims are bare
            // pointers, and a later Touch may be given the same address.
            auto& claims = static_cast<EventListenerTouchOneByOne*>(base)->_claimedTouches;
            claims.erase(std::remove(claims.begin(), claims.end(), touch), claims.end());
        }
    }

    --_dispatching;
    for (EventListener* l : ordered) l->release();
    return report;
}

TouchDispatchReport EventDispatcher::dispatchTouchBegan(const Vec2& location)
{
    if (_activeTouch) return TouchDispatchReport{};
    _activeTouch = new Touch();
    _activeTouch->setTouchInfo(0, location);
    return dispatchTouch(EventTouch::EventCode::BEGAN, _activeTouch);
}

TouchDispatchReport EventDispatcher::dispatchTouchMoved(const Vec2& location)
{
    if (!_activeTouch) return TouchDispatchReport{};
    _activeTouch->moveTo(location);
    return dispatchTouch(EventTouch::EventCode::MOVED, _activeTouch);
}

TouchDispatchReport EventDispatcher::dispatchTouchEnded(const Vec2& location)
{
    if (!_activeTouch) return TouchDispatchReport{};
    Touch* touch = _activeTouch;
    // Let go before the dispatch, so a callback already sees no active touch and may begin a new
    // one. The local pointer carries the reference until the dispatch is over.
    _activeTouch = nullptr;
    touch->moveTo(location);
    TouchDispatchReport report = dispatchTouch(EventTouch::EventCode::ENDED, touch);
    touch->release();
    return report;
}

TouchDispatchReport EventDispatcher::dispatchTouchCancelled(const Vec2& location)
{
    if (!_activeTouch) return TouchDispatchReport{};
    Touch* touch = _activeTouch;
    _activeTouch = nullptr;
    touch->moveTo(location);
    TouchDispatchReport report = dispatchTouch(EventTouch::EventCode::CANCELLED, touch);
    touch->release();
    return report;
}

} // namespace cocos2d
