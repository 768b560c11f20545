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
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommonTools.h"
#include "app/SFAnimation.h"
#include "app/TipsManager.h"
#include "app/UIHelpers.h"
#include "cocos2d.h"
#include "cocostudio/CocoStudio.h"
#include "editor/LayoutCheck.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"
#include "lesson/exercises/ClickColor.h"
#include "lesson/exercises/ClickPlay.h"
#include "lesson/exercises/DirOperate.h"
#include "lesson/exercises/DownPage.h"
#include "lesson/exercises/DragImage.h"
#include "lesson/exercises/DragSort.h"
#include "lesson/exercises/FillNumSymbol.h"
#include "lesson/exercises/Jigsaw.h"
#include "lesson/exercises/LineImage.h"
#include "lesson/exercises/ShowAnswer.h"
#include "lesson/exercises/SingleTopic.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"

using namespace cocos2d;
namespace fs = std::filesystem;

namespace {

// Absolute path into the source tree, so the tests work from any current directory.
const std::string kRes = std::string(CLASSBRIDGE_SOURCE_DIR) + "/res/";

// The order matters as much as the names, because a file that lies in two of these folders is
// taken from the earlier one.
const std::vector<std::string> kSearchPaths = {
    "Plist/", "res/csb/", "res/", "res/sound/", "res/anim/", "res/NetRes/", "res/NetRes/movie/", "res/Demo/",
    "res/Demo/movie/"};

// Lists the files directly in one folder, without its subfolders. A directory gives its entries in
// no fixed order, so they are sorted to keep the order of the tests and their messages steady. The
// extension is compared with its dot and in exact case.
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
    // Walks from one "%" to the next, stepping over flags, width and precision to the letter that
    // decides. "%5.2e%-3i" skips "5" and ".2" to reach 'e', giving 'f', then skips "-" and "3" to
    // reach 'i', giving 'd'. The result is "fd".
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        std::size_t j = i + 1;
        while (j < format.size() && std::string("-+ 0#").find(format[j]) != std::string::npos) ++j;
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j;
        // The digits after the dot may be missing, as in "%.f", which still reads as a double.
        if (j < format.size() && format[j] == '.') {
            ++j;
            while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j;
        }
        // A format that ends inside a conversion gives the zero character here and so becomes '?',
        // without reading past the end.
        const char c = j < format.size() ? format[j] : '\0';
        if (c == 's') {
            out += 's';
        } else if (c == 'd' || c == 'i') {
            out += 'd';
        } else if (std::string("fFeEgG").find(c) != std::string::npos && c != '\0') {
            out += 'f';
        } else {
            // Anything unusual is marked rather than skipped, so a text holding "%%" or "%ld"
            // cannot pass for one without conversions.
            out += '?';
        }
        // Continues behind the deciding letter. For "%%" this steps over the second sign, which
        // would otherwise be read as the start of another conversion.
        i = j;
    }
    return out;
}

class ContentTest : public ::testing::Test {
protected:
    // Turns the search paths of the configuration into folders of the source tree, in the same
    // order, and hands them to the file utilities. The configuration itself is read by its full
    // path because no search path is set yet.
    ContentTest()
    {
        const ValueMap configs = FileUtils::getInstance()->getValueMapFromFile(kRes + "Plist/Configs.plist");
        std::vector<std::string> staged;
        auto it = configs.find("SearchPaths");
        if (it != configs.end() && it->second.getType() == Value::Type::VECTOR) {
            for (const Value& v : it->second.asValueVector()) {
                const std::string path = v.asString();
                // Four characters are cut off because the base path already ends in "res/":
                // "res/csb/" becomes the "csb/" folder below it.
                if (path.rfind("res/", 0) == 0) {
                    staged.push_back(kRes + path.substr(4));
                } else if (path == "Plist/") {
                    staged.push_back(kRes + "Plist/");
                } else {
                    // A path of any other form cannot be mapped to the source tree, so it is
                    // reported rather than dropped; dropping it would make later lookups fail for
                    // no visible reason.
                    ADD_FAILURE() << "search path outside the program folder's layout: " << path;
                }
            }
        }
        folder.setSearchPaths(staged);
    }
    // Layouts registered in memory belong to the whole process. Clearing them keeps one test's
    // layouts from standing in for files in the next.
    ~ContentTest() override { CSLoader::clearRegisteredLayouts(); }

    static ValueMap plist(const std::string& name)
    {
        // A helper that returns a value cannot use an ASSERT, so a failed read is recorded and an
        // empty map returned. Callers that then use at() throw, which the test framework reports
        // as a failure of that test.
        ValueMap map;
        EXPECT_TRUE(FileUtils::getInstance()->tryGetValueMapFromFile(name, map)) << name;
        return map;
    }
    static bool exists(const std::string& name) { return FileUtils::getInstance()->isFileExist(name); }
    // Gives the full path the search paths lead to. Comparing it with the expected place shows
    // more than mere existence: it also catches a file of the same name in an earlier folder.
    static std::string resolved(const std::string& name) { return FileUtils::getInstance()->fullPathForFilename(name); }

    // Members are built in this order and destroyed in reverse, so the stage is there before the
    // folder and goes after it.
    cbtest::Stage stage;
    cbtest::ProgramFolder folder;
};

// ---- configuration and texts --------------------------------------------------------

TEST_F(ContentTest, ConfigsHoldTheProgramFolderSettings)
{
    const ValueMap c = plist("Configs.plist");
    std::vector<std::string> paths;
    // Compared as a whole list, so an added, missing or moved path fails.
    for (const Value& v : c.at("SearchPaths").asValueVector()) paths.push_back(v.asString());
    EXPECT_EQ(paths, kSearchPaths);
    EXPECT_EQ(c.at("Version").asString(), "1.2");

    const ValueMap& login = c.at("DefaultData").asValueMap();
    const ValueVector& users = login.at("Username").asValueVector();
    // The size is asserted before the two elements are indexed.
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0].asString(), "teacher");
    EXPECT_EQ(users[1].asString(), "demo");
    // ... and the password, in whichever form the login reads it.
    EXPECT_GE(login.size(), 2u);

    // Values that differ between installations are only required to be present; the grade and
    // stage names are compared literally because the numbers in them follow from their keys.
    const ValueMap& about = c.at("About").asValueMap();
    EXPECT_FALSE(about.at("ComName").asString().empty());
    EXPECT_FALSE(about.at("TelNum").asString().empty());
    for (int g = 1; g <= 5; ++g)
        EXPECT_EQ(c.at("GradeName").asValueMap().at(std::to_string(g)).asString(), "Grade " + std::to_string(g));
    for (int s = 1; s <= 4; ++s)
        EXPECT_EQ(c.at("StageName").asValueMap().at(std::to_string(s)).asString(), "Stage " + std::to_string(s));

    // The endings that may follow a lecture's number in a picture or movie name: first the three
    // fixed pairs, then "A1" to "A5", each as picture and movie. The order is compared as well as
    // the contents.
    std::vector<std::string> endings, expected = {"R.png", "R.mp4", "F.png", "F.mp4", "S.png", "S.mp4"};
    for (int k = 1; k <= 5; ++k) {
        expected.push_back("A" + std::to_string(k) + ".png");
        expected.push_back("A" + std::to_string(k) + ".mp4");
    }
    for (const Value& v : c.at("PicAndMovie").asValueVector()) endings.push_back(v.asString());
    EXPECT_EQ(endings, expected);
    std::vector<std::string> mp3, expectedMp3;
    for (const Value& v : c.at("Mp3Name").asValueVector()) mp3.push_back(v.asString());
    // Two digits throughout: the list runs from "_01.mp3" over "_09.mp3" and "_10.mp3" to
    // "_12.mp3".
    for (int k = 1; k <= 12; ++k) expectedMp3.push_back((k < 10 ? "_0" : "_") + std::to_string(k) + ".mp3");
    EXPECT_EQ(mp3, expectedMp3);
}

TEST(ContentFormats, ConversionsAreReadAsTheCodePassesThem)
{
    // Tests the reader itself, since the checks on the shipped texts are worth no more than it is.
    // The second half of the table holds what must turn into '?': a percent sign, a length
    // modifier, a width taken from an argument and a format cut short.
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
    // A text with a conversion too many would make the formatting call read an argument that was
    // not passed, and one in the wrong order would read it as the wrong type. Both order and kind
    // are therefore compared, such as "sfd" for text, double, integer.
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
        // Asserted because the following lines dereference the iterator.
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
    // The table is checked for the names the program uses in code; the loop further down then
    // checks whatever the table holds.
    for (const char* needed : {"RightCommon", "WrongCommon", "Celebrate", "NetLoading", "BreakRest", "BreakStart"})
        EXPECT_TRUE(animations.count(needed)) << needed;
    // The network wait turns for as long as a request may take.
    ASSERT_TRUE(animations.count("NetLoading"));
    EXPECT_EQ(animations.at("NetLoading").asValueMap().at("Frames").asInt(), 8);
    EXPECT_EQ(animations.at("NetLoading").asValueMap().at("Loop").asInt(), 100);

    // Starts with all the folders under "anim" and strikes out the ones that have an entry. What
    // is left at the end is art that no entry describes.
    std::set<std::string> folders;
    for (const auto& entry : fs::directory_iterator(kRes + "anim")) folders.insert(entry.path().filename().string());
    for (const auto& [name, value] : animations) {
        SCOPED_TRACE(name);
        folders.erase(name);
        ASSERT_EQ(value.getType(), Value::Type::MAP);
        const ValueMap& a = value.asValueMap();
        // Makes sure all four settings are there, because at() throws on a missing key.
        ASSERT_TRUE(a.count("Frames") && a.count("Begin") && a.count("Delay") && a.count("Loop"));
        const int frames = a.at("Frames").asInt();
        EXPECT_GE(frames, 1);
        EXPECT_GE(a.at("Begin").asInt(), 1);
        // The first frame to show must be one of the frames, so it lies between 1 and the count.
        EXPECT_LE(a.at("Begin").asInt(), frames);
        EXPECT_GT(a.at("Delay").asDouble(), 0.0);
        EXPECT_GE(a.at("Loop").asInt(), 1);

        int width = 0, height = 0;
        // Runs one number past the count on purpose. With 8 frames, numbers 1 to 8 must exist and
        // number 9 must not, which catches a count that is too small as well as one that is too
        // large.
        for (int i = 1; i <= frames + 1; ++i) {
            const std::string frame = name + "/" + name + std::to_string(i) + ".png";
            if (i > frames) {
                // A frame beyond the count would be art that the table does not describe.
                EXPECT_FALSE(exists(frame)) << frame;
                break;
            }
            ASSERT_TRUE(exists(frame)) << frame;
            // The frame must come from the animation folder itself and not from an earlier search
            // path that happens to hold the same name.
            EXPECT_EQ(resolved(frame), kRes + "anim/" + frame);
            ImageData image;
            ASSERT_TRUE(image::decodeFile(resolved(frame), image)) << frame;
            // The first frame sets the size for the rest. Frames of different sizes would make the
            // picture jump while it plays.
            if (i == 1) {
                width = image.width;
                height = image.height;
            }
            EXPECT_EQ(image.width, width) << frame;
            EXPECT_EQ(image.height, height) << frame;
        }
    }
    // The message dereferences the first element, which is sound because the framework builds the
    // message only when the check has failed and the set is therefore not empty.
    EXPECT_TRUE(folders.empty()) << "frames without an entry: " << *folders.begin();
}

TEST_F(ContentTest, EveryPreloadedAnimationIsInTheTable)
{
    const ValueMap perload = plist("Perload.plist");
    const ValueMap animations = plist("Animations.plist");
    const std::map<std::string, std::vector<std::string>> required = {
        {"Subject", {"RightCommon", "WrongCommon", "Celebrate"}},
        {"Main", {"BreakRest", "BreakStart"}},
        {"Grade", {"GradeAni1", "GradeAni2"}},
        {"Sign", {"Balloon", "Sail", "SeaWave2"}},
    };
    // First direction: the named groups contain at least the animations required of them. They may
    // list more, so this is a test for a subset.
    for (const auto& [key, names] : required) {
        ASSERT_TRUE(perload.count(key)) << key;
        std::set<std::string> listed;
        for (const Value& v : perload.at(key).asValueVector()) listed.insert(v.asString());
        for (const std::string& name : names) EXPECT_TRUE(listed.count(name)) << key << " lacks " << name;
    }
    // Second direction: whatever any group lists has an entry in the animation table, including
    // groups that the required table does not mention.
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
    // The folder decides which files are checked, so a new layout is covered without a change
    // here.
    const std::vector<std::string> layouts = filesIn("csb", ".csb");
    // The loop below cannot notice a layout that has gone missing, since it goes by what is in the
    // folder. This list does.
    for (const char* shipped : {"Tips.csb", "LoadingLayer.csb", "Panels.csb", "Head1.csb", "Head2.csb",
                                "LoginScene.csb", "KeyBordLayer.csb", "BaseLayer.csb", "SubjectLayer.csb",
                                "NavLayer.csb", "PopupLayer.csb", "Topic11.csb", "GradeScene.csb",
                                "LectureDemo.csb", "SignScene.csb", "GroupScene.csb", "MainScene.csb", "TabLayer.csb"})
        EXPECT_TRUE(std::count(layouts.begin(), layouts.end(), shipped)) << shipped;
    // Layouts whose resting state lies partly off the window are checked as they
    // are shown: the drawer's panel waits off the right edge until "SetOpen".
    const std::map<std::string, std::string> shownBy = {{"TabLayer.csb", "SetOpen"}};
    for (const std::string& file : layouts) {
        // A fresh recorder per file, so that a message logged while loading is charged to the
        // layout that caused it.
        cbtest::LogRecorder log;
        layout::CheckOptions options;
        if (shownBy.count(file)) options.clip = shownBy.at(file);
        const layout::CheckReport report = layout::checkLayoutFile(file, options);
        std::string problems;
        for (const std::string& p : report.problems) problems += "\n  " + p;
        for (const std::string& line : log.lines()) problems += "\n  log: " + line;
        // A logged line counts as a failure even if the layout passes its checks, because loading
        // may complain and still return a tree.
        EXPECT_TRUE(report.ok() && log.lines().empty()) << file << problems;
        // An empty report would also be free of problems, so the layout must have had nodes to
        // check.
        EXPECT_FALSE(report.nodes.empty()) << file;
    }
}

// Finds a node by name anywhere below the root and casts it. A missing node and one of another
// kind both give null, so callers test a single pointer.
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
    // An image that takes touches would swallow those meant for what lies beneath it, so "touch
    // off" is part of being the right node.
    const Check isQuietImage = [](Node* n) {
        auto* image = dynamic_cast<ui::ImageView*>(n);
        return image && !image->isTouchEnabled();
    };
    // The check functions accept any node but not null; the loop below tests the pointer before
    // calling them.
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
        // The tree is used at once, with no frame run in between, so the loader's reference lasts
        // long enough without a retain.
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
    // The smaller icon has no selection mark, so code that works with both kinds has to expect
    // null for it.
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
    // Looks among the direct children alone, unlike a search through the whole tree. A lambda with
    // a result cannot use an ASSERT, so it records the failure and returns null, which the casts
    // pass on to the caller's own check.
    auto child = [&](const char* name) {
        Node* n = root->getChildByName(name);
        EXPECT_NE(n, nullptr) << "\"" << name << "\" is not a child of the root";
        return n;
    };
    for (const char* name : {"UserName", "PassWord"}) {
        SCOPED_TRACE(name);
        auto* field = dynamic_cast<ui::TextField*>(child(name));
        ASSERT_NE(field, nullptr);
        // Anchored at its left edge, the field's x is where its text begins. With a centred anchor
        // the cursor, placed at x plus text width, would stand half a field too far right.
        EXPECT_EQ(field->getAnchorPoint(), Vec2(0.f, 0.5f));
        EXPECT_EQ(field->getFontName(), "fonts/DejaVuSans.ttf");
        EXPECT_TRUE(exists(field->getFontName()));
        EXPECT_GE(field->getFontSize(), 20.f);
        // True for the second field and false for the first, so neither a readable password nor a
        // masked user name gets through.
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
    // One anchor per listed animation, counted from 1; the lookup itself reports a missing one.
    // The anchor after the last must not exist, so list and layout have to be changed together.
    for (std::size_t i = 1; i <= enter.size(); ++i) child(("AniPos" + std::to_string(i)).c_str());
    EXPECT_EQ(enter.size(), 4u);
    EXPECT_EQ(root->getChildByName("AniPos" + std::to_string(enter.size() + 1)), nullptr);

    auto* panel = dynamic_cast<ui::Layout*>(child("AboutBg"));
    ASSERT_NE(panel, nullptr);
    // The panel is closed by its scale and not by its visibility. Opening it means scaling it up,
    // and a hidden panel would stay unseen after that.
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
    // The panel's centre is at y 240, so a panel 300 high would reach up to 390. The box below is
    // built from that top edge and the panel's own size.
    const float keysTop = 720.f / 3.f + keys->getContentSize().height / 2.f;
    const Rect keysBox(1280.f / 3.f - keys->getContentSize().width / 2.f, keysTop - keys->getContentSize().height,
                       keys->getContentSize().width, keys->getContentSize().height);
    // The buttons' boxes are in the root's space. As the root lies unscaled at the origin, they
    // can be compared directly with a box given in window coordinates.
    for (const char* name : {"LoginBtn", "ExitBtn", "AboutBtn"})
        EXPECT_FALSE(root->getChildByName(name)->getBoundingBox().intersectsRect(keysBox)) << name;
    ImageData cursor;
    ASSERT_TRUE(image::decodeFile(resolved("Common/Image_Cursor.png"), cursor));
    EXPECT_GE(cursor.width, 2);
    for (const char* name : {"UserName", "PassWord"}) {
        Node* field = root->getChildByName(name);
        ASSERT_NE(field, nullptr);
        // The lower edge of either field must be at or above the top of the keys, or typing would
        // hide the text being typed.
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
    // The panel spans the window but must not take touches, or it would block the fields and
    // buttons of the screen under the keyboard.
    EXPECT_FALSE(background->isTouchEnabled());
    // Transparent either because it has no fill or because the fill has no opacity; the layout may
    // use one or the other.
    EXPECT_TRUE(background->getBackGroundColorType() == ui::Layout::BackGroundColorType::NONE ||
                background->getBackGroundColorOpacity() == 0);
    EXPECT_TRUE(background->getBackGroundImageFile().empty());
    auto* panel = dynamic_cast<ui::Widget*>(cbtest::findNode(root, "BgImg"));
    ASSERT_NE(panel, nullptr);
    // Given with room to spare, since the exact size is a matter of drawing: widths of 760 to 880
    // and heights of 260 to 340 pass.
    EXPECT_NEAR(panel->getContentSize().width, 820.f, 60.f);
    EXPECT_NEAR(panel->getContentSize().height, 300.f, 40.f);

    int letters = 0;
    // Number 41 is looked up as well and must be missing, which fixes the family at forty.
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
        // A key's box is in the space of its parent, so the area to stay in starts at (0,0) with
        // the panel's size. Two opposite corners inside mean the whole key is inside.
        const Rect inside(0, 0, panel->getContentSize().width, panel->getContentSize().height);
        EXPECT_TRUE(inside.containsPoint(key->getBoundingBox().origin) &&
                    inside.containsPoint(Vec2(key->getBoundingBox().getMaxX(), key->getBoundingBox().getMaxY())));
        auto* label = dynamic_cast<ui::Text*>(key->getChildByName("Text"));
        ASSERT_NE(label, nullptr);
        const std::string text = label->getString();
        // Keys 1 to 26 carry 'a' to 'z' in order and share one tag; 27 to 36 carry "0" to "9", so
        // the label is the number less 27. The dot shares the digits' tag.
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
            // The last three keys have a tag each, 1002, 1003 and 1004 for keys 38, 39 and 40.
            // Their labels are free, as long as there is one.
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
        // Resolving to this exact place also shows that no earlier search path hides the picture
        // behind another of the same name.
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
    // Starts as zeros, so a missing or shorter file leaves a wrong signature and fails instead of
    // comparing chance values.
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
    // The limit is half a megabyte.
    EXPECT_LT(fs::file_size(movie), 1024u * 1024u / 2u);
    std::ifstream in(movie, std::ios::binary);
    // Reads the whole file into memory, which the size limit above keeps small. The extra brackets
    // around the first iterator keep the line from being read as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An MP4 file begins with a four-byte length followed by the type of its first box, so the
    // type stands at offset 4.
    EXPECT_EQ(bytes.substr(4, 4), "ftyp");
    // The codec names are looked for anywhere in the bytes. That shows that the tracks are
    // described, not that they decode.
    EXPECT_NE(bytes.find("avc1"), std::string::npos) << "no H.264 track";
    EXPECT_NE(bytes.find("mp4a"), std::string::npos) << "no AAC track";
}

// Every file a layout names (images and fonts), found through the search paths.
// Every node of every shipped layout file as the file writes it, depth first.
void forEachLayoutNode(const std::function<void(const std::string& file, const Json::Value& node)>& visit)
{
    // The layout files are read here as JSON text, with comments and trailing commas allowed, and
    // not through the layout loader. That gives access to the names exactly as written.
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["allowTrailingCommas"] = true;
    for (const std::string& file : filesIn("csb", ".csb")) {
        std::ifstream in(kRes + "csb/" + file, std::ios::binary);
        Json::Value doc;
        std::string errors;
        // Inside this helper the assertion returns from the helper alone. The calling test goes
        // on, already marked as failed, and has then seen fewer nodes.
        ASSERT_TRUE(Json::parseFromStream(builder, in, &doc, &errors)) << file << ": " << errors;
        // Declared with its full type because the function calls itself. A node without "children"
        // gives a null value, and looping over that does nothing, which ends the recursion.
        std::function<void(const Json::Value&)> walk = [&](const Json::Value& node) {
            visit(file, node);
            for (const Json::Value& child : node["children"]) walk(child);
        };
        walk(doc["root"]);
    }
}

TEST_F(ContentTest, EveryFileALayoutNamesExists)
{
    const std::set<std::string> fileKeys = {"image", "normal",      "pressed",      "disabled", "bgImage",   "bar",
                                            "progress", "ball", "ballPressed", "ballDisabled", "font", "titleFont"};
    // Counts what was checked. Were the keys renamed in the files, the visitor would find nothing
    // and the test would pass without having looked at a single name; the minimum at the end
    // prevents that.
    int named = 0;
    forEachLayoutNode([&](const std::string& file, const Json::Value& node) {
        for (const std::string& key : node.getMemberNames()) {
            if (fileKeys.count(key) && node[key].isString() && !node[key].asString().empty()) {
                ++named;
                EXPECT_TRUE(exists(node[key].asString())) << file << ": " << key << " " << node[key].asString();
            }
        }
    });
    EXPECT_GT(named, 10);
}

// ---- other files the code names -----------------------------------------------------

TEST_F(ContentTest, HeadPicturesAndSoundsAreInPlace)
{
    // Two kinds with five frames each, named by two digits: "HeadFrame10" to "HeadFrame14" and
    // "HeadFrame20" to "HeadFrame24".
    for (int kind = 1; kind <= 2; ++kind)
        for (int g = 0; g <= 4; ++g) {
            const std::string frame = "HeadImage/HeadFrame" + std::to_string(kind) + std::to_string(g) + ".png";
            EXPECT_EQ(resolved(frame), kRes + frame);
        }
    for (int s = 1; s <= 24; ++s) {
        // Numbers below ten get a leading zero, "Head01" to "Head09".
        const std::string head = std::string("HeadImage/Head") + (s < 10 ? "0" : "") + std::to_string(s) + ".png";
        EXPECT_TRUE(exists(head)) << head;
    }
    for (const char* sound : {"ClickNormal.mp3", "LoginBg.mp3", "SubjectRight.mp3", "SubjectWrong.mp3"}) {
        ASSERT_EQ(resolved(sound), kRes + "sound/" + sound);
        std::ifstream in(resolved(sound), std::ios::binary);
        unsigned char head[3] = {0, 0, 0};
        in.read(reinterpret_cast<char*>(head), 3);
        // An MP3 file starts either with an ID3 tag or directly with a frame, whose header begins
        // with eleven set bits: all of the first byte and the top three of the second.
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
    // Looks at the direct children of the scene, because a shown layout hangs there by its root. A
    // vector rather than one node lets callers demand exactly one, or none after closing.
    std::vector<Node*> found;
    for (Node* child : stage.runningScene()->getChildren())
        if (child->getName() == name) found.push_back(child);
    return found;
}

TEST_F(ContentTest, TheShippedMessageBoxShowsAKeysTextAndClosesByEitherButton)
{
    stage.run(Scene::create());
    std::vector<std::string> calls;
    // Both ways out are tried on a box opened anew. The second round also shows that the first one
    // left nothing behind that would upset a new box.
    for (const char* button : {"Button2", "Button1"}) {
        SCOPED_TRACE(button);
        // The first callback belongs to "Button2" and the second to "Button1"; the names they push
        // tell whether the two have been mixed up.
        Node* box = TipsManager::getInstance()->showTipByKey(
            "ManageStr1", [&] { calls.push_back("Button2"); }, [&] { calls.push_back("Button1"); });
        ASSERT_NE(box, nullptr);
        auto* content = seek<ui::Text>(box, "Content");
        ASSERT_NE(content, nullptr);
        // The text of the key is shown as it stands, with its conversions unfilled, because this
        // call takes no values for them.
        EXPECT_EQ(content->getString(), plist("Strings.plist").at("ManageStr1").asString());
        ASSERT_EQ(shownRoots(stage, "TipsBg").size(), 1u);
        // The picture of the box does not cover the buttons.
        stage.tapNode(cbtest::findNode(box, button));
        stage.step();
        // Compares the latest entry, so the second round is not satisfied by the call of the
        // first.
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
    // The bar goes away with the loading screen, but its value is read after that. The reference
    // keeps it alive until it is released below.
    bar->retain();
    // The frames decode on the loader thread and arrive at the following ticks.
    Director::getInstance()->getTextureCache()->waitForAsyncLoads();
    // Bounded in frames, so a load that does not finish fails the test instead of hanging it.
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
    // Shown in the scene, not merely found: the layout file holds this panel hidden, so the player
    // must have switched it on.
    EXPECT_TRUE(cbtest::isShown(panel));
    // Half a second is too short for the animation, so a callback by now would mean that it was
    // cut off.
    stage.advance(0.5f);
    EXPECT_EQ(ended, 0);
    ASSERT_TRUE(stage.runUntil([&] { return ended > 0; }, 120));
    EXPECT_EQ(cbtest::findNode(stage.runningScene(), "Panel1"), nullptr);
    // The player outlives this test, while the callback refers to a local counter. Clearing it
    // keeps a later run of the animation from writing to a variable that is gone.
    player->setFinishCallback("RightCommon", nullptr);
}

// ---- the lesson player's layouts ------------------------------------------------------

// Every node of the tree, the root first.
std::vector<Node*> allNodes(Node* root)
{
    // Breadth first: the list serves as its own queue and grows while it is walked. The loop goes
    // by index because adding elements may move the storage and would invalidate iterators. The
    // root must not be null.
    std::vector<Node*> nodes{root};
    for (std::size_t i = 0; i < nodes.size(); ++i)
        for (Node* child : nodes[i]->getChildren()) nodes.push_back(child);
    return nodes;
}

// The names of the touch-enabled widgets of the tree.
std::set<std::string> touchable(Node* root)
{
    // Goes by the touch flag alone, so hidden widgets are listed too. Names go into a set, so
    // equally named widgets in several panels count once.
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
    // The comparisons are strict: boxes of x 0-10 and 10-20 touch and do not overlap. The test
    // works on both axes, since boxes are apart as soon as they are apart on one.
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

bool inside(const Rect& box, const Rect& area)
{
    // Edges count as inside, so a box equal to the area passes.
    return box.getMinX() >= area.getMinX() && box.getMaxX() <= area.getMaxX() && box.getMinY() >= area.getMinY() &&
           box.getMaxY() <= area.getMaxY();
}

// The size of the design resolution, to which all world boxes of these tests refer.
const Rect kDesignArea(0, 0, 1280, 720);

// A layout loaded and kept alive for the test.
struct Loaded {
    // The loader's tree would be freed at the next drain of the autorelease pool. The added
    // reference keeps it for as long as this object lives, including over frames run in between.
    explicit Loaded(const char* file) : root(CSLoader::createNode(file))
    {
        if (root) root->retain();
    }
    ~Loaded()
    {
        if (root) root->release();
    }
    // Copies would release the same tree twice, so copying is ruled out.
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;
    template <class T = Node>
    T* get(const std::string& name) const
    {
        // Null for a missing node and for one of another type alike. Without a type argument it
        // accepts any node.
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
    // Boxes already accepted. Checking each new one against them covers all pairs, and the same
    // pattern is used throughout these tests.
    std::vector<Rect> boxes;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto* button = bar.get<ui::Button>(name);
        ASSERT_NE(button, nullptr);
        // Hidden yet touch-enabled: showing a button is enough to make it work, with no second
        // switch to set.
        EXPECT_FALSE(button->isVisible());
        EXPECT_TRUE(button->isTouchEnabled());
        const Rect box = cbtest::worldBox(button);
        EXPECT_NEAR(box.getMidY(), 45.f, 10.f);
        EXPECT_TRUE(inside(box, kDesignArea));
        EXPECT_GE(box.size.width, 60.f);
        EXPECT_TRUE(exists(button->getPressedFile().file));
        // A pressed picture equal to the normal one would give no sign of the press.
        EXPECT_NE(button->getPressedFile().file, button->getNormalFile().file);
        for (const Rect& other : boxes) EXPECT_FALSE(overlap(box, other));
        boxes.push_back(box);
    }
    // Equality of the sets says both things at once: the six take touches and nothing else in the
    // layout does.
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
    // World boxes, so that nodes with different parents can be compared with each other and with
    // window coordinates.
    const Rect text = cbtest::worldBox(stem), button = cbtest::worldBox(voice);
    EXPECT_NEAR(text.getMidX(), 640.f, 20.f);
    EXPECT_NEAR(text.getMidY(), 610.f, 20.f);
    EXPECT_NEAR(text.size.width, 1000.f, 40.f);
    EXPECT_GE(stem->getFontSize(), 24.f);
    EXPECT_TRUE(exists(stem->getFontName()));
    // Left of the text without overlap, and with its middle within the text's height, so the two
    // read as one line.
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
    // Clipping hides the part of the strip that runs out of the bar. The bar itself takes no
    // touches, so they reach the buttons and whatever is behind.
    EXPECT_TRUE(bar->isClippingEnabled());
    EXPECT_FALSE(bar->isTouchEnabled());
    EXPECT_EQ(bar->getAnchorPoint(), Vec2::ZERO);
    EXPECT_EQ(bar->convertToWorldSpace(Vec2::ZERO), Vec2(100, 650));
    EXPECT_TRUE(bar->getContentSize().equals(Size(1080, 70)));

    // The closed state: panels 2 and 4 have no width and sit where their left neighbour ends, at
    // 360 and at 600. They clip, so their page buttons exist but cannot be seen at width 0.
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
        // Sums up to 360 + 240 + 360 = 960, which fits the bar's 1080. Opening the first sub-panel
        // adds 220 and gives 1180, so the strip must then scroll.
        closedWidth += panel->getContentSize().width;
    }
    // Closed, the strip fits the bar; with the first sub-panel open it does not, and
    // the arrows have work to do.
    EXPECT_LE(closedWidth, 1080.f);
    EXPECT_GT(closedWidth + 220.f, 1080.f);

    // Panel number for tabs 1 to 8. The even panels are missing because they hold page buttons
    // instead of tabs.
    const int tabPanel[] = {1, 1, 1, 3, 3, 5, 5, 5};
    for (int n = 1; n <= 9; ++n) {
        SCOPED_TRACE(n);
        auto* tab = nav.get<ui::Button>("NavBtn" + std::to_string(n));
        if (n == 9) {
            // Looked up without a cast, so that a ninth node of any kind fails and not just a
            // button.
            EXPECT_EQ(cbtest::findNode(nav.root, "NavBtn9"), nullptr);
            break;
        }
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->getTag(), 10000 + n);
        EXPECT_EQ(tab->getParent()->getName(), "NavPanel" + std::to_string(tabPanel[n - 1]));
        EXPECT_FALSE(tab->getTitleText().empty());
        const Rect box = tab->getBoundingBox();
        // The box is in the panel's space. Part of a tab outside its panel would be covered as
        // soon as the neighbouring sub-panel opens.
        EXPECT_TRUE(inside(box, Rect(Vec2::ZERO, tab->getParent()->getContentSize()))) << "outside its panel";
    }

    // Ten buttons, 20 wide, at a fixed pitch: 10 x 22 = 220 and 10 x 23 = 230, which are the open
    // widths. The first centre is half a pitch in, at 11 or 11.5.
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
            // Both families use the same tags 1001 to 1010, so a tag alone does not tell which
            // section a page button belongs to.
            EXPECT_EQ(button->getTag(), 1000 + i);
            EXPECT_EQ(button->getTitleText(), std::to_string(i));
            EXPECT_TRUE(button->getContentSize().equals(Size(20, 36)));
            EXPECT_NEAR(button->getPosition().x, f.pitch * (i - 0.5f), 0.01f);
            // The last button is centred at 22 x 9.5 = 209 and ends at 219, or at 218.5 and 228.5
            // in the other family. Beyond the open width it would be clipped.
            EXPECT_LE(button->getBoundingBox().getMaxX(), f.open);
        }
    }

    auto* left = nav.get<ui::Button>("LeftBtn");
    auto* right = nav.get<ui::Button>("RightBtn");
    ASSERT_TRUE(left && right);
    EXPECT_FALSE(left->isVisible());
    EXPECT_FALSE(right->isVisible());
    // The arrows stand near the two ends of the bar, which spans x 100 to 1180.
    EXPECT_LT(cbtest::worldBox(left).getMidX(), 130.f);
    EXPECT_GT(cbtest::worldBox(right).getMidX(), 1150.f);
    EXPECT_TRUE(inside(cbtest::worldBox(left), kDesignArea) && inside(cbtest::worldBox(right), kDesignArea));
}

// The average difference of two pictures of one size, 0-255 per channel, with
// transparent pixels counted as white (the bar behind them is light).
float pictureDifference(const std::string& a, const std::string& b)
{
    // Returns -1 when a picture does not decode or the sizes differ. Callers ask for more than
    // some positive limit, so such a pair fails instead of passing as "different".
    ImageData first, second;
    if (!image::decodeFile(a, first) || !image::decodeFile(b, second) || first.width != second.width ||
        first.height != second.height)
        return -1.f;
    double sum = 0.0;
    // Four bytes per pixel; the loop condition ignores an incomplete last pixel.
    for (std::size_t p = 0; p + 3 < first.rgba.size(); p += 4) {
        for (int k = 0; k < 3; ++k) {
            // Lays the colour over white by its opacity. A fully transparent pixel gives 255
            // whatever colour it hides, a solid one its own value, and black at half opacity about
            // 127.
            const double x = 255.0 - (255.0 - first.rgba[p + k]) * first.rgba[p + 3] / 255.0;
            const double y = 255.0 - (255.0 - second.rgba[p + k]) * second.rgba[p + 3] / 255.0;
            sum += std::abs(x - y);
        }
    }
    // Divides by the number of colour values, three per pixel, so the result does not depend on
    // the size of the picture.
    return static_cast<float>(sum / (first.rgba.size() / 4 * 3));
}

// The program marks the open tab and the current page by highlighting, and a
// highlighted button shows its "pressed" picture: the two must differ plainly.
TEST_F(ContentTest, HighlightedTabsAndPageButtonsLookPlainlyDifferent)
{
    Loaded nav("NavLayer.csb");
    ASSERT_NE(nav.root, nullptr);
    // One sample from each of the three button families of the bar.
    for (const char* name : {"NavBtn1", "ExBtn1", "AdvBtn10"}) {
        SCOPED_TRACE(name);
        auto* button = nav.get<ui::Button>(name);
        ASSERT_NE(button, nullptr);
        const float difference =
            pictureDifference(resolved(button->getNormalFile().file), resolved(button->getPressedFile().file));
        // About a tenth of the full range on average over the whole picture, so a thin changed
        // outline would not be enough.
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
    // The highest position any of the panels has among the root's children. Siblings of equal
    // drawing order are drawn in list order, so the buttons must come after this position.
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
        // The third panel is left out because its content comes in by a timeline rather than by an
        // animation placed on a node.
        if (k < 3) {
            Node* pos = cbtest::findNode(panel, "PosNode");
            ASSERT_NE(pos, nullptr);
            // The 260 x 260 animation there stays clear of the buttons.
            const Vec2 at = pos->convertToWorldSpace(Vec2::ZERO);
            // The animation is centred on the node, hence 130 to each side.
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
    // Searched below the first panel, which shows that the lock belongs to it and disappears with
    // it.
    auto* lockPanel = dynamic_cast<ui::Layout*>(cbtest::findNode(panel1, "LockPanel"));
    ASSERT_NE(lockPanel, nullptr);
    EXPECT_TRUE(lockPanel->isVisible());
    auto* lock = dynamic_cast<ui::Button*>(cbtest::findNode(lockPanel, "LockBtn"));
    auto* unlock = dynamic_cast<ui::Button*>(cbtest::findNode(panel1, "UnLockBtn"));
    ASSERT_TRUE(lock && unlock);
    // The starting state: the lock is offered and the unlock button waits. The two share a panel
    // and stand in for one another.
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
        // The position test that follows means something only if button and panels are children of
        // the same parent.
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
    // Needs a running scene, because timelines advance with the frames.
    stage.run(Scene::create());
    Node* root = CSLoader::createNode("PopupLayer.csb");
    ASSERT_NE(root, nullptr);
    stage.runningScene()->addChild(root);
    Node* panel = cbtest::findNode(root, "PopupPanel3");
    ASSERT_NE(panel, nullptr);
    panel->setVisible(true);
    int ended = 0;
    playCsbTimeline(panel, "PopupLayer.csb", "ShowFinish", [&] { ++ended; });
    // One frame applies the start of the clip, so the nodes now have the values from which it
    // brings them in.
    stage.step();
    std::vector<Node*> moving;
    for (Node* n : allNodes(panel))
        if (n->getOpacity() < 200 || n->getScaleX() < 0.8f) moving.push_back(n);
    EXPECT_FALSE(moving.empty()) << "the clip changes nothing on the panel";
    // At most 180 frames, after which a clip that does not report its end fails the test.
    ASSERT_TRUE(stage.runUntil([&] { return ended > 0; }, 180));
    stage.step();
    for (Node* n : moving) {
        SCOPED_TRACE(n->getName());
        // Whole again: fully opaque, at natural size and shown. A clip that stops just short of
        // its last key would leave the panel slightly faint.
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
    // Taken from the direct children, so a node buried deeper fails even if its name is right.
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->getAnchorPoint(), Vec2::ZERO);
    EXPECT_EQ(area->getPosition(), Vec2(140, 110));
    EXPECT_TRUE(area->getContentSize().equals(Size(1000, 440)));
    EXPECT_FALSE(area->isTouchEnabled());
    // Name stem and number of items. The loops below look for one more than the count, so an extra
    // item in the file fails too.
    const struct {
        const char* family;
        int count;
    } families[] = {{"ContImg", 6}, {"AnswerImg", 3}, {"ResultImg", 1}};
    for (const auto& f : families) {
        for (int i = 1; i <= f.count + 1; ++i) {
            const std::string name = f.family + std::to_string(i);
            SCOPED_TRACE(name);
            if (i > f.count) {
                // The absence is tested on the whole tree and without a cast, so a surplus node
                // cannot hide inside a container or behind another type.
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

// The drag pages' layouts (models 501-511): every item a direct child of the root
// at the origin, at scale 1 and unrotated, touch off and hidden until a topic
// fills it; cards tagged 10000 + k, targets 20000 + n; the area clear of the
// answer corner; the play button and its bar on 505 and 511.
TEST_F(ContentTest, DragLayoutsHoldTheirFamiliesAsChildrenOfTheRoot)
{
    // How many cards, targets and content pictures each model has, and whether it has a play
    // button. A zero still gets its check: the loop then runs once and demands that item 1 is
    // missing.
    const struct {
        int model;
        int cards;
        int targets;
        int contents;
        bool play;
    } rows[] = {
        {501, 8, 2, 0, false}, {502, 6, 4, 4, false}, {503, 6, 6, 0, false}, {504, 8, 4, 0, false},
        {505, 6, 6, 0, true},  {506, 6, 8, 0, false}, {507, 6, 4, 4, false}, {508, 6, 8, 0, false},
        {509, 6, 6, 0, false}, {510, 6, 6, 0, false}, {511, 6, 6, 0, true},
    };
    // The area from (40,92) to (1240,558) in which a page may put its items.
    const Rect board(40, 92, 1200, 466);
    // The box of the answer picture: 170 x 170 centred on (1150,180) starts at (1065,95).
    const Rect corner(1065, 95, 170, 170);
    for (const auto& row : rows) {
        const std::string file = "Topic" + std::to_string(row.model) + ".csb";
        SCOPED_TRACE(file);
        Loaded topic(file.c_str());
        ASSERT_NE(topic.root, nullptr);
        EXPECT_EQ(topic.root->getPosition(), Vec2::ZERO);
        auto* area = dynamic_cast<ui::Layout*>(topic.root->getChildByName("Layout1"));
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->getAnchorPoint(), Vec2::ZERO);
        EXPECT_FALSE(area->isTouchEnabled());
        EXPECT_TRUE(inside(cbtest::worldBox(area), board));
        // The area is where a topic's pictures are spread out, so a picture placed in it cannot
        // cover the answer.
        EXPECT_FALSE(overlap(cbtest::worldBox(area), corner));
        const struct {
            const char* family;
            int count;
            // A base of 0 means that the family has no tags worth checking. Otherwise item i
            // carries base + i, so "PanelImg3" has 20003.
            int tagBase;
        } families[] = {{"OperImg", row.cards, 10000}, {"PanelImg", row.targets, 20000},
                        {"ContImg", row.contents, 0},  {"ResultImg", 1, 0}};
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
                // Cards are dragged and compared by position and box, so a scale or rotation in
                // the file would shift what is touched from what is seen.
                EXPECT_FLOAT_EQ(item->getScaleX(), 1.f);
                EXPECT_FLOAT_EQ(item->getScaleY(), 1.f);
                EXPECT_FLOAT_EQ(item->getRotation(), 0.f);
                if (f.tagBase > 0) {
                    EXPECT_EQ(item->getTag(), f.tagBase + i);
                }
            }
        }
        auto* result = topic.get<ui::ImageView>("ResultImg1");
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->getPosition(), Vec2(1150, 180));
        EXPECT_TRUE(result->getContentSize().equals(Size(170, 170)));
        // The cast lookups stay null for models without the button. Those are then checked on the
        // whole tree, and the loop moves on before the pointers are used.
        auto* play = dynamic_cast<ui::Button*>(topic.root->getChildByName("PlayBtn"));
        auto* bar = dynamic_cast<ui::LoadingBar*>(topic.root->getChildByName("LoadingBar"));
        if (!row.play) {
            EXPECT_EQ(cbtest::findNode(topic.root, "PlayBtn"), nullptr);
            EXPECT_EQ(cbtest::findNode(topic.root, "LoadingBar"), nullptr);
            continue;
        }
        ASSERT_NE(play, nullptr);
        ASSERT_NE(bar, nullptr);
        // Unlike the families these two are visible from the start, with the bar empty.
        EXPECT_TRUE(play->isVisible());
        EXPECT_TRUE(bar->isVisible());
        EXPECT_FLOAT_EQ(bar->getPercent(), 0.f);
        // The casts give the braces one common element type, which a list of two different pointer
        // types would not have.
        for (Node* n : {static_cast<Node*>(play), static_cast<Node*>(bar)}) {
            EXPECT_TRUE(inside(cbtest::worldBox(n), board)) << n->getName();
            EXPECT_FALSE(overlap(cbtest::worldBox(n), cbtest::worldBox(area))) << n->getName();
            EXPECT_FALSE(overlap(cbtest::worldBox(n), corner)) << n->getName();
        }
    }
}

// The reveal pages' layouts: the pictures carry 10000 + their number, every family
// node is a hidden, untouchable image view directly under the root (the page makes
// the pictures touchable), the answers wait hidden, "AniImg1" is the content's
// place where the model plays one, and the contents of 206 and 211 stand in a
// column clear of the pictures' area.
TEST_F(ContentTest, RevealLayoutsHoldTheirFamiliesAsChildrenOfTheRoot)
{
    // Model, number of answers, number of contents, and whether the model has a place for a
    // content animation.
    const struct {
        int model;
        int answers;
        int contents;
        bool place;
    } rows[] = {
        {201, 6, 0, true}, {202, 6, 0, true}, {203, 6, 0, false}, {204, 6, 0, true},
        {205, 1, 1, true}, {206, 6, 4, false}, {207, 1, 1, false}, {208, 6, 1, false},
        {209, 6, 1, false}, {210, 6, 0, true}, {211, 6, 4, false},
    };
    const Rect board(40, 92, 1200, 466);
    const Rect corner(1065, 95, 170, 170);
    for (const auto& row : rows) {
        const std::string file = "Topic" + std::to_string(row.model) + ".csb";
        SCOPED_TRACE(file);
        Loaded topic(file.c_str());
        ASSERT_NE(topic.root, nullptr);
        EXPECT_EQ(topic.root->getPosition(), Vec2::ZERO);
        auto* area = dynamic_cast<ui::Layout*>(topic.root->getChildByName("Layout1"));
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->getAnchorPoint(), Vec2::ZERO);
        EXPECT_FALSE(area->isTouchEnabled());
        EXPECT_TRUE(inside(cbtest::worldBox(area), board));
        EXPECT_FALSE(overlap(cbtest::worldBox(area), corner));
        const struct {
            const char* family;
            int count;
            int tagBase;
        } families[] = {{"OperImg", 6, 10000}, {"AnswerImg", row.answers, 0}, {"ContImg", row.contents, 0},
                        {"AniImg", row.place ? 1 : 0, 0}, {"ResultImg", 1, 0}};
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
                // Centred anchors let a picture of another size be loaded without its middle
                // moving.
                EXPECT_EQ(item->getAnchorPoint(), Vec2(0.5f, 0.5f));
                EXPECT_FLOAT_EQ(item->getScaleX(), 1.f);
                EXPECT_FLOAT_EQ(item->getRotation(), 0.f);
                EXPECT_TRUE(inside(cbtest::worldBox(item), board));
                if (f.tagBase > 0) {
                    EXPECT_EQ(item->getTag(), f.tagBase + i);
                }
            }
        }
        auto* result = topic.get<ui::ImageView>("ResultImg1");
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->getPosition(), Vec2(1150, 180));
        if (row.place) {
            // The content place lies clear of the pictures' row and of the corner.
            Node* place = topic.root->getChildByName("AniImg1");
            EXPECT_GT(cbtest::worldBox(place).getMinY(), cbtest::worldBox(topic.root->getChildByName("OperImg1")).getMaxY());
            EXPECT_FALSE(overlap(cbtest::worldBox(place), corner));
        }
        // With several contents they stand right of the area. A single content is left unchecked
        // here because it may lie elsewhere.
        if (row.contents > 1) {
            for (int i = 1; i <= row.contents; ++i) {
                Node* content = topic.root->getChildByName("ContImg" + std::to_string(i));
                EXPECT_GT(cbtest::worldBox(content).getMinX(), cbtest::worldBox(area).getMaxX()) << i;
                EXPECT_FALSE(overlap(cbtest::worldBox(content), corner)) << i;
            }
        }
        auto* play = dynamic_cast<ui::Button*>(topic.root->getChildByName("PlayBtn"));
        auto* bar = dynamic_cast<ui::LoadingBar*>(topic.root->getChildByName("LoadingBar"));
        // Model 210 is the one with sound to play, so the others are checked for having neither
        // button nor bar.
        if (row.model != 210) {
            EXPECT_EQ(cbtest::findNode(topic.root, "PlayBtn"), nullptr);
            EXPECT_EQ(cbtest::findNode(topic.root, "LoadingBar"), nullptr);
            continue;
        }
        ASSERT_NE(play, nullptr);
        ASSERT_NE(bar, nullptr);
        EXPECT_FLOAT_EQ(bar->getPercent(), 0.f);
        for (Node* n : {static_cast<Node*>(play), static_cast<Node*>(bar)}) {
            EXPECT_TRUE(inside(cbtest::worldBox(n), board)) << n->getName();
            EXPECT_FALSE(overlap(cbtest::worldBox(n), cbtest::worldBox(area))) << n->getName();
            EXPECT_FALSE(overlap(cbtest::worldBox(n), corner)) << n->getName();
        }
    }
}

// The fill-in layouts: cards tagged 10000 + value (numbers 0-20, operators
// 101-105), blanks tagged by kind (20001 number, 20002 operator) on the freely
// filled models and by number on the others, each blank with its centred label in
// the shipped font, which draws every text a blank can show.
TEST_F(ContentTest, FillLayoutsHoldTheirCardsBlanksAndLabels)
{
    // The five blanks of a calculation: number, operator, number, operator, number, each tagged by
    // kind. The other list numbers its blanks, so that a blank can be told from its neighbours by
    // tag.
    const std::vector<int> sumKinds = {20001, 20002, 20001, 20002, 20001};
    const std::vector<int> numbered3 = {20001, 20002, 20003};
    // The cards are given by value and not by position, because a card's tag is 10000 plus its
    // value. In model 702 the first card is a 0 and carries 10000; in 701 the sixth card carries
    // 10101.
    const struct {
        int model;
        std::vector<int> cards;  // values, in number order
        std::vector<int> slotTags;
    } rows[] = {
        {701, {1, 2, 3, 4, 5, 101, 102, 105}, sumKinds},
        {702, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, numbered3},
        {703, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, numbered3},
        {704, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, numbered3},
        {705, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, numbered3},
        {706, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {20001, 20002, 20003, 20004}},
        {707, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {20001, 20002}},
        {708, {1, 2, 3, 4, 5, 6, 104, 105}, sumKinds},
        {709, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, numbered3},
        {710, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, numbered3},
        {711, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, numbered3},
        {712, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, numbered3},
        {713, {2, 4, 6, 8, 101, 102, 103, 105}, sumKinds},
        {714, {1, 2, 3, 4, 5, 6, 7, 8, 9, 102, 105}, sumKinds},
    };
    const Rect board(40, 92, 1200, 466);
    const Rect corner(1065, 95, 170, 170);
    const std::string font = kRes + "fonts/DejaVuSans.ttf";
    // Asks the font file itself for the characters the blanks can show, since a missing glyph
    // would leave a blank that looks unfilled.
    EXPECT_TRUE(Label::fontHasGlyphs(font, "0123456789+-*=\xC3\xB7"));
    for (const auto& row : rows) {
        const std::string file = "Topic" + std::to_string(row.model) + ".csb";
        SCOPED_TRACE(file);
        Loaded topic(file.c_str());
        ASSERT_NE(topic.root, nullptr);
        EXPECT_EQ(topic.root->getPosition(), Vec2::ZERO);
        auto* area = dynamic_cast<ui::Layout*>(topic.root->getChildByName("Layout1"));
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->getAnchorPoint(), Vec2::ZERO);
        EXPECT_FALSE(area->isTouchEnabled());
        EXPECT_TRUE(inside(cbtest::worldBox(area), board));
        EXPECT_FALSE(overlap(cbtest::worldBox(area), corner));
        // Checks what all items of a layout have in common and returns the item, or null after
        // recording the failure. A lambda with a result cannot use an ASSERT, so callers test the
        // pointer. Tag 0 stands for "do not check".
        auto checkItem = [&](const std::string& name, int tag) -> ui::ImageView* {
            SCOPED_TRACE(name);
            auto* item = dynamic_cast<ui::ImageView*>(topic.root->getChildByName(name));
            // Cast from the direct children, so an item of the wrong type and one nested too deep
            // fail alike.
            EXPECT_NE(item, nullptr) << "not an ImageView child of the root";
            if (!item) return nullptr;
            EXPECT_FALSE(item->isVisible());
            EXPECT_FALSE(item->isTouchEnabled());
            EXPECT_EQ(item->getAnchorPoint(), Vec2(0.5f, 0.5f));
            EXPECT_FLOAT_EQ(item->getScaleX(), 1.f);
            EXPECT_FLOAT_EQ(item->getRotation(), 0.f);
            EXPECT_TRUE(inside(cbtest::worldBox(item), board));
            if (tag != 0) {
                EXPECT_EQ(item->getTag(), tag);
            }
            return item;
        };
        for (std::size_t i = 0; i < row.cards.size(); ++i) {
            checkItem("OperImg" + std::to_string(i + 1), 10000 + row.cards[i]);
        }
        // Demands that the number after the last card is not used anywhere in the tree.
        EXPECT_EQ(cbtest::findNode(topic.root, "OperImg" + std::to_string(row.cards.size() + 1)), nullptr);
        for (std::size_t i = 0; i < row.slotTags.size(); ++i) {
            const std::string name = "PanelImg" + std::to_string(i + 1);
            ui::ImageView* slot = checkItem(name, row.slotTags[i]);
            // The failure is already recorded; going on to the next blank keeps one missing item
            // from hiding the state of the others.
            if (!slot) continue;
            SCOPED_TRACE(name);
            auto* label = dynamic_cast<ui::Text*>(slot->getChildByName("Content"));
            ASSERT_NE(label, nullptr) << "no Text \"Content\" in the blank";
            EXPECT_EQ(label->getString(), "");
            EXPECT_EQ(label->getFontName(), "fonts/DejaVuSans.ttf");
            // Half the blank's width and height, so the label sits in the middle. Together with
            // centred alignment this holds for one digit as for two.
            EXPECT_EQ(label->getPosition(), Vec2(slot->getContentSize().width / 2, slot->getContentSize().height / 2));
            EXPECT_EQ(label->getTextHorizontalAlignment(), TextHAlignment::CENTER);
        }
        EXPECT_EQ(cbtest::findNode(topic.root, "PanelImg" + std::to_string(row.slotTags.size() + 1)), nullptr);
        ui::ImageView* place = checkItem("AniImg1", 0);
        ui::ImageView* result = checkItem("ResultImg1", 0);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->getPosition(), Vec2(1150, 180));
        // A missing place has been reported above, so here it just skips the comparisons.
        if (place) {
            EXPECT_FALSE(overlap(cbtest::worldBox(place), cbtest::worldBox(result)));
            EXPECT_FALSE(overlap(cbtest::worldBox(place), cbtest::worldBox(area)));
        }
    }
}

// ---- the demo lectures ----------------------------------------------------------------

bool isMp3(const std::string& path)
{
    // A file that cannot be opened leaves the zeros in place and gives false, so no separate check
    // for existence is needed.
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
    // The length is tested first, because taking a part that starts beyond the end of the text
    // would throw. A missing file reads as empty and stops there.
    return bytes.size() > 8 && bytes.substr(4, 4) == "ftyp" && bytes.find("avc1") != std::string::npos &&
           bytes.find("mp4a") != std::string::npos;
}

// The four readers below give an empty or zero result for a missing key and for a value of another
// kind, so nested lookups can be chained without a check at each level. This one returns a
// reference into the map passed in, so the map must outlive it; the shared empty map serves the
// other case.
const ValueMap& mapAt(const ValueMap& map, const std::string& key)
{
    static const ValueMap empty;
    auto it = map.find(key);
    return it != map.end() && it->second.getType() == Value::Type::MAP ? it->second.asValueMap() : empty;
}

// A reference as well. Passing a temporary map works only if the list is copied within the same
// statement.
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

// A number stored as text or with a fraction counts as missing and gives 0. Tests that demand at
// least 1 therefore check the type too.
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
    // The other lectures are found by listing the folder; this one is required by name, so an
    // empty folder cannot pass.
    EXPECT_TRUE(std::count(lectures.begin(), lectures.end(), "1101.plist"));
    const ValueMap animations = plist("Animations.plist");
    for (const std::string& file : lectures) {
        SCOPED_TRACE(file);
        ASSERT_EQ(resolved(file), kRes + "Demo/" + file) << "another file of this name comes first";
        const ValueMap lecture = plist(file);
        const ValueMap& subject = mapAt(lecture, "Subject");
        // Numbers the topics through all sections of a lecture for the messages, and shows at the
        // end that there was at least one.
        int topics = 0;
        for (const auto& [section, value] : subject) {
            ASSERT_EQ(value.getType(), Value::Type::VECTOR) << section;
            for (const Value& entry : value.asValueVector()) {
                SCOPED_TRACE("section " + section + " topic " + std::to_string(++topics));
                ASSERT_EQ(entry.getType(), Value::Type::MAP);
                const ValueMap& topic = entry.asValueMap();
                const int model = numberAt(topic, "LayoutModel");
                // A topic without a model asks for "Topic0.csb" and fails here with its number in
                // the message.
                EXPECT_TRUE(exists("Topic" + std::to_string(model) + ".csb")) << "model " << model;
                const std::string dubbing = textAt(topic, "Dubbing");
                if (!dubbing.empty()) {
                    // The full path is compared, so a sound of the same name in an earlier folder
                    // would be noticed.
                    EXPECT_EQ(resolved(dubbing), kRes + "Demo/" + dubbing);
                    EXPECT_TRUE(isMp3(resolved(dubbing))) << dubbing;
                }
                for (const Value& clip : listAt(topic, "ContentDubbing")) {
                    EXPECT_EQ(resolved(clip.asString()), kRes + "Demo/" + clip.asString());
                    EXPECT_TRUE(isMp3(resolved(clip.asString()))) << clip.asString();
                }
                for (const auto& [family, list] : mapAt(topic, "Images")) {
                    ASSERT_EQ(list.getType(), Value::Type::VECTOR) << family;
                    // Decoding goes beyond existence: a damaged picture or one in an unsupported
                    // format fails as well.
                    for (const Value& picture : list.asValueVector()) {
                        ImageData image;
                        EXPECT_EQ(resolved(picture.asString()), kRes + "Demo/" + picture.asString());
                        EXPECT_TRUE(image::decodeFile(resolved(picture.asString()), image)) << picture.asString();
                    }
                }
                const ValueMap& spread = mapAt(topic, "AutoLayout");
                // The automatic spread is optional. When it is given, its type must be 1 to 3 and
                // the grid must have at least one row and column.
                if (!spread.empty()) {
                    EXPECT_TRUE(numberAt(spread, "Type") >= 1 && numberAt(spread, "Type") <= 3);
                    EXPECT_GE(numberAt(spread, "RowNum"), 1);
                    EXPECT_GE(numberAt(spread, "ColNum"), 1);
                }
                // The text is a list of digits 0 to 5 joined by "&", as in "0&1&2&5".
                for (char c : textAt(topic, "FuncBtns")) EXPECT_TRUE(c == '&' || (c >= '0' && c <= '5')) << c;
                // The sounds a page plays from the topic, and every animation the topic
                // names, with all its frames.
                for (const Value& clip : listAt(topic, "ContentDubbing")) {
                    EXPECT_EQ(resolved(clip.asString()), kRes + "Demo/" + clip.asString());
                    EXPECT_TRUE(isMp3(resolved(clip.asString()))) << clip.asString();
                }
                const ValueMap& named = mapAt(topic, "Animations");
                std::vector<std::string> animationNames;
                // The three results are optional and skipped when empty. The contents are taken as
                // they come, so an empty entry there fails on the table lookup.
                for (const char* key : {"Right", "Wrong", "Celebrate"}) {
                    if (!textAt(named, key).empty()) animationNames.push_back(textAt(named, key));
                }
                for (const Value& content : listAt(named, "Contents")) animationNames.push_back(content.asString());
                for (const std::string& name : animationNames) {
                    SCOPED_TRACE("animation " + name);
                    const ValueMap& entry = mapAt(animations, name);
                    ASSERT_FALSE(entry.empty()) << "not in Animations.plist";
                    const int frames = numberAt(entry, "Frames");
                    // At least as many frames as the number of the first one shown.
                    EXPECT_GE(frames, numberAt(entry, "Begin"));
                    for (int f = 1; f <= frames; ++f) {
                        EXPECT_TRUE(exists(kRes + "anim/" + name + "/" + name + std::to_string(f) + ".png")) << f;
                    }
                }
            }
        }
        EXPECT_GT(topics, 0);
        // The value is a name without ending; picture and movie are found by adding ".png" and
        // ".mp4".
        for (const auto& [section, name] : mapAt(lecture, "Movie")) {
            SCOPED_TRACE("movie " + section);
            const std::string base = name.asString();
            // The cache pruning cuts movie names at the first "_".
            EXPECT_EQ(base.find('_'), std::string::npos);
            // The preview lies beside its movie, as a package puts it.
            ImageData preview;
            // The preview is asked for without its folder, so it is found through the movie
            // folder's own search path, whereas the movie is asked for as "movie/...".
            EXPECT_EQ(resolved(base + ".png"), kRes + "Demo/movie/" + base + ".png");
            EXPECT_TRUE(image::decodeFile(resolved(base + ".png"), preview)) << base << ".png";
            const std::string movie = resolved("movie/" + base + ".mp4");
            ASSERT_EQ(movie, kRes + "Demo/movie/" + base + ".mp4");
            EXPECT_TRUE(isMovie(movie));
            // Half a megabyte at most, which keeps the shipped lectures small.
            EXPECT_LT(fs::file_size(movie), 512u * 1024u);
        }
    }
}

// Every text of a property-list value, depth first.
void collectTexts(const Value& value, std::vector<std::string>& out)
{
    // Collects values and not keys. Numbers and flags are passed over, as they cannot name a file.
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
    // Sets, because here the order of the endings does not matter, only whether one belongs to
    // them.
    std::set<std::string> picAndMovie, mp3;
    for (const Value& v : configs.at("PicAndMovie").asValueVector()) picAndMovie.insert(v.asString());
    for (const Value& v : configs.at("Mp3Name").asValueVector()) mp3.insert(v.asString());
    const auto startsWith = [](const std::string& text, const std::string& start) {
        // Also right for a text shorter than the start: the comparison then covers what is there
        // and comes out unequal.
        return text.compare(0, start.size(), start) == 0;
    };
    for (const std::string& file : filesIn("Demo", ".plist")) {
        SCOPED_TRACE(file);
        // Takes off ".plist", six characters, so "1101.plist" gives "1101".
        const std::string id = file.substr(0, file.size() - 6);
        const ValueMap lecture = plist(file);
        std::vector<std::string> texts;
        collectTexts(Value(lecture), texts);
        int named = 0;
        for (std::string text : texts) {
            std::string extension = fs::path(text).extension().string();
            // In lower case, so that ".PNG" is held to the same rule. The detour over unsigned
            // char is needed because the function is undefined for negative values.
            std::transform(extension.begin(), extension.end(), extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (extension == ".png" || extension == ".jpg") {
                EXPECT_TRUE(startsWith(text, id + "/img/")) << text;
            } else if (extension == ".mp3") {
                // A bare name is one of the program's own sounds (the game's music
                // and chime), shipped in sound/ with the program, not with a lecture.
                const bool programSound = text.find('/') == std::string::npos && resolved(text) == kRes + "sound/" + text;
                // For "mp3/1101_01.mp3" the start is "mp3/1101" and the rest, "_01.mp3", must be a
                // listed ending. The rest is taken only after the start has matched, so the
                // position lies within the text.
                EXPECT_TRUE((startsWith(text, "mp3/" + id) && mp3.count(text.substr(4 + id.size()))) ||
                            startsWith(text, id + "/snd/") || programSound)
                    << text;
            } else if (extension == ".mp4") {
                // The same for movies: "movie/1101R.mp4" leaves "R.mp4".
                EXPECT_TRUE(startsWith(text, "movie/" + id) && picAndMovie.count(text.substr(6 + id.size()))) << text;
            } else {
                // Texts without such an ending, like a stem or a name, are no file names and are
                // not counted.
                continue;
            }
            // A name with ".." could start in the right folder and still lead out of it, past the
            // tests on the start.
            EXPECT_EQ(text.find(".."), std::string::npos) << text;
            ++named;
        }
        EXPECT_GT(named, 0);
        // Movie names carry no ending in the lecture, so the text rules above did not see them.
        // "1101R" leaves "R", and both "R.mp4" and "R.png" must be listed.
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
            // The sections may hold pages of other models too; the tests of those families look at
            // them.
            if (numberAt(topic, "LayoutModel") != 11) continue;
            EXPECT_EQ(numberAt(topic, "LayoutType"), 1);
            EXPECT_EQ(textAt(topic, "FuncBtns"), "0&1&2&5");
            EXPECT_EQ(numberAt(topic, "Step"), 1);
            EXPECT_FALSE(textAt(topic, "Dubbing").empty());
            const ValueMap& images = mapAt(topic, "Images");
            const std::size_t pictures = listAt(images, "ContImgs").size();
            EXPECT_GE(pictures, 1u);
            // Places are numbered from 1 without gaps, so the place with the number of the last
            // picture shows that there are enough.
            EXPECT_NE(layout.root->getChildByName("ContImg" + std::to_string(pictures)), nullptr)
                << "more pictures than the layout has places";
            EXPECT_EQ(listAt(images, "ResultImgs").size(), 1u);
            EXPECT_FALSE(mapAt(topic, "AutoLayout").empty());
        }
    }
    const ValueMap& movies = mapAt(lecture, "Movie");
    const std::map<std::string, std::string> expected = {{"5", "1101R"}, {"7", "1101F"}, {"8", "1101S"}};
    // The sizes are compared first. With three movies and three expected sections all found, there
    // is no room for a further one.
    ASSERT_EQ(movies.size(), expected.size());
    for (const auto& [section, name] : expected) EXPECT_EQ(movies.at(section).asString(), name) << section;
}

// Every page of a lecture (grade, stage, lecture number), built by its page class
// and by the answer page: the pictures stand on the page's board, apart from each
// other, from the answer picture and from the stem strip above; the answer page
// shows the answer alone.
// A click or colouring page of the current topic, built by its class: the
// pictures it fills and shows (the pictures, the choices, the regions and the
// swatches) stand on the board, apart from each other and from the answer
// picture's corner; the coloured regions stay hidden until they are earned.
void expectClickPageShowsItsPicturesApart(cbtest::Stage& stage, const Rect& board)
{
    SubManage* lesson = SubManage::getInstance();
    const int model = lesson->getLayoutModel();
    // Built through the same factory the program uses, so a model that is not registered there
    // gives null and fails here.
    BaseLayer* page = TopicLayer::createPage(model);
    ASSERT_NE(page, nullptr);
    stage.runningScene()->addChild(page);
    // The factory returns the common base. The cast is unchecked and relies on the caller passing
    // only the models 101, 103 and 401 to 403, which belong to these two classes.
    Node* root = model <= 103 ? static_cast<ClickPlay*>(page)->topicNode : static_cast<ClickColor*>(page)->topicNode;
    ASSERT_NE(root, nullptr);
    std::vector<Node*> shown;
    std::size_t listed = 0;
    for (const char* family : {"AniImg", "OperImg", "PanelImg"}) {
        for (Node* n : SubManage::getChildrenByPrefix(root, family)) shown.push_back(n);
        // The topic lists its pictures under the family name with an "s", such as "OperImgs" for
        // "OperImg". The number shown must equal the number listed over the three families.
        listed += lesson->getImages(std::string(family) + "s").size();
    }
    EXPECT_EQ(shown.size(), listed);
    // The coloured regions are in the layout, but hidden. An empty result means that none has been
    // shown too early.
    EXPECT_TRUE(SubManage::getChildrenByPrefix(root, "AnswerImg").empty());
    Node* answer = root->getChildByName("ResultImg1");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->isVisible(), !lesson->getImages("ResultImgs").empty());
    // Seeded with the answer picture's box whether it is shown or not, so the corner is kept free
    // in either case.
    std::vector<Rect> boxes{cbtest::worldBox(answer)};
    EXPECT_TRUE(inside(boxes.front(), board));
    for (Node* picture : shown) {
        const Rect box = cbtest::worldBox(picture);
        EXPECT_TRUE(inside(box, board)) << picture->getName();
        for (const Rect& other : boxes) EXPECT_FALSE(overlap(box, other)) << picture->getName();
        boxes.push_back(box);
    }
    // Taken out so that the next page does not pile up on this one in the same scene.
    page->removeFromParent();
}

// Walks sections 1 to 3 of a lecture and builds a page for each topic it knows how to check. The
// lesson singleton carries the state: grade, stage, lecture and section are set first, then the
// topics are loaded, then the index chooses one. Pages read the current topic from there as they
// are built.
void expectEveryPageShowsItsPicturesApart(cbtest::Stage& stage, int grade, int stageNumber, int lectureNumber,
                                          std::size_t topicsEach)
{
    cbtest::NullAudio audio;
    stage.run(Scene::create());
    SubManage* lesson = SubManage::getInstance();
    lesson->grade = grade;
    lesson->stage = stageNumber;
    lesson->lecture = lectureNumber;
    // The board of the page background (ui/Lesson/PageBg.png).
    const Rect board(40, 92, 1200, 466);
    for (int section = 1; section <= 3; ++section) {
        lesson->section = section;
        // Reads the topics for the four numbers just set, so it must follow them and be repeated
        // for every section.
        lesson->loadSubject();
        // Guards against a lecture that loads empty, for which the loop would do nothing and the
        // test would pass.
        ASSERT_GE(lesson->topics.size(), topicsEach);
        for (std::size_t i = 0; i < lesson->topics.size(); ++i) {
            // Set before the model is asked for, because the model and all other questions refer
            // to the current topic.
            lesson->topicIndex = static_cast<int>(i);
            const int model = lesson->getLayoutModel();
            if (model == 101 || model == 103 || (model >= 401 && model <= 403)) {
                SCOPED_TRACE(lesson->getStem());
                expectClickPageShowsItsPicturesApart(stage, board);
                continue;
            }
            // Other models have tests of their own further down.
            if (model != 11) continue;
            SCOPED_TRACE(lesson->getStem());
            // Created by hand in the usual three steps: construct, initialise, hand over to the
            // pool. The scene's reference then keeps the page.
            auto* page = new SingleTopic();
            ASSERT_TRUE(page->init());
            page->autorelease();
            stage.runningScene()->addChild(page);
            Node* root = page->getRootNode();
            ASSERT_NE(root, nullptr);
            const std::vector<Node*> shown = SubManage::getChildrenByPrefix(root, "ContImg");
            // As many pictures shown as the topic lists: none missing and none of the spare places
            // visible.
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

            // The answer page for the same topic, built from the same state. It must show the
            // answer and hide the contents that the page before had shown.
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
    // The singleton outlives the test, so the topics and indexes are put back for whichever test
    // runs next.
    lesson->topics.clear();
    lesson->topicIndex = 0;
    lesson->section = 0;
}

TEST_F(ContentTest, EveryShowcasePageShowsItsPicturesApartOnTheBoard)
{
    // Grade 1, stage 1, lecture 1, with at least three topics in a section.
    expectEveryPageShowsItsPicturesApart(stage, 1, 1, 1, 3);
    // The colouring pages of 1103.
    expectEveryPageShowsItsPicturesApart(stage, 1, 1, 3, 1);
}

// The layouts of the line, jigsaw and stacking pages: every item a direct child of
// the root at the origin, unscaled and unrotated (drags and lines compare raw
// touch points with the items' boxes), the families numbered from 1 with their
// tags, the pictures hidden until a topic fills them, nothing that takes touches,
// "Layout1" clear of "ResultImg1" in its corner.
TEST_F(ContentTest, LineJigsawAndStackLayoutsHoldTheirFamiliesAsChildrenOfTheRoot)
{
    // Pictures are image views; panels are layouts that mark a place, such as a jigsaw's cell or
    // the drop area.
    enum class Kind { Picture, Panel };
    struct Family {
        const char* prefix;
        int count;
        Kind kind;
        int tagBase;  // item i carries tagBase + i; 0 for no tag of its own
        Vec2 anchor;
        bool visible;
    };
    // The stacking cards and their area are anchored at the bottom edge, so a card's y is where it
    // stands and the next one's y is that plus its height.
    const Vec2 middle(0.5f, 0.5f), bottom(0.5f, 0.f);
    // One row per layout with its families. Panels are visible from the start, whereas pictures
    // wait for a topic.
    const struct {
        const char* file;
        std::vector<Family> families;
    } layouts[] = {
        {"Topic301.csb", {{"OperImg", 4, Kind::Picture, 10000, middle, false}, {"LineImg", 4, Kind::Picture, 10000, middle, false}}},
        {"Topic302.csb", {{"OperImg", 4, Kind::Picture, 10000, middle, false}, {"LineImg", 4, Kind::Picture, 10000, middle, false}}},
        {"Topic303.csb", {{"OperImg", 3, Kind::Picture, 10000, middle, false}, {"LineImg", 3, Kind::Picture, 10000, middle, false}}},
        {"Topic601.csb",
         {{"BgImg", 1, Kind::Picture, 0, middle, false},
          {"PanelImg", 6, Kind::Panel, 20000, middle, true},
          {"OperImg", 6, Kind::Picture, 10000, middle, false}}},
        {"Topic901.csb", {{"OperImg", 4, Kind::Picture, 10000, bottom, false}, {"PanelImg", 1, Kind::Panel, 0, bottom, true}}},
    };
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.file);
        Loaded topic(l.file);
        ASSERT_NE(topic.root, nullptr);
        EXPECT_EQ(topic.root->getPosition(), Vec2::ZERO);
        auto* area = dynamic_cast<ui::Layout*>(topic.root->getChildByName("Layout1"));
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->getAnchorPoint(), Vec2::ZERO);
        EXPECT_FALSE(area->isTouchEnabled());
        EXPECT_TRUE(inside(cbtest::worldBox(area), kDesignArea));
        auto* result = dynamic_cast<ui::ImageView*>(topic.root->getChildByName("ResultImg1"));
        ASSERT_NE(result, nullptr);
        EXPECT_FALSE(result->isVisible());
        EXPECT_EQ(result->getPosition(), Vec2(1150, 180));
        EXPECT_TRUE(result->getContentSize().equals(Size(170, 170)));
        // The area is checked against the real answer picture of this layout, not against a fixed
        // box.
        EXPECT_FALSE(overlap(cbtest::worldBox(area), cbtest::worldBox(result)));
        for (const Family& f : l.families) {
            for (int i = 1; i <= f.count + 1; ++i) {
                const std::string name = f.prefix + std::to_string(i);
                SCOPED_TRACE(name);
                if (i > f.count) {
                    EXPECT_EQ(cbtest::findNode(topic.root, name), nullptr);
                    break;
                }
                Node* node = topic.root->getChildByName(name);
                ASSERT_NE(node, nullptr) << "not a child of the root";
                // The common base of both kinds, which gives access to the touch flag; the test
                // for the exact kind follows.
                auto* item = dynamic_cast<ui::Widget*>(node);
                ASSERT_NE(item, nullptr);
                if (f.kind == Kind::Picture) {
                    EXPECT_NE(dynamic_cast<ui::ImageView*>(node), nullptr) << "not an ImageView";
                } else {
                    EXPECT_NE(dynamic_cast<ui::Layout*>(node), nullptr) << "not a Panel";
                }
                // In the layouts of the line pages both families use the same base, so pictures
                // with equal numbers on the two sides have equal tags.
                if (f.tagBase) {
                    EXPECT_EQ(item->getTag(), f.tagBase + i);
                }
                EXPECT_EQ(item->getAnchorPoint(), f.anchor);
                EXPECT_EQ(item->isVisible(), f.visible);
                EXPECT_FALSE(item->isTouchEnabled());
                EXPECT_FLOAT_EQ(item->getScaleX(), 1.f);
                EXPECT_FLOAT_EQ(item->getScaleY(), 1.f);
                EXPECT_FLOAT_EQ(item->getRotation(), 0.f);
                EXPECT_TRUE(inside(cbtest::worldBox(item), kDesignArea));
            }
        }
    }
    // The stack of four cards grows up from the drop area's bottom edge and stays
    // on the board (y 92-558).
    Loaded stack("Topic901.csb");
    ASSERT_NE(stack.root, nullptr);
    Node* dropArea = stack.root->getChildByName("PanelImg1");
    ASSERT_NE(dropArea, nullptr);
    // Starts at the area's bottom edge and adds the four card heights. With the real sizes of the
    // file this gives the top of the full stack, which must not pass y 558.
    float top = dropArea->getPositionY();
    for (int k = 1; k <= 4; ++k) top += stack.root->getChildByName("OperImg" + std::to_string(k))->getContentSize().height;
    EXPECT_GE(dropArea->getPositionY(), 92.f);
    EXPECT_LE(top, 558.f);
    EXPECT_LE(cbtest::worldBox(dropArea).getMaxY(), 558.f);
}

// The layouts of the click and colouring pages: every item a direct child of the
// root at the origin and on the board, the families numbered from 1 with the tags
// the pages read, the pictures and the coloured regions hidden until a topic
// fills them, nothing that takes touches in the file (the pages switch their items
// on), "Layout1" clear of the hidden "ResultImg1" in its corner.
TEST_F(ContentTest, EveryClickFamilyLayoutHoldsTheNodesItsPageNames)
{
    // Simpler than the table of the test before, because all families here are image views with a
    // centred anchor, hidden at first.
    struct Family {
        const char* prefix;
        int count;
        int tagBase;  // item i carries tagBase + i; 0 for no tag of its own
    };
    // The answers have no tags because they follow a region by number. In model 103 the single
    // "AniImg" is untagged too, unlike the six of 101.
    const struct {
        int model;
        std::vector<Family> families;
    } layouts[] = {
        {101, {{"AniImg", 6, 30000}}},
        {103, {{"OperImg", 6, 10000}, {"AniImg", 1, 0}}},
        {401, {{"PanelImg", 6, 20000}, {"AnswerImg", 6, 0}, {"OperImg", 6, 10000}}},
        {402, {{"PanelImg", 6, 20000}, {"AnswerImg", 6, 0}, {"OperImg", 6, 10000}}},
        {403, {{"PanelImg", 6, 20000}, {"AnswerImg", 6, 0}, {"OperImg", 6, 10000}}},
    };
    const Rect board(40, 92, 1200, 466);
    for (const auto& l : layouts) {
        const std::string file = "Topic" + std::to_string(l.model) + ".csb";
        SCOPED_TRACE(file);
        Loaded topic(file.c_str());
        ASSERT_NE(topic.root, nullptr);
        EXPECT_EQ(topic.root->getPosition(), Vec2::ZERO);
        auto* area = dynamic_cast<ui::Layout*>(topic.root->getChildByName("Layout1"));
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->getAnchorPoint(), Vec2::ZERO);
        EXPECT_FALSE(area->isTouchEnabled());
        EXPECT_TRUE(inside(cbtest::worldBox(area), board));
        auto* result = dynamic_cast<ui::ImageView*>(topic.root->getChildByName("ResultImg1"));
        ASSERT_NE(result, nullptr);
        EXPECT_FALSE(result->isVisible());
        EXPECT_EQ(result->getPosition(), Vec2(1150, 180));
        EXPECT_FALSE(overlap(cbtest::worldBox(area), cbtest::worldBox(result)));
        for (const Family& f : l.families) {
            for (int i = 1; i <= f.count + 1; ++i) {
                const std::string name = f.prefix + std::to_string(i);
                SCOPED_TRACE(name);
                if (i > f.count) {
                    EXPECT_EQ(cbtest::findNode(topic.root, name), nullptr);
                    break;
                }
                auto* item = dynamic_cast<ui::ImageView*>(topic.root->getChildByName(name));
                ASSERT_NE(item, nullptr) << "not an ImageView child of the root";
                if (f.tagBase) {
                    EXPECT_EQ(item->getTag(), f.tagBase + i);
                }
                // These pages load pictures into the items and test touches against their boxes,
                // so the middle must stay where the file puts it.
                EXPECT_EQ(item->getAnchorPoint(), Vec2(0.5f, 0.5f));
                EXPECT_FALSE(item->isVisible());
                EXPECT_FALSE(item->isTouchEnabled());
                EXPECT_FLOAT_EQ(item->getScaleX(), 1.f);
                EXPECT_FLOAT_EQ(item->getScaleY(), 1.f);
                EXPECT_TRUE(inside(cbtest::worldBox(item), board));
                // Checked for each item and not just for the area, because the items need not lie
                // inside it.
                EXPECT_FALSE(overlap(cbtest::worldBox(item), cbtest::worldBox(result)));
            }
        }
    }
}

// The layouts of the direction pages. On the boards of 801-803 the cells are named
// by decimal column and row ("PosNode<c><r>", the first cell "PosNode11") and
// carry 30000 + their value 1-9, the walker starts on the first cell, and every
// item the page moves or compares is a direct child of the root. 801 and 802 hold
// the path pieces between neighbours, both ways, hidden with their pictures; 803
// lays its pictures exactly on cells. 804 is a pad of four answer buttons.
TEST_F(ContentTest, DirectionLayoutsHoldTheCellsButtonsAndPiecesTheirPageNames)
{
    // The four layouts differ in these values: number of buttons, whether there is a board of
    // cells, whether diagonal steps are possible, and how many pictures lie on cells.
    const struct {
        const char* file;
        int buttons;
        bool board;
        bool diagonals;  // path pieces for diagonal neighbours too
        int pictures;    // "ContImg" lying on cells
    } layouts[] = {
        {"Topic801.csb", 4, true, false, 0},
        {"Topic802.csb", 8, true, true, 0},
        {"Topic803.csb", 4, true, false, 3},
        {"Topic804.csb", 4, false, false, 0},
    };
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.file);
        Loaded topic(l.file);
        ASSERT_NE(topic.root, nullptr);
        EXPECT_EQ(topic.root->getPosition(), Vec2::ZERO);
        // Direct children only; searches for nodes that must be missing go through the whole tree
        // instead.
        auto child = [&](const std::string& name) { return topic.root->getChildByName(name); };
        auto* area = dynamic_cast<ui::Layout*>(child("Layout1"));
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->getAnchorPoint(), Vec2::ZERO);
        EXPECT_FALSE(area->isTouchEnabled());
        auto* result = dynamic_cast<ui::ImageView*>(child("ResultImg1"));
        ASSERT_NE(result, nullptr);
        EXPECT_FALSE(result->isVisible());
        EXPECT_TRUE(inside(cbtest::worldBox(result), kDesignArea));
        EXPECT_NE(dynamic_cast<ui::Button*>(child("PlayBtn")), nullptr);
        EXPECT_NE(dynamic_cast<ui::LoadingBar*>(child("LoadingBar")), nullptr);
        for (int k = 1; k <= l.buttons + 1; ++k) {
            const std::string name = "DirImg" + std::to_string(k);
            SCOPED_TRACE(name);
            if (k > l.buttons) {
                EXPECT_EQ(cbtest::findNode(topic.root, name), nullptr);
                break;
            }
            auto* button = dynamic_cast<ui::ImageView*>(child(name));
            ASSERT_NE(button, nullptr) << "not an ImageView child of the root";
            // The page makes them touchable.
            EXPECT_FALSE(button->isTouchEnabled());
            // Only the pad's buttons are known by tag. On the boards the buttons are told apart by
            // their name.
            if (!l.board) {
                EXPECT_EQ(button->getTag(), 40000 + k);
            }
            EXPECT_TRUE(inside(cbtest::worldBox(button), kDesignArea));
        }
        // Without a board there are no cells, no walker and no pieces, so the rest of the checks
        // does not apply.
        if (!l.board) {
            EXPECT_EQ(cbtest::findNode(topic.root, "PosNode11"), nullptr);
            continue;
        }
        // The spread of the buttons stays clear of the board and the answer corner.
        Node* boardPicture = child("BoardBg");
        ASSERT_NE(boardPicture, nullptr);
        EXPECT_FALSE(overlap(cbtest::worldBox(area), cbtest::worldBox(boardPicture)));
        EXPECT_FALSE(overlap(cbtest::worldBox(area), cbtest::worldBox(result)));
        // Cells by value, filled in the loop below and used afterwards for the walker, the pieces
        // and the pictures.
        std::map<int, Node*> cells;
        for (int c = 1; c <= 4; ++c) {
            for (int r = 1; r <= 4; ++r) {
                const std::string name = "PosNode" + std::to_string(c) + std::to_string(r);
                SCOPED_TRACE(name);
                Node* cell = child(name);
                // Column 4 and row 4 are looked up on purpose and must be missing, since the code
                // finds the edge by a cell that is not there.
                if (c == 4 || r == 4) {
                    // The board's edges are its missing cells.
                    EXPECT_EQ(cbtest::findNode(topic.root, name), nullptr);
                    continue;
                }
                ASSERT_NE(cell, nullptr) << "not a child of the root";
                const int value = cell->getTag() - 30000;
                // Counted along the rows: "PosNode21" is column 2 of row 1 and has value 2,
                // "PosNode13" is column 1 of row 3 and has value 7.
                EXPECT_EQ(value, (r - 1) * 3 + c);
                // A box without size serves to test a single point; edges count as inside.
                EXPECT_TRUE(boardPicture && inside(Rect(cell->getPosition(), Size::ZERO), cbtest::worldBox(boardPicture)));
                cells[value] = cell;
            }
        }
        // Nine different values, so no two cells share one. It also makes the lookups by value
        // below find real nodes.
        ASSERT_EQ(cells.size(), 9u);
        Node* walker = child("OperImg1");
        ASSERT_NE(walker, nullptr);
        EXPECT_EQ(walker->getPosition(), cells[1]->getPosition());
        for (int a = 1; a <= 9; ++a) {
            for (int b = 1; b <= 9; ++b) {
                const std::string name = "AnswerImg" + std::to_string(a) + std::to_string(b);
                SCOPED_TRACE(name);
                const auto apart = [](int x, int y) { return x > y ? x - y : y - x; };
                // Turns both values back into columns and rows and takes the distances. From 1 to
                // 5 both are 1, a diagonal step; from 3 to 4 the column distance is 2, so these
                // are no neighbours although the numbers follow each other.
                const int dc = apart((a - 1) % 3, (b - 1) % 3), dr = apart((a - 1) / 3, (b - 1) / 3);
                // Not the same cell, at most one step on either axis, and a straight step unless
                // diagonals are allowed. With all pairs tried, a missing piece fails as well as
                // one too many.
                const bool neighbours = a != b && dc <= 1 && dr <= 1 && (l.diagonals || dc + dr == 1);
                const bool pieces = std::string(l.file) != "Topic803.csb";
                auto* piece = dynamic_cast<ui::ImageView*>(child(name));
                if (!pieces || !neighbours) {
                    EXPECT_EQ(piece, nullptr);
                    continue;
                }
                ASSERT_NE(piece, nullptr);
                EXPECT_FALSE(piece->isVisible());
                EXPECT_TRUE(piece->hasTexture()) << "the piece's picture is missing";
                // The middle between the two cells, which makes the piece for a to b lie exactly
                // where the one for b to a lies.
                EXPECT_EQ(piece->getPosition(), (cells[a]->getPosition() + cells[b]->getPosition()) * 0.5f);
            }
        }
        for (int k = 1; k <= l.pictures + 1; ++k) {
            const std::string name = "ContImg" + std::to_string(k);
            SCOPED_TRACE(name);
            Node* picture = child(name);
            if (k > l.pictures) {
                EXPECT_EQ(picture, nullptr);
                break;
            }
            ASSERT_NE(picture, nullptr);
            EXPECT_FALSE(picture->isVisible());
            // The page compares whole coordinates, so the fraction is cut off before comparing. A
            // picture that sits beside its cell by more than that would not be found when the
            // walker arrives.
            const Vec2 at(std::trunc(picture->getPositionX()), std::trunc(picture->getPositionY()));
            bool onACell = false;
            for (const auto& cell : cells) onACell = onACell || cell.second->getPosition() == at;
            EXPECT_TRUE(onACell);
            EXPECT_NE(dynamic_cast<ui::ImageView*>(child("AniImg" + std::to_string(k))), nullptr);
        }
    }
}

// Every direction page of the demo lectures, built by its page class: the buttons,
// the play button and the answer picture stand on the page's board, apart from
// each other and from the board of cells; the walker stands on the first cell, and
// every answer of a walk names a cell, one step from the one before.
TEST_F(ContentTest, EveryDemoDirectionPageShowsItsButtonsApartOnTheBoard)
{
    cbtest::NullAudio audio;
    stage.run(Scene::create());
    SubManage* lesson = SubManage::getInstance();
    const Rect board(40, 92, 1200, 466);
    // Counts the pages built, so that a change to the lectures which drops these pages is noticed
    // at the end.
    int pages = 0;
    for (const std::string& file : filesIn("Demo", ".plist")) {
        const std::string id = file.substr(0, file.size() - 6);
        SCOPED_TRACE(file);
        // The file name holds the three numbers: "1107" is grade 1, stage 1, lecture 7. The last
        // part is read as decimal, so its leading zero does no harm.
        lesson->grade = id[0] - '0';
        lesson->stage = id[1] - '0';
        lesson->lecture = std::stoi(id.substr(2));
        for (int section = 1; section <= 3; ++section) {
            lesson->section = section;
            lesson->loadSubject();
            for (std::size_t i = 0; i < lesson->topics.size(); ++i) {
                lesson->topicIndex = static_cast<int>(i);
                const int model = lesson->getLayoutModel();
                if (model < 801 || model > 804) continue;
                SCOPED_TRACE(lesson->getStem());
                // Created by the factory and cast with a check, so a model registered for another
                // class fails here.
                auto* page = dynamic_cast<DirOperate*>(TopicLayer::createPage(model));
                ASSERT_NE(page, nullptr);
                stage.runningScene()->addChild(page);
                ASSERT_NE(page->topicNode, nullptr);
                ++pages;
                std::vector<Node*> items = SubManage::getChildrenByPrefix(page->topicNode, "DirImg");
                EXPECT_EQ(items.size(), lesson->getImages("DirImgs").size());
                ASSERT_NE(page->playBtn, nullptr);
                items.push_back(page->playBtn);
                Node* result = page->topicNode->getChildByName("ResultImg1");
                if (result && result->isVisible()) items.push_back(result);
                std::vector<Rect> boxes;
                // The board of cells is the first box the buttons must keep off. The pad has none
                // and starts with an empty list.
                if (Node* cells = page->topicNode->getChildByName("BoardBg")) boxes.push_back(cbtest::worldBox(cells));
                for (Node* item : items) {
                    const Rect box = cbtest::worldBox(item);
                    EXPECT_TRUE(inside(box, board)) << item->getName();
                    for (const Rect& other : boxes) EXPECT_FALSE(overlap(box, other)) << item->getName();
                    boxes.push_back(box);
                }
                const ValueVector answers = lesson->getFirstAnswers();
                // On the pad an answer is the number of a button, 1 to 4. On a board the answers
                // are the cells of a walk, in order.
                if (model == 804) {
                    for (const Value& a : answers) EXPECT_TRUE(a.asInt() >= 1 && a.asInt() <= 4);
                    EXPECT_EQ(lesson->getImages("ResultImgs").size(), 1u);
                } else {
                    ASSERT_NE(page->walker, nullptr);
                    EXPECT_TRUE(page->walker->isVisible());
                    EXPECT_EQ(page->walker->getPosition(), page->topicNode->getChildByName("PosNode11")->getPosition());
                    ASSERT_FALSE(answers.empty());
                    // The walk starts on cell 1, which is also where the walker stands at first.
                    EXPECT_EQ(answers[0].asInt(), 1);
                    const int buttons = static_cast<int>(lesson->getImages("DirImgs").size());
                    for (std::size_t n = 1; n < answers.size(); ++n) {
                        const int a = answers[n - 1].asInt(), b = answers[n].asInt();
                        ASSERT_TRUE(b >= 1 && b <= 9);
                        // The step between two answers as signed columns and rows. From cell 1 to
                        // cell 4 it is (0, 1); from 2 to 1 it is (-1, 0).
                        const int dc = (b - 1) % 3 - (a - 1) % 3, dr = (b - 1) / 3 - (a - 1) / 3;
                        bool reachable = false;
                        // Tries the directions for which the page has a button. A diagonal step on
                        // a page with four buttons finds none and fails, because a pupil could not
                        // make that move.
                        for (int t = 0; t < buttons && t < DirOperate::kDirCount; ++t) {
                            const DirOperate::Step step = DirOperate::stepOf(static_cast<DirType>(t));
                            reachable = reachable || (step.column == dc && step.row == dr);
                        }
                        EXPECT_TRUE(reachable) << a << " to " << b;
                    }
                }
                page->removeFromParent();
            }
        }
    }
    // The number of direction pages in the shipped lectures. Adding one means changing this number
    // too.
    EXPECT_EQ(pages, 3);
    lesson->topics.clear();
    lesson->topicIndex = 0;
    lesson->section = 0;
}

// Every line, jigsaw and stacking page of the demo lectures, built by its page
// class: its items stand on the page's board, apart from each other and from the
// answer picture when that is shown, and the topic's answers name items the page
// has, so that the page can be solved.
TEST_F(ContentTest, EveryLineJigsawAndStackDemoPageIsBuiltByItsClassWithItsItemsApartOnTheBoard)
{
    cbtest::NullAudio audio;
    stage.run(Scene::create());
    SubManage* lesson = SubManage::getInstance();
    const Rect board(40, 92, 1200, 466);
    // The value of an item is its tag less 10000, the same rule by which the layouts are tagged.
    const auto valueOf = [](const Node* item) { return item->getTag() - 10000; };
    // Takes the answer picture into account only when it is shown, because a hidden one takes no
    // room on the page.
    const auto expectApart = [&](const std::vector<Node*>& items, Node* result) {
        std::vector<Rect> boxes;
        if (result && result->isVisible()) boxes.push_back(cbtest::worldBox(result));
        for (Node* item : items) {
            const Rect box = cbtest::worldBox(item);
            EXPECT_TRUE(inside(box, board)) << item->getName();
            for (const Rect& other : boxes) EXPECT_FALSE(overlap(box, other)) << item->getName();
            boxes.push_back(box);
        }
    };
    int pages = 0;
    for (const std::string& file : filesIn("Demo", ".plist")) {
        const std::string id = file.substr(0, file.size() - 6);
        SCOPED_TRACE(file);
        lesson->grade = id[0] - '0';
        lesson->stage = id[1] - '0';
        lesson->lecture = std::stoi(id.substr(2));
        for (int section = 1; section <= 3; ++section) {
            lesson->section = section;
            lesson->loadSubject();
            for (std::size_t i = 0; i < lesson->topics.size(); ++i) {
                lesson->topicIndex = static_cast<int>(i);
                const int model = lesson->getLayoutModel();
                if (!((model >= 301 && model <= 303) || model == 601 || model == 901)) continue;
                SCOPED_TRACE(lesson->getStem());
                ++pages;
                BaseLayer* page = TopicLayer::createPage(model);
                ASSERT_NE(page, nullptr);
                stage.runningScene()->addChild(page);
                std::vector<std::string> answers;
                // Answers are compared as texts. A pair answer is a key made of two values, and
                // plain numbers compare the same way as text.
                for (const Value& a : lesson->getFirstAnswers()) answers.push_back(a.asString());
                EXPECT_FALSE(answers.empty());

                // The class of the page decides which checks apply, and the model must then agree
                // with it. A page of none of the three classes ends in the failure at the bottom.
                if (auto* lines = dynamic_cast<LineImage*>(page)) {
                    ASSERT_GE(model, 301);
                    ASSERT_LE(model, 303);
                    ASSERT_NE(lines->topicNode, nullptr);
                    EXPECT_EQ(lines->operItems.size(), lesson->getImages("OperImgs").size());
                    EXPECT_EQ(lines->lineItems.size(), lesson->getImages("LineImgs").size());
                    std::vector<Node*> items(lines->operItems.begin(), lines->operItems.end());
                    items.insert(items.end(), lines->lineItems.begin(), lines->lineItems.end());
                    expectApart(items, lines->topicNode->getChildByName("ResultImg1"));
                    // Every answer joins a picture of the left set to one of the
                    // right set, and no picture is left without a partner.
                    std::set<std::string> keys;
                    for (ui::Widget* from : lines->operItems)
                        for (ui::Widget* to : lines->lineItems) keys.insert(LineImage::pairKey(valueOf(from), valueOf(to)));
                    for (const std::string& a : answers) EXPECT_TRUE(keys.count(a)) << a;
                    // As many answers as left items, so that no item is left over when the topic
                    // is solved.
                    EXPECT_EQ(answers.size(), lines->operItems.size());
                } else if (auto* jigsaw = dynamic_cast<Jigsaw*>(page)) {
                    ASSERT_EQ(model, 601);
                    ASSERT_NE(jigsaw->topicNode, nullptr);
                    Node* whole = jigsaw->topicNode->getChildByName("BgImg1");
                    ASSERT_NE(whole, nullptr);
                    EXPECT_TRUE(whole->isVisible());
                    const Rect picture = cbtest::worldBox(whole);
                    EXPECT_TRUE(inside(picture, board));
                    // One cell and one piece per answer: places without a use stay out of both
                    // lists.
                    EXPECT_EQ(jigsaw->cells.size(), answers.size());
                    EXPECT_EQ(jigsaw->operItems.size(), answers.size());
                    for (ui::Widget* cell : jigsaw->cells) {
                        const Rect box = cbtest::worldBox(cell);
                        EXPECT_TRUE(inside(box, picture)) << cell->getName();
                        // A snapped piece covers its cell.
                        for (ui::Widget* piece : jigsaw->operItems) EXPECT_TRUE(piece->getContentSize().equals(box.size));
                    }
                    std::vector<Node*> items{whole};
                    items.insert(items.end(), jigsaw->operItems.begin(), jigsaw->operItems.end());
                    expectApart(items, jigsaw->topicNode->getChildByName("ResultImg1"));
                    // Each piece belongs on exactly one cell.
                    std::multiset<std::string> values, wanted(answers.begin(), answers.end());
                    for (ui::Widget* piece : jigsaw->operItems) values.insert(std::to_string(valueOf(piece)));
                    EXPECT_EQ(values, wanted);
                } else if (auto* sort = dynamic_cast<DragSort*>(page)) {
                    ASSERT_EQ(model, 901);
                    ASSERT_NE(sort->topicNode, nullptr);
                    Node* dropArea = sort->topicNode->getChildByName("PanelImg1");
                    ASSERT_NE(dropArea, nullptr);
                    EXPECT_EQ(sort->operItems.size(), lesson->getImages("OperImgs").size());
                    std::vector<Node*> items{dropArea};
                    items.insert(items.end(), sort->operItems.begin(), sort->operItems.end());
                    expectApart(items, sort->topicNode->getChildByName("ResultImg1"));
                    // The whole stack fits above the area's bottom edge on the board.
                    float top = dropArea->getPositionY();
                    for (ui::Widget* card : sort->operItems) top += card->getContentSize().height;
                    EXPECT_LE(top, board.getMaxY());
                    std::multiset<std::string> values, wanted(answers.begin(), answers.end());
                    for (ui::Widget* card : sort->operItems) values.insert(std::to_string(valueOf(card)));
                    EXPECT_EQ(values, wanted);
                } else {
                    // Reached when the factory gives some other page for one of these models.
                    ADD_FAILURE() << "model " << model << " is not built by its page class";
                }
                page->removeFromParent();
            }
        }
    }
    // At least one page for each of the five models 301, 302, 303, 601 and 901 has room in this
    // number, but only the total is checked.
    EXPECT_GE(pages, 5);
    lesson->topics.clear();
    lesson->topicIndex = 0;
    lesson->section = 0;
}

// The current topic's "Step", 0 without one.
int stepOf(const SubManage& lesson)
{
    // There may be no current topic, in which case the pointer is null and the step counts as 0.
    const ValueMap* topic = lesson.currentTopic();
    return topic ? numberAt(*topic, "Step") : 0;
}

// Every drag page of the demo lectures, built by its page class: its cards and
// targets stand on the board, apart from each other, from the pictures they are
// matched with, from the play button and from the answer picture when that is
// shown; its answers name only cards and targets the page has, so the page can
// be solved; its stem fits the frame's text box.
TEST_F(ContentTest, EveryDragDemoPageShowsItsCardsApartOnTheBoard)
{
    cbtest::NullAudio audio;
    stage.run(Scene::create());
    // The page frame is loaded for its text box alone, into which the stems are put to see whether
    // they fit.
    Loaded frame("SubjectLayer.csb");
    auto* stemBox = frame.get<ui::Text>("ContentText");
    ASSERT_NE(stemBox, nullptr);
    SubManage* lesson = SubManage::getInstance();
    const Rect board(40, 92, 1200, 466);
    int pages = 0;
    // The lectures that hold drag pages.
    for (int lecture : {1, 3, 4}) {
        lesson->grade = 1;
        lesson->stage = 1;
        lesson->lecture = lecture;
        for (int section = 1; section <= 3; ++section) {
            lesson->section = section;
            lesson->loadSubject();
            for (std::size_t i = 0; i < lesson->topics.size(); ++i) {
                lesson->topicIndex = static_cast<int>(i);
                const int model = lesson->getLayoutModel();
                if (model < 501 || model > 511) continue;
                SCOPED_TRACE("lecture 110" + std::to_string(lecture) + " " + std::to_string(section) + "." +
                             std::to_string(i + 1) + " model " + std::to_string(model));
                ++pages;
                stemBox->setString(lesson->getStem());
                // The text's own rectangle against a box of the same size starting at (0,0), both
                // in the label's space. This finds lines that would run out of the frame.
                EXPECT_TRUE(inside(stemBox->getVirtualRenderer()->getTextRect(),
                                   Rect(Vec2::ZERO, stemBox->getContentSize())));
                auto* page = new DragImage();
                ASSERT_TRUE(page->init());
                page->autorelease();
                stage.runningScene()->addChild(page);
                ASSERT_NE(page->topicNode, nullptr);
                EXPECT_EQ(page->operItems.size(), lesson->getImages("OperImgs").size());
                EXPECT_EQ(page->panelItems.size(), lesson->getImages("PanelImgs").size());
                std::vector<Node*> items(page->operItems.begin(), page->operItems.end());
                items.insert(items.end(), page->panelItems.begin(), page->panelItems.end());
                for (Node* n : SubManage::getChildrenByPrefix(page->topicNode, "ContImg")) items.push_back(n);
                // Null on models without sound, so it is added only when there.
                if (page->playBtn) items.push_back(page->playBtn);
                Node* answer = page->topicNode->getChildByName("ResultImg1");
                ASSERT_NE(answer, nullptr);
                EXPECT_EQ(answer->isVisible(), !lesson->getImages("ResultImgs").empty());
                if (answer->isVisible()) items.push_back(answer);
                std::vector<Rect> boxes;
                for (Node* n : items) {
                    const Rect box = cbtest::worldBox(n);
                    EXPECT_TRUE(inside(box, board)) << n->getName();
                    for (const Rect& other : boxes) EXPECT_FALSE(overlap(box, other)) << n->getName();
                    boxes.push_back(box);
                }
                // Down needs the answer picture, Confirm a check.
                const std::string buttons = lesson->getFuncBtns();
                // The two must agree in both directions: a Down button without an answer would
                // lead to an empty page, and an answer without the button could not be opened.
                EXPECT_EQ(buttons.find('5') != std::string::npos, answer->isVisible()) << buttons;
                // The models where the pupil confirms the arrangement. On the others a drop is
                // judged at once or needs no judging, so there must be no Confirm.
                const bool judged = model == 501 || model == 503 || model == 505 || model >= 509;
                EXPECT_EQ(buttons.find('3') != std::string::npos, judged) << buttons;
                EXPECT_GE(stepOf(*lesson), 1);

                // What the answers name exists on the page.
                std::set<long long> cards;
                // Written as a long number so that the set has the type in which the answers are
                // read.
                for (ui::Widget* c : page->operItems) cards.insert(c->getTag() - 10000LL);
                const ValueVector first = lesson->getFirstAnswers();
                // These two models have a group of cards for each target, so the answers are a
                // list of lists and are read through another call.
                if (model == 501 || model == 504) {
                    const ValueVector all = lesson->getAnswers();
                    EXPECT_EQ(all.size(), page->panelItems.size());
                    std::size_t named = 0;
                    for (const Value& group : all) {
                        for (const Value& v : group.asValueVector()) {
                            EXPECT_TRUE(cards.count(v.asLongLong())) << v.asLongLong();
                            ++named;
                        }
                    }
                    // As many entries as cards, all of them cards of the page, so no group may
                    // name a card that is missing and no card may be left out.
                    EXPECT_EQ(named, cards.size()) << "every card belongs to a group";
                } else if (model != 506 && model != 508) {
                    EXPECT_EQ(first.size(), page->panelItems.size());
                    for (const Value& v : first) {
                        // A 0 marks a target that stays empty, so it needs no card.
                        if (v.asLongLong() != 0) {
                            EXPECT_TRUE(cards.count(v.asLongLong())) << v.asLongLong();
                        }
                    }
                    // On these models every right drop counts as a step, so the steps needed equal
                    // the number of answers.
                    if (model == 502 || model == 507) {
                        EXPECT_EQ(stepOf(*lesson), static_cast<int>(first.size()));
                    }
                } else if (model == 508) {
                    // More steps than cards could not be reached.
                    EXPECT_LE(stepOf(*lesson), static_cast<int>(page->operItems.size()));
                }
                if (model == 505 || model == 511) {
                    EXPECT_NE(page->playBtn, nullptr);
                    // The pages with a play button need a sound to play; an empty name would leave
                    // the button without effect.
                    EXPECT_FALSE(lesson->getContentDubbing(-1).empty());
                    EXPECT_TRUE(exists(lesson->getContentDubbing(-1))) << lesson->getContentDubbing(-1);
                }
                page->removeFromParent();
            }
        }
    }
    // By lecture: three in the first, four in each of the other two.
    EXPECT_EQ(pages, 3 + 4 + 4);
    lesson->topics.clear();
    lesson->topicIndex = 0;
    lesson->section = 0;
}

// Every reveal page of the demo lectures, built by its class: the pictures, the
// contents, the content place and the play button stand on the board apart from
// each other and from a shown answer picture; the answers name pictures of the
// page, the steps can be reached, every content animation is in the table with its
// frames, and a page without its answer picture has no result names (those would
// leave its taps without feedback) and no Down.
TEST_F(ContentTest, EveryRevealDemoPageShowsItsPicturesApartOnTheBoard)
{
    cbtest::NullAudio audio;
    stage.run(Scene::create());
    Loaded frame("SubjectLayer.csb");
    auto* stemBox = frame.get<ui::Text>("ContentText");
    ASSERT_NE(stemBox, nullptr);
    SubManage* lesson = SubManage::getInstance();
    const Rect board(40, 92, 1200, 466);
    int pages = 0;
    // All five lectures are walked, including those without such pages, so one that turns up
    // somewhere else changes the count at the end.
    for (int lecture = 1; lecture <= 5; ++lecture) {
        lesson->grade = 1;
        lesson->stage = 1;
        lesson->lecture = lecture;
        for (int section = 1; section <= 3; ++section) {
            lesson->section = section;
            lesson->loadSubject();
            for (std::size_t i = 0; i < lesson->topics.size(); ++i) {
                lesson->topicIndex = static_cast<int>(i);
                const int model = lesson->getLayoutModel();
                if (model < 201 || model > 211) continue;
                SCOPED_TRACE("lecture 110" + std::to_string(lecture) + " " + std::to_string(section) + "." +
                             std::to_string(i + 1) + " model " + std::to_string(model));
                ++pages;
                stemBox->setString(lesson->getStem());
                EXPECT_TRUE(inside(stemBox->getVirtualRenderer()->getTextRect(),
                                   Rect(Vec2::ZERO, stemBox->getContentSize())));
                auto* page = new ShowAnswer();
                ASSERT_TRUE(page->init());
                page->autorelease();
                stage.runningScene()->addChild(page);
                ASSERT_NE(page->topicNode, nullptr);
                const std::vector<Node*> pictures = SubManage::getChildrenByPrefix(page->topicNode, "OperImg");
                const std::vector<Node*> contents = SubManage::getChildrenByPrefix(page->topicNode, "ContImg");
                EXPECT_EQ(pictures.size(), lesson->getImages("OperImgs").size());
                EXPECT_EQ(contents.size(), lesson->getImages("ContImgs").size());
                // The answers wait hidden, so none may be found among the shown children.
                EXPECT_TRUE(SubManage::getChildrenByPrefix(page->topicNode, "AnswerImg").empty());
                std::vector<Node*> items(pictures.begin(), pictures.end());
                items.insert(items.end(), contents.begin(), contents.end());
                for (Node* n : SubManage::getChildrenByPrefix(page->topicNode, "AniImg")) items.push_back(n);
                if (page->playBtn) items.push_back(page->playBtn);
                Node* answer = page->topicNode->getChildByName("ResultImg1");
                ASSERT_NE(answer, nullptr);
                // Whether the topic has an answer picture decides several things below: the
                // picture itself, the Down button and the result animations.
                const bool shownAnswer = !lesson->getImages("ResultImgs").empty();
                EXPECT_EQ(answer->isVisible(), shownAnswer);
                if (shownAnswer) items.push_back(answer);
                std::vector<Rect> boxes;
                for (Node* n : items) {
                    const Rect box = cbtest::worldBox(n);
                    EXPECT_TRUE(inside(box, board)) << n->getName();
                    for (const Rect& other : boxes) EXPECT_FALSE(overlap(box, other)) << n->getName();
                    boxes.push_back(box);
                }
                const std::string buttons = lesson->getFuncBtns();
                EXPECT_EQ(buttons.find('5') != std::string::npos, shownAnswer) << buttons;
                // These pages judge a tap at once, so a Confirm button would have nothing to do.
                EXPECT_EQ(buttons.find('3'), std::string::npos) << buttons;
                if (!shownAnswer) {
                    EXPECT_TRUE(lesson->getResultAnimationName(true).empty());
                    EXPECT_TRUE(lesson->getResultAnimationName(false).empty());
                }

                // The right pictures exist, and the steps can be reached.
                std::set<long long> values;
                // The values of the pictures on the page, against which the right ones are
                // checked.
                for (Node* n : pictures) values.insert(n->getTag() - 10000LL);
                const ValueVector first = lesson->getFirstAnswers();
                for (const Value& v : first) EXPECT_TRUE(values.count(v.asLongLong())) << v.asLongLong();
                // Without answers every picture counts as right, so the number of pictures takes
                // their place.
                const std::size_t right = first.empty() ? pictures.size() : first.size();
                const std::size_t answers = lesson->getImages("AnswerImgs").size();
                const int step = stepOf(*lesson);
                EXPECT_GE(step, 1);
                if (model == 205 || model == 207) {
                    EXPECT_EQ(step, 1) << "never reached: these models count nothing";
                } else if (model == 203 || model == 204 || model == 208 || model == 209) {
                    // On these models a step needs both a right picture and an answer to reveal,
                    // so the smaller of the two numbers is the limit. On the remaining ones a tap
                    // on any picture counts and the answers alone limit the steps.
                    EXPECT_LE(static_cast<std::size_t>(step), std::min(right, answers));
                } else {
                    EXPECT_LE(static_cast<std::size_t>(step), answers);
                }
                ValueVector names;
                const ValueMap* topic = lesson->currentTopic();
                ASSERT_NE(topic, nullptr);
                names = listAt(mapAt(*topic, "Animations"), "Contents");
                for (const Value& name : names) {
                    const std::string animation = name.asString();
                    // Asks the player itself, so the animation must be in the table and its frames
                    // must be found.
                    EXPECT_FALSE(SFAnimation::getInstance()->getFramePaths(animation).empty()) << animation;
                }
                if (model == 210) {
                    EXPECT_NE(page->playBtn, nullptr);
                    // One clip for each step, counted from 0; with a step of 3 the clips 0, 1 and
                    // 2 must exist.
                    for (int n = 0; n < step; ++n) {
                        const std::string clip = lesson->getContentDubbing(n);
                        EXPECT_FALSE(clip.empty()) << n;
                        EXPECT_TRUE(exists(clip)) << clip;
                    }
                }
                page->removeFromParent();
            }
        }
    }
    // The showcase's 1.4 and the ten pages of "Pairs".
    EXPECT_EQ(pages, 11);
    lesson->topics.clear();
    lesson->topicIndex = 0;
    lesson->section = 0;
}

// Every fill-in page of the demo lectures, built by its class: the cards, the
// blanks, the animation's place and a shown answer picture on the board apart
// from each other; every expected value a card on the page that fits its blank's
// kind; Confirm on the freely filled models only, Down only with an answer picture.
TEST_F(ContentTest, EveryFillDemoPageShowsItsCardsApartOnTheBoard)
{
    cbtest::NullAudio audio;
    stage.run(Scene::create());
    Loaded frame("SubjectLayer.csb");
    auto* stemBox = frame.get<ui::Text>("ContentText");
    ASSERT_NE(stemBox, nullptr);
    SubManage* lesson = SubManage::getInstance();
    const Rect board(40, 92, 1200, 466);
    int pages = 0;
    for (int lecture : {1, 2, 3, 4, 5}) {
        lesson->grade = 1;
        lesson->stage = 1;
        lesson->lecture = lecture;
        for (int section = 1; section <= 3; ++section) {
            lesson->section = section;
            lesson->loadSubject();
            for (std::size_t i = 0; i < lesson->topics.size(); ++i) {
                lesson->topicIndex = static_cast<int>(i);
                const int model = lesson->getLayoutModel();
                if (model < 701 || model > 714) continue;
                SCOPED_TRACE("lecture 110" + std::to_string(lecture) + " " + std::to_string(section) + "." +
                             std::to_string(i + 1) + " model " + std::to_string(model));
                stemBox->setString(lesson->getStem());
                EXPECT_TRUE(inside(stemBox->getVirtualRenderer()->getTextRect(),
                                   Rect(Vec2::ZERO, stemBox->getContentSize())));
                ++pages;
                auto* page = new FillNumSymbol();
                ASSERT_TRUE(page->init());
                page->autorelease();
                stage.runningScene()->addChild(page);
                ASSERT_NE(page->topicNode, nullptr);
                EXPECT_EQ(page->operItems.size(), lesson->getImages("OperImgs").size());
                EXPECT_EQ(page->panelItems.size(), lesson->getImages("PanelImgs").size());
                // The page keeps one value per blank, in the same order, and both lists must have
                // the same length.
                EXPECT_EQ(page->slotValues.size(), page->panelItems.size());
                std::vector<Node*> items(page->operItems.begin(), page->operItems.end());
                items.insert(items.end(), page->panelItems.begin(), page->panelItems.end());
                Node* place = page->topicNode->getChildByName("AniImg1");
                ASSERT_NE(place, nullptr);
                // The place for an animation is shown only when the topic gives it a picture, and
                // joins the comparison only then.
                EXPECT_EQ(place->isVisible(), !lesson->getImages("AniImgs").empty());
                if (place->isVisible()) items.push_back(place);
                Node* answer = page->topicNode->getChildByName("ResultImg1");
                ASSERT_NE(answer, nullptr);
                EXPECT_EQ(answer->isVisible(), !lesson->getImages("ResultImgs").empty());
                if (answer->isVisible()) items.push_back(answer);
                std::vector<Rect> boxes;
                for (Node* n : items) {
                    const Rect box = cbtest::worldBox(n);
                    EXPECT_TRUE(inside(box, board)) << n->getName();
                    for (const Rect& other : boxes) EXPECT_FALSE(overlap(box, other)) << n->getName();
                    boxes.push_back(box);
                }
                // The freely filled models. The pupil may put any card on a blank and has to
                // confirm, whereas on the others a card either belongs to a blank or is refused.
                const bool free = model == 701 || model == 708 || model == 713 || model == 714;
                const std::string buttons = lesson->getFuncBtns();
                EXPECT_EQ(buttons.find('5') != std::string::npos, answer->isVisible()) << buttons;
                EXPECT_EQ(buttons.find('3') != std::string::npos, free) << buttons;

                // Every expected value is a card of the page, with a text of the table
                // its blank writes from.
                std::set<long long> cards;
                for (ui::Widget* c : page->operItems) cards.insert(c->getTag() - 10000LL);
                const ValueVector first = lesson->getFirstAnswers();
                EXPECT_EQ(first.size(), page->panelItems.size());
                // Both lengths are tested in the condition, because a wrong count has been
                // recorded above without ending the test.
                for (std::size_t s = 0; s < first.size() && s < page->panelItems.size(); ++s) {
                    const long long v = first[s].asLongLong();
                    EXPECT_TRUE(cards.count(v)) << v;
                    // A blank takes its text from the table of its kind, so a number expected on
                    // an operator blank could not be shown. The tag tells the kind, and the table
                    // gives null for a value it does not have.
                    if (free) {
                        const int kind = page->panelItems[s]->getTag();
                        EXPECT_TRUE((kind == FillNumSymbol::kNumberSlotTag && FillNumSymbol::numberText(v)) ||
                                    (kind == FillNumSymbol::kOperatorSlotTag && FillNumSymbol::operatorText(v)))
                            << v << " on a blank tagged " << kind;
                    } else if (model != 707 && model < 709) {
                        EXPECT_NE(FillNumSymbol::numberText(v), nullptr) << v;
                    }
                }
                // Free models are done with one confirmed solution; the others count one step per
                // blank.
                EXPECT_EQ(stepOf(*lesson), free ? 1 : static_cast<int>(first.size()));
                EXPECT_FALSE(lesson->getCelebrateAnimation().empty());
                page->removeFromParent();
            }
        }
    }
    // 1101: 2.5 and 2.6; 1104: section 2; 1105: sections 1 and 2.
    EXPECT_EQ(pages, 2 + 4 + 8);
    lesson->topics.clear();
    lesson->topicIndex = 0;
    lesson->section = 0;
}

// ---- the classroom road's layouts ----------------------------------------------------

// A row of the node tables: the node of that name in the file, and what it must be.
struct NodeRow {
    std::string file;
    std::string node;
    std::string what;
    std::function<bool(Node*)> check;
};

bool isButton(Node* n) { return dynamic_cast<ui::Button*>(n) != nullptr; }
bool isQuietWidget(Node* n)
{
    // Null and nodes that are no widgets give false, so the functions built on this one need no
    // test of their own.
    auto* widget = dynamic_cast<ui::Widget*>(n);
    return widget && !widget->isTouchEnabled();
}
bool isQuietImage(Node* n) { return dynamic_cast<ui::ImageView*>(n) && isQuietWidget(n); }
bool isQuietPanel(Node* n) { return dynamic_cast<ui::Layout*>(n) && isQuietWidget(n); }
// Neither a widget nor a sprite: a mere place, with nothing to draw or touch.
bool isPlainNode(Node* n) { return n && !dynamic_cast<ui::Widget*>(n) && !dynamic_cast<Sprite*>(n); }
// A picture over the whole window at the origin that takes no touches.
bool isBackdrop(Node* n)
{
    return isQuietImage(n) && cbtest::worldBox(n).equals(Rect(0, 0, 1280, 720));
}
// An image view that keeps its size whatever picture the program loads into it.
bool holdsItsSize(Node* n, const Size& size)
{
    // Loads another picture into the node and looks whether the size stays. This changes the node,
    // so use a freshly loaded layout and put this check last among several.
    auto* image = dynamic_cast<ui::ImageView*>(n);
    if (!image || image->isIgnoreContentAdaptWithSize() || !image->getContentSize().equals(size)) return false;
    image->loadTexture("ui/Classroom/Globe.png");
    return image->getContentSize().equals(size);
}

std::string numbered(const std::string& prefix, int n) { return prefix + std::to_string(n); }

// The smallest box holding both.
Rect enclosing(const Rect& a, const Rect& b)
{
    // Takes the outer edges of both boxes, so a gap between them becomes part of the result.
    const float minX = std::min(a.getMinX(), b.getMinX()), minY = std::min(a.getMinY(), b.getMinY());
    return Rect(minX, minY, std::max(a.getMaxX(), b.getMaxX()) - minX, std::max(a.getMaxY(), b.getMaxY()) - minY);
}

// The grade, lecture, roll-call and grouping screens, the hub and the drawer: every
// node their code looks up, of the kind and with the flags the code relies on.
TEST_F(ContentTest, ClassroomLayoutsHoldTheNodesTheirScreensLookUp)
{
    // The table is filled first and run at the end. Its checks therefore outlive the loops that
    // add them and must hold their loop values by copy.
    std::vector<NodeRow> rows;
    const auto add = [&](const std::string& file, const std::string& node, const std::string& what,
                         std::function<bool(Node*)> check) { rows.push_back({file, node, what, std::move(check)}); };
    const auto button = [&](const std::string& file, const std::string& node) {
        add(file, node, "a shown Button", [](Node* n) { return isButton(n) && n->isVisible(); });
    };

    add("GradeScene.csb", "GradeBg", "the backdrop", isBackdrop);
    for (const char* name : {"ReturnBtn", "ResManageBtn"}) button("GradeScene.csb", name);
    for (int g = 1; g <= 5; ++g)
        add("GradeScene.csb", numbered("GradeBtn", g), "a Button of about 200 x 240 tagged 20000 + " + std::to_string(g),
            [g](Node* n) {
                const Size s = n->getContentSize();
                // The tag must be exact, while the size may be off by 20 in either direction.
                return isButton(n) && n->getTag() == 20000 + g && std::abs(s.width - 200.f) <= 20.f &&
                       std::abs(s.height - 240.f) <= 20.f;
            });
    for (int a = 1; a <= 2; ++a) add("GradeScene.csb", numbered("AniPos", a), "a Node", isPlainNode);

    add("LectureDemo.csb", "LectureBg", "the backdrop", isBackdrop);
    button("LectureDemo.csb", "ReturnBtn");
    for (int i = 1; i <= 9; ++i)
        add("LectureDemo.csb", numbered("Lecture", i),
            "a hidden ImageView of 300 x 170, touch off, that keeps its size, with its Text \"LectureTitle\" below it",
            [](Node* n) {
                auto* title = dynamic_cast<ui::Text*>(n->getChildByName("LectureTitle"));
                // The title's upper edge may exceed the picture's lower edge by half a unit, for
                // rounding. The size test comes last because it replaces the picture.
                return !n->isVisible() && isQuietImage(n) && title &&
                       cbtest::worldBox(title).getMaxY() <= cbtest::worldBox(n).getMinY() + 0.5f &&
                       holdsItsSize(n, Size(300, 170));
            });

    add("SignScene.csb", "SignBg", "the backdrop", isBackdrop);
    add("SignScene.csb", "Image4", "an ImageView, touch off", isQuietImage);
    add("SignScene.csb", "Image5", "an ImageView, touch off", isQuietImage);
    add("SignScene.csb", "ShipBgImg", "an ImageView, touch off", isQuietImage);
    add("SignScene.csb", "SailImg", "an ImageView", isQuietImage);
    add("SignScene.csb", "WaveImg", "an ImageView", isQuietImage);
    add("SignScene.csb", "EarthPanel", "an ImageView anchored at its centre",
        [](Node* n) { return isQuietImage(n) && n->getAnchorPoint() == Vec2(0.5f, 0.5f); });
    add("SignScene.csb", "BalloonPos", "a Node", isPlainNode);
    for (const char* name :
         {"ReturnBtn", "ConfirmBtn", "OneKeySignBtn", "LeftBtn", "RightBtn", "Sign_Btn_page1", "Sign_Btn_page2"})
        button("SignScene.csb", name);
    // The two lists of the screen with the panel each belongs to: eight icons in the list and
    // eight on the ship, built alike.
    for (const auto& [prefix, panel] : {std::pair<std::string, std::string>{"IconFrame", "Image5"}, {"SignIcon", "ShipBgImg"}})
        for (int i = 1; i <= 8; ++i)
            add("SignScene.csb", numbered(prefix, i),
                "a hidden widget of 110 x 130, a child of \"" + panel +
                    "\", with \"IconImg\" (84 x 84, keeping its size) and the Text \"NameText\"",
                [panel = panel](Node* n) {
                    // Evaluated from left to right: the cast is tested before the icon is used,
                    // and the flags are read before the last part loads another picture into it.
                    auto* icon = dynamic_cast<ui::Widget*>(n);
                    return icon && !icon->isVisible() && icon->getParent()->getName() == panel &&
                           icon->getContentSize().equals(Size(110, 130)) &&
                           dynamic_cast<ui::Text*>(icon->getChildByName("NameText")) &&
                           holdsItsSize(icon->getChildByName("IconImg"), Size(84, 84));
                });

    add("GroupScene.csb", "RoomBg", "the backdrop", isBackdrop);
    add("GroupScene.csb", "ListPanel", "a shown Layout, touch off", [](Node* n) { return isQuietPanel(n) && n->isVisible(); });
    add("GroupScene.csb", "ListNonePanel", "a hidden Layout, touch off",
        [](Node* n) { return isQuietPanel(n) && !n->isVisible(); });
    // Direct children of the root, since their positions are used as window coordinates.
    for (int i = 1; i <= 4; ++i)
        add("GroupScene.csb", numbered("ListPos", i), "a Node, a child of the root",
            [](Node* n) { return isPlainNode(n) && n->getParent()->getName() == "GroupScene"; });
    for (const char* name : {"PageText11", "PageText12"})
        add("GroupScene.csb", name, "a Text", [](Node* n) { return dynamic_cast<ui::Text*>(n) != nullptr; });
    for (const char* name : {"ReturnBtn", "ConfirmBtn", "RandomBtn", "ResetBtn", "GroupBtn2", "GroupBtn3", "GroupBtn4",
                             "PageUpBtn", "PageDownBtn"})
        button("GroupScene.csb", name);
    for (int k = 2; k <= 4; ++k)
        add("GroupScene.csb", numbered("GroupPanel", k), "a hidden Layout over the window at (0,0), touch off",
            [](Node* n) {
                // The three panels lie exactly over the window and one at a time is shown, so
                // positions inside them can be read as window coordinates.
                return isQuietPanel(n) && !n->isVisible() && n->getAnchorPoint() == Vec2::ZERO &&
                       n->getPosition() == Vec2::ZERO && n->getContentSize().equals(Size(1280, 720)) &&
                       n->getParent()->getName() == "GroupScene";
            });

    add("MainScene.csb", "MainBg", "the backdrop", isBackdrop);
    for (const char* name : {"ReturnBtn", "SignBtn", "ScoreBtn", "DrawBtn"})
        add("MainScene.csb", name, "a shown Button of 88 x 80", [](Node* n) {
            return isButton(n) && n->isVisible() && n->getContentSize().equals(Size(88, 80));
        });

    add("TabLayer.csb", "SetBgImg", "a panel of about 240 x 420, touch off", [](Node* n) {
        return isQuietWidget(n) && std::abs(n->getContentSize().width - 240.f) <= 30.f &&
               std::abs(n->getContentSize().height - 420.f) <= 40.f;
    });
    for (int b = 1; b <= 3; ++b)
        add("TabLayer.csb", numbered("SetBtn", b), "a Button on \"SetBgImg\"",
            [](Node* n) { return isButton(n) && n->getParent()->getName() == "SetBgImg"; });
    add("TabLayer.csb", "SetBtn", "a Button of about 36 x 120 at the right edge", [](Node* n) {
        // The handle stays at the window's right edge with its whole width inside.
        const Rect box = cbtest::worldBox(n);
        return isButton(n) && std::abs(box.size.width - 36.f) <= 8.f && std::abs(box.size.height - 120.f) <= 20.f &&
               std::abs(box.getMaxX() - 1280.f) <= 1.f;
    });

    for (const NodeRow& row : rows) {
        // Loaded anew for every row, because some checks change the picture of a node and must not
        // affect the next row.
        Loaded layout(row.file.c_str());
        ASSERT_NE(layout.root, nullptr) << row.file;
        Node* node = cbtest::findNode(layout.root, row.node);
        EXPECT_TRUE(node && row.check(node)) << row.file << ": \"" << row.node << "\" should be " << row.what;
    }

    // The families end where the code stops looking.
    const struct {
        const char* file;
        const char* missing;
    } ends[] = {{"GradeScene.csb", "GradeBtn6"}, {"GradeScene.csb", "AniPos3"},     {"LectureDemo.csb", "Lecture10"},
                {"SignScene.csb", "IconFrame9"}, {"SignScene.csb", "SignIcon9"},     {"GroupScene.csb", "ListPos5"},
                {"GroupScene.csb", "GroupPanel5"}, {"GroupScene.csb", "GroupPanel1"}, {"TabLayer.csb", "SetBtn4"}};
    for (const auto& end : ends) {
        Loaded layout(end.file);
        EXPECT_EQ(cbtest::findNode(layout.root, end.missing), nullptr) << end.file << ": " << end.missing;
    }
    // As many entry animations as anchors.
    EXPECT_EQ(plist("Perload.plist").at("Grade").asValueVector().size(), 2u);
}

// Every child of the root of a layout and of the named panel whose box lies inside
// that panel, buttons apart from each other and from the rest.
void expectButtonsApart(Node* root, const std::string& file)
{
    std::vector<std::pair<std::string, Rect>> boxes;
    for (Node* n : allNodes(root)) {
        // Hidden buttons are passed over: two that take turns may share a place.
        if (!isButton(n) || !cbtest::isShown(n)) continue;
        const Rect box = cbtest::worldBox(n);
        EXPECT_TRUE(inside(box, kDesignArea)) << file << ": " << n->getName();
        for (const auto& [name, other] : boxes) EXPECT_FALSE(overlap(box, other)) << file << ": " << n->getName() << " and " << name;
        boxes.emplace_back(n->getName(), box);
    }
}

// Grade choice: the cards in a row, the entry animations (200 x 200) clear of
// every button, the chosen card plainly different.
TEST_F(ContentTest, GradeCardsStandInARowClearOfTheEntryAnimations)
{
    Loaded grade("GradeScene.csb");
    ASSERT_NE(grade.root, nullptr);
    expectButtonsApart(grade.root, "GradeScene.csb");
    // The right edge of the card before. Each new card must start beyond it, which gives both the
    // order and the gap. It starts at -1, so the first card may stand at the edge.
    float lastX = -1.f;
    for (int g = 1; g <= 5; ++g) {
        auto* card = grade.get<ui::Button>(numbered("GradeBtn", g));
        ASSERT_NE(card, nullptr);
        const Rect box = cbtest::worldBox(card);
        EXPECT_GT(box.getMinX(), lastX) << g;
        lastX = box.getMaxX();
        EXPECT_NEAR(box.getMidY(), cbtest::worldBox(grade.get("GradeBtn1")).getMidY(), 0.5f);
        // Scaled to 1.02 when chosen, it still keeps off its neighbours.
        const Rect grown(box.getMidX() - box.size.width * 0.51f, box.getMidY() - box.size.height * 0.51f,
                         box.size.width * 1.02f, box.size.height * 1.02f);
        for (int other = 1; other <= 5; ++other)
            if (other != g) {
                EXPECT_FALSE(overlap(grown, cbtest::worldBox(grade.get(numbered("GradeBtn", other)))));
            }
        EXPECT_GT(pictureDifference(resolved(card->getNormalFile().file), resolved(card->getPressedFile().file)), 25.f)
            << g;
    }
    const ValueVector names = plist("Perload.plist").at("Grade").asValueVector();
    for (std::size_t a = 1; a <= names.size(); ++a) {
        SCOPED_TRACE(a);
        Node* anchor = grade.get(numbered("AniPos", static_cast<int>(a)));
        ASSERT_NE(anchor, nullptr);
        ImageData frame;
        // The first frame gives the animation's size. Its name repeats the folder's name and adds
        // the number, so "GradeAni1" starts with "GradeAni1/GradeAni11.png".
        ASSERT_TRUE(image::decodeFile(resolved(names[a - 1].asString() + "/" + names[a - 1].asString() + "1.png"), frame));
        const Vec2 at = anchor->getParent()->convertToWorldSpace(anchor->getPosition());
        // Sprites are drawn around their middle, so half the frame lies on each side of the
        // anchor.
        const Rect animation(at.x - frame.width / 2.f, at.y - frame.height / 2.f, frame.width, frame.height);
        EXPECT_TRUE(inside(animation, kDesignArea));
        for (Node* n : allNodes(grade.root))
            if (isButton(n)) {
                EXPECT_FALSE(overlap(animation, cbtest::worldBox(n))) << n->getName();
            }
    }
}

// Lecture choice: nine cards in three rows of three, apart, the titles inside the
// cards and on the window.
TEST_F(ContentTest, LectureCardsFormAGridOfThreeByThree)
{
    Loaded lectures("LectureDemo.csb");
    ASSERT_NE(lectures.root, nullptr);
    std::vector<Rect> cards;
    // Middles are rounded before they go into the sets, so tiny differences do not make an extra
    // column. Three different values on each axis with nine separate cards make a full grid.
    std::set<float> columns, rowsY;
    for (int i = 1; i <= 9; ++i) {
        SCOPED_TRACE(i);
        Node* lecture = lectures.get(numbered("Lecture", i));
        ASSERT_NE(lecture, nullptr);
        // The cards are hidden in the file. They are shown here so the boxes are taken as the
        // screen will present them.
        lecture->setVisible(true);
        Rect card = cbtest::worldBox(lecture);
        // Includes the title below the picture, so the cards are compared with all that belongs to
        // them.
        for (Node* n : allNodes(lecture)) card = enclosing(card, cbtest::worldBox(n));
        EXPECT_TRUE(inside(card, kDesignArea));
        for (const Rect& other : cards) EXPECT_FALSE(overlap(card, other));
        EXPECT_FALSE(overlap(card, cbtest::worldBox(lectures.get("ReturnBtn"))));
        cards.push_back(card);
        columns.insert(std::round(cbtest::worldBox(lecture).getMidX()));
        rowsY.insert(std::round(cbtest::worldBox(lecture).getMidY()));
    }
    EXPECT_EQ(columns.size(), 3u);
    EXPECT_EQ(rowsY.size(), 3u);
}

// The roll call: both lists' panels share a parent at the origin (their boxes are
// drop areas in world coordinates), each list's eight icons lie inside it apart
// from each other, the balloon floats clear of both, and the sail and the waves
// continue the pictures in their places.
TEST_F(ContentTest, RollCallListsShareAParentAtTheOriginWithTheirIconsInside)
{
    Loaded sign("SignScene.csb");
    ASSERT_NE(sign.root, nullptr);
    expectButtonsApart(sign.root, "SignScene.csb");
    Node* list = sign.get("Image5");
    Node* ship = sign.get("ShipBgImg");
    ASSERT_TRUE(list && ship);
    ASSERT_EQ(list->getParent(), ship->getParent());
    Node* parent = list->getParent();
    // An unmoved and unscaled parent makes the panels' own boxes equal to their world boxes.
    EXPECT_EQ(parent->convertToWorldSpace(Vec2::ZERO), Vec2::ZERO);
    EXPECT_EQ(parent->getScale(), 1.f);
    EXPECT_EQ(parent->getRotation(), 0.f);
    EXPECT_FALSE(overlap(cbtest::worldBox(list), cbtest::worldBox(ship)));
    EXPECT_FALSE(overlap(cbtest::worldBox(sign.get("Image4")), cbtest::worldBox(list)));

    for (const auto& [prefix, panel] : {std::pair<const char*, Node*>{"IconFrame", list}, {"SignIcon", ship}}) {
        std::vector<Rect> icons;
        for (int i = 1; i <= 8; ++i) {
            SCOPED_TRACE(numbered(prefix, i));
            // Looked up among the panel's direct children, because the box below is in the space
            // of the immediate parent.
            Node* icon = panel->getChildByName(numbered(prefix, i));
            ASSERT_NE(icon, nullptr) << "not a direct child of " << panel->getName();
            // The code tests the icons' boxes in the panel's node space.
            const Rect box = icon->getBoundingBox();
            EXPECT_TRUE(inside(box, Rect(Vec2::ZERO, panel->getContentSize())));
            for (const Rect& other : icons) EXPECT_FALSE(overlap(box, other));
            icons.push_back(box);
            for (const char* part : {"IconImg", "NameText"})
                EXPECT_TRUE(inside(icon->getChildByName(part)->getBoundingBox(), Rect(Vec2::ZERO, icon->getContentSize())))
                    << part;
        }
        // The page arrows beside the list, level with it.
        for (const char* arrow : panel == list ? std::vector<const char*>{"LeftBtn", "RightBtn"}
                                               : std::vector<const char*>{"Sign_Btn_page1", "Sign_Btn_page2"}) {
            const Rect box = cbtest::worldBox(sign.get(arrow));
            EXPECT_FALSE(overlap(box, cbtest::worldBox(panel))) << arrow;
            // The middle of the arrow lies within the panel's height, so it is plainly beside it.
            EXPECT_TRUE(box.getMidY() > cbtest::worldBox(panel).getMinY() && box.getMidY() < cbtest::worldBox(panel).getMaxY())
                << arrow;
        }
    }

    // "Balloon" plays at "BalloonPos" clear of both lists and the title plate.
    ImageData balloon;
    ASSERT_TRUE(image::decodeFile(resolved("Balloon/Balloon1.png"), balloon));
    const Vec2 at = sign.get("BalloonPos")->convertToWorldSpace(Vec2::ZERO);
    // The box the animation covers, centred on its place, from the size of its first frame.
    const Rect flight(at.x - balloon.width / 2.f, at.y - balloon.height / 2.f, balloon.width, balloon.height);
    EXPECT_TRUE(inside(flight, kDesignArea));
    for (const char* name : {"Image4", "Image5", "ShipBgImg", "SailImg", "ReturnBtn"})
        EXPECT_FALSE(overlap(flight, cbtest::worldBox(sign.get(name)))) << name;

    // "Sail" plays in the place of "SailImg", and its first frame is that picture;
    // "SeaWave2" plays over "WaveImg" the same way.
    const struct {
        const char* node;
        const char* firstFrame;
    } continued[] = {{"SailImg", "Sail/Sail1.png"}, {"WaveImg", "SeaWave2/SeaWave21.png"}};
    for (const auto& c : continued) {
        SCOPED_TRACE(c.node);
        auto* still = sign.get<ui::ImageView>(c.node);
        ASSERT_NE(still, nullptr);
        ImageData picture, frame;
        ASSERT_TRUE(image::decodeFile(resolved(still->getRenderFile().file), picture));
        ASSERT_TRUE(image::decodeFile(resolved(c.firstFrame), frame));
        EXPECT_TRUE(still->getContentSize().equals(Size(frame.width, frame.height)));
        EXPECT_EQ(still->getAnchorPoint(), Vec2(0.5f, 0.5f));
        // Compared pixel by pixel: at the moment the animation takes over from the still picture
        // nothing may jump or change.
        EXPECT_TRUE(picture.width == frame.width && picture.height == frame.height && picture.rgba == frame.rgba)
            << "the first frame does not continue the picture";
    }
    // The mast stands on the ship's roof and the waves on its waterline.
    const Rect sail = cbtest::worldBox(sign.get("SailImg")), hull = cbtest::worldBox(ship);
    // The sail's lower edge meets the hull's upper edge to within four units.
    EXPECT_NEAR(sail.getMinY(), hull.getMaxY(), 4.f);
    EXPECT_TRUE(sail.getMidX() > hull.getMinX() && sail.getMidX() < hull.getMaxX());
    const Rect waves = cbtest::worldBox(sign.get("WaveImg"));
    // The waves reach from below the hull's lower edge to above it, so they cover the line where
    // ship and water meet.
    EXPECT_TRUE(waves.getMinY() < hull.getMinY() && waves.getMaxY() > hull.getMinY());
    EXPECT_TRUE(inside(cbtest::worldBox(sign.get("EarthPanel")), kDesignArea));
}

// Grouping: every group panel holds its areas and seats as direct children, each
// seat inside its group's area with room for the icon at its scale, the seats apart
// and at least as many as the random quota of a class of 24; the list's places lie
// inside the list's box, which no group area overlaps.
TEST_F(ContentTest, GroupPanelsHoldEverySeatInsideItsGroupsArea)
{
    Loaded grouping("GroupScene.csb");
    ASSERT_NE(grouping.root, nullptr);
    expectButtonsApart(grouping.root, "GroupScene.csb");
    Node* listPanel = grouping.get("ListPanel");
    ASSERT_NE(listPanel, nullptr);
    const Rect list = cbtest::worldBox(listPanel);
    // Exactly the same box as the list, because one takes the place of the other when there is
    // nobody left to list.
    EXPECT_TRUE(cbtest::worldBox(grouping.get("ListNonePanel")).equals(list));
    std::vector<Rect> places;
    for (int i = 1; i <= 4; ++i) {
        Node* place = grouping.root->getChildByName(numbered("ListPos", i));
        ASSERT_NE(place, nullptr);
        // A head icon of 110 x 130 around its place, hence half of each measure to either side.
        const Rect icon(place->getPosition().x - 55.f, place->getPosition().y - 65.f, 110.f, 130.f);
        EXPECT_TRUE(inside(icon, list)) << i;
        for (const Rect& other : places) EXPECT_FALSE(overlap(icon, other)) << i;
        places.push_back(icon);
    }
    for (const char* text : {"PageText11", "PageText12"})
        EXPECT_FALSE(listPanel->getChildByName(text)) << text << " must stay when the list is hidden";
    // The page arrows lie over the strip's ends, clear of the icons and of the
    // words that stand in the list's place.
    for (const char* arrow : {"PageUpBtn", "PageDownBtn"}) {
        const Rect box = cbtest::worldBox(grouping.get(arrow));
        EXPECT_TRUE(inside(box, list)) << arrow;
        for (const Rect& icon : places) EXPECT_FALSE(overlap(box, icon)) << arrow;
        for (Node* n : allNodes(grouping.get("ListNonePanel"))) {
            if (!dynamic_cast<ui::Text*>(n)) continue;
            EXPECT_FALSE(overlap(box, cbtest::worldBox(n))) << arrow;
        }
    }

    // The quota is a class of 24 divided by the number of groups: 12, 8 and 6. The scale is the
    // one at which icons are shown in a group.
    const struct {
        int count, quota;
        float scale;
    } panels[] = {{2, 12, 0.83f}, {3, 8, 0.8f}, {4, 6, 0.8f}};
    for (const auto& p : panels) {
        SCOPED_TRACE(numbered("GroupPanel", p.count));
        Node* panel = grouping.get(numbered("GroupPanel", p.count));
        ASSERT_NE(panel, nullptr);
        std::vector<Rect> areas;
        for (int g = 1; g <= p.count + 1; ++g) {
            Node* area = panel->getChildByName(numbered("GroupBg", g));
            if (g > p.count) {
                EXPECT_EQ(cbtest::findNode(panel, numbered("GroupBg", g)), nullptr);
                break;
            }
            ASSERT_TRUE(area && isQuietPanel(area)) << "GroupBg" << g << " is not a quiet Layout child of the panel";
            const Rect box = area->getBoundingBox();
            EXPECT_TRUE(inside(box, kDesignArea));
            // The list is always in the window's lower or upper part beside the groups, so an area
            // reaching into it would make a drop ambiguous.
            EXPECT_FALSE(overlap(box, list));
            for (const Rect& other : areas) EXPECT_FALSE(overlap(box, other)) << g;
            areas.push_back(box);
        }
        ASSERT_EQ(areas.size(), static_cast<std::size_t>(p.count));
        for (int g = 1; g <= p.count; ++g) {
            std::vector<Rect> seats;
            // Seats are counted until a name is missing, as their number is not fixed. The size
            // check after the loop demands the minimum.
            for (int s = 1;; ++s) {
                // Number of groups, group and seat follow each other without a separator: seat 12
                // of group 1 of 2 is "GroupPos2112".
                const std::string name = "GroupPos" + std::to_string(p.count) + std::to_string(g) + std::to_string(s);
                Node* seat = panel->getChildByName(name);
                if (!seat) {
                    // Tells the true end of the row from a seat that exists but hangs on another
                    // parent, where the code would not find it.
                    EXPECT_EQ(cbtest::findNode(grouping.root, name), nullptr) << name << " is not a child of the panel";
                    break;
                }
                SCOPED_TRACE(name);
                EXPECT_TRUE(isPlainNode(seat));
                EXPECT_TRUE(areas[g - 1].containsPoint(seat->getPosition()));
                const Vec2 at = seat->getPosition();
                // The icon at the panel's scale. At 0.83 it covers 91.3 x 107.9 around the seat.
                const Rect icon(at.x - 55.f * p.scale, at.y - 65.f * p.scale, 110.f * p.scale, 130.f * p.scale);
                EXPECT_TRUE(inside(icon, areas[g - 1]));
                for (const Rect& other : seats) EXPECT_FALSE(overlap(icon, other));
                seats.push_back(icon);
            }
            EXPECT_GE(seats.size(), static_cast<std::size_t>(p.quota)) << "group " << g;
        }
    }
    // The chosen number of groups shows plainly.
    for (int k = 2; k <= 4; ++k) {
        auto* count = grouping.get<ui::Button>(numbered("GroupBtn", k));
        ASSERT_NE(count, nullptr);
        // The chosen button shows its pressed picture, so the two pictures must differ clearly.
        EXPECT_GT(pictureDifference(resolved(count->getNormalFile().file), resolved(count->getPressedFile().file)), 25.f);
        EXPECT_EQ(count->getTitleText(), std::to_string(k) + " groups");
    }
}

// The hub's buttons lie on the ledge (y 0-92), between the function buttons as the
// ledge is shared: "ReturnBtn" and "SignBtn" between Left and Reset,
// "ScoreBtn" and "DrawBtn" between Up and Right, apart from every function button.
TEST_F(ContentTest, HubButtonsLieOnTheLedgeBetweenTheFunctionButtons)
{
    Loaded hub("MainScene.csb");
    Loaded bar("BaseLayer.csb");
    ASSERT_TRUE(hub.root && bar.root);
    EXPECT_EQ(hub.root->getPosition(), Vec2::ZERO);
    // Name of the button and the function buttons between which it stands, left one first.
    const struct {
        const char* name;
        const char* after;
        const char* before;
    } buttons[] = {{"ReturnBtn", "LeftBtn", "ResetBtn"},
                   {"SignBtn", "LeftBtn", "ResetBtn"},
                   {"ScoreBtn", "UpBtn", "RightBtn"},
                   {"DrawBtn", "UpBtn", "RightBtn"}};
    std::vector<Rect> boxes;
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        Node* button = hub.get(b.name);
        ASSERT_NE(button, nullptr);
        const Rect box = cbtest::worldBox(button);
        // The whole button within y 0 to 92, the strip that the section layers leave free.
        EXPECT_TRUE(inside(box, Rect(0, 0, 1280, 92)));
        EXPECT_GT(box.getMinX(), cbtest::worldBox(bar.get(b.after)).getMaxX());
        EXPECT_LT(box.getMaxX(), cbtest::worldBox(bar.get(b.before)).getMinX());
        for (const Rect& other : boxes) EXPECT_FALSE(overlap(box, other));
        boxes.push_back(box);
        // A lower limit than for the tabs: here the pressed picture is shown for the moment of a
        // press and does not mark a lasting state.
        EXPECT_GT(pictureDifference(resolved(dynamic_cast<ui::Button*>(button)->getNormalFile().file),
                                    resolved(dynamic_cast<ui::Button*>(button)->getPressedFile().file)),
                  5.f);
    }
    // Nothing else on this layout may take touches, as it lies under the sections.
    EXPECT_EQ(touchable(hub.root), (std::set<std::string>{"ReturnBtn", "SignBtn", "ScoreBtn", "DrawBtn"}));
}

// Section layers lie above the hub's ledge buttons (drawing order 101 over 0) and
// draw nothing below y 92, so the ledge stays seen; the page frame's background
// reaches from there to the section bar.
TEST_F(ContentTest, SectionLayersLeaveTheLedgeFree)
{
    Loaded frame("SubjectLayer.csb");
    ASSERT_NE(frame.root, nullptr);
    Node* page = frame.get("PageBg");
    ASSERT_NE(page, nullptr);
    // 92 + 558 = 650, so the background ends exactly where the section bar starts, and the picture
    // file has that size too and needs no scaling.
    EXPECT_TRUE(cbtest::worldBox(page).equals(Rect(0, 92, 1280, 558)));
    ImageData picture;
    ASSERT_TRUE(image::decodeFile(resolved("ui/Lesson/PageBg.png"), picture));
    EXPECT_EQ(picture.width, 1280);
    EXPECT_EQ(picture.height, 558);
    for (const char* file : {"SubjectLayer.csb", "Topic11.csb"}) {
        Loaded layer(file);
        ASSERT_NE(layer.root, nullptr) << file;
        for (Node* n : allNodes(layer.root)) {
            const Rect box = cbtest::worldBox(n);
            // Nodes without an area, like mere places, draw nothing and may lie anywhere.
            if (box.size.width > 0.f && box.size.height > 0.f) {
                EXPECT_GE(box.getMinY(), 92.f) << file << ": " << n->getName();
            }
        }
    }
}

// The movie panel of the review, flash and summary sections: the preview place in
// the middle of the page area, the play button over it and the finish button (shown
// by the summary only) beside the screen. Nothing of it lies on the section bar
// (y 650-720, drawn below the sections) or on the hub's ledge, nothing but its two
// buttons takes touches, and the finish button is clear of the function buttons.
// Every demo lecture's previews fill the preview place at their pixel size.
TEST_F(ContentTest, MovieLayoutHoldsThePreviewPlaceAndItsTwoButtonsInsideThePageArea)
{
    Loaded movie("MovieLayer.csb");
    Loaded bar("BaseLayer.csb");
    Loaded hub("MainScene.csb");
    ASSERT_TRUE(movie.root && bar.root && hub.root);
    EXPECT_EQ(movie.root->getPosition(), Vec2::ZERO);
    // From the top of the ledge at y 92 to the bottom of the section bar at y 650.
    const Rect pageArea(0, 92, 1280, 558);

    auto* preview = movie.get<ui::ImageView>("PerImg");
    auto* play = movie.get<ui::Button>("PlayBtn");
    auto* finish = movie.get<ui::Button>("FinishBtn");
    ASSERT_TRUE(preview && play && finish);
    EXPECT_FALSE(preview->isTouchEnabled());
    // The anchor point of the preview in world coordinates. It stays in place when a picture of
    // another size is loaded, so previews grow around (640,380).
    EXPECT_EQ(preview->convertToWorldSpace(preview->getAnchorPointInPoints()), Vec2(640, 380));
    EXPECT_TRUE(cbtest::isShown(play));
    // Waits hidden; the section that needs it switches it on.
    EXPECT_FALSE(finish->isVisible());
    for (ui::Button* button : {play, finish}) {
        SCOPED_TRACE(button->getName());
        EXPECT_TRUE(button->isTouchEnabled());
        EXPECT_GT(pictureDifference(resolved(button->getNormalFile().file), resolved(button->getPressedFile().file)),
                  5.f);
    }
    EXPECT_EQ(touchable(movie.root), (std::set<std::string>{"PlayBtn", "FinishBtn"}));

    // The preview place as the demo previews fill it (800 x 450).
    loadImageAtPixelSize(preview, "1101R.png");
    const Rect screen = cbtest::worldBox(preview);
    // The place has taken the size of the picture, so a video laid over its box covers it exactly.
    EXPECT_TRUE(screen.size.equals(Size(800, 450)));
    EXPECT_TRUE(inside(screen, pageArea));
    const Rect playBox = cbtest::worldBox(play);
    EXPECT_TRUE(inside(playBox, screen));
    // The middles are equal, so the play button sits in the centre of the preview.
    EXPECT_EQ(Vec2(playBox.getMidX(), playBox.getMidY()), Vec2(screen.getMidX(), screen.getMidY()));
    const Rect finishBox = cbtest::worldBox(finish);
    EXPECT_TRUE(inside(finishBox, pageArea));
    EXPECT_FALSE(overlap(finishBox, screen));
    // The finish button can be on the window together with the buttons of the bar and the hub, so
    // it is tested against both sets.
    for (const char* name : {"LeftBtn", "RightBtn", "ResetBtn", "ConfirmBtn", "UpBtn", "DownBtn"})
        EXPECT_FALSE(overlap(finishBox, cbtest::worldBox(bar.get(name)))) << name;
    for (const char* name : {"ReturnBtn", "SignBtn", "ScoreBtn", "DrawBtn"})
        EXPECT_FALSE(overlap(finishBox, cbtest::worldBox(hub.get(name)))) << name;
    for (Node* n : allNodes(movie.root)) {
        const Rect box = cbtest::worldBox(n);
        if (box.size.width > 0.f && box.size.height > 0.f) {
            EXPECT_TRUE(inside(box, pageArea)) << n->getName();
        }
    }

    for (const std::string& file : filesIn("Demo", ".plist")) {
        const ValueMap lecture = plist(file);
        for (const auto& [section, name] : mapAt(lecture, "Movie")) {
            SCOPED_TRACE(file + " movie " + section);
            // The three sections that play a movie.
            EXPECT_TRUE(section == "5" || section == "7" || section == "8");
            ImageData picture;
            ASSERT_TRUE(image::decodeFile(resolved(name.asString() + ".png"), picture));
            // All previews have the size that was tried above, so what holds for the first one's
            // box holds for them too.
            EXPECT_EQ(picture.width, 800);
            EXPECT_EQ(picture.height, 450);
        }
    }
}

// The drawer: nothing takes touches but its buttons; the handle comes after the
// panel (drawn and touched above it); the timelines move only the panel, from off
// the window's right edge to beside the handle and back, as the program plays them.
TEST_F(ContentTest, DrawerSlidesItsPanelInAndOutBesideItsHandle)
{
    Loaded drawer("TabLayer.csb");
    ASSERT_NE(drawer.root, nullptr);
    EXPECT_EQ(touchable(drawer.root), (std::set<std::string>{"SetBtn", "SetBtn1", "SetBtn2", "SetBtn3"}));
    Node* panel = drawer.get("SetBgImg");
    Node* handle = drawer.get("SetBtn");
    ASSERT_TRUE(panel && handle);
    const auto& siblings = drawer.root->getChildren();
    ASSERT_EQ(panel->getParent(), drawer.root);
    ASSERT_EQ(handle->getParent(), drawer.root);
    // Iterators into the same list: the smaller one comes first and is drawn first, so the handle
    // stays on top. Equal or higher drawing order keeps this from being undone.
    EXPECT_LT(std::find(siblings.begin(), siblings.end(), panel), std::find(siblings.begin(), siblings.end(), handle));
    EXPECT_GE(handle->getLocalZOrder(), panel->getLocalZOrder());

    // Closed, the panel is off the window; only it and its buttons are, which is
    // why the layout is checked at the end of "SetOpen".
    EXPECT_GE(cbtest::worldBox(panel).getMinX(), 1280.f);
    // Problems are allowed here, but just the ones that a closed drawer causes. Anything else the
    // check reports still fails.
    for (const std::string& problem : layout::checkLayoutFile("TabLayer.csb").problems)
        EXPECT_TRUE(problem.find("\"SetBgImg\" lies outside") != std::string::npos ||
                    problem.find("\"SetBtn1\" lies outside") != std::string::npos ||
                    problem.find("\"SetBtn2\" lies outside") != std::string::npos ||
                    problem.find("\"SetBtn3\" lies outside") != std::string::npos)
            << problem;

    layout::LayoutDesc desc;
    std::string error;
    ASSERT_TRUE(CSLoader::loadLayout("TabLayer.csb", desc, error)) << error;
    // The timeline finds its targets by this tag. A set with the panel's tag alone means that no
    // track moves the handle or anything else.
    std::set<int> tags;
    for (const layout::Track& track : desc.timeline.tracks) tags.insert(track.actionTag);
    EXPECT_EQ(tags, std::set<int>{panel->getActionTag()});

    stage.run(Scene::create());
    // The scene takes a reference of its own, beside the one held by the helper.
    stage.runningScene()->addChild(drawer.root);
    Loaded bar("BaseLayer.csb");
    Loaded nav("NavLayer.csb");
    // The panel's position at the end of each clip. They are played in this order, so the second
    // starts from the open state in which the first one ended.
    const struct {
        const char* clip;
        Vec2 end;
    } clips[] = {{"SetOpen", Vec2(1130, 380)}, {"SetClose", Vec2(1480, 380)}};
    for (const auto& c : clips) {
        SCOPED_TRACE(c.clip);
        int ended = 0;
        // Played through the program's own function, which picks the clip by name and calls back
        // at its end.
        playCsbTimeline(panel, "TabLayer.csb", c.clip, [&] { ++ended; });
        // After 0.2 s the slide must still be under way; the following wait is bounded in frames.
        stage.advance(0.2f);
        EXPECT_EQ(ended, 0);
        ASSERT_TRUE(stage.runUntil([&] { return ended > 0; }, 30)) << "longer than 0.3 s";
        EXPECT_EQ(panel->getPosition(), c.end);
        // The checks that follow concern the open panel. When closed it lies outside the window
        // and has nothing to collide with.
        if (c.end.x < 1280.f) {
            // Open: on the window, beside the handle, clear of the section bar and
            // the function buttons; its buttons clear of the handle.
            const Rect box = cbtest::worldBox(panel);
            EXPECT_TRUE(inside(box, kDesignArea));
            EXPECT_LE(box.getMaxX(), cbtest::worldBox(handle).getMaxX());
            EXPECT_FALSE(overlap(box, cbtest::worldBox(nav.get("BgPanel"))));
            for (const char* f : {"LeftBtn", "RightBtn", "ResetBtn", "ConfirmBtn", "UpBtn", "DownBtn"})
                EXPECT_FALSE(overlap(box, cbtest::worldBox(bar.get(f)))) << f;
            for (int b = 1; b <= 3; ++b) {
                const Rect button = cbtest::worldBox(drawer.get(numbered("SetBtn", b)));
                // The buttons move with the panel as its children, and must not come to lie under
                // the handle.
                EXPECT_TRUE(inside(button, box));
                EXPECT_FALSE(overlap(button, cbtest::worldBox(handle)));
            }
        }
    }
    // Taken out of the scene again before the stage and the helper go.
    drawer.root->removeFromParent();
}

// Every picture has its size in the layout (so the screens look the same at every
// content scale factor), and the new screens' pictures are drawn at that size,
// except where the program loads another picture.
TEST_F(ContentTest, EveryPictureHasItsSizeInTheLayout)
{
    // Three keys suffice, as a node with a pressed or disabled picture has a normal one as well in
    // these layouts' terms.
    const std::set<std::string> pictureKeys = {"image", "normal", "bgImage"};
    const std::set<std::string> drawnAtSize = {"GradeScene.csb", "LectureDemo.csb", "SignScene.csb",
                                               "GroupScene.csb", "MainScene.csb",   "TabLayer.csb"};
    int sized = 0;
    forEachLayoutNode([&](const std::string& file, const Json::Value& node) {
        for (const std::string& key : node.getMemberNames()) {
            if (!pictureKeys.count(key)) continue;
            const std::string name = node["name"].asString();
            ASSERT_TRUE(node["size"].isArray()) << file << ": \"" << name << "\" has no size";
            ++sized;
            // Pictures of the older screens may be scaled, and a node that keeps its size gets its
            // real picture from the program. For both the size given in the layout need not match
            // the file.
            if (!drawnAtSize.count(file) || node["adapt"] == Json::Value(false)) continue;
            ImageData picture;
            ASSERT_TRUE(image::decodeFile(resolved(node[key].asString()), picture)) << node[key].asString();
            // Size is an array of width and height.
            EXPECT_EQ(picture.width, node["size"][0].asInt()) << file << ": \"" << name << "\"";
            EXPECT_EQ(picture.height, node["size"][1].asInt()) << file << ": \"" << name << "\"";
        }
    });
    // Guards against a renamed key, with which the visitor would check nothing.
    EXPECT_GT(sized, 100);
}

// The texts of the new screens fit their boxes and the button titles their buttons.
TEST_F(ContentTest, ClassroomTextsFitTheirBoxes)
{
    for (const char* file :
         {"GradeScene.csb", "LectureDemo.csb", "SignScene.csb", "GroupScene.csb", "MainScene.csb", "TabLayer.csb"}) {
        Loaded layout(file);
        ASSERT_NE(layout.root, nullptr) << file;
        for (Node* n : allNodes(layout.root)) {
            if (auto* text = dynamic_cast<ui::Text*>(n)) {
                // The renderer behind the text knows the space the words really take; the widget
                // itself reports the size of its box.
                Label* label = text->getVirtualRenderer();
                ASSERT_NE(label, nullptr);
                EXPECT_TRUE(inside(label->getTextRect(), Rect(Vec2::ZERO, text->getContentSize())))
                    << file << ": \"" << text->getName() << "\"";
                EXPECT_TRUE(exists(text->getFontName())) << file << ": " << text->getName();
            }
            if (auto* button = dynamic_cast<ui::Button*>(n)) {
                if (button->getTitleText().empty()) continue;
                const Size title = button->getTitleRenderer()->getTextSize();
                // Leaves 16 units free on the left and right and 10 above and below, so a title
                // does not touch the button's border.
                EXPECT_LE(title.width, button->getContentSize().width - 32.f) << file << ": " << button->getName();
                EXPECT_LE(title.height, button->getContentSize().height - 20.f) << file << ": " << button->getName();
            }
        }
    }
}

// ---- the demo class and grade 1's lectures -------------------------------------------

// The roster: 24 pupils with distinct names of at most 7 letters that fit under
// their icons, a sex of 1 or 2 and a head picture of 96 x 96; no two pictures alike.
TEST_F(ContentTest, TheDemoClassHasTwentyFourPupilsWithTheirOwnPictures)
{
    const std::vector<std::string> expected = {"Ava",   "Ben",   "Chloe", "Diego", "Emma",  "Farah",
                                               "Gabe",  "Hana",  "Isaac", "Jade",  "Kofi",  "Lina",
                                               "Mateo", "Nora",  "Oscar", "Priya", "Quinn", "Rosa",
                                               "Sami",  "Tess",  "Usha",  "Victor", "Wen",  "Yusuf"};
    // Copied out, because the list belongs to a temporary map that is gone at the end of this
    // statement.
    const ValueVector students = listAt(plist("Student.plist"), "Students");
    ASSERT_EQ(students.size(), expected.size());
    Loaded sign("SignScene.csb");
    // Two labels show the names, one on the roll call and one under the head icon, so every name
    // is tried in both boxes.
    auto* nameText = dynamic_cast<ui::Text*>(cbtest::findNode(sign.get("IconFrame1"), "NameText"));
    ASSERT_NE(nameText, nullptr);
    // An empty record is enough, as the icon serves here for its label only.
    Node* head = createHeadIcon1(StudentRecord());
    ASSERT_NE(head, nullptr);
    auto* headName = seek<ui::Text>(head, "NameText");
    ASSERT_NE(headName, nullptr);
    std::vector<std::string> pictures;
    for (std::size_t i = 0; i < students.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(students[i].getType(), Value::Type::MAP);
        const ValueMap& pupil = students[i].asValueMap();
        const std::string name = textAt(pupil, "Name");
        EXPECT_EQ(name, expected[i]);
        EXPECT_LE(name.size(), 7u);
        const int sex = numberAt(pupil, "Sex");
        EXPECT_TRUE(sex == 1 || sex == 2) << sex;
        char picture[40];
        // Counted from 1 with two digits, so the first pupil has "Head01" and the last "Head24".
        std::snprintf(picture, sizeof picture, "HeadImage/Head%02zu.png", i + 1);
        EXPECT_EQ(textAt(pupil, "HeadImage"), picture);
        ImageData image;
        ASSERT_TRUE(image::decodeFile(resolved(picture), image)) << picture;
        EXPECT_EQ(image.width, 96);
        EXPECT_EQ(image.height, 96);
        pictures.push_back(resolved(picture));
        // The labels are reused: setting the text makes the renderer measure the new name.
        for (ui::Text* text : {nameText, headName}) {
            text->setString(name);
            Label* label = text->getVirtualRenderer();
            EXPECT_TRUE(inside(label->getTextRect(), Rect(Vec2::ZERO, text->getContentSize()))) << name;
        }
    }
    // Each pair once, 276 for 24 pictures. The limit of 12 is about a twentieth of the range,
    // lower than for buttons because portraits may share their background.
    for (std::size_t a = 0; a < pictures.size(); ++a)
        for (std::size_t b = a + 1; b < pictures.size(); ++b)
            EXPECT_GT(pictureDifference(pictures[a], pictures[b]), 12.f) << "Head" << a + 1 << " and Head" << b + 1;
}

// Grade 1 offers its nine lectures, each with a picture of 300 x 170 and a title
// that fits its card; the other grades the course server's course-only lectures
// (see CourseOnlyLecturesFollowThePackageRule). The first one's lesson is shipped.
TEST_F(ContentTest, GradeOneOffersNineLecturesWithPicturesAndTitles)
{
    const ValueMap config = plist("DemoConfig.plist");
    const std::vector<std::string> names = {"Showcase", "Pairs", "Sorting", "Moles", "Balloons",
                                            "Picture",  "Board walk", "Wheel", "Gun"};
    // One entry per grade.
    ASSERT_EQ(config.size(), 5u);
    const ValueVector& grade1 = listAt(config, "1");
    ASSERT_EQ(grade1.size(), names.size());
    Loaded lectures("LectureDemo.csb");
    // A single card's title is used to measure all names, since the cards are alike.
    auto* title = dynamic_cast<ui::Text*>(cbtest::findNode(lectures.get("Lecture1"), "LectureTitle"));
    ASSERT_NE(title, nullptr);
    for (std::size_t i = 0; i < grade1.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(grade1[i].getType(), Value::Type::MAP);
        const ValueMap& lecture = grade1[i].asValueMap();
        EXPECT_EQ(numberAt(lecture, "StageID"), 1);
        // Numbered in list order, so the place in the list and the lecture number tell the same.
        EXPECT_EQ(numberAt(lecture, "LectureID"), static_cast<int>(i) + 1);
        EXPECT_EQ(textAt(lecture, "Name"), names[i]);
        const std::string picture = textAt(lecture, "ImageName");
        EXPECT_EQ(picture, "Lecture/L110" + std::to_string(i + 1) + ".png");
        ImageData image;
        ASSERT_TRUE(image::decodeFile(resolved(picture), image)) << picture;
        EXPECT_EQ(image.width, 300);
        EXPECT_EQ(image.height, 170);
        title->setString(names[i]);
        Label* label = title->getVirtualRenderer();
        EXPECT_TRUE(inside(label->getTextRect(), Rect(Vec2::ZERO, title->getContentSize()))) << names[i];
        // Compared with all pictures before it, so that each differs from each.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_GT(pictureDifference(resolved(picture), resolved(textAt(grade1[j].asValueMap(), "ImageName"))), 12.f) << j;
    }
    EXPECT_TRUE(exists("1101.plist"));
    const std::map<std::string, std::vector<std::string>> courseOnly = {
        {"2", {"Counting to 20", "Add and take away"}}, {"3", {"Times tables"}}, {"4", {"Fractions"}}, {"5", {"Decimals"}}};
    // For the other grades the order and number of titles are fixed, since the test of the
    // course-only lectures picks them by position.
    for (const auto& [grade, titles] : courseOnly) {
        SCOPED_TRACE("grade " + grade);
        const ValueVector& list = listAt(config, grade);
        ASSERT_EQ(list.size(), titles.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            ASSERT_EQ(list[i].getType(), Value::Type::MAP);
            EXPECT_EQ(textAt(list[i].asValueMap(), "Name"), titles[i]);
            title->setString(titles[i]);
            EXPECT_TRUE(inside(title->getVirtualRenderer()->getTextRect(), Rect(Vec2::ZERO, title->getContentSize())))
                << titles[i];
        }
    }
}

// ---- the resource screens and the course server's own lectures -------------------------

const std::string kCourseOnly = std::string(CLASSBRIDGE_SOURCE_DIR) + "/tools/courseserver/lectures/";

// The resource overview and lecture management: every node their code looks up,
// of the kind, tag, visibility and touch the code relies on, the families complete
// and ending where the code stops, each row's overlay covering the row and drawn
// last, each delete button beside its row, and no second "Text" in a row or panel.
TEST_F(ContentTest, ResourceLayoutsHoldTheNodesTheScreensLookUp)
{
    std::vector<NodeRow> rows;
    const auto add = [&](const std::string& file, const std::string& node, const std::string& what,
                         std::function<bool(Node*)> check) { rows.push_back({file, node, what, std::move(check)}); };
    const auto isText = [](Node* n) { return dynamic_cast<ui::Text*>(n) != nullptr && isQuietWidget(n); };
    const auto isBar = [](Node* n) {
        auto* bar = dynamic_cast<ui::LoadingBar*>(n);
        return bar && isQuietWidget(n) && bar->getPercent() == 0.f;
    };
    // Counts all nodes with a name, the root of the subtree included. A search by name gives the
    // first match, so a second "Text" might be the one that gets written to.
    const auto count = [](Node* root, const std::string& name) {
        int found = 0;
        for (Node* n : allNodes(root)) found += n->getName() == name;
        return found;
    };
    for (const char* file : {"ResourceScene.csb", "ManageScene.csb"}) {
        for (const char* name : {"ReturnBtn", "DownAllBtn"})
            add(file, name, "a shown Button, a child of the root", [](Node* n) {
                // The parent has no parent itself, so it is the layout's root.
                return isButton(n) && n->isVisible() && n->getParent() && !n->getParent()->getParent();
            });
    }
    add("ResourceScene.csb", "ReturnBtn", "at the top left", [](Node* n) {
        const Rect box = cbtest::worldBox(n);
        return box.getMidX() < 200.f && box.getMidY() > 600.f;
    });
    add("ResourceScene.csb", "DownAllBtn", "at the top right", [](Node* n) {
        const Rect box = cbtest::worldBox(n);
        return box.getMidX() > 1080.f && box.getMidY() > 600.f;
    });
    for (int g = 1; g <= 5; ++g) {
        const std::string panel = numbered("Panel", g);
        add("ResourceScene.csb", panel, "a shown Layout of 232 x 480 at x = 28 + 248 (g - 1), y = 90, touch off",
            [g](Node* n) {
                // Panels of 232 with gaps of 16: they start at 28, 276, 524, 772 and 1020, and the
                // last ends at 1252, which leaves 28 on the right as on the left.
                return isQuietPanel(n) && n->isVisible() &&
                       cbtest::worldBox(n).equals(Rect(28.f + 248.f * (g - 1), 90.f, 232.f, 480.f));
            });
        const auto inPanel = [panel](std::function<bool(Node*)> check) {
            // Wraps a check so that the node must also hang directly on the given panel. All five
            // panels use the same names inside, so the parent tells them apart.
            return [panel, check](Node* n) { return n->getParent()->getName() == panel && check(n); };
        };
        for (const char* name : {"LocalNum", "ServerNum", "Text"})
            add("ResourceScene.csb", name + std::string(" of ") + panel, "a Text, a child of the panel", inPanel(isText));
        add("ResourceScene.csb", "ManageBtn of " + panel, "a Button, a child of the panel", inPanel(isButton));
        add("ResourceScene.csb", "DownloadBg of " + panel, "an ImageView without children, a child of the panel",
            inPanel([](Node* n) { return isQuietImage(n) && n->getChildren().empty(); }));
        add("ResourceScene.csb", "LoadingBar of " + panel, "a LoadingBar at 0, a child of the panel", inPanel(isBar));
        add("ResourceScene.csb", panel + " (whole)", "holding one \"Text\"",
            [&count](Node* n) { return count(n, "Text") == 1; });
    }
    add("ManageScene.csb", "TitleImg", "an ImageView at the top centre", [](Node* n) {
        const Rect box = cbtest::worldBox(n);
        return isQuietImage(n) && std::abs(box.getMidX() - 640.f) <= 1.f && box.getMidY() > 600.f;
    });
    for (int s = 1; s <= 4; ++s)
        add("ManageScene.csb", numbered("StageBtn", s), "a shown Button tagged 30000 + " + std::to_string(s),
            [s](Node* n) { return isButton(n) && n->isVisible() && n->getTag() == 30000 + s; });
    for (int r = 1; r <= 12; ++r) {
        const std::string row = numbered("DownloadBg", r);
        add("ManageScene.csb", row,
            "an ImageView of 520 x 64, touch off, in two columns of six (1-6 left, 7-12 right, top down), holding "
            "\"Text\" (the only one), \"LoadingBar\" along its bottom and last the hidden overlay \"Image\" over "
            "the whole row with \"Text1\"",
            [r, &count](Node* n) {
                // Each condition leaves early, so the later ones can rely on the node being an
                // image of the right size.
                if (!isQuietImage(n) || !n->getContentSize().equals(Size(520, 64))) return false;
                const Rect box = cbtest::worldBox(n);
                const bool left = r <= 6;
                // Rows 1 to 6 must end at or before the middle of the window and rows 7 to 12 must
                // not.
                if (left != (box.getMaxX() <= 640.f)) return false;
                Node* text = n->getChildByName("Text");
                Node* bar = n->getChildByName("LoadingBar");
                Node* overlay = n->getChildByName("Image");
                if (!text || !dynamic_cast<ui::Text*>(text) || !bar || !dynamic_cast<ui::LoadingBar*>(bar) || !overlay)
                    return false;
                const Rect barBox = cbtest::worldBox(bar);
                // The overlay must be the last child, as children of equal order are drawn in list
                // order and it has to cover text and bar. The bar begins less than 16 units above
                // the row's lower edge.
                return count(n, "Text") == 1 && isQuietImage(overlay) && !overlay->isVisible() &&
                       n->getChildren().back() == overlay && cbtest::worldBox(overlay).equals(box) &&
                       dynamic_cast<ui::Text*>(overlay->getChildByName("Text1")) && inside(barBox, box) &&
                       barBox.getMinY() - box.getMinY() < 16.f;
            });
        add("ManageScene.csb", numbered("DeleteBtn", r),
            "a hidden Button of 56 x 56, a child of the root, right of its row and outside its box", [r](Node* n) {
                Node* root = n->getParent();
                // The row with the same number, a sibling under the root. Button and row belong
                // together by number alone.
                Node* row = root ? root->getChildByName(numbered("DownloadBg", r)) : nullptr;
                if (!isButton(n) || n->isVisible() || !row || root->getParent()) return false;
                const Rect box = cbtest::worldBox(n), rowBox = cbtest::worldBox(row);
                // Starts at or after the row's right edge with a gap below 40, at the row's
                // height.
                return box.size.equals(Size(56, 56)) && box.getMinX() >= rowBox.getMaxX() &&
                       box.getMinX() - rowBox.getMaxX() < 40.f && box.getMidY() > rowBox.getMinY() &&
                       box.getMidY() < rowBox.getMaxY();
            });
    }

    for (const NodeRow& row : rows) {
        Loaded layout(row.file.c_str());
        ASSERT_NE(layout.root, nullptr) << row.file;
        // "Name of Panel" finds the node under that panel; "Panel (whole)" the panel.
        std::string name = row.node;
        Node* under = layout.root;
        // Splits the row's label: "LocalNum of Panel3" becomes a search for "LocalNum" below
        // "Panel3". A label without " of " is searched from the root.
        const std::size_t of = name.find(" of ");
        if (of != std::string::npos) {
            under = cbtest::findNode(layout.root, name.substr(of + 4));
            name = name.substr(0, of);
        }
        // " (whole)" is eight characters long and marks a check on the panel itself; it is cut off
        // to get the node's name.
        if (name.size() > 8 && name.compare(name.size() - 8, 8, " (whole)") == 0) name.resize(name.size() - 8);
        Node* node = under ? cbtest::findNode(under, name) : nullptr;
        EXPECT_TRUE(node && row.check(node)) << row.file << ": \"" << row.node << "\" should be " << row.what;
    }
    {
        Loaded overview("ResourceScene.csb"), manage("ManageScene.csb");
        ASSERT_TRUE(overview.root && manage.root);
        EXPECT_EQ(overview.get("Panel6"), nullptr);
        for (const char* name : {"StageBtn5", "DownloadBg13", "DeleteBtn13"}) EXPECT_EQ(manage.get(name), nullptr) << name;
        // The five "ManageBtn" share one name and count once in the set.
        EXPECT_EQ(touchable(overview.root), (std::set<std::string>{"ReturnBtn", "DownAllBtn", "ManageBtn"}));
        EXPECT_EQ(touchable(manage.root).count("DownloadBg1"), 0u);
        for (const std::string& name : touchable(manage.root)) EXPECT_TRUE(isButton(manage.get(name))) << name;
        // The states the screens write fit their places.
        for (Node* root : {overview.root, manage.root})
            for (Node* n : allNodes(root)) {
                auto* text = dynamic_cast<ui::Text*>(n);
                // The loops write to the two kinds of labels that show a download state and leave
                // the others alone.
                if (!text || (n->getName() != "Text" && n->getName() != "Text1")) continue;
                for (const char* key :
                     {"Str_Waiting", "Str_Downloaded", "Str_Download", "Str_Update", "Str_Finish", "Str_Downloading"}) {
                    // Each state is tried in each of these labels, so the longest one decides
                    // whether the box is wide enough.
                    text->setString(plist("Strings.plist").at(key).asString());
                    EXPECT_TRUE(inside(text->getVirtualRenderer()->getTextRect(), Rect(Vec2::ZERO, text->getContentSize())))
                        << n->getParent()->getName() << "/" << n->getName() << ": " << key;
                }
                text->setString("100%");
                EXPECT_TRUE(inside(text->getVirtualRenderer()->getTextRect(), Rect(Vec2::ZERO, text->getContentSize())));
            }
    }
}

// The grade titles of lecture management ("Resouse/img_Title1.png" ..., as the
// program spells the folder) and the stage buttons' highlighted look: each plainly
// differs from the others.
TEST_F(ContentTest, ResourcePicturesTellGradesAndTheChosenStageApart)
{
    std::vector<std::string> titles;
    for (int g = 1; g <= 5; ++g) {
        const std::string title = "Resouse/img_Title" + std::to_string(g) + ".png";
        ASSERT_EQ(resolved(title), kRes + title);
        ImageData image;
        ASSERT_TRUE(image::decodeFile(resolved(title), image)) << title;
        EXPECT_EQ(image.width, 360);
        EXPECT_EQ(image.height, 72);
        // Titles accepted before are compared with the new one, so all pairs are covered.
        for (const std::string& other : titles) EXPECT_GT(pictureDifference(resolved(title), other), 12.f) << title;
        titles.push_back(resolved(title));
    }
    Loaded manage("ManageScene.csb");
    auto* stageButton = manage.get<ui::Button>("StageBtn1");
    ASSERT_NE(stageButton, nullptr);
    // Both must be named, because an empty name could not be compared as a picture.
    const std::string normal = stageButton->getNormalFile().file, pressed = stageButton->getPressedFile().file;
    ASSERT_FALSE(normal.empty() || pressed.empty());
    EXPECT_GT(pictureDifference(resolved(normal), resolved(pressed)), 12.f);
}

// The course server's own lectures (tools/courseserver/lectures), laid out like an
// unpacked network resource folder: each file belongs to the package of one of
// them and to what deleting it removes, every file a lesson file names is there,
// pages use only the page classes the program builds, movies are small, none is
// shipped, and lecture choice offers each with its picture.
TEST_F(ContentTest, CourseOnlyLecturesFollowThePackageRule)
{
    // For each lecture number the grade and the position in that grade's list on the lecture
    // choice: "2201" is the second entry of grade 2.
    const std::map<std::string, std::pair<std::string, int>> lectures = {
        {"2101", {"2", 0}}, {"2201", {"2", 1}}, {"3101", {"3", 0}}, {"4101", {"4", 0}}, {"5101", {"5", 0}}};
    const ValueMap configs = plist("Configs.plist");
    std::set<std::string> picAndMovie, mp3;
    for (const Value& v : configs.at("PicAndMovie").asValueVector()) picAndMovie.insert(v.asString());
    for (const Value& v : configs.at("Mp3Name").asValueVector()) mp3.insert(v.asString());
    // Whether deleting a lecture would remove the file: its property list, anything in its folder,
    // or a movie or sound made of its number and a listed ending.
    const auto belongsTo = [&](const std::string& file, const std::string& id) {
        const auto under = [&](const std::string& start, const std::set<std::string>& endings) {
            return file.compare(0, start.size(), start) == 0 && endings.count(file.substr(start.size()));
        };
        // The slash is part of the comparison, so the folder of another lecture whose number
        // begins alike does not match.
        return file == id + ".plist" || file.compare(0, id.size() + 1, id + "/") == 0 || under("movie/" + id, picAndMovie) ||
               under("mp3/" + id, mp3);
    };
    std::set<std::string> ids;
    // Includes the subfolders, so any file lying about anywhere in the tree is looked at.
    for (const auto& entry : fs::recursive_directory_iterator(kCourseOnly)) {
        if (!entry.is_regular_file()) continue;
        // Relative and with forward slashes on every platform, the form in which lectures name
        // their files.
        const std::string file = fs::relative(entry.path(), kCourseOnly).generic_string();
        int owners = 0;
        for (const auto& [id, unused] : lectures) owners += belongsTo(file, id);
        // Exactly one owner: none means a file that stays behind after deleting, two would mean
        // that deleting one lecture damages another.
        EXPECT_EQ(owners, 1) << file;
        if (fs::path(file).extension() == ".plist") ids.insert(fs::path(file).stem().string());
    }
    EXPECT_EQ(ids.size(), lectures.size());

    const ValueMap choice = plist("DemoConfig.plist");
    for (const auto& [id, place] : lectures) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(fs::exists(kRes + "Demo/" + id + ".plist")) << "shipped";
        ValueMap lecture;
        // Read by full path, because this folder is not among the search paths here.
        ASSERT_TRUE(FileUtils::getInstance()->tryGetValueMapFromFile(kCourseOnly + id + ".plist", lecture));
        std::vector<std::string> texts;
        collectTexts(Value(lecture), texts);
        int named = 0;
        for (const std::string& text : texts) {
            const std::string extension = fs::path(text).extension().string();
            // Other texts, such as stems and titles, name no file.
            if (extension != ".png" && extension != ".mp3" && extension != ".mp4") continue;
            ++named;
            EXPECT_TRUE(belongsTo(text, id)) << text;
            EXPECT_EQ(text.find(".."), std::string::npos) << text;
            // Looked up in this folder directly, so a file of the program or of a shipped lecture
            // cannot stand in for a missing one.
            EXPECT_TRUE(fs::is_regular_file(kCourseOnly + text)) << text;
            if (extension == ".mp3") {
                EXPECT_TRUE(isMp3(kCourseOnly + text)) << text;
            }
        }
        EXPECT_GT(named, 0);
        const ValueMap& movies = mapAt(lecture, "Movie");
        EXPECT_EQ(movies.size(), 3u);
        for (const auto& [section, name] : movies) {
            // The three sections share one movie, the one ending in "R".
            EXPECT_EQ(name.asString(), id + "R") << section;
            const std::string movie = kCourseOnly + "movie/" + name.asString();
            ImageData preview;
            EXPECT_TRUE(image::decodeFile(movie + ".png", preview)) << movie;
            ASSERT_TRUE(fs::is_regular_file(movie + ".mp4")) << movie;
            EXPECT_TRUE(isMovie(movie + ".mp4"));
            EXPECT_LT(fs::file_size(movie + ".mp4"), 512u * 1024u);
        }
        for (const auto& [section, list] : mapAt(lecture, "Subject")) {
            ASSERT_EQ(list.getType(), Value::Type::VECTOR) << section;
            for (const Value& entry : list.asValueVector()) {
                const ValueMap& topic = entry.asValueMap();
                SCOPED_TRACE(textAt(topic, "Stem"));
                EXPECT_EQ(numberAt(topic, "LayoutModel"), 11) << "a page the program builds";
                EXPECT_EQ(textAt(topic, "FuncBtns"), "0&1&2&5");
                EXPECT_FALSE(textAt(topic, "Dubbing").empty());
                EXPECT_EQ(listAt(mapAt(topic, "Images"), "ResultImgs").size(), 1u);
            }
        }
        // Lecture choice: grade, stage and lecture name this lesson file.
        const ValueVector& offered = listAt(choice, place.first);
        // Checked before the list is indexed.
        ASSERT_GT(offered.size(), static_cast<std::size_t>(place.second));
        const ValueMap& item = offered[place.second].asValueMap();
        char name[16];
        // Puts grade, stage and a two-digit lecture number together, so "2", 1 and 1 give "2101".
        // This is how a choice on the screen leads to the lesson file.
        std::snprintf(name, sizeof name, "%s%d%.2d", place.first.c_str(), numberAt(item, "StageID"),
                      numberAt(item, "LectureID"));
        EXPECT_EQ(name, id);
        EXPECT_EQ(textAt(item, "ImageName"), "Lecture/L" + id + ".png");
        ImageData image;
        ASSERT_TRUE(image::decodeFile(resolved("Lecture/L" + id + ".png"), image));
        EXPECT_EQ(image.width, 300);
        EXPECT_EQ(image.height, 170);
    }
}

// Every page of the course-only lectures, as the program shows it once the
// lecture is downloaded (the folder searched in place of the network folder).
TEST_F(ContentTest, EveryCourseOnlyPageShowsItsPicturesApartOnTheBoard)
{
    std::vector<std::string> paths = FileUtils::getInstance()->getSearchPaths();
    // Placed first, so these files win over any of the same name in the shipped folders. The
    // fixture of the next test sets the search paths anew.
    paths.insert(paths.begin(), kCourseOnly);
    FileUtils::getInstance()->setSearchPaths(paths);
    const struct {
        int grade, stage, lecture;
    } lectures[] = {{2, 1, 1}, {2, 2, 1}, {3, 1, 1}, {4, 1, 1}, {5, 1, 1}};
    for (const auto& l : lectures) {
        SCOPED_TRACE(std::to_string(l.grade) + std::to_string(l.stage) + "0" + std::to_string(l.lecture));
        // Asks for at least one topic per section, as these lectures are short.
        expectEveryPageShowsItsPicturesApart(stage, l.grade, l.stage, l.lecture, 1);
    }
}

// ---- the game section ------------------------------------------------------------------

bool isText(Node* n) { return dynamic_cast<ui::Text*>(n) != nullptr; }
bool isHiddenButton(Node* n) { return isButton(n) && !n->isVisible(); }
bool isShownButton(Node* n) { return isButton(n) && n->isVisible(); }

// The game area of the frame: between the players' column and the buttons' column.
const Rect kGameArea(240, 0, 840, 720);

// The layouts of the four games. Two digits follow the word: the kind of game and the variant of
// its layout.
const char* const kGameLayouts[] = {"Game41.csb", "Game51.csb", "Game71.csb", "Game91.csb"};

// The frame, the board and the four game layouts hold the nodes the code looks up,
// of the kind, tag and flags it relies on.
TEST_F(ContentTest, GameLayoutsHoldTheNodesTheFrameTheBoardAndTheGamesLookUp)
{
    std::vector<NodeRow> rows;
    const auto add = [&](const std::string& file, const std::string& node, const std::string& what,
                         std::function<bool(Node*)> check) { rows.push_back({file, node, what, std::move(check)}); };

    add("GameLayer.csb", "BgImage", "the backdrop, keeping its size",
        [](Node* n) { return isBackdrop(n) && holdsItsSize(n, Size(1280, 720)); });
    add("GameLayer.csb", "GamePanel", "a Node at the origin, a child of the root right after \"BgImage\"", [](Node* n) {
        // Second in the root's list, directly after the background, so a game put into this node
        // is drawn above the background and below all of the frame's controls.
        const auto& siblings = n->getParent()->getChildren();
        return isPlainNode(n) && n->getPosition() == Vec2::ZERO && n->getParent()->getParent() == nullptr &&
               siblings.size() > 1 && siblings.at(1) == n && siblings.at(0)->getName() == "BgImage";
    });
    for (const char* name : {"TimeText", "ScoreText", "PageNum1", "PageNum2"}) add("GameLayer.csb", name, "a Text", isText);
    for (const char* name : {"StartBtn", "PauseBtn", "StopBtn", "ResetBtn"})
        add("GameLayer.csb", name, "a hidden Button", isHiddenButton);
    for (const char* name : {"RankBtn", "ReturnBtn", "LeftBtn", "RightBtn", "DownBtn", "UpBtn"})
        add("GameLayer.csb", name, "a shown Button", isShownButton);
    for (int i = 1; i <= 5; ++i)
        add("GameLayer.csb", numbered("PosNode", i), "a Node whose head icon (110 x 130) stays clear of the game area",
            [](Node* n) {
                // The icon's box around the node, half of 110 and 130 to each side, in window
                // coordinates.
                const Rect icon(n->getParent()->convertToWorldSpace(n->getPosition()) - Vec2(55, 65), Size(110, 130));
                return isPlainNode(n) && inside(icon, kDesignArea) && !overlap(icon, kGameArea);
            });

    add("RankLayer.csb", "RankLayer", "a backdrop panel over the window that takes touches", [](Node* n) {
        auto* panel = dynamic_cast<ui::Layout*>(n);
        return panel && panel->isTouchEnabled() && cbtest::worldBox(n).equals(kDesignArea);
    });
    for (const char* name : {"CloseBtn", "UpBtn", "DownBtn"}) add("RankLayer.csb", name, "a shown Button", isShownButton);
    add("RankLayer.csb", "PageText", "a Text", isText);
    for (int i = 1; i <= 5; ++i)
        add("RankLayer.csb", numbered("RankPanel", i),
            "a panel with its own \"RandText\", \"ScoreText\", \"TimeText\" (Text), \"PosNode\" (Node) and, on rows "
            "1-3 only, \"RandImage\" (ImageView), a Head2 icon fitting inside it",
            [i](Node* n) {
                auto* row = dynamic_cast<ui::Widget*>(n);
                // The rows use the same names inside, so everything is looked up among the row's
                // own children.
                Node* spot = n->getChildByName("PosNode");
                // Must be true for the first three rows and false for the others, so a medal on
                // row 4 fails as well as a missing one on row 2.
                const bool medal = dynamic_cast<ui::ImageView*>(n->getChildByName("RandImage")) != nullptr;
                return row && isText(n->getChildByName("RandText")) && isText(n->getChildByName("ScoreText")) &&
                       isText(n->getChildByName("TimeText")) && isPlainNode(spot) && medal == (i <= 3) &&
                       inside(Rect(spot->getPosition() - Vec2(45, 55), Size(90, 110)), Rect(Vec2::ZERO, row->getContentSize()));
            });

    // What all four games share, so the frame can treat them alike; the parts of single games
    // follow after the loop.
    for (const char* file : kGameLayouts) {
        add(file, "TitleText", "a Text", isText);
        add(file, "QImg", "an ImageView, touch off", isQuietImage);
        add(file, "BoardImage", "an ImageView, touch off", isQuietImage);
        for (int option = 1; option <= 4; ++option)
            add(file, numbered("OperImg", option), "an ImageView tagged " + std::to_string(10000 + option),
                [option](Node* n) { return dynamic_cast<ui::ImageView*>(n) && n->getTag() == 10000 + option; });
    }
    add("Game91.csb", "AniImg1", "the shot's place", [](Node* n) { return n != nullptr; });
    add("Game91.csb", "ContImg1", "the cannon, an ImageView", [](Node* n) { return dynamic_cast<ui::ImageView*>(n); });
    // Piece and squares are children of the same root, so their positions can be compared and
    // assigned without conversion.
    add("Game71.csb", "AniImg", "the piece, an ImageView, a child of the root", [](Node* n) {
        return dynamic_cast<ui::ImageView*>(n) && n->getParent()->getName() == "Game71";
    });
    for (int i = 1; i <= 10; ++i)
        add("Game71.csb", numbered("ContImg", i), "a square, an ImageView beside the piece", [](Node* n) {
            return dynamic_cast<ui::ImageView*>(n) && n->getParent()->getName() == "Game71";
        });

    for (const NodeRow& row : rows) {
        Loaded layout(row.file.c_str());
        ASSERT_NE(layout.root, nullptr) << row.file;
        Node* node = cbtest::findNode(layout.root, row.node);
        EXPECT_TRUE(node && row.check(node)) << row.file << ": \"" << row.node << "\" should be " << row.what;
    }
    // The families end where the games stop looking.
    const struct {
        const char* file;
        const char* missing;
    } ends[] = {{"Game41.csb", "OperImg5"}, {"Game51.csb", "OperImg5"}, {"Game71.csb", "OperImg5"},
                {"Game91.csb", "OperImg5"}, {"Game71.csb", "AniImg1"},  {"Game71.csb", "ContImg11"},
                {"GameLayer.csb", "PosNode6"}, {"RankLayer.csb", "RankPanel6"}};
    for (const auto& end : ends) {
        Loaded layout(end.file);
        EXPECT_EQ(cbtest::findNode(layout.root, end.missing), nullptr) << end.file << ": " << end.missing;
    }
}

// A game lies in the frame's game area, under none of the frame's controls, and
// shares no name with the frame; the frame's controls lie apart from each other.
TEST_F(ContentTest, GamesStayInTheFramesGameArea)
{
    Loaded frame("GameLayer.csb");
    ASSERT_NE(frame.root, nullptr);
    std::set<std::string> frameNames;
    std::vector<Rect> controls;
    // Collects the names for the comparison further down, and the boxes of buttons and texts as
    // the controls.
    for (Node* n : allNodes(frame.root)) {
        frameNames.insert(n->getName());
        if (isButton(n) || isText(n)) controls.push_back(cbtest::worldBox(n));
    }
    EXPECT_TRUE(inside(Rect(640, 360, 0, 0), kGameArea));
    // A control without width covers nothing and is let off.
    for (const Rect& control : controls) EXPECT_FALSE(overlap(control, kGameArea) && control.size.width > 0.f);
    for (const char* file : kGameLayouts) {
        Loaded game(file);
        ASSERT_NE(game.root, nullptr) << file;
        EXPECT_EQ(game.root->getPosition(), Vec2::ZERO) << file;
        for (Node* n : allNodes(game.root)) {
            // The root is left out because it may span the whole window and so reach beyond the
            // game area.
            if (n == game.root) continue;
            // Game and frame hang in one tree, where a search by name gives the first match. A
            // shared name could make the frame write into the game or the game into the frame.
            EXPECT_FALSE(frameNames.count(n->getName())) << file << ": " << n->getName();
            const Rect box = cbtest::worldBox(n);
            EXPECT_TRUE(inside(box, kGameArea)) << file << ": " << n->getName();
        }
    }
    // A right balloon flies up by the window's height less its own, and bursts there
    // inside the window.
    Loaded balloons("Game51.csb");
    for (int option = 1; option <= 4; ++option) {
        Node* balloon = balloons.get(numbered("OperImg", option));
        ASSERT_NE(balloon, nullptr);
        Rect flown = cbtest::worldBox(balloon);
        // A balloon 120 high rises by 600. Moving the box by the same amount shows where it
        // bursts.
        flown.origin.y += 720.f - balloon->getContentSize().height;
        EXPECT_TRUE(inside(flown, kGameArea)) << option;
        for (const char* other : {"TitleText", "BoardImage"}) EXPECT_FALSE(overlap(flown, cbtest::worldBox(balloons.get(other))));
    }
    // The cannon's shots: frames of 800 x 420 around "AniImg1", the targets 150 above
    // it 200 apart from 300 left of it, the muzzle 110 below it.
    Loaded cannon("Game91.csb");
    Node* shot = cannon.get("AniImg1");
    ASSERT_NE(shot, nullptr);
    // The shots are drawn around this point, and all distances below are measured from it.
    const Vec2 at = shot->getParent()->convertToWorldSpace(shot->getPosition());
    EXPECT_TRUE(inside(Rect(at.x - 400, at.y - 210, 800, 420), kDesignArea));
    for (int option = 1; option <= 4; ++option) {
        const Rect target = cbtest::worldBox(cannon.get(numbered("OperImg", option)));
        // The four targets stand at -300, -100, 100 and 300 from the middle, which is where the
        // drawn shots end.
        EXPECT_NEAR(target.getMidX(), at.x - 300.f + 200.f * (option - 1), 1.f) << option;
        EXPECT_NEAR(target.getMidY(), at.y + 150.f, 1.f) << option;
    }
    const Rect gun = cbtest::worldBox(cannon.get("ContImg1"));
    EXPECT_NEAR(gun.getMidX(), at.x, 1.f);
    // A point five units below the muzzle must lie on the cannon, so the shot starts out of the
    // barrel and not above it.
    EXPECT_TRUE(gun.containsPoint(Vec2(at.x, at.y - 110.f - 5.f)));
    EXPECT_GE(gun.getMaxY(), at.y - 110.f - 5.f);
}

// Every demo lecture's game section follows the game table: its layout exists, its
// pictures are found, its animations are in the table, its sounds exist, and each
// question list holds ten entries with answers 1-4; every title and question text
// fits its layout's "TitleText".
TEST_F(ContentTest, EveryDemoGameSectionFollowsTheGameTable)
{
    const ValueMap animations = plist("Animations.plist");
    // The lectures whose kind of game is fixed. Others with a game would be checked by the general
    // rules, but the count at the end allows just four.
    const std::map<std::string, int> expectedType = {{"1101.plist", 4}, {"1105.plist", 5}, {"1107.plist", 7}, {"1109.plist", 9}};
    int games = 0;
    for (const std::string& file : filesIn("Demo", ".plist")) {
        SCOPED_TRACE(file);
        const ValueMap lecture = plist(file);
        const ValueMap& game = mapAt(lecture, "Game");
        // A lecture without a game section is complete, so it is skipped.
        if (game.empty()) continue;
        ++games;
        const int type = numberAt(game, "GameType");
        if (expectedType.count(file)) {
            EXPECT_EQ(type, expectedType.at(file));
        }
        // The number of questions asked in one game. It may not exceed the ten in the lists, and
        // the board game has 8 where the others have 5.
        const int qnum = numberAt(game, "QNum");
        EXPECT_TRUE(qnum >= 1 && qnum <= 10) << qnum;
        EXPECT_EQ(qnum, type == 7 ? 8 : 5);
        EXPECT_GT(numberAt(game, "Time"), 0);
        EXPECT_EQ(numberAt(game, "LayoutType"), 1);
        // Kind 4 with layout 1 gives "Game41.csb".
        const std::string layoutFile = "Game" + std::to_string(type) + std::to_string(numberAt(game, "LayoutType")) + ".csb";
        EXPECT_TRUE(exists(layoutFile)) << layoutFile;
        // Checks one picture: it must come from the demo folder and decode. An empty name fails on
        // both counts.
        const auto picture = [&](const std::string& name) {
            ImageData image;
            EXPECT_EQ(resolved(name), kRes + "Demo/" + name);
            EXPECT_TRUE(image::decodeFile(resolved(name), image)) << name;
        };
        picture(textAt(game, "BgImg"));
        picture(textAt(game, "BoardImg"));
        const int questionType = numberAt(game, "QuestionType");
        EXPECT_TRUE(questionType == 1 || questionType == 2);
        const ValueVector& questions = listAt(game, "Questions");
        const ValueVector& answers = listAt(game, "Answers");
        const ValueVector& options = listAt(game, "SelectImgs");
        EXPECT_EQ(questions.size(), 10u);
        EXPECT_EQ(answers.size(), 10u);
        EXPECT_EQ(options.size(), 10u);
        // Collects the different answers. With fewer than four a pupil could do well by always
        // choosing the same option.
        std::set<int> answerValues;
        for (const Value& answer : answers) {
            ASSERT_EQ(answer.getType(), Value::Type::INTEGER);
            EXPECT_TRUE(answer.asInt() >= 1 && answer.asInt() <= 4) << answer.asInt();
            answerValues.insert(answer.asInt());
        }
        EXPECT_EQ(answerValues.size(), 4u) << "the answers vary over 1-4";
        // One list of four pictures for each question, in the order of the options.
        for (const Value& list : options) {
            ASSERT_EQ(list.getType(), Value::Type::VECTOR);
            EXPECT_EQ(list.asValueVector().size(), 4u);
            for (const Value& option : list.asValueVector()) picture(option.asString());
        }
        // Type 1 asks with a picture, so its entries are file names. Type 2 asks with words, which
        // are measured further down.
        if (questionType == 1)
            for (const Value& question : questions) picture(question.asString());
        // Empty for games that do not use them, so the loops then do nothing; the board game's
        // numbers are checked right after.
        for (const char* list : {"ContImgs", "AniImgs"})
            for (const Value& entry : listAt(game, list)) picture(entry.asString());
        if (type == 7) {
            EXPECT_EQ(listAt(game, "ContImgs").size(), 10u);
            EXPECT_EQ(listAt(game, "AniImgs").size(), 1u);
        }

        // The animations a game plays, with additions by kind. In the shipped lectures role and
        // animation have the same name, so one text serves for both.
        std::set<std::string> roles = {"Celebrate", "Effect"};
        if (type == 9) roles.insert({"Effect1", "Effect2", "Effect3", "Effect4"});
        if (type == 7) roles.insert({"Action1", "Action2", "Action3"});
        const ValueMap& played = mapAt(game, "Animations");
        for (const std::string& role : roles) {
            EXPECT_EQ(textAt(played, role), role);
            EXPECT_TRUE(animations.count(textAt(played, role))) << role;
        }
        const ValueMap& music = mapAt(game, "Music");
        EXPECT_EQ(textAt(music, "BackGround"), "GameBg.mp3");
        EXPECT_EQ(textAt(music, "Effect"), "GameRight.mp3");
        // Covers any further sounds too, and finds them wherever the search paths lead.
        for (const auto& [role, sound] : music) EXPECT_TRUE(isMp3(resolved(sound.asString()))) << role;

        // The title and every question text fit the title's box at the layout's size.
        Loaded layout(layoutFile.c_str());
        ASSERT_NE(layout.root, nullptr);
        auto* title = layout.get<ui::Text>("TitleText");
        ASSERT_NE(title, nullptr);
        // The title and the questions are shown in the same text, so all of them must fit it.
        // Picture questions add nothing here.
        std::vector<std::string> texts = {textAt(game, "Title")};
        if (questionType == 2)
            for (const Value& question : questions) texts.push_back(question.asString());
        for (const std::string& text : texts) {
            EXPECT_FALSE(text.empty());
            title->setString(text);
            EXPECT_TRUE(inside(title->getVirtualRenderer()->getTextRect(), Rect(Vec2::ZERO, title->getContentSize())))
                << text;
        }
    }
    // Keeps the test from passing when the game sections are no longer found.
    EXPECT_EQ(games, 4);
}

// The frame's and the board's texts fit their boxes with the longest values they
// show: five-digit scores, "59:59" and two-digit page numbers.
TEST_F(ContentTest, GameFrameTextsFitTheirBoxes)
{
    const struct {
        const char* file;
        const char* node;
        const char* text;
    } rows[] = {{"GameLayer.csb", "TimeText", "59:59"},  {"GameLayer.csb", "ScoreText", "10000"},
                {"GameLayer.csb", "PageNum1", "10"},     {"GameLayer.csb", "PageNum2", "10"},
                {"RankLayer.csb", "PageText", "10/10"},  {"RankLayer.csb", "ScoreText", "10000"},
                {"RankLayer.csb", "TimeText", "59:59"},  {"RankLayer.csb", "RandText", "10"}};
    for (const auto& row : rows) {
        Loaded layout(row.file);
        ASSERT_NE(layout.root, nullptr) << row.file;
        for (Node* n : allNodes(layout.root)) {
            auto* text = dynamic_cast<ui::Text*>(n);
            if (!text) continue;
            // The board has the same names on all of its rows, so the value is written to each of
            // them.
            if (text->getName() == row.node) text->setString(row.text);
            // Stands outside the condition, so the texts that keep their wording from the file are
            // measured too.
            EXPECT_TRUE(inside(text->getVirtualRenderer()->getTextRect(), Rect(Vec2::ZERO, text->getContentSize())))
                << row.file << ": \"" << text->getName() << "\"";
            EXPECT_TRUE(exists(text->getFontName())) << row.file << ": " << text->getName();
        }
    }
}

} // namespace
