// CommonTools: the roster sort and the stateless helpers (texts, colours, draws,
// property lists, files, the version check and the update launch).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <numeric>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

#include "app/CommonTools.h"
#include "editor/CSLoader.h"
#include "editor/LayoutBuilder.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cbtest;

TEST(SplitString, DropsEmptyPiecesAndAppends)
{
    struct Case {
        std::string text, separator;
        std::vector<std::string> pieces;
    };
    // Empty pieces vanish at the front, in the middle and at the end, so text made of separators
    // alone gives an empty list. A separator may be longer than one character, and an empty one
    // leaves the text whole: "whole" comes back as a single piece.
    const Case cases[] = {
        {"1,,2,", ",", {"1", "2"}},
        {",5", ",", {"5"}},
        {"", ",", {}},
        {",,,", ",", {}},
        {"1101_2.mp4", "_", {"1101", "2.mp4"}},
        {"a::b", "::", {"a", "b"}},
        {"whole", "", {"whole"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> out;
        CommonTools::splitString(c.text, out, c.separator);
        EXPECT_EQ(out, c.pieces);
    }
    // The result vector is not cleared by the call. A caller that reuses one must clear it first,
    // as the integer test below does between its calls.
    std::vector<std::string> out{"kept"};
    CommonTools::splitString("a/b", out, "/");
    EXPECT_EQ(out, (std::vector<std::string>{"kept", "a", "b"}));
}

TEST(SplitToInts, ReadsEachPieceLikeAtoi)
{
    std::vector<int> out;
    // "02" reads as decimal 2; the leading zero does not make it octal.
    CommonTools::splitToInts("1.02.3", out, ".");
    EXPECT_EQ(out, (std::vector<int>{1, 2, 3}));
    out.clear();
    // Reading stops at the first character that is no digit, so "7b" gives 7 and "x" gives 0. A
    // bad piece still takes its place in the list, which keeps the later pieces at their
    // positions.
    CommonTools::splitToInts("7b.x.-2", out, ".");
    EXPECT_EQ(out, (std::vector<int>{7, 0, -2}));
    out.clear();
    // Beyond the int range (from a server's version text): saturated, not undefined.
    CommonTools::splitToInts("99999999999999999999.1", out, ".");
    EXPECT_EQ(out, (std::vector<int>{INT_MAX, 1}));
}

TEST(HexToColor3B, ReadsThreePairsWithMissingOnesAsZero)
{
    struct Case {
        std::string text;
        Color3B color;
    };
    // Two characters make one channel. "FF80" lacks its third pair, so blue is 0; "ff8000aa" has a
    // fourth pair, which is ignored. In "GG10x1" the first and last pairs are no numbers and give
    // 0, while "10" gives 16. A lone "F" counts as 15, not as 240.
    const Case cases[] = {
        {"FF8000", Color3B(255, 128, 0)}, {"FF80", Color3B(255, 128, 0)}, {"FF", Color3B(255, 0, 0)},
        {"", Color3B(0, 0, 0)},           {"ff8000aa", Color3B(255, 128, 0)}, {"GG10x1", Color3B(0, 16, 0)},
        {"F", Color3B(15, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CommonTools::hexToColor3B(c.text), c.color);
    }
}

TEST(CommonToolsClock, MicrosecondsComeFromTheEngineClock)
{
    // The fake clock fixes the time, so the exact microsecond value can be expected.
    FakeClock clock(1'700'000'000'123'456LL, 0);
    EXPECT_EQ(CommonTools::getCurrentMicroseconds(), 1'700'000'000'123'456LL);
    EXPECT_EQ(CommonTools::makeNumberList(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(RandomDraw, EachDrawIsSeededWithTheLow32BitsOfTheClock)
{
    // The value needs more than 32 bits: its low half is 123456789 and the upper part is 5.
    // Seeding by hand with the low half alone must therefore lead to the same draw.
    const long long micros = (5LL << 32) + 123456789LL;
    FakeClock clock(micros, 0);  // the clock stands still
    srand15(123456789u);
    // Worked out with the program's own generator straight after seeding it, so the test does not
    // depend on a number typed in by hand.
    const int expected = rand15();
    EXPECT_EQ(CommonTools::drawRandom(), expected);
    // Seeded again: the same microsecond repeats the same value.
    EXPECT_EQ(CommonTools::drawRandom(), expected);
    // drawIndex makes one draw of its own, which is seeded afresh from the standing clock and so
    // equals the value above.
    EXPECT_EQ(CommonTools::drawIndex(10), CommonTools::indexFromDraw(expected, 10));
}

TEST(RandomDraw, IndexesStayInRangeWhateverTheGeneratorGives)
{
    // A draw is scaled to 0..1000000, cut to an integer and taken modulo the count. The top draw
    // 32767 gives 1000000 % 7 = 1, and 16384 gives 500015 % 10 = 5. A count of 0 returns 0 instead
    // of dividing by zero.
    EXPECT_EQ(CommonTools::indexFromDraw(0, 7), 0);
    EXPECT_EQ(CommonTools::indexFromDraw(32767, 7), 1000000 % 7);
    EXPECT_EQ(CommonTools::indexFromDraw(16384, 10), static_cast<int>(16384.f / 32767.f * 1000000.f) % 10);
    EXPECT_EQ(CommonTools::indexFromDraw(5, 0), 0);

    // The range ends of a 15-bit draw, then values a wider or broken generator might return.
    // drawRandom has to bring them all into 0..RAND15_MAX, or the index worked out from them could
    // be negative or too large.
    for (int forced : {0, 32767, RAND_MAX, INT_MAX, -1}) {
        SCOPED_TRACE(forced);
        // The replacement source is global, so it is taken out again with nullptr once the loop is
        // through.
        CommonTools::setDrawSourceForTests([forced] { return forced; });
        const int raw = CommonTools::drawRandom();
        EXPECT_GE(raw, 0);
        EXPECT_LE(raw, RAND15_MAX);
        // A drawn order (pool emptied one draw at a time) is a permutation.
        std::vector<int> pool(10);
        std::iota(pool.begin(), pool.end(), 0);
        std::vector<int> order;
        while (!pool.empty()) {
            // The pool shrinks by one per draw, so the index must respect the current size and not
            // the first one. With a constant draw the index still changes, because the modulus
            // goes 10, 9, 8 and so on.
            const int k = CommonTools::drawIndex(static_cast<int>(pool.size()));
            ASSERT_GE(k, 0);
            ASSERT_LT(k, static_cast<int>(pool.size()));
            order.push_back(pool[static_cast<std::size_t>(k)]);
            pool.erase(pool.begin() + k);
        }
        // Sorted, the drawn order must be exactly 0 to 9: nothing lost and nothing drawn twice.
        std::sort(order.begin(), order.end());
        std::vector<int> all(10);
        std::iota(all.begin(), all.end(), 0);
        EXPECT_EQ(order, all);
    }
    CommonTools::setDrawSourceForTests(nullptr);
}

namespace {

// A program folder with "Configs.plist" among its search paths.
struct ConfigFixture : ::testing::Test {
    ProgramFolder folder;
    // Writes values of four kinds, text, number, list and dictionary, so that the helpers can be
    // asked for one kind where another is stored. A second call replaces the file.
    void writeConfig(const std::string& version)
    {
        ValueMap config;
        config["Version"] = Value(version);
        config["Count"] = Value(12);
        config["Names"] = Value(ValueVector{Value("a"), Value("b")});
        config["About"] = Value(ValueMap{{"ComName", Value("Classbridge")}});
        folder.writePlist("Plist/Configs.plist", config);
        folder.setSearchPaths({"Plist/"});
    }
};

} // namespace

TEST_F(ConfigFixture, PlistHelpersGiveEmptyResultsForWhatIsMissing)
{
    writeConfig("1.2");
    // The file is named without its folder and is found through the search path. A number asked
    // for as text comes back as its digits, "12".
    EXPECT_EQ(CommonTools::getPlistString("Configs.plist", "Version"), "1.2");
    EXPECT_EQ(CommonTools::getPlistString("Configs.plist", "Count"), "12");
    EXPECT_EQ(CommonTools::getPlistValueVector("Configs.plist", "Names").size(), 2u);
    EXPECT_EQ(CommonTools::getPlistValueMap("Configs.plist", "About").at("ComName").asString(), "Classbridge");

    // A missing key, a value of another kind and a missing file all give the same empty result, so
    // callers cannot tell these cases apart and need no error handling.
    EXPECT_EQ(CommonTools::getPlistString("Configs.plist", "Missing"), "");
    EXPECT_TRUE(CommonTools::getPlistValueMap("Configs.plist", "Names").empty());  // of another kind
    EXPECT_TRUE(CommonTools::getPlistValueVector("Configs.plist", "Version").empty());
    EXPECT_TRUE(CommonTools::readPlist("Nothing.plist").empty());
    EXPECT_EQ(CommonTools::getPlistString("Nothing.plist", "Version"), "");
}

TEST_F(ConfigFixture, VersionsUpToTheLocalOneAreSupported)
{
    writeConfig("1.2");
    struct Case {
        const char* version;
        bool supported;
    };
    // Parts are compared as numbers from the left, with missing parts taken as 0. Against the
    // local "1.2", "1.10" is newer because 10 > 2, "1.2.0" is equal, and "1.1.9" is older since
    // its second part already decides. An empty version passes as zero.
    const Case cases[] = {
        {"1.1", true},  {"1.2", true},    {"1.3", false},   {"0.9", true},    {"2", false},
        {"1", true},    {"", true},       {"1.2.1", false}, {"1.2.0", true},  {"1.10", false},
        {"01.02", true}, {"1.1.9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(CommonTools::isVersionSupported(c.version), c.supported);
    }
    // The new version must count at once, so this also holds the check to reading the file again.
    // Here "2.1" means 2.1.0, which is below 2.1.5.
    writeConfig("2.1.5");
    EXPECT_TRUE(CommonTools::isVersionSupported("2.1"));
}

TEST_F(ConfigFixture, WithoutAConfiguredVersionOnlyZeroVersionsAreSupported)
{
    // With no configuration the local version reads as empty, hence as zero, and anything above
    // zero is refused.
    EXPECT_TRUE(CommonTools::isVersionSupported("0.0"));
    EXPECT_FALSE(CommonTools::isVersionSupported("1.0"));
}

TEST(CommonToolsFiles, RemoveFileWithoutAFolderWorksInTheNetworkResourceFolder)
{
    ProgramFolder folder;
    folder.write("res/NetRes/1101.plist", "downloaded");
    folder.write("res/Demo/1101.plist", "shipped");
    // The shipped copy comes first in the search order. A removal that followed the search paths
    // would delete that one instead of the download.
    folder.setSearchPaths({"res/Demo/", "res/NetRes/"});

    EXPECT_TRUE(CommonTools::isFileExist("1101.plist"));
    EXPECT_TRUE(CommonTools::isFileExist("1101.plist", folder.path("res/Demo/")));
    EXPECT_TRUE(CommonTools::removeFile("1101.plist"));
    EXPECT_FALSE(CommonTools::isFileExist("1101.plist", folder.path("res/NetRes/")));
    EXPECT_TRUE(CommonTools::isFileExist("1101.plist", folder.path("res/Demo/")));
    // A second removal reports failure although the shipped copy is still there, because the call
    // without a folder looks in one place.
    EXPECT_FALSE(CommonTools::removeFile("1101.plist"));

    EXPECT_TRUE(CommonTools::removeFile("1101.plist", folder.path("res/Demo/")));
    EXPECT_FALSE(CommonTools::isFileExist("1101.plist"));
}

TEST(CommonToolsFiles, RemoveFileDoesNothingWhenTheProgramFolderIsUnknown)
{
    // With no program folder to build the path from, the call must refuse rather than fall back to
    // a relative name or a search path.
    ProgramFolder folder("");  // no executable: no network resource folder
    folder.write("Shipped.plist", "x");
    EXPECT_FALSE(CommonTools::removeFile("Shipped.plist"));
    EXPECT_TRUE(CommonTools::isFileExist("Shipped.plist"));
}

TEST(LaunchUpdater, StartsTheToolBesideTheExecutableByItsFullPathAndExits)
{
    ProgramFolder folder;
    // The folder name holds a space, which a launch that split its path at spaces would stumble
    // over.
    const std::string programDir = folder.makeDir("Program Files/Classbridge");
    FileUtils::getInstance()->setDefaultResourceRootPath(programDir);
    // A tool of the same name on a search path is not the one started.
    folder.write("res/NetRes/OrvintaWinUpdate.exe", "");
    // Put at the front, so a lookup through the search paths would find this copy before any
    // other.
    FileUtils::getInstance()->addSearchPath(folder.path("res/NetRes/"), true);

    // The two recorders take the place of the real launch and the real exit; without them the call
    // would end the test program itself.
    LaunchRecorder launches;
    ExitRecorder exits;
    CommonTools::launchUpdater();
    // The root may come back with or without its closing slash, so the expected folder is brought
    // to one form first.
    const std::string expectedDir = programDir.back() == '/' ? programDir : programDir + "/";
    EXPECT_EQ(launches.paths(), std::vector<std::string>{expectedDir + "OrvintaWinUpdate.exe"});
    EXPECT_EQ(exits.codes(), std::vector<int>{0});
}

TEST(LaunchUpdater, EndsTheProgramEvenWhenTheToolCannotStart)
{
    ProgramFolder folder;  // holds no update tool
    ExitRecorder exits;
    CommonTools::launchUpdater();
    // The exit code is 0 here as well: a tool that fails to start does not change how the program
    // ends.
    EXPECT_EQ(exits.codes(), std::vector<int>{0});
}

namespace {

// A running scene, "Tips.csb" and the prompt's text.
struct UpdatePromptFixture : ::testing::Test {
    ProgramFolder folder;
    Stage stage;
    NullAudio audio;
    LaunchRecorder launches;
    ExitRecorder exits;
    void SetUp() override
    {
        using namespace cocos2d::layout;
        // The prompt's layout is built in memory and registered under the file name the program
        // asks for, so this test does not depend on the shipped layout. The registration is
        // global, which is why TearDown takes it out again.
        LayoutBuilder(panel("TipsBg", 1280, 720)
                          .touch(true)
                          .child(text("Content").pos(640, 400))
                          .child(button("Button1").size(160, 60).pos(500, 250))
                          .child(button("Button2").size(160, 60).pos(780, 250)))
            .registerAs("Tips.csb");
        folder.writePlist("Plist/Strings.plist",
                          ValueMap{{"Str_SysUpdate", Value("This lecture needs a newer program. Update now?")}});
        folder.setSearchPaths({"Plist/"});
        stage.run(Scene::create());
    }
    void TearDown() override { CSLoader::unregisterLayout("Tips.csb"); }
};

} // namespace

TEST_F(UpdatePromptFixture, Button1OnlyClosesThePrompt)
{
    CommonTools::showUpdatePrompt();
    auto* content = dynamic_cast<ui::Text*>(stage.find("Content"));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getString(), "This lecture needs a newer program. Update now?");
    stage.tapNode("Button1");
    stage.advance(0.5f);
    // The prompt goes away with its content, while both recorders stay empty: the first button
    // neither launches nor ends anything.
    EXPECT_EQ(stage.find("Content"), nullptr);
    EXPECT_TRUE(launches.paths().empty());
    EXPECT_TRUE(exits.codes().empty());
}

TEST_F(UpdatePromptFixture, Button2StartsTheUpdaterAndEndsTheProgram)
{
    CommonTools::showUpdatePrompt();
    stage.tapNode("Button2");
    stage.advance(0.5f);
    EXPECT_EQ(launches.paths(), std::vector<std::string>{folder.root() + "OrvintaWinUpdate.exe"});
    EXPECT_EQ(exits.codes(), std::vector<int>{0});
}

namespace {

// The roster of CommonTools, emptied for the test and given back afterwards.
class SortStudentsTest : public ::testing::Test {
protected:
    // Swapping with the still empty vector empties the singleton's roster and keeps its records in
    // one move. The second swap gives them back and leaves the test's records in the fixture,
    // which destroys them.
    void SetUp() override { saved.swap(CommonTools::getInstance()->students); }
    void TearDown() override { saved.swap(CommonTools::getInstance()->students); }

    // A record whose fields besides the two keys all come from its seat, so that
    // a record torn apart by a swap shows.
    static StudentRecord student(int seat, int gameScore, int bestTime)
    {
        // Seat 3, for example, gives icon tag 103, group 4, name "student 3", sex 1, index 2 and
        // not signed in. Since all this follows from the seat, a sort that moved some fields and
        // not others produces a record that no seat accounts for.
        StudentRecord s;
        s.iconTag = 100 + seat;
        s.group = seat % 4 + 1;
        s.name = "student " + std::to_string(seat);
        s.sex = seat % 2;
        s.headImage = "head" + std::to_string(seat) + ".png";
        s.classScore = 10 * seat;
        s.index = seat - 1;
        s.seatNumber = seat;
        s.signedIn = seat % 2 == 0;
        s.gameScore = gameScore;
        s.bestTime = bestTime;
        return s;
    }

    static auto fields(const StudentRecord& s)
    {
        // A tuple of references, so that one comparison covers all the fields. It is valid while
        // the record lives, so use it within the comparison and do not store it.
        return std::tie(s.iconTag, s.group, s.name, s.sex, s.headImage, s.classScore, s.index, s.seatNumber,
                        s.signedIn, s.gameScore, s.bestTime);
    }

    // (game score, best time) per seat from 1; the roster becomes those records.
    void setRoster(const std::vector<std::pair<int, int>>& keys)
    {
        // The made records are kept beside the roster as the pattern that seats() compares with
        // after a sort.
        made.clear();
        for (std::size_t i = 0; i < keys.size(); ++i)
            made.push_back(student(static_cast<int>(i) + 1, keys[i].first, keys[i].second));
        CommonTools::getInstance()->students = made;
    }

    // The seats in roster order; every record must still be the one made for its seat.
    std::vector<int> seats() const
    {
        std::vector<int> order;
        for (const StudentRecord& s : CommonTools::getInstance()->students) {
            order.push_back(s.seatNumber);
            // A seat outside the made range is reported and skipped, because it would index past
            // the end of the made records.
            if (s.seatNumber < 1 || s.seatNumber > static_cast<int>(made.size())) {
                ADD_FAILURE() << "a record with seat " << s.seatNumber;
                continue;
            }
            EXPECT_EQ(fields(s), fields(made[static_cast<std::size_t>(s.seatNumber - 1)])) << "seat " << s.seatNumber;
        }
        return order;
    }

    std::vector<StudentRecord> made;
    std::vector<StudentRecord> saved;
};

} // namespace

TEST_F(SortStudentsTest, EachOrderSortsByItsKeyKeepingEqualKeysInRosterOrder)
{
    // Seat: 1 (5, 30), 2 (9, 0), 3 (5, 12), 4 (7, 30) as (game score, best time).
    const std::vector<std::pair<int, int>> mixed = {{5, 30}, {9, 0}, {5, 12}, {7, 30}};
    // Every key in reverse: each of the passes has to do its part.
    const std::vector<std::pair<int, int>> reversed = {{4, 1}, {3, 2}, {2, 3}, {1, 4}};
    // Two equal records meet once: a sort that swaps equal keys turns them round.
    const std::vector<std::pair<int, int>> twins = {{6, 8}, {6, 8}};
    struct Case {
        int order;
        std::vector<std::pair<int, int>> keys;
        std::vector<int> seats;
    };
    // Orders 1 and 2 sort by game score, up and down; 3 and 4 by best time, up and down. In order
    // 1 the mixed roster has scores 5, 9, 5, 7, so seats 1 and 3 lead in their old order, then 4,
    // then 2.
    const Case cases[] = {
        {1, mixed, {1, 3, 4, 2}},    {2, mixed, {2, 4, 1, 3}},    {3, mixed, {2, 3, 1, 4}},
        {4, mixed, {1, 4, 3, 2}},    {1, reversed, {4, 3, 2, 1}}, {2, reversed, {1, 2, 3, 4}},
        {3, reversed, {1, 2, 3, 4}}, {4, reversed, {4, 3, 2, 1}}, {1, twins, {1, 2}},
        {2, twins, {1, 2}},          {3, twins, {1, 2}},          {4, twins, {1, 2}},
        // Any other value leaves the roster as it is.
        {0, mixed, {1, 2, 3, 4}},    {5, reversed, {1, 2, 3, 4}}, {-1, mixed, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("order " + std::to_string(c.order) + " from seats in order 1, 2, 3, 4");
        setRoster(c.keys);
        CommonTools::getInstance()->sortStudents(static_cast<StudentSortOrder>(c.order));
        EXPECT_EQ(seats(), c.seats);
    }
}

TEST_F(SortStudentsTest, EmptyAndSingleRostersStayAsTheyAre)
{
    // Runs over the four orders and one value on either side, since an empty or one-record roster
    // must survive all of them.
    for (int order = 0; order <= 5; ++order) {
        SCOPED_TRACE(order);
        setRoster({});
        CommonTools::getInstance()->sortStudents(static_cast<StudentSortOrder>(order));
        EXPECT_TRUE(CommonTools::getInstance()->students.empty());
        setRoster({{3, 8}});
        CommonTools::getInstance()->sortStudents(static_cast<StudentSortOrder>(order));
        EXPECT_EQ(seats(), std::vector<int>{1});
    }
}

TEST_F(SortStudentsTest, BestTimeThenGameScoreRanksByScoreThenShorterTime)
{
    // The player list and the ranking board sort twice: by best time ascending,
    // then by game score descending. A student without a time (0) comes first
    // among equal scores; equal pairs keep their roster order.
    struct Case {
        std::vector<std::pair<int, int>> keys;
        std::vector<int> seats;
    };
    // In the second case the time sort gives seats 2, 3, 1 (times 0, 12, 30). The score sort then
    // lifts seat 3 with its 9 to the front and leaves 2 before 1, which tie at 7.
    const Case cases[] = {
        {{{10, 40}, {10, 25}, {8, 0}}, {2, 1, 3}},
        {{{7, 30}, {7, 0}, {9, 12}}, {3, 2, 1}},
        {{{6, 20}, {6, 20}, {8, 5}, {6, 3}}, {3, 4, 1, 2}},
        {{{1, 9}, {2, 8}, {3, 7}, {3, 0}, {2, 0}}, {4, 3, 5, 2, 1}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        setRoster(cases[i].keys);
        // The lesser key goes first. The second sort must be stable, or it would destroy the time
        // order among equal scores that the first one made.
        CommonTools::getInstance()->sortStudents(StudentSortOrder::BestTimeAscending);
        CommonTools::getInstance()->sortStudents(StudentSortOrder::GameScoreDescending);
        EXPECT_EQ(seats(), cases[i].seats);
    }
}
