/*
 * Turns layout descriptions into node trees and timelines. Loads by file name go through
 * loadShared, which looks in the registry of in-memory layouts, then in a cache of parsed files,
 * and parses the file only when neither serves; createNodeFromData parses its bytes directly and
 * uses neither. A description is then built top-down by build, which creates a node by its kind,
 * applies the shared properties and recurses into the children. Registry and cache each have their
 * own mutex, and layouts are passed around as shared pointers to const, so a caller keeps its
 * layout after the entry is replaced or dropped.
 */
#include "editor/CSLoader.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "render/Sprite.h"
#include "render/TextureCache.h"
#include "scene/Director.h"
#include "scene/Node.h"
#include "ui/CocosGUI.h"

namespace cocos2d {

namespace {

using layout::Kind;
using layout::LayoutDesc;
using layout::NodeDesc;

// Skipped properties are reported one line each, up to this many per file.
constexpr std::size_t kMaxNoteLines = 20;

// Layouts held under the exact name given by the caller. The mutex guards the map only; the
// descriptions are const and can be read without it.
struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const LayoutDesc>> layouts;
};

Registry& registry()
{
    // Created on first use, so a layout can be registered from the static initialiser of another
    // source file.
    static Registry r;
    return r;
}

// Null when the name is not registered. The pointer is copied under the lock, so the description
// outlives a later unregisterLayout or replacement.
std::shared_ptr<const LayoutDesc> registered(const std::string& filename)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.layouts.find(filename);
    return it == r.layouts.end() ? nullptr : it->second;
}

void logNotes(const std::string& name, const std::vector<std::string>& notes)
{
    // With 25 notes this prints the first 20, then one line saying that 5 more were skipped.
    for (std::size_t i = 0; i < notes.size() && i < kMaxNoteLines; ++i)
        cocos2d::log("CSLoader: %s: %s", name.c_str(), notes[i].c_str());
    if (notes.size() > kMaxNoteLines)
        cocos2d::log("CSLoader: %s: %zu more skipped properties", name.c_str(), notes.size() - kMaxNoteLines);
}

bool parseText(const void* data, std::size_t size, const std::string& name, LayoutDesc& out, std::string& error,
               std::vector<std::string>* notes)
{
    // Collected locally first, so a failed parse neither logs notes nor adds to the caller's list.
    std::vector<std::string> collected;
    if (!layout::parseLayout(data, size, out, error, &collected)) return false;
    if (notes) notes->insert(notes->end(), collected.begin(), collected.end());
    else logNotes(name, collected);
    return true;
}

// ---- parsed files --------------------------------------------------------------
//
// A layout file is parsed once and kept, keyed by its full path, size and
// modification time; every createNode builds fresh nodes from the kept parse and
// every timeline shares its data. A changed file is parsed again; a file that
// fails to parse is not kept.
//
// File times have a coarse grain (a few milliseconds on Linux, 2 s on FAT), so a
// file rewritten with the same size right after it was read can keep its time.
// An entry whose file time was that recent when it was read is "racy": until a
// read finds it older than the margin, its hits read the file and compare a hash
// of the bytes (as git does for its index).

namespace fs = std::filesystem;

// Source bytes of the kept files; beyond it the least recently used go.
constexpr std::size_t kCacheBytes = 32u * 1024u * 1024u;
constexpr auto kRacyMargin = std::chrono::seconds(2);

// One parsed file. Size and modification time decide whether the entry still matches the file; the
// hash is compared only while `settled` is false.
struct CachedLayout {
    std::uintmax_t size = 0;
    fs::file_time_type modified;
    bool settled = false;
    std::uint64_t hash = 0;
    std::shared_ptr<const LayoutDesc> layout;
    std::vector<std::string> notes;
    // Value of LayoutCache::uses at the last hit or insertion, not a clock time: the smallest one
    // marks the least recently used entry.
    std::uint64_t lastUse = 0;
};

// The methods do not lock: the caller must hold `mutex` around them and around direct access to
// the members.
struct LayoutCache {
    std::mutex mutex;
    std::unordered_map<std::string, CachedLayout> byPath;
    // Sum of the `size` of the entries in byPath. Entries must leave through erase() or clear(),
    // or the eviction in loadShared works with a wrong total.
    std::size_t bytes = 0;
    std::uint64_t uses = 0;

    // A path without an entry is ignored. `path` may refer to the key stored in the entry itself,
    // as in the eviction loop, so it must not be read after the entry is gone.
    void erase(const std::string& path)
    {
        auto it = byPath.find(path);
        if (it == byPath.end()) return;
        bytes -= static_cast<std::size_t>(it->second.size);
        byPath.erase(it);
    }
    void clear()
    {
        byPath.clear();
        bytes = 0;
    }
};

LayoutCache& layoutCache()
{
    // The cache is allocated once and not deleted, so the pointer captured by the purge hook stays
    // valid however late the hook runs. The static initialiser also makes sure the hook is added a
    // single time.
    static LayoutCache* cache = [] {
        auto* created = new LayoutCache();
        // The director's shutdown frees the kept parses.
        Director::getInstance()->addPurgeHook([created] {
            std::lock_guard<std::mutex> lock(created->mutex);
            created->clear();
        });
        return created;
    }();
    return *cache;
}

std::uint64_t hashBytes(const std::string& data)
{
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    // Going through unsigned char matters: a signed 0x80 would be sign-extended and flip all the
    // upper bits of the hash.
    for (unsigned char c : data) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// True when the file time lies more than the margin before `now`. A file changed at 10.0 s and
// loaded at 11.5 s is not settled (12.0 < 11.5 fails); loaded at 12.5 s it is. A time in the
// future is not settled either.
bool settledAt(fs::file_time_type modified, fs::file_time_type now)
{
    return modified + kRacyMargin < now;
}

// Result of loadShared. The layout is shared with the registry or cache, while the notes are the
// caller's own copy.
struct Loaded {
    std::shared_ptr<const LayoutDesc> layout;
    std::vector<std::string> notes;
};

// The checked layout of a file: registered ones first, then the kept parse, then
// the file itself. False with the reason in `error`.
bool loadShared(const std::string& filename, Loaded& out, std::string& error)
{
    error.clear();
    // Checked before any file access, so a registered layout needs no file on disk and hides a
    // kept parse of the same name. It carries no notes.
    if (auto desc = registered(filename)) {
        out.layout = std::move(desc);
        out.notes.clear();
        return true;
    }
    FileUtils* fu = FileUtils::getInstance();
    // An empty name is not resolved at all; it ends as "no such file" below.
    const std::string full = filename.empty() ? std::string() : fu->fullPathForFilename(filename);
    if (full.empty() || !fu->isFileExist(full)) {
        error = "no such file";
        return false;
    }
    const long size = fu->getFileSize(full);
    // Must come before the cast below: a negative size would turn into a huge unsigned one and be
    // reported as too large.
    if (size < 0) {
        error = "cannot be read";
        return false;
    }
    if (static_cast<unsigned long>(size) > layout::kMaxFileBytes) {
        error = "larger than " + std::to_string(layout::kMaxFileBytes) + " bytes";
        return false;
    }

    // The time is taken before the bytes are read: a change while reading shows
    // as a newer time at the next load.
    std::error_code ec;
    // Taken before the file time and the read, so the age of the file is never overestimated when
    // it is judged settled.
    const fs::file_time_type now = fs::file_time_type::clock::now();
    const fs::file_time_type modified = fs::last_write_time(fs::u8path(full), ec);
    // Without a file time a change could not be noticed, so such a file still loads but is parsed
    // on every call and not kept.
    const bool cacheable = !ec;
    LayoutCache& cache = layoutCache();
    bool racyHit = false;
    // The lock covers the lookup only; reading and parsing run without it, so a slow file does not
    // hold up loads of others.
    if (cacheable) {
        std::lock_guard<std::mutex> lock(cache.mutex);
        auto it = cache.byPath.find(full);
        if (it != cache.byPath.end()) {
            CachedLayout& entry = it->second;
            if (entry.size == static_cast<std::uintmax_t>(size) && entry.modified == modified) {
                // Size, time and age all agree: the entry is served without reading the file.
                if (entry.settled) {
                    entry.lastUse = ++cache.uses;
                    out.layout = entry.layout;
                    out.notes = entry.notes;
                    return true;
                }
                racyHit = true;
            }
        }
    }

    const std::string data = fu->getDataFromFile(full);
    // Empty data for a file with a size means the read failed. A file that really has 0 bytes goes
    // on to the parser, which decides about it.
    if (data.empty() && size > 0) {
        error = "cannot be read";
        return false;
    }
    const std::uint64_t hash = cacheable ? hashBytes(data) : 0;
    // The entry is looked up again because another thread may have replaced or evicted it while
    // the file was being read.
    if (racyHit) {
        std::lock_guard<std::mutex> lock(cache.mutex);
        auto it = cache.byPath.find(full);
        if (it != cache.byPath.end() && it->second.size == data.size() && it->second.modified == modified &&
            it->second.hash == hash) {
            CachedLayout& entry = it->second;
            // Once the file is old enough the entry becomes settled and later hits skip the read.
            // For a file changed at 10 s, a load at 11 s keeps it unsettled, and one at 13 s with
            // equal bytes settles it.
            entry.settled = settledAt(modified, now);
            entry.lastUse = ++cache.uses;
            out.layout = entry.layout;
            out.notes = entry.notes;
            return true;
        }
    }

    auto parsed = std::make_shared<LayoutDesc>();
    std::vector<std::string> notes;
    // On failure an older parse of this path is dropped too, so the next load tries the file again
    // instead of finding outdated content.
    if (!layout::parseLayout(data.data(), data.size(), *parsed, error, &notes)) {
        if (cacheable) {
            std::lock_guard<std::mutex> lock(cache.mutex);
            cache.erase(full);
        }
        return false;
    }
    // Copied here, since `parsed` and `notes` are moved into the cache entry further down.
    out.layout = parsed;
    out.notes = notes;
    // A file larger than the whole budget would push out every other entry and still not fit.
    if (!cacheable || data.size() > kCacheBytes) return true;

    std::lock_guard<std::mutex> lock(cache.mutex);
    // Removes an outdated entry, or one that another thread stored meanwhile, so its bytes are not
    // counted twice.
    cache.erase(full);
    // Makes room one entry at a time. With 30 MiB kept and a 5 MiB file coming in, entries go
    // until at most 27 MiB remain. The scan is linear for each eviction, and the loop ends because
    // the file fits an empty cache.
    while (cache.bytes + data.size() > kCacheBytes && !cache.byPath.empty()) {
        auto oldest = cache.byPath.begin();
        for (auto it = cache.byPath.begin(); it != cache.byPath.end(); ++it) {
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        }
        cache.erase(oldest->first);
    }
    // The path was erased above, so this inserts a fresh entry and the fields below start from
    // their defaults.
    CachedLayout& entry = cache.byPath[full];
    entry.size = data.size();
    entry.modified = modified;
    entry.settled = settledAt(modified, now);
    entry.hash = hash;
    entry.layout = std::move(parsed);
    entry.notes = std::move(notes);
    entry.lastUse = ++cache.uses;
    // Must match entry.size, the amount that erase() subtracts later.
    cache.bytes += data.size();
    return true;
}

// ---- building ----------------------------------------------------------------

Node* makeSprite(const NodeDesc& d)
{
    Sprite* s = Sprite::create();
    if (s && !d.image.empty()) {
        // A missing image leaves an empty sprite; the texture cache logs the file.
        if (Texture2D* t = Director::getInstance()->getTextureCache()->addImage(d.image)) s->setTexture(t);
    }
    return s;
}

// Creates the widget and sets what is particular to its kind; size, touch state and the properties
// common to all nodes follow in build. Empty file and font names are mostly skipped, which leaves
// the widget's defaults in place.
ui::Widget* makeWidget(const NodeDesc& d)
{
    switch (d.kind) {
    case Kind::ImageView: {
        auto* w = ui::ImageView::create();
        if (w && !d.image.empty()) w->loadTexture(d.image);
        return w;
    }
    case Kind::Button: {
        auto* w = ui::Button::create();
        if (!w) return nullptr;
        w->loadTextures(d.normal, d.pressed, d.disabled);
        if (!d.titleFont.empty()) w->setTitleFontName(d.titleFont);
        w->setTitleFontSize(d.titleSize);
        w->setTitleColor(d.titleColor);
        if (!d.title.empty()) w->setTitleText(d.title);
        return w;
    }
    case Kind::Text: {
        auto* w = ui::Text::create();
        if (!w) return nullptr;
        if (!d.font.empty()) w->setFontName(d.font);
        w->setFontSize(d.fontSize);
        // The file's text colour has no alpha, so the text is opaque here; transparency comes from
        // the node opacity in applyCommon.
        w->setTextColor(Color4B(d.textColor, 255));
        w->setTextHorizontalAlignment(d.hAlign);
        w->setTextVerticalAlignment(d.vAlign);
        w->setString(d.text);
        return w;
    }
    case Kind::TextField: {
        auto* w = ui::TextField::create();
        if (!w) return nullptr;
        if (!d.font.empty()) w->setFontName(d.font);
        w->setFontSize(d.fontSize);
        w->setTextColor(Color4B(d.textColor, 255));
        w->setPlaceHolder(d.placeholder);
        w->setPasswordStyleText(d.passwordChar.c_str());
        w->setPasswordEnabled(d.password);
        // Zero or a negative length means no limit. Limit and password mode are set before the
        // text, so the text goes into a field that already has them.
        if (d.maxLength > 0) {
            w->setMaxLengthEnabled(true);
            w->setMaxLength(d.maxLength);
        }
        w->setString(d.text);
        return w;
    }
    case Kind::LoadingBar: {
        auto* w = ui::LoadingBar::create();
        if (!w) return nullptr;
        if (!d.image.empty()) w->loadTexture(d.image);
        w->setDirection(d.direction == layout::BarDirection::Left ? ui::LoadingBar::Direction::LEFT
                                                                  : ui::LoadingBar::Direction::RIGHT);
        w->setPercent(d.percent);
        return w;
    }
    case Kind::Layout: {
        auto* w = ui::Layout::create();
        if (!w) return nullptr;
        w->setBackGroundColor(d.bgColor);
        w->setBackGroundColorOpacity(d.bgOpacity);
        // Only a Color background gets a fill. Colour and opacity are set in any case but the type
        // decides whether they show, so an Image background has no colour behind it.
        w->setBackGroundColorType(d.background == layout::Background::Color ? ui::Layout::BackGroundColorType::SOLID
                                                                            : ui::Layout::BackGroundColorType::NONE);
        if (d.background == layout::Background::Image && !d.bgImage.empty()) w->setBackGroundImage(d.bgImage);
        w->setClippingEnabled(d.clip);
        return w;
    }
    case Kind::Slider: {
        auto* w = ui::Slider::create();
        if (!w) return nullptr;
        if (!d.bar.empty()) w->loadBarTexture(d.bar);
        if (!d.progress.empty()) w->loadProgressBarTexture(d.progress);
        // The three ball images are set in one call, so one name is enough to make it and the
        // others may be passed empty.
        if (!d.ball.empty() || !d.ballPressed.empty() || !d.ballDisabled.empty())
            w->loadSlideBallTextures(d.ball, d.ballPressed, d.ballDisabled);
        // The maximum goes first, so that a value such as 150 out of 200 meets the new maximum and
        // not the default one.
        w->setMaxPercent(d.maxPercent);
        // The slider takes whole steps: 66.7 is cut to 66.
        w->setPercent(static_cast<int>(d.percent));
        return w;
    }
    case Kind::Widget:
    default:
        return ui::Widget::create();
    }
}

// Properties that every kind has. The z order is left out because it is given when the node is
// added to its parent, or by createNodeFromLayout for the root.
void applyCommon(Node* n, const NodeDesc& d)
{
    n->setName(d.name);
    n->setTag(d.tag);
    // Timeline keys refer to nodes by this tag, which is independent of the ordinary tag above.
    n->setActionTag(d.actionTag);
    n->setAnchorPoint(d.anchor);
    n->setPosition(d.position);
    n->setScale(d.scaleX, d.scaleY);
    n->setRotation(d.rotation);
    n->setSkewX(d.skewX);
    n->setSkewY(d.skewY);
    n->setVisible(d.visible);
    n->setOpacity(d.opacity);
    n->setColor(d.color);
    n->setCascadeOpacityEnabled(d.cascadeOpacity);
    n->setCascadeColorEnabled(d.cascadeColor);
}

// Builds the node of `d` and, recursively, its children. One node that cannot be created makes the
// whole result null, so callers get a complete tree or none.
Node* build(const NodeDesc& d)
{
    Node* n = nullptr;
    if (d.kind == Kind::Node) {
        n = Node::create();
    } else if (d.kind == Kind::Sprite) {
        n = makeSprite(d);
    } else if (ui::Widget* w = makeWidget(d)) {
        // Images and texts are loaded by now, so adaptation starts from their sizes;
        // a size from the file then holds (with adaptation on, until the next load).
        w->ignoreContentAdaptWithSize(d.adapt);
        if (d.hasSize) w->setContentSize(d.size);
        w->setTouchEnabled(d.touchEnabled);
        w->setEnabled(d.enabled);
        w->setBright(d.bright);
        w->setSwallowTouches(d.swallow);
        n = w;
    }
    if (!n) return nullptr;
    // Widgets had their size set above, after the adaptation switch. For a sprite this comes after
    // the texture is set, so the size from the file is the one that holds.
    if (d.hasSize && !layout::isWidgetKind(d.kind)) n->setContentSize(d.size);
    applyCommon(n, d);
    for (const NodeDesc& c : d.children) {
        Node* child = build(c);
        if (!child) return nullptr;  // `n` is autoreleased: the partial tree goes with it
        n->addChild(child, c.z);
    }
    return n;
}

} // namespace

// The instance has no state of its own: the other methods are static and work on the registry and
// cache above.
CSLoader* CSLoader::getInstance()
{
    static CSLoader instance;
    return &instance;
}

bool CSLoader::loadLayout(const std::string& filename, LayoutDesc& out, std::string& error,
                          std::vector<std::string>* notes)
{
    Loaded loaded;
    if (!loadShared(filename, loaded, error)) return false;
    // Copied, so the caller may change `out` without touching the kept or registered layout. On
    // failure `out` and `notes` stay as they were.
    out = *loaded.layout;
    if (notes) notes->insert(notes->end(), loaded.notes.begin(), loaded.notes.end());
    else logNotes(filename, loaded.notes);
    return true;
}

Node* CSLoader::createNode(const std::string& filename)
{
    Loaded loaded;
    std::string error;
    if (!loadShared(filename, loaded, error)) {
        cocos2d::log("CSLoader: cannot load layout \"%s\": %s", filename.c_str(), error.c_str());
        return nullptr;
    }
    // Notes are kept with the parse, so they are logged on each call, also when the file was not
    // parsed again.
    logNotes(filename, loaded.notes);
    Node* root = createNodeFromLayout(*loaded.layout);
    if (!root) cocos2d::log("CSLoader: cannot build layout \"%s\"", filename.c_str());
    return root;
}

// Neither looks in the registry nor stores anything: the bytes are parsed on every call.
Node* CSLoader::createNodeFromData(const void* data, std::size_t size, const std::string& name)
{
    LayoutDesc desc;
    std::string error;
    if (!parseText(data, size, name, desc, error, nullptr)) {
        cocos2d::log("CSLoader: cannot load layout \"%s\": %s", name.c_str(), error.c_str());
        return nullptr;
    }
    Node* root = createNodeFromLayout(desc);
    if (!root) cocos2d::log("CSLoader: cannot build layout \"%s\"", name.c_str());
    return root;
}

Node* CSLoader::createNodeFromLayout(const LayoutDesc& layout)
{
    Node* root = build(layout.root);
    // Children get their z through addChild; the root has no parent yet, so its z is set directly.
    if (root) root->setLocalZOrder(layout.root.z);
    return root;
}

ActionTimeline* CSLoader::createTimeline(const std::string& filename)
{
    // Skipped properties are left to createNode, which reports them.
    Loaded loaded;
    std::string error;
    if (!loadShared(filename, loaded, error)) {
        cocos2d::log("CSLoader: no timeline from \"%s\": %s", filename.c_str(), error.c_str());
        return ActionTimeline::create();
    }
    // A timeline with tracks but no clips counts as empty as well.
    if (loaded.layout->timeline.clips.empty()) {
        cocos2d::log("CSLoader: layout \"%s\" has no timeline clips", filename.c_str());
        return ActionTimeline::create();
    }
    // The timeline shares the kept parse: no copy of its tracks.
    std::shared_ptr<const layout::TimelineDesc> data(loaded.layout, &loaded.layout->timeline);
    // `data` points at the timeline member but shares ownership of the whole LayoutDesc, so the
    // tracks stay valid after the cache entry is evicted or purged.
    return ActionTimeline::create(std::move(data));
}

// Registered layouts are not touched; files are read and parsed again at their next load.
void CSLoader::purgeCache()
{
    LayoutCache& cache = layoutCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.clear();
}

// Stores a copy, replacing an earlier layout of that name. It takes effect from the next load,
// even if a file of that name has a kept parse.
void CSLoader::registerLayout(const std::string& filename, const LayoutDesc& layout)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.layouts[filename] = std::make_shared<const LayoutDesc>(layout);
}

// An unknown name is ignored. Afterwards the name leads to the file again, if there is one.
void CSLoader::unregisterLayout(const std::string& filename)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.layouts.erase(filename);
}

void CSLoader::clearRegisteredLayouts()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.layouts.clear();
}

// Compares the name as given, without search paths: a full path does not match a layout registered
// under its short name.
bool CSLoader::isLayoutRegistered(const std::string& filename)
{
    return registered(filename) != nullptr;
}

} // namespace cocos2d
