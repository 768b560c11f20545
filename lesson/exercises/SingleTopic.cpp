#include "lesson/exercises/SingleTopic.h"

#include "app/AudioManager.h"
#include "lesson/SubManage.h"

using namespace cocos2d;

SingleTopic::~SingleTopic()
{
    // The page's voice-over may still report progress to a listener that went
    // with the page.
    AudioManager::getInstance()->effectProgressCallback = nullptr;
}

void SingleTopic::initUI()
{
    SubManage* lesson = SubManage::getInstance();
    _root = lesson->createTopicNode();
    if (!_root) return;
    addChild(_root);
    lesson->loadImages(_root, true);
    lesson->autoLayout(_root, 0, 0, 0, "ContImg");
}
