#include "render/TextureCache.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "render/Image.h"
#include "scene/Director.h"
#include "scene/Scheduler.h"

namespace cocos2d {

struct TextureCache::Request {
    enum class State { Pending, Decoded, Failed, Ready };
    std::string requestedPath;
    std::string key;  // full path; "" when the file was not found
    std::function<void(Texture2D*)> callback;
    State state = State::Pending;
    ImageData data;
    std::string error;
    Texture2D* texture = nullptr;  // retained while the request holds it

    ~Request() { CC_SAFE_RELEASE(texture); }
};

// The loader thread and its queue. Shared with the thread, which outlives nothing
// it does not own: requests are kept alive by shared pointers.
struct TextureCache::Loader {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::shared_ptr<Request>> jobs;
    int busy = 0;
    bool started = false;
    std::function<void()> onDecoded;

    // The thread holds its own reference, so the loader outlives any cache.
    static void start(const std::shared_ptr<Loader>& self)
    {
        if (self->started) return;
        self->started = true;
        image::initDecoders();
        std::thread([self] { self->run(); }).detach();
    }

    void run()
    {
        for (;;) {
            std::shared_ptr<Request> job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return !jobs.empty(); });
                job = jobs.front();
                jobs.pop_front();
                ++busy;
            }
            ImageData data;
            std::string error;
            const bool ok = image::decodeFile(job->key, data, &error);
            {
                std::lock_guard<std::mutex> lock(mutex);
                job->data = std::move(data);
                job->error = error;
                job->state = ok ? Request::State::Decoded : Request::State::Failed;
                // Ask for the delivery before counting the job as done, so that a
                // waiter that sees the loader idle also finds the delivery queued.
                if (onDecoded) onDecoded();
                --busy;
            }
            idle.notify_all();
        }
    }
};

TextureCache::TextureCache() : _loader(std::make_shared<Loader>())
{
    // The loader thread only asks the main thread to look at the finished loads.
    _loader->onDecoded = [] {
        Director::getInstance()->getScheduler()->performFunctionInCocosThread(
            [] { Director::getInstance()->getTextureCache()->deliverReady(); });
    };
}

TextureCache::~TextureCache()
{
    {
        std::lock_guard<std::mutex> lock(_loader->mutex);
        _loader->onDecoded = nullptr;
        _loader->jobs.clear();
    }
    _requests.clear();
    removeAllTextures();
}

Texture2D* TextureCache::textureFromDecoded(const std::string& key, ImageData& data)
{
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    auto* texture = new Texture2D();
    if (!texture->initWithPixels(std::move(data.rgba), data.width, data.height)) {
        delete texture;
        return nullptr;
    }
    texture->setPath(key);
    _textures[key] = texture;  // the cache's reference
    return texture;
}

Texture2D* TextureCache::addImage(const std::string& path)
{
    if (path.empty()) return nullptr;
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty() || !FileUtils::getInstance()->isFileExist(full)) {
        log("texture: cannot find image \"%s\"", path.c_str());
        return nullptr;
    }
    auto it = _textures.find(full);
    if (it != _textures.end()) return it->second;
    ImageData data;
    std::string error;
    if (!image::decodeFile(full, data, &error)) {
        log("texture: cannot decode \"%s\": %s", full.c_str(), error.c_str());
        return nullptr;
    }
    return textureFromDecoded(full, data);
}

void TextureCache::addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback)
{
    auto request = std::make_shared<Request>();
    request->requestedPath = path;
    request->callback = callback;
    const std::string full = path.empty() ? std::string() : FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty() || !FileUtils::getInstance()->isFileExist(full)) {
        log("texture: cannot find image \"%s\"", path.c_str());
        request->state = Request::State::Failed;
    } else {
        request->key = full;
        auto it = _textures.find(full);
        if (it != _textures.end()) {
            request->texture = it->second;
            request->texture->retain();
            request->state = Request::State::Ready;
        }
    }
    _requests.push_back(request);
    if (request->state == Request::State::Pending) {
        std::lock_guard<std::mutex> lock(_loader->mutex);
        _loader->jobs.push_back(request);
        if (!_manual) {
            Loader::start(_loader);
            _loader->wake.notify_one();
        }
    } else {
        postDelivery();
    }
}

void TextureCache::postDelivery()
{
    Director::getInstance()->getScheduler()->performFunctionInCocosThread([] {
        Director::getInstance()->getTextureCache()->deliverReady();
    });
}

void TextureCache::deliverReady()
{
    while (!_requests.empty()) {
        std::shared_ptr<Request> head = _requests.front();
        Request::State state;
        {
            std::lock_guard<std::mutex> lock(_loader->mutex);
            state = head->state;
        }
        if (state == Request::State::Pending) return;
        _requests.erase(_requests.begin());

        Texture2D* texture = nullptr;
        if (state == Request::State::Ready) {
            texture = head->texture;
        } else if (state == Request::State::Decoded) {
            texture = textureFromDecoded(head->key, head->data);
            if (!texture) log("texture: cannot use image \"%s\"", head->key.c_str());
        } else {
            if (!head->key.empty()) log("texture: cannot decode \"%s\": %s", head->key.c_str(), head->error.c_str());
        }
        if (head->callback) {
            RefGuard keep(texture);
            auto callback = head->callback;
            callback(texture);
        }
    }
}

void TextureCache::unbindImageAsync(const std::string& path)
{
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    dropRequests([&](const Request& r) { return r.requestedPath == path || (!full.empty() && r.key == full); });
}

void TextureCache::unbindAllImageAsync()
{
    dropRequests([](const Request&) { return true; });
}

void TextureCache::dropRequests(const std::function<bool(const Request&)>& match)
{
    std::lock_guard<std::mutex> lock(_loader->mutex);
    auto matches = [&](const std::shared_ptr<Request>& r) { return match(*r); };
    _requests.erase(std::remove_if(_requests.begin(), _requests.end(), matches), _requests.end());
    _loader->jobs.erase(std::remove_if(_loader->jobs.begin(), _loader->jobs.end(), matches), _loader->jobs.end());
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const
{
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    const std::string full = FileUtils::getInstance()->fullPathForFilename(key);
    it = _textures.find(full);
    return it == _textures.end() ? nullptr : it->second;
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key)
{
    if (!texture || key.empty()) return;
    auto it = _textures.find(key);
    if (it != _textures.end()) {
        if (it->second == texture) return;
        it->second->release();
    }
    texture->retain();
    _textures[key] = texture;
}

void TextureCache::removeTexture(Texture2D* texture)
{
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        if (it->second == texture) {
            it->second->release();
            _textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key)
{
    auto it = _textures.find(key);
    if (it == _textures.end()) it = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    if (it == _textures.end()) return;
    it->second->release();
    _textures.erase(it);
}

void TextureCache::removeUnusedTextures()
{
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures()
{
    for (auto& entry : _textures) entry.second->release();
    _textures.clear();
}

std::vector<std::string> TextureCache::getCachedKeys() const
{
    std::vector<std::string> keys;
    for (const auto& entry : _textures) keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    return keys;
}

void TextureCache::setManualAsyncLoading(bool manual)
{
    _manual = manual;
    if (!manual) {
        std::lock_guard<std::mutex> lock(_loader->mutex);
        if (!_loader->jobs.empty()) {
            Loader::start(_loader);
            _loader->wake.notify_all();
        }
    }
}

std::vector<std::string> TextureCache::getPendingAsyncLoads() const
{
    std::vector<std::string> out;
    std::lock_guard<std::mutex> lock(_loader->mutex);
    for (const auto& r : _requests) {
        if (r->state == Request::State::Pending) out.push_back(r->key);
    }
    return out;
}

bool TextureCache::completeAsyncLoad(std::size_t index, bool succeed)
{
    std::shared_ptr<Request> target;
    {
        std::lock_guard<std::mutex> lock(_loader->mutex);
        std::size_t i = 0;
        for (auto& r : _requests) {
            if (r->state != Request::State::Pending) continue;
            if (i++ == index) {
                target = r;
                break;
            }
        }
        if (!target) return false;
        _loader->jobs.erase(std::remove(_loader->jobs.begin(), _loader->jobs.end(), target), _loader->jobs.end());
    }
    ImageData data;
    std::string error = "failed on purpose";
    const bool ok = succeed && image::decodeFile(target->key, data, &error);
    {
        std::lock_guard<std::mutex> lock(_loader->mutex);
        target->data = std::move(data);
        target->error = error;
        target->state = ok ? Request::State::Decoded : Request::State::Failed;
    }
    postDelivery();
    return true;
}

void TextureCache::completeAllAsyncLoads(bool succeed)
{
    while (completeAsyncLoad(0, succeed)) {
    }
}

void TextureCache::waitForAsyncLoads()
{
    std::unique_lock<std::mutex> lock(_loader->mutex);
    if (_manual) return;
    _loader->idle.wait(lock, [this] { return _loader->jobs.empty() && _loader->busy == 0; });
}

std::size_t TextureCache::getUndeliveredCount() const
{
    return _requests.size();
}

} // namespace cocos2d
