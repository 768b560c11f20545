// The login screen.
#include "LoginScene.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <system_error>
#include <utility>

#include "KeyBordLayer.h"
#include "PasswordHash.h"
#include "app/AudioManager.h"
#include "app/CommonTools.h"
#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "editor/CSLoader.h"
#include "platform/Platform.h"

using namespace cocos2d;

namespace {

constexpr int kFieldZOrder = 100;
constexpr int kLogoZOrder = 105;
// Tag of the about panel's scale action, so a new one replaces a running one.
constexpr int kAboutScaleTag = 5101;
constexpr float kAboutScaleTime = 0.25f;
constexpr float kBlinkTime = 0.5f;
// The cursor is a strip this wide cut from its image; the fields keep room for it
// after their text.
constexpr float kCursorWidth = 2.f;

const char kConfigs[] = "Configs.plist";
const char kLoginMovie[] = "movie/Login.mp4";
// The picture the video screen shows first, while it opens the movie.
const char kVideoLoadingPicture[] = "Loading/Loading_Bg.jpg";
const char kClickSound[] = "ClickNormal.mp3";
// Key of the per-tick poll for the login check's outcome.
const char kLoginCheckPoll[] = "loginCheckPoll";

// Plain values compare as their text; arrays, dictionaries and nothing never match.
bool scalarText(const Value& value, std::string& out)
{
    switch (value.getType()) {
    case Value::Type::STRING:
    case Value::Type::INTEGER:
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE:
    case Value::Type::BOOLEAN:
        out = value.asString();
        return true;
    default:
        return false;
    }
}

void setText(Node* root, const char* name, const std::string& text)
{
    if (auto* label = dynamic_cast<ui::Text*>(seekWidgetByName(root, name))) label->setString(text);
}

} // namespace

LoginScene* LoginScene::create()
{
    auto* scene = new (std::nothrow) LoginScene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

LoginScene::~LoginScene()
{
    if (cursorBlink) cursorBlink->release();
    cursorBlink = nullptr;
    // A login check still running touches only its own copies; the member future
    // waits for it as it is destroyed.
}

bool LoginScene::init()
{
    if (!BaseScene::init()) return false;
    // A layout without the fields or buttons the screen needs gives no screen.
    if (!rootNode || !userNameField || !passwordField) return false;
    AudioManager::getInstance()->playMusic("LoginBg.mp3");
    cursor = nullptr;
    cursorBlink = nullptr;
    return true;
}

void LoginScene::onEnter()
{
    BaseScene::onEnter();
    SFAnimation::getInstance()->preload("Login", [this] { playEnterAnimations(); });
}

void LoginScene::onExit()
{
    // The outcome of a check still running is for a screen that is gone: the poll
    // stops, and the worker ends on its own (collected by the next press or the
    // destructor).
    unschedule(kLoginCheckPoll);
    loginCheckWanted = false;
    BaseScene::onExit();
}

void LoginScene::initUI()
{
    Node* root = CSLoader::createNode("LoginScene.csb");
    if (!root) return;
    auto* name = dynamic_cast<ui::TextField*>(seekWidgetByName(root, "UserName"));
    auto* password = dynamic_cast<ui::TextField*>(seekWidgetByName(root, "PassWord"));
    Node* login = seekWidgetByName(root, "LoginBtn");
    Node* exit = seekWidgetByName(root, "ExitBtn");
    if (!name || !password || !login || !exit) return;

    rootNode = root;
    addChild(rootNode);
    userNameField = name;
    passwordField = password;
    // The typed password is only ever drawn masked.
    passwordField->setPasswordEnabled(true);
    for (ui::TextField* field : {userNameField, passwordField}) {
        field->setCursorRoom(kCursorWidth);
        field->setTouchEnabled(true);
        field->setLocalZOrder(kFieldZOrder);
        field->addEventListener(
            [this](Ref* sender, ui::TextField::EventType type) { onTextFieldEvent(sender, type); });
    }
    login->setLocalZOrder(kFieldZOrder);
    exit->setLocalZOrder(kFieldZOrder);

    addButtonListener(rootNode, [this] { onLoginBtn(); }, true, kClickSound, "LoginBtn");
    addButtonListener(rootNode, [this] { onExitBtn(); }, true, kClickSound, "ExitBtn");
    if (Node* about = addButtonListener(rootNode, [this] { onAboutBtn(); }, false, kClickSound, "AboutBtn"))
        about->setVisible(true);
    addButtonListener(rootNode, [this] { onCloseBtn(); }, false, kClickSound, "CloseBtn");

    setText(rootNode, "versionText", CommonTools::getPlistString(kConfigs, "Version"));
    initAboutPanel();
}

void LoginScene::initAboutPanel()
{
    aboutOpen = true;
    showAbout();
    const ValueMap about = CommonTools::getPlistValueMap(kConfigs, "About");
    std::string company, phone;
    if (auto it = about.find("ComName"); it != about.end()) scalarText(it->second, company);
    if (auto it = about.find("TelNum"); it != about.end()) scalarText(it->second, phone);
    setText(rootNode, "NameText", company);
    setText(rootNode, "TelText", phone);
}

void LoginScene::showAbout()
{
    Node* panel = seekWidgetByName(rootNode, "AboutBg");
    if (!panel) return;
    panel->setVisible(true);
    panel->stopActionByTag(kAboutScaleTag);
    Action* scale = ScaleTo::create(kAboutScaleTime, 1.0f);
    scale->setTag(kAboutScaleTag);
    panel->runAction(scale);
}

void LoginScene::hideAbout()
{
    Node* panel = seekWidgetByName(rootNode, "AboutBg");
    if (!panel) return;
    panel->stopActionByTag(kAboutScaleTag);
    Action* scale = ScaleTo::create(kAboutScaleTime, 0.0f);
    scale->setTag(kAboutScaleTag);
    panel->runAction(scale);
}

void LoginScene::onAboutBtn()
{
    if (aboutOpen)
        hideAbout();
    else
        showAbout();
    aboutOpen = !aboutOpen;
}

void LoginScene::onCloseBtn()
{
    hideAbout();
    aboutOpen = false;
}

Vec2 LoginScene::cursorPosition(ui::TextField* field)
{
    // After what the field draws (the password field's masks, a long text's
    // scrolled end), measured from the field's own position.
    return Vec2(field->getPositionX() + field->getCursorX(), field->getPositionY());
}

void LoginScene::onTextFieldEvent(Ref* sender, ui::TextField::EventType type)
{
    auto* field = dynamic_cast<ui::TextField*>(sender);
    if (!field) return;
    switch (type) {
    case ui::TextField::EventType::ATTACH_WITH_IME: {
        if (!cursor) {
            const float height = static_cast<float>(static_cast<int>(field->getContentSize().height));
            cursor = Sprite::create("Common/Image_Cursor.png", Rect(0, 0, kCursorWidth, height));
            if (cursor) {
                cursor->setAnchorPoint(Vec2(0.f, 0.5f));
                addChild(cursor);
                cursorBlink = RepeatForever::create(Sequence::create(FadeOut::create(kBlinkTime),
                                                                     FadeIn::create(kBlinkTime)));
                cursorBlink->retain();
                cursor->runAction(cursorBlink);
            }
        }
        if (cursor) {
            cursor->setVisible(true);
            cursor->setPosition(cursorPosition(field));
        }
        openKeyboard(field);
        break;
    }
    case ui::TextField::EventType::DETACH_WITH_IME:
        break;
    case ui::TextField::EventType::INSERT_TEXT:
    case ui::TextField::EventType::DELETE_BACKWARD:
        if (cursor) cursor->setVisible(true);
        updateCursor(field);
        break;
    }
}

void LoginScene::updateCursor(ui::TextField* field)
{
    if (!cursor || !field) return;
    cursor->setPosition(cursorPosition(field));
}

void LoginScene::openKeyboard(ui::TextField* field)
{
    if (!rootNode || !field) return;
    if (rootNode->getChildByTag(KeyBordLayer::kTag)) rootNode->removeChildByTag(KeyBordLayer::kTag, true);
    KeyBordLayer* keyboard = KeyBordLayer::create(true);
    if (!keyboard) return;
    const Size win = Director::getInstance()->getWinSize();
    keyboard->keyPanel->setAnchorPoint(Vec2(0.5f, 0.5f));
    keyboard->keyPanel->setPosition(Vec2(win.width / 3.f, win.height / 3.f));
    keyboard->textCallback = [this, field](const std::string& text) { onKeyboardInput(text, field); };
    keyboard->deleteCallback = [this, field] { onKeyboardDelete(field); };
    keyboard->clearCallback = [this, field] { onKeyboardClear(field); };
    keyboard->closeCallback = [this] { onKeyboardClosed(); };
    rootNode->addChild(keyboard, KeyBordLayer::kZOrder, KeyBordLayer::kTag);
}

void LoginScene::onKeyboardInput(const std::string& text, ui::TextField* field)
{
    field->setString(field->getString() + text);
    updateCursor(field);
}

void LoginScene::onKeyboardDelete(ui::TextField* field)
{
    std::string text = field->getString();
    if (!text.empty()) text.pop_back();
    field->setString(text);
    updateCursor(field);
}

void LoginScene::onKeyboardClear(ui::TextField* field)
{
    field->setString(std::string());
    updateCursor(field);
}

void LoginScene::onKeyboardClosed()
{
    if (cursor) cursor->setVisible(false);
}

bool LoginScene::checkLogin(const ValueMap& defaultData, const std::string& name, const std::string& password)
{
    bool nameListed = false;
    if (auto it = defaultData.find("Username"); it != defaultData.end() && it->second.getType() == Value::Type::VECTOR) {
        for (const Value& entry : it->second.asValueVector()) {
            std::string listed;
            if (scalarText(entry, listed) && listed == name) {
                nameListed = true;
                break;
            }
        }
    }

    // The hash, when configured, replaces the plain password; with neither,
    // nobody passes. The password is checked whatever the name, so the time taken
    // does not tell whether the name is listed.
    bool passwordMatches = false;
    if (auto hash = defaultData.find("PasswordHash"); hash != defaultData.end()) {
        passwordMatches = hash->second.getType() == Value::Type::STRING &&
                          PasswordHash::verify(hash->second.asString(), password);
    } else if (auto plain = defaultData.find("Password"); plain != defaultData.end()) {
        std::string configured;
        passwordMatches = scalarText(plain->second, configured) && PasswordHash::constantTimeEquals(configured, password);
    }
    return nameListed && passwordMatches;
}

void LoginScene::onLoginBtn()
{
    if (loginCheck.valid()) {
        // One check at a time; a finished one whose outcome is no longer wanted
        // (the screen left and came back) gives way to this press.
        const bool done = loginCheck.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        if (loginCheckWanted || !done) return;
        loginCheck = std::future<bool>();
    }

    const ValueMap configs = CommonTools::readPlist(kConfigs);
    ValueMap defaultData;
    if (auto it = configs.find("DefaultData"); it != configs.end() && it->second.getType() == Value::Type::MAP)
        defaultData = it->second.asValueMap();
    // The worker gets its own copies: the fields may change, or the screen go,
    // while it runs.
    auto check = [data = std::move(defaultData), name = userNameField->getString(),
                  password = passwordField->getString()] { return checkLogin(data, name, password); };
    try {
        // A copy: the check is still at hand below when no thread could start.
        loginCheck = std::async(std::launch::async, check);
    } catch (const std::system_error&) {
        // No thread to be had: check here, as a slow tick rather than no login.
        std::promise<bool> now;
        now.set_value(check());
        loginCheck = now.get_future();
    }
    loginCheckWanted = true;
    schedule([this](float) { pollLoginCheck(); }, kLoginCheckPoll);

    // Meanwhile the texture loader decodes the video screen's first picture, so
    // that the tick of a passed check does not decode a full-screen image as well.
    if (CommonTools::isFileExist(kVideoLoadingPicture))
        Director::getInstance()->getTextureCache()->addImageAsync(kVideoLoadingPicture, nullptr);
}

void LoginScene::pollLoginCheck()
{
    if (!loginCheck.valid() || loginCheck.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    unschedule(kLoginCheckPoll);
    const bool passed = loginCheck.get() && loginCheckWanted;
    loginCheckWanted = false;
    // A failed check shows nothing: both fields keep their text.
    if (passed) loginPassed();
}

void LoginScene::loginPassed()
{
    AudioManager::getInstance()->stopMusic();
    // Without the movie the video screen moves on to the next screen at once.
    if (!CommonTools::isFileExist(kLoginMovie)) log("login: cannot find the login movie \"%s\"", kLoginMovie);
    const std::map<int, std::string> videos{{1, kLoginMovie}};
    ProcedureRecord record;
    record.videos = &videos;
    record.nextProcedure = "GradeScene";
    replaceScene(&record, "VideoScene");
}

void LoginScene::onExitBtn()
{
    platform::exitProcess(0);
}

void LoginScene::playEnterAnimations()
{
    if (!rootNode) return;
    const ValueVector names = CommonTools::getPlistValueVector("Perload.plist", "Login");
    SFAnimation* player = SFAnimation::getInstance();
    for (std::size_t i = 1; i <= names.size(); ++i) {
        std::string name;
        if (!scalarText(names[i - 1], name)) continue;
        char anchorName[32];
        std::snprintf(anchorName, sizeof anchorName, "AniPos%zu", i);
        Node* anchor = seekWidgetByName(rootNode, anchorName);
        if (!anchor) continue;
        Sprite* sprite = player->playAnimation(anchor, name, true, nullptr, false);
        if (!sprite) continue;
        // The first three lie below the logo, the later ones above it.
        sprite->setLocalZOrder(sprite->getLocalZOrder() + (i <= 3 ? -1 : 1));
    }
    if (Node* logo = seekWidgetByName(rootNode, "LogoImg")) logo->setLocalZOrder(kLogoZOrder);
}
