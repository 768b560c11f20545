// The click pages of layout models 101 and 103, judged at every click; Confirm
// does nothing on them.
//
// 101, click to play: a click on a picture ("AniImg" n, tag 30001 + i) hides it,
// plays the topic's content animation i in its place (its last frame stays) with
// the voice-over "ContentDubbing" i, and counts one step at once. The page is done
// after "Step" pictures.
//
// 103, choose the answer: a click on a choice ("OperImg" n, tag 10000 + value)
// is right when Answers[0] holds the value. A right choice plays the content
// animation 0 on "AniImg1" (when the layout has it); either verdict plays the
// topic's result animation on "ResultImg1" when that picture shows, otherwise the
// common feedback.
//
// A click is answered until its animation or feedback ends (clickBusy); the end
// frees the page and starts the celebration once the page is done.
#pragma once

#include <string>

#include "app/BaseLayer.h"
#include "app/LifeToken.h"
#include "cocos2d.h"

class ClickPlay : public BaseLayer {
public:
    ClickPlay() = default;
    ~ClickPlay() override;

    // rightCount 0, resultBusy clear, no click being answered.
    void initData() override;
    // The topic's layout with its pictures shown, the model's family spread by
    // the topic's "AutoLayout", and a click listener (no click sound) on each
    // visible item of that family.
    void initUI() override;
    // Silences every end callback the page has handed out.
    void cleanup() override;

    // 101: a click on a picture.
    void onAniImg(cocos2d::Ref* sender);
    // 103: a click on a choice.
    void onOperImg(cocos2d::Ref* sender);
    // The end of a click's animation or feedback: the page takes clicks again,
    // and the celebration plays when the page is done.
    void onResultEnd();

    // The loaded "Topic<model>.csb", a child of the page; null when it is missing.
    cocos2d::Node* topicNode = nullptr;
    // A click is being answered: set when one is accepted, cleared by its end.
    bool clickBusy = false;

private:
    // Content animation `index` of the topic at the place, kept when done, not
    // touch-blocking, ending in onResultEnd. When it cannot start (no such name,
    // no frames), the click ends at the next frame, as if it had lasted no time.
    void playContent(cocos2d::Node* place, long long index);
    // onResultEnd once the page's next frame comes.
    void endAtNextFrame();

    LifeToken _life;
};
