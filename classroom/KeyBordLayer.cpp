// The on-screen keyboard.
#include "KeyBordLayer.h"

#include <cstdio>

#include "app/UIHelpers.h"
#include "editor/CSLoader.h"

using namespace cocos2d;

bool KeyBordLayer::closable = false;

namespace {

std::vector<std::string> letters(char first)
{
    std::vector<std::string> list;
    for (int i = 0; i < 26; ++i) list.push_back(std::string(1, static_cast<char>(first + i)));
    return list;
}

// The key's child "Text", or null when the layout gives it none.
ui::Text* keyLabel(ui::Widget* key)
{
    return key ? dynamic_cast<ui::Text*>(key->getChildByName("Text")) : nullptr;
}

// Runs a copy of the callback, so a callback that replaces itself stays intact
// while it runs.
template <typename F, typename... Args>
void runCallback(const F& callback, Args&&... args)
{
    if (!callback) return;
    const F copy = callback;
    copy(std::forward<Args>(args)...);
}

} // namespace

const std::vector<std::string>& KeyBordLayer::lowerCaseLetters()
{
    static const std::vector<std::string> table = letters('a');
    return table;
}

const std::vector<std::string>& KeyBordLayer::upperCaseLetters()
{
    static const std::vector<std::string> table = letters('A');
    return table;
}

KeyBordLayer* KeyBordLayer::create(bool closable)
{
    KeyBordLayer::closable = closable;
    auto* layer = new (std::nothrow) KeyBordLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool KeyBordLayer::init()
{
    if (!Layer::init()) return false;
    return initUI();
}

KeyBordLayer::~KeyBordLayer()
{
    textCallback = nullptr;
    clearCallback = nullptr;
    deleteCallback = nullptr;
    closeCallback = nullptr;
    letterKeys.clear();
}

bool KeyBordLayer::initUI()
{
    Node* root = CSLoader::createNode("KeyBordLayer.csb");
    if (!root) return false;
    auto* background = dynamic_cast<ui::Widget*>(seekWidgetByName(root, "BgPanel"));
    auto* panel = dynamic_cast<ui::Widget*>(seekWidgetByName(root, "BgImg"));
    if (!background || !panel) return false;
    addChild(root);

    if (closable) {
        background->setTouchEnabled(true);
        background->addTouchEventListener(
            [this](Ref* sender, ui::Widget::TouchEventType type) { onBackgroundTouch(sender, type); });
    }

    upperCase = false;
    letterKeys.clear();

    keyPanel = panel;
    // The panel takes the touches between the keys, so they do not close the keyboard.
    keyPanel->setTouchEnabled(true);

    for (int i = 1;; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "KeyBtn%d", i);
        auto* key = dynamic_cast<ui::Widget*>(seekWidgetByName(root, name));
        if (!key) break;
        key->addTouchEventListener(
            [this](Ref* sender, ui::Widget::TouchEventType type) { onKeyTouch(sender, type); });
        if (key->getTag() == Letter) letterKeys.push_back(key);
    }

    updateLetterCase();
    return true;
}

void KeyBordLayer::updateLetterCase()
{
    const std::vector<std::string>& table = upperCase ? upperCaseLetters() : lowerCaseLetters();
    // Letter keys beyond the alphabet keep the label the layout gives them.
    for (std::size_t k = 0; k < letterKeys.size() && k < table.size(); ++k) {
        if (ui::Text* label = keyLabel(letterKeys[k])) label->setString(table[k]);
    }
}

void KeyBordLayer::onKeyTouch(Ref* sender, ui::Widget::TouchEventType type)
{
    if (type != ui::Widget::TouchEventType::ENDED) return;
    auto* key = dynamic_cast<ui::Widget*>(sender);
    if (!key) return;
    switch (key->getTag()) {
    case Letter:
    case Character:
        if (ui::Text* label = keyLabel(key)) runCallback(textCallback, label->getString());
        break;
    case Shift:
        upperCase = !upperCase;
        updateLetterCase();
        break;
    case Delete:
        runCallback(deleteCallback);
        break;
    case Clear:
        runCallback(clearCallback);
        break;
    default:
        break;
    }
}

void KeyBordLayer::onBackgroundTouch(Ref* /*sender*/, ui::Widget::TouchEventType type)
{
    if (type != ui::Widget::TouchEventType::ENDED) return;
    // Kept alive until the end of the frame: the touch that closes the keyboard is
    // still being delivered to one of its nodes.
    retain();
    autorelease();
    runCallback(closeCallback);
    removeFromParentAndCleanup(true);
}
