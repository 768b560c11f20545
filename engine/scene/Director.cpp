/*
 * Keeps the scene stack and drives each tick. Calls that change the stack act on it at once but
 * only mark a switch; the tick runs the scheduler first, then carries out the switch, draws the
 * running scene and drains the autorelease pool. The stack and the running-scene pointer hold
 * separate references, so a running scene taken off the stack stays alive until it has had onExit.
 * Ending is deferred in the same way: a flag is set, and the next tick tears the run down through
 * reset.
 */
#include "scene/Director.h"

#include <algorithm>

#include "base/Ref.h"
#include "scene/ActionManager.h"
#include "scene/EventDispatcher.h"
#include "scene/Renderer.h"
#include "scene/Scene.h"
#include "scene/Scheduler.h"
#include "platform/GLView.h"
#include "render/TextureCache.h"

namespace cocos2d {

Director* Director::getInstance()
{
    // Created on first use and kept for the whole process.
    static Director* instance = new Director();
    return instance;
}

Director::Director()
    : _scheduler(new Scheduler()), _actionManager(new ActionManager()), _eventDispatcher(new EventDispatcher())
{
    _scheduler->setActionManager(_actionManager);
}

TextureCache* Director::getTextureCache()
{
    if (!_textureCache) {
        _textureCache = new TextureCache();
        // Registered once, together with the cache. Each reset runs it after the scenes are
        // released, so textures that only they held can go.
        addPurgeHook([this] { _textureCache->removeUnusedTextures(); });
    }
    return _textureCache;
}

void Director::setOpenGLView(GLView* view)
{
    if (view == _view) return;
    if (view) view->retain();
    if (_view) _view->release();
    _view = view;
    if (_view) {
        _winSize = _view->getDesignResolutionSize();
        setRenderer(_view->getRenderer());
    } else {
        setRenderer(nullptr);
    }
}

void Director::runWithScene(Scene* scene)
{
    if (!scene) return;
    if (!_sceneStack.empty()) {
        pushScene(scene);
        return;
    }
    // A fresh run cancels an end request still waiting, which would otherwise reset the director
    // at the next tick and drop this scene.
    _ended = false;
    _endRequested = false;
    _sceneStack.pushBack(scene);
    _sendCleanupToScene = false;
    _switchPending = true;
}

void Director::replaceScene(Scene* scene)
{
    if (!scene) return;
    if (_sceneStack.empty()) {
        runWithScene(scene);
        return;
    }
    // The old top stays alive through the running-scene reference until the switch.
    _sceneStack.popBack();
    // The depth stays the same: [A, B] with C becomes [A, C]. Two replacements within one tick
    // make a single switch, and the scene in between never enters.
    _sceneStack.pushBack(scene);
    _sendCleanupToScene = true;
    _switchPending = true;
}

void Director::pushScene(Scene* scene)
{
    if (!scene) return;
    _sceneStack.pushBack(scene);
    _sendCleanupToScene = false;
    _switchPending = true;
}

void Director::popScene()
{
    if (_sceneStack.size() <= 1) {
        end();
        return;
    }
    _sceneStack.popBack();
    _sendCleanupToScene = true;
    _switchPending = true;
}

void Director::end()
{
    _endRequested = true;
}

void Director::setContentScaleFactor(float factor)
{
    if (factor > 0.f) _contentScaleFactor = factor;
}

void Director::setAnimationInterval(float interval)
{
    if (interval > 0.f) _animationInterval = interval;
}

void Director::startAnimation()
{
    if (_animating) return;
    _animating = true;
    _resetDelta = true;
}

void Director::stopAnimation()
{
    _animating = false;
}

void Director::applySceneSwitch()
{
    if (!_switchPending) return;
    // Cleared before the callbacks, so that a switch requested in onExit or onEnter sets it again
    // and is not lost.
    _switchPending = false;
    Scene* next = _sceneStack.back();
    // A push and a pop within one tick end here: the running scene is on top again and gets no
    // callbacks.
    if (next == _runningScene) return;

    // Calls made from the callbacks below switch again at the next tick.
    const bool cleanupOld = _sendCleanupToScene;
    if (Scene* old = _runningScene) {
        RefGuard keep(old);
        old->onExit();
        if (cleanupOld) old->cleanup();
        _runningScene = nullptr;
        old->release();
    }
    if (next) {
        _runningScene = next;
        next->retain();
        next->onEnter();
    }
}

void Director::mainLoop()
{
    const auto now = std::chrono::steady_clock::now();
    float dt = _animationInterval;
    if (!_resetDelta) dt = std::chrono::duration<float>(now - _lastTick).count();
    _resetDelta = false;
    _lastTick = now;
    mainLoop(dt);
}

void Director::mainLoop(float dt)
{
    // Tested before _animating, so the run can end while ticks are stopped.
    if (_endRequested) {
        _endRequested = false;
        reset();
        _ended = true;
        return;
    }
    if (!_animating) return;

    // The negated test also turns NaN into 0. A stall of 2 s then counts as 0.25 s.
    if (!(dt >= 0.f)) dt = 0.f;
    dt = std::min(dt, kMaxDeltaTime);
    _deltaTime = dt;

    _scheduler->update(dt);
    applySceneSwitch();
    if (_renderer && _runningScene) {
        _renderer->beginFrame();
        _runningScene->visit(_renderer, Mat4::IDENTITY, 0);
        _renderer->endFrame();
    }
    ++_totalFrames;
    // Last, so that objects autoreleased during the tick live until the frame is drawn.
    AutoreleasePool::getInstance()->clear();
}

void Director::requestRedraw()
{
    if (_renderer) _renderer->requestRedraw();
}

void Director::reset()
{
    if (Scene* running = _runningScene) {
        RefGuard keep(running);
        running->onExit();
        running->cleanup();
        _runningScene = nullptr;
        running->release();
    }
    while (!_sceneStack.empty()) _sceneStack.popBack();
    _switchPending = false;
    _sendCleanupToScene = false;
    _endRequested = false;
    _animating = true;
    _resetDelta = true;
    for (auto& hook : _purgeHooks) hook();
}

} // namespace cocos2d
