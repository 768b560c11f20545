// Action timing and composition; timer intervals, rescheduling and unscheduling.
#include <gtest/gtest.h>

#include "support/Stage.h"

using namespace cocos2d;
using namespace cbtest;

namespace {

// Google Test builds a new fixture object for each test, so no test sees the node, actions or
// timers of the one before. The pointers are plain ones: the test owns neither object.
struct TimingTest : ::testing::Test {
    Stage stage;
    Scene* scene = nullptr;
    Node* node = nullptr;

    void SetUp() override
    {
        scene = Scene::create();
        stage.run(scene);
        // The node is put under the scene given to the stage because actions and timers of a node
        // that is not running stay paused; two tests below check just that with nodes of their
        // own.
        node = Node::create();
        scene->addChild(node);
    }
};

TEST_F(TimingTest, ActionEndsOnTheTickItsDurationIsReachedWithTheExactEndValue)
{
    bool done = false;
    node->runAction(Sequence::create(ScaleTo::create(0.3f, 1.02f), CallFunc::create([&] { done = true; }),
                                     nullptr));
    // 17 ticks of 1/60 s make about 0.283 s, short of the 0.3 s duration. The 18th reaches it, and
    // in that same tick the scale must be final and the sequence must go on to its callback.
    for (int i = 0; i < 17; ++i) stage.step(1.f / 60.f);
    EXPECT_FALSE(done);
    EXPECT_LT(node->getScale(), 1.02f);
    stage.step(1.f / 60.f);
    EXPECT_TRUE(done);
    // An exact comparison on purpose: a value that is only close to 1.02f, as rounding in the
    // interpolation could leave it, fails.
    EXPECT_EQ(node->getScale(), 1.02f);
}

TEST_F(TimingTest, SequenceCarriesTheLeftoverIntoTheNextPart)
{
    node->runAction(Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), MoveBy::create(1.f, Vec2(0, 100)),
                                     nullptr));
    // One tick of 0.15 s spans both parts: the first move uses 0.1 s, and the leftover 0.05 s is 5
    // % of the second move's 1 s, so y is 5 out of 100.
    stage.step(0.15f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.f);
    EXPECT_NEAR(node->getPositionY(), 5.f, 1e-3f);
}

TEST_F(TimingTest, ConcurrentMovesAddUpAndOutsideMovesAreKept)
{
    node->runAction(MoveBy::create(0.5f, Vec2(100, 0)));
    node->runAction(MoveBy::create(0.5f, Vec2(50, 20)));
    stage.advance(0.25f, 0.01f);
    // Halfway through, the two moves have brought the node to about (75, 10). The jump of 1000
    // survives only if a move adds its increments to the current position; writing start plus
    // offset would wipe it out, and the other move's share as well.
    node->setPosition(node->getPosition() + Vec2(0, 1000));
    stage.advance(0.25f, 0.01f);
    EXPECT_NEAR(node->getPositionX(), 150.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 1020.f, 1e-3f);
}

TEST_F(TimingTest, RepeatForeverKeepsRotatingPastAFullTurn)
{
    node->runAction(RepeatForever::create(RotateBy::create(3.f, 360.f)));
    // 4.5 s is one and a half rounds of 3 s, so the angle is 360 + 180 = 540. It is not wrapped
    // back to 180, and the second round goes on from where the first ended.
    stage.advance(4.5f, 0.01f);
    EXPECT_NEAR(node->getRotation(), 540.f, 0.01f);
}

TEST_F(TimingTest, FadeInStartsFromTheCurrentOpacity)
{
    node->setOpacity(100);
    std::vector<int> seen;
    node->runAction(FadeIn::create(0.5f));
    for (int i = 0; i < 50; ++i) {
        stage.step(0.01f);
        seen.push_back(node->getOpacity());
    }
    // The first of the 50 steps may not fall below the starting 100, which a fade that begins at 0
    // would do. The sorted check allows repeated values, since opacity is a whole number.
    EXPECT_GE(seen.front(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 255);
}

TEST_F(TimingTest, SpawnEndsWithItsLongestPartAndTintStartsFromTheCurrentColour)
{
    node->setOpacity(0);
    node->setColor(Color3B(77, 77, 77));
    bool done = false;
    node->runAction(Sequence::create(Spawn::create(FadeIn::create(0.5f), TintTo::create(0.25f, 255, 255, 255),
                                                   nullptr),
                                     CallFunc::create([&] { done = true; }), nullptr));
    // At 0.25 s the tint is complete but the fade is only half done. The callback has to wait for
    // the whole Spawn, which lasts as long as its longest part, 0.5 s.
    stage.advance(0.25f, 0.01f);
    EXPECT_EQ(node->getColor(), Color3B::WHITE);
    EXPECT_FALSE(done);
    stage.advance(0.25f, 0.01f);
    EXPECT_TRUE(done);
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(TimingTest, StoppedActionByTagNeverReachesItsCallFunc)
{
    bool hidden = false;
    Action* hide = Sequence::create(DelayTime::create(5.f), CallFunc::create([&] { hidden = true; }), nullptr);
    hide->setTag(101);
    node->runAction(hide);
    // 4 s of the 5 s delay pass, so the action is still found by its tag. The 2 s after the stop
    // go beyond the moment at which the callback would have run.
    stage.advance(4.f, 0.01f);
    EXPECT_EQ(node->getActionByTag(101), hide);
    node->stopActionByTag(101);
    stage.advance(2.f, 0.01f);
    EXPECT_FALSE(hidden);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(TimingTest, RetainedActionCanRunAgainLater)
{
    Action* blink = RepeatForever::create(Sequence::create(FadeOut::create(0.5f), FadeIn::create(0.5f), nullptr));
    // Stopping drops the manager's reference, so without this one the action would be freed before
    // its second run. The release at the end pairs with it.
    blink->retain();
    node->runAction(blink);
    stage.advance(0.5f, 0.01f);
    EXPECT_EQ(node->getOpacity(), 0);
    node->stopAllActions();
    // The first run was stopped at opacity 0. Back at 255, the restarted sequence begins with its
    // FadeOut again, and 0.25 s of 0.5 s leaves about half, 127.5, hence the tolerance of 2.
    node->setOpacity(255);
    node->runAction(blink);
    stage.advance(0.25f, 0.01f);
    EXPECT_NEAR(node->getOpacity(), 128, 2);
    node->stopAllActions();
    blink->release();
}

TEST_F(TimingTest, ActionsOfANodeNotYetRunningStartWhenItEnters)
{
    auto* later = Node::create();
    later->retain();  // held across ticks before it has a parent
    later->runAction(MoveBy::create(0.1f, Vec2(10, 0)));
    // Twice the move's duration goes by, so an action that was not paused would be finished by
    // now.
    stage.advance(0.2f, 0.01f);
    EXPECT_FLOAT_EQ(later->getPositionX(), 0.f);
    scene->addChild(later);
    // The scene holds the node from addChild on, so the test can give up its own reference.
    later->release();
    stage.advance(0.1f, 0.01f);
    EXPECT_FLOAT_EQ(later->getPositionX(), 10.f);
}

// An action that never ends and calls its function at every step.
class Ticking : public ActionInterval {
public:
    // The result is autoreleased, as with the engine's own create functions: a caller that wants
    // to keep it must run or retain it before the pool is drained.
    static Ticking* create(std::function<void()> onStep)
    {
        auto* a = new Ticking();
        // The end is not infinite but 1000 s away, far more than the tests here advance, so the
        // action leaves only when it is stopped.
        a->initWithDuration(1000.f);
        a->_onStep = std::move(onStep);
        a->autorelease();
        return a;
    }
    // The progress argument is ignored. The function is called without a check, so create must not
    // be given an empty one: calling an empty std::function throws.
    void update(float) override { _onStep(); }

private:
    // Lives inside the action, so an action that stops itself from this function must be kept
    // alive by the manager until the call returns.
    std::function<void()> _onStep;
};

// Three nodes A, B and C (started in that order) whose actions log their name at
// every step. At the second tick one of them does something to the actions; the
// log of that tick and of the next one shows who ran.
TEST_F(TimingTest, ActionsChangedWhileTheManagerUpdatesTakeEffectInOrder)
{
    std::string log;
    struct Case {
        const char* name;
        int actor;  // the node whose step does it
        std::function<void(Node* const*)> act;
        const char* during;
        const char* after;
    };
    // A node that has had its turn stays in the log of the second tick: when C stops A, that tick
    // reads ABC and the next BC. A node still to come is skipped at once: when A stops C, both
    // read AB. An action newly started on C first runs in the following tick, so its small c
    // appears only there.
    const Case cases[] = {
        {"a later node's actions stopped", 0, [](Node* const* n) { n[2]->stopAllActions(); }, "AB", "AB"},
        {"an earlier node's actions stopped", 2, [](Node* const* n) { n[0]->stopAllActions(); }, "ABC", "BC"},
        {"its own node's actions stopped", 1, [](Node* const* n) { n[1]->stopAllActions(); }, "ABC", "AC"},
        {"a later node removed and freed", 0, [](Node* const* n) { n[2]->removeFromParent(); }, "AB", "AB"},
        {"an action started on a later node", 0, [&log](Node* const* n) { n[2]->runAction(Ticking::create([&log] { log += 'c'; })); },
         "ABC", "ABCc"},
        {"a later node's action stopped by tag and another started", 0,
         [](Node* const* n) {
             // Tag 7 is the one given to the logging actions below. The replacement logs nothing,
             // so a C in either log could come only from the stopped action.
             n[2]->stopActionByTag(7);
             n[2]->runAction(Ticking::create([] {}));
         },
         "AB", "AB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        int tick = 0;
        Node* nodes[3];
        for (int i = 0; i < 3; ++i) {
            nodes[i] = Node::create();
            scene->addChild(nodes[i]);
            const char letter = static_cast<char>('A' + i);
            // The index and letter are copied because they change or end with each pass of the
            // loop. The rest is captured by reference, so that the action sees the current tick
            // and the finished node array.
            Action* a = Ticking::create([&, i, letter] {
                log += letter;
                if (tick == 2 && i == c.actor) c.act(nodes);
            });
            a->setTag(7);
            nodes[i]->runAction(a);
        }
        std::string logs[3];
        // The first tick is the baseline, the second triggers the change and the third shows what
        // remains. The loop variable is the one the actions read to know when to act.
        for (tick = 1; tick <= 3; ++tick) {
            log.clear();
            stage.step();
            logs[tick - 1] = log;
        }
        EXPECT_EQ(logs[0], "ABC");
        EXPECT_EQ(logs[1], c.during);
        EXPECT_EQ(logs[2], c.after);
        // The actions refer to locals of this pass, such as tick and nodes, so they must be gone
        // before the next case begins.
        scene->removeAllChildren();
        EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActions(), 0u);
    }
}

// Nodes that leave one by one outside the update (a screen going away) leave the
// actions of the others running in the order they were started.
TEST_F(TimingTest, ActionsOfTheNodesThatStayKeepTheirOrder)
{
    std::vector<int> order;
    std::vector<Node*> nodes;
    const auto addTicking = [&](int index) {
        Node* n = Node::create();
        scene->addChild(n);
        n->runAction(Ticking::create([&order, index] { order.push_back(index); }));
        nodes.push_back(n);
    };
    for (int i = 0; i < 6; ++i) addTicking(i);
    stage.step();
    // Leaves 0, 3 and 5, with gaps in the middle; node 6 is then added and must come after them,
    // not fill a gap.
    for (int gone : {1, 2, 4}) nodes[static_cast<std::size_t>(gone)]->removeFromParent();
    addTicking(6);
    order.clear();
    stage.step();
    EXPECT_EQ(order, (std::vector<int>{0, 3, 5, 6}));
    // Node 6 loses its only action and gets another between two ticks, so 60 replaces 6 and node 0
    // is missing: 3, 5, 60. The entries of removed nodes stay in the vector but are not used
    // again.
    nodes[0]->removeFromParent();
    nodes[6]->stopAllActions();
    nodes[6]->runAction(Ticking::create([&order] { order.push_back(60); }));
    order.clear();
    stage.step();
    EXPECT_EQ(order, (std::vector<int>{3, 5, 60}));
    EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActions(), 3u);
}

// Many nodes with running actions leave, in the orders a screen's teardown takes:
// each leaving node's actions are stopped and let go at once, and the nodes that
// stay run theirs on, in the order they were started, also when actions are
// started after the removals.
TEST_F(TimingTest, NodesLeavingInAnyOrderTakeTheirActionsAndLeaveTheOthersRunning)
{
    constexpr int kNodes = 40;
    struct Case {
        const char* name;
        std::function<bool(int)> leaves;  // by the node's index
        bool lastToFirst;
        bool wholeScene;  // the scene is replaced instead
    };
    const Case cases[] = {
        {"every node, first to last", [](int) { return true; }, false, false},
        {"every node, last to first", [](int) { return true; }, true, false},
        {"every other node", [](int i) { return i % 2 == 1; }, false, false},
        {"all but the last three, last to first", [](int i) { return i < kNodes - 3; }, true, false},
        {"one node in eight", [](int i) { return i % 8 == 3; }, false, false},
        {"the whole scene replaced", [](int) { return true; }, false, true},
    };
    ActionManager* manager = Director::getInstance()->getActionManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* own = Scene::create();
        // The last case replaces this scene, yet its children are still removed through the
        // pointer at the end of the pass, so the scene has to outlive its replacement.
        RefGuard keepScene(own);
        stage.run(own);
        std::vector<int> order;
        std::vector<Node*> nodes;
        std::vector<Action*> actions;  // retained here
        for (int i = 0; i < kNodes; ++i) {
            Node* n = Node::create();
            own->addChild(n);
            Action* a = Ticking::create([&order, i] { order.push_back(i); });
            // The extra reference keeps a stopped action readable after its node has gone and
            // gives the count checks below a known base.
            a->retain();
            actions.push_back(a);
            n->runAction(a);
            nodes.push_back(n);
        }
        // Besides starting the actions, this tick gives the autorelease pool a chance to drain;
        // the exact counts below leave no room for a pending reference from create.
        stage.step();
        std::vector<int> staying;
        for (int i = 0; i < kNodes; ++i) {
            if (!c.leaves(i)) staying.push_back(i);
        }
        if (c.wholeScene) {
            // The nodes are still children of the kept scene here, so their actions must stop
            // because the scene was replaced, not because the nodes were freed.
            stage.run(Scene::create());
        } else {
            for (int k = 0; k < kNodes; ++k) {
                // Turns the loop counter round for teardown from the end: with 40 nodes, k = 0
                // gives index 39.
                const int i = c.lastToFirst ? kNodes - 1 - k : k;
                if (c.leaves(i)) nodes[static_cast<std::size_t>(i)]->removeFromParent();
            }
        }
        for (int i = 0; i < kNodes; ++i) {
            const Action* a = actions[static_cast<std::size_t>(i)];
            const bool left = c.leaves(i);
            // Stopped (no target) and let go by the manager: only this test holds it.
            EXPECT_EQ(a->getTarget() == nullptr, left) << "node " << i;
            // One reference is the test's own; the second, for a running action, is the manager's.
            EXPECT_EQ(a->getReferenceCount(), left ? 1u : 2u) << "node " << i;
        }
        EXPECT_EQ(manager->getNumberOfRunningActions(), staying.size());
        order.clear();
        stage.step();
        EXPECT_EQ(order, staying);
        // Started after the removals: a new node's action runs after the others, a
        // staying node's second action right after its first.
        Node* late = Node::create();
        // After a scene replacement the old scene no longer runs, so the new node goes under
        // whichever scene does.
        stage.runningScene()->addChild(late);
        late->runAction(Ticking::create([&order] { order.push_back(-2); }));
        std::vector<int> expected = staying;
        if (!staying.empty()) {
            nodes[static_cast<std::size_t>(staying.front())]->runAction(
                Ticking::create([&order] { order.push_back(-1); }));
            // Actions run grouped by node, so the second action of the first staying node comes
            // before the next node's. With the last three staying, the order is 37, -1, 38, 39,
            // -2; with none staying, it is just -2.
            expected.insert(expected.begin() + 1, -1);
        }
        expected.push_back(-2);
        order.clear();
        stage.step();
        EXPECT_EQ(order, expected);
        own->removeAllChildren();
        // In the replaced-scene case the late node sits under the new scene, so clearing only the
        // old one would leave its action running.
        stage.runningScene()->removeAllChildren();
        stage.step();
        EXPECT_EQ(manager->getNumberOfRunningActions(), 0u);
        for (Action* a : actions) a->release();
    }
}

TEST_F(TimingTest, ReschedulingLeavesOneTimer)
{
    float clock = 0.f;
    auto tickClock = [&](float dt) { clock += dt; };
    node->schedule(tickClock, "clock");
    stage.advance(0.5f, 0.01f);
    // The same key names the same timer. A second one beside it would add another 0.5 s in the
    // second half, and the clock would read 1.5 instead of 1.
    node->schedule(tickClock, "clock");  // e.g. a resumed game reschedules its clock
    EXPECT_EQ(stage.timerCount(node), 1u);
    stage.advance(0.5f, 0.01f);
    EXPECT_NEAR(clock, 1.f, 1e-4f);
}

TEST_F(TimingTest, ScheduleOnceWithAPendingKeyRestartsTheWait)
{
    int fired = 0;
    int firedAtTick = -1;
    auto forget = [&](float) {
        ++fired;
        firedAtTick = static_cast<int>(stage.ticks());
    };
    const int start = static_cast<int>(stage.ticks());
    node->scheduleOnce(forget, 0.5f, "forgetClick");
    stage.advance(0.3f, 0.01f);
    node->scheduleOnce(forget, 0.5f, "forgetClick");
    // Without a restart the callback would come 20 ticks after the second call. With it the full
    // 50 ticks count again: nothing after 49, then one run at tick 30 + 50 = 80 from the start.
    stage.advance(0.49f, 0.01f);
    EXPECT_EQ(fired, 0);
    stage.step(0.01f);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(firedAtTick - start, 30 + 50);
    stage.advance(1.f, 0.01f);
    EXPECT_EQ(fired, 1);
    // A one-shot timer removes itself after its run, so its key is free again.
    EXPECT_EQ(stage.timerCount(node), 0u);
}

TEST_F(TimingTest, IntervalTimerFiresOnItsMultiplesAndCatchesUpAfterALongTick)
{
    std::vector<int> ticks;
    node->schedule([&](float dt) {
        // The callback gets the timer's interval, not the length of the tick, also for the runs
        // caught up in one long tick.
        EXPECT_FLOAT_EQ(dt, 0.08f);
        ticks.push_back(static_cast<int>(stage.ticks()));
    }, 0.08f, "deal");
    const int start = static_cast<int>(stage.ticks());
    stage.advance(0.32f, 0.01f);
    // An assertion that ends the test, because the loop below reads four entries and would run
    // past the end of a shorter vector.
    ASSERT_EQ(ticks.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ticks[i] - start, 8 * (i + 1));
    // 0.25 s holds three intervals of 0.08 s, 0.24 s in all, which takes the total from 4 to 7.
    stage.step(0.25f);  // three more runs in one tick
    EXPECT_EQ(ticks.size(), 7u);
}

TEST_F(TimingTest, TimerUnscheduledFromInsideItselfStopsWhileItsSiblingGoesOn)
{
    int popped = 0, clock = 0;
    node->schedule([&](float) {
        // The timer is removed while its own function is running, in the middle of a catch-up; the
        // third run that the tick still owes must be dropped.
        if (++popped == 2) node->unschedule("popNext");
    }, 0.08f, "popNext");
    node->schedule([&](float) { ++clock; }, "clock");
    stage.step(0.25f);  // would run popNext three times; it stops itself at the second
    stage.advance(1.f, 0.01f);
    EXPECT_EQ(popped, 2);
    // A timer without an interval runs once per tick however long the tick is: one for the 0.25 s
    // step and 100 for the steps of 0.01 s.
    EXPECT_EQ(clock, 101);
}

TEST_F(TimingTest, TimerScheduledInsideATickStartsCountingAtTheNextOne)
{
    int runs = 0;
    node->scheduleOnce([&](float) {
        node->schedule([&](float) { ++runs; }, "inner");
    }, 0.f, "outer");
    // The outer timer fires in this tick and adds the inner one during it. The inner timer must
    // not run in the tick that created it, only from the next one on.
    stage.step(0.01f);
    EXPECT_EQ(runs, 0);
    stage.step(0.01f);
    EXPECT_EQ(runs, 1);
}

TEST_F(TimingTest, TimersOfANodeNotRunningWaitForItsOnEnter)
{
    auto* later = Node::create();
    later->retain();  // held across ticks before it has a parent
    int runs = 0;
    later->scheduleUpdate();
    later->schedule([&](float) { ++runs; }, "count");
    stage.advance(0.1f, 0.01f);
    EXPECT_EQ(runs, 0);
    scene->addChild(later);
    later->release();
    stage.advance(0.1f, 0.01f);
    // Only the 10 ticks after entering count; the 10 that passed while the node was outside the
    // scene are not made up for.
    EXPECT_EQ(runs, 10);
    // Without cleanup, so it is leaving the scene that has to silence the timer. The node is not
    // touched after this, since the test has already given up its own reference.
    later->removeFromParentAndCleanup(false);
    stage.advance(0.1f, 0.01f);
    EXPECT_EQ(runs, 10);
}

TEST_F(TimingTest, SelectorTimersAndPerFrameUpdate)
{
    struct Clocked : Node {
        int updates = 0, selectorRuns = 0;
        void update(float) override { ++updates; }
        void expand(float) { ++selectorRuns; }
    };
    auto* c = new Clocked();
    c->autorelease();
    scene->addChild(c);
    c->scheduleUpdate();
    c->schedule(CC_SCHEDULE_SELECTOR(Clocked::expand));
    c->schedule(CC_SCHEDULE_SELECTOR(Clocked::expand));  // no second timer
    // The per-frame update counts as one timer and the selector as the other; scheduling the same
    // selector twice adds nothing.
    EXPECT_EQ(stage.timerCount(c), 2u);
    stage.advance(0.1f, 0.01f);
    EXPECT_EQ(c->updates, 10);
    EXPECT_EQ(c->selectorRuns, 10);
    c->unschedule(CC_SCHEDULE_SELECTOR(Clocked::expand));
    c->unscheduleUpdate();
    stage.advance(0.1f, 0.01f);
    EXPECT_EQ(c->updates, 10);
    EXPECT_EQ(c->selectorRuns, 10);
}

TEST_F(TimingTest, DeliveriesRunAfterTimersInArrivalOrder)
{
    std::vector<std::string> order;
    Scheduler* s = Director::getInstance()->getScheduler();
    node->scheduleOnce([&](float) { order.push_back("timer"); }, 0.f, "t");
    s->performFunctionInCocosThread([&] {
        order.push_back("first");
        // Queued while the deliveries are being run, and before the second one has had its turn,
        // yet it must wait for the next tick. A delivery that queues itself again therefore cannot
        // hold up a tick for ever.
        Director::getInstance()->getScheduler()->performFunctionInCocosThread([&] { order.push_back("next tick"); });
    });
    s->performFunctionInCocosThread([&] { order.push_back("second"); });
    stage.step();
    EXPECT_EQ(order, (std::vector<std::string>{"timer", "first", "second"}));
    stage.step();
    EXPECT_EQ(order.back(), "next tick");
}

} // namespace
