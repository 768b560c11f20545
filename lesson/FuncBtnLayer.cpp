// The function-button bar.
#include "FuncBtnLayer.h"

#include "app/CommonTools.h"
#include "app/UIHelpers.h"
#include "editor/CSLoader.h"

using namespace cocos2d;

namespace {

constexpr int kButtonCount = 6;
// The buttons' nodes in "BaseLayer.csb", in FuncBtn order.
const char* const kButtonNames[kButtonCount] = {"LeftBtn", "RightBtn", "ResetBtn", "ConfirmBtn", "UpBtn", "DownBtn"};

} // namespace

void FuncBtnLayer::initUI()
{
    _buttons.clear();
    Node* root = CSLoader::createNode("BaseLayer.csb");
    if (root) addChild(root);
    // Six entries whatever the layout holds: a missing button (or a node of that
    // name that is no widget) stays an empty entry and is never shown.
    for (const char* name : kButtonNames) _buttons.push_back(dynamic_cast<ui::Widget*>(seekWidgetByName(root, name)));
}

void FuncBtnLayer::showBtns(const std::string& spec)
{
    for (ui::Widget* button : _buttons) {
        if (button) button->setVisible(false);
    }
    std::vector<int> numbers;
    CommonTools::splitToInts(spec, numbers, "&");
    for (int number : numbers) {
        if (ui::Widget* button = getButton(static_cast<FuncBtn>(number))) button->setVisible(true);
    }
}

void FuncBtnLayer::bindButtons(const LifeToken& owner, const Handler& handler)
{
    for (int i = 0; i < static_cast<int>(_buttons.size()); ++i) {
        ui::Widget* button = _buttons[static_cast<std::size_t>(i)];
        if (!button) continue;
        const FuncBtn which = static_cast<FuncBtn>(i);
        // The owner may be gone long before the bar: its token silences the
        // listener then, and the buttons wait for the next owner.
        button->addTouchEventListener(owner.guard([handler, which](Ref* sender, ui::Widget::TouchEventType type) {
            if (handler) handler(sender, type, which);
        }));
    }
}

ui::Widget* FuncBtnLayer::getButton(FuncBtn button) const
{
    const int index = static_cast<int>(button);
    if (index < 0 || index >= static_cast<int>(_buttons.size())) return nullptr;
    return _buttons[static_cast<std::size_t>(index)];
}
