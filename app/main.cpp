// The program's entry point: the application delegate lives on this stack for the
// whole run; the engine's loop runs until the window closes or a screen ends the
// process. No argument is read.
#include "AppDelegate.h"

#ifdef _WIN32
#include "platform/WindowsHeaders.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    AppDelegate app;
    return cocos2d::Application::getInstance()->run();
}
#else
int main()
{
    AppDelegate app;
    return cocos2d::Application::getInstance()->run();
}
#endif
