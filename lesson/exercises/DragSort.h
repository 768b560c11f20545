// The drag-sort page of layout model 901: the pupil builds a stack by dragging the
// picture cards ("OperImg1", ...) onto the drop area "PanelImg1". Each card dropped
// there goes on top of the stack, and the whole stack is laid out again, every card
// resting on the one before it. Confirm (run by the frame) compares the stack,
// bottom first, with Answers[0] and plays the topic's result animation on
// "ResultImg1" when the layout has that node. Nothing is counted.
//
// Unlike the other drag pages this one takes touches also while a result
// animation plays.
#pragma once

#include <vector>

#include "app/BaseLayer.h"
#include "cocos2d.h"

namespace cocos2d {
namespace ui {
class Button;
class LoadingBar;
} // namespace ui
} // namespace cocos2d

class DragSort : public BaseLayer {
public:
    DragSort() = default;
    ~DragSort() override;

    // Engine init, initData, initUI, then a one-by-one touch listener on the page
    // at its scene-graph priority that does not swallow touches.
    bool init() override;
    // No right steps, no result animation; no cards, no stack, no button or bar.
    void initData() override;
    // The topic's layout with its pictures, the play button and its bar (when the
    // layout has them), then the cards.
    void initUI() override;

    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchMoved(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event);

    // Spreads the cards by the topic's "AutoLayout", then collects them.
    void collectItems();
    // The Confirm judge: right when the stack holds exactly Answers[0], bottom
    // first. Shown on "ResultImg1" when it exists (shown or not); without it there
    // is no feedback.
    void checkAnswer();
    // Plays the question for the current step (ContentDubbing[rightCount]).
    void onPlayBtn(cocos2d::Ref* sender);

    // The loaded "Topic<model>.csb"; null when it is missing.
    cocos2d::Node* topicNode = nullptr;
    // The card under the finger, null between drags, and where its drag began.
    cocos2d::ui::Widget* dragItem = nullptr;
    cocos2d::Vec2 dragStart;
    // The shown "OperImg" cards in number order.
    std::vector<cocos2d::ui::Widget*> operItems;
    cocos2d::ui::Button* playBtn = nullptr;
    cocos2d::ui::LoadingBar* loadingBar = nullptr;
    // The cards dropped on "PanelImg1", in drop order (bottom of the stack first);
    // a card dropped twice is listed twice.
    std::vector<cocos2d::ui::Widget*> placedItems;

private:
    // Lays the stack out from the drop area's position upwards.
    void layOutStack(const cocos2d::Node* area);
};
