/*
 * Keeps a picture's pixels in memory and tracks when they may be freed and when renderers must
 * upload them again. Pixels come in through initWithPixels, may be freed by
 * releasePixelsIfReloadable, and are brought back by ensurePixels, which the reading and editing
 * methods call first. A change of pixels takes a new version number, which a renderer can compare
 * with the one in its Backing. Backings are found by owner and released on detach or destruction.
 */
#include "render/Texture2D.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "base/Log.h"
#include "render/Image.h"
#include "scene/Director.h"

namespace cocos2d {

namespace {
std::atomic<int> g_liveTextures{0};
// Ids and versions come from one counter each, so neither value is ever handed out twice.
std::atomic<uint64_t> g_nextId{1};
// Starts at 1, so the version 0 of a texture without pixels, and of a fresh Backing, is never
// handed out.
std::atomic<uint64_t> g_nextVersion{1};
constexpr int kMaxSide = 16384;
} // namespace

Texture2D::Texture2D() : _id(g_nextId++)
{
    ++g_liveTextures;
}

Texture2D::~Texture2D()
{
    for (Backing& b : _backings) {
        if (b.release) b.release(b.handle);
    }
    --g_liveTextures;
}

int Texture2D::getLiveCount()
{
    return g_liveTextures.load();
}

void Texture2D::changed()
{
    _version = g_nextVersion++;
}

bool Texture2D::initWithData(const void* data, std::size_t dataLen, PixelFormat, int pixelsWide,
                             int pixelsHigh, const Size&)
{
    if (!data || pixelsWide <= 0 || pixelsHigh <= 0 || pixelsWide > kMaxSide || pixelsHigh > kMaxSide) {
        return false;
    }
    // With the sides checked, this is at most 16384 x 16384 x 4 = 1073741824 bytes.
    const std::size_t need = static_cast<std::size_t>(pixelsWide) * static_cast<std::size_t>(pixelsHigh) * 4u;
    if (dataLen < need) return false;
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + need);
    return initWithPixels(std::move(copy), pixelsWide, pixelsHigh);
}

// On failure the caller's buffer and the texture stay untouched, since the move comes after both
// checks. Call it before setPath, as TextureCache does: with a path already set, the pixels count
// as edited and are not let go.
bool Texture2D::initWithPixels(std::vector<uint8_t>&& rgba, int pixelsWide, int pixelsHigh)
{
    if (pixelsWide <= 0 || pixelsHigh <= 0 || pixelsWide > kMaxSide || pixelsHigh > kMaxSide) return false;
    if (rgba.size() != static_cast<std::size_t>(pixelsWide) * static_cast<std::size_t>(pixelsHigh) * 4u) {
        return false;
    }
    _pixels = std::move(rgba);
    _width = pixelsWide;
    _height = pixelsHigh;
    _pixelsReleased = false;
    // Pixels given to a texture that already names a file may not be that file's.
    _editedInPlace = !_path.empty();
    changed();
    return true;
}

Size Texture2D::getContentSize() const
{
    const float f = Director::getInstance()->getContentScaleFactor();
    return Size(static_cast<float>(_width) / f, static_cast<float>(_height) / f);
}

void Texture2D::ensurePixels() const
{
    if (!_pixelsReleased) return;
    _pixelsReleased = false;
    // Set before the decode, so a failed one counts too: the transparent pixels stay and the file
    // is not tried again.
    _readBack = true;
    const std::size_t need = static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * 4u;
    ImageData data;
    std::string error;
    if (image::decodeFile(_path, data, &error) && data.width == _width && data.height == _height &&
        data.rgba.size() == need) {
        _pixels = std::move(data.rgba);
        return;
    }
    if (error.empty()) error = "its size changed";
    log("texture: cannot decode \"%s\" again (%s); its pixels are transparent", _path.c_str(), error.c_str());
    _pixels.assign(need, 0);
}

const std::vector<uint8_t>& Texture2D::getPixels() const
{
    ensurePixels();
    return _pixels;
}

bool Texture2D::releasePixelsIfReloadable()
{
    if (_pixelsReleased) return true;
    if (_keepsPixels || _readBack || _editedInPlace || _path.empty() || _pixels.empty()) return false;
    std::vector<uint8_t>().swap(_pixels);
    _pixelsReleased = true;
    return true;
}

void Texture2D::updatePixels(const void* data, std::size_t dataLen)
{
    if (!data) return;
    ensurePixels();
    // Shorter data replaces just the front: 8 bytes on a 2 x 2 texture (16 bytes) change its first
    // row.
    std::memcpy(_pixels.data(), data, std::min(dataLen, _pixels.size()));
    _editedInPlace = true;
    changed();
}

bool Texture2D::swapPixels(std::vector<uint8_t>& other)
{
    if (_width <= 0) return false;
    const std::size_t need = static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * 4u;
    if (other.size() != need) return false;
    // Needed although the buffer is replaced, because the caller gets the old pixels back.
    ensurePixels();
    _pixels.swap(other);
    _editedInPlace = true;
    changed();
    return true;
}

// The version moves at the call, before the caller writes, so finish writing before the next
// upload and call again for later edits.
std::vector<uint8_t>& Texture2D::editPixels()
{
    ensurePixels();
    _editedInPlace = true;
    changed();
    return _pixels;
}

Texture2D::Backing* Texture2D::findBacking(const void* owner)
{
    for (Backing& b : _backings) {
        if (b.owner == owner) return &b;
    }
    return nullptr;
}

// An owner has at most one backing, so its earlier one is released first. The returned reference
// points into a vector and is good only until the next attach or detach.
Texture2D::Backing& Texture2D::attachBacking(const void* owner, void* handle, std::function<void(void*)> release)
{
    detachBacking(owner);
    Backing b;
    b.owner = owner;
    b.handle = handle;
    b.release = std::move(release);
    _backings.push_back(std::move(b));
    return _backings.back();
}

void Texture2D::detachBacking(const void* owner)
{
    for (auto it = _backings.begin(); it != _backings.end(); ++it) {
        if (it->owner == owner) {
            if (it->release) it->release(it->handle);
            _backings.erase(it);
            return;
        }
    }
}

} // namespace cocos2d
