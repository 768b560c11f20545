// The ranking board of the game section ("RankLayer.csb"): the class five to a
// page, by last game score and, among equal scores, best time, with medals for
// places 1-3, each student's head icon, score and best time, and the page count.
// The frame opens it beside itself and gives it a close callback.
#pragma once

#include <functional>
#include <vector>

#include "app/BaseLayer.h"
#include "cocos2d.h"

class RankLayer : public BaseLayer {
public:
    static constexpr int kRowsPerPage = 5;

    // A new board after init, autoreleased; null when init fails. The creator
    // sets closeCallback afterwards.
    static RankLayer* create();
    ~RankLayer() override;

    // The engine's init, initData, initUI; then the roster is sorted by best
    // time and then by game score (it keeps that order), and page 1 shown.
    bool init() override;
    // No close callback, page 1.
    void initData() override;
    // Loads the layout and wires "CloseBtn", "UpBtn" and "DownBtn".
    void initUI() override;

    // Runs the close callback, then removes the board.
    void onClose();
    // On the touch's end only, without a sound: the page moves by delta, kept
    // within 1 and the page count (in that order: no pages gives page 0).
    void onPageBtn(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type, int delta);
    // Shows the current page.
    void refreshPage();
    // The pages of the roster, five to a page.
    static int pageCount();

    cocos2d::Node* root = nullptr;
    std::function<void()> closeCallback;
    int page = 1;
    std::vector<cocos2d::Node*> headIcons;

protected:
    RankLayer() = default;
};
