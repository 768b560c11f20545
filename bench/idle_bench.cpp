// The cost of an unchanged screen: the program's real login screen, launched as the
// program launches it (1280 x 720 frame, shipped content), drawn by SDL's software
// renderer. Once the screen has settled (its entry animations over, nothing drawn
// for two seconds of ticks), rounds of 600 ticks at 1/60 s alternate between
//
//   idle   the director ticks as always (timers, actions, the visit and the
//          frame's recording); equal frames are not drawn;
//   drawn  the same ticks, each frame drawn and its picture flushed to the
//          surface (a redraw asked for before every tick): what every tick cost
//          before unchanged frames were left out.
//
// Printed: the main thread's CPU time of each kind (median of the rounds), per
// tick, and the ratio idle / drawn.
//
//   idle_bench [rounds]      (default 5 of each, after one warm-up round of each)
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "app/AppDelegate.h"
#include "classroom/LoginScene.h"
#include "cocos2d.h"
#include "render/SDLRenderer.h"

using namespace cocos2d;

namespace {

constexpr int kTicks = 600;
constexpr float kTick = 1.f / 60.f;

double threadSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Seconds of main-thread CPU for kTicks ticks; `drawn` asks for every frame to be drawn.
double round(Director* director, SDLRenderer* renderer, bool drawn)
{
    const double t0 = threadSeconds();
    for (int i = 0; i < kTicks; ++i) {
        if (drawn) director->requestRedraw();
        director->mainLoop(kTick);
        // A window presents each drawn frame; the surface gets it at once.
        if (drawn) SDL_RenderFlush(renderer->getSDLRenderer());
    }
    return threadSeconds() - t0;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // No sound device is needed to measure the screen.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string stage = CLASSBRIDGE_STAGE_DIR "/";
    const std::string writable = (std::filesystem::temp_directory_path() / "classbridge-idle-bench/").string();
    std::filesystem::create_directories(writable);
    FileUtils* files = FileUtils::getInstance();
    files->setDefaultResourceRootPath(stage);
    files->setWritablePath(writable);

    Director* director = Director::getInstance();
    HeadlessGLView* view = HeadlessGLView::create(Size(1280, 720));
    director->setOpenGLView(view);
    AppDelegate app;
    if (!app.applicationDidFinishLaunching()) {
        std::printf("the login screen could not be launched from %s\n", stage.c_str());
        return 1;
    }
    std::unique_ptr<SDLRenderer> renderer(SDLRenderer::createSoftware(1280, 720));
    renderer->setShowAll(Size(1280, 720), director->getWinSize());
    director->setRenderer(renderer.get());

    // Settle: tick until two seconds pass without a frame drawn (at most a minute).
    int quiet = 0, ticks = 0;
    while (quiet < 120 && ticks < 3600) {
        const int before = renderer->getDrawnFrameCount();
        director->mainLoop(kTick);
        director->getTextureCache()->waitForAsyncLoads();
        quiet = renderer->getDrawnFrameCount() == before ? quiet + 1 : 0;
        ++ticks;
    }
    if (!dynamic_cast<LoginScene*>(director->getRunningScene())) {
        std::printf("the running scene is not the login screen\n");
        return 1;
    }
    std::printf("login screen settled after %d ticks (%s)\n", ticks,
                quiet >= 120 ? "no frame drawn for 120 ticks" : "still drawing: it never settles");

    round(director, renderer.get(), false);  // warm-up of both kinds
    round(director, renderer.get(), true);
    std::vector<double> idle, drawn;
    const int drawnBefore = renderer->getDrawnFrameCount();
    for (int r = 0; r < rounds; ++r) {
        idle.push_back(round(director, renderer.get(), false));
        drawn.push_back(round(director, renderer.get(), true));
    }
    const int framesDrawn = renderer->getDrawnFrameCount() - drawnBefore;
    const double i = median(idle), d = median(drawn);
    std::printf("%d rounds of %d ticks each, main-thread CPU (median of rounds):\n", rounds, kTicks);
    std::printf("idle   %8.2f ms per %d ticks  (%6.1f us per tick)\n", i * 1e3, kTicks, i / kTicks * 1e6);
    std::printf("drawn  %8.2f ms per %d ticks  (%6.1f us per tick)\n", d * 1e3, kTicks, d / kTicks * 1e6);
    std::printf("ratio idle / drawn %.4f (%.2f %%); frames drawn in the measured rounds %d of %d drawn ticks\n",
                d > 0 ? i / d : 0.0, d > 0 ? 100.0 * i / d : 0.0, framesDrawn, rounds * kTicks);

    director->reset();
    director->setRenderer(nullptr);
    director->setOpenGLView(nullptr);
    return 0;
}
