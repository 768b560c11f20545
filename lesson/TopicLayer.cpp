// The page frame of the exercise sections.
#include "TopicLayer.h"

#include <limits>
#include <new>

#include "app/AudioManager.h"
#include "app/CommonTools.h"
#include "app/UIHelpers.h"
#include "classroom/PopupLayer.h"
#include "editor/CSLoader.h"
#include "lesson/NavLayer.h"
#include "lesson/SubManage.h"
#include "lesson/exercises/ClickColor.h"
#include "lesson/exercises/ClickPlay.h"
#include "lesson/exercises/DirOperate.h"
#include "lesson/exercises/DownPage.h"
#include "lesson/exercises/DragImage.h"
#include "lesson/exercises/DragSort.h"
#include "lesson/exercises/FillNumSymbol.h"
#include "lesson/exercises/Jigsaw.h"
#include "lesson/exercises/LineImage.h"
#include "lesson/exercises/ShowAnswer.h"
#include "lesson/exercises/SingleTopic.h"

using namespace cocos2d;

namespace {

const char kFrameLayout[] = "SubjectLayer.csb";
// Buttons of the answer page: Left, Right, Reset, Up.
const char kDownPageButtons[] = "0&1&2&4";
// Page buttons carry 1001 + their topic's index.
constexpr int kTopicBtnTagBase = 1001;

using PageFactory = BaseLayer* (*)();

// A page of class T: allocated, initialised and autoreleased; destroyed when its
// init fails.
template <class T>
BaseLayer* makePage()
{
    auto* page = new (std::nothrow) T();
    if (page && page->init()) {
        page->autorelease();
        return page;
    }
    delete page;
    return nullptr;
}

// The page classes by layout model, as ranges of models. A model that no row
// covers has no page.
struct PageRow {
    int first;
    int last;
    PageFactory make;
};

const PageRow kPageClasses[] = {
    {11, 11, &makePage<SingleTopic>},
    {101, 101, &makePage<ClickPlay>},
    {103, 103, &makePage<ClickPlay>},
    {201, 211, &makePage<ShowAnswer>},
    {301, 303, &makePage<LineImage>},
    {401, 403, &makePage<ClickColor>},
    {501, 511, &makePage<DragImage>},
    {601, 601, &makePage<Jigsaw>},
    {701, 714, &makePage<FillNumSymbol>},
    {801, 804, &makePage<DirOperate>},
    {901, 901, &makePage<DragSort>},
};

PageFactory pageFactoryFor(int layoutModel)
{
    for (const PageRow& row : kPageClasses) {
        if (layoutModel >= row.first && layoutModel <= row.last) return row.make;
    }
    return nullptr;
}

// The Confirm check of a layout model, run on its page. Models without one judge
// each touch as it happens (or nothing), so Confirm does nothing on them.
using ConfirmCheck = void (*)(TopicLayer& frame, BaseLayer* page);

// A page of class T judges itself and gives its own feedback.
template <class T>
void pageChecksItself(TopicLayer& /*frame*/, BaseLayer* page)
{
    if (auto* own = dynamic_cast<T*>(page)) own->checkAnswer();
}

// The line page only judges; the frame shows the verdict, anchored at itself (the
// page's parent), so the animation lands in the lesson screen above both bars.
void confirmLines(TopicLayer& frame, BaseLayer* page)
{
    auto* lines = dynamic_cast<LineImage*>(page);
    if (!lines) return;
    SubManage::getInstance()->showCommon(&frame, lines->checkAnswer(), nullptr);
}

ConfirmCheck confirmCheckFor(int layoutModel)
{
    switch (layoutModel) {
    case 301:
    case 302:
    case 303:
        return &confirmLines;
    case 501:
    case 503:
    case 505:
    case 509:
    case 510:
    case 511:
        return &pageChecksItself<DragImage>;
    case 701:
    case 708:
    case 713:
    case 714:
        return &pageChecksItself<FillNumSymbol>;
    case 801:
    case 802:
        return &pageChecksItself<DirOperate>;
    case 901:
        return &pageChecksItself<DragSort>;
    default:
        return nullptr;
    }
}

NavLayer* navLayer()
{
    return CommonTools::getInstance()->navLayer;
}

FuncBtnLayer* funcBtnLayer()
{
    return CommonTools::getInstance()->funcBtnLayer;
}

} // namespace

bool TopicLayer::init()
{
    if (!BaseLayer::init()) return false;
    SubManage::getInstance()->loadSubject();
    // A section without a usable first topic still opens, as an empty frame.
    showTopic();
    return true;
}

void TopicLayer::initData()
{
    SubManage::getInstance()->topicIndex = 0;
    _page = nullptr;
}

void TopicLayer::initUI()
{
    _root = CSLoader::createNode(kFrameLayout);
    if (_root) addChild(_root);

    if (FuncBtnLayer* bar = funcBtnLayer()) {
        bar->bindButtons(_life, [this](Ref* sender, ui::Widget::TouchEventType type, FuncBtn button) {
            onFuncBtn(sender, type, button);
        });
    }

    if (auto* voice = dynamic_cast<ui::Widget*>(seekWidgetByName(_root, "voiceBtn"))) {
        voice->addClickEventListener([this](Ref*) { playDubbing(); });
    }

    NavLayer* nav = navLayer();
    if (!nav) return;
    const auto topicBtn = _life.guard(
        [this](Ref* sender, ui::Widget::TouchEventType type) { onTopicBtn(sender, type); });
    switch (static_cast<LessonSection>(SubManage::getInstance()->section)) {
    case LessonSection::Exercise:
        nav->addSubBtns("ExBtn", topicBtn);
        break;
    case LessonSection::Advanced:
        nav->addSubBtns("AdvBtn", topicBtn);
        break;
    default:
        // The third section has no page buttons; the bar keeps the list of the
        // section opened before it.
        break;
    }
    const auto& buttons = nav->getSubBtns();
    if (!buttons.empty() && buttons.front()) buttons.front()->setHighlighted(true);
}

void TopicLayer::cleanup()
{
    _life.revoke();
    BaseLayer::cleanup();
}

void TopicLayer::playDubbing()
{
    AudioManager::getInstance()->playEffect(SubManage::getInstance()->getDubbing());
}

bool TopicLayer::replacePage(const std::string& funcBtns, BaseLayer* (*make)())
{
    if (_page) {
        _page->removeFromParentAndCleanup(true);
        _page = nullptr;
    }
    if (auto* stem = dynamic_cast<ui::Text*>(seekWidgetByName(_root, "ContentText"))) {
        stem->setString(SubManage::getInstance()->getStem());
    }
    if (FuncBtnLayer* bar = funcBtnLayer()) bar->showBtns(funcBtns);
    _page = make ? make() : nullptr;
    // Added after the root, so the page is drawn above the frame.
    if (_page) addChild(_page);
    return _page != nullptr;
}

bool TopicLayer::showTopic()
{
    SubManage* sm = SubManage::getInstance();
    return replacePage(sm->getFuncBtns(), pageFactoryFor(sm->getLayoutModel()));
}

void TopicLayer::showDownPage()
{
    replacePage(kDownPageButtons, &makePage<DownPage>);
}

BaseLayer* TopicLayer::createPage(int layoutModel)
{
    PageFactory make = pageFactoryFor(layoutModel);
    return make ? make() : nullptr;
}

bool TopicLayer::runConfirmCheck(int layoutModel, BaseLayer* page)
{
    ConfirmCheck check = confirmCheckFor(layoutModel);
    if (!check || !page) return false;
    check(*this, page);
    return true;
}

void TopicLayer::onFuncBtn(Ref* /*sender*/, ui::Widget::TouchEventType type, FuncBtn button)
{
    if (type != ui::Widget::TouchEventType::ENDED) return;
    SubManage* sm = SubManage::getInstance();
    const auto section = static_cast<LessonSection>(sm->section);
    // NavLayer::select takes this frame off the lesson screen and silences its
    // buttons; the frame itself lives until the end of the tick.
    switch (button) {
    case FuncBtn::Left: {
        sm->topicIndex -= 1;
        if (showTopic()) {
            highlightSubBtn(sm->topicIndex);
            return;
        }
        NavLayer* nav = navLayer();
        if (!nav) return;
        switch (section) {
        case LessonSection::Exercise:
            nav->select(static_cast<int>(NavLayerTag::Flash));
            return;
        case LessonSection::Advanced:
            nav->select(static_cast<int>(NavLayerTag::InteractGame));
            return;
        case LessonSection::Topic3:
            nav->select(static_cast<int>(NavLayerTag::Advanced));
            return;
        default:
            return;
        }
    }
    case FuncBtn::Right: {
        sm->topicIndex += 1;
        if (showTopic()) {
            highlightSubBtn(sm->topicIndex);
            return;
        }
        if (section == LessonSection::Exercise) {
            showBreakPopup();
            return;
        }
        NavLayer* nav = navLayer();
        if (!nav) return;
        switch (section) {
        case LessonSection::Advanced:
            nav->select(static_cast<int>(NavLayerTag::Topic3));
            return;
        case LessonSection::Topic3:
            nav->select(static_cast<int>(NavLayerTag::Summary));
            return;
        default:
            return;
        }
    }
    case FuncBtn::Reset:
    case FuncBtn::Up:
        showTopic();
        return;
    case FuncBtn::Down:
        showDownPage();
        return;
    case FuncBtn::Confirm:
        runConfirmCheck(sm->getLayoutModel(), _page);
        return;
    }
}

void TopicLayer::onTopicBtn(Ref* sender, ui::Widget::TouchEventType type)
{
    if (type != ui::Widget::TouchEventType::ENDED) return;
    auto* button = dynamic_cast<Node*>(sender);
    if (!button) return;
    SubManage* sm = SubManage::getInstance();
    // A layout tag no page button could carry (far outside any topic list) is
    // ignored, so stepping on from it cannot overflow the index.
    const long long index = static_cast<long long>(button->getTag()) - kTopicBtnTagBase;
    if (index < std::numeric_limits<int>::min() / 2 || index > std::numeric_limits<int>::max() / 2) return;
    sm->topicIndex = static_cast<int>(index);
    highlightSubBtn(-1);
    if (auto* widget = dynamic_cast<ui::Widget*>(button)) widget->setHighlighted(true);
    if (sm->topicIndex >= 0) showTopic();
}

void TopicLayer::highlightSubBtn(int k)
{
    NavLayer* nav = navLayer();
    if (!nav) return;
    const auto& buttons = nav->getSubBtns();
    for (ui::Widget* button : buttons) {
        if (button) button->setHighlighted(false);
    }
    if (k >= 0 && k < static_cast<int>(buttons.size()) && buttons[k]) buttons[k]->setHighlighted(true);
}

void TopicLayer::showBreakPopup()
{
    Node* host = getParent();
    if (!host) return;
    PopupLayer* popup = PopupLayer::create();
    if (!popup) return;
    host->addChild(popup, kPopupZOrder);
    // The pop-up keeps this callback and runs it from its own handlers; it needs
    // nothing of the frame, which the game tab's selection removes.
    popup->show(static_cast<int>(PopupType::BreakRest), [popup]() {
        // Locals first: removing the pop-up destroys this callback.
        PopupLayer* self = popup;
        NavLayer* nav = navLayer();
        self->removeFromParentAndCleanup(true);
        if (nav) nav->select(static_cast<int>(NavLayerTag::InteractGame));
    });
}
