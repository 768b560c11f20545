// The settings drawer.
#include "TabLayer.h"

#include "PopupLayer.h"
#include "app/CommonTools.h"
#include "app/UIHelpers.h"
#include "editor/CSLoader.h"
#include "lesson/NavLayer.h"
#include "platform/Platform.h"

using namespace cocos2d;

namespace {

const char kLayout[] = "TabLayer.csb";
const char kPanel[] = "SetBgImg";

bool touchEnded(ui::Widget::TouchEventType type)
{
    return type == ui::Widget::TouchEventType::ENDED;
}

} // namespace

TabLayer::~TabLayer() = default;

bool TabLayer::init()
{
    if (!BaseLayer::init()) return false;
    drawerOpen = false;
    return true;
}

void TabLayer::initUI()
{
    rootNode = CSLoader::createNode(kLayout);
    if (!rootNode) return;
    addChild(rootNode);
    if (auto* handle = dynamic_cast<ui::Widget*>(seekWidgetByName(rootNode, "SetBtn")))
        handle->addTouchEventListener(
            [this](Ref* sender, ui::Widget::TouchEventType type) { toggleDrawer(sender, type); });
    initSetBtns();
}

void TabLayer::initSetBtns()
{
    using Handler = void (TabLayer::*)(Ref*, ui::Widget::TouchEventType);
    const std::pair<const char*, Handler> buttons[] = {
        {"SetBtn1", &TabLayer::onExitBtn},
        {"SetBtn2", &TabLayer::onBreakBtn},
        {"SetBtn3", &TabLayer::onAdditionBtn},
    };
    for (const auto& [name, handler] : buttons) {
        auto* button = dynamic_cast<ui::Widget*>(seekWidgetByName(rootNode, name));
        if (!button) continue;
        button->addTouchEventListener(
            [this, handler = handler](Ref* sender, ui::Widget::TouchEventType type) { (this->*handler)(sender, type); });
    }
}

void TabLayer::playDrawerClip(const char* clip)
{
    // A missing panel: nothing to slide (playCsbTimeline ignores a null node).
    playCsbTimeline(seekWidgetByName(rootNode, kPanel), kLayout, clip, nullptr);
}

void TabLayer::closeAfterUse()
{
    playDrawerClip("SetClose");
    drawerOpen = !drawerOpen;
}

void TabLayer::toggleDrawer(Ref*, ui::Widget::TouchEventType type)
{
    if (!touchEnded(type)) return;
    playDrawerClip(drawerOpen ? "SetClose" : "SetOpen");
    drawerOpen = !drawerOpen;
}

void TabLayer::onExitBtn(Ref*, ui::Widget::TouchEventType type)
{
    if (!touchEnded(type)) return;
    platform::exitProcess(0);
}

void TabLayer::onBreakBtn(Ref*, ui::Widget::TouchEventType type)
{
    if (!touchEnded(type)) return;
    if (PopupLayer* popup = PopupLayer::create()) {
        addChild(popup, PopupLayer::kZOrder);
        // The pop-up keeps this callback itself, so it holds the pop-up by a plain
        // pointer: a reference would keep the pop-up alive through its own member.
        // The pop-up runs it only while it exists; the token silences it once the
        // drawer is gone.
        popup->show(static_cast<int>(PopupType::BreakRest), _life.guard([this, popup] { removePopup(popup); }));
    }
    closeAfterUse();
}

void TabLayer::onAdditionBtn(Ref*, ui::Widget::TouchEventType type)
{
    if (!touchEnded(type)) return;
    // The section bar frees the section it replaces only at the end of the tick,
    // so a section's own handler may be what led here.
    if (NavLayer* nav = CommonTools::getInstance()->navLayer) nav->select(static_cast<int>(NavLayerTag::Addition));
    closeAfterUse();
}

void TabLayer::removePopup(Node* popup)
{
    // The pop-up may be running this from its own handler, which holds it until
    // it returns; this call is the last thing the drawer does with it.
    if (popup) popup->removeFromParentAndCleanup(true);
}
