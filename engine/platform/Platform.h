// Small portable services the program needs from the operating system: folder
// tests, listing and deletion, starting another program, and ending the process.
// Paths are UTF-8 with "/" (a doubled "/" is harmless) on every platform.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace cocos2d {
namespace platform {

// The path names an existing folder.
bool isDirectory(const std::string& path);

struct DirectoryEntry {
    std::string name;
    // A real folder. A link to a folder is not one: walking into it would reach
    // (and, for a deletion, empty) a folder outside the one being walked.
    bool isFolder = false;
};

// Every entry of the folder once, in no particular order. "." and ".." are not
// listed (callers skip them anyway). Empty when the path is not a readable folder.
std::vector<DirectoryEntry> listDirectory(const std::string& path);

// std::fopen of a UTF-8 path with the C library's mode text ("rb", "wb", ...);
// on Windows the path is widened first, so names outside the code page work too.
// Null when the file cannot be opened.
std::FILE* openFile(const std::string& path, const char* mode);

// Deletes a file (or a link); false for a folder, a missing path or a refusal.
bool deleteFile(const std::string& path);
// Removes a folder only when it is empty; false otherwise.
bool removeEmptyDirectory(const std::string& path);
// What a folder removal tells its caller on the way, for callers that report in
// their own words.
struct DirectoryTreeReport {
    // Each sub-folder as the walk enters it.
    std::function<void(const std::string&)> enteringFolder;
    // Each folder that could not be removed (also a path that is not a folder).
    std::function<void(const std::string&)> folderKept;
};

// Deletes everything in the folder, then the folder. A deletion that fails does
// not stop the walk. True only when the folder itself was removed. A path that
// is not a folder gives false and one log line (or one folderKept report).
// Links are deleted as links, never walked into.
bool deleteDirectoryTree(const std::string& path, const DirectoryTreeReport& report = {});

// Starts the program at `path` without arguments, detached from this process
// (it outlives the caller, which goes on at once). Failure is ignored.
void launchDetached(const std::string& path);

// Flushes stdout and stderr, then ends the process at once with the given code,
// without running static destructors (worker threads may still be running).
void exitProcess(int code);

// Windows form of a path ("\" separators) on Windows; unchanged elsewhere.
std::string toWindowsPath(const std::string& path);

// ---- test hooks (empty functions restore the real behaviour) ----
// Receives the path instead of starting anything.
void setLaunchHook(std::function<void(const std::string& path)> hook);
// Receives the code instead of ending the process; exitProcess then returns.
void setExitHook(std::function<void(int code)> hook);
// Consulted before each deleteFile and removeEmptyDirectory: returning true makes
// that deletion fail as a locked file would (permissions do not stop root).
void setDeletionRefusal(std::function<bool(const std::string& path)> refuse);

} // namespace platform
} // namespace cocos2d
