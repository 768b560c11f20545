/*
 * Runs actions, timers and queued functions once per tick. The schedule calls build a Timer and
 * pass it to add; update walks the two lists, advance turns tick time into due runs, and fire
 * calls the callback. Callbacks may unschedule during the walk, so a removal then just sets a flag
 * and purge drops the entry afterwards. _targets holds a live-timer count and a pause flag per
 * target, so a removed timer must go through markRemoved or leave its count to a successor.
 */
#include "scene/Scheduler.h"

#include <algorithm>

#include "scene/ActionManager.h"

namespace cocos2d {

Scheduler::Scheduler() = default;

Scheduler::~Scheduler()
{
    unscheduleAll();
}

// The paused argument counts just for a target's first live timer; later ones join the target's
// current pause state. A replacement leaves the count alone, since one live timer gives way to
// another.
void Scheduler::add(std::vector<TimerPtr>& list, TimerPtr timer, bool paused)
{
    // A timer added during a tick is skipped until the next one, even when it lands at the end of
    // the list being walked.
    timer->fresh = _updating;
    TimerPtr* existing = find(list, timer->target, timer->isUpdate ? nullptr : &timer->key,
                              timer->selector);
    // Keyless callbacks can't be told apart, so they don't replace one another: two adds with an
    // empty key give two timers.
    if (!timer->isUpdate && timer->key.empty() && timer->selector == nullptr) existing = nullptr;
    if (existing) {
        // Same target and key: the new timer takes the old one's place.
        (*existing)->removed = true;
        *existing = std::move(timer);
        return;
    }
    auto it = _targets.find(timer->target);
    if (it == _targets.end()) {
        _targets[timer->target] = TargetState{1, paused};
    } else {
        ++it->second.count;
    }
    list.push_back(std::move(timer));
}

namespace {
// Serves const and non-const lists alike. A selector, when given, decides the match; otherwise the
// key does, and selector timers are passed over. An update entry matches on its target alone. The
// returned pointer aims into the vector, so adding or purging can invalidate it.
template <class List>
auto findTimer(List& list, const Ref* target, const std::string* key, SEL_SCHEDULE selector)
    -> decltype(&list.front())
{
    for (auto& t : list) {
        if (t->removed || t->target != target) continue;
        if (t->isUpdate) return &t;
        if (selector != nullptr) {
            if (t->selector == selector) return &t;
        } else if (key && t->selector == nullptr && t->key == *key) {
            return &t;
        }
    }
    return nullptr;
}
} // namespace

Scheduler::TimerPtr* Scheduler::find(std::vector<TimerPtr>& list, const Ref* target,
                                     const std::string* key, SEL_SCHEDULE selector)
{
    return findTimer(list, target, key, selector);
}

const Scheduler::Timer* Scheduler::findLive(const std::vector<TimerPtr>& list, const Ref* target,
                                            const std::string* key, SEL_SCHEDULE selector) const
{
    const TimerPtr* t = findTimer(list, target, key, selector);
    return t ? t->get() : nullptr;
}

// The early return keeps a timer from being counted down twice. When the count reaches zero the
// target's entry goes, and its pause flag with it.
void Scheduler::markRemoved(const TimerPtr& timer)
{
    if (timer->removed) return;
    timer->removed = true;
    auto it = _targets.find(timer->target);
    if (it != _targets.end() && --it->second.count <= 0) _targets.erase(it);
}

Scheduler::TimerPtr Scheduler::makeTimer(Ref* target, float interval, unsigned int repeat, float delay)
{
    auto t = std::make_shared<Timer>();
    t->target = target;
    t->interval = std::max(0.f, interval);
    t->repeat = repeat;
    t->delay = std::max(0.f, delay);
    // Without a positive delay, the first wait is a full interval.
    t->inDelay = delay > 0.f;
    return t;
}

void Scheduler::schedule(const ccSchedulerFunc& callback, Ref* target, float interval,
                         unsigned int repeat, float delay, bool paused, const std::string& key)
{
    if (!callback || !target) return;
    auto t = makeTimer(target, interval, repeat, delay);
    t->key = key;
    t->callback = callback;
    add(_timers, std::move(t), paused);
}

void Scheduler::schedule(const ccSchedulerFunc& callback, Ref* target, float interval, bool paused,
                         const std::string& key)
{
    schedule(callback, target, interval, CC_REPEAT_FOREVER, 0.f, paused, key);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat,
                         float delay, bool paused)
{
    if (!selector || !target) return;
    auto t = makeTimer(target, interval, repeat, delay);
    t->selector = selector;
    add(_timers, std::move(t), paused);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused)
{
    schedule(selector, target, interval, CC_REPEAT_FOREVER, 0.f, paused);
}

void Scheduler::scheduleUpdate(Ref* target, const ccSchedulerFunc& callback, bool paused)
{
    if (!callback || !target) return;
    auto t = std::make_shared<Timer>();
    t->target = target;
    t->isUpdate = true;
    t->callback = callback;
    add(_updates, std::move(t), paused);
}

void Scheduler::unschedule(const std::string& key, Ref* target)
{
    if (TimerPtr* t = find(_timers, target, &key, nullptr)) {
        TimerPtr keep = *t;
        markRemoved(keep);
        if (!_updating) purge(_timers);
    }
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target)
{
    if (!selector) return;
    if (TimerPtr* t = find(_timers, target, nullptr, selector)) {
        TimerPtr keep = *t;
        markRemoved(keep);
        if (!_updating) purge(_timers);
    }
}

void Scheduler::unscheduleUpdate(Ref* target)
{
    if (TimerPtr* t = find(_updates, target, nullptr, nullptr)) {
        TimerPtr keep = *t;
        markRemoved(keep);
        if (!_updating) purge(_updates);
    }
}

void Scheduler::unscheduleAllForTarget(Ref* target)
{
    for (auto* list : {&_updates, &_timers}) {
        for (auto& t : *list) {
            if (t->target == target) markRemoved(t);
        }
        if (!_updating) purge(*list);
    }
    _targets.erase(target);
}

void Scheduler::unscheduleAll()
{
    for (auto* list : {&_updates, &_timers}) {
        for (auto& t : *list) markRemoved(t);
        if (!_updating) purge(*list);
    }
    _targets.clear();
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const
{
    return findLive(_timers, target, &key, nullptr) != nullptr;
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Ref* target) const
{
    return selector && findLive(_timers, target, nullptr, selector) != nullptr;
}

bool Scheduler::isUpdateScheduled(const Ref* target) const
{
    return findLive(_updates, target, nullptr, nullptr) != nullptr;
}

// Has no effect on a target without live timers, since the pause flag exists just alongside them.
void Scheduler::pauseTarget(Ref* target)
{
    auto it = _targets.find(target);
    if (it != _targets.end()) it->second.paused = true;
}

void Scheduler::resumeTarget(Ref* target)
{
    auto it = _targets.find(target);
    if (it != _targets.end()) it->second.paused = false;
}

bool Scheduler::isTargetPaused(const Ref* target) const
{
    auto it = _targets.find(target);
    return it != _targets.end() && it->second.paused;
}

std::size_t Scheduler::getTimerCount(const Ref* target) const
{
    std::size_t n = 0;
    for (auto* list : {&_updates, &_timers}) {
        for (auto& t : *list) {
            if (!t->removed && t->target == target) ++n;
        }
    }
    return n;
}

void Scheduler::performFunctionInCocosThread(std::function<void()> function)
{
    if (!function) return;
    // Just the delivery queue is locked; the timer lists and _targets are not, so scheduling from
    // another thread needs to go through this queue.
    std::lock_guard<std::mutex> lock(_deliveryMutex);
    _deliveries.push_back(std::move(function));
}

void Scheduler::removeAllFunctionsToBePerformedInCocosThread()
{
    std::lock_guard<std::mutex> lock(_deliveryMutex);
    _deliveries.clear();
}

void Scheduler::fire(const TimerPtr& timer, float dt)
{
    // Counting before the test makes repeat the number of extra runs: with repeat 2, the third run
    // has 3 > 2 and is the last.
    ++timer->timesExecuted;
    if (timer->repeat != CC_REPEAT_FOREVER && timer->timesExecuted > timer->repeat) {
        // Last run: the timer is gone before its callback runs, so the callback
        // may schedule the same key anew.
        markRemoved(timer);
    }
    RefGuard keepTarget(timer->target);
    if (timer->selector) {
        (timer->target->*(timer->selector))(dt);
    } else {
        ccSchedulerFunc callback = timer->callback;
        callback(dt);
    }
}

// Example: delay 1, interval 0.5 and a tick of 1.6 give a run with dt 1, then one with 0.5, and
// about 0.1 stays in elapsed. These callbacks thus get the nominal wait, not the tick's length,
// and a long tick is caught up by several runs.
void Scheduler::advance(const TimerPtr& timer, float dt)
{
    if (timer->isUpdate || (timer->interval <= 0.0 && !timer->inDelay)) {
        fire(timer, dt);
        return;
    }
    timer->elapsed += dt;
    // Rechecked after a run because the callback may remove the timer or pause its target; time
    // left over stays in elapsed.
    while (!timer->removed && !isTargetPaused(timer->target)) {
        const double need = timer->inDelay ? timer->delay : timer->interval;
        if (timer->elapsed + kTimeEpsilon < need) break;
        timer->elapsed = std::max(0.0, timer->elapsed - need);
        timer->inDelay = false;
        fire(timer, static_cast<float>(need));
        if (timer->interval <= 0.0) {
            // A per-tick timer that just ended its delay runs every tick from the next one.
            timer->elapsed = 0.0;
            // The wait would now be 0, so looping on would keep firing within this tick.
            break;
        }
    }
}

void Scheduler::purge(std::vector<TimerPtr>& list)
{
    list.erase(std::remove_if(list.begin(), list.end(), [](const TimerPtr& t) { return t->removed; }),
               list.end());
}

void Scheduler::runDeliveries()
{
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(_deliveryMutex);
        // Swapping out under the lock and calling without it lets a function queue another one
        // without deadlock; the new one waits for the next tick.
        batch.swap(_deliveries);
    }
    for (auto& fn : batch) fn();
}

void Scheduler::update(float dt)
{
    // Timers added during the previous tick start counting now.
    for (auto* list : {&_updates, &_timers}) {
        for (auto& t : *list) t->fresh = false;
    }
    _updating = true;
    if (_actionManager) _actionManager->update(dt);

    // Walks by index and holds a copy of the pointer, since a callback may append to the vector
    // and move its storage.
    for (std::size_t i = 0; i < _updates.size(); ++i) {
        TimerPtr t = _updates[i];
        if (t->removed || t->fresh || isTargetPaused(t->target)) continue;
        advance(t, dt);
    }
    for (std::size_t i = 0; i < _timers.size(); ++i) {
        TimerPtr t = _timers[i];
        if (t->removed || t->fresh || isTargetPaused(t->target)) continue;
        advance(t, dt);
    }
    purge(_updates);
    purge(_timers);
    _updating = false;

    runDeliveries();
}

} // namespace cocos2d
