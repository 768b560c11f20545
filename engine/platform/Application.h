// The application object and its frame loop.
#pragma once

namespace cocos2d {

class Application {
public:
    // Constructing the program's subclass makes it the one instance.
    Application();
    virtual ~Application();
    static Application* getInstance();

    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // initGLContextAttrs, applicationDidFinishLaunching (false: returns 1 at once),
    // then one tick per animation interval until the window closes or the run
    // ends; then the director shuts down and run returns 0.
    int run();

private:
    static Application* s_instance;
};

} // namespace cocos2d
