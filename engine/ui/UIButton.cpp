/*
 * Draws a push button from up to three images and a label. Which image appears is worked out at
 * draw time from the enabled, bright and highlighted flags, so no state change has to swap
 * anything. The label is made on first need; until then its font, colour and alignment wait in
 * fields that getTitleRenderer applies. While _ignoreSize is on, the normal image sets the
 * button's size, or the title when there is no such image.
 */
#include "ui/UIButton.h"

#include <cmath>

#include "render/Label.h"
#include "scene/Renderer.h"

namespace cocos2d {
namespace ui {

Button::Button()
{
    _ignoreSize = true;
    _touchEnabled = true;
}

Button::~Button()
{
    CC_SAFE_RELEASE_NULL(_title);
}

Button* Button::create()
{
    // The new object belongs to create until autorelease, so a failed init deletes it directly; a
    // caller that keeps the button has to retain it.
    auto* b = new Button();
    if (b->init()) {
        b->autorelease();
        return b;
    }
    delete b;
    return nullptr;
}

Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disableImage, TextureResType texType)
{
    Button* b = create();
    if (b) b->loadTextures(normalImage, selectedImage, disableImage, texType);
    return b;
}

bool Button::init()
{
    return Widget::init();
}

void Button::loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                          TextureResType texType)
{
    loadTextureNormal(normal, texType);
    loadTexturePressed(selected, texType);
    loadTextureDisabled(disabled, texType);
}

void Button::loadTextureNormal(const std::string& normal, TextureResType texType)
{
    _normal.load(normal, texType);
    // Just the normal image affects the size; pressed and disabled images are stretched to it when
    // drawn.
    if (_ignoreSize) setNaturalSize(getVirtualRendererSize());
}

void Button::loadTexturePressed(const std::string& selected, TextureResType texType)
{
    _pressed.load(selected, texType);
}

void Button::loadTextureDisabled(const std::string& disabled, TextureResType texType)
{
    _disabled.load(disabled, texType);
}

Size Button::getNormalTextureSize() const
{
    return _normal.getNaturalSize();
}

// Order of preference: image, title text, present size. The last makes a resize with nothing to
// measure leave the size as it was.
Size Button::getVirtualRendererSize() const
{
    if (_normal.hasTexture()) return _normal.getNaturalSize();
    if (_title && !_title->getString().empty()) return _title->getContentSize();
    return _contentSize;
}

// ---- title ---------------------------------------------------------------------

Label* Button::getTitleRenderer()
{
    // If creation fails, _title stays null, so the next call tries again.
    if (!_title) {
        _title = Label::createWithTTF("", _titleFontName, _titleFontSize);
        if (!_title) return nullptr;
        _title->retain();
        _title->setTextColor(Color4B(_titleColor, 255));
        _title->setAlignment(_titleHAlign, _titleVAlign);
    }
    return _title;
}

void Button::setTitleText(const std::string& text)
{
    if (!_title && text.empty()) return;
    if (Label* title = getTitleRenderer()) title->setString(text);
    // A button without a normal image takes the title's size.
    if (_ignoreSize && !_normal.hasTexture()) setNaturalSize(getVirtualRendererSize());
}

std::string Button::getTitleText() const
{
    return _title ? _title->getString() : std::string();
}

void Button::setTitleFontName(const std::string& fontName)
{
    _titleFontName = fontName;
    if (_title) _title->setFontFile(fontName);
}

std::string Button::getTitleFontName() const
{
    return _titleFontName;
}

void Button::setTitleFontSize(float size)
{
    // Written as a negated test so that NaN is turned away along with zero and negative sizes; the
    // old size then stays.
    if (!(size > 0.f) || !std::isfinite(size)) return;
    _titleFontSize = size;
    if (_title) _title->setFontSize(size);
}

float Button::getTitleFontSize() const
{
    return _titleFontSize;
}

void Button::setTitleColor(const Color3B& color)
{
    _titleColor = color;
    // Text alpha is fixed at 255; fading comes from the opacity set in draw.
    if (_title) _title->setTextColor(Color4B(color, 255));
}

Color3B Button::getTitleColor() const
{
    return _titleColor;
}

void Button::setTitleAlignment(TextHAlignment hAlignment)
{
    setTitleAlignment(hAlignment, _titleVAlign);
}

void Button::setTitleAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    _titleHAlign = hAlignment;
    _titleVAlign = vAlignment;
    if (_title) _title->setAlignment(hAlignment, vAlignment);
}

// ---- state ---------------------------------------------------------------------

Button::State Button::getShownState() const
{
    // Tested first, so a disabled or non-bright button doesn't look pressed, even while
    // highlighted.
    if (!_enabled || !_bright) return State::DISABLED;
    return _highlighted ? State::PRESSED : State::NORMAL;
}

const WidgetTexture& Button::shownTexture() const
{
    switch (getShownState()) {
    case State::DISABLED: return _disabled.hasTexture() ? _disabled : _normal;
    case State::PRESSED: return _pressed.hasTexture() ? _pressed : _normal;
    default: return _normal;
    }
}

const std::string& Button::getStateFile(State state) const
{
    switch (state) {
    case State::DISABLED: return _disabled.getFile();
    case State::PRESSED: return _pressed.getFile();
    default: return _normal.getFile();
    }
}

const std::string& Button::getShownFile() const
{
    return shownTexture().getFile();
}

ResourceData Button::getNormalFile() const
{
    return ResourceData{static_cast<int>(_normal.getType()), _normal.getFile()};
}

ResourceData Button::getPressedFile() const
{
    return ResourceData{static_cast<int>(_pressed.getType()), _pressed.getFile()};
}

ResourceData Button::getDisabledFile() const
{
    return ResourceData{static_cast<int>(_disabled.getType()), _disabled.getFile()};
}

// ---- drawing -------------------------------------------------------------------

void Button::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!renderer) return;
    Mat4 t = transform;
    if (_pressedActionEnabled && _highlighted && getShownState() == State::PRESSED) {
        // Zoom about the centre; the hit box stays where it is.
        const float s = 1.f + _zoomScale;
        // With width 100 and zoom scale 0.1, s is 1.1 and the x shift is 50 - 55 = -5: the image
        // spans -5 to 105 and its centre stays at 50.
        const float cx = _contentSize.width / 2.f, cy = _contentSize.height / 2.f;
        Mat4 zoom;
        zoom.m[0] = s;
        zoom.m[5] = s;
        zoom.m[12] = cx - s * cx;
        zoom.m[13] = cy - s * cy;
        // Multiplied on the right, so the zoom acts in the button's own space before the node's
        // transform.
        t = transform * zoom;
    }
    const WidgetTexture& image = shownTexture();
    if (image.hasTexture()) {
        drawTexture(renderer, t, image.getTexture(), image.getRect(), Rect(Vec2::ZERO, _contentSize));
    }
    if (_title && !_title->getString().empty()) {
        // The title is centred on the button and tinted like its images.
        _title->setColor(getDisplayedColor());
        _title->setOpacity(getDisplayedOpacity());
        const Size ts = _title->getContentSize();
        // Half the spare space goes on either side: a 60 wide title on a 100 wide button starts at
        // 20. A wider title gives a negative offset and overhangs evenly.
        const Mat4 offset =
            Mat4::translation((_contentSize.width - ts.width) / 2.f, (_contentSize.height - ts.height) / 2.f);
        _title->draw(renderer, t * offset, flags);
    }
}

// ---- clone ---------------------------------------------------------------------

Widget* Button::createCloneInstance()
{
    return Button::create();
}

// The images go first because setTitleText looks at _normal to decide whether the title sets the
// size. The title's look goes through the setters so that an existing label is updated too, and
// the text comes after it so that a new label is created with the copied look.
void Button::copySpecialProperties(Widget* model)
{
    auto* other = dynamic_cast<Button*>(model);
    if (!other) return;
    _normal = other->_normal;
    _pressed = other->_pressed;
    _disabled = other->_disabled;
    setTitleFontName(other->_titleFontName);
    setTitleFontSize(other->_titleFontSize);
    setTitleColor(other->_titleColor);
    setTitleAlignment(other->_titleHAlign, other->_titleVAlign);
    setTitleText(other->getTitleText());
    _pressedActionEnabled = other->_pressedActionEnabled;
    _zoomScale = other->_zoomScale;
}

} // namespace ui
} // namespace cocos2d
