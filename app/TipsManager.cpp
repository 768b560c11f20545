#include "TipsManager.h"

#include "cocostudio/CocoStudio.h"

#include "CommonTools.h"
#include "UIHelpers.h"

using namespace cocos2d;

namespace {

constexpr int kTipsZOrder = 106;
const char* const kTipsLayout = "Tips.csb";
const char* const kClickSound = "ClickNormal.mp3";

} // namespace

TipsManager* TipsManager::getInstance()
{
    static TipsManager* instance = [] {
        auto* manager = new TipsManager();
        manager->init();
        return manager;
    }();
    return instance;
}

bool TipsManager::init()
{
    return true;
}

Node* TipsManager::showTip(const std::string& text, const ButtonCallback& onButton2, const ButtonCallback& onButton1)
{
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    Node* box = CSLoader::createNode(kTipsLayout);
    if (!box) return nullptr;
    scene->addChild(box, kTipsZOrder);

    // The box outlives its buttons' listeners (they are inside it), so the raw
    // pointer in each listener is valid whenever the listener runs.
    addButtonListener(
        box, [this, box, onButton1] { onButtonClicked(box, onButton1); }, false, kClickSound, "Button1");
    addButtonListener(
        box, [this, box, onButton2] { onButtonClicked(box, onButton2); }, false, kClickSound, "Button2");

    if (auto* content = dynamic_cast<ui::Text*>(seekWidgetByName(box, "Content"))) content->setString(text);
    return box;
}

Node* TipsManager::showTipByKey(const std::string& key, const ButtonCallback& onButton2,
                                const ButtonCallback& onButton1)
{
    const ValueMap strings = CommonTools::readPlist("Strings.plist");
    const auto it = strings.find(key);
    const std::string text = it != strings.end() ? it->second.asString() : std::string();
    return showTip(text, onButton2, onButton1);
}

void TipsManager::onButtonClicked(Node* box, ButtonCallback callback)
{
    if (!box) return;
    // The callback is a copy of its own and the box is held for the call: the
    // callback may open another box, replace the scene or remove this box, which
    // destroys the listener that called us.
    RefGuard keep(box);
    if (callback) callback();
    box->removeFromParentAndCleanup(true);
}
