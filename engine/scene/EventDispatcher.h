// Touch events and their dispatch to listeners in scene-graph order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Math.h"
#include "base/Ref.h"

namespace cocos2d {

class Node;

class Touch : public Ref {
public:
    Touch() = default;

    // Design-space location (y up) of the latest event of this touch.
    Vec2 getLocation() const { return _location; }
    // Location of the previous event of this touch; on the first move, the began point.
    Vec2 getPreviousLocation() const { return _previous; }
    Vec2 getStartLocation() const { return _start; }
    Vec2 getDelta() const { return _location - _previous; }
    int getID() const { return _id; }

    void setTouchInfo(int id, const Vec2& location);
    void moveTo(const Vec2& location);

private:
    int _id = 0;
    Vec2 _location;
    Vec2 _previous;
    Vec2 _start;
};

class Event : public Ref {
public:
    enum class Type { TOUCH, CUSTOM };

    explicit Event(Type type) : _type(type) {}
    Type getType() const { return _type; }
    // Stops the event from reaching the listeners after the current one.
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }
    // The node of the listener that is being called.
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* node) { _currentTarget = node; }

private:
    Type _type;
    bool _stopped = false;
    Node* _currentTarget = nullptr;
};

class EventTouch : public Event {
public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };

    EventTouch() : Event(Type::TOUCH) {}
    EventCode getEventCode() const { return _code; }
    void setEventCode(EventCode code) { _code = code; }
    const std::vector<Touch*>& getTouches() const { return _touches; }
    void setTouches(const std::vector<Touch*>& touches) { _touches = touches; }

private:
    EventCode _code = EventCode::BEGAN;
    std::vector<Touch*> _touches;
};

class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, CUSTOM };

    Type getType() const { return _type; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    bool isRegistered() const { return _registered; }
    bool isPaused() const { return _paused; }
    Node* getAssociatedNode() const { return _node; }
    int getFixedPriority() const { return _fixedPriority; }

protected:
    explicit EventListener(Type type) : _type(type) {}

private:
    friend class EventDispatcher;

    Type _type;
    bool _enabled = true;
    bool _registered = false;
    bool _paused = false;
    Node* _node = nullptr;
    int _fixedPriority = 0;
    // Where the dispatcher keeps it while registered.
    std::size_t _slot = 0;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    using ccTouchBeganCallback = std::function<bool(Touch*, Event*)>;
    using ccTouchCallback = std::function<void(Touch*, Event*)>;

    static EventListenerTouchOneByOne* create();

    // A listener that claims a touch (began returns true) and swallows stops the
    // touch there: listeners below never see it.
    void setSwallowTouches(bool swallow) { _swallowTouches = swallow; }
    bool isSwallowTouches() const { return _swallowTouches; }

    ccTouchBeganCallback onTouchBegan;
    ccTouchCallback onTouchMoved;
    ccTouchCallback onTouchEnded;
    ccTouchCallback onTouchCancelled;

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}

    bool _swallowTouches = false;
    std::vector<Touch*> _claimedTouches;
};

// What one touch event reached, for diagnostics and tests.
struct TouchDispatchReport {
    bool delivered = false;      // a touch was active (or began) and the event was dispatched
    int listenersCalled = 0;
    EventListener* claimer = nullptr;  // first listener that claimed on began; identity only
    std::string claimerNodeName;       // name of that listener's node at the time
    std::vector<std::string> claimerNodeNames;  // every claimer's node name, in order
};

class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // The listener is asked in the reverse draw order of its node and only while the
    // node runs (it starts paused when the node is not running yet).
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Negative priorities are asked before every scene-graph listener, positive ones
    // after them, each in ascending order. Priority 0 is not allowed.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    // The single pointer (left mouse button or first finger), in design space.
    // A new touch while one is active is ignored; moves and ends without an
    // active touch are ignored.
    TouchDispatchReport dispatchTouchBegan(const Vec2& location);
    TouchDispatchReport dispatchTouchMoved(const Vec2& location);
    TouchDispatchReport dispatchTouchEnded(const Vec2& location);
    TouchDispatchReport dispatchTouchCancelled(const Vec2& location);
    bool hasActiveTouch() const { return _activeTouch != nullptr; }

    // Registered listeners of a node (tests and diagnostics).
    std::vector<EventListener*> getListenersForTarget(const Node* target) const;
    std::size_t getListenerCount() const;

private:
    void addListener(EventListener* listener);
    // Registered listeners of the node (and of its subtree when recursive), in
    // registration order.
    std::vector<EventListener*> listenersOf(Node* target, bool recursive) const;
    std::vector<EventListener*> orderedListeners();
    TouchDispatchReport dispatchTouch(EventTouch::EventCode code, Touch* touch);
    // Closes the holes left in _listeners by removals.
    void compact();

    // Retained, in registration order; a removed listener leaves a hole (null)
    // until the next compaction, so that registering and removing cost the same
    // whatever the number of listeners.
    std::vector<EventListener*> _listeners;
    std::size_t _holes = 0;
    // The scene-graph listeners of each node, and the fixed-priority ones, each in
    // registration order.
    std::unordered_map<const Node*, std::vector<EventListener*>> _byNode;
    std::vector<EventListener*> _fixed;
    int _dispatching = 0;
    bool _enabled = true;
    Touch* _activeTouch = nullptr;
};

} // namespace cocos2d
