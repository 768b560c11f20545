// A text widget drawn through an internal label.
#pragma once

#include <string>

#include "ui/UILabelWidget.h"

namespace cocos2d {
namespace ui {

class Text : public LabelWidget {
public:
    static Text* create();
    static Text* create(const std::string& textContent, const std::string& fontName, float fontSize);
    bool init() override;

    // UTF-8. With adaptation on, the content size becomes the rendered text's.
    void setString(const std::string& text);
    const std::string& getString() const;
    // Number of code points.
    std::size_t getStringLength() const;

    // The area the text is laid out in; switches adaptation off, so the content size
    // becomes the area. A zero area switches adaptation back on.
    void setTextAreaSize(const Size& size);
    Size getTextAreaSize() const;
    // The size of the text as rendered (design units).
    Size getAutoRenderSize() const;

    Text();

protected:
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
};

} // namespace ui
} // namespace cocos2d
