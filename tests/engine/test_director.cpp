// Scene stack semantics: deferred switches, push and pop, shutdown order.
#include <gtest/gtest.h>

#include "support/Probes.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cbtest;

namespace {

// gtest builds a new fixture for each test and destroys its members in reverse order, so the stage
// shuts down while the journal still exists. The director pointer is read after the stage has been
// constructed and is not owned here.
struct DirectorTest : ::testing::Test {
    Journal journal;  // outlives the stage, whose shutdown still writes to it
    Stage stage;
    Director* director = Director::getInstance();
};

TEST_F(DirectorTest, ReplaceInsideCallFuncSwitchesAtTheNextTickAfterTheOldSceneIsGone)
{
    auto* a = ProbeScene::create("A", &journal);
    stage.run(a);
    ProbeScene* b = nullptr;
    // The callback captures locals by reference, which is sound because the action runs inside the
    // advance call below, while they are still in scope.
    a->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                      b = ProbeScene::create("B", &journal);
                                      director->replaceScene(b);
                                      // The calling scene keeps running until the switch.
                                      EXPECT_EQ(director->getRunningScene(), a);
                                  }),
                                  nullptr));
    stage.advance(0.1f);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(director->getRunningScene(), b);
    // The running scene has already been switched when B's onEnter runs, so B sees itself there
    // and not A or null.
    EXPECT_EQ(b->runningAtEnter, b);
    const int destroyed = indexOf(journal, "A:~");
    const int entered = indexOf(journal, "B:onEnter");
    // indexOf gives -1 for an entry that is absent. Without this check a missing "A:~" would still
    // satisfy the last comparison, since -1 is below any real index.
    ASSERT_GE(destroyed, 0);
    EXPECT_LT(indexOf(journal, "A:onExit"), indexOf(journal, "A:cleanup"));
    EXPECT_LT(indexOf(journal, "A:cleanup"), destroyed);
    EXPECT_LT(destroyed, entered);
}

TEST_F(DirectorTest, ReplaceIsDeferredUntilAfterTheSchedulerPhase)
{
    auto* a = ProbeScene::create("A", &journal);
    stage.run(a);
    auto* b = ProbeScene::create("B", &journal);
    director->replaceScene(b);
    // The stack changes at once but the running scene does not: until the next tick B is on top
    // while A is still running.
    EXPECT_EQ(director->getRunningScene(), a);
    EXPECT_EQ(director->getSceneStack().back(), b);
    stage.step();
    EXPECT_EQ(director->getRunningScene(), b);
}

TEST_F(DirectorTest, ScreenInsideAWrapperSeesTheWrapperAsRunningScene)
{
    auto* wrapper = Scene::create();
    auto* screen = ProbeScene::create("Screen", &journal);
    wrapper->addChild(screen);
    stage.run(wrapper);
    // The child records the scene that the director runs, which is the outer one, even though the
    // child is itself a Scene.
    EXPECT_EQ(screen->runningAtEnter, wrapper);
    EXPECT_TRUE(screen->isRunning());
}

TEST_F(DirectorTest, SecondReplaceInOneTickWinsAndTheFirstDiesUnentered)
{
    stage.run(ProbeScene::create("A", &journal));
    director->replaceScene(ProbeScene::create("B", &journal));
    // This takes B's place on top of the stack before B was ever entered, so one tick later the
    // stack holds only C and B leaves a destructor entry but no onEnter.
    director->replaceScene(ProbeScene::create("C", &journal));
    stage.step();
    EXPECT_EQ(director->getRunningScene()->getName(), "C");
    EXPECT_EQ(director->getSceneStack().size(), 1u);
    EXPECT_GE(indexOf(journal, "B:~"), 0);
    EXPECT_EQ(indexOf(journal, "B:onEnter"), -1);
}

TEST_F(DirectorTest, PushedOverSceneFreezesAndResumesWithRemainingTime)
{
    auto* a = ProbeScene::create("A", &journal);
    stage.run(a);
    auto* mover = Node::create();
    a->addChild(mover);
    // The speed is 100 units per second, so each 0.01 s step moves the node by 1 unit. The
    // positions expected below follow from that: 50 after 0.5 s, 51 after the push tick, and 49
    // steps left.
    mover->runAction(MoveBy::create(1.f, Vec2(100.f, 0.f)));
    int timerRuns = 0;
    mover->schedule([&](float) { ++timerRuns; }, "tick");
    int touches = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event*) { ++touches; return true; };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, mover);

    stage.advance(0.5f, 0.01f);
    EXPECT_NEAR(mover->getPositionX(), 50.f, 0.01f);
    const int runsBefore = timerRuns;

    journal.clear();
    director->pushScene(ProbeScene::create("B", &journal));
    stage.step(0.01f);  // the push tick still runs A's actions before the switch
    // A exits without a cleanup entry. Its actions and timers are therefore kept, which lets the
    // move go on later.
    EXPECT_EQ(journal, (Journal{"A:onExit", "B:onEnter"}));
    const float atPush = mover->getPositionX();
    EXPECT_NEAR(atPush, 51.f, 0.01f);
    // Two seconds is far more than the 0.49 s the move still needs, so an action that was not
    // frozen would have reached 100.
    stage.advance(2.f, 0.01f);
    stage.tap(Vec2(10.f, 10.f));
    EXPECT_FLOAT_EQ(mover->getPositionX(), atPush);
    EXPECT_EQ(touches, 0);
    EXPECT_LE(timerRuns - runsBefore, 1);  // at most the tick of the push itself

    journal.clear();
    director->popScene();
    // A step of zero time makes the switch without using up any of the remaining move.
    stage.step(0.f);
    EXPECT_EQ(indexOf(journal, "A:onEnter"), static_cast<int>(journal.size()) - 1);
    EXPECT_LT(indexOf(journal, "B:~"), indexOf(journal, "A:onEnter"));
    // 48 steps take the node from 51 to about 99, and the single step after that completes the
    // move at 100.
    stage.advance(0.48f, 0.01f);
    EXPECT_LT(mover->getPositionX(), 100.f);
    stage.step(0.01f);
    EXPECT_FLOAT_EQ(mover->getPositionX(), 100.f);
    stage.tap(Vec2(10.f, 10.f));
    EXPECT_EQ(touches, 1);
}

TEST_F(DirectorTest, PopThenPushInOneTickDestroysTheTopWithoutTouchingTheSceneBelow)
{
    stage.run(ProbeScene::create("A", &journal));
    director->pushScene(ProbeScene::create("B", &journal));
    stage.step();
    journal.clear();

    // The pop leaves A on top only until the push in the same tick, so C goes above A and A is
    // never entered in between.
    director->popScene();
    director->pushScene(ProbeScene::create("C", &journal));
    stage.step();
    ASSERT_EQ(director->getSceneStack().size(), 2u);
    EXPECT_EQ(director->getSceneStack().at(0)->getName(), "A");
    EXPECT_EQ(director->getRunningScene()->getName(), "C");
    EXPECT_GE(indexOf(journal, "B:onExit"), 0);
    EXPECT_GE(indexOf(journal, "B:~"), 0);
    EXPECT_EQ(indexOf(journal, "A:onExit"), -1);
    EXPECT_EQ(indexOf(journal, "A:onEnter"), -1);
}

TEST_F(DirectorTest, ShutdownReleasesTheStackTopFirst)
{
    stage.run(ProbeScene::create("A", &journal));
    director->pushScene(ProbeScene::create("B", &journal));
    stage.step();
    journal.clear();
    director->reset();
    // B is running and so exits and cleans up first. A had already exited when it was covered, so
    // only its destruction is logged.
    EXPECT_EQ(journal, (Journal{"B:onExit", "B:cleanup", "B:~", "A:~"}));
    EXPECT_EQ(director->getRunningScene(), nullptr);
}

TEST_F(DirectorTest, PoppingTheLastSceneEndsTheRun)
{
    stage.run(ProbeScene::create("A", &journal));
    director->popScene();
    stage.step();
    EXPECT_TRUE(director->isEnded());
    EXPECT_GE(indexOf(journal, "A:~"), 0);
}

TEST_F(DirectorTest, RefTargetTimerKeepsFiringAcrossSceneChanges)
{
    struct Service : Ref {
        int runs = 0;
    };
    auto* service = new Service();
    // The target is a plain Ref and not a node, so no scene change pauses it. The intervals add up
    // to 0.3 + 0.3 + 0.4 = 1 s, which at 0.1 s each gives 10 runs.
    director->getScheduler()->schedule([service](float) { ++service->runs; }, service, 0.1f,
                                       CC_REPEAT_FOREVER, 0.f, false, "poll");
    stage.run(ProbeScene::create("A", &journal));
    stage.advance(0.3f, 0.01f);
    director->replaceScene(ProbeScene::create("B", &journal));
    stage.advance(0.3f, 0.01f);
    director->pushScene(ProbeScene::create("C", &journal));
    stage.advance(0.4f, 0.01f);
    EXPECT_EQ(service->runs, 10);
    // The timer holds a raw pointer to the service, so it must be removed before the release that
    // destroys it.
    director->getScheduler()->unscheduleAllForTarget(service);
    service->release();
}

TEST_F(DirectorTest, StoppedAnimationRunsNoTicksAndRestartsWithOneInterval)
{
    auto* a = ProbeScene::create("A", &journal);
    stage.run(a);
    int deliveries = 0;
    // The queued function runs as part of a tick, so its count shows whether a tick took place.
    director->getScheduler()->performFunctionInCocosThread([&] { ++deliveries; });
    director->stopAnimation();
    auto* n = Node::create();
    a->addChild(n);
    n->runAction(MoveBy::create(1.f, Vec2(60.f, 0.f)));
    stage.step(0.1f);
    EXPECT_EQ(deliveries, 0);
    EXPECT_FLOAT_EQ(n->getPositionX(), 0.f);
    director->startAnimation();
    director->mainLoop();  // real-time tick: one interval, whatever time has passed
    EXPECT_EQ(deliveries, 1);
    // At 60 units per second, a movement of 1 unit means the tick lasted 1/60 s.
    EXPECT_NEAR(n->getPositionX(), 1.f, 1e-3f);
}

TEST_F(DirectorTest, LongStallsAreClampedToAQuarterSecond)
{
    auto* a = ProbeScene::create("A", &journal);
    stage.run(a);
    auto* n = Node::create();
    a->addChild(n);
    n->runAction(MoveBy::create(1.f, Vec2(100.f, 0.f)));
    stage.step(3.f);
    // 0.25 s at 100 units per second is 25. The full 3 s would have finished the move at 100.
    EXPECT_NEAR(n->getPositionX(), 25.f, 1e-3f);
}

} // namespace
