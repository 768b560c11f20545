// The thin sections of the section bar that host another panel and connect the
// function buttons Left and Right to the neighbouring tabs. The review (tab 1),
// flash (tab 2) and summary (tab 7) each show their section's movie panel.
//
//   section   tab  buttons shown   Left         Right
//   review     1   "1"             -            tab 2
//   flash      2   "0&1"           tab 1        tab 3
//   summary    7   "0"             tab 6        tab 7 (itself; not shown)
//
// Each section owns the six function buttons from its initUI on, through its own
// LifeToken; the section bar's select removes it with cleanup, which revokes that
// token, so its buttons fall silent at once while the layer itself is freed only
// at the end of the tick. A handler therefore selects last and touches nothing of
// its section afterwards.
#pragma once

#include "app/BaseLayer.h"
#include "app/LifeToken.h"
#include "cocos2d.h"
#include "lesson/FuncBtnLayer.h"

// What the sections share: the binding of the function buttons to onFuncBtn and
// its revocation when the section leaves the screen.
class SectionLayer : public BaseLayer {
public:
    // Leaving the screen: the function buttons bound to this section do nothing
    // from now on.
    void cleanup() override;

    // Left and Right (on touch ended) as the section's row says; the other four
    // buttons do nothing.
    virtual void onFuncBtn(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type, FuncBtn button) = 0;

protected:
    // Binds onFuncBtn to the six function buttons, then (unless `shown` is null)
    // shows the buttons that the "&"-joined list names.
    void bindFuncButtons(const char* shown);
    // Binds the buttons, shows `shown` and adds the movie panel of the open section.
    void hostMovie(const char* shown);

private:
    LifeToken _life;
};

// Tab 1: the review movie.
class ReviewLayer : public SectionLayer {
public:
    CREATE_FUNC(ReviewLayer);
    ~ReviewLayer() override = default;
    void initUI() override;
    void onFuncBtn(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type, FuncBtn button) override;
};

// Tab 2: the flash movie.
class FlashLayer : public SectionLayer {
public:
    CREATE_FUNC(FlashLayer);
    ~FlashLayer() override = default;
    void initUI() override;
    void onFuncBtn(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type, FuncBtn button) override;
};

// Tab 7: the summary movie and the button that ends the lesson.
class SummaryLayer : public SectionLayer {
public:
    CREATE_FUNC(SummaryLayer);
    ~SummaryLayer() override = default;
    void initUI() override;
    // Left opens the third exercise section as its tab does (tab 6 highlighted, the
    // open sub-panel closed, the section set and its frame at its first topic).
    void onFuncBtn(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type, FuncBtn button) override;
};
