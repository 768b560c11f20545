// One frame of the engine (visit + draw) against the same quads drawn straight
// through SDL, on the software renderer and, when a display exists, a window's.
//
//   render_bench [frames]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "cocos2d.h"
#include "render/SDLRenderer.h"

using namespace cocos2d;

namespace {

constexpr int kSprites = 300;
constexpr int kTextures = 10;
constexpr int kTexts = 20;

// The quads as SDL sees them, recorded once from the engine's own frame so that
// both sides draw exactly the same geometry.
struct Recorded {
    SDL_Texture* texture;
    std::vector<SDL_Vertex> vertices;
};

class RecordingRenderer : public Renderer {
public:
    SDLRenderer* real = nullptr;
    std::vector<std::pair<Texture2D*, std::vector<V3F_C4B_T2F>>> quads;
    std::vector<Mat4> transforms;
    void drawTriangles(Texture2D* texture, const V3F_C4B_T2F* v, int n, const unsigned short*, int, const Mat4& t,
                       const BlendFunc&) override
    {
        quads.emplace_back(texture, std::vector<V3F_C4B_T2F>(v, v + n));
        transforms.push_back(t);
    }
};

Texture2D* makeTexture(int seed)
{
    const int w = 64, h = 64;
    std::vector<uint8_t> px(static_cast<std::size_t>(w) * h * 4u);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = px.data() + (static_cast<std::size_t>(y) * w + x) * 4u;
            p[0] = static_cast<uint8_t>(x * 4 + seed * 20);
            p[1] = static_cast<uint8_t>(y * 4);
            p[2] = static_cast<uint8_t>(seed * 25);
            const int dx = x - 32, dy = y - 32;
            p[3] = dx * dx + dy * dy < 30 * 30 ? 255 : 0;
        }
    }
    auto* t = new Texture2D();
    t->initWithPixels(std::move(px), w, h);
    t->autorelease();
    return t;
}

Scene* buildScene(std::vector<Texture2D*>& textures)
{
    auto* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(40, 60, 90, 255)));
    unsigned state = 12345;
    auto next = [&state](int n) {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7fff) % n;
    };
    for (int i = 0; i < kTextures; ++i) textures.push_back(makeTexture(i));
    for (int i = 0; i < kSprites; ++i) {
        auto* s = Sprite::createWithTexture(textures[static_cast<std::size_t>(i % kTextures)]);
        s->setPosition(static_cast<float>(next(1280)), static_cast<float>(next(720)));
        s->setScale(0.5f + static_cast<float>(next(100)) / 100.f);
        s->setRotation(static_cast<float>(next(360)));
        s->setColor(Color3B(static_cast<uint8_t>(155 + next(100)), static_cast<uint8_t>(155 + next(100)),
                            static_cast<uint8_t>(155 + next(100))));
        scene->addChild(s);
    }
    for (int i = 0; i < kTexts; ++i) {
        auto* label = Label::createWithTTF("Group " + std::to_string(i + 1) + ": 12 points", "fonts/DejaVuSans.ttf", 24);
        label->setPosition(static_cast<float>(100 + (i % 4) * 300), static_cast<float>(80 + (i / 4) * 130));
        scene->addChild(label);
    }
    auto* animation = Animation::create();
    for (int i = 0; i < 4; ++i) animation->addSpriteFrame(SpriteFrame::createWithTexture(textures[i], Rect(0, 0, 64, 64)));
    animation->setDelayPerUnit(0.1f);
    animation->setLoops(1);
    auto* animated = Sprite::createWithTexture(textures[0]);
    animated->setPosition(640, 360);
    animated->setScale(3.f);
    animated->runAction(RepeatForever::create(Animate::create(animation)));
    scene->addChild(animated);
    return scene;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

using Clock = std::chrono::steady_clock;

void measure(const char* name, SDLRenderer* renderer, Scene* scene, int frames)
{
    SDL_Renderer* sdl = renderer->getSDLRenderer();
    // Record the frame's quads once, in pixels, with the renderer's own textures.
    RecordingRenderer recorder;
    scene->visit(&recorder, Mat4::IDENTITY, 0);
    renderer->beginFrame();
    scene->visit(renderer, Mat4::IDENTITY, 0);  // uploads every texture once
    renderer->endFrame();
    SDL_RenderFlush(sdl);
    std::vector<Recorded> baseline;
    const Rect vp(0, 0, 1280, 720);
    for (std::size_t i = 0; i < recorder.quads.size(); ++i) {
        Recorded r;
        Texture2D* t = recorder.quads[i].first;
        Texture2D::Backing* b = t ? t->findBacking(renderer) : nullptr;
        r.texture = b ? static_cast<SDL_Texture*>(b->handle) : nullptr;
        for (const V3F_C4B_T2F& v : recorder.quads[i].second) {
            const Vec2 w = recorder.transforms[i].transformPoint(Vec2(v.vertices.x, v.vertices.y));
            r.vertices.push_back(SDL_Vertex{SDL_FPoint{vp.origin.x + w.x, 720.f - w.y},
                                            SDL_Color{v.colors.r, v.colors.g, v.colors.b, v.colors.a},
                                            SDL_FPoint{v.texCoords.u, v.texCoords.v}});
        }
        baseline.push_back(std::move(r));
    }
    static const int indices[6] = {0, 1, 2, 2, 1, 3};

    std::vector<double> engineMs, sdlMs;
    for (int round = 0; round < frames; ++round) {
        auto t0 = Clock::now();
        renderer->beginFrame();
        scene->visit(renderer, Mat4::IDENTITY, 0);
        renderer->endFrame();
        SDL_RenderFlush(sdl);
        auto t1 = Clock::now();

        SDL_RenderSetClipRect(sdl, nullptr);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        for (const Recorded& r : baseline) {
            if (r.texture) SDL_SetTextureBlendMode(r.texture, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
            SDL_RenderGeometry(sdl, r.texture, r.vertices.data(), static_cast<int>(r.vertices.size()), indices, 6);
        }
        if (renderer != nullptr && std::string(name) == "window") SDL_RenderPresent(sdl);
        SDL_RenderFlush(sdl);
        auto t2 = Clock::now();
        engineMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        sdlMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    const double e = median(engineMs), b = median(sdlMs);
    std::printf("%-9s %4zu quads  engine median %7.3f ms  SDL baseline median %7.3f ms  ratio %.3f\n", name,
                baseline.size(), e, b, b > 0 ? e / b : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
    FileUtils::getInstance()->addSearchPath(CLASSBRIDGE_RES_DIR, false);
    Director* director = Director::getInstance();
    std::vector<Texture2D*> textures;
    Scene* scene = buildScene(textures);
    director->runWithScene(scene);
    director->mainLoop(0.f);
    director->mainLoop(0.05f);  // the animation shows its first frames

    std::unique_ptr<SDLRenderer> software(SDLRenderer::createSoftware(1280, 720));
    measure("software", software.get(), scene, frames);
    software.reset();

    if (std::getenv("DISPLAY") && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        SDL_Window* window = SDL_CreateWindow("render bench", 0, 0, 1280, 720, SDL_WINDOW_SHOWN);
        if (window) {
            std::unique_ptr<SDLRenderer> windowed(SDLRenderer::createForWindow(window));
            if (windowed) {
                windowed->setShowAll(Size(1280, 720), Size(1280, 720));
                windowed->setPresentOnEnd(true);
                SDL_RendererInfo info;
                SDL_GetRendererInfo(windowed->getSDLRenderer(), &info);
                std::printf("window renderer: %s\n", info.name);
                measure("window", windowed.get(), scene, frames);
            }
            windowed.reset();
            SDL_DestroyWindow(window);
        }
    } else {
        std::printf("window    no display: skipped\n");
    }
    director->reset();
    return 0;
}
