// Textures by full file path, loaded at once or on a loader thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "render/Texture2D.h"

namespace cocos2d {

class TextureCache : public Ref {
public:
    TextureCache();
    ~TextureCache() override;

    // The texture of an image file (through the search paths), cached by full path.
    // Null, with one log line, when the file is missing or cannot be decoded.
    Texture2D* addImage(const std::string& path);
    // Decodes on a loader thread; the callback runs on the main thread at a later
    // tick (never inside this call), exactly once per call, in call order: with the
    // texture (the cached one when already loaded) or with null when loading failed.
    // A file asked for again while it is being decoded is decoded once: every call
    // for it gets the same texture (or null).
    void addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback);
    // Drops the pending callbacks of a path, or of every path.
    void unbindImageAsync(const std::string& path);
    void unbindAllImageAsync();

    // Cached texture by full path (or by a name resolved through the search paths).
    Texture2D* getTextureForKey(const std::string& key) const;
    // Puts a texture in the cache under a key (tests seed the cache this way).
    void addTexture(Texture2D* texture, const std::string& key);
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    // Frees the textures that nothing but the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();
    std::size_t getTextureCount() const { return _textures.size(); }
    std::vector<std::string> getCachedKeys() const;

    // ---- loader control for tests ----
    // Manual mode: no loader thread; pending loads wait for completeAsyncLoad.
    void setManualAsyncLoading(bool manual);
    // Full paths of the loads that are still being decoded (or waiting, in manual
    // mode), one per file being decoded, in call order.
    std::vector<std::string> getPendingAsyncLoads() const;
    // Manual mode: decodes (or fails) the index-th pending load; its callback still
    // runs at the next tick.
    bool completeAsyncLoad(std::size_t index, bool succeed = true);
    void completeAllAsyncLoads(bool succeed = true);
    // Blocks until the loader thread has decoded everything queued.
    void waitForAsyncLoads();
    // Requests whose callbacks have not run yet.
    std::size_t getUndeliveredCount() const;

    struct Loader;

private:
    struct Request;
    struct Decode;
    void deliverReady();
    // Makes the texture of a decode that has ended; its first request is delivered.
    void finishDecode(Decode& decode, bool decoded);
    // Decodes still waiting for the loader, in call order (under the loader's mutex).
    std::vector<std::shared_ptr<Decode>> pendingDecodes() const;
    void dropRequests(const std::function<bool(const Request&)>& match);
    void postDelivery();
    Texture2D* textureFromDecoded(const std::string& key, struct ImageData& data);

    std::unordered_map<std::string, Texture2D*> _textures;
    std::vector<std::shared_ptr<Request>> _requests;  // in call order
    // The decodes whose result has not been made yet, by full path.
    std::unordered_map<std::string, std::shared_ptr<Decode>> _decoding;
    std::shared_ptr<Loader> _loader;
    bool _manual = false;
};

} // namespace cocos2d
