#include "lesson/exercises/LineImage.h"

#include <cmath>

#include "app/UIHelpers.h"
#include "lesson/SubManage.h"
#include "lesson/exercises/DragSupport.h"

using namespace cocos2d;

namespace {

constexpr float kLineWidth = 2.f;

// A picture of a family: "<prefix>1", "<prefix>2", ... taken while each exists and
// is shown, so the first missing or hidden one ends the list. A node of that name
// that is no picture (a text, a plain node) is passed over.
std::vector<ui::Widget*> collectShown(Node* root, const std::string& prefix, bool logTags)
{
    std::vector<ui::Widget*> items;
    for (long long i = 1;; ++i) {
        Node* node = seekWidgetByName(root, prefix + std::to_string(i));
        if (!node || !node->isVisible()) break;
        auto* picture = dynamic_cast<ui::ImageView*>(node);
        if (!picture) continue;
        if (logTags) log("tag : %d", picture->getTag());
        items.push_back(picture);
    }
    return items;
}

// An answer entry as a pair key: a text as it is, a number as its decimal digits,
// anything else as "".
std::string answerText(const Value& entry)
{
    switch (entry.getType()) {
    case Value::Type::STRING:
        return entry.asString();
    case Value::Type::INTEGER:
        return std::to_string(entry.asLongLong());
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE: {
        const double v = entry.asDouble();
        if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e18) {
            return std::to_string(static_cast<long long>(v));
        }
        return entry.asString();
    }
    default:
        return std::string();
    }
}

void redraw(const LineRecord& record, const Color4F& colour)
{
    record.line->clear();
    record.line->drawLine(record.start, record.end, colour);
}

} // namespace

LineImage::~LineImage() = default;

bool LineImage::init()
{
    if (!BaseLayer::init()) return false;
    drag::listenForTouches(this);
    return true;
}

void LineImage::initData()
{
    SubManage* lesson = SubManage::getInstance();
    lesson->rightCount = 0;
    lesson->resultBusy = false;
    topicNode = nullptr;
    operItems.clear();
    lineItems.clear();
    lines.clear();
    startOper = nullptr;
    startLine = nullptr;
    currentLine = nullptr;
}

void LineImage::initUI()
{
    SubManage* lesson = SubManage::getInstance();
    topicNode = lesson->createTopicNode();
    if (!topicNode) return;
    addChild(topicNode);
    lesson->loadImages(topicNode, true);
    arrangeItems();
    operItems = collectShown(topicNode, "OperImg", false);
    lineItems = collectShown(topicNode, "LineImg", true);
}

void LineImage::arrangeItems()
{
    SubManage* lesson = SubManage::getInstance();
    lesson->autoLayout(topicNode, 0, 0, 0, "OperImg");
    lesson->autoLayout(topicNode, 0, 0, 0, "LineImg");

    const int model = lesson->getLayoutModel();
    if (model != 301 && model != 302) return;
    const std::size_t pairs = lesson->getFirstAnswers().size();
    for (std::size_t i = 1; i <= pairs; ++i) {
        // The pair's ends move towards each other; a pair without both pictures
        // stays as it is.
        Node* oper = seekWidgetByName(topicNode, "OperImg" + std::to_string(i));
        Node* line = seekWidgetByName(topicNode, "LineImg" + std::to_string(i));
        if (model == 301) {
            if (oper) {
                oper->setAnchorPoint(Vec2::ANCHOR_MIDDLE_BOTTOM);
                oper->setPositionY(oper->getPositionY() - oper->getContentSize().height);
            }
            if (line) {
                line->setAnchorPoint(Vec2::ANCHOR_MIDDLE_TOP);
                line->setPositionY(line->getPositionY() + line->getContentSize().height);
            }
        } else {
            if (oper) {
                oper->setAnchorPoint(Vec2::ANCHOR_MIDDLE_RIGHT);
                oper->setPositionX(oper->getPositionX() + oper->getContentSize().width);
            }
            if (line) {
                line->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
                line->setPositionX(line->getPositionX() - line->getContentSize().width);
            }
        }
    }
}

bool LineImage::onTouchBegan(Touch* touch, Event* /*event*/)
{
    startOper = nullptr;
    startLine = nullptr;
    // Without a layout there is nothing to join and nowhere to draw.
    if (!topicNode) return false;
    if (!currentLine) {
        currentLine = DrawNode::create(kLineWidth);
        topicNode->addChild(currentLine);
    }
    const Vec2 location = touch->getLocation();
    startLine = drag::firstHit(lineItems, location);
    if (!startLine) startOper = drag::firstHit(operItems, location);
    return startLine || startOper;
}

void LineImage::onTouchMoved(Touch* touch, Event* /*event*/)
{
    ui::Widget* from = startOper ? startOper : startLine;
    if (!currentLine || !from) return;
    currentLine->clear();
    currentLine->drawLine(from->getPosition(), touch->getLocation(), Color4F::BLUE);
}

void LineImage::onTouchEnded(Touch* touch, Event* /*event*/)
{
    if (!currentLine) return;
    const Vec2 location = touch->getLocation();
    if (startOper && !startLine) {
        startLine = drag::firstHit(lineItems, location);
    } else if (startLine && !startOper) {
        startOper = drag::firstHit(operItems, location);
    }
    if (!startOper || !startLine) {
        dropCurrentLine();
        return;
    }

    const LineRecord record{startOper->getPosition(), startLine->getPosition(), currentLine};
    redraw(record, Color4F::BLUE);
    const std::string key = pairKey(drag::cardValue(startOper), drag::cardValue(startLine));
    if (lines.count(key)) {
        // Each pair is drawn once: the repeat goes at once.
        dropCurrentLine();
        return;
    }
    lines.emplace(key, record);
    currentLine = nullptr;
}

bool LineImage::checkAnswer()
{
    if (lines.empty()) return false;
    bool right = true;
    for (const Value& entry : SubManage::getInstance()->getFirstAnswers()) {
        const auto it = lines.find(answerText(entry));
        if (it == lines.end()) {
            right = false;
            continue;
        }
        // The expected pair turns green and stays on the board, out of the list.
        redraw(it->second, Color4F::GREEN);
        lines.erase(it);
    }
    for (const auto& [key, record] : lines) {
        redraw(record, Color4F::RED);
        right = false;
    }
    return right;
}

std::string LineImage::pairKey(long long operValue, long long lineValue)
{
    return std::to_string(operValue) + std::to_string(lineValue);
}

void LineImage::dropCurrentLine()
{
    currentLine->clear();
    currentLine->removeFromParent();
    currentLine = nullptr;
}
