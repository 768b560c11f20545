// Lecture choice.
#include "LectureDemoScene.h"

#include <string>

#include "GradeScene.h"
#include "SignScene.h"
#include "app/CommonTools.h"
#include "app/TipsManager.h"
#include "app/UIHelpers.h"
#include "editor/CSLoader.h"
#include "lesson/SubManage.h"
#include "ui/CocosGUI.h"

using namespace cocos2d;

namespace {

// Offers the lectures of the chosen grade as buttons and starts the one clicked. initData reads
// the grade's entries into `lectures` and empties the roster and scores; initUI then ties each
// entry to a button by its index, so `lectures` must keep its order and size while the screen
// lives. A click looks the entry up again, checks that its lesson file exists, and only then
// stores stage and lecture in SubManage and moves to the roll call.
const char kLayout[] = "LectureDemo.csb";
const char kLectureList[] = "DemoConfig.plist";
const char kClickSound[] = "ClickNormal.mp3";

// An entry as a dictionary; anything else reads as one without keys.
const ValueMap& entryMap(const Value& entry)
{
    return entry.asValueMap();
}

} // namespace

LectureDemoScene* LectureDemoScene::create()
{
    auto* scene = new (std::nothrow) LectureDemoScene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

LectureDemoScene::~LectureDemoScene()
{
    lectures.clear();
}

bool LectureDemoScene::init()
{
    return GradeScene::initWithLoginMusic(*this);
}

void LectureDemoScene::initData()
{
    // The list is keyed by the grade as text: grade 3 reads the key "3".
    lectures = CommonTools::getPlistValueVector(kLectureList, std::to_string(SubManage::getInstance()->grade));
    // A lecture starts with an empty roster; the group count is kept for grouping.
    CommonTools* tools = CommonTools::getInstance();
    tools->students.clear();
    tools->groupScores.fill(0);
}

void LectureDemoScene::initUI()
{
    rootNode = CSLoader::createNode(kLayout);
    if (!rootNode) return;
    addChild(rootNode);

    addButtonListener(rootNode, [this] { goGradeScene(); }, true, kClickSound, "ReturnBtn");

    for (std::size_t i = 0; i < lectures.size(); ++i) {
        auto* button = dynamic_cast<ui::Widget*>(seekWidgetByName(rootNode, "Lecture" + std::to_string(i + 1)));
        // An entry without a button is passed over; the later ones keep their own numbers, entry 2
        // still on "Lecture3".
        if (!button) continue;
        const ValueMap& entry = entryMap(lectures[i]);
        button->setVisible(true);
        button->setTouchEnabled(true);
        const int index = static_cast<int>(i);
        button->addClickEventListener([this, index](Ref* sender) { onLectureBtn(sender, index); });

        const std::string picture = CommonTools::entryOf(entry, "ImageName").asString();
        if (auto* image = dynamic_cast<ui::ImageView*>(button)) {
            // The engine logs a picture it cannot load; an entry naming none is
            // logged here. The button opens its lecture either way.
            if (picture.empty()) {
                log("lecture choice: entry %d of grade %d names no picture", index + 1, SubManage::getInstance()->grade);
            } else {
                image->loadTexture(picture, ui::Widget::TextureResType::LOCAL);
            }
        }
        if (auto* title = dynamic_cast<ui::Text*>(seekWidgetByName(button, "LectureTitle")))
            title->setString(CommonTools::entryOf(entry, "Name").asString());
    }
}

void LectureDemoScene::onLectureBtn(Ref*, int index)
{
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (index < 0 || static_cast<std::size_t>(index) >= lectures.size()) return;
    const ValueMap& entry = entryMap(lectures[static_cast<std::size_t>(index)]);
    const int stage = CommonTools::entryOf(entry, "StageID").asInt();
    const int lecture = CommonTools::entryOf(entry, "LectureID").asInt();
    SubManage* lesson = SubManage::getInstance();
    // Formed from numbers only, so nothing of the list's texts reaches a path.
    const std::string lessonFile = StringUtils::format("%d%d%.2d.plist", lesson->grade, stage, lecture);
    // With grade 3, stage 1 and lecture 5 the file is "3105.plist"; the lecture is padded to at
    // least two digits.
    if (!CommonTools::isFileExist(lessonFile)) {
        TipsManager::getInstance()->showTipByKey("GradeStr2");
        return;
    }
    // Stored after the file check, so a refused click keeps the earlier choice, and before the
    // roll call is built.
    lesson->stage = stage;
    lesson->lecture = lecture;
    if (SignScene* next = SignScene::create()) Director::getInstance()->replaceScene(next);
}

void LectureDemoScene::goGradeScene()
{
    // If the new scene cannot be built, this one stays on screen.
    if (GradeScene* next = GradeScene::create()) Director::getInstance()->replaceScene(next);
}
