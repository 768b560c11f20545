// The grouping screen.
#include "GroupScene.h"

#include <cmath>
#include <string>
#include <utility>

#include "app/AudioManager.h"
#include "app/TipsManager.h"
#include "app/UIHelpers.h"
#include "classroom/MainScene.h"
#include "classroom/RosterScreen.h"
#include "classroom/SignScene.h"
#include "editor/CSLoader.h"

using namespace cocos2d;

namespace {

// Puts the signed-in pupils into 2 to 4 groups, by dragging head icons or by random draws. The
// roster in CommonTools holds who is in which group, and the icons are throwaway drawings of it: a
// handler that regroups changes the `group` fields first and then calls refreshList and
// refreshGroups. initData must run before initUI, since the count it makes valid names the button
// and panel looked up there. update runs each frame, corrects the page and alone decides which
// page buttons show. Confirm and Return share `_leaving`, which admits one scene change.
const char kLayout[] = "GroupScene.csb";
const char kClickSound[] = "ClickNormal.mp3";
const char kMusic[] = "LoginBg.mp3";

constexpr int kMinGroups = 2;
constexpr int kMaxGroups = 4;

std::vector<StudentRecord>& roster()
{
    return CommonTools::getInstance()->students;
}

int& groupCount()
{
    return CommonTools::getInstance()->groupCount;
}

void setShown(Node* node, bool shown)
{
    if (node) node->setVisible(shown);
}

void setText(Node* root, const char* name, int value)
{
    if (auto* text = dynamic_cast<ui::Text*>(seekWidgetByName(root, name))) text->setString(std::to_string(value));
}

} // namespace

GroupScene* GroupScene::create()
{
    auto* scene = new (std::nothrow) GroupScene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

GroupScene::~GroupScene()
{
    // The callback may reach back into whoever pushed this screen; it runs once,
    // from a local, with the member already empty.
    std::function<void()> callback = std::move(closeCallback);
    // A moved-from std::function is left in an unspecified state, so it is emptied by hand before
    // the call.
    closeCallback = nullptr;
    if (callback) callback();
    listIcons.clear();
    groupIcons.clear();
}

bool GroupScene::init()
{
    if (!BaseScene::init()) return false;
    // Without its layout there is nothing to group on: no screen.
    if (!root) return false;
    AudioManager::getInstance()->playMusic(kMusic);
    closeCallback = nullptr;

    rosterscreen::listenToDrags(
        this, [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); },
        [this](Touch* touch, Event* event) { onTouchMoved(touch, event); },
        [this](Touch* touch, Event* event) { onTouchEnded(touch, event); },
        [this] {
            // A drag given up leaves the pupil's group alone. A redraw may have removed the icon
            // meanwhile, so it is moved only while still listed.
            if (isShownIcon(draggedIcon)) draggedIcon->setPosition(dragOrigin);
            draggedIcon = nullptr;
        });

    refreshList();
    refreshGroups();
    scheduleUpdate();
    return true;
}

void GroupScene::initData()
{
    groupPanel = nullptr;
    countBtn = nullptr;
    page = 1;
    draggedIcon = nullptr;
    dragOrigin = Vec2::ZERO;
    _leaving = false;
    // 0 is "not grouped yet"; the screen always shows one of its panels.
    if (groupCount() < kMinGroups || groupCount() > kMaxGroups) groupCount() = kMinGroups;
}

void GroupScene::initUI()
{
    root = CSLoader::createNode(kLayout);
    if (!root) return;
    addChild(root);

    addButtonListener(root, [this] { onReturnBtn(); }, true, kClickSound, "ReturnBtn");
    addButtonListener(root, [this] { onConfirmBtn(); }, false, kClickSound, "ConfirmBtn");
    addButtonListener(root, [this] { onRandomBtn(); }, false, kClickSound, "RandomBtn");
    addButtonListener(root, [this] { onResetBtn(); }, false, kClickSound, "ResetBtn");
    for (int n = kMinGroups; n <= kMaxGroups; ++n)
        addButtonListener(root, [this, n] { onGroupCountBtn(n); }, false, kClickSound, "GroupBtn" + std::to_string(n));
    pageUpBtn = addButtonListener(root, [this] { onPageBtn(-1); }, false, kClickSound, "PageUpBtn");
    pageDownBtn = addButtonListener(root, [this] { onPageBtn(+1); }, false, kClickSound, "PageDownBtn");

    const std::string count = std::to_string(groupCount());
    countBtn = dynamic_cast<ui::Widget*>(seekWidgetByName(root, "GroupBtn" + count));
    if (countBtn) countBtn->setHighlighted(true);
    groupPanel = dynamic_cast<ui::Widget*>(seekWidgetByName(root, "GroupPanel" + count));
    setShown(groupPanel, true);
}

// ---- counts ----------------------------------------------------------------------

int GroupScene::countSignedStudents() const
{
    int count = 0;
    for (const StudentRecord& student : roster())
        if (student.signedIn) ++count;
    return count;
}

// Group 0 stands for no group. Pupils who are not signed in do not count, so they never hold up
// Confirm.
int GroupScene::countUngroupedStudents() const
{
    int count = 0;
    for (const StudentRecord& student : roster())
        if (student.signedIn && student.group == 0) ++count;
    return count;
}

std::vector<StudentRecord> GroupScene::getGroupStudents(int group) const
{
    std::vector<StudentRecord> members;
    for (const StudentRecord& student : roster())
        if (student.signedIn && student.group == group) members.push_back(student);
    return members;
}

int GroupScene::pageCount() const
{
    // The factor is one over kPageSize, so the two change together. 5 signed in give 1.25, rounded
    // up to 2 pages; 8 give exactly 2; none give 0.
    return static_cast<int>(std::ceil(static_cast<float>(countSignedStudents()) * 0.25f));
}

float GroupScene::seatScale(int groups)
{
    return groups == 2 ? 0.83f : 0.8f;
}

// ---- drawing ---------------------------------------------------------------------

Node* GroupScene::addIcon(const StudentRecord& student, const Vec2& position)
{
    Node* icon = createHeadIcon1(StudentRecord(student));
    if (!icon) return nullptr;
    root->addChild(icon);
    // The tag is the only link from an icon back to its pupil: studentOfIcon looks the seat number
    // up in the roster, so it has to be unique there.
    icon->setTag(student.seatNumber);
    icon->setPosition(position);
    return icon;
}

// Throws away the drawn icons and builds the current page anew from the roster. An icon pointer
// held from before may dangle afterwards, which is why the drag code asks isShownIcon first.
void GroupScene::refreshList()
{
    for (Node* icon : listIcons) icon->removeFromParentAndCleanup(true);
    listIcons.clear();
    if (!root) return;

    const std::vector<StudentRecord> ungrouped = getGroupStudents(0);
    Node* list = seekWidgetByName(root, "ListPanel");
    Node* none = seekWidgetByName(root, "ListNonePanel");
    if (ungrouped.empty()) {
        // The page texts keep what they showed.
        setShown(list, false);
        setShown(none, true);
        return;
    }
    setShown(list, true);
    setShown(none, false);
    for (int slot = 0; slot < kPageSize; ++slot) {
        // Page 0 occurs with nobody signed in; `page - 1` would then wrap round as an unsigned
        // number.
        if (page < 1) break;
        // Page 2, slot 1: (2 - 1) * 4 + 1 = entry 5, the sixth ungrouped pupil.
        const std::size_t entry = static_cast<std::size_t>(page - 1) * kPageSize + static_cast<std::size_t>(slot);
        if (entry >= ungrouped.size()) break;
        Node* anchor = seekWidgetByName(root, "ListPos" + std::to_string(slot + 1));
        if (!anchor || !anchor->getParent()) continue;
        // The anchor's position counts in its parent's space, the icon's in root's, so it goes
        // through world space.
        const Vec2 at = root->convertToNodeSpace(anchor->getParent()->convertToWorldSpace(anchor->getPosition()));
        if (Node* icon = addIcon(ungrouped[entry], at)) listIcons.push_back(icon);
    }
    updatePageText();
}

// Widget names join group count, group and seat: with 3 groups, seat 5 of group 2 is
// "GroupPos325". If that group ends at seat 5, the seventh pupil tries 7, then 6, and lands on 5.
// `out` is written only when the result is true. refreshGroups checks `root` and `groupPanel`
// beforehand.
bool GroupScene::seatPosition(int group, int seat, Vec2& out) const
{
    const std::string prefix = "GroupPos" + std::to_string(groupCount()) + std::to_string(group);
    Node* place = seekWidgetByName(groupPanel, prefix + std::to_string(seat));
    // More pupils than seats: the ones beyond share the last seat, each icon over
    // the one before and still draggable.
    for (int s = seat - 1; !place && s >= 1; --s) place = seekWidgetByName(groupPanel, prefix + std::to_string(s));
    if (place && place->getParent()) {
        out = root->convertToNodeSpace(place->getParent()->convertToWorldSpace(place->getPosition()));
        return true;
    }
    // A group without seats shows its pupils in the middle of its area.
    Node* area = seekWidgetByName(groupPanel, "GroupBg" + std::to_string(group));
    if (area && area->getParent()) {
        const Rect box = area->getBoundingBox();
        out = root->convertToNodeSpace(area->getParent()->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY())));
        return true;
    }
    return false;
}

void GroupScene::refreshGroups()
{
    for (Node* icon : groupIcons) icon->removeFromParentAndCleanup(true);
    groupIcons.clear();
    if (!root || !groupPanel) return;

    const int groups = groupCount();
    for (int g = 1; g <= groups; ++g) {
        const std::vector<StudentRecord> members = getGroupStudents(g);
        for (std::size_t i = 0; i < members.size(); ++i) {
            Vec2 at;
            // Neither seat nor area: the pupil stays in the group without an icon.
            if (!seatPosition(g, static_cast<int>(i) + 1, at)) break;
            Node* icon = addIcon(members[i], at);
            if (!icon) continue;
            icon->setScale(seatScale(groups));
            groupIcons.push_back(icon);
        }
    }
}

void GroupScene::updatePageText()
{
    setText(root, "PageText11", page);
    setText(root, "PageText12", pageCount());
}

void GroupScene::setPageButtons(bool upShown, bool downShown)
{
    setShown(pageUpBtn, upShown);
    setShown(pageDownBtn, downShown);
}

void GroupScene::update(float)
{
    const int pages = pageCount();
    if (page > pages) {
        page = pages;
        refreshList();
    }
    // In this order, so that a later rule wins (one page: neither button).
    if (page == 1) setPageButtons(false, true);
    if (page == pages) setPageButtons(true, false);
    if (page != 1 && page != pages) setPageButtons(true, true);
    if (pages == 1) setPageButtons(false, false);
}

// ---- dragging --------------------------------------------------------------------

StudentRecord* GroupScene::studentOfIcon(const Node* icon)
{
    // The pointer goes into the roster's own storage, so use it before anything adds or removes
    // pupils. With a seat number held twice the first pupil wins.
    if (!icon) return nullptr;
    const int seat = icon->getTag();
    for (StudentRecord& student : roster())
        if (student.seatNumber == seat) return &student;
    return nullptr;
}

// Compares addresses and never looks into `icon`, so a pointer to an icon already removed can be
// asked about.
bool GroupScene::isShownIcon(const Node* icon) const
{
    if (!icon) return false;
    for (const std::vector<Node*>* icons : {&listIcons, &groupIcons})
        for (const Node* shown : *icons)
            if (shown == icon) return true;
    return false;
}

bool GroupScene::onTouchBegan(Touch* touch, Event*)
{
    draggedIcon = nullptr;
    dragOrigin = Vec2::ZERO;
    if (!root) return false;
    const Vec2 at = root->convertToNodeSpace(touch->getLocation());
    // List order first, so of icons stacked on one seat the first is picked.
    for (const std::vector<Node*>* icons : {&listIcons, &groupIcons}) {
        for (Node* icon : *icons) {
            if (!icon->getBoundingBox().containsPoint(at)) continue;
            draggedIcon = icon;
            dragOrigin = icon->getPosition();
            return true;
        }
    }
    return false;
}

void GroupScene::onTouchMoved(Touch* touch, Event*)
{
    if (!isShownIcon(draggedIcon)) return;
    draggedIcon->setPosition(root->convertToNodeSpace(touch->getLocation()));
}

// Turns the drop point into a group number in the roster, then redraws everything from it. An icon
// dropped back on its own group's area therefore just returns to its seat.
void GroupScene::onTouchEnded(Touch* touch, Event*)
{
    // Held in a local and the member cleared first, because the redraws below remove the icon.
    Node* icon = draggedIcon;
    draggedIcon = nullptr;
    if (!isShownIcon(icon)) return;
    const Vec2 world = touch->getLocation();

    // The pupil is found again by seat number; an icon whose seat no longer
    // belongs to anybody changes nobody.
    StudentRecord* student = studentOfIcon(icon);
    bool done = false;
    // The list's area takes drops also while it is hidden (nobody left in it).
    if (rosterscreen::dropsOn(seekWidgetByName(root, "ListPanel"), world)) {
        if (student) student->group = 0;
        done = true;
    } else if (groupPanel) {
        for (int g = 1; g <= groupCount() && !done; ++g) {
            if (!rosterscreen::dropsOn(seekWidgetByName(groupPanel, "GroupBg" + std::to_string(g)), world)) continue;
            if (student) student->group = g;
            done = true;
        }
    }
    if (!done) icon->setPosition(dragOrigin);
    refreshList();
    refreshGroups();
}

// ---- buttons ---------------------------------------------------------------------

void GroupScene::onPageBtn(int step)
{
    // The lower bound comes before the upper one, so with 0 pages the page ends at 0. On page 2 of
    // 2 a step of +1 gives 3 and is pulled back to 2.
    page += step;
    if (page < 1) page = 1;
    const int pages = pageCount();
    if (page >= pages) page = pages;
    refreshList();
}

// Switches button and panel, then resets: groups made for the old count do not fit the new one,
// and a pupil left in group 4 would have no icon with 2 groups. Pressing the current count again
// resets too.
void GroupScene::onGroupCountBtn(int count)
{
    groupCount() = count;
    if (countBtn) countBtn->setHighlighted(false);
    countBtn = dynamic_cast<ui::Widget*>(seekWidgetByName(root, "GroupBtn" + std::to_string(count)));
    if (countBtn) countBtn->setHighlighted(true);
    setShown(groupPanel, false);
    groupPanel = dynamic_cast<ui::Widget*>(seekWidgetByName(root, "GroupPanel" + std::to_string(count)));
    setShown(groupPanel, true);
    onResetBtn();
}

// Changes data only; each caller redraws afterwards. Pupils who are not signed in are cleared too,
// so none returns with an old group when signed in later.
void GroupScene::regroupFromScratch()
{
    for (StudentRecord& student : roster()) student.group = 0;
    page = 1;
}

void GroupScene::onResetBtn()
{
    regroupFromScratch();
    refreshList();
    refreshGroups();
}

std::vector<int> GroupScene::randomQuotas(int signedIn, int groups)
{
    if (groups < kMinGroups || groups > kMaxGroups || signedIn < 0) return {};
    const int q = signedIn / groups;
    // The remainder: 11 pupils over 3 groups give q = 3 and r = 2. In each case below the sizes
    // add up to signedIn, which onRandomBtn's loop relies on to end.
    const int r = signedIn - groups * q;
    switch (groups) {
    case 2:
        return {q, signedIn - q};
    case 3:
        // 11 pupils become 4, 4, 3; with r = 1, 10 become 3, 3, 4, and with r = 0 the sizes are
        // equal.
        if (r == 2) return {q + 1, q + 1, q};
        return {q, q, q + r};
    default:
        // A single extra pupil goes to the last group (9 give 2, 2, 2, 3); two or three go to the
        // first ones (10 give 3, 3, 2, 2).
        switch (r) {
        case 1: return {q, q, q, q + 1};
        case 2: return {q + 1, q + 1, q, q};
        case 3: return {q + 1, q + 1, q + 1, q};
        default: return {q, q, q, q};
        }
    }
}

void GroupScene::onRandomBtn()
{
    // From scratch, as Reset does; the list and the groups are drawn once, after
    // the draws.
    regroupFromScratch();
    const int groups = groupCount();
    std::vector<int> quota = randomQuotas(countSignedStudents(), groups);
    if (!quota.empty()) {
        for (StudentRecord& student : roster()) {
            // One draw for every pupil of the roster; a signed-in one draws again
            // until a group with room comes up. Draws within one microsecond
            // repeat, so this waits for the clock to move on.
            for (;;) {
                const int g = CommonTools::drawIndex(groups);
                if (!student.signedIn) break;
                if (quota[static_cast<std::size_t>(g)] > 0) {
                    --quota[static_cast<std::size_t>(g)];
                    student.group = g + 1;
                    break;
                }
            }
        }
    }
    refreshList();
    refreshGroups();
}

void GroupScene::onConfirmBtn()
{
    if (countUngroupedStudents() == 0) {
        AudioManager::getInstance()->stopMusic();
        leave();
        return;
    }
    // The box's button leaves this screen: it replaces or pops the running scene,
    // which only happens at the next tick, and the box goes with the scene.
    TipsManager::getInstance()->showTipByKey("GroupStr1", _life.guard([this] { confirmAndLeave(); }), nullptr);
}

void GroupScene::confirmAndLeave()
{
    // Equal counts mean that not one pupil was placed. The count 0 records this; initData turns it
    // back into 2 when the screen opens again.
    if (countUngroupedStudents() == countSignedStudents()) groupCount() = 0;
    AudioManager::getInstance()->stopMusic();
    leave();
}

void GroupScene::leave()
{
    // Without this a second press before the tick could pop the scene below as well.
    if (_leaving) return;
    CommonTools* tools = CommonTools::getInstance();
    // Read before the reset to Sequence on the next line, or the Pushed case would be lost.
    const SceneEntryMode mode = tools->sceneEntryMode;
    tools->sceneEntryMode = SceneEntryMode::Sequence;
    if (mode == SceneEntryMode::Pushed) {
        _leaving = true;
        Director::getInstance()->popScene();
        return;
    }
    // `_leaving` is set only once a hub exists; if it cannot be built, the screen stays and can be
    // left again.
    if (MainScene* hub = MainScene::create()) {
        _leaving = true;
        Director::getInstance()->replaceScene(hub);
    }
}

// Goes to the hub when pushed, otherwise to a new roll call. Unlike Confirm it asks nothing, even
// with pupils still ungrouped.
void GroupScene::onReturnBtn()
{
    if (_leaving) return;
    if (CommonTools::getInstance()->sceneEntryMode == SceneEntryMode::Pushed) {
        _leaving = true;
        rosterscreen::popBackToHub();
        return;
    }
    if (SignScene* rollCall = SignScene::create()) {
        _leaving = true;
        Director::getInstance()->replaceScene(rollCall);
    }
}
