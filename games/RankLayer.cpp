// The ranking board.
#include "games/RankLayer.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "app/CommonTools.h"
#include "app/UIHelpers.h"
#include "editor/CSLoader.h"

using namespace cocos2d;

namespace {

const char kLayout[] = "RankLayer.csb";
const char kClickSound[] = "ClickNormal.mp3";

// Returns a reference to the shared list, not a copy, so the order that init sorts it into is the
// order the rows are read in.
std::vector<StudentRecord>& roster()
{
    return CommonTools::getInstance()->students;
}

// Null when the node is missing or is of another widget type, so callers test the result and a
// layout lacking one part still shows the rest.
template <class Kind>
Kind* inPanel(Node* panel, const char* name)
{
    return dynamic_cast<Kind*>(seekWidgetByName(panel, name));
}

} // namespace

RankLayer* RankLayer::create()
{
    auto* board = new (std::nothrow) RankLayer();
    if (board && board->init()) {
        board->autorelease();
        return board;
    }
    delete board;
    return nullptr;
}

RankLayer::~RankLayer() = default;

bool RankLayer::init()
{
    if (!BaseLayer::init()) return false;
    CommonTools* tools = CommonTools::getInstance();
    // The lesser key is sorted first, because the second sort keeps equal scores in their existing
    // order. Scores and times 80/95 s, 90/120 s, 80/70 s end as 90/120, 80/70, 80/95; swapping the
    // two calls would rank by time.
    tools->sortStudents(StudentSortOrder::BestTimeAscending);
    tools->sortStudents(StudentSortOrder::GameScoreDescending);
    refreshPage();
    return true;
}

void RankLayer::initData()
{
    closeCallback = nullptr;
    page = 1;
}

void RankLayer::initUI()
{
    root = CSLoader::createNode(kLayout);
    if (!root) return;
    addChild(root);
    addButtonListener(root, [this] { onClose(); }, false, kClickSound, "CloseBtn");
    if (auto* up = inPanel<ui::Widget>(root, "UpBtn"))
        up->addTouchEventListener([this](Ref* sender, ui::Widget::TouchEventType type) { onPageBtn(sender, type, -1); });
    if (auto* down = inPanel<ui::Widget>(root, "DownBtn"))
        down->addTouchEventListener([this](Ref* sender, ui::Widget::TouchEventType type) { onPageBtn(sender, type, +1); });
}

void RankLayer::onClose()
{
    // The callback may remove the board itself, or reset the frame beside it.
    RefGuard keep(this);
    // The copy keeps the callable and its captures alive if closeCallback is reassigned while it
    // runs.
    const std::function<void()> callback = closeCallback;
    if (callback) callback();
    removeFromParentAndCleanup(true);
}

int RankLayer::pageCount()
{
    // Dividing as floats keeps the fraction for ceil: 11 students give 2.2 and so 3 pages, 10 give
    // 2, none give 0.
    return static_cast<int>(std::ceil(static_cast<float>(roster().size()) / static_cast<float>(kRowsPerPage)));
}

void RankLayer::onPageBtn(Ref*, ui::Widget::TouchEventType type, int delta)
{
    if (type != ui::Widget::TouchEventType::ENDED) return;
    long long next = static_cast<long long>(page) + delta;
    if (next <= 0) next = 1;
    const int pages = pageCount();
    if (pages < next) next = pages;
    page = static_cast<int>(next);
    refreshPage();
}

void RankLayer::refreshPage()
{
    // Icons are added anew on each refresh, so the old ones must go first or they would pile up on
    // the reused panels.
    for (Node* icon : headIcons) icon->removeFromParentAndCleanup(true);
    headIcons.clear();

    for (int row = 1; row <= kRowsPerPage; ++row) {
        Node* panel = seekWidgetByName(root, "RankPanel" + std::to_string(row));
        if (!panel) continue;
        panel->setVisible(false);
        // Zero-based index into the roster: row 3 of page 2 is 2 + 5 = 7, labelled 8.
        const long long place = (row - 1) + (static_cast<long long>(page) - 1) * kRowsPerPage;
        // Rows past the end stay hidden: with 7 students, page 2 shows two. Page 0 gives places -5
        // to -1, which the lower bound rejects.
        if (place < 0 || place >= static_cast<long long>(roster().size())) continue;
        const StudentRecord& student = roster()[static_cast<std::size_t>(place)];
        panel->setVisible(true);

        if (auto* medal = inPanel<ui::ImageView>(panel, "RandImage")) medal->setVisible(page == 1 && place < 3);
        if (auto* text = inPanel<ui::Text>(panel, "RandText")) text->setString(std::to_string(place + 1));
        Node* spot = seekWidgetByName(panel, "PosNode");
        // The icon becomes a sibling of the marker, since the copied position is in the
        // coordinates of the marker's parent.
        if (spot && spot->getParent()) {
            if (Node* icon = createHeadIcon2(student)) {
                icon->setPosition(spot->getPosition());
                spot->getParent()->addChild(icon);
                headIcons.push_back(icon);
            }
        }
        if (auto* text = inPanel<ui::Text>(panel, "ScoreText")) text->setString(std::to_string(student.gameScore));
        if (auto* text = inPanel<ui::Text>(panel, "TimeText")) {
            char time[32];
            // Minutes and seconds, padded to two digits: 125 becomes 02:05.
            std::snprintf(time, sizeof time, "%.2d:%.2d", student.bestTime / 60, student.bestTime % 60);
            text->setString(time);
        }
    }
    if (auto* text = inPanel<ui::Text>(root, "PageText")) {
        char pages[32];
        std::snprintf(pages, sizeof pages, "%d/%d", page, pageCount());
        text->setString(pages);
    }
}
