// The answer page that Down opens for any topic: the topic's own layout with
// every image the topic fills hidden and "ResultImg1" shown. No interaction.
#pragma once

#include "app/BaseLayer.h"
#include "cocos2d.h"

class DownPage : public BaseLayer {
public:
    DownPage() = default;

    // resetProgress, and no layout yet.
    void initData() override;
    // SubManage::rightCount 0, SubManage::resultBusy false: the reset of the plain
    // pages, which the reveal pages share.
    static void resetProgress();
    // The topic's layout, every family loaded hidden, "ResultImg1" shown.
    void initUI() override;

    cocos2d::Node* getRootNode() const { return _root; }

protected:
    // The loaded topic layout; null when its file is missing.
    cocos2d::Node* _root = nullptr;
};
