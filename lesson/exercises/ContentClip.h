// The play button of the pages that ask their question by a sound ("PlayBtn"):
// the topic's clip for the current step, "ContentDubbing" entry
// SubManage::rightCount. Any page with such a button wires it here; the page
// itself is not needed.
#pragma once

#include "cocos2d.h"

// A touch handler for the button: when the touch ends (and on nothing else) the
// playing effect stops and the clip plays once at full volume, with no progress
// listener. A topic without that entry plays the empty name, which sounds nothing.
void playContentClip(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type);
