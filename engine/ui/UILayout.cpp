/*
 * Draws a panel's background in two layers inside its content rectangle: a solid or gradient
 * colour quad first, then the image over it. The setters only store state, which draw() reads
 * afresh on each call, so they can come in any order. The gradient is worked out at the four
 * corners alone, where the helpers below mix and tint the colours.
 */
#include "ui/UILayout.h"

#include <cmath>

#include "scene/Renderer.h"

namespace cocos2d {
namespace ui {

namespace {
// Product of two channels taken as fractions of 255, rounded to nearest: 128 and 128 give (16384 +
// 127) / 255 = 64, and 255 leaves the other value as it was.
uint8_t mul(uint8_t a, uint8_t b)
{
    return static_cast<uint8_t>((a * b + 127) / 255);
}

Color3B lerp(const Color3B& a, const Color3B& b, float t)
{
    const auto mix = [t](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>(std::lround(x + (static_cast<float>(y) - x) * t));
    };
    return Color3B(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
}
} // namespace

Layout::Layout()
{
    _anchorPoint = Vec2::ANCHOR_BOTTOM_LEFT;
    _ignoreSize = false;
}

Layout::~Layout() = default;

Layout* Layout::create()
{
    auto* l = new Layout();
    if (l->init()) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

bool Layout::init()
{
    return Widget::init();
}

void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor)
{
    _gradientStart = startColor;
    _gradientEnd = endColor;
}

void Layout::setBackGroundImage(const std::string& fileName, TextureResType texType)
{
    _bgImage.load(fileName, texType);
}

void Layout::removeBackGroundImage()
{
    _bgImage.clear();
}

void Layout::draw(Renderer* renderer, const Mat4& transform, uint32_t)
{
    if (!renderer) return;
    const float w = _contentSize.width, h = _contentSize.height;
    if (!(w > 0.f) || !(h > 0.f)) return;
    const Color3B tint = getDisplayedColor();
    const uint8_t opacity = getDisplayedOpacity();

    if (_colorType != BackGroundColorType::NONE && opacity > 0 && _bgOpacity > 0) {
        const Vec2 corners[4] = {Vec2(0.f, 0.f), Vec2(w, 0.f), Vec2(0.f, h), Vec2(w, h)};
        V3F_C4B_T2F quad[4];
        const Vec2 dir = _gradientVector.getNormalized();
        // Half the rectangle's extent along the vector, so the corners project to between -reach
        // and reach. With the vector (0, -1) and a 100 x 50 panel it is 25: the top corners get t
        // = 0, the start colour, and the bottom ones t = 1, the end colour.
        const float reach = 0.5f * (std::fabs(w * dir.x) + std::fabs(h * dir.y));
        for (int i = 0; i < 4; ++i) {
            Color3B c = _bgColor;
            if (_colorType == BackGroundColorType::GRADIENT) {
                // 0 where the vector starts, 1 where it points to.
                const float along = (corners[i] - Vec2(w / 2.f, h / 2.f)).dot(dir);
                // Without any reach there is nothing to divide by, so each corner takes the start
                // colour.
                const float t = reach > 0.f ? 0.5f + 0.5f * along / reach : 0.f;
                c = lerp(_gradientStart, _gradientEnd, t);
            }
            const Color4B color(mul(c.r, tint.r), mul(c.g, tint.g), mul(c.b, tint.b), mul(_bgOpacity, opacity));
            quad[i] = V3F_C4B_T2F{Vec3(corners[i].x, corners[i].y, 0.f), color, Tex2F(0.f, 0.f)};
        }
        renderer->drawQuad(nullptr, quad, transform, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    }
    if (_bgImage.hasTexture()) {
        drawTexture(renderer, transform, _bgImage.getTexture(), _bgImage.getRect(), Rect(0.f, 0.f, w, h));
    }
}

Widget* Layout::createCloneInstance()
{
    return Layout::create();
}

void Layout::copySpecialProperties(Widget* model)
{
    auto* other = dynamic_cast<Layout*>(model);
    if (!other) return;
    _layoutType = other->_layoutType;
    _colorType = other->_colorType;
    _bgColor = other->_bgColor;
    _gradientStart = other->_gradientStart;
    _gradientEnd = other->_gradientEnd;
    _gradientVector = other->_gradientVector;
    _bgOpacity = other->_bgOpacity;
    _bgImage = other->_bgImage;
    _bgScale9 = other->_bgScale9;
    _clippingEnabled = other->_clippingEnabled;
    _clippingType = other->_clippingType;
}

} // namespace ui
} // namespace cocos2d
