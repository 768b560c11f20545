// Image files to RGBA8888 pixels and back.
//
// Pictures arrive in downloaded packages, so they are outside input: only PNG and
// JPEG are decoded, told apart by their first bytes (never by the file's name), and
// a picture larger than the limits below is refused from its header, before any
// pixel memory is asked for.
#pragma once

#include <cstddef>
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

// The largest side a picture may have: the texture limit the engine assumes of
// every renderer it draws with.
constexpr int kMaxSide = 4096;
// The most pixels a picture may have (64 MB once decoded), whatever its sides.
constexpr long long kMaxPixels = 4096LL * 4096LL;
// The largest file read at all: more than any picture within the limits needs.
constexpr std::size_t kMaxFileBytes = 128u * 1024u * 1024u;

enum class Format { PNG, JPEG };

struct Header {
    Format format = Format::PNG;
    int width = 0;
    int height = 0;
};

// Reads the format and the size from the first bytes of an image file without
// decoding it. False, with the reason in `error`, when the bytes are not a PNG or
// JPEG, the header is damaged or the size is outside the limits.
bool readHeader(const void* data, std::size_t size, Header& out, std::string* error = nullptr);

// Decodes a PNG or JPEG file (absolute path). Safe to call from a loader thread.
// On failure returns false and describes why in `error` (one line).
bool decodeFile(const std::string& fullPath, ImageData& out, std::string* error = nullptr);
// Decodes an image held in memory, with the same checks.
bool decodeMemory(const void* data, std::size_t size, ImageData& out, std::string* error = nullptr);
// Writes RGBA8888 pixels as a PNG file (parent folders must exist).
bool savePNG(const std::string& fullPath, const uint8_t* rgba, int width, int height);
// Makes the decoders ready; called once before any loader thread starts.
void initDecoders();

} // namespace image
} // namespace cocos2d
