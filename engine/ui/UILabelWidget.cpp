/*
 * Keeps a text label and the widget's size in step, in one of two ways. With _ignoreSize on, the
 * widget takes the label's size; with it off, the label is laid out inside the widget's box.
 * initLabel has to succeed before the setters and draw are used, as they reach through _label
 * without a check.
 */
#include "ui/UILabelWidget.h"

#include <cmath>

#include "scene/Renderer.h"

namespace cocos2d {
namespace ui {

LabelWidget::LabelWidget(float defaultFontSize) : _fontSize(defaultFontSize)
{
    _ignoreSize = true;
}

LabelWidget::~LabelWidget()
{
    CC_SAFE_RELEASE_NULL(_label);
}

bool LabelWidget::initLabel()
{
    // A repeated call keeps the label in place. After a failure _label is still null, so a later
    // call can try again.
    if (_label) return true;
    _label = Label::createWithTTF("", _fontName, _fontSize);
    if (!_label) return false;
    _label->retain();
    _label->setTextColor(_textColor);
    _label->setAlignment(_hAlign, _vAlign);
    return true;
}

void LabelWidget::setFontName(const std::string& name)
{
    _fontName = name;
    _label->setFontFile(name);
    updateLabel();
}

void LabelWidget::setFontSize(float size)
{
    // The negated test also turns away NaN; a rejected size leaves the old one.
    if (!(size > 0.f) || !std::isfinite(size)) return;
    _fontSize = size;
    _label->setFontSize(size);
    updateLabel();
}

void LabelWidget::setTextColor(const Color4B& color)
{
    _textColor = color;
    applyTextColor();
}

void LabelWidget::applyTextColor()
{
    _label->setTextColor(_textColor);
}

void LabelWidget::setTextHorizontalAlignment(TextHAlignment alignment)
{
    _hAlign = alignment;
    _label->setHorizontalAlignment(alignment);
}

void LabelWidget::setTextVerticalAlignment(TextVAlignment alignment)
{
    _vAlign = alignment;
    _label->setVerticalAlignment(alignment);
}

Size LabelWidget::getVirtualRendererSize() const
{
    return _label->getTextSize();
}

void LabelWidget::ignoreContentAdaptWithSize(bool ignore)
{
    _ignoreSize = ignore;
    updateLabel();
}

void LabelWidget::fitLabel()
{
    if (!_label) return;
    if (_ignoreSize) {
        // Zero dimensions lift the layout box set earlier, so the label measures its text
        // unconfined.
        _label->setDimensions(0.f, 0.f);
        setNaturalSize(_label->getContentSize());
    } else {
        onSizeChanged();
    }
}

void LabelWidget::onSizeChanged()
{
    // Laid out inside the set area when adaptation is off; with it on, a size set in
    // code holds (the text is centred in it) until the next text change.
    if (_label && !_ignoreSize && !_settingNaturalSize) {
        const Size box = labelBox().size;
        _label->setDimensions(box.width, box.height);
    }
}

Rect LabelWidget::labelBox() const
{
    return Rect(Vec2::ZERO, _contentSize);
}

Vec2 LabelWidget::labelOrigin() const
{
    const Rect box = labelBox();
    const Size ls = _label->getContentSize();
    // Centres the label: 80 wide in a box of 200 starting at 0 gives x = 60; a label larger than
    // the box gets a negative offset.
    return Vec2(box.origin.x + (box.size.width - ls.width) / 2.f, box.origin.y + (box.size.height - ls.height) / 2.f);
}

void LabelWidget::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!renderer || _label->getString().empty()) return;
    _label->setColor(getDisplayedColor());
    _label->setOpacity(getDisplayedOpacity());
    const Vec2 origin = labelOrigin();
    _label->draw(renderer, transform * Mat4::translation(origin.x, origin.y), flags);
}

// Copies the look but not the text, and doesn't refit the size itself. The fields are set along
// with the label so that the two agree.
void LabelWidget::copyLabelLook(const LabelWidget& other)
{
    _fontName = other._fontName;
    _fontSize = other._fontSize;
    _label->setFontFile(_fontName);
    _label->setFontSize(_fontSize);
    _textColor = other._textColor;
    applyTextColor();
    setTextHorizontalAlignment(other._hAlign);
    setTextVerticalAlignment(other._vAlign);
}

} // namespace ui
} // namespace cocos2d
