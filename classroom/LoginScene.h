// The first screen: the teacher types a user name and a password (on-screen
// keyboard or physical keyboard), which are checked against "DefaultData" of
// "Configs.plist"; a passed check stops the music and switches by name to the
// video scene with the login movie, after which grade choice follows. The screen
// also shows the version, an about panel, the entry animations of "Login" and a
// button that ends the program.
#pragma once

#include <future>
#include <string>

#include "app/BaseScene.h"
#include "cocos2d.h"
#include "ui/CocosGUI.h"

class LoginScene : public BaseScene {
public:
    // Autoreleased, or null when init fails.
    static LoginScene* create();

    // Waits for a login check still running on its worker (at most one check's
    // time); its result is dropped.
    ~LoginScene() override;
    void onEnter() override;
    // Leaving the screen drops the result of a running login check.
    void onExit() override;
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

    // Button handlers. The login button starts the login check on a worker thread
    // (the password hash is slow on purpose) with copies of the configuration and
    // the typed texts; the screen keeps ticking and acts on the outcome on the first
    // tick after the check ends. A press while a check runs is ignored.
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
    // A login check was started and its outcome is still to come.
    bool isCheckingLogin() const { return loginCheck.valid() && loginCheckWanted; }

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

private:
    // Run on every tick while a login check is outstanding: acts on its outcome
    // once the worker is done.
    void pollLoginCheck();
    // What a passed check does: the music stops and the login movie plays.
    void loginPassed();

    // The running (or finished, not yet collected) login check.
    std::future<bool> loginCheck;
    // Its outcome is still wanted: false once the screen has left.
    bool loginCheckWanted = false;
};
