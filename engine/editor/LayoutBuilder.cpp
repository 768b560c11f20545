/*
 * Builds layout descriptions through chained setters. A NodeBuilder fills one NodeDesc and takes
 * children by copy, so a subtree has to be finished before it is passed to child(). A
 * LayoutBuilder copies the finished root and adds clips and keyframes, kept sorted as they come
 * in, so they may be given in any order. The result can be read as a description, turned into
 * text, written to a file or registered in the loader. Opacities are clamped to 0..255; other
 * numbers are stored as given.
 */
#include "editor/LayoutBuilder.h"

#include <algorithm>

#include "editor/CSLoader.h"
#include "platform/FileUtils.h"

namespace cocos2d {
namespace layout {

// The starting values come from NodeDesc::make for the kind, so a setter that is not called leaves
// that kind's default.
NodeBuilder::NodeBuilder(Kind kind, const std::string& name) : _desc(NodeDesc::make(kind, name)) {}

NodeBuilder& NodeBuilder::name(const std::string& name)
{
    _desc.name = name;
    return *this;
}

NodeBuilder& NodeBuilder::tag(int tag)
{
    _desc.tag = tag;
    return *this;
}

NodeBuilder& NodeBuilder::actionTag(int tag)
{
    _desc.actionTag = tag;
    return *this;
}

NodeBuilder& NodeBuilder::pos(float x, float y)
{
    _desc.position = Vec2(x, y);
    return *this;
}

NodeBuilder& NodeBuilder::anchor(float x, float y)
{
    _desc.anchor = Vec2(x, y);
    return *this;
}

NodeBuilder& NodeBuilder::size(float width, float height)
{
    _desc.hasSize = true;
    _desc.size = Size(width, height);
    // An explicit adapt() wins in either order: adapt(true).size(10, 10) and size(10,
    // 10).adapt(true) both end with adaptation on. The order matters only between several adapt()
    // calls, where the last one counts.
    if (!_adaptGiven) _desc.adapt = false;
    return *this;
}

NodeBuilder& NodeBuilder::adapt(bool adapt)
{
    _desc.adapt = adapt;
    // Remembered so that a later size() does not switch the value back.
    _adaptGiven = true;
    return *this;
}

NodeBuilder& NodeBuilder::scale(float s)
{
    return scale(s, s);
}

NodeBuilder& NodeBuilder::scale(float sx, float sy)
{
    _desc.scaleX = sx;
    _desc.scaleY = sy;
    return *this;
}

NodeBuilder& NodeBuilder::rotation(float degrees)
{
    _desc.rotation = degrees;
    return *this;
}

NodeBuilder& NodeBuilder::skew(float xDegrees, float yDegrees)
{
    _desc.skewX = xDegrees;
    _desc.skewY = yDegrees;
    return *this;
}

NodeBuilder& NodeBuilder::z(int z)
{
    // Used when the node is added to its parent; for the root the loader sets it on the finished
    // tree.
    _desc.z = z;
    return *this;
}

NodeBuilder& NodeBuilder::visible(bool visible)
{
    _desc.visible = visible;
    return *this;
}

NodeBuilder& NodeBuilder::opacity(int opacity)
{
    // Clamped before the cast, which would otherwise wrap: 300 would become 44 and -5 would become
    // 251.
    _desc.opacity = static_cast<uint8_t>(std::clamp(opacity, 0, 255));
    return *this;
}

NodeBuilder& NodeBuilder::color(const Color3B& color)
{
    _desc.color = color;
    return *this;
}

// Sets both switches at once, so a caller who wants to change one has to repeat the other.
NodeBuilder& NodeBuilder::cascade(bool opacity, bool color)
{
    _desc.cascadeOpacity = opacity;
    _desc.cascadeColor = color;
    return *this;
}

NodeBuilder& NodeBuilder::touch(bool enabled)
{
    _desc.touchEnabled = enabled;
    return *this;
}

NodeBuilder& NodeBuilder::enabled(bool enabled)
{
    _desc.enabled = enabled;
    return *this;
}

NodeBuilder& NodeBuilder::bright(bool bright)
{
    _desc.bright = bright;
    return *this;
}

NodeBuilder& NodeBuilder::swallow(bool swallow)
{
    _desc.swallow = swallow;
    return *this;
}

// Fills the single image field; button and slider images live in fields of their own, set by
// images() and sliderImages().
NodeBuilder& NodeBuilder::image(const std::string& file)
{
    _desc.image = file;
    return *this;
}

// Replaces all three names: one left out is stored as empty and clears what an earlier call gave.
NodeBuilder& NodeBuilder::images(const std::string& normal, const std::string& pressed, const std::string& disabled)
{
    _desc.normal = normal;
    _desc.pressed = pressed;
    _desc.disabled = disabled;
    return *this;
}

// Sets the four title fields together, so arguments left out put font, size and colour back to the
// declared defaults.
NodeBuilder& NodeBuilder::title(const std::string& text, const std::string& font, float size, const Color3B& color)
{
    _desc.title = text;
    _desc.titleFont = font;
    _desc.titleSize = size;
    _desc.titleColor = color;
    return *this;
}

NodeBuilder& NodeBuilder::text(const std::string& text)
{
    _desc.text = text;
    return *this;
}

NodeBuilder& NodeBuilder::font(const std::string& file, float size)
{
    _desc.font = file;
    _desc.fontSize = size;
    return *this;
}

NodeBuilder& NodeBuilder::textColor(const Color3B& color)
{
    _desc.textColor = color;
    return *this;
}

// Sets both directions; with `v` left out the vertical alignment returns to TOP.
NodeBuilder& NodeBuilder::align(TextHAlignment h, TextVAlignment v)
{
    _desc.hAlign = h;
    _desc.vAlign = v;
    return *this;
}

NodeBuilder& NodeBuilder::placeholder(const std::string& text)
{
    _desc.placeholder = text;
    return *this;
}

NodeBuilder& NodeBuilder::password(bool enabled, const std::string& styleText)
{
    _desc.password = enabled;
    _desc.passwordChar = styleText;
    return *this;
}

// Zero or less means no limit, since the loader sets a maximum only for positive values.
NodeBuilder& NodeBuilder::maxLength(int codePoints)
{
    _desc.maxLength = codePoints;
    return *this;
}

// Stored with its fraction. A loading bar receives it as it is, while a slider gets it cut to a
// whole number.
NodeBuilder& NodeBuilder::percent(float percent)
{
    _desc.percent = percent;
    return *this;
}

NodeBuilder& NodeBuilder::direction(BarDirection direction)
{
    _desc.direction = direction;
    return *this;
}

// The loader skips empty names for bar and progress, and sets the ball images when at least one of
// the three is given.
NodeBuilder& NodeBuilder::sliderImages(const std::string& bar, const std::string& progress, const std::string& ball,
                                       const std::string& ballPressed, const std::string& ballDisabled)
{
    _desc.bar = bar;
    _desc.progress = progress;
    _desc.ball = ball;
    _desc.ballPressed = ballPressed;
    _desc.ballDisabled = ballDisabled;
    return *this;
}

NodeBuilder& NodeBuilder::maxPercent(int max)
{
    _desc.maxPercent = max;
    return *this;
}

// A node has one background type, so the later of background() and backgroundImage() decides; the
// other's values stay stored but are not shown.
NodeBuilder& NodeBuilder::background(const Color3B& color, int opacity)
{
    _desc.background = Background::Color;
    _desc.bgColor = color;
    _desc.bgOpacity = static_cast<uint8_t>(std::clamp(opacity, 0, 255));
    return *this;
}

NodeBuilder& NodeBuilder::backgroundImage(const std::string& file)
{
    _desc.background = Background::Image;
    _desc.bgImage = file;
    return *this;
}

NodeBuilder& NodeBuilder::clip(bool clip)
{
    _desc.clip = clip;
    return *this;
}

// Copies the child with its whole subtree: changes made to the child builder afterwards do not
// reach this node. Children keep the order of the calls.
NodeBuilder& NodeBuilder::child(const NodeBuilder& child)
{
    _desc.children.push_back(child.desc());
    return *this;
}

NodeBuilder node(const std::string& name)
{
    return NodeBuilder(Kind::Node, name);
}

NodeBuilder sprite(const std::string& name, const std::string& image)
{
    return NodeBuilder(Kind::Sprite, name).image(image);
}

NodeBuilder widget(const std::string& name)
{
    return NodeBuilder(Kind::Widget, name);
}

NodeBuilder imageView(const std::string& name, const std::string& image)
{
    return NodeBuilder(Kind::ImageView, name).image(image);
}

NodeBuilder button(const std::string& name, const std::string& normal, const std::string& pressed,
                   const std::string& disabled)
{
    return NodeBuilder(Kind::Button, name).images(normal, pressed, disabled);
}

NodeBuilder text(const std::string& name, const std::string& text)
{
    return NodeBuilder(Kind::Text, name).text(text);
}

NodeBuilder textField(const std::string& name, const std::string& placeholder)
{
    return NodeBuilder(Kind::TextField, name).placeholder(placeholder);
}

NodeBuilder loadingBar(const std::string& name, const std::string& image, float percent)
{
    return NodeBuilder(Kind::LoadingBar, name).image(image).percent(percent);
}

// Goes through size(), so a panel starts with adaptation off and a fixed size.
NodeBuilder panel(const std::string& name, float width, float height)
{
    return NodeBuilder(Kind::Layout, name).size(width, height);
}

NodeBuilder slider(const std::string& name)
{
    return NodeBuilder(Kind::Slider, name);
}

// ---- LayoutBuilder -------------------------------------------------------------

LayoutBuilder::LayoutBuilder(const NodeBuilder& root)
{
    // A copy, so the root has to be complete by now; later changes to the node builder are not
    // seen here.
    _layout.root = root.desc();
}

LayoutBuilder& LayoutBuilder::fps(float fps)
{
    // fps(), clip() and key() each mark the timeline as present, so a layout without any of these
    // calls keeps the default for that flag.
    _layout.timeline.present = true;
    _layout.timeline.fps = fps;
    return *this;
}

// Adds a clip, or changes the frames of the one with the same name. Clips stay sorted by name,
// which the binary search of the next call depends on.
LayoutBuilder& LayoutBuilder::clip(const std::string& name, int startFrame, int endFrame)
{
    TimelineDesc& t = _layout.timeline;
    t.present = true;
    auto it = std::lower_bound(t.clips.begin(), t.clips.end(), name,
                               [](const Clip& c, const std::string& n) { return c.name < n; });
    if (it != t.clips.end() && it->name == name) {
        it->start = startFrame;
        it->end = endFrame;
    } else {
        // `it` is the first clip with a greater name, so inserting before it keeps the order:
        // "Close" goes between "Appear" and "Open".
        t.clips.insert(it, Clip{name, startFrame, endFrame});
    }
    return *this;
}

// Shared by the public key methods. It finds or creates the track for the action tag and property,
// then puts the keyframe into it. Tracks are ordered by tag, then property, and keys by frame;
// both searches rely on that order.
LayoutBuilder& LayoutBuilder::key(int actionTag, Property property, int frame, float a, float b, float c)
{
    TimelineDesc& t = _layout.timeline;
    t.present = true;
    auto less = [](const Track& x, std::pair<int, int> k) {
        return std::make_pair(x.actionTag, static_cast<int>(x.property)) < k;
    };
    const std::pair<int, int> k{actionTag, static_cast<int>(property)};
    auto it = std::lower_bound(t.tracks.begin(), t.tracks.end(), k, less);
    // lower_bound gives the first track not below the wanted one, which may be a different track
    // or the end. With tracks for tags 3 and 7, a key for tag 5 stops at 7 and a new track goes in
    // before it.
    if (it == t.tracks.end() || it->actionTag != actionTag || it->property != property) {
        Track track;
        track.actionTag = actionTag;
        track.property = property;
        // insert() may move the tracks in memory, so the iterator has to be taken from its result
        // before it is used below.
        it = t.tracks.insert(it, track);
    }
    Keyframe kf;
    kf.frame = frame;
    kf.v[0] = a;
    kf.v[1] = b;
    kf.v[2] = c;
    auto pos = std::lower_bound(it->keys.begin(), it->keys.end(), frame,
                                [](const Keyframe& x, int f) { return x.frame < f; });
    // With keys at frames 0 and 30, a key at 15 is inserted before 30, while another key at 30
    // overwrites the old one. A track therefore has at most one key per frame.
    if (pos != it->keys.end() && pos->frame == frame) *pos = kf;
    else it->keys.insert(pos, kf);
    return *this;
}

LayoutBuilder& LayoutBuilder::posKey(int actionTag, int frame, float x, float y)
{
    // The third value is not needed and stays at its default of 0, as for the other properties
    // with fewer than three values.
    return key(actionTag, Property::Position, frame, x, y);
}

LayoutBuilder& LayoutBuilder::scaleKey(int actionTag, int frame, float sx, float sy)
{
    return key(actionTag, Property::Scale, frame, sx, sy);
}

LayoutBuilder& LayoutBuilder::rotationKey(int actionTag, int frame, float degrees)
{
    return key(actionTag, Property::Rotation, frame, degrees);
}

LayoutBuilder& LayoutBuilder::opacityKey(int actionTag, int frame, int opacity)
{
    // Stored as a float on the 0..255 scale, not as a fraction: full opacity is 255.
    return key(actionTag, Property::Opacity, frame, static_cast<float>(std::clamp(opacity, 0, 255)));
}

LayoutBuilder& LayoutBuilder::colorKey(int actionTag, int frame, const Color3B& color)
{
    // The channels also keep their 0..255 scale and go into the three values as red, green and
    // blue.
    return key(actionTag, Property::Color, frame, color.r, color.g, color.b);
}

LayoutBuilder& LayoutBuilder::visibleKey(int actionTag, int frame, bool visible)
{
    // Keyframes hold floats only, so visibility is written as 1 or 0.
    return key(actionTag, Property::Visible, frame, visible ? 1.f : 0.f);
}

std::string LayoutBuilder::text() const
{
    return writeLayout(_layout);
}

// The loader stores its own copy, so this builder can be changed or destroyed afterwards; a change
// needs another registerAs() to show.
void LayoutBuilder::registerAs(const std::string& filename) const
{
    CSLoader::registerLayout(filename, _layout);
}

// Writes the same text that text() returns and passes on the result of the write. Unlike
// registerAs(), this leaves the registry alone, so a layout registered under that name still comes
// first.
bool LayoutBuilder::writeFile(const std::string& path) const
{
    return FileUtils::getInstance()->writeStringToFile(text(), path);
}

} // namespace layout
} // namespace cocos2d
