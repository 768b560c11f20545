/*
 * Shows one image, or a pixel crop of it, filling the widget's content size. loadTexture sets the
 * image and setTextureRect narrows it, so the crop has to be set after the load. With _ignoreSize
 * on, both also take the size from what is shown; sizes are in design units, crops in texture
 * pixels.
 */
#include "ui/UIImageView.h"

#include <algorithm>

#include "render/Texture2D.h"
#include "scene/Director.h"
#include "scene/Renderer.h"

namespace cocos2d {
namespace ui {

ImageView::ImageView()
{
    _ignoreSize = true;
}

ImageView::~ImageView() = default;

ImageView* ImageView::create()
{
    auto* v = new ImageView();
    if (v->init()) {
        v->autorelease();
        return v;
    }
    delete v;
    return nullptr;
}

ImageView* ImageView::create(const std::string& imageFileName, TextureResType texType)
{
    ImageView* v = create();
    if (v && !imageFileName.empty()) v->loadTexture(imageFileName, texType);
    return v;
}

bool ImageView::init()
{
    return Widget::init();
}

// Drops the old crop even when the load fails, since its pixels belong to the previous image.
void ImageView::loadTexture(const std::string& fileName, TextureResType texType)
{
    // A failed load leaves no image but keeps the size the view had.
    _hasCrop = false;
    if (_image.load(fileName, texType) && _ignoreSize) setNaturalSize(_image.getNaturalSize());
}

void ImageView::setTextureRect(const Rect& rect)
{
    Texture2D* texture = _image.getTexture();
    if (!texture) return;
    const float f = Director::getInstance()->getContentScaleFactor();
    const float tw = static_cast<float>(texture->getPixelsWide());
    const float th = static_cast<float>(texture->getPixelsHigh());
    // With scale factor 2 and a texture 100 pixels wide, x 40 and width 30 become 80 to 140, cut
    // to 80 to 100: a crop of 20 pixels, or 10 design units. A rect wholly outside gives zero
    // size.
    const float x0 = std::clamp(rect.getMinX() * f, 0.f, tw), x1 = std::clamp(rect.getMaxX() * f, 0.f, tw);
    const float y0 = std::clamp(rect.getMinY() * f, 0.f, th), y1 = std::clamp(rect.getMaxY() * f, 0.f, th);
    _cropped = Rect(x0, y0, x1 - x0, y1 - y0);
    _hasCrop = true;
    if (_ignoreSize) setNaturalSize(getVirtualRendererSize());
}

Size ImageView::getVirtualRendererSize() const
{
    if (_hasCrop) {
        const float f = Director::getInstance()->getContentScaleFactor();
        return f > 0.f ? _cropped.size / f : _cropped.size;
    }
    return _image.hasTexture() ? _image.getNaturalSize() : _contentSize;
}

ResourceData ImageView::getRenderFile() const
{
    return ResourceData{static_cast<int>(_image.getType()), _image.getFile()};
}

void ImageView::draw(Renderer* renderer, const Mat4& transform, uint32_t)
{
    if (!_image.hasTexture()) return;
    drawTexture(renderer, transform, _image.getTexture(), _hasCrop ? _cropped : _image.getRect(),
                Rect(Vec2::ZERO, _contentSize), _flippedX, _flippedY);
}

Widget* ImageView::createCloneInstance()
{
    return ImageView::create();
}

void ImageView::copySpecialProperties(Widget* model)
{
    auto* other = dynamic_cast<ImageView*>(model);
    if (!other) return;
    // Copied directly, since loadTexture would clear the crop.
    _image = other->_image;
    _cropped = other->_cropped;
    _hasCrop = other->_hasCrop;
    _flippedX = other->_flippedX;
    _flippedY = other->_flippedY;
}

} // namespace ui
} // namespace cocos2d
