/*
 * Keeps the mapping between a frame's pixels and the design area, and turns raw pointer and
 * window-state reports into touches and application calls. A change of frame or design size goes
 * through updateViewport, which recomputes scale and viewport, and then viewportChanged, where a
 * subclass can pass them on. The pointer handlers convert pixels with those same values before
 * dispatching through the Director. One flag admits a single touch at a time, and another keeps
 * background and foreground calls alternating.
 */
#include "platform/GLView.h"

#include <algorithm>

#include "platform/Application.h"
#include "scene/Director.h"
#include "scene/EventDispatcher.h"

namespace cocos2d {

namespace {
GLContextAttrs g_contextAttrs;
}

void GLView::setGLContextAttrs(GLContextAttrs attrs)
{
    g_contextAttrs = attrs;
}

GLContextAttrs GLView::getGLContextAttrs()
{
    return g_contextAttrs;
}

GLView::GLView() = default;
GLView::~GLView() = default;

void GLView::setFrameSize(float width, float height)
{
    // The floor of one pixel keeps _scale above zero, which frameToDesign divides by.
    _frameSize = Size(std::max(1.f, width), std::max(1.f, height));
    updateViewport();
    viewportChanged();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy)
{
    if (width <= 0.f || height <= 0.f) return;
    _designSize = Size(width, height);
    _policy = policy;
    updateViewport();
    viewportChanged();
    // A view the Director does not hold must leave its window size alone.
    if (Director::getInstance()->getOpenGLView() == this) Director::getInstance()->setWinSize(_designSize);
}

void GLView::updateViewport()
{
    // Every policy is drawn as show-all: the whole design area visible, letter-boxed.
    _scale = std::min(_frameSize.width / _designSize.width, _frameSize.height / _designSize.height);
    // A 1920x1200 frame with a 1280x720 design gives min(1.5, 1.67) = 1.5, so the area is
    // 1920x1080 with 60-pixel bars above and below.
    const float w = _designSize.width * _scale;
    const float h = _designSize.height * _scale;
    _viewport = Rect((_frameSize.width - w) / 2.f, (_frameSize.height - h) / 2.f, w, h);
}

Vec2 GLView::frameToDesign(float px, float py) const
{
    return Vec2((px - _viewport.origin.x) / _scale, (_frameSize.height - py - _viewport.origin.y) / _scale);
}

bool GLView::isInsideViewport(float px, float py) const
{
    const float y = _frameSize.height - py;
    return px >= _viewport.getMinX() && px <= _viewport.getMaxX() && y >= _viewport.getMinY() &&
           y <= _viewport.getMaxY();
}

void GLView::handlePointerDown(float px, float py)
{
    if (_pointerDown || !isInsideViewport(px, py)) return;
    _pointerDown = true;
    _lastPointer = frameToDesign(px, py);
    Director::getInstance()->getEventDispatcher()->dispatchTouchBegan(_lastPointer);
}

void GLView::handlePointerMove(float px, float py)
{
    if (!_pointerDown) return;
    _lastPointer = frameToDesign(px, py);
    Director::getInstance()->getEventDispatcher()->dispatchTouchMoved(_lastPointer);
}

void GLView::handlePointerUp(float px, float py)
{
    if (!_pointerDown) return;
    // Cleared before dispatching, so a listener that reaches endActiveTouch cannot end the same
    // touch twice.
    _pointerDown = false;
    _lastPointer = frameToDesign(px, py);
    Director::getInstance()->getEventDispatcher()->dispatchTouchEnded(_lastPointer);
}

void GLView::endActiveTouch()
{
    if (!_pointerDown) return;
    _pointerDown = false;
    Director::getInstance()->getEventDispatcher()->dispatchTouchEnded(_lastPointer);
}

void GLView::handleMinimized()
{
    if (_background) return;
    _background = true;
    if (Application* app = Application::getInstance()) app->applicationDidEnterBackground();
}

void GLView::handleRestored()
{
    if (!_background) return;
    _background = false;
    if (Application* app = Application::getInstance()) app->applicationWillEnterForeground();
}

void HeadlessGLView::pollEvents()
{
    if (_pump) {
        // The copy keeps the running callable alive if it replaces the pump through setEventPump.
        auto pump = _pump;
        pump();
    }
}

HeadlessGLView* HeadlessGLView::create(const Size& frameSize)
{
    auto* view = new HeadlessGLView();
    view->setFrameSize(frameSize.width, frameSize.height);
    view->autorelease();
    return view;
}

} // namespace cocos2d
