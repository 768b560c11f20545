// The line-matching page of layout models 301-303: the pupil joins each picture of
// one set ("OperImg1", "OperImg2", ...) to its partner in the other set
// ("LineImg1", ...) with a straight line drawn by finger, from either end. Every
// drawn pair is kept under its key, the two values joined as digits ("%d%d" of the
// OperImg value, then the LineImg value). Confirm (run by the frame) colours the
// expected pairs green and the others red and returns the verdict; the frame shows
// the common feedback. The page never counts steps and never finishes.
//
// 301 lays the two sets out in rows (a line leaves a bottom edge and meets a top
// edge), 302 in columns (right edge to left edge), 303 leaves the items where the
// topic's layout puts them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/BaseLayer.h"
#include "cocos2d.h"

// A drawn pair: where its line starts (the OperImg item's position) and ends (the
// LineImg item's position), and the node that shows it (a child of the topic's
// layout).
struct LineRecord {
    cocos2d::Vec2 start;
    cocos2d::Vec2 end;
    cocos2d::DrawNode* line = nullptr;
};

class LineImage : public BaseLayer {
public:
    LineImage() = default;
    ~LineImage() override;

    // Engine init, initData, initUI, then a one-by-one touch listener on the page
    // at its scene-graph priority that does not swallow touches.
    bool init() override;
    // No right steps, no result animation; no items, no lines, nothing drawn.
    void initData() override;
    // The topic's layout with its pictures, arranged, then both item lists.
    void initUI() override;

    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchMoved(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event);

    // Spreads both families by the topic's "AutoLayout", then moves the ends of
    // the lines to the facing edges (301, 302).
    void arrangeItems();
    // The Confirm judge: expected pairs green (and taken out of `lines`), the rest
    // red. True only when every expected pair and nothing else was drawn; false
    // with nothing drawn.
    bool checkAnswer();

    // The key of a pair: both values as decimal digits, OperImg first.
    static std::string pairKey(long long operValue, long long lineValue);

    // The loaded "Topic<model>.csb"; null when it is missing.
    cocos2d::Node* topicNode = nullptr;
    // "OperImg1", "OperImg2", ... while each exists and is shown.
    std::vector<cocos2d::ui::Widget*> operItems;
    // "LineImg1", ... the same way.
    std::vector<cocos2d::ui::Widget*> lineItems;
    // The drawn pairs that no check has taken yet, by key (byte-wise order).
    std::map<std::string, LineRecord> lines;
    // The two ends of the line being drawn; null when not (yet) known.
    cocos2d::ui::Widget* startOper = nullptr;
    cocos2d::ui::Widget* startLine = nullptr;
    // The line being drawn, null between lines.
    cocos2d::DrawNode* currentLine = nullptr;

private:
    // Removes the line being drawn from the layout and forgets it.
    void dropCurrentLine();
};
