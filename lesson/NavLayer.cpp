// The section bar.
#include "NavLayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "editor/CSLoader.h"
#include "lesson/InteractGameLayer.h"
#include "lesson/SectionLayers.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"

using namespace cocos2d;

namespace {

const char kLayout[] = "NavLayer.csb";
const char kClickSound[] = "ClickNormal.mp3";
constexpr int kTabTagBase = 10000;

// The section a tab opens; 0 for a tab that leaves it as it is (the game) and for
// numbers that are no tab.
int sectionOfTab(int n)
{
    switch (static_cast<NavLayerTag>(n)) {
    case NavLayerTag::Review: return static_cast<int>(LessonSection::Review);
    case NavLayerTag::Flash: return static_cast<int>(LessonSection::Flash);
    case NavLayerTag::Exercise: return static_cast<int>(LessonSection::Exercise);
    case NavLayerTag::Advanced: return static_cast<int>(LessonSection::Advanced);
    case NavLayerTag::Topic3: return static_cast<int>(LessonSection::Topic3);
    case NavLayerTag::Summary: return static_cast<int>(LessonSection::Summary);
    case NavLayerTag::Addition: return static_cast<int>(LessonSection::Addition);
    case NavLayerTag::InteractGame: break;
    }
    return 0;
}

// The widgets prefix + 1, prefix + 2, ... under root, up to the first missing
// number or the first node that is no widget.
std::vector<ui::Widget*> widgetFamily(Node* root, const std::string& prefix)
{
    std::vector<Node*> nodes;
    getWidgetsByPrefix(nodes, root, prefix);
    std::vector<ui::Widget*> widgets;
    for (Node* node : nodes) {
        auto* widget = dynamic_cast<ui::Widget*>(node);
        if (!widget) break;
        widgets.push_back(widget);
    }
    return widgets;
}

// What select builds the section layers with instead of createSectionLayer; empty
// for createSectionLayer.
std::function<Node*(int)>& sectionFactory()
{
    static std::function<Node*(int)> factory;
    return factory;
}

} // namespace

NavLayer::~NavLayer()
{
    CC_SAFE_RELEASE(_currentLayer);
    _currentLayer = nullptr;
}

bool NavLayer::init()
{
    if (!BaseLayer::init()) return false;
    setCurrentLayer(nullptr);
    _closingPanel = 0;
    _openingPanel = 0;
    _growingPanel = 0;
    _busy = false;
    return true;
}

void NavLayer::initUI()
{
    _tabs.clear();
    _root = CSLoader::createNode(kLayout);
    if (!_root) return;
    addChild(_root);

    for (ui::Widget* tab : widgetFamily(_root, "NavBtn")) {
        tab->addTouchEventListener([this](Ref* sender, ui::Widget::TouchEventType type) { onNavBtn(sender, type); });
        _tabs.push_back(tab);
    }
    _leftArrow = addButtonListener(_root, [this] { slidePanels(+1); }, false, kClickSound, "LeftBtn");
    _rightArrow = addButtonListener(_root, [this] { slidePanels(-1); }, false, kClickSound, "RightBtn");
}

void NavLayer::onNavBtn(Ref* sender, ui::Widget::TouchEventType type)
{
    if (type != ui::Widget::TouchEventType::ENDED) return;
    auto* tab = dynamic_cast<Node*>(sender);
    if (!tab) return;
    // Tabs are numbered from their tags; a tag too far out for that selects no tab.
    const long long n = static_cast<long long>(tab->getTag()) - kTabTagBase;
    select(n >= 0 && n <= std::numeric_limits<int>::max() ? static_cast<int>(n) : 0);
}

Node* NavLayer::createSectionLayer(int n)
{
    switch (static_cast<NavLayerTag>(n)) {
    case NavLayerTag::Exercise:
    case NavLayerTag::Advanced:
    case NavLayerTag::Topic3:
        return TopicLayer::create();
    case NavLayerTag::InteractGame:
        return InteractGameLayer::create();
    case NavLayerTag::Review:
        return ReviewLayer::create();
    case NavLayerTag::Flash:
        return FlashLayer::create();
    case NavLayerTag::Summary:
        return SummaryLayer::create();
    // The reading section slots in here.
    case NavLayerTag::Addition:
        break;
    }
    return nullptr;
}

void NavLayer::setSectionFactoryForTests(std::function<Node*(int n)> factory)
{
    sectionFactory() = std::move(factory);
}

void NavLayer::select(int n)
{
    for (ui::Widget* tab : _tabs) tab->setHighlighted(false);
    if (n >= 1 && n <= static_cast<int>(_tabs.size())) _tabs[static_cast<std::size_t>(n - 1)]->setHighlighted(true);

    // The old section leaves the screen before the new one is built, and its
    // cleanup revokes its bindings to the shared buttons, so the new section
    // takes the buttons over from a silent owner. It may be the section whose
    // handler is selecting: the bar's reference goes to the autorelease pool, so
    // the layer lives until the end of the tick and the handler can return
    // through its own code.
    if (Node* old = _currentLayer) {
        _currentLayer = nullptr;
        old->removeFromParentAndCleanup(true);
        old->autorelease();
    }

    const auto tag = static_cast<NavLayerTag>(n);
    switch (tag) {
    case NavLayerTag::Exercise:
        _openingPanel = 2;
        expandPanel();
        break;
    case NavLayerTag::Advanced:
        _openingPanel = 4;
        expandPanel();
        break;
    case NavLayerTag::Review:
    case NavLayerTag::Flash:
    case NavLayerTag::InteractGame:
    case NavLayerTag::Topic3:
    case NavLayerTag::Summary:
    case NavLayerTag::Addition:
        collapsePanel();
        break;
    default:
        return;  // no tab: nothing opens
    }

    if (tag != NavLayerTag::InteractGame) SubManage::getInstance()->section = sectionOfTab(n);

    Node* layer = sectionFactory() ? sectionFactory()(n) : createSectionLayer(n);
    if (tag == NavLayerTag::Exercise) SFAnimation::getInstance()->preload("Subject", nullptr);
    if (!layer) return;
    setCurrentLayer(layer);
    if (Node* screen = getParent())
        screen->addChild(layer, tag == NavLayerTag::InteractGame ? kGameZOrder : kSectionZOrder);
}

void NavLayer::setCurrentLayer(Node* layer)
{
    CC_SAFE_RETAIN(layer);
    CC_SAFE_RELEASE(_currentLayer);
    _currentLayer = layer;
}

void NavLayer::addSubBtns(const std::string& prefix, const ui::Widget::ccWidgetTouchCallback& callback)
{
    _subBtns.clear();
    for (ui::Widget* button : widgetFamily(_root, prefix)) {
        button->setHighlighted(false);
        _subBtns.push_back(button);
        button->addTouchEventListener(callback);
    }
}

ui::Widget* NavLayer::panel(int n) const
{
    if (n < 1) return nullptr;
    return dynamic_cast<ui::Widget*>(seekWidgetByName(_root, "NavPanel" + std::to_string(n)));
}

float NavLayer::openWidth(int n) const
{
    if (n == 2) return kPanel2Width;
    if (n == 4) return kPanel4Width;
    return 0.f;
}

float NavLayer::panelWidth(int n) const
{
    const ui::Widget* p = panel(n);
    return p ? p->getContentSize().width : 0.f;
}

float NavLayer::barWidth() const
{
    const Node* bg = seekWidgetByName(_root, "BgPanel");
    return bg ? bg->getContentSize().width : 0.f;
}

float NavLayer::stripRightEnd() const
{
    const ui::Widget* last = panel(5);
    return last ? last->getPositionX() + last->getContentSize().width : 0.f;
}

void NavLayer::movePanel(int k, float dx)
{
    ui::Widget* p = panel(k);
    if (!p) return;
    p->runAction(Sequence::create(MoveBy::create(kMoveSeconds, Vec2(dx, 0.f)),
                                  CallFunc::create(_life.guard([this, k] { onSlideDone(k); })), nullptr));
}

void NavLayer::slidePanels(int direction)
{
    float distance = 0.f;
    if (direction == 1) {
        if (const ui::Widget* first = panel(1)) distance = std::abs(first->getPositionX());
    } else {
        distance = std::abs(barWidth() - stripRightEnd());
    }
    // Without panels nothing moves, and nothing would ever end the movement.
    if (!panel(1)) return;
    _busy = true;
    for (int k = 1; panel(k); ++k) movePanel(k, static_cast<float>(direction) * distance);
}

void NavLayer::expandPanel()
{
    if (_busy) return;
    const int o = _openingPanel;
    if (o != 2 && o != 4) {
        _openingPanel = 0;
        return;
    }
    const int other = o == 2 ? 4 : 2;
    if (panel(other) && panelWidth(other) > 0.f) {
        // The other sub-panel closes first; o stays pending until it has.
        collapsePanel();
        return;
    }
    ui::Widget* target = panel(o);
    if (!target || panelWidth(o) > 0.f) {
        // Nothing to open: the request is done, so a later closing does not take
        // it for a pending one and pick the wrong panel.
        _openingPanel = 0;
        return;
    }
    _busy = true;
    _growingPanel = o;
    schedule(CC_SCHEDULE_SELECTOR(NavLayer::updateExpand));
    for (int k = o + 1; panel(k); ++k) movePanel(k, openWidth(o));
}

void NavLayer::updateExpand(float dt)
{
    ui::Widget* target = panel(_growingPanel);
    const float open = openWidth(_growingPanel);
    if (!target || target->getContentSize().width >= open) {
        unschedule(CC_SCHEDULE_SELECTOR(NavLayer::updateExpand));
        _openingPanel = 0;
        // With no panel after it nothing moved, so no move end clears busy.
        if (!panel(_growingPanel + 1)) _busy = false;
        _growingPanel = 0;
        return;
    }
    Size size = target->getContentSize();
    size.width += open / (kMoveSeconds / dt);
    target->setContentSize(size);
}

void NavLayer::pickPanelToCollapse()
{
    if (_closingPanel != 0) return;
    if (_openingPanel == 2) {
        _closingPanel = 4;
    } else if (_openingPanel == 4) {
        _closingPanel = 2;
    } else if (_openingPanel == 0) {
        if (panelWidth(2) > 0.f) {
            _closingPanel = 2;
        } else if (panelWidth(4) > 0.f) {
            _closingPanel = 4;
        }
    }
}

void NavLayer::collapsePanel()
{
    if (_busy) return;
    if (_leftArrow) _leftArrow->setVisible(false);
    if (_rightArrow) _rightArrow->setVisible(false);
    pickPanelToCollapse();
    const int c = _closingPanel;
    if (!panel(c) || panelWidth(c) <= 0.f) {
        // Nothing to close: forget the choice, so the next closing picks afresh.
        _closingPanel = 0;
        return;
    }
    _busy = true;
    schedule(CC_SCHEDULE_SELECTOR(NavLayer::updateCollapse));

    const float open = openWidth(c);
    int moved = 0;
    if (panel(5) && stripRightEnd() > barWidth()) {
        // The strip reaches beyond the bar: the panels after c close the gap.
        for (int k = c + 1; panel(k); ++k, ++moved) movePanel(k, -open);
    } else {
        // The strip ends inside the bar: c and the panels before it move right.
        for (int k = c; k >= 1 && panel(k); --k, ++moved) movePanel(k, open);
    }
    // With nothing moving, no move end would ever clear busy.
    if (moved == 0) _busy = false;
}

void NavLayer::updateCollapse(float dt)
{
    ui::Widget* target = panel(_closingPanel);
    if (!target || target->getContentSize().width <= 0.f) {
        unschedule(CC_SCHEDULE_SELECTOR(NavLayer::updateCollapse));
        _closingPanel = 0;
        if (_openingPanel != 0) expandPanel();
        return;
    }
    Size size = target->getContentSize();
    size.width = std::max(0.f, size.width - openWidth(_closingPanel) / (kMoveSeconds / dt));
    target->setContentSize(size);
}

void NavLayer::onSlideDone(int k)
{
    _busy = false;
    if (panel(k + 1)) return;
    const ui::Widget* first = panel(1);
    if (_leftArrow) _leftArrow->setVisible(first && first->getPositionX() < 0.f);
    if (_rightArrow) _rightArrow->setVisible(panel(5) && stripRightEnd() > barWidth());
}
