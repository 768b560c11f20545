#include "render/SDLRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL.h>

#include "base/Log.h"
#include "render/Texture2D.h"

namespace cocos2d {

namespace {
constexpr std::size_t kMaxPooled = 8;

SDL_BlendMode toSDL(const BlendFunc& blend)
{
    if (blend.src == GL_ONE && blend.dst == GL_ZERO) return SDL_BLENDMODE_NONE;
    if (blend.dst == GL_ONE && (blend.src == GL_SRC_ALPHA || blend.src == GL_ONE)) return SDL_BLENDMODE_ADD;
    return SDL_BLENDMODE_BLEND;
}
} // namespace

SDLRenderer* SDLRenderer::createForWindow(SDL_Window* window)
{
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!r) r = SDL_CreateRenderer(window, -1, 0);
    if (!r) {
        log("renderer: cannot create a renderer for the window: %s", SDL_GetError());
        return nullptr;
    }
    auto* out = new SDLRenderer();
    out->_renderer = r;
    out->_present = true;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    out->_frameSize = Size(static_cast<float>(w), static_cast<float>(h));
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
    out->_renderer = r;
    out->_surface = surface;
    out->_frameSize = Size(static_cast<float>(width), static_cast<float>(height));
    out->setShowAll(out->_frameSize, Size(1280.f, 720.f));
    return out;
}

SDLRenderer::~SDLRenderer()
{
    // Textures that still carry a copy of ours give it back first.
    std::vector<Texture2D*> users(_users.begin(), _users.end());
    for (Texture2D* t : users) t->detachBacking(this);
    for (auto& entry : _pool) SDL_DestroyTexture(entry.second);
    _pool.clear();
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
}

void SDLRenderer::setFrame(const Size& frameSize, const Rect& viewport, float scale)
{
    _frameSize = frameSize;
    _viewport = viewport;
    _scale = scale > 0.f ? scale : 1.f;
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

void SDLRenderer::beginFrame()
{
    _clips.clear();
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderClear(_renderer);
    applyClip();
}

void SDLRenderer::endFrame()
{
    _clips.clear();
    SDL_RenderSetClipRect(_renderer, nullptr);
    if (_present) SDL_RenderPresent(_renderer);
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
    SDL_Rect r;
    r.x = static_cast<int>(std::lround(topLeft.x));
    r.y = static_cast<int>(std::lround(topLeft.y));
    r.w = std::max(0, static_cast<int>(std::lround(bottomRight.x)) - r.x);
    r.h = std::max(0, static_cast<int>(std::lround(bottomRight.y)) - r.y);
    SDL_RenderSetClipRect(_renderer, &r);
}

void SDLRenderer::recycle(Texture2D* texture, SDL_Texture* handle)
{
    _users.erase(texture);
    if (!handle) return;
    int w = 0, h = 0;
    SDL_QueryTexture(handle, nullptr, nullptr, &w, &h);
    if (_pool.size() < kMaxPooled) {
        _pool.emplace(std::make_pair(w, h), handle);
    } else {
        SDL_DestroyTexture(handle);
    }
}

SDL_Texture* SDLRenderer::textureFor(Texture2D* texture)
{
    Texture2D::Backing* backing = texture->findBacking(this);
    if (!backing) {
        const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
        if (w <= 0 || h <= 0) return nullptr;
        SDL_Texture* handle = nullptr;
        auto it = _pool.find(std::make_pair(w, h));
        if (it != _pool.end()) {
            handle = it->second;
            _pool.erase(it);
        } else {
            handle = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
            if (!handle) {
                log("renderer: cannot create a %d x %d texture: %s", w, h, SDL_GetError());
                return nullptr;
            }
            ++_createdTextures;
            SDL_SetTextureScaleMode(handle, SDL_ScaleModeLinear);
        }
        backing = &texture->attachBacking(this, handle, [this, texture](void* h) {
            recycle(texture, static_cast<SDL_Texture*>(h));
        });
        _users.insert(texture);
    }
    auto* handle = static_cast<SDL_Texture*>(backing->handle);
    if (backing->version != texture->getVersion()) {
        // Upload only when the pixels changed since the last upload.
        SDL_UpdateTexture(handle, nullptr, texture->getPixels().data(), texture->getPixelsWide() * 4);
        backing->version = texture->getVersion();
        ++_uploads;
    }
    return handle;
}

void SDLRenderer::drawTriangles(Texture2D* texture, const V3F_C4B_T2F* vertices, int vertexCount,
                                const unsigned short* indices, int indexCount, const Mat4& transform,
                                const BlendFunc& blend)
{
    if (!vertices || vertexCount <= 0 || !indices || indexCount <= 0) return;
    if (isClipEmpty()) return;
    SDL_Texture* handle = nullptr;
    if (texture) {
        handle = textureFor(texture);
        if (!handle) return;
        SDL_SetTextureBlendMode(handle, toSDL(blend));
    } else {
        SDL_SetRenderDrawBlendMode(_renderer, toSDL(blend));
    }

    std::vector<SDL_Vertex>& out = _vertexScratch;
    out.resize(static_cast<std::size_t>(vertexCount));
    for (int i = 0; i < vertexCount; ++i) {
        const V3F_C4B_T2F& v = vertices[i];
        const Vec2 p = toPixels(transform.transformPoint(Vec2(v.vertices.x, v.vertices.y)));
        out[static_cast<std::size_t>(i)].position = SDL_FPoint{p.x, p.y};
        out[static_cast<std::size_t>(i)].color = SDL_Color{v.colors.r, v.colors.g, v.colors.b, v.colors.a};
        out[static_cast<std::size_t>(i)].tex_coord = SDL_FPoint{v.texCoords.u, v.texCoords.v};
    }
    std::vector<int>& idx = _indexScratch;
    idx.resize(static_cast<std::size_t>(indexCount));
    for (int i = 0; i < indexCount; ++i) {
        const int k = indices[i];
        if (k >= vertexCount) return;
        idx[static_cast<std::size_t>(i)] = k;
    }
    SDL_RenderGeometry(_renderer, handle, out.data(), vertexCount, idx.data(), indexCount);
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
