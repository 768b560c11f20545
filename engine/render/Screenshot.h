// Pictures of a scene drawn with SDL's software renderer, for tests and tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cocos2d {

class Node;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom

    bool empty() const { return rgba.empty(); }
    // Pixel at (x, y) counted from the top-left corner; zero outside.
    uint32_t at(int x, int y) const;
    uint8_t channel(int x, int y, int c) const;
};

class Screenshot {
public:
    // Draws the node (normally a scene) as the running scene would be drawn into a
    // frame of the given pixel size: show-all letterboxing, black bars.
    static Picture render(Node* root, int frameWidth = 1280, int frameHeight = 720);
    // The running scene.
    static Picture renderRunningScene(int frameWidth = 1280, int frameHeight = 720);
    static bool savePNG(const Picture& picture, const std::string& path);
    static bool loadPNG(const std::string& path, Picture& out);
    // Mean absolute difference per channel (0-255) and the share of pixels that
    // differ by more than `tolerance` in any channel; sizes must match.
    static bool compare(const Picture& a, const Picture& b, int tolerance, double& meanDiff,
                        double& differingShare);
};

} // namespace cocos2d
