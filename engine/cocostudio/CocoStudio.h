// The layout loader and layout timelines under the include the program's code uses.
#pragma once

#include "editor/ActionTimeline.h"
#include "editor/CSLoader.h"
#include "ui/CocosGUI.h"
