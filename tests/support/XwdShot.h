// X server screenshots: the 24/32-bit TrueColor XWD dumps that `xwd -root`
// writes for a 24-bit virtual screen, read into RGB rows for the window tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace cbtest {
namespace xwd {

// Turns the raw bytes of a screen dump into tightly packed RGB, three bytes a pixel with no
// padding between rows. readXwd takes the header fields through readBE32, rejects sizes it cannot
// hold, then picks each channel out by its mask and shiftOf. Pixels are then read through at(), so
// a Shot is only usable once readXwd has returned true; a failed read may already have changed w
// and h.
struct Shot {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;  // rows top to bottom

    // Coordinates outside the picture give the nearest edge pixel: with w 10, (12, 1) becomes (9,
    // 1), byte offset 57. The shot must hold at least one pixel, because clamp needs a lower bound
    // that is not above the upper one.
    const uint8_t* at(int x, int y) const
    {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return rgb.data() + (static_cast<std::size_t>(y) * w + x) * 3;
    }
};

// Gives 0 when fewer than four bytes remain, instead of reading past the end.
inline uint32_t readBE32(const std::vector<uint8_t>& d, std::size_t at)
{
    if (at + 4 > d.size()) return 0;
    return (uint32_t(d[at]) << 24) | (uint32_t(d[at + 1]) << 16) | (uint32_t(d[at + 2]) << 8) | d[at + 3];
}

// Counts the zero bits below the mask, so 0x00FF0000 gives 16. An empty mask gives 0 rather than
// looping forever.
inline int shiftOf(uint32_t mask)
{
    int s = 0;
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// A 24/32-bit TrueColor XWD dump (what `xwd -root` writes for a 24-bit Xvfb screen).
inline bool readXwd(const std::string& path, Shot& shot)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fixed header is 25 four-byte fields. A file that could not be opened reads as empty and
    // also fails here.
    if (d.size() < 100) return false;
    const uint32_t headerSize = readBE32(d, 0);
    const uint32_t version = readBE32(d, 4);
    shot.w = static_cast<int>(readBE32(d, 16));
    shot.h = static_cast<int>(readBE32(d, 20));
    const uint32_t byteOrder = readBE32(d, 28);
    const uint32_t bpp = readBE32(d, 44);
    const uint32_t bytesPerLine = readBE32(d, 48);
    const uint32_t masks[3] = {readBE32(d, 56), readBE32(d, 60), readBE32(d, 64)};
    const uint32_t ncolors = readBE32(d, 76);
    if (version != 7 || bpp != 32 || shot.w <= 0 || shot.h <= 0 || shot.w > 16384 || shot.h > 16384) return false;
    if (masks[0] == 0 || masks[1] == 0 || masks[2] == 0) return false;
    // Pixels start after the header and a colour table of 12 bytes an entry: a header of 107 bytes
    // with 256 colours puts them at 3179.
    const std::size_t data = headerSize + static_cast<std::size_t>(ncolors) * 12u;
    // Rows may be padded, so the stride only has to be at least w * 4, and stride times height
    // must fit in the file.
    if (bytesPerLine < static_cast<uint32_t>(shot.w) * 4u ||
        data + static_cast<std::size_t>(bytesPerLine) * shot.h > d.size())
        return false;
    shot.rgb.resize(static_cast<std::size_t>(shot.w) * shot.h * 3u);
    for (int y = 0; y < shot.h; ++y) {
        for (int x = 0; x < shot.w; ++x) {
            const uint8_t* p = d.data() + data + static_cast<std::size_t>(y) * bytesPerLine + x * 4;
            // Byte order 0 means the least significant byte comes first: 33 22 11 00 becomes
            // 0x00112233, whose red under mask 0xFF0000 is 0x11.
            const uint32_t v = byteOrder == 0 ? (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0])
                                              : (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
            for (int c = 0; c < 3; ++c)
                shot.rgb[(static_cast<std::size_t>(y) * shot.w + x) * 3 + c] =
                    static_cast<uint8_t>((v & masks[c]) >> shiftOf(masks[c]));
        }
    }
    return true;
}

} // namespace xwd
} // namespace cbtest
