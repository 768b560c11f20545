#include "render/RenderTexture.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "render/CpuRasterizer.h"
#include "render/Sprite.h"
#include "scene/Director.h"

namespace cocos2d {

namespace {
// Larger boards than this are refused rather than allocated (4096 x 4096 pixels,
// 64 MB), so a bad size from a layout cannot exhaust memory.
constexpr long long kMaxPixels = 4096LL * 4096LL;

// Render textures drawing at the moment, innermost last. Each one restores the
// renderer that was current at its begin(), so they must end innermost first.
std::vector<RenderTexture*>& drawingStack()
{
    static std::vector<RenderTexture*> stack;
    return stack;
}
} // namespace

RenderTexture* RenderTexture::create(int w, int h, Texture2D::PixelFormat format)
{
    auto* rt = new RenderTexture();
    if (rt->initWithWidthAndHeight(w, h, format)) {
        rt->autorelease();
        return rt;
    }
    delete rt;
    return nullptr;
}

bool RenderTexture::initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat)
{
    if (!Node::init()) return false;
    const float f = Director::getInstance()->getContentScaleFactor();
    const double pw = std::round(static_cast<double>(w) * f);
    const double ph = std::round(static_cast<double>(h) * f);
    if (w <= 0 || h <= 0 || !(pw >= 1.0) || !(ph >= 1.0) || pw * ph > static_cast<double>(kMaxPixels)) {
        log("render texture: refused size %d x %d (scale %g)", w, h, static_cast<double>(f));
        return false;
    }
    const int pixelsWide = static_cast<int>(pw), pixelsHigh = static_cast<int>(ph);
    _texture = new Texture2D();
    std::vector<uint8_t> transparent(static_cast<std::size_t>(pixelsWide) * static_cast<std::size_t>(pixelsHigh) * 4u,
                                     0);
    if (!_texture->initWithPixels(std::move(transparent), pixelsWide, pixelsHigh)) {
        log("render texture: cannot make a %d x %d texture", pixelsWide, pixelsHigh);
        return false;
    }
    // Drawing goes into the CPU pixels, which are the only copy.
    _texture->setKeepsPixels(true);
    _pixelsPerUnitX = static_cast<float>(pixelsWide) / static_cast<float>(w);
    _pixelsPerUnitY = static_cast<float>(pixelsHigh) / static_cast<float>(h);

    // The sprite is not a child: it is drawn at this node's origin by draw().
    _sprite = Sprite::createWithTexture(_texture);
    if (!_sprite) return false;
    _sprite->retain();
    _sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    _sprite->setContentSize(Size(static_cast<float>(w), static_cast<float>(h)));

    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Size(static_cast<float>(w), static_cast<float>(h)));
    return true;
}

RenderTexture::~RenderTexture()
{
    if (_rasterizer) end();
    CC_SAFE_RELEASE(_sprite);
    CC_SAFE_RELEASE(_texture);
}

void RenderTexture::begin()
{
    if (!_texture) return;
    if (_rasterizer) {
        log("render texture: begin() while already drawing; ignored");
        return;
    }
    Director* director = Director::getInstance();
    _previousRenderer = director->getRenderer();
    _rasterizer = new CpuRasterizer(_texture, _pixelsPerUnitX, _pixelsPerUnitY);
    director->setRenderer(_rasterizer);
    drawingStack().push_back(this);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a)
{
    begin();
    clear(r, g, b, a);
}

void RenderTexture::end()
{
    if (!_rasterizer) return;
    auto& stack = drawingStack();
    // Boards begun inside this one and never ended are ended first, so no renderer
    // that is about to be deleted stays installed.
    while (!stack.empty() && stack.back() != this) {
        log("render texture: end() with a board begun later still drawing; ending it first");
        stack.back()->end();
    }
    if (!stack.empty()) stack.pop_back();

    Director* director = Director::getInstance();
    if (director->getRenderer() == _rasterizer) {
        director->setRenderer(_previousRenderer);
    } else {
        log("render texture: the renderer was replaced while drawing; leaving the new one in place");
    }
    delete _rasterizer;
    _rasterizer = nullptr;
    _previousRenderer = nullptr;
    // Renderers that show the texture compare versions: mark the pixels changed.
    _texture->editPixels();
}

void RenderTexture::clear(float r, float g, float b, float a)
{
    if (!_texture) return;
    const Color4B c(Color4F(r, g, b, a));
    std::vector<uint8_t>& px = _texture->editPixels();
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
}

int RenderTexture::getPixelsWide() const
{
    return _texture ? _texture->getPixelsWide() : 0;
}

int RenderTexture::getPixelsHigh() const
{
    return _texture ? _texture->getPixelsHigh() : 0;
}

Color4B RenderTexture::readPixel(int x, int y) const
{
    const int w = getPixelsWide(), h = getPixelsHigh();
    if (x < 0 || y < 0 || x >= w || y >= h) return Color4B();
    const std::vector<uint8_t>& px = _texture->getPixels();
    const std::size_t i = (static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) + x) * 4u;
    if (i + 3 >= px.size()) return Color4B();
    return Color4B(px[i], px[i + 1], px[i + 2], px[i + 3]);
}

const std::vector<uint8_t>& RenderTexture::getPixels() const
{
    static const std::vector<uint8_t> none;
    return _texture ? _texture->getPixels() : none;
}

void RenderTexture::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!renderer || !_sprite) return;
    // The sprite has no parent of its own: it takes this node's colour and opacity.
    _sprite->setColor(getDisplayedColor());
    _sprite->setOpacity(getDisplayedOpacity());
    _sprite->draw(renderer, transform, flags);
}

} // namespace cocos2d
