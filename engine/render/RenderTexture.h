// A texture that nodes are drawn into: painting boards, erasers, snapshots.
#pragma once

#include <cstdint>
#include <vector>

#include "render/GLTypes.h"
#include "render/Texture2D.h"
#include "scene/Node.h"

namespace cocos2d {

class CpuRasterizer;
class Renderer;
class Sprite;

// A w x h (design units) picture of w f x h f pixels, f being the content scale
// factor at creation; fully transparent at first. On screen it shows its texture
// centred on its position (anchor (0.5, 0.5), content size w x h).
//
// Between begin() and end(), visiting a node draws it into the texture instead of
// the screen, in the texture's own unit space: a node at world point (x, y) lands
// at the texture's point (x, y), counted from its bottom-left corner.
//
//   board->begin();
//   brush->setPosition(p);
//   brush->visit();
//   board->end();
class RenderTexture : public Node {
public:
    // Null for a non-positive or unreasonably large size.
    static RenderTexture* create(int w, int h,
                                 Texture2D::PixelFormat format = Texture2D::PixelFormat::RGBA8888);
    ~RenderTexture() override;

    // Makes the director draw into this texture until end(); the texture keeps
    // what it showed before.
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    // Puts the director's previous renderer back; renderers that see the texture
    // upload the new pixels.
    void end();
    bool isDrawing() const { return _rasterizer != nullptr; }
    // Fills the whole texture with one colour (components 0..1), at once.
    void clear(float r, float g, float b, float a);

    Texture2D* getTexture() const { return _texture; }
    // The sprite that shows the texture (its blend function applies on screen).
    Sprite* getSprite() const { return _sprite; }
    int getPixelsWide() const;
    int getPixelsHigh() const;
    // The pixel at (x, y) counted from the bottom-left corner; transparent outside.
    Color4B readPixel(int x, int y) const;
    // All pixels, RGBA8888 straight alpha, rows top to bottom.
    const std::vector<uint8_t>& getPixels() const;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    RenderTexture() = default;
    bool initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format);

private:
    Texture2D* _texture = nullptr;
    Sprite* _sprite = nullptr;
    CpuRasterizer* _rasterizer = nullptr;
    Renderer* _previousRenderer = nullptr;
    float _pixelsPerUnitX = 1.f;
    float _pixelsPerUnitY = 1.f;
};

} // namespace cocos2d
