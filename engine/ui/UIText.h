// A text widget drawn through an internal label.
#pragma once

#include <string>

#include "render/Label.h"
#include "ui/UIWidget.h"

namespace cocos2d {
namespace ui {

class Text : public Widget {
public:
    static Text* create();
    static Text* create(const std::string& textContent, const std::string& fontName, float fontSize);
    bool init() override;
    ~Text() override;

    // UTF-8. With adaptation on, the content size becomes the rendered text's.
    void setString(const std::string& text);
    const std::string& getString() const;
    // Number of code points.
    std::size_t getStringLength() const;

    // A TrueType font file (missing files fall back to the default font).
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
    // The area the text is laid out in; switches adaptation off, so the content size
    // becomes the area. A zero area switches adaptation back on.
    void setTextAreaSize(const Size& size);
    Size getTextAreaSize() const;
    // The size of the text as rendered (design units).
    Size getAutoRenderSize() const;
    Size getVirtualRendererSize() const override;
    Label* getVirtualRenderer() const { return _label; }

    void ignoreContentAdaptWithSize(bool ignore) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    Text();

protected:
    // Fits the label to the widget: natural size with adaptation on, laid out inside
    // the content size otherwise.
    void updateLabel();
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    Label* _label = nullptr;
    std::string _fontName;
    float _fontSize = 10.f;
    Color4B _textColor = Color4B::WHITE;
    TextHAlignment _hAlign = TextHAlignment::LEFT;
    TextVAlignment _vAlign = TextVAlignment::TOP;
};

} // namespace ui
} // namespace cocos2d
