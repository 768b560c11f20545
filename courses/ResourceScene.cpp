// The resource overview.
#include "ResourceScene.h"

#include "app/TipsManager.h"
#include "app/UIHelpers.h"
#include "classroom/GradeScene.h"
#include "courses/CourseManager.h"
#include "courses/ManageScene.h"
#include "courses/ResourceScreens.h"
#include "editor/CSLoader.h"
#include "lesson/SubManage.h"
#include "ui/CocosGUI.h"

using namespace cocos2d;
using namespace resourcescreens;

namespace {

// Shows each grade's download standing and turns button touches into queued lectures. A download
// touch passes lectures through mayQueue and queue, starts the grade's queue and redraws;
// CourseManager then reports back through the callbacks bound in init, which update one panel or
// redraw them all. The counts are read from CourseManager at every redraw, so none are stored
// here. Every panel is looked up under root, so initUI has to load the layout before anything can
// be drawn.
const char kLayout[] = "ResourceScene.csb";
constexpr int kGrades = 5;
constexpr int kStages = 4;
constexpr int kLectures = 12;

} // namespace

ResourceScene* ResourceScene::create()
{
    auto* scene = new (std::nothrow) ResourceScene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    // Deleting null is harmless, so a failed allocation and a failed init share this exit.
    delete scene;
    return nullptr;
}

ResourceScene::~ResourceScene() = default;

bool ResourceScene::init()
{
    // The music of the screen before (the same file) runs on.
    return initScreen(*this, _life);
}

void ResourceScene::initUI()
{
    root = CSLoader::createNode(kLayout);
    // Without a layout init still succeeds and binds the callbacks; panelOf then returns null and
    // the reports draw nothing.
    if (!root) return;
    addChild(root);
    addButtonListener(root, [this] { onReturnBtn(); }, true, kClickSound, "ReturnBtn");
    addButtonListener(root, [this] { onDownAllBtn(); }, false, kClickSound, "DownAllBtn");
    refreshPanels();
}

Node* ResourceScene::panelOf(int grade) const
{
    // Under the layout's root only: the course client's waiting panel, which lies
    // on the running scene while a request runs, has a "Panel1" of its own.
    if (!root || grade < 1 || grade > kGrades) return nullptr;
    return seekWidgetByName(root, StringUtils::format("Panel%d", grade));
}

void ResourceScene::refreshPanels()
{
    CourseManager* manager = CourseManager::getInstance();
    for (int grade = 1; grade <= kGrades; ++grade) {
        Node* panel = panelOf(grade);
        if (!panel) continue;
        panel->setVisible(true);
        const int present = manager->getDownloadedCount(grade);
        const int listed = manager->getTotalCount(grade);
        setText(panel, "LocalNum", StringUtils::format("%d", present));
        setText(panel, "ServerNum", StringUtils::format("%d", listed));
        // The listener that is running may be the one replaced here: the widget
        // calls a copy of it.
        if (auto* manage = dynamic_cast<ui::Widget*>(seekWidgetByName(panel, "ManageBtn")))
            manage->addClickEventListener([this, grade](Ref*) { onManageBtn(grade); });
        if (auto* download = dynamic_cast<ui::Widget*>(seekWidgetByName(panel, "DownloadBg"))) {
            // A widget with touch disabled never delivers a click, whatever listener it carries.
            download->setTouchEnabled(true);
            download->addClickEventListener([this, grade](Ref*) { onDownloadGrade(grade); });
        }
        // The order matters: a running download overwrites the finished text. A grade with nothing
        // listed counts as finished too, since 0 >= 0.
        if (present >= listed) setText(panel, "Text", text("Str_Finish"));
        if (!manager->getCurrentDownload(StringUtils::format("%d", grade)).empty())
            setText(panel, "Text", text("Str_Downloading"));
    }
}

void ResourceScene::queueGrade(int grade, bool passOverPresent)
{
    for (int stage = 1; stage <= kStages; ++stage) {
        for (int lecture = 1; lecture <= kLectures; ++lecture) {
            const std::string id = lessonIdOf(grade, stage, lecture);
            // Queueing moves the lecture out of state None, so a second touch finds it refused by
            // mayQueue and adds no duplicate. Grade 2 runs through 2101 to 2112, then 2201, up to
            // 2412.
            if (mayQueue(id, passOverPresent)) queue(id);
        }
    }
    startGradeWhenFree(grade);
}

void ResourceScene::onManageBtn(int grade)
{
    // Set before create, because the new screen draws this grade while it is being built.
    SubManage::getInstance()->grade = grade;
    // The new screen takes the callbacks over in its init, before this one goes.
    if (ManageScene* next = ManageScene::create()) Director::getInstance()->replaceScene(next);
}

void ResourceScene::onDownloadGrade(int grade)
{
    // False lets lectures already present be queued again, unlike onDownAllBtn.
    queueGrade(grade, false);
    refreshPanels();
    TipsManager::getInstance()->showTipByKey("ResourceStr2");
}

void ResourceScene::onDownAllBtn()
{
    for (int grade = 1; grade <= kGrades; ++grade) queueGrade(grade, true);
    refreshPanels();
    TipsManager::getInstance()->showTipByKey("ResourceStr1");
}

void ResourceScene::onReturnBtn()
{
    // Only the reports end here; the queues and running downloads are not touched.
    clearCallbacks();
    if (GradeScene* next = GradeScene::create()) Director::getInstance()->replaceScene(next);
}

void ResourceScene::onDownloadProgress(const std::string& lessonId)
{
    if (lessonId.empty()) return;
    // The first digit of the id is the grade: "3207" gives 3. Any other character falls outside 1
    // to 5 and panelOf answers null.
    Node* panel = panelOf(lessonId[0] - '0');
    if (!panel) return;
    setBar(panel, static_cast<float>(CourseManager::getInstance()->getProgress(lessonId)));
    setText(panel, "Text", text("Str_Downloading"));
}

void ResourceScene::onDownloadFinished(const std::string& lessonId, const std::string& /*zipPath*/)
{
    if (lessonId.empty()) return;
    const int grade = lessonId[0] - '0';
    if (Node* panel = panelOf(grade)) {
        CourseManager* manager = CourseManager::getInstance();
        setBar(panel, 100.f);
        const bool missing = manager->getDownloadedCount(grade) < manager->getTotalCount(grade);
        // This text survives the redraw below when lectures are missing and no download is
        // current: with 10 of 12 present, refreshPanels then writes neither text.
        setText(panel, "Text", text(missing ? "Str_Downloading" : "Str_Finish"));
    }
    refreshPanels();
}

void ResourceScene::onUnpackFailed(const std::string& /*lessonId*/)
{
    refreshPanels();
}
