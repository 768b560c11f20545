/*
 * Turns each click on a picture or choice into a counted step or a verdict, and refuses further
 * clicks until that one has ended. initUI wires the one family of items the layout model uses;
 * onAniImg or onOperImg then sets clickBusy and adds to SubManage::rightCount. The animations and
 * feedback they start carry guarded callbacks to onResultEnd, which clears the flag and asks for
 * the celebration. initData has to run before initUI, because it resets topicNode.
 */
#include "lesson/exercises/ClickPlay.h"

#include <climits>

#include "app/AudioManager.h"
#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "lesson/SubManage.h"

using namespace cocos2d;

namespace {

const char kPictures[] = "AniImg";
const char kChoices[] = "OperImg";
const char kResults[] = "ResultImg";
const char kResultImage[] = "ResultImg1";
const char kContentPlace[] = "AniImg1";

// A picture carries 30001 + its content index, a choice 10000 + its value.
constexpr long long kPictureTagBase = 30001;
constexpr long long kChoiceTagBase = 10000;

// True when the 64-bit index can be cast to int without changing; tag 30000 gives -1 and is
// refused.
bool isIndex(long long i)
{
    return i >= 0 && i <= INT_MAX;
}

} // namespace

ClickPlay::~ClickPlay() = default;

void ClickPlay::initData()
{
    SubManage* lesson = SubManage::getInstance();
    lesson->rightCount = 0;
    lesson->resultBusy = false;
    topicNode = nullptr;
    clickBusy = false;
}

void ClickPlay::initUI()
{
    SubManage* lesson = SubManage::getInstance();
    topicNode = lesson->createTopicNode();
    if (!topicNode) return;
    addChild(topicNode);
    // The pictures must be shown before the listeners are attached, because getChildrenByPrefix
    // lists visible items only.
    lesson->loadImages(topicNode, true);

    const bool pictures = lesson->getLayoutModel() == 101;
    const char* family = pictures ? kPictures : kChoices;
    lesson->autoLayout(topicNode, 0, 0, 0, family);
    for (Node* node : SubManage::getChildrenByPrefix(topicNode, family)) {
        auto* item = dynamic_cast<ui::Widget*>(node);
        if (!item) continue;
        item->setTouchEnabled(true);
        // A plain click listener: these items make no click sound.
        if (pictures) {
            item->addClickEventListener([this](Ref* sender) { onAniImg(sender); });
        } else {
            item->addClickEventListener([this](Ref* sender) { onOperImg(sender); });
        }
    }
}

void ClickPlay::cleanup()
{
    _life.revoke();
    BaseLayer::cleanup();
}

void ClickPlay::onAniImg(Ref* sender)
{
    auto* item = dynamic_cast<Node*>(sender);
    SubManage* lesson = SubManage::getInstance();
    if (!item || clickBusy || lesson->isStepFinished()) return;
    clickBusy = true;
    // The 64-bit subtraction keeps a very low tag from overflowing int; tag 30003 gives index 2.
    const long long i = static_cast<long long>(item->getTag()) - kPictureTagBase;

    item->setVisible(false);
    playContent(item, i);
    // A tag outside the lists has no voice-over (a negative index would mean the
    // count to the lesson service).
    const std::string dubbing = isIndex(i) ? lesson->getContentDubbing(static_cast<int>(i)) : std::string();
    if (!dubbing.empty()) AudioManager::getInstance()->playEffect(dubbing, nullptr, false, 1.0f);
    // The step counts at the click, before the animation ends.
    lesson->rightCount += 1;
}

void ClickPlay::onOperImg(Ref* sender)
{
    auto* item = dynamic_cast<Node*>(sender);
    SubManage* lesson = SubManage::getInstance();
    if (!item || clickBusy || lesson->isStepFinished()) return;
    clickBusy = true;
    const long long value = static_cast<long long>(item->getTag()) - kChoiceTagBase;

    bool right = false;
    for (const Value& answer : lesson->getFirstAnswers()) {
        if (answer.asLongLong() == value) {
            right = true;
            break;
        }
    }
    if (right) lesson->rightCount += 1;

    if (right) {
        // This animation and the verdict's feedback below both end in onResultEnd, so whichever
        // finishes first frees the page.
        if (Node* place = seekWidgetByName(topicNode, kContentPlace)) {
            place->setVisible(false);
            playContent(place, 0);
        }
    }

    const auto end = _life.guard([this] { onResultEnd(); });
    Node* result = seekWidgetByName(topicNode, kResultImage);
    // The prefix search finds visible pictures only, so a layout whose result pictures are all
    // hidden gets the common feedback.
    if (result && !SubManage::getChildrenByPrefix(topicNode, kResults).empty()) {
        lesson->playResultAnimation(result, right, end);
    } else {
        lesson->showCommon(getParent(), right, end);
    }
}

void ClickPlay::onResultEnd()
{
    clickBusy = false;
    SubManage::getInstance()->showCelebrate(getParent());
}

void ClickPlay::playContent(Node* place, long long index)
{
    const std::string name =
        isIndex(index) ? SubManage::getInstance()->getAnimationContent(static_cast<int>(index)) : std::string();
    SFAnimation* player = SFAnimation::getInstance();
    Sprite* sprite = player->playAnimation(place, name, false, _life.guard([this] { onResultEnd(); }), false);
    if (sprite) return;
    // Nothing plays, so no end would ever free the page.
    player->setFinishCallback(name, nullptr);
    endAtNextFrame();
}

void ClickPlay::endAtNextFrame()
{
    const auto end = _life.guard([this] { onResultEnd(); });
    // A node that is not running keeps its actions paused, so the end is called directly there. On
    // a running page the action waits for a later update, by which time onAniImg has counted its
    // step and onResultEnd sees the new count.
    if (isRunning()) {
        runAction(CallFunc::create(end));
    } else {
        end();
    }
}
