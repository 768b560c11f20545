// Start-up: the view, the frame rate, the design resolution, the content scale and
// the configured search paths, then the login screen.
#include "AppDelegate.h"

#include <algorithm>

#include "classroom/LoginScene.h"
#include "video/VlcHost.h"

using namespace cocos2d;

namespace {

// Every screen is laid out for this size.
const Size designSize(1280.f, 720.f);
// Content-scale references, chosen by the frame height.
const Size smallSize(480.f, 320.f);    // frames up to 320 pixels high
const Size mediumSize(1024.f, 768.f);  // above 320 and up to 768
const Size largeSize(2048.f, 1536.f);  // above 768

float contentScaleForFrameHeight(float height)
{
    const Size& reference = height > mediumSize.height ? largeSize
                            : height > smallSize.height ? mediumSize
                                                        : smallSize;
    return std::min(reference.width / designSize.width, reference.height / designSize.height);
}

// Appends the folders listed under "SearchPaths", in list order, after the
// engine's defaults. A missing file, a missing entry or an entry of another kind
// adds nothing; entries that are not strings are passed over.
void addConfiguredSearchPaths()
{
    __Dictionary* config = __Dictionary::createWithContentsOfFile("Plist/Configs.plist");
    if (!config) return;
    auto* paths = dynamic_cast<__Array*>(config->objectForKey("SearchPaths"));
    if (!paths) return;
    FileUtils* files = FileUtils::getInstance();
    for (std::size_t i = 0; i < paths->count(); ++i) {
        auto* path = dynamic_cast<__String*>(paths->getObjectAtIndex(i));
        if (path && path->length() > 0) files->addSearchPath(path->getString(), false);
    }
}

} // namespace

AppDelegate::~AppDelegate()
{
    // After the loop: every movie has been handed to the worker for its release.
    VlcHost::shutdown();
}

void AppDelegate::initGLContextAttrs()
{
    GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    attrs.multisamplingCount = 0;
    GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching()
{
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    if (!view) {
        view = GLViewImpl::createWithFullScreen("Classbridge");
        if (!view) {
            log("launch: no window could be opened");
            return false;
        }
        director->setOpenGLView(view);
    }

    // The movies' libvlc instance loads its plugins on a worker thread meanwhile,
    // so that the first movie starts without a wait.
    VlcHost::prepare();

    director->setDisplayStats(false);
    director->setAnimationInterval(1.0f / 60);
    view->setDesignResolutionSize(designSize.width, designSize.height, ResolutionPolicy::SHOW_ALL);
    director->setContentScaleFactor(contentScaleForFrameHeight(view->getFrameSize().height));

    addConfiguredSearchPaths();

    Scene* login = LoginScene::create();
    if (!login) {
        log("launch: the login screen could not be built");
        return false;
    }
    director->runWithScene(login);
    return true;
}

void AppDelegate::applicationDidEnterBackground()
{
    Director::getInstance()->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground()
{
    Director::getInstance()->startAnimation();
}
