#include "lesson/exercises/ClickColor.h"

#include <climits>
#include <string>

#include "app/UIHelpers.h"
#include "lesson/SubManage.h"

using namespace cocos2d;

namespace {

const char kSwatches[] = "OperImg";
const char kSwatchImages[] = "OperImgs";
const char kRegions[] = "PanelImg";
const char kAnswerPicture[] = "AnswerImg";
const char kResultImage[] = "ResultImg1";

// A swatch carries 10000 + its colour, a region 20000 + the colour it expects.
constexpr long long kSwatchTagBase = 10000;
constexpr long long kRegionTagBase = 20000;

constexpr float kMarkedScale = 1.2f;

} // namespace

ClickColor::~ClickColor() = default;

void ClickColor::initData()
{
    SubManage* lesson = SubManage::getInstance();
    lesson->rightCount = 0;
    lesson->resultBusy = false;
    topicNode = nullptr;
    selectedColor = 0;
}

void ClickColor::initUI()
{
    SubManage* lesson = SubManage::getInstance();
    topicNode = lesson->createTopicNode();
    if (!topicNode) return;
    addChild(topicNode);
    lesson->loadImages(topicNode, true);
    initImages();

    for (Node* node : SubManage::getChildrenByPrefix(topicNode, kSwatches)) {
        auto* swatch = dynamic_cast<ui::Widget*>(node);
        if (!swatch) continue;
        swatch->setTouchEnabled(true);
        swatch->addClickEventListener([this](Ref* sender) { onOperImg(sender); });
    }

    const ValueVector colours = lesson->getFirstAnswers();
    const std::vector<Node*> regions = SubManage::getChildrenByPrefix(topicNode, kRegions);
    for (std::size_t i = 0; i < regions.size(); ++i) {
        Node* region = regions[i];
        if (i < colours.size()) {
            // A colour whose tag would leave the int range keeps the layout's tag.
            const long long tag = kRegionTagBase + colours[i].asInt();
            if (tag >= INT_MIN && tag <= INT_MAX) region->setTag(static_cast<int>(tag));
        }
        auto* widget = dynamic_cast<ui::Widget*>(region);
        if (!widget) continue;
        widget->setTouchEnabled(true);
        const int index = static_cast<int>(i);
        widget->addClickEventListener([this, index](Ref* sender) { onPanelImg(sender, index); });
    }
}

void ClickColor::cleanup()
{
    _life.revoke();
    BaseLayer::cleanup();
}

void ClickColor::initImages()
{
    if (!topicNode) return;
    SubManage* lesson = SubManage::getInstance();
    lesson->autoLayout(topicNode, 0, 0, 0, kRegions);
    // The cells follow the topic's list of swatch pictures, not the visible count;
    // an empty list passes 0, which takes the topic's own count.
    const int n = static_cast<int>(lesson->getImages(kSwatchImages).size());
    if (lesson->getLayoutModel() == 403) {
        lesson->autoLayout(topicNode, n, 1, 1, kSwatches);
    } else {
        lesson->autoLayout(topicNode, 1, n, 2, kSwatches);
    }
}

void ClickColor::onOperImg(Ref* sender)
{
    auto* swatch = dynamic_cast<Node*>(sender);
    SubManage* lesson = SubManage::getInstance();
    if (!swatch || lesson->resultBusy || lesson->isStepFinished()) return;
    const long long colour = static_cast<long long>(swatch->getTag()) - kSwatchTagBase;
    // The lowest tags give no int colour: such a swatch is no colour at all, and
    // the pick is refused.
    if (colour < INT_MIN) return;
    selectedColor = static_cast<int>(colour);
    for (Node* each : SubManage::getChildrenByPrefix(topicNode, kSwatches)) each->setScale(1.f);
    swatch->setScale(kMarkedScale);
}

void ClickColor::onPanelImg(Ref* sender, int index)
{
    auto* region = dynamic_cast<Node*>(sender);
    SubManage* lesson = SubManage::getInstance();
    if (!region || lesson->resultBusy || lesson->isStepFinished()) return;
    const bool right = static_cast<long long>(selectedColor) == static_cast<long long>(region->getTag()) - kRegionTagBase;

    if (right) {
        Node* coloured = seekWidgetByName(topicNode, kAnswerPicture + std::to_string(index + 1));
        // A region coloured before is still right, but counts no more.
        if (coloured && !coloured->isVisible()) {
            coloured->setPosition(region->getPosition());
            coloured->setVisible(true);
            lesson->rightCount += 1;
        }
    }

    Node* result = seekWidgetByName(topicNode, kResultImage);
    if (result && result->isVisible()) {
        lesson->playResultAnimation(result, right, _life.guard([this] { onResultEnd(); }));
    } else {
        // The common feedback ends in nothing: this path never celebrates.
        lesson->showCommon(getParent(), right, nullptr);
    }
}

void ClickColor::onResultEnd()
{
    SubManage::getInstance()->showCelebrate(getParent());
}
