// The drag page of layout models 501 to 511: the pupil drags picture cards (the
// layout's "OperImg" family) onto targets ("PanelImg"). By model a drop sorts a
// card into one of two groups (501), fills a numbered slot (503, 510, 511), puts a
// copy of the card into a slot (505, 506, 509), lands on a target that accepts
// some cards (504), is judged at once (502, 507), or just counts (508). The frame's
// Confirm judges 501, 503, 505, 509, 510 and 511 through checkAnswer.
//
// A card carries 10000 + its value, a target 20000 + its number; a slot model's
// slot whose expected value is 0 gets tag 20000 here and takes no card. Cards
// follow the finger by the shared drag rule (DragSupport.h).
#pragma once

#include <array>
#include <vector>

#include "app/BaseLayer.h"
#include "cocos2d.h"

class DragImage : public BaseLayer {
public:
    // The slot models' slots are numbered 1 to 20.
    static constexpr int kSlotCount = 20;

    DragImage() = default;
    ~DragImage() override;

    // The base's init (engine init, initData, initUI), then the page's one-by-one
    // touch listener at its scene-graph priority, not swallowing.
    bool init() override;
    // rightCount 0, resultBusy clear, no card under the finger, every list and slot
    // empty.
    void initData() override;
    // The topic's layout with its pictures shown, then initItems.
    void initUI() override;

    // The model's layout of the families, then the cards and targets collected,
    // then (503, 505, 509, 510, 511) tag 20000 on the slots whose answer is 0.
    void initItems();
    // A card let go over a target: the model's drop rule.
    void onDrop(cocos2d::ui::Widget* target);
    // The Confirm judge of 501 (the two groups) and of the slot models (slot by
    // slot), shown by the common feedback on the frame. Counts nothing; may be
    // repeated.
    void checkAnswer();
    // "PlayBtn" of 505 and 511: the current step's clip when the touch ends.
    void onPlayBtn(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type);

    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchMoved(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event);

    // ---- state (read by the tests) ----
    // The loaded "Topic<model>.csb", a child of the page; null when it is missing.
    cocos2d::Node* topicNode = nullptr;
    // The card under the finger, null between drags, and where its drag began.
    cocos2d::ui::Widget* dragItem = nullptr;
    cocos2d::Vec2 dragStart;
    // The visible cards ("OperImg" image views) and targets ("PanelImg" widgets),
    // in number order.
    std::vector<cocos2d::ui::Widget*> operItems;
    std::vector<cocos2d::ui::Widget*> panelItems;
    // Model 501: the tags of the cards lying on target 1 and on target 2.
    std::array<std::vector<int>, 2> groupTags;
    // The slot models: the value of the card placed in slot n at index n - 1; 0 or
    // less counts as empty.
    std::array<long long, kSlotCount> slotValues{};
    // "PlayBtn" and "LoadingBar" of 505 and 511, null when the layout lacks them.
    cocos2d::ui::Button* playBtn = nullptr;
    cocos2d::ui::LoadingBar* loadingBar = nullptr;

private:
    // "ResultImg1" when the layout has it and it is shown.
    cocos2d::Node* shownResultImage() const;
};
