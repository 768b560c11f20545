// Widget lookup, button wiring, head icons and layout timelines.
#include "UIHelpers.h"

#include <deque>
#include <utility>

#include "AudioManager.h"
#include "CommonTools.h"
#include "cocostudio/CocoStudio.h"

using namespace cocos2d;

namespace {

// True while a click handler of a button wired by addButtonListener runs; a click
// arriving meanwhile (one that a handler sends itself) is dropped.
bool buttonClickGuard = false;

// Runs a stored callback from a copy while its owner is kept alive, so that a
// callback which removes its own sender (and with it the function being called)
// finds both still in place until it returns.
void invokeRetained(Ref* owner, const std::function<void()>& stored)
{
    RefGuard keep(owner);
    const std::function<void()> callback = stored;
    if (callback) callback();
}

Node* createHeadIcon(const StudentRecord& student, const std::string& layoutFile, const std::string& frameKind)
{
    Node* icon = CSLoader::createNode(layoutFile);
    if (!icon) return nullptr;
    icon->setAnchorPoint(Vec2(0.5f, 0.5f));
    if (auto* head = dynamic_cast<ui::ImageView*>(seekWidgetByName(icon, "HeadImg")))
        head->loadTexture(student.headImage, ui::Widget::TextureResType::LOCAL);
    if (auto* frame = dynamic_cast<ui::ImageView*>(seekWidgetByName(icon, "IconFrame")))
        frame->loadTexture("HeadImage/HeadFrame" + frameKind + std::to_string(student.group) + ".png",
                           ui::Widget::TextureResType::LOCAL);
    if (auto* name = dynamic_cast<ui::Text*>(seekWidgetByName(icon, "NameText"))) name->setString(student.name);
    icon->setTag(student.iconTag);
    return icon;
}

} // namespace

Node* seekWidgetByName(Node* root, const std::string& name)
{
    if (!root) return nullptr;
    if (root->getName() == name) return root;
    // Nodes whose children are still to be looked at, nearest to the root first.
    std::deque<Node*> pending{root};
    while (!pending.empty()) {
        Node* parent = pending.front();
        pending.pop_front();
        for (Node* child : parent->getChildren()) {
            if (child->getName() == name) return child;
            pending.push_back(child);
        }
    }
    return nullptr;
}

void getWidgetsByPrefix(std::vector<Node*>& out, Node* parent, const std::string& prefix)
{
    out.clear();
    for (int n = 1;; ++n) {
        Node* member = seekWidgetByName(parent, prefix + std::to_string(n));
        if (!member) break;
        out.push_back(member);
    }
}

ui::Widget* addButtonListener(Node* root, std::function<void()> callback, bool animate, const std::string& sound,
                              const std::string& name)
{
    auto* widget = dynamic_cast<ui::Widget*>(seekWidgetByName(root, name));
    if (!widget) return nullptr;
    widget->addClickEventListener([widget, callback = std::move(callback), animate, sound](Ref*) {
        if (buttonClickGuard) return;
        buttonClickGuard = true;
        // The handler may replace this listener or remove the widget: everything
        // needed afterwards is copied out of the listener first.
        ui::Widget* const button = widget;
        const std::function<void()> handler = callback;
        const bool delayed = animate;
        RefGuard keep(button);

        AudioManager::getInstance()->playEffect(sound, nullptr, false, 1.0f);
        if (!delayed) {
            if (handler) handler();
        } else {
            button->runAction(Sequence::create(ScaleTo::create(0.3f, 1.02f),
                                               CallFunc::create([button, handler] { invokeRetained(button, handler); }),
                                               nullptr));
            button->setHighlighted(true);
        }
        buttonClickGuard = false;
    });
    return widget;
}

Node* createHeadIcon1(const StudentRecord& student)
{
    return createHeadIcon(student, "Head1.csb", "1");
}

Node* createHeadIcon2(const StudentRecord& student)
{
    return createHeadIcon(student, "Head2.csb", "2");
}

Node* createHeadIconButton(const StudentRecord& student, std::function<void()> callback)
{
    Node* icon = createHeadIcon1(student);
    if (!icon) return nullptr;
    if (auto* frame = dynamic_cast<ui::ImageView*>(seekWidgetByName(icon, "IconFrame"))) {
        frame->setTouchEnabled(true);
        frame->addClickEventListener(
            [frame, callback = std::move(callback)](Ref*) { invokeRetained(frame, callback); });
    }
    return icon;
}

void playCsbTimeline(Node* node, const std::string& layoutFile, const std::string& animationName,
                     std::function<void()> lastFrame)
{
    if (!node) return;
    ActionTimeline* timeline = CSLoader::createTimeline(layoutFile);
    node->runAction(timeline);
    timeline->play(animationName, false);
    if (lastFrame) {
        timeline->setLastFrameCallFunc(
            [node, lastFrame = std::move(lastFrame)] { invokeRetained(node, lastFrame); });
    }
}

bool loadImageAtPixelSize(ui::ImageView* view, const std::string& file)
{
    if (!view) return false;
    view->loadTexture(file, ui::Widget::TextureResType::LOCAL);
    Sprite* probe = file.empty() ? nullptr : Sprite::create(file);
    if (!probe) return false;
    view->ignoreContentAdaptWithSize(false);
    view->setContentSize(probe->getContentSize() * Director::getInstance()->getContentScaleFactor());
    return true;
}
