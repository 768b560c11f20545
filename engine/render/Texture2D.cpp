#include "render/Texture2D.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "scene/Director.h"

namespace cocos2d {

namespace {
std::atomic<int> g_liveTextures{0};
constexpr int kMaxSide = 16384;
} // namespace

Texture2D::Texture2D()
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

bool Texture2D::initWithData(const void* data, std::size_t dataLen, PixelFormat, int pixelsWide,
                             int pixelsHigh, const Size&)
{
    if (!data || pixelsWide <= 0 || pixelsHigh <= 0 || pixelsWide > kMaxSide || pixelsHigh > kMaxSide) {
        return false;
    }
    const std::size_t need = static_cast<std::size_t>(pixelsWide) * static_cast<std::size_t>(pixelsHigh) * 4u;
    if (dataLen < need) return false;
    _pixels.resize(need);
    std::memcpy(_pixels.data(), data, need);
    _width = pixelsWide;
    _height = pixelsHigh;
    ++_version;
    return true;
}

bool Texture2D::initWithPixels(std::vector<uint8_t>&& rgba, int pixelsWide, int pixelsHigh)
{
    if (pixelsWide <= 0 || pixelsHigh <= 0 || pixelsWide > kMaxSide || pixelsHigh > kMaxSide) return false;
    if (rgba.size() != static_cast<std::size_t>(pixelsWide) * static_cast<std::size_t>(pixelsHigh) * 4u) {
        return false;
    }
    _pixels = std::move(rgba);
    _width = pixelsWide;
    _height = pixelsHigh;
    ++_version;
    return true;
}

Size Texture2D::getContentSize() const
{
    const float f = Director::getInstance()->getContentScaleFactor();
    return Size(static_cast<float>(_width) / f, static_cast<float>(_height) / f);
}

void Texture2D::updatePixels(const void* data, std::size_t dataLen)
{
    if (!data) return;
    std::memcpy(_pixels.data(), data, std::min(dataLen, _pixels.size()));
    ++_version;
}

bool Texture2D::swapPixels(std::vector<uint8_t>& other)
{
    if (_width <= 0 || other.size() != _pixels.size()) return false;
    _pixels.swap(other);
    ++_version;
    return true;
}

std::vector<uint8_t>& Texture2D::editPixels()
{
    ++_version;
    return _pixels;
}

Texture2D::Backing* Texture2D::findBacking(const void* owner)
{
    for (Backing& b : _backings) {
        if (b.owner == owner) return &b;
    }
    return nullptr;
}

Texture2D::Backing& Texture2D::attachBacking(const void* owner, void* handle, std::function<void(void*)> release)
{
    detachBacking(owner);
    _backings.push_back(Backing{owner, handle, 0, std::move(release)});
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
