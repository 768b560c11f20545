// Opens a real window through the engine's view, draws a fixture scene, and checks
// an X server screenshot of it.
//
//   window_probe --run READY_FILE      draw until killed (at most 20 s); touch READY_FILE
//                                      once 30 frames are on screen
//   window_probe --check SHOT.xwd W H  check the screenshot of a W x H screen
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cocos2d.h"
#include "support/XwdShot.h"

using namespace cocos2d;

namespace {

// Fixture: white design area, a red square in the middle, a green square in the
// design area's bottom-left corner.
class FixtureScene : public Scene {
public:
    std::string readyFile;
    int frames = 0;

    static FixtureScene* create(const std::string& ready)
    {
        auto* s = new FixtureScene();
        s->init();
        s->readyFile = ready;
        s->autorelease();
        return s;
    }
    bool init() override
    {
        Scene::init();
        addChild(LayerColor::create(Color4B(255, 255, 255, 255)));
        auto* red = LayerColor::create(Color4B(255, 0, 0, 255), 200, 200);
        red->setPosition(540, 260);
        addChild(red);
        auto* green = LayerColor::create(Color4B(0, 255, 0, 255), 100, 100);
        addChild(green);
        scheduleUpdate();
        return true;
    }
    void update(float) override
    {
        if (++frames == 30 && !readyFile.empty()) std::ofstream(readyFile) << "ready\n";
        if (frames > 60 * 20) Director::getInstance()->end();
    }
};

class ProbeApp : public Application {
public:
    std::string readyFile;
    bool applicationDidFinishLaunching() override
    {
        auto* view = GLViewImpl::createWithFullScreen("Classbridge window check");
        if (!view) return false;
        Director::getInstance()->setOpenGLView(view);
        view->setDesignResolutionSize(1280, 720, ResolutionPolicy::SHOW_ALL);
        Director::getInstance()->runWithScene(FixtureScene::create(readyFile));
        return true;
    }
    void applicationDidEnterBackground() override { Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { Director::getInstance()->startAnimation(); }
};

int check(const std::string& path, int screenW, int screenH)
{
    cbtest::xwd::Shot shot;
    if (!cbtest::xwd::readXwd(path, shot) || shot.w != screenW || shot.h != screenH) {
        std::fprintf(stderr, "cannot read a %d x %d screenshot from %s\n", screenW, screenH, path.c_str());
        return 2;
    }
    const int w = shot.w, h = shot.h;
    const float s = std::min(w / 1280.f, h / 720.f);
    const float vx = (w - 1280.f * s) / 2.f, vy = (h - 720.f * s) / 2.f;  // from the top
    auto pixel = [&](float x, float y) {
        const int xi = static_cast<int>(x), yi = static_cast<int>(y);
        const uint8_t* p = shot.at(xi, yi);
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    };
    // Design point to screen pixel (y down).
    auto at = [&](float dx, float dy) { return pixel(vx + dx * s, vy + (720.f - dy) * s); };
    struct Expect {
        const char* what;
        uint32_t got, want;
    };
    const Expect expects[] = {
        {"top bar", pixel(w / 2.f, vy / 2.f), 0x000000},
        {"bottom bar", pixel(w / 2.f, h - vy / 2.f), 0x000000},
        {"white design area", at(300, 500), 0xFFFFFF},
        {"red centre", at(640, 360), 0xFF0000},
        {"green bottom-left corner", at(20, 20), 0x00FF00},
    };
    int failures = 0;
    for (const Expect& e : expects) {
        const bool ok = e.got == e.want;
        std::printf("%-26s %06X (want %06X) %s\n", e.what, e.got, e.want, ok ? "ok" : "WRONG");
        failures += ok ? 0 : 1;
    }
    if (vy < 1.f && vx < 1.f) {
        std::printf("the screen is 16:9: no bars to check\n");
        return 2;
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--run") == 0) {
        ProbeApp app;
        app.readyFile = argv[2];
        return app.run();
    }
    if (argc >= 5 && std::strcmp(argv[1], "--check") == 0) {
        return check(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    }
    std::fprintf(stderr, "usage: window_probe --run READY_FILE | --check SHOT.xwd W H\n");
    return 2;
}
