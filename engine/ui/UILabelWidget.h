// The common part of the widgets that show one line or area of text through an
// internal label: font, size, colour, alignment, size adaptation and drawing.
#pragma once

#include <string>

#include "render/Label.h"
#include "ui/UIWidget.h"

namespace cocos2d {
namespace ui {

class LabelWidget : public Widget {
public:
    ~LabelWidget() override;

    // A TrueType font file usable by Label::createWithTTF (missing files fall back
    // to the default font).
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    void setFontSize(float size);
    float getFontSize() const { return _fontSize; }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const { return _hAlign; }
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const { return _vAlign; }
    Size getVirtualRendererSize() const override;
    Label* getVirtualRenderer() const { return _label; }

    void ignoreContentAdaptWithSize(bool ignore) override;
    // The label centred in the content size, with the widget's displayed colour
    // and opacity.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    explicit LabelWidget(float defaultFontSize);
    // Makes the label; false when it cannot be made.
    bool initLabel();
    // Brings the label up to date with the widget and fits it.
    virtual void updateLabel() { fitLabel(); }
    // The text colour changed.
    virtual void applyTextColor();
    // Natural size with adaptation on, laid out inside the content size otherwise.
    void fitLabel();
    void onSizeChanged() override;
    // The part of the content box the label is laid out in with adaptation off:
    // the whole box unless the widget keeps room of its own.
    virtual Rect labelBox() const;
    // The lower-left corner of the label's content box in the widget: centred in
    // labelBox().
    Vec2 labelOrigin() const;
    // Font, size, colour and alignment of another widget of the same family.
    void copyLabelLook(const LabelWidget& other);

    Label* _label = nullptr;
    std::string _fontName;
    float _fontSize;
    Color4B _textColor = Color4B::WHITE;
    TextHAlignment _hAlign = TextHAlignment::LEFT;
    TextVAlignment _vAlign = TextVAlignment::TOP;
};

} // namespace ui
} // namespace cocos2d
