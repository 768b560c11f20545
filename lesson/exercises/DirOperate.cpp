#include "lesson/exercises/DirOperate.h"

#include <cmath>
#include <cstdint>

#include "app/AudioManager.h"
#include "app/CommonTools.h"
#include "app/SFAnimation.h"
#include "app/TipsManager.h"
#include "app/UIHelpers.h"
#include "lesson/SubManage.h"

using namespace cocos2d;

namespace {

constexpr long long kCellTagBase = 30000;
constexpr long long kAnswerTagBase = 40000;

// The column and row step of each direction, by value.
const DirOperate::Step kSteps[DirOperate::kDirCount] = {
    {-1, 0},   // Left
    {1, 0},    // Right
    {0, -1},   // Up
    {0, 1},    // Down
    {-1, -1},  // UpLeft
    {1, -1},   // UpRight
    {-1, 1},   // DownLeft
    {1, 1},    // DownRight
};

bool walksTheBoard(int model)
{
    return model == 801 || model == 802 || model == 803;
}

// An answer as the lesson file gives it: numeric text as its number, anything
// else 0, clamped to int.
long long answerAt(const ValueVector& answers, std::size_t i)
{
    return answers[i].asInt();
}

// A cell's value: its tag - 30000.
long long cellValue(const Node* cell)
{
    return static_cast<long long>(cell->getTag()) - kCellTagBase;
}

// A position truncated towards zero, as whole numbers in 64 bits (a position
// beyond their range counts as the range's end, so nothing overflows).
long long truncated(float v)
{
    if (std::isnan(v)) return 0;
    const double t = std::trunc(static_cast<double>(v));
    if (t >= 9.2e18) return INT64_MAX;
    if (t <= -9.2e18) return INT64_MIN;
    return static_cast<long long>(t);
}

} // namespace

DirOperate::Step DirOperate::stepOf(DirType dirType)
{
    const int value = static_cast<int>(dirType);
    if (value < 0 || value >= kDirCount) return {0, 0};
    return kSteps[value];
}

DirOperate::~DirOperate() = default;

void DirOperate::initData()
{
    SubManage* lesson = SubManage::getInstance();
    lesson->rightCount = 0;
    lesson->resultBusy = false;
    walker = nullptr;
    moving = false;
    column = 1;
    row = 1;
    steps.assign(1, 1);
    playBtn = nullptr;
    loadingBar = nullptr;
    contItems.clear();
    questionOrder.clear();
    questionPlayed = false;
    matchedAnswer = 0;
}

void DirOperate::initUI()
{
    SubManage* lesson = SubManage::getInstance();
    topicNode = lesson->createTopicNode();
    if (topicNode) {
        addChild(topicNode);
        walker = dynamic_cast<ui::Widget*>(seekWidgetByName(topicNode, "OperImg1"));
        lesson->loadImages(topicNode, true);

        // Only a real bar and a real button take part; a node of another kind under
        // either name is left alone.
        loadingBar = dynamic_cast<ui::LoadingBar*>(seekWidgetByName(topicNode, "LoadingBar"));
        if (loadingBar) loadingBar->setPercent(0.f);
        playBtn = dynamic_cast<ui::Button*>(seekWidgetByName(topicNode, "PlayBtn"));
        if (playBtn) playBtn->addClickEventListener(_life.guard([this](Ref* sender) { onPlayBtn(sender); }));

        if (walksTheBoard(lesson->getLayoutModel())) lesson->autoLayout(topicNode, 0, 0, 0, "DirImg");
        // Every button of the family, hidden ones included, up to the first missing
        // number; past the eighth the value has no direction and does nothing.
        for (int k = 1;; ++k) {
            auto* button = dynamic_cast<ui::Widget*>(seekWidgetByName(topicNode, "DirImg" + std::to_string(k)));
            if (!button) break;
            const auto type = static_cast<DirType>(k - 1);
            button->setTouchEnabled(true);
            button->addClickEventListener(_life.guard([this, type](Ref* sender) { onDirBtn(sender, type); }));
        }
        contItems = SubManage::getChildrenByPrefix(topicNode, "ContImg");
    }
    shuffleAnswers();
}

void DirOperate::onDirBtn(Ref* sender, DirType dirType)
{
    SubManage* lesson = SubManage::getInstance();
    const int value = static_cast<int>(dirType);
    if (lesson->isStepFinished() || value < 0 || value >= kDirCount) return;
    const int model = lesson->getLayoutModel();
    if (walksTheBoard(model)) {
        const Step step = stepOf(dirType);
        move(step.column, step.row);
    } else if (model == 804) {
        if (value <= static_cast<int>(DirType::Down)) onAnswerBtn(sender);
    }
}

Node* DirOperate::cellAt(long long c, long long r) const
{
    if (!topicNode) return nullptr;
    // Decimal numbers joined: column 1 and row 2 name "PosNode12".
    return seekWidgetByName(topicNode, "PosNode" + std::to_string(c) + std::to_string(r));
}

void DirOperate::move(int columnStep, int rowStep)
{
    if (moving) return;
    const long long c = static_cast<long long>(column) + columnStep;
    const long long r = static_cast<long long>(row) + rowStep;
    Node* cell = cellAt(c, r);
    // The board's edges are its missing cells.
    if (!cell) return;

    SubManage* lesson = SubManage::getInstance();
    int result = 0;
    if (lesson->getLayoutModel() == 803) {
        result = checkCell(cell);
        if (result == -1) {
            // The feedback lies over the page itself; the walker stays.
            lesson->showWrongCommon(this, nullptr);
            return;
        }
    }
    column = static_cast<int>(c);
    row = static_cast<int>(r);
    steps.push_back(cellValue(cell));

    if (!walker) return;
    moving = true;
    walker->runAction(Sequence::create(MoveTo::create(kMoveSeconds, cell->getPosition()),
                                       CallFunc::create(_life.guard([this, result] { onMoveEnd(result); })),
                                       nullptr));
}

int DirOperate::checkCell(Node* cell)
{
    SubManage* lesson = SubManage::getInstance();
    if (!cell || lesson->getLayoutModel() != 803) return 0;
    const Vec2 at = cell->getPosition();
    const long long cellX = truncated(at.x), cellY = truncated(at.y);
    for (Node* picture : contItems) {
        const Vec2 p = picture->getPosition();
        if (truncated(p.x) != cellX || truncated(p.y) != cellY) continue;
        const ValueVector answers = lesson->getFirstAnswers();
        const long long value = cellValue(cell);
        for (std::size_t j = 0; j < answers.size(); ++j) {
            if (answerAt(answers, j) == value) {
                matchedAnswer = static_cast<int>(j);
                return 1;
            }
        }
        return -1;
    }
    return 0;
}

void DirOperate::onMoveEnd(int result)
{
    moving = false;
    SubManage* lesson = SubManage::getInstance();
    if (lesson->getLayoutModel() != 803 || result != 1) return;
    lesson->rightCount += 1;
    if (walker) walker->setVisible(false);
    for (Node* picture : contItems) picture->setVisible(false);
    Node* place = topicNode ? seekWidgetByName(topicNode, "AniImg" + std::to_string(matchedAnswer + 1)) : nullptr;
    if (!place || lesson->getAnimationContent(0).empty()) return;
    AudioManager::getInstance()->playEffect("SubjectRight.mp3", nullptr, false, 1.0f);
    SFAnimation::getInstance()->playAnimation(place, lesson->getAnimationContent(matchedAnswer), false, nullptr, false);
}

void DirOperate::onAnswerBtn(Ref* sender)
{
    SubManage* lesson = SubManage::getInstance();
    if (!questionPlayed) {
        TipsManager::getInstance()->showTipByKey("SubjectStr1");
        return;
    }
    const ValueVector answers = lesson->getFirstAnswers();
    const long long count = lesson->rightCount;
    // Every question answered, or one without a drawn place (a count past the
    // order): nothing left to answer rightly.
    if (count < 0 || count >= static_cast<long long>(answers.size()) ||
        count >= static_cast<long long>(questionOrder.size())) {
        lesson->showCommon(this, false, nullptr);
        return;
    }
    const int q = questionOrder[static_cast<std::size_t>(count)];
    auto* button = dynamic_cast<Node*>(sender);
    const bool right = button && q >= 0 && q < static_cast<int>(answers.size()) &&
                       static_cast<long long>(button->getTag()) - kAnswerTagBase ==
                           answerAt(answers, static_cast<std::size_t>(q));
    if (!right) {
        // The question stays played: the pupil may answer again.
        lesson->showCommon(this, false, nullptr);
        return;
    }
    Node* result = topicNode ? seekWidgetByName(topicNode, "ResultImg1") : nullptr;
    if (result && !lesson->getResultAnimationName(true).empty()) {
        lesson->playResultAnimation(result, true, nullptr);
    } else {
        lesson->showCommon(this, true, nullptr);
    }
    lesson->rightCount += 1;
    questionPlayed = false;
    if (lesson->isStepFinished() && playBtn) playBtn->setEnabled(false);
}

void DirOperate::onPlayBtn(Ref* /*sender*/)
{
    SubManage* lesson = SubManage::getInstance();
    std::string clip;
    if (lesson->getLayoutModel() == 804) {
        questionPlayed = true;
        const long long count = lesson->rightCount;
        // After the last question there is nothing to ask: no sound (the empty
        // name), and the next answer is judged wrong.
        if (count >= 0 && count < static_cast<long long>(questionOrder.size())) {
            clip = lesson->getContentDubbing(questionOrder[static_cast<std::size_t>(count)]);
        }
    } else {
        clip = lesson->getContentDubbing(-1);
    }
    // Like every click, it stops the effect that plays; an empty name sounds nothing.
    AudioManager::getInstance()->playEffect(clip, nullptr, false, 1.0f);
}

void DirOperate::shuffleAnswers()
{
    questionOrder.clear();
    const std::size_t n = SubManage::getInstance()->getFirstAnswers().size();
    std::vector<int> pool;
    pool.reserve(n);
    for (std::size_t i = 0; i < n; ++i) pool.push_back(static_cast<int>(i));
    while (!pool.empty()) {
        const int k = CommonTools::drawIndex(static_cast<int>(pool.size()));
        // drawIndex stays inside the pool; the guard keeps a wrong index harmless.
        const std::size_t at = k >= 0 && static_cast<std::size_t>(k) < pool.size() ? static_cast<std::size_t>(k) : 0;
        questionOrder.push_back(pool[at]);
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(at));
    }
}

void DirOperate::checkAnswer()
{
    SubManage* lesson = SubManage::getInstance();
    const ValueVector answers = lesson->getFirstAnswers();
    bool right = steps.size() == answers.size();
    for (std::size_t i = 0; right && i < steps.size(); ++i) {
        if (answerAt(answers, i) != steps[i]) right = false;
    }
    lesson->showCommon(getParent(), right, nullptr);
    if (!topicNode) return;
    for (std::size_t i = 1; i < steps.size(); ++i) {
        const std::string name = "AnswerImg" + std::to_string(steps[i - 1]) + std::to_string(steps[i]);
        if (Node* piece = seekWidgetByName(topicNode, name)) piece->setVisible(true);
    }
}
