/*
 * Loads image files into shared textures kept by full path, either at once or on a loader thread.
 * An asynchronous load becomes a Request in a queue of answers and, unless the texture is cached
 * or the file is missing, waits on a Decode that the loader fills in. The loader then asks the
 * main thread to run deliverReady, which makes the texture, stores it and calls the callbacks in
 * request order. The loader's mutex guards the jobs and the decode results; the texture map has no
 * lock and belongs to the main thread.
 */
#include "render/TextureCache.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "render/Image.h"
#include "scene/Director.h"
#include "scene/Scheduler.h"

namespace cocos2d {

// One decode of a file, shared by every request for that file made before its
// result is handed out, so that a picture asked for twice is decoded once.
struct TextureCache::Decode {
    enum class State { Pending, Decoded, Failed };
    explicit Decode(std::string fullPath) : key(std::move(fullPath)) {}
    const std::string key;  // full path
    // Written by the loader, under the loader's mutex.
    State state = State::Pending;
    ImageData data;
    std::string error;
    // Main thread: whether the result was made, and the texture it gave (retained),
    // which the later requests of the same decode get too.
    bool delivered = false;
    Texture2D* texture = nullptr;

    ~Decode() { CC_SAFE_RELEASE(texture); }
};

struct TextureCache::Request {
    std::string requestedPath;
    std::string key;  // full path; "" when the file was not found
    std::function<void(Texture2D*)> callback;
    // The decode the request waits for; null when its answer was known at the call:
    // the cached texture below, or null for a missing file.
    std::shared_ptr<Decode> decode;
    Texture2D* texture = nullptr;  // retained while the request holds it

    ~Request() { CC_SAFE_RELEASE(texture); }
};

// The loader thread and its queue. Shared with the thread, which outlives nothing
// it does not own: requests are kept alive by shared pointers.
struct TextureCache::Loader {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::shared_ptr<Decode>> jobs;
    int busy = 0;
    bool started = false;
    // Called and cleared under the mutex, so the cache's destructor cannot clear it in the middle
    // of a call. The function must therefore not lock this mutex itself.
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
            std::shared_ptr<Decode> job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return !jobs.empty(); });
                job = jobs.front();
                jobs.pop_front();
                // Counted under the same lock as the pop, so a waiter cannot see an empty queue
                // and no busy job while this one is still to be decoded.
                ++busy;
            }
            ImageData data;
            std::string error;
            const bool ok = image::decodeFile(job->key, data, &error);
            {
                std::lock_guard<std::mutex> lock(mutex);
                job->data = std::move(data);
                job->error = error;
                job->state = ok ? Decode::State::Decoded : Decode::State::Failed;
                // The decode may hold a texture once the main thread has made it,
                // so this thread lets go of it before the main thread can.
                job.reset();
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
        // The thread lives on, so a decode still running finishes later and must find no function
        // to call.
        _loader->onDecoded = nullptr;
        _loader->jobs.clear();
    }
    _requests.clear();
    _decoding.clear();
    removeAllTextures();
}

// If addImage loaded the file while the thread was decoding it, the cached texture wins and the
// new pixels are dropped, so a path keeps one texture. The pointer returned is not retained for
// the caller.
Texture2D* TextureCache::textureFromDecoded(const std::string& key, ImageData& data)
{
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    auto* texture = new Texture2D();
    if (!texture->initWithPixels(std::move(data.rgba), data.width, data.height)) {
        delete texture;
        return nullptr;
    }
    // Set after initWithPixels, which would otherwise mark the pixels as edited and keep them from
    // being let go after an upload.
    texture->setPath(key);
    _textures[key] = texture;  // the cache's reference
    return texture;
}

// Decodes on the calling thread, without waiting for an asynchronous load of the same file.
// Failures are not remembered, so the next call tries the file again.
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

// A cached or missing file is answered through deliverReady too, so the callbacks keep the order
// of the calls.
void TextureCache::addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback)
{
    auto request = std::make_shared<Request>();
    request->requestedPath = path;
    request->callback = callback;
    const std::string full = path.empty() ? std::string() : FileUtils::getInstance()->fullPathForFilename(path);
    std::shared_ptr<Decode> started;
    if (full.empty() || !FileUtils::getInstance()->isFileExist(full)) {
        log("texture: cannot find image \"%s\"", path.c_str());
    } else {
        request->key = full;
        auto cached = _textures.find(full);
        auto decoding = _decoding.find(full);
        if (cached != _textures.end()) {
            // The request's own reference keeps the texture alive if the cache drops it before the
            // delivery.
            request->texture = cached->second;
            request->texture->retain();
        } else if (decoding != _decoding.end()) {
            // The file is being decoded for an earlier request: this one gets the
            // same result, after it.
            request->decode = decoding->second;
        } else {
            started = std::make_shared<Decode>(full);
            request->decode = started;
            _decoding.emplace(full, started);
        }
    }
    _requests.push_back(request);
    if (started) {
        std::lock_guard<std::mutex> lock(_loader->mutex);
        _loader->jobs.push_back(started);
        if (!_manual) {
            Loader::start(_loader);
            _loader->wake.notify_one();
        }
    } else if (!request->decode) {
        // No decode will announce this answer, so the delivery is posted here. A request that
        // joined a running decode is served by that decode's delivery.
        postDelivery();
    }
}

void TextureCache::postDelivery()
{
    Director::getInstance()->getScheduler()->performFunctionInCocosThread([] {
        Director::getInstance()->getTextureCache()->deliverReady();
    });
}

// Answers from the front of the queue and stops at the first request still being decoded. If A
// needs a decode and B, asked for later, is cached, B waits: the run after A's decode calls A's
// callback, then B's.
void TextureCache::deliverReady()
{
    while (!_requests.empty()) {
        std::shared_ptr<Request> head = _requests.front();
        Texture2D* texture = head->texture;
        if (const std::shared_ptr<Decode>& decode = head->decode) {
            Decode::State state;
            {
                std::lock_guard<std::mutex> lock(_loader->mutex);
                state = decode->state;
            }
            // Data, error and state are written in one locked step, so any other state means that
            // the result is complete and can be read without the lock.
            if (state == Decode::State::Pending) return;
            if (!decode->delivered) finishDecode(*decode, state == Decode::State::Decoded);
            texture = decode->texture;
        }
        // Taken out before the callback runs, since that may add or unbind requests; head keeps
        // this one alive, and the loop looks at the front afresh.
        _requests.erase(_requests.begin());
        if (head->callback) {
            RefGuard keep(texture);
            auto callback = head->callback;
            callback(texture);
        }
    }
}

// Runs once per decode, for its first request; later ones take decode.texture as it is, null after
// a failure. The decode's own reference keeps the texture for them even if a callback empties the
// cache in between.
void TextureCache::finishDecode(Decode& decode, bool decoded)
{
    decode.delivered = true;
    auto it = _decoding.find(decode.key);
    if (it != _decoding.end() && it->second.get() == &decode) _decoding.erase(it);
    if (decoded) {
        decode.texture = textureFromDecoded(decode.key, decode.data);
        if (decode.texture) {
            decode.texture->retain();
        } else {
            log("texture: cannot use image \"%s\"", decode.key.c_str());
        }
    } else {
        log("texture: cannot decode \"%s\": %s", decode.key.c_str(), decode.error.c_str());
    }
    decode.data = ImageData();
}

// The path as given also finds requests for missing files; the resolved path finds other
// spellings. Missing files have the key "", so without the test for an empty full path an
// unresolved path would drop them all.
void TextureCache::unbindImageAsync(const std::string& path)
{
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    dropRequests([&](const Request& r) { return r.requestedPath == path || (!full.empty() && r.key == full); });
}

void TextureCache::unbindAllImageAsync()
{
    dropRequests([](const Request&) { return true; });
}

// Dropped requests get no callback. A decode the thread has already taken runs to its end, but its
// result goes to no one.
void TextureCache::dropRequests(const std::function<bool(const Request&)>& match)
{
    std::lock_guard<std::mutex> lock(_loader->mutex);
    auto matches = [&](const std::shared_ptr<Request>& r) { return match(*r); };
    _requests.erase(std::remove_if(_requests.begin(), _requests.end(), matches), _requests.end());
    // A decode that no remaining request waits for is not needed any more.
    std::unordered_set<const Decode*> wanted;
    for (const auto& r : _requests) {
        if (r->decode) wanted.insert(r->decode.get());
    }
    auto unwanted = [&](const std::shared_ptr<Decode>& d) { return wanted.count(d.get()) == 0; };
    _loader->jobs.erase(std::remove_if(_loader->jobs.begin(), _loader->jobs.end(), unwanted), _loader->jobs.end());
    // Forgotten here too, or a later request would join a decode that has left the queue and wait
    // for ever.
    for (auto it = _decoding.begin(); it != _decoding.end();) {
        it = unwanted(it->second) ? _decoding.erase(it) : std::next(it);
    }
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
        // Without this return, the release below could free the texture before it is retained
        // again.
        if (it->second == texture) return;
        it->second->release();
    }
    texture->retain();
    _textures[key] = texture;
}

// Removes one entry per call: a texture added under two keys is held twice and needs two calls.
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
        // A count of 1 means that the cache alone holds the texture; one retained by a waiting
        // request or decode has more and stays.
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

// The caller must hold the loader's mutex, as the states are read here. Each decode is listed
// once, in request order: requests for A, B, A give A, B. These positions are the indexes
// completeAsyncLoad takes.
std::vector<std::shared_ptr<TextureCache::Decode>> TextureCache::pendingDecodes() const
{
    std::vector<std::shared_ptr<Decode>> pending;
    for (const auto& r : _requests) {
        if (r->decode && r->decode->state == Decode::State::Pending &&
            std::find(pending.begin(), pending.end(), r->decode) == pending.end())
            pending.push_back(r->decode);
    }
    return pending;
}

std::vector<std::string> TextureCache::getPendingAsyncLoads() const
{
    std::vector<std::string> out;
    std::lock_guard<std::mutex> lock(_loader->mutex);
    for (const auto& decode : pendingDecodes()) out.push_back(decode->key);
    return out;
}

bool TextureCache::completeAsyncLoad(std::size_t index, bool succeed)
{
    std::shared_ptr<Decode> target;
    {
        std::lock_guard<std::mutex> lock(_loader->mutex);
        const auto pending = pendingDecodes();
        if (index >= pending.size()) return false;
        target = pending[index];
        _loader->jobs.erase(std::remove(_loader->jobs.begin(), _loader->jobs.end(), target), _loader->jobs.end());
    }
    ImageData data;
    std::string error = "failed on purpose";
    const bool ok = succeed && image::decodeFile(target->key, data, &error);
    {
        std::lock_guard<std::mutex> lock(_loader->mutex);
        target->data = std::move(data);
        target->error = error;
        target->state = ok ? Decode::State::Decoded : Decode::State::Failed;
    }
    postDelivery();
    return true;
}

void TextureCache::completeAllAsyncLoads(bool succeed)
{
    // Index 0 each time, because a completed decode leaves the pending list: with three pending,
    // the fourth call returns false and ends the loop.
    while (completeAsyncLoad(0, succeed)) {
    }
}

// Waits for both an empty queue and no busy job, as a job leaves the queue before it is decoded.
// It runs no callbacks itself. Manual mode returns at once, because queued jobs may have no thread
// to finish them.
void TextureCache::waitForAsyncLoads()
{
    std::unique_lock<std::mutex> lock(_loader->mutex);
    if (_manual) return;
    _loader->idle.wait(lock, [this] { return _loader->jobs.empty() && _loader->busy == 0; });
}

// Counts requests, not files: two waiting requests for one file count as 2, while
// getPendingAsyncLoads lists it once.
std::size_t TextureCache::getUndeliveredCount() const
{
    return _requests.size();
}

} // namespace cocos2d
