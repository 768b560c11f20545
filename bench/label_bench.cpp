// Label text changes and texture churn while many textures exist, on SDL's
// software renderer (one design unit per pixel, as on a 1280 x 720 screen at
// content scale 1). N labels are made and drawn once each, so their textures stay
// alive and known to the renderer; then:
//
//   similar     each label's text changes to one a character shorter or longer
//               (a counter, a name) and is drawn again, one label per tick;
//   larger      each label's text changes to a much longer one (a texture of
//               another size class);
//   screen left all N labels go at once, as when a screen is replaced.
//
// The baseline does the same work with SDL_ttf and SDL directly: the text
// rendered and converted to RGBA, uploaded into the label's own texture when it
// fits (else a new texture replaces it), drawn, the frame flushed; leaving the
// screen destroys the textures in the order they were made. Figures are the main
// thread's CPU time per label; a figure that grows with N is the number of
// textures slowing the work down. SDL's software renderer walks a list of the
// textures drawn onto its target for every texture it destroys.
//
//   label_bench [largest N]      (default 10000)
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "cocos2d.h"
#include "render/SDLRenderer.h"

using namespace cocos2d;

namespace {

constexpr int kOutputW = 320, kOutputH = 180;
constexpr float kFontSize = 14.f;

enum class Work { Similar, Larger, ScreenLeft };
const char* const kWorkNames[] = {"similar", "larger", "screen left"};

double threadSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::string fontPath()
{
    return std::string(CLASSBRIDGE_RES_DIR) + "fonts/DejaVuSans.ttf";
}

std::string firstText(int i)
{
    return "Item " + std::to_string(10000 + i);
}

std::string changedText(Work work, int i)
{
    if (work == Work::Similar) return "Item " + std::to_string(i % 2 ? 1000 + i % 9000 : 100000 + i);
    return "Changed item " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 5), '!');
}

// Seconds of CPU for the measured part.
double engineRun(Work work, int n)
{
    Director* director = Director::getInstance();
    std::unique_ptr<SDLRenderer> renderer(SDLRenderer::createSoftware(kOutputW, kOutputH));
    renderer->setShowAll(Size(kOutputW, kOutputH), Size(kOutputW, kOutputH));
    director->setRenderer(renderer.get());
    auto* scene = Scene::create();
    director->runWithScene(scene);
    director->mainLoop(0.f);
    std::vector<Label*> labels;
    for (int i = 0; i < n; ++i) {
        Label* label = Label::createWithTTF(firstText(i), fontPath(), kFontSize);
        label->setPosition(kOutputW / 2.f, kOutputH / 2.f);
        label->retain();
        labels.push_back(label);
        scene->addChild(label);
        director->mainLoop(1.f / 60.f);
        label->removeFromParent();
    }
    const double t0 = threadSeconds();
    if (work == Work::ScreenLeft) {
        for (Label* l : labels) l->release();
        labels.clear();
        director->mainLoop(1.f / 60.f);
    } else {
        for (int i = 0; i < n; ++i) {
            Label* label = labels[static_cast<std::size_t>(i)];
            label->setString(changedText(work, i));
            scene->addChild(label);
            director->mainLoop(1.f / 60.f);
            label->removeFromParent();
        }
    }
    const double t1 = threadSeconds();
    for (Label* l : labels) l->release();
    director->reset();
    director->setRenderer(nullptr);
    return t1 - t0;
}

struct PlainLabel {
    SDL_Texture* texture = nullptr;
    int capacityW = 0, capacityH = 0;
    int w = 0, h = 0;
};

void renderPlain(SDL_Renderer* r, TTF_Font* font, const std::string& text, PlainLabel& label)
{
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (rgba->w > label.capacityW || rgba->h > label.capacityH) {
        SDL_Texture* next =
            SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, rgba->w, rgba->h);
        SDL_SetTextureBlendMode(next, SDL_BLENDMODE_BLEND);
        if (label.texture) SDL_DestroyTexture(label.texture);
        label.texture = next;
        label.capacityW = rgba->w;
        label.capacityH = rgba->h;
    }
    const SDL_Rect area{0, 0, rgba->w, rgba->h};
    SDL_UpdateTexture(label.texture, &area, rgba->pixels, rgba->pitch);
    label.w = rgba->w;
    label.h = rgba->h;
    SDL_FreeSurface(rgba);
}

void drawPlain(SDL_Renderer* r, const PlainLabel& label)
{
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    const SDL_Rect src{0, 0, label.w, label.h};
    const SDL_Rect dst{(kOutputW - label.w) / 2, (kOutputH - label.h) / 2, label.w, label.h};
    SDL_RenderCopy(r, label.texture, &src, &dst);
    SDL_RenderFlush(r);
}

double plainRun(Work work, int n)
{
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kOutputW, kOutputH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    TTF_Font* font = TTF_OpenFont(fontPath().c_str(), static_cast<int>(kFontSize));
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    std::vector<PlainLabel> labels(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        renderPlain(r, font, firstText(i), labels[static_cast<std::size_t>(i)]);
        drawPlain(r, labels[static_cast<std::size_t>(i)]);
    }
    const double t0 = threadSeconds();
    if (work == Work::ScreenLeft) {
        for (PlainLabel& l : labels) SDL_DestroyTexture(l.texture);
        labels.clear();
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_RenderFlush(r);
    } else {
        for (int i = 0; i < n; ++i) {
            renderPlain(r, font, changedText(work, i), labels[static_cast<std::size_t>(i)]);
            drawPlain(r, labels[static_cast<std::size_t>(i)]);
        }
    }
    const double t1 = threadSeconds();
    for (PlainLabel& l : labels) SDL_DestroyTexture(l.texture);
    TTF_CloseFont(font);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
    return t1 - t0;
}

} // namespace

int main(int argc, char** argv)
{
    const int largest = argc > 1 ? std::max(100, std::atoi(argv[1])) : 10000;
    FileUtils::getInstance()->addSearchPath(CLASSBRIDGE_RES_DIR, false);
    if (TTF_Init() != 0) {
        std::printf("no font library: %s\n", TTF_GetError());
        return 1;
    }
    std::printf("software renderer %d x %d, main-thread CPU time per label\n", kOutputW, kOutputH);
    for (Work work : {Work::Similar, Work::Larger, Work::ScreenLeft}) {
        // Warm-up of both sides (fonts, allocator, caches).
        engineRun(work, 200);
        plainRun(work, 200);
        for (int n : {largest / 4, largest / 2, largest}) {
            // Interleaved: plain, engine, plain, engine; the better of each pair.
            const double p1 = plainRun(work, n), e1 = engineRun(work, n);
            const double p2 = plainRun(work, n), e2 = engineRun(work, n);
            const double e = std::min(e1, e2) / n * 1e6, p = std::min(p1, p2) / n * 1e6;
            std::printf("%-11s N %6d  engine %8.2f us (total %8.1f ms)  SDL baseline %8.2f us (total %8.1f ms)"
                        "  ratio %.3f\n",
                        kWorkNames[static_cast<int>(work)], n, e, e * n / 1000.0, p, p * n / 1000.0,
                        p > 0 ? e / p : 0.0);
        }
    }
    return 0;
}
