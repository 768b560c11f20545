// Frame animations: numbered PNG images played one after another on a sprite,
// described by name in "Animations.plist" ("Frames", "Begin", "Delay", "Loop";
// frame i of animation A is "A/Ai.png"). The player preloads the frames a screen
// needs behind the loading screen "LoadingLayer.csb" (drawing order 105), and
// plays a named animation at a place in a layout, optionally over the invisible
// touch-blocking panel "Panel1" of "Panels.csb", reporting its end.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cocos2d.h"

class SFAnimation : public cocos2d::Node {
public:
    using Callback = std::function<void()>;

    // Drawing order of the loading screen, the modal panel and the animations.
    static constexpr int kZOrder = 105;
    // Tag of the still last frame left behind by an animation that is kept.
    static constexpr int kStillFrameTag = 10086;
    // The frame search gives up after this many consecutive missing numbers.
    static constexpr int kMaxMissingFrames = 64;

    // Created on first use and initialised, kept until the process ends; never
    // added to a scene.
    static SFAnimation* getInstance();
    bool init() override;

    // ---- preloading ----
    // Shows the loading screen on the running scene (or keeps the one shown, bar
    // and all) and loads the frames of the animations listed for the screen key
    // ("Subject": the lesson's list, "Game": the game's list, any other key: its
    // "Perload.plist" entry). `done` runs once, when every frame has arrived; a
    // preload started before this one is complete never calls its own. When the
    // loading screen's scene goes first, the preload ends quietly: the screen that
    // asked went with it.
    void preload(const std::string& key, const Callback& done);
    // "Perload.plist" under the key.
    std::vector<std::string> getPreloadList(const std::string& key);
    // The "Perload.plist" entry "Subject", then for the lesson's sections "1", "2"
    // and "3" and each of their topics: the topic's "Animations" "Celebrate",
    // "Right" and "Wrong" (those not empty), then every name of its "Contents".
    std::vector<std::string> getLessonPreloadList();
    // The lesson's "Game" "Animations" "Celebrate" and "Effect" (those not empty).
    std::vector<std::string> getGamePreloadList();
    // Counts the frames of the listed animations and starts their asynchronous
    // loads; an empty count completes the preload at once.
    void loadTextures(const std::vector<std::string>& names);
    // The first "Frames" existing frame files of the animation, in number order
    // ("Frames" below 0 counts as 0); none for a name "Animations.plist" lacks.
    std::vector<std::string> getFramePaths(const std::string& name);
    // One frame of the running preload has arrived (loaded, cached or failed).
    void onTextureLoaded(cocos2d::Texture2D* texture);

    // ---- playing ----
    // Plays the animation on a new sprite at `position` in the anchor's parent
    // (drawing order 105, middle anchor, scaled by the content scale factor),
    // from frame "Begin" on, "Loop" times, "Delay" seconds per frame. `onFinished`
    // (may be empty) becomes the name's finish callback. When `modal`, the
    // invisible "Panel1" of "Panels.csb" lies over the anchor's siblings until the
    // end. Null, with nothing shown, for an unknown name, a "Begin" outside the
    // found frames or a missing anchor or parent.
    cocos2d::Sprite* playAnimationAt(cocos2d::Node* anchor, const std::string& name, bool removeWhenDone,
                                     const Callback& onFinished, bool modal, const cocos2d::Vec2& position);
    // playAnimationAt at the anchor's own position.
    cocos2d::Sprite* playAnimation(cocos2d::Node* anchor, const std::string& name, bool removeWhenDone,
                                   const Callback& onFinished, bool modal);
    // Replaces the callback registered under the name, or adds an entry.
    void setFinishCallback(const std::string& name, const Callback& callback);
    // A copy of the name's callback; empty when there is none.
    Callback getFinishCallback(const std::string& name) const;
    // The end of a played animation: leaves the still last frame (tag 10086) when
    // the animation is kept and the frame can be shown, removes the sprite, its
    // own panel and the held modal panel, clears the feedback flag, then runs the
    // name's finish callback.
    void onAnimationFinished(cocos2d::Sprite* sprite, bool removeWhenDone, const std::string& name);

    // ---- state ----
    // Finish callback per animation name; one entry per name, kept for the run.
    std::vector<std::pair<std::string, Callback>> finishCallbacks;
    // What the running preload calls when it is complete; empty once called.
    Callback loadDoneCallback;
    // Frames of the running preload that have arrived, and that it waits for.
    int loadedCount = 0;
    int totalCount = 0;

    // The shown loading screen, its "LoadingBar" and the touch-blocking panel of
    // the modal animation that plays last; each null when none. Held with a
    // reference of their own, so a node whose scene went away is never used.
    cocos2d::Node* getLoadingLayer() const { return _loadingLayer; }
    cocos2d::ui::LoadingBar* getLoadingBar() const { return _loadingBar; }
    cocos2d::Node* getModalPanel() const { return _modalPanel; }

    // ---- hooks of the lesson player ----
    // The open lecture's lesson file name ("%d%d%.2d.plist"), read by the "Subject"
    // and "Game" preload lists; empty (or not installed): no lesson names.
    std::function<std::string()> lessonFileSource;
    // Runs at the end of every played animation, also of one whose sprite left the
    // scene early: the lesson player clears its common-feedback busy flag here.
    Callback onAnyAnimationEnded;

private:
    SFAnimation() = default;

    class AnimatedSprite;
    friend class AnimatedSprite;

    void setLoadingLayer(cocos2d::Node* layer, cocos2d::ui::LoadingBar* bar);
    void setModalPanel(cocos2d::Node* panel);
    void completePreload();
    // The end bookkeeping of an animation whose sprite went before its end.
    void onAnimationAbandoned(cocos2d::Node* ownPanel);

    cocos2d::Node* _loadingLayer = nullptr;
    cocos2d::ui::LoadingBar* _loadingBar = nullptr;
    cocos2d::Node* _modalPanel = nullptr;
    // Counts the preloads; arrivals of a replaced preload carry an old number.
    unsigned int _preloadGeneration = 0;
};
