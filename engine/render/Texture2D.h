// A picture in straight-alpha RGBA8888, uploaded by each renderer that draws it
// (again only when its pixels changed).
//
// The CPU copy of the pixels. Once the window's renderer has uploaded a texture,
// the copy is let go when the texture can get it back: it was loaded from a file
// (it has a path), its pixels were never changed in place since, and nobody asked
// to keep them (setKeepsPixels; render textures and movie pictures keep theirs).
// Anything that reads the pixels afterwards (another renderer, a picture of the
// scene, the CPU rasterizer of a drawing board) gets them decoded again from the
// file, and from then on the texture keeps them, so a texture is decoded at most
// twice. A file that has gone or changed its size meanwhile gives transparent
// pixels of the texture's size, with one log line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Math.h"
#include "base/Ref.h"

namespace cocos2d {

class Texture2D : public Ref {
public:
    enum class PixelFormat { RGBA8888, AUTO };

    Texture2D();
    ~Texture2D() override;

    // Copies w x h RGBA8888 pixels; contentSize is in pixels (divided by the content
    // scale factor for the texture's size in design units). False for bad input.
    bool initWithData(const void* data, std::size_t dataLen, PixelFormat format, int pixelsWide,
                      int pixelsHigh, const Size& contentSize);
    // Takes over a pixel buffer (w x h x 4 bytes).
    bool initWithPixels(std::vector<uint8_t>&& rgba, int pixelsWide, int pixelsHigh);

    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }
    // Size in design units: pixels / content scale factor.
    Size getContentSize() const;
    Size getContentSizeInPixels() const { return Size(static_cast<float>(_width), static_cast<float>(_height)); }
    PixelFormat getPixelFormat() const { return PixelFormat::RGBA8888; }
    bool hasPremultipliedAlpha() const { return false; }

    // The pixels, decoded again from the file when the CPU copy was let go.
    const std::vector<uint8_t>& getPixels() const;
    // Replaces the pixels in place (same size): renderers upload them again.
    void updatePixels(const void* data, std::size_t dataLen);
    // Edits the pixels in place; renderers upload them again.
    std::vector<uint8_t>& editPixels();
    // Exchanges the pixel buffer with one of exactly w x h x 4 bytes, without a
    // copy; the caller gets the old pixels back. Renderers upload the new ones.
    // False (nothing exchanged) for a buffer of another size.
    bool swapPixels(std::vector<uint8_t>& other);

    // Process-unique, never reused: tells textures apart even when one is freed and
    // another is made at the same address.
    uint64_t getId() const { return _id; }
    // Changes every time the pixels change, to a value no texture had before, so
    // that (id, version) names one picture exactly.
    uint64_t getVersion() const { return _version; }

    // Whether the CPU copy of the pixels must stay after the texture was uploaded
    // (pictures that are edited or exchanged in place).
    void setKeepsPixels(bool keep) { _keepsPixels = keep; }
    bool keepsPixels() const { return _keepsPixels; }
    // Whether the CPU copy is in memory at the moment.
    bool hasPixelsInMemory() const { return !_pixelsReleased; }
    // Lets the CPU copy go if it can be decoded again from the file (see above);
    // renderers call this after an upload when told to. True when it was let go.
    bool releasePixelsIfReloadable();

    // The file the texture was loaded from, "" for textures made in code.
    const std::string& getPath() const { return _path; }
    void setPath(const std::string& path) { _path = path; }

    // Renderer-side copies of this texture. A renderer attaches its copy here; the
    // release function runs when the texture dies, so the renderer can reuse the storage.
    // The storage may be larger than the texture (its pixels sit in the top-left
    // corner); width, height and serial describe it for the renderer that owns it.
    struct Backing {
        const void* owner = nullptr;
        void* handle = nullptr;
        uint64_t version = 0;
        std::function<void(void*)> release;
        int width = 0;
        int height = 0;
        uint64_t serial = 0;
    };
    Backing* findBacking(const void* owner);
    Backing& attachBacking(const void* owner, void* handle, std::function<void(void*)> release);
    void detachBacking(const void* owner);

    // Number of live textures in the process (tests and diagnostics).
    static int getLiveCount();

private:
    void changed();
    void ensurePixels() const;

    mutable std::vector<uint8_t> _pixels;
    int _width = 0;
    int _height = 0;
    uint64_t _id = 0;
    uint64_t _version = 0;
    bool _keepsPixels = false;
    // The pixels are no longer what the file holds.
    bool _editedInPlace = false;
    mutable bool _pixelsReleased = false;
    // Read on the CPU after being let go: kept from then on.
    mutable bool _readBack = false;
    std::string _path;
    std::vector<Backing> _backings;
};

} // namespace cocos2d
