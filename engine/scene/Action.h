// Actions: timed changes of a node's properties, run by the ActionManager each tick.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "base/Math.h"
#include "base/Ref.h"
#include "base/Vector.h"

namespace cocos2d {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    ~Action() override;

    // Binds the action to its node and resets its progress; an action can be
    // started again after it ended.
    virtual void startWithTarget(Node* target);
    // Detaches the action from its node (no further updates).
    virtual void stop();
    // One tick of the action.
    virtual void step(float dt);
    // Applies the state at progress t in [0, 1].
    virtual void update(float t);
    virtual bool isDone() const;

    // Advances the action by dt. Returns the time left over when the action ends
    // within this step (>= 0), or a negative value while it still runs. Composite
    // actions use the leftover to start their next part in the same tick.
    virtual float advance(float dt);
    // Marks a stopped action so that composite actions end their current step
    // at once: a stopped sequence never reaches its later parts.
    virtual void cancel();
    bool isCancelled() const { return _cancelled; }

    Node* getTarget() const { return _target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Action();

    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    int _tag = INVALID_TAG;
    bool _cancelled = false;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float d) { _duration = d; }

protected:
    float _duration = 0.f;
};

// An action that runs over a duration; it ends on the first tick where its elapsed
// time reaches the duration (within the scheduler's tolerance) and then applies
// its exact end value.
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float d);
    void startWithTarget(Node* target) override;
    bool isDone() const override { return _done; }
    float advance(float dt) override;
    float getElapsed() const { return static_cast<float>(_elapsed); }

protected:
    double _elapsed = 0.0;
    bool _done = false;
};

// An action without duration: it runs once, on its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return _done; }
    float advance(float dt) override;

protected:
    bool _done = false;
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& func);
    void update(float t) override;

private:
    std::function<void()> _function;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float d);
    void update(float) override {}
};

// Moves by a distance. Concurrent moves on one node add up, and a position set from
// outside while the move runs is kept as an offset.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& deltaPosition);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 _delta;
    Vec2 _startPosition;
    Vec2 _previousPosition;
};

// Moves linearly from the position at start to a fixed point.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 _start;
    Vec2 _end;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float s);
    static ScaleTo* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float _endX = 1.f, _endY = 1.f;
    float _startX = 1.f, _startY = 1.f;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float s);
    static ScaleBy* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;

private:
    float _factorX = 1.f, _factorY = 1.f;
};

// Rotates by an angle in degrees (clockwise); the rotation is never wrapped.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaAngle);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float _delta = 0.f;
    float _start = 0.f;
};

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float angle);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float _end = 0.f;
    float _start = 0.f;
};

// Fades from the opacity at start to a target opacity.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    bool initWithDuration(float duration, uint8_t opacity);
    uint8_t _to = 255;
    uint8_t _from = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
};

// Tints from the colour at start to a target colour.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Color3B _to;
    Color3B _from;
};

// The actions of a null-terminated argument list, up to the first null.
template <class... Actions>
std::vector<FiniteTimeAction*> collectActions(Actions... actions)
{
    std::vector<FiniteTimeAction*> list;
    bool ended = false;
    auto take = [&](FiniteTimeAction* a) {
        if (!a) ended = true;
        if (!ended) list.push_back(a);
    };
    (take(actions), ...);
    return list;
}

// Runs its parts one after another; the next part starts in the same tick the
// previous one ends, with the time left over.
class Sequence : public ActionInterval {
public:
    // Takes actions up to the first null, e.g. Sequence::create(a, b, nullptr).
    template <class... Actions>
    static Sequence* create(Actions... actions)
    {
        return createWithList(collectActions(actions...));
    }
    static Sequence* create(const Vector<FiniteTimeAction*>& actions);
    static Sequence* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);

    void startWithTarget(Node* target) override;
    void stop() override;
    float advance(float dt) override;
    void cancel() override;
    void update(float) override {}

private:
    static Sequence* createWithList(const std::vector<FiniteTimeAction*>& list);

    Vector<FiniteTimeAction*> _actions;
    std::size_t _current = 0;
};

// Runs its parts together; it ends with the longest.
class Spawn : public ActionInterval {
public:
    template <class... Actions>
    static Spawn* create(Actions... actions)
    {
        return createWithList(collectActions(actions...));
    }
    static Spawn* create(const Vector<FiniteTimeAction*>& actions);
    static Spawn* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);

    void startWithTarget(Node* target) override;
    void stop() override;
    float advance(float dt) override;
    void cancel() override;
    void update(float) override {}

private:
    static Spawn* createWithList(const std::vector<FiniteTimeAction*>& list);

    Vector<FiniteTimeAction*> _actions;
};

// Restarts its inner action every time it ends, carrying the time left over.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    float advance(float dt) override;
    void cancel() override;
    bool isDone() const override { return false; }
    void update(float) override {}
    ActionInterval* getInnerAction() const { return _inner; }

private:
    ActionInterval* _inner = nullptr;
};

// Runs its inner action a fixed number of times.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    ~Repeat() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    float advance(float dt) override;
    void cancel() override;
    void update(float) override {}

private:
    FiniteTimeAction* _inner = nullptr;
    unsigned int _times = 1;
    unsigned int _count = 0;
};

} // namespace cocos2d
