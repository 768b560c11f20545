#include "lesson/exercises/DragSort.h"

#include "app/UIHelpers.h"
#include "lesson/SubManage.h"
#include "lesson/exercises/ContentClip.h"
#include "lesson/exercises/DragSupport.h"

using namespace cocos2d;

namespace {

constexpr int kDragSortModel = 901;
// Cards of the stack are drawn above everything else of the page, in stack order.
constexpr int kStackZOrder = 100;
constexpr int kCardZOrder = 1;
constexpr int kDraggedZOrder = 2;

} // namespace

DragSort::~DragSort() = default;

bool DragSort::init()
{
    if (!BaseLayer::init()) return false;
    drag::listenForTouches(this);
    return true;
}

void DragSort::initData()
{
    SubManage* lesson = SubManage::getInstance();
    lesson->rightCount = 0;
    lesson->resultBusy = false;
    topicNode = nullptr;
    dragItem = nullptr;
    dragStart = Vec2::ZERO;
    operItems.clear();
    placedItems.clear();
    playBtn = nullptr;
    loadingBar = nullptr;
}

void DragSort::initUI()
{
    SubManage* lesson = SubManage::getInstance();
    topicNode = lesson->createTopicNode();
    if (!topicNode) return;
    addChild(topicNode);
    lesson->loadImages(topicNode, true);
    loadingBar = dynamic_cast<ui::LoadingBar*>(seekWidgetByName(topicNode, "LoadingBar"));
    if (loadingBar) loadingBar->setPercent(0.f);
    playBtn = dynamic_cast<ui::Button*>(seekWidgetByName(topicNode, "PlayBtn"));
    if (playBtn) playBtn->addClickEventListener([this](Ref* sender) { onPlayBtn(sender); });
    collectItems();
}

void DragSort::collectItems()
{
    SubManage* lesson = SubManage::getInstance();
    if (lesson->getLayoutModel() == kDragSortModel) lesson->autoLayout(topicNode, 0, 0, 0, "OperImg");
    // Cards are pictures: a widget of another kind named like a card is not one.
    for (ui::ImageView* card : drag::familyOf<ui::ImageView>(topicNode, "OperImg")) operItems.push_back(card);
}

bool DragSort::onTouchBegan(Touch* touch, Event* /*event*/)
{
    dragItem = nullptr;
    dragStart = Vec2::ZERO;
    const Vec2 location = touch->getLocation();
    // Every card is looked at: of overlapping cards the last one is taken.
    for (ui::Widget* card : operItems) {
        card->setLocalZOrder(kCardZOrder);
        if (!drag::holds(card, location)) continue;
        if (dragItem) dragItem->setLocalZOrder(kCardZOrder);
        card->setLocalZOrder(kDraggedZOrder);
        dragItem = card;
        dragStart = card->getPosition();
    }
    return dragItem != nullptr;
}

void DragSort::onTouchMoved(Touch* touch, Event* /*event*/)
{
    drag::follow(dragItem, touch->getLocation());
}

void DragSort::onTouchEnded(Touch* touch, Event* /*event*/)
{
    if (!dragItem) return;
    const Vec2 location = touch->getLocation();
    drag::follow(dragItem, touch->getLocation());
    Node* area = nullptr;
    if (SubManage::getInstance()->getLayoutModel() == kDragSortModel) area = seekWidgetByName(topicNode, "PanelImg1");
    // Without a drop area every drop goes back.
    if (area && drag::holds(area, location)) {
        placedItems.push_back(dragItem);
        layOutStack(area);
    } else {
        drag::bounce(dragItem, dragStart);
    }
    dragItem = nullptr;
}

void DragSort::layOutStack(const Node* area)
{
    const float x = area->getPositionX();
    float y = area->getPositionY();
    for (std::size_t i = 0; i < placedItems.size(); ++i) {
        if (i > 0) y += placedItems[i - 1]->getContentSize().height;
        placedItems[i]->setLocalZOrder(kStackZOrder + static_cast<int>(i));
        placedItems[i]->setPosition(Vec2(x, y));
    }
}

void DragSort::checkAnswer()
{
    SubManage* lesson = SubManage::getInstance();
    const ValueVector answers = lesson->getFirstAnswers();
    bool right = placedItems.size() == answers.size();
    for (std::size_t i = 0; right && i < answers.size(); ++i) {
        right = drag::cardValue(placedItems[i]) == answers[i].asLongLong();
    }
    // The node's presence decides, not its visibility: a hidden one is shown when
    // the animation ends.
    if (Node* result = seekWidgetByName(topicNode, "ResultImg1")) lesson->playResultAnimation(result, right, nullptr);
}

void DragSort::onPlayBtn(Ref* sender)
{
    // A click is a touch that ended on the button.
    playContentClip(sender, ui::Widget::TouchEventType::ENDED);
}
