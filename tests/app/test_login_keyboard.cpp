// The login screen and its on-screen keyboard: building the screen, typing with
// the keys and the physical keyboard, the cursor, the about panel, the entry
// animations, the login check (plain and hashed password, run on a worker while
// the screen keeps ticking) and what a passed check hands to the by-name switch,
// and long texts kept inside the shipped screen's fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/AudioManager.h"
#include "app/ProcedureManager.h"
#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "classroom/KeyBordLayer.h"
#include "classroom/LoginScene.h"
#include "classroom/PasswordHash.h"
#include "editor/CSLoader.h"
#include "editor/LayoutBuilder.h"
#include "render/Screenshot.h"
#include "support/Images.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"
#include "ui/CocosGUI.h"
#include "video/VideoScene.h"

using namespace cocos2d;
using namespace cocos2d::layout;
using namespace cbtest;

namespace {

const char kFont[] = CLASSBRIDGE_SOURCE_DIR "/tests/fonts/DejaVuSansMono.ttf";
constexpr float kFontSize = 24.f;
// The fields are anchored at (0, 0.5), so these points are the middle of their left edges. The
// cursor tests use them as the place where an empty field's cursor stands.
const Vec2 kNamePos(500, 420);
const Vec2 kPasswordPos(500, 340);
// Inside the screen, outside every key, field and button.
const Vec2 kBackground(1100, 550);

// A keyboard of a few keys: three letters, "7", shift, delete, clear, a key with
// a tag of no meaning, then a gap before a tenth key.
void registerKeyboardLayout(bool withPanel = true)
{
    NodeBuilder keys = panel("BgImg", 820, 300);
    // The first number is the tag that decides what a key does, the second its label. 1000 marks a
    // letter key, whose "?" the keyboard replaces; 1001 sends its own label; 1002 is shift, 1003
    // delete and 1004 clear.
    const std::vector<std::pair<int, std::string>> table = {{1000, "?"}, {1000, "?"}, {1000, "?"}, {1001, "7"},
                                                            {1002, "Shift"}, {1003, "Del"}, {1004, "Clr"}, {77, "!"}};
    for (std::size_t i = 0; i < table.size(); ++i)
        keys.child(button("KeyBtn" + std::to_string(i + 1)).tag(table[i].first).pos(40.f + 70.f * i, 150).size(60, 60)
                       .child(text("Text", table[i].second).pos(30, 30)));
    // The tag is that of a working text key, so only the missing "KeyBtn9" before it can be the
    // reason that it stays dead.
    keys.child(button("KeyBtn10").tag(1001).pos(760, 150).size(60, 60).child(text("Text", "X").pos(30, 30)));
    NodeBuilder background = panel("BgPanel", 1280, 720);
    // Without this child the layout still loads but holds no "BgImg", which is the case where the
    // keyboard must refuse to be created.
    if (withPanel) background.child(keys);
    LayoutBuilder(node("KeyRoot").size(1280, 720).child(background)).registerAs("KeyBordLayer.csb");
}

void registerLoginLayout()
{
    // "AboutBtn" starts hidden and "AboutBg" starts at scale 0, so the tests can tell that the
    // screen itself brings them up. There are four "AniPos" nodes for the five entries of the
    // preload list.
    LayoutBuilder(node("LoginRoot").size(1280, 720)
                      .child(textField("UserName").pos(kNamePos.x, kNamePos.y).anchor(0, 0.5f).size(300, 40)
                                 .font(kFont, kFontSize))
                      .child(textField("PassWord").pos(kPasswordPos.x, kPasswordPos.y).anchor(0, 0.5f).size(300, 40)
                                 .font(kFont, kFontSize).password(true))
                      .child(button("LoginBtn").pos(1000, 420).size(160, 60))
                      .child(button("ExitBtn").pos(1200, 690).size(80, 40))
                      .child(button("AboutBtn").pos(80, 690).size(80, 40).visible(false))
                      .child(panel("AboutBg", 300, 200).pos(950, 50).scale(0)
                                 .child(text("NameText"))
                                 .child(text("TelText").pos(0, 40))
                                 .child(button("CloseBtn").pos(270, 170).size(40, 40)))
                      .child(text("versionText").pos(1200, 20))
                      .child(node("AniPos1").pos(100, 100))
                      .child(node("AniPos2").pos(200, 100))
                      .child(node("AniPos3").pos(300, 100))
                      .child(node("AniPos4").pos(400, 100))
                      .child(imageView("LogoImg").pos(640, 650)))
        .registerAs("LoginScene.csb");
}

// Decodes the waiting frame loads at once; true once the loading screen is gone.
bool preloadDone()
{
    // Called again on each step by runUntil, so loads that are queued only after earlier ones have
    // finished are completed too.
    Director::getInstance()->getTextureCache()->completeAllAsyncLoads();
    return SFAnimation::getInstance()->getLoadingLayer() == nullptr;
}

float widthOf(const std::string& text)
{
    // Measured with the font and size of the layout's fields, so a test can work out the cursor's
    // x as the field's left edge plus this width. An empty text counts as 0 without building a
    // label.
    return text.empty() ? 0.f : Label::createWithTTF(text, kFont, kFontSize)->getContentSize().width;
}

ValueVector listOf(const std::vector<std::string>& names)
{
    ValueVector list;
    for (const auto& n : names) list.push_back(Value(n));
    return list;
}

ui::Widget* widget(Node* root, const std::string& name)
{
    // Gives null both when the name is not found and when the node is not a widget.
    return dynamic_cast<ui::Widget*>(seekWidgetByName(root, name));
}

// What the login hands to the by-name switch. Until the test ends "VideoScene"
// builds an empty marker node; then the program's own video scene is back.
struct SwitchCapture {
    int calls = 0;
    std::map<int, std::string> videos;
    std::string nextProcedure;
    // Starts at a value the login does not pass, so the 0 expected later can only have come from
    // the record.
    int endAction = -1;
    bool musicStoppedFirst = false;

    SwitchCapture()
    {
        // The builder keeps a pointer to this object, so the capture must stay where it is and
        // outlive every switch to "VideoScene" made while it is registered.
        ProcedureManager::registerScene("VideoScene", ProcedureManager::ByReplaceOrPush,
                                        [this](const ProcedureRecord* record) -> Node* {
                                            ++calls;
                                            // Read at the moment the next scene is built: this
                                            // tells music stopped before the switch from music
                                            // stopped some time after it.
                                            musicStoppedFirst = AudioManager::getInstance()->musicId ==
                                                                experimental::AudioEngine::INVALID_AUDIO_ID;
                                            if (record) {
                                                // The map is copied, not pointed to, so the tests
                                                // can read it after the builder has returned and the
                                                // record may be gone.
                                                if (record->videos) videos = *record->videos;
                                                nextProcedure = record->nextProcedure;
                                                endAction = record->endAction;
                                            }
                                            return Node::create();
                                        });
    }
    ~SwitchCapture()
    {
        // Replaces the builder that refers to this object, so no later switch can call into a
        // destroyed capture.
        ProcedureManager::registerScene("VideoScene", ProcedureManager::ByReplaceOrPush,
                                        [](const ProcedureRecord* record) -> Node* { return VideoScene::create(record); });
    }
};

// Taps the login button; its handler runs once the press animation is over, so
// steps until the check has started.
bool pressLogin(Stage& stage, LoginScene* screen)
{
    stage.tapNode("LoginBtn");
    return stage.runUntil([&] { return screen->isCheckingLogin(); }, 60);
}

// The check runs on a worker: steps in real time until its outcome is in (the
// switch asked for, or the check over without one). The screen is not looked at
// once a switch was asked for (it goes with that tick).
bool awaitLoginOutcome(Stage& stage, LoginScene* screen, const SwitchCapture& capture)
{
    return stage.waitUntil([&] { return capture.calls > 0 || !screen->isCheckingLogin(); });
}

// Opens the keyboard alone on an empty scene. Every callback appends to one list, with "<del>",
// "<clr>" and "<close>" as markers, so a test checks both what was sent and in which order.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerKeyboardLayout();
        scene = Scene::create();
        stage.run(scene);
    }
    void TearDown() override { CSLoader::unregisterLayout("KeyBordLayer.csb"); }

    KeyBordLayer* open(bool closable)
    {
        KeyBordLayer* keyboard = KeyBordLayer::create(closable);
        EXPECT_NE(keyboard, nullptr);
        if (!keyboard) return nullptr;
        // Centred at (640, 360), the 820 by 300 panel covers x 230 to 1050 and y 210 to 510, and
        // its keys lie between y 330 and 390. The touches that are meant to hit or miss the panel
        // rely on these numbers.
        keyboard->keyPanel->setAnchorPoint(Vec2(0.5f, 0.5f));
        keyboard->keyPanel->setPosition(Vec2(640, 360));
        keyboard->textCallback = [this](const std::string& t) { sent.push_back(t); };
        keyboard->deleteCallback = [this] { sent.push_back("<del>"); };
        keyboard->clearCallback = [this] { sent.push_back("<clr>"); };
        keyboard->closeCallback = [this] { sent.push_back("<close>"); };
        scene->addChild(keyboard, KeyBordLayer::kZOrder, KeyBordLayer::kTag);
        stage.step();
        return keyboard;
    }
    std::string label(int key) const
    {
        auto* t = dynamic_cast<ui::Text*>(stage.find("KeyBtn" + std::to_string(key))->getChildByName("Text"));
        return t ? t->getString() : "<none>";
    }
    void press(int key) { stage.tapNode("KeyBtn" + std::to_string(key)); }

    Stage stage;
    ProgramFolder folder;
    Scene* scene = nullptr;
    std::vector<std::string> sent;
};

// Opens the login screen on small layouts and files written for each test. SetUp must put
// everything in place before openScreen, since the screen reads its layout, configuration and
// animation lists while it is built. Frame loads wait until a test completes them.
class LoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The audio manager is a singleton and outlives a test; music left playing would blur the
        // checks of whether the login stopped it.
        AudioManager::getInstance()->stopMusic();
        // Loads now stay pending until completed by hand, so no loader thread runs at a time of
        // its own and a test can look at what is waiting.
        Director::getInstance()->getTextureCache()->setManualAsyncLoading(true);
        registerKeyboardLayout();
        registerLoginLayout();
        LayoutBuilder(node("LoadingRoot").size(1280, 720).child(panel("LoadingBg", 1280, 720).touch(true).child(
                          loadingBar("LoadingBar").pos(640, 100).size(600, 20))))
            .registerAs("LoadingLayer.csb");
        folder.setSearchPaths({"anim/"});
        writePNG(folder, "Common/Image_Cursor.png", 4, 64);
        folder.write("LoginBg.mp3", "music");
        // The entries that stay the same are filled in before writeLogin, which writes the whole
        // map to "Configs.plist". Calling it again replaces just "DefaultData", and the version
        // and about texts remain.
        configs["Version"] = Value("3.4");
        ValueMap about;
        about["ComName"] = Value("ACME School Tools");
        about["TelNum"] = Value("+1 555 0100");
        configs["About"] = Value(about);
        writeLogin(false);
        // An entry's place in the list picks its anchor, so the second entry tests an unknown name
        // and the fifth an anchor that the layout lacks.
        writeAnimations({"Ani", "Nope", "Ani", "Ani", "Ani"});
    }
    void TearDown() override
    {
        // Registered layouts outlive the fixture, so they are taken out again lest a later test
        // build its screen from them.
        for (const char* f : {"KeyBordLayer.csb", "LoginScene.csb", "LoadingLayer.csb"}) CSLoader::unregisterLayout(f);
        AudioManager::getInstance()->stopMusic();
        // Loads a test left waiting are dropped, not handed to the loader thread.
        Director::getInstance()->getTextureCache()->unbindAllImageAsync();
        Director::getInstance()->getTextureCache()->setManualAsyncLoading(false);
    }

    // "teacher" and "demo" with the password "1234", plain or as the slow hash the
    // program ships (so that the check runs for a while on its worker).
    void writeLogin(bool hashed)
    {
        // Starts from an empty map each time, so switching to the hash leaves no plain "Password"
        // behind from an earlier call.
        ValueMap login;
        login["Username"] = Value(listOf({"teacher", "demo"}));
        if (hashed)
            login["PasswordHash"] = Value(slowHash());
        else
            login["Password"] = Value("1234");
        configs["DefaultData"] = Value(login);
        folder.writePlist("Configs.plist", configs);
    }
    static const std::string& slowHash()
    {
        // A function static, so the costly derivation runs once, on first use, and the tests share
        // the result.
        static const std::string entry = PasswordHash::makeEntry("1234", "0123456789abcdef");
        return entry;
    }

    // Presses the login button and waits for the check's outcome.
    void login(const SwitchCapture& capture)
    {
        // A failed ASSERT leaves this helper only, not the test that called it; the test goes on
        // to its own checks.
        ASSERT_TRUE(pressLogin(stage, screen));
        EXPECT_TRUE(awaitLoginOutcome(stage, screen, capture));
    }

    void writeAnimations(const std::vector<std::string>& loginList)
    {
        ValueMap ani;
        // Two frames counted from 1 match the files "Ani1.png" and "Ani2.png" written below.
        ani["Frames"] = Value(2);
        ani["Begin"] = Value(1);
        ani["Delay"] = Value(0.5);
        ani["Loop"] = Value(1);
        ValueMap animations;
        animations["Ani"] = Value(ani);
        folder.writePlist("anim/Animations.plist", animations);
        for (int i = 1; i <= 2; ++i) writePNG(folder, "anim/Ani/Ani" + std::to_string(i) + ".png", 8, 8);
        ValueMap perload;
        perload["Login"] = Value(listOf(loginList));
        folder.writePlist("anim/Perload.plist", perload);
    }

    LoginScene* openScreen()
    {
        // The new screen replaces the one of an earlier call as the running scene, and the member
        // is set to it, so the helpers below act on the latest screen. The member becomes null
        // when creation fails.
        LoginScene* s = LoginScene::create();
        EXPECT_NE(s, nullptr);
        if (s) stage.run(s);
        screen = s;
        // The entry animations load behind the loading screen first.
        EXPECT_TRUE(stage.runUntil(preloadDone));
        return s;
    }
    // Null while no keyboard is open; tests use this to see whether it was attached or removed.
    Node* keyboard() const { return screen->rootNode->getChildByTag(KeyBordLayer::kTag); }
    std::size_t keyboardCount() const
    {
        std::size_t n = 0;
        // Adds 1 for each match. getChildByTag stops at the first child with the tag and would
        // hide a second keyboard left behind when the focus changes.
        for (Node* child : screen->rootNode->getChildren()) n += child->getTag() == KeyBordLayer::kTag;
        return n;
    }
    // Searches below the open keyboard only, so the keyboard must be there before a key is
    // pressed.
    void press(int key) { stage.tapNode(seekWidgetByName(keyboard(), "KeyBtn" + std::to_string(key))); }
    // The cursor is not there until a field first gets the focus; (-1, -1) matches no field
    // position, so a missing cursor fails the comparison.
    Vec2 cursorAt() const { return screen->cursor ? screen->cursor->getPosition() : Vec2(-1, -1); }

    Stage stage;
    ProgramFolder folder;
    NullAudio audio;
    ValueMap configs;
    LoginScene* screen = nullptr;
};

} // namespace

// ---- the on-screen keyboard ---------------------------------------------------------

TEST_F(KeyboardTest, LettersFollowTheShiftKeyAndOtherKeysSendTheirText)
{
    KeyBordLayer* keyboard = open(false);
    ASSERT_NE(keyboard, nullptr);
    ASSERT_EQ(keyboard->letterKeys.size(), 3u);
    EXPECT_EQ(keyboard->keyPanel, stage.find("BgImg"));
    // The layout gives all three letter keys the label "?", so "a", "b" and "c" come from the
    // keyboard, handed out in key order.
    EXPECT_EQ((std::vector<std::string>{label(1), label(2), label(3)}), (std::vector<std::string>{"a", "b", "c"}));

    press(2);
    press(4);
    press(5);  // shift: no callback
    EXPECT_TRUE(keyboard->upperCase);
    EXPECT_EQ(label(3), "C");
    press(2);
    press(4);
    press(6);
    press(7);
    press(8);  // a tag of no meaning
    press(5);
    EXPECT_FALSE(keyboard->upperCase);
    EXPECT_EQ(label(1), "a");
    press(10);  // after the gap: not a key
    // Keys 2 and 4 send "b" and "7". After shift the same keys send "B" and "7", so shift changes
    // letters only. Keys 6 and 7 add the two markers, while shift, key 8 and key 10 add nothing.
    EXPECT_EQ(sent, (std::vector<std::string>{"b", "7", "B", "7", "<del>", "<clr>"}));
}

TEST_F(KeyboardTest, ACancelledKeyTouchSendsNothing)
{
    open(false);
    const Rect key = worldBox(stage.find("KeyBtn1"));
    stage.touchDown(Vec2(key.getMidX(), key.getMidY()));
    // The finger leaves the key before it is lifted, which makes the touch a cancelled one rather
    // than a click.
    stage.touchMove(Vec2(5, 5));
    stage.touchUp(Vec2(5, 5));
    EXPECT_TRUE(sent.empty());
}

TEST_F(KeyboardTest, KeysWithoutCallbacksAreSkipped)
{
    KeyBordLayer* keyboard = open(false);
    // Calling an empty std::function throws, so the keyboard has to test each callback before use.
    // Keys 1, 4, 6 and 7 cover a letter, a fixed text, delete and clear.
    keyboard->textCallback = nullptr;
    keyboard->deleteCallback = nullptr;
    keyboard->clearCallback = nullptr;
    for (int key : {1, 4, 6, 7}) press(key);
    EXPECT_TRUE(sent.empty());
}

TEST_F(KeyboardTest, OnlyAClosableKeyboardClosesOnItsBackground)
{
    for (bool closable : {false, true}) {
        SCOPED_TRACE(closable);
        sent.clear();
        open(closable);
        stage.tap(Vec2(50, 50));
        stage.tap(Vec2(640, 250));  // on the key panel between keys: never closes
        stage.step();
        EXPECT_EQ(sent, closable ? std::vector<std::string>{"<close>"} : std::vector<std::string>{});
        EXPECT_EQ(scene->getChildByTag(KeyBordLayer::kTag) == nullptr, closable);
        // Takes away the keyboard that stayed open in the first round, so the second round finds
        // just its own under the tag.
        scene->removeChildByTag(KeyBordLayer::kTag);
    }
}

TEST_F(KeyboardTest, ALayoutWithoutItsKeyPanelGivesNoKeyboard)
{
    // Registers the same name again without the key panel. After that the name is unregistered
    // altogether, so both a damaged layout and an absent one are covered.
    registerKeyboardLayout(false);
    EXPECT_EQ(KeyBordLayer::create(true), nullptr);
    CSLoader::unregisterLayout("KeyBordLayer.csb");
    EXPECT_EQ(KeyBordLayer::create(true), nullptr);
}

// ---- the password entry --------------------------------------------------------------

TEST(PasswordHashTest, EntriesFollowTheDocumentedFormat)
{
    // PBKDF2-HMAC-SHA256("1234", 00 01 .. 0f, 1000 rounds, 32 bytes), worked out independently.
    std::string salt;
    // The salt is built byte by byte because its first byte is zero; taken from a C string it
    // would end up empty.
    for (char c = 0; c < 16; ++c) salt.push_back(c);
    const std::string entry = PasswordHash::makeEntry("1234", salt, 1000);
    EXPECT_EQ(entry, "pbkdf2-sha256$1000$000102030405060708090a0b0c0d0e0f$"
                     "2240ea2a22754a3c4610356ef8e4d7acf25af2ac3d2d11866de97a8b7812c52c");
    EXPECT_TRUE(PasswordHash::verify(entry, "1234"));
    EXPECT_FALSE(PasswordHash::verify(entry, "1235"));
    EXPECT_FALSE(PasswordHash::verify(entry, ""));

    const std::string a = PasswordHash::makeRandomEntry("secret", 10);
    const std::string b = PasswordHash::makeRandomEntry("secret", 10);
    EXPECT_NE(a, b);  // fresh salts
    EXPECT_TRUE(PasswordHash::verify(a, "secret"));
    EXPECT_TRUE(PasswordHash::verify(b, "secret"));
    // A salt of five bytes and a round count of 0 are refused with an empty entry, and an empty
    // entry matches no password, as the next test checks.
    EXPECT_EQ(PasswordHash::makeEntry("x", "short", 10), "");
    EXPECT_EQ(PasswordHash::makeEntry("x", salt, 0), "");
}

TEST(PasswordHashTest, AMalformedEntryMatchesNothing)
{
    const std::string salt = "000102030405060708090a0b0c0d0e0f";
    const std::string hash = "2240ea2a22754a3c4610356ef8e4d7acf25af2ac3d2d11866de97a8b7812c52c";
    // The unchanged entry has to pass first; only then does a failure below come from the one
    // change made to it.
    EXPECT_TRUE(PasswordHash::verify("pbkdf2-sha256$1000$" + salt + "$" + hash, "1234"));
    // The hex digits of the hash may be in either letter case, so the comparison has to be made on
    // their values and not on the text.
    std::string upper = hash;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(PasswordHash::verify("pbkdf2-sha256$1000$" + salt + "$" + upper, "1234"));
    // Most rows break one part of the format: the scheme, the number of fields, the round count,
    // the salt or the hash. The last row is well formed and has the right length, but its final
    // byte is 00 instead of 2c, so a comparison that stopped early would let it through.
    const std::vector<std::string> malformed = {
        "",
        "1234",
        "pbkdf2-sha1$1000$" + salt + "$" + hash,
        "pbkdf2-sha256$1000$" + salt,
        "pbkdf2-sha256$1000$" + salt + "$" + hash + "$",
        "pbkdf2-sha256$0$" + salt + "$" + hash,
        "pbkdf2-sha256$-1000$" + salt + "$" + hash,
        "pbkdf2-sha256$ 1000$" + salt + "$" + hash,
        "pbkdf2-sha256$9999999999$" + salt + "$" + hash,  // would stall the login
        "pbkdf2-sha256$1000$0001$" + hash,                // salt too short
        "pbkdf2-sha256$1000$" + salt + "0$" + hash,       // odd hex
        "pbkdf2-sha256$1000$zz0102030405060708090a0b0c0d0e0f$" + hash,
        "pbkdf2-sha256$1000$" + salt + "$" + hash.substr(0, 16),  // hash too short
        "pbkdf2-sha256$1000$" + salt + "$" + hash.substr(0, 62) + "00",
    };
    for (const std::string& entry : malformed) EXPECT_FALSE(PasswordHash::verify(entry, "1234")) << entry;
}

TEST(LoginCheckTest, TheTypedPairAgainstTheConfiguredLogin)
{
    const std::string hash = PasswordHash::makeEntry("1234", "0123456789abcdef", 1000);
    // A null password leaves the key out of the map, while "" stores an empty one. The two differ:
    // an empty configured password accepts empty fields, a missing one accepts nothing.
    auto data = [](std::vector<std::string> names, const char* password, const std::string& passwordHash) {
        ValueMap map;
        map["Username"] = Value(listOf(names));
        if (password) map["Password"] = Value(password);
        if (!passwordHash.empty()) map["PasswordHash"] = Value(passwordHash);
        return map;
    };
    // A property list can hold the password as an integer; it must still match the typed text
    // "1234".
    ValueMap numeric = data({"teacher"}, nullptr, "");
    numeric["Password"] = Value(1234);
    ValueMap notAList;
    notAList["Username"] = Value("teacher");
    notAList["Password"] = Value("1234");
    // The names here are a map and a list. If they were read as texts they could come out empty
    // and match the empty name, with the empty password matching too.
    ValueMap nested = data({}, "", "");
    nested["Username"] = Value(ValueVector{Value(ValueMap()), Value(ValueVector())});

    struct Row {
        const char* what;
        ValueMap config;
        std::string name, password;
        bool passes;
    };
    // A "PasswordHash" that is present decides alone. Beside the plain "abcd" only "1234", the
    // text behind the hash, passes, and a damaged hash fails even where the plain password would
    // match, so there is no fallback to the weaker form.
    const std::vector<Row> rows = {
        {"hashed, right", data({"teacher", "demo"}, nullptr, hash), "demo", "1234", true},
        {"hashed, wrong", data({"teacher", "demo"}, nullptr, hash), "teacher", "1235", false},
        {"hashed, empty", data({"teacher", "demo"}, nullptr, hash), "teacher", "", false},
        {"hashed, unlisted name", data({"teacher"}, nullptr, hash), "nobody", "1234", false},
        {"hash replaces plain", data({"teacher"}, "abcd", hash), "teacher", "abcd", false},
        {"hash beside plain", data({"teacher"}, "abcd", hash), "teacher", "1234", true},
        {"damaged hash", data({"teacher"}, "1234", "pbkdf2-sha256$0$00$00"), "teacher", "1234", false},
        {"plain, right", data({"teacher", "demo"}, "1234", ""), "teacher", "1234", true},
        {"plain, letter case", data({"teacher"}, "1234", ""), "Teacher", "1234", false},
        {"plain, not trimmed", data({"teacher"}, "1234", ""), "teacher ", "1234", false},
        {"plain, longer", data({"teacher"}, "1234", ""), "teacher", "12345", false},
        {"plain, wrong", data({"teacher"}, "1234", ""), "teacher", "4321", false},
        {"empty name and password", data({"x", ""}, "", ""), "", "", true},
        {"no password, empty fields", data({""}, nullptr, ""), "", "", false},
        {"a number as password", numeric, "teacher", "1234", true},
        {"names not a list", notAList, "teacher", "1234", false},
        {"names that are not texts", nested, "", "", false},
        {"nothing configured", ValueMap(), "", "", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(LoginScene::checkLogin(row.config, row.name, row.password), row.passes) << row.what;
}

TEST(LoginCheckTest, TheShippedConfigurationHoldsOnlyTheHash)
{
    ValueMap configs;
    ASSERT_TRUE(FileUtils::getInstance()->tryGetValueMapFromFile(CLASSBRIDGE_SOURCE_DIR "/res/Plist/Configs.plist",
                                                                 configs));
    const ValueMap& login = configs.at("DefaultData").asValueMap();
    EXPECT_EQ(login.count("Password"), 0u);
    ASSERT_EQ(login.count("PasswordHash"), 1u);
    // rfind with position 0 can match at the start only, so a result of 0 means that the entry
    // begins with this prefix.
    EXPECT_EQ(login.at("PasswordHash").asString().rfind("pbkdf2-sha256$", 0), 0u);
    EXPECT_TRUE(LoginScene::checkLogin(login, "teacher", "1234"));
    EXPECT_TRUE(LoginScene::checkLogin(login, "demo", "1234"));
    EXPECT_FALSE(LoginScene::checkLogin(login, "teacher", "12345"));
}

// ---- the login screen ----------------------------------------------------------------

TEST_F(LoginTest, BuildsTheScreenFromItsLayoutAndConfiguration)
{
    ASSERT_NE(openScreen(), nullptr);
    Node* root = screen->rootNode;
    EXPECT_EQ(root->getParent(), screen);
    EXPECT_EQ(screen->userNameField, seekWidgetByName(root, "UserName"));
    EXPECT_EQ(screen->passwordField, seekWidgetByName(root, "PassWord"));
    EXPECT_TRUE(screen->passwordField->isPasswordEnabled());
    // Order 100 puts these above the keyboard, which is attached at 99, so they can still be
    // tapped while it is open.
    for (const char* name : {"UserName", "PassWord", "LoginBtn", "ExitBtn"}) {
        EXPECT_EQ(seekWidgetByName(root, name)->getLocalZOrder(), 100) << name;
        EXPECT_TRUE(widget(root, name)->isTouchEnabled()) << name;
    }
    EXPECT_TRUE(seekWidgetByName(root, "AboutBtn")->isVisible());
    EXPECT_EQ(dynamic_cast<ui::Text*>(seekWidgetByName(root, "versionText"))->getString(), "3.4");
    EXPECT_EQ(dynamic_cast<ui::Text*>(seekWidgetByName(root, "NameText"))->getString(), "ACME School Tools");
    EXPECT_EQ(dynamic_cast<ui::Text*>(seekWidgetByName(root, "TelText"))->getString(), "+1 555 0100");
    // Neither the cursor nor the keyboard is made with the screen; both come when a field first
    // gets the focus.
    EXPECT_EQ(screen->cursor, nullptr);
    EXPECT_EQ(keyboard(), nullptr);

    // The about panel scales in as the screen opens; the music loops.
    EXPECT_TRUE(screen->aboutOpen);
    stage.advance(0.3f);
    EXPECT_FLOAT_EQ(seekWidgetByName(root, "AboutBg")->getScale(), 1.f);
    ASSERT_FALSE(audio->plays().empty());
    EXPECT_EQ(audio->plays().back().path, "LoginBg.mp3");
    EXPECT_TRUE(audio->plays().back().loop);
}

TEST_F(LoginTest, AboutButtonTogglesThePanelAndCloseAlwaysHidesIt)
{
    ASSERT_NE(openScreen(), nullptr);
    Node* about = seekWidgetByName(screen->rootNode, "AboutBg");
    // Runs one action, gives the panel's scaling time to finish and returns the scale it ended on:
    // 0 is closed, 1 is open.
    auto scaleAfter = [&](const std::function<void()>& act) {
        act();
        stage.advance(0.3f);
        return about->getScale();
    };
    // The panel is still opening by itself at this point; that has to end before the first tap, or
    // the two animations would mix.
    stage.advance(0.3f);
    EXPECT_FLOAT_EQ(scaleAfter([&] { stage.tapNode("AboutBtn"); }), 0.f);
    EXPECT_FALSE(screen->aboutOpen);
    EXPECT_FLOAT_EQ(scaleAfter([&] { stage.tapNode("AboutBtn"); }), 1.f);
    EXPECT_TRUE(screen->aboutOpen);
    EXPECT_FLOAT_EQ(scaleAfter([&] { stage.tapNode("CloseBtn"); }), 0.f);
    EXPECT_FALSE(screen->aboutOpen);
    // Called directly, because the button of a closed panel has no size on the screen to tap. A
    // second close must leave the panel closed and not toggle it open.
    EXPECT_FLOAT_EQ(scaleAfter([&] { screen->onCloseBtn(); }), 0.f);
    EXPECT_FALSE(screen->aboutOpen);
    // The panel is hidden by its scale alone; its visible flag stays set throughout.
    EXPECT_TRUE(about->isVisible());
}

TEST_F(LoginTest, TheKeyboardTypesIntoTheFieldThatHasTheFocus)
{
    ASSERT_NE(openScreen(), nullptr);
    stage.tapNode("UserName");
    ASSERT_NE(keyboard(), nullptr);
    EXPECT_EQ(keyboard()->getLocalZOrder(), 99);
    auto* first = dynamic_cast<KeyBordLayer*>(keyboard());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->keyPanel->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // The screen moves the panel's centre to a third of the design size, about (426.7, 240). Its
    // row of keys then lies between y 210 and 270, clear of both fields.
    EXPECT_EQ(first->keyPanel->getPosition(), Vec2(1280.f / 3, 720.f / 3));
    ASSERT_NE(screen->cursor, nullptr);
    EXPECT_EQ(screen->cursor->getParent(), screen);
    EXPECT_TRUE(screen->cursor->isVisible());
    EXPECT_EQ(screen->cursor->getContentSize(), Size(2, 40));
    EXPECT_EQ(stage.actionCount(screen->cursor), 1u);  // the endless blink
    EXPECT_EQ(cursorAt(), kNamePos);

    // Key 1 types "a", key 5 shifts, key 2 types "B" and key 4 types "7".
    press(1);
    press(5);
    press(2);
    press(4);
    EXPECT_EQ(screen->userNameField->getString(), "aB7");
    EXPECT_EQ(cursorAt(), Vec2(kNamePos.x + widthOf("aB7"), kNamePos.y));

    // The password field takes the focus: a new keyboard, bound to it.
    stage.tapNode("PassWord");
    EXPECT_EQ(keyboardCount(), 1u);
    EXPECT_EQ(cursorAt(), kPasswordPos);
    press(4);
    // Gives a lower-case "c" although shift was still on for the name: the new keyboard starts
    // unshifted.
    press(3);
    EXPECT_EQ(screen->passwordField->getString(), "7c");
    EXPECT_EQ(screen->passwordField->getDisplayedString(), "**");
    EXPECT_EQ(screen->userNameField->getString(), "aB7");
    // The cursor is placed by the text as shown. Measured by "7c" it would stand at the wrong
    // place beside the two stars.
    EXPECT_EQ(cursorAt(), Vec2(kPasswordPos.x + widthOf("**"), kPasswordPos.y));
}

TEST_F(LoginTest, DeleteAndClearEditTheEndOfTheText)
{
    ASSERT_NE(openScreen(), nullptr);
    stage.tapNode("UserName");
    // Deleting from an empty text must be harmless: nothing to remove, and the cursor stays at the
    // field's start.
    press(6);  // delete in an empty field
    EXPECT_EQ(screen->userNameField->getString(), "");
    EXPECT_EQ(cursorAt(), kNamePos);
    // This text does not come from the keys. Delete has to work on what the field holds now, so
    // "ab" becomes "a" and the cursor goes to the end of that.
    screen->userNameField->setString("ab");
    press(6);
    EXPECT_EQ(screen->userNameField->getString(), "a");
    EXPECT_EQ(cursorAt(), Vec2(kNamePos.x + widthOf("a"), kNamePos.y));
    press(7);
    EXPECT_EQ(screen->userNameField->getString(), "");
    EXPECT_EQ(cursorAt(), kNamePos);
}

TEST_F(LoginTest, TouchingTheBackgroundClosesTheKeyboardAndHidesTheCursor)
{
    ASSERT_NE(openScreen(), nullptr);
    stage.tapNode("UserName");
    press(1);
    stage.tap(kBackground);
    stage.step();
    EXPECT_EQ(keyboard(), nullptr);
    EXPECT_FALSE(screen->cursor->isVisible());
    // Closing the keyboard keeps what was typed.
    EXPECT_EQ(screen->userNameField->getString(), "a");
    // The next attach shows it again.
    stage.tapNode("PassWord");
    EXPECT_TRUE(screen->cursor->isVisible());
    EXPECT_NE(keyboard(), nullptr);
}

TEST_F(LoginTest, APhysicalKeyboardTypesAndMovesTheCursor)
{
    ASSERT_NE(openScreen(), nullptr);
    stage.tapNode("UserName");
    screen->onKeyboardClosed();  // the cursor hidden, the field keeps the focus
    EXPECT_FALSE(screen->cursor->isVisible());
    // No field is named here: the characters go to the field with the focus, and the screen has to
    // notice the change to show and move the cursor again.
    ui::TextField::typeText("bob");
    EXPECT_EQ(screen->userNameField->getString(), "bob");
    EXPECT_TRUE(screen->cursor->isVisible());
    EXPECT_EQ(cursorAt(), Vec2(kNamePos.x + widthOf("bob"), kNamePos.y));
    ui::TextField::pressBackspace();
    EXPECT_EQ(screen->userNameField->getString(), "bo");
    EXPECT_EQ(cursorAt(), Vec2(kNamePos.x + widthOf("bo"), kNamePos.y));
}

TEST_F(LoginTest, AFailedLoginShowsNothingAndKeepsTheTexts)
{
    struct Case {
        const char* what;
        bool hashed;
        std::string name, password;
    };
    // Both ways of storing the password are tried, each with a wrong name and a wrong password,
    // because all four have to end in the same silent way.
    const Case cases[] = {
        {"a name in the wrong letter case", false, "Teacher", "1234"},
        {"a wrong plain password", false, "teacher", "12345"},
        {"a wrong password against the hash", true, "teacher", "4321"},
        {"an unlisted name against the hash", true, "nobody", "1234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeLogin(c.hashed);
        SwitchCapture capture;
        ASSERT_NE(openScreen(), nullptr);
        screen->userNameField->setString(c.name);
        screen->passwordField->setString(c.password);
        LogRecorder log;
        login(capture);
        // Half a second beyond the outcome, so a switch that came late would still be counted.
        stage.advance(0.5f);
        EXPECT_EQ(capture.calls, 0);
        EXPECT_EQ(stage.runningScene(), screen);
        EXPECT_FALSE(screen->isCheckingLogin());
        EXPECT_EQ(screen->userNameField->getString(), c.name);
        EXPECT_EQ(screen->passwordField->getString(), c.password);
        EXPECT_NE(AudioManager::getInstance()->musicId, experimental::AudioEngine::INVALID_AUDIO_ID);
        // The typed password must not turn up in any line logged while the check ran.
        for (const std::string& line : log.lines()) EXPECT_EQ(line.find(c.password), std::string::npos) << line;
    }
}

TEST_F(LoginTest, APassedLoginStopsTheMusicAndAsksForTheLoginMovie)
{
    // Without the movie in the program's folder the same happens, and the log says
    // which file is missing.
    for (bool shipped : {false, true}) {
        SCOPED_TRACE(shipped ? "with the movie" : "without the movie");
        if (shipped) folder.write("movie/Login.mp4", "movie");
        SwitchCapture capture;
        ASSERT_NE(openScreen(), nullptr);
        screen->userNameField->setString("demo");
        screen->passwordField->setString("1234");
        LogRecorder log;
        login(capture);
        stage.advance(0.5f);
        EXPECT_EQ(capture.calls, 1);
        EXPECT_TRUE(capture.musicStoppedFirst);
        // One film under key 1; after it "GradeScene" is to follow.
        EXPECT_EQ(capture.videos, (std::map<int, std::string>{{1, "movie/Login.mp4"}}));
        EXPECT_EQ(capture.nextProcedure, "GradeScene");
        EXPECT_EQ(capture.endAction, 0);
        ASSERT_NE(stage.runningScene(), nullptr);
        EXPECT_NE(stage.runningScene()->getChildByName("VideoScene"), nullptr);
        for (const std::string& line : log.lines()) EXPECT_EQ(line.find("1234"), std::string::npos) << line;
        EXPECT_EQ(log.count("login: cannot find the login movie \"movie/Login.mp4\""), shipped ? 0u : 1u);
    }
}

// While a check runs the screen ignores the login button: the first press's
// pair decides, and it decides once.
TEST_F(LoginTest, APressWhileTheCheckRunsChangesNothing)
{
    // The slow hash keeps the worker busy long enough for the second press to fall inside the
    // running check.
    writeLogin(true);
    struct Case {
        const char* what;
        std::string firstPassword, secondPassword;
        int switches;
    };
    // In the last row the pair typed second would pass, so 0 switches shows that it was neither
    // checked nor queued.
    const Case cases[] = {
        {"the same right pair again", "1234", "1234", 1},
        {"a wrong password typed meanwhile", "1234", "4321", 1},
        {"the right password typed meanwhile", "4321", "1234", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SwitchCapture capture;
        ASSERT_NE(openScreen(), nullptr);
        screen->userNameField->setString("teacher");
        screen->passwordField->setString(c.firstPassword);
        // A double click: both handlers run on the tick the press animations end.
        stage.tapNode("LoginBtn");
        ASSERT_TRUE(pressLogin(stage, screen));
        // The button's handler once more, the password changed, while the check runs.
        screen->passwordField->setString(c.secondPassword);
        screen->onLoginBtn();
        EXPECT_TRUE(awaitLoginOutcome(stage, screen, capture));
        stage.advance(0.5f);
        EXPECT_EQ(capture.calls, c.switches);
        // The screen is looked at only when no switch happened; after a passed login it has been
        // replaced and may be freed.
        if (c.switches == 0) {
            EXPECT_EQ(stage.runningScene(), screen);
            EXPECT_EQ(screen->passwordField->getString(), c.secondPassword);
        }
    }
}

// A check still running when the screen goes is dropped: nothing is switched,
// and the worker never reaches the screen (freed, or back on top later).
TEST_F(LoginTest, TheScreenGoingWhileTheCheckRunsDropsItsOutcome)
{
    writeLogin(true);
    for (bool comesBack : {false, true}) {
        SCOPED_TRACE(comesBack ? "covered by another scene and back" : "replaced and freed");
        SwitchCapture capture;
        ASSERT_NE(openScreen(), nullptr);
        screen->userNameField->setString("teacher");
        screen->passwordField->setString("1234");
        ASSERT_TRUE(pressLogin(stage, screen));
        Scene* other = Scene::create();
        if (!comesBack) {
            stage.run(other);
            screen = nullptr;  // freed with the switch
            // As long as one more check, for the worker to have ended if it still ran.
            EXPECT_TRUE(PasswordHash::verify(slowHash(), "1234"));
            stage.advance(0.5f);
            EXPECT_EQ(capture.calls, 0);
            EXPECT_EQ(stage.runningScene(), other);
            continue;
        }
        // Pushing keeps the login screen alive beneath the other scene, unlike the replacing
        // above. The check must be given up all the same when the screen is left.
        Director::getInstance()->pushScene(other);
        stage.step();
        EXPECT_EQ(stage.runningScene(), other);
        EXPECT_FALSE(screen->isCheckingLogin());
        EXPECT_TRUE(PasswordHash::verify(slowHash(), "1234"));
        stage.advance(0.5f);
        Director::getInstance()->popScene();
        stage.step();
        ASSERT_EQ(stage.runningScene(), screen);
        // Back on top, with a wrong password typed: the first pair's outcome never
        // arrives, and a new press (taken once the old worker has ended) checks the
        // new pair.
        screen->passwordField->setString("4321");
        bool started = false;
        // A press is ignored while the old worker still runs, so it is repeated on each step until
        // a check is seen to start. From then on the wait ends when that check is over. A switch
        // ends it at once, and the count below then fails the test.
        EXPECT_TRUE(stage.waitUntil([&] {
            if (capture.calls > 0) return true;
            if (screen->isCheckingLogin()) {
                started = true;
                return false;
            }
            if (started) return true;
            screen->onLoginBtn();
            return false;
        }));
        stage.advance(0.5f);
        EXPECT_EQ(capture.calls, 0);
        EXPECT_EQ(stage.runningScene(), screen);
    }
}

// While the check runs, the loader decodes the picture the video screen shows
// first (when the program has it), whatever the outcome.
TEST_F(LoginTest, APressHasTheVideoScreensFirstPictureDecodedMeanwhile)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "with the picture" : "without the picture");
        // The returned path is also the texture cache's key, which is how the picture is looked
        // for below.
        const std::string picture = present ? writeJPEG(folder, "Loading/Loading_Bg.jpg", 64, 36) : "";
        SwitchCapture capture;
        ASSERT_NE(openScreen(), nullptr);
        screen->userNameField->setString("teacher");
        screen->passwordField->setString("4321");
        LogRecorder log;
        ASSERT_TRUE(pressLogin(stage, screen));
        // openScreen has already completed the animation frames, so the picture is the only load
        // that can be waiting here. When the file is absent, nothing may be queued.
        EXPECT_EQ(cache->getPendingAsyncLoads(), present ? std::vector<std::string>{picture} : std::vector<std::string>{});
        cache->completeAllAsyncLoads();
        EXPECT_TRUE(awaitLoginOutcome(stage, screen, capture));
        // The password was wrong, yet the picture is in the cache: decoding starts with the press
        // and does not wait for the outcome.
        EXPECT_EQ(capture.calls, 0);
        if (present) {
            EXPECT_NE(cache->getTextureForKey(picture), nullptr);
        }
        // An absent picture is an accepted case and must not be logged as a missing image.
        EXPECT_EQ(log.count("texture: cannot find image"), 0u);
    }
}

TEST_F(LoginTest, ExitEndsTheProgramWithCodeZero)
{
    ExitRecorder exits;
    ASSERT_NE(openScreen(), nullptr);
    stage.tapNode("ExitBtn");
    stage.advance(0.5f);
    EXPECT_EQ(exits.codes(), std::vector<int>{0});
}

TEST_F(LoginTest, EntryAnimationsLieBelowAndAboveTheLogo)
{
    ASSERT_NE(openScreen(), nullptr);
    Node* root = screen->rootNode;
    Node* logo = seekWidgetByName(root, "LogoImg");
    // The logo is lifted to 105 by the screen, which leaves 104 free for animations behind it and
    // 106 for those in front.
    ASSERT_TRUE(stage.runUntil([&] { return logo->getLocalZOrder() == 105; }));
    // Entries 1, 3 and 4 play ("Nope" is unknown, entry 5 has no anchor).
    std::map<int, int> byOrder;
    for (Node* child : root->getChildren())
        if (dynamic_cast<Sprite*>(child)) ++byOrder[child->getLocalZOrder()];
    EXPECT_EQ(byOrder, (std::map<int, int>{{104, 2}, {106, 1}}));
}

TEST_F(LoginTest, ALayoutWithoutItsFieldsGivesNoScreen)
{
    // Replaces the full layout by one with the login button only, then removes it, so a layout
    // lacking its fields and a missing layout both have to give null.
    LayoutBuilder(node("LoginRoot").size(1280, 720).child(button("LoginBtn"))).registerAs("LoginScene.csb");
    EXPECT_EQ(LoginScene::create(), nullptr);
    CSLoader::unregisterLayout("LoginScene.csb");
    EXPECT_EQ(LoginScene::create(), nullptr);
}

// ---- the shipped screen -------------------------------------------------------------

namespace {

// The program's own layouts, configuration and art.
class ShippedLoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string res = CLASSBRIDGE_SOURCE_DIR "/res/";
        if (!FileUtils::getInstance()->isFileExist(res + "csb/LoginScene.csb") ||
            !FileUtils::getInstance()->isFileExist(res + "csb/KeyBordLayer.csb"))
            GTEST_SKIP() << "the shipped layouts are not there yet";
        folder.setSearchPaths({res + "Plist/", res + "csb/", res, res + "sound/", res + "anim/"});
        AudioManager::getInstance()->stopMusic();
        // Before the screen starts its preload: the loader thread must not be
        // decoding the frames that the test then decodes itself.
        Director::getInstance()->getTextureCache()->setManualAsyncLoading(true);
        screen = LoginScene::create();
        ASSERT_NE(screen, nullptr);
        stage.run(screen);
        ASSERT_TRUE(stage.runUntil(preloadDone));
    }
    // gtest calls TearDown after a skipped SetUp as well, so nothing here may depend on the screen
    // having been created.
    void TearDown() override
    {
        Director::getInstance()->getTextureCache()->unbindAllImageAsync();
        Director::getInstance()->getTextureCache()->setManualAsyncLoading(false);
    }

    Node* keyboard() const { return screen->rootNode->getChildByTag(KeyBordLayer::kTag); }
    // Taps, for each character, the key of the open keyboard that shows it.
    void type(const std::string& text)
    {
        // The keyboard is fetched anew for every character, so one that closed while typing is
        // reported instead of being used after its removal.
        for (char c : text) {
            Node* kb = keyboard();
            ASSERT_NE(kb, nullptr);
            Node* found = nullptr;
            // Keys are numbered without gaps from 1, so the first missing number ends the search.
            // The whole label is compared and shift is never pressed, so the text may hold only
            // characters that the keys show at that moment.
            for (int i = 1; !found; ++i) {
                Node* key = seekWidgetByName(kb, "KeyBtn" + std::to_string(i));
                if (!key) break;
                auto* label = dynamic_cast<ui::Text*>(key->getChildByName("Text"));
                if (label && label->getString() == std::string(1, c)) found = key;
            }
            ASSERT_NE(found, nullptr) << c;
            stage.tapNode(found);
        }
    }

    Stage stage;
    ProgramFolder folder;
    NullAudio audio;
    LoginScene* screen = nullptr;
};

// The pixels in which two pictures of the design size differ, as boxes of one
// design unit (the picture's rows run top down, the design's y up).
std::vector<Rect> changedPixels(const Picture& a, const Picture& b)
{
    std::vector<Rect> out;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            // Turns a row counted from the top into a y counted from the bottom: in a picture 720
            // high, row 0 becomes y 719 and row 719 becomes y 0. Both pictures must have the same
            // size, as only the first one's is used.
            if (a.at(x, y) != b.at(x, y)) out.emplace_back(float(x), float(a.height - 1 - y), 1.f, 1.f);
        }
    }
    return out;
}

bool inside(const Rect& pixel, const Rect& box)
{
    // Shared edges count as inside, so a pixel that ends exactly on the border of the box passes.
    return pixel.getMinX() >= box.getMinX() && pixel.getMaxX() <= box.getMaxX() && pixel.getMinY() >= box.getMinY() &&
           pixel.getMaxY() <= box.getMaxY();
}

float rightmost(const std::vector<Rect>& pixels)
{
    // Returns right edges, so a pixel in column 9 gives 10; an empty list gives -1.
    float x = -1.f;
    for (const Rect& p : pixels) x = std::max(x, p.getMaxX());
    return x;
}

} // namespace

// The demo login typed on the on-screen keyboard passes.
TEST_F(ShippedLoginTest, TheDemoLoginTypedOnTheShippedKeyboardPasses)
{
    SwitchCapture capture;
    stage.tapNode("UserName");
    // Every key can be touched: none lies under the fields and buttons drawn above
    // the keyboard.
    Node* keys = keyboard();
    ASSERT_NE(keys, nullptr);
    for (int i = 1;; ++i) {
        Node* key = seekWidgetByName(keys, "KeyBtn" + std::to_string(i));
        if (!key) break;
        // The fields and buttons are drawn above the keyboard and would take the touch of any key
        // they overlap, so even a partial overlap is refused.
        for (const char* above : {"UserName", "PassWord", "LoginBtn", "ExitBtn"})
            EXPECT_FALSE(worldBox(key).intersectsRect(worldBox(seekWidgetByName(screen->rootNode, above))))
                << "KeyBtn" << i << " lies under " << above;
    }
    type("teacher");
    stage.tapNode("PassWord");
    type("1234");
    // Checked before the login, so that a mistyped key shows up here and not as an unexplained
    // failed check.
    EXPECT_EQ(screen->userNameField->getString(), "teacher");
    EXPECT_EQ(screen->passwordField->getString(), "1234");
    ASSERT_TRUE(pressLogin(stage, screen));
    EXPECT_TRUE(awaitLoginOutcome(stage, screen, capture));
    stage.advance(0.5f);
    EXPECT_EQ(capture.calls, 1);
    EXPECT_EQ(capture.nextProcedure, "GradeScene");
}

// The longest texts the fields take, typed on the keys, on a physical keyboard or
// handed over at once: every pixel of the text and of the cursor lies inside the
// field's box, and the end of the text stays in view next to the cursor.
TEST_F(ShippedLoginTest, LongTextsAndTheCursorStayInsideTheFields)
{
    enum class How { Keys, Physical, AllAtOnce };
    struct Case {
        const char* what;
        const char* field;
        How how;
        std::string typed;
        std::string kept;
    };
    // Both texts have exactly the 24 characters a field keeps. The 25th "w" must be dropped, and
    // 10 000 characters handed over at once are cut to their first 24. The wide "w" and "m" make
    // the name longer than its box.
    const std::string name24 = "wmwmwmwmwmwmwmwmwmwmwmwm";
    const std::string password24 = "120934856712093485671209";
    const Case cases[] = {
        {"a short name", "UserName", How::Keys, "teacher", "teacher"},
        {"a 24-character name and one more", "UserName", How::Keys, name24 + "w", name24},
        {"a 24-character name on a physical keyboard", "UserName", How::Physical, name24, name24},
        {"10 000 characters at once", "UserName", How::AllAtOnce, std::string(10000, 'm'), std::string(24, 'm')},
        {"a 24-character password", "PassWord", How::Keys, password24, password24},
        {"a 24-character password on a physical keyboard", "PassWord", How::Physical, password24, password24},
    };
    const float room = 2.f;  // the cursor's width
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* field = dynamic_cast<ui::TextField*>(seekWidgetByName(screen->rootNode, c.field));
        ASSERT_NE(field, nullptr);
        stage.tapNode(field);
        // All cases share one screen, so the text of the case before has to go first.
        screen->onKeyboardClear(field);
        switch (c.how) {
        case How::Keys: type(c.typed); break;
        case How::Physical: ui::TextField::typeText(c.typed); break;
        // Hands the whole text over in a single callback, without any key, so the limit cannot
        // depend on characters arriving one by one.
        case How::AllAtOnce: screen->onKeyboardInput(c.typed, field); break;
        }
        ASSERT_EQ(field->getString(), c.kept);
        const Rect box = worldBox(field);
        ASSERT_NE(screen->cursor, nullptr);
        ASSERT_TRUE(screen->cursor->isVisible());

        // Three pictures of the same moment: all, without the cursor, without the
        // field; the differences are what the cursor and the field draw.
        screen->cursor->setOpacity(255);  // whatever the blink's phase
        const Picture all = Screenshot::renderRunningScene();
        ASSERT_EQ(all.width, 1280);
        ASSERT_EQ(all.height, 720);
        screen->cursor->setVisible(false);
        const Picture noCursor = Screenshot::renderRunningScene();
        field->setVisible(false);
        const Picture bare = Screenshot::renderRunningScene();
        // Both are shown again before the checks, since the following cases use the same field and
        // cursor.
        field->setVisible(true);
        screen->cursor->setVisible(true);
        const std::vector<Rect> cursorPixels = changedPixels(all, noCursor);
        const std::vector<Rect> textPixels = changedPixels(noCursor, bare);
        // Empty lists would let the loops below pass without checking a single pixel.
        ASSERT_FALSE(cursorPixels.empty());
        ASSERT_FALSE(textPixels.empty());
        // ASSERT stops at the first pixel outside the box; EXPECT could print thousands of
        // messages for one overlong text.
        for (const Rect& p : cursorPixels) ASSERT_TRUE(inside(p, box)) << "cursor at " << p.origin.x << ", " << p.origin.y;
        for (const Rect& p : textPixels) ASSERT_TRUE(inside(p, box)) << "text at " << p.origin.x << ", " << p.origin.y;

        // The cursor follows the shown text: right after it, never past the box.
        const Rect cursorBox = worldBox(screen->cursor);
        EXPECT_LE(cursorBox.getMaxX(), box.getMaxX());
        // The cursor may overlap the last text pixel by one unit at most and stand no more than 4
        // units after it, which allows for smoothed glyph edges and the space beside the last
        // letter.
        EXPECT_GE(cursorBox.getMinX(), rightmost(textPixels) - 1.f);
        EXPECT_LE(cursorBox.getMinX() - rightmost(textPixels), 4.f);
        if (c.kept.size() >= 24 && !field->isPasswordEnabled()) {
            // Too long for the field: scrolled so that its end meets the cursor room.
            EXPECT_FLOAT_EQ(cursorBox.getMinX(), box.getMaxX() - room);
        }
    }

    // Emptied, the cursor is back at the field's start.
    screen->onKeyboardClear(screen->passwordField);
    EXPECT_EQ(screen->cursor->getPosition(), screen->passwordField->getPosition());
}
