// The scene and layer bases.
#include "BaseLayer.h"
#include "BaseScene.h"

#include "AudioManager.h"

using namespace cocos2d;

namespace {
// A screen or panel that goes away leaves its images behind in the caches; drop
// whatever nothing shows any more.
void purgeUnusedImages()
{
    Director::getInstance()->getTextureCache()->removeUnusedTextures();
    SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
}
} // namespace

bool BaseLayer::init()
{
    if (!Layer::init()) return false;
    initData();
    initUI();
    return true;
}

void BaseLayer::initData() {}

void BaseLayer::initUI() {}

BaseLayer::~BaseLayer()
{
    // A panel's voice-over or effect ends with the panel.
    AudioManager::getInstance()->stopEffect();
    purgeUnusedImages();
}

bool BaseScene::init()
{
    if (!Scene::init()) return false;
    initData();
    initUI();
    return true;
}

void BaseScene::initData() {}

void BaseScene::initUI() {}

BaseScene::~BaseScene()
{
    purgeUnusedImages();
}
