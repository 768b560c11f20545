/*
 * Supplies the small position, tag and touch operations that the drag pages build their drops
 * from. The helpers keep no state, so the page itself must remember the dragged card and its
 * starting point.
 */
#include "lesson/exercises/DragSupport.h"

#include <utility>

using namespace cocos2d;

namespace drag {

// Tag 10007 gives 7. A null card gives 0, the same result as tag 10000.
long long cardValue(const Node* card)
{
    return card ? static_cast<long long>(card->getTag()) - kCardTagBase : 0;
}

long long targetNumber(const Node* target)
{
    return target ? static_cast<long long>(target->getTag()) - kTargetTagBase : 0;
}

bool holds(const Node* item, const Vec2& location)
{
    return item && item->getBoundingBox().containsPoint(location);
}

void follow(Node* card, const Vec2& location)
{
    if (card) card->setPosition(location);
}

void bounce(Node* card, const Vec2& dragStart)
{
    if (card) card->setPosition(dragStart);
}

void snap(Node* card, const Node* target)
{
    if (card && target) card->setPosition(target->getPosition());
}

// A null page gets no listener. The callbacks are set before registration because the dispatcher
// checks for a began callback when the listener is added.
EventListenerTouchOneByOne* listenForTouches(Node* page, std::function<bool(Touch*, Event*)> began,
                                             std::function<void(Touch*, Event*)> moved,
                                             std::function<void(Touch*, Event*)> ended)
{
    if (!page) return nullptr;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = std::move(began);
    listener->onTouchMoved = std::move(moved);
    listener->onTouchEnded = std::move(ended);
    page->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, page);
    return listener;
}

} // namespace drag
