/*
 * Opens the SDL window with its renderer and feeds SDL's events into the shared view logic. The
 * factories run initWindow, which ends by measuring the drawable; that size flows through
 * setFrameSize and viewportChanged to the renderer, as later resizes do. pollEvents drains the
 * queue, scales positions to drawable pixels and calls the base class's pointer and window-state
 * handlers. Mouse and finger share one touch, with _fingerId naming the finger that holds it, or
 * -1 when none does.
 */
#include <cstdio>
#include <cstdlib>

#include <SDL.h>

#include "base/Log.h"
#include "platform/GLView.h"
#include "platform/TextInput.h"
#include "render/SDLRenderer.h"
#include "scene/Director.h"

namespace cocos2d {

namespace {
// Accepts sizes such as "800x600" with both sides from 64 to 16384. Text after the second number
// is ignored, while "800x" yields one number and fails. On failure w and h keep their values.
bool parseWindowSize(const char* text, int& w, int& h)
{
    if (!text) return false;
    int a = 0, b = 0;
    if (std::sscanf(text, "%dx%d", &a, &b) != 2 || a < 64 || b < 64 || a > 16384 || b > 16384) return false;
    w = a;
    h = b;
    return true;
}
} // namespace

GLViewImpl* GLViewImpl::createWithFullScreen(const std::string& viewName)
{
    auto* view = new GLViewImpl();
    int w = 0, h = 0;
    // An unset or rejected value falls back to full screen, where initWindow replaces the zero
    // size with the desktop's.
    const bool windowed = parseWindowSize(std::getenv("CLASSBRIDGE_WINDOW"), w, h);
    if (!view->initWindow(viewName, windowed ? w : 0, windowed ? h : 0, !windowed)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

GLViewImpl* GLViewImpl::createWithRect(const std::string& viewName, const Rect& rect)
{
    auto* view = new GLViewImpl();
    // Only the size of rect counts, with fractions cut off; initWindow centres the window whatever
    // the origin says.
    if (!view->initWindow(viewName, static_cast<int>(rect.size.width), static_cast<int>(rect.size.height), false)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

GLViewImpl* GLViewImpl::create(const std::string& viewName)
{
    return createWithRect(viewName, Rect(0, 0, 1280, 720));
}

bool GLViewImpl::initWindow(const std::string& title, int width, int height, bool fullScreen)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("view: cannot start the video system: %s", SDL_GetError());
        return false;
    }
    // SDL reads these attributes when it creates a window, so they have to be set before
    // SDL_CreateWindow.
    const GLContextAttrs a = GLView::getGLContextAttrs();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.multisamplingCount > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.multisamplingCount);
    // A touch screen's finger arrives as finger events only; mouse events made from
    // it would be the same touch twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");

    Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullScreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_DisplayMode mode;
        // Display 0 supplies the size; if it cannot be queried, 1280x720 stands in.
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            width = mode.w;
            height = mode.h;
        } else {
            width = 1280;
            height = 720;
        }
    } else {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                          height, flags);
    if (!window) {
        log("view: cannot open the window: %s", SDL_GetError());
        return false;
    }
    _window = window;
    _renderer = SDLRenderer::createForWindow(window);
    if (!_renderer) {
        // Clearing _window matters because the factory deletes the view after a failure, and the
        // destructor would otherwise destroy the same window again.
        SDL_DestroyWindow(window);
        _window = nullptr;
        return false;
    }
    // The window's renderer keeps no CPU copy of pictures it can decode again.
    _renderer->setReleasesUploadedPixels(true);
    // SDL can start with text input switched on, which would deliver SDL_TEXTINPUT events before
    // anything asked for them.
    SDL_StopTextInput();
    // Needs _renderer in place. On a high-DPI display the drawable can be larger than the width
    // and height requested above, so the frame size is taken from the renderer.
    refreshFrameSize();
    return true;
}

GLViewImpl::~GLViewImpl()
{
    // The renderer was created for the window, so it goes first. Both may be null after a failed
    // initWindow.
    delete _renderer;
    if (_window) SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
}

Renderer* GLViewImpl::getRenderer()
{
    return _renderer;
}

void GLViewImpl::refreshFrameSize()
{
    if (!_renderer) return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer->getSDLRenderer(), &w, &h);
    // A failed query leaves zeros here; the previous frame size then stays in force.
    if (w <= 0 || h <= 0) return;
    setFrameSize(static_cast<float>(w), static_cast<float>(h));
}

void GLViewImpl::viewportChanged()
{
    // The base class has already updated _viewport and _scale when it calls this, so the renderer
    // receives matching values.
    if (_renderer) _renderer->setFrame(_frameSize, _viewport, _scale);
}

void GLViewImpl::redraw()
{
    if (_renderer) _renderer->requestRedraw();
}

// Mouse events come in window units, which differ from drawable pixels on high-DPI displays. With
// a 1280x720 window and a 2560x1440 drawable, (100, 50) becomes (200, 100).
void GLViewImpl::toDrawable(float& x, float& y) const
{
    int ww = 0, wh = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(_window), &ww, &wh);
    if (ww > 0 && wh > 0) {
        x *= _frameSize.width / static_cast<float>(ww);
        y *= _frameSize.height / static_cast<float>(wh);
    }
}

void GLViewImpl::end()
{
    // Only raises the close flag; the window stays until the view is destroyed.
    GLView::end();
}

void GLViewImpl::pollEvents()
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            // SDL sends this for a closed window and for SIGINT or SIGTERM alike; the
            // program then ends normally, so a line tells why it ended.
            if (!_shouldClose) log("view: asked to quit (window closed, or SIGINT or SIGTERM)");
            _shouldClose = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                handleMinimized();
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_MAXIMIZED:
                // Does nothing unless the view was in the background, so the event for a window
                // first being shown does not reach the application as a return to the foreground.
                handleRestored();
                redraw();
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                refreshFrameSize();
                redraw();
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_MOVED:
                // What the window showed may be gone: unchanged frames are drawn again.
                redraw();
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                endActiveTouch();
                // Forgetting the finger lets the mouse work again, and a late release of that
                // finger no longer matches.
                _fingerId = -1;
                break;
            default:
                break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // The left button is the pointer; a finger's own events come separately.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && _fingerId < 0) {
                float x = static_cast<float>(e.button.x), y = static_cast<float>(e.button.y);
                toDrawable(x, y);
                if (e.type == SDL_MOUSEBUTTONDOWN) {
                    handlePointerDown(x, y);
                } else {
                    handlePointerUp(x, y);
                }
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && _fingerId < 0) {
                float x = static_cast<float>(e.motion.x), y = static_cast<float>(e.motion.y);
                toDrawable(x, y);
                handlePointerMove(x, y);
            }
            break;
        case SDL_FINGERDOWN:
            // A second finger, or a finger landing while the mouse is pressed, is ignored for its
            // whole stay because its id is never stored.
            if (_fingerId < 0 && !_pointerDown) {
                // Finger positions are fractions of the window, so they scale straight to the
                // frame without toDrawable: 0.5 across a 1920-pixel frame is 960.
                const float x = e.tfinger.x * _frameSize.width, y = e.tfinger.y * _frameSize.height;
                handlePointerDown(x, y);
                // A press on the black bars starts no touch, and then the finger must not be
                // recorded, or it would block the mouse.
                if (_pointerDown) _fingerId = static_cast<long long>(e.tfinger.fingerId);
            }
            break;
        case SDL_FINGERMOTION:
            if (static_cast<long long>(e.tfinger.fingerId) == _fingerId) {
                handlePointerMove(e.tfinger.x * _frameSize.width, e.tfinger.y * _frameSize.height);
            }
            break;
        case SDL_FINGERUP:
            if (static_cast<long long>(e.tfinger.fingerId) == _fingerId) {
                _fingerId = -1;
                handlePointerUp(e.tfinger.x * _frameSize.width, e.tfinger.y * _frameSize.height);
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The renderer's targets or device were reset, so an unchanged frame still has to be
            // drawn again.
            redraw();
            break;
        case SDL_TEXTINPUT:
            TextInput::dispatch(TextInputEvent{TextInputEvent::Kind::Text, e.text.text});
            break;
        case SDL_KEYDOWN:
            // Backspace produces no SDL_TEXTINPUT event, so it is taken from the key itself. Key
            // repeats arrive as further key-downs, so holding it keeps deleting.
            if (e.key.keysym.sym == SDLK_BACKSPACE) {
                TextInput::dispatch(TextInputEvent{TextInputEvent::Kind::Backspace, std::string()});
            }
            break;
        default:
            break;
        }
    }
}

} // namespace cocos2d
