#include "lesson/exercises/Jigsaw.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>

#include "app/UIHelpers.h"
#include "lesson/SubManage.h"
#include "lesson/exercises/DragSupport.h"

using namespace cocos2d;

namespace {

const char kCellPrefix[] = "PanelImg";

// The number n of a node named "PanelImg<n>" (decimal digits, no sign or leading
// zero), or 0 for any other name.
long long cellNumber(const std::string& name)
{
    const std::size_t prefix = sizeof kCellPrefix - 1;
    if (name.size() <= prefix || name.compare(0, prefix, kCellPrefix) != 0) return 0;
    const std::string digits = name.substr(prefix);
    if (digits.size() > 18 || digits[0] == '0') return 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
    }
    return std::atoll(digits.c_str());
}

// The layout's cells "PanelImg1" ... "PanelImg<count>" that exist, by number. The
// layout is walked once, breadth first like seekWidgetByName, so a grid of any
// size costs only the nodes the layout really has; a number given twice keeps the
// node that the name lookup would find.
std::map<long long, ui::Widget*> cellsUpTo(Node* root, long long count)
{
    std::map<long long, ui::Widget*> found;
    std::vector<Node*> queue{root};
    for (std::size_t i = 0; i < queue.size(); ++i) {
        Node* node = queue[i];
        const long long n = cellNumber(node->getName());
        if (n >= 1 && n <= count && !found.count(n)) {
            // A node of another kind under a cell's name is no cell.
            found[n] = dynamic_cast<ui::Widget*>(node);
        }
        for (Node* child : node->getChildren()) queue.push_back(child);
    }
    for (auto it = found.begin(); it != found.end();) {
        it = it->second ? std::next(it) : found.erase(it);
    }
    return found;
}

float asFloat(long long v)
{
    return static_cast<float>(v);
}

} // namespace

Jigsaw::~Jigsaw() = default;

bool Jigsaw::init()
{
    if (!BaseLayer::init()) return false;
    drag::listenForTouches(this);
    return true;
}

void Jigsaw::initData()
{
    SubManage* lesson = SubManage::getInstance();
    lesson->rightCount = 0;
    lesson->resultBusy = false;
    topicNode = nullptr;
    dragItem = nullptr;
    dragStart = Vec2::ZERO;
    operItems.clear();
    cells.clear();
}

void Jigsaw::initUI()
{
    SubManage* lesson = SubManage::getInstance();
    topicNode = lesson->createTopicNode();
    if (!topicNode) return;
    addChild(topicNode);
    lesson->loadImages(topicNode, true);
    initCells();
    // Pieces are pictures: a widget of another kind named like a piece is not one.
    for (ui::ImageView* piece : drag::familyOf<ui::ImageView>(topicNode, "OperImg")) operItems.push_back(piece);
}

void Jigsaw::initCells()
{
    SubManage* lesson = SubManage::getInstance();
    // The pieces in one row, one column for each piece the topic names.
    const std::size_t pieces = lesson->getImages("OperImgs").size();
    const int columns = static_cast<int>(std::min<std::size_t>(pieces, std::numeric_limits<int>::max()));
    lesson->autoLayout(topicNode, columns, 1, 1, "OperImg");

    Node* picture = seekWidgetByName(topicNode, "BgImg1");
    if (!picture) return;
    const float w = picture->getContentSize().width;
    const float h = picture->getContentSize().height;
    const Vec2 centre = picture->getPosition();
    const long long cols = lesson->getAutoLayoutColNum();
    const long long rows = lesson->getAutoLayoutRowNum();
    if (cols < 1 || rows < 1) return;

    const int type = lesson->getAutoLayoutType();
    long long count = 0;
    switch (type) {
    case 3: count = rows * cols; break;  // both at most 2^31, so no overflow in 64 bits
    case 2: count = rows; break;
    case 1: count = cols; break;
    default: return;
    }
    const float x0 = centre.x - 0.5f * w;
    const float y0 = centre.y - 0.5f * h;
    for (const auto& [n, cell] : cellsUpTo(topicNode, count)) {
        const long long k = n - 1;
        switch (type) {
        case 3: {
            const long long r = k / cols;
            const long long c = k % cols;
            cell->setContentSize(Size(w / asFloat(cols), h / asFloat(rows)));
            cell->setPosition(Vec2(asFloat(2 * c + 1) * w / asFloat(2 * cols) + x0,
                                   asFloat(2 * (rows - r) - 1) * h / asFloat(2 * rows) + y0));
            break;
        }
        case 2:
            cell->setContentSize(Size(w, h / asFloat(rows)));
            cell->setPosition(Vec2(centre.x, asFloat(2 * rows - 2 * n + 1) * h / asFloat(2 * rows) + y0));
            break;
        default:
            cell->setContentSize(Size(w / asFloat(cols), h));
            cell->setPosition(Vec2(asFloat(2 * n - 1) * w / asFloat(2 * cols) + x0, centre.y));
            break;
        }
        cells.push_back(cell);
    }
}

bool Jigsaw::onTouchBegan(Touch* touch, Event* /*event*/)
{
    dragItem = nullptr;
    dragStart = Vec2::ZERO;
    SubManage* lesson = SubManage::getInstance();
    if (lesson->isStepFinished() || lesson->resultBusy) return false;
    dragItem = drag::firstHit(operItems, touch->getLocation());
    if (dragItem) dragStart = dragItem->getPosition();
    return dragItem != nullptr;
}

void Jigsaw::onTouchMoved(Touch* touch, Event* /*event*/)
{
    drag::follow(dragItem, touch->getLocation());
}

void Jigsaw::onTouchEnded(Touch* touch, Event* /*event*/)
{
    if (!dragItem) return;
    drag::follow(dragItem, touch->getLocation());
    onDrop(touch->getLocation());
    dragItem = nullptr;
}

void Jigsaw::onDrop(const Vec2& location)
{
    if (!dragItem) return;
    SubManage* lesson = SubManage::getInstance();
    ui::Widget* cell = drag::firstHit(cells, location);
    bool right = false;
    if (cell) {
        const long long n = drag::targetNumber(cell);
        const ValueVector answers = lesson->getFirstAnswers();
        right = n >= 1 && n <= static_cast<long long>(answers.size()) &&
                answers[static_cast<std::size_t>(n - 1)].asLongLong() == drag::cardValue(dragItem);
    }
    if (right) {
        drag::snap(dragItem, cell);
        lesson->rightCount += 1;
    } else {
        drag::bounce(dragItem, dragStart);
    }

    Node* result = seekWidgetByName(topicNode, "ResultImg1");
    if (result && result->isVisible()) {
        lesson->playResultAnimation(result, right, nullptr);
    } else {
        lesson->showCelebrate(getParent());
    }
}
