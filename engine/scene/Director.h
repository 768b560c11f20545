// The director: the scene stack, the tick and the shared services.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "base/Math.h"
#include "base/Vector.h"

namespace cocos2d {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;
class GLView;

class Director {
public:
    static Director* getInstance();

    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    TextureCache* getTextureCache();

    // The view: null until set; the director keeps it for the rest of the run.
    GLView* getOpenGLView() const { return _view; }
    void setOpenGLView(GLView* view);

    // Scene stack. The stack changes at the call; the running scene switches once,
    // at the next tick, after timers and actions: the calling scene keeps running
    // until then. At the switch the old scene gets onExit (and cleanup unless the
    // last call was a push), the director drops it, then the new scene becomes the
    // running scene and gets onEnter.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    // Popping the last scene ends the run.
    void popScene();
    // Ends the run at the next tick.
    void end();

    Scene* getRunningScene() const { return _runningScene; }
    const Vector<Scene*>& getSceneStack() const { return _sceneStack; }
    bool isSceneSwitchPending() const { return _switchPending; }

    // Design space (1280 x 720 under show-all, set by the view).
    const Size& getWinSize() const { return _winSize; }
    Size getVisibleSize() const { return _winSize; }
    Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
    void setWinSize(const Size& size) { _winSize = size; }

    void setContentScaleFactor(float factor);
    float getContentScaleFactor() const { return _contentScaleFactor; }

    void setAnimationInterval(float interval);
    float getAnimationInterval() const { return _animationInterval; }
    void setDisplayStats(bool show) { _displayStats = show; }
    bool isDisplayStats() const { return _displayStats; }
    // While stopped there are no ticks at all; queued deliveries wait. The first
    // tick after a restart lasts one interval.
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return _animating; }

    // One tick with the real time since the previous one.
    void mainLoop();
    // One tick with the given delta (clamped to [0, 0.25] s): scheduler (actions,
    // updates, timers, deliveries), deferred scene switch, render, pool drain.
    void mainLoop(float dt);
    float getDeltaTime() const { return _deltaTime; }
    unsigned int getTotalFrames() const { return _totalFrames; }
    static constexpr float kMaxDeltaTime = 0.25f;

    // True once the run has ended (end(), or popping the last scene).
    bool isEnded() const { return _ended; }
    // Shutdown: the running scene gets onExit and cleanup, then the stack is
    // released top first, then the caches are purged. Afterwards the director can
    // run a new scene (tests start each case this way).
    void reset();

    // Drawing seam: null draws nothing. The renderer may leave out a frame that
    // equals the last one it drew; ticks run all the same.
    void setRenderer(Renderer* renderer) { _renderer = renderer; }
    Renderer* getRenderer() const { return _renderer; }
    // The next tick's frame is drawn whatever it holds.
    void requestRedraw();
    // Functions run at shutdown after the scenes are gone (cache purges).
    void addPurgeHook(std::function<void()> hook) { _purgeHooks.push_back(std::move(hook)); }

private:
    Director();
    ~Director() = delete;

    void applySceneSwitch();

    Scheduler* _scheduler;
    ActionManager* _actionManager;
    EventDispatcher* _eventDispatcher;

    Vector<Scene*> _sceneStack;
    Scene* _runningScene = nullptr;
    bool _switchPending = false;
    bool _sendCleanupToScene = false;
    bool _endRequested = false;
    bool _ended = false;

    Size _winSize{1280.f, 720.f};
    float _contentScaleFactor = 1.f;
    float _animationInterval = 1.f / 60.f;
    bool _displayStats = false;
    bool _animating = true;
    bool _resetDelta = true;
    std::chrono::steady_clock::time_point _lastTick;
    float _deltaTime = 0.f;
    unsigned int _totalFrames = 0;

    Renderer* _renderer = nullptr;
    TextureCache* _textureCache = nullptr;
    GLView* _view = nullptr;
    std::vector<std::function<void()>> _purgeHooks;
};

} // namespace cocos2d
