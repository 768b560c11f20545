// Grade choice.
#include "GradeScene.h"

#include <string>

#include "LectureDemoScene.h"
#include "LoginScene.h"
#include "app/AudioManager.h"
#include "app/CommonTools.h"
#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "courses/CourseManager.h"
#include "courses/ResourceScene.h"
#include "editor/CSLoader.h"
#include "lesson/SubManage.h"

using namespace cocos2d;

namespace {

// Builds the grade screen and routes its touches to the next scene. Creation runs the base init,
// which builds the layout, before the music is started; each entry then starts the animation
// preload and the course requests. A card's touch leaves the chosen grade in the shared SubManage
// before the lecture scene is created, so that scene can already find it there.
const char kLayout[] = "GradeScene.csb";
const char kClickSound[] = "ClickNormal.mp3";
const char kMusic[] = "LoginBg.mp3";
// The "Perload.plist" key of the entry animations.
const char kAnimations[] = "Grade";
constexpr int kGradeCount = 5;
constexpr float kPressSeconds = 0.3f;
// An absolute target scale, not a factor on the card's present one, so a repeated press ends at
// 1.02 again.
constexpr float kPressScale = 1.02f;

} // namespace

GradeScene* GradeScene::create()
{
    auto* scene = new (std::nothrow) GradeScene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

GradeScene::~GradeScene() = default;

bool GradeScene::initWithLoginMusic(BaseScene& scene)
{
    // The qualified call bypasses virtual dispatch. A plain scene.init() would come back here
    // through GradeScene::init and recurse without end.
    if (!scene.BaseScene::init()) return false;
    // A running music (the one of the screen before) goes on unchanged.
    AudioManager::getInstance()->playMusic(kMusic);
    return true;
}

bool GradeScene::init()
{
    return initWithLoginMusic(*this);
}

void GradeScene::onEnter()
{
    BaseScene::onEnter();
    SFAnimation::getInstance()->preload(kAnimations, _life.guard([this] { playEnterAnimations(); }));
    // On every entry; the replies (or the failure's message box) come at later ticks.
    CourseManager::getInstance()->requestCourses();
}

void GradeScene::initUI()
{
    rootNode = CSLoader::createNode(kLayout);
    // A missing layout does not fail init: the scene still opens, without buttons, and rootNode
    // stays null, which playEnterAnimations checks.
    if (!rootNode) return;
    addChild(rootNode);

    addButtonListener(rootNode, [this] { goLoginScene(); }, true, kClickSound, "ReturnBtn");
    addButtonListener(rootNode, [this] { goResourceScene(); }, true, kClickSound, "ResManageBtn");

    for (int i = 1; i <= kGradeCount; ++i) {
        auto* card = dynamic_cast<ui::Widget*>(seekWidgetByName(rootNode, "GradeBtn" + std::to_string(i)));
        if (!card) continue;
        card->addTouchEventListener(
            [this](Ref* sender, ui::Widget::TouchEventType type) { onGradeBtnTouch(sender, type); });
    }
}

void GradeScene::onGradeBtnTouch(Ref* sender, ui::Widget::TouchEventType type)
{
    if (type != ui::Widget::TouchEventType::ENDED) return;
    auto* card = dynamic_cast<ui::Widget*>(sender);
    if (!card) return;
    // The grade comes from the tag, not from the number in the card's name: tag 20003 gives 20003
    // - 20000 = 3. It is stored at once, 0.3 s before the scene changes.
    SubManage::getInstance()->grade = card->getTag() - kGradeTagBase;
    // The card is the scene's own: the switch runs while the scene is still there.
    card->runAction(Sequence::create(ScaleTo::create(kPressSeconds, kPressScale),
                                     CallFunc::create([this] { goLectureDemoScene(); }), nullptr));
    card->setHighlighted(true);
}

void GradeScene::goLectureDemoScene()
{
    // When create returns null, the present scene simply stays on screen.
    if (LectureDemoScene* next = LectureDemoScene::create()) Director::getInstance()->replaceScene(next);
}

void GradeScene::goLoginScene()
{
    if (LoginScene* next = LoginScene::create()) Director::getInstance()->replaceScene(next);
}

void GradeScene::goResourceScene()
{
    if (ResourceScene* next = ResourceScene::create()) Director::getInstance()->replaceScene(next);
}

void GradeScene::playEnterAnimations()
{
    if (!rootNode) return;
    const ValueVector names = CommonTools::getPlistValueVector("Perload.plist", kAnimations);
    SFAnimation* player = SFAnimation::getInstance();
    // Counts from 1 to match the anchor names: names[0] plays at "AniPos1". A skipped entry still
    // uses up its number, so names[2] belongs to "AniPos3" even when names[1] is not a string.
    for (std::size_t i = 1; i <= names.size(); ++i) {
        const Value& name = names[i - 1];
        if (name.getType() != Value::Type::STRING) continue;
        Node* anchor = seekWidgetByName(rootNode, "AniPos" + std::to_string(i));
        if (!anchor) continue;
        // Null for a name the player does not know: that one is skipped.
        player->playAnimation(anchor, name.asString(), true, nullptr, false);
    }
}
