// The picture sizing rule.
#include "ImageSizing.h"

using namespace cocos2d;

bool loadImageAtItsSize(ui::ImageView* view, const std::string& file)
{
    if (!view) return false;
    view->loadTexture(file, ui::Widget::TextureResType::LOCAL);
    Sprite* picture = file.empty() ? nullptr : Sprite::create(file);
    if (!picture) return false;
    view->ignoreContentAdaptWithSize(false);
    // getContentSize() gives pixels divided by the content scale factor, so multiplying undoes
    // that: at factor 2, 800 pixels read as 400 and become 800.
    view->setContentSize(picture->getContentSize() * Director::getInstance()->getContentScaleFactor());
    return true;
}
