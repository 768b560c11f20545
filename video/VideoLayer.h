// The movie panel of the review, flash and summary sections: the open section's
// movie as a preview picture ("PerImg") with a play button ("PlayBtn") over it,
// from "MovieLayer.csb". Play pushes the video scene with that movie, which pops
// back to the same section when the movie ends or is skipped. In the summary the
// panel also shows "FinishBtn", which opens the end-of-lesson pop-up.
//
// The movie of a section is the lesson file's "Movie" entry under the section
// number ("5" review, "7" flash, "8" summary): a base name b, whose preview is
// "b.png" and whose movie is "movie/b.mp4", both found through the search paths.
#pragma once

#include <string>

#include "app/BaseLayer.h"
#include "app/ProcedureManager.h"
#include "cocos2d.h"

class VideoLayer : public BaseLayer, public ProcedureManager {
public:
    // Drawing order of the finish pop-up in the lesson screen.
    static constexpr int kPopupZOrder = 104;

    // Reads the open section from SubManage::section.
    CREATE_FUNC(VideoLayer);

    // Loads the layout; in the summary shows and wires "FinishBtn"; shows the
    // section's preview in "PerImg" at its pixel size; wires "PlayBtn".
    void initUI() override;

    // Touch handlers of "PlayBtn" and "FinishBtn": they act when the touch ends,
    // and play no click sound.
    void onPlayBtn(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type);
    void onFinishBtn(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type);

    // The base name of the open section's movie, read from the lesson file at
    // every call; empty when the lecture names none (a number reads as its text).
    static std::string movieName();
};
