// The entry point shared by the image fuzzer and the corpus regression test: the
// decoder's handling of a byte buffer, from the header check to the pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "render/Image.h"

namespace cbtest {

struct ImageBytesResult {
    bool decoded = false;
    // Whether what came back holds together: a decoded picture has the size its
    // header gives, within the limits, with every pixel; a refusal gives one line.
    bool consistent = false;
    std::string error;
};

inline ImageBytesResult decodeImageBytes(const uint8_t* data, std::size_t size)
{
    using namespace cocos2d;
    ImageBytesResult result;
    ImageData image;
    result.decoded = image::decodeMemory(data, size, image, &result.error);
    if (!result.decoded) {
        result.consistent = !result.error.empty() && result.error.find('\n') == std::string::npos;
        return result;
    }
    image::Header header;
    result.consistent = image::readHeader(data, size, header) && header.width == image.width &&
                        header.height == image.height && image.width <= image::kMaxSide &&
                        image.height <= image::kMaxSide &&
                        static_cast<long long>(image.width) * image.height <= image::kMaxPixels &&
                        image.rgba.size() == static_cast<std::size_t>(image.width) * image.height * 4u;
    return result;
}

} // namespace cbtest
