#include "platform/Application.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#if defined(__linux__)
#include <time.h>
#endif

#include "audio/AudioEngine.h"
#include "platform/GLView.h"
#include "scene/Director.h"

namespace cocos2d {

namespace {

// The calling thread's processor time in ms, where the platform tells it cheaply
// (the frame log's third figure: the tick's work without the time the thread
// waited for a processor); -1 elsewhere.
double threadCpuMs()
{
#if defined(__linux__)
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0) return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
#endif
    return -1.0;
}

} // namespace

Application* Application::s_instance = nullptr;

Application::Application()
{
    s_instance = this;
}

Application::~Application()
{
    if (s_instance == this) s_instance = nullptr;
}

Application* Application::getInstance()
{
    return s_instance;
}

int Application::run()
{
    initGLContextAttrs();
    if (!applicationDidFinishLaunching()) return 1;

    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    if (!view) return 1;
    view->retain();

    using clock = std::chrono::steady_clock;
    auto deadline = clock::now();
    // Diagnostics: with CLASSBRIDGE_FRAME_LOG=path every tick writes one line,
    // "<ms since the loop began> <ms the tick took> <processor ms of the main
    // thread on it, -1 where unknown>", followed by " scene" when the running
    // scene changed. "-" writes to the standard error, among the program's log lines.
    std::FILE* frameLog = nullptr;
    if (const char* path = std::getenv("CLASSBRIDGE_FRAME_LOG"); path && *path)
        frameLog = std::string(path) == "-" ? stderr : std::fopen(path, "w");
    const auto loopStart = clock::now();
    const Scene* loggedScene = nullptr;
    while (!view->windowShouldClose() && !director->isEnded()) {
        const auto tickStart = clock::now();
        const double cpuStart = frameLog ? threadCpuMs() : 0.0;
        // Input gathered since the last tick is dispatched before the tick.
        view->pollEvents();
        if (view->windowShouldClose()) break;
        director->mainLoop();
        if (frameLog) {
            using ms = std::chrono::duration<double, std::milli>;
            const double spent = ms(clock::now() - tickStart).count();
            const double cpu = cpuStart >= 0.0 ? threadCpuMs() - cpuStart : -1.0;
            const Scene* scene = director->getRunningScene();
            std::fprintf(frameLog, "%.3f %.3f %.3f%s\n", ms(tickStart - loopStart).count(), spent, cpu,
                         scene != loggedScene ? " scene" : "");
            std::fflush(frameLog);
            loggedScene = scene;
        }

        const auto interval = std::chrono::duration_cast<clock::duration>(
            std::chrono::duration<double>(director->getAnimationInterval()));
        deadline += interval;
        const auto now = clock::now();
        if (deadline < now - interval) deadline = now;  // fell behind: do not race to catch up
        std::this_thread::sleep_until(deadline);
    }

    if (frameLog && frameLog != stderr) std::fclose(frameLog);
    director->reset();
    // Sound ends with the director, while the window and SDL are still there.
    experimental::AudioEngine::end();
    view->end();
    director->setOpenGLView(nullptr);
    view->release();
    return 0;
}

} // namespace cocos2d
