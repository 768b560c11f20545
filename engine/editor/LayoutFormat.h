// Layout files: a checked description of a node tree and its timeline, read from
// and written to the JSON text stored under the ".csb" names. docs/layout-format.md
// describes the format for the people who write layouts.
//
// Layouts arrive in downloaded packages, so reading checks everything: the size of
// the text, nesting depth, node count, string lengths and encoding, and the type
// and range of every known property. Anything wrong rejects the whole file with
// one message naming the place; unknown properties are skipped and unknown kinds
// read as plain nodes, both with a note.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Math.h"
#include "render/Label.h"

namespace cocos2d {
namespace layout {

constexpr int kFormatVersion = 1;

// Bounds on what a layout file may hold.
constexpr std::size_t kMaxFileBytes = 4u * 1024u * 1024u;
constexpr int kMaxDepth = 64;  // node levels, the root being level 1
constexpr std::size_t kMaxNodes = 20000;
constexpr std::size_t kMaxNameBytes = 256;    // node names, kinds, clip names
constexpr std::size_t kMaxPathBytes = 1024;   // image and font files
constexpr std::size_t kMaxTextBytes = 65536;  // texts, titles, placeholders
constexpr std::size_t kMaxClips = 1000;
constexpr std::size_t kMaxKeyframes = 200000;  // in all tracks together
constexpr int kMaxFrame = 1000000;
constexpr float kMaxCoordinate = 100000.f;  // |position|, size, in design units
constexpr float kMaxAnchor = 100.f;
constexpr float kMaxScale = 1000.f;
constexpr float kMaxAngle = 36000.f;  // degrees
constexpr float kMaxFontSize = 1000.f;
constexpr float kMaxFps = 1000.f;
constexpr int kMaxTextLength = 100000;  // TextField maximum length, in code points

enum class Kind { Node, Sprite, Widget, ImageView, Button, Text, TextField, LoadingBar, Layout, Slider };

// The kind's name as written in files ("ImageView").
const char* kindName(Kind kind);
// False for names that are not a kind.
bool kindFromName(const std::string& name, Kind& kind);
// Every kind but Node and Sprite is a ui widget.
bool isWidgetKind(Kind kind);

enum class BarDirection { Left, Right };
enum class Background { None, Color, Image };

// One node as read from a file (or built in code), every value checked and every
// default filled in. Fields that a kind does not use keep their defaults.
struct NodeDesc {
    Kind kind = Kind::Node;
    std::string name;
    int tag = -1;
    int actionTag = -1;  // -1: no timeline track binds the node
    Vec2 position;
    Vec2 anchor;
    bool hasSize = false;
    Size size;
    // Widgets: whether the content size follows the image or the text.
    bool adapt = false;
    float scaleX = 1.f;
    float scaleY = 1.f;
    float rotation = 0.f;  // degrees, clockwise
    float skewX = 0.f;
    float skewY = 0.f;
    int z = 0;
    bool visible = true;
    uint8_t opacity = 255;
    Color3B color = Color3B::WHITE;
    bool cascadeOpacity = false;
    bool cascadeColor = false;

    // Widget flags.
    bool touchEnabled = false;
    bool enabled = true;
    bool bright = true;
    bool swallow = true;

    // Sprite, ImageView, LoadingBar.
    std::string image;
    // Button.
    std::string normal, pressed, disabled;
    std::string title, titleFont;
    float titleSize = 20.f;
    Color3B titleColor = Color3B::WHITE;
    // Text, TextField.
    std::string text, font;
    float fontSize = 20.f;
    Color3B textColor = Color3B::WHITE;
    TextHAlignment hAlign = TextHAlignment::LEFT;
    TextVAlignment vAlign = TextVAlignment::TOP;
    std::string placeholder;
    bool password = false;
    std::string passwordChar = "*";
    int maxLength = 0;  // 0: no limit
    // LoadingBar, Slider.
    BarDirection direction = BarDirection::Left;
    float percent = 0.f;
    int maxPercent = 100;
    std::string bar, progress, ball, ballPressed, ballDisabled;
    // Layout.
    Background background = Background::None;
    Color3B bgColor = Color3B::WHITE;
    uint8_t bgOpacity = 255;
    std::string bgImage;
    bool clip = false;

    std::vector<NodeDesc> children;

    // A node of the kind with that kind's defaults (anchor, flags, percent, ...).
    static NodeDesc make(Kind kind, const std::string& name = std::string());
};

// ---- timelines ----

enum class Property { Position, Scale, Rotation, Opacity, Color, Visible };
const char* propertyName(Property property);

// A value at a frame: position (x, y), scale (x, y), rotation (v[0]), opacity
// (v[0]), colour (r, g, b in v[0..2]) or visibility (v[0] 0 or 1).
struct Keyframe {
    int frame = 0;
    float v[3] = {0.f, 0.f, 0.f};
};

// The keyframes of one property of the nodes carrying one action tag, sorted by
// frame, at most one per frame.
struct Track {
    int actionTag = 0;
    Property property = Property::Position;
    std::vector<Keyframe> keys;
};

struct Clip {
    std::string name;
    int start = 0;
    int end = 0;
};

struct TimelineDesc {
    bool present = false;  // the file has a "timeline" section
    float fps = 60.f;
    std::vector<Clip> clips;    // sorted by name
    std::vector<Track> tracks;  // sorted by action tag, then property

    const Clip* findClip(const std::string& name) const;
};

struct LayoutDesc {
    int version = kFormatVersion;
    NodeDesc root;
    TimelineDesc timeline;
};

// Reads layout text. On failure returns false, sets `error` to one line naming the
// place and the reason, and leaves `out` unspecified. `notes` (optional) receives a
// line per skipped property and per unknown kind.
bool parseLayout(const void* data, std::size_t size, LayoutDesc& out, std::string& error,
                 std::vector<std::string>* notes = nullptr);
inline bool parseLayout(const std::string& text, LayoutDesc& out, std::string& error,
                        std::vector<std::string>* notes = nullptr)
{
    return parseLayout(text.data(), text.size(), out, error, notes);
}

// Layout text for a description, writing only the values that differ from the
// defaults, one line per node without children. Reading it back gives the same
// description.
std::string writeLayout(const LayoutDesc& layout);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or code
// points above U+10FFFF).
bool isValidUtf8(const char* data, std::size_t size);

} // namespace layout
} // namespace cocos2d
