// The review, flash and summary sections.
#include "SectionLayers.h"

#include "app/CommonTools.h"
#include "lesson/NavLayer.h"
#include "video/VideoLayer.h"

using namespace cocos2d;

namespace {

// No tab: the button leads nowhere.
constexpr int kNoTab = 0;

// On a touch that ended on Left or Right, selects the tab `left` or `right` through
// the section bar (nothing for kNoTab, the other buttons, or without a bar). The bar
// removes the section whose handler calls this: the handler returns at once.
void selectNeighbour(ui::Widget::TouchEventType type, FuncBtn button, int left, int right)
{
    if (type != ui::Widget::TouchEventType::ENDED) return;
    const int tab = button == FuncBtn::Left ? left : button == FuncBtn::Right ? right : kNoTab;
    if (tab == kNoTab) return;
    if (NavLayer* nav = CommonTools::getInstance()->navLayer) nav->select(tab);
}

constexpr int tabOf(NavLayerTag t)
{
    return static_cast<int>(t);
}

} // namespace

void SectionLayer::cleanup()
{
    _life.revoke();
    BaseLayer::cleanup();
}

void SectionLayer::bindFuncButtons(const char* shown)
{
    FuncBtnLayer* bar = CommonTools::getInstance()->funcBtnLayer;
    if (!bar) return;
    bar->bindButtons(_life, [this](Ref* sender, ui::Widget::TouchEventType type, FuncBtn button) {
        onFuncBtn(sender, type, button);
    });
    if (shown) bar->showBtns(shown);
}

void SectionLayer::hostMovie(const char* shown)
{
    bindFuncButtons(shown);
    if (VideoLayer* movie = VideoLayer::create()) addChild(movie);
}

void ReviewLayer::initUI()
{
    hostMovie("1");
}

void ReviewLayer::onFuncBtn(Ref*, ui::Widget::TouchEventType type, FuncBtn button)
{
    // The review has nothing to its left.
    selectNeighbour(type, button, kNoTab, tabOf(NavLayerTag::Flash));
}

void FlashLayer::initUI()
{
    hostMovie("0&1");
}

void FlashLayer::onFuncBtn(Ref*, ui::Widget::TouchEventType type, FuncBtn button)
{
    selectNeighbour(type, button, tabOf(NavLayerTag::Review), tabOf(NavLayerTag::Exercise));
}

void SummaryLayer::initUI()
{
    hostMovie("0");
}

void SummaryLayer::onFuncBtn(Ref*, ui::Widget::TouchEventType type, FuncBtn button)
{
    // Right would rebuild the summary itself; the summary does not show it.
    selectNeighbour(type, button, tabOf(NavLayerTag::Topic3), tabOf(NavLayerTag::Summary));
}
