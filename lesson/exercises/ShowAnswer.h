// The reveal page of layout models 201 to 211: the pupil taps pictures (the
// layout's "OperImg" family). A right picture uncovers a hidden answer picture
// ("AnswerImg"), and by model the tap also starts a frame animation and plays the
// right or wrong feedback. Every tap is judged at once; there is no Confirm check.
//
// A picture carries 10000 + its value and is right when the topic's first answer
// list is empty or holds that value. What a model reveals, where it places it,
// what it animates and how it ends its feedback is one row of a table in
// ShowAnswer.cpp.
#pragma once

#include "app/BaseLayer.h"
#include "app/LifeToken.h"
#include "cocos2d.h"

class ShowAnswer : public BaseLayer {
public:
    ShowAnswer() = default;
    // Revokes the callbacks the page left with the feedback and the animations.
    ~ShowAnswer() override;

    // The plain pages' reset: no steps, no result playing.
    void initData() override;
    // The topic's layout with its pictures shown, initItems, then a click listener
    // on every visible picture.
    void initUI() override;

    // The pictures spread by the topic's "AutoLayout"; the contents of 205 in one
    // cell and of 206 and 211 as a column; the play button and bar of 210.
    void initItems();
    // A tap on a picture: ignored once the page is finished; otherwise the reveal,
    // the animation and, in the models that judge, the feedback.
    void onOperImg(cocos2d::Node* picture);
    // The model's answer picture for the tap, placed and shown and counted when it
    // is still hidden and the picture is right.
    void revealAnswer(cocos2d::Node* picture);
    // The model's animation for the tap, played at its target when the target is
    // shown and the animation is named; the target is hidden, the last frame kept.
    void playAnimation(cocos2d::Node* picture);
    // The feedback of the tap: the celebration alone (208 once finished), the
    // result animation on a shown "ResultImg1", the common feedback when there is
    // no result picture or no result name, and nothing otherwise.
    void showResult(cocos2d::Node* picture);
    // The end of that feedback: the result flag cleared, the swap of 205 and 207
    // after a right tap, and the celebration after a result animation.
    void onResultEnd(bool right, bool fromResultImage);

    // ---- state (read by the tests) ----
    // The loaded "Topic<model>.csb", a child of the page; null when it is missing.
    cocos2d::Node* topicNode = nullptr;
    // "PlayBtn" and "LoadingBar" of 210, null elsewhere or when the layout lacks them.
    cocos2d::ui::Button* playBtn = nullptr;
    cocos2d::ui::LoadingBar* loadingBar = nullptr;

private:
    cocos2d::Node* find(const std::string& name) const;

    LifeToken _life;
};
