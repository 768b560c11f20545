// Node tree: lifecycle, ownership, removal inside callbacks, order and geometry.
#include <gtest/gtest.h>

#include <cmath>

#include "support/Probes.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cbtest;

namespace {

struct NodeTest : ::testing::Test {
    Journal journal;  // outlives the stage, whose shutdown still writes to it
    Stage stage;
    Scene* scene = nullptr;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();

    void SetUp() override
    {
        scene = Scene::create();
        stage.run(scene);
    }

    EventListenerTouchOneByOne* listen(Node* node, std::function<bool(Touch*, Event*)> began,
                                       bool swallow = false)
    {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = std::move(began);
        l->setSwallowTouches(swallow);
        dispatcher->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
};

TEST_F(NodeTest, ChildAddedToARunningParentEntersInsideAddChildWithARunningSubtree)
{
    auto* parent = ProbeNode::create("P", &journal);
    auto* child = ProbeNode::create("C", &journal);
    parent->addChild(child);
    EXPECT_FALSE(child->isRunning());
    scene->addChild(parent);
    EXPECT_EQ(journal, (Journal{"C:onEnter", "P:onEnter"}));
    EXPECT_TRUE(parent->childrenRunningAtEnter);
    EXPECT_TRUE(child->isRunning());
}

TEST_F(NodeTest, RemovalStopsAPendingCallFunc)
{
    auto* n = Node::create();
    scene->addChild(n);
    bool called = false;
    n->runAction(Sequence::create(MoveBy::create(0.15f, Vec2(10, 0)), CallFunc::create([&] { called = true; }),
                                  nullptr));
    stage.advance(0.1f);
    n->removeFromParentAndCleanup(true);
    stage.advance(0.5f);
    EXPECT_FALSE(called);
}

// A node removing (and so destroying) itself from each kind of callback: nothing of
// it may run afterwards in that dispatch or tick, and ASan sees no stale access.
TEST_F(NodeTest, NodeRemovedFromInsideItsOwnCallbacks)
{
    enum class From { TouchListener, CallFuncOfChild, Timer, UpdateOfChild };
    for (From from : {From::TouchListener, From::CallFuncOfChild, From::Timer, From::UpdateOfChild}) {
        SCOPED_TRACE(static_cast<int>(from));
        journal.clear();
        auto* victim = ProbeNode::create("V", &journal);
        auto* child = ProbeNode::create("VC", &journal);
        victim->setContentSize(Size(100, 100));
        victim->addChild(child);
        scene->addChild(victim);
        int later = 0;
        auto killer = [victim] { victim->removeFromParent(); };
        switch (from) {
        case From::TouchListener:
            listen(victim, [=](Touch*, Event*) { killer(); return true; });
            // A second listener on the same node must not be called once it is gone.
            listen(victim, [&](Touch*, Event*) { ++later; return true; });
            stage.touchDown(Vec2(50, 50));
            stage.touchUp(Vec2(50, 50));
            break;
        case From::CallFuncOfChild:
            child->runAction(Sequence::create(CallFunc::create(killer),
                                              CallFunc::create([&] { ++later; }), nullptr));
            child->runAction(CallFunc::create([&] { ++later; }));
            stage.step();
            break;
        case From::Timer:
            victim->schedule([=](float) { killer(); }, "kill");
            victim->schedule([&](float) { ++later; }, "after");
            stage.step();
            break;
        case From::UpdateOfChild:
            child->schedule([=](float) { killer(); }, "kill");
            child->runAction(RepeatForever::create(RotateBy::create(1.f, 90.f)));
            child->schedule([&](float) { ++later; }, "after");
            stage.step();
            break;
        }
        stage.step();
        EXPECT_GE(indexOf(journal, "V:~"), 0);
        EXPECT_GE(indexOf(journal, "VC:~"), 0);
        EXPECT_EQ(later, 0);
        EXPECT_EQ(scene->getChildrenCount(), 0u);
    }
}

TEST_F(NodeTest, NodeCreatedThisTickSurvivesRemovalUntilTheDrain)
{
    auto* n = ProbeNode::create("N", &journal);
    scene->addChild(n);
    n->removeFromParent();
    EXPECT_EQ(indexOf(journal, "N:~"), -1);
    EXPECT_EQ(n->getParent(), nullptr);
    n->setPosition(1, 2);  // still a valid object
    stage.step();
    EXPECT_GE(indexOf(journal, "N:~"), 0);
}

TEST_F(NodeTest, RemovalInsideAddChildFromOnEnterIsSafe)
{
    struct EagerNode : Node {
        std::function<void()> atEnter;
        void onEnter() override
        {
            Node::onEnter();
            if (atEnter) atEnter();
        }
    };
    auto* eager = new EagerNode();
    eager->autorelease();
    eager->atEnter = [eager] { eager->removeFromParent(); };
    scene->addChild(eager);
    EXPECT_EQ(eager->getParent(), nullptr);
    EXPECT_FALSE(eager->isRunning());
    stage.step();
}

TEST_F(NodeTest, DestroyingANodeWithoutCleanupDropsItsTimersActionsAndListeners)
{
    auto* n = Node::create();
    n->retain();
    scene->addChild(n);
    n->scheduleOnce([](float) {}, 0.5f, "later");
    n->runAction(RepeatForever::create(RotateBy::create(1.f, 360.f)));
    listen(n, [](Touch*, Event*) { return true; });
    const std::size_t listenersBefore = dispatcher->getListenerCount();
    scene->removeChild(n, false);
    EXPECT_EQ(stage.timerCount(n), 1u);
    n->release();
    stage.step();
    EXPECT_EQ(dispatcher->getListenerCount(), listenersBefore - 1);
    EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActions(), 0u);
    stage.advance(1.f);
}

TEST_F(NodeTest, ParentDestructionDetachesChildrenHeldElsewhere)
{
    auto* parent = Node::create();
    auto* child = Node::create();
    child->retain();
    parent->addChild(child);
    stage.step();  // parent drained and destroyed
    EXPECT_EQ(child->getParent(), nullptr);
    child->removeFromParent();  // nothing to do
    child->release();
}

TEST_F(NodeTest, EqualZDrawsInArrivalOrderAndReorderingMovesToTheEnd)
{
    auto* a = Node::create();
    auto* b = Node::create();
    auto* c = Node::create();
    scene->addChild(a, 1);
    scene->addChild(b, 1);
    scene->addChild(c, 0);
    auto names = [&] {
        std::string s;
        for (Node* n : scene->getChildren()) s += n == a ? "a" : n == b ? "b" : "c";
        return s;
    };
    EXPECT_EQ(names(), "cab");
    a->setLocalZOrder(1);  // same value: no change
    EXPECT_EQ(names(), "cab");
    a->setLocalZOrder(2);
    EXPECT_EQ(names(), "cba");
    a->setLocalZOrder(1);  // back among its equals, as the last arrival
    EXPECT_EQ(names(), "cba");
    b->setLocalZOrder(-1);
    EXPECT_EQ(names(), "bca");
}

TEST_F(NodeTest, BoundingBoxIsInTheParentSpace)
{
    struct Case {
        const char* what;
        Vec2 anchor;
        float scaleX, scaleY, rotation;
        Vec2 position;
        Rect expected;
    };
    // A 100 x 50 node under a parent placed at (100, 0).
    const Case cases[] = {
        {"plain", Vec2(0, 0), 1.f, 1.f, 0.f, Vec2(10, 20), Rect(10, 20, 100, 50)},
        {"scale 1.2 about the middle", Vec2(0.5f, 0.5f), 1.2f, 1.2f, 0.f, Vec2(200, 100),
         Rect(140, 70, 120, 60)},
        {"rotation 90 about the middle", Vec2(0.5f, 0.5f), 1.f, 1.f, 90.f, Vec2(200, 100),
         Rect(175, 50, 50, 100)},
        {"scale 0.8 from the corner", Vec2(0, 0), 0.8f, 0.8f, 0.f, Vec2(0, 0), Rect(0, 0, 80, 40)},
        {"rotation 90 from the corner, clockwise", Vec2(0, 0), 1.f, 1.f, 90.f, Vec2(0, 0),
         Rect(0, -100, 50, 100)},
    };
    auto* parent = Node::create();
    parent->setPosition(100, 0);
    scene->addChild(parent);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* n = Node::create();
        n->setContentSize(Size(100, 50));
        n->setAnchorPoint(c.anchor);
        n->setScale(c.scaleX, c.scaleY);
        n->setRotation(c.rotation);
        n->setPosition(c.position);
        parent->addChild(n);
        const Rect box = n->getBoundingBox();
        EXPECT_NEAR(box.origin.x, c.expected.origin.x, 1e-3f);
        EXPECT_NEAR(box.origin.y, c.expected.origin.y, 1e-3f);
        EXPECT_NEAR(box.size.width, c.expected.size.width, 1e-3f);
        EXPECT_NEAR(box.size.height, c.expected.size.height, 1e-3f);
        // World conversion goes through the parent's offset.
        const Vec2 world = n->convertToWorldSpace(Vec2(0, 0));
        const Vec2 back = n->convertToNodeSpace(world);
        EXPECT_NEAR(back.x, 0.f, 1e-3f);
        EXPECT_NEAR(back.y, 0.f, 1e-3f);
    }
}

TEST_F(NodeTest, ConversionThroughACollapsedAxisStaysFinite)
{
    auto* n = Node::create();
    n->setContentSize(Size(100, 100));
    n->setPosition(300, 200);
    n->setScale(1.f, 0.f);
    scene->addChild(n);
    const Vec2 p = n->convertToNodeSpace(Vec2(350, 260));
    EXPECT_TRUE(std::isfinite(p.x));
    EXPECT_TRUE(std::isfinite(p.y));
    EXPECT_NEAR(p.x, 50.f, 1e-3f);
    EXPECT_FLOAT_EQ(p.y, 0.f);
    EXPECT_FLOAT_EQ(n->getBoundingBox().size.height, 0.f);
}

TEST_F(NodeTest, LayersAndScenesHaveTheWindowSizeAndLocalSpaceEqualsWorld)
{
    auto* layer = Layer::create();
    scene->addChild(layer);
    EXPECT_EQ(layer->getContentSize(), Size(1280, 720));
    EXPECT_EQ(layer->convertToNodeSpace(Vec2(321, 123)), Vec2(321, 123));
    layer->setScale(0.5f);  // scales about its centre
    EXPECT_EQ(layer->convertToWorldSpace(Vec2(0, 0)), Vec2(320, 180));
}

TEST_F(NodeTest, CascadingOpacityAndColourMultiplyOnlyWhereEnabled)
{
    auto* parent = Node::create();
    auto* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    parent->setColor(Color3B(77, 77, 77));
    child->setOpacity(255);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(77, 77, 77));
}

} // namespace
