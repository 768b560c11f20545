#include "lesson/exercises/DownPage.h"

#include "app/UIHelpers.h"
#include "lesson/SubManage.h"

using namespace cocos2d;

void DownPage::resetProgress()
{
    SubManage* lesson = SubManage::getInstance();
    lesson->rightCount = 0;
    lesson->resultBusy = false;
}

void DownPage::initData()
{
    resetProgress();
    _root = nullptr;
}

void DownPage::initUI()
{
    SubManage* lesson = SubManage::getInstance();
    _root = lesson->createTopicNode();
    if (!_root) return;
    addChild(_root);
    // Every image the topic fills is loaded hidden; the result image shows the solution.
    lesson->loadImages(_root, false);
    if (Node* result = seekWidgetByName(_root, "ResultImg1")) result->setVisible(true);
}
