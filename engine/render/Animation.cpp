/*
 * Plays a list of sprite frames on a sprite as a timed action. Frames reach an Animation through
 * addSpriteFrame, whether they come from a file or from a ready list. Animate's startWithTarget
 * turns the delays into a table of start times; update then converts progress into seconds,
 * showFrameAt looks the seconds up in that table, and showFrame changes the sprite. The table
 * stays fixed until the next start, while the loop count and the restore flag are read from the
 * shared Animation during the run.
 */
#include "render/Animation.h"

#include <algorithm>
#include <cmath>

#include "render/Sprite.h"
#include "render/TextureCache.h"
#include "scene/Director.h"
#include "scene/Scheduler.h"

namespace cocos2d {

// ---- AnimationFrame ------------------------------------------------------------

AnimationFrame* AnimationFrame::create(SpriteFrame* frame, float delayUnits)
{
    if (!frame) return nullptr;
    auto* f = new AnimationFrame();
    f->_frame = frame;
    frame->retain();
    // Negative, NaN and infinite delays become 0, so the start times built from them in
    // startWithTarget never run backwards.
    f->_delayUnits = std::isfinite(delayUnits) && delayUnits > 0.f ? delayUnits : 0.f;
    f->autorelease();
    return f;
}

AnimationFrame::~AnimationFrame()
{
    CC_SAFE_RELEASE(_frame);
}

// ---- Animation -----------------------------------------------------------------

Animation* Animation::create()
{
    auto* a = new Animation();
    a->autorelease();
    return a;
}

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned int loops)
{
    Animation* a = create();
    for (SpriteFrame* frame : frames) a->addSpriteFrame(frame);
    a->setDelayPerUnit(delayPerUnit);
    a->setLoops(loops);
    return a;
}

void Animation::addSpriteFrameWithFile(const std::string& filename)
{
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!texture) return;
    const Rect whole(0.f, 0.f, static_cast<float>(texture->getPixelsWide()),
                     static_cast<float>(texture->getPixelsHigh()));
    addSpriteFrame(SpriteFrame::createWithTexture(texture, whole));
}

void Animation::addSpriteFrame(SpriteFrame* frame)
{
    if (!frame || !frame->getTexture()) return;
    _frames.pushBack(AnimationFrame::create(frame));
}

void Animation::setDelayPerUnit(float delay)
{
    _delayPerUnit = std::isfinite(delay) && delay > 0.f ? delay : 0.f;
}

float Animation::getTotalDelayUnits() const
{
    float units = 0.f;
    for (const AnimationFrame* f : _frames) units += f->getDelayUnits();
    return units;
}

float Animation::getDuration() const
{
    return getTotalDelayUnits() * _delayPerUnit;
}

// ---- Animate -------------------------------------------------------------------

Animate* Animate::create(Animation* animation)
{
    if (!animation) return nullptr;
    auto* a = new Animate();
    a->_animation = animation;
    animation->retain();
    // A provisional length from the frames present now; startWithTarget computes it again.
    a->initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops()));
    a->autorelease();
    return a;
}

Animate::~Animate()
{
    CC_SAFE_RELEASE(_originalFrame);
    CC_SAFE_RELEASE(_animation);
}

void Animate::startWithTarget(Node* target)
{
    // Frames may have been added since the action was made: take the schedule now.
    _frameStarts.clear();
    // Running sum of the delays. Three one-unit frames at 0.5 s start at 0, 0.5 and 1.0, the loop
    // lasts 1.5 s, and two loops last 3 s.
    double start = 0.0;
    for (const AnimationFrame* f : _animation->getFrames()) {
        _frameStarts.push_back(start);
        start += static_cast<double>(f->getDelayUnits()) * _animation->getDelayPerUnit();
    }
    _loopLength = start;
    initWithDuration(static_cast<float>(_loopLength) * static_cast<float>(_animation->getLoops()));
    // The base class start comes before the first frame is shown, because showFrame works on
    // _target.
    ActionInterval::startWithTarget(target);

    // A restarted action may still hold the frame saved by its previous run.
    CC_SAFE_RELEASE_NULL(_originalFrame);
    // No index equals -1, so the next showFrame always gets past its "already shown" test.
    _shownFrame = -1;
    if (auto* sprite = dynamic_cast<Sprite*>(target)) {
        _originalFrame = sprite->getSpriteFrame();
        CC_SAFE_RETAIN(_originalFrame);
    }
    // The first frame shows from the start, not only from the first tick.
    if (_duration > 0.f) showFrameAt(0.0);
}

void Animate::update(float t)
{
    if (_frameStarts.empty() || _animation->getLoops() == 0) return;
    // The end needs its own branch: at exactly 3 s of a 1.5 s loop, fmod would give 0 and flash
    // the first frame again.
    if (t >= 1.f) {
        auto* sprite = dynamic_cast<Sprite*>(_target);
        // Without a saved frame there is nothing to restore, and the last frame stays instead.
        if (_animation->getRestoreOriginalFrame() && sprite && _originalFrame) {
            sprite->setSpriteFrame(_originalFrame);
            _shownFrame = -1;
        } else {
            showFrame(static_cast<long>(_frameStarts.size()) - 1);
        }
        return;
    }
    showFrameAt(static_cast<double>(t) * _duration);
}

void Animate::showFrameAt(double seconds)
{
    if (_frameStarts.empty()) return;
    // Elapsed time is a sum of float ticks: a time within the tolerance of a frame's
    // start counts as having reached it.
    double local = seconds + Scheduler::kTimeEpsilon;
    if (_loopLength > 0.0) local = std::fmod(local, _loopLength);
    // Finds the first frame starting after the given time, so the one before it is due. With
    // starts 0, 0.5 and 1.0, a time of 2.2 s wraps to 0.7, the search stops at index 2, and frame
    // 1 shows. Frames with zero delay share a start time with their successor and are passed over.
    const auto next = std::upper_bound(_frameStarts.begin(), _frameStarts.end(), local);
    const long index = static_cast<long>(next - _frameStarts.begin()) - 1;
    showFrame(std::clamp(index, 0L, static_cast<long>(_frameStarts.size()) - 1));
}

void Animate::showFrame(long index)
{
    // Many ticks fall within one frame; the sprite is touched only when the index changes.
    if (index == _shownFrame) return;
    auto* sprite = dynamic_cast<Sprite*>(_target);
    const AnimationFrame* frame = _animation->getFrames().at(static_cast<std::size_t>(index));
    if (!sprite || !frame) return;
    sprite->setSpriteFrame(frame->getSpriteFrame());
    _shownFrame = index;
}

} // namespace cocos2d
