/*
 * Turns elapsed time into changes of a node. A factory stores the settings, startWithTarget()
 * binds the node and reads its start values, and step() feeds each tick to advance(), which works
 * out the progress and calls update() to write to the node. When an action ends, advance() returns
 * the time it did not use, and the composites hand that to the next part so that chains don't
 * drift. An action must be started before it is stepped; cancel() and then stop() end it early.
 */
#include "scene/Action.h"

#include <algorithm>
#include <cmath>

#include "scene/Node.h"
#include "scene/Scheduler.h"

namespace cocos2d {

namespace {
constexpr double kEps = Scheduler::kTimeEpsilon;

// Hands the reference made by new to the autorelease pool, so a caller that keeps the action for
// later has to retain it.
template <class T>
T* finish(T* action)
{
    action->autorelease();
    return action;
}

// Blends in float because a falling range has a negative difference, then rounds to the nearest
// value: 255 to 0 at t = 0.5 gives 127.5, which becomes 128.
uint8_t lerpByte(uint8_t from, uint8_t to, float t)
{
    const float v = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t;
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 255.f)));
}
} // namespace

// ---- Action ---------------------------------------------------------------

Action::Action() = default;
Action::~Action() = default;

// The node is stored without a retain. Clearing the cancel flag lets an action that was removed
// earlier run again.
void Action::startWithTarget(Node* target)
{
    _target = target;
    _originalTarget = target;
    _cancelled = false;
}

// _originalTarget still names the node afterwards. Updates that change a node test _target first,
// so a late one does nothing.
void Action::stop()
{
    _target = nullptr;
}

void Action::step(float dt)
{
    advance(dt);
}

void Action::update(float) {}

bool Action::isDone() const
{
    return true;
}

float Action::advance(float dt)
{
    return dt;
}

void Action::cancel()
{
    _cancelled = true;
}

// ---- ActionInterval / ActionInstant ----------------------------------------

bool ActionInterval::initWithDuration(float d)
{
    // A negative duration counts as zero, so the action ends on its first step.
    _duration = std::max(0.f, d);
    _elapsed = 0.0;
    _done = false;
    return true;
}

void ActionInterval::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    _elapsed = 0.0;
    _done = false;
}

// Time adds up in double, and kEps lets a sum that rounding left just short still count as the
// end. With duration 1, 0.9 elapsed and dt = 0.3, update(1) runs and about 0.2 is returned.
float ActionInterval::advance(float dt)
{
    if (_done) return dt;
    _elapsed += dt;
    if (_elapsed + kEps >= _duration) {
        _done = true;
        update(1.f);
        return static_cast<float>(std::max(0.0, _elapsed - _duration));
    }
    update(static_cast<float>(_elapsed / _duration));
    return -1.f;
}

void ActionInstant::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    _done = false;
}

// An instant uses none of the step, so all of dt goes on to the next part.
float ActionInstant::advance(float dt)
{
    if (!_done) {
        _done = true;
        update(1.f);
    }
    return std::max(0.f, dt);
}

// ---- CallFunc / DelayTime --------------------------------------------------

CallFunc* CallFunc::create(const std::function<void()>& func)
{
    auto* a = new CallFunc();
    a->_function = func;
    return finish(a);
}

void CallFunc::update(float)
{
    if (!_function) return;
    // The function and the node stay alive while the function runs, even when it
    // removes its own node or stops this action.
    std::function<void()> fn = _function;
    RefGuard keepSelf(this);
    RefGuard keepTarget(_target);
    fn();
}

DelayTime* DelayTime::create(float d)
{
    auto* a = new DelayTime();
    a->initWithDuration(d);
    return finish(a);
}

// ---- Moves -------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& deltaPosition)
{
    auto* a = new MoveBy();
    a->initWithDuration(duration);
    a->_delta = deltaPosition;
    return finish(a);
}

void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _startPosition = _previousPosition = target->getPosition();
}

// Movement by others since the last update is added to the start point. A move by 10 from 0 stands
// at 5 at half time; if other code then sets 8, the start becomes 3 and the move ends at 13.
void MoveBy::update(float t)
{
    if (!_target) return;
    const Vec2 current = _target->getPosition();
    _startPosition += current - _previousPosition;
    const Vec2 next = _startPosition + _delta * t;
    _target->setPosition(next);
    _previousPosition = next;
}

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    auto* a = new MoveTo();
    a->initWithDuration(duration);
    a->_end = position;
    return finish(a);
}

// The start is read here and not in create(), so in a Sequence the move begins where the previous
// part left the node.
void MoveTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _start = target->getPosition();
}

// The end point is written as it is, free of rounding. Positions set from outside are overwritten,
// unlike in MoveBy.
void MoveTo::update(float t)
{
    if (!_target) return;
    _target->setPosition(t >= 1.f ? _end : _start + (_end - _start) * t);
}

// ---- Scale / rotate ----------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float s)
{
    return create(duration, s, s);
}

ScaleTo* ScaleTo::create(float duration, float sx, float sy)
{
    auto* a = new ScaleTo();
    a->initWithDuration(duration);
    a->_endX = sx;
    a->_endY = sy;
    return finish(a);
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
}

void ScaleTo::update(float t)
{
    if (!_target) return;
    if (t >= 1.f) {
        _target->setScale(_endX, _endY);
    } else {
        _target->setScale(_startX + (_endX - _startX) * t, _startY + (_endY - _startY) * t);
    }
}

ScaleBy* ScaleBy::create(float duration, float s)
{
    return create(duration, s, s);
}

ScaleBy* ScaleBy::create(float duration, float sx, float sy)
{
    auto* a = new ScaleBy();
    a->initWithDuration(duration);
    a->_factorX = sx;
    a->_factorY = sy;
    return finish(a);
}

// Turns the factors into end values for ScaleTo::update(). From scale 2 with factor 1.5 it ends at
// 3; started again, it goes on to 4.5.
void ScaleBy::startWithTarget(Node* target)
{
    ScaleTo::startWithTarget(target);
    _endX = _startX * _factorX;
    _endY = _startY * _factorY;
}

RotateBy* RotateBy::create(float duration, float deltaAngle)
{
    auto* a = new RotateBy();
    a->initWithDuration(duration);
    a->_delta = deltaAngle;
    return finish(a);
}

void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _start = target->getRotation();
}

void RotateBy::update(float t)
{
    if (_target) _target->setRotation(_start + _delta * t);
}

RotateTo* RotateTo::create(float duration, float angle)
{
    auto* a = new RotateTo();
    a->initWithDuration(duration);
    a->_end = angle;
    return finish(a);
}

void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _start = target->getRotation();
}

// Blends the plain angles and doesn't look for the shorter way round: from 350 to 10 the node
// passes 180 at half time.
void RotateTo::update(float t)
{
    if (_target) _target->setRotation(t >= 1.f ? _end : _start + (_end - _start) * t);
}

// ---- Fade / tint -------------------------------------------------------------

bool FadeTo::initWithDuration(float duration, uint8_t opacity)
{
    ActionInterval::initWithDuration(duration);
    _to = opacity;
    return true;
}

FadeTo* FadeTo::create(float duration, uint8_t opacity)
{
    auto* a = new FadeTo();
    a->initWithDuration(duration, opacity);
    return finish(a);
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _from = target->getOpacity();
}

void FadeTo::update(float t)
{
    if (_target) _target->setOpacity(t >= 1.f ? _to : lerpByte(_from, _to, t));
}

FadeIn* FadeIn::create(float duration)
{
    auto* a = new FadeIn();
    a->initWithDuration(duration, 255);
    return finish(a);
}

FadeOut* FadeOut::create(float duration)
{
    auto* a = new FadeOut();
    a->initWithDuration(duration, 0);
    return finish(a);
}

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue)
{
    auto* a = new TintTo();
    a->initWithDuration(duration);
    a->_to = Color3B(red, green, blue);
    return finish(a);
}

void TintTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _from = target->getColor();
}

void TintTo::update(float t)
{
    if (!_target) return;
    if (t >= 1.f) {
        _target->setColor(_to);
    } else {
        _target->setColor(Color3B(lerpByte(_from.r, _to.r, t), lerpByte(_from.g, _to.g, t),
                                  lerpByte(_from.b, _to.b, t)));
    }
}

// ---- Sequence ----------------------------------------------------------------

Sequence* Sequence::createWithList(const std::vector<FiniteTimeAction*>& list)
{
    auto* a = new Sequence();
    float total = 0.f;
    for (FiniteTimeAction* part : list) {
        a->_actions.pushBack(part);
        total += part->getDuration();
    }
    a->initWithDuration(total);
    return finish(a);
}

Sequence* Sequence::create(const Vector<FiniteTimeAction*>& actions)
{
    return createWithList(actions.asStdVector());
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two)
{
    return create(one, two, nullptr);
}

// Only the first part starts now. Later parts start in their turn and so read the node as the
// earlier ones left it.
void Sequence::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _current = 0;
    if (!_actions.empty()) _actions.at(0)->startWithTarget(target);
}

void Sequence::stop()
{
    if (_current < _actions.size()) _actions.at(_current)->stop();
    ActionInterval::stop();
}

// Passed down to the parts so that a nested composite also leaves its own loop.
void Sequence::cancel()
{
    ActionInterval::cancel();
    for (auto* part : _actions) part->cancel();
}

// Runs as many parts as the step covers. With parts of 0.5 and 1 and dt = 0.75, the first leaves
// 0.25, the second advances by that, and -1 says the sequence still runs. Instant parts in a row
// run in one tick. An empty sequence returns dt at once.
float Sequence::advance(float dt)
{
    if (_done) return dt;
    _elapsed += dt;
    float left = dt;
    while (_current < _actions.size()) {
        FiniteTimeAction* part = _actions.at(_current);
        const float leftover = part->advance(left);
        // Comes before isDone(): a CallFunc that removed this sequence still counts as done, but
        // _target is null by then and the next part's startWithTarget() could dereference it.
        if (_cancelled) return -1.f;
        if (!part->isDone()) return -1.f;
        ++_current;
        left = std::max(0.f, leftover);
        if (_current < _actions.size()) _actions.at(_current)->startWithTarget(_target);
    }
    _done = true;
    return left;
}

// ---- Spawn -------------------------------------------------------------------

Spawn* Spawn::createWithList(const std::vector<FiniteTimeAction*>& list)
{
    auto* a = new Spawn();
    float longest = 0.f;
    for (FiniteTimeAction* part : list) {
        a->_actions.pushBack(part);
        longest = std::max(longest, part->getDuration());
    }
    a->initWithDuration(longest);
    return finish(a);
}

Spawn* Spawn::create(const Vector<FiniteTimeAction*>& actions)
{
    return createWithList(actions.asStdVector());
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two)
{
    return create(one, two, nullptr);
}

void Spawn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    for (auto* part : _actions) part->startWithTarget(target);
}

void Spawn::stop()
{
    for (auto* part : _actions) part->stop();
    ActionInterval::stop();
}

void Spawn::cancel()
{
    ActionInterval::cancel();
    for (auto* part : _actions) part->cancel();
}

// Parts already done are skipped, so an instant part fires once. The leftover comes from the
// spawn's own total: with parts of 1 and 2 and 2.5 elapsed, it is 0.5.
float Spawn::advance(float dt)
{
    if (_done) return dt;
    _elapsed += dt;
    bool allDone = true;
    for (auto* part : _actions) {
        if (!part->isDone()) part->advance(dt);
        if (_cancelled) return -1.f;
        allDone = allDone && part->isDone();
    }
    if (!allDone) return -1.f;
    _done = true;
    return static_cast<float>(std::max(0.0, _elapsed - _duration));
}

// ---- RepeatForever / Repeat ----------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action)
{
    if (!action) return nullptr;
    auto* a = new RepeatForever();
    a->_inner = action;
    action->retain();
    a->initWithDuration(action->getDuration());
    return finish(a);
}

RepeatForever::~RepeatForever()
{
    CC_SAFE_RELEASE(_inner);
}

void RepeatForever::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void RepeatForever::stop()
{
    _inner->stop();
    ActionInterval::stop();
}

void RepeatForever::cancel()
{
    ActionInterval::cancel();
    _inner->cancel();
}

// An inner action of 1 second with dt = 2.5 ends twice, and its third run advances by 0.5. The
// result is always -1, so a Sequence never gets past this part.
float RepeatForever::advance(float dt)
{
    float leftover = _inner->advance(dt);
    // A zero-length inner action restarts once per tick instead of spinning.
    int guard = 0;
    // After a cancel the inner action must not restart: that would clear its flag and bind it to a
    // null _target.
    while (!_cancelled && _inner->isDone()) {
        _inner->startWithTarget(_target);
        // The restart comes before this test, so the next tick finds the inner action running.
        // After 1000 extra rounds the remaining time is dropped.
        if (leftover <= 0.f || _inner->getDuration() <= kEps || ++guard > 1000) break;
        leftover = _inner->advance(leftover);
    }
    return -1.f;
}

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times)
{
    if (!action) return nullptr;
    auto* a = new Repeat();
    a->_inner = action;
    action->retain();
    // Zero repeats count as one.
    a->_times = std::max(1u, times);
    a->initWithDuration(action->getDuration() * static_cast<float>(a->_times));
    return finish(a);
}

Repeat::~Repeat()
{
    CC_SAFE_RELEASE(_inner);
}

void Repeat::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _count = 0;
    _inner->startWithTarget(target);
}

void Repeat::stop()
{
    _inner->stop();
    ActionInterval::stop();
}

void Repeat::cancel()
{
    ActionInterval::cancel();
    _inner->cancel();
}

// Chains the leftover as Sequence does, with one part run again: two runs of 1 with dt = 1.5 leave
// 0.5 for the second. _count bounds the loop, so a CallFunc repeated three times runs three times
// in one tick.
float Repeat::advance(float dt)
{
    if (_done) return dt;
    float left = dt;
    while (true) {
        const float leftover = _inner->advance(left);
        if (_cancelled) return -1.f;
        if (!_inner->isDone()) return -1.f;
        if (++_count >= _times) {
            _done = true;
            return std::max(0.f, leftover);
        }
        _inner->startWithTarget(_target);
        left = std::max(0.f, leftover);
    }
}

} // namespace cocos2d
