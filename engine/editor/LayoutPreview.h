// Pictures of layouts, for checking content by eye (the layout-preview tool) and for
// comparing against reference pictures in tests.
#pragma once

#include <string>
#include <vector>

#include "render/Screenshot.h"

namespace cocos2d {

class Node;

namespace layout {

struct LayoutDesc;

struct PreviewOptions {
    // A clip to play first ("" for none) and how long to play it, in seconds; a
    // negative time plays the whole clip.
    std::string clip;
    float seconds = -1.f;
    int width = 1280;
    int height = 720;
    // Names of nodes to draw although the file hides them: every node of each name
    // is made visible (its ancestors keep their own flags).
    std::vector<std::string> show;
};

// Plays the clip of the layout's timeline on `root`, a tree built from `desc`, for
// the given time in ticks of 1/60 s (a negative time plays it to its end), so the
// tree holds the clip's values at that time. False with the reason when the
// timeline has no such clip.
bool playClip(Node* root, const LayoutDesc& desc, const std::string& clip, float seconds, std::string& error);

// Loads the layout (registered ones first) into a fresh scene of the design size,
// shows the nodes named in `show`, plays the clip for the given time in ticks of
// 1/60 s when one is named, and draws the scene. False with the reason when the
// layout does not load, has no such clip or no node of a name in `show`.
bool renderPreview(const std::string& filename, const PreviewOptions& options, Picture& out, std::string& error);

} // namespace layout
} // namespace cocos2d
