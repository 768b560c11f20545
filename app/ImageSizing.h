// The one sizing rule for pictures put into image views by the pages, the games
// and the movie section.
#pragma once

#include <string>

#include "cocos2d.h"

// Loads `file` into the view as a local file. Then, only when a sprite can be
// made from the file, the view stops adapting its size to its texture and takes
// the picture's size times the content scale factor (a 800 x 450 picture is 800
// x 450 design units at every factor). Otherwise the view keeps its size (and
// shows nothing for a file that could not be loaded). Returns whether a sprite
// could be made; a null view does nothing and gives false.
bool loadImageAtItsSize(cocos2d::ui::ImageView* view, const std::string& file);
