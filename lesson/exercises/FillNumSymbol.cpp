#include "lesson/exercises/FillNumSymbol.h"

#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "lesson/SubManage.h"
#include "lesson/exercises/DragSupport.h"

using namespace cocos2d;

const std::array<const char*, 21> FillNumSymbol::kNumberTexts = {
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
    "11", "12", "13", "14", "15", "16", "17", "18", "19", "20",
};

// The division sign is U+00F7, written as its two UTF-8 bytes.
const std::array<const char*, 5> FillNumSymbol::kOperatorTexts = {"+", "-", "*", "\xC3\xB7", "="};

namespace {

const char kCards[] = "OperImg";
const char kSlots[] = "PanelImg";
const char kLabel[] = "Content";

bool fillsFreely(int model)
{
    return model == 701 || model == 708 || model == 713 || model == 714;
}

// The models that judge each drop and write a number text when it is right.
bool writesNumberText(int model)
{
    return model >= 702 && model <= 706;
}

bool hasStepEnd(int model)
{
    return model >= 702 && model <= 707;
}

// 709 to 712 write the value itself and are silent on a wrong drop.
bool writesValue(int model)
{
    return model >= 709 && model <= 712;
}

// Entry i of Answers[0] through the engine's conversion (numeric text as its
// number, anything else 0, clamped to int); false when there is no entry i.
bool expectedAt(const ValueVector& answers, std::size_t i, long long& out)
{
    if (i >= answers.size()) return false;
    out = answers[i].asInt();
    return true;
}

// One row of `count` cells for the family: nothing when none is shown (a count of
// 0 would take the topic's own spread).
void spreadRow(Node* root, const char* prefix)
{
    const int count = static_cast<int>(SubManage::getChildrenByPrefix(root, prefix).size());
    if (count > 0) SubManage::getInstance()->autoLayout(root, count, 1, 1, prefix);
}

} // namespace

const char* FillNumSymbol::numberText(long long value)
{
    if (value < 0 || value >= static_cast<long long>(kNumberTexts.size())) return nullptr;
    return kNumberTexts[static_cast<std::size_t>(value)];
}

const char* FillNumSymbol::operatorText(long long value)
{
    const long long index = value - kFirstOperator;
    if (index < 0 || index >= static_cast<long long>(kOperatorTexts.size())) return nullptr;
    return kOperatorTexts[static_cast<std::size_t>(index)];
}

FillNumSymbol::~FillNumSymbol() = default;

bool FillNumSymbol::init()
{
    if (!BaseLayer::init()) return false;
    drag::listenForTouches(this);
    return true;
}

void FillNumSymbol::initData()
{
    SubManage* lesson = SubManage::getInstance();
    lesson->rightCount = 0;
    lesson->resultBusy = false;
    dragItem = nullptr;
    dragStart = Vec2::ZERO;
    operItems.clear();
    panelItems.clear();
    slotValues.assign(lesson->getImages("PanelImgs").size(), 0);
}

void FillNumSymbol::initUI()
{
    SubManage* lesson = SubManage::getInstance();
    topicNode = lesson->createTopicNode();
    if (!topicNode) return;
    addChild(topicNode);
    lesson->loadImages(topicNode, true);
    initItems();
}

void FillNumSymbol::initItems()
{
    if (!topicNode) return;
    switch (SubManage::getInstance()->getLayoutModel()) {
    case 701:
    case 713:
        SubManage::getInstance()->autoLayout(topicNode, 0, 0, 0, kSlots);
        spreadRow(topicNode, kCards);
        break;
    case 708:
        spreadRow(topicNode, kCards);
        break;
    default:
        break;
    }
    operItems = drag::familyOf<ui::Widget>(topicNode, kCards);
    panelItems = drag::familyOf<ui::Widget>(topicNode, kSlots);
}

Node* FillNumSymbol::layoutNode(const std::string& name) const
{
    return topicNode ? seekWidgetByName(topicNode, name) : nullptr;
}

Node* FillNumSymbol::shownLayoutNode(const std::string& name) const
{
    Node* found = layoutNode(name);
    return found && found->isVisible() ? found : nullptr;
}

bool FillNumSymbol::onTouchBegan(Touch* touch, Event* /*event*/)
{
    dragItem = nullptr;
    dragStart = Vec2::ZERO;
    SubManage* lesson = SubManage::getInstance();
    if (lesson->resultBusy || lesson->isStepFinished()) return false;
    dragItem = drag::firstHit(operItems, touch->getLocation());
    if (dragItem) dragStart = dragItem->getPosition();
    return dragItem != nullptr;
}

void FillNumSymbol::onTouchMoved(Touch* touch, Event* /*event*/)
{
    drag::follow(dragItem, touch->getLocation());
}

void FillNumSymbol::onTouchEnded(Touch* touch, Event* /*event*/)
{
    if (!dragItem) return;
    const Vec2 at = touch->getLocation();
    drag::follow(dragItem, at);
    for (std::size_t i = 0; i < panelItems.size(); ++i) {
        if (drag::holds(panelItems[i], at)) {
            onDrop(i);
            break;
        }
    }
    // Whatever the drop did, the card goes back: the blank shows its text instead.
    drag::bounce(dragItem, dragStart);
    dragItem = nullptr;
}

void FillNumSymbol::onDrop(std::size_t slot)
{
    const int model = SubManage::getInstance()->getLayoutModel();
    const long long value = drag::cardValue(dragItem);
    if (fillsFreely(model)) {
        fillFreely(slot, value);
    } else if (writesNumberText(model) || model == 707 || writesValue(model)) {
        judgeDrop(model, slot, value);
    }
}

void FillNumSymbol::fillFreely(std::size_t slot, long long value)
{
    // A blank past the recorded list has nowhere to keep its value: it takes nothing.
    if (slot >= slotValues.size()) return;
    Node* target = panelItems[slot];
    const int kind = target->getTag();
    const char* text = nullptr;
    if (kind == kNumberSlotTag && value < 100) {
        text = numberText(value);
    } else if (kind == kOperatorSlotTag && value > 100) {
        text = operatorText(value);
    }
    // Any other pairing, and a card whose value has no text, changes nothing.
    if (!text) return;
    writeText(target, text);
    slotValues[slot] = static_cast<int>(value);
}

void FillNumSymbol::judgeDrop(int model, std::size_t slot, long long value)
{
    SubManage* lesson = SubManage::getInstance();
    long long expected = 0;
    if (!expectedAt(lesson->getFirstAnswers(), slot, expected)) return;
    Node* target = panelItems[slot];
    const bool right = value == expected;

    if (writesValue(model)) {
        if (!right) return;
        writeText(target, std::to_string(value));
        lesson->rightCount += 1;
        lesson->showCelebrate(getParent());
        return;
    }

    if (writesNumberText(model)) {
        // A card that has no number text is refused whole, as a drop beside
        // every blank: nothing is written, counted or shown.
        const char* text = numberText(value);
        if (!text) return;
        if (right) writeText(target, text);
    } else if (right) {
        // 707's own texts for its two right cards; any other right card leaves
        // the label as it is.
        if (value == 2) writeText(target, "6");
        if (value == 6) writeText(target, "+4");
    }
    if (right) {
        lesson->rightCount += 1;
        lesson->showCelebrate(getParent());
    }
    // The result animation plays on "ResultImg1" whether or not it is shown.
    Node* result = layoutNode("ResultImg1");
    if (result && !lesson->getResultAnimationName(right).empty()) {
        lesson->playResultAnimation(result, right, nullptr);
    }
    if (hasStepEnd(model)) playStepEnd();
}

void FillNumSymbol::playStepEnd()
{
    SubManage* lesson = SubManage::getInstance();
    if (!lesson->isStepFinished()) return;
    const std::string name = lesson->getAnimationContent(0);
    Node* place = layoutNode("AniImg1");
    if (name.empty() || !place) return;
    place->setVisible(false);
    SFAnimation::getInstance()->playAnimation(place, name, true, nullptr, false);
}

void FillNumSymbol::checkAnswer()
{
    SubManage* lesson = SubManage::getInstance();
    const ValueVector answers = lesson->getFirstAnswers();
    // An answer list shorter than the blanks leaves a blank unjudged: wrong.
    bool right = answers.size() >= slotValues.size();
    for (std::size_t i = 0; right && i < slotValues.size(); ++i) {
        long long expected = 0;
        right = expectedAt(answers, i, expected) && expected == slotValues[i];
    }

    if (right) {
        const std::string name = lesson->getAnimationContent(0);
        Node* place = shownLayoutNode("AniImg1");
        if (place && !name.empty()) {
            place->setVisible(false);
            SFAnimation::getInstance()->playAnimation(place, name, false, nullptr, false);
        }
    }
    if (Node* result = shownLayoutNode("ResultImg1")) {
        lesson->playResultAnimation(result, right, nullptr);
    } else {
        lesson->showCommon(getParent(), right, nullptr);
    }
    if (right) lesson->rightCount += 1;
}

void FillNumSymbol::writeText(Node* slot, const std::string& text)
{
    if (!slot) return;
    if (auto* label = dynamic_cast<ui::Text*>(seekWidgetByName(slot, kLabel))) label->setString(text);
}
