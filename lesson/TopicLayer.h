// The page frame of the three exercise sections: the frame "SubjectLayer.csb"
// (the question text "ContentText" and the voice button "voiceBtn") and the
// current topic's page, chosen by the topic's layout model. The function buttons
// step through the topics, reset, judge (Confirm), open the answer page (Down)
// and go back from it (Up); the section bar's page buttons jump to a topic. Past
// either end of its topics the frame opens the neighbouring section; past the
// end of the first exercise section it shows the break pop-up.
//
// Page contract: a page is a BaseLayer subclass with a default constructor,
// created here (allocation, init, autorelease) and removed with cleanup on every
// change of topic, Reset, Up and Down; it never calls the frame. Its initData
// sets SubManage::rightCount to 0 and SubManage::resultBusy to false; its initUI
// builds the page from SubManage::createTopicNode.
#pragma once

#include <string>

#include "app/BaseLayer.h"
#include "app/LifeToken.h"
#include "cocos2d.h"
#include "lesson/FuncBtnLayer.h"

class TopicLayer : public BaseLayer {
public:
    // Drawing order of the break pop-up in the frame's parent.
    static constexpr int kPopupZOrder = 104;

    // A new frame after init, autoreleased; null when init fails. The caller sets
    // SubManage::section first.
    CREATE_FUNC(TopicLayer);
    // Engine init, initData, initUI, SubManage::loadSubject, showTopic; true
    // whatever showTopic returns.
    bool init() override;
    // topicIndex 0, no page.
    void initData() override;
    // Loads the frame, binds the function buttons, wires "voiceBtn", installs the
    // section's page buttons and highlights the first.
    void initUI() override;
    // Leaving the screen (the section bar's select): the function and page
    // buttons bound to this frame fall silent at once, although the frame itself
    // lives on until the end of the tick.
    void cleanup() override;

    // The topic's "Dubbing" on the effect channel.
    void playDubbing();
    // Replaces the page by the current topic's; returns whether a page stands.
    bool showTopic();
    // Replaces the page by the answer page, with the buttons "0&1&2&4".
    void showDownPage();
    void onFuncBtn(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type, FuncBtn button);
    // A page button (tag 1001 + topic index) of the section bar.
    void onTopicBtn(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type);
    // Unhighlights every page button, then highlights the one at index k if any.
    void highlightSubBtn(int k);
    // The break pop-up at the end of the first exercise section; its callback
    // removes it and opens the game tab.
    void showBreakPopup();

    // The page class of a layout model, created and initialised (autoreleased),
    // or null when the model has no class or init fails.
    static BaseLayer* createPage(int layoutModel);
    // Runs the Confirm check of the model on the page; false when the model has
    // no check (or there is no page).
    bool runConfirmCheck(int layoutModel, BaseLayer* page);

    cocos2d::Node* getRoot() const { return _root; }
    BaseLayer* getPage() const { return _page; }

private:
    // Removes the page, shows the current topic's stem and the buttons `funcBtns`,
    // then places the page that `makePage` builds (none when it gives null).
    bool replacePage(const std::string& funcBtns, BaseLayer* (*makePage)());

    cocos2d::Node* _root = nullptr;
    BaseLayer* _page = nullptr;
    // Ties the function buttons and the page buttons to this frame's time on the
    // screen: revoked by cleanup, if not by the frame's end (the pop-up's
    // callback uses nothing of the frame).
    LifeToken _life;
};
