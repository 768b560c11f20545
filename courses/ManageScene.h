// The lecture management screen of one grade (SubManage::grade, set by the
// resource overview): the grade's title, four stage buttons and twelve rows, one
// per lecture of the chosen stage (SubManage::stage). Each row shows where its
// lecture stands: not offered (an overlay), to download, waiting, its percentage
// while downloading, downloaded, or an update available. A row touch starts,
// pauses, overtakes or updates its lecture; a row's delete button removes the
// lecture's files from the network resource folder after a confirmation.
// "DownAllBtn" queues the stage's missing lectures, "ReturnBtn" goes back to the
// overview.
//
// The screen keeps no state of its own: every redraw reads the catalogue, the
// local database and NetRes afresh. While it is shown it receives the
// catalogue's callbacks, bound through its own life token.
#pragma once

#include <string>

#include "app/BaseScene.h"
#include "app/LifeToken.h"
#include "cocos2d.h"

class ManageScene : public BaseScene {
public:
    // Tags of the stage buttons: this base + the stage.
    static constexpr int kStageTagBase = 30000;
    static constexpr int kRows = 12;

    // Autoreleased, or null (the scene deleted) when init fails.
    static ManageScene* create();
    ~ManageScene() override;

    // The engine's init, initData, initUI, "LoginBg.mp3" as music when none plays,
    // then the catalogue's three callbacks bound to this screen. False when the
    // engine's init fails.
    bool init() override;
    // Loads "ManageScene.csb" as rootNode; the grade's title picture
    // "Resouse/img_Title<grade>.png"; "ReturnBtn" (animated) and "DownAllBtn" with
    // the click sound; the stage buttons without sound; stage 1 highlighted and
    // chosen; refreshLectures.
    void initUI() override;

    // Redraws the twelve rows of the shown grade and stage (see the .cpp for the
    // two tables). A row, or a part of one, missing from the layout is passed over.
    void refreshLectures();

    // The touched stage button alone highlighted, its stage (tag - 30000) chosen,
    // the rows redrawn.
    void onStageBtn(cocos2d::Ref* sender);
    // A row touch: not offered -> "LectureStr4"; needs a newer program -> the
    // update prompt (both without a redraw). Otherwise by state: Waiting -> the
    // grade's running download pauses and this one starts; None -> queued and
    // started; Downloading -> paused; Downloaded -> nothing. Then the redraw.
    void onDownloadBtn(cocos2d::Ref* sender, int row);
    // The confirmation "ManageStr1" with the grade's and stage's names and the
    // row; its "Button2" runs deleteLecture, "Button1" only closes.
    void onDeleteBtn(cocos2d::Ref* sender, int row);
    // Removes the lecture's files from NetRes (the lesson file, its movies and
    // sounds by the configured endings, its folder, a package still waiting to be
    // unpacked), its database row, and its place in the catalogue (None, not
    // queued, counted one less, received total 0); then the redraw. Missing files
    // are passed over silently; nothing outside NetRes is touched, and without a
    // network resource folder nothing is removed.
    void deleteLecture(int row);
    // Queues the stage's offered lectures that are in state None, not present and
    // playable by this program, in row order, and starts the grade's queue when it
    // has no running download; then the redraw.
    void onDownAllBtn();
    // Empties the catalogue's callbacks, then the overview replaces this screen.
    void onReturnBtn();

    // ---- the catalogue's callbacks ----
    // For the shown grade and stage only: the lecture's row shows its percentage.
    void onDownloadProgress(const std::string& lessonId);
    // The redraw; the arrived lecture's delete button shown (its lesson file comes
    // with the unpack, later, so the redraw alone would hide it).
    void onDownloadFinished(const std::string& lessonId, const std::string& zipPath);
    // A package that did not unpack: the redraw (its row reads "Str_Download"
    // again, without a delete button).
    void onUnpackFailed(const std::string& lessonId);

    // The loaded "ManageScene.csb"; null when it could not be loaded.
    cocos2d::Node* rootNode = nullptr;

protected:
    ManageScene() = default;

private:
    // The lesson id of the row in the shown grade and stage.
    static std::string lessonIdOfRow(int row);
    // The row of a lesson id of the shown grade and stage; 0 for any other id.
    static int rowOf(const std::string& lessonId);
    cocos2d::Node* rowNode(int row) const;
    cocos2d::Node* deleteButton(int row) const;
    // The delete button of the row shown and wired to onDeleteBtn.
    void showDeleteButton(int row);

    LifeToken _life;
};
