// Folder tests, listing and deletion, starting a program and ending the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include "platform/Platform.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace cocos2d;
namespace fs = std::filesystem;

namespace {

bool exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

std::vector<std::string> remaining(const std::string& root)
{
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::exists(root, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        out.push_back(fs::relative(it->path(), root).generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool waitForFile(const std::string& path, double seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return exists(path);
}

class Platform : public ::testing::Test {
protected:
    // A lesson folder: files, an empty sub-folder and a nested one.
    std::string makeTree()
    {
        folder.write("tree/a.txt", "a");
        folder.write("tree/b c.mp4", "b");
        folder.makeDir("tree/empty");
        folder.write("tree/sub/x.xml", "x");
        folder.write("tree/sub/deeper/y.png", "y");
        return folder.path("tree");
    }
    cbtest::ProgramFolder folder;
};

TEST_F(Platform, IsDirectory)
{
    folder.write("dir/file.txt", "x");
    const std::string dir = folder.path("dir");
    const std::map<std::string, bool> cases = {
        {dir, true},
        {dir + "/", true},
        {folder.root() + "/dir//", true},
        {dir + "/file.txt", false},
        {dir + "/missing", false},
        {"", false},
        {std::string(5000, 'x'), false},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(platform::isDirectory(path), expected) << path;
}

TEST_F(Platform, ListDirectoryGivesEachEntryOnce)
{
    folder.write("videos/1_Lesson one.mp4", "v");
    folder.write("videos/2_Lesson two.mp4", "v");
    folder.write("videos/notes with spaces.txt", "t");
    folder.write("videos/_hidden_prefix", "t");
    folder.makeDir("videos/Sub Folder_1");
    std::map<std::string, bool> seen;
    for (const auto& entry : platform::listDirectory(folder.path("videos") + "//")) {
        if (entry.name == "." || entry.name == "..") continue;
        EXPECT_TRUE(seen.emplace(entry.name, entry.isFolder).second) << "listed twice: " << entry.name;
    }
    const std::map<std::string, bool> expected = {{"1_Lesson one.mp4", false},
                                                  {"2_Lesson two.mp4", false},
                                                  {"notes with spaces.txt", false},
                                                  {"_hidden_prefix", false},
                                                  {"Sub Folder_1", true}};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(platform::listDirectory(folder.path("missing")).empty());
    EXPECT_TRUE(platform::listDirectory(folder.path("videos/_hidden_prefix")).empty());
    EXPECT_TRUE(platform::listDirectory(std::string(5000, 'y')).empty());
}

TEST_F(Platform, SingleDeletions)
{
    const std::string file = folder.write("d/file.txt", "x");
    folder.write("d/full/inner.txt", "x");
    const std::string empty = folder.makeDir("d/empty");
    EXPECT_FALSE(platform::deleteFile(folder.path("d/full"))) << "a folder is not a file";
    EXPECT_FALSE(platform::deleteFile(folder.path("d/missing.txt")));
    EXPECT_TRUE(platform::deleteFile(file));
    EXPECT_FALSE(exists(file));

    EXPECT_FALSE(platform::removeEmptyDirectory(folder.path("d/full"))) << "not empty";
    EXPECT_TRUE(exists(folder.path("d/full/inner.txt")));
    EXPECT_FALSE(platform::removeEmptyDirectory(folder.path("d/full/inner.txt"))) << "a file is not a folder";
    EXPECT_TRUE(platform::removeEmptyDirectory(empty));
    EXPECT_FALSE(exists(empty));
}

TEST_F(Platform, OpenFileTakesUtf8PathsAndTheCLibrarysModes)
{
    const std::string dir = folder.makeDir("\xe8\xaf\xbe\xe7\xa8\x8b \xc3\xbc");
    const std::string path = dir + "\xe6\x96\x87.bin";
    std::FILE* out = platform::openFile(path, "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::fwrite("a\0b", 1, 3, out), 3u);
    EXPECT_EQ(std::fclose(out), 0);
    std::FILE* in = platform::openFile(path, "rb");
    ASSERT_NE(in, nullptr);
    char buffer[8] = {};
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, in), 3u);
    EXPECT_EQ(std::string(buffer, 3), std::string("a\0b", 3));
    std::fclose(in);

    EXPECT_EQ(platform::openFile(dir + "missing/x.bin", "wb"), nullptr) << "no folders are made";
    EXPECT_EQ(platform::openFile(dir + "missing.bin", "rb"), nullptr);
    EXPECT_EQ(platform::openFile("", "wb"), nullptr);
    EXPECT_EQ(platform::openFile(path, nullptr), nullptr);
}

TEST_F(Platform, DeleteDirectoryTreeRemovesEverything)
{
    const std::string tree = makeTree();
    EXPECT_TRUE(platform::deleteDirectoryTree(tree + "/"));
    EXPECT_FALSE(exists(tree));
}

TEST_F(Platform, DeleteDirectoryTreeGoesOnPastAFailure)
{
    const std::string tree = makeTree();
    cbtest::UndeletablePaths locked({tree + "/sub/x.xml"});
    EXPECT_FALSE(platform::deleteDirectoryTree(tree));
    EXPECT_EQ(remaining(tree), (std::vector<std::string>{"sub", "sub/x.xml"}));
    EXPECT_GE(locked.refusals(), 1);
}

#ifndef _WIN32
TEST_F(Platform, DeleteDirectoryTreeWithAReadOnlyFolder)
{
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    const std::string tree = makeTree();
    ASSERT_EQ(chmod((tree + "/sub/deeper").c_str(), 0555), 0);
    EXPECT_FALSE(platform::deleteDirectoryTree(tree));
    chmod((tree + "/sub/deeper").c_str(), 0755);
    EXPECT_EQ(remaining(tree), (std::vector<std::string>{"sub", "sub/deeper", "sub/deeper/y.png"}));
}

TEST_F(Platform, DeleteDirectoryTreeLeavesLinkedFoldersAlone)
{
    const std::string outside = folder.write("outside/keep.txt", "keep");
    const std::string tree = makeTree();
    ASSERT_EQ(symlink(folder.path("outside").c_str(), (tree + "/link").c_str()), 0);
    EXPECT_TRUE(platform::deleteDirectoryTree(tree));
    EXPECT_FALSE(exists(tree));
    EXPECT_TRUE(exists(outside)) << "the walk followed a link out of the folder";
}
#endif

TEST_F(Platform, DeleteDirectoryTreeOfANonFolderLogsOnce)
{
    const std::string file = folder.write("plain.txt", "x");
    for (const std::string& path : {file, folder.path("missing"), std::string()}) {
        cbtest::LogRecorder log;
        EXPECT_FALSE(platform::deleteDirectoryTree(path)) << path;
        EXPECT_EQ(log.lines().size(), 1u) << path;
    }
    EXPECT_TRUE(exists(file));
}

TEST_F(Platform, LaunchHookRecordsInsteadOfStarting)
{
    cbtest::LaunchRecorder launches;
    const std::string marker = folder.path("ran");
    const std::string script = folder.write("update.sh", "#!/bin/sh\necho ran > '" + marker + "'\n");
    platform::launchDetached(script);
    EXPECT_EQ(launches.paths(), std::vector<std::string>{script});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(exists(marker));
}

#ifndef _WIN32
TEST_F(Platform, LaunchDetachedStartsTheProgramAndGoesOn)
{
    platform::launchDetached(folder.path("missing-updater"));  // ignored
    platform::launchDetached("");

    // The script records its arguments, then waits for the test to let it finish,
    // so launchDetached returning proves the caller does not wait for it.
    const std::string started = folder.path("started");
    const std::string release = folder.path("release");
    const std::string finished = folder.path("finished");
    const std::string script = folder.write(
        "Updater.sh", "#!/bin/sh\necho \"$#\" > '" + started + "'\nwhile [ ! -e '" + release +
                          "' ]; do sleep 0.02; done\necho done > '" + finished + "'\n");
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    platform::launchDetached(script);
    ASSERT_TRUE(waitForFile(started, 20.0)) << "the script did not run";
    EXPECT_FALSE(exists(finished));
    folder.write("release", "");
    ASSERT_TRUE(waitForFile(finished, 20.0));
    std::FILE* f = std::fopen(started.c_str(), "r");
    ASSERT_NE(f, nullptr);
    int arguments = -1;
    EXPECT_EQ(std::fscanf(f, "%d", &arguments), 1);
    std::fclose(f);
    EXPECT_EQ(arguments, 0);
}
#endif

TEST_F(Platform, ExitHookRecordsTheCode)
{
    cbtest::ExitRecorder exits;
    platform::exitProcess(0);
    platform::exitProcess(3);
    EXPECT_EQ(exits.codes(), (std::vector<int>{0, 3}));
}

TEST(PlatformDeathTest, ExitProcessEndsAtOnceAfterFlushing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Buffered output must come out; atexit handlers must not run.
            static char buffer[4096];
            std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
            std::fputs("pending output", stderr);
            std::atexit([] { std::_Exit(9); });
            platform::exitProcess(0);
        },
        ::testing::ExitedWithCode(0), "pending output");
}

} // namespace
