// Layout timelines: the named clips of a layout file, played on a loaded tree.
//
//   auto* node = CSLoader::createNode("TabLayer.csb");
//   auto* timeline = CSLoader::createTimeline("TabLayer.csb");
//   setBg->runAction(timeline);       // binds the tracks of setBg's subtree
//   timeline->play("SetOpen", false);
//   timeline->setLastFrameCallFunc([] { ... });
//
// Run on a node, the timeline binds each track to the nodes of that node's subtree
// (the node included) whose action tag is the track's. Tracks without such a node
// are ignored. Only position, scale, rotation, opacity, colour and visibility are
// animated; numbers move linearly between keyframes and visibility switches at its
// keyframe. Before a track's first keyframe its first value holds, after the last
// its last.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/LayoutFormat.h"
#include "scene/Action.h"

namespace cocos2d {

class ActionTimeline : public Action {
public:
    // A timeline without clips: running and playing it does nothing.
    static ActionTimeline* create();
    // A timeline over checked data, which may be shared between timelines.
    static ActionTimeline* create(std::shared_ptr<const layout::TimelineDesc> data);
    ~ActionTimeline() override;

    // Jumps to the clip's start frame and plays it in tick time at the timeline's
    // frame rate. Without loop the clip's end frame is applied, the last-frame
    // function runs once and playing stops: the timeline has ended and leaves its
    // node at that tick, like any finished action (unless the function played it
    // again). With loop it wraps and calls back at every end, and never ends. An
    // unknown name stops playing, writes a log line, never calls back and ends the
    // timeline too (it leaves its node at its next tick). Playing again restarts.
    void play(const std::string& name, bool loop);
    // Applies a frame and stops playing; the timeline stays on its node.
    void gotoFrameAndPause(int frame);
    // Stops and continues advancing without changing the frame.
    void pause();
    void resume();
    bool isPlaying() const { return _playing && !_paused; }
    // The frame shown last (whole frames).
    int getCurrentFrame() const;
    // The clip being played or played last ("" for none).
    const std::string& getCurrentClip() const { return _clip.name; }

    // Runs when a clip reaches its end frame; an empty function is allowed. May be
    // set before or after play.
    void setLastFrameCallFunc(std::function<void()> func) { _lastFrame = std::move(func); }
    void clearLastFrameCallFunc() { _lastFrame = nullptr; }

    bool hasClip(const std::string& name) const;
    bool IsAnimationInfoExists(const std::string& name) const { return hasClip(name); }
    std::vector<std::string> getClipNames() const;
    float getFps() const;
    // Whether the timeline has no clips at all.
    bool isEmpty() const;
    // Number of (node, track) pairs bound by the last run.
    std::size_t getBoundTrackCount() const;

    // A fresh timeline over the same data, not playing and not bound.
    ActionTimeline* clone() const;

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    float advance(float dt) override;
    // Whether the last play has ended (its clip's end without loop, or an unknown
    // clip). A timeline that was never played, or is paused at a frame, stays
    // attached to its node until it is stopped or removed.
    bool isDone() const override { return _ended; }

private:
    ActionTimeline();

    struct Binding {
        Node* node = nullptr;  // retained unless it is the target
        std::vector<const layout::Track*> tracks;
    };

    void bind(Node* target);
    void unbind();
    void applyFrame(double frame);
    void reachEnd();

    std::shared_ptr<const layout::TimelineDesc> _data;
    std::vector<Binding> _bindings;
    layout::Clip _clip;
    bool _playing = false;
    bool _paused = false;
    bool _loop = false;
    bool _hasFrame = false;  // play or gotoFrameAndPause chose a frame
    bool _ended = false;     // the last play has ended
    double _time = 0.0;   // seconds since the clip's start
    double _frame = 0.0;  // the frame applied last
    unsigned _generation = 0;  // bumped by every play, to notice a restart from the callback
    std::function<void()> _lastFrame;
};

} // namespace cocos2d

// The names under which the program's code knows these classes.
namespace cocostudio {
namespace timeline {
using ActionTimeline = cocos2d::ActionTimeline;
} // namespace timeline
} // namespace cocostudio
