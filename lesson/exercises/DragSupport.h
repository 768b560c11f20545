// What every page that drags cards under the finger shares: the touch listener
// it registers, the way a card follows the finger, the hit test, the way back to
// where a drag began, and the numbers that layout tags carry.
//
// The rule: while a touch that began on a card moves, the card's position is the
// raw touch location, with no offset kept between finger and card and no
// conversion into the card's parent space; hit tests compare that same raw
// location with an item's bounding box (in its parent's space). The page layouts
// keep every item as a direct child of a root at the origin, at scale 1 and
// unrotated, so the two spaces agree.
//
// Tags: a card carries 10000 + its value, a target 20000 + its number (counted
// from 1). Both are worked out in 64 bits, so that no tag a layout can hold
// overflows on the way.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cocos2d.h"
#include "lesson/SubManage.h"

namespace drag {

constexpr long long kCardTagBase = 10000;
constexpr long long kTargetTagBase = 20000;

// A card's value: its tag - 10000.
long long cardValue(const cocos2d::Node* card);
// A target's number: its tag - 20000 (0 for a target that takes nothing).
long long targetNumber(const cocos2d::Node* target);

// Whether the item's bounding box holds the raw touch location.
bool holds(const cocos2d::Node* item, const cocos2d::Vec2& location);

// The first item, in list order, whose box holds the location; null for none.
template <class T>
T* firstHit(const std::vector<T*>& items, const cocos2d::Vec2& location)
{
    for (T* item : items) {
        if (item && holds(item, location)) return item;
    }
    return nullptr;
}

// The last item, in list order, whose box holds the location; null for none.
template <class T>
T* lastHit(const std::vector<T*>& items, const cocos2d::Vec2& location)
{
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (*it && holds(*it, location)) return *it;
    }
    return nullptr;
}

// The card under the finger takes the touch location.
void follow(cocos2d::Node* card, const cocos2d::Vec2& location);
// The card goes back to where its drag began.
void bounce(cocos2d::Node* card, const cocos2d::Vec2& dragStart);
// The card takes the target's position.
void snap(cocos2d::Node* card, const cocos2d::Node* target);

// The nodes prefix + 1, prefix + 2, ... under root as SubManage::getChildrenByPrefix
// finds them (up to the first missing number, hidden ones left out), keeping only
// those of kind T: a node of another kind under a family name (a text named like a
// card) takes no part.
template <class T>
std::vector<T*> familyOf(cocos2d::Node* root, const std::string& prefix)
{
    std::vector<T*> found;
    if (!root) return found;
    for (cocos2d::Node* node : SubManage::getChildrenByPrefix(root, prefix)) {
        if (auto* item = dynamic_cast<T*>(node)) found.push_back(item);
    }
    return found;
}

// The page's touch listener: one-by-one, at the page's scene-graph priority, not
// swallowing, so the bars and the frame's buttons still get their touches.
cocos2d::EventListenerTouchOneByOne* listenForTouches(
    cocos2d::Node* page, std::function<bool(cocos2d::Touch*, cocos2d::Event*)> began,
    std::function<void(cocos2d::Touch*, cocos2d::Event*)> moved,
    std::function<void(cocos2d::Touch*, cocos2d::Event*)> ended);

// The same listener bound to the page's own onTouchBegan, onTouchMoved and
// onTouchEnded.
template <class Page>
cocos2d::EventListenerTouchOneByOne* listenForTouches(Page* page)
{
    return listenForTouches(
        page, [page](cocos2d::Touch* touch, cocos2d::Event* event) { return page->onTouchBegan(touch, event); },
        [page](cocos2d::Touch* touch, cocos2d::Event* event) { page->onTouchMoved(touch, event); },
        [page](cocos2d::Touch* touch, cocos2d::Event* event) { page->onTouchEnded(touch, event); });
}

} // namespace drag
