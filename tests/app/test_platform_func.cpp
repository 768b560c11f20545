// The network resource folder, the folder test and the recursive folder removal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "app/PlatformFunc.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cbtest;

namespace fs = std::filesystem;

TEST(NetResPath, IsTheExecutablesFolderPlusResNetRes)
{
    {
        // The inner block ends this folder's life before the next ProgramFolder is made, so the
        // two setups do not overlap.
        ProgramFolder folder;
        // The parts are joined without a separator, so root() has to end in a slash for the two
        // sides to match.
        EXPECT_EQ(PlatformFunc::getNetResPath(), folder.root() + "res/NetRes/");
        EXPECT_EQ(PlatformFunc::getInstance(), PlatformFunc::getInstance());
    }
    // Without an executable path the result is an empty string, not the bare relative
    // "res/NetRes/".
    ProgramFolder withoutExecutable("");
    EXPECT_EQ(PlatformFunc::getNetResPath(), "");
}

TEST(IsDirectory, TellsFoldersFromFilesAndMissingPaths)
{
    ProgramFolder folder;
    folder.makeDir("res/NetRes/1101");
    folder.write("res/NetRes/1101.plist", "x");
    EXPECT_TRUE(PlatformFunc::isDirectory(folder.path("res/NetRes/1101")));
    EXPECT_FALSE(PlatformFunc::isDirectory(folder.path("res/NetRes/1101.plist")));
    EXPECT_FALSE(PlatformFunc::isDirectory(folder.path("res/NetRes/missing")));
}

namespace {

// Every test starts from the same tree: the folder 1101 with two files, an empty subfolder and an
// img subfolder with two more files. The plist beside it has to survive each removal.
struct DeleteFixture : ::testing::Test {
    ProgramFolder folder;
    LogRecorder log;
    std::string lecture;
    void SetUp() override
    {
        folder.write("res/NetRes/1101/a.png", "a");
        folder.write("res/NetRes/1101/b.mp3", "b");
        folder.makeDir("res/NetRes/1101/empty");
        folder.write("res/NetRes/1101/img/c.png", "c");
        folder.write("res/NetRes/1101/img/d.png", "d");
        folder.write("res/NetRes/1102.plist", "neighbour");
        lecture = folder.path("res/NetRes/1101");
    }
    bool exists(const std::string& relative) const { return fs::exists(fs::path(folder.path(relative))); }
};

} // namespace

TEST_F(DeleteFixture, RemovesTheFolderWithEverythingInIt)
{
    EXPECT_TRUE(PlatformFunc::deleteDirectory(lecture));
    EXPECT_FALSE(exists("res/NetRes/1101"));
    EXPECT_TRUE(exists("res/NetRes/1102.plist"));
    // Three folders disappear (1101, empty and img) but two messages are expected, so this count
    // is not the number of folders removed.
    EXPECT_EQ(log.count("removing folder "), 2u);
    EXPECT_TRUE(log.contains("removing folder " + lecture + "/img"));
    EXPECT_EQ(log.count("could not remove folder"), 0u);
}

TEST_F(DeleteFixture, AFileThatCannotBeDeletedFailsOnlyTheFoldersAboveIt)
{
    // One locked file makes img fail, because it is not empty, and then 1101, because it still
    // holds img. The removal must go on past the failure: d.png, both files of 1101 and the empty
    // folder still go.
    UndeletablePaths locked({lecture + "/img/c.png"});
    EXPECT_FALSE(PlatformFunc::deleteDirectory(lecture));
    EXPECT_TRUE(exists("res/NetRes/1101/img/c.png"));
    EXPECT_FALSE(exists("res/NetRes/1101/img/d.png"));
    EXPECT_FALSE(exists("res/NetRes/1101/a.png"));
    EXPECT_FALSE(exists("res/NetRes/1101/b.mp3"));
    EXPECT_FALSE(exists("res/NetRes/1101/empty"));
    EXPECT_TRUE(log.contains("could not remove folder " + lecture + "/img"));
    EXPECT_TRUE(log.contains("could not remove folder " + lecture));
}

TEST_F(DeleteFixture, APathThatIsNotAFolderIsLeftAloneAndFails)
{
    const std::string file = folder.path("res/NetRes/1102.plist");
    EXPECT_FALSE(PlatformFunc::deleteDirectory(file));
    EXPECT_TRUE(exists("res/NetRes/1102.plist"));
    EXPECT_FALSE(PlatformFunc::deleteDirectory(folder.path("res/NetRes/missing")));
    // The plain file and the missing path each give one message, which makes two.
    EXPECT_EQ(log.count("could not remove folder"), 2u);
}

TEST_F(DeleteFixture, FoldersNestedFarBeyondOldPathLimitsAreRemovedCompletely)
{
    // Each pass adds 41 characters, a slash and a 40-character name, so the full path ends between
    // 1200 and 1240 characters while each single name stays short.
    std::string deep = "res/NetRes/1101/img";
    while (folder.path(deep).size() < 1200) deep += "/" + std::string(40, 'n');
    folder.write(deep + "/last.png", "x");
    ASSERT_GT(folder.path(deep).size(), 1000u);

    EXPECT_TRUE(PlatformFunc::deleteDirectory(lecture));
    EXPECT_FALSE(exists("res/NetRes/1101"));
    EXPECT_TRUE(exists("res/NetRes/1102.plist"));
}

TEST_F(DeleteFixture, ALinkToAFolderOutsideIsRemovedWithoutEmptyingItsTarget)
{
    // The link's target lies outside the folder being removed. A removal that followed the link
    // would delete keep.txt too.
    folder.write("Outside/keep.txt", "keep");
    std::error_code ec;
    // The overload with an error code does not throw, so a system that refuses links skips the
    // test instead of failing it.
    fs::create_directory_symlink(fs::path(folder.path("Outside")), fs::path(lecture + "/link"), ec);
    if (ec) GTEST_SKIP() << "folder links are not available here: " << ec.message();

    EXPECT_TRUE(PlatformFunc::deleteDirectory(lecture));
    EXPECT_FALSE(exists("res/NetRes/1101"));
    EXPECT_TRUE(exists("Outside/keep.txt"));
}
