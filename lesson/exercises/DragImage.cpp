/*
 * Runs a card-dragging exercise in which the layout model number picks the arrangement, the drop
 * rule and the judging. Building the page fills operItems and panelItems; touches then search
 * those lists, move dragItem and hand a hit target to onDrop. The drop reads the numbers in the
 * two tags and moves the card, sends it back to dragStart, or records it in groupTags or
 * slotValues. checkAnswer later compares those two records, not the card positions, with the
 * topic's answers. initData has to run before initUI, because it empties the lists that initItems
 * appends to.
 */
#include "lesson/exercises/DragImage.h"

#include <algorithm>

#include "app/UIHelpers.h"
#include "lesson/SubManage.h"
#include "lesson/exercises/ContentClip.h"
#include "lesson/exercises/DragSupport.h"

using namespace cocos2d;

namespace {

const char kCards[] = "OperImg";
const char kTargets[] = "PanelImg";
const char kContents[] = "ContImg";

// The slot models: a drop fills slot n with the card's value.
bool isSlotModel(int model)
{
    return model == 503 || model == 505 || model == 506 || model == 509 || model == 510 || model == 511;
}

// The slot models whose slots with an expected 0 take no card.
bool blocksEmptyAnswers(int model)
{
    // Model 506 is a slot model too but is absent here, so its slots stay open even where the
    // expected value is 0.
    return model == 503 || model == 505 || model == 509 || model == 510 || model == 511;
}

// Entry i of a list, read as a number; false when there is no such entry.
bool numberAt(const ValueVector& list, long long i, long long& out)
{
    // The range is tested in signed 64 bits before the cast, so an index of -1 or one past the end
    // returns false and leaves out untouched. With three entries, i = 2 is the last one read.
    if (i < 0 || i >= static_cast<long long>(list.size())) return false;
    out = list[static_cast<std::size_t>(i)].asLongLong();
    return true;
}

// An empty list holds no value, so a 504 target whose accepted list is empty turns every card
// back.
bool listHolds(const ValueVector& list, long long value)
{
    return std::any_of(list.begin(), list.end(), [value](const Value& v) { return v.asLongLong() == value; });
}

// How the page spreads one family over the topic's area.
enum class Spread { Topic, Row, Column, ThreeColumns, TwoInARow };

// Row and Column size the grid from the visible items: four cards give the arguments 4, 1 for a
// row and 1, 4 for a column. Topic passes zeros, which leaves the counts to the topic, and the
// last two kinds use a fixed 3 or 2 whatever the family's size.
void spread(Node* root, Spread how, const char* prefix)
{
    SubManage* lesson = SubManage::getInstance();
    const int count = static_cast<int>(SubManage::getChildrenByPrefix(root, prefix).size());
    switch (how) {
    case Spread::Topic:
        lesson->autoLayout(root, 0, 0, 0, prefix);
        return;
    case Spread::Row:
        // No visible item, nothing to spread (a 0 would take the topic's count).
        if (count > 0) lesson->autoLayout(root, count, 1, 1, prefix);
        return;
    case Spread::Column:
        if (count > 0) lesson->autoLayout(root, 1, count, 2, prefix);
        return;
    case Spread::ThreeColumns:
        lesson->autoLayout(root, 3, 1, 1, prefix);
        return;
    case Spread::TwoInARow:
        lesson->autoLayout(root, 2, 1, 1, prefix);
        return;
    }
}

} // namespace

DragImage::~DragImage() = default;

// The touch listener is added only once the base has built the page, so a failed base init leaves
// no listener behind.
bool DragImage::init()
{
    if (!BaseLayer::init()) return false;
    drag::listenForTouches(this);
    return true;
}

void DragImage::initData()
{
    SubManage* lesson = SubManage::getInstance();
    lesson->rightCount = 0;
    lesson->resultBusy = false;
    dragItem = nullptr;
    dragStart = Vec2::ZERO;
    operItems.clear();
    panelItems.clear();
    for (auto& group : groupTags) group.clear();
    slotValues.fill(0);
}

void DragImage::initUI()
{
    SubManage* lesson = SubManage::getInstance();
    topicNode = lesson->createTopicNode();
    if (!topicNode) return;
    addChild(topicNode);
    lesson->loadImages(topicNode, true);
    initItems();
}

void DragImage::initItems()
{
    if (!topicNode) return;
    SubManage* lesson = SubManage::getInstance();
    const int model = lesson->getLayoutModel();
    bool playButton = false;
    switch (model) {
    case 501:
        spread(topicNode, Spread::Topic, kCards);
        spread(topicNode, Spread::TwoInARow, kTargets);
        // Both families are spread first and then shifted with opposite signs; model 507 does the
        // same with its contents and cards.
        SubManage::offsetChildrenByPrefix(topicNode, 1, kCards);
        SubManage::offsetChildrenByPrefix(topicNode, -1, kTargets);
        break;
    case 502:
        spread(topicNode, Spread::Column, kCards);
        spread(topicNode, Spread::Topic, kTargets);
        spread(topicNode, Spread::Row, kContents);
        break;
    case 503:
        spread(topicNode, Spread::Row, kCards);
        spread(topicNode, Spread::Row, kTargets);
        break;
    case 504:
        spread(topicNode, Spread::Topic, kCards);
        spread(topicNode, Spread::Row, kTargets);
        break;
    case 505:
        spread(topicNode, Spread::Column, kCards);
        spread(topicNode, Spread::Topic, kTargets);
        playButton = true;
        break;
    case 506:
    case 508:
        spread(topicNode, Spread::ThreeColumns, kCards);
        spread(topicNode, Spread::Topic, kTargets);
        break;
    case 507:
        spread(topicNode, Spread::Row, kCards);
        spread(topicNode, Spread::Row, kTargets);
        spread(topicNode, Spread::Row, kContents);
        SubManage::offsetChildrenByPrefix(topicNode, -1, kContents);
        SubManage::offsetChildrenByPrefix(topicNode, 1, kCards);
        break;
    case 509:
        spread(topicNode, Spread::Column, kCards);
        spread(topicNode, Spread::Topic, kTargets);
        break;
    case 510:
        spread(topicNode, Spread::Row, kCards);
        spread(topicNode, Spread::Topic, kTargets);
        break;
    case 511:
        spread(topicNode, Spread::Row, kCards);
        spread(topicNode, Spread::Row, kTargets);
        playButton = true;
        break;
    default:
        break;
    }
    if (playButton) {
        // Only a real bar and a real button take part; a node of another kind under
        // either name is left alone.
        loadingBar = dynamic_cast<ui::LoadingBar*>(seekWidgetByName(topicNode, "LoadingBar"));
        if (loadingBar) loadingBar->setPercent(0.f);
        playBtn = dynamic_cast<ui::Button*>(seekWidgetByName(topicNode, "PlayBtn"));
        if (playBtn) {
            playBtn->addTouchEventListener(
                [this](Ref* sender, ui::Widget::TouchEventType type) { onPlayBtn(sender, type); });
        }
    }

    // Cards are pictures: a widget of another kind named like a card is not one.
    for (ui::ImageView* card : drag::familyOf<ui::ImageView>(topicNode, kCards)) operItems.push_back(card);
    // Targets may be any kind of widget, since a drop needs only their box, position and tag.
    for (ui::Widget* target : drag::familyOf<ui::Widget>(topicNode, kTargets)) panelItems.push_back(target);

    if (blocksEmptyAnswers(model)) {
        // Only the indices both lists have: answers past the last slot, or slots
        // past the last answer, mark nothing.
        const ValueVector answers = lesson->getFirstAnswers();
        const std::size_t common = std::min(answers.size(), panelItems.size());
        for (std::size_t i = 0; i < common; ++i) {
            // Blocking works through the tag alone. With answers 4, 0, 7 the second target changes
            // from 20002 to 20000, so targetNumber gives 0, the range test in onDrop fails and the
            // card bounces. Answers are paired by list position while drops read the tag, so
            // targets must be numbered 1, 2, ... in list order.
            if (answers[i].asLongLong() == 0) panelItems[i]->setTag(static_cast<int>(drag::kTargetTagBase));
        }
    }
}

// A hidden result image counts as absent, which sends models 502 and 507 to the feedback shown on
// the parent instead.
Node* DragImage::shownResultImage() const
{
    Node* result = topicNode ? seekWidgetByName(topicNode, "ResultImg1") : nullptr;
    return result && result->isVisible() ? result : nullptr;
}

bool DragImage::onTouchBegan(Touch* touch, Event* /*event*/)
{
    dragItem = nullptr;
    dragStart = Vec2::ZERO;
    SubManage* lesson = SubManage::getInstance();
    // Refusing the touch here also keeps its later moves and its end from reaching the page, so no
    // card can be dragged during a result animation or after the step is finished.
    if (lesson->resultBusy || lesson->isStepFinished()) return false;
    const Vec2 at = touch->getLocation();
    for (ui::Widget* card : operItems) {
        card->setLocalZOrder(1);
        if (drag::holds(card, at)) {
            // The first card in list order that holds the point is taken, and it is raised to 2 so
            // that it is drawn above its siblings at 1 while it moves.
            card->setLocalZOrder(2);
            dragItem = card;
            // The position is saved before the first move overwrites it; bounce has no other
            // record of where the card belongs.
            dragStart = card->getPosition();
            break;
        }
    }
    return dragItem != nullptr;
}

void DragImage::onTouchMoved(Touch* touch, Event* /*event*/)
{
    drag::follow(dragItem, touch->getLocation());
}

void DragImage::onTouchEnded(Touch* touch, Event* /*event*/)
{
    if (!dragItem) return;
    const Vec2 at = touch->getLocation();
    // The card is put at the release point before the drop is judged, because models 501 and 504
    // may leave it exactly there.
    drag::follow(dragItem, at);
    // Where targets overlap, the one earliest in panelItems gets the card.
    if (ui::Widget* target = drag::firstHit(panelItems, at)) {
        onDrop(target);
    } else {
        drag::bounce(dragItem, dragStart);
    }
    // Cleared only after the drop, since onDrop and bounce still need the card.
    dragItem = nullptr;
}

void DragImage::onDrop(ui::Widget* target)
{
    if (!dragItem || !target) return;
    SubManage* lesson = SubManage::getInstance();
    const int model = lesson->getLayoutModel();
    const long long n = drag::targetNumber(target);
    const long long value = drag::cardValue(dragItem);
    // A slot that the fixed table has: 1 to 20 (tag 20000, a blocked slot, is 0).
    const bool slotInRange = n >= 1 && n <= kSlotCount;
    // Call this only once slotInRange holds: n = 1 reads index 0 and n = 20 index 19, but n = 0
    // would index outside the array.
    auto slot = [&]() -> long long& { return slotValues[static_cast<std::size_t>(n - 1)]; };

    switch (model) {
    case 501: {
        // Two groups only: a third target takes nothing.
        if (n != 1 && n != 2) {
            drag::bounce(dragItem, dragStart);
            return;
        }
        const int tag = dragItem->getTag();
        // The card is taken out of both groups before it joins one, so moving it from target 1 to
        // target 2, or dropping it twice on the same target, still lists it once. The tag
        // identifies the card, so two cards in a 501 layout must not share one.
        for (auto& group : groupTags) {
            auto it = std::find(group.begin(), group.end(), tag);
            if (it != group.end()) group.erase(it);
        }
        groupTags[static_cast<std::size_t>(n - 1)].push_back(tag);
        // The card stays where it was let go.
        return;
    }
    case 502: {
        long long expected = 0;
        // Target n is checked against answer n - 1: with answers 5, 8 a card tagged 10008 is right
        // on target 20002 and wrong on 20001. A target without an answer counts as wrong.
        const bool right = n >= 1 && numberAt(lesson->getFirstAnswers(), n - 1, expected) && value == expected;
        if (right) {
            drag::snap(dragItem, target);
            lesson->rightCount += 1;
        } else {
            drag::bounce(dragItem, dragStart);
        }
        if (Node* result = shownResultImage()) {
            lesson->playResultAnimation(result, right, nullptr);
        } else {
            lesson->showCelebrate(getParent());
        }
        return;
    }
    case 503:
    case 510:
    case 511:
        // The range test must stay first, as it guards the slot access after it. A slot that
        // already holds a positive value refuses the next card.
        if (!slotInRange || slot() > 0) {
            drag::bounce(dragItem, dragStart);
            return;
        }
        slot() = value;
        drag::snap(dragItem, target);
        return;
    case 504: {
        const ValueVector answers = lesson->getAnswers();
        if (n < 1 || n > static_cast<long long>(answers.size())) {
            drag::bounce(dragItem, dragStart);
            return;
        }
        // Each target has its own list of accepted values. With the lists (1) and (2, 5), target
        // 20002 keeps cards 10002 and 10005; an accepted card is not snapped but stays where it
        // was released.
        const ValueVector accepted = answers[static_cast<std::size_t>(n - 1)].asValueVector();
        if (!listHolds(accepted, value)) drag::bounce(dragItem, dragStart);
        return;
    }
    case 505:
    case 506:
    case 509: {
        if (!slotInRange || slot() > 0) {
            drag::bounce(dragItem, dragStart);
            return;
        }
        slot() = value;
        // The copy lies in the page itself, outside the cards, so it is never
        // dragged; it keeps the card's name and tag.
        ui::Widget* copy = dragItem->clone();
        if (copy) {
            copy->setPosition(target->getPosition());
            copy->setVisible(true);
            addChild(copy);
        }
        // The original returns to its place after leaving its copy, so one card can fill several
        // slots.
        drag::bounce(dragItem, dragStart);
        return;
    }
    case 507: {
        long long expected = 0;
        const bool right = n >= 1 && numberAt(lesson->getFirstAnswers(), n - 1, expected) && value == expected;
        if (Node* result = shownResultImage()) {
            lesson->playResultAnimation(result, right, nullptr);
        } else {
            lesson->showCommon(getParent(), right, nullptr);
        }
        if (right) {
            lesson->rightCount += 1;
            drag::snap(dragItem, target);
        } else {
            drag::bounce(dragItem, dragStart);
        }
        return;
    }
    // No value is compared in this model: hitting a target is enough to raise the count.
    case 508:
        drag::snap(dragItem, target);
        lesson->rightCount += 1;
        return;
    default:
        drag::bounce(dragItem, dragStart);
        return;
    }
}

void DragImage::checkAnswer()
{
    SubManage* lesson = SubManage::getInstance();
    const int model = lesson->getLayoutModel();
    bool right = true;
    if (model == 501) {
        const ValueVector answers = lesson->getAnswers();
        const std::size_t groups = std::min<std::size_t>(answers.size(), groupTags.size());
        for (std::size_t i = 0; i < groups && right; ++i) {
            const ValueVector expected = answers[i].asValueVector();
            const std::vector<int>& lying = groupTags[i];
            // Equal sizes are required as well as membership, so a missing card fails too. For
            // expected values 1 and 3, tags 10001 and 10003 pass in either order, while 10001
            // alone fails on size.
            if (lying.size() != expected.size()) {
                right = false;
                break;
            }
            for (int tag : lying) {
                if (!listHolds(expected, static_cast<long long>(tag) - drag::kCardTagBase)) right = false;
            }
        }
    } else if (isSlotModel(model)) {
        const ValueVector answers = lesson->getFirstAnswers();
        // An unfilled slot holds 0 and so matches an expected 0, which is how blocked slots pass.
        // Answers 4, 0, 7 need slotValues to begin 4, 0, 7.
        for (std::size_t i = 0; i < answers.size(); ++i) {
            // An answer past the last slot there can be has no slot to match.
            if (i >= slotValues.size() || answers[i].asLongLong() != slotValues[i]) {
                right = false;
                break;
            }
        }
    }
    lesson->showCommon(getParent(), right, nullptr);
}

void DragImage::onPlayBtn(Ref* sender, ui::Widget::TouchEventType type)
{
    playContentClip(sender, type);
}
