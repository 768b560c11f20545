// Small UTF-8 helpers for the text widgets: typed and loaded text is outside input,
// so every sequence is checked before it is stored.
#pragma once

#include <cstddef>
#include <string>

namespace cocos2d {
namespace ui {
namespace utf8 {

// Length in bytes of the well-formed code point starting at s[i], or 0 when the bytes
// there are not one (stray continuation, overlong form, surrogate, beyond U+10FFFF,
// truncated sequence).
inline std::size_t sequenceLength(const std::string& s, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    std::size_t n;
    unsigned long cp;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) { n = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 4; cp = c & 0x07; }
    else return 0;
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned char cc = byte(i + k);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
    return n;
}

// The valid code points of s, in order; invalid bytes are dropped. Control
// characters go too when dropControls is set (a one-line field takes no line breaks).
inline std::string sanitize(const std::string& s, bool dropControls = false)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = sequenceLength(s, i);
        if (n == 0) {
            ++i;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (!(dropControls && n == 1 && (c < 0x20 || c == 0x7F))) out.append(s, i, n);
        i += n;
    }
    return out;
}

// Number of code points of a well-formed string.
inline std::size_t length(const std::string& s)
{
    std::size_t count = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) != 0x80) ++count;
    }
    return count;
}

// The first `count` code points of a well-formed string.
inline std::string prefix(const std::string& s, std::size_t count)
{
    std::size_t i = 0;
    for (std::size_t seen = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (seen == count) break;
            ++seen;
        }
    }
    return s.substr(0, i);
}

// Removes the last code point of a well-formed string; false when it was empty.
inline bool popBack(std::string& s)
{
    if (s.empty()) return false;
    std::size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    s.erase(i);
    return true;
}

} // namespace utf8
} // namespace ui
} // namespace cocos2d
