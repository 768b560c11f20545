// The fill-in page of layout models 701 to 714: sums and number rows with blanks.
// The pupil drags number cards (values 0 to 20) and operator cards (101 to 105:
// + - * ÷ =) from the layout's "OperImg" family onto the blanks ("PanelImg"). A
// card never stays on a blank: it always goes back to where its drag began, and
// the blank's "Content" label shows what was put in instead.
//
// Models 701, 708, 713 and 714 are filled freely (a blank tagged 20001 takes
// numbers, 20002 operators) and judged by the frame's Confirm through
// checkAnswer; the other models judge every drop at once against Answers[0].
// Cards follow the finger by the shared drag rule (DragSupport.h).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/BaseLayer.h"
#include "cocos2d.h"

class FillNumSymbol : public BaseLayer {
public:
    // The blank kinds of the freely filled models.
    static constexpr int kNumberSlotTag = 20001;
    static constexpr int kOperatorSlotTag = 20002;
    // Card values: numbers 0 to 20, operators 101 to 105.
    static constexpr long long kFirstOperator = 101;

    // The texts a blank shows for a number card, by value ("0" to "20"), and for
    // an operator card, by value - 101 ("+", "-", "*", the division sign, "=").
    static const std::array<const char*, 21> kNumberTexts;
    static const std::array<const char*, 5> kOperatorTexts;
    // The text of a card of that value from the table it would be written from;
    // null when that table has no entry for it.
    static const char* numberText(long long value);
    static const char* operatorText(long long value);

    FillNumSymbol() = default;
    ~FillNumSymbol() override;

    // The base's init (engine init, initData, initUI), then the page's one-by-one
    // touch listener at its scene-graph priority, not swallowing.
    bool init() override;
    // rightCount 0, resultBusy clear, no card under the finger, both families
    // empty, one 0 in slotValues per entry of the topic's "PanelImgs".
    void initData() override;
    // The topic's layout with its pictures shown, then initItems.
    void initUI() override;

    // The model's layout (701 and 713: the blanks by the topic's spread and the
    // cards in one row; 708: only the row of cards; the others: as the file has
    // them), then the visible cards and blanks collected.
    void initItems();
    // The Confirm judge of 701, 708, 713 and 714: every recorded value against
    // Answers[0]. A right check plays the topic's first content animation on a
    // shown "AniImg1" (kept) and counts one step, every time it is right.
    void checkAnswer();

    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchMoved(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event);

    // ---- state (read by the tests) ----
    // The loaded "Topic<model>.csb", a child of the page; null when it is missing.
    cocos2d::Node* topicNode = nullptr;
    // The card under the finger, null between drags, and where its drag began.
    cocos2d::ui::Widget* dragItem = nullptr;
    cocos2d::Vec2 dragStart;
    // The visible cards and blanks, in number order; blank i is panelItems[i].
    std::vector<cocos2d::ui::Widget*> operItems;
    std::vector<cocos2d::ui::Widget*> panelItems;
    // The freely filled models: the value put into blank i, 0 while empty.
    std::vector<int> slotValues;

private:
    // The card let go over blank i: the model's rule.
    void onDrop(std::size_t slot);
    // The freely filled models' rule: the blank's kind decides what it takes.
    void fillFreely(std::size_t slot, long long value);
    // 702 to 707 and 709 to 712: judged against Answers[0][slot] at once.
    void judgeDrop(int model, std::size_t slot, long long value);
    // 702 to 707: the topic's first content animation at "AniImg1" once the page
    // is finished, removed when done.
    void playStepEnd();
    // Writes the text into the blank's "Content" label; a blank without one keeps
    // nothing.
    static void writeText(cocos2d::Node* slot, const std::string& text);
    // The named node of the layout, and the same only when it is shown.
    cocos2d::Node* layoutNode(const std::string& name) const;
    cocos2d::Node* shownLayoutNode(const std::string& name) const;
};
