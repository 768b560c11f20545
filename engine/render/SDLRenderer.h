// Draws through SDL's 2D renderer: the window's accelerated renderer, or SDL's
// software renderer on an in-memory surface for headless pictures.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <SDL.h>

#include "scene/Renderer.h"

namespace cocos2d {

class Texture2D;

class SDLRenderer : public Renderer {
public:
    // Draws into a window; the renderer is created and owned here.
    static SDLRenderer* createForWindow(SDL_Window* window);
    // Draws into an RGBA surface of the given pixel size, owned here.
    static SDLRenderer* createSoftware(int width, int height);
    ~SDLRenderer() override;

    // Where design space lands: the frame's pixel size and the design area inside
    // it (bottom-left origin) at `scale` pixels per unit.
    void setFrame(const Size& frameSize, const Rect& viewport, float scale);
    // Convenience: show-all of the design size into the frame.
    void setShowAll(const Size& frameSize, const Size& designSize);

    void beginFrame() override;
    void endFrame() override;
    void drawTriangles(Texture2D* texture, const V3F_C4B_T2F* vertices, int vertexCount,
                       const unsigned short* indices, int indexCount, const Mat4& transform,
                       const BlendFunc& blend) override;

    // Presents at the end of each frame (windows only).
    void setPresentOnEnd(bool present) { _present = present; }
    // The composed picture as RGBA8888, rows top to bottom.
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height);

    SDL_Renderer* getSDLRenderer() const { return _renderer; }
    // Renderer textures created so far (uploads of new sizes), for diagnostics.
    int getCreatedTextureCount() const { return _createdTextures; }
    int getUploadCount() const { return _uploads; }

protected:
    void applyClip() override;

private:
    SDLRenderer() = default;
    SDL_Texture* textureFor(Texture2D* texture);
    void recycle(Texture2D* texture, SDL_Texture* handle);
    Vec2 toPixels(const Vec2& world) const;

    SDL_Renderer* _renderer = nullptr;
    SDL_Surface* _surface = nullptr;
    bool _present = false;
    Size _frameSize{1280.f, 720.f};
    Rect _viewport{0.f, 0.f, 1280.f, 720.f};
    float _scale = 1.f;

    // Free renderer textures by pixel size, reused for new textures of that size.
    std::multimap<std::pair<int, int>, SDL_Texture*> _pool;
    std::unordered_set<Texture2D*> _users;
    std::vector<SDL_Vertex> _vertexScratch;
    std::vector<int> _indexScratch;
    int _createdTextures = 0;
    int _uploads = 0;
};

} // namespace cocos2d
