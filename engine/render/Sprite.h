// Sprites: a texture (or part of one) drawn over the node's content rectangle.
#pragma once

#include <string>

#include "base/Ref.h"
#include "render/GLTypes.h"
#include "scene/Node.h"

namespace cocos2d {

class Texture2D;

// A texture with the part of it to show, in pixels.
class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(const std::string& filename, const Rect& rectInPixels);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInPixels);
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return _texture; }
    const Rect& getRectInPixels() const { return _rect; }
    // The frame's size in design units (pixels / content scale factor).
    Size getOriginalSize() const;

private:
    Texture2D* _texture = nullptr;
    Rect _rect;
};

// Frames by name. Nothing adds named frames here; the cache exists so that screens
// can drop what they do not use.
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();
    std::size_t getFrameCount() const;

private:
    SpriteFrameCache() = default;
    struct Impl;
    Impl* _impl = nullptr;
};

class Sprite : public Node {
public:
    // An empty sprite: no texture; the owner sets its content size.
    static Sprite* create();
    // Null when the file is missing or cannot be decoded.
    static Sprite* create(const std::string& filename);
    // Shows the part `rect` (in design units) of the image; the content size is the rect's size.
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rectInPixels);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);

    bool init() override;
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rectInPixels);
    ~Sprite() override;

    // Shows the whole texture. A content size set by the owner before is kept, and
    // the texture is stretched over it; otherwise the content size follows the texture.
    virtual void setTexture(Texture2D* texture);
    virtual void setTexture(const std::string& filename);
    Texture2D* getTexture() const { return _texture; }
    // The shown part of the texture, in pixels; the content size becomes its size.
    void setTextureRect(const Rect& rectInPixels);
    const Rect& getTextureRect() const { return _rect; }

    void setSpriteFrame(SpriteFrame* frame);
    // The shown texture and rect as a frame (autoreleased).
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    void setBlendFunc(const BlendFunc& blend) { _blend = blend; }
    const BlendFunc& getBlendFunc() const { return _blend; }
    void setFlippedX(bool flipped) { _flippedX = flipped; }
    void setFlippedY(bool flipped) { _flippedY = flipped; }
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    void setContentSize(const Size& size) override;
    // The file of the shown texture, "" for none or a texture made in code.
    std::string getResourceName() const;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    Sprite();

protected:
    // Fills the four corners (bl, br, tl, tr) of the content rectangle.
    void fillQuad(V3F_C4B_T2F* quad) const;
    // The same with the displayed opacity already known.
    void fillQuad(V3F_C4B_T2F* quad, uint8_t opacity) const;

    Texture2D* _texture = nullptr;
    Rect _rect;
    BlendFunc _blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    bool _flippedX = false;
    bool _flippedY = false;
    bool _explicitSize = false;
    bool _settingSizeFromTexture = false;
};

} // namespace cocos2d
