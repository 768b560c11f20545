// Helpers around loaded layouts: widget lookup by name, numbered widget families,
// the standard button wiring (click sound, optional press animation, re-entry
// guard), the students' head icons and named layout timelines.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cocos2d.h"

struct StudentRecord;

// The node named `name` in the root's subtree, the root included, searched breadth
// first: a match nearer to the root wins, then the one first in child order. Null
// for a null root or no match. Names are compared exactly.
cocos2d::Node* seekWidgetByName(cocos2d::Node* root, const std::string& name);

// Empties `out`, then appends the nodes named prefix + 1, prefix + 2, ... found
// under `parent`, up to the first number that is missing.
void getWidgetsByPrefix(std::vector<cocos2d::Node*>& out, cocos2d::Node* parent, const std::string& prefix);

// Wires the widget named `name` under `root` as a button: a click plays `sound` on
// the effect channel (stopping the current effect), then calls `callback` at once,
// or, when `animate` is set, highlights the widget and calls `callback` after it
// has scaled to 1.02 over 0.3 s (the widget keeps that scale and look). A click
// that arrives while a click handler is running is ignored. Returns the widget, or
// null (wiring nothing) when there is no widget of that name.
cocos2d::ui::Widget* addButtonListener(cocos2d::Node* root, std::function<void()> callback, bool animate,
                                       const std::string& sound, const std::string& name);

// The student's head icon from "Head1.csb" (frame "HeadImage/HeadFrame1<group>.png")
// or "Head2.csb" (frame "HeadImage/HeadFrame2<group>.png"): anchored at its middle,
// tagged with StudentRecord::iconTag, "HeadImg" showing StudentRecord::headImage and
// "NameText" the name. Autoreleased; null when the layout cannot be loaded.
cocos2d::Node* createHeadIcon1(const StudentRecord& student);
cocos2d::Node* createHeadIcon2(const StudentRecord& student);

// createHeadIcon1 with its "IconFrame" made touchable: a click calls `callback`
// (no sound, no re-entry guard).
cocos2d::Node* createHeadIconButton(const StudentRecord& student, std::function<void()> callback);

// Loads the local picture `file` into the image view; then, only when a sprite can
// be made from the same file, switches the view's size adaptation off and gives it
// the picture's size times the content scale factor, so a picture shows at its
// pixel size in design units at every factor. A missing or unreadable picture
// leaves the view showing nothing at the size it had. Returns whether the picture
// could be made into a sprite; a null view loads nothing and gives false.
bool loadImageAtPixelSize(cocos2d::ui::ImageView* view, const std::string& file);

// Runs the layout file's timeline on `node` (loaded from the same file), plays the
// clip `animationName` once and calls `lastFrame` (may be empty) at its end.
void playCsbTimeline(cocos2d::Node* node, const std::string& layoutFile, const std::string& animationName,
                     std::function<void()> lastFrame);
