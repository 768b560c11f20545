// What the roll call and grouping share: both move pupils' icons by dragging them
// onto areas of their layouts, and both go back to the lesson hub the same way
// when they were pushed over it.
#pragma once

#include <functional>

#include "cocos2d.h"

namespace rosterscreen {

// The world point lies inside the area's box, taken in the area's parent's space
// (the layouts keep those parents at the origin, where it is the world's).
bool dropsOn(const cocos2d::Node* area, const cocos2d::Vec2& world);

// Adds the scene's own one-by-one touch listener (scene-graph priority), which
// passes touches on: the icons' and buttons' own listeners see them first.
void listenToDrags(cocos2d::Scene* scene, std::function<bool(cocos2d::Touch*, cocos2d::Event*)> began,
                   std::function<void(cocos2d::Touch*, cocos2d::Event*)> moved,
                   std::function<void(cocos2d::Touch*, cocos2d::Event*)> ended,
                   std::function<void()> cancelled);

// Leaving a screen pushed over the hub: the music stops, the entry mode goes back
// to Sequence and the screen is popped.
void popBackToHub();

} // namespace rosterscreen
