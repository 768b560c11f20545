// Touch dispatch: order, claiming, swallowing, re-entrancy and the single pointer.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/Stage.h"

using namespace cocos2d;
using namespace cbtest;

namespace {

struct TouchTest : ::testing::Test {
    Stage stage;
    Scene* scene = nullptr;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    std::vector<std::string> calls;

    void SetUp() override
    {
        scene = Scene::create();
        stage.run(scene);
    }

    Node* box(Node* parent, const std::string& name, int z)
    {
        auto* n = Node::create();
        n->setName(name);
        n->setContentSize(Size(1280, 720));
        parent->addChild(n, z);
        return n;
    }

    // Records every phase it sees as "name:phase".
    EventListenerTouchOneByOne* listen(Node* node, bool claim, bool swallow)
    {
        auto* l = EventListenerTouchOneByOne::create();
        const std::string name = node->getName();
        l->onTouchBegan = [=](Touch*, Event*) {
            calls.push_back(name + ":began");
            return claim;
        };
        l->onTouchMoved = [=](Touch*, Event*) { calls.push_back(name + ":moved"); };
        l->onTouchEnded = [=](Touch*, Event*) { calls.push_back(name + ":ended"); };
        l->setSwallowTouches(swallow);
        dispatcher->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
};

TEST_F(TouchTest, EqualZIsAskedInReverseArrivalAndReorderingIsSeenByTheNextTouch)
{
    Node* a = box(scene, "a", 0);
    Node* b = box(scene, "b", 0);
    listen(a, false, false);
    listen(b, false, false);
    listen(scene, false, false);
    stage.tap(Vec2(5, 5));
    EXPECT_EQ(calls, (std::vector<std::string>{"b:began", "a:began", ":began"}));
    calls.clear();
    a->setLocalZOrder(1);
    stage.tap(Vec2(5, 5));
    EXPECT_EQ(calls, (std::vector<std::string>{"a:began", "b:began", ":began"}));
}

TEST_F(TouchTest, NestedZOrderAndASwallowingClaimerHideEverythingBelow)
{
    Node* bar = box(scene, "bar", 100);
    Node* sections = box(scene, "sections", 101);
    Node* deep = box(sections, "deep", 105);
    Node* buttons = box(scene, "buttons", 102);
    listen(bar, true, false);
    listen(deep, true, false);
    listen(buttons, true, false);
    stage.tap(Vec2(5, 5));
    // The child at 105 inside the layer at 101 still comes after the sibling at 102.
    EXPECT_EQ(calls, (std::vector<std::string>{"buttons:began", "deep:began", "bar:began", "buttons:ended",
                                               "deep:ended", "bar:ended"}));
    calls.clear();
    Node* game = box(scene, "game", 103);
    listen(game, true, true);
    stage.drag(Vec2(5, 5), Vec2(50, 5), 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"game:began", "game:moved", "game:moved", "game:ended"}));
}

TEST_F(TouchTest, OnlyClaimersGetTheRestOfTheTouchAndTheUpperOneEndsFirst)
{
    Node* upper = box(scene, "upper", 2);
    Node* middle = box(scene, "middle", 1);
    Node* lower = box(scene, "lower", 0);
    listen(upper, true, false);
    listen(middle, false, false);
    listen(lower, true, false);
    TouchDispatchReport began = stage.touchDown(Vec2(1, 1));
    EXPECT_EQ(began.claimerNodeNames, (std::vector<std::string>{"upper", "lower"}));
    stage.touchMove(Vec2(2, 2));
    stage.touchUp(Vec2(3, 3));
    EXPECT_EQ(calls, (std::vector<std::string>{"upper:began", "middle:began", "lower:began", "upper:moved",
                                               "lower:moved", "upper:ended", "lower:ended"}));
}

TEST_F(TouchTest, ListenerOfACoveredSceneGetsNothingEvenForATouchItClaimed)
{
    Node* n = box(scene, "n", 0);
    listen(n, true, false);
    stage.touchDown(Vec2(1, 1));
    Director::getInstance()->pushScene(Scene::create());
    stage.step();
    stage.touchMove(Vec2(2, 2));
    stage.touchUp(Vec2(2, 2));
    EXPECT_EQ(calls, (std::vector<std::string>{"n:began"}));
    Director::getInstance()->popScene();
    stage.step();
    stage.tap(Vec2(1, 1));
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(TouchTest, ListenerReplacingItselfFinishesItsBodyAndOnlyTheNewOneRunsNext)
{
    Node* n = box(scene, "n", 0);
    auto* first = EventListenerTouchOneByOne::create();
    int oldBodyFinished = 0, newCalls = 0;
    first->onTouchBegan = [&, n](Touch*, Event*) {
        std::string captured = "still alive";
        dispatcher->removeEventListener(first);
        auto* second = EventListenerTouchOneByOne::create();
        second->onTouchBegan = [&](Touch*, Event*) { ++newCalls; return false; };
        dispatcher->addEventListenerWithSceneGraphPriority(second, n);
        oldBodyFinished += captured == "still alive";
        return false;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(first, n);
    stage.tap(Vec2(1, 1));
    EXPECT_EQ(oldBodyFinished, 1);
    EXPECT_EQ(newCalls, 0);  // added during the dispatch: takes part from the next event
    stage.tap(Vec2(1, 1));
    EXPECT_EQ(oldBodyFinished, 1);
    EXPECT_EQ(newCalls, 1);
}

TEST_F(TouchTest, ListenerReassigningItsOwnCallbackKeepsTheRunningOneAlive)
{
    Node* n = box(scene, "n", 0);
    auto* l = EventListenerTouchOneByOne::create();
    int oldRuns = 0, newRuns = 0;
    l->onTouchBegan = [&, l, payload = std::string(64, 'x')](Touch*, Event*) {
        l->onTouchBegan = [&](Touch*, Event*) { ++newRuns; return false; };
        oldRuns += payload.size() == 64;  // captures still valid after the reassignment
        return false;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(l, n);
    stage.tap(Vec2(1, 1));
    stage.tap(Vec2(1, 1));
    EXPECT_EQ(oldRuns, 1);
    EXPECT_EQ(newRuns, 1);
}

TEST_F(TouchTest, PreviousLocationOfTheFirstMoveIsTheBeganPoint)
{
    Node* n = box(scene, "n", 0);
    auto* l = EventListenerTouchOneByOne::create();
    std::vector<Vec2> previous, current;
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    l->onTouchMoved = [&](Touch* t, Event*) {
        previous.push_back(t->getPreviousLocation());
        current.push_back(t->getLocation());
    };
    dispatcher->addEventListenerWithSceneGraphPriority(l, n);
    stage.touchDown(Vec2(10, 20));
    stage.touchMove(Vec2(15, 25));
    stage.touchMove(Vec2(30, 5));
    stage.touchUp(Vec2(30, 5));
    ASSERT_EQ(previous.size(), 2u);
    EXPECT_EQ(previous[0], Vec2(10, 20));
    EXPECT_EQ(previous[1], Vec2(15, 25));
    EXPECT_EQ(current[1], Vec2(30, 5));
}

TEST_F(TouchTest, OnePointerOnly)
{
    Node* n = box(scene, "n", 0);
    listen(n, true, false);
    EXPECT_TRUE(stage.touchDown(Vec2(1, 1)).delivered);
    EXPECT_FALSE(stage.touchDown(Vec2(9, 9)).delivered);  // a second pointer is ignored
    stage.touchUp(Vec2(1, 1));
    EXPECT_FALSE(stage.touchMove(Vec2(3, 3)).delivered);  // no touch active
    EXPECT_EQ(calls, (std::vector<std::string>{"n:began", "n:ended"}));
}

TEST_F(TouchTest, InvisibleNodesStillReceiveTouches)
{
    Node* n = box(scene, "n", 0);
    n->setVisible(false);
    n->setOpacity(0);
    listen(n, true, false);
    EXPECT_EQ(stage.touchDown(Vec2(1, 1)).claimerNodeName, "n");
    stage.touchUp(Vec2(1, 1));
}

TEST_F(TouchTest, FixedPriorityListenersComeBeforeAndAfterTheSceneGraph)
{
    Node* n = box(scene, "n", 0);
    listen(n, false, false);
    auto fixed = [&](int priority) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [&, priority](Touch*, Event*) {
            calls.push_back("fixed" + std::to_string(priority));
            return false;
        };
        dispatcher->addEventListenerWithFixedPriority(l, priority);
        return l;
    };
    auto* p5 = fixed(5);
    auto* m1 = fixed(-1);
    auto* m7 = fixed(-7);
    stage.tap(Vec2(1, 1));
    EXPECT_EQ(calls, (std::vector<std::string>{"fixed-7", "fixed-1", "n:began", "fixed5"}));
    for (auto* l : {p5, m1, m7}) dispatcher->removeEventListener(l);
}

// Many listeners, many removals (enough to close the dispatcher's holes several
// times) and registrations after them: the order stays the reverse draw order,
// the listeners of one node in registration order, as a plain sort of the
// listeners by draw order gives it.
TEST_F(TouchTest, ManyListenersKeepTheirOrderThroughRemovalsAndNewRegistrations)
{
    Node* panel = box(scene, "panel", 1);
    std::vector<Node*> nodes;
    for (int i = 0; i < 300; ++i) {
        // Some in a panel, some with negative z, some sharing a z.
        nodes.push_back(box(i % 3 == 0 ? panel : scene, "n" + std::to_string(i), i % 5 - 2));
    }
    struct Registered {
        std::string label;
        Node* node;
        EventListenerTouchOneByOne* listener;
    };
    std::vector<Registered> registered;
    auto add = [&](Node* node, const std::string& label) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, label](Touch*, Event*) {
            calls.push_back(label);
            return false;
        };
        dispatcher->addEventListenerWithSceneGraphPriority(l, node);
        registered.push_back({label, node, l});
    };
    for (int i = 0; i < 300; ++i) add(nodes[i], "n" + std::to_string(i));
    for (int i = 0; i < 300; i += 10) add(nodes[i], "n" + std::to_string(i) + "+");

    // The expected order: draw order walked here, then a stable sort, top first.
    auto expected = [&] {
        std::map<const Node*, int> order;
        int counter = 0;
        std::function<void(Node*)> walk = [&](Node* n) {
            const auto& children = n->getChildren();
            std::size_t i = 0;
            for (; i < children.size() && children.at(i)->getLocalZOrder() < 0; ++i) walk(children.at(i));
            order[n] = counter++;
            for (; i < children.size(); ++i) walk(children.at(i));
        };
        walk(scene);
        std::vector<const Registered*> asked;
        for (const Registered& r : registered) {
            if (r.listener->isRegistered() && !r.listener->isPaused() && order.count(r.node)) asked.push_back(&r);
        }
        std::stable_sort(asked.begin(), asked.end(),
                         [&](const Registered* a, const Registered* b) { return order[a->node] > order[b->node]; });
        std::vector<std::string> labels;
        for (const Registered* r : asked) labels.push_back(r->label);
        return labels;
    };
    auto check = [&](const char* when, std::size_t count) {
        SCOPED_TRACE(when);
        calls.clear();
        stage.tap(Vec2(5, 5));
        EXPECT_EQ(calls, expected());
        EXPECT_EQ(dispatcher->getListenerCount(), count);
    };
    check("all registered", 330);

    // Every odd node's listeners go, in registration order, then every fourth of the rest.
    for (int i = 1; i < 300; i += 2) dispatcher->removeEventListenersForTarget(nodes[i]);
    for (int i = 0; i < 300; i += 4) dispatcher->removeEventListener(registered[i].listener);
    check("after removals", 330 - 150 - 75);

    // New listeners come after the older ones of their node.
    add(nodes[8], "n8 new");
    add(nodes[1], "n1 new");
    add(nodes[10], "n10 new");
    check("after new registrations", 330 - 150 - 75 + 3);
    std::vector<std::string> onTen;
    for (EventListener* l : dispatcher->getListenersForTarget(nodes[10])) {
        for (const Registered& r : registered)
            if (r.listener == l) onTen.push_back(r.label);
    }
    EXPECT_EQ(onTen, (std::vector<std::string>{"n10", "n10+", "n10 new"}));

    // A paused subtree is skipped, a resumed one is back in its place; a node off
    // the scene is not asked.
    dispatcher->pauseEventListenersForTarget(panel, true);
    check("panel paused", 330 - 150 - 75 + 3);
    dispatcher->resumeEventListenersForTarget(panel, true);
    RefGuard keep(nodes[2]);
    nodes[2]->removeFromParentAndCleanup(false);
    check("panel resumed, n2 off the scene", 330 - 150 - 75 + 3);

    dispatcher->removeAllEventListeners();
    EXPECT_EQ(dispatcher->getListenerCount(), 0u);
    for (const Registered& r : registered) EXPECT_FALSE(r.listener->isRegistered());
}

} // namespace
