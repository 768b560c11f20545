// The engine layer's public interface.
#pragma once

#include "base/Clock.h"
#include "base/Log.h"
#include "base/Math.h"
#include "base/Random.h"
#include "base/Ref.h"
#include "base/StringUtils.h"
#include "base/Value.h"
#include "base/Vector.h"
#include "platform/Dictionary.h"
#include "platform/Application.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/TextInput.h"
#include "render/Animation.h"
#include "render/CpuRasterizer.h"
#include "render/DrawNode.h"
#include "render/GLTypes.h"
#include "render/Image.h"
#include "render/Label.h"
#include "render/RenderTexture.h"
#include "render/Screenshot.h"
#include "render/Sprite.h"
#include "render/Texture2D.h"
#include "render/TextureCache.h"
#include "scene/Action.h"
#include "scene/ActionManager.h"
#include "scene/Director.h"
#include "scene/EventDispatcher.h"
#include "scene/Node.h"
#include "scene/Renderer.h"
#include "scene/Scene.h"
#include "scene/Scheduler.h"

// Expands without a closing semicolon, so the place of use supplies it.
#define USING_NS_CC using namespace cocos2d
// Opens a brace that NS_CC_END must close in the same file. Includes belong before it, since
// anything included after it would be declared inside the cocos2d namespace.
#define NS_CC_BEGIN namespace cocos2d {
#define NS_CC_END }
