/*
 * Plays keyframed clips on a node tree by pairing tracks with nodes and writing interpolated
 * values to them. Starting on a target builds the bindings, and play or gotoFrameAndPause chooses
 * a frame, in either order. Each tick then adds time in advance, which turns it into a frame for
 * applyFrame or hands over to reachEnd at the clip's end. The bindings hold references on
 * descendants, so they are given up through unbind when the timeline stops, restarts or is
 * destroyed.
 */
#include "editor/ActionTimeline.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>

#include "base/Log.h"
#include "scene/Node.h"
#include "scene/Scheduler.h"

namespace cocos2d {

namespace {

using layout::Keyframe;
using layout::Property;
using layout::Track;

// Frames computed from summed tick times land a hair below whole numbers; a step
// keyframe (visibility) counts as reached within this margin.
constexpr double kFrameEpsilon = 1e-4;

// Clamps before rounding, so 300 gives 255 and 127.5 gives 128.
uint8_t toByte(double v)
{
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

// Linear value of channel c at the frame; the first or last keyframe's value outside them.
double valueAt(const std::vector<Keyframe>& keys, double frame, int c)
{
    // The keys must be non-empty and sorted by frame. These two returns also guarantee that the
    // search below finds a key with another one before it.
    if (frame <= keys.front().frame) return keys.front().v[c];
    if (frame >= keys.back().frame) return keys.back().v[c];
    auto next = std::upper_bound(keys.begin(), keys.end(), frame,
                                 [](double f, const Keyframe& k) { return f < static_cast<double>(k.frame); });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    // The divisor cannot be zero, because b lies strictly after the frame and a at or before it.
    // Between 0 at frame 10 and 100 at frame 20, frame 15 gives t = 0.5 and the value 50.
    const double t = (frame - a.frame) / static_cast<double>(b.frame - a.frame);
    return a.v[c] + (static_cast<double>(b.v[c]) - a.v[c]) * t;
}

// The value of the last keyframe at or before the frame (the first before it).
float stepValueAt(const std::vector<Keyframe>& keys, double frame)
{
    const Keyframe* chosen = &keys.front();
    for (const Keyframe& k : keys) {
        // With a key at 30, frame 29.99995 already counts as reached.
        if (k.frame <= frame + kFrameEpsilon) chosen = &k;
        else break;
    }
    return chosen->v[0];
}

void applyTrack(Node* node, const Track& track, double frame)
{
    const auto& keys = track.keys;
    // The value helpers read the first key unconditionally, so an empty track has to stop here.
    if (keys.empty()) return;
    switch (track.property) {
    case Property::Position:
        node->setPosition(Vec2(static_cast<float>(valueAt(keys, frame, 0)), static_cast<float>(valueAt(keys, frame, 1))));
        break;
    case Property::Scale:
        node->setScale(static_cast<float>(valueAt(keys, frame, 0)), static_cast<float>(valueAt(keys, frame, 1)));
        break;
    case Property::Rotation:
        node->setRotation(static_cast<float>(valueAt(keys, frame, 0)));
        break;
    case Property::Opacity:
        node->setOpacity(toByte(valueAt(keys, frame, 0)));
        break;
    case Property::Color:
        node->setColor(Color3B(toByte(valueAt(keys, frame, 0)), toByte(valueAt(keys, frame, 1)),
                               toByte(valueAt(keys, frame, 2))));
        break;
    case Property::Visible:
        node->setVisible(stepValueAt(keys, frame) != 0.f);
        break;
    }
}

} // namespace

ActionTimeline::ActionTimeline() = default;

ActionTimeline::~ActionTimeline()
{
    unbind();
}

ActionTimeline* ActionTimeline::create()
{
    return create(std::make_shared<const layout::TimelineDesc>());
}

ActionTimeline* ActionTimeline::create(std::shared_ptr<const layout::TimelineDesc> data)
{
    auto* timeline = new ActionTimeline();
    // A null argument becomes an empty description, which lets the other methods use _data without
    // a check.
    timeline->_data = data ? std::move(data) : std::make_shared<const layout::TimelineDesc>();
    timeline->autorelease();
    return timeline;
}

ActionTimeline* ActionTimeline::clone() const
{
    ActionTimeline* copy = create(_data);
    // The tag is carried over, but the last-frame function and the playback state are not.
    copy->setTag(getTag());
    return copy;
}

bool ActionTimeline::hasClip(const std::string& name) const
{
    return _data->findClip(name) != nullptr;
}

std::vector<std::string> ActionTimeline::getClipNames() const
{
    std::vector<std::string> names;
    for (const layout::Clip& c : _data->clips) names.push_back(c.name);
    return names;
}

float ActionTimeline::getFps() const
{
    return _data->fps;
}

bool ActionTimeline::isEmpty() const
{
    return _data->clips.empty();
}

std::size_t ActionTimeline::getBoundTrackCount() const
{
    std::size_t n = 0;
    for (const Binding& b : _bindings) n += b.tracks.size();
    return n;
}

int ActionTimeline::getCurrentFrame() const
{
    return static_cast<int>(std::floor(_frame + kFrameEpsilon));
}

void ActionTimeline::play(const std::string& name, bool loop)
{
    // Counted even for an unknown name, so that reachEnd notices any play made from its callback.
    ++_generation;
    const layout::Clip* clip = _data->findClip(name);
    if (!clip) {
        _playing = false;
        _ended = true;
        _clip = layout::Clip();
        cocos2d::log("ActionTimeline: no clip named \"%s\"", name.c_str());
        return;
    }
    _clip = *clip;
    _loop = loop;
    _playing = true;
    _ended = false;
    _paused = false;
    _time = 0.0;
    _frame = _clip.start;
    _hasFrame = true;
    // Without a target the frame is only remembered, and startWithTarget applies it after binding.
    if (_target) applyFrame(_frame);
}

void ActionTimeline::gotoFrameAndPause(int frame)
{
    _playing = false;
    // Clearing the ended state keeps isDone false, so the timeline stays attached while showing
    // this frame.
    _ended = false;
    _frame = std::max(0, frame);
    _hasFrame = true;
    if (_target) applyFrame(_frame);
}

void ActionTimeline::pause()
{
    _paused = true;
}

void ActionTimeline::resume()
{
    _paused = false;
}

void ActionTimeline::startWithTarget(Node* target)
{
    // Must come before the base call: unbind compares nodes with the old _target to tell which
    // ones were retained.
    unbind();
    Action::startWithTarget(target);
    bind(target);
    // A frame chosen before the timeline ran shows at once.
    if (_hasFrame) applyFrame(_frame);
}

void ActionTimeline::stop()
{
    // Unbinding comes first because it still needs _target as it was during the run.
    unbind();
    Action::stop();
}

void ActionTimeline::bind(Node* target)
{
    if (!target || _data->tracks.empty()) return;
    // Grouping by tag lets a single walk of the tree find the tracks of each node. The pointers
    // stay valid because _data is held for the timeline's whole life.
    std::unordered_map<int, std::vector<const Track*>> byTag;
    for (const Track& t : _data->tracks) byTag[t.actionTag].push_back(&t);

    // Breadth-first over the subtree, the target included.
    std::deque<Node*> queue{target};
    while (!queue.empty()) {
        Node* n = queue.front();
        queue.pop_front();
        // Nodes without an action tag are never bound, even if a track carries the invalid value.
        auto it = n->getActionTag() == Node::INVALID_TAG ? byTag.end() : byTag.find(n->getActionTag());
        if (it != byTag.end()) {
            // Descendants are kept alive while bound: a child removed during the clip
            // must not leave a dangling binding. The target is not retained (it owns
            // this action through its action manager).
            if (n != target) n->retain();
            // The track list is copied, since several nodes may share one tag.
            _bindings.push_back(Binding{n, it->second});
        }
        for (Node* child : n->getChildren()) queue.push_back(child);
    }
}

void ActionTimeline::unbind()
{
    std::vector<Binding> old;
    // The list is emptied before any release, so code run by a node's destruction sees no stale
    // bindings.
    old.swap(_bindings);
    for (Binding& b : old) {
        if (b.node != _target) b.node->release();
    }
}

void ActionTimeline::applyFrame(double frame)
{
    _frame = frame;
    for (const Binding& b : _bindings) {
        for (const Track* t : b.tracks) applyTrack(b.node, *t, frame);
    }
}

void ActionTimeline::step(float dt)
{
    advance(dt);
}

float ActionTimeline::advance(float dt)
{
    if (!_target || !_playing || _paused) return -1.f;
    // A negative step counts as zero, so time never runs backwards.
    _time += std::max(0.f, dt);
    const double fps = _data->fps;
    const double duration = (_clip.end - _clip.start) / fps;
    // The margin lets summed ticks that fall just short of the duration count as the end. A clip
    // from frame 0 to 30 at 60 fps lasts 0.5 seconds.
    if (_time + Scheduler::kTimeEpsilon >= duration) {
        reachEnd();
    } else {
        applyFrame(_clip.start + _time * fps);
    }
    return -1.f;
}

void ActionTimeline::reachEnd()
{
    // The callback may drop the last other reference to this timeline, and members are still read
    // after it.
    RefGuard keep(this);
    const double duration = (_clip.end - _clip.start) / static_cast<double>(_data->fps);
    applyFrame(_clip.end);
    const unsigned generation = _generation;
    if (!_loop) {
        // Ended unless the function plays again (play clears it).
        _playing = false;
        _ended = true;
    }
    // Copied: the function may replace itself, play again or remove the node.
    std::function<void()> callback = _lastFrame;
    if (callback) callback();
    // Wrapping goes on only if the callback left this same play running: a new play changes the
    // generation, gotoFrameAndPause clears _playing, and removal from the node may clear the
    // target.
    if (!_loop || !_playing || generation != _generation || !_target) return;
    // The overshoot carries into the next lap: at 0.52 seconds of a 0.5 second clip, playback
    // continues from 0.02. A clip of zero length restarts at 0, which avoids fmod with a zero
    // divisor.
    _time = duration > 0.0 ? std::fmod(_time - duration, duration) : 0.0;
    // When the margin accepted the end slightly early, the overshoot is negative and the lap
    // starts at 0.
    if (_time < 0.0) _time = 0.0;
    applyFrame(_clip.start + _time * _data->fps);
}

} // namespace cocos2d
