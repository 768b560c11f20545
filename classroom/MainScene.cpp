// The lesson hub.
#include "MainScene.h"

#include "GroupScene.h"
#include "SignScene.h"
#include "TabLayer.h"
#include "app/CommonTools.h"
#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "editor/CSLoader.h"
#include "lesson/FuncBtnLayer.h"
#include "lesson/NavLayer.h"

using namespace cocos2d;

namespace {

const char kLayout[] = "MainScene.csb";
const char kClickSound[] = "ClickNormal.mp3";

} // namespace

MainScene* MainScene::create()
{
    auto* scene = new (std::nothrow) MainScene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

MainScene::~MainScene()
{
    // The bars go with the hub: nothing may reach them through CommonTools after.
    // A later hub may already have stored its own bars there, so the stored
    // pointers are only compared with this hub's children, never followed.
    CommonTools* tools = CommonTools::getInstance();
    for (Node* child : getChildren()) {
        if (child == static_cast<Node*>(tools->navLayer)) tools->navLayer = nullptr;
        if (child == static_cast<Node*>(tools->funcBtnLayer)) tools->funcBtnLayer = nullptr;
    }
}

bool MainScene::init()
{
    return BaseScene::init();
}

void MainScene::onEnter()
{
    BaseScene::onEnter();
    SFAnimation::getInstance()->preload("Main", nullptr);
}

void MainScene::initUI()
{
    Node* root = CSLoader::createNode(kLayout);
    if (root) addChild(root, kLayoutZOrder);

    CommonTools* tools = CommonTools::getInstance();
    FuncBtnLayer* funcBar = FuncBtnLayer::create();
    if (funcBar) addChild(funcBar, kFuncBtnZOrder);
    tools->funcBtnLayer = funcBar;

    NavLayer* nav = NavLayer::create();
    if (nav) addChild(nav, kNavZOrder);
    tools->navLayer = nav;
    if (nav) nav->select(static_cast<int>(NavLayerTag::Review));

    // Added after the function-button bar at the same order, so it lies above it.
    if (TabLayer* drawer = TabLayer::create()) addChild(drawer, TabLayer::kZOrder);

    if (!root) return;
    addButtonListener(root, [this] { onReturnBtn(); }, true, kClickSound, "ReturnBtn");
    addButtonListener(root, [this] { onSignBtn(); }, false, kClickSound, "SignBtn");
    // The scoreboard and the drawing board are not built yet: their buttons stay
    // in the layout, hidden and unwired.
    for (const char* name : {"ScoreBtn", "DrawBtn"}) {
        if (Node* button = seekWidgetByName(root, name)) button->setVisible(false);
    }
}

void MainScene::onReturnBtn()
{
    if (GroupScene* next = GroupScene::create()) Director::getInstance()->replaceScene(next);
}

void MainScene::onSignBtn()
{
    // Set before the roll call is built: it reads the mode to know it was pushed.
    CommonTools::getInstance()->sceneEntryMode = SceneEntryMode::Pushed;
    if (SignScene* next = SignScene::create()) Director::getInstance()->pushScene(next);
}
