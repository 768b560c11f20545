// A push button: normal, pressed and disabled images and an optional title.
#pragma once

#include <string>

#include "render/Label.h"
#include "ui/UIWidget.h"

namespace cocos2d {

class Label;

namespace ui {

class Button : public Widget {
public:
    enum class State { NORMAL, PRESSED, DISABLED };

    static Button* create();
    // Missing images fall back to the normal one when drawn.
    static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                          const std::string& disableImage = "", TextureResType texType = TextureResType::LOCAL);
    bool init() override;
    ~Button() override;

    void loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled = "",
                      TextureResType texType = TextureResType::LOCAL);
    // With adaptation on, the normal image sets the content size.
    void loadTextureNormal(const std::string& normal, TextureResType texType = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& selected, TextureResType texType = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& disabled, TextureResType texType = TextureResType::LOCAL);

    // ---- title ----
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleFontName(const std::string& fontName);
    std::string getTitleFontName() const;
    void setTitleFontSize(float size);
    float getTitleFontSize() const;
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const;
    void setTitleAlignment(TextHAlignment hAlignment);
    void setTitleAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    // The label that draws the title (created on first use).
    Label* getTitleRenderer();

    // When on, the images and title are drawn zoomed by the zoom scale while pressed
    // (the hit box does not change).
    void setPressedActionEnabled(bool enabled) { _pressedActionEnabled = enabled; }
    bool isPressedActionEnabled() const { return _pressedActionEnabled; }
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }

    // ---- inspection ----
    // The state whose look is shown now: disabled (or not bright), pressed while
    // highlighted, normal otherwise.
    State getShownState() const;
    // The file loaded for a state ("" when none), and the file drawn now (the normal
    // one when the state's image is missing).
    const std::string& getStateFile(State state) const;
    const std::string& getShownFile() const;
    ResourceData getNormalFile() const;
    ResourceData getPressedFile() const;
    ResourceData getDisabledFile() const;
    Size getNormalTextureSize() const;
    Size getVirtualRendererSize() const override;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    Button();

protected:
    const WidgetTexture& shownTexture() const;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    WidgetTexture _normal;
    WidgetTexture _pressed;
    WidgetTexture _disabled;
    Label* _title = nullptr;
    std::string _titleFontName;
    float _titleFontSize = 14.f;
    Color3B _titleColor = Color3B::WHITE;
    TextHAlignment _titleHAlign = TextHAlignment::CENTER;
    TextVAlignment _titleVAlign = TextVAlignment::CENTER;
    bool _pressedActionEnabled = false;
    float _zoomScale = 0.1f;
};

} // namespace ui
} // namespace cocos2d
