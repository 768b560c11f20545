// A widget showing one image, stretched to its content size when adaptation is off.
#pragma once

#include <string>

#include "ui/UIWidget.h"

namespace cocos2d {
namespace ui {

class ImageView : public Widget {
public:
    static ImageView* create();
    // A missing file gives an image view without an image (and a log line).
    static ImageView* create(const std::string& imageFileName, TextureResType texType = TextureResType::LOCAL);
    bool init() override;
    ~ImageView() override;

    // A missing or undecodable file logs one line, shows no image and keeps the size.
    void loadTexture(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    // Shows a part (in design units) of the loaded image.
    void setTextureRect(const Rect& rect);

    // ---- inspection ----
    ResourceData getRenderFile() const;
    // The file shown now ("" when there is no image).
    const std::string& getTextureFile() const { return _image.getFile(); }
    bool hasTexture() const { return _image.hasTexture(); }
    Texture2D* getTexture() const { return _image.getTexture(); }
    // The shown part of the texture, in pixels.
    const Rect& getTextureRectInPixels() const { return _hasCrop ? _cropped : _image.getRect(); }
    Size getVirtualRendererSize() const override;

    void setFlippedX(bool flipped) { _flippedX = flipped; }
    void setFlippedY(bool flipped) { _flippedY = flipped; }
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    ImageView();

protected:
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    WidgetTexture _image;
    Rect _cropped;  // pixels, when setTextureRect narrowed the image
    bool _hasCrop = false;
    bool _flippedX = false;
    bool _flippedY = false;
};

} // namespace ui
} // namespace cocos2d
