// Image files to RGBA8888 pixels and back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cocos2d {

struct ImageData {
    std::vector<uint8_t> rgba;  // straight alpha, rows top to bottom
    int width = 0;
    int height = 0;
};

namespace image {

// Decodes a PNG or JPEG file (absolute path). Safe to call from a loader thread.
// On failure returns false and describes why in `error`.
bool decodeFile(const std::string& fullPath, ImageData& out, std::string* error = nullptr);
// Decodes an image held in memory.
bool decodeMemory(const void* data, std::size_t size, ImageData& out, std::string* error = nullptr);
// Writes RGBA8888 pixels as a PNG file (parent folders must exist).
bool savePNG(const std::string& fullPath, const uint8_t* rgba, int width, int height);
// Makes the decoders ready; called once before any loader thread starts.
void initDecoders();

} // namespace image
} // namespace cocos2d
