// The game section.
#include "lesson/InteractGameLayer.h"

#include "app/CommonTools.h"
#include "games/GameLayer.h"
#include "lesson/NavLayer.h"

using namespace cocos2d;

InteractGameLayer::~InteractGameLayer() = default;

void InteractGameLayer::initUI()
{
    // Without a bar only the binding is skipped; the game frame still opens.
    if (FuncBtnLayer* bar = CommonTools::getInstance()->funcBtnLayer) {
        bar->bindButtons(_life, [this](Ref* sender, ui::Widget::TouchEventType type, FuncBtn button) {
            onFuncBtn(sender, type, button);
        });
    }
    if (GameLayer* frame = GameLayer::create()) addChild(frame);
}

void InteractGameLayer::cleanup()
{
    // Revoked here rather than left to the destructor: NavLayer::select autoreleases the removed
    // section, so it outlives its removal for a while and its handler would still answer.
    _life.revoke();
    BaseLayer::cleanup();
}

void InteractGameLayer::onFuncBtn(Ref*, ui::Widget::TouchEventType type, FuncBtn button)
{
    // One tap also reports its beginning; acting on that too would select a tab twice.
    if (type != ui::Widget::TouchEventType::ENDED) return;
    NavLayer* nav = CommonTools::getInstance()->navLayer;
    if (!nav) return;
    // The bar removes this section; it lives to the end of the tick.
    if (button == FuncBtn::Left) nav->select(static_cast<int>(NavLayerTag::Exercise));
    else if (button == FuncBtn::Right) nav->select(static_cast<int>(NavLayerTag::Advanced));
}
