/*
 * Builds test pictures as RGBA buffers of four bytes a pixel and turns them into image files or
 * autoreleased textures; a software renderer gives drawn pictures back for comparison. Failed
 * saves and texture set-ups are reported as test expectations, and the path or texture is returned
 * all the same. SoftwareScreen installs its renderer in the shared Director, so it must stay alive
 * while ticks draw.
 */
#include "support/Images.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "render/SDLRenderer.h"

namespace cbtest {

using namespace cocos2d;

namespace {
std::vector<uint8_t> solid(int w, int h, Color4B c)
{
    std::vector<uint8_t> px(static_cast<std::size_t>(w) * h * 4u);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    return px;
}
} // namespace

std::string writePNG(ProgramFolder& folder, const std::string& relative, int w, int h, Color4B color)
{
    const std::string path = folder.path(relative);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const auto px = solid(w, h, color);
    EXPECT_TRUE(image::savePNG(path, px.data(), w, h)) << path;
    return path;
}

std::string writeJPEG(ProgramFolder& folder, const std::string& relative, int w, int h, Color4B color)
{
    const std::string path = folder.path(relative);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    auto px = solid(w, h, color);
    // The surface uses px's memory without copying it, so px must outlive it; a row is w * 4
    // bytes.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    EXPECT_NE(s, nullptr);
    if (s) {
        EXPECT_EQ(IMG_SaveJPG(s, path.c_str(), 95), 0) << IMG_GetError();
        SDL_FreeSurface(s);
    }
    return path;
}

std::string writeCorruptImage(ProgramFolder& folder, const std::string& relative)
{
    return folder.write(relative, std::string("\x89PNG\r\n\x1a\n", 8) + "this is not image data");
}

Texture2D* solidTexture(int w, int h, Color4B color)
{
    auto* t = new Texture2D();
    EXPECT_TRUE(t->initWithPixels(solid(w, h, color), w, h));
    t->autorelease();
    return t;
}

void patternAt(int x, int y, int w, int h, uint8_t* out)
{
    // The ramp reaches 255 at the last column; max() avoids dividing by zero when the picture is
    // one pixel wide.
    out[0] = static_cast<uint8_t>(x * 255 / std::max(1, w - 1));
    out[1] = static_cast<uint8_t>(y * 255 / std::max(1, h - 1));
    // Pixel (40, 70) lies in block column 1, row 2: (1 + 2 * 2) % 3 = 2, so blue is 240.
    out[2] = static_cast<uint8_t>(((x / 32 + 2 * (y / 32)) % 3) * 120);
    out[3] = 255;
}

Texture2D* patternTexture(int w, int h)
{
    std::vector<uint8_t> px(static_cast<std::size_t>(w) * h * 4u);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) patternAt(x, y, w, h, px.data() + (static_cast<std::size_t>(y) * w + x) * 4u);
    auto* t = new Texture2D();
    EXPECT_TRUE(t->initWithPixels(std::move(px), w, h));
    t->autorelease();
    return t;
}

SoftwareScreen::SoftwareScreen(int width, int height)
{
    _renderer = SDLRenderer::createSoftware(width, height);
    _renderer->setShowAll(Size(static_cast<float>(width), static_cast<float>(height)),
                          Director::getInstance()->getWinSize());
    Director::getInstance()->setRenderer(_renderer);
}

SoftwareScreen::~SoftwareScreen()
{
    // Cleared before the delete so that the Director keeps no dangling pointer, but only if no
    // other renderer has been installed since.
    if (Director::getInstance()->getRenderer() == _renderer) Director::getInstance()->setRenderer(nullptr);
    delete _renderer;
}

Picture SoftwareScreen::picture() const
{
    Picture p;
    _renderer->readPixels(p.rgba, p.width, p.height);
    return p;
}

} // namespace cbtest
