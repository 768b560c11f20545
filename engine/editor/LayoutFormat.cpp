/*
 * Turns layout JSON into a LayoutDesc tree with an optional timeline, and writes such a
 * description back as JSON. Input passes size and UTF-8 checks, then the JSON library, then a
 * Reader that wraps objects in an ObjectReader for typed, range-checked access. A failed check
 * throws Rejected, which the entry point turns into an error line and an empty result. Unknown
 * kinds and unread properties become notes instead of failures. Reading starts from the defaults
 * of NodeDesc::make and writing leaves out values equal to them, so a changed default alters what
 * existing files mean.
 */
#include "editor/LayoutFormat.h"

#include <json/json.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace cocos2d {
namespace layout {

namespace {

struct KindEntry {
    Kind kind;
    const char* name;
};
// Serves both directions, kindName() and kindFromName(). A kind missing here would be written as
// "Node" and its own name would be read as unknown.
constexpr KindEntry kKinds[] = {
    {Kind::Node, "Node"},           {Kind::Sprite, "Sprite"},       {Kind::Widget, "Widget"},
    {Kind::ImageView, "ImageView"}, {Kind::Button, "Button"},       {Kind::Text, "Text"},
    {Kind::TextField, "TextField"}, {Kind::LoadingBar, "LoadingBar"}, {Kind::Layout, "Layout"},
    {Kind::Slider, "Slider"},
};

// Kinds whose content size follows their image or text unless the file sets one.
bool adaptsByDefault(Kind kind)
{
    // Layout and plain Widget take the default branch although they are widgets, so being a widget
    // does not decide this.
    switch (kind) {
    case Kind::ImageView:
    case Kind::Button:
    case Kind::Text:
    case Kind::TextField:
    case Kind::LoadingBar:
    case Kind::Slider:
        return true;
    default:
        return false;
    }
}

// Notes kept per file; a file full of unknown properties costs no more than this.
constexpr std::size_t kMaxNotes = 200;

// JSON nesting allowed by the reader: two levels per node level (the node object
// and its "children" array) plus the property arrays and the timeline's sections.
constexpr int kJsonStackLimit = 2 * kMaxDepth + 8;

// Thrown inside the reader only; parseLayout turns it into its error line.
struct Rejected {
    std::string message;
};

// Marked noreturn, as is ObjectReader::fail(), so that functions such as choice() can end in a
// failure without a return value.
[[noreturn]] void reject(const std::string& message)
{
    throw Rejected{message};
}

std::string quoted(const std::string& s)
{
    std::string out = "\"";
    // The unsigned type matters: as a signed char, a UTF-8 byte from 0x80 up would be negative,
    // pass the test for < 0x20 and be escaped as a control character.
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20) {
                static const char* hex = "0123456789abcdef";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

// A string from the file, for messages: cut short and made printable.
std::string shown(const std::string& s)
{
    std::string cut = s.size() > 40 ? s.substr(0, 40) + "..." : s;
    if (!isValidUtf8(cut.data(), cut.size())) cut = "(not UTF-8)";
    return quoted(cut);
}

bool parseHexColor(const std::string& s, Color3B& out)
{
    // Accepts "ff8000" and "#ff8000" alike; both give 15 * 16 + 15 = 255, 8 * 16 + 0 = 128 and 0.
    // On failure out is left as it was.
    std::size_t i = (!s.empty() && s[0] == '#') ? 1 : 0;
    // The exact length is checked first, which keeps the six index accesses below in range.
    if (s.size() != i + 6) return false;
    int value[6];
    for (int k = 0; k < 6; ++k) {
        const char c = s[i + static_cast<std::size_t>(k)];
        if (c >= '0' && c <= '9') value[k] = c - '0';
        else if (c >= 'a' && c <= 'f') value[k] = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') value[k] = c - 'A' + 10;
        else return false;
    }
    out = Color3B(static_cast<uint8_t>(value[0] * 16 + value[1]), static_cast<uint8_t>(value[2] * 16 + value[3]),
                  static_cast<uint8_t>(value[4] * 16 + value[5]));
    return true;
}

// ---- typed access to one JSON object ----------------------------------------

enum class StringKind { Name, Path, Text };

std::size_t limitOf(StringKind kind)
{
    // The limits count bytes, not characters, so a two-byte letter uses up two.
    switch (kind) {
    case StringKind::Name: return kMaxNameBytes;
    case StringKind::Path: return kMaxPathBytes;
    case StringKind::Text: return kMaxTextBytes;
    }
    return kMaxNameBytes;
}

// Reads the members of one object, each one checked; remembers which members were
// read so the rest can be reported as skipped.
class ObjectReader {
public:
    ObjectReader(const Json::Value& object, std::string where) : _object(object), _where(std::move(where)) {}

    const std::string& where() const { return _where; }
    bool has(const char* key) const { return _object.isMember(key); }

    // Marks the key as read before its value is checked. _object is const, so the lookup cannot
    // insert a missing key; the typed readers test has() first and use their fallback instead.
    const Json::Value& member(const char* key)
    {
        _read.insert(key);
        return _object[key];
    }

    [[noreturn]] void fail(const char* key, const std::string& what) const
    {
        reject(_where + ": \"" + key + "\" " + what);
    }

    // The typed readers share this pattern: an absent key gives the fallback, a present one must
    // have the right type. An explicit null counts as present and is rejected.
    bool boolean(const char* key, bool fallback)
    {
        if (!has(key)) return fallback;
        const Json::Value& v = member(key);
        if (!v.isBool()) fail(key, "must be true or false");
        return v.asBool();
    }

    int integer(const char* key, int lo, int hi, int fallback)
    {
        if (!has(key)) return fallback;
        return checkedInt(member(key), key, lo, hi);
    }

    int checkedInt(const Json::Value& v, const char* key, int lo, int hi) const
    {
        // isInt() goes by value, so 3.0 passes while 3.5 and 3000000000 do not. It must come
        // before asInt(), which throws on a value that does not fit.
        if (!v.isInt()) fail(key, "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        const int i = v.asInt();
        if (i < lo || i > hi) fail(key, "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        return i;
    }

    float number(const char* key, float lo, float hi, float fallback)
    {
        if (!has(key)) return fallback;
        return checkedNumber(member(key), key, lo, hi);
    }

    float checkedNumber(const Json::Value& v, const char* key, float lo, float hi) const
    {
        if (!v.isNumeric()) fail(key, "must be a number");
        const double d = v.asDouble();
        // The range is tested on the double, before narrowing, so a value like 1e300 is rejected
        // rather than converted to a float that cannot hold it.
        if (!std::isfinite(d) || d < lo || d > hi) fail(key, "must be a number from " + trimmed(lo) + " to " + trimmed(hi));
        return static_cast<float>(d);
    }

    // [a, b], both in [lo, hi]; `single` also accepts one number for both.
    Vec2 pair(const char* key, float lo, float hi, Vec2 fallback, bool single = false)
    {
        if (!has(key)) return fallback;
        const Json::Value& v = member(key);
        // With single set, 2 is read as (2, 2); this is how a uniform scale is written.
        if (single && v.isNumeric()) {
            const float f = checkedNumber(v, key, lo, hi);
            return Vec2(f, f);
        }
        // A list of one or three numbers is an error, not padded or cut.
        if (!v.isArray() || v.size() != 2) fail(key, single ? "must be a number or two numbers" : "must be two numbers");
        return Vec2(checkedNumber(v[0u], key, lo, hi), checkedNumber(v[1u], key, lo, hi));
    }

    std::string string(const char* key, StringKind kind, const std::string& fallback)
    {
        if (!has(key)) return fallback;
        return checkedString(member(key), key, kind);
    }

    std::string checkedString(const Json::Value& v, const char* key, StringKind kind) const
    {
        if (!v.isString()) fail(key, "must be a string");
        std::string s = v.asString();
        if (s.size() > limitOf(kind)) fail(key, "is longer than " + std::to_string(limitOf(kind)) + " bytes");
        if (!isValidUtf8(s.data(), s.size())) fail(key, "is not valid UTF-8");
        if (s.find('\0') != std::string::npos) fail(key, "holds a NUL character");
        return s;
    }

    Color3B color(const char* key, Color3B fallback)
    {
        if (!has(key)) return fallback;
        return checkedColor(member(key), key);
    }

    Color3B checkedColor(const Json::Value& v, const char* key) const
    {
        Color3B c;
        // The type test short-circuits, so asString() runs on strings alone and does not turn a
        // number such as 123456 into a colour.
        if (!v.isString() || !parseHexColor(v.asString(), c)) fail(key, "must be a colour \"rrggbb\"");
        return c;
    }

    // One of the names, as its index.
    int choice(const char* key, std::initializer_list<const char*> names, int fallback)
    {
        if (!has(key)) return fallback;
        const Json::Value& v = member(key);
        // The list for the error message grows while searching, so it is complete exactly when no
        // name matched.
        std::string list;
        int i = 0;
        for (const char* n : names) {
            // The index is cast to an enum by the callers, so the order of the names must follow
            // the enum's values. The fallback is such an index too.
            if (v.isString() && v.asString() == n) return i;
            list += (i ? ", \"" : "\"") + std::string(n) + "\"";
            ++i;
        }
        fail(key, "must be one of " + list);
    }

    // Members that were not read, by name.
    std::vector<std::string> unread() const
    {
        // Complete only after the last typed read; a key asked for later would already have been
        // listed as skipped.
        std::vector<std::string> out;
        for (const std::string& name : _object.getMemberNames()) {
            if (!_read.count(name)) out.push_back(name);
        }
        return out;
    }

    static std::string trimmed(float f)
    {
        char buf[32];
        // Gives the shortest text that reads back as the same float, "0.1" rather than
        // "0.100000001", whatever the locale. No terminator is written, so the end comes from
        // r.ptr.
        auto r = std::to_chars(buf, buf + sizeof buf, f);
        return std::string(buf, r.ptr);
    }

private:
    // Not a copy: the JSON value must outlive this reader.
    const Json::Value& _object;
    std::string _where;
    std::set<std::string> _read;
};

// ---- nodes ----------------------------------------------------------------

class Reader {
public:
    // The list stays the caller's; null is allowed and turns note() and finishNotes() into no-ops.
    explicit Reader(std::vector<std::string>* notes) : _notes(notes) {}

    void readNode(const Json::Value& value, const std::string& path, int depth, NodeDesc& out)
    {
        // The root comes in with depth 1, so a tree of exactly kMaxDepth levels passes.
        if (depth > kMaxDepth) reject("node " + path + ": nodes are nested deeper than " + std::to_string(kMaxDepth) + " levels");
        if (!value.isObject()) reject("node " + path + ": must be an object");
        // Counts over the whole tree, not per parent. The increment comes before the comparison,
        // so exactly kMaxNodes nodes are accepted.
        if (++_nodes > kMaxNodes) reject("the layout has more than " + std::to_string(kMaxNodes) + " nodes");

        // The name first, so that every later message can show it.
        std::string where = "node " + path;
        // This peeks at the name just for messages. Its length and encoding are checked further
        // down, when it is read through r.
        if (value.isMember("name") && value["name"].isString()) {
            const std::string& n = value["name"].asString();
            where += " " + shown(n);
        }
        ObjectReader r(value, where);

        Kind kind = Kind::Node;
        bool knownKind = true;
        if (r.has("kind")) {
            const std::string k = r.string("kind", StringKind::Name, "Node");
            // kindFromName() leaves kind alone when it finds nothing, so an unknown name keeps
            // Node.
            if (!kindFromName(k, kind)) {
                // Remembered so that the unknown kind gives one note, not another for each
                // property a plain Node does not read.
                knownKind = false;
                note(where + ": unknown kind " + shown(k) + ", read as a plain Node");
            }
        }
        // Must come before the other reads: they pass the current field as their fallback, so the
        // defaults of this kind have to be in place.
        out = NodeDesc::make(kind, r.string("name", StringKind::Name, ""));
        // The order counts here: an explicit size switches adapt off, and readWidget() then lets
        // an explicit "adapt" override that.
        readCommon(r, out);
        if (isWidgetKind(kind)) readWidget(r, out);
        readKindSpecific(r, out);

        if (r.has("children")) {
            const Json::Value& children = r.member("children");
            if (!children.isArray()) r.fail("children", "must be a list of nodes");
            // Caught before the children are allocated. An empty list at the deepest level is
            // still accepted.
            if (depth == kMaxDepth && children.size() > 0)
                reject(where + ": nodes are nested deeper than " + std::to_string(kMaxDepth) + " levels");
            // Rejects an oversized list before memory is set aside for it. The subtraction cannot
            // wrap, since this node was already counted and found within the limit.
            if (children.size() > kMaxNodes - _nodes)
                reject("the layout has more than " + std::to_string(kMaxNodes) + " nodes");
            // Sized once before the recursion, so the reference handed to each child stays valid
            // while it is filled.
            out.children.resize(children.size());
            for (Json::ArrayIndex i = 0; i < children.size(); ++i) {
                readNode(children[i], path + "/" + std::to_string(i), depth + 1, out.children[i]);
            }
        }
        if (knownKind) {
            // Stands last because the common, widget and kind-specific readers and "children" must
            // all have marked their keys by now.
            for (const std::string& name : r.unread()) note(where + ": property " + shown(name) + " skipped");
        }
    }

    void readTimeline(const Json::Value& value, TimelineDesc& out)
    {
        if (!value.isObject()) reject("timeline: must be an object");
        ObjectReader r(value, "timeline");
        // Set even when nothing else follows, so that writeLayout() keeps a timeline that has no
        // clips or tracks.
        out.present = true;
        out.fps = r.number("fps", 1.f, kMaxFps, 60.f);

        if (r.has("clips")) {
            const Json::Value& clips = r.member("clips");
            if (!clips.isObject()) r.fail("clips", "must be an object of \"name\": [start, end]");
            if (clips.size() > kMaxClips) r.fail("clips", "holds more than " + std::to_string(kMaxClips) + " clips");
            for (const std::string& name : clips.getMemberNames()) {
                const std::string where = "timeline clip " + shown(name);
                // Clip names are keys, not values, so they do not pass through checkedString();
                // its checks are repeated here, with the empty name refused as well.
                if (name.empty() || name.size() > kMaxNameBytes || !isValidUtf8(name.data(), name.size()) ||
                    name.find('\0') != std::string::npos)
                    reject(where + ": the name must be 1 to " + std::to_string(kMaxNameBytes) + " bytes of UTF-8");
                const Json::Value& range = clips[name];
                // No member is read through this reader; it lends checkedInt() the clip's name for
                // its messages.
                ObjectReader cr(clips, where);
                if (!range.isArray() || range.size() != 2) reject(where + ": must be [start, end]");
                Clip clip;
                clip.name = name;
                clip.start = cr.checkedInt(range[0u], "start", 0, kMaxFrame);
                clip.end = cr.checkedInt(range[1u], "end", 0, kMaxFrame);
                // Equal ends are accepted: [10, 10] is a clip of a single frame.
                if (clip.end < clip.start) reject(where + ": ends before it starts");
                out.clips.push_back(std::move(clip));
            }
            // findClip() searches by halving and needs this order. The parser rejects duplicate
            // keys, so no two clips share a name.
            std::sort(out.clips.begin(), out.clips.end(), [](const Clip& a, const Clip& b) { return a.name < b.name; });
        }

        // Keyed by action tag and property, so several track entries for one tag merge, and the
        // finished tracks come out ordered by tag and then by property.
        std::map<std::pair<int, int>, std::vector<Keyframe>> tracks;
        if (r.has("tracks")) {
            const Json::Value& list = r.member("tracks");
            if (!list.isArray()) r.fail("tracks", "must be a list");
            for (Json::ArrayIndex i = 0; i < list.size(); ++i) readTrack(list[i], i, tracks);
        }
        for (auto& [key, keys] : tracks) {
            // Files may list keyframes in any order. Sorting puts equal frames side by side, so
            // comparing neighbours is enough: 10, 0, 10 becomes 0, 10, 10 and is rejected.
            std::sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.frame < b.frame; });
            for (std::size_t k = 1; k < keys.size(); ++k) {
                if (keys[k].frame == keys[k - 1].frame)
                    reject("timeline: action tag " + std::to_string(key.first) + " has two \"" +
                           propertyName(static_cast<Property>(key.second)) + "\" keyframes at frame " +
                           std::to_string(keys[k].frame));
            }
            Track t;
            t.actionTag = key.first;
            t.property = static_cast<Property>(key.second);
            // The map is finished with after this loop, so its key lists are moved out instead of
            // copied. The message above needs them first.
            t.keys = std::move(keys);
            out.tracks.push_back(std::move(t));
        }
        for (const std::string& name : r.unread()) note("timeline: property " + shown(name) + " skipped");
    }

    void note(const std::string& line)
    {
        if (!_notes) return;
        // Past the limit lines are counted but not stored, which bounds memory and still gives a
        // total.
        if (_notes->size() < kMaxNotes) _notes->push_back(line);
        else ++_moreNotes;
    }

    // Closes the notes with the number of those not kept.
    void finishNotes()
    {
        // This line is added on top of the limit: 203 notes give 200 lines plus "3 more properties
        // skipped". It has to be called once, after the last note.
        if (_notes && _moreNotes > 0) _notes->push_back(std::to_string(_moreNotes) + " more properties skipped");
    }

private:
    void readCommon(ObjectReader& r, NodeDesc& n)
    {
        // Here and below the current value is the fallback, so an absent property leaves the
        // default from make() untouched.
        n.tag = r.integer("tag", INT_MIN, INT_MAX, n.tag);
        n.actionTag = r.integer("actionTag", 0, INT_MAX, n.actionTag);
        n.position = r.pair("pos", -kMaxCoordinate, kMaxCoordinate, n.position);
        n.anchor = r.pair("anchor", -kMaxAnchor, kMaxAnchor, n.anchor);
        // Presence is recorded apart from the value, so [0, 0] is a real size and not the same as
        // no size at all.
        if (r.has("size")) {
            const Vec2 s = r.pair("size", 0.f, kMaxCoordinate, Vec2::ZERO);
            n.hasSize = true;
            n.size = Size(s.x, s.y);
            n.adapt = false;
        }
        // Negative factors are allowed, and one number sets both axes.
        const Vec2 scale = r.pair("scale", -kMaxScale, kMaxScale, Vec2(n.scaleX, n.scaleY), true);
        n.scaleX = scale.x;
        n.scaleY = scale.y;
        n.rotation = r.number("rotation", -kMaxAngle, kMaxAngle, n.rotation);
        const Vec2 skew = r.pair("skew", -kMaxAngle, kMaxAngle, Vec2(n.skewX, n.skewY));
        n.skewX = skew.x;
        n.skewY = skew.y;
        n.z = r.integer("z", INT_MIN, INT_MAX, n.z);
        n.visible = r.boolean("visible", n.visible);
        // The range check comes before the cast, so no value is wrapped into a byte.
        n.opacity = static_cast<uint8_t>(r.integer("opacity", 0, 255, n.opacity));
        n.color = r.color("color", n.color);
        n.cascadeOpacity = r.boolean("cascadeOpacity", n.cascadeOpacity);
        n.cascadeColor = r.boolean("cascadeColor", n.cascadeColor);
    }

    void readWidget(ObjectReader& r, NodeDesc& n)
    {
        // The fallback is no longer the kind's default if readCommon() found a size; a Button with
        // a size and no "adapt" stays at false.
        n.adapt = r.boolean("adapt", n.adapt);
        n.touchEnabled = r.boolean("touch", n.touchEnabled);
        n.enabled = r.boolean("enabled", n.enabled);
        n.bright = r.boolean("bright", n.bright);
        n.swallow = r.boolean("swallow", n.swallow);
    }

    void readText(ObjectReader& r, NodeDesc& n)
    {
        n.text = r.string("text", StringKind::Text, n.text);
        n.font = r.string("font", StringKind::Path, n.font);
        n.fontSize = r.number("fontSize", 1.f, kMaxFontSize, n.fontSize);
        n.textColor = r.color("textColor", n.textColor);
    }

    void readKindSpecific(ObjectReader& r, NodeDesc& n)
    {
        // A property of another kind is not read here, so "image" on a Button ends up as a skipped
        // note.
        switch (n.kind) {
        case Kind::Sprite:
        case Kind::ImageView:
            n.image = r.string("image", StringKind::Path, n.image);
            break;
        case Kind::Button:
            n.normal = r.string("normal", StringKind::Path, n.normal);
            n.pressed = r.string("pressed", StringKind::Path, n.pressed);
            n.disabled = r.string("disabled", StringKind::Path, n.disabled);
            n.title = r.string("title", StringKind::Text, n.title);
            n.titleFont = r.string("titleFont", StringKind::Path, n.titleFont);
            n.titleSize = r.number("titleSize", 1.f, kMaxFontSize, n.titleSize);
            n.titleColor = r.color("titleColor", n.titleColor);
            break;
        case Kind::Text:
            readText(r, n);
            // The names stand in the order of the enum's values, as in the writer's tables; the
            // three places have to change together.
            n.hAlign = static_cast<TextHAlignment>(r.choice("hAlign", {"left", "center", "right"}, static_cast<int>(n.hAlign)));
            n.vAlign = static_cast<TextVAlignment>(r.choice("vAlign", {"top", "center", "bottom"}, static_cast<int>(n.vAlign)));
            break;
        case Kind::TextField:
            readText(r, n);
            n.placeholder = r.string("placeholder", StringKind::Text, n.placeholder);
            n.password = r.boolean("password", n.password);
            n.passwordChar = r.string("passwordChar", StringKind::Name, n.passwordChar);
            // Tested even when the file has no "passwordChar", so the default must meet it too.
            // The limit is in bytes, which leaves room for a multi-byte character.
            if (n.passwordChar.empty() || n.passwordChar.size() > 16) r.fail("passwordChar", "must be 1 to 16 bytes");
            n.maxLength = r.integer("maxLength", 0, kMaxTextLength, n.maxLength);
            break;
        case Kind::LoadingBar:
            n.image = r.string("image", StringKind::Path, n.image);
            n.direction = static_cast<BarDirection>(r.choice("direction", {"left", "right"}, static_cast<int>(n.direction)));
            n.percent = r.number("percent", 0.f, 100.f, n.percent);
            break;
        case Kind::Layout:
            n.bgColor = r.color("bgColor", n.bgColor);
            n.bgOpacity = static_cast<uint8_t>(r.integer("bgOpacity", 0, 255, n.bgOpacity));
            n.bgImage = r.string("bgImage", StringKind::Path, n.bgImage);
            // Without an explicit "background" the choice follows from what is given: a non-empty
            // image wins over a colour, and neither means none.
            n.background = !n.bgImage.empty() ? Background::Image : r.has("bgColor") ? Background::Color : Background::None;
            // An explicit value overrides that guess: with both "bgImage" and "bgColor" present,
            // "background": "color" selects the colour.
            n.background = static_cast<Background>(r.choice("background", {"none", "color", "image"}, static_cast<int>(n.background)));
            n.clip = r.boolean("clip", n.clip);
            break;
        case Kind::Slider:
            n.bar = r.string("bar", StringKind::Path, n.bar);
            n.progress = r.string("progress", StringKind::Path, n.progress);
            n.ball = r.string("ball", StringKind::Path, n.ball);
            n.ballPressed = r.string("ballPressed", StringKind::Path, n.ballPressed);
            n.ballDisabled = r.string("ballDisabled", StringKind::Path, n.ballDisabled);
            // Read before percent because it is the upper bound there: with a maxPercent of 50, a
            // percent of 60 is rejected.
            n.maxPercent = r.integer("maxPercent", 1, 10000, n.maxPercent);
            // The slider takes whole numbers, though it shares the float field with the loading
            // bar, which accepts fractions.
            n.percent = static_cast<float>(r.integer("percent", 0, n.maxPercent, static_cast<int>(n.percent)));
            break;
        case Kind::Node:
        case Kind::Widget:
            break;
        }
    }

    void readTrack(const Json::Value& value, Json::ArrayIndex index,
                   std::map<std::pair<int, int>, std::vector<Keyframe>>& tracks)
    {
        const std::string where = "timeline track " + std::to_string(index);
        if (!value.isObject()) reject(where + ": must be an object");
        ObjectReader r(value, where);
        // Required, since keyframes without a tag would have no node to act on; the fallback in
        // the next line is therefore not reached.
        if (!r.has("actionTag")) reject(where + ": \"actionTag\" is missing");
        const int tag = r.integer("actionTag", 0, INT_MAX, 0);
        // A track without keys is accepted and adds nothing.
        if (r.has("keys")) {
            const Json::Value& keys = r.member("keys");
            if (!keys.isArray()) r.fail("keys", "must be a list of keyframes");
            for (Json::ArrayIndex k = 0; k < keys.size(); ++k) {
                const std::string kw = where + " keyframe " + std::to_string(k);
                if (!keys[k].isObject()) reject(kw + ": must be an object");
                ObjectReader kr(keys[k], kw);
                if (!kr.has("frame")) reject(kw + ": \"frame\" is missing");
                Keyframe base;
                base.frame = kr.integer("frame", 0, kMaxFrame, 0);
                // Counts per property over all tracks, so a keyframe object holding both "pos" and
                // "scale" uses up two of the limit.
                auto add = [&](Property p, Keyframe kf) {
                    if (++_keyframes > kMaxKeyframes)
                        reject("timeline: more than " + std::to_string(kMaxKeyframes) + " keyframes");
                    tracks[{tag, static_cast<int>(p)}].push_back(kf);
                };
                // One object can feed several tracks: {"frame": 10, "pos": [5, 6], "opacity": 128}
                // adds a key to the position list and another to the opacity list, both at frame
                // 10.
                if (kr.has("pos")) {
                    const Vec2 p = kr.pair("pos", -kMaxCoordinate, kMaxCoordinate, Vec2::ZERO);
                    // Starts from a fresh copy of base, so it has the frame but no values left
                    // over from another property.
                    Keyframe kf = base;
                    kf.v[0] = p.x;
                    kf.v[1] = p.y;
                    add(Property::Position, kf);
                }
                if (kr.has("scale")) {
                    const Vec2 s = kr.pair("scale", -kMaxScale, kMaxScale, Vec2::ZERO, true);
                    Keyframe kf = base;
                    kf.v[0] = s.x;
                    kf.v[1] = s.y;
                    add(Property::Scale, kf);
                }
                if (kr.has("rotation")) {
                    Keyframe kf = base;
                    kf.v[0] = kr.number("rotation", -kMaxAngle, kMaxAngle, 0.f);
                    add(Property::Rotation, kf);
                }
                if (kr.has("opacity")) {
                    Keyframe kf = base;
                    // Values are kept as floats whatever the property; whole numbers up to 255 are
                    // exact in a float, so keyValueText() gets the same number back.
                    kf.v[0] = static_cast<float>(kr.integer("opacity", 0, 255, 255));
                    add(Property::Opacity, kf);
                }
                if (kr.has("color")) {
                    const Color3B c = kr.color("color", Color3B::WHITE);
                    Keyframe kf = base;
                    kf.v[0] = c.r;
                    kf.v[1] = c.g;
                    kf.v[2] = c.b;
                    add(Property::Color, kf);
                }
                if (kr.has("visible")) {
                    Keyframe kf = base;
                    // Stored as 1 or 0; keyValueText() treats what is not zero as true.
                    kf.v[0] = kr.boolean("visible", true) ? 1.f : 0.f;
                    add(Property::Visible, kf);
                }
                for (const std::string& name : kr.unread()) note(kw + ": property " + shown(name) + " skipped");
            }
        }
        for (const std::string& name : r.unread()) note(where + ": property " + shown(name) + " skipped");
    }

    std::vector<std::string>* _notes;
    std::size_t _moreNotes = 0;
    // Running totals for the whole layout; one Reader must therefore serve one parse.
    std::size_t _nodes = 0;
    std::size_t _keyframes = 0;
};

// ---- writing -----------------------------------------------------------------

std::string num(float f)
{
    if (f == 0.f) return "0";  // also for -0
    char buf[32];
    // Large values can come out in exponent form, such as 1e+10, which JSON allows.
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

std::string hex(const Color3B& c)
{
    // The quotes are part of the result, so it can go straight into Line::add(). 255, 128, 0
    // becomes "ff8000", without the optional '#'.
    static const char* digits = "0123456789abcdef";
    std::string s = "\"";
    for (uint8_t v : {c.r, c.g, c.b}) {
        s += digits[v >> 4];
        s += digits[v & 15];
    }
    return s + "\"";
}

std::string pairText(float a, float b)
{
    return "[" + num(a) + ", " + num(b) + "]";
}

// Builds the inside of one JSON object, braces excluded. Values are inserted as they are, so
// callers must pass finished JSON: strings through quoted(), numbers through num() or to_string().
class Line {
public:
    void add(const char* key, const std::string& value)
    {
        // The separator depends on whether something was written before, so callers can skip
        // members freely without leaving a stray comma.
        _text += (_text.empty() ? "" : ", ") + std::string("\"") + key + "\": " + value;
    }
    const std::string& text() const { return _text; }

private:
    std::string _text;
};

void writeNode(const NodeDesc& n, int indent, std::string& out)
{
    // Comparing with make() for this kind lets the writer leave out what readNode() would start
    // with anyway.
    const NodeDesc d = NodeDesc::make(n.kind);
    Line l;
    l.add("kind", quoted(kindName(n.kind)));
    if (!n.name.empty()) l.add("name", quoted(n.name));
    if (n.tag != d.tag) l.add("tag", std::to_string(n.tag));
    if (n.actionTag != d.actionTag) l.add("actionTag", std::to_string(n.actionTag));
    if (n.position != d.position) l.add("pos", pairText(n.position.x, n.position.y));
    if (n.anchor != d.anchor) l.add("anchor", pairText(n.anchor.x, n.anchor.y));
    // Written even when it is zero, because its presence alone makes the reader switch adapt off.
    if (n.hasSize) l.add("size", pairText(n.size.width, n.size.height));
    const bool widget = isWidgetKind(n.kind);
    // Compares with what the reader would conclude, not with the plain default. A Button with a
    // size and adapt false needs no entry, while one with a size and adapt true gets "adapt":
    // true.
    if (widget && n.adapt != (adaptsByDefault(n.kind) && !n.hasSize)) l.add("adapt", n.adapt ? "true" : "false");
    // Equal factors shrink to one number, 2 instead of [2, 2], which the reader accepts for scale
    // but not for position or skew.
    if (n.scaleX != 1.f || n.scaleY != 1.f)
        l.add("scale", n.scaleX == n.scaleY ? num(n.scaleX) : pairText(n.scaleX, n.scaleY));
    if (n.rotation != 0.f) l.add("rotation", num(n.rotation));
    if (n.skewX != 0.f || n.skewY != 0.f) l.add("skew", pairText(n.skewX, n.skewY));
    if (n.z != 0) l.add("z", std::to_string(n.z));
    if (!n.visible) l.add("visible", "false");
    if (n.opacity != 255) l.add("opacity", std::to_string(n.opacity));
    if (n.color != Color3B::WHITE) l.add("color", hex(n.color));
    if (n.cascadeOpacity != d.cascadeOpacity) l.add("cascadeOpacity", n.cascadeOpacity ? "true" : "false");
    if (n.cascadeColor != d.cascadeColor) l.add("cascadeColor", n.cascadeColor ? "true" : "false");
    // On a Node or Sprite the reader would not read these and would note them as skipped, so they
    // are left out.
    if (widget) {
        if (n.touchEnabled != d.touchEnabled) l.add("touch", n.touchEnabled ? "true" : "false");
        if (!n.enabled) l.add("enabled", "false");
        if (!n.bright) l.add("bright", "false");
        if (!n.swallow) l.add("swallow", "false");
    }
    // Empty strings are left out, so an empty path or text is the same in the file as none.
    auto str = [&](const char* key, const std::string& v) {
        if (!v.empty()) l.add(key, quoted(v));
    };
    auto text = [&]() {
        str("text", n.text);
        str("font", n.font);
        if (n.fontSize != d.fontSize) l.add("fontSize", num(n.fontSize));
        if (n.textColor != d.textColor) l.add("textColor", hex(n.textColor));
    };
    switch (n.kind) {
    case Kind::Sprite:
    case Kind::ImageView:
        str("image", n.image);
        break;
    case Kind::Button:
        str("normal", n.normal);
        str("pressed", n.pressed);
        str("disabled", n.disabled);
        str("title", n.title);
        str("titleFont", n.titleFont);
        if (n.titleSize != d.titleSize) l.add("titleSize", num(n.titleSize));
        if (n.titleColor != d.titleColor) l.add("titleColor", hex(n.titleColor));
        break;
    case Kind::Text: {
        static const char* h[] = {"\"left\"", "\"center\"", "\"right\""};
        static const char* v[] = {"\"top\"", "\"center\"", "\"bottom\""};
        text();
        // Indexed by the enum's value, so the table must keep the enum's order.
        if (n.hAlign != d.hAlign) l.add("hAlign", h[static_cast<int>(n.hAlign)]);
        if (n.vAlign != d.vAlign) l.add("vAlign", v[static_cast<int>(n.vAlign)]);
        break;
    }
    case Kind::TextField:
        text();
        str("placeholder", n.placeholder);
        if (n.password) l.add("password", "true");
        if (n.passwordChar != d.passwordChar) l.add("passwordChar", quoted(n.passwordChar));
        if (n.maxLength != 0) l.add("maxLength", std::to_string(n.maxLength));
        break;
    case Kind::LoadingBar:
        str("image", n.image);
        if (n.direction != d.direction) l.add("direction", n.direction == BarDirection::Left ? "\"left\"" : "\"right\"");
        if (n.percent != d.percent) l.add("percent", num(n.percent));
        break;
    case Kind::Layout: {
        static const char* b[] = {"\"none\"", "\"color\"", "\"image\""};
        if (n.background != Background::None) l.add("background", b[static_cast<int>(n.background)]);
        if (n.bgColor != d.bgColor) l.add("bgColor", hex(n.bgColor));
        if (n.bgOpacity != d.bgOpacity) l.add("bgOpacity", std::to_string(n.bgOpacity));
        str("bgImage", n.bgImage);
        if (n.clip) l.add("clip", "true");
        break;
    }
    case Kind::Slider:
        str("bar", n.bar);
        str("progress", n.progress);
        str("ball", n.ball);
        str("ballPressed", n.ballPressed);
        str("ballDisabled", n.ballDisabled);
        if (n.maxPercent != d.maxPercent) l.add("maxPercent", std::to_string(n.maxPercent));
        // Printed as a whole number, because the reader refuses a fraction for a slider. Members
        // are looked up by name, so the order of the two percent entries does not matter to it.
        if (n.percent != d.percent) l.add("percent", std::to_string(static_cast<int>(n.percent)));
        break;
    case Kind::Node:
    case Kind::Widget:
        break;
    }
    const std::string pad(static_cast<std::size_t>(indent), ' ');
    out += pad + "{" + l.text();
    // A node without children stays on one line. Otherwise the list opens here and the closing
    // bracket goes back to this node's own indent.
    if (!n.children.empty()) {
        out += ", \"children\": [\n";
        for (std::size_t i = 0; i < n.children.size(); ++i) {
            // The child writes its own indent, two spaces deeper; the caller supplies the comma or
            // line end.
            writeNode(n.children[i], indent + 2, out);
            out += i + 1 < n.children.size() ? ",\n" : "\n";
        }
        out += pad + "]";
    }
    out += "}";
}

std::string keyValueText(Property p, const Keyframe& k)
{
    // The counterpart of readTrack(): it takes the values from the same slots of v, two for
    // position and scale, three for a colour and one for the rest.
    switch (p) {
    case Property::Position: return pairText(k.v[0], k.v[1]);
    case Property::Scale: return k.v[0] == k.v[1] ? num(k.v[0]) : pairText(k.v[0], k.v[1]);
    case Property::Rotation: return num(k.v[0]);
    case Property::Opacity: return std::to_string(static_cast<int>(k.v[0]));
    case Property::Color:
        return hex(Color3B(static_cast<uint8_t>(k.v[0]), static_cast<uint8_t>(k.v[1]), static_cast<uint8_t>(k.v[2])));
    case Property::Visible: return k.v[0] != 0.f ? "true" : "false";
    }
    return "0";
}

void writeTimeline(const TimelineDesc& t, std::string& out)
{
    // Opens with a comma, so it must be appended right after a written root node.
    out += ",\n  \"timeline\": {\n    \"fps\": " + num(t.fps);
    if (!t.clips.empty()) {
        out += ",\n    \"clips\": {";
        for (std::size_t i = 0; i < t.clips.size(); ++i) {
            const Clip& c = t.clips[i];
            out += (i ? ", " : "") + quoted(c.name) + ": [" + std::to_string(c.start) + ", " + std::to_string(c.end) + "]";
        }
        out += "}";
    }
    // One entry per action tag; each keyframe object holds every property keyed at its frame.
    std::map<int, std::map<int, Line>> byTag;
    // Turns the per-property tracks around: position and opacity tracks of tag 7, both keyed at
    // frame 10, become one object with "frame", "pos" and "opacity". The maps also give the output
    // a fixed order by tag and frame.
    for (const Track& track : t.tracks) {
        for (const Keyframe& k : track.keys) {
            // The lookup creates the line on first use; its empty text then tells that "frame"
            // still has to be written, so that it stands first and once.
            Line& line = byTag[track.actionTag][k.frame];
            if (line.text().empty()) line.add("frame", std::to_string(k.frame));
            line.add(propertyName(track.property), keyValueText(track.property, k));
        }
    }
    // Tracks without keyframes create no entries, so they leave nothing in the file.
    if (!byTag.empty()) {
        out += ",\n    \"tracks\": [\n";
        std::size_t i = 0;
        for (const auto& [tag, frames] : byTag) {
            out += "      {\"actionTag\": " + std::to_string(tag) + ", \"keys\": [\n";
            std::size_t j = 0;
            for (const auto& [frame, line] : frames) {
                out += "        {" + line.text() + "}" + (++j < frames.size() ? ",\n" : "\n");
            }
            out += std::string("      ]}") + (++i < byTag.size() ? ",\n" : "\n");
        }
        out += "    ]";
    }
    out += "\n  }";
}

} // namespace

// ---- public ------------------------------------------------------------------

const char* kindName(Kind kind)
{
    for (const KindEntry& e : kKinds) {
        if (e.kind == kind) return e.name;
    }
    return "Node";
}

bool kindFromName(const std::string& name, Kind& kind)
{
    // The match is exact, so "button" is not "Button". On failure kind is left untouched, which
    // readNode() relies on.
    for (const KindEntry& e : kKinds) {
        if (name == e.name) {
            kind = e.kind;
            return true;
        }
    }
    return false;
}

bool isWidgetKind(Kind kind)
{
    // Defined by exclusion: a newly added kind counts as a widget unless it is named here.
    return kind != Kind::Node && kind != Kind::Sprite;
}

NodeDesc NodeDesc::make(Kind kind, const std::string& name)
{
    // Fields not set below keep what a default-constructed NodeDesc gives them.
    NodeDesc n;
    n.kind = kind;
    n.name = name;
    const bool widget = isWidgetKind(kind);
    const bool cornerAnchored = kind == Kind::Node || kind == Kind::Layout;
    // Node and Layout are placed by their lower left corner, the other kinds by their centre.
    n.anchor = cornerAnchored ? Vec2::ZERO : Vec2(0.5f, 0.5f);
    // Colour and opacity reach the children of widgets by default, but not those of a plain Node
    // or Sprite.
    n.cascadeOpacity = widget;
    n.cascadeColor = widget;
    n.adapt = adaptsByDefault(kind);
    n.touchEnabled = kind == Kind::Button || kind == Kind::TextField || kind == Kind::Slider;
    // A loading bar starts full, a slider at zero.
    n.percent = kind == Kind::LoadingBar ? 100.f : 0.f;
    return n;
}

const char* propertyName(Property property)
{
    // These are the very keys readTrack() looks for; changing a name on one side alone would make
    // written keyframes come back as skipped properties.
    switch (property) {
    case Property::Position: return "pos";
    case Property::Scale: return "scale";
    case Property::Rotation: return "rotation";
    case Property::Opacity: return "opacity";
    case Property::Color: return "color";
    case Property::Visible: return "visible";
    }
    return "pos";
}

const Clip* TimelineDesc::findClip(const std::string& name) const
{
    // Needs clips sorted by name, as readTimeline() leaves them; code that fills the list itself
    // must sort it too. The result points into the list and does not survive changes to it.
    auto it = std::lower_bound(clips.begin(), clips.end(), name,
                               [](const Clip& c, const std::string& n) { return c.name < n; });
    return (it != clips.end() && it->name == name) ? &*it : nullptr;
}

bool isValidUtf8(const char* data, std::size_t size)
{
    const auto* s = reinterpret_cast<const unsigned char*>(data);
    std::size_t i = 0;
    while (i < size) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        uint32_t cp;
        // 0xC0 and 0xC1 could only start overlong forms of ASCII. Leaving them out here is why the
        // test below checks lengths three and four alone.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07u;
        } else {
            // Reached by continuation bytes without a lead, by 0xC0 and 0xC1, and by 0xF5 and
            // above, which would lie past the last code point.
            return false;
        }
        // Comes before the continuation bytes are read, so a sequence cut off at the end is
        // refused without reading past the data.
        if (size - i < len) return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC starts with 2, becomes 0x82 and then
            // 0x20AC, the euro sign.
            cp = (cp << 6) | (s[i + k] & 0x3Fu);
        }
        // Refuses values that had a shorter encoding (E0 80 80 decodes to 0), values past 0x10FFFF
        // and the surrogate range.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

bool parseLayout(const void* data, std::size_t size, LayoutDesc& out, std::string& error,
                 std::vector<std::string>* notes)
{
    error.clear();
    // Cleared at once, so the early returns below also leave an empty layout rather than the
    // caller's old contents.
    out = LayoutDesc();
    // A null pointer with size 0 is let through and ends as "empty" below.
    if (!data && size > 0) {
        error = "no data";
        return false;
    }
    if (size > kMaxFileBytes) {
        error = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return false;
    }
    const char* begin = static_cast<const char*>(data);
    const char* end = begin + size;
    // Skips a byte order mark by hand, so the parser's own skipBom is off. A file holding nothing
    // but the mark counts as empty.
    if (size >= 3 && static_cast<unsigned char>(begin[0]) == 0xEF && static_cast<unsigned char>(begin[1]) == 0xBB &&
        static_cast<unsigned char>(begin[2]) == 0xBF)
        begin += 3;
    if (begin == end) {
        error = "empty";
        return false;
    }
    if (!isValidUtf8(begin, static_cast<std::size_t>(end - begin))) {
        error = "not UTF-8 text";
        return false;
    }

    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    // Files may be edited by hand, so comments and trailing commas are accepted on top of strict
    // JSON; the writer produces neither.
    builder["allowComments"] = true;
    builder["allowTrailingCommas"] = true;
    builder["strictRoot"] = true;
    builder["allowDroppedNullPlaceholders"] = false;
    builder["allowNumericKeys"] = false;
    builder["allowSingleQuotes"] = false;
    builder["stackLimit"] = kJsonStackLimit;
    // Text after the closing brace is an error instead of being ignored.
    builder["failIfExtra"] = true;
    // Otherwise the later of two equal keys would silently win. The unique clip names also rest on
    // this.
    builder["rejectDupKeys"] = true;
    builder["allowSpecialFloats"] = false;
    builder["skipBom"] = false;

    // Gathered apart from the caller's list, so a layout that fails halfway adds no notes to it.
    std::vector<std::string> collected;
    try {
        Json::Value doc;
        std::string errors;
        std::unique_ptr<Json::CharReader> json(builder.newCharReader());
        if (!json->parse(begin, end, &doc, &errors)) {
            // Keeps the first two lines of the parser's text, the position and the message. With
            // no line break at all, npos + 1 wraps to 0, the second search also finds nothing, and
            // the whole text is kept.
            const std::size_t cut = errors.find('\n', errors.find('\n') + 1);
            std::string first = errors.substr(0, cut);
            std::replace(first.begin(), first.end(), '\n', ' ');
            while (!first.empty() && first.back() == ' ') first.pop_back();
            error = "not valid JSON: " + first;
            return false;
        }
        if (!doc.isObject()) reject("the document must be an object");
        ObjectReader top(doc, "document");
        if (!top.has("version")) reject("\"version\" is missing");
        const Json::Value& version = top.member("version");
        // The type test comes first because asInt() throws on a value that is not convertible.
        if (!version.isInt() || version.asInt() < 1) reject("\"version\" must be a whole number from 1");
        // Decided before the nodes are read, so a newer file gives this clear message rather than
        // a complaint about some property.
        if (version.asInt() > kFormatVersion)
            reject("made for format version " + std::to_string(version.asInt()) + "; this program reads version " +
                   std::to_string(kFormatVersion));
        out.version = version.asInt();
        if (!top.has("root")) reject("\"root\" is missing");
        Reader reader(&collected);
        // Depth starts at 1 here, so kMaxDepth includes the root.
        reader.readNode(top.member("root"), "root", 1, out.root);
        if (top.has("timeline")) reader.readTimeline(top.member("timeline"), out.timeline);
        for (const std::string& name : top.unread()) reader.note("document: property " + shown(name) + " skipped");
        // Must follow the document's own notes, or the count of those not kept would be short.
        reader.finishNotes();
    } catch (const Rejected& r) {
        error = r.message;
        // Part of the tree may already be filled when a check fails; the caller gets an empty
        // layout instead.
        out = LayoutDesc();
        return false;
    } catch (const std::exception& e) {
        // The JSON reader throws when nesting goes past its stack limit.
        error = std::string("not a usable layout: ") + e.what();
        out = LayoutDesc();
        return false;
    }
    // Appended, so notes from earlier calls stay in the caller's list.
    if (notes) notes->insert(notes->end(), collected.begin(), collected.end());
    return true;
}

std::string writeLayout(const LayoutDesc& layout)
{
    std::string out = "{\n  \"version\": " + std::to_string(layout.version) + ",\n  \"root\":\n";
    writeNode(layout.root, 2, out);
    // Clips or tracks set in code are written even if present was not set.
    if (layout.timeline.present || !layout.timeline.clips.empty() || !layout.timeline.tracks.empty())
        writeTimeline(layout.timeline, out);
    out += "\n}\n";
    return out;
}

} // namespace layout
} // namespace cocos2d
