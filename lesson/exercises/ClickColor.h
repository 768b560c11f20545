// The colouring page of layout models 401-403: the pupil picks a colour swatch
// ("OperImg" n, tag 10000 + colour), then clicks a region of the picture
// ("PanelImg" n). A region expects the colour Answers[0] gives for it, which the
// page writes into its tag (20000 + colour). The picked colour on its region shows
// the coloured picture of that region ("AnswerImg" n) over it and counts one step;
// every region click is judged at once. Confirm does nothing.
//
// The regions are spread by the topic's "AutoLayout"; the swatches stand in one
// column (401, 402) or one row (403), as many cells as the topic lists swatch
// pictures.
#pragma once

#include <vector>

#include "app/BaseLayer.h"
#include "app/LifeToken.h"
#include "cocos2d.h"

class ClickColor : public BaseLayer {
public:
    ClickColor() = default;
    ~ClickColor() override;

    // rightCount 0, resultBusy clear, no colour picked (0).
    void initData() override;
    // The topic's layout with its pictures shown, initImages, then the region
    // tags and a click listener (no click sound) on every visible swatch and
    // region.
    void initUI() override;
    // Silences every end callback the page has handed out.
    void cleanup() override;

    // The regions by the topic's "AutoLayout", then the swatches: 403 one row,
    // 401 and 402 one column, of as many cells as "OperImgs" has entries.
    void initImages();
    // A click on a swatch: its colour becomes the picked one and only it is marked
    // (scale 1.2).
    void onOperImg(cocos2d::Ref* sender);
    // A click on region `index` (of the visible regions, from 0): judged against
    // the picked colour.
    void onPanelImg(cocos2d::Ref* sender, int index);
    // The end of a result animation: the celebration, once the page is done.
    void onResultEnd();

    // The loaded "Topic<model>.csb", a child of the page; null when it is missing.
    cocos2d::Node* topicNode = nullptr;
    // The colour of the swatch picked last; 0 before any pick.
    int selectedColor = 0;

private:
    LifeToken _life;
};
