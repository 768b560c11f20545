#include "video/VideoPlayback.h"

#include <new>
#include <utility>

#include "render/Texture2D.h"

using cocos2d::Texture2D;

VideoPlayback::VideoPlayback(int width, int height) : _width(width), _height(height) {}

void VideoPlayback::allocate()
{
    const std::size_t bytes = static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * 4u;
    std::vector<uint8_t> writing(bytes), ready(bytes), spare(bytes);
    std::lock_guard<std::mutex> lock(_mutex);
    _writing.swap(writing);
    _ready.swap(ready);
    _spare.swap(spare);
}

void VideoPlayback::finishSetUp(libvlc_instance_t* instance, libvlc_media_player_t* player)
{
    _instance = instance;
    _player = player;
    _setUp.store(instance && player ? SetUp::Ready : SetUp::Failed, std::memory_order_release);
}

void VideoPlayback::takeHandles(libvlc_instance_t*& instance, libvlc_media_player_t*& player)
{
    instance = _instance;
    player = _player;
    _instance = nullptr;
    _player = nullptr;
}

void* VideoPlayback::lockPicture()
{
    // Every buffer that takes part holds a whole picture of the format libvlc was
    // given (allocate, and present keeps it so).
    std::lock_guard<std::mutex> lock(_mutex);
    _locked = true;
    return _writing.data();
}

void VideoPlayback::pictureDisplayed()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // A display without a picture written since the last one shows what is
        // already ready or shown: nothing changes hands.
        if (!_locked) return;
        _locked = false;
        if (_hasReady) ++_lost;
        _writing.swap(_ready);
        _hasReady = true;
        ++_delivered;
    }
    if (!_firstShown.load(std::memory_order_relaxed)) _firstShown.store(true, std::memory_order_release);
}

bool VideoPlayback::present(Texture2D*& texture)
{
    std::vector<uint8_t> picture;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_hasReady) return false;
        _hasReady = false;
        if (texture && texture->swapPixels(_ready)) return true;
        // The first picture (or a texture that no longer holds its pixels): its
        // buffer becomes the texture's, and the spare takes its place (a new
        // buffer should the spare be used up already).
        picture.swap(_ready);
        if (_spare.size() == picture.size()) {
            _ready.swap(_spare);
        } else {
            _ready.assign(picture.size(), 0);
        }
    }
    auto* made = new (std::nothrow) Texture2D();
    if (!made || !made->initWithPixels(std::move(picture), _width, _height)) {
        delete made;
        return false;
    }
    // The pixels are exchanged in place for every picture: they must stay after upload.
    made->setKeepsPixels(true);
    if (texture) texture->release();
    texture = made;
    return true;
}

uint64_t VideoPlayback::delivered() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _delivered;
}

uint64_t VideoPlayback::lost() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _lost;
}
