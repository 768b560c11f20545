// Draws through SDL's 2D renderer: the window's accelerated renderer, or SDL's
// software renderer on an in-memory surface for headless pictures.
//
// A frame is recorded, not drawn, while the scene is visited: for every batch of
// triangles the texture's id and version, the blend mode, the clip rectangle and
// the vertices in output pixels (position, colour, texture coordinate) and indices.
// Textures are uploaded as they are recorded, when their pixels changed. At the end
// of the frame the recording is compared, exactly, with the one of the last frame
// drawn; only when they differ (or a redraw was asked for) is it played to SDL:
// clear, draw, present. A frame equal to the last one would draw the same pixels,
// so the picture on the screen (or in the surface) is already right. A picture
// that replaces every output pixel (an unblended one over the whole output) starts
// the frame: no clear and nothing recorded before it is drawn. Neighbouring batches
// of one texture, blend and clip go to SDL in one call.
//
// SDL's software renderer is given no textured triangles of its own choosing:
// quads whose corners sit on an axis-aligned rectangle are drawn as rectangle
// copies (with flips and quarter turns where the texture is mirrored or turned),
// and other textured triangles are cut into pieces small enough for its triangle
// filler, whose texture arithmetic overflows on large triangles.
//
// Renderer textures outlive their textures in a pool: small textures get storage
// of a size class (see SDLRenderer.cpp) and fill its top-left part, so that a label
// whose text changes finds storage to reuse; storage the pool does not keep is
// destroyed at the next frame, newest first (the order in which SDL's software
// renderer finds it fastest).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <SDL.h>

#include "render/Texture2D.h"
#include "scene/Renderer.h"

namespace cocos2d {

// Two triangles seen as a quad (SDLRenderer.cpp).
struct QuadShape;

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
    // Inside a frame the triangles are recorded; outside one they are drawn at once.
    void drawTriangles(Texture2D* texture, const V3F_C4B_T2F* vertices, int vertexCount,
                       const unsigned short* indices, int indexCount, const Mat4& transform,
                       const BlendFunc& blend) override;
    void drawQuad(Texture2D* texture, const V3F_C4B_T2F* vertices, const Mat4& transform,
                  const BlendFunc& blend) override;
    // Always true: what lies outside the output (or the clip) is left out of the
    // recording instead, tested on the transformed vertices.
    bool checkVisibility(const Mat4& transform, const Size& size) const override;
    // The next frame is drawn (and presented) even if it equals the last one: the
    // window was exposed, resized or restored, or its pixels are wanted.
    void requestRedraw() override { _redrawRequested = true; }

    // Presents at the end of each drawn frame (windows only).
    void setPresentOnEnd(bool present) { _present = present; }
    // Lets go of the CPU copy of textures after uploading them (see Texture2D):
    // what the window's renderer does.
    void setReleasesUploadedPixels(bool release) { _releasesPixels = release; }
    // The composed picture as RGBA8888, rows top to bottom. For a surface this is
    // the last frame drawn; for a window use capturePicture.
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    // Draws the next frame whatever it holds and hands its picture (RGBA8888, rows
    // top to bottom) to the function before it is presented.
    void capturePicture(std::function<void(std::vector<uint8_t>& rgba, int width, int height)> done);

    SDL_Renderer* getSDLRenderer() const { return _renderer; }
    bool isSoftware() const { return _software; }
    // The largest texture side this renderer takes (SDL's limit, or its own for
    // the software renderer); larger textures, or ones above kMaxTexturePixels,
    // are logged once and not drawn.
    int getMaxTextureSide() const { return _maxTextureSide; }
    static constexpr long long kMaxTexturePixels = 4096LL * 4096LL;

    // Diagnostics: renderer textures created so far, uploads, frames drawn (and
    // presented, for windows), frames found equal to the last one and not drawn,
    // and clears of the whole output.
    int getCreatedTextureCount() const { return _createdTextures; }
    int getUploadCount() const { return _uploads; }
    int getDrawnFrameCount() const { return _drawnFrames; }
    int getSkippedFrameCount() const { return _skippedFrames; }
    int getClearCount() const { return _clears; }
    // Renderer textures kept for reuse.
    std::size_t getPooledTextureCount() const { return _pool.size(); }

protected:
    void applyClip() override;

private:
    SDLRenderer() = default;
    void init(SDL_Renderer* renderer);

    // One recorded batch; everything but the storage fields takes part in the
    // comparison.
    struct Command {
        uint64_t textureId = 0;
        uint64_t textureVersion = 0;
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
        SDL_Rect clip{0, 0, 0, 0};
        uint32_t firstVertex = 0, vertexCount = 0;
        uint32_t firstIndex = 0, indexCount = 0;
        // The texture's size and its renderer texture (maybe larger), for playing the command.
        int textureWidth = 0, textureHeight = 0;
        SDL_Texture* storage = nullptr;
        int storageWidth = 0, storageHeight = 0;
        // For the software renderer, what recordQuad found out while the vertices were
        // at hand: the quad is one plain copy of the texture (PlainCopy), onto `copyTo`,
        // in the colour of its corners.
        uint8_t plainCopy = 0;
        SDL_Rect copyTo{0, 0, 0, 0};
        SDL_Color copyColor{255, 255, 255, 255};
    };
    enum PlainCopy : uint8_t { kNoCopy = 0, kCopyWhole = 1, kCopyTexels = 2 };
    // A list that keeps its storage from frame to frame: clearing it keeps the
    // elements' memory, and appending writes into it without initialising first.
    template <class T>
    class List {
    public:
        std::size_t size() const { return _size; }
        bool empty() const { return _size == 0; }
        T* data() { return _items.data(); }
        const T* data() const { return _items.data(); }
        T& operator[](std::size_t i) { return _items[i]; }
        const T& operator[](std::size_t i) const { return _items[i]; }
        const T& front() const { return _items[0]; }
        const T& back() const { return _items[_size - 1]; }
        T* begin() { return _items.data(); }
        T* end() { return _items.data() + _size; }
        const T* begin() const { return _items.data(); }
        const T* end() const { return _items.data() + _size; }
        void clear() { _size = 0; }
        void shrink(std::size_t size) { _size = std::min(_size, size); }
        // Room for n more elements at the end; their values are whatever was there.
        T* append(std::size_t n)
        {
            if (_size + n > _items.size()) _items.resize(std::max(_size + n, 2 * _items.size() + 16));
            T* out = _items.data() + _size;
            _size += n;
            return out;
        }

    private:
        std::vector<T> _items;
        std::size_t _size = 0;
    };
    struct Frame {
        float width = 0.f, height = 0.f;
        List<Command> commands;
        List<SDL_Vertex> vertices;
        List<int> indices;
        // The textures drawn, retained from recording to the end of the frame (once
        // for each run of commands of the same texture).
        std::vector<Texture2D*> retained;
    };
    static bool sameFrame(const Frame& a, const Frame& b);
    // Lets go of the textures a frame retains and, with `clear`, of the whole recording.
    void releaseTextures(Frame& frame, bool clear);

    void record(Frame& frame, Texture2D* texture, const V3F_C4B_T2F* vertices, int vertexCount,
                const unsigned short* indices, int indexCount, const Mat4& transform, const BlendFunc& blend);
    void recordQuad(Frame& frame, Texture2D* texture, const V3F_C4B_T2F* vertices, const Mat4& transform,
                    const BlendFunc& blend);
    // Vertices in output pixels.
    void toVertices(const V3F_C4B_T2F* in, SDL_Vertex* out, std::size_t n, const Mat4& transform) const;
    // Whether the box around the vertices touches the clip rectangle.
    bool touchesClip(const SDL_Vertex* v, std::size_t n) const;
    // The command for vertices and indices about to be appended.
    Command& addCommand(Frame& frame, Texture2D* texture, const Texture2D::Backing* backing, const BlendFunc& blend,
                        std::size_t firstVertex, int vertexCount, int indexCount);
    // Whether a quad in drawQuad's order is drawn as a plain copy, and where.
    void findPlainCopy(Command& command, const SDL_Vertex* v) const;
    void drawPlainCopy(const Frame& frame, const Command& command);
    void play(const Frame& frame, bool wholeFrame);
    bool coversOutput(const Frame& frame, const Command& command) const;
    // Blend mode and colour of a renderer texture, set only when they change.
    void setTextureState(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Color& color);
    // Commands [first, last) of the frame, which share texture, blend and clip, in one call.
    void drawBatch(const Frame& frame, std::size_t first, std::size_t last);
    void drawSoftware(const Frame& frame, const Command& command);
    void drawSoftwareTriangles(const Command& command, const SDL_Vertex* v, const int* tri, int count);
    void drawTextureTriangle(const Command& command, const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c,
                             int depth);
    bool drawRectangle(const Command& command, const SDL_Vertex* v, const QuadShape& quad);
    void copyUpright(const Command& command, const SDL_Color& color, float x0, float y0, float x1, float y1, float u0,
                     float u1, float t0, float t1);
    // The copy of copyUpright onto its target rectangle; `whole` when it takes the whole storage.
    void copyTexels(const Command& command, const SDL_Color& color, const SDL_Rect& to, bool whole, float u0,
                    float u1, float t0, float t1);

    // The renderer texture holding the texture's current pixels (uploaded when they
    // changed); null when it cannot be made or the texture is beyond the limit.
    Texture2D::Backing* backingFor(Texture2D* texture);
    void upload(Texture2D* texture, Texture2D::Backing& backing);
    void recycle(Texture2D* texture, SDL_Texture* handle, int width, int height, uint64_t serial);
    void destroyRetired();
    Vec2 toPixels(const Vec2& world) const;

    SDL_Renderer* _renderer = nullptr;
    SDL_Surface* _surface = nullptr;
    bool _present = false;
    bool _software = false;
    bool _releasesPixels = false;
    int _maxTextureSide = 16384;
    Size _frameSize{1280.f, 720.f};
    Rect _viewport{0.f, 0.f, 1280.f, 720.f};
    float _scale = 1.f;

    bool _recording = false;
    bool _redrawRequested = false;
    SDL_Rect _clipRect{0, 0, 0, 0};
    Frame _frame;      // being recorded
    Frame _shown;      // the last frame drawn (textures no longer retained)
    Frame _immediate;  // a batch drawn outside a frame
    std::function<void(std::vector<uint8_t>&, int, int)> _capture;
    // The state last given to a renderer texture while playing a frame.
    SDL_Texture* _stateTexture = nullptr;
    SDL_BlendMode _stateBlend = SDL_BLENDMODE_NONE;
    SDL_Color _stateColor{255, 255, 255, 255};

    // Free renderer textures by storage size, reused for textures that fit their
    // size class (see SDLRenderer.cpp); each carries its creation serial.
    struct Pooled {
        SDL_Texture* handle;
        uint64_t serial;
    };
    std::multimap<std::pair<int, int>, Pooled> _pool;
    std::size_t _pooledBytes = 0;
    // Renderer textures to destroy at the next frame, newest first.
    std::vector<Pooled> _retired;
    uint64_t _nextSerial = 1;
    std::unordered_set<Texture2D*> _users;
    // Textures not drawn (too large, or no storage could be made): id to version.
    std::unordered_map<uint64_t, uint64_t> _refused;
    std::vector<SDL_Vertex> _vertexScratch;
    std::vector<int> _indexScratch;
    std::vector<uint8_t> _edgeScratch;
    int _createdTextures = 0;
    int _uploads = 0;
    int _drawnFrames = 0;
    int _skippedFrames = 0;
    int _clears = 0;
};

} // namespace cocos2d
