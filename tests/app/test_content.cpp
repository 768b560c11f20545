// The program's shipped content under res/, read the way the program reads it:
// through the search paths of "Configs.plist", re-rooted at the repository
// (the staged folder has res/Plist/ as "Plist/" and res/<x>/ as "res/<x>/").
// Every layout and property list loads, the nodes the code looks up exist with
// the right kinds, every animation has all its frames, the format texts hold
// exactly the conversions the code passes, and every file a layout names exists.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <cctype>
#include <string>
#include <vector>

#include "app/SFAnimation.h"
#include "app/TipsManager.h"
#include "app/UIHelpers.h"
#include "cocos2d.h"
#include "cocostudio/CocoStudio.h"
#include "editor/LayoutCheck.h"
#include "lesson/SubManage.h"
#include "lesson/exercises/DownPage.h"
#include "lesson/exercises/SingleTopic.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"

using namespace cocos2d;
namespace fs = std::filesystem;

namespace {

const std::string kRes = std::string(CLASSBRIDGE_SOURCE_DIR) + "/res/";

const std::vector<std::string> kSearchPaths = {
    "Plist/", "res/csb/", "res/", "res/sound/", "res/anim/", "res/NetRes/", "res/NetRes/movie/", "res/Demo/",
    "res/Demo/movie/"};

std::vector<std::string> filesIn(const std::string& folder, const std::string& extension)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kRes + folder)) {
        if (entry.is_regular_file() && entry.path().extension() == extension)
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The conversions of a printf format, one letter each: 's' text, 'd' int, 'f'
// double; '?' for anything else ("%%", a length modifier, "*", a bad end).
std::string conversions(const std::string& format)
{
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        std::size_t j = i + 1;
        while (j < format.size() && std::string("-+ 0#").find(format[j]) != std::string::npos) ++j;
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j;
        if (j < format.size() && format[j] == '.') {
            ++j;
            while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j;
        }
        const char c = j < format.size() ? format[j] : '\0';
        if (c == 's') {
            out += 's';
        } else if (c == 'd' || c == 'i') {
            out += 'd';
        } else if (std::string("fFeEgG").find(c) != std::string::npos && c != '\0') {
            out += 'f';
        } else {
            out += '?';
        }
        i = j;
    }
    return out;
}

class ContentTest : public ::testing::Test {
protected:
    ContentTest()
    {
        const ValueMap configs = FileUtils::getInstance()->getValueMapFromFile(kRes + "Plist/Configs.plist");
        std::vector<std::string> staged;
        auto it = configs.find("SearchPaths");
        if (it != configs.end() && it->second.getType() == Value::Type::VECTOR) {
            for (const Value& v : it->second.asValueVector()) {
                const std::string path = v.asString();
                if (path.rfind("res/", 0) == 0) {
                    staged.push_back(kRes + path.substr(4));
                } else if (path == "Plist/") {
                    staged.push_back(kRes + "Plist/");
                } else {
                    ADD_FAILURE() << "search path outside the program folder's layout: " << path;
                }
            }
        }
        folder.setSearchPaths(staged);
    }
    ~ContentTest() override { CSLoader::clearRegisteredLayouts(); }

    static ValueMap plist(const std::string& name)
    {
        ValueMap map;
        EXPECT_TRUE(FileUtils::getInstance()->tryGetValueMapFromFile(name, map)) << name;
        return map;
    }
    static bool exists(const std::string& name) { return FileUtils::getInstance()->isFileExist(name); }
    static std::string resolved(const std::string& name) { return FileUtils::getInstance()->fullPathForFilename(name); }

    cbtest::Stage stage;
    cbtest::ProgramFolder folder;
};

// ---- configuration and texts --------------------------------------------------------

TEST_F(ContentTest, ConfigsHoldTheProgramFolderSettings)
{
    const ValueMap c = plist("Configs.plist");
    std::vector<std::string> paths;
    for (const Value& v : c.at("SearchPaths").asValueVector()) paths.push_back(v.asString());
    EXPECT_EQ(paths, kSearchPaths);
    EXPECT_EQ(c.at("Version").asString(), "1.2");

    const ValueMap& login = c.at("DefaultData").asValueMap();
    const ValueVector& users = login.at("Username").asValueVector();
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0].asString(), "teacher");
    EXPECT_EQ(users[1].asString(), "demo");
    // ... and the password, in whichever form the login reads it.
    EXPECT_GE(login.size(), 2u);

    const ValueMap& about = c.at("About").asValueMap();
    EXPECT_FALSE(about.at("ComName").asString().empty());
    EXPECT_FALSE(about.at("TelNum").asString().empty());
    for (int g = 1; g <= 5; ++g)
        EXPECT_EQ(c.at("GradeName").asValueMap().at(std::to_string(g)).asString(), "Grade " + std::to_string(g));
    for (int s = 1; s <= 4; ++s)
        EXPECT_EQ(c.at("StageName").asValueMap().at(std::to_string(s)).asString(), "Stage " + std::to_string(s));

    std::vector<std::string> endings, expected = {"R.png", "R.mp4", "F.png", "F.mp4", "S.png", "S.mp4"};
    for (int k = 1; k <= 5; ++k) {
        expected.push_back("A" + std::to_string(k) + ".png");
        expected.push_back("A" + std::to_string(k) + ".mp4");
    }
    for (const Value& v : c.at("PicAndMovie").asValueVector()) endings.push_back(v.asString());
    EXPECT_EQ(endings, expected);
    std::vector<std::string> mp3, expectedMp3;
    for (const Value& v : c.at("Mp3Name").asValueVector()) mp3.push_back(v.asString());
    for (int k = 1; k <= 12; ++k) expectedMp3.push_back((k < 10 ? "_0" : "_") + std::to_string(k) + ".mp3");
    EXPECT_EQ(mp3, expectedMp3);
}

TEST(ContentFormats, ConversionsAreReadAsTheCodePassesThem)
{
    const struct {
        const char* format;
        const char* kinds;
    } rows[] = {
        {"plain", ""},    {"%s and %d", "sd"}, {"%.1f s", "f"}, {"%5.2e%-3i", "fd"},
        {"100%%", "?"},   {"%ld", "?"},        {"%*d", "?"},    {"ends in %", "?"},
    };
    for (const auto& row : rows) EXPECT_EQ(conversions(row.format), row.kinds) << row.format;
}

TEST_F(ContentTest, StringsHoldEveryKeyAndTheFormatsTakeExactlyTheirValues)
{
    const ValueMap strings = plist("Strings.plist");
    // Key -> the conversions it must hold ("*": anything, it is only an argument).
    const std::map<std::string, std::string> keys = {
        {"Str_SysUpdate", ""}, {"HttpStr1", ""},      {"HttpStr2", "s"},       {"LectureStr4", ""},
        {"NoFileExist", "*"},  {"GameStr1", "sfd"},   {"GameStr2", ""},        {"GradeStr2", ""},
        {"GroupStr1", ""},     {"ManageStr1", "ssd"}, {"ResourceStr1", ""},    {"ResourceStr2", ""},
        {"SubjectStr1", ""},   {"Str_Waiting", ""},   {"Str_Downloaded", ""},  {"Str_Download", ""},
        {"Str_Update", ""},    {"Str_Finish", ""},    {"Str_Downloading", ""},
    };
    for (const auto& [key, kinds] : keys) {
        auto it = strings.find(key);
        ASSERT_NE(it, strings.end()) << key;
        ASSERT_EQ(it->second.getType(), Value::Type::STRING) << key;
        const std::string text = it->second.asString();
        EXPECT_FALSE(text.empty()) << key;
        if (kinds != "*") {
            EXPECT_EQ(conversions(text), kinds) << key << ": " << text;
        }
    }
}

// ---- frame animations ---------------------------------------------------------------

TEST_F(ContentTest, EveryAnimationHasAllItsFramesOfOneSize)
{
    const ValueMap animations = plist("Animations.plist");
    for (const char* needed : {"RightCommon", "WrongCommon", "Celebrate", "NetLoading", "BreakRest", "BreakStart"})
        EXPECT_TRUE(animations.count(needed)) << needed;
    // The network wait turns for as long as a request may take.
    ASSERT_TRUE(animations.count("NetLoading"));
    EXPECT_EQ(animations.at("NetLoading").asValueMap().at("Frames").asInt(), 8);
    EXPECT_EQ(animations.at("NetLoading").asValueMap().at("Loop").asInt(), 100);

    std::set<std::string> folders;
    for (const auto& entry : fs::directory_iterator(kRes + "anim")) folders.insert(entry.path().filename().string());
    for (const auto& [name, value] : animations) {
        SCOPED_TRACE(name);
        folders.erase(name);
        ASSERT_EQ(value.getType(), Value::Type::MAP);
        const ValueMap& a = value.asValueMap();
        ASSERT_TRUE(a.count("Frames") && a.count("Begin") && a.count("Delay") && a.count("Loop"));
        const int frames = a.at("Frames").asInt();
        EXPECT_GE(frames, 1);
        EXPECT_GE(a.at("Begin").asInt(), 1);
        EXPECT_LE(a.at("Begin").asInt(), frames);
        EXPECT_GT(a.at("Delay").asDouble(), 0.0);
        EXPECT_GE(a.at("Loop").asInt(), 1);

        int width = 0, height = 0;
        for (int i = 1; i <= frames + 1; ++i) {
            const std::string frame = name + "/" + name + std::to_string(i) + ".png";
            if (i > frames) {
                // A frame beyond the count would be art that the table does not describe.
                EXPECT_FALSE(exists(frame)) << frame;
                break;
            }
            ASSERT_TRUE(exists(frame)) << frame;
            EXPECT_EQ(resolved(frame), kRes + "anim/" + frame);
            ImageData image;
            ASSERT_TRUE(image::decodeFile(resolved(frame), image)) << frame;
            if (i == 1) {
                width = image.width;
                height = image.height;
            }
            EXPECT_EQ(image.width, width) << frame;
            EXPECT_EQ(image.height, height) << frame;
        }
    }
    EXPECT_TRUE(folders.empty()) << "frames without an entry: " << *folders.begin();
}

TEST_F(ContentTest, EveryPreloadedAnimationIsInTheTable)
{
    const ValueMap perload = plist("Perload.plist");
    const ValueMap animations = plist("Animations.plist");
    const std::map<std::string, std::vector<std::string>> required = {
        {"Subject", {"RightCommon", "WrongCommon", "Celebrate"}},
        {"Main", {"BreakRest", "BreakStart"}},
    };
    for (const auto& [key, names] : required) {
        ASSERT_TRUE(perload.count(key)) << key;
        std::set<std::string> listed;
        for (const Value& v : perload.at(key).asValueVector()) listed.insert(v.asString());
        for (const std::string& name : names) EXPECT_TRUE(listed.count(name)) << key << " lacks " << name;
    }
    for (const auto& [key, list] : perload) {
        ASSERT_EQ(list.getType(), Value::Type::VECTOR) << key;
        for (const Value& v : list.asValueVector()) {
            ASSERT_EQ(v.getType(), Value::Type::STRING) << key;
            EXPECT_TRUE(animations.count(v.asString())) << key << ": " << v.asString();
        }
    }
}

// ---- layouts ------------------------------------------------------------------------

TEST_F(ContentTest, EveryLayoutLoadsCleanlyAndPassesTheChecks)
{
    const std::vector<std::string> layouts = filesIn("csb", ".csb");
    for (const char* shipped : {"Tips.csb", "LoadingLayer.csb", "Panels.csb", "Head1.csb", "Head2.csb",
                                "LoginScene.csb", "KeyBordLayer.csb", "BaseLayer.csb", "SubjectLayer.csb",
                                "NavLayer.csb", "PopupLayer.csb", "Topic11.csb"})
        EXPECT_TRUE(std::count(layouts.begin(), layouts.end(), shipped)) << shipped;
    for (const std::string& file : layouts) {
        cbtest::LogRecorder log;
        const layout::CheckReport report = layout::checkLayoutFile(file);
        std::string problems;
        for (const std::string& p : report.problems) problems += "\n  " + p;
        for (const std::string& line : log.lines()) problems += "\n  log: " + line;
        EXPECT_TRUE(report.ok() && log.lines().empty()) << file << problems;
        EXPECT_FALSE(report.nodes.empty()) << file;
    }
}

template <class T>
T* seek(Node* root, const std::string& name)
{
    return dynamic_cast<T*>(cbtest::findNode(root, name));
}

TEST_F(ContentTest, LayoutsHoldTheNodesTheCodeLooksUp)
{
    using Check = std::function<bool(Node*)>;
    const Check isText = [](Node* n) { return dynamic_cast<ui::Text*>(n) != nullptr; };
    const Check isButton = [](Node* n) { return dynamic_cast<ui::Button*>(n) != nullptr; };
    const Check isQuietImage = [](Node* n) {
        auto* image = dynamic_cast<ui::ImageView*>(n);
        return image && !image->isTouchEnabled();
    };
    const struct {
        const char* file;
        const char* node;
        const char* what;
        Check check;
    } rows[] = {
        {"Tips.csb", "Content", "a Text", isText},
        {"Tips.csb", "Button1", "a Button", isButton},
        {"Tips.csb", "Button2", "a Button", isButton},
        {"LoadingLayer.csb", "LoadingBar", "a LoadingBar at 0 percent",
         [](Node* n) {
             auto* bar = dynamic_cast<ui::LoadingBar*>(n);
             return bar && bar->getPercent() == 0.f;
         }},
        {"Panels.csb", "Panel1", "a hidden, touch-enabled Layout over the window at (0,0), black at about 120",
         [](Node* n) {
             auto* panel = dynamic_cast<ui::Layout*>(n);
             return panel && panel->isTouchEnabled() && !panel->isVisible() && panel->getPosition() == Vec2(0, 0) &&
                    panel->getContentSize().equals(Size(1280, 720)) && panel->getBackGroundColor() == Color3B::BLACK &&
                    panel->getBackGroundColorOpacity() >= 100 && panel->getBackGroundColorOpacity() <= 140;
         }},
        {"Panels.csb", "PosNode", "a node inside Panel1 at (640,360)",
         [](Node* n) {
             return n->getParent() && n->getParent()->getName() == "Panel1" && n->getPosition() == Vec2(640, 360);
         }},
        {"Head1.csb", "HeadImg", "an ImageView, touch off", isQuietImage},
        {"Head1.csb", "IconFrame", "an ImageView, touch off", isQuietImage},
        {"Head1.csb", "NameText", "a Text", isText},
        {"Head1.csb", "IconSelect", "a hidden ImageView", [&](Node* n) { return isQuietImage(n) && !n->isVisible(); }},
        {"Head2.csb", "HeadImg", "an ImageView, touch off", isQuietImage},
        {"Head2.csb", "IconFrame", "an ImageView, touch off", isQuietImage},
        {"Head2.csb", "NameText", "a Text", isText},
    };
    for (const auto& row : rows) {
        Node* root = CSLoader::createNode(row.file);
        ASSERT_NE(root, nullptr) << row.file;
        Node* node = cbtest::findNode(root, row.node);
        EXPECT_TRUE(node && row.check(node)) << row.file << ": \"" << row.node << "\" should be " << row.what;
    }

    // The whole-window roots that take every touch, and the head icons' real sizes.
    const struct {
        const char* file;
        Size size;
        bool touch;
    } roots[] = {
        {"Tips.csb", {1280, 720}, true},
        {"LoadingLayer.csb", {1280, 720}, true},
        {"Head1.csb", {110, 130}, false},
        {"Head2.csb", {90, 110}, false},
    };
    for (const auto& r : roots) {
        auto* root = dynamic_cast<ui::Widget*>(CSLoader::createNode(r.file));
        ASSERT_NE(root, nullptr) << r.file;
        EXPECT_TRUE(root->getContentSize().equals(r.size)) << r.file;
        EXPECT_EQ(root->isTouchEnabled(), r.touch) << r.file;
    }
    EXPECT_EQ(cbtest::findNode(CSLoader::createNode("Head2.csb"), "IconSelect"), nullptr);
}

// The login screen: every node the code uses is a direct child of the root, which
// lies at the origin (the cursor goes to field x + text width in scene space and
// the keyboard is added to the root).
TEST_F(ContentTest, LoginLayoutHoldsTheScreensNodesAsChildrenOfTheRoot)
{
    Node* root = CSLoader::createNode("LoginScene.csb");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getPosition(), Vec2::ZERO);
    EXPECT_EQ(root->getScale(), 1.f);
    auto child = [&](const char* name) {
        Node* n = root->getChildByName(name);
        EXPECT_NE(n, nullptr) << "\"" << name << "\" is not a child of the root";
        return n;
    };
    for (const char* name : {"UserName", "PassWord"}) {
        SCOPED_TRACE(name);
        auto* field = dynamic_cast<ui::TextField*>(child(name));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->getAnchorPoint(), Vec2(0.f, 0.5f));
        EXPECT_EQ(field->getFontName(), "fonts/DejaVuSans.ttf");
        EXPECT_TRUE(exists(field->getFontName()));
        EXPECT_GE(field->getFontSize(), 20.f);
        EXPECT_EQ(field->isPasswordEnabled(), std::string(name) == "PassWord");
        EXPECT_TRUE(field->getString().empty());
    }
    for (const char* name : {"LoginBtn", "ExitBtn"}) EXPECT_NE(dynamic_cast<ui::Button*>(child(name)), nullptr) << name;
    auto* about = dynamic_cast<ui::Button*>(child("AboutBtn"));
    ASSERT_NE(about, nullptr);
    EXPECT_FALSE(about->isVisible());
    EXPECT_NE(dynamic_cast<ui::Text*>(child("versionText")), nullptr);
    EXPECT_NE(dynamic_cast<ui::ImageView*>(child("LogoImg")), nullptr);
    // "AniPos1".."AniPos4" (one per "Login" animation), siblings of the logo.
    const ValueVector enter = plist("Perload.plist").at("Login").asValueVector();
    for (std::size_t i = 1; i <= enter.size(); ++i) child(("AniPos" + std::to_string(i)).c_str());
    EXPECT_EQ(enter.size(), 4u);
    EXPECT_EQ(root->getChildByName("AniPos" + std::to_string(enter.size() + 1)), nullptr);

    auto* panel = dynamic_cast<ui::Layout*>(child("AboutBg"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getScaleX(), 0.f);
    EXPECT_EQ(panel->getScaleY(), 0.f);
    EXPECT_TRUE(panel->isVisible());
    for (const char* name : {"NameText", "TelText"})
        EXPECT_NE(dynamic_cast<ui::Text*>(panel->getChildByName(name)), nullptr) << name;
    EXPECT_NE(dynamic_cast<ui::Button*>(panel->getChildByName("CloseBtn")), nullptr);

    // The keyboard's key panel, centred at (1280 / 3, 720 / 3), leaves both fields
    // free and does not reach the buttons, which are drawn above it (z 100); the
    // cursor picture is tall enough for the fields.
    Node* keyboard = CSLoader::createNode("KeyBordLayer.csb");
    ASSERT_NE(keyboard, nullptr);
    Node* keys = cbtest::findNode(keyboard, "BgImg");
    ASSERT_NE(keys, nullptr);
    const float keysTop = 720.f / 3.f + keys->getContentSize().height / 2.f;
    const Rect keysBox(1280.f / 3.f - keys->getContentSize().width / 2.f, keysTop - keys->getContentSize().height,
                       keys->getContentSize().width, keys->getContentSize().height);
    for (const char* name : {"LoginBtn", "ExitBtn", "AboutBtn"})
        EXPECT_FALSE(root->getChildByName(name)->getBoundingBox().intersectsRect(keysBox)) << name;
    ImageData cursor;
    ASSERT_TRUE(image::decodeFile(resolved("Common/Image_Cursor.png"), cursor));
    EXPECT_GE(cursor.width, 2);
    for (const char* name : {"UserName", "PassWord"}) {
        Node* field = root->getChildByName(name);
        ASSERT_NE(field, nullptr);
        EXPECT_GE(field->getBoundingBox().getMinY(), keysTop) << name;
        EXPECT_GE(static_cast<float>(cursor.height), field->getContentSize().height) << name;
    }
}

// The on-screen keyboard: a transparent panel over the window, the key panel and
// forty keys with their tags and labels.
TEST_F(ContentTest, KeyboardLayoutHoldsFortyKeysWithTheirTagsAndLabels)
{
    Node* root = CSLoader::createNode("KeyBordLayer.csb");
    ASSERT_NE(root, nullptr);
    auto* background = dynamic_cast<ui::Layout*>(cbtest::findNode(root, "BgPanel"));
    ASSERT_NE(background, nullptr);
    EXPECT_TRUE(background->getContentSize().equals(Size(1280, 720)));
    EXPECT_EQ(background->convertToWorldSpace(Vec2::ZERO), Vec2::ZERO);
    EXPECT_FALSE(background->isTouchEnabled());
    EXPECT_TRUE(background->getBackGroundColorType() == ui::Layout::BackGroundColorType::NONE ||
                background->getBackGroundColorOpacity() == 0);
    EXPECT_TRUE(background->getBackGroundImageFile().empty());
    auto* panel = dynamic_cast<ui::Widget*>(cbtest::findNode(root, "BgImg"));
    ASSERT_NE(panel, nullptr);
    EXPECT_NEAR(panel->getContentSize().width, 820.f, 60.f);
    EXPECT_NEAR(panel->getContentSize().height, 300.f, 40.f);

    int letters = 0;
    for (int n = 1; n <= 41; ++n) {
        SCOPED_TRACE(n);
        Node* found = cbtest::findNode(root, "KeyBtn" + std::to_string(n));
        if (n == 41) {
            EXPECT_EQ(found, nullptr);
            break;
        }
        auto* key = dynamic_cast<ui::Button*>(found);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->getParent(), panel);
        const Rect inside(0, 0, panel->getContentSize().width, panel->getContentSize().height);
        EXPECT_TRUE(inside.containsPoint(key->getBoundingBox().origin) &&
                    inside.containsPoint(Vec2(key->getBoundingBox().getMaxX(), key->getBoundingBox().getMaxY())));
        auto* label = dynamic_cast<ui::Text*>(key->getChildByName("Text"));
        ASSERT_NE(label, nullptr);
        const std::string text = label->getString();
        if (n <= 26) {
            EXPECT_EQ(key->getTag(), 1000);
            EXPECT_EQ(text, std::string(1, static_cast<char>('a' + n - 1)));
            ++letters;
        } else if (n <= 36) {
            EXPECT_EQ(key->getTag(), 1001);
            EXPECT_EQ(text, std::to_string(n - 27));
        } else if (n == 37) {
            EXPECT_EQ(key->getTag(), 1001);
            EXPECT_EQ(text, ".");
        } else {
            EXPECT_EQ(key->getTag(), 1002 + (n - 38));
            EXPECT_FALSE(text.empty());
        }
    }
    EXPECT_EQ(letters, 26);
}

// The pictures and the movie that the video scene and the login screen name in code.
TEST_F(ContentTest, VideoPicturesAndTheLoginMovieAreInPlace)
{
    for (const char* picture : {"video/loadingbg.png", "video/loading.png", "video/loading1.png", "video/loadbutton.png",
                                "video/pasue.png", "video/resume.png", "video/jump.png", "Common/Image_Cursor.png"}) {
        SCOPED_TRACE(picture);
        EXPECT_EQ(resolved(picture), kRes + picture);
        ImageData image;
        EXPECT_TRUE(image::decodeFile(resolved(picture), image));
        EXPECT_GT(image.width, 0);
    }
    // The slider fits on its bar.
    ImageData bar, track;
    ASSERT_TRUE(image::decodeFile(resolved("video/loadingbg.png"), bar));
    ASSERT_TRUE(image::decodeFile(resolved("video/loading.png"), track));
    EXPECT_LE(track.width, bar.width);

    const std::string background = resolved("Loading/Loading_Bg.jpg");
    ASSERT_EQ(background, kRes + "Loading/Loading_Bg.jpg");
    std::ifstream jpeg(background, std::ios::binary);
    unsigned char magic[3] = {0, 0, 0};
    jpeg.read(reinterpret_cast<char*>(magic), 3);
    EXPECT_TRUE(magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) << "not a JPEG file";
    ImageData picture;
    ASSERT_TRUE(image::decodeFile(background, picture));
    EXPECT_EQ(picture.width, 1280);
    EXPECT_EQ(picture.height, 720);

    // An MP4 file well under 1 MB with an H.264 picture and an AAC sound track.
    const std::string movie = resolved("movie/Login.mp4");
    ASSERT_EQ(movie, kRes + "movie/Login.mp4");
    EXPECT_LT(fs::file_size(movie), 1024u * 1024u / 2u);
    std::ifstream in(movie, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.substr(4, 4), "ftyp");
    EXPECT_NE(bytes.find("avc1"), std::string::npos) << "no H.264 track";
    EXPECT_NE(bytes.find("mp4a"), std::string::npos) << "no AAC track";
}

// Every file a layout names (images and fonts), found through the search paths.
TEST_F(ContentTest, EveryFileALayoutNamesExists)
{
    const std::set<std::string> fileKeys = {"image", "normal",      "pressed",      "disabled", "bgImage",   "bar",
                                            "progress", "ball", "ballPressed", "ballDisabled", "font", "titleFont"};
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["allowTrailingCommas"] = true;
    int named = 0;
    for (const std::string& file : filesIn("csb", ".csb")) {
        std::ifstream in(kRes + "csb/" + file, std::ios::binary);
        Json::Value doc;
        std::string errors;
        ASSERT_TRUE(Json::parseFromStream(builder, in, &doc, &errors)) << file << ": " << errors;
        std::function<void(const Json::Value&)> walk = [&](const Json::Value& node) {
            for (const std::string& key : node.getMemberNames()) {
                if (fileKeys.count(key) && node[key].isString() && !node[key].asString().empty()) {
                    ++named;
                    EXPECT_TRUE(exists(node[key].asString())) << file << ": " << key << " " << node[key].asString();
                }
            }
            for (const Json::Value& child : node["children"]) walk(child);
        };
        walk(doc["root"]);
    }
    EXPECT_GT(named, 10);
}

// ---- other files the code names -----------------------------------------------------

TEST_F(ContentTest, HeadPicturesAndSoundsAreInPlace)
{
    for (int kind = 1; kind <= 2; ++kind)
        for (int g = 0; g <= 4; ++g) {
            const std::string frame = "HeadImage/HeadFrame" + std::to_string(kind) + std::to_string(g) + ".png";
            EXPECT_EQ(resolved(frame), kRes + frame);
        }
    for (int s = 1; s <= 10; ++s) {
        const std::string head = std::string("HeadImage/Head") + (s < 10 ? "0" : "") + std::to_string(s) + ".png";
        EXPECT_TRUE(exists(head)) << head;
    }
    for (const char* sound : {"ClickNormal.mp3", "LoginBg.mp3", "SubjectRight.mp3", "SubjectWrong.mp3"}) {
        ASSERT_EQ(resolved(sound), kRes + "sound/" + sound);
        std::ifstream in(resolved(sound), std::ios::binary);
        unsigned char head[3] = {0, 0, 0};
        in.read(reinterpret_cast<char*>(head), 3);
        const bool id3 = head[0] == 'I' && head[1] == 'D' && head[2] == '3';
        const bool frameSync = head[0] == 0xFF && (head[1] & 0xE0) == 0xE0;
        EXPECT_TRUE(id3 || frameSync) << sound << " is not an MP3 file";
    }
    EXPECT_TRUE(fs::is_directory(kRes + "NetRes"));
    // Every property list of the program folder reads as a dictionary.
    for (const std::string& file : filesIn("Plist", ".plist")) plist(file);
}

// ---- the shipped content with the program's code -----------------------------------

// The children of the running scene with the name (the roots of shown layouts).
std::vector<Node*> shownRoots(cbtest::Stage& stage, const std::string& name)
{
    std::vector<Node*> found;
    for (Node* child : stage.runningScene()->getChildren())
        if (child->getName() == name) found.push_back(child);
    return found;
}

TEST_F(ContentTest, TheShippedMessageBoxShowsAKeysTextAndClosesByEitherButton)
{
    stage.run(Scene::create());
    std::vector<std::string> calls;
    for (const char* button : {"Button2", "Button1"}) {
        SCOPED_TRACE(button);
        Node* box = TipsManager::getInstance()->showTipByKey(
            "ManageStr1", [&] { calls.push_back("Button2"); }, [&] { calls.push_back("Button1"); });
        ASSERT_NE(box, nullptr);
        auto* content = seek<ui::Text>(box, "Content");
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->getString(), plist("Strings.plist").at("ManageStr1").asString());
        ASSERT_EQ(shownRoots(stage, "TipsBg").size(), 1u);
        // The picture of the box does not cover the buttons.
        stage.tapNode(cbtest::findNode(box, button));
        stage.step();
        EXPECT_EQ(calls.back(), button);
        EXPECT_TRUE(shownRoots(stage, "TipsBg").empty());
    }
}

TEST_F(ContentTest, TheShippedLoadingScreenAndModalPanelServeTheAnimationPlayer)
{
    stage.run(Scene::create());
    SFAnimation* player = SFAnimation::getInstance();
    int done = 0;
    player->preload("Main", [&] { ++done; });
    ASSERT_EQ(shownRoots(stage, "LoadingBg").size(), 1u);
    auto* bar = seek<ui::LoadingBar>(shownRoots(stage, "LoadingBg")[0], "LoadingBar");
    ASSERT_NE(bar, nullptr);
    bar->retain();
    // The frames decode on the loader thread and arrive at the following ticks.
    Director::getInstance()->getTextureCache()->waitForAsyncLoads();
    ASSERT_TRUE(stage.runUntil([&] { return done > 0; }, 10));
    EXPECT_FLOAT_EQ(bar->getPercent(), 100.f);
    bar->release();
    EXPECT_TRUE(shownRoots(stage, "LoadingBg").empty());

    // "RightCommon" in the middle of the window, over the invisible panel that
    // blocks touches, gone with its panel when its ten frames have played.
    Node* anchor = Node::create();
    anchor->setPosition(640.f, 360.f);
    stage.runningScene()->addChild(anchor);
    int ended = 0;
    Sprite* sprite = player->playAnimation(anchor, "RightCommon", true, [&] { ++ended; }, true);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getPosition(), Vec2(640.f, 360.f));
    Node* panel = cbtest::findNode(stage.runningScene(), "Panel1");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(cbtest::isShown(panel));
    stage.advance(0.5f);
    EXPECT_EQ(ended, 0);
    ASSERT_TRUE(stage.runUntil([&] { return ended > 0; }, 120));
    EXPECT_EQ(cbtest::findNode(stage.runningScene(), "Panel1"), nullptr);
    player->setFinishCallback("RightCommon", nullptr);
}

// ---- the lesson player's layouts ------------------------------------------------------

// Every node of the tree, the root first.
std::vector<Node*> allNodes(Node* root)
{
    std::vector<Node*> nodes{root};
    for (std::size_t i = 0; i < nodes.size(); ++i)
        for (Node* child : nodes[i]->getChildren()) nodes.push_back(child);
    return nodes;
}

// The names of the touch-enabled widgets of the tree.
std::set<std::string> touchable(Node* root)
{
    std::set<std::string> names;
    for (Node* n : allNodes(root)) {
        auto* widget = dynamic_cast<ui::Widget*>(n);
        if (widget && widget->isTouchEnabled()) names.insert(widget->getName());
    }
    return names;
}

// Boxes that share more than an edge.
bool overlap(const Rect& a, const Rect& b)
{
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

bool inside(const Rect& box, const Rect& area)
{
    return box.getMinX() >= area.getMinX() && box.getMaxX() <= area.getMaxX() && box.getMinY() >= area.getMinY() &&
           box.getMaxY() <= area.getMaxY();
}

const Rect kDesignArea(0, 0, 1280, 720);

// A layout loaded and kept alive for the test.
struct Loaded {
    explicit Loaded(const char* file) : root(CSLoader::createNode(file))
    {
        if (root) root->retain();
    }
    ~Loaded()
    {
        if (root) root->release();
    }
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;
    template <class T = Node>
    T* get(const std::string& name) const
    {
        return dynamic_cast<T*>(cbtest::findNode(root, name));
    }
    Node* root;
};

// The bar lies over every section at drawing order 102: its six buttons start
// hidden on the bottom ledge, apart from each other, and nothing else of it takes
// a touch from the pages below.
TEST_F(ContentTest, FunctionBarHoldsSixHiddenButtonsAndNothingElseTakesTouches)
{
    Loaded bar("BaseLayer.csb");
    ASSERT_NE(bar.root, nullptr);
    const std::vector<std::string> names = {"LeftBtn", "RightBtn", "ResetBtn", "ConfirmBtn", "UpBtn", "DownBtn"};
    std::vector<Rect> boxes;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto* button = bar.get<ui::Button>(name);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->isVisible());
        EXPECT_TRUE(button->isTouchEnabled());
        const Rect box = cbtest::worldBox(button);
        EXPECT_NEAR(box.getMidY(), 45.f, 10.f);
        EXPECT_TRUE(inside(box, kDesignArea));
        EXPECT_GE(box.size.width, 60.f);
        EXPECT_TRUE(exists(button->getPressedFile().file));
        EXPECT_NE(button->getPressedFile().file, button->getNormalFile().file);
        for (const Rect& other : boxes) EXPECT_FALSE(overlap(box, other));
        boxes.push_back(box);
    }
    EXPECT_EQ(touchable(bar.root), std::set<std::string>(names.begin(), names.end()));
}

// The page frame: the stem strip under the section bar, the voice button left of
// the stem, and nothing else that takes the touches the page follows.
TEST_F(ContentTest, PageFrameHoldsTheStemAndTheVoiceButtonBelowTheSectionBar)
{
    Loaded frame("SubjectLayer.csb");
    ASSERT_NE(frame.root, nullptr);
    auto* stem = frame.get<ui::Text>("ContentText");
    auto* voice = frame.get<ui::Button>("voiceBtn");
    ASSERT_TRUE(stem && voice);
    const Rect text = cbtest::worldBox(stem), button = cbtest::worldBox(voice);
    EXPECT_NEAR(text.getMidX(), 640.f, 20.f);
    EXPECT_NEAR(text.getMidY(), 610.f, 20.f);
    EXPECT_NEAR(text.size.width, 1000.f, 40.f);
    EXPECT_GE(stem->getFontSize(), 24.f);
    EXPECT_TRUE(exists(stem->getFontName()));
    EXPECT_LT(button.getMaxX(), text.getMinX());
    EXPECT_TRUE(button.getMidY() > text.getMinY() && button.getMidY() < text.getMaxY());
    EXPECT_EQ(touchable(frame.root), std::set<std::string>{"voiceBtn"});
    // The section bar owns y 650-720.
    for (Node* n : allNodes(frame.root)) EXPECT_LE(cbtest::worldBox(n).getMaxY(), 650.f) << n->getName();
}

// The section bar: the strip of five panels in the clipped bar, the tabs in
// panels 1, 3 and 5, the page buttons in the closed sub-panels 2 and 4, the arrows.
TEST_F(ContentTest, SectionBarLaysOutItsStripTabsAndPageButtons)
{
    Loaded nav("NavLayer.csb");
    ASSERT_NE(nav.root, nullptr);
    auto* bar = nav.get<ui::Layout>("BgPanel");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isClippingEnabled());
    EXPECT_FALSE(bar->isTouchEnabled());
    EXPECT_EQ(bar->getAnchorPoint(), Vec2::ZERO);
    EXPECT_EQ(bar->convertToWorldSpace(Vec2::ZERO), Vec2(100, 650));
    EXPECT_TRUE(bar->getContentSize().equals(Size(1080, 70)));

    const struct {
        float x, width;
        bool clip;
    } panels[] = {{0, 360, false}, {360, 0, true}, {360, 240, false}, {600, 0, true}, {600, 360, false}};
    float closedWidth = 0.f;
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        auto* panel = nav.get<ui::Layout>("NavPanel" + std::to_string(n));
        if (n == 6) {
            EXPECT_EQ(panel, nullptr);
            break;
        }
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getParent(), bar);
        EXPECT_EQ(panel->getAnchorPoint(), Vec2::ZERO);
        EXPECT_EQ(panel->getPosition(), Vec2(panels[n - 1].x, 0));
        EXPECT_EQ(panel->getContentSize().width, panels[n - 1].width);
        EXPECT_EQ(panel->isClippingEnabled(), panels[n - 1].clip);
        EXPECT_FALSE(panel->isTouchEnabled());
        closedWidth += panel->getContentSize().width;
    }
    // Closed, the strip fits the bar; with the first sub-panel open it does not, and
    // the arrows have work to do.
    EXPECT_LE(closedWidth, 1080.f);
    EXPECT_GT(closedWidth + 220.f, 1080.f);

    const int tabPanel[] = {1, 1, 1, 3, 3, 5, 5, 5};
    for (int n = 1; n <= 9; ++n) {
        SCOPED_TRACE(n);
        auto* tab = nav.get<ui::Button>("NavBtn" + std::to_string(n));
        if (n == 9) {
            EXPECT_EQ(cbtest::findNode(nav.root, "NavBtn9"), nullptr);
            break;
        }
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->getTag(), 10000 + n);
        EXPECT_EQ(tab->getParent()->getName(), "NavPanel" + std::to_string(tabPanel[n - 1]));
        EXPECT_FALSE(tab->getTitleText().empty());
        const Rect box = tab->getBoundingBox();
        EXPECT_TRUE(inside(box, Rect(Vec2::ZERO, tab->getParent()->getContentSize()))) << "outside its panel";
    }

    const struct {
        const char* prefix;
        const char* panel;
        float pitch, open;
    } families[] = {{"ExBtn", "NavPanel2", 22.f, 220.f}, {"AdvBtn", "NavPanel4", 23.f, 230.f}};
    for (const auto& f : families) {
        for (int i = 1; i <= 11; ++i) {
            SCOPED_TRACE(f.prefix + std::to_string(i));
            auto* button = nav.get<ui::Button>(f.prefix + std::to_string(i));
            if (i == 11) {
                EXPECT_EQ(button, nullptr);
                break;
            }
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->getParent()->getName(), f.panel);
            EXPECT_EQ(button->getTag(), 1000 + i);
            EXPECT_EQ(button->getTitleText(), std::to_string(i));
            EXPECT_TRUE(button->getContentSize().equals(Size(20, 36)));
            EXPECT_NEAR(button->getPosition().x, f.pitch * (i - 0.5f), 0.01f);
            EXPECT_LE(button->getBoundingBox().getMaxX(), f.open);
        }
    }

    auto* left = nav.get<ui::Button>("LeftBtn");
    auto* right = nav.get<ui::Button>("RightBtn");
    ASSERT_TRUE(left && right);
    EXPECT_FALSE(left->isVisible());
    EXPECT_FALSE(right->isVisible());
    EXPECT_LT(cbtest::worldBox(left).getMidX(), 130.f);
    EXPECT_GT(cbtest::worldBox(right).getMidX(), 1150.f);
    EXPECT_TRUE(inside(cbtest::worldBox(left), kDesignArea) && inside(cbtest::worldBox(right), kDesignArea));
}

// The average difference of two pictures of one size, 0-255 per channel, with
// transparent pixels counted as white (the bar behind them is light).
float pictureDifference(const std::string& a, const std::string& b)
{
    ImageData first, second;
    if (!image::decodeFile(a, first) || !image::decodeFile(b, second) || first.width != second.width ||
        first.height != second.height)
        return -1.f;
    double sum = 0.0;
    for (std::size_t p = 0; p + 3 < first.rgba.size(); p += 4) {
        for (int k = 0; k < 3; ++k) {
            const double x = 255.0 - (255.0 - first.rgba[p + k]) * first.rgba[p + 3] / 255.0;
            const double y = 255.0 - (255.0 - second.rgba[p + k]) * second.rgba[p + 3] / 255.0;
            sum += std::abs(x - y);
        }
    }
    return static_cast<float>(sum / (first.rgba.size() / 4 * 3));
}

// The program marks the open tab and the current page by highlighting, and a
// highlighted button shows its "pressed" picture: the two must differ plainly.
TEST_F(ContentTest, HighlightedTabsAndPageButtonsLookPlainlyDifferent)
{
    Loaded nav("NavLayer.csb");
    ASSERT_NE(nav.root, nullptr);
    for (const char* name : {"NavBtn1", "ExBtn1", "AdvBtn10"}) {
        SCOPED_TRACE(name);
        auto* button = nav.get<ui::Button>(name);
        ASSERT_NE(button, nullptr);
        const float difference =
            pictureDifference(resolved(button->getNormalFile().file), resolved(button->getPressedFile().file));
        EXPECT_GT(difference, 25.f);
    }
}

// The pop-up: three hidden whole-window panels, the lock of the break panel, and
// the two buttons drawn after the panels so that they work on each of them.
TEST_F(ContentTest, PopupLayoutHoldsThreeHiddenPanelsUnderItsTwoButtons)
{
    Loaded popup("PopupLayer.csb");
    ASSERT_NE(popup.root, nullptr);
    EXPECT_EQ(popup.root->getPosition(), Vec2::ZERO);
    int lastPanel = -1;
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        auto* panel = popup.get<ui::Layout>("PopupPanel" + std::to_string(k));
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(panel->convertToWorldSpace(Vec2::ZERO), Vec2::ZERO);
        EXPECT_TRUE(panel->getContentSize().equals(Size(1280, 720)));
        const auto& siblings = popup.root->getChildren();
        ASSERT_EQ(panel->getParent(), popup.root);
        lastPanel = std::max(lastPanel, static_cast<int>(std::find(siblings.begin(), siblings.end(), panel) -
                                                         siblings.begin()));
        if (k < 3) {
            Node* pos = cbtest::findNode(panel, "PosNode");
            ASSERT_NE(pos, nullptr);
            // The 260 x 260 animation there stays clear of the buttons.
            const Vec2 at = pos->convertToWorldSpace(Vec2::ZERO);
            const Rect animation(at.x - 130.f, at.y - 130.f, 260.f, 260.f);
            EXPECT_TRUE(inside(animation, kDesignArea));
            for (const char* button : {"Button1", "Button2", "LockBtn", "UnLockBtn"}) {
                Node* b = popup.get(button);
                ASSERT_NE(b, nullptr) << button;
                EXPECT_FALSE(overlap(animation, cbtest::worldBox(b))) << button;
            }
        }
    }
    auto* panel1 = popup.get("PopupPanel1");
    auto* lockPanel = dynamic_cast<ui::Layout*>(cbtest::findNode(panel1, "LockPanel"));
    ASSERT_NE(lockPanel, nullptr);
    EXPECT_TRUE(lockPanel->isVisible());
    auto* lock = dynamic_cast<ui::Button*>(cbtest::findNode(lockPanel, "LockBtn"));
    auto* unlock = dynamic_cast<ui::Button*>(cbtest::findNode(panel1, "UnLockBtn"));
    ASSERT_TRUE(lock && unlock);
    EXPECT_TRUE(lock->isVisible());
    EXPECT_FALSE(unlock->isVisible());
    EXPECT_FALSE(overlap(cbtest::worldBox(lock), cbtest::worldBox(popup.get("HintText"))));
    // A shown panel takes every touch that its own buttons do not.
    EXPECT_EQ(touchable(popup.get("PopupPanel1")), (std::set<std::string>{"LockBtn", "UnLockBtn"}));
    EXPECT_TRUE(touchable(popup.get("PopupPanel2")).empty());
    EXPECT_TRUE(touchable(popup.get("PopupPanel3")).empty());

    std::vector<Rect> boxes;
    for (const char* name : {"Button1", "Button2"}) {
        SCOPED_TRACE(name);
        auto* button = popup.get<ui::Button>(name);
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(button->getParent(), popup.root);
        const auto& siblings = popup.root->getChildren();
        EXPECT_GT(std::find(siblings.begin(), siblings.end(), button) - siblings.begin(), lastPanel);
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(inside(cbtest::worldBox(button), kDesignArea));
        for (const Rect& other : boxes) EXPECT_FALSE(overlap(cbtest::worldBox(button), other));
        boxes.push_back(cbtest::worldBox(button));
    }
}

// "ShowFinish", played on the finish panel the way the pop-up plays it, brings
// the panel's content in and ends with it whole.
TEST_F(ContentTest, FinishTimelineBringsThePanelsContentIn)
{
    stage.run(Scene::create());
    Node* root = CSLoader::createNode("PopupLayer.csb");
    ASSERT_NE(root, nullptr);
    stage.runningScene()->addChild(root);
    Node* panel = cbtest::findNode(root, "PopupPanel3");
    ASSERT_NE(panel, nullptr);
    panel->setVisible(true);
    int ended = 0;
    playCsbTimeline(panel, "PopupLayer.csb", "ShowFinish", [&] { ++ended; });
    stage.step();
    std::vector<Node*> moving;
    for (Node* n : allNodes(panel))
        if (n->getOpacity() < 200 || n->getScaleX() < 0.8f) moving.push_back(n);
    EXPECT_FALSE(moving.empty()) << "the clip changes nothing on the panel";
    ASSERT_TRUE(stage.runUntil([&] { return ended > 0; }, 180));
    stage.step();
    for (Node* n : moving) {
        SCOPED_TRACE(n->getName());
        EXPECT_EQ(n->getOpacity(), 255);
        EXPECT_FLOAT_EQ(n->getScaleX(), 1.f);
        EXPECT_TRUE(cbtest::isShown(n));
    }
}

// Model 11's layout: every item a direct child of the root at the origin, the
// area at its place, the families hidden until a topic fills them.
TEST_F(ContentTest, TopicElevenHoldsItsFamiliesAsChildrenOfTheRoot)
{
    Loaded topic("Topic11.csb");
    ASSERT_NE(topic.root, nullptr);
    EXPECT_EQ(topic.root->getPosition(), Vec2::ZERO);
    auto* area = dynamic_cast<ui::Layout*>(topic.root->getChildByName("Layout1"));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->getAnchorPoint(), Vec2::ZERO);
    EXPECT_EQ(area->getPosition(), Vec2(140, 110));
    EXPECT_TRUE(area->getContentSize().equals(Size(1000, 440)));
    EXPECT_FALSE(area->isTouchEnabled());
    const struct {
        const char* family;
        int count;
    } families[] = {{"ContImg", 6}, {"AnswerImg", 3}, {"ResultImg", 1}};
    for (const auto& f : families) {
        for (int i = 1; i <= f.count + 1; ++i) {
            const std::string name = f.family + std::to_string(i);
            SCOPED_TRACE(name);
            if (i > f.count) {
                EXPECT_EQ(cbtest::findNode(topic.root, name), nullptr);
                break;
            }
            auto* item = dynamic_cast<ui::ImageView*>(topic.root->getChildByName(name));
            ASSERT_NE(item, nullptr) << "not an ImageView child of the root";
            EXPECT_FALSE(item->isVisible());
            EXPECT_FALSE(item->isTouchEnabled());
            EXPECT_EQ(item->getAnchorPoint(), Vec2(0.5f, 0.5f));
            EXPECT_TRUE(inside(cbtest::worldBox(item), kDesignArea));
        }
    }
}

// ---- the demo lectures ----------------------------------------------------------------

bool isMp3(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char head[3] = {0, 0, 0};
    in.read(reinterpret_cast<char*>(head), 3);
    return (head[0] == 'I' && head[1] == 'D' && head[2] == '3') || (head[0] == 0xFF && (head[1] & 0xE0) == 0xE0);
}

// An MP4 file with an H.264 picture and an AAC sound track.
bool isMovie(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.size() > 8 && bytes.substr(4, 4) == "ftyp" && bytes.find("avc1") != std::string::npos &&
           bytes.find("mp4a") != std::string::npos;
}

const ValueMap& mapAt(const ValueMap& map, const std::string& key)
{
    static const ValueMap empty;
    auto it = map.find(key);
    return it != map.end() && it->second.getType() == Value::Type::MAP ? it->second.asValueMap() : empty;
}

const ValueVector& listAt(const ValueMap& map, const std::string& key)
{
    static const ValueVector empty;
    auto it = map.find(key);
    return it != map.end() && it->second.getType() == Value::Type::VECTOR ? it->second.asValueVector() : empty;
}

std::string textAt(const ValueMap& map, const std::string& key)
{
    auto it = map.find(key);
    return it != map.end() && it->second.getType() == Value::Type::STRING ? it->second.asString() : "";
}

int numberAt(const ValueMap& map, const std::string& key)
{
    auto it = map.find(key);
    return it != map.end() && it->second.getType() == Value::Type::INTEGER ? it->second.asInt() : 0;
}

// Every shipped lecture's files are found through the search paths in the demo
// folder: each topic's layout, pictures and voice-over, each movie and preview.
TEST_F(ContentTest, EveryDemoLectureFindsItsFilesThroughTheSearchPaths)
{
    const std::vector<std::string> lectures = filesIn("Demo", ".plist");
    EXPECT_TRUE(std::count(lectures.begin(), lectures.end(), "1101.plist"));
    for (const std::string& file : lectures) {
        SCOPED_TRACE(file);
        ASSERT_EQ(resolved(file), kRes + "Demo/" + file) << "another file of this name comes first";
        const ValueMap lecture = plist(file);
        const ValueMap& subject = mapAt(lecture, "Subject");
        int topics = 0;
        for (const auto& [section, value] : subject) {
            ASSERT_EQ(value.getType(), Value::Type::VECTOR) << section;
            for (const Value& entry : value.asValueVector()) {
                SCOPED_TRACE("section " + section + " topic " + std::to_string(++topics));
                ASSERT_EQ(entry.getType(), Value::Type::MAP);
                const ValueMap& topic = entry.asValueMap();
                const int model = numberAt(topic, "LayoutModel");
                EXPECT_TRUE(exists("Topic" + std::to_string(model) + ".csb")) << "model " << model;
                const std::string dubbing = textAt(topic, "Dubbing");
                if (!dubbing.empty()) {
                    EXPECT_EQ(resolved(dubbing), kRes + "Demo/" + dubbing);
                    EXPECT_TRUE(isMp3(resolved(dubbing))) << dubbing;
                }
                for (const auto& [family, list] : mapAt(topic, "Images")) {
                    ASSERT_EQ(list.getType(), Value::Type::VECTOR) << family;
                    for (const Value& picture : list.asValueVector()) {
                        ImageData image;
                        EXPECT_EQ(resolved(picture.asString()), kRes + "Demo/" + picture.asString());
                        EXPECT_TRUE(image::decodeFile(resolved(picture.asString()), image)) << picture.asString();
                    }
                }
                const ValueMap& spread = mapAt(topic, "AutoLayout");
                if (!spread.empty()) {
                    EXPECT_TRUE(numberAt(spread, "Type") >= 1 && numberAt(spread, "Type") <= 3);
                    EXPECT_GE(numberAt(spread, "RowNum"), 1);
                    EXPECT_GE(numberAt(spread, "ColNum"), 1);
                }
                for (char c : textAt(topic, "FuncBtns")) EXPECT_TRUE(c == '&' || (c >= '0' && c <= '5')) << c;
            }
        }
        EXPECT_GT(topics, 0);
        for (const auto& [section, name] : mapAt(lecture, "Movie")) {
            SCOPED_TRACE("movie " + section);
            const std::string base = name.asString();
            // The cache pruning cuts movie names at the first "_".
            EXPECT_EQ(base.find('_'), std::string::npos);
            // The preview lies beside its movie, as a package puts it.
            ImageData preview;
            EXPECT_EQ(resolved(base + ".png"), kRes + "Demo/movie/" + base + ".png");
            EXPECT_TRUE(image::decodeFile(resolved(base + ".png"), preview)) << base << ".png";
            const std::string movie = resolved("movie/" + base + ".mp4");
            ASSERT_EQ(movie, kRes + "Demo/movie/" + base + ".mp4");
            EXPECT_TRUE(isMovie(movie));
            EXPECT_LT(fs::file_size(movie), 512u * 1024u);
        }
    }
}

// Every text of a property-list value, depth first.
void collectTexts(const Value& value, std::vector<std::string>& out)
{
    if (value.getType() == Value::Type::STRING) out.push_back(value.asString());
    if (value.getType() == Value::Type::VECTOR) {
        for (const Value& v : value.asValueVector()) collectTexts(v, out);
    }
    if (value.getType() == Value::Type::MAP) {
        for (const auto& [key, v] : value.asValueMap()) collectTexts(v, out);
    }
}

// A shipped lecture names only files that its own package holds and that deleting
// the lecture removes: pictures in "<id>/img/", the topic voice-overs as
// "mp3/<id><e>" for an "Mp3Name" ending e, further sounds in "<id>/snd/", movies
// and previews as "movie/<id><e>" for a "PicAndMovie" ending e.
TEST_F(ContentTest, EveryDemoLectureNamesOnlyFilesOfItsOwnPackage)
{
    const ValueMap configs = plist("Configs.plist");
    std::set<std::string> picAndMovie, mp3;
    for (const Value& v : configs.at("PicAndMovie").asValueVector()) picAndMovie.insert(v.asString());
    for (const Value& v : configs.at("Mp3Name").asValueVector()) mp3.insert(v.asString());
    const auto startsWith = [](const std::string& text, const std::string& start) {
        return text.compare(0, start.size(), start) == 0;
    };
    for (const std::string& file : filesIn("Demo", ".plist")) {
        SCOPED_TRACE(file);
        const std::string id = file.substr(0, file.size() - 6);
        const ValueMap lecture = plist(file);
        std::vector<std::string> texts;
        collectTexts(Value(lecture), texts);
        int named = 0;
        for (std::string text : texts) {
            std::string extension = fs::path(text).extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (extension == ".png" || extension == ".jpg") {
                EXPECT_TRUE(startsWith(text, id + "/img/")) << text;
            } else if (extension == ".mp3") {
                EXPECT_TRUE((startsWith(text, "mp3/" + id) && mp3.count(text.substr(4 + id.size()))) ||
                            startsWith(text, id + "/snd/"))
                    << text;
            } else if (extension == ".mp4") {
                EXPECT_TRUE(startsWith(text, "movie/" + id) && picAndMovie.count(text.substr(6 + id.size()))) << text;
            } else {
                continue;
            }
            EXPECT_EQ(text.find(".."), std::string::npos) << text;
            ++named;
        }
        EXPECT_GT(named, 0);
        for (const auto& [section, name] : mapAt(lecture, "Movie")) {
            const std::string base = name.asString();
            ASSERT_TRUE(startsWith(base, id)) << base;
            EXPECT_TRUE(picAndMovie.count(base.substr(id.size()) + ".mp4")) << base;
            EXPECT_TRUE(picAndMovie.count(base.substr(id.size()) + ".png")) << base;
        }
    }
}

// The showcase lecture as it stands: three sections of plain pages, each with its
// answer picture, and the three movies.
TEST_F(ContentTest, ShowcaseLectureHoldsThreeSectionsOfPlainPagesAndItsMovies)
{
    const ValueMap lecture = plist("1101.plist");
    Loaded layout("Topic11.csb");
    ASSERT_NE(layout.root, nullptr);
    for (const char* section : {"1", "2", "3"}) {
        SCOPED_TRACE(std::string("section ") + section);
        const ValueVector& topics = listAt(mapAt(lecture, "Subject"), section);
        EXPECT_GE(topics.size(), 3u);
        for (const Value& entry : topics) {
            const ValueMap& topic = entry.asValueMap();
            SCOPED_TRACE(textAt(topic, "Stem"));
            EXPECT_FALSE(textAt(topic, "Stem").empty());
            if (numberAt(topic, "LayoutModel") != 11) continue;
            EXPECT_EQ(numberAt(topic, "LayoutType"), 1);
            EXPECT_EQ(textAt(topic, "FuncBtns"), "0&1&2&5");
            EXPECT_EQ(numberAt(topic, "Step"), 1);
            EXPECT_FALSE(textAt(topic, "Dubbing").empty());
            const ValueMap& images = mapAt(topic, "Images");
            const std::size_t pictures = listAt(images, "ContImgs").size();
            EXPECT_GE(pictures, 1u);
            EXPECT_NE(layout.root->getChildByName("ContImg" + std::to_string(pictures)), nullptr)
                << "more pictures than the layout has places";
            EXPECT_EQ(listAt(images, "ResultImgs").size(), 1u);
            EXPECT_FALSE(mapAt(topic, "AutoLayout").empty());
        }
    }
    const ValueMap& movies = mapAt(lecture, "Movie");
    const std::map<std::string, std::string> expected = {{"5", "1101R"}, {"7", "1101F"}, {"8", "1101S"}};
    ASSERT_EQ(movies.size(), expected.size());
    for (const auto& [section, name] : expected) EXPECT_EQ(movies.at(section).asString(), name) << section;
}

// Every page of the showcase, built by its page class and by the answer page:
// the pictures stand on the page's board, apart from each other, from the answer
// picture and from the stem strip above; the answer page shows the answer alone.
TEST_F(ContentTest, EveryShowcasePageShowsItsPicturesApartOnTheBoard)
{
    cbtest::NullAudio audio;
    stage.run(Scene::create());
    SubManage* lesson = SubManage::getInstance();
    lesson->grade = 1;
    lesson->stage = 1;
    lesson->lecture = 1;
    // The board of the page background (ui/Lesson/PageBg.png).
    const Rect board(40, 92, 1200, 466);
    for (int section = 1; section <= 3; ++section) {
        lesson->section = section;
        lesson->loadSubject();
        ASSERT_GE(lesson->topics.size(), 3u);
        for (std::size_t i = 0; i < lesson->topics.size(); ++i) {
            lesson->topicIndex = static_cast<int>(i);
            if (lesson->getLayoutModel() != 11) continue;
            SCOPED_TRACE(lesson->getStem());
            auto* page = new SingleTopic();
            ASSERT_TRUE(page->init());
            page->autorelease();
            stage.runningScene()->addChild(page);
            Node* root = page->getRootNode();
            ASSERT_NE(root, nullptr);
            const std::vector<Node*> shown = SubManage::getChildrenByPrefix(root, "ContImg");
            EXPECT_EQ(shown.size(), lesson->getImages("ContImgs").size());
            Node* answer = root->getChildByName("ResultImg1");
            ASSERT_NE(answer, nullptr);
            EXPECT_TRUE(answer->isVisible());
            std::vector<Rect> boxes{cbtest::worldBox(answer)};
            for (Node* picture : shown) {
                const Rect box = cbtest::worldBox(picture);
                EXPECT_TRUE(inside(box, board)) << picture->getName();
                for (const Rect& other : boxes) EXPECT_FALSE(overlap(box, other)) << picture->getName();
                boxes.push_back(box);
            }
            EXPECT_TRUE(inside(boxes.front(), board));
            page->removeFromParent();

            auto* down = new DownPage();
            ASSERT_TRUE(down->init());
            down->autorelease();
            stage.runningScene()->addChild(down);
            ASSERT_NE(down->getRootNode(), nullptr);
            EXPECT_TRUE(SubManage::getChildrenByPrefix(down->getRootNode(), "ContImg").empty());
            EXPECT_TRUE(cbtest::isShown(down->getRootNode()->getChildByName("ResultImg1")));
            down->removeFromParent();
        }
    }
    lesson->topics.clear();
    lesson->topicIndex = 0;
    lesson->section = 0;
}

} // namespace
