// The movie panel of the review, flash and summary sections.
#include "VideoLayer.h"

#include <map>

#include "app/CommonTools.h"
#include "app/TipsManager.h"
#include "app/UIHelpers.h"
#include "classroom/PopupLayer.h"
#include "editor/CSLoader.h"
#include "lesson/SubManage.h"

using namespace cocos2d;

namespace {

const char kLayout[] = "MovieLayer.csb";

// Gives null both when no node has the name and when the node found is not a widget, so callers
// test the result before wiring it.
ui::Widget* widgetNamed(Node* root, const std::string& name)
{
    return dynamic_cast<ui::Widget*>(seekWidgetByName(root, name));
}

} // namespace

// The section number as text is the key, so section 8 reads entry "8". Without an entry the
// callers build ".png" and "movie/.mp4" from the empty name.
std::string VideoLayer::movieName()
{
    const SubManage* lesson = SubManage::getInstance();
    const ValueMap movies = CommonTools::getPlistValueMap(lesson->getLessonFileName(), "Movie");
    return CommonTools::entryOf(movies, std::to_string(lesson->section)).asString();
}

void VideoLayer::initUI()
{
    // Without its layout the panel stays empty: nothing to show or press.
    Node* root = CSLoader::createNode(kLayout);
    if (!root) return;
    addChild(root);

    // In the other sections the button keeps the visibility the layout gives it and gets no
    // listener here.
    if (SubManage::getInstance()->section == static_cast<int>(LessonSection::Summary)) {
        if (ui::Widget* finish = widgetNamed(root, "FinishBtn")) {
            finish->setVisible(true);
            finish->addTouchEventListener(
                [this](Ref* sender, ui::Widget::TouchEventType type) { onFinishBtn(sender, type); });
        }
    }

    loadImageAtPixelSize(dynamic_cast<ui::ImageView*>(seekWidgetByName(root, "PerImg")), movieName() + ".png");

    if (ui::Widget* play = widgetNamed(root, "PlayBtn")) {
        play->addTouchEventListener([this](Ref* sender, ui::Widget::TouchEventType type) { onPlayBtn(sender, type); });
    }
}

void VideoLayer::onPlayBtn(Ref*, ui::Widget::TouchEventType type)
{
    // One press reports several touch events; acting on the end alone opens the video once and
    // ignores a cancelled touch.
    if (type != ui::Widget::TouchEventType::ENDED) return;
    const std::string path = "movie/" + movieName() + ".mp4";
    // Tested before the scene switch, so a missing movie shows a tip and leaves the panel in
    // place.
    if (!CommonTools::isFileExist(path)) {
        TipsManager::getInstance()->showTipByKey("NoFileExist");
        return;
    }
    // The video scene copies the list while the switch runs.
    const std::map<int, std::string> videos{{1, path}};
    ProcedureRecord record;
    record.videos = &videos;
    // With 1 and no next procedure, VideoScene::endOfList pops back to this scene; with another
    // value it would stay on the last picture.
    record.endAction = 1;
    pushScene("VideoScene", &record);
}

void VideoLayer::onFinishBtn(Ref*, ui::Widget::TouchEventType type)
{
    if (type != ui::Widget::TouchEventType::ENDED) return;
    // The lesson screen: the node that holds the summary section.
    Node* screen = getParent() ? getParent()->getParent() : nullptr;
    if (!screen) return;
    PopupLayer* popup = PopupLayer::create();
    if (!popup) return;
    // Added two levels up, so the z-order is weighed against the screen's children, not this
    // panel's.
    screen->addChild(popup, kPopupZOrder);
    popup->show(static_cast<int>(PopupType::ShowFinish), nullptr);
}
