// The main thread's cost of showing a movie through VideoSprite, against the
// plain one-copy use of the same libraries: libvlc renders into a buffer, the
// buffer goes into one SDL streaming texture with SDL_UpdateTexture, and the
// texture is drawn (no blending; the picture covers the target). Both play a
// 1280 x 720 movie at content scale 1.6 (a 2048 x 1152 picture) through the real
// libvlc on SDL's software renderer, at 60 ticks per second.
//
// The sides take turns, a whole playback each (A B C A B C ...), after a warm-up
// playback of each that is not counted. The third side is the plain path that
// also clears the target before drawing, which the engine's renderer leaves out
// under a picture that covers the output: it shows what that clear costs. Only the ticks that put a new picture on
// the screen are compared (a 25 fps movie leaves most 60 Hz ticks without one):
// their median and 95th percentile. The pictures libvlc delivered and the ones
// shown are counted against the movie's duration x frame rate.
//
// Two movies: the shipped login movie (25 fps) and a 60 fps clip made at run time
// with ffmpeg (a moving test picture; skipped, with a note, without ffmpeg).
//
//   video_bench [rounds]     (measured playbacks per side and movie, default 3)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
#include "video/VlcHost.h"

using namespace cocos2d;
using Clock = std::chrono::steady_clock;

namespace {

constexpr float kScale = 1.6f;
constexpr int kW = 2048, kH = 1152;
constexpr auto kTick = std::chrono::microseconds(16667);
constexpr auto kLimit = std::chrono::seconds(30);

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

// One playback of one side.
struct Round {
    std::vector<double> uploadTicks;  // ms of the ticks that showed a new picture
    std::vector<double> otherTicks;   // ms of the others
    uint64_t delivered = 0;           // pictures libvlc displayed into our buffers
    uint64_t shown = 0;               // pictures that went up to the screen
    bool ended = false;
};

struct Side {
    std::vector<double> uploadTicks, otherTicks;
    std::vector<uint64_t> delivered, shown;
    int endedRounds = 0, rounds = 0;
    void add(const Round& r)
    {
        uploadTicks.insert(uploadTicks.end(), r.uploadTicks.begin(), r.uploadTicks.end());
        otherTicks.insert(otherTicks.end(), r.otherTicks.begin(), r.otherTicks.end());
        delivered.push_back(r.delivered);
        shown.push_back(r.shown);
        endedRounds += r.ended ? 1 : 0;
        ++rounds;
    }
};

// ---- VideoSprite in a running scene ----

Round playSprite(const std::string& movie)
{
    Round round;
    Director* director = Director::getInstance();
    director->setContentScaleFactor(kScale);
    std::unique_ptr<SDLRenderer> renderer(SDLRenderer::createSoftware(kW, kH));
    renderer->setShowAll(Size(kW, kH), Size(1280, 720));
    director->setRenderer(renderer.get());
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->mainLoop(0.f);

    bool finished = false;
    VideoSprite* sprite = VideoSprite::create(movie);
    sprite->setPosition(Vec2(640, 360));
    sprite->videoCallback = [&](VideoSprite::VideoEnumType e) {
        if (e == VideoSprite::VideoEnumType::Finished) finished = true;
    };
    scene->addChild(sprite);
    sprite->play();

    const auto start = Clock::now();
    auto next = start;
    while (!finished && Clock::now() - start < kLimit) {
        std::this_thread::sleep_until(next);
        next += kTick;
        const uint64_t before = sprite->getFramesUploaded();
        const auto t0 = Clock::now();
        director->mainLoop(1.f / 60.f);
        SDL_RenderFlush(renderer->getSDLRenderer());
        const double ms = msSince(t0);
        (sprite->getFramesUploaded() != before ? round.uploadTicks : round.otherTicks).push_back(ms);
    }
    round.ended = finished;
    round.shown = sprite->getFramesUploaded();
    round.delivered = sprite->getFramesUploaded() + sprite->getFramesDropped();
    sprite->removeFromParent();
    director->mainLoop(0.f);
    VlcHost::drain();  // the player is stopped and released on the worker
    director->setRenderer(nullptr);
    director->reset();
    return round;
}

// ---- the plain path: libvlc into a buffer, the buffer into one SDL texture ----

struct Plain {
    std::mutex lock;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(static_cast<std::size_t>(kW) * kH * 4u);
    uint64_t displayed = 0, uploaded = 0;
    std::atomic<bool> ended{false};
};

void* plainLock(void* opaque, void** planes)
{
    auto* p = static_cast<Plain*>(opaque);
    p->lock.lock();
    planes[0] = p->buffer.data();
    return nullptr;
}
void plainUnlock(void* opaque, void*, void* const*) { static_cast<Plain*>(opaque)->lock.unlock(); }
void plainDisplay(void* opaque, void*)
{
    auto* p = static_cast<Plain*>(opaque);
    std::lock_guard<std::mutex> guard(p->lock);
    ++p->displayed;
}
void plainEvent(const libvlc_event_t*, void* opaque) { static_cast<Plain*>(opaque)->ended = true; }

struct PlainTarget {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    SDL_Texture* texture =
        sdl ? SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, kW, kH) : nullptr;
    PlainTarget()
    {
        if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    }
    ~PlainTarget()
    {
        if (texture) SDL_DestroyTexture(texture);
        if (sdl) SDL_DestroyRenderer(sdl);
        if (surface) SDL_FreeSurface(surface);
    }
};

// With `clear`, the target is cleared before the picture is drawn, as the
// engine's renderer would do without its rule for a covering picture.
Round playPlain(libvlc_instance_t* vlc, PlainTarget& target, const std::string& movie, bool clear)
{
    Round round;
    libvlc_media_player_t* player = libvlc_media_player_new(vlc);
    libvlc_media_t* media = libvlc_media_new_path(vlc, movie.c_str());
    if (!player || !media || !target.texture) {
        if (media) libvlc_media_release(media);
        if (player) libvlc_media_player_release(player);
        return round;
    }
    auto p = std::make_unique<Plain>();
    libvlc_video_set_callbacks(player, plainLock, plainUnlock, plainDisplay, p.get());
    libvlc_video_set_format(player, "RGBA", kW, kH, kW * 4);
    libvlc_event_manager_t* events = libvlc_media_player_event_manager(player);
    libvlc_event_attach(events, libvlc_MediaPlayerEndReached, plainEvent, p.get());
    libvlc_event_attach(events, libvlc_MediaPlayerEncounteredError, plainEvent, p.get());
    libvlc_media_player_set_media(player, media);
    libvlc_media_release(media);
    libvlc_media_player_play(player);

    const auto start = Clock::now();
    auto next = start;
    while (!p->ended && Clock::now() - start < kLimit) {
        std::this_thread::sleep_until(next);
        next += kTick;
        const auto t0 = Clock::now();
        bool uploaded = false;
        // While libvlc writes the next picture the buffer stays locked: this tick
        // then draws what the texture has, and the upload waits for the next one.
        if (p->lock.try_lock()) {
            if (p->displayed != p->uploaded) {
                SDL_UpdateTexture(target.texture, nullptr, p->buffer.data(), kW * 4);
                p->uploaded = p->displayed;
                ++round.shown;
                uploaded = true;
            }
            p->lock.unlock();
        }
        if (clear) {
            SDL_SetRenderDrawColor(target.sdl, 0, 0, 0, 255);
            SDL_RenderClear(target.sdl);
        }
        SDL_RenderCopy(target.sdl, target.texture, nullptr, nullptr);
        SDL_RenderFlush(target.sdl);
        const double ms = msSince(t0);
        (uploaded ? round.uploadTicks : round.otherTicks).push_back(ms);
    }
    round.ended = p->ended;
    libvlc_media_player_stop(player);
    libvlc_media_player_release(player);
    round.delivered = p->displayed;
    return round;
}

// ---- the movies ----

struct Movie {
    std::string name, path;
    double seconds = 0.0, fps = 0.0;
    long expected() const { return static_cast<long>(seconds * fps + 0.5); }
};

// Duration and frame rate as libvlc reads them from the file.
bool describe(libvlc_instance_t* vlc, Movie& movie)
{
    libvlc_media_t* media = libvlc_media_new_path(vlc, movie.path.c_str());
    if (!media) return false;
    libvlc_media_parse_with_options(media, libvlc_media_parse_local, 5000);
    const auto start = Clock::now();
    while (libvlc_media_get_parsed_status(media) != libvlc_media_parsed_status_done && msSince(start) < 6000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    movie.seconds = static_cast<double>(libvlc_media_get_duration(media)) / 1000.0;
    libvlc_media_track_t** tracks = nullptr;
    const unsigned count = libvlc_media_tracks_get(media, &tracks);
    for (unsigned i = 0; i < count; ++i) {
        if (tracks[i]->i_type == libvlc_track_video && tracks[i]->video && tracks[i]->video->i_frame_rate_den > 0)
            movie.fps = static_cast<double>(tracks[i]->video->i_frame_rate_num) / tracks[i]->video->i_frame_rate_den;
    }
    if (count) libvlc_media_tracks_release(tracks, count);
    libvlc_media_release(media);
    return movie.seconds > 0.0 && movie.fps > 0.0;
}

// A 4 s, 1280 x 720, 60 fps H.264 clip of ffmpeg's moving test picture.
bool make60(const std::string& out)
{
    const std::string command = "ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=60 -t 4 -c:v libx264 "
                                "-preset veryfast -pix_fmt yuv420p -profile:v main \"" + out + "\" 2>&1";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(out);
}

void printSide(const char* name, const Side& s)
{
    std::printf("  %-12s upload ticks: %4zu  median %7.3f ms  p95 %7.3f ms   other ticks: %4zu  median %6.3f ms\n", name,
                s.uploadTicks.size(), percentile(s.uploadTicks, 0.5), percentile(s.uploadTicks, 0.95),
                s.otherTicks.size(), percentile(s.otherTicks, 0.5));
}

void printCounts(const char* name, const Side& s, long expected)
{
    std::printf("  %-12s pictures per playback (expected %ld): delivered", name, expected);
    for (uint64_t d : s.delivered) std::printf(" %llu", static_cast<unsigned long long>(d));
    std::printf(", shown");
    for (uint64_t d : s.shown) std::printf(" %llu", static_cast<unsigned long long>(d));
    std::printf("; reached the end %d of %d\n", s.endedRounds, s.rounds);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    FileUtils::getInstance()->addSearchPath(CLASSBRIDGE_RES_DIR, false);
    libvlc_instance_t* vlc = libvlc_new(0, nullptr);
    if (!vlc) {
        std::printf("libvlc could not start\n");
        return 1;
    }
    VlcHost::prepare();

    std::vector<Movie> movies;
    movies.push_back({"login movie", std::string(CLASSBRIDGE_RES_DIR) + "movie/Login.mp4"});
    const std::filesystem::path temp = std::filesystem::temp_directory_path() /
                                       ("video_bench_" + std::to_string(static_cast<long long>(Clock::now().time_since_epoch().count())));
    std::filesystem::create_directories(temp);
    const std::string clip60 = (temp / "clip60.mp4").string();
    if (make60(clip60)) {
        movies.push_back({"60 fps clip", clip60});
    } else {
        std::printf("note: no 60 fps clip (ffmpeg with libx264 is needed: apt-get install ffmpeg)\n");
    }

    std::printf("picture %d x %d (1280 x 720 at content scale %.1f), SDL software renderer, 60 ticks per second,\n"
                "%d measured playbacks per side and movie after one warm-up each, sides alternating\n",
                kW, kH, kScale, rounds);
    PlainTarget target;
    bool ok = true;
    for (Movie& movie : movies) {
        if (!describe(vlc, movie)) {
            std::printf("%s: cannot read %s\n", movie.name.c_str(), movie.path.c_str());
            ok = false;
            continue;
        }
        Side sprite, plain, cleared;
        playSprite(movie.path);
        playPlain(vlc, target, movie.path, false);
        playPlain(vlc, target, movie.path, true);
        for (int i = 0; i < rounds; ++i) {
            sprite.add(playSprite(movie.path));
            plain.add(playPlain(vlc, target, movie.path, false));
            cleared.add(playPlain(vlc, target, movie.path, true));
        }
        std::printf("\n%s: %.2f s at %.2f fps = %ld pictures\n", movie.name.c_str(), movie.seconds, movie.fps,
                    movie.expected());
        printSide("VideoSprite", sprite);
        printSide("plain SDL", plain);
        printSide("plain+clear", cleared);
        auto ratio = [](const Side& a, const Side& b, double p) {
            const double base = percentile(b.uploadTicks, p);
            return base > 0 ? percentile(a.uploadTicks, p) / base : 0.0;
        };
        std::printf("  ratio on upload ticks, VideoSprite / plain SDL: median %.3f, p95 %.3f (goal at most 1.2)\n",
                    ratio(sprite, plain, 0.5), ratio(sprite, plain, 0.95));
        std::printf("  (VideoSprite / plain SDL that also clears the target: median %.3f, "
                    "p95 %.3f)\n",
                    ratio(sprite, cleared, 0.5), ratio(sprite, cleared, 0.95));
        printCounts("VideoSprite", sprite, movie.expected());
        printCounts("plain SDL", plain, movie.expected());
        printCounts("plain+clear", cleared, movie.expected());
        ok = ok && sprite.endedRounds == rounds && plain.endedRounds == rounds && cleared.endedRounds == rounds;
    }
    VlcHost::shutdown();
    libvlc_release(vlc);
    std::filesystem::remove_all(temp);
    return ok ? 0 : 1;
}
