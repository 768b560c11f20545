// The section bar: a strip of eight section tabs from "NavLayer.csb". Selecting
// a tab replaces the lesson screen's one open section layer, sets the open
// section and, for the first two exercise sections, opens a sub-panel of page
// buttons inside the strip ("NavPanel2" with "ExBtn", "NavPanel4" with
// "AdvBtn"). The strip may be wider than the visible "BgPanel"; "LeftBtn" and
// "RightBtn" slide it. Every slide, opening and closing takes 0.15 s.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/BaseLayer.h"
#include "app/LifeToken.h"
#include "cocos2d.h"

// The tabs, numbered as "NavBtn%d" and as the argument of NavLayer::select.
enum class NavLayerTag : int {
    Review = 1,
    Flash = 2,
    Exercise = 3,
    InteractGame = 4,
    Advanced = 5,
    Topic3 = 6,
    Summary = 7,
    Addition = 8,
};

class NavLayer : public BaseLayer {
public:
    // Open widths of the sub-panels and the duration of every strip movement.
    static constexpr float kPanel2Width = 220.f;
    static constexpr float kPanel4Width = 230.f;
    static constexpr float kMoveSeconds = 0.15f;
    // Drawing orders of the section layers in the lesson screen.
    static constexpr int kSectionZOrder = 101;
    static constexpr int kGameZOrder = 103;

    CREATE_FUNC(NavLayer);
    // Lets go of the current section layer.
    ~NavLayer() override;

    bool init() override;
    // Loads "NavLayer.csb", collects the tabs "NavBtn1", ... (touch-event
    // listeners calling onNavBtn) and wires the arrows to slidePanels.
    void initUI() override;

    // On touch ended: select(sender's tag - 10000).
    void onNavBtn(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type);
    // Highlights tab n alone, removes the current section layer, runs the
    // sub-panel step, sets the section and creates tab n's section layer (none for
    // a tab whose section class does not exist, or for a number outside 1-8),
    // added to the bar's parent at 101 (103 for the game). The layer it replaces
    // leaves the screen at once, and its cleanup revokes what it bound to the
    // shared function and page buttons, but it is freed only at the end of the
    // tick (the autorelease pool): a section may select from inside its own
    // handlers and go on using its members until the handler returns. Its
    // destructor stops the effect channel then, after the new section is built:
    // a section starts its own sound from a later tick than the one building it.
    void select(int n);
    // Replaces the page-button list by the nodes prefix + 1, prefix + 2, ... under
    // the root, each unhighlighted and given `callback` as touch-event listener.
    void addSubBtns(const std::string& prefix, const cocos2d::ui::Widget::ccWidgetTouchCallback& callback);
    // The arrows: +1 slides the strip right (left arrow), -1 left (right arrow).
    void slidePanels(int direction);
    // The section layer of tab n, created and initialised (autoreleased), or null:
    // for a number outside 1-8, for a tab whose section class is not built, or
    // when its init fails.
    static cocos2d::Node* createSectionLayer(int n);
    // Lets select build its section layers with `factory` (tab number -> an
    // autoreleased layer, or null) instead of createSectionLayer; an empty
    // function restores createSectionLayer.
    static void setSectionFactoryForTests(std::function<cocos2d::Node*(int n)> factory);

    void expandPanel();
    void collapsePanel();
    void updateExpand(float dt);
    void updateCollapse(float dt);
    void pickPanelToCollapse();
    void onSlideDone(int k);

    // ---- state, read by the page frame and the tests ----
    const std::vector<cocos2d::ui::Widget*>& getSubBtns() const { return _subBtns; }
    cocos2d::Node* getRoot() const { return _root; }
    cocos2d::Node* getCurrentLayer() const { return _currentLayer; }
    const std::vector<cocos2d::ui::Widget*>& getTabs() const { return _tabs; }
    int getClosingPanel() const { return _closingPanel; }
    int getOpeningPanel() const { return _openingPanel; }
    bool isBusy() const { return _busy; }

private:
    // "NavPanel%d" of n under the root, or null.
    cocos2d::ui::Widget* panel(int n) const;
    float openWidth(int n) const;
    // Width (content size width) of panel n; 0 when it is missing.
    float panelWidth(int n) const;
    // Width of the visible bar "BgPanel", and the right end (x + width) of the
    // last panel "NavPanel5"; 0 for a missing node.
    float barWidth() const;
    float stripRightEnd() const;
    // Moves panel k by dx over the movement time, then onSlideDone(k).
    void movePanel(int k, float dx);
    void setCurrentLayer(cocos2d::Node* layer);

    std::vector<cocos2d::ui::Widget*> _subBtns;
    cocos2d::Node* _root = nullptr;
    cocos2d::Node* _currentLayer = nullptr;
    std::vector<cocos2d::ui::Widget*> _tabs;
    cocos2d::ui::Widget* _leftArrow = nullptr;
    cocos2d::ui::Widget* _rightArrow = nullptr;
    int _closingPanel = 0;
    int _openingPanel = 0;
    bool _busy = false;
    // The sub-panel whose width the running opening grows; a tab chosen while it
    // grows may change the opening panel but not this one.
    int _growingPanel = 0;
    // Ties the panels' move-end callbacks to the bar's life.
    LifeToken _life;
};
