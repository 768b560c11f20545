// Frame animations: a list of sprite frames shown one after another on a sprite.
#pragma once

#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/Vector.h"
#include "scene/Action.h"

namespace cocos2d {

class SpriteFrame;

// One step of an animation: a frame shown for `delayUnits` times the animation's
// delay per unit. Frames added through Animation last one unit.
class AnimationFrame : public Ref {
public:
    static AnimationFrame* create(SpriteFrame* frame, float delayUnits = 1.f);
    ~AnimationFrame() override;

    SpriteFrame* getSpriteFrame() const { return _frame; }
    float getDelayUnits() const { return _delayUnits; }

private:
    AnimationFrame() = default;
    SpriteFrame* _frame = nullptr;
    float _delayUnits = 1.f;
};

class Animation : public Ref {
public:
    // No frames, no delay, one loop.
    static Animation* create();
    static Animation* createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delayPerUnit = 0.f,
                                             unsigned int loops = 1);

    // The whole image as one frame, through the texture cache (so an image already
    // loaded, e.g. by addImageAsync, is not decoded again). An image that cannot be
    // loaded adds no frame; the cache logs why.
    void addSpriteFrameWithFile(const std::string& filename);
    // Null frames, or frames without a texture, are skipped.
    void addSpriteFrame(SpriteFrame* frame);

    // Seconds per frame; negative or non-finite values count as 0.
    void setDelayPerUnit(float delay);
    float getDelayPerUnit() const { return _delayPerUnit; }
    void setLoops(unsigned int loops) { _loops = loops; }
    unsigned int getLoops() const { return _loops; }
    // Whether Animate puts the sprite's earlier frame back when it ends.
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }

    // One loop: frames x delay per unit.
    float getDuration() const;
    const Vector<AnimationFrame*>& getFrames() const { return _frames; }
    float getTotalDelayUnits() const;

private:
    Animation() = default;

    Vector<AnimationFrame*> _frames;
    float _delayPerUnit = 0.f;
    unsigned int _loops = 1;
    bool _restoreOriginalFrame = false;
};

// Plays an animation on a Sprite for delay x frames x loops seconds. Other nodes are
// left alone. With restore on, the frame shown before the run comes back at the end;
// otherwise the last frame stays.
class Animate : public ActionInterval {
public:
    // Null for a null animation.
    static Animate* create(Animation* animation);
    ~Animate() override;

    Animation* getAnimation() const { return _animation; }

    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Animate() = default;
    // Shows the frame due at `seconds` into the run.
    void showFrameAt(double seconds);
    void showFrame(long index);

    Animation* _animation = nullptr;
    SpriteFrame* _originalFrame = nullptr;
    // Start time of every frame within one loop, and the loop's length.
    std::vector<double> _frameStarts;
    double _loopLength = 0.0;
    long _shownFrame = -1;
};

} // namespace cocos2d
