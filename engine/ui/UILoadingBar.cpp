/*
 * Shows progress by cropping one image. The percent and the direction pick a slice of the texture
 * and the matching slice of the widget, and draw() maps one onto the other. Both slices are
 * computed from the current state on each call, so a new percent needs no further update.
 */
#include "ui/UILoadingBar.h"

#include <cmath>

#include "scene/Renderer.h"

namespace cocos2d {
namespace ui {

LoadingBar::LoadingBar()
{
    _ignoreSize = true;
}

LoadingBar::~LoadingBar() = default;

LoadingBar* LoadingBar::create()
{
    auto* b = new LoadingBar();
    if (b->init()) {
        b->autorelease();
        return b;
    }
    delete b;
    return nullptr;
}

LoadingBar* LoadingBar::create(const std::string& textureName, float percentage)
{
    return create(textureName, TextureResType::LOCAL, percentage);
}

// A bar made by name starts at the given percent, 0 by default, while plain create() leaves the
// field's initial 100.
LoadingBar* LoadingBar::create(const std::string& textureName, TextureResType texType, float percentage)
{
    LoadingBar* b = create();
    if (!b) return nullptr;
    b->loadTexture(textureName, texType);
    b->setPercent(percentage);
    return b;
}

bool LoadingBar::init()
{
    return Widget::init();
}

void LoadingBar::loadTexture(const std::string& texture, TextureResType texType)
{
    if (_image.load(texture, texType) && _ignoreSize) setNaturalSize(_image.getNaturalSize());
}

void LoadingBar::setPercent(float percent)
{
    // Callers pass ratios computed from durations that may be zero.
    if (!std::isfinite(percent)) percent = 0.f;
    _percent = percent < 0.f ? 0.f : (percent > 100.f ? 100.f : percent);
}

Size LoadingBar::getVirtualRendererSize() const
{
    return _image.hasTexture() ? _image.getNaturalSize() : _contentSize;
}

Rect LoadingBar::getShownTextureRect() const
{
    const Rect& r = _image.getRect();
    const float share = _percent / 100.f;
    const float w = r.size.width * share;
    // Filling from the right keeps the texture's right end: at 25 percent a 200-wide rect starting
    // at 10 gives w = 50 and x = 210 - 50 = 160.
    const float x = _direction == Direction::RIGHT ? r.getMaxX() - w : r.getMinX();
    return Rect(x, r.getMinY(), w, r.size.height);
}

// Uses the same share and side as getShownTextureRect(). The two must change together, or the
// image would be stretched or shifted.
Rect LoadingBar::getShownArea() const
{
    const float share = _percent / 100.f;
    const float w = _contentSize.width * share;
    const float x = _direction == Direction::RIGHT ? _contentSize.width - w : 0.f;
    return Rect(x, 0.f, w, _contentSize.height);
}

void LoadingBar::draw(Renderer* renderer, const Mat4& transform, uint32_t)
{
    if (!_image.hasTexture() || _percent <= 0.f) return;
    // The bar is cropped: the shown part keeps the scale it has when full.
    drawTexture(renderer, transform, _image.getTexture(), getShownTextureRect(), getShownArea());
}

Widget* LoadingBar::createCloneInstance()
{
    return LoadingBar::create();
}

void LoadingBar::copySpecialProperties(Widget* model)
{
    auto* other = dynamic_cast<LoadingBar*>(model);
    if (!other) return;
    _image = other->_image;
    _direction = other->_direction;
    _percent = other->_percent;
}

} // namespace ui
} // namespace cocos2d
