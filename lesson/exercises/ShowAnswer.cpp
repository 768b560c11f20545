#include "lesson/exercises/ShowAnswer.h"

#include <climits>
#include <string>

#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "lesson/SubManage.h"
#include "lesson/exercises/ContentClip.h"
#include "lesson/exercises/DownPage.h"

using namespace cocos2d;

namespace {

const char kPictures[] = "OperImg";
const char kAnswers[] = "AnswerImg";
const char kContents[] = "ContImg";
constexpr long long kPictureTagBase = 10000;

// Which answer picture a right tap uncovers, and where it goes.
enum class Reveal {
    None,            // nothing is uncovered
    NextAtPicture,   // the next one in number order, onto the tapped picture
    ValueAtPicture,  // the one numbered by the picture's value, onto the picture
    ValueAtContent,  // the one numbered by the value, onto "ContImg1"
    ValueAlone,      // the one numbered by the value at its own place, shown alone
};

// Which animation a tap starts.
enum class Motion {
    None,
    PlaceWhenRight,  // "AniImg1" plays "Contents" entry 0, on a right tap only
    Picture,         // the picture of that value plays "Contents" entry value - 1
};

// What the end of a right verdict's feedback changes.
enum class AfterRight {
    Nothing,
    OnlyFirstAnswer,     // every item hidden but "AnswerImg1"
    FirstAnswerAtContent,  // "AnswerImg1" takes the place of "ContImg1"
};

struct ModelRule {
    int model;
    Reveal reveal;
    Motion animate;
    bool hidesPicture;    // every tapped picture vanishes, right or not
    bool judges;          // the tap gets its feedback
    AfterRight afterRight;
    bool celebratesAtEnd;  // the tap that finishes the page shows only the celebration
};

const ModelRule kRules[] = {
    {201, Reveal::NextAtPicture, Motion::PlaceWhenRight, false, true, AfterRight::Nothing, false},
    {202, Reveal::NextAtPicture, Motion::PlaceWhenRight, false, true, AfterRight::Nothing, false},
    {203, Reveal::ValueAtPicture, Motion::Picture, false, false, AfterRight::Nothing, false},
    {204, Reveal::ValueAtPicture, Motion::PlaceWhenRight, true, false, AfterRight::Nothing, false},
    {205, Reveal::None, Motion::PlaceWhenRight, false, true, AfterRight::OnlyFirstAnswer, false},
    {206, Reveal::NextAtPicture, Motion::None, false, true, AfterRight::Nothing, false},
    {207, Reveal::None, Motion::None, false, true, AfterRight::FirstAnswerAtContent, false},
    {208, Reveal::ValueAtContent, Motion::None, false, true, AfterRight::Nothing, true},
    {209, Reveal::ValueAlone, Motion::None, false, false, AfterRight::Nothing, false},
    {210, Reveal::NextAtPicture, Motion::PlaceWhenRight, false, true, AfterRight::Nothing, false},
    {211, Reveal::NextAtPicture, Motion::None, false, true, AfterRight::Nothing, false},
};

// The current topic's row; a model outside the table reveals, animates and
// judges nothing.
const ModelRule& currentRule()
{
    static const ModelRule kNone{0, Reveal::None, Motion::None, false, false, AfterRight::Nothing, false};
    const int model = SubManage::getInstance()->getLayoutModel();
    for (const ModelRule& rule : kRules) {
        if (rule.model == model) return rule;
    }
    return kNone;
}

// The picture's value, its tag - 10000, worked out in 64 bits.
long long valueOf(const Node* picture)
{
    return static_cast<long long>(picture->getTag()) - kPictureTagBase;
}

// The family member with number n; "" when no node can carry that number.
std::string memberName(const char* family, long long n)
{
    if (n < 1 || n > INT_MAX) return std::string();
    return family + std::to_string(n);
}

} // namespace

ShowAnswer::~ShowAnswer()
{
    _life.revoke();
}

void ShowAnswer::initData()
{
    DownPage::resetProgress();
    topicNode = nullptr;
    playBtn = nullptr;
    loadingBar = nullptr;
}

void ShowAnswer::initUI()
{
    SubManage* lesson = SubManage::getInstance();
    topicNode = lesson->createTopicNode();
    if (!topicNode) return;
    addChild(topicNode);
    lesson->loadImages(topicNode, true);
    initItems();
    for (Node* node : SubManage::getChildrenByPrefix(topicNode, kPictures)) {
        auto* picture = dynamic_cast<ui::Widget*>(node);
        if (!picture) continue;
        picture->setTouchEnabled(true);
        // A plain click: the picture's own feedback is the page's, no click sound.
        picture->addClickEventListener([this, picture](Ref*) { onOperImg(picture); });
    }
}

void ShowAnswer::initItems()
{
    if (!topicNode) return;
    SubManage* lesson = SubManage::getInstance();
    lesson->autoLayout(topicNode, 0, 0, 0, kPictures);
    const int model = lesson->getLayoutModel();
    if (model == 205) {
        lesson->autoLayout(topicNode, 1, 1, 1, kContents);
    } else if (model == 206 || model == 211) {
        // No visible content, nothing to spread (a 0 would take the topic's count).
        const int count = static_cast<int>(SubManage::getChildrenByPrefix(topicNode, kContents).size());
        if (count > 0) lesson->autoLayout(topicNode, 1, count, 2, kContents);
    } else if (model == 210) {
        // Only a real bar and a real button take part.
        loadingBar = dynamic_cast<ui::LoadingBar*>(find("LoadingBar"));
        if (loadingBar) loadingBar->setPercent(0.f);
        playBtn = dynamic_cast<ui::Button*>(find("PlayBtn"));
        if (playBtn) playBtn->addTouchEventListener(&playContentClip);
    }
}

Node* ShowAnswer::find(const std::string& name) const
{
    if (!topicNode || name.empty()) return nullptr;
    return seekWidgetByName(topicNode, name);
}

void ShowAnswer::onOperImg(Node* picture)
{
    if (!picture || SubManage::getInstance()->isStepFinished()) return;
    revealAnswer(picture);
    playAnimation(picture);
    if (currentRule().judges) showResult(picture);
}

void ShowAnswer::revealAnswer(Node* picture)
{
    if (!picture) return;
    SubManage* lesson = SubManage::getInstance();
    const ModelRule& rule = currentRule();
    const bool right = lesson->isAnswerTag(picture);

    long long number = 0;
    switch (rule.reveal) {
    case Reveal::None:
        break;
    case Reveal::NextAtPicture:
        number = static_cast<long long>(lesson->rightCount) + 1;
        break;
    case Reveal::ValueAtPicture:
    case Reveal::ValueAtContent:
    case Reveal::ValueAlone:
        number = valueOf(picture);
        break;
    }
    Node* answer = rule.reveal == Reveal::None ? nullptr : find(memberName(kAnswers, number));
    // An answer already shown is never counted again.
    if (answer && !answer->isVisible() && right) {
        Node* content = find("ContImg1");
        switch (rule.reveal) {
        case Reveal::NextAtPicture:
        case Reveal::ValueAtPicture:
            answer->setPosition(picture->getPosition());
            break;
        case Reveal::ValueAtContent:
            // Without the content picture the answer shows at its own place.
            if (content) answer->setPosition(content->getPosition());
            break;
        case Reveal::ValueAlone:
            // One answer at a time: the content and the answers shown so far go.
            if (content) content->setVisible(false);
            for (Node* shown : SubManage::getChildrenByPrefix(topicNode, kAnswers)) shown->setVisible(false);
            break;
        case Reveal::None:
            break;
        }
        answer->setVisible(true);
        lesson->rightCount += 1;
    }
    if (rule.hidesPicture) picture->setVisible(false);
}

void ShowAnswer::playAnimation(Node* picture)
{
    if (!picture) return;
    SubManage* lesson = SubManage::getInstance();
    Node* target = nullptr;
    std::string name;
    switch (currentRule().animate) {
    case Motion::None:
        return;
    case Motion::PlaceWhenRight:
        if (!lesson->isAnswerTag(picture)) return;
        target = find("AniImg1");
        name = lesson->getAnimationContent(0);
        break;
    case Motion::Picture: {
        const long long value = valueOf(picture);
        target = find(memberName(kPictures, value));
        if (value >= 1 && value <= INT_MAX) name = lesson->getAnimationContent(static_cast<int>(value - 1));
        break;
    }
    }
    if (!target || !target->isVisible() || name.empty()) return;
    target->setVisible(false);
    Sprite* sprite = SFAnimation::getInstance()->playAnimation(target, name, false, nullptr, false);
    // An animation that cannot start leaves its target as the layout shows it.
    if (!sprite) target->setVisible(true);
}

void ShowAnswer::showResult(Node* picture)
{
    if (!picture) return;
    SubManage* lesson = SubManage::getInstance();
    const bool right = lesson->isAnswerTag(picture);
    if (currentRule().celebratesAtEnd && lesson->isStepFinished()) {
        lesson->showCelebrate(getParent());
        return;
    }
    Node* result = find("ResultImg1");
    if (result && result->isVisible()) {
        lesson->playResultAnimation(result, right, _life.guard([this, right] { onResultEnd(right, true); }));
    } else if (!result || lesson->getResultAnimationName(right).empty()) {
        lesson->showCommon(getParent(), right, _life.guard([this, right] { onResultEnd(right, false); }));
    }
    // A hidden result picture with a named result animation: no feedback.
}

void ShowAnswer::onResultEnd(bool right, bool fromResultImage)
{
    SubManage* lesson = SubManage::getInstance();
    lesson->resultBusy = false;
    const AfterRight after = currentRule().afterRight;
    if (right && topicNode && after == AfterRight::OnlyFirstAnswer) {
        if (Node* answer = find("AnswerImg1")) {
            for (Node* child : topicNode->getChildren()) child->setVisible(false);
            answer->setVisible(true);
        }
    } else if (right && topicNode && after == AfterRight::FirstAnswerAtContent) {
        Node* content = find("ContImg1");
        if (content) content->setVisible(false);
        // Without the content picture the answer shows at its own place.
        if (Node* answer = find("AnswerImg1")) {
            if (content) answer->setPosition(content->getPosition());
            answer->setVisible(true);
        }
    }
    if (fromResultImage) lesson->showCelebrate(getParent());
}
