// Timers, per-frame updates and main-thread deliveries, run once per tick.
#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"

namespace cocos2d {

class ActionManager;

using SEL_SCHEDULE = void (Ref::*)(float);
using ccSchedulerFunc = std::function<void(float)>;

#define CC_SCHEDULE_SELECTOR(_SELECTOR) static_cast<cocos2d::SEL_SCHEDULE>(&_SELECTOR)
#define schedule_selector(_SELECTOR) CC_SCHEDULE_SELECTOR(_SELECTOR)

constexpr unsigned int CC_REPEAT_FOREVER = UINT_MAX - 1;

class Scheduler : public Ref {
public:
    // Tolerance of every time comparison: n steps of d/n reach a duration d at step n.
    static constexpr double kTimeEpsilon = 1e-5;

    Scheduler();
    ~Scheduler() override;

    // One tick: actions, then per-frame updates, then timers, then the queued
    // main-thread deliveries in arrival order.
    void update(float dt);

    void setActionManager(ActionManager* manager) { _actionManager = manager; }

    // Lambda timers keyed by (target, key). Scheduling a key that is already
    // scheduled on the target replaces that timer and restarts its wait.
    // repeat: number of runs after the first; CC_REPEAT_FOREVER never ends.
    void schedule(const ccSchedulerFunc& callback, Ref* target, float interval, unsigned int repeat,
                  float delay, bool paused, const std::string& key);
    void schedule(const ccSchedulerFunc& callback, Ref* target, float interval, bool paused,
                  const std::string& key);
    // Selector timers keyed by (target, selector).
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                  bool paused);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);
    // The per-frame update of a target (Node::scheduleUpdate); at most one per target.
    void scheduleUpdate(Ref* target, const ccSchedulerFunc& callback, bool paused);

    void unschedule(const std::string& key, Ref* target);
    void unschedule(SEL_SCHEDULE selector, Ref* target);
    void unscheduleUpdate(Ref* target);
    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();

    bool isScheduled(const std::string& key, const Ref* target) const;
    bool isScheduled(SEL_SCHEDULE selector, const Ref* target) const;
    bool isUpdateScheduled(const Ref* target) const;

    // Paused targets keep their timers and the time they have accumulated.
    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(const Ref* target) const;

    // Queues a function to run on the main thread at the end of the next tick's
    // scheduler phase. Safe to call from any thread.
    void performFunctionInCocosThread(std::function<void()> function);
    void removeAllFunctionsToBePerformedInCocosThread();

    // Live timers (updates included) of a target, for tests and diagnostics.
    std::size_t getTimerCount(const Ref* target) const;

private:
    struct Timer {
        Ref* target = nullptr;
        std::string key;
        SEL_SCHEDULE selector = nullptr;
        bool isUpdate = false;
        ccSchedulerFunc callback;
        double interval = 0.0;
        double delay = 0.0;
        unsigned int repeat = CC_REPEAT_FOREVER;
        unsigned int timesExecuted = 0;
        double elapsed = 0.0;
        bool inDelay = false;
        bool removed = false;
        bool fresh = false;
    };
    using TimerPtr = std::shared_ptr<Timer>;

    static TimerPtr makeTimer(Ref* target, float interval, unsigned int repeat, float delay);
    void add(std::vector<TimerPtr>& list, TimerPtr timer, bool paused);
    TimerPtr* find(std::vector<TimerPtr>& list, const Ref* target, const std::string* key,
                   SEL_SCHEDULE selector);
    const Timer* findLive(const std::vector<TimerPtr>& list, const Ref* target, const std::string* key,
                          SEL_SCHEDULE selector) const;
    void markRemoved(const TimerPtr& timer);
    void advance(const TimerPtr& timer, float dt);
    void fire(const TimerPtr& timer, float dt);
    void purge(std::vector<TimerPtr>& list);
    void runDeliveries();

    std::vector<TimerPtr> _updates;
    std::vector<TimerPtr> _timers;
    // Per target: number of live timers and whether the target is paused.
    struct TargetState {
        int count = 0;
        bool paused = false;
    };
    std::unordered_map<const Ref*, TargetState> _targets;
    bool _updating = false;
    ActionManager* _actionManager = nullptr;

    std::mutex _deliveryMutex;
    std::vector<std::function<void()>> _deliveries;
};

} // namespace cocos2d
