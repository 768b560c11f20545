// The main thread's cost per frame while a 1280 x 720 movie plays through
// VideoSprite at content scale 1.6 (a 2048 x 1152 picture), against a baseline
// that copies the same decoded buffer straight into one SDL streaming texture and
// draws it. Both sides play the movie through the real libvlc at 60 ticks per
// second, one after the other in the same run, and count the decoded pictures
// that were overwritten before any tick showed them.
//
//   video_bench [movie]     (default: the shipped res/movie/Login.mp4)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <vlc/vlc.h>

#include "cocos2d.h"
#include "render/SDLRenderer.h"
#include "video/VideoSprite.h"

using namespace cocos2d;
using Clock = std::chrono::steady_clock;

namespace {

constexpr float kScale = 1.6f;
constexpr int kW = 2048, kH = 1152;
constexpr auto kTick = std::chrono::microseconds(16667);
constexpr auto kLimit = std::chrono::seconds(30);

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct Result {
    double medianMs = 0.0;
    int ticks = 0;
    uint64_t decoded = 0;
    uint64_t lost = 0;
    bool ok = false;
};

// ---- the engine side: VideoSprite in a running scene ----

Result runSprite(const std::string& movie)
{
    Result result;
    Director* director = Director::getInstance();
    director->setContentScaleFactor(kScale);
    std::unique_ptr<SDLRenderer> renderer(SDLRenderer::createSoftware(kW, kH));
    renderer->setShowAll(Size(kW, kH), Size(1280, 720));
    director->setRenderer(renderer.get());

    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->mainLoop(0.f);
    std::atomic<bool> finished{false};
    VideoSprite* sprite = VideoSprite::create(movie);
    sprite->setPosition(Vec2(640, 360));
    sprite->videoCallback = [&](VideoSprite::VideoEnumType e) {
        if (e == VideoSprite::VideoEnumType::Finished) finished = true;
    };
    scene->addChild(sprite);
    sprite->play();

    std::vector<double> ms;
    const auto start = Clock::now();
    auto next = start;
    while (!finished && Clock::now() - start < kLimit) {
        std::this_thread::sleep_until(next);
        next += kTick;
        const auto t0 = Clock::now();
        director->mainLoop(1.f / 60.f);
        SDL_RenderFlush(renderer->getSDLRenderer());
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    result.ok = finished;
    result.medianMs = median(ms);
    result.ticks = static_cast<int>(ms.size());
    result.decoded = sprite->getFramesUploaded() + sprite->getFramesDropped();
    result.lost = sprite->getFramesDropped();
    sprite->removeFromParent();
    director->mainLoop(0.f);
    director->setRenderer(nullptr);
    director->reset();
    return result;
}

// ---- the baseline: libvlc into a buffer, the buffer into one SDL texture ----

struct Baseline {
    std::mutex lock;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(static_cast<std::size_t>(kW) * kH * 4u);
    uint64_t written = 0, copied = 0, lost = 0;
    std::atomic<bool> ended{false};
};

void* baseLock(void* opaque, void** planes)
{
    auto* b = static_cast<Baseline*>(opaque);
    b->lock.lock();
    planes[0] = b->buffer.data();
    return nullptr;
}
void baseUnlock(void* opaque, void*, void* const*)
{
    auto* b = static_cast<Baseline*>(opaque);
    if (b->written != b->copied) ++b->lost;
    ++b->written;
    b->lock.unlock();
}
void baseDisplay(void*, void*) {}
void baseEvent(const libvlc_event_t*, void* opaque) { static_cast<Baseline*>(opaque)->ended = true; }

Result runBaseline(const std::string& movie)
{
    Result result;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    SDL_Texture* texture =
        sdl ? SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, kW, kH) : nullptr;
    libvlc_instance_t* vlc = libvlc_new(0, nullptr);
    libvlc_media_player_t* player = vlc ? libvlc_media_player_new(vlc) : nullptr;
    libvlc_media_t* media = vlc ? libvlc_media_new_path(vlc, movie.c_str()) : nullptr;
    auto b = std::make_unique<Baseline>();
    if (texture && player && media) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        libvlc_video_set_callbacks(player, baseLock, baseUnlock, baseDisplay, b.get());
        libvlc_video_set_format(player, "RGBA", kW, kH, kW * 4);
        libvlc_event_attach(libvlc_media_player_event_manager(player), libvlc_MediaPlayerEndReached, baseEvent, b.get());
        libvlc_event_attach(libvlc_media_player_event_manager(player), libvlc_MediaPlayerEncounteredError, baseEvent,
                            b.get());
        libvlc_media_player_set_media(player, media);
        libvlc_media_player_play(player);

        std::vector<double> ms;
        uint64_t shown = 0;
        const auto start = Clock::now();
        auto next = start;
        while (!b->ended && Clock::now() - start < kLimit) {
            std::this_thread::sleep_until(next);
            next += kTick;
            const auto t0 = Clock::now();
            {
                std::lock_guard<std::mutex> guard(b->lock);
                if (b->written != b->copied) {
                    SDL_UpdateTexture(texture, nullptr, b->buffer.data(), kW * 4);
                    b->copied = b->written;
                    ++shown;
                }
            }
            SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
            SDL_RenderClear(sdl);
            SDL_RenderCopy(sdl, texture, nullptr, nullptr);
            SDL_RenderFlush(sdl);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        result.ok = b->ended;
        result.medianMs = median(ms);
        result.ticks = static_cast<int>(ms.size());
        libvlc_media_player_stop(player);
        std::lock_guard<std::mutex> guard(b->lock);
        result.decoded = shown + b->lost;
        result.lost = b->lost;
    }
    if (media) libvlc_media_release(media);
    if (player) libvlc_media_player_release(player);
    if (vlc) libvlc_release(vlc);
    if (texture) SDL_DestroyTexture(texture);
    if (sdl) SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string movie = argc > 1 ? argv[1] : std::string(CLASSBRIDGE_RES_DIR) + "movie/Login.mp4";
    FileUtils::getInstance()->addSearchPath(CLASSBRIDGE_RES_DIR, false);
    if (!FileUtils::getInstance()->isFileExist(movie)) {
        std::printf("no movie at %s\n", movie.c_str());
        return 1;
    }
    std::printf("movie %s, picture %d x %d (1280 x 720 at content scale %.1f), 60 ticks per second\n",
                movie.c_str(), kW, kH, kScale);
    const Result sprite = runSprite(movie);
    const Result base = runBaseline(movie);
    auto line = [](const char* name, const Result& r) {
        std::printf("%-10s median %7.3f ms per tick over %4d ticks, %4llu pictures decoded, %3llu never shown%s\n",
                    name, r.medianMs, r.ticks, static_cast<unsigned long long>(r.decoded),
                    static_cast<unsigned long long>(r.lost), r.ok ? "" : "  (did not reach the end)");
    };
    if (sprite.ticks > 0)
        std::printf("decoded %.1f pictures per second\n", static_cast<double>(sprite.decoded) * 60.0 / sprite.ticks);
    line("VideoSprite", sprite);
    line("SDL only", base);
    const double ratio = base.medianMs > 0.0 ? sprite.medianMs / base.medianMs : 0.0;
    std::printf("ratio %.3f (goal at most 1.2), pictures lost through VideoSprite: %llu (goal 0)\n", ratio,
                static_cast<unsigned long long>(sprite.lost));
    return sprite.ok && base.ok ? 0 : 1;
}
