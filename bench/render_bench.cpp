// A frame of the engine against the same quads drawn straight through SDL, on the
// software renderer and, when a display exists, a window's renderer. Two scenes:
//
//   mixed    300 turned and tinted 64 px sprites of 10 textures, 20 labels and an
//            animated sprite over a colour layer;
//   sprites  2 000 axis-aligned 16 px sprites of one texture, each moving back and
//            forth under a running action, so that rasterising no longer hides
//            the engine's own cost.
//
// The engine side is a whole director tick: scheduler and actions, the visit, the
// frame's recording and comparison, and its drawing (asked for on every tick, so
// that every measured frame is drawn). The baseline computes the same motion in
// plain code and draws the same quads with the plainest fast SDL calls: one
// SDL_RenderCopyF per axis-aligned sprite on the software renderer (what SDL itself
// turns such quads into), SDL_RenderGeometry on the window's (one call for the
// sprites of one texture); the mixed scene's quads are recorded once from the
// engine and drawn with one SDL_RenderGeometry each. Both sides flush (and present,
// for a window) every frame; frames alternate between the two sides after a warm-up,
// and the figures are medians over the frames: of the main thread's CPU time on the
// software renderer (which draws on that thread), of wall time for a window (whose
// driver may draw on threads of its own).
//
//   render_bench [frames] [mixed|sprites]      (default 300 frames, both scenes)
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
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
constexpr int kMovers = 2000;
constexpr int kMoverSide = 16;
constexpr float kTick = 1.f / 60.f;
constexpr int kWarmUp = 30;

using Clock = std::chrono::steady_clock;

// Milliseconds of the main thread's CPU time, or of wall time.
double now(bool wall)
{
    if (wall) return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

std::vector<uint8_t> discPixels(int w, int h, int seed)
{
    std::vector<uint8_t> px(static_cast<std::size_t>(w) * h * 4u);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = px.data() + (static_cast<std::size_t>(y) * w + x) * 4u;
            p[0] = static_cast<uint8_t>(x * 256 / w + seed * 20);
            p[1] = static_cast<uint8_t>(y * 256 / h);
            p[2] = static_cast<uint8_t>(seed * 25);
            const int dx = 2 * x + 1 - w, dy = 2 * y + 1 - h;
            p[3] = dx * dx + dy * dy < w * w * 94 / 100 ? 255 : 0;
        }
    }
    return px;
}

Texture2D* makeTexture(int w, int h, int seed)
{
    auto* t = new Texture2D();
    t->initWithPixels(discPixels(w, h, seed), w, h);
    t->autorelease();
    return t;
}

struct Figures {
    double engine = 0, baseline = 0;
    std::size_t quads = 0;
};

void print(const char* renderer, const char* scene, const Figures& f)
{
    std::printf("%-8s %-8s %5zu quads  engine median %7.3f ms  SDL baseline median %7.3f ms  ratio %.3f\n", renderer,
                scene, f.quads, f.engine, f.baseline, f.baseline > 0 ? f.engine / f.baseline : 0.0);
}

// One engine tick, drawn.
double engineFrame(Director* director, SDLRenderer* renderer, bool window)
{
    const double t0 = now(window);
    director->requestRedraw();
    director->mainLoop(kTick);
    if (!window) SDL_RenderFlush(renderer->getSDLRenderer());
    return now(window) - t0;
}

void endBaselineFrame(SDL_Renderer* sdl, bool window)
{
    if (window) {
        SDL_RenderPresent(sdl);
    } else {
        SDL_RenderFlush(sdl);
    }
}

void clearBaseline(SDL_Renderer* sdl)
{
    SDL_RenderSetClipRect(sdl, nullptr);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
}

// Engine ticks and baseline frames one after the other, warm-up first.
Figures alternate(Director* director, SDLRenderer* renderer, bool window, int frames,
                  const std::function<double()>& baselineFrame)
{
    std::vector<double> engineMs, sdlMs;
    for (int i = 0; i < kWarmUp + frames; ++i) {
        const double e = engineFrame(director, renderer, window);
        const double b = baselineFrame();
        if (i < kWarmUp) continue;
        engineMs.push_back(e);
        sdlMs.push_back(b);
    }
    return Figures{median(engineMs), median(sdlMs), 0};
}

// ---- the mixed scene ----------------------------------------------------------------

Scene* buildMixed()
{
    auto* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(40, 60, 90, 255)));
    unsigned state = 12345;
    auto next = [&state](int n) {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7fff) % n;
    };
    std::vector<Texture2D*> textures;
    for (int i = 0; i < kTextures; ++i) textures.push_back(makeTexture(64, 64, i));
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

// The quads as SDL sees them, recorded from the engine's own frame so that both
// sides draw exactly the same geometry.
class RecordingRenderer : public Renderer {
public:
    struct Quad {
        Texture2D* texture;
        std::vector<V3F_C4B_T2F> vertices;
        Mat4 transform;
    };
    std::vector<Quad> quads;
    void drawTriangles(Texture2D* texture, const V3F_C4B_T2F* v, int n, const unsigned short*, int, const Mat4& t,
                       const BlendFunc&) override
    {
        quads.push_back(Quad{texture, std::vector<V3F_C4B_T2F>(v, v + n), t});
    }
};

Figures measureMixed(Director* director, SDLRenderer* renderer, bool window, int frames)
{
    SDL_Renderer* sdl = renderer->getSDLRenderer();
    Scene* scene = buildMixed();
    director->runWithScene(scene);
    director->setRenderer(renderer);
    director->mainLoop(0.f);
    director->mainLoop(0.05f);  // the animation shows its first frames

    // The baseline's own textures and quads, in output pixels.
    RecordingRenderer recorder;
    scene->visit(&recorder, Mat4::IDENTITY, 0);
    std::map<Texture2D*, SDL_Texture*> ownTextures;
    struct Drawn {
        SDL_Texture* texture;
        std::vector<SDL_Vertex> vertices;
    };
    std::vector<Drawn> baseline;
    for (const RecordingRenderer::Quad& q : recorder.quads) {
        Drawn d{nullptr, {}};
        if (q.texture) {
            SDL_Texture*& own = ownTextures[q.texture];
            if (!own) {
                own = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                        q.texture->getPixelsWide(), q.texture->getPixelsHigh());
                SDL_UpdateTexture(own, nullptr, q.texture->getPixels().data(), q.texture->getPixelsWide() * 4);
                SDL_SetTextureBlendMode(own, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(own, SDL_ScaleModeLinear);
            }
            d.texture = own;
        }
        for (const V3F_C4B_T2F& v : q.vertices) {
            const Vec2 w = q.transform.transformPoint(Vec2(v.vertices.x, v.vertices.y));
            d.vertices.push_back(SDL_Vertex{SDL_FPoint{w.x, 720.f - w.y},
                                            SDL_Color{v.colors.r, v.colors.g, v.colors.b, v.colors.a},
                                            SDL_FPoint{v.texCoords.u, v.texCoords.v}});
        }
        baseline.push_back(std::move(d));
    }
    static const int indices[6] = {0, 1, 2, 2, 1, 3};
    const auto baselineFrame = [&] {
        const double t0 = now(window);
        clearBaseline(sdl);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        for (const Drawn& d : baseline) {
            SDL_RenderGeometry(sdl, d.texture, d.vertices.data(), static_cast<int>(d.vertices.size()), indices, 6);
        }
        endBaselineFrame(sdl, window);
        return now(window) - t0;
    };

    Figures f = alternate(director, renderer, window, frames, baselineFrame);
    for (auto& entry : ownTextures) SDL_DestroyTexture(entry.second);
    director->reset();
    f.quads = baseline.size();
    return f;
}

// ---- the moving sprites ----------------------------------------------------------------

struct Mover {
    float x0, y;
    float duration;  // of one way
};

std::vector<Mover> movers()
{
    std::vector<Mover> out;
    unsigned state = 777;
    auto next = [&state](int n) {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7fff) % n;
    };
    for (int i = 0; i < kMovers; ++i) {
        out.push_back(Mover{static_cast<float>(8 + next(1200)), static_cast<float>(8 + next(700)),
                            0.4f + 0.1f * static_cast<float>(i % 5)});
    }
    return out;
}

constexpr float kTravel = 40.f;

// Where a mover is after t seconds: out along x over one duration, back over the next.
float moverX(const Mover& m, double t)
{
    const double phase = std::fmod(t, 2.0 * m.duration) / m.duration;
    return m.x0 + static_cast<float>(kTravel * (phase < 1.0 ? phase : 2.0 - phase));
}

Figures measureMovers(Director* director, SDLRenderer* renderer, bool window, int frames)
{
    SDL_Renderer* sdl = renderer->getSDLRenderer();
    const std::vector<Mover> list = movers();
    Texture2D* texture = makeTexture(kMoverSide, kMoverSide, 3);
    auto* scene = Scene::create();
    for (const Mover& m : list) {
        auto* s = Sprite::createWithTexture(texture);
        s->setPosition(m.x0, m.y);
        s->runAction(RepeatForever::create(Sequence::create(MoveBy::create(m.duration, Vec2(kTravel, 0)),
                                                            MoveBy::create(m.duration, Vec2(-kTravel, 0)), nullptr)));
        scene->addChild(s);
    }
    director->runWithScene(scene);
    director->setRenderer(renderer);
    director->mainLoop(0.f);

    SDL_Texture* own = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kMoverSide, kMoverSide);
    SDL_UpdateTexture(own, nullptr, texture->getPixels().data(), kMoverSide * 4);
    SDL_SetTextureBlendMode(own, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(own, SDL_ScaleModeLinear);
    std::vector<SDL_Vertex> vertices(list.size() * 4);
    std::vector<int> indices;
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        for (int k : {0, 1, 2, 2, 1, 3}) indices.push_back(i * 4 + k);
    }
    double t = 0.0;
    const float half = kMoverSide / 2.f;
    const auto baselineFrame = [&] {
        const double t0 = now(window);
        t += kTick;
        clearBaseline(sdl);
        if (renderer->isSoftware()) {
            for (const Mover& m : list) {
                const SDL_FRect dst{moverX(m, t) - half, 720.f - m.y - half, static_cast<float>(kMoverSide),
                                    static_cast<float>(kMoverSide)};
                SDL_RenderCopyF(sdl, own, nullptr, &dst);
            }
        } else {
            for (std::size_t i = 0; i < list.size(); ++i) {
                const float x0 = moverX(list[i], t) - half, x1 = x0 + kMoverSide;
                const float y0 = 720.f - list[i].y - half, y1 = y0 + kMoverSide;
                const SDL_Color c{255, 255, 255, 255};
                SDL_Vertex* v = vertices.data() + i * 4;
                v[0] = SDL_Vertex{SDL_FPoint{x0, y1}, c, SDL_FPoint{0.f, 1.f}};
                v[1] = SDL_Vertex{SDL_FPoint{x1, y1}, c, SDL_FPoint{1.f, 1.f}};
                v[2] = SDL_Vertex{SDL_FPoint{x0, y0}, c, SDL_FPoint{0.f, 0.f}};
                v[3] = SDL_Vertex{SDL_FPoint{x1, y0}, c, SDL_FPoint{1.f, 0.f}};
            }
            SDL_RenderGeometry(sdl, own, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                               static_cast<int>(indices.size()));
        }
        endBaselineFrame(sdl, window);
        return now(window) - t0;
    };

    Figures f = alternate(director, renderer, window, frames, baselineFrame);
    SDL_DestroyTexture(own);
    director->reset();
    f.quads = list.size();
    return f;
}

std::string g_only;

void measure(const char* name, Director* director, SDLRenderer* renderer, bool window, int frames)
{
    if (g_only.empty() || g_only == "mixed") print(name, "mixed", measureMixed(director, renderer, window, frames));
    if (g_only.empty() || g_only == "sprites") print(name, "sprites", measureMovers(director, renderer, window, frames));
    director->setRenderer(nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    if (argc > 2) g_only = argv[2];
    FileUtils::getInstance()->addSearchPath(CLASSBRIDGE_RES_DIR, false);
    Director* director = Director::getInstance();

    {
        std::unique_ptr<SDLRenderer> software(SDLRenderer::createSoftware(1280, 720));
        measure("software", director, software.get(), false, frames);
    }

    if (std::getenv("DISPLAY") && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        SDL_Window* window = SDL_CreateWindow("render bench", 0, 0, 1280, 720, SDL_WINDOW_SHOWN);
        if (window) {
            std::unique_ptr<SDLRenderer> windowed(SDLRenderer::createForWindow(window));
            if (windowed) {
                windowed->setShowAll(Size(1280, 720), Size(1280, 720));
                SDL_RendererInfo info;
                SDL_GetRendererInfo(windowed->getSDLRenderer(), &info);
                std::printf("window renderer: %s\n", info.name);
                measure("window", director, windowed.get(), true, frames);
            }
            windowed.reset();
            SDL_DestroyWindow(window);
        }
    } else {
        std::printf("window   no display: skipped\n");
    }
    return 0;
}
