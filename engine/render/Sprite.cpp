/*
 * Turns a rectangle of a texture into a coloured quad for the renderer, and keeps sprite frames by
 * name. Rectangles are held in texture pixels, while content sizes are those pixels divided by the
 * director's content scale factor. Sprites and frames each retain their texture, and the factories
 * return autoreleased objects, or null on failure. Whatever sets the texture or rectangle ends in
 * the same two fields, which drawing converts to texture coordinates each time.
 */
#include "render/Sprite.h"

#include <algorithm>
#include <unordered_map>

#include "render/TextureCache.h"
#include "scene/Director.h"
#include "scene/Renderer.h"

namespace cocos2d {

const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::DISABLE{GL_ONE, GL_ZERO};
const BlendFunc BlendFunc::ADDITIVE{GL_SRC_ALPHA, GL_ONE};

namespace {
float contentScale()
{
    return Director::getInstance()->getContentScaleFactor();
}

Rect wholeTexture(const Texture2D* t)
{
    return Rect(0.f, 0.f, static_cast<float>(t->getPixelsWide()), static_cast<float>(t->getPixelsHigh()));
}

// Clamps the edges rather than the size: on a texture 128 wide, a rectangle from x 100 to 140
// keeps x 100 and becomes 28 wide. One lying fully outside ends with zero width or height.
Rect clipToTexture(const Rect& r, const Texture2D* t)
{
    const float x0 = std::clamp(r.getMinX(), 0.f, static_cast<float>(t->getPixelsWide()));
    const float y0 = std::clamp(r.getMinY(), 0.f, static_cast<float>(t->getPixelsHigh()));
    const float x1 = std::clamp(r.getMaxX(), 0.f, static_cast<float>(t->getPixelsWide()));
    const float y1 = std::clamp(r.getMaxY(), 0.f, static_cast<float>(t->getPixelsHigh()));
    return Rect(x0, y0, x1 - x0, y1 - y0);
}
} // namespace

// ---- SpriteFrame ---------------------------------------------------------------

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rectInPixels)
{
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    return texture ? createWithTexture(texture, rectInPixels) : nullptr;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels)
{
    auto* frame = new SpriteFrame();
    frame->_texture = texture;
    CC_SAFE_RETAIN(texture);
    frame->_rect = rectInPixels;
    frame->autorelease();
    return frame;
}

SpriteFrame::~SpriteFrame()
{
    CC_SAFE_RELEASE(_texture);
}

Size SpriteFrame::getOriginalSize() const
{
    return _rect.size / contentScale();
}

// The map holds plain pointers, and each entry owns one reference that must be released when it is
// replaced or erased.
struct SpriteFrameCache::Impl {
    std::unordered_map<std::string, SpriteFrame*> frames;
};

SpriteFrameCache* SpriteFrameCache::getInstance()
{
    // Held through a plain pointer, so no destructor runs for the cache at exit and its frames are
    // not released then.
    static SpriteFrameCache* cache = [] {
        auto* c = new SpriteFrameCache();
        c->_impl = new Impl();
        return c;
    }();
    return cache;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name)
{
    if (!frame) return;
    // Retained before the old entry is released, so that adding the same frame again under its
    // name cannot destroy it in between.
    frame->retain();
    auto it = _impl->frames.find(name);
    if (it != _impl->frames.end()) it->second->release();
    _impl->frames[name] = frame;
}

// The caller gets the cache's own pointer without an added reference, and must retain it to keep
// it past a removal.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const
{
    auto it = _impl->frames.find(name);
    return it == _impl->frames.end() ? nullptr : it->second;
}

void SpriteFrameCache::removeUnusedSpriteFrames()
{
    for (auto it = _impl->frames.begin(); it != _impl->frames.end();) {
        // A count of 1 means that the cache's reference is the last one, so the release destroys
        // the frame. Erasing returns the next entry, which is why only the other branch advances.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _impl->frames.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeSpriteFrames()
{
    for (auto& entry : _impl->frames) entry.second->release();
    _impl->frames.clear();
}

std::size_t SpriteFrameCache::getFrameCount() const
{
    return _impl->frames.size();
}

// ---- Sprite --------------------------------------------------------------------

Sprite::Sprite()
{
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
}

Sprite::~Sprite()
{
    CC_SAFE_RELEASE(_texture);
}

namespace {
// Runs the given init on a new sprite. One that fails was never autoreleased, so it is deleted
// directly.
template <class Init>
Sprite* make(Init init)
{
    auto* s = new Sprite();
    if (init(s)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}
} // namespace

Sprite* Sprite::create()
{
    return make([](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename)
{
    return make([&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect)
{
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!texture) return nullptr;
    const float f = contentScale();
    // Here the rectangle comes in design units: with a scale factor of 2, (10, 0, 20, 20) selects
    // the pixels (20, 0, 40, 40).
    Sprite* s = createWithTexture(texture, clipToTexture(Rect(rect.origin * f, rect.size * f), texture));
    // Calls the base version to keep the requested size even where clipping cut the pixels,
    // without marking it as explicit; a later setTexture may still resize the sprite.
    if (s) s->Node::setContentSize(rect.size);
    return s;
}

Sprite* Sprite::createWithTexture(Texture2D* texture)
{
    return make([&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rectInPixels)
{
    return make([&](Sprite* s) { return s->initWithTexture(texture, rectInPixels); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame)
{
    if (!frame) return nullptr;
    return createWithTexture(frame->getTexture(), frame->getRectInPixels());
}

bool Sprite::init()
{
    return Node::init();
}

bool Sprite::initWithFile(const std::string& filename)
{
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    return texture && initWithTexture(texture);
}

bool Sprite::initWithTexture(Texture2D* texture)
{
    return texture && initWithTexture(texture, wholeTexture(texture));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rectInPixels)
{
    if (!texture || !Node::init()) return false;
    // Retaining first keeps the texture alive when it is the one already held.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(_texture);
    _texture = texture;
    setTextureRect(rectInPixels);
    return true;
}

void Sprite::setContentSize(const Size& size)
{
    Node::setContentSize(size);
    // Sizes set by the texture methods raise the flag while they call this; any other call pins
    // the size, so that setTexture leaves it alone.
    if (!_settingSizeFromTexture) _explicitSize = true;
}

void Sprite::setTexture(Texture2D* texture)
{
    if (texture != _texture) {
        CC_SAFE_RETAIN(texture);
        CC_SAFE_RELEASE(_texture);
        _texture = texture;
    }
    // A null texture drops the old one but leaves the rectangle and size as they were. Passing the
    // current texture again still resets the rectangle to the whole of it.
    if (!_texture) return;
    _rect = wholeTexture(_texture);
    if (!_explicitSize) {
        _settingSizeFromTexture = true;
        setContentSize(_rect.size / contentScale());
        _settingSizeFromTexture = false;
    }
}

void Sprite::setTexture(const std::string& filename)
{
    // When no texture comes back for the file, the sprite keeps its current one.
    if (Texture2D* t = Director::getInstance()->getTextureCache()->addImage(filename)) setTexture(t);
}

// Unlike setTexture, this overrides a pinned size and unpins it, so the sprite follows its texture
// again.
void Sprite::setTextureRect(const Rect& rectInPixels)
{
    _rect = rectInPixels;
    _settingSizeFromTexture = true;
    setContentSize(rectInPixels.size / contentScale());
    _settingSizeFromTexture = false;
    _explicitSize = false;
}

void Sprite::setSpriteFrame(SpriteFrame* frame)
{
    if (!frame || !frame->getTexture()) return;
    Texture2D* texture = frame->getTexture();
    if (texture != _texture) {
        texture->retain();
        CC_SAFE_RELEASE(_texture);
        _texture = texture;
    }
    // Swapping the texture first and then setting the rectangle avoids passing through setTexture,
    // which would select the whole texture.
    setTextureRect(frame->getRectInPixels());
}

SpriteFrame* Sprite::getSpriteFrame() const
{
    // Makes a new frame on every call, so frames should be compared with isFrameDisplayed, which
    // looks at texture and rectangle, not by pointer.
    return _texture ? SpriteFrame::createWithTexture(_texture, _rect) : nullptr;
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const
{
    return frame && frame->getTexture() == _texture && frame->getRectInPixels() == _rect;
}

std::string Sprite::getResourceName() const
{
    return _texture ? _texture->getPath() : std::string();
}

void Sprite::fillQuad(V3F_C4B_T2F* q) const
{
    fillQuad(q, getDisplayedOpacity());
}

void Sprite::fillQuad(V3F_C4B_T2F* q, uint8_t opacity) const
{
    const float w = _contentSize.width, h = _contentSize.height;
    float u0 = 0.f, v0 = 0.f, u1 = 1.f, v1 = 1.f;
    if (_texture && _texture->getPixelsWide() > 0 && _texture->getPixelsHigh() > 0) {
        const float tw = static_cast<float>(_texture->getPixelsWide());
        const float th = static_cast<float>(_texture->getPixelsHigh());
        // For a 256 by 128 texture and the rectangle (64, 32, 64, 64), u runs from 0.25 to 0.5 and
        // v from 0.25 to 0.75.
        u0 = _rect.getMinX() / tw;
        u1 = _rect.getMaxX() / tw;
        v0 = _rect.getMinY() / th;
        v1 = _rect.getMaxY() / th;
    }
    // Mirroring swaps texture coordinates only; the corners stay in place, so position and size do
    // not change.
    if (_flippedX) std::swap(u0, u1);
    if (_flippedY) std::swap(v0, v1);
    const Color3B c = getDisplayedColor();
    const Color4B color(c.r, c.g, c.b, opacity);
    // The corners go bottom-left, bottom-right, top-left, top-right, the order drawQuad expects.
    // Node y grows upwards and image rows run downwards, so the larger v belongs to y = 0.
    q[0] = V3F_C4B_T2F{Vec3(0.f, 0.f, 0.f), color, Tex2F(u0, v1)};
    q[1] = V3F_C4B_T2F{Vec3(w, 0.f, 0.f), color, Tex2F(u1, v1)};
    q[2] = V3F_C4B_T2F{Vec3(0.f, h, 0.f), color, Tex2F(u0, v0)};
    q[3] = V3F_C4B_T2F{Vec3(w, h, 0.f), color, Tex2F(u1, v0)};
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t)
{
    if (!renderer || !_texture || _contentSize.width <= 0.f || _contentSize.height <= 0.f) return;
    const uint8_t opacity = getDisplayedOpacity();
    if (opacity == 0) return;
    // SDLRenderer answers true here and leaves out quads beyond the clip itself, once their
    // vertices are transformed.
    if (!renderer->checkVisibility(transform, _contentSize)) return;
    V3F_C4B_T2F quad[4];
    fillQuad(quad, opacity);
    renderer->drawQuad(_texture, quad, transform, _blend);
}

} // namespace cocos2d
