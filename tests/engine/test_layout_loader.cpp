// Layout files: loading every kind and property, rejecting malformed files,
// timelines bound by action tag, the layout checks, the reference picture and the
// documented example.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <fstream>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "cocostudio/CocoStudio.h"
#include "editor/LayoutBuilder.h"
#include "editor/LayoutCheck.h"
#include "editor/LayoutPreview.h"
#include "fuzz/LayoutFuzzInput.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cbtest;

namespace {

// Takes layouts from text or file to a live node tree, and from there to running timelines, check
// reports and pictures. LayoutTest supplies a program folder, the search path and a default font,
// and resets the static registrations and font afterwards. TimelineTest builds on it: it writes a
// small animated layout, loads it and runs it in a scene whose time the tests advance frame by
// frame. Small string builders make the malformed documents, and LogRecorder shows that a refusal
// was also reported.
const std::string kSource = CLASSBRIDGE_SOURCE_DIR;
// The closing slash is needed because file names are appended to this string directly.
const std::string kFixtures = kSource + "/tests/fixtures/layouts/";
const std::string kSans = kSource + "/res/fonts/DejaVuSans.ttf";

// Binary mode keeps the bytes as they are on disk, which the byte comparisons and the cut-off
// texts rely on. A file that cannot be opened gives an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives null when findNode finds nothing and also when the node found is not a T, since
// dynamic_cast turns both into null.
template <class T>
T* find(Node* root, const std::string& name)
{
    return dynamic_cast<T*>(findNode(root, name));
}

// Lists direct children only, in the order the node holds them, so a comparison checks their
// number and order along with the names.
std::vector<std::string> childNames(const Node* n)
{
    std::vector<std::string> names;
    for (Node* c : n->getChildren()) names.push_back(c->getName());
    return names;
}

// The common ground of the tests: a stage to run scenes and a program folder for files written on
// the spot. Fixture files are found through the search path, so tests can name them without a
// directory.
struct LayoutTest : ::testing::Test {
    Stage stage;
    ProgramFolder folder;

    LayoutTest()
    {
        folder.setSearchPaths({kFixtures});
        Label::setDefaultFontFile(kSans);
    }
    ~LayoutTest() override
    {
        // Registered layouts outlive the test object and take precedence over files, so one left
        // behind would shadow a file of the same name in a later test.
        CSLoader::clearRegisteredLayouts();
        Label::setDefaultFontFile("");
    }

    // The length is passed along, so text that is empty or contains odd bytes reaches the loader
    // whole and does not depend on a terminator.
    Node* load(const std::string& text) { return CSLoader::createNodeFromData(text.data(), text.size(), "test.csb"); }
};

// ---- every kind and property -------------------------------------------------

TEST_F(LayoutTest, FixtureWithEveryKindArrivesIntact)
{
    Node* root = CSLoader::createNode("AllKinds.csb");
    ASSERT_NE(root, nullptr);
    // The caller gets a loose tree: it has no parent yet and nothing in it runs until it is added
    // to a running scene.
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_FALSE(root->isRunning());

    // One row per node, covering the properties that exist on every node. What belongs to one kind
    // only is checked further down.
    struct Expected {
        const char* name;
        // A reference, because type_info objects cannot be copied. What typeid refers to lives
        // until the program ends.
        const std::type_info& type;
        int tag, z;
        bool visible;
        int touch;  // -1 for plain nodes
    };
    const Expected table[] = {
        {"AllKinds", typeid(Node), 1, 0, true, -1},           {"Panel", typeid(ui::Layout), 10, 2, true, 1},
        {"Sprite", typeid(Sprite), 11, 0, true, -1},          {"Image", typeid(ui::ImageView), 12, 0, true, 1},
        {"Btn", typeid(ui::Button), 13, 0, true, 1},          {"OffBtn", typeid(ui::Button), 14, 0, true, 1},
        {"Label", typeid(ui::Text), 15, 0, true, 0},          {"AutoText", typeid(ui::Text), 16, 0, true, 0},
        {"Clip", typeid(ui::Layout), 17, 0, true, 0},         {"Clipped", typeid(ui::ImageView), -1, 0, true, 0},
        {"IconFrame1", typeid(ui::Widget), 21, 0, true, 0},   {"IconImg", typeid(ui::ImageView), -1, 0, true, 0},
        {"NameText", typeid(ui::Text), -1, 0, true, 0},       {"UserName", typeid(ui::TextField), 31, 100, true, 1},
        {"PassWord", typeid(ui::TextField), 32, 100, true, 1}, {"Bar", typeid(ui::LoadingBar), 41, 0, true, 0},
        {"Volume", typeid(ui::Slider), 42, 0, true, 1},       {"Hidden", typeid(Node), 51, -1, false, -1},
        {"Inside", typeid(Sprite), -1, 0, true, -1},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.name);
        Node* n = findNode(root, e.name);
        ASSERT_NE(n, nullptr);
        // typeid compares the exact class. A dynamic_cast would also accept a subclass, such as a
        // Button where a plain Widget is expected.
        EXPECT_EQ(typeid(*n), e.type);
        EXPECT_EQ(n->getTag(), e.tag);
        // The same z values explain the child order checked below: "Hidden" with -1 comes first,
        // "Panel" with 2 follows the nodes at 0, and the two text fields at 100 come last.
        EXPECT_EQ(n->getLocalZOrder(), e.z);
        EXPECT_EQ(n->isVisible(), e.visible);
        auto* w = dynamic_cast<ui::Widget*>(n);
        // Plain nodes have no touch flag, so they map to -1. Widgets give 0 or 1.
        EXPECT_EQ(w ? int(w->isTouchEnabled()) : -1, e.touch);
    }

    // Child order: by z, then in file order.
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"Hidden", "IconFrame1", "IconFrame2", "Bar", "Volume",
                                                          "Panel", "UserName", "PassWord"}));
    auto* panel = find<ui::Layout>(root, "Panel");
    EXPECT_EQ(childNames(panel), (std::vector<std::string>{"Sprite", "Image", "Btn", "OffBtn", "Label", "AutoText", "Clip"}));

    // Geometry and look.
    EXPECT_EQ(panel->getPosition(), Vec2(40, 380));
    EXPECT_EQ(panel->getAnchorPoint(), Vec2::ZERO);
    EXPECT_EQ(panel->getContentSize(), Size(600, 300));
    EXPECT_EQ(panel->getBackGroundColorType(), ui::Layout::BackGroundColorType::SOLID);
    EXPECT_EQ(panel->getBackGroundColor(), Color3B(0x33, 0x44, 0x55));
    EXPECT_EQ(panel->getBackGroundColorOpacity(), 200);
    EXPECT_FALSE(panel->isClippingEnabled());
    EXPECT_FALSE(panel->isSwallowTouches());
    EXPECT_FALSE(panel->isCascadeOpacityEnabled());
    EXPECT_EQ(panel->getActionTag(), 10);

    auto* sprite = find<Sprite>(root, "Sprite");
    // Only a part of the name is looked for, so a directory in front of the name does not matter.
    EXPECT_NE(sprite->getResourceName().find("AllKinds/red.png"), std::string::npos);
    EXPECT_EQ(sprite->getContentSize(), Size(40, 20));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 2.f);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 1.5f);
    EXPECT_FLOAT_EQ(sprite->getRotation(), 15.f);
    EXPECT_FLOAT_EQ(sprite->getSkewX(), 5.f);
    EXPECT_EQ(sprite->getOpacity(), 200);
    EXPECT_EQ(sprite->getColor(), Color3B(0xff, 0xcc, 0xaa));
    EXPECT_TRUE(sprite->isCascadeOpacityEnabled());
    EXPECT_TRUE(sprite->isCascadeColorEnabled());

    auto* image = find<ui::ImageView>(root, "Image");
    EXPECT_EQ(image->getTextureFile(), "AllKinds/green.png");
    // With this flag off, the size from the layout stands and the image is fitted to it.
    EXPECT_FALSE(image->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(image->getContentSize(), Size(80, 40));
    EXPECT_EQ(image->getAnchorPoint(), Vec2::ZERO);

    auto* btn = find<ui::Button>(root, "Btn");
    EXPECT_EQ(btn->getStateFile(ui::Button::State::NORMAL), "AllKinds/blue.png");
    EXPECT_EQ(btn->getStateFile(ui::Button::State::PRESSED), "AllKinds/green.png");
    EXPECT_EQ(btn->getStateFile(ui::Button::State::DISABLED), "AllKinds/gray.png");
    EXPECT_EQ(btn->getContentSize(), Size(60, 30));
    EXPECT_EQ(btn->getTitleText(), "Go");
    EXPECT_FLOAT_EQ(btn->getTitleFontSize(), 18.f);
    EXPECT_EQ(btn->getTitleColor(), Color3B(0xff, 0xff, 0x00));
    EXPECT_TRUE(btn->isEnabled());
    auto* off = find<ui::Button>(root, "OffBtn");
    EXPECT_FALSE(off->isEnabled());
    EXPECT_FALSE(off->isBright());
    // The font name is kept as the layout gives it.
    EXPECT_EQ(off->getTitleFontName(), "NoSuchFont.ttf");

    auto* label = find<ui::Text>(root, "Label");
    EXPECT_EQ(label->getString(), "Hello \xC3\xB7 world");
    EXPECT_FLOAT_EQ(label->getFontSize(), 24.f);
    EXPECT_EQ(label->getTextColor(), Color4B(0x68, 0xb3, 0xe1, 255));
    EXPECT_EQ(label->getTextHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_EQ(label->getTextVerticalAlignment(), TextVAlignment::CENTER);
    EXPECT_EQ(label->getContentSize(), Size(240, 40));
    auto* autoText = find<ui::Text>(root, "AutoText");
    // This text takes its size from its content, so the exact width depends on the font and only a
    // positive one is required.
    EXPECT_TRUE(autoText->isIgnoreContentAdaptWithSize());
    EXPECT_GT(autoText->getContentSize().width, 0.f);

    auto* clip = find<ui::Layout>(root, "Clip");
    EXPECT_TRUE(clip->isClippingEnabled());
    EXPECT_EQ(clip->getBackGroundImageFile(), "AllKinds/checker.png");

    auto* user = find<ui::TextField>(root, "UserName");
    EXPECT_EQ(user->getString(), "bob");
    EXPECT_EQ(user->getPlaceHolder(), "user name");
    EXPECT_FLOAT_EQ(user->getFontSize(), 22.f);
    EXPECT_EQ(user->getMaxLength(), 12);
    EXPECT_TRUE(user->isMaxLengthEnabled());
    EXPECT_FALSE(user->isPasswordEnabled());
    EXPECT_EQ(user->getContentSize(), Size(300, 40));
    auto* pass = find<ui::TextField>(root, "PassWord");
    EXPECT_TRUE(pass->isPasswordEnabled());
    EXPECT_EQ(pass->getString(), "abc");
    // Only the displayed text is masked, with one sign for each of the three letters. getString
    // still returns what was entered.
    EXPECT_EQ(pass->getDisplayedString(), "###");

    auto* bar = find<ui::LoadingBar>(root, "Bar");
    EXPECT_EQ(bar->getTextureFile(), "AllKinds/bar.png");
    EXPECT_EQ(bar->getDirection(), ui::LoadingBar::Direction::RIGHT);
    EXPECT_FLOAT_EQ(bar->getPercent(), 40.f);
    auto* volume = find<ui::Slider>(root, "Volume");
    EXPECT_EQ(volume->getBarFile(), "AllKinds/track.png");
    EXPECT_EQ(volume->getProgressBarFile(), "AllKinds/bar.png");
    EXPECT_EQ(volume->getMaxPercent(), 200);
    // The slider's value counts up to its own maximum: 50 of 200 is a quarter of the way, not
    // half.
    EXPECT_EQ(volume->getPercent(), 50);

    // Same names under differently named parents stay apart.
    EXPECT_EQ(find<ui::ImageView>(findNode(root, "IconFrame2"), "IconImg")->getTextureFile(), "AllKinds/blue.png");

    // A second call builds a tree of its own.
    Node* again = CSLoader::createNode("AllKinds.csb");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, root);
    auto* btn2 = find<ui::Button>(again, "Btn");
    EXPECT_NE(btn2, btn);
    // The first tree is altered in two ways, a title and a removed branch. If the trees shared
    // nodes, the checks on the second one would show it.
    btn->setTitleText("Changed");
    findNode(root, "Panel")->removeAllChildren();
    EXPECT_EQ(btn2->getTitleText(), "Go");
    EXPECT_EQ(findNode(again, "Panel")->getChildrenCount(), 7u);
}

// The file is not compared with the written text directly, because its spacing and order may
// differ. Instead the written form is parsed and written again, and the two written forms must
// match byte for byte.
TEST_F(LayoutTest, WrittenLayoutReadsBackTheSame)
{
    layout::LayoutDesc desc;
    std::string error;
    ASSERT_TRUE(layout::parseLayout(readFile(kFixtures + "AllKinds.csb"), desc, error)) << error;
    const std::string once = layout::writeLayout(desc);
    layout::LayoutDesc back;
    // On failure this prints the written text along with the error, since the parser has refused
    // something the writer produced.
    ASSERT_TRUE(layout::parseLayout(once, back, error)) << error << "\n" << once;
    EXPECT_EQ(layout::writeLayout(back), once);
    // Defaults are left out, so a plain button is one short line.
    EXPECT_NE(once.find("{\"kind\": \"ImageView\", \"name\": \"Clipped\", \"pos\": [50, 25], \"image\": "
                        "\"AllKinds/red.png\"}"),
              std::string::npos)
        << once;
}

TEST_F(LayoutTest, RegisteredLayoutShadowsFilesUntilUnregistered)
{
    LogRecorder log;
    // The layout never touches the disk: the builder registers it under a file name and createNode
    // finds it there.
    layout::LayoutBuilder(layout::panel("Panel1", 1280, 720).touch(true).child(layout::node("PosNode").opacity(128)))
        .registerAs("Panels.csb");
    Node* root = CSLoader::createNode("Panels.csb");
    ASSERT_NE(root, nullptr);
    auto* panel = dynamic_cast<ui::Layout*>(root);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isTouchEnabled());
    EXPECT_EQ(findNode(root, "PosNode")->getOpacity(), 128);

    CSLoader::unregisterLayout("Panels.csb");
    // With the registration gone the loader turns to the files again, and as there is none of this
    // name the result is null and a log line naming it.
    EXPECT_EQ(CSLoader::createNode("Panels.csb"), nullptr);
    EXPECT_TRUE(log.contains("Panels.csb"));
}

// ---- malformed layouts ---------------------------------------------------------

std::string doc(const std::string& root, const std::string& extra = "")
{
    // Wraps a root in a version 1 document: doc("{}") gives {"version": 1, "root": {}}. `extra` is
    // placed right behind the root, so it must bring its own leading comma.
    return "{\"version\": 1, \"root\": " + root + extra + "}";
}

// The count includes the innermost node: nested(1) is "{}" and nested(3) has two wrappers around
// it. The document's root is therefore level 1.
std::string nested(int levels)
{
    std::string s = "{}";
    for (int i = 1; i < levels; ++i) s = "{\"children\": [" + s + "]}";
    return s;
}

// The parent counts as a node too, so n children make n + 1 nodes: 20000 children go one past the
// limit and 19999 meet it exactly.
std::string manyChildren(std::size_t n)
{
    std::string s = "{\"children\": [";
    for (std::size_t i = 0; i < n; ++i) s += i ? ",{}" : "{}";
    return s + "]}";
}

// zeros(3) gives "0,0,0". These entries are not valid nodes, yet the case built from them expects
// the message about too many nodes, so the limit has to be applied before the entries themselves
// are looked at.
std::string zeros(std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += i ? ",0" : "0";
    return s;
}

// Puts a timeline behind an empty root, with the leading comma that doc() needs, so nothing but
// the timeline can be the cause of a refusal.
std::string timeline(const std::string& body)
{
    return doc("{}", ", \"timeline\": " + body);
}

// Each case must be refused for its own reason: the log has to contain that reason, so a text
// turned down on other grounds fails the test.
TEST_F(LayoutTest, MalformedLayoutsGiveNullAndALogLine)
{
    // A good layout serves as the source for the truncated texts, so that cutting is the only
    // thing wrong with them.
    const std::string fixture = readFile(kFixtures + "AllKinds.csb");
    struct Case {
        const char* what;
        std::string text;
        // A part of the expected log line, not the whole of it.
        const char* reason;
    };
    // Several cases sit just past a limit: a name of 257 bytes where 256 are allowed, nesting of
    // 65 where 64 is. The one-byte truncation cuts at the last closing brace, so a line break at
    // the file's end cannot make it harmless. The oversized text is a valid document followed by
    // spaces, which leaves its size as the only ground for refusal.
    const Case cases[] = {
        {"empty", "", "empty"},
        {"truncated in half", fixture.substr(0, fixture.size() / 2), "not valid JSON"},
        {"truncated by one byte", fixture.substr(0, fixture.rfind('}')), "not valid JSON"},
        {"not JSON", "hello", "not valid JSON"},
        {"trailing text", doc("{}") + " x", "not valid JSON"},
        {"repeated member", "{\"version\": 1, \"version\": 1, \"root\": {}}", "not valid JSON"},
        {"NaN", doc("{\"rotation\": NaN}"), "not valid JSON"},
        {"document not an object", "[1]", "the document must be an object"},
        {"missing version", "{\"root\": {}}", "\"version\" is missing"},
        {"later version", "{\"version\": 2, \"root\": {}}", "format version 2"},
        {"version as text", "{\"version\": \"1\", \"root\": {}}", "\"version\" must be"},
        {"missing root", "{\"version\": 1}", "\"root\" is missing"},
        {"root not an object", doc("[]"), "node root: must be an object"},
        {"child not an object", doc("{\"children\": [3]}"), "node root/0: must be an object"},
        {"bad UTF-8 byte", doc("{\"name\": \"a\xFF\"}"), "not UTF-8"},
        {"overlong UTF-8", doc("{\"name\": \"\xC0\xAF\"}"), "not UTF-8"},
        {"escaped lone surrogate", doc("{\"name\": \"\\udc00\"}"), "UTF-8"},
        {"escaped NUL", doc("{\"image\": \"a\\u0000b\", \"kind\": \"Sprite\"}"), "NUL"},
        {"name too long", doc("{\"name\": \"" + std::string(257, 'n') + "\"}"), "longer than 256 bytes"},
        {"text position", doc("{\"pos\": \"640,200\"}"), "\"pos\" must be two numbers"},
        {"text tag", doc("{\"tag\": \"5\"}"), "\"tag\" must be a whole number"},
        {"number for a flag", doc("{\"visible\": 1}"), "\"visible\" must be true or false"},
        {"children not a list", doc("{\"children\": {}}"), "\"children\" must be a list"},
        {"one-number pair", doc("{\"anchor\": [1]}"), "\"anchor\" must be two numbers"},
        {"colour name", doc("{\"color\": \"red\"}"), "\"color\" must be a colour"},
        {"unknown choice", doc("{\"kind\": \"Text\", \"hAlign\": \"middle\"}"), "\"hAlign\" must be one of"},
        {"opacity too high", doc("{\"opacity\": 300}"), "\"opacity\" must be a whole number from 0 to 255"},
        {"fractional opacity", doc("{\"opacity\": 1.5}"), "\"opacity\" must be a whole number"},
        {"infinite number", doc("{\"rotation\": 1e999}"), "is not a number"},
        {"number beyond a float", doc("{\"rotation\": 1e300}"), "\"rotation\" must be a number from"},
        {"huge position", doc("{\"pos\": [1e7, 0]}"), "\"pos\" must be a number from"},
        {"negative size", doc("{\"size\": [-1, 5]}"), "\"size\" must be a number from 0"},
        {"negative action tag", doc("{\"actionTag\": -3}"), "\"actionTag\""},
        {"empty password style", doc("{\"kind\": \"TextField\", \"passwordChar\": \"\"}"), "\"passwordChar\""},
        {"percent out of range", doc("{\"kind\": \"LoadingBar\", \"percent\": 101}"), "\"percent\""},
        {"nodes nested 65 deep", doc(nested(65)), "deeper than 64 levels"},
        {"brackets nested 100000 deep", std::string(100000, '['), "not"},
        {"20001 nodes", doc(manyChildren(20000)), "more than 20000 nodes"},
        {"huge child count", doc("{\"children\": [" + zeros(200000) + "]}"), "more than 20000 nodes"},
        {"timeline not an object", timeline("[]"), "timeline: must be an object"},
        {"zero fps", timeline("{\"fps\": 0}"), "\"fps\""},
        {"clip ending early", timeline("{\"clips\": {\"A\": [30, 0]}}"), "ends before it starts"},
        {"clip not a range", timeline("{\"clips\": {\"A\": 30}}"), "must be [start, end]"},
        {"negative frame", timeline("{\"tracks\": [{\"actionTag\": 1, \"keys\": [{\"frame\": -1, \"pos\": [0, 0]}]}]}"),
         "\"frame\""},
        {"keyframe without frame", timeline("{\"tracks\": [{\"actionTag\": 1, \"keys\": [{\"opacity\": 3}]}]}"),
         "\"frame\" is missing"},
        {"track without action tag", timeline("{\"tracks\": [{\"keys\": []}]}"), "\"actionTag\" is missing"},
        {"two keyframes at one frame",
         timeline("{\"tracks\": [{\"actionTag\": 1, \"keys\": [{\"frame\": 0, \"pos\": [0, 0]}]},"
                  " {\"actionTag\": 1, \"keys\": [{\"frame\": 0, \"pos\": [1, 1]}]}]}"),
         "two \"pos\" keyframes at frame 0"},
        {"larger than 4 MB", doc("{}") + std::string(4 * 1024 * 1024, ' '), "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogRecorder log;
        EXPECT_EQ(load(c.text), nullptr);
        // Exactly one line per failed load. The assertion also makes sure that there is a first
        // line to print if the reason below is not found.
        ASSERT_EQ(log.count("cannot load layout"), 1u);
        EXPECT_TRUE(log.contains(c.reason)) << log.lines().front();
    }
}

TEST_F(LayoutTest, LimitsThemselvesAreAccepted)
{
    // These are the counterparts of the refused cases: 64 levels, and 19999 children plus the root
    // for 20000 nodes. Together they fix each limit to an exact number.
    EXPECT_NE(load(doc(nested(64))), nullptr);
    EXPECT_NE(load(doc(manyChildren(19999))), nullptr);
}

TEST_F(LayoutTest, UnknownKindsAndPropertiesAreSkippedWithALogLine)
{
    LogRecorder log;
    // Covers unknown things at three places: a kind, a property of a known kind, and a member of
    // the document itself.
    Node* root = load(doc("{\"children\": [{\"kind\": \"ScrollView\", \"name\": \"Scroll\", \"pos\": [5, 6], "
                          "\"innerSize\": [1, 2]}, {\"kind\": \"Button\", \"name\": \"B\", \"colour\": \"ff0000\"}]}",
                          ", \"comment\": \"made by hand\""));
    ASSERT_NE(root, nullptr);
    Node* scroll = findNode(root, "Scroll");
    ASSERT_NE(scroll, nullptr);
    // The unknown kind becomes a plain node but keeps its name and position, so lookups by name
    // and the placing of its children still work.
    EXPECT_EQ(typeid(*scroll), typeid(Node));
    EXPECT_EQ(scroll->getPosition(), Vec2(5, 6));
    // The misspelt property is skipped on its own, and the button that carries it is built all the
    // same.
    EXPECT_NE(find<ui::Button>(root, "B"), nullptr);
    EXPECT_TRUE(log.contains("unknown kind \"ScrollView\""));
    EXPECT_TRUE(log.contains("property \"colour\" skipped"));
    EXPECT_TRUE(log.contains("property \"comment\" skipped"));
    EXPECT_FALSE(log.contains("innerSize"));  // an unknown kind's properties are all unknown
}

TEST_F(LayoutTest, UnusableFilesGiveNullAndALogLine)
{
    const std::string fixture = readFile(kFixtures + "AllKinds.csb");
    // The first 100 bytes of a good layout end inside the document, so it cannot be complete JSON.
    folder.write("Truncated.csb", fixture.substr(0, 100));
    folder.write("Huge.csb", doc("{}") + std::string(4 * 1024 * 1024, ' '));
    // A directory that bears a layout's name exists but cannot be read as a file.
    folder.makeDir("Folder.csb");
    // The empty name takes the same path as the others: null and one log line.
    for (const char* name : {"Missing.csb", "Truncated.csb", "Huge.csb", "Folder.csb", ""}) {
        SCOPED_TRACE(name);
        LogRecorder log;
        EXPECT_EQ(CSLoader::createNode(name), nullptr);
        EXPECT_EQ(log.count("cannot load layout"), 1u);
    }
}

// ---- parsed once -------------------------------------------------------------------

// A layout whose text, clip and file size stay the same length in every version,
// so that only its bytes and its file time tell the versions apart.
std::string drawerText(const std::string& word, const std::string& clip)
{
    // Callers pass words of three letters and clip names of four to keep the size equal. Action
    // tag 3 ties the two position keys to the text node, giving the file a timeline as well as a
    // tree.
    return layout::LayoutBuilder(layout::node("Drawer").child(layout::text("Word", word).actionTag(3)))
        .clip(clip, 0, 30)
        .posKey(3, 0, 0, 0)
        .posKey(3, 30, 300, 0)
        .text();
}

// Turns a failed load into a fixed string, so the steps below can state an expected failure in the
// same way as an expected word. A tree without a "Word" node gives the same string.
std::string wordOf(Node* root)
{
    auto* word = root ? find<ui::Text>(root, "Word") : nullptr;
    return word ? word->getString() : std::string("<no tree>");
}

TEST_F(LayoutTest, AFileIsParsedOnceAndAgainWhenItChanges)
{
    namespace fs = std::filesystem;
    using Clock = fs::file_time_type::clock;
    const std::string path = folder.write("Drawer.csb", drawerText("one", "Open"));
    const std::string two = drawerText("two", "Shut");
    // If the sizes differed, the size alone would give the change away and the checks on the kept
    // parse would prove nothing.
    ASSERT_EQ(two.size(), drawerText("one", "Open").size());
    // The time is set after the write, because writing stamps the file with the current time.
    const auto writeAt = [&](const std::string& text, fs::file_time_type when) {
        folder.write("Drawer.csb", text);
        fs::last_write_time(path, when);
    };
    // An hour is well past the 2 seconds within which a file time counts as recent, so the loader
    // may go by size and time alone here.
    const fs::file_time_type anHourAgo = Clock::now() - std::chrono::hours(1);
    fs::last_write_time(path, anHourAgo);

    Node* first = CSLoader::createNode("Drawer.csb");
    ASSERT_EQ(wordOf(first), "one");
    // New bytes under the same size and time: every later load still shows the
    // first parse, so none of them parsed the file again.
    writeAt(two, anHourAgo);
    std::vector<Node*> roots{first};
    for (int i = 1; i < 20; ++i) {
        SCOPED_TRACE(i);
        roots.push_back(CSLoader::createNode("Drawer.csb"));
        EXPECT_EQ(wordOf(roots.back()), "one");
        // Trees and timelines must come from the same kept parse. "Open" exists only in the first
        // version and "Shut" only in the second, so a mix of the two would show.
        ActionTimeline* t = CSLoader::createTimeline("Drawer.csb");
        EXPECT_TRUE(t->hasClip("Open"));
        EXPECT_FALSE(t->hasClip("Shut"));
    }
    // Each load built a tree of its own.
    find<ui::Text>(roots[3], "Word")->setString("own");
    // The inner loop meets each pair of trees once, 190 pairs for 20 trees. Only tree 3 had its
    // word changed, so any other tree showing "own" would share nodes with it.
    for (std::size_t i = 0; i < roots.size(); ++i) {
        SCOPED_TRACE(i);
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(roots[i], roots[j]);
        EXPECT_EQ(wordOf(roots[i]), i == 3 ? "own" : "one");
    }

    // The steps build on each other: each one finds the file and the kept parse as the step before
    // left them, so they cannot be reordered freely.
    struct Step {
        const char* name;
        std::string text;
        fs::file_time_type when;
        std::string expected;  // the word shown, "<no tree>" for a failed load
    };
    // Times are counted from the old file time, so later(1) is still almost an hour ago and counts
    // as settled.
    const auto later = [&](int seconds) { return anHourAgo + std::chrono::seconds(seconds); };
    // A file time that is not 2 s old when the file is read, so its grain may hide
    // a rewrite (a little ahead of the clock here, so that a slow run cannot age it).
    const fs::file_time_type recent = Clock::now() + std::chrono::seconds(10);
    // The third step writes "old" with the size and time that the first step had for "two". Had
    // the parse of "two" survived the broken file in between, that word would show up again.
    const std::vector<Step> steps = {
        {"a newer file time", two, later(1), "two"},
        {"broken", std::string(two.size(), '{'), later(2), "<no tree>"},
        // The failed parse dropped the kept one: the size and time it had read anew.
        {"good again at the kept size and time", drawerText("old", "Open"), later(1), "old"},
        {"a recent write", drawerText("six", "Open"), recent, "six"},
        // Same size, same time: the bytes decide.
        {"rewritten at once", drawerText("ten", "Open"), recent, "ten"},
        {"unchanged since", drawerText("ten", "Open"), recent, "ten"},
        {"settled again", drawerText("old", "Open"), later(3), "old"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        writeAt(step.text, step.when);
        EXPECT_EQ(wordOf(CSLoader::createNode("Drawer.csb")), step.expected);
    }

    // Dropped kept parses are read again.
    writeAt(two, later(3));
    // The file now holds "two" under the size and old time of the last step, so the kept "old" is
    // still shown. Only dropping the kept parses makes the loader read the new bytes.
    EXPECT_EQ(wordOf(CSLoader::createNode("Drawer.csb")), "old");
    CSLoader::purgeCache();
    EXPECT_EQ(wordOf(CSLoader::createNode("Drawer.csb")), "two");
}

TEST_F(LayoutTest, CorpusOfTheFuzzerLoadsWithoutHarm)
{
    std::size_t files = 0;
    // The loop has one demand for all the files, that loading them returns, and a stricter one for
    // the seeds marked as good.
    for (const auto& entry : std::filesystem::directory_iterator(kSource + "/tests/fuzz/corpus/layout")) {
        const std::string data = readFile(entry.path().string());
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const bool built = loadLayoutBytes(reinterpret_cast<const uint8_t*>(data.data()), data.size());
        // Seeds named "ok-..." are good layouts; the rest may be anything.
        if (name.rfind("ok-", 0) == 0) {
            EXPECT_TRUE(built);
        }
        ++files;
    }
    // Guards against a corpus directory that has lost its files, where the loop would have nothing
    // to check and the test would pass.
    EXPECT_GE(files, 10u);
}

// ---- timelines -------------------------------------------------------------------

// "TabLayer.csb": the settings board slides in with "SetOpen" (frames 0-30) and out
// with "SetClose" (30-60); its close button turns and shows up halfway; a node
// outside the board has a track too.
struct TimelineTest : LayoutTest {
    // The scene is created before the constructor body runs, and the loaded tree is added to it
    // there. The pointers below it refer to nodes inside that tree.
    Scene* scene = Scene::create();
    Node* root = nullptr;
    Node* board = nullptr;
    Node* close = nullptr;
    Node* other = nullptr;
    // Counts how often a last-frame callback ran, across all the timelines a test starts.
    int calls = 0;
    // Started timelines stay inspectable after they leave their node.
    Vector<ActionTimeline*> started;

    // The base fixture is complete by now, so its folder can take the file. The layout is written
    // and then loaded by name, which lets timelines be created from the same file later.
    TimelineTest()
    {
        using namespace layout;
        LayoutBuilder(node("TabLayer")
                          .child(imageView("SetBgImg").actionTag(3).pos(640, -200).child(
                              button("CloseBtn").actionTag(4).pos(10, 10)))
                          .child(node("Other").actionTag(5)))
            .clip("SetOpen", 0, 30)
            .clip("SetClose", 30, 60)
            .posKey(3, 0, 640, -200)
            .posKey(3, 30, 640, 360)
            .posKey(3, 60, 640, -200)
            .opacityKey(3, 0, 0)
            .opacityKey(3, 30, 255)
            .rotationKey(4, 0, 0)
            .rotationKey(4, 30, 90)
            .visibleKey(4, 0, false)
            .visibleKey(4, 15, true)
            .posKey(5, 0, 0, 0)
            .posKey(5, 30, 100, 100)
            .writeFile(folder.path("TabLayer.csb"));
        root = CSLoader::createNode("TabLayer.csb");
        scene->addChild(root);
        stage.run(scene);
        board = findNode(root, "SetBgImg");
        close = findNode(root, "CloseBtn");
        other = findNode(root, "Other");
    }

    // The order matters to the tests: the timeline gets its target through runAction before play,
    // so that play can put the clip's first frame on the nodes at once. It is kept in `started`,
    // so its state can be read after it has left the board.
    ActionTimeline* start(const std::string& clip)
    {
        auto* t = CSLoader::createTimeline("TabLayer.csb");
        started.pushBack(t);
        board->runAction(t);
        t->play(clip, false);
        t->setLastFrameCallFunc([this] { ++calls; });
        return t;
    }
};

TEST_F(TimelineTest, ClipAnimatesTheSubtreeAndEndsOnItsLastFrame)
{
    ActionTimeline* t = start("SetOpen");
    EXPECT_EQ(board->getPosition(), Vec2(640, -200));  // the start frame at once
    EXPECT_EQ(board->getOpacity(), 0);
    // Two tracks on the board, position and opacity, and two on the close button, rotation and
    // visibility. The position track of "Other" finds no node below the board and is not counted.
    EXPECT_EQ(t->getBoundTrackCount(), 4u);

    // Stops one frame short of the visibility key at 15, so the next step shows that the switch
    // happens on that frame and not before.
    stage.advance(14 * kFrame);
    EXPECT_FALSE(close->isVisible());
    stage.step();  // frame 15
    // Frame 15 is halfway through 30: -200 + 560 / 2 = 80. The opacity is halfway at 127.5, so the
    // check allows for rounding either way.
    EXPECT_NEAR(board->getPositionY(), 80.f, 0.01f);
    EXPECT_NEAR(board->getOpacity(), 128, 1);
    EXPECT_NEAR(close->getRotation(), 45.f, 0.01f);
    EXPECT_TRUE(close->isVisible());
    EXPECT_EQ(calls, 0);

    stage.advance(15 * kFrame);  // 0.5 s: frame 30
    EXPECT_EQ(board->getPosition(), Vec2(640, 360));
    EXPECT_EQ(board->getOpacity(), 255);
    EXPECT_FLOAT_EQ(close->getRotation(), 90.f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(t->isPlaying());
    // The timeline rests on the clip's last frame and does not run on into frames 31 to 60, which
    // belong to "SetClose".
    EXPECT_EQ(t->getCurrentFrame(), 30);
    // Ended: it left the node at that tick.
    EXPECT_EQ(stage.actionCount(board), 0u);

    // Another second passes to show that the end is reported once and that nothing moves the board
    // afterwards.
    stage.advance(1.f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(board->getPosition(), Vec2(640, 360));
    // Outside the target's subtree: untouched.
    EXPECT_EQ(other->getPosition(), Vec2::ZERO);
}

TEST_F(TimelineTest, UnknownClipDoesNothingAndNeverCallsBack)
{
    LogRecorder log;
    ActionTimeline* t = start("NoSuchClip");
    stage.advance(1.f);
    EXPECT_EQ(board->getPosition(), Vec2(640, -200));
    // An opacity of 255 and a visible button show that no frame was applied: frame 0 would have
    // set the opacity to 0 and hidden the button.
    EXPECT_EQ(board->getOpacity(), 255);
    EXPECT_TRUE(close->isVisible());
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(t->isPlaying());
    EXPECT_TRUE(log.contains("NoSuchClip"));
    // Nothing to play: it left the node.
    EXPECT_EQ(stage.actionCount(board), 0u);
}

// A drawer opened again and again leaves no timeline behind: each leaves the node
// at its end.
TEST_F(TimelineTest, ADrawerOpenedTwentyTimesKeepsNoEndedTimeline)
{
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        // Even rounds open and odd rounds close. Both clips last 30 frames, so the 10 and 20
        // frames below fit either of them.
        start(i % 2 ? "SetClose" : "SetOpen");
        stage.advance(10 * kFrame);
        // Exactly one timeline is on the board in mid-clip. If ended ones stayed, the second round
        // would already count 2.
        EXPECT_EQ(stage.actionCount(board), 1u);
        stage.advance(20 * kFrame);
        EXPECT_EQ(calls, i + 1);
        EXPECT_EQ(stage.actionCount(board), 0u);
        // The end position can be compared exactly, because the last key's value is applied as it
        // is, without interpolation.
        EXPECT_EQ(board->getPositionY(), i % 2 ? -200.f : 360.f);
    }
}

// What keeps a timeline on its node, and what ends it.
TEST_F(TimelineTest, OnlyAnEndedPlayLeavesTheNode)
{
    // `use` decides what happens to the timeline after it was put on the board, and `stays`
    // whether it is still there once 2 seconds have passed.
    struct Case {
        const char* name;
        std::function<void(ActionTimeline*)> use;  // on a fresh timeline running on the board
        bool stays;
    };
    const std::vector<Case> cases = {
        {"never played", [](ActionTimeline*) {}, true},
        {"looping", [](ActionTimeline* t) { t->play("SetOpen", true); }, true},
        {"paused at a frame", [](ActionTimeline* t) { t->gotoFrameAndPause(12); }, true},
        {"paused while playing",
         [](ActionTimeline* t) {
             t->play("SetOpen", false);
             t->pause();
         },
         true},
        {"played again from its end",
         [](ActionTimeline* t) {
             t->play("SetOpen", false);
             // The callback starts a new play at the very moment the old one ends, so the timeline
             // must look again after calling it before it leaves the node.
             t->setLastFrameCallFunc([t] { t->play("SetOpen", true); });
         },
         true},
        {"played to its end", [](ActionTimeline* t) { t->play("SetOpen", false); }, false},
        {"unknown clip", [](ActionTimeline* t) { t->play("NoSuchClip", false); }, false},
        {"paused at its end",
         [](ActionTimeline* t) {
             t->play("SetOpen", false);
             // Pausing from the callback counts as being in use too, although the play itself is
             // over.
             t->setLastFrameCallFunc([t] { t->gotoFrameAndPause(0); });
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the timelines that stayed from the case before. Otherwise they would be counted
        // here and would move the same nodes.
        board->stopAllActions();
        ActionTimeline* t = CSLoader::createTimeline("TabLayer.csb");
        started.pushBack(t);
        board->runAction(t);
        c.use(t);
        // Two seconds are 120 frames, four times the length of a clip, so whatever is going to end
        // has ended by then.
        stage.advance(2.f);
        EXPECT_EQ(stage.actionCount(board), c.stays ? 1u : 0u);
        // A timeline that left the node has no target any more. It can still be asked because
        // `started` holds it.
        EXPECT_EQ(t->getTarget() == board, c.stays);
    }
}

// Both timelines write the board's position in every tick. They are applied in the order in which
// they were started, so what the later one writes stays.
TEST_F(TimelineTest, LaterTimelineWinsOnPosition)
{
    start("SetOpen");
    stage.advance(10 * kFrame);
    start("SetClose");  // starts at frame 30: y 360
    EXPECT_EQ(board->getPositionY(), 360.f);
    stage.step();
    // One frame moves the board by 560 / 30, about 18.67, which takes it from 360 to about 341.33.
    EXPECT_NEAR(board->getPositionY(), 360.f - 560.f / 30.f, 0.01f);
    // The first one ends at this tick and applies its end (y 360) first.
    stage.advance(19 * kFrame);
    // The first timeline has had 10 + 1 + 19 = 30 frames and has ended. The second is at its 20th,
    // so y is 360 - 373.33 = -13.33, not the 360 that the first one has just written.
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(board->getPositionY(), 360.f - 560.f * 20.f / 30.f, 0.01f);
    stage.advance(10 * kFrame);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(board->getPositionY(), -200.f);
}

TEST_F(TimelineTest, StoppingTheNodeStopsTheTimeline)
{
    // Two ways for a timeline to lose its node in mid-clip: the node leaves the tree, or its
    // actions are stopped directly.
    const std::function<void(Node*)> stoppers[] = {
        [](Node* n) { n->removeFromParentAndCleanup(true); },
        [](Node* n) { n->stopAllActions(); },
    };
    for (const auto& stopNow : stoppers) {
        // Both rounds use the same board, so position and counter go back to their starting values
        // first.
        board->setPosition(640, -200);
        calls = 0;
        start("SetOpen");
        stage.advance(5 * kFrame);
        const Vec2 at = board->getPosition();
        // Removal from the parent gives up the parent's reference. The guard keeps the board
        // alive, so that it can be examined and put back.
        RefGuard keep(board);
        stopNow(board);
        EXPECT_EQ(stage.actionCount(board), 0u);
        stage.advance(1.f);
        EXPECT_EQ(board->getPosition(), at);
        EXPECT_EQ(calls, 0);
        // Only the first way detaches the board, and the next round needs it in the running scene
        // again.
        if (!board->getParent()) root->addChild(board);
    }
}

TEST_F(LayoutTest, TimelineWithoutClipsIsEmptyAndHarmless)
{
    layout::LayoutBuilder(layout::node("Plain").child(layout::node("Child").actionTag(1).pos(3, 4)))
        .writeFile(folder.path("Plain.csb"));
    auto* scene = Scene::create();
    Node* root = CSLoader::createNode("Plain.csb");
    scene->addChild(root);
    stage.run(scene);
    // A layout without a timeline and a file that does not exist are treated alike: the caller
    // gets an empty timeline instead of null and need not check for one.
    for (const char* file : {"Plain.csb", "Missing.csb"}) {
        SCOPED_TRACE(file);
        LogRecorder log;
        ActionTimeline* t = CSLoader::createTimeline(file);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->isEmpty());
        // Read before play is called, so the one line comes from creating the timeline and not
        // from the clip name it lacks.
        EXPECT_EQ(log.lines().size(), 1u);
        int calls = 0;
        root->runAction(t);
        t->play("SetOpen", false);
        t->setLastFrameCallFunc([&] { ++calls; });
        stage.advance(1.f);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(findNode(root, "Child")->getPosition(), Vec2(3, 4));
        // The callback refers to the local `calls`, so the timeline is taken off the node while
        // that variable still exists. It also leaves the node free for the second round.
        root->stopAllActions();
    }
}

// ---- checks, pictures and the documented example ------------------------------------

TEST_F(LayoutTest, CheckReportsProblemsOfOneSearchScopeOnly)
{
    // This fixture uses the name "IconImg" under two parents with different names, and that must
    // not be reported as a duplicate.
    EXPECT_TRUE(layout::checkLayoutFile("AllKinds.csb").ok()) << layout::formatReport(layout::checkLayoutFile("AllKinds.csb"));

    const layout::CheckReport report = layout::checkLayoutFile("Problems.csb");
    const char* expected[] = {
        "property \"colour\" skipped",
        "duplicate name \"OkBtn\" in one search scope: root/0/0 and root/0/1/0",
        "node root/0/2 \"Panel\" has the name of one of its ancestors",
        "node root/1 \"OffScreen\" lies outside the design area",
    };
    // The problems are compared by position, so their order is part of the expectation. Equal
    // counts must be asserted first, or the loop could read past the end of the report.
    ASSERT_EQ(report.problems.size(), std::size(expected)) << layout::formatReport(report);
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_NE(report.problems[i].find(expected[i]), std::string::npos);
    const layout::NodeReport* off = report.find("OffScreen");
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->kind, "ImageView");
    // The box starts at x 1450, beyond the 1280 units of the design width, which is why the node
    // is reported as outside.
    EXPECT_EQ(off->worldBox, Rect(1450, 310, 100, 100));

    const layout::CheckReport missing = layout::checkLayoutFile("Missing.csb");
    // A file that cannot be loaded is a failed check with no nodes, not an empty layout that
    // passes.
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.nodes.empty());
}

// The drawer lies off the design area until its clip "Open" has slid it in: checked
// at the clip's end, its boxes are those of the open drawer and nothing is outside.
TEST_F(LayoutTest, CheckTakesTheBoxesAtTheEndOfAClip)
{
    // An empty clip name checks the layout as the file describes it. Closed, the panel starts at
    // 1360 and lies beyond 1280. Open, it reaches from 1010 to 1250 and fits.
    const struct {
        const char* clip;
        Rect panel;
        bool ok;
    } rows[] = {
        {"", Rect(1360, 170, 240, 420), false},
        {"Open", Rect(1010, 170, 240, 420), true},
        {"Close", Rect(1360, 170, 240, 420), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.clip);
        layout::CheckOptions options;
        options.clip = row.clip;
        const layout::CheckReport report = layout::checkLayoutFile("Drawer.csb", options);
        EXPECT_EQ(report.ok(), row.ok) << layout::formatReport(report);
        const layout::NodeReport* panel = report.find("DrawerPanel");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->worldBox, row.panel);
        const layout::NodeReport* button = report.find("DrawerBtn");
        ASSERT_NE(button, nullptr);
        // The button is a child of the panel, so it keeps its distance of 80 from the panel's left
        // edge: 1440 when closed, 1090 when open. Its y stays the same because the drawer moves
        // sideways only.
        EXPECT_EQ(button->worldBox, Rect(row.panel.origin.x + 80, 360, 80, 40));
    }
    layout::CheckOptions unknown;
    // "Open" is the beginning of this name, so the check also shows that clip names have to match
    // in full.
    unknown.clip = "Opened";
    const layout::CheckReport report = layout::checkLayoutFile("Drawer.csb", unknown);
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_NE(report.problems[0].find("no clip named \"Opened\""), std::string::npos) << report.problems[0];
    // With an unknown clip there is no state to measure, so no boxes are reported, not even those
    // of the closed drawer.
    EXPECT_TRUE(report.nodes.empty());
}

// A preview draws the nodes named in `show` although the file hides them, and
// refuses a name no node has.
TEST_F(LayoutTest, PreviewShowsTheHiddenNodesItIsAskedFor)
{
    // Picture rows count from the top; the hidden panel spans design (100-300, 100-200).
    const int x = 200, y = 720 - 150;
    std::string error;
    Picture plain, shown;
    ASSERT_TRUE(layout::renderPreview("Drawer.csb", {}, plain, error)) << error;
    // The mask removes the lowest byte, the alpha, so black is required at this point whatever its
    // opacity.
    EXPECT_EQ(plain.at(x, y) & 0xFFFFFF00u, 0u);
    layout::PreviewOptions options;
    options.show = {"Secret"};
    ASSERT_TRUE(layout::renderPreview("Drawer.csb", options, shown, error)) << error;
    EXPECT_EQ(shown.at(x, y), 0xFF0000FFu);
    // The rest of the picture is as before.
    EXPECT_EQ(shown.at(640, 360), plain.at(640, 360));

    // With the drawer slid in by its clip, both at once.
    options.clip = "Open";
    // The options still name "Secret", so the shown node and the clip are applied in the same
    // picture.
    ASSERT_TRUE(layout::renderPreview("Drawer.csb", options, shown, error)) << error;
    EXPECT_EQ(shown.at(x, y), 0xFF0000FFu);
    // Design point 1030, 200 lies in the panel only while it is open, since it then spans x 1010
    // to 1250 and y 170 to 590.
    EXPECT_EQ(shown.at(1030, 720 - 200), 0x334455FFu);

    options.show = {"Secret", "Nobody"};
    // One good name does not help: a single unknown one makes the whole preview fail.
    EXPECT_FALSE(layout::renderPreview("Drawer.csb", options, shown, error));
    EXPECT_NE(error.find("no node named \"Nobody\""), std::string::npos) << error;
}

TEST_F(LayoutTest, FixtureLooksLikeItsReferencePicture)
{
    Picture picture, reference;
    std::string error;
    ASSERT_TRUE(layout::renderPreview("AllKinds.csb", {}, picture, error)) << error;
    ASSERT_TRUE(Screenshot::loadPNG(kFixtures + "AllKinds.png", reference));
    double mean = 0, share = 0;
    // Asserted because mean and share start at 0: if the comparison itself failed, they could pass
    // both limits without any pixel having been compared.
    ASSERT_TRUE(Screenshot::compare(picture, reference, 8, mean, share));
    EXPECT_LT(mean, 0.5);
    EXPECT_LT(share, 0.002);
}

TEST_F(LayoutTest, DocumentedExampleIsTheExampleFileAndLoads)
{
    const std::string markdown = readFile(kSource + "/docs/layout-format.md");
    // The comment line and the opening fence must appear in the document exactly like this, line
    // breaks included, or the example is not found.
    const std::string marker = "<!-- example: examples/LoginScene.csb -->\n```json\n";
    const std::size_t begin = markdown.find(marker);
    ASSERT_NE(begin, std::string::npos);
    const std::size_t from = begin + marker.size();
    // Takes the text from behind the marker up to the next fence. The line break before that fence
    // belongs to the block, so the example file has to end with one too.
    const std::string block = markdown.substr(from, markdown.find("```", from) - from);
    EXPECT_EQ(block, readFile(kSource + "/docs/examples/LoginScene.csb"));

    // Replaces the fixture folder, so the names used in the example are looked up next to the
    // example itself.
    folder.setSearchPaths({kSource + "/docs/examples/"});
    LogRecorder log;
    Node* root = load(block);
    ASSERT_NE(root, nullptr);
    // An empty log means more than a successful load: a skipped property or an unknown kind would
    // load as well, but would leave a line.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    EXPECT_NE(find<ui::Button>(root, "LoginBtn"), nullptr);
    EXPECT_TRUE(find<ui::TextField>(root, "PassWord")->isPasswordEnabled());

    // renderPreview takes a name, so the block from the document is registered under one. The
    // lambda is called on the spot and uses EXPECT because ASSERT returns without a value, which a
    // function that returns a layout cannot do.
    CSLoader::registerLayout("LoginScene.csb", [&] {
        layout::LayoutDesc d;
        std::string error;
        EXPECT_TRUE(layout::parseLayout(block, d, error)) << error;
        return d;
    }());
    layout::PreviewOptions options;
    options.clip = "LogoIn";
    Picture picture;
    std::string error;
    ASSERT_TRUE(layout::renderPreview("LoginScene.csb", options, picture, error)) << error;
    // Design heights count upwards and picture rows downwards: y 200 is row 520, and y 580 in the
    // next check is row 140.
    EXPECT_EQ(picture.at(640, 720 - 200), 0x288CDCFFu);  // the button's image at its centre
    EXPECT_EQ(picture.at(640, 720 - 580), 0xFAC828FFu);  // the logo, slid in
}

} // namespace
