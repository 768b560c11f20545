#include "render/SDLRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL.h>

#include "base/Log.h"
#include "render/Texture2D.h"

namespace cocos2d {

static_assert(sizeof(SDL_Vertex) == 20, "recorded vertices are compared byte for byte");

// Two triangles that share two vertices, seen as a quad.
struct QuadShape {
    int corner[4];  // vertex at the top-left, top-right, bottom-left, bottom-right corner
    float box[4];   // x0, y0, x1, y1 in output pixels (rows going down)
    // The four take four different corners and the triangles meet along a diagonal.
    bool proper;
};

namespace {

// Renderer textures kept for reuse after their texture died: at most this many,
// and this many bytes.
constexpr std::size_t kMaxPooled = 64;
constexpr std::size_t kMaxPooledBytes = 32u * 1024u * 1024u;
// Textures up to this many pixels get storage of a size class (see sizeClass),
// so that a label whose text changes finds pooled storage that fits.
constexpr long long kClassedPixels = 512LL * 512LL;
constexpr int kClassedSide = 2048;
// Corners closer than this (in output pixels) count as on the same line.
constexpr float kAlign = 1e-3f;
// Texture coordinates closer than this count as equal.
constexpr float kUvEqual = 1e-5f;
// SDL's software triangle filler multiplies twice the triangle's area (pixels)
// by the texel coordinates in 32-bit integers; above about 2^29 the texture is
// sampled outside its pixels. Textured triangles are cut until they stay well below.
constexpr double kTriangleBudget = 67108864.0;  // 2^26
constexpr int kMaxCuts = 14;
// The indices of drawQuad's two triangles as recorded.
constexpr int kQuadOrder[6] = {0, 1, 2, 2, 1, 3};

SDL_BlendMode toSDL(const BlendFunc& blend)
{
    if (blend.src == GL_ONE && blend.dst == GL_ZERO) return SDL_BLENDMODE_NONE;
    if (blend.dst == GL_ONE && (blend.src == GL_SRC_ALPHA || blend.src == GL_ONE)) return SDL_BLENDMODE_ADD;
    return SDL_BLENDMODE_BLEND;
}

// 8, 12, 16, 24, 32, 48, ...: powers of two and the sizes halfway between.
int sizeClass(int n)
{
    int c = 8;
    while (c < n) c = (c & (c - 1)) == 0 ? c + c / 2 : c / 3 * 4;
    return c;
}

bool sameRect(const SDL_Rect& a, const SDL_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool sameColor(const SDL_Color& a, const SDL_Color& b)
{
    // As one word: the four bytes compared at once.
    uint32_t x, y;
    std::memcpy(&x, &a, sizeof(x));
    std::memcpy(&y, &b, sizeof(y));
    return x == y;
}

bool near(float a, float b, float tolerance)
{
    return std::fabs(a - b) <= tolerance;
}

// Nearest whole number (halves up), kept well inside int; no libm call.
int roundToInt(float v)
{
    const float t = std::clamp(v + 0.5f, -1e9f, 1e9f);
    const int i = static_cast<int>(t);
    return i - (t < static_cast<float>(i) ? 1 : 0);
}

// The whole texels from a to b (texture coordinates) of a side of `size` texels:
// at least one, inside the texture.
void texelSpan(float a, float b, int size, int& from, int& count)
{
    from = std::clamp(roundToInt(a * static_cast<float>(size)), 0, size);
    int to = std::clamp(roundToInt(b * static_cast<float>(size)), 0, size);
    if (to <= from) {
        if (from >= size) from = size - 1;
        to = from + 1;
    }
    count = to - from;
}

// Whether the texture span [u0, u1] x [t0, t1] is the whole of a command's storage
// (of the texture's own size).
template <class Command>
bool wholeStorage(float u0, float u1, float t0, float t1, const Command& c)
{
    return u0 == 0.f && u1 == 1.f && t0 == 0.f && t1 == 1.f && c.textureWidth == c.storageWidth &&
           c.textureHeight == c.storageHeight;
}

// The output pixels whose centres lie inside the box (x0, y0)-(x1, y1).
SDL_Rect uprightTarget(float x0, float y0, float x1, float y1)
{
    const int dx = roundToInt(x0), dy = roundToInt(y0);
    return SDL_Rect{dx, dy, roundToInt(x1) - dx, roundToInt(y1) - dy};
}

SDL_Vertex midpoint(const SDL_Vertex& a, const SDL_Vertex& b)
{
    const auto mid = [](Uint8 x, Uint8 y) { return static_cast<Uint8>((x + y + 1) / 2); };
    SDL_Vertex m;
    m.position = SDL_FPoint{(a.position.x + b.position.x) * 0.5f, (a.position.y + b.position.y) * 0.5f};
    m.color = SDL_Color{mid(a.color.r, b.color.r), mid(a.color.g, b.color.g), mid(a.color.b, b.color.b),
                        mid(a.color.a, b.color.a)};
    m.tex_coord = SDL_FPoint{(a.tex_coord.x + b.tex_coord.x) * 0.5f, (a.tex_coord.y + b.tex_coord.y) * 0.5f};
    return m;
}


// Whether two triangles share two vertices and all four vertices lie on the corners
// of their bounding box: what SDL's software renderer turns into a rectangle copy
// by itself (and gets wrong for mirrored orders).
bool onRectangleCorners(const SDL_Vertex* v, const int* t0, const int* t1, QuadShape& q)
{
    int quad[4];  // the shared two first
    if (t1[0] == t0[2] && t1[1] == t0[1] && t0[0] != t0[1] && t0[0] != t0[2] && t0[1] != t0[2] &&
        t1[2] != t0[0] && t1[2] != t0[1] && t1[2] != t0[2]) {
        // The order every quad is drawn in: (a, b, c), (c, b, d).
        quad[0] = t0[1];
        quad[1] = t0[2];
        quad[2] = t0[0];
        quad[3] = t1[2];
    } else {
        int shared = 0, own0 = -1, own1 = -1;
        for (int i = 0; i < 3; ++i) {
            if (t0[i] == t1[0] || t0[i] == t1[1] || t0[i] == t1[2]) {
                if (shared < 2) quad[shared] = t0[i];
                ++shared;
            } else {
                own0 = t0[i];
            }
        }
        for (int i = 0; i < 3; ++i) {
            if (t1[i] != t0[0] && t1[i] != t0[1] && t1[i] != t0[2]) own1 = t1[i];
        }
        if (shared != 2 || own0 < 0 || own1 < 0 || quad[0] == quad[1] || own0 == own1) return false;
        quad[2] = own0;
        quad[3] = own1;
    }
    const SDL_FPoint* p[4] = {&v[quad[0]].position, &v[quad[1]].position, &v[quad[2]].position,
                              &v[quad[3]].position};
    const float x0 = std::min(std::min(p[0]->x, p[1]->x), std::min(p[2]->x, p[3]->x));
    const float x1 = std::max(std::max(p[0]->x, p[1]->x), std::max(p[2]->x, p[3]->x));
    const float y0 = std::min(std::min(p[0]->y, p[1]->y), std::min(p[2]->y, p[3]->y));
    const float y1 = std::max(std::max(p[0]->y, p[1]->y), std::max(p[2]->y, p[3]->y));
    int seen = 0, cornerOf[4];
    q.proper = true;
    for (int i = 0; i < 4; ++i) {
        const bool right = p[i]->x - x0 > x1 - p[i]->x;
        const bool bottom = p[i]->y - y0 > y1 - p[i]->y;
        if (!near(p[i]->x, right ? x1 : x0, kAlign) || !near(p[i]->y, bottom ? y1 : y0, kAlign)) return false;
        const int c = (bottom ? 2 : 0) + (right ? 1 : 0);
        if (seen & (1 << c)) q.proper = false;
        seen |= 1 << c;
        q.corner[c] = quad[i];
        cornerOf[i] = c;
    }
    // The shared pair on opposite corners: top-left with bottom-right, or top-right with bottom-left.
    if (cornerOf[0] + cornerOf[1] != 3) q.proper = false;
    q.box[0] = x0;
    q.box[1] = y0;
    q.box[2] = x1;
    q.box[3] = y1;
    return true;
}

} // namespace

// ---- creation -------------------------------------------------------------------

SDLRenderer* SDLRenderer::createForWindow(SDL_Window* window)
{
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!r) r = SDL_CreateRenderer(window, -1, 0);
    if (!r) {
        log("renderer: cannot create a renderer for the window: %s", SDL_GetError());
        return nullptr;
    }
    auto* out = new SDLRenderer();
    out->_present = true;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    out->_frameSize = Size(static_cast<float>(w), static_cast<float>(h));
    out->_viewport = Rect(0.f, 0.f, static_cast<float>(w), static_cast<float>(h));
    out->init(r);
    return out;
}

SDLRenderer* SDLRenderer::createSoftware(int width, int height)
{
    if (width <= 0 || height <= 0) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (!r) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    auto* out = new SDLRenderer();
    out->_surface = surface;
    out->_frameSize = Size(static_cast<float>(width), static_cast<float>(height));
    out->init(r);
    out->setShowAll(out->_frameSize, Size(1280.f, 720.f));
    return out;
}

void SDLRenderer::init(SDL_Renderer* renderer)
{
    _renderer = renderer;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        _software = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || (info.name && std::strcmp(info.name, "software") == 0);
        int side = 16384;
        if (info.max_texture_width > 0) side = std::min(side, info.max_texture_width);
        if (info.max_texture_height > 0) side = std::min(side, info.max_texture_height);
        _maxTextureSide = side;
    }
    applyClip();
}

SDLRenderer::~SDLRenderer()
{
    releaseTextures(_frame, true);
    releaseTextures(_shown, true);
    releaseTextures(_immediate, true);
    // Textures that still carry a copy of ours give it back first.
    std::vector<Texture2D*> users(_users.begin(), _users.end());
    for (Texture2D* t : users) t->detachBacking(this);
    for (auto& entry : _pool) _retired.push_back(entry.second);
    _pool.clear();
    _pooledBytes = 0;
    destroyRetired();
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
}

void SDLRenderer::setFrame(const Size& frameSize, const Rect& viewport, float scale)
{
    _frameSize = frameSize;
    _viewport = viewport;
    _scale = scale > 0.f ? scale : 1.f;
    applyClip();
}

void SDLRenderer::setShowAll(const Size& frameSize, const Size& designSize)
{
    const float s = std::min(frameSize.width / designSize.width, frameSize.height / designSize.height);
    const float w = designSize.width * s, h = designSize.height * s;
    setFrame(frameSize, Rect((frameSize.width - w) / 2.f, (frameSize.height - h) / 2.f, w, h), s);
}

Vec2 SDLRenderer::toPixels(const Vec2& world) const
{
    return Vec2(_viewport.origin.x + world.x * _scale, _frameSize.height - (_viewport.origin.y + world.y * _scale));
}

void SDLRenderer::applyClip()
{
    // Nothing is ever drawn outside the design area.
    Rect world(0.f, 0.f, _viewport.size.width / _scale, _viewport.size.height / _scale);
    Rect clip;
    if (currentClip(clip)) {
        const float x0 = std::max(world.getMinX(), clip.getMinX());
        const float y0 = std::max(world.getMinY(), clip.getMinY());
        const float x1 = std::min(world.getMaxX(), clip.getMaxX());
        const float y1 = std::min(world.getMaxY(), clip.getMaxY());
        world = Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
    }
    const Vec2 topLeft = toPixels(Vec2(world.getMinX(), world.getMaxY()));
    const Vec2 bottomRight = toPixels(Vec2(world.getMaxX(), world.getMinY()));
    SDL_Rect& r = _clipRect;
    r.x = static_cast<int>(std::lround(topLeft.x));
    r.y = static_cast<int>(std::lround(topLeft.y));
    r.w = std::max(0, static_cast<int>(std::lround(bottomRight.x)) - r.x);
    r.h = std::max(0, static_cast<int>(std::lround(bottomRight.y)) - r.y);
}

// ---- frames ---------------------------------------------------------------------

void SDLRenderer::releaseTextures(Frame& frame, bool clear)
{
    // Releasing may free a texture, whose storage then comes back to the pool.
    std::vector<Texture2D*> retained;
    retained.swap(frame.retained);
    for (Texture2D* t : retained) t->release();
    retained.clear();
    if (frame.retained.empty()) retained.swap(frame.retained);  // keep the storage
    if (clear) {
        frame.commands.clear();
        frame.vertices.clear();
        frame.indices.clear();
    }
}

bool SDLRenderer::sameFrame(const Frame& a, const Frame& b)
{
    if (a.width != b.width || a.height != b.height || a.commands.size() != b.commands.size() ||
        a.vertices.size() != b.vertices.size() || a.indices.size() != b.indices.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.commands.size(); ++i) {
        const Command& x = a.commands[i];
        const Command& y = b.commands[i];
        if (x.textureId != y.textureId || x.textureVersion != y.textureVersion || x.blend != y.blend ||
            !sameRect(x.clip, y.clip) || x.firstVertex != y.firstVertex || x.vertexCount != y.vertexCount ||
            x.firstIndex != y.firstIndex || x.indexCount != y.indexCount) {
            return false;
        }
    }
    return (a.vertices.empty() ||
            std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(SDL_Vertex)) == 0) &&
           (a.indices.empty() || std::memcmp(a.indices.data(), b.indices.data(), a.indices.size() * sizeof(int)) == 0);
}

void SDLRenderer::beginFrame()
{
    destroyRetired();
    releaseTextures(_frame, true);
    _recording = true;
    _clips.clear();
    _frame.width = _frameSize.width;
    _frame.height = _frameSize.height;
    applyClip();
}

void SDLRenderer::endFrame()
{
    if (!_recording) return;
    _recording = false;
    _clips.clear();
    applyClip();
    const bool draw = _redrawRequested || _capture || !sameFrame(_frame, _shown);
    _redrawRequested = false;
    if (draw) {
        play(_frame, true);
        if (_capture) {
            auto done = std::move(_capture);
            _capture = nullptr;
            std::vector<uint8_t> rgba;
            int w = 0, h = 0;
            if (readPixels(rgba, w, h)) done(rgba, w, h);
        }
        if (_present) SDL_RenderPresent(_renderer);
        ++_drawnFrames;
        std::swap(_frame, _shown);
    } else {
        ++_skippedFrames;
    }
    releaseTextures(_frame, false);
    releaseTextures(_shown, false);
}

void SDLRenderer::capturePicture(std::function<void(std::vector<uint8_t>&, int, int)> done)
{
    _capture = std::move(done);
}

void SDLRenderer::drawTriangles(Texture2D* texture, const V3F_C4B_T2F* vertices, int vertexCount,
                                const unsigned short* indices, int indexCount, const Mat4& transform,
                                const BlendFunc& blend)
{
    if (_recording) {
        record(_frame, texture, vertices, vertexCount, indices, indexCount, transform, blend);
        return;
    }
    releaseTextures(_immediate, true);
    _immediate.width = _frameSize.width;
    _immediate.height = _frameSize.height;
    record(_immediate, texture, vertices, vertexCount, indices, indexCount, transform, blend);
    play(_immediate, false);
    releaseTextures(_immediate, true);
}

void SDLRenderer::drawQuad(Texture2D* texture, const V3F_C4B_T2F* vertices, const Mat4& transform,
                           const BlendFunc& blend)
{
    if (_recording && vertices) {
        recordQuad(_frame, texture, vertices, transform, blend);
    } else {
        Renderer::drawQuad(texture, vertices, transform, blend);
    }
}

void SDLRenderer::toVertices(const V3F_C4B_T2F* in, SDL_Vertex* out, std::size_t n, const Mat4& transform) const
{
    // toPixels(transform.transformPoint(p)) term by term, with the factors held
    // in locals: the stores into the recording could alias them otherwise.
    const float m0 = transform.m[0], m1 = transform.m[1], m4 = transform.m[4], m5 = transform.m[5];
    const float m12 = transform.m[12], m13 = transform.m[13];
    const float ox = _viewport.origin.x, oy = _viewport.origin.y, scale = _scale, height = _frameSize.height;
    for (std::size_t i = 0; i < n; ++i) {
        const V3F_C4B_T2F& v = in[i];
        const float x = v.vertices.x, y = v.vertices.y;
        const float wx = m0 * x + m4 * y + m12;
        const float wy = m1 * x + m5 * y + m13;
        SDL_Vertex& o = out[i];
        o.position.x = ox + wx * scale;
        o.position.y = height - (oy + wy * scale);
        static_assert(sizeof(SDL_Color) == 4 && sizeof(Color4B) == 4, "colours are copied as they are");
        std::memcpy(&o.color, &v.colors, 4);
        o.tex_coord.x = v.texCoords.u;
        o.tex_coord.y = v.texCoords.v;
    }
}

bool SDLRenderer::touchesClip(const SDL_Vertex* v, std::size_t n) const
{
    float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
    for (std::size_t i = 1; i < n; ++i) {
        x0 = std::min(x0, v[i].position.x);
        x1 = std::max(x1, v[i].position.x);
        y0 = std::min(y0, v[i].position.y);
        y1 = std::max(y1, v[i].position.y);
    }
    return x1 >= static_cast<float>(_clipRect.x) && x0 <= static_cast<float>(_clipRect.x + _clipRect.w) &&
           y1 >= static_cast<float>(_clipRect.y) && y0 <= static_cast<float>(_clipRect.y + _clipRect.h);
}

void SDLRenderer::record(Frame& frame, Texture2D* texture, const V3F_C4B_T2F* vertices, int vertexCount,
                         const unsigned short* indices, int indexCount, const Mat4& transform,
                         const BlendFunc& blend)
{
    if (!vertices || vertexCount <= 0 || !indices || indexCount <= 0) return;
    // The clip rectangle is empty when the clip stack leaves no area.
    if (_clipRect.w <= 0 || _clipRect.h <= 0) return;
    unsigned short largest = 0;
    for (int i = 0; i < indexCount; ++i) largest = std::max(largest, indices[i]);
    if (largest >= vertexCount) return;
    Texture2D::Backing* backing = nullptr;
    if (texture) {
        // Uploaded now: a frame whose pixels changed differs from the last one anyway.
        backing = backingFor(texture);
        if (!backing) return;
    }
    // Transformed first: a batch that lies wholly outside the clip draws nothing
    // and is left out (this is the renderer's visibility test).
    const std::size_t firstVertex = frame.vertices.size();
    SDL_Vertex* out = frame.vertices.append(static_cast<std::size_t>(vertexCount));
    toVertices(vertices, out, static_cast<std::size_t>(vertexCount), transform);
    if (!touchesClip(out, static_cast<std::size_t>(vertexCount))) {
        frame.vertices.shrink(firstVertex);
        return;
    }
    addCommand(frame, texture, backing, blend, firstVertex, vertexCount, indexCount);
    int* index = frame.indices.append(static_cast<std::size_t>(indexCount));
    for (int i = 0; i < indexCount; ++i) index[i] = indices[i];
}

// The same recording as record() gives the quad's vertices and indices, without
// the checks and loops for any count of them.
void SDLRenderer::recordQuad(Frame& frame, Texture2D* texture, const V3F_C4B_T2F* vertices, const Mat4& transform,
                             const BlendFunc& blend)
{
    if (_clipRect.w <= 0 || _clipRect.h <= 0) return;
    Texture2D::Backing* backing = nullptr;
    if (texture) {
        backing = backingFor(texture);
        if (!backing) return;
    }
    const std::size_t firstVertex = frame.vertices.size();
    SDL_Vertex* out = frame.vertices.append(4);
    toVertices(vertices, out, 4, transform);
    if (!touchesClip(out, 4)) {
        frame.vertices.shrink(firstVertex);
        return;
    }
    Command& c = addCommand(frame, texture, backing, blend, firstVertex, 4, 6);
    if (_software) findPlainCopy(c, out);
    int* index = frame.indices.append(6);
    for (int i = 0; i < 6; ++i) index[i] = kQuadIndices[i];
}

SDLRenderer::Command& SDLRenderer::addCommand(Frame& frame, Texture2D* texture, const Texture2D::Backing* backing,
                                              const BlendFunc& blend, std::size_t firstVertex, int vertexCount,
                                              int indexCount)
{
    // Kept alive until the frame is over; one reference for a run of commands of
    // the same texture.
    if (texture && (frame.commands.empty() || frame.commands.back().textureId != texture->getId())) {
        texture->retain();
        frame.retained.push_back(texture);
    }
    Command& c = *frame.commands.append(1);
    if (texture) {
        c.textureId = texture->getId();
        c.textureVersion = texture->getVersion();
        c.textureWidth = texture->getPixelsWide();
        c.textureHeight = texture->getPixelsHigh();
        c.storage = static_cast<SDL_Texture*>(backing->handle);
        c.storageWidth = backing->width;
        c.storageHeight = backing->height;
    } else {
        c.textureId = 0;
        c.textureVersion = 0;
        c.textureWidth = c.textureHeight = 0;
        c.storage = nullptr;
        c.storageWidth = c.storageHeight = 0;
    }
    c.blend = toSDL(blend);
    c.clip = _clipRect;
    c.firstVertex = static_cast<uint32_t>(firstVertex);
    c.vertexCount = static_cast<uint32_t>(vertexCount);
    c.firstIndex = static_cast<uint32_t>(frame.indices.size());
    c.indexCount = static_cast<uint32_t>(indexCount);
    c.plainCopy = kNoCopy;
    return c;
}

void SDLRenderer::setTextureState(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Color& color)
{
    if (texture == _stateTexture && blend == _stateBlend && sameColor(color, _stateColor)) return;
    SDL_SetTextureBlendMode(texture, blend);
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    _stateTexture = texture;
    _stateBlend = blend;
    _stateColor = color;
}

void SDLRenderer::play(const Frame& frame, bool wholeFrame)
{
    _stateTexture = nullptr;  // storage may have been destroyed and made again since
    SDL_RenderSetClipRect(_renderer, nullptr);
    const std::size_t n = frame.commands.size();
    // A command that replaces every output pixel (an opaque movie over the whole
    // screen) hides the clear and everything drawn before it: the frame starts there.
    std::size_t start = 0;
    bool covered = false;
    for (std::size_t i = n; wholeFrame && i-- > 0;) {
        if (coversOutput(frame, frame.commands[i])) {
            start = i;
            covered = true;
            break;
        }
    }
    if (wholeFrame && !covered) {
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
        SDL_RenderClear(_renderer);
        ++_clears;
    }
    // No clip at all where it covers the whole output: the same pixels, less work for SDL.
    const int outputW = static_cast<int>(std::ceil(frame.width)), outputH = static_cast<int>(std::ceil(frame.height));
    SDL_Rect clip{0, 0, outputW, outputH};
    for (std::size_t i = start; i < n;) {
        const Command& c = frame.commands[i];
        if (!sameRect(c.clip, clip)) {
            clip = c.clip;
            const bool whole = clip.x <= 0 && clip.y <= 0 && clip.x + clip.w >= outputW && clip.y + clip.h >= outputH;
            SDL_RenderSetClipRect(_renderer, whole ? nullptr : &clip);
        }
        if (_software) {
            if (c.plainCopy != kNoCopy) {
                drawPlainCopy(frame, c);
            } else {
                drawSoftware(frame, c);
            }
            ++i;
            continue;
        }
        // Neighbours with the same texture, blend and clip go to SDL as one batch.
        std::size_t end = i + 1;
        while (end < n && frame.commands[end].storage == c.storage && frame.commands[end].blend == c.blend &&
               sameRect(frame.commands[end].clip, c.clip)) {
            ++end;
        }
        drawBatch(frame, i, end);
        i = end;
    }
    SDL_RenderSetClipRect(_renderer, nullptr);
}

// Whether a command replaces every output pixel: an unblended textured rectangle
// over the whole output, clipped nowhere, its texture upright or mirrored (not
// turned, whose copy may be placed half a pixel off).
bool SDLRenderer::coversOutput(const Frame& frame, const Command& c) const
{
    if (!c.storage || c.blend != SDL_BLENDMODE_NONE || c.vertexCount != 4 || c.indexCount != 6) return false;
    const int w = static_cast<int>(std::ceil(frame.width)), h = static_cast<int>(std::ceil(frame.height));
    if (c.clip.x > 0 || c.clip.y > 0 || c.clip.x + c.clip.w < w || c.clip.y + c.clip.h < h) return false;
    const SDL_Vertex* v = frame.vertices.data() + c.firstVertex;
    const int* idx = frame.indices.data() + c.firstIndex;
    QuadShape q;
    if (!onRectangleCorners(v, idx, idx + 3, q) || !q.proper) return false;
    const SDL_FPoint& tl = v[q.corner[0]].tex_coord;
    const SDL_FPoint& tr = v[q.corner[1]].tex_coord;
    const SDL_FPoint& bl = v[q.corner[2]].tex_coord;
    if (!near(tl.y, tr.y, kUvEqual) || !near(tl.x, bl.x, kUvEqual)) return false;
    return q.box[0] <= 0.f && q.box[1] <= 0.f && q.box[2] >= static_cast<float>(w) && q.box[3] >= static_cast<float>(h);
}

void SDLRenderer::drawBatch(const Frame& frame, std::size_t first, std::size_t last)
{
    const Command& c = frame.commands[first];
    const bool remap = c.storage && (c.storageWidth != c.textureWidth || c.storageHeight != c.textureHeight);
    if (c.storage) {
        setTextureState(c.storage, c.blend, SDL_Color{255, 255, 255, 255});
    } else {
        SDL_SetRenderDrawBlendMode(_renderer, c.blend);
    }
    if (last - first == 1 && !remap) {
        SDL_RenderGeometry(_renderer, c.storage, frame.vertices.data() + c.firstVertex, static_cast<int>(c.vertexCount),
                           frame.indices.data() + c.firstIndex, static_cast<int>(c.indexCount));
        return;
    }
    // The texture fills only the top-left part of larger storage.
    const float su = remap ? static_cast<float>(c.textureWidth) / static_cast<float>(c.storageWidth) : 1.f;
    const float sv = remap ? static_cast<float>(c.textureHeight) / static_cast<float>(c.storageHeight) : 1.f;
    _vertexScratch.clear();
    _indexScratch.clear();
    for (std::size_t k = first; k < last; ++k) {
        const Command& x = frame.commands[k];
        const int base = static_cast<int>(_vertexScratch.size());
        const SDL_Vertex* v = frame.vertices.data() + x.firstVertex;
        for (uint32_t i = 0; i < x.vertexCount; ++i) {
            SDL_Vertex out = v[i];
            out.tex_coord.x *= su;
            out.tex_coord.y *= sv;
            _vertexScratch.push_back(out);
        }
        const int* idx = frame.indices.data() + x.firstIndex;
        for (uint32_t i = 0; i < x.indexCount; ++i) _indexScratch.push_back(base + idx[i]);
    }
    SDL_RenderGeometry(_renderer, c.storage, _vertexScratch.data(), static_cast<int>(_vertexScratch.size()),
                       _indexScratch.data(), static_cast<int>(_indexScratch.size()));
}

// ---- the software renderer --------------------------------------------------------

void SDLRenderer::drawSoftware(const Frame& frame, const Command& c)
{
    const SDL_Vertex* v = frame.vertices.data() + c.firstVertex;
    const int* idx = frame.indices.data() + c.firstIndex;
    const int triangles = static_cast<int>(c.indexCount) / 3;
    QuadShape q;
    if (triangles == 2) {
        // A single quad, what nearly every command is; most often an upright one
        // in the order of drawQuad (bottom-left, bottom-right, top-left, top-right).
        const SDL_FPoint& bl = v[0].position;
        const SDL_FPoint& br = v[1].position;
        const SDL_FPoint& tl = v[2].position;
        const SDL_FPoint& tr = v[3].position;
        if (c.vertexCount == 4 && std::memcmp(idx, kQuadOrder, sizeof(kQuadOrder)) == 0 && bl.x == tl.x &&
            br.x == tr.x && bl.y == br.y && tl.y == tr.y && tl.x < tr.x && tl.y < bl.y) {
            // The texture upright too and one colour: a plain copy.
            const SDL_FPoint& ubl = v[0].tex_coord;
            const SDL_FPoint& ubr = v[1].tex_coord;
            const SDL_FPoint& utl = v[2].tex_coord;
            const SDL_FPoint& utr = v[3].tex_coord;
            if (c.storage && ubl.x == utl.x && ubr.x == utr.x && ubl.y == ubr.y && utl.y == utr.y && utl.x < utr.x &&
                utl.y < ubl.y && sameColor(v[0].color, v[1].color) && sameColor(v[0].color, v[2].color) &&
                sameColor(v[0].color, v[3].color)) {
                copyUpright(c, v[0].color, tl.x, tl.y, br.x, br.y, utl.x, utr.x, utl.y, ubl.y);
                return;
            }
            q = QuadShape{{2, 3, 0, 1}, {tl.x, tl.y, br.x, br.y}, true};
            if (!drawRectangle(c, v, q)) {
                drawSoftwareTriangles(c, v, idx, 1);
                drawSoftwareTriangles(c, v, idx + 3, 1);
            }
            return;
        }
        if (!onRectangleCorners(v, idx, idx + 3, q)) {
            drawSoftwareTriangles(c, v, idx, 2);
        } else if (!q.proper || !drawRectangle(c, v, q)) {
            drawSoftwareTriangles(c, v, idx, 1);
            drawSoftwareTriangles(c, v, idx + 3, 1);
        }
        return;
    }
    // Triangles waiting to be drawn as triangles: no two neighbours among them lie
    // on rectangle corners, so SDL never makes a rectangle of them.
    std::vector<int>& waiting = _indexScratch;
    waiting.clear();
    const auto flush = [&] {
        if (!waiting.empty()) drawSoftwareTriangles(c, v, waiting.data(), static_cast<int>(waiting.size()) / 3);
        waiting.clear();
    };
    const int* previous = nullptr;
    for (int t = 0; t < triangles; ++t) {
        const int* current = idx + t * 3;
        if (previous && onRectangleCorners(v, previous, current, q)) {
            flush();
            if (!q.proper || !drawRectangle(c, v, q)) {
                drawSoftwareTriangles(c, v, previous, 1);
                drawSoftwareTriangles(c, v, current, 1);
            }
            previous = nullptr;
            continue;
        }
        if (previous) waiting.insert(waiting.end(), previous, previous + 3);
        previous = current;
    }
    if (previous) waiting.insert(waiting.end(), previous, previous + 3);
    flush();
}

void SDLRenderer::drawSoftwareTriangles(const Command& c, const SDL_Vertex* v, const int* tri, int count)
{
    if (!c.storage) {
        SDL_SetRenderDrawBlendMode(_renderer, c.blend);
        SDL_RenderGeometry(_renderer, nullptr, v, static_cast<int>(c.vertexCount), tri, count * 3);
        return;
    }
    setTextureState(c.storage, c.blend, SDL_Color{255, 255, 255, 255});
    const float su = static_cast<float>(c.textureWidth) / static_cast<float>(c.storageWidth);
    const float sv = static_cast<float>(c.textureHeight) / static_cast<float>(c.storageHeight);
    for (int i = 0; i < count; ++i) {
        SDL_Vertex corners[3] = {v[tri[i * 3]], v[tri[i * 3 + 1]], v[tri[i * 3 + 2]]};
        for (SDL_Vertex& x : corners) {
            x.tex_coord.x *= su;
            x.tex_coord.y *= sv;
        }
        drawTextureTriangle(c, corners[0], corners[1], corners[2], 0);
    }
}

void SDLRenderer::drawTextureTriangle(const Command& c, const SDL_Vertex& a, const SDL_Vertex& b,
                                      const SDL_Vertex& d, int depth)
{
    const float x0 = std::min({a.position.x, b.position.x, d.position.x});
    const float x1 = std::max({a.position.x, b.position.x, d.position.x});
    const float y0 = std::min({a.position.y, b.position.y, d.position.y});
    const float y1 = std::max({a.position.y, b.position.y, d.position.y});
    if (!(x1 >= static_cast<float>(c.clip.x) && x0 <= static_cast<float>(c.clip.x + c.clip.w) &&
          y1 >= static_cast<float>(c.clip.y) && y0 <= static_cast<float>(c.clip.y + c.clip.h))) {
        return;  // off the clip (or not a number)
    }
    const double area2 = std::fabs(static_cast<double>(b.position.x - a.position.x) * (d.position.y - a.position.y) -
                                   static_cast<double>(b.position.y - a.position.y) * (d.position.x - a.position.x));
    double texel = 1.0;
    for (const SDL_Vertex* p : {&a, &b, &d}) {
        texel = std::max({texel, std::fabs(static_cast<double>(p->tex_coord.x) * c.storageWidth),
                          std::fabs(static_cast<double>(p->tex_coord.y) * c.storageHeight)});
    }
    if (area2 * texel > kTriangleBudget) {
        if (depth >= kMaxCuts) return;  // absurdly large: left out rather than drawn wrong
        // Cut the longest edge in half.
        const auto len = [](const SDL_Vertex& p, const SDL_Vertex& q) {
            const float dx = p.position.x - q.position.x, dy = p.position.y - q.position.y;
            return dx * dx + dy * dy;
        };
        const float ab = len(a, b), bd = len(b, d), da = len(d, a);
        if (ab >= bd && ab >= da) {
            const SDL_Vertex m = midpoint(a, b);
            drawTextureTriangle(c, a, m, d, depth + 1);
            drawTextureTriangle(c, m, b, d, depth + 1);
        } else if (bd >= da) {
            const SDL_Vertex m = midpoint(b, d);
            drawTextureTriangle(c, a, b, m, depth + 1);
            drawTextureTriangle(c, a, m, d, depth + 1);
        } else {
            const SDL_Vertex m = midpoint(d, a);
            drawTextureTriangle(c, a, b, m, depth + 1);
            drawTextureTriangle(c, m, b, d, depth + 1);
        }
        return;
    }
    const SDL_Vertex corners[3] = {a, b, d};
    SDL_RenderGeometry(_renderer, c.storage, corners, 3, nullptr, 0);
}

// A pair of triangles on four rectangle corners, as a rectangle fill or copy. False when
// it is not one (mixed colours, a texture mapped other than mirrored or turned by
// quarter turns, triangles that do not meet along a diagonal).
bool SDLRenderer::drawRectangle(const Command& c, const SDL_Vertex* v, const QuadShape& q)
{
    const int* corner = q.corner;
    const float* box = q.box;
    const SDL_Color& color = v[corner[0]].color;
    for (int i = 1; i < 4; ++i) {
        if (!sameColor(v[corner[i]].color, color)) return false;
    }
    // Pixels whose centres lie inside.
    const SDL_Rect dst{roundToInt(box[0]), roundToInt(box[1]), roundToInt(box[2]) - roundToInt(box[0]),
                       roundToInt(box[3]) - roundToInt(box[1])};
    if (!c.storage) {
        if (dst.w > 0 && dst.h > 0) {
            SDL_SetRenderDrawBlendMode(_renderer, c.blend);
            SDL_SetRenderDrawColor(_renderer, color.r, color.g, color.b, color.a);
            SDL_RenderFillRect(_renderer, &dst);
        }
        return true;
    }
    const SDL_FPoint& tl = v[corner[0]].tex_coord;
    const SDL_FPoint& tr = v[corner[1]].tex_coord;
    const SDL_FPoint& bl = v[corner[2]].tex_coord;
    const SDL_FPoint& br = v[corner[3]].tex_coord;
    if (!near(tl.x + br.x, tr.x + bl.x, kUvEqual) || !near(tl.y + br.y, tr.y + bl.y, kUvEqual)) return false;
    // Along the output's rows the texture runs along its own rows (no turn) or
    // along its columns (a quarter turn).
    const bool straight = near(tl.y, tr.y, kUvEqual) && near(tl.x, bl.x, kUvEqual);
    const bool turned = near(tl.x, tr.x, kUvEqual) && near(tl.y, bl.y, kUvEqual);
    if (!straight && !turned) return false;
    if (dst.w <= 0 || dst.h <= 0) return true;

    const float u0 = std::min({tl.x, tr.x, bl.x}), u1 = std::max({tl.x, tr.x, bl.x});
    const float t0 = std::min({tl.y, tr.y, bl.y}), t1 = std::max({tl.y, tr.y, bl.y});
    const bool plain = straight && !turned && tl.x <= tr.x && tl.y <= bl.y;
    if (plain) {
        copyUpright(c, color, box[0], box[1], box[2], box[3], u0, u1, t0, t1);
        return true;
    }
    SDL_Rect src;
    texelSpan(u0, u1, c.textureWidth, src.x, src.w);
    texelSpan(t0, t1, c.textureHeight, src.y, src.h);

    double angle = 0.0;
    int flip = SDL_FLIP_NONE;
    SDL_FRect to{static_cast<float>(dst.x), static_cast<float>(dst.y), static_cast<float>(dst.w),
                 static_cast<float>(dst.h)};
    if (straight && !turned) {
        if (tl.x > tr.x) flip |= SDL_FLIP_HORIZONTAL;
        if (tl.y > bl.y) flip |= SDL_FLIP_VERTICAL;
    } else if (!straight) {
        // A quarter turn clockwise shows the texture's left column along the top
        // row (its bottom-left texel at the top-left corner); flips come first.
        const bool flipH = tl.x > 0.5f * (u0 + u1);
        const bool flipV = tr.y > tl.y;
        if (flipH && flipV) {
            angle = 270.0;
        } else {
            angle = 90.0;
            if (flipH) flip |= SDL_FLIP_HORIZONTAL;
            if (flipV) flip |= SDL_FLIP_VERTICAL;
        }
        // The copy is turned about its centre: before the turn it is the output
        // rectangle with its sides exchanged.
        to = SDL_FRect{static_cast<float>(dst.x) + 0.5f * static_cast<float>(dst.w - dst.h),
                       static_cast<float>(dst.y) + 0.5f * static_cast<float>(dst.h - dst.w), static_cast<float>(dst.h),
                       static_cast<float>(dst.w)};
    }
    setTextureState(c.storage, c.blend, color);
    if (angle == 0.0 && flip == SDL_FLIP_NONE) {
        SDL_RenderCopyF(_renderer, c.storage, &src, &to);
    } else {
        SDL_RenderCopyExF(_renderer, c.storage, &src, &to, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
    }
    return true;
}

// An upright texture span [u0, u1] x [t0, t1] over the output box (x0, y0)-(x1, y1),
// unturned and unmirrored: one plain copy of the pixels whose centres lie inside.
void SDLRenderer::copyUpright(const Command& c, const SDL_Color& color, float x0, float y0, float x1, float y1,
                              float u0, float u1, float t0, float t1)
{
    const SDL_Rect to = uprightTarget(x0, y0, x1, y1);
    copyTexels(c, color, to, wholeStorage(u0, u1, t0, t1, c), u0, u1, t0, t1);
}

void SDLRenderer::copyTexels(const Command& c, const SDL_Color& color, const SDL_Rect& to, bool whole, float u0,
                             float u1, float t0, float t1)
{
    if (to.w <= 0 || to.h <= 0) return;
    setTextureState(c.storage, c.blend, color);
    const SDL_FRect target{static_cast<float>(to.x), static_cast<float>(to.y), static_cast<float>(to.w),
                           static_cast<float>(to.h)};
    if (whole) {
        // No source rectangle: the same copy, without SDL's intersection of the two.
        SDL_RenderCopyF(_renderer, c.storage, nullptr, &target);
        return;
    }
    SDL_Rect src;
    texelSpan(u0, u1, c.textureWidth, src.x, src.w);
    texelSpan(t0, t1, c.textureHeight, src.y, src.h);
    SDL_RenderCopyF(_renderer, c.storage, &src, &target);
}

void SDLRenderer::findPlainCopy(Command& c, const SDL_Vertex* v) const
{
    // The conditions under which drawSoftware makes a copyUpright of the quad.
    c.plainCopy = kNoCopy;
    const SDL_FPoint& bl = v[0].position;
    const SDL_FPoint& br = v[1].position;
    const SDL_FPoint& tl = v[2].position;
    const SDL_FPoint& tr = v[3].position;
    const SDL_FPoint& ubl = v[0].tex_coord;
    const SDL_FPoint& ubr = v[1].tex_coord;
    const SDL_FPoint& utl = v[2].tex_coord;
    const SDL_FPoint& utr = v[3].tex_coord;
    if (!c.storage || !(bl.x == tl.x && br.x == tr.x && bl.y == br.y && tl.y == tr.y && tl.x < tr.x && tl.y < bl.y) ||
        !(ubl.x == utl.x && ubr.x == utr.x && ubl.y == ubr.y && utl.y == utr.y && utl.x < utr.x && utl.y < ubl.y) ||
        !sameColor(v[0].color, v[1].color) || !sameColor(v[0].color, v[2].color) ||
        !sameColor(v[0].color, v[3].color)) {
        return;
    }
    c.copyTo = uprightTarget(tl.x, tl.y, br.x, br.y);
    c.copyColor = v[0].color;
    c.plainCopy = wholeStorage(utl.x, utr.x, utl.y, ubl.y, c) ? kCopyWhole : kCopyTexels;
}

void SDLRenderer::drawPlainCopy(const Frame& frame, const Command& c)
{
    // A whole-texture copy needs nothing from the vertices.
    if (c.plainCopy == kCopyWhole) {
        copyTexels(c, c.copyColor, c.copyTo, true, 0.f, 1.f, 0.f, 1.f);
        return;
    }
    const SDL_Vertex* v = frame.vertices.data() + c.firstVertex;
    copyTexels(c, c.copyColor, c.copyTo, false, v[2].tex_coord.x, v[3].tex_coord.x, v[2].tex_coord.y,
               v[0].tex_coord.y);
}

// ---- renderer textures ----------------------------------------------------------

Texture2D::Backing* SDLRenderer::backingFor(Texture2D* texture)
{
    Texture2D::Backing* backing = texture->findBacking(this);
    if (!backing) {
        const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
        if (w <= 0 || h <= 0) return nullptr;
        // Refused once for these pixels: not again (and not logged again) until they change.
        auto refused = _refused.find(texture->getId());
        if (refused != _refused.end()) {
            if (refused->second == texture->getVersion()) return nullptr;
            _refused.erase(refused);
        }
        if (w > _maxTextureSide || h > _maxTextureSide || static_cast<long long>(w) * h > kMaxTexturePixels) {
            _refused[texture->getId()] = texture->getVersion();
            log("renderer: a %d x %d texture is beyond this renderer's limit (%d per side, %lld pixels); it is not drawn",
                w, h, _maxTextureSide, kMaxTexturePixels);
            return nullptr;
        }
        int sw = w, sh = h;
        if (static_cast<long long>(w) * h <= kClassedPixels && w <= kClassedSide && h <= kClassedSide) {
            sw = std::max(w, std::min(sizeClass(w), _maxTextureSide));
            sh = std::max(h, std::min(sizeClass(h), _maxTextureSide));
        }
        SDL_Texture* handle = nullptr;
        uint64_t serial = 0;
        auto it = _pool.find(std::make_pair(sw, sh));
        if (it != _pool.end()) {
            handle = it->second.handle;
            serial = it->second.serial;
            _pooledBytes -= static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh) * 4u;
            _pool.erase(it);
        } else {
            handle = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, sw, sh);
            if (!handle) {
                _refused[texture->getId()] = texture->getVersion();
                log("renderer: cannot create a %d x %d texture: %s; it is not drawn", sw, sh, SDL_GetError());
                return nullptr;
            }
            serial = _nextSerial++;
            ++_createdTextures;
            SDL_SetTextureScaleMode(handle, SDL_ScaleModeLinear);
        }
        // The backing is still attached when its release runs, and holds the size
        // and serial (a small capture keeps the function free of allocations).
        backing = &texture->attachBacking(this, handle, [this, texture](void* h) {
            const Texture2D::Backing* b = texture->findBacking(this);
            recycle(texture, static_cast<SDL_Texture*>(h), b ? b->width : 0, b ? b->height : 0, b ? b->serial : 0);
        });
        backing->width = sw;
        backing->height = sh;
        backing->serial = serial;
        _users.insert(texture);
    }
    if (backing->version != texture->getVersion()) upload(texture, *backing);
    return backing;
}

void SDLRenderer::upload(Texture2D* texture, Texture2D::Backing& backing)
{
    // Only when the pixels changed since the last upload.
    auto* handle = static_cast<SDL_Texture*>(backing.handle);
    const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    const std::vector<uint8_t>& px = texture->getPixels();
    if (px.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u) return;
    const SDL_Rect all{0, 0, w, h};
    SDL_UpdateTexture(handle, &all, px.data(), w * 4);
    // Larger storage gets the texture's last column and row once more beside it,
    // so that filtering at the texture's edge sees what it would see at the edge
    // of storage of the exact size.
    if (backing.width > w) {
        _edgeScratch.resize(static_cast<std::size_t>(h) * 4u);
        for (int y = 0; y < h; ++y) {
            std::memcpy(_edgeScratch.data() + static_cast<std::size_t>(y) * 4u,
                        px.data() + (static_cast<std::size_t>(y) * w + (w - 1)) * 4u, 4u);
        }
        const SDL_Rect column{w, 0, 1, h};
        SDL_UpdateTexture(handle, &column, _edgeScratch.data(), 4);
    }
    if (backing.height > h) {
        const int n = std::min(backing.width, w + 1);
        _edgeScratch.resize(static_cast<std::size_t>(n) * 4u);
        std::memcpy(_edgeScratch.data(), px.data() + static_cast<std::size_t>(h - 1) * w * 4u,
                    static_cast<std::size_t>(w) * 4u);
        if (n > w) std::memcpy(_edgeScratch.data() + static_cast<std::size_t>(w) * 4u, _edgeScratch.data() + (w - 1) * 4u, 4u);
        const SDL_Rect row{0, h, n, 1};
        SDL_UpdateTexture(handle, &row, _edgeScratch.data(), n * 4);
    }
    backing.version = texture->getVersion();
    ++_uploads;
    if (_releasesPixels) texture->releasePixelsIfReloadable();
}

void SDLRenderer::recycle(Texture2D* texture, SDL_Texture* handle, int width, int height, uint64_t serial)
{
    _users.erase(texture);
    if (!handle) return;
    const std::size_t bytes = static_cast<std::size_t>(std::max(0, width)) * static_cast<std::size_t>(std::max(0, height)) * 4u;
    if (bytes == 0 || bytes > kMaxPooledBytes) {
        _retired.push_back(Pooled{handle, serial});
    } else {
        _pool.emplace(std::make_pair(width, height), Pooled{handle, serial});
        _pooledBytes += bytes;
    }
    // Over the budget, the storage kept longest goes first.
    while (_pool.size() > kMaxPooled || _pooledBytes > kMaxPooledBytes) {
        auto oldest = _pool.begin();
        for (auto it = _pool.begin(); it != _pool.end(); ++it) {
            if (it->second.serial < oldest->second.serial) oldest = it;
        }
        _pooledBytes -= static_cast<std::size_t>(oldest->first.first) * static_cast<std::size_t>(oldest->first.second) * 4u;
        _retired.push_back(oldest->second);
        _pool.erase(oldest);
    }
    // Destroyed at the next frame, together with whatever else is given back
    // until then (all the textures of a screen that was left), newest first.
}

void SDLRenderer::destroyRetired()
{
    if (_retired.empty()) return;
    // SDL's software renderer keeps the textures drawn onto its target in a list,
    // newest first, and walks it to take each destroyed one out: newest first is
    // the short walk.
    std::sort(_retired.begin(), _retired.end(), [](const Pooled& a, const Pooled& b) { return a.serial > b.serial; });
    for (const Pooled& p : _retired) SDL_DestroyTexture(p.handle);
    _retired.clear();
}

bool SDLRenderer::checkVisibility(const Mat4&, const Size&) const
{
    // Batches are tested against the clip in output pixels as they are recorded.
    return true;
}

bool SDLRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height)
{
    int w = 0, h = 0;
    if (_surface) {
        w = _surface->w;
        h = _surface->h;
    } else if (SDL_GetRendererOutputSize(_renderer, &w, &h) != 0) {
        return false;
    }
    if (w <= 0 || h <= 0) return false;
    rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
    if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) != 0) return false;
    width = w;
    height = h;
    return true;
}

} // namespace cocos2d
