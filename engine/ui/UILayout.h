// A panel: a sized container with an optional background and an optional clip of
// its children to its rectangle. Children keep the positions they are given.
#pragma once

#include <string>

#include "ui/UIWidget.h"

namespace cocos2d {
namespace ui {

class Layout : public Widget {
public:
    enum class Type { ABSOLUTE, VERTICAL, HORIZONTAL, RELATIVE };
    enum class BackGroundColorType { NONE, SOLID, GRADIENT };
    enum class ClippingType { STENCIL, SCISSOR };

    static Layout* create();
    bool init() override;
    ~Layout() override;

    // Recorded only: children are always placed absolutely.
    void setLayoutType(Type type) { _layoutType = type; }
    Type getLayoutType() const { return _layoutType; }

    // ---- background ----
    void setBackGroundColorType(BackGroundColorType type) { _colorType = type; }
    BackGroundColorType getBackGroundColorType() const { return _colorType; }
    void setBackGroundColor(const Color3B& color) { _bgColor = color; }
    const Color3B& getBackGroundColor() const { return _bgColor; }
    // Bottom-to-top gradient colours (drawn along the gradient vector).
    void setBackGroundColor(const Color3B& startColor, const Color3B& endColor);
    const Color3B& getBackGroundStartColor() const { return _gradientStart; }
    const Color3B& getBackGroundEndColor() const { return _gradientEnd; }
    void setBackGroundColorVector(const Vec2& vector) { _gradientVector = vector; }
    const Vec2& getBackGroundColorVector() const { return _gradientVector; }
    void setBackGroundColorOpacity(uint8_t opacity) { _bgOpacity = opacity; }
    uint8_t getBackGroundColorOpacity() const { return _bgOpacity; }
    // Stretched over the panel. A missing file logs one line and shows no image.
    void setBackGroundImage(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    void removeBackGroundImage();
    const std::string& getBackGroundImageFile() const { return _bgImage.getFile(); }
    bool hasBackGroundImage() const { return _bgImage.hasTexture(); }
    Size getBackGroundImageTextureSize() const { return _bgImage.getNaturalSize(); }
    void setBackGroundImageScale9Enabled(bool enabled) { _bgScale9 = enabled; }
    bool isBackGroundImageScale9Enabled() const { return _bgScale9; }

    // ---- clipping ----
    // When on, the children are drawn and touched only inside the panel's rectangle.
    void setClippingEnabled(bool enabled) { _clippingEnabled = enabled; }
    bool isClippingEnabled() const { return _clippingEnabled; }
    void setClippingType(ClippingType type) { _clippingType = type; }
    ClippingType getClippingType() const { return _clippingType; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    Layout();

protected:
    bool clipsChildren() const override { return _clippingEnabled; }
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    Type _layoutType = Type::ABSOLUTE;
    BackGroundColorType _colorType = BackGroundColorType::NONE;
    Color3B _bgColor = Color3B::WHITE;
    Color3B _gradientStart = Color3B::WHITE;
    Color3B _gradientEnd = Color3B::WHITE;
    Vec2 _gradientVector = Vec2(0.f, -1.f);
    uint8_t _bgOpacity = 255;
    WidgetTexture _bgImage;
    bool _bgScale9 = false;
    bool _clippingEnabled = false;
    ClippingType _clippingType = ClippingType::SCISSOR;
};

} // namespace ui
} // namespace cocos2d
