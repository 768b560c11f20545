// Values and their conversions, property lists, file lookup through search paths,
// the launch-time dictionary, the 15-bit generator, string formatting and the clock.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/Log.h"
#include "base/Random.h"
#include "base/Ref.h"
#include "base/StringUtils.h"
#include "base/Value.h"
#include "platform/Dictionary.h"
#include "platform/FileUtils.h"

using namespace cocos2d;
namespace fs = std::filesystem;

namespace {

// Collects log lines for the lifetime of the object.
class LogLines {
public:
    LogLines()
    {
        LogCapture::setSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogLines() { LogCapture::setSink(nullptr); }
    std::vector<std::string> lines;
};

// A fresh folder under the system temp folder, removed with the object. Its path
// is kept with "/" separators and a trailing "/", as FileUtils hands paths out.
class TempDir {
public:
    TempDir()
    {
        std::random_device rd;
        const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
        _path = fs::temp_directory_path() /
                ("classbridge_test_" + std::to_string(tick) + "_" + std::to_string(rd()));
        fs::create_directories(_path);
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(_path, ec);
    }
    std::string str() const { return _path.generic_string() + "/"; }

private:
    fs::path _path;
};

void writeFile(const std::string& path, const std::string& contents)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

std::string plist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

// The value under a key, or Value::Null: the lookup callers do for optional keys.
const Value& get(const ValueMap& map, const std::string& key)
{
    const auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}

// Every test runs against a resource root in its own temp folder and leaves the
// defaults behind.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FileUtils::resetForTests();
        fu = FileUtils::getInstance();
        root = tmp.str();
        fu->setDefaultResourceRootPath(root);
        fu->setWritablePath(root + "writable");
    }
    void TearDown() override
    {
        FileUtils::resetForTests();
        AutoreleasePool::getInstance()->clear();
    }

    TempDir tmp;
    std::string root;
    FileUtils* fu = nullptr;
};

// --- Value conversions -------------------------------------------------------------

struct ConversionCase {
    const char* label;
    Value value;
    int asInt;
    float asFloat;
    bool asBool;
    const char* asString;
};

TEST(ValueConversion, MatrixOverEveryType)
{
    const float inf = std::numeric_limits<float>::infinity();
    const ConversionCase cases[] = {
        {"int", Value(6), 6, 6.f, true, "6"},
        {"zero int", Value(0), 0, 0.f, false, "0"},
        {"negative int", Value(-7), -7, -7.f, true, "-7"},
        {"unsigned above int range", Value(4000000000u), INT_MAX, 4e9f, true, "4000000000"},
        {"double", Value(2.9), 2, 2.9f, true, "2.900000"},
        {"negative double", Value(-2.9), -2, -2.9f, true, "-2.900000"},
        {"float", Value(2.5f), 2, 2.5f, true, "2.500000"},
        {"huge double", Value(1e30), INT_MAX, 1e30f, true,
         "1000000000000000019884624838656.000000"},
        {"huge negative double", Value(-1e30), INT_MIN, -1e30f, true,
         "-1000000000000000019884624838656.000000"},
        {"double beyond float", Value(1e300), INT_MAX, inf, true, nullptr},
        {"nan", Value(std::nan("")), 0, std::nanf(""), true, "nan"},
        {"true", Value(true), 1, 1.f, true, "true"},
        {"false", Value(false), 0, 0.f, false, "false"},
        {"digits", Value("7"), 7, 7.f, true, "7"},
        {"letters", Value("abc"), 0, 0.f, true, "abc"},
        {"leading digits", Value("12abc"), 12, 12.f, true, "12abc"},
        {"spaces and sign", Value("  -42"), -42, -42.f, true, "  -42"},
        {"decimal", Value("3.75"), 3, 3.75f, true, "3.75"},
        {"word false", Value("false"), 0, 0.f, false, "false"},
        {"word zero", Value("0"), 0, 0.f, false, "0"},
        {"empty string", Value(""), 0, 0.f, false, ""},
        {"digits beyond int", Value("99999999999"), INT_MAX, 1e11f, true, "99999999999"},
        {"digits beyond 64 bits", Value("-99999999999999999999999"), INT_MIN, -1e23f, true,
         "-99999999999999999999999"},
        {"none", Value(), 0, 0.f, false, ""},
        {"vector", Value(ValueVector{Value(1)}), 0, 0.f, false, ""},
        {"map", Value(ValueMap{{"a", Value(1)}}), 0, 0.f, false, ""},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        if (std::isnan(c.asFloat)) {
            EXPECT_TRUE(std::isnan(c.value.asFloat()));
        } else {
            EXPECT_FLOAT_EQ(c.value.asFloat(), c.asFloat);
        }
        EXPECT_EQ(c.value.asBool(), c.asBool);
        if (c.asString) {
            EXPECT_EQ(c.value.asString(), c.asString);
        }
    }
}

TEST(ValueConversion, UnsignedClampsAndContainersOfOtherTypesAreEmpty)
{
    EXPECT_EQ(Value(-1).asUnsignedInt(), 0u);
    EXPECT_EQ(Value(4000000000u).asUnsignedInt(), 4000000000u);
    EXPECT_EQ(Value(-3.5).asUnsignedInt(), 0u);
    EXPECT_EQ(Value(1e30).asUnsignedInt(), UINT_MAX);
    EXPECT_EQ(Value("99999999999").asUnsignedInt(), UINT_MAX);

    // Writing through the container view of a scalar must not change the scalar.
    Value number(5);
    number.asValueMap()["x"] = Value(1);
    number.asValueVector().push_back(Value(2));
    EXPECT_TRUE(number.asValueMap().empty());
    EXPECT_TRUE(number.asValueVector().empty());
    EXPECT_EQ(number.asInt(), 5);
    EXPECT_TRUE(Value("text").asValueMap().empty());
}

TEST(ValueConversion, AssigningAValueFromInsideItselfKeepsTheData)
{
    const ValueMap inner{{"b", Value(1)}};
    Value copied(ValueMap{{"a", Value(inner)}});
    copied = copied.asValueMap()["a"];
    EXPECT_EQ(copied, Value(inner));

    Value moved(ValueVector{Value(ValueVector{Value("deep")})});
    moved = std::move(moved.asValueVector()[0]);
    EXPECT_EQ(moved, Value(ValueVector{Value("deep")}));
}

// --- Reading property lists -----------------------------------------------------------

TEST_F(FileUtilsTest, ReadsScalarsWithTheirConversions)
{
    writeFile(root + "scalars.plist", plist("<dict>"
                                            "<key>integer</key><integer>6</integer>"
                                            "<key>string</key><string>7</string>"
                                            "<key>real</key><real>2.9</real>"
                                            "<key>yes</key><true/>"
                                            "<key>no</key><false/>"
                                            "<key>wide</key><integer>99999999999</integer>"
                                            "</dict>"));
    LogLines log;
    const ValueMap map = fu->getValueMapFromFile("scalars.plist");
    EXPECT_TRUE(log.lines.empty());

    struct Row { const char* key; Value::Type type; int asInt; const char* asString; };
    const Row rows[] = {
        {"integer", Value::Type::INTEGER, 6, "6"},
        {"string", Value::Type::STRING, 7, "7"},
        {"real", Value::Type::DOUBLE, 2, "2.900000"},
        {"yes", Value::Type::BOOLEAN, 1, "true"},
        {"no", Value::Type::BOOLEAN, 0, "false"},
        {"wide", Value::Type::INTEGER, INT_MAX, "99999999999"},
        {"absent", Value::Type::NONE, 0, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        const Value& v = get(map, r.key);
        EXPECT_EQ(v.getType(), r.type);
        EXPECT_EQ(v.asInt(), r.asInt);
        EXPECT_EQ(v.asString(), r.asString);
    }
    EXPECT_TRUE(get(map, "absent").asValueMap().empty());
}

TEST_F(FileUtilsTest, ReadsNestingEntitiesAndUtf8)
{
    writeFile(root + "nested.plist",
              plist("<dict>"
                    "<key>Tom &amp; Jerry</key><string>a &lt;b&gt; &amp; c&#33;</string>"
                    "<key>title</key><string>你好，世界</string>"
                    "<key>cdata</key><string><![CDATA[<raw>]]></string>"
                    "<key>skipped</key><unknown>1</unknown>"
                    "<key>lesson</key><dict>"
                    "  <key>pages</key><array>"
                    "    <integer>1</integer><unknown/><string>two</string>"
                    "    <dict><key>x</key><real>0.5</real></dict>"
                    "  </array>"
                    "</dict>"
                    "</dict>"));
    const ValueMap map = fu->getValueMapFromFile("nested.plist");
    EXPECT_EQ(get(map, "Tom & Jerry").asString(), "a <b> & c!");
    EXPECT_EQ(get(map, "title").asString(), "你好，世界");
    EXPECT_EQ(get(map, "cdata").asString(), "<raw>");
    EXPECT_EQ(map.count("skipped"), 0u);

    const ValueVector expectedPages{Value(1), Value("two"), Value(ValueMap{{"x", Value(0.5)}})};
    EXPECT_EQ(get(get(map, "lesson").asValueMap(), "pages"), Value(expectedPages));
}

TEST_F(FileUtilsTest, EveryReadSeesTheCurrentFile)
{
    writeFile(root + "live.plist", plist("<dict><key>n</key><integer>1</integer></dict>"));
    EXPECT_EQ(get(fu->getValueMapFromFile("live.plist"), "n").asInt(), 1);
    writeFile(root + "live.plist", plist("<dict><key>n</key><integer>2</integer></dict>"));
    EXPECT_EQ(get(fu->getValueMapFromFile("live.plist"), "n").asInt(), 2);
}

std::string nestedDicts(int depth)
{
    std::string body;
    for (int i = 0; i < depth; ++i) body += "<dict><key>k</key>";
    body += "<true/>";
    for (int i = 0; i < depth; ++i) body += "</dict>";
    return plist(body);
}

TEST_F(FileUtilsTest, BadFilesGiveAnEmptyMapAndOneLogLine)
{
    const std::string valid = plist("<dict><key>a</key><string>long enough text</string></dict>");
    std::string oversized = plist("<dict/>");
    oversized.append(static_cast<std::size_t>(FileUtils::kMaxPropertyListBytes), ' ');

    struct Case { const char* name; std::string contents; bool create; };
    const Case cases[] = {
        {"missing.plist", "", false},
        {"empty.plist", "", true},
        {"truncated.plist", valid.substr(0, valid.size() / 2), true},
        {"unclosed.plist", valid.substr(0, valid.find("</plist>")), true},
        {"array-root.plist", plist("<array><string>a</string></array>"), true},
        {"string-root.plist", plist("<string>a</string>"), true},
        {"empty-plist.plist", plist(""), true},
        {"not-xml.plist", "\x01\x02 binary", true},
        {"too-deep.plist", nestedDicts(FileUtils::kMaxPropertyListDepth + 1), true},
        {"oversized.plist", oversized, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.create) writeFile(root + c.name, c.contents);
        LogLines log;
        ValueMap map{{"stale", Value(1)}};
        EXPECT_FALSE(fu->tryGetValueMapFromFile(c.name, map));
        EXPECT_TRUE(map.empty());
        EXPECT_TRUE(fu->getValueMapFromFile(c.name).empty());
        ASSERT_EQ(log.lines.size(), 2u); // one per read
        EXPECT_NE(log.lines[0].find(c.name), std::string::npos) << log.lines[0];
    }

    // The deepest nesting allowed still reads.
    writeFile(root + "deep.plist", nestedDicts(FileUtils::kMaxPropertyListDepth));
    LogLines log;
    EXPECT_EQ(fu->getValueMapFromFile("deep.plist").size(), 1u);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(FileUtilsTest, ReadsAnArrayRootAsAVector)
{
    writeFile(root + "list.plist", plist("<array><string>a</string><integer>2</integer></array>"));
    EXPECT_EQ(fu->getValueVectorFromFile("list.plist"), (ValueVector{Value("a"), Value(2)}));

    writeFile(root + "dict.plist", plist("<dict/>"));
    LogLines log;
    EXPECT_TRUE(fu->getValueVectorFromFile("dict.plist").empty());
    EXPECT_EQ(log.lines.size(), 1u);
}

// --- Writing property lists -----------------------------------------------------------

TEST_F(FileUtilsTest, WrittenPropertyListsReadBackEqual)
{
    const ValueMap original{
        {"int", Value(42)},
        {"negative", Value(-17)},
        {"wide", Value(4000000000u)},
        {"double", Value(0.1)},
        {"tiny", Value(1e-300)},
        {"yes", Value(true)},
        {"no", Value(false)},
        {"markup", Value("<a href=\"x\">Tom & 'Jerry'</a>")},
        {"utf8", Value("汉字 – ünïcode")},
        {"line ends", Value("one\r\ntwo\tthree\n")},
        {"blank", Value("   ")},
        {"empty", Value("")},
        {"key <&>", Value(1)},
        {"list", Value(ValueVector{Value(1), Value("two"), Value(ValueVector{}),
                                   Value(ValueMap{{"deep", Value(2.5)}})})},
        {"map", Value(ValueMap{{"inner", Value(ValueMap{})}, {"z", Value(false)}})},
    };
    const std::string path = root + "out/sub/saved.plist"; // parents do not exist yet
    ASSERT_TRUE(fu->writeValueMapToFile(original, path));
    EXPECT_EQ(fu->getValueMapFromFile(path), original);

    // The output does not depend on the map's iteration order.
    const std::string text = fu->getStringFromFile(path);
    EXPECT_LT(text.find("<key>double</key>"), text.find("<key>int</key>"));
    ASSERT_TRUE(fu->writeValueMapToFile(ValueMap(original.begin(), original.end()), root + "again.plist"));
    EXPECT_EQ(fu->getStringFromFile("again.plist"), text);

    // Kinds without a property-list element of their own.
    ASSERT_TRUE(fu->writeValueMapToFile({{"f", Value(0.1f)}, {"none", Value()}}, path));
    const ValueMap read = fu->getValueMapFromFile(path);
    EXPECT_EQ(get(read, "f").getType(), Value::Type::DOUBLE);
    EXPECT_EQ(get(read, "f").asFloat(), 0.1f);
    EXPECT_EQ(get(read, "none"), Value(""));

    const ValueVector list{Value("a"), Value(ValueMap{{"b", Value(3)}})};
    ASSERT_TRUE(fu->writeValueVectorToFile(list, root + "list.plist"));
    EXPECT_EQ(fu->getValueVectorFromFile("list.plist"), list);
}

// --- Finding files ----------------------------------------------------------------------

TEST_F(FileUtilsTest, EarlierSearchPathWins)
{
    writeFile(root + "first/shared.txt", "first");
    writeFile(root + "second/shared.txt", "second");
    writeFile(root + "second/only.txt", "only");

    fu->setSearchPaths({"first", root + "second"});
    EXPECT_EQ(fu->getSearchPaths(),
              (std::vector<std::string>{root + "first/", root + "second/", root}));
    EXPECT_EQ(fu->fullPathForFilename("shared.txt"), root + "first/shared.txt");
    EXPECT_EQ(fu->getStringFromFile("shared.txt"), "first");
    EXPECT_EQ(fu->fullPathForFilename("only.txt"), root + "second/only.txt");

    fu->addSearchPath("second", true);
    fu->addSearchPath("second/");
    EXPECT_EQ(fu->getSearchPaths().size(), 3u);
    fu->addSearchPath("third\\deeper", true);
    EXPECT_EQ(fu->getSearchPaths().front(), root + "third/deeper/");
}

TEST_F(FileUtilsTest, LookupsSeeFilesComeAndGo)
{
    EXPECT_EQ(fu->fullPathForFilename("late.txt"), "");
    EXPECT_FALSE(fu->isFileExist("late.txt"));
    EXPECT_EQ(fu->getFileSize("late.txt"), -1);

    writeFile(root + "late.txt", std::string("a\0b", 3));
    EXPECT_EQ(fu->fullPathForFilename("late.txt"), root + "late.txt");
    EXPECT_TRUE(fu->isFileExist("late.txt"));
    EXPECT_EQ(fu->getDataFromFile("late.txt"), std::string("a\0b", 3));
    EXPECT_EQ(fu->getFileSize("late.txt"), 3);

    EXPECT_TRUE(fu->removeFile("late.txt"));
    EXPECT_FALSE(fu->isFileExist("late.txt"));
    EXPECT_EQ(fu->fullPathForFilename("late.txt"), "");
    EXPECT_EQ(fu->getDataFromFile("late.txt"), "");
    EXPECT_FALSE(fu->removeFile("late.txt"));
}

TEST_F(FileUtilsTest, AbsolutePathsAndFolders)
{
    EXPECT_EQ(fu->fullPathForFilename(root + "nowhere.txt"), root + "nowhere.txt");
    EXPECT_FALSE(fu->isFileExist(root + "nowhere.txt"));
    writeFile(root + "here.txt", "x");
    EXPECT_TRUE(fu->isFileExist(root + "here.txt"));

    ASSERT_TRUE(fu->createDirectory("folder"));
    EXPECT_FALSE(fu->isFileExist("folder"));
    EXPECT_TRUE(fu->isDirectoryExist("folder"));
    EXPECT_EQ(fu->fullPathForFilename("folder"), root + "folder");
    EXPECT_EQ(fu->getDataFromFile("folder"), "");

    // A file in a later search path is preferred to a folder of the same name.
    writeFile(root + "later/folder", "file");
    fu->addSearchPath("later");
    EXPECT_EQ(fu->fullPathForFilename("folder"), root + "later/folder");
}

TEST_F(FileUtilsTest, CreateAndRemoveDirectories)
{
    const std::string deep = root + "a/b/c";
    EXPECT_TRUE(fu->createDirectory(deep));
    EXPECT_TRUE(fu->isDirectoryExist(deep));
    EXPECT_TRUE(fu->createDirectory(deep)); // already there

    writeFile(root + "plain.txt", "x");
    EXPECT_FALSE(fu->createDirectory(root + "plain.txt"));
    EXPECT_FALSE(fu->removeDirectory(root + "plain.txt"));

    writeFile(deep + "/file.txt", "x");
    EXPECT_TRUE(fu->removeDirectory(root + "a"));
    EXPECT_FALSE(fu->isDirectoryExist(root + "a"));
    EXPECT_FALSE(fu->removeDirectory(root + "a"));
}

TEST_F(FileUtilsTest, ExecutableAliasResolves)
{
    const std::string alias = "Classbridge.exe";

    // The temp root is not the executable's folder: only a real file counts.
    EXPECT_EQ(fu->fullPathForFilename(alias), "");
    EXPECT_FALSE(fu->isFileExist(alias));
    writeFile(root + alias, "stub");
    EXPECT_EQ(fu->fullPathForFilename(alias), root + alias);
    EXPECT_TRUE(fu->isFileExist(alias));

    // With the default root (the executable's folder) the name means the program.
    FileUtils::resetForTests();
    const std::string exeRoot = fu->getDefaultResourceRootPath();
    ASSERT_FALSE(fs::exists(exeRoot + alias));
    EXPECT_EQ(fu->fullPathForFilename(alias), exeRoot + alias);
    EXPECT_TRUE(fu->isFileExist(alias));
    EXPECT_TRUE(fu->isFileExist(exeRoot + alias));

    fu->setExecutableAlias("Other.exe");
    EXPECT_FALSE(fu->isFileExist(alias));
    EXPECT_TRUE(fu->isFileExist("Other.exe"));
}

TEST_F(FileUtilsTest, ExecutableAliasCanStandInAnotherProgramsFolder)
{
    const std::string alias = "Classbridge.exe";
    const std::string program = root + "program/";
    fs::create_directories(program);

    // A tool working inside the program's folder: the alias stands for the program
    // there, and only while that folder is the resource root.
    fu->setExecutableFolder(program);
    EXPECT_EQ(fu->getExecutableFolder(), program);
    EXPECT_EQ(fu->fullPathForFilename(alias), "");
    fu->setDefaultResourceRootPath(program);
    EXPECT_EQ(fu->fullPathForFilename(alias), program + alias);
    EXPECT_TRUE(fu->isFileExist(alias));
    EXPECT_TRUE(fu->isFileExist(program + alias));
    EXPECT_FALSE(fu->isFileExist(root + alias));

    // "" goes back to the running executable's folder.
    fu->setExecutableFolder("");
    EXPECT_NE(fu->getExecutableFolder(), program);
    EXPECT_EQ(fu->fullPathForFilename(alias), "");
    fu->setExecutableFolder(program);
    FileUtils::resetForTests();
    EXPECT_NE(fu->getExecutableFolder(), program) << "reset with the other settings";
}

TEST_F(FileUtilsTest, WritablePath)
{
    fu->setWritablePath(root + "saves");
    EXPECT_EQ(fu->getWritablePath(), root + "saves/");
    EXPECT_TRUE(fs::is_directory(root + "saves"));

#ifndef _WIN32
    // The default follows XDG_DATA_HOME.
    const char* previous = std::getenv("XDG_DATA_HOME");
    const std::string saved = previous ? previous : "";
    ::setenv("XDG_DATA_HOME", (root + "xdg").c_str(), 1);
    fu->setWritablePath("");
    EXPECT_EQ(fu->getWritablePath(), root + "xdg/Classbridge/");
    EXPECT_TRUE(fs::is_directory(root + "xdg/Classbridge"));
    if (previous) {
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
#endif
}

// --- Launch-time dictionary --------------------------------------------------------------

TEST_F(FileUtilsTest, DictionaryFromConfigs)
{
    writeFile(root + "Configs.plist", plist("<dict>"
                                            "<key>SearchPaths</key><array>"
                                            "<string>res</string><string>res/Images</string>"
                                            "<integer>3</integer>"
                                            "<dict><key>k</key><string>v</string></dict>"
                                            "</array>"
                                            "<key>Version</key><real>1.5</real>"
                                            "<key>Window</key><dict><key>Title</key><string>Class</string></dict>"
                                            "</dict>"));
    __Dictionary* dict = __Dictionary::createWithContentsOfFile("Configs.plist");
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(dict->count(), 3u);

    auto* paths = dynamic_cast<__Array*>(dict->objectForKey("SearchPaths"));
    ASSERT_NE(paths, nullptr);
    ASSERT_EQ(paths->count(), 4u);
    const char* expected[] = {"res", "res/Images", "3"};
    for (std::size_t i = 0; i < 3; ++i) {
        auto* s = dynamic_cast<__String*>(paths->getObjectAtIndex(i));
        ASSERT_NE(s, nullptr) << i;
        EXPECT_STREQ(s->getCString(), expected[i]);
    }
    auto* inArray = dynamic_cast<__Dictionary*>(paths->getObjectAtIndex(3));
    ASSERT_NE(inArray, nullptr);
    EXPECT_STREQ(dynamic_cast<__String*>(inArray->objectForKey("k"))->getCString(), "v");
    EXPECT_EQ(paths->getObjectAtIndex(4), nullptr);

    auto* version = dynamic_cast<__String*>(dict->objectForKey("Version"));
    ASSERT_NE(version, nullptr);
    EXPECT_FLOAT_EQ(version->floatValue(), 1.5f);
    auto* window = dynamic_cast<__Dictionary*>(dict->objectForKey("Window"));
    ASSERT_NE(window, nullptr);
    EXPECT_NE(dynamic_cast<__String*>(window->objectForKey("Title")), nullptr);
    EXPECT_EQ(dict->objectForKey("Absent"), nullptr);

    writeFile(root + "empty.plist", plist("<dict/>"));
    __Dictionary* empty = __Dictionary::createWithContentsOfFile("empty.plist");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->count(), 0u);

    LogLines log; // the failures below log; keep the test output clean
    EXPECT_EQ(__Dictionary::createWithContentsOfFile("missing.plist"), nullptr);
    writeFile(root + "broken.plist", "<plist><dict>");
    EXPECT_EQ(__Dictionary::createWithContentsOfFile("broken.plist"), nullptr);
}

// --- 15-bit generator ------------------------------------------------------------------

TEST(Random15, MatchesTheWindowsRuntimeSequence)
{
    srand15(1);
    for (int expected : {41, 18467, 6334, 26500, 19169}) EXPECT_EQ(rand15(), expected);
}

TEST(Random15, StaysInRangeAndRepeatsPerSeed)
{
    srand15(12345);
    int lo = RAND15_MAX, hi = 0;
    std::vector<int> first;
    for (int i = 0; i < 1 << 20; ++i) {
        const int r = rand15();
        lo = std::min(lo, r);
        hi = std::max(hi, r);
        if (i < 100) first.push_back(r);
    }
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, RAND15_MAX);

    srand15(12345);
    for (int expected : first) ASSERT_EQ(rand15(), expected);
    srand15(12346);
    std::vector<int> other;
    for (int i = 0; i < 100; ++i) other.push_back(rand15());
    EXPECT_NE(other, first);
}

// --- Formatting and log -----------------------------------------------------------------

TEST(StringFormat, PrintfSemanticsWithoutALengthLimit)
{
    const std::string big(20000, 'x');
    const std::string out = StringUtils::format("%s|%d", big.c_str(), 42);
    EXPECT_EQ(out.size(), big.size() + 3);
    EXPECT_EQ(out.substr(out.size() - 3), "|42");

    EXPECT_EQ(StringUtils::format("%d%d%.2d", 1, 2, 5), "1205");
    EXPECT_EQ(StringUtils::format("%.2d:%.2d", 3, 7), "03:07");
    EXPECT_EQ(StringUtils::format("100%%n"), "100%n");
    const char* none = nullptr;
    EXPECT_EQ(StringUtils::format(none), "");
}

TEST(StringFormat, RefusesCountWritingConversions)
{
    // Formats are held in variables: these are the hostile inputs being refused.
    const char* refused[] = {"%n", "%hn", "%5n", "%lln", "ok %d then %n", "%1$n", "%%%n"};
    for (const char* fmt : refused) {
        SCOPED_TRACE(fmt);
        LogLines log;
        int count = -1;
        EXPECT_EQ(StringUtils::format(fmt, &count), "");
        EXPECT_EQ(count, -1);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("refused"), std::string::npos);
    }

    LogLines log;
    const char* notRefused = "100%%n and %%%%n";
    EXPECT_EQ(StringUtils::format(notRefused), "100%n and %%n");
    EXPECT_TRUE(log.lines.empty());
}

TEST(StringFormat, LogWritesOneLinePerCall)
{
    LogLines log;
    CCLOG("lesson %d of %s", 3, "ten");
    int count = 0;
    const char* hostile = "%n";
    cocos2d::log(hostile, &count);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], "lesson 3 of ten");
    EXPECT_NE(log.lines[1].find("refused"), std::string::npos);
}

// --- Clock -------------------------------------------------------------------------------

TEST(MicrosecondClock, ReportsTheInstalledSource)
{
    EXPECT_EQ(gettimeofday(nullptr, nullptr), -1);

    TimeVal tv{};
    setMicrosecondClock([] { return 1500000123LL; });
    ASSERT_EQ(gettimeofday(&tv, nullptr), 0);
    EXPECT_EQ(tv.tv_sec, 1500);
    EXPECT_EQ(tv.tv_usec, 123);
    setMicrosecondClock([] { return -1LL; });
    gettimeofday(&tv, nullptr);
    EXPECT_EQ(tv.tv_sec, -1);
    EXPECT_EQ(tv.tv_usec, 999999);

    setMicrosecondClock(nullptr);
    gettimeofday(&tv, nullptr);
    const long long now = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    EXPECT_LE(std::llabs(tv.tv_sec - now), 2);
}

} // namespace
