/*
 * Turns touches on a bar into a whole percent and draws the bar, the progress and the ball from
 * it. The percent is the one source of position: the ball's place, the progress crop and the
 * ball's touch area all follow from it. A claimed touch sets the percent from the finger's
 * position and then reports to the listener, while setPercent() changes it silently. Listeners can
 * take the slider out of the scene, so the touch handlers hold a guard and check stillAlive()
 * before going on.
 */
#include "ui/UISlider.h"

#include <algorithm>
#include <cmath>

#include "scene/EventDispatcher.h"
#include "scene/Renderer.h"

namespace cocos2d {
namespace ui {

Slider::Slider()
{
    _ignoreSize = true;
    _touchEnabled = true;
}

Slider::~Slider() = default;

Slider* Slider::create()
{
    auto* s = new Slider();
    if (s->init()) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

Slider* Slider::create(const std::string& barTextureName, const std::string& normalBallTextureName,
                       TextureResType resType)
{
    Slider* s = create();
    if (!s) return nullptr;
    s->loadBarTexture(barTextureName, resType);
    s->loadSlideBallTextureNormal(normalBallTextureName, resType);
    return s;
}

bool Slider::init()
{
    return Widget::init();
}

void Slider::loadBarTexture(const std::string& fileName, TextureResType resType)
{
    if (_bar.load(fileName, resType) && _ignoreSize) setNaturalSize(_bar.getNaturalSize());
}

void Slider::loadProgressBarTexture(const std::string& fileName, TextureResType resType)
{
    _progress.load(fileName, resType);
}

void Slider::loadSlideBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                                   TextureResType texType)
{
    loadSlideBallTextureNormal(normal, texType);
    loadSlideBallTexturePressed(pressed, texType);
    loadSlideBallTextureDisabled(disabled, texType);
}

void Slider::loadSlideBallTextureNormal(const std::string& normal, TextureResType resType)
{
    _ballNormal.load(normal, resType);
}

void Slider::loadSlideBallTexturePressed(const std::string& pressed, TextureResType resType)
{
    _ballPressed.load(pressed, resType);
}

void Slider::loadSlideBallTextureDisabled(const std::string& disabled, TextureResType resType)
{
    _ballDisabled.load(disabled, resType);
}

void Slider::addEventListener(const ccSliderCallback& callback)
{
    _eventCallback = callback;
}

void Slider::setMaxPercent(int percent)
{
    // The floor of 1 keeps the division in getBallPosition() and the clamp bounds in setPercent()
    // valid. The percent is cut, not rescaled: 80 of 100 becomes 50 when the max drops to 50.
    _maxPercent = std::max(1, percent);
    _percent = std::min(_percent, _maxPercent);
}

void Slider::setPercent(int percent)
{
    _percent = std::clamp(percent, 0, _maxPercent);
}

Size Slider::getVirtualRendererSize() const
{
    return _bar.hasTexture() ? _bar.getNaturalSize() : _contentSize;
}

// Disabled or not bright wins over highlighted. A state without an image of its own falls back to
// the normal ball, which may itself have no texture, so draw() checks before using the result.
const WidgetTexture& Slider::shownBall() const
{
    if (!_enabled || !_bright) return _ballDisabled.hasTexture() ? _ballDisabled : _ballNormal;
    if (_highlighted) return _ballPressed.hasTexture() ? _ballPressed : _ballNormal;
    return _ballNormal;
}

const std::string& Slider::getBallFile() const
{
    return shownBall().getFile();
}

Size Slider::ballSize() const
{
    // Taken from the normal image whatever state is shown, so the touch area does not change size
    // while the ball is pressed.
    return _ballNormal.getNaturalSize();
}

Vec2 Slider::getBallPosition() const
{
    const float share = static_cast<float>(_percent) / static_cast<float>(_maxPercent);
    return Vec2(_contentSize.width * share, _contentSize.height / 2.f);
}

// The argument is a share of the width, not a value on the percent scale: with a max of 4, passing
// 50 gives the point where percentAt() yields 2.
Vec2 Slider::getWorldPointAtPercent(float percentOfWidth) const
{
    return convertToWorldSpace(Vec2(_contentSize.width * percentOfWidth / 100.f, _contentSize.height / 2.f));
}

bool Slider::hitTestLocal(const Vec2& localPoint) const
{
    if (Widget::hitTestLocal(localPoint)) return true;
    const Size ball = ballSize();
    if (!(ball.width > 0.f) || !(ball.height > 0.f)) return false;
    const Vec2 centre = getBallPosition();
    // At percent 0 a 40-wide ball covers x from -20 to 20, so its left half lies outside the bar
    // and is caught only by this test.
    return Rect(centre.x - ball.width / 2.f, centre.y - ball.height / 2.f, ball.width, ball.height)
        .containsPoint(localPoint);
}

int Slider::percentAt(const Vec2& worldPoint) const
{
    const float w = _contentSize.width;
    if (!(w > 0.f)) return 0;
    const Vec2 local = convertToNodeSpace(worldPoint);
    const float value = local.x / w * static_cast<float>(_maxPercent);
    if (!std::isfinite(value)) return 0;
    // Clamping comes before rounding, so a finger past either end gives exactly 0 or the max. On a
    // 200-wide bar with a max of 4, x = 130 gives 2.6 and so 3.
    return static_cast<int>(std::lround(std::clamp(value, 0.f, static_cast<float>(_maxPercent))));
}

bool Slider::sendEvent(EventType type)
{
    if (_eventCallback) {
        // The handler may drop the last other reference to the slider; the guard keeps it valid
        // for the stillAlive() check that follows.
        RefGuard keep(this);
        auto callback = _eventCallback;  // the handler may replace the slot
        callback(this, type);
        if (!stillAlive()) return false;
    }
    return true;
}

bool Slider::onTouchBegan(Touch* touch, Event* event)
{
    RefGuard keep(this);
    if (!Widget::onTouchBegan(touch, event)) return false;
    // The base has already claimed the touch, so the answer stays true even when the slider has
    // gone; only the percent and the events are skipped.
    if (!stillAlive()) return true;
    // Set before either event, so a listener already reads the new percent on ON_SLIDEBALL_DOWN.
    // The change event follows even if the value is the same as before, unless the first handler
    // took the slider away.
    _percent = percentAt(touch->getLocation());
    if (sendEvent(EventType::ON_SLIDEBALL_DOWN)) sendEvent(EventType::ON_PERCENTAGE_CHANGED);
    return true;
}

void Slider::onTouchMoved(Touch* touch, Event* event)
{
    if (!_touchClaimed) return;
    RefGuard keep(this);
    Widget::onTouchMoved(touch, event);
    if (!stillAlive()) return;
    _percent = percentAt(touch->getLocation());
    sendEvent(EventType::ON_PERCENTAGE_CHANGED);
}

// The percent is not read again here: the value from the last press or move stands when
// ON_SLIDEBALL_UP is sent.
void Slider::onTouchEnded(Touch* touch, Event* event)
{
    if (!_touchClaimed) return;
    RefGuard keep(this);
    Widget::onTouchEnded(touch, event);
    // Wherever the finger lifts, the press is over: UP, never CANCEL.
    if (stillAlive()) sendEvent(EventType::ON_SLIDEBALL_UP);
}

void Slider::onTouchCancelled(Touch* touch, Event* event)
{
    if (!_touchClaimed) return;
    RefGuard keep(this);
    Widget::onTouchCancelled(touch, event);
    if (stillAlive()) sendEvent(EventType::ON_SLIDEBALL_CANCEL);
}

void Slider::draw(Renderer* renderer, const Mat4& transform, uint32_t)
{
    if (!renderer) return;
    const float w = _contentSize.width, h = _contentSize.height;
    if (_bar.hasTexture()) drawTexture(renderer, transform, _bar.getTexture(), _bar.getRect(), Rect(0.f, 0.f, w, h));
    const Vec2 ball = getBallPosition();
    if (_progress.hasTexture() && ball.x > 0.f && w > 0.f) {
        // The progress image is cropped up to the ball, like a loading bar.
        const Rect& r = _progress.getRect();
        // The crop is a share of the image, not a pixel count: with a 300-wide image on a 200-wide
        // bar and the ball at 50, the share is 0.25 and 75 pixels go into 50 units.
        const float share = ball.x / w;
        drawTexture(renderer, transform, _progress.getTexture(), Rect(r.origin, Size(r.size.width * share, r.size.height)),
                    Rect(0.f, 0.f, ball.x, h));
    }
    const WidgetTexture& image = shownBall();
    if (image.hasTexture()) {
        const Size s = image.getNaturalSize();
        drawTexture(renderer, transform, image.getTexture(), image.getRect(),
                    Rect(ball.x - s.width / 2.f, ball.y - s.height / 2.f, s.width, s.height));
    }
}

Widget* Slider::createCloneInstance()
{
    return Slider::create();
}

void Slider::copySpecialProperties(Widget* model)
{
    auto* other = dynamic_cast<Slider*>(model);
    if (!other) return;
    _bar = other->_bar;
    _progress = other->_progress;
    _ballNormal = other->_ballNormal;
    _ballPressed = other->_ballPressed;
    _ballDisabled = other->_ballDisabled;
    // The model keeps its percent within its max, so copying both directly keeps that rule here
    // and sends no event.
    _maxPercent = other->_maxPercent;
    _percent = other->_percent;
}

} // namespace ui
} // namespace cocos2d
