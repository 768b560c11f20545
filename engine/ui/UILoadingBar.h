// A progress bar: shows the percent share of its image, cropped (never scaled) from
// the left or from the right.
#pragma once

#include <string>

#include "ui/UIWidget.h"

namespace cocos2d {
namespace ui {

class LoadingBar : public Widget {
public:
    enum class Direction { LEFT, RIGHT };

    static LoadingBar* create();
    static LoadingBar* create(const std::string& textureName, float percentage = 0.f);
    static LoadingBar* create(const std::string& textureName, TextureResType texType, float percentage = 0.f);
    bool init() override;
    ~LoadingBar() override;

    // A missing file logs one line, shows nothing and keeps the size.
    void loadTexture(const std::string& texture, TextureResType texType = TextureResType::LOCAL);
    // LEFT fills from the left edge, RIGHT from the right edge.
    void setDirection(Direction direction) { _direction = direction; }
    Direction getDirection() const { return _direction; }
    // Clamped to 0..100; NaN and infinities count as 0.
    void setPercent(float percent);
    float getPercent() const { return _percent; }

    // ---- inspection ----
    const std::string& getTextureFile() const { return _image.getFile(); }
    bool hasTexture() const { return _image.hasTexture(); }
    Texture2D* getTexture() const { return _image.getTexture(); }
    // The part of the texture drawn now (pixels) and where it goes in the widget.
    Rect getShownTextureRect() const;
    Rect getShownArea() const;
    Size getVirtualRendererSize() const override;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    LoadingBar();

protected:
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    WidgetTexture _image;
    Direction _direction = Direction::LEFT;
    float _percent = 100.f;
};

} // namespace ui
} // namespace cocos2d
