// The jigsaw page of layout model 601: the picture "BgImg1" is divided into cells
// ("PanelImg1", ..., sized and placed by the page over the picture by the topic's
// "AutoLayout" grid), and the pupil drags the pieces ("OperImg1", ...) onto the
// cell where each belongs. A piece dropped on its own cell snaps into place and
// counts a right step; any other drop sends it back and is wrong. Each drop is
// judged at once; the celebration plays when the last cell is filled.
#pragma once

#include <vector>

#include "app/BaseLayer.h"
#include "cocos2d.h"

class Jigsaw : public BaseLayer {
public:
    Jigsaw() = default;
    ~Jigsaw() override;

    // Engine init, initData, initUI, then a one-by-one touch listener on the page
    // at its scene-graph priority that does not swallow touches.
    bool init() override;
    // No right steps, no result animation; no pieces, no cells.
    void initData() override;
    // The topic's layout with its pictures, the pieces' row and the cells, then the
    // pieces.
    void initUI() override;

    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchMoved(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event);

    // Puts the pieces in one row, then sizes and places the cells over the
    // picture: "AutoLayout" "Type" 3 a grid (cell 1 at the top left, row by row),
    // 2 one column (cell 1 at the top), 1 one row (cell 1 at the left); any other
    // type, a row or column count below 1 or no "BgImg1" builds no cells.
    void initCells();
    // Judges the drop of `dragItem` at the location: on its own cell it snaps and
    // counts, anything else sends it back to where its drag began.
    void onDrop(const cocos2d::Vec2& location);

    // The loaded "Topic<model>.csb"; null when it is missing.
    cocos2d::Node* topicNode = nullptr;
    // The piece under the finger, null between drags, and where its drag began.
    cocos2d::ui::Widget* dragItem = nullptr;
    cocos2d::Vec2 dragStart;
    // The shown "OperImg" pieces in number order.
    std::vector<cocos2d::ui::Widget*> operItems;
    // The cells that exist, in number order.
    std::vector<cocos2d::ui::Widget*> cells;
};
