/*
 * Passes a string and its look to an internal label and fits the widget to the result. The label
 * itself holds the text, so the getters read it back from there. init() has to succeed before the
 * string methods are used, as they reach the label without a check.
 */
#include "ui/UIText.h"


#include "scene/Renderer.h"
#include "ui/UIUtf8.h"

namespace cocos2d {
namespace ui {

Text::Text() : LabelWidget(10.f) {}

Text* Text::create()
{
    auto* t = new Text();
    if (t->init()) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

Text* Text::create(const std::string& textContent, const std::string& fontName, float fontSize)
{
    Text* t = create();
    if (!t) return nullptr;
    t->setFontName(fontName);
    t->setFontSize(fontSize);
    t->setString(textContent);
    return t;
}

bool Text::init()
{
    return Widget::init() && initLabel();
}

void Text::setString(const std::string& text)
{
    _label->setString(utf8::sanitize(text));
    updateLabel();
}

const std::string& Text::getString() const
{
    return _label->getString();
}

std::size_t Text::getStringLength() const
{
    return utf8::length(_label->getString());
}

void Text::setTextAreaSize(const Size& size)
{
    // Only when neither side is positive does adaptation come back on; a size such as 100 x 0
    // still counts as an area.
    if (size.width <= 0.f && size.height <= 0.f) {
        ignoreContentAdaptWithSize(true);
        return;
    }
    _ignoreSize = false;
    setContentSize(size);
}

Size Text::getTextAreaSize() const
{
    return _label->getDimensions();
}

Size Text::getAutoRenderSize() const
{
    return _label->getTextSize();
}

Widget* Text::createCloneInstance()
{
    return Text::create();
}

void Text::copySpecialProperties(Widget* model)
{
    auto* other = dynamic_cast<Text*>(model);
    if (!other) return;
    copyLabelLook(*other);
    // The model's string was cleaned when it was set, so it goes straight to the label.
    _label->setString(other->getString());
    updateLabel();
}

} // namespace ui
} // namespace cocos2d
