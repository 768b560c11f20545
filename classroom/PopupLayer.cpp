// The break and finish pop-ups.
#include "PopupLayer.h"

#include "app/CommonTools.h"
#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "classroom/LoginScene.h"
#include "editor/CSLoader.h"
#include "platform/Platform.h"

using namespace cocos2d;

namespace {

// Shows one of several numbered panels from a single layout and runs the break as two stages. show
// stores the kind and the callback, reveals the panel, wires its click and starts what belongs to
// that kind. A click on the rest panel leads back into show with the start kind, and there the
// animation's end or a click runs the stored callback. onPanelClick decides by the kind shown
// last, so show must update that field before any click or animation end arrives.
const char kLayout[] = "PopupLayer.csb";

// The panels are found by number, so the PopupType values must agree with the names in the layout:
// kind 2 looks for "PopupPanel2".
std::string panelName(int kind)
{
    return "PopupPanel" + std::to_string(kind);
}

// A widget reports ENDED when the finger lifts while still on it; beginning, moving and cancelled
// touches are ignored, so one press acts once.
bool touchEnded(ui::Widget::TouchEventType type)
{
    return type == ui::Widget::TouchEventType::ENDED;
}

// A null node is skipped, so a layout without one of the optional parts still works.
void setShown(Node* node, bool shown)
{
    if (node) node->setVisible(shown);
}

} // namespace

PopupLayer::~PopupLayer()
{
    callback = nullptr;
}

bool PopupLayer::init()
{
    if (!Layer::init()) return false;
    callback = nullptr;
    initUI();
    return true;
}

void PopupLayer::initUI()
{
    rootNode = CSLoader::createNode(kLayout);
    if (!rootNode) return;
    addChild(rootNode);
    // The cast gives null for a missing node or one that is not a widget, and that button then
    // stays unwired.
    if (auto* login = dynamic_cast<ui::Widget*>(seekWidgetByName(rootNode, "Button2")))
        login->addTouchEventListener([this](Ref* sender, ui::Widget::TouchEventType type) {
            onReturnLoginBtn(sender, type);
        });
    if (auto* exit = dynamic_cast<ui::Widget*>(seekWidgetByName(rootNode, "Button1")))
        exit->addTouchEventListener([this](Ref* sender, ui::Widget::TouchEventType type) { onExitBtn(sender, type); });
}

void PopupLayer::show(int kind, const std::function<void()>& callback)
{
    // The argument may be this pop-up's own callback (the break road passes it on).
    const std::function<void()> given = callback;
    // The parameters hide the members of the same names, hence "this->". Both are stored before
    // the panel is looked up, so they change even when the layout has no such panel.
    this->kind = kind;
    this->callback = given;

    Node* panel = seekWidgetByName(rootNode, panelName(kind));
    if (!panel) return;
    panel->setVisible(true);
    if (auto* widget = dynamic_cast<ui::Widget*>(panel)) {
        // A panel receives no clicks unless touch is enabled on it. The widget holds a single
        // click listener, so showing the same panel again replaces it rather than adding a second.
        widget->setTouchEnabled(true);
        widget->addClickEventListener([this](Ref*) { onPanelClick(); });
    }

    switch (static_cast<PopupType>(kind)) {
    case PopupType::BreakRest:
        showBreakPanel(panel);
        break;
    case PopupType::BreakStart:
        // The player keeps the finish callback under the animation's name for the
        // whole run; the token silences it once this pop-up is gone.
        SFAnimation::getInstance()->playAnimation(seekWidgetByName(panel, "PosNode"), "BreakStart", false,
                                                  _life.guard([this] { onPanelClick(); }), false);
        break;
    case PopupType::ShowFinish: {
        playCsbTimeline(panel, kLayout, "ShowFinish", nullptr);
        CommonTools* tools = CommonTools::getInstance();
        // The student list and the scores live in the shared CommonTools and would outlast this
        // pop-up, so they are emptied here; fill keeps the score array's size and zeroes its
        // entries.
        tools->students.clear();
        tools->groupScores.fill(0);
        break;
    }
    }
}

void PopupLayer::showBreakPanel(Node* panel)
{
    Node* pos = seekWidgetByName(panel, "PosNode");
    if (auto* lock = dynamic_cast<ui::Widget*>(seekWidgetByName(panel, "LockBtn")))
        lock->addTouchEventListener([this](Ref* sender, ui::Widget::TouchEventType type) { onLockBtn(sender, type); });
    if (auto* unlock = dynamic_cast<ui::Widget*>(seekWidgetByName(panel, "UnLockBtn")))
        unlock->addTouchEventListener(
            [this](Ref* sender, ui::Widget::TouchEventType type) { onUnlockBtn(sender, type); });
    // No finish callback is given: the end of this animation changes nothing, and the break moves
    // on when the panel is clicked.
    SFAnimation::getInstance()->playAnimation(pos, "BreakRest", false, nullptr, false);
}

void PopupLayer::onPanelClick()
{
    switch (static_cast<PopupType>(kind)) {
    case PopupType::BreakRest: {
        // show only reveals panels, so the rest panel has to be hidden here or it would stay
        // visible along with the start panel.
        setShown(seekWidgetByName(rootNode, panelName(kind)), false);
        const std::function<void()> stored = callback;
        show(static_cast<int>(PopupType::BreakStart), stored);
        break;
    }
    case PopupType::BreakStart: {
        // The callback may remove this pop-up (the page frame's does): it runs from
        // a copy while the pop-up is held, and nothing of the pop-up is used after.
        RefGuard keep(this);
        const std::function<void()> stored = callback;
        if (stored) {
            stored();
        } else {
            // With no callback given, nobody else is told that the break is over, so the pop-up
            // takes itself off its parent.
            removeFromParentAndCleanup(true);
        }
        break;
    }
    // A click leaves the finish panel as it is.
    case PopupType::ShowFinish:
        break;
    }
}

void PopupLayer::onExitBtn(Ref*, ui::Widget::TouchEventType type)
{
    if (!touchEnded(type)) return;
    platform::exitProcess(0);
}

void PopupLayer::onReturnLoginBtn(Ref*, ui::Widget::TouchEventType type)
{
    if (!touchEnded(type)) return;
    // When the login screen cannot be created, the current scene stays.
    if (LoginScene* login = LoginScene::create()) Director::getInstance()->replaceScene(login);
}

void PopupLayer::onLockBtn(Ref*, ui::Widget::TouchEventType type)
{
    if (!touchEnded(type)) return;
    // Names the rest panel outright instead of using the current kind, since the lock buttons are
    // wired only for that panel. This handler hides "LockPanel" and shows "UnLockBtn"; onUnlockBtn
    // reverses both.
    Node* panel = seekWidgetByName(rootNode, panelName(static_cast<int>(PopupType::BreakRest)));
    setShown(seekWidgetByName(panel, "LockPanel"), false);
    setShown(seekWidgetByName(panel, "UnLockBtn"), true);
}

void PopupLayer::onUnlockBtn(Ref*, ui::Widget::TouchEventType type)
{
    if (!touchEnded(type)) return;
    Node* panel = seekWidgetByName(rootNode, panelName(static_cast<int>(PopupType::BreakRest)));
    setShown(seekWidgetByName(panel, "LockPanel"), true);
    setShown(seekWidgetByName(panel, "UnLockBtn"), false);
}
