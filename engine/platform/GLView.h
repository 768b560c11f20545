// The view: the window (or a headless frame), the design resolution and the
// mapping of window pixels to design space.
#pragma once

#include <functional>
#include <string>

#include "base/Math.h"
#include "base/Ref.h"

namespace cocos2d {

class Renderer;

struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
    int multisamplingCount = 0;
};

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL, FIXED_HEIGHT, FIXED_WIDTH, UNKNOWN };

class GLView : public Ref {
public:
    // Stored before any view exists and handed to the window's GL context.
    static void setGLContextAttrs(GLContextAttrs attrs);
    static GLContextAttrs getGLContextAttrs();

    ~GLView() override;

    // The drawable size in pixels.
    const Size& getFrameSize() const { return _frameSize; }
    virtual void setFrameSize(float width, float height);

    // Show-all: scale s = min(frameW / designW, frameH / designH), the scaled
    // design area centred, the rest black.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return _designSize; }
    ResolutionPolicy getResolutionPolicy() const { return _policy; }
    Size getVisibleSize() const { return _designSize; }
    Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
    float getScaleX() const { return _scale; }
    float getScaleY() const { return _scale; }
    // The design area in frame pixels, origin at the bottom-left corner.
    Rect getViewportRect() const { return _viewport; }

    // Window pixel (y down) to design point (y up).
    Vec2 frameToDesign(float px, float py) const;
    bool isInsideViewport(float px, float py) const;

    // Pointer input in window pixels (y down). A press outside the design area
    // starts no touch; moves and the release of a started touch are delivered
    // wherever they happen.
    void handlePointerDown(float px, float py);
    void handlePointerMove(float px, float py);
    void handlePointerUp(float px, float py);
    // Ends an active touch at its last location (a release lost to focus loss).
    void endActiveTouch();

    // The renderer that draws into this view; null draws nothing.
    virtual Renderer* getRenderer() { return nullptr; }
    virtual bool windowShouldClose() { return _shouldClose; }
    // Gathers the window's events and dispatches them.
    virtual void pollEvents() {}
    virtual void end() { _shouldClose = true; }
    virtual bool isOpenGLReady() { return true; }

    // Minimise and restore as the window reports them; the view calls the
    // application's background and foreground handlers once per change.
    void handleMinimized();
    void handleRestored();
    bool isInBackground() const { return _background; }

protected:
    GLView();
    void updateViewport();
    // The frame or the design size changed.
    virtual void viewportChanged() {}

    Size _frameSize{1280.f, 720.f};
    Size _designSize{1280.f, 720.f};
    ResolutionPolicy _policy = ResolutionPolicy::SHOW_ALL;
    float _scale = 1.f;
    Rect _viewport{0.f, 0.f, 1280.f, 720.f};
    bool _shouldClose = false;
    bool _background = false;
    bool _pointerDown = false;
    Vec2 _lastPointer;
};

// A view without a window: a frame of a given size, no drawing. Used by tests and
// tools to check the design-resolution mapping and the launch.
class HeadlessGLView : public GLView {
public:
    static HeadlessGLView* create(const Size& frameSize);
    // Runs at every pollEvents in place of a window's events (tests script
    // presses, minimise and close this way).
    void setEventPump(std::function<void()> pump) { _pump = std::move(pump); }
    void pollEvents() override;

private:
    std::function<void()> _pump;
};

// The program's window through SDL.
class GLViewImpl : public GLView {
public:
    // A full-screen window at the desktop resolution. The environment variable
    // CLASSBRIDGE_WINDOW=WIDTHxHEIGHT opens a window of that size instead (for
    // development and CI).
    static GLViewImpl* createWithFullScreen(const std::string& viewName);
    static GLViewImpl* createWithRect(const std::string& viewName, const Rect& rect);
    static GLViewImpl* create(const std::string& viewName);
    ~GLViewImpl() override;

    Renderer* getRenderer() override;
    void pollEvents() override;
    void end() override;
    bool isOpenGLReady() override { return _window != nullptr; }

    void* getSDLWindow() const { return _window; }

protected:
    void viewportChanged() override;

private:
    GLViewImpl() = default;
    bool initWindow(const std::string& title, int width, int height, bool fullScreen);
    void refreshFrameSize();
    // The next frame is drawn even if it equals the last one.
    void redraw();
    void toDrawable(float& x, float& y) const;

    void* _window = nullptr;
    class SDLRenderer* _renderer = nullptr;
    long long _fingerId = -1;
};

} // namespace cocos2d
