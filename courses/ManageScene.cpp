// The lecture management screen.
#include "ManageScene.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/CommonTools.h"
#include "app/PlatformFunc.h"
#include "app/TipsManager.h"
#include "app/UIHelpers.h"
#include "courses/CourseManager.h"
#include "courses/LocalStorage.h"
#include "courses/ResourceScene.h"
#include "courses/ResourceScreens.h"
#include "editor/CSLoader.h"
#include "lesson/SubManage.h"
#include "ui/CocosGUI.h"

using namespace cocos2d;
using namespace resourcescreens;

namespace {

const char kLayout[] = "ManageScene.csb";
// The title pictures are named so in the content.
const char kTitleFormat[] = "Resouse/img_Title%d.png";
constexpr int kStages = 4;

int shownGrade()
{
    return SubManage::getInstance()->grade;
}

int shownStage()
{
    return SubManage::getInstance()->stage;
}

// The display name under the number in a dictionary of "Configs.plist"; "" when
// the dictionary or the entry is missing.
std::string configuredName(const std::string& dictionary, int number)
{
    const ValueMap names = CommonTools::getPlistValueMap("Configs.plist", dictionary);
    return CommonTools::entryOf(names, StringUtils::format("%d", number)).asString();
}

// The name endings of a lecture's files under "movie/" or "mp3/". An ending that
// would leave that folder ("/", "\" or "..") is dropped.
std::vector<std::string> safeEndings(const std::string& key)
{
    std::vector<std::string> endings;
    for (const Value& value : CommonTools::getPlistValueVector("Configs.plist", key)) {
        if (value.getType() != Value::Type::STRING) continue;
        const std::string& ending = value.asString();
        if (ending.find_first_of("/\\") != std::string::npos || ending.find("..") != std::string::npos) continue;
        endings.push_back(ending);
    }
    return endings;
}

} // namespace

ManageScene* ManageScene::create()
{
    auto* scene = new (std::nothrow) ManageScene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

ManageScene::~ManageScene() = default;

bool ManageScene::init()
{
    // The music of the screen before (the same file) runs on.
    return initScreen(*this, _life);
}

void ManageScene::initUI()
{
    rootNode = CSLoader::createNode(kLayout);
    if (!rootNode) return;
    addChild(rootNode);

    if (auto* title = dynamic_cast<ui::ImageView*>(seekWidgetByName(rootNode, "TitleImg")))
        title->loadTexture(StringUtils::format(kTitleFormat, shownGrade()), ui::Widget::TextureResType::LOCAL);
    addButtonListener(rootNode, [this] { onReturnBtn(); }, true, kClickSound, "ReturnBtn");
    addButtonListener(rootNode, [this] { onDownAllBtn(); }, false, kClickSound, "DownAllBtn");
    for (int stage = 1; stage <= kStages; ++stage) {
        auto* button = dynamic_cast<ui::Widget*>(seekWidgetByName(rootNode, StringUtils::format("StageBtn%d", stage)));
        if (!button) continue;
        button->addClickEventListener([this](Ref* sender) { onStageBtn(sender); });
        if (stage == 1) button->setHighlighted(true);
    }
    SubManage::getInstance()->stage = 1;
    refreshLectures();
}

std::string ManageScene::lessonIdOfRow(int row)
{
    return lessonIdOf(shownGrade(), shownStage(), row);
}

int ManageScene::rowOf(const std::string& lessonId)
{
    if (lessonId.size() != 4 || lessonId[0] - '0' != shownGrade() || lessonId[1] - '0' != shownStage()) return 0;
    const int row = std::atoi(lessonId.substr(2, 2).c_str());
    return row >= 1 && row <= kRows ? row : 0;
}

Node* ManageScene::rowNode(int row) const
{
    return rootNode ? seekWidgetByName(rootNode, StringUtils::format("DownloadBg%d", row)) : nullptr;
}

Node* ManageScene::deleteButton(int row) const
{
    return rootNode ? seekWidgetByName(rootNode, StringUtils::format("DeleteBtn%d", row)) : nullptr;
}

void ManageScene::showDeleteButton(int row)
{
    auto* button = dynamic_cast<ui::Widget*>(deleteButton(row));
    if (!button) return;
    button->setVisible(true);
    button->addClickEventListener([this, row](Ref* sender) { onDeleteBtn(sender, row); });
}

// Each row by the lecture's state:
//
//   Waiting      "Str_Waiting"       bar = percent
//   Downloading  "<percent>%"        bar = percent
//   Downloaded   "Str_Downloaded"    bar 100, delete button when present
//   None         by the table below, bar 100
//
// None: a lecture the server does not offer (or whose list has not arrived) lies
// under the overlay "Image" ("Text1" = "Str_Download", a touch shows
// "LectureStr4"; the row's own "Text" keeps what it showed). Otherwise the
// database row's hash against the server's:
//
//   no stored hash            any          "Str_Download"
//   equal to the server's     present      "Str_Downloaded", state Downloaded, delete button
//   equal to the server's     not present  "Str_Download"
//   different                 present      "Str_Update", delete button
//   different                 not present  "Str_Update"
void ManageScene::refreshLectures()
{
    if (!rootNode) return;
    CourseManager* manager = CourseManager::getInstance();
    for (int r = 1; r <= kRows; ++r) {
        const std::string id = lessonIdOfRow(r);
        // The listeners replaced here may include the one that is running (a row
        // touch redraws from inside it): the widget calls a copy.
        if (auto* remove = dynamic_cast<ui::Widget*>(deleteButton(r))) {
            remove->setVisible(false);
            remove->addClickEventListener([this, r](Ref* sender) { onDeleteBtn(sender, r); });
        }
        auto* row = dynamic_cast<ui::Widget*>(rowNode(r));
        if (!row) continue;
        row->setTouchEnabled(true);
        row->addClickEventListener([this, r](Ref* sender) { onDownloadBtn(sender, r); });
        auto* overlay = dynamic_cast<ui::Widget*>(seekWidgetByName(row, "Image"));
        if (overlay) overlay->setVisible(false);

        const int percent = manager->getProgress(id);
        switch (manager->getCourseState(id)) {
        case DownloadState::Waiting:
            setText(row, "Text", text("Str_Waiting"));
            setBar(row, static_cast<float>(percent));
            break;
        case DownloadState::Downloading:
            setText(row, "Text", StringUtils::format("%d%%", percent));
            setBar(row, static_cast<float>(percent));
            break;
        case DownloadState::Downloaded:
            setText(row, "Text", text("Str_Downloaded"));
            setBar(row, 100.f);
            if (CommonTools::isLessonDownloaded(id)) showDeleteButton(r);
            break;
        case DownloadState::None: {
            setBar(row, 100.f);
            const CourseRecord record = manager->getCourseRecord(id);
            if (record.url.empty()) {
                if (overlay) {
                    overlay->setVisible(true);
                    overlay->setTouchEnabled(true);
                    overlay->addClickEventListener(
                        [](Ref*) { TipsManager::getInstance()->showTipByKey("LectureStr4"); });
                    setText(overlay, "Text1", text("Str_Download"));
                }
                break;
            }
            const CourseRecord stored = LocalStorage::getInstance()->getCourseData(record.gradeId, record.lectureId);
            const bool present = CommonTools::isLessonDownloaded(id);
            if (stored.hash.empty()) {
                setText(row, "Text", text("Str_Download"));
            } else if (stored.hash == record.hash) {
                setText(row, "Text", text(present ? "Str_Downloaded" : "Str_Download"));
                if (present) {
                    manager->setCourseState(id, DownloadState::Downloaded);
                    showDeleteButton(r);
                }
            } else {
                setText(row, "Text", text("Str_Update"));
                if (present) showDeleteButton(r);
            }
            break;
        }
        }
    }
}

void ManageScene::onStageBtn(Ref* sender)
{
    auto* chosen = dynamic_cast<ui::Widget*>(sender);
    if (!chosen || !rootNode) return;
    for (int stage = 1; stage <= kStages; ++stage) {
        if (auto* button = dynamic_cast<ui::Widget*>(seekWidgetByName(rootNode, StringUtils::format("StageBtn%d", stage))))
            button->setHighlighted(false);
    }
    chosen->setHighlighted(true);
    SubManage::getInstance()->stage = chosen->getTag() - kStageTagBase;
    refreshLectures();
}

void ManageScene::onDownloadBtn(Ref* /*sender*/, int row)
{
    CourseManager* manager = CourseManager::getInstance();
    const std::string id = lessonIdOfRow(row);
    const std::string current = manager->getCurrentDownload(id.substr(0, 1));
    const CourseRecord record = manager->getCourseRecord(id);
    if (record.url.empty()) {
        TipsManager::getInstance()->showTipByKey("LectureStr4");
        return;
    }
    if (!CommonTools::isVersionSupported(record.version)) {
        CommonTools::showUpdatePrompt();
        return;
    }
    switch (manager->getCourseState(id)) {
    case DownloadState::Waiting:
        // The touched lecture overtakes the running one, which waits at its place.
        if (!current.empty()) manager->pauseDownload(current);
        manager->startDownload(id);
        break;
    case DownloadState::None:
        manager->setCourseState(id, DownloadState::Waiting);
        manager->startDownload(id);
        break;
    case DownloadState::Downloading:
        manager->pauseDownload(id);
        manager->clearCurrentDownload(id);
        break;
    case DownloadState::Downloaded:
        break;
    }
    refreshLectures();
}

void ManageScene::onDownAllBtn()
{
    for (int r = 1; r <= kRows; ++r) {
        const std::string id = lessonIdOfRow(r);
        if (mayQueue(id, true)) queue(id);
    }
    startGradeWhenFree(shownGrade());
    refreshLectures();
}

void ManageScene::onDeleteBtn(Ref* /*sender*/, int row)
{
    const std::string gradeName = configuredName("GradeName", shownGrade());
    const std::string stageName = configuredName("StageName", shownStage());
    const std::string format = CommonTools::getPlistString("Strings.plist", "ManageStr1");
    // A text that does not take the two names and the number is shown as it is.
    const std::string message = CommonTools::formatTakes(format, "ssd")
                                    ? StringUtils::format(format.c_str(), gradeName.c_str(), stageName.c_str(), row)
                                    : format;
    // The box goes with the screen without calling back; the token covers a late
    // touch all the same.
    TipsManager::getInstance()->showTip(message, _life.guard([this, row] { deleteLecture(row); }), nullptr);
}

void ManageScene::deleteLecture(int row)
{
    // Every path below lies in NetRes; without it they would be relative to the
    // working folder.
    const std::string netRes = PlatformFunc::getNetResPath();
    if (netRes.empty()) return;
    CourseManager* manager = CourseManager::getInstance();
    const std::string id = lessonIdOfRow(row);

    CommonTools::removeFile(id + ".plist", "");
    for (const std::string& ending : safeEndings("PicAndMovie")) CommonTools::removeFile("movie/" + id + ending, "");
    for (const std::string& ending : safeEndings("Mp3Name")) CommonTools::removeFile("mp3/" + id + ending, "");
    if (PlatformFunc::isDirectory(netRes + id)) PlatformFunc::deleteDirectory(netRes + id);
    // A package that arrived and still waits for its unpack would bring the
    // lecture back, without a row and out of reach of any delete button.
    const std::string zip = netRes + id + ".zip";
    auto& waiting = LocalStorage::getInstance()->zipQueue;
    waiting.erase(std::remove(waiting.begin(), waiting.end(), zip), waiting.end());
    CommonTools::removeFile(id + ".zip", "");

    LocalStorage::getInstance()->deleteCourseData(shownGrade(), shownStage() * 100 + row);

    // A transfer of the lecture (an update started after the box opened) ends
    // here, so that no arrival records it again.
    if (manager->getCurrentDownload(id.substr(0, 1)) == id) manager->pauseDownload(id);
    manager->setCourseState(id, DownloadState::None);
    manager->dequeueDownload(id);
    manager->addDownloadedCount(id, -1);
    CourseEntry entry = manager->getCourseEntry(id);
    entry.received = 0.0;
    manager->setCourseEntry(id, entry);
    refreshLectures();
}

void ManageScene::onReturnBtn()
{
    clearCallbacks();
    if (ResourceScene* next = ResourceScene::create()) Director::getInstance()->replaceScene(next);
}

void ManageScene::onDownloadProgress(const std::string& lessonId)
{
    const int row = rowOf(lessonId);
    if (row == 0) return;
    Node* node = rowNode(row);
    const int percent = CourseManager::getInstance()->getProgress(lessonId);
    setBar(node, static_cast<float>(percent));
    setText(node, "Text", StringUtils::format("%d%%", percent));
}

void ManageScene::onDownloadFinished(const std::string& lessonId, const std::string& /*zipPath*/)
{
    refreshLectures();
    if (const int row = rowOf(lessonId)) showDeleteButton(row);
}

void ManageScene::onUnpackFailed(const std::string& /*lessonId*/)
{
    refreshLectures();
}
