#include "platform/Application.h"

#include <chrono>
#include <thread>

#include "audio/AudioEngine.h"
#include "platform/GLView.h"
#include "scene/Director.h"

namespace cocos2d {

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
    while (!view->windowShouldClose() && !director->isEnded()) {
        // Input gathered since the last tick is dispatched before the tick.
        view->pollEvents();
        if (view->windowShouldClose()) break;
        director->mainLoop();

        const auto interval = std::chrono::duration_cast<clock::duration>(
            std::chrono::duration<double>(director->getAnimationInterval()));
        deadline += interval;
        const auto now = clock::now();
        if (deadline < now - interval) deadline = now;  // fell behind: do not race to catch up
        std::this_thread::sleep_until(deadline);
    }

    director->reset();
    // Sound ends with the director, while the window and SDL are still there.
    experimental::AudioEngine::end();
    view->end();
    director->setOpenGLView(nullptr);
    view->release();
    return 0;
}

} // namespace cocos2d
