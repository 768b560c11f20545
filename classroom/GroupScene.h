// Grouping: the pupils signed in at the roll call go into 2, 3 or 4 groups. The
// teacher drags head icons from a paged list of the ungrouped (four to a page)
// onto the groups' areas and back, or lets the screen draw even groups; Confirm
// opens the lesson hub, asking first while pupils are still without a group.
//
// Reached on the lesson road from the roll call (replaced in) and pushed over the
// lesson hub (CommonTools::sceneEntryMode Pushed), from the hub's roll call or
// from the scoreboard, which also leaves a callback for the screen's end.
#pragma once

#include <functional>
#include <vector>

#include "app/BaseScene.h"
#include "app/CommonTools.h"
#include "app/LifeToken.h"
#include "cocos2d.h"
#include "ui/CocosGUI.h"

class GroupScene : public BaseScene {
public:
    // Icons per page of the ungrouped list.
    static constexpr int kPageSize = 4;

    // Autoreleased, or null when init fails.
    static GroupScene* create();

    // Runs closeCallback (when set) first, once, then lets the icons go.
    ~GroupScene() override;
    // The engine's init, initData, initUI, the music, closeCallback cleared, the
    // scene's touch listener (touches passed on), both redraws and the per-frame
    // update.
    bool init() override;
    // No panel yet, page 1; a group count of 0 becomes 2. Earlier groups stay.
    void initData() override;
    // "GroupScene.csb" and its buttons; the current count's button highlighted
    // and its "GroupPanel" shown.
    void initUI() override;

    // The drag of a head icon onto a group, onto the list or back.
    virtual bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);
    virtual void onTouchMoved(cocos2d::Touch* touch, cocos2d::Event* event);
    virtual void onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event);

    // Redraws the ungrouped list on its page (or "ListNonePanel" for none).
    void refreshList();
    // Redraws every group's icons on their seats.
    void refreshGroups();
    // "PageText11" = the page, "PageText12" = the number of pages.
    void updatePageText();
    // Keeps the page within the pages and shows the page buttons that apply.
    void update(float dt) override;

    // Signed-in pupils; those of them in no group; copies of those in group g, in
    // roster order.
    int countSignedStudents() const;
    int countUngroupedStudents() const;
    std::vector<StudentRecord> getGroupStudents(int group) const;
    // Pages of four over every signed-in pupil, grouped or not.
    int pageCount() const;

    void onPageBtn(int step);
    void onGroupCountBtn(int count);
    void onRandomBtn();
    void onResetBtn();
    void onConfirmBtn();
    void confirmAndLeave();
    void onReturnBtn();

    // Group sizes of a random grouping: `signedIn` pupils over `groups` groups
    // (2 to 4), the larger shares where the table puts them. Empty for another
    // number of groups.
    static std::vector<int> randomQuotas(int signedIn, int groups);
    // Scale of the icons on the seats, by group count.
    static float seatScale(int groups);

    // Root of "GroupScene.csb", child of the scene.
    cocos2d::Node* root = nullptr;
    // The shown "GroupPanel<count>"; null until set.
    cocos2d::ui::Widget* groupPanel = nullptr;
    // The highlighted "GroupBtn<count>".
    cocos2d::ui::Widget* countBtn = nullptr;
    // Page of the ungrouped list, from 1 (0 with nobody signed in).
    int page = 1;
    // The icon being dragged; null when none.
    cocos2d::Node* draggedIcon = nullptr;
    // The dragged icon's position when the drag began.
    cocos2d::Vec2 dragOrigin;
    // Run by the destructor when set (the scoreboard rebuilds itself there).
    std::function<void()> closeCallback;
    // The icons of the list and of the seats, children of root.
    std::vector<cocos2d::Node*> listIcons;
    std::vector<cocos2d::Node*> groupIcons;

protected:
    GroupScene() = default;

private:
    // A pupil's icon, tagged with its seat number, at a point of root.
    cocos2d::Node* addIcon(const StudentRecord& student, const cocos2d::Vec2& position);
    // Where the icon of the s-th pupil (from 1) of group g goes; false when the
    // group has neither a seat nor an area.
    bool seatPosition(int group, int seat, cocos2d::Vec2& out) const;
    // The pupil whose seat number is the icon's tag; null when none has it.
    static StudentRecord* studentOfIcon(const cocos2d::Node* icon);
    // The icon is one of those drawn now.
    bool isShownIcon(const cocos2d::Node* icon) const;
    // Every pupil back to no group, page 1, both redrawn.
    void regroupFromScratch();
    // Leaves by the entry mode and sets it to Sequence.
    void leave();
    void setPageButtons(bool upShown, bool downShown);

    cocos2d::ui::Widget* pageUpBtn = nullptr;
    cocos2d::ui::Widget* pageDownBtn = nullptr;
    // The scene has asked the director to leave; a second leave is ignored.
    bool _leaving = false;
    // Silences the message box's callback once the screen is gone.
    LifeToken _life;
};
