// Shared by the roll call and grouping.
#include "RosterScreen.h"

#include <utility>

#include "app/AudioManager.h"
#include "app/CommonTools.h"

using namespace cocos2d;

namespace rosterscreen {

// A missing area counts as not hit, so the result of a layout lookup can be passed in unchecked.
bool dropsOn(const Node* area, const Vec2& world)
{
    if (!area) return false;
    const Node* parent = area->getParent();
    return area->getBoundingBox().containsPoint(parent ? parent->convertToNodeSpace(world) : world);
}

// The listener is bound to the scene node and goes away with it, so the callbacks may capture the
// scene itself. When began returns false, the dispatcher sends no moved, ended or cancelled for
// that touch.
void listenToDrags(Scene* scene, std::function<bool(Touch*, Event*)> began, std::function<void(Touch*, Event*)> moved,
                   std::function<void(Touch*, Event*)> ended, std::function<void()> cancelled)
{
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = std::move(began);
    listener->onTouchMoved = std::move(moved);
    listener->onTouchEnded = std::move(ended);
    // A touch taken away (the window lost it) ends the drag where it began.
    listener->onTouchCancelled = [cancelled = std::move(cancelled)](Touch*, Event*) { cancelled(); };
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
}

void popBackToHub()
{
    // The mode is reset before the pop is requested, so whatever runs after the switch no longer
    // reads Pushed.
    AudioManager::getInstance()->stopMusic();
    CommonTools::getInstance()->sceneEntryMode = SceneEntryMode::Sequence;
    Director::getInstance()->popScene();
}

} // namespace rosterscreen
