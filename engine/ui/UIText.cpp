#include "ui/UIText.h"

#include <cmath>

#include "scene/Renderer.h"
#include "ui/UIUtf8.h"

namespace cocos2d {
namespace ui {

Text::Text()
{
    _ignoreSize = true;
}

Text::~Text()
{
    CC_SAFE_RELEASE_NULL(_label);
}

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
    if (!Widget::init()) return false;
    if (!_label) {
        _label = Label::createWithTTF("", _fontName, _fontSize);
        if (!_label) return false;
        _label->retain();
        _label->setTextColor(_textColor);
        _label->setAlignment(_hAlign, _vAlign);
    }
    return true;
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

void Text::setFontName(const std::string& name)
{
    _fontName = name;
    _label->setFontFile(name);
    updateLabel();
}

void Text::setFontSize(float size)
{
    if (!(size > 0.f) || !std::isfinite(size)) return;
    _fontSize = size;
    _label->setFontSize(size);
    updateLabel();
}

void Text::setTextColor(const Color4B& color)
{
    _textColor = color;
    _label->setTextColor(color);
}

void Text::setTextHorizontalAlignment(TextHAlignment alignment)
{
    _hAlign = alignment;
    _label->setHorizontalAlignment(alignment);
}

void Text::setTextVerticalAlignment(TextVAlignment alignment)
{
    _vAlign = alignment;
    _label->setVerticalAlignment(alignment);
}

void Text::setTextAreaSize(const Size& size)
{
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

Size Text::getVirtualRendererSize() const
{
    return _label->getTextSize();
}

void Text::ignoreContentAdaptWithSize(bool ignore)
{
    _ignoreSize = ignore;
    updateLabel();
}

void Text::updateLabel()
{
    if (_ignoreSize) {
        _label->setDimensions(0.f, 0.f);
        setNaturalSize(_label->getContentSize());
    } else {
        onSizeChanged();
    }
}

void Text::onSizeChanged()
{
    // Laid out inside the set area when adaptation is off; with it on, a size set in
    // code holds (the text is centred in it) until the next text change.
    if (!_ignoreSize && !_settingNaturalSize) _label->setDimensions(_contentSize.width, _contentSize.height);
}

void Text::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!renderer || _label->getString().empty()) return;
    _label->setColor(getDisplayedColor());
    _label->setOpacity(getDisplayedOpacity());
    const Size ls = _label->getContentSize();
    const Mat4 offset = Mat4::translation((_contentSize.width - ls.width) / 2.f, (_contentSize.height - ls.height) / 2.f);
    _label->draw(renderer, transform * offset, flags);
}

Widget* Text::createCloneInstance()
{
    return Text::create();
}

void Text::copySpecialProperties(Widget* model)
{
    auto* other = dynamic_cast<Text*>(model);
    if (!other) return;
    _fontName = other->_fontName;
    _fontSize = other->_fontSize;
    _label->setFontFile(_fontName);
    _label->setFontSize(_fontSize);
    setTextColor(other->_textColor);
    setTextHorizontalAlignment(other->_hAlign);
    setTextVerticalAlignment(other->_vAlign);
    _label->setString(other->getString());
    updateLabel();
}

} // namespace ui
} // namespace cocos2d
