// The roll call.
#include "SignScene.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/AudioManager.h"
#include "app/CommonTools.h"
#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "classroom/GroupScene.h"
#include "classroom/LectureDemoScene.h"
#include "classroom/RosterScreen.h"
#include "editor/CSLoader.h"

using namespace cocos2d;

namespace {

const char kLayout[] = "SignScene.csb";
const char kClickSound[] = "ClickNormal.mp3";
const char kMusic[] = "LoginBg.mp3";
const char kForgetClickKey[] = "forgetClick";

// Also the length of the delay that stands in for the fold when the list panel is missing, so the
// sail starts equally late either way.
constexpr float kFoldTime = 0.5f;
constexpr float kEarthTurnTime = 4.f;
// Drawing orders of the two lists while a touch goes on: the picked list's panel
// lies above the other, so its dragged icon does too.
constexpr int kListZ = 1;
constexpr int kPickedListZ = 2;

// A reference to the shared roster, not a copy: a pupil signed in here is signed in for every
// other screen that reads CommonTools.
std::vector<StudentRecord>& roster()
{
    return CommonTools::getInstance()->students;
}

// Pages of `count` entries, eight to a page, as the lists count them.
int pagesOf(int count)
{
    // The factor is 1/8 and has to agree with kPageSize. 8 pupils give 1.0 and one page, 9 give
    // 1.125 and two pages, and 0 give no page at all, which onPageBtn has to catch.
    return static_cast<int>(std::ceil(static_cast<float>(count) * 0.125f));
}

// Counted afresh on each call. Callers get the number of signed-in pupils by subtracting this from
// the roster's size, so the two counts always add up to the whole class.
int unsignedCount()
{
    int count = 0;
    for (const StudentRecord& student : roster())
        if (!student.signedIn) ++count;
    return count;
}

} // namespace

SignScene* SignScene::create()
{
    auto* scene = new (std::nothrow) SignScene();
    // Until init succeeds the scene belongs to this function, which deletes it on failure; only a
    // finished scene is handed to the autorelease pool.
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

SignScene::~SignScene() = default;

bool SignScene::init()
{
    // The base init has already run initData and initUI when it returns, so root is settled here,
    // either loaded or null.
    if (!BaseScene::init()) return false;
    // Without its layout there is nothing to sign in on: no screen.
    if (!root) return false;
    AudioManager::getInstance()->playMusic(kMusic);

    rosterscreen::listenToDrags(
        this, [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); },
        [this](Touch* touch, Event* event) { onTouchMoved(touch, event); },
        [this](Touch* touch, Event* event) { onTouchEnded(touch, event); },
        [this] {
            // A cancelled touch moves nobody: putting the icon back and clearing the drag fields
            // is enough, without redrawing the lists.
            if (draggedIcon) draggedIcon->setPosition(dragOrigin);
            draggedIcon = nullptr;
            dragKind = 0;
            _dragPosition = -1;
        });
    return true;
}

void SignScene::onEnter()
{
    BaseScene::onEnter();
    SFAnimation::getInstance()->preload("Sign", _life.guard([this] { playBalloons(); }));
}

void SignScene::playBalloons()
{
    SFAnimation::getInstance()->playAnimation(seekWidgetByName(root, "BalloonPos"), "Balloon", true, nullptr, false);
}

void SignScene::initData()
{
    if (!CommonTools::getInstance()->loadRosterIfEmpty()) {
        // Other screens sort the roster; the icons find their pupil by position.
        std::vector<StudentRecord>& students = roster();
        // Seat numbers carry the roster position: the pupil at index 4 gets seat 5, refreshList
        // tags the icon with 5 - 1 = 4, and positionOf reads that back as the index. Without the
        // renumbering, a re-sorted roster would make icons move the wrong pupils.
        for (std::size_t i = 0; i < students.size(); ++i) students[i].seatNumber = static_cast<int>(i) + 1;
    }

    draggedIcon = nullptr;
    lastClickedIcon = nullptr;
    dragOrigin = Vec2::ZERO;
    dragKind = 0;
    _dragPosition = -1;
    signedPage = 1;
    unsignedPage = 1;
    confirmed = false;
    _leaving = false;
}

void SignScene::initUI()
{
    root = CSLoader::createNode(kLayout);
    // The null root is what init checks to make the whole creation fail.
    if (!root) return;
    addChild(root);

    addButtonListener(root, [this] { onReturnBtn(); }, true, kClickSound, "ReturnBtn");
    addButtonListener(root, [this] { onOneKeySignBtn(); }, false, kClickSound, "OneKeySignBtn");
    addButtonListener(root, [this] { onConfirmBtn(); }, true, kClickSound, "ConfirmBtn");
    leftBtn = addButtonListener(root, [this] { onPageBtn(0, -1); }, false, kClickSound, "LeftBtn");
    rightBtn = addButtonListener(root, [this] { onPageBtn(0, +1); }, false, kClickSound, "RightBtn");
    signPageUpBtn = addButtonListener(root, [this] { onPageBtn(1, -1); }, false, kClickSound, "Sign_Btn_page1");
    signPageDownBtn = addButtonListener(root, [this] { onPageBtn(1, +1); }, false, kClickSound, "Sign_Btn_page2");

    // Decided once: a class that fits on one page never needs the arrows.
    if (roster().size() <= static_cast<std::size_t>(kPageSize)) {
        // Only the arrows of the pupils not signed in are hidden. The ship's arrows are left as
        // the layout has them, and onPageBtn keeps their page in range.
        if (leftBtn) leftBtn->setVisible(false);
        if (rightBtn) rightBtn->setVisible(false);
    }

    refreshUnsignedList();
    refreshSignedList();
}

// The same panel is both the place where a list's icons are looked up and the area a dragged icon
// must be dropped on, so onTouchEnded asks for the panel of the opposite list.
Node* SignScene::listPanel(OperType kind) const
{
    return seekWidgetByName(root, kind == OperType::SignIn ? "Image5" : "ShipBgImg");
}

// Null when the panel or the icon is missing or the node is not a widget; callers skip such a
// slot. n starts at 1, as in the layout's names.
ui::Widget* SignScene::listIcon(OperType kind, int n) const
{
    Node* panel = listPanel(kind);
    if (!panel) return nullptr;
    const std::string name = (kind == OperType::SignIn ? "IconFrame" : "SignIcon") + std::to_string(n);
    return dynamic_cast<ui::Widget*>(seekWidgetByName(panel, name));
}

void SignScene::refreshUnsignedList()
{
    refreshList(OperType::SignIn);
}

void SignScene::refreshSignedList()
{
    refreshList(OperType::SignOut);
}

// Collects the roster positions of the list's pupils in roster order, then fills the eight slots
// from the current page. Every slot is first hidden and wired, and shown again only if a pupil
// falls on it. Positions are not touched, so a dragged icon must be put back by its caller.
void SignScene::refreshList(OperType kind)
{
    const std::vector<StudentRecord>& students = roster();
    const bool signedList = kind == OperType::SignOut;
    std::vector<std::size_t> members;
    for (std::size_t i = 0; i < students.size(); ++i)
        if (students[i].signedIn == signedList) members.push_back(i);
    const int page = signedList ? signedPage : unsignedPage;

    for (int slot = 0; slot < kPageSize; ++slot) {
        ui::Widget* icon = listIcon(kind, slot + 1);
        if (!icon) continue;
        icon->setVisible(false);
        icon->setTouchEnabled(true);
        // The scene's own listener sees the same touch: a drag starts on an icon.
        icon->setSwallowTouches(false);
        // A widget keeps one such handler, so each redraw replaces the former one instead of
        // adding to it. The kind is fixed by the list the icon lies in, not by its pupil.
        icon->addTouchEventListener(
            [this, kind](Ref* sender, ui::Widget::TouchEventType type) { onIconTouch(sender, type, kind); });

        if (page < 1) continue;
        // Index within this list, not within the roster: slot 3 on page 2 gives 1 * 8 + 3 = 11,
        // the list's twelfth pupil, and members[11] is that pupil's roster position. The check
        // above keeps the unsigned conversion from seeing a negative page.
        const std::size_t entry = static_cast<std::size_t>(page - 1) * kPageSize + static_cast<std::size_t>(slot);
        if (entry >= members.size()) continue;
        const StudentRecord& student = students[members[entry]];
        icon->setVisible(true);
        icon->setTag(student.seatNumber - 1);
        if (auto* picture = dynamic_cast<ui::ImageView*>(seekWidgetByName(icon, "IconImg")))
            picture->loadTexture(student.headImage, ui::Widget::TextureResType::LOCAL);
        if (auto* name = dynamic_cast<ui::Text*>(seekWidgetByName(icon, "NameText"))) name->setString(student.name);
    }
}

int SignScene::positionOf(const Node* icon)
{
    if (!icon) return -1;
    const int position = icon->getTag();
    // The tag may be older than the roster, so it is checked against the present size. The -1 can
    // be passed straight on, since movePupil refuses it.
    if (position < 0 || static_cast<std::size_t>(position) >= roster().size()) return -1;
    return position;
}

bool SignScene::movePupil(int position, OperType kind)
{
    if (position < 0 || static_cast<std::size_t>(position) >= roster().size()) return false;
    StudentRecord& student = roster()[static_cast<std::size_t>(position)];
    if (kind == OperType::SignIn) {
        // Refusing a move already made is what lets a double click and a drop from one touch count
        // as a single move.
        if (student.signedIn) return false;
        student.signedIn = true;
    } else {
        if (!student.signedIn) return false;
        student.signedIn = false;
        student.group = 0;
    }
    return true;
}

void SignScene::onIconTouch(Ref* sender, ui::Widget::TouchEventType type, OperType kind)
{
    if (type != ui::Widget::TouchEventType::ENDED) return;
    auto* icon = dynamic_cast<ui::Widget*>(sender);
    if (!icon) return;

    // The second click must hit the same icon; a click on another one becomes the new first click.
    // The position is read before the redraws, because they may give this icon another pupil.
    // Clearing the field afterwards makes a third click start a new pair.
    if (lastClickedIcon == icon) {
        // The refreshes replace the handler of this very icon: the widget runs a
        // copy of it and keeps itself alive for the call, and nothing of the
        // replaced handler is used afterwards.
        movePupil(positionOf(icon), kind);
        refreshUnsignedList();
        refreshSignedList();
        lastClickedIcon = nullptr;
        return;
    }
    lastClickedIcon = icon;
    // If no second click comes in time, the icon is forgotten and the next click counts as a first
    // one again.
    scheduleOnce([this](float dt) { forgetClick(dt); }, kClickWindow, kForgetClickKey);
}

void SignScene::forgetClick(float)
{
    lastClickedIcon = nullptr;
}

bool SignScene::onTouchBegan(Touch* touch, Event*)
{
    // Every touch starts from a clean drag state and with both panels at the same order, so the
    // raise from an earlier drag does not linger.
    draggedIcon = nullptr;
    dragKind = 0;
    _dragPosition = -1;
    Node* panels[] = {listPanel(OperType::SignIn), listPanel(OperType::SignOut)};
    for (Node* panel : panels)
        if (panel) panel->setLocalZOrder(kListZ);

    const Vec2 world = touch->getLocation();
    for (OperType kind : {OperType::SignIn, OperType::SignOut}) {
        Node* panel = listPanel(kind);
        if (!panel) continue;
        for (int n = 1; n <= kPageSize; ++n) {
            ui::Widget* icon = listIcon(kind, n);
            // A hidden slot keeps its old tag and box, so it must be skipped or an empty place
            // could be dragged.
            if (!icon || !icon->isVisible()) continue;
            if (!icon->getBoundingBox().containsPoint(icon->getParent()->convertToNodeSpace(world))) continue;
            panel->setLocalZOrder(kPickedListZ);
            draggedIcon = icon;
            dragKind = static_cast<int>(kind);
            dragOrigin = icon->getPosition();
            // Stored now because a double click ending with this same touch redraws the lists
            // before onTouchEnded runs, and the icon's tag may then name someone else.
            _dragPosition = positionOf(icon);
            return true;
        }
    }
    return false;
}

void SignScene::onTouchMoved(Touch* touch, Event*)
{
    if (!draggedIcon || !draggedIcon->getParent()) return;
    // Positions are relative to the parent, so the finger's world point is converted; the icon's
    // anchor point jumps to the finger.
    draggedIcon->setPosition(draggedIcon->getParent()->convertToNodeSpace(touch->getLocation()));
}

void SignScene::onTouchEnded(Touch* touch, Event*)
{
    ui::Widget* icon = draggedIcon;
    if (!icon) return;
    const Vec2 world = touch->getLocation();
    const auto kind = static_cast<OperType>(dragKind);

    // The pupil is the one the icon showed when the drag began. When a double
    // click of this same touch has moved that pupil already, the drop moves
    // nobody and turns no page: it was one move.
    if (kind == OperType::SignIn && rosterscreen::dropsOn(listPanel(OperType::SignOut), world) &&
        movePupil(_dragPosition, OperType::SignIn)) {
        // The icon's own handler has seen this touch end first and may have noted it as a first
        // click. Forgetting it keeps the next click on this slot, which may show another pupil,
        // from completing a pair.
        lastClickedIcon = nullptr;
        const int u = unsignedCount();
        const int s = static_cast<int>(roster().size()) - u;
        // Both counts are taken after the move. With 9 pupils waiting and page 2 shown, one
        // leaving makes u = 8, page 2 would be empty, and the list goes back to page 1. On the
        // ship, going from 8 to 9 opens a new page, so signedPage moves forward by one.
        if (unsignedPage > 1 && u % kPageSize == 0) --unsignedPage;
        if (s >= kPageSize + 1 && s % kPageSize == 1) ++signedPage;
    } else if (kind == OperType::SignOut && rosterscreen::dropsOn(listPanel(OperType::SignIn), world) &&
               movePupil(_dragPosition, OperType::SignOut)) {
        lastClickedIcon = nullptr;
        const int u = unsignedCount();
        const int s = static_cast<int>(roster().size()) - u;
        // The mirror of the case above: the waiting list turns forward when it spills onto a new
        // page, and the ship turns back when its last page has emptied.
        if (u >= kPageSize + 1 && u % kPageSize == 1) ++unsignedPage;
        if (signedPage > 1 && s % kPageSize == 0) --signedPage;
    }

    // Done for every drop, whether or not it moved a pupil: icons are fixed slots, and the redraws
    // below only change what each slot shows.
    icon->setPosition(dragOrigin);
    draggedIcon = nullptr;
    dragKind = 0;
    _dragPosition = -1;
    refreshUnsignedList();
    refreshSignedList();
}

void SignScene::onOneKeySignBtn()
{
    // Only the flag changes; groups and the pages shown stay as they are.
    for (StudentRecord& student : roster()) student.signedIn = true;
    refreshUnsignedList();
    refreshSignedList();
}

int SignScene::pageCount(int list) const
{
    const int unsignedPupils = unsignedCount();
    return pagesOf(list == 0 ? unsignedPupils : static_cast<int>(roster().size()) - unsignedPupils);
}

void SignScene::onPageBtn(int list, int step)
{
    // A reference to the member itself, so the redraw below already uses the new page.
    int& page = list == 0 ? unsignedPage : signedPage;
    page += step;
    if (page < 1) page = 1;
    const int pages = pageCount(list);
    // With 17 pupils there are 3 pages, so a step from page 3 to 4 is set back to 3. An empty list
    // has 0 pages but still stays on page 1, since pages count from 1.
    if (page >= pages) page = pages < 1 ? 1 : pages;
    if (list == 0)
        refreshUnsignedList();
    else
        refreshSignedList();
}

void SignScene::onReturnBtn()
{
    if (_leaving) return;
    if (CommonTools::getInstance()->sceneEntryMode == SceneEntryMode::Pushed) {
        _leaving = true;
        rosterscreen::popBackToHub();
        return;
    }
    if (LectureDemoScene* lectures = LectureDemoScene::create()) {
        // Set only once the next scene exists, so the button still works if lecture choice could
        // not be created.
        _leaving = true;
        Director::getInstance()->replaceScene(lectures);
    }
}

void SignScene::onConfirmBtn()
{
    if (confirmed) return;
    confirmed = true;
    if (Node* title = seekWidgetByName(root, "Image4")) title->runAction(ScaleTo::create(kFoldTime, 1.f, 0.f));
    // Exactly one of the two branches below runs this action: after the fold when the list panel
    // exists, or after a delay of the same length on the scene itself.
    auto* sail = CallFunc::create([this] { playSailAnimation(); });
    if (Node* list = listPanel(OperType::SignIn)) {
        list->runAction(Sequence::create(ScaleTo::create(kFoldTime, 1.f, 0.f), sail, nullptr));
    } else {
        runAction(Sequence::create(DelayTime::create(kFoldTime), sail, nullptr));
    }
}

void SignScene::playSailAnimation()
{
    Node* furled = seekWidgetByName(root, "SailImg");
    // The furled sail is the anchor of the animation, so it is removed only after the call. The
    // finish callback is guarded because the player outlives this screen.
    Sprite* sail = SFAnimation::getInstance()->playAnimation(furled, "Sail", false,
                                                             _life.guard([this] { playSeaAnimation(); }), false);
    if (furled) furled->removeFromParentAndCleanup(true);
    // Without the sail (no anchor, an unknown animation) the ship leaves at once.
    if (!sail) playSeaAnimation();
}

void SignScene::playSeaAnimation()
{
    if (Node* earth = seekWidgetByName(root, "EarthPanel"))
        earth->runAction(RepeatForever::create(RotateBy::create(kEarthTurnTime, 360.f)));
    // The timer belongs to the scene and does not depend on the earth or the wave being found, so
    // grouping follows even when those nodes are missing.
    scheduleOnce([this](float) { goGroupScene(); }, kSailTime, "goGroupScene");
    SFAnimation::getInstance()->playAnimation(seekWidgetByName(root, "WaveImg"), "SeaWave2", true, nullptr, false);
}

void SignScene::goGroupScene()
{
    // Return can be pressed while the ship is still sailing; the scene change it asked for then
    // stands.
    if (_leaving) return;
    Director* director = Director::getInstance();
    if (CommonTools::getInstance()->sceneEntryMode == SceneEntryMode::Pushed) {
        // Grouping takes the roll call's place over the hub, in one switch: the
        // hub is not entered in between, and the mode stays Pushed.
        _leaving = true;
        // Created before the pop, while this scene is still in place. If it comes back null, the
        // pop alone leads back to the hub.
        GroupScene* grouping = GroupScene::create();
        director->popScene();
        if (grouping) director->pushScene(grouping);
        return;
    }
    if (GroupScene* grouping = GroupScene::create()) {
        _leaving = true;
        director->replaceScene(grouping);
    }
}
