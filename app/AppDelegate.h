// The application delegate: prepares the view, the frame rate, the design
// resolution, the content scale and the search paths, then starts the login
// screen. The entry point constructs it on its stack and runs the engine's loop.
#pragma once

#include "cocos2d.h"
#include "platform/Application.h"

class AppDelegate : public cocos2d::Application {
public:
    AppDelegate() = default;
    // Ends the movies' worker (VlcHost::shutdown).
    ~AppDelegate() override;

    // The launch: a full-screen view titled "Classbridge" unless the director
    // already has one, the movies' libvlc instance started on its worker
    // (VlcHost::prepare), statistics off, 1/60 s per frame, design size 1280 x 720
    // shown whole (SHOW_ALL), the content scale chosen by the frame height, the
    // "SearchPaths" of "Plist/Configs.plist" appended in list order, then the
    // login scene. False only when no view could be had or the login screen could
    // not be built (the run then ends at once).
    bool applicationDidFinishLaunching() override;
    // Only the director's frame loop stops and restarts; sound, a playing movie
    // and the other timers go on.
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    // 8-bit red, green, blue and alpha, 24-bit depth, 8-bit stencil, no multisampling.
    void initGLContextAttrs() override;

    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;
};
