// A horizontal slider: a bar, the progress part up to the ball, and the ball.
#pragma once

#include <functional>
#include <string>

#include "ui/UIWidget.h"

namespace cocos2d {
namespace ui {

class Slider : public Widget {
public:
    enum class EventType { ON_PERCENTAGE_CHANGED, ON_SLIDEBALL_DOWN, ON_SLIDEBALL_UP, ON_SLIDEBALL_CANCEL };
    using ccSliderCallback = std::function<void(Ref* sender, EventType type)>;

    static Slider* create();
    static Slider* create(const std::string& barTextureName, const std::string& normalBallTextureName,
                          TextureResType resType = TextureResType::LOCAL);
    bool init() override;
    ~Slider() override;

    // With adaptation on, the bar image sets the content size.
    void loadBarTexture(const std::string& fileName, TextureResType resType = TextureResType::LOCAL);
    void loadProgressBarTexture(const std::string& fileName, TextureResType resType = TextureResType::LOCAL);
    void loadSlideBallTextures(const std::string& normal, const std::string& pressed = "",
                               const std::string& disabled = "", TextureResType texType = TextureResType::LOCAL);
    void loadSlideBallTextureNormal(const std::string& normal, TextureResType resType = TextureResType::LOCAL);
    void loadSlideBallTexturePressed(const std::string& pressed, TextureResType resType = TextureResType::LOCAL);
    void loadSlideBallTextureDisabled(const std::string& disabled, TextureResType resType = TextureResType::LOCAL);

    // Replaces the slot's function (never accumulated).
    void addEventListener(const ccSliderCallback& callback);
    bool hasEventListener() const { return static_cast<bool>(_eventCallback); }

    // The percent runs over 0..max in whole numbers; a max below 1 counts as 1.
    void setMaxPercent(int percent);
    int getMaxPercent() const { return _maxPercent; }
    // Clamped to 0..max; sends nothing.
    void setPercent(int percent);
    int getPercent() const { return _percent; }

    // ---- inspection and test support ----
    // The ball's centre in the slider's space.
    Vec2 getBallPosition() const;
    // The world point on the bar's middle line at a share of the bar (0..100 of its
    // width), where a finger would press to reach that percent.
    Vec2 getWorldPointAtPercent(float percentOfWidth) const;
    const std::string& getBarFile() const { return _bar.getFile(); }
    const std::string& getProgressBarFile() const { return _progress.getFile(); }
    const std::string& getBallFile() const;
    Size getVirtualRendererSize() const override;

    // The bar, or the ball where it sticks out of the bar.
    bool hitTestLocal(const Vec2& localPoint) const override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    Slider();

protected:
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    // The whole percent under a world point (clamped).
    int percentAt(const Vec2& worldPoint) const;
    // False when the slider left the running scene meanwhile.
    bool sendEvent(EventType type);
    const WidgetTexture& shownBall() const;
    Size ballSize() const;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    ccSliderCallback _eventCallback;
    WidgetTexture _bar;
    WidgetTexture _progress;
    WidgetTexture _ballNormal;
    WidgetTexture _ballPressed;
    WidgetTexture _ballDisabled;
    int _maxPercent = 100;
    int _percent = 0;
};

} // namespace ui
} // namespace cocos2d
