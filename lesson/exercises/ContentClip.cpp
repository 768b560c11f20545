/*
 * Stops the running effect, then plays the current step's question clip; index -1 makes SubManage
 * pick it by rightCount.
 */
#include "lesson/exercises/ContentClip.h"

#include "app/AudioManager.h"
#include "lesson/SubManage.h"

using namespace cocos2d;

void playContentClip(Ref* /*sender*/, ui::Widget::TouchEventType type)
{
    if (type != ui::Widget::TouchEventType::ENDED) return;
    AudioManager* audio = AudioManager::getInstance();
    audio->stopEffect();
    audio->playEffect(SubManage::getInstance()->getContentDubbing(-1), nullptr, false, 1.0f);
}
