// The page of layout model 11: a topic that is only shown and talked about, its
// content images spread over the layout's area. No interaction, no Confirm check.
#pragma once

#include "lesson/exercises/DownPage.h"

class SingleTopic : public DownPage {
public:
    SingleTopic() = default;
    // Drops the effect channel's progress callback.
    ~SingleTopic() override;

    // The topic's layout with its images shown, "ContImg" spread by the topic's
    // "AutoLayout".
    void initUI() override;
};
