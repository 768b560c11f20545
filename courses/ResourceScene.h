// The resource overview: one panel per grade 1 to 5 with the lectures present on
// this computer, the lectures the course server lists, the progress of the grade's
// running download and a state text. A panel's download button queues the grade's
// offered lectures, "DownAllBtn" the missing lectures of every grade (the five
// grades then download side by side), and a panel's "ManageBtn" opens the lecture
// management screen of its grade. Grade choice opens the overview, its
// "ReturnBtn" goes back there.
//
// While it is shown the overview receives the catalogue's callbacks, bound
// through its own life token: a report that comes after the screen has gone
// (however it went) reaches nothing. The downloads themselves belong to
// CourseManager and go on after the screen is left.
#pragma once

#include <string>

#include "app/BaseScene.h"
#include "app/LifeToken.h"
#include "cocos2d.h"

class ResourceScene : public BaseScene {
public:
    // Autoreleased, or null (the scene deleted) when init fails.
    static ResourceScene* create();
    ~ResourceScene() override;

    // The engine's init, initData, initUI ("LoginBg.mp3" as music when none
    // plays), then the catalogue's three callbacks bound to this screen. False
    // when the engine's init fails.
    bool init() override;
    // Loads "ResourceScene.csb" as root, wires "ReturnBtn" (animated) and
    // "DownAllBtn" with the click sound, then refreshPanels.
    void initUI() override;

    // For each grade whose panel "Panel<g>" is under root: shown; "LocalNum" and
    // "ServerNum" the present and listed counts; "ManageBtn" and "DownloadBg" get
    // click listeners without sound (replaced at every redraw); "Text" becomes
    // "Str_Finish" when present >= listed, then "Str_Downloading" while the grade
    // has a running download, and keeps its text otherwise. The bar is left alone.
    // A missing panel, or a node missing from a panel, is passed over.
    void refreshPanels();

    // The grade's management screen replaces this one; nothing switches when it
    // cannot be built.
    void onManageBtn(int grade);
    // Queues the grade's offered lectures in state None that this program can
    // play (stage by stage, lecture by lecture) and starts the grade's queue when
    // it has no running download; then the redraw and the box "ResourceStr2".
    void onDownloadGrade(int grade);
    // The same for every grade, passing over present lectures too, each grade's
    // queue started right after its lectures are queued; then the redraw and the
    // box "ResourceStr1".
    void onDownAllBtn();
    // Empties the catalogue's callbacks, then grade choice replaces this screen.
    void onReturnBtn();

    // ---- the catalogue's callbacks ----
    // The grade's bar shows the lecture's progress, its "Text" "Str_Downloading".
    // A grade without a panel, or outside 1 to 5, changes nothing.
    void onDownloadProgress(const std::string& lessonId);
    // The grade's bar full, "Text" "Str_Downloading" while lectures are still
    // missing, else "Str_Finish"; then the redraw.
    void onDownloadFinished(const std::string& lessonId, const std::string& zipPath);
    // A package that did not unpack: the counts have changed, so the redraw.
    void onUnpackFailed(const std::string& lessonId);

    // The loaded "ResourceScene.csb"; null when it could not be loaded.
    cocos2d::Node* root = nullptr;

protected:
    ResourceScene() = default;

private:
    // "Panel<grade>" under root, or null (also for a grade outside 1 to 5).
    cocos2d::Node* panelOf(int grade) const;
    // Queues the grade's lectures as onDownloadGrade does (present ones passed
    // over too when asked), then starts the grade's queue when it stands free.
    static void queueGrade(int grade, bool passOverPresent);

    LifeToken _life;
};
