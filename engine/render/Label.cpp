#include "render/Label.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string_view>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "render/Texture2D.h"
#include "scene/Director.h"
#include "scene/Renderer.h"

namespace cocos2d {

namespace {

constexpr const char* kBuiltInDefaultFont = "fonts/DejaVuSans.ttf";
// Limits that keep absurd content from exhausting memory.
constexpr float kMaxFontSize = 512.f;
constexpr int kMaxPixelSize = 2048;
constexpr std::size_t kMaxTextBytes = 64 * 1024;
constexpr int kMaxSide = 16384;
constexpr std::size_t kMaxCachedFonts = 32;
// Pixel size at which fonts are opened to ask about their glyphs.
constexpr int kGlyphQuerySize = 32;

std::string& defaultFontOverride()
{
    static auto* path = new std::string();
    return *path;
}

// ---- logging once ---------------------------------------------------------------

bool firstTime(const std::string& key)
{
    static auto* seen = new std::set<std::string>();
    return seen->insert(key).second;
}

// ---- UTF-8 ----------------------------------------------------------------------

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the code point starting at s[i]. Returns the number of bytes it takes;
// a malformed sequence (stray continuation, overlong form, surrogate, beyond
// U+10FFFF, cut short) takes one byte and yields ok = false.
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& cp, bool& ok)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    ok = true;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t len = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        ok = false;
        cp = kReplacement;
        return 1;
    }
    if (i + len > s.size()) {
        ok = false;
        cp = kReplacement;
        return 1;
    }
    for (std::size_t k = 1; k < len; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            ok = false;
            cp = kReplacement;
            return 1;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ok = false;
        cp = kReplacement;
        return 1;
    }
    return len;
}

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The text as SDL_ttf gets it: valid UTF-8 (bad bytes become U+FFFD), "\r\n" and
// "\r" as "\n", a tab as four spaces, no other control characters (the font would
// draw them as boxes), no trailing line breaks (SDL_ttf adds no line for them but
// widens the text), at most kMaxTextBytes long (cut between characters).
std::string cleanText(const std::string& text, bool& cut)
{
    std::string out;
    out.reserve(std::min(text.size(), kMaxTextBytes));
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        bool ok = true;
        const std::size_t len = decodeUtf8(text, i, cp, ok);
        std::string piece;
        if (cp == '\r') {
            piece = "\n";
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (cp == '\t') {
            piece = "    ";
        } else if (cp == '\n' || (cp >= 0x20 && cp != 0x7F)) {
            if (ok) piece.assign(text, i, len);
            else appendUtf8(piece, cp);
        }
        if (out.size() + piece.size() > kMaxTextBytes) {
            cut = true;
            break;
        }
        out += piece;
        i += len;
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// Byte length of the first `chars` code points of valid UTF-8.
std::size_t prefixBytes(std::string_view s, std::size_t chars)
{
    std::size_t i = 0, n = 0;
    while (i < s.size()) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (n == chars) break;
            ++n;
        }
        ++i;
    }
    return i;
}

// The largest character boundary at or before `bytes`.
std::size_t boundaryBefore(std::string_view s, std::size_t bytes)
{
    bytes = std::min(bytes, s.size());
    while (bytes > 0 && bytes < s.size() && (static_cast<unsigned char>(s[bytes]) & 0xC0) == 0x80) --bytes;
    return bytes;
}

// ---- fonts ----------------------------------------------------------------------

struct CachedFont {
    std::string path;
    int pixelSize = 0;
    TTF_Font* font = nullptr;
    uint64_t lastUse = 0;
};

// Never destroyed: the fonts stay reachable until the process ends.
std::vector<CachedFont>& fontCache()
{
    static auto* cache = new std::vector<CachedFont>();
    return *cache;
}

void closeAllFonts()
{
    for (CachedFont& e : fontCache()) TTF_CloseFont(e.font);
    fontCache().clear();
}

bool ensureTTF()
{
    static bool failed = false;
    if (TTF_WasInit()) return true;
    if (failed) return false;
    if (TTF_Init() != 0) {
        failed = true;
        log("Label: the font library cannot start (%s); text is not drawn", TTF_GetError());
        return false;
    }
    // Fonts are closed when the director shuts down; they reopen on demand.
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        Director::getInstance()->addPurgeHook(closeAllFonts);
    }
    return true;
}

TTF_Font* openFont(const std::string& path, int pixelSize)
{
    if (!ensureTTF()) return nullptr;
    static uint64_t useCounter = 0;
    std::vector<CachedFont>& cache = fontCache();
    for (CachedFont& e : cache) {
        if (e.pixelSize == pixelSize && e.path == path) {
            e.lastUse = ++useCounter;
            return e.font;
        }
    }
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
    if (!font) return nullptr;
    // Light hinting leaves the advances (nearly) unhinted, so a text keeps its width
    // in design units at every content scale factor.
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    if (cache.size() >= kMaxCachedFonts) {
        auto oldest = std::min_element(cache.begin(), cache.end(),
                                       [](const CachedFont& a, const CachedFont& b) { return a.lastUse < b.lastUse; });
        TTF_CloseFont(oldest->font);
        cache.erase(oldest);
    }
    cache.push_back(CachedFont{path, pixelSize, font, ++useCounter});
    return font;
}

// An existing regular file for the name (absolute, or through the search paths), or "".
std::string findFontFile(const std::string& name)
{
    if (name.empty()) return std::string();
    FileUtils* fu = FileUtils::getInstance();
    const std::string full = fu->fullPathForFilename(name);
    return (!full.empty() && fu->isFileExist(full)) ? full : std::string();
}

std::string findDefaultFontFile()
{
    const std::string& chosen = Label::getDefaultFontFile();
    std::string path = findFontFile(chosen);
    if (path.empty() && defaultFontOverride().empty()) {
        // The program folder keeps its fonts under "res/".
        path = findFontFile(FileUtils::getInstance()->getDefaultResourceRootPath() + "res/" + kBuiltInDefaultFont);
    }
    return path;
}

// The font for a requested file at a pixel size, falling back to the default font.
// `resolved` receives the file actually used ("" when none could be opened), and
// `found` whether that is the requested one.
TTF_Font* acquireFont(const std::string& requested, int pixelSize, std::string& resolved, bool* found = nullptr)
{
    resolved.clear();
    if (found) *found = false;
    if (!requested.empty()) {
        const std::string path = findFontFile(requested);
        if (path.empty()) {
            if (firstTime("missing:" + requested)) {
                log("Label: font file '%s' not found; using the default font", requested.c_str());
            }
        } else if (TTF_Font* font = openFont(path, pixelSize)) {
            resolved = path;
            if (found) *found = true;
            return font;
        } else if (firstTime("unreadable:" + path)) {
            log("Label: font file '%s' cannot be opened (%s); using the default font", path.c_str(),
                TTF_WasInit() ? TTF_GetError() : "no font library");
        }
    }
    const std::string fallback = findDefaultFontFile();
    if (!fallback.empty()) {
        if (TTF_Font* font = openFont(fallback, pixelSize)) {
            resolved = fallback;
            return font;
        }
    }
    const std::string& shown = fallback.empty() ? Label::getDefaultFontFile() : fallback;
    if (firstTime("default:" + shown)) {
        log("Label: the default font '%s' cannot be opened; text is not drawn", shown.c_str());
    }
    return nullptr;
}

int wrappedAlign(TextHAlignment h)
{
    switch (h) {
    case TextHAlignment::CENTER: return TTF_WRAPPED_ALIGN_CENTER;
    case TextHAlignment::RIGHT: return TTF_WRAPPED_ALIGN_RIGHT;
    case TextHAlignment::LEFT: break;
    }
    return TTF_WRAPPED_ALIGN_LEFT;
}

int textWidth(TTF_Font* font, const char* s)
{
    int w = 0, h = 0;
    if (!*s || TTF_SizeUTF8(font, s, &w, &h) != 0) return 0;
    return w;
}

int textWidth(TTF_Font* font, const std::string& s)
{
    return textWidth(font, s.c_str());
}

// A single line in a box shows the end of its text, so of a text too long to lay
// out the last part is kept. Cleaning can turn one byte into four, hence the quarter.
std::string tailToLayOut(const std::string& text)
{
    constexpr std::size_t keep = kMaxTextBytes / 4;
    if (text.size() <= keep) return text;
    std::size_t start = text.size() - keep;
    while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) ++start;
    return text.substr(start);
}

// The shortest end of a line that is at least `width` pixels wide (the whole line
// when it is not wider), found by halving over the character starts.
std::string tailCovering(TTF_Font* font, const std::string& line, int width)
{
    if (textWidth(font, line) <= width) return line;
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    // The end from starts[lo] is wide enough; none from past starts[hi] is.
    std::size_t lo = 0, hi = starts.size() - 1;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo + 1) / 2;
        if (textWidth(font, line.c_str() + starts[mid]) >= width) lo = mid;
        else hi = mid - 1;
    }
    return line.substr(starts[lo]);
}

// Shortens a line until it renders within maxWidth pixels.
bool cutToWidth(TTF_Font* font, std::string& line, int maxWidth)
{
    bool cut = false;
    while (!line.empty() && textWidth(font, line) > maxWidth) {
        int extent = 0, count = 0;
        std::size_t keep = line.size() / 2;
        if (TTF_MeasureUTF8(font, line.c_str(), maxWidth, &extent, &count) == 0 && count >= 0) {
            const std::size_t measured = prefixBytes(line, static_cast<std::size_t>(count));
            if (measured < line.size()) keep = measured;
        }
        line.resize(boundaryBefore(line, keep));
        cut = true;
    }
    return cut;
}

// Keeps the surface SDL_ttf allocates within the texture limit: lines too wide for
// an unwrapped texture are cut, and text that would run past the bottom dropped.
// For wrapped text the row count is estimated generously: a wrapped row holds at
// least about half the wrap length.
std::string fitToTexture(TTF_Font* font, const std::string& text, int wrapPx, bool& cut)
{
    const int lineSkip = std::max(1, TTF_FontLineSkip(font));
    const long long maxRows = std::max(1, kMaxSide / lineSkip);
    long long rows = 0;
    std::string out;
    std::size_t start = 0;
    bool first = true;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        long long lineRows = 1;
        bool last = false;
        if (wrapPx > 0) {
            lineRows = static_cast<long long>(textWidth(font, line)) / wrapPx * 2 + 1;
            if (rows + lineRows > maxRows) {
                const long long budget = (maxRows - rows - 1) / 2 * wrapPx;
                int extent = 0, count = 0;
                if (budget > 0 &&
                    TTF_MeasureUTF8(font, line.c_str(), static_cast<int>(std::min<long long>(budget, std::numeric_limits<int>::max())),
                                    &extent, &count) == 0 &&
                    count >= 0) {
                    line.resize(prefixBytes(line, static_cast<std::size_t>(count)));
                } else {
                    line.clear();
                }
                lineRows = maxRows - rows;
                last = true;
                cut = true;
            }
        } else {
            if (cutToWidth(font, line, kMaxSide)) cut = true;
            if (rows + lineRows > maxRows) {
                cut = true;
                break;
            }
        }
        if (!first) out += '\n';
        out += line;
        first = false;
        rows += lineRows;
        if (last || end == text.size()) break;
        start = end + 1;
    }
    return out;
}

// The surface as straight-alpha RGBA8888 rows, at most kMaxSide on each side.
Texture2D* textureFromSurface(SDL_Surface* surface)
{
    const int cw = std::min(surface->w, kMaxSide), ch = std::min(surface->h, kMaxSide);
    if (cw > 0 && ch > 0 && !SDL_ISPIXELFORMAT_INDEXED(surface->format->format) && SDL_LockSurface(surface) == 0) {
        // Converted straight into the texture's pixels: one pass, no second surface.
        std::vector<uint8_t> pixels(static_cast<std::size_t>(cw) * static_cast<std::size_t>(ch) * 4u);
        const int rc = SDL_ConvertPixels(cw, ch, surface->format->format, surface->pixels, surface->pitch,
                                         SDL_PIXELFORMAT_RGBA32, pixels.data(), cw * 4);
        SDL_UnlockSurface(surface);
        if (rc == 0) {
            if (cw != surface->w || ch != surface->h) {
                log("Label: text of %d x %d px is cut to %d x %d", surface->w, surface->h, cw, ch);
            }
            auto* texture = new Texture2D();
            if (texture->initWithPixels(std::move(pixels), cw, ch)) return texture;
            texture->release();
            return nullptr;
        }
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return nullptr;
    const int w = std::min(rgba->w, kMaxSide);
    const int h = std::min(rgba->h, kMaxSide);
    if (w != rgba->w || h != rgba->h) log("Label: text of %d x %d px is cut to %d x %d", rgba->w, rgba->h, w, h);
    Texture2D* texture = nullptr;
    if (w > 0 && h > 0 && SDL_LockSurface(rgba) == 0) {
        std::vector<uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
        const auto* src = static_cast<const uint8_t*>(rgba->pixels);
        for (int y = 0; y < h; ++y) {
            std::memcpy(pixels.data() + static_cast<std::size_t>(y) * w * 4u,
                        src + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->pitch),
                        static_cast<std::size_t>(w) * 4u);
        }
        SDL_UnlockSurface(rgba);
        texture = new Texture2D();
        if (!texture->initWithPixels(std::move(pixels), w, h)) {
            texture->release();
            texture = nullptr;
        }
    }
    SDL_FreeSurface(rgba);
    return texture;
}

// Negative, NaN and infinite dimensions count as 0 ("that of the text").
Size cleanDimensions(const Size& d)
{
    const auto clean = [](float v) { return std::isfinite(v) ? std::max(v, 0.f) : 0.f; };
    return Size(clean(d.width), clean(d.height));
}

float contentScale()
{
    const float f = Director::getInstance()->getContentScaleFactor();
    return (f > 0.f && std::isfinite(f)) ? f : 1.f;
}

int pixelSizeFor(float fontSize, float scale)
{
    if (!(fontSize > 0.f)) fontSize = 1.f;  // also catches NaN
    fontSize = std::min(fontSize, kMaxFontSize);
    const float px = std::min(fontSize * scale, static_cast<float>(kMaxPixelSize));
    return std::max(1, static_cast<int>(std::lround(px)));
}

} // namespace

// ---- Label ----------------------------------------------------------------------

Label::Label()
{
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
}

Label::~Label()
{
    CC_SAFE_RELEASE(_texture);
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    auto* label = new Label();
    label->init();
    label->_text = text;
    label->_fontFile = fontFilePath;
    label->_fontSize = fontSize;
    label->_dimensions = cleanDimensions(dimensions);
    label->_hAlign = hAlignment;
    label->_vAlign = vAlignment;
    label->markDirty();
    label->autorelease();
    return label;
}

void Label::setString(const std::string& text)
{
    if (text == _text) return;
    _text = text;
    markDirty();
}

void Label::setFontFile(const std::string& fontFilePath)
{
    if (fontFilePath == _fontFile) return;
    _fontFile = fontFilePath;
    markDirty();
}

void Label::setFontSize(float size)
{
    if (size == _fontSize) return;
    _fontSize = size;
    markDirty();
}

void Label::setTextColor(const Color4B& color)
{
    // The texture is white; the colour applies at draw time.
    _textColor = color;
}

void Label::setDimensions(float width, float height)
{
    const Size dims = cleanDimensions(Size(width, height));
    if (dims.width == _dimensions.width && dims.height == _dimensions.height) return;
    _dimensions = dims;
    markDirty();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v)
{
    const bool hChanged = h != _hAlign;
    _hAlign = h;
    _vAlign = v;
    // Lines of wrapped or multi-line text are aligned inside the texture itself;
    // otherwise only the quad moves, which draw works out.
    if (hChanged && usesWrappedRenderer()) markDirty();
}

void Label::setHorizontalAlignment(TextHAlignment h)
{
    setAlignment(h, _vAlign);
}

void Label::setVerticalAlignment(TextVAlignment v)
{
    setAlignment(_hAlign, v);
}

void Label::setSingleLine(bool singleLine)
{
    if (singleLine == _singleLine) return;
    _singleLine = singleLine;
    markDirty();
}

bool Label::usesWrappedRenderer() const
{
    return !_singleLine && (_dimensions.width > 0.f || _text.find_first_of("\r\n") != std::string::npos);
}

void Label::markDirty()
{
    _dirty = true;
    // The content size has to be right as soon as a property changes, so the text
    // is laid out now rather than at the next draw.
    render();
}

void Label::refreshIfNeeded()
{
    if (_dirty || contentScale() != _renderedScale) render();
}

Texture2D* Label::getRenderedTexture()
{
    refreshIfNeeded();
    return _texture;
}

Size Label::getTextSize()
{
    refreshIfNeeded();
    return _textSize;
}

Rect Label::getTextRect()
{
    refreshIfNeeded();
    const Vec2 origin = textOrigin();
    return Rect(origin.x, origin.y, _textSize.width, _textSize.height);
}

void Label::render()
{
    _dirty = false;
    const float f = contentScale();
    _renderedScale = f;
    CC_SAFE_RELEASE_NULL(_texture);
    _textSize = Size::ZERO;

    const int pixelSize = pixelSizeFor(_fontSize, f);
    // A text change keeps the font file found for the same request before, without
    // looking for it through the search paths again.
    TTF_Font* font = nullptr;
    if (!_fontFile.empty() && _fontFoundFor == _fontFile && !_resolvedFont.empty())
        font = openFont(_resolvedFont, pixelSize);
    if (!font) {
        bool found = false;
        font = acquireFont(_fontFile, pixelSize, _resolvedFont, &found);
        _fontFoundFor = found ? _fontFile : std::string();
    }
    bool cut = false;
    const bool boxedLine = _singleLine && _dimensions.width > 0.f;
    std::string text = font ? cleanText(boxedLine ? tailToLayOut(_text) : _text, cut) : std::string();
    if (_singleLine) std::replace(text.begin(), text.end(), '\n', ' ');
    if (font && !text.empty()) {
        const int boxPx =
            _dimensions.width > 0.f
                ? std::max(1, static_cast<int>(std::lround(std::min(_dimensions.width * f, float(kMaxSide)))))
                : 0;
        const int wrapPx = _singleLine ? 0 : boxPx;
        if (boxedLine) text = tailCovering(font, text, boxPx);
        text = fitToTexture(font, text, wrapPx, cut);
        if (cut) log("Label: a text of %zu bytes is too large to draw and is cut short", _text.size());
        const SDL_Color white{255, 255, 255, 255};
        SDL_Surface* surface = nullptr;
        if (text.empty()) {
            // nothing left to draw
        } else if (wrapPx > 0 || text.find('\n') != std::string::npos) {
            TTF_SetFontWrappedAlign(font, wrappedAlign(_hAlign));
            surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, static_cast<Uint32>(wrapPx));
        } else {
            surface = TTF_RenderUTF8_Blended(font, text.c_str(), white);
        }
        if (surface) {
            _texture = textureFromSurface(surface);
            SDL_FreeSurface(surface);
        } else if (text.find_first_not_of(" \n") != std::string::npos) {
            log("Label: text cannot be rendered (%s)", TTF_GetError());
        }
        if (_texture) {
            _textSize = Size(static_cast<float>(_texture->getPixelsWide()) / f,
                             static_cast<float>(_texture->getPixelsHigh()) / f);
        }
    }
    setContentSize(Size(_dimensions.width > 0.f ? _dimensions.width : _textSize.width,
                        _dimensions.height > 0.f ? _dimensions.height : _textSize.height));
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t)
{
    if (!renderer) return;
    refreshIfNeeded();
    if (!_texture || _textSize.width <= 0.f || _textSize.height <= 0.f) return;
    const Color3B node = getDisplayedColor();
    const uint8_t opacity = getDisplayedOpacity();
    const auto mul = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); };
    const Color4B color(mul(_textColor.r, node.r), mul(_textColor.g, node.g), mul(_textColor.b, node.b),
                        mul(_textColor.a, opacity));
    if (color.a == 0) return;

    const Vec2 origin = textOrigin();
    float x0 = origin.x, y0 = origin.y, x1 = x0 + _textSize.width, y1 = y0 + _textSize.height;
    float u0 = 0.f, u1 = 1.f, vBottom = 1.f, vTop = 0.f;
    if (_singleLine) {
        // Only the part inside the box is drawn: the quad is cut to it, and its
        // texture coordinates with it.
        const float cx0 = std::max(x0, 0.f), cx1 = std::min(x1, _contentSize.width);
        const float cy0 = std::max(y0, 0.f), cy1 = std::min(y1, _contentSize.height);
        if (cx0 >= cx1 || cy0 >= cy1) return;
        u0 = (cx0 - x0) / _textSize.width;
        u1 = (cx1 - x0) / _textSize.width;
        vBottom = 1.f - (cy0 - y0) / _textSize.height;
        vTop = 1.f - (cy1 - y0) / _textSize.height;
        x0 = cx0, x1 = cx1, y0 = cy0, y1 = cy1;
    }
    // Text that fits inside the box can be culled with it; text spilling out is
    // left to the renderer's own clipping.
    if (x0 >= 0.f && y0 >= 0.f && x1 <= _contentSize.width && y1 <= _contentSize.height &&
        !renderer->checkVisibility(transform, _contentSize)) {
        return;
    }
    V3F_C4B_T2F quad[4];
    quad[0] = V3F_C4B_T2F{Vec3(x0, y0, 0.f), color, Tex2F(u0, vBottom)};
    quad[1] = V3F_C4B_T2F{Vec3(x1, y0, 0.f), color, Tex2F(u1, vBottom)};
    quad[2] = V3F_C4B_T2F{Vec3(x0, y1, 0.f), color, Tex2F(u0, vTop)};
    quad[3] = V3F_C4B_T2F{Vec3(x1, y1, 0.f), color, Tex2F(u1, vTop)};
    renderer->drawQuad(_texture, quad, transform, BlendFunc::ALPHA_NON_PREMULTIPLIED);
}

Vec2 Label::textOrigin() const
{
    // On whole pixels, so the text stays sharp.
    const float f = _renderedScale;
    const auto snap = [f](float units) { return std::round(units * f) / f; };
    float x = 0.f, y = 0.f;
    const float spareW = _contentSize.width - _textSize.width;
    const float spareH = _contentSize.height - _textSize.height;
    switch (_hAlign) {
    case TextHAlignment::LEFT: break;
    case TextHAlignment::CENTER: x = snap(spareW / 2.f); break;
    case TextHAlignment::RIGHT: x = snap(spareW); break;
    }
    switch (_vAlign) {
    case TextVAlignment::TOP: y = snap(spareH); break;
    case TextVAlignment::CENTER: y = snap(spareH / 2.f); break;
    case TextVAlignment::BOTTOM: break;
    }
    // A single line wider than its box shows its end at the box's right edge.
    if (_singleLine && spareW < 0.f) x = snap(spareW);
    return Vec2(x, y);
}

void Label::setDefaultFontFile(const std::string& path)
{
    defaultFontOverride() = path;
}

const std::string& Label::getDefaultFontFile()
{
    static const std::string builtIn = kBuiltInDefaultFont;
    return defaultFontOverride().empty() ? builtIn : defaultFontOverride();
}

bool Label::fontHasGlyphs(const std::string& fontFilePath, const std::string& utf8)
{
    std::string resolved;
    TTF_Font* font = acquireFont(fontFilePath, kGlyphQuerySize, resolved);
    if (!font) return false;
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        bool ok = true;
        i += decodeUtf8(utf8, i, cp, ok);
        if (!ok) return false;
        if (cp < 0x20 || cp == 0x7F) continue;  // line breaks and tabs are layout, not glyphs
        if (!TTF_GlyphIsProvided32(font, static_cast<Uint32>(cp))) return false;
    }
    return true;
}

} // namespace cocos2d
