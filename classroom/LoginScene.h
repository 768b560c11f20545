// The first screen: the teacher types a user name and a password (on-screen
// keyboard or physical keyboard), which are checked against "DefaultData" of
// "Configs.plist"; a passed check stops the music and switches by name to the
// video scene with the login movie, after which grade choice follows. The screen
// also shows the version, an about panel, the entry animations of "Login" and a
// button that ends the program.
#pragma once

#include <string>

#include "app/BaseScene.h"
#include "cocos2d.h"
#include "ui/CocosGUI.h"

class LoginScene : public BaseScene {
public:
    // Autoreleased, or null when init fails.
    static LoginScene* create();

    ~LoginScene() override;
    void onEnter() override;
    bool init() override;
    void initUI() override;

    // Listener of both text fields (attach, detach, insert text, delete backward).
    void onTextFieldEvent(cocos2d::Ref* sender, cocos2d::ui::TextField::EventType type);
    // Replaces any open keyboard by a new closable one bound to the field.
    void openKeyboard(cocos2d::ui::TextField* field);
    // Places the cursor after the text the field shows (inside the field once a
    // long text scrolls).
    void updateCursor(cocos2d::ui::TextField* field);

    // The keyboard's callbacks, bound to one field.
    void onKeyboardInput(const std::string& text, cocos2d::ui::TextField* field);
    void onKeyboardDelete(cocos2d::ui::TextField* field);
    void onKeyboardClear(cocos2d::ui::TextField* field);
    void onKeyboardClosed();

    // Button handlers.
    void onLoginBtn();
    void onExitBtn();
    void onAboutBtn();
    void onCloseBtn();

    void initAboutPanel();
    void showAbout();
    void hideAbout();
    // Plays the "Login" animations of "Perload.plist" on "AniPos1", "AniPos2", ...
    void playEnterAnimations();

    // Whether the typed pair is accepted by the "DefaultData" dictionary: the
    // name equals one of "Username" (exact bytes) and the password matches
    // "PasswordHash" when present (constant-time comparison of a salted
    // PBKDF2-HMAC-SHA256), else equals "Password". Neither present: nobody passes.
    static bool checkLogin(const cocos2d::ValueMap& defaultData, const std::string& name,
                           const std::string& password);

    // Root of "LoginScene.csb", child of the scene.
    cocos2d::Node* rootNode = nullptr;
    // The text cursor, child of the scene; null until a field is first attached.
    cocos2d::Sprite* cursor = nullptr;
    // The cursor's endless blink, retained.
    cocos2d::Action* cursorBlink = nullptr;
    cocos2d::ui::TextField* userNameField = nullptr;
    cocos2d::ui::TextField* passwordField = nullptr;
    // The about panel is shown.
    bool aboutOpen = false;

protected:
    LoginScene() = default;
    // Where the cursor goes for the field: after the text the field shows.
    static cocos2d::Vec2 cursorPosition(cocos2d::ui::TextField* field);
};
