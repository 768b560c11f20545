// Pictures of layouts, for checking content by eye (the layout-preview tool) and for
// comparing against reference pictures in tests.
#pragma once

#include <string>

#include "render/Screenshot.h"

namespace cocos2d {
namespace layout {

struct PreviewOptions {
    // A clip to play first ("" for none) and how long to play it, in seconds; a
    // negative time plays the whole clip.
    std::string clip;
    float seconds = -1.f;
    int width = 1280;
    int height = 720;
};

// Loads the layout (registered ones first) into a fresh scene of the design size,
// plays the clip for the given time in ticks of 1/60 s when one is named, and draws
// the scene. False with the reason when the layout does not load or has no such clip.
bool renderPreview(const std::string& filename, const PreviewOptions& options, Picture& out, std::string& error);

} // namespace layout
} // namespace cocos2d
