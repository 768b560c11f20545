// A teacher's view of a scene switch: tap a button on the first screen and, once
// its press animation has played, the second screen runs.
#include <gtest/gtest.h>

#include "support/Stage.h"

using namespace cocos2d;
using namespace cbtest;

namespace {

// A screen with one "button": a node with a touch listener that, when released
// inside, scales itself for 0.3 s and then opens the next screen.
class MenuScene : public Scene {
public:
    static MenuScene* create(const std::string& name, std::function<Scene*()> next)
    {
        auto* s = new MenuScene();
        s->init();
        s->setName(name);
        s->_next = std::move(next);
        s->autorelease();
        return s;
    }

    bool init() override
    {
        Scene::init();
        auto* button = Node::create();
        button->setName("NextBtn");
        button->setContentSize(Size(200, 80));
        button->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        button->setPosition(640, 200);
        addChild(button, 1);
        auto* cover = Node::create();  // decoration that takes no touches
        cover->setContentSize(Size(1280, 720));
        addChild(cover, 0);

        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [button](Touch* t, Event*) {
            return button->getBoundingBox().containsPoint(t->getLocation());
        };
        listener->onTouchEnded = [this, button](Touch* t, Event*) {
            if (!button->getBoundingBox().containsPoint(t->getLocation())) return;
            button->runAction(Sequence::create(ScaleTo::create(0.3f, 1.02f), CallFunc::create([this] {
                                                   Director::getInstance()->replaceScene(_next());
                                               }),
                                               nullptr));
        };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, button);
        return true;
    }

private:
    std::function<Scene*()> _next;
};

TEST(SceneSwitchScenario, TappingTheButtonOpensTheNextScreenAfterItsPressAnimation)
{
    Stage stage;
    Scene* second = nullptr;
    stage.run(MenuScene::create("First", [&] {
        second = MenuScene::create("Second", [] { return Scene::create(); });
        return second;
    }));
    EXPECT_EQ(stage.runningScene()->getName(), "First");

    // A release outside the button does nothing.
    stage.touchDown(Vec2(640, 200));
    stage.touchUp(Vec2(10, 10));
    stage.advance(1.f);
    EXPECT_EQ(stage.runningScene()->getName(), "First");

    stage.tapNode("NextBtn");
    for (int frame = 1; frame < 18; ++frame) stage.step();
    EXPECT_EQ(stage.runningScene()->getName(), "First");
    stage.step();  // the 18th frame of 1/60 s ends the 0.3 s press and switches
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(stage.runningScene(), second);
    EXPECT_EQ(stage.stackDepth(), 1u);
    EXPECT_TRUE(stage.find("NextBtn")->isRunning());
}

} // namespace
