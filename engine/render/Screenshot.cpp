/*
 * Draws a node tree into an in-memory surface and hands the pixels back as RGBA bytes, and saves,
 * loads and compares such pictures. A render builds its own software renderer, lends it to the
 * director for one visit of the tree, and reads the surface back once the frame has ended.
 * Failures show as an empty picture or as false.
 */
#include "render/Screenshot.h"

#include <cstdlib>
#include <memory>

#include "render/Image.h"
#include "render/SDLRenderer.h"
#include "scene/Director.h"
#include "scene/Node.h"
#include "scene/Scene.h"

namespace cocos2d {

// Packs the four bytes with red highest and alpha lowest, so opaque red reads 0xFF0000FF. A pixel
// outside gives 0, the same value as transparent black inside.
uint32_t Picture::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4u;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

uint8_t Picture::channel(int x, int y, int c) const
{
    if (x < 0 || y < 0 || x >= width || y >= height || c < 0 || c > 3) return 0;
    return rgba[(static_cast<std::size_t>(y) * width + x) * 4u + static_cast<std::size_t>(c)];
}

Picture Screenshot::render(Node* root, int frameWidth, int frameHeight)
{
    Picture out;
    std::unique_ptr<SDLRenderer> renderer(SDLRenderer::createSoftware(frameWidth, frameHeight));
    if (!renderer || !root) return out;
    Director* director = Director::getInstance();
    renderer->setShowAll(Size(static_cast<float>(frameWidth), static_cast<float>(frameHeight)), director->getWinSize());
    // Render textures and other code that draws through the director's renderer
    // see this one while the picture is made.
    Renderer* previous = director->getRenderer();
    // The renderer dies with this function, so the director must have the previous one back before
    // the return.
    director->setRenderer(renderer.get());
    renderer->beginFrame();
    root->visit(renderer.get(), Mat4::IDENTITY, 0);
    renderer->endFrame();
    director->setRenderer(previous);
    // The visit only records triangles and endFrame draws them, so the pixels can be read only
    // after it.
    renderer->readPixels(out.rgba, out.width, out.height);
    return out;
}

Picture Screenshot::renderRunningScene(int frameWidth, int frameHeight)
{
    return render(Director::getInstance()->getRunningScene(), frameWidth, frameHeight);
}

bool Screenshot::savePNG(const Picture& picture, const std::string& path)
{
    return !picture.empty() && image::savePNG(path, picture.rgba.data(), picture.width, picture.height);
}

bool Screenshot::loadPNG(const std::string& path, Picture& out)
{
    ImageData data;
    if (!image::decodeFile(path, data)) return false;
    out.width = data.width;
    out.height = data.height;
    out.rgba = std::move(data.rgba);
    return true;
}

bool Screenshot::compare(const Picture& a, const Picture& b, int tolerance, double& meanDiff,
                         double& differingShare)
{
    // Refusing empty pictures also keeps the divisions below from dividing by zero; on false the
    // two results are left untouched.
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size() || a.empty()) return false;
    unsigned long long total = 0, differing = 0;
    const std::size_t pixels = a.rgba.size() / 4u;
    for (std::size_t i = 0; i < pixels; ++i) {
        bool differs = false;
        for (int c = 0; c < 4; ++c) {
            const int d = std::abs(int(a.rgba[i * 4 + c]) - int(b.rgba[i * 4 + c]));
            total += static_cast<unsigned long long>(d);
            // The limit is exclusive: with a tolerance of 2, a difference of 2 passes and 3
            // counts.
            differs = differs || d > tolerance;
        }
        differing += differs ? 1u : 0u;
    }
    // For 4 pixels where a single channel is off by 8, the mean is 8 / 16 = 0.5, and the share is
    // 1 / 4 = 0.25 if the tolerance is below 8.
    meanDiff = static_cast<double>(total) / static_cast<double>(pixels * 4u);
    differingShare = static_cast<double>(differing) / static_cast<double>(pixels);
    return true;
}

} // namespace cocos2d
