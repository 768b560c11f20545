/*
 * Wraps folder tests, listing, deletion, program launch and process exit over std::filesystem, the
 * Windows API and POSIX calls. The single-item deletions ask a replaceable refusal function first
 * and then judge the path itself without following links; the tree removal is built from them and
 * the listing, so it obeys the same refusal. Launch and exit hand over to a hook when one is set.
 * The hooks are shared state behind a mutex, which is held to copy or swap them but not while one
 * runs.
 */
#include "platform/Platform.h"
#include "platform/PathEncoding.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

#include "base/Log.h"

#include "platform/WindowsHeaders.h"
#ifndef _WIN32
#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace cocos2d {
namespace platform {

namespace {

// ---- hooks ------------------------------------------------------------------------

struct Hooks {
    std::mutex mutex;
    std::function<void(const std::string&)> launch;
    std::function<void(int)> exit;
    std::function<bool(const std::string&)> refuseDeletion;
};

Hooks& hooks()
{
    static Hooks h;
    return h;
}

// Returns a copy so that the caller runs the hook after the lock is released; a hook may therefore
// call the setters without deadlock. A hook replaced by another thread in the meantime can still
// run once more.
template <typename F>
F hookCopy(F Hooks::*member)
{
    Hooks& h = hooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    return h.*member;
}

template <typename F>
void hookSet(F Hooks::*member, F value)
{
    Hooks& h = hooks();
    // Captures of the old function may have destructors that use the hooks again, which would
    // deadlock on this non-recursive mutex if they ran under the lock.
    F previous;
    {
        std::lock_guard<std::mutex> lock(h.mutex);
        previous = std::exchange(h.*member, std::move(value));
    }
    // The previous hook is destroyed outside the lock.
}

bool deletionRefused(const std::string& path)
{
    auto refuse = hookCopy(&Hooks::refuseDeletion);
    return refuse && refuse(path);
}

// ---- paths ------------------------------------------------------------------------

// Trailing separators are dropped: "link/" would otherwise stand for the folder a
// link points to rather than for the link itself.
std::string trimmed(const std::string& path)
{
    // One character is kept so that the root survives: "a//" becomes "a", but "/" stays "/".
    std::string p = path;
    while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
    return p;
}

using pathenc::toFsPath;
using pathenc::fromFsName;
bool isRealDirectory(const std::string& path)
{
    std::error_code ec;
    // On an error the status is not a directory, so ec needs no test of its own.
    return fs::is_directory(fs::symlink_status(toFsPath(trimmed(path)), ec));
}

#ifdef _WIN32
std::wstring widen(const std::string& utf8)
{
    // With length -1 the count includes the terminator: "abc" gives 4, and the string is cut to 3
    // below. Invalid UTF-8 gives 0 and so an empty result.
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.c_str(), -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.c_str(), -1, &wide[0], n);
    wide.resize(static_cast<std::size_t>(n - 1));
    return wide;
}
#endif

} // namespace

bool isDirectory(const std::string& path)
{
    if (path.empty()) return false;
    std::error_code ec;
    // Follows links, unlike isRealDirectory: a link to a folder passes here.
    return fs::is_directory(toFsPath(path), ec);
}

std::vector<DirectoryEntry> listDirectory(const std::string& path)
{
    std::vector<DirectoryEntry> entries;
    if (path.empty()) return entries;
    std::error_code ec;
    fs::directory_iterator it(toFsPath(path), ec);
    if (ec) return entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // A failure part-way keeps the entries gathered so far.
        if (ec) break;
        DirectoryEntry entry;
        entry.name = fromFsName(it->path().filename());
        std::error_code statusError;
        // is_directory follows links, so the second test is what keeps a linked folder from being
        // walked.
        entry.isFolder = it->is_directory(statusError) && !it->is_symlink(statusError);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::FILE* openFile(const std::string& path, const char* mode)
{
    if (path.empty() || !mode) return nullptr;
#ifdef _WIN32
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(toFsPath(path).c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

bool deleteFile(const std::string& path)
{
    if (path.empty() || deletionRefused(path)) return false;
    std::error_code ec;
    const fs::path p = toFsPath(trimmed(path));
    const fs::file_status status = fs::symlink_status(p, ec);
    // The status describes the link itself, so a link whose target is gone still exists here and
    // can be deleted.
    if (ec || !fs::exists(status) || fs::is_directory(status)) return false;
    return fs::remove(p, ec) && !ec;
}

bool removeEmptyDirectory(const std::string& path)
{
    if (path.empty() || deletionRefused(path)) return false;
    // fs::remove would delete a file or a link as well, so those are turned away first.
    if (!isRealDirectory(path)) return false;
    std::error_code ec;
    // Fails, removing nothing, when the folder is not empty.
    return fs::remove(toFsPath(trimmed(path)), ec) && !ec;
}

bool deleteDirectoryTree(const std::string& path, const DirectoryTreeReport& report)
{
    const std::string root = trimmed(path);
    if (root.empty() || !isRealDirectory(root)) {
        if (report.folderKept) {
            report.folderKept(path);
        } else {
            log("deleteDirectory: \"%s\" is not a folder", path.c_str());
        }
        return false;
    }
    // Depth first without recursion, so a deeply nested tree cannot exhaust the
    // stack: a folder is removed once everything below it has been tried.
    struct Pending {
        std::string path;
        bool listed;
    };
    // The root stays at the bottom and each folder is visited twice. For "a" holding file "f" and
    // folder "b": "a" is listed, "f" deleted and "b" pushed; "b" is listed, then removed; "a" is
    // on top again and is removed.
    std::vector<Pending> stack{{root, false}};
    bool removedRoot = false;
    while (!stack.empty()) {
        if (stack.back().listed) {
            const std::string folder = stack.back().path;
            const bool removed = removeEmptyDirectory(folder);
            if (!removed && report.folderKept) report.folderKept(folder);
            if (stack.size() == 1) removedRoot = removed;
            stack.pop_back();
            continue;
        }
        stack.back().listed = true;
        // A copy, because push_back below may move the stack's elements and leave a reference
        // dangling.
        const std::string folder = stack.back().path;
        for (const DirectoryEntry& entry : listDirectory(folder)) {
            if (entry.name == "." || entry.name == "..") continue;
            const std::string child = folder + "/" + entry.name;
            if (entry.isFolder) {
                // Reported when queued, so sibling folders are announced together before the last
                // of them is walked first.
                if (report.enteringFolder) report.enteringFolder(child);
                stack.push_back({child, false});
            } else {
                // The result is not needed: a file that stays makes the removal of its folder
                // fail, and that is reported.
                deleteFile(child);
            }
        }
    }
    return removedRoot;
}

void launchDetached(const std::string& path)
{
    // The hook comes before the empty check, so it receives an empty path too.
    if (auto hook = hookCopy(&Hooks::launch)) {
        hook(path);
        return;
    }
    if (path.empty()) return;
#ifdef _WIN32
    const std::wstring program = widen(path);
    if (program.empty()) return;
    // The quotes keep a path with spaces in one piece, and CreateProcessW needs a buffer it may
    // write to.
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWMAXIMIZED;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP,
                       nullptr, nullptr, &startup, &process)) {
        // Closing the handles does not end the program; keeping them would leak two per launch.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
#else
    // Everything the children use is prepared before forking: after fork only
    // async-signal-safe calls are made.
    const char* file = path.c_str();
    long maxFd = sysconf(_SC_OPEN_MAX);
    // sysconf gives -1 when there is no fixed limit; the cap bounds the closing loop.
    if (maxFd < 0 || maxFd > 65536) maxFd = 65536;
    const pid_t child = fork();
    if (child < 0) return;
    if (child == 0) {
        // A new session, and a second fork so that the program is adopted by init
        // and never becomes our zombie.
        setsid();
        // The middle process leaves here, and so does a failed fork (-1); only the grandchild goes
        // on.
        if (fork() != 0) _exit(0);
        // A blocked signal mask and an ignored SIGPIPE would both survive execl and alter how the
        // new program behaves.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction dflt {};
        dflt.sa_handler = SIG_DFL;
        sigaction(SIGPIPE, &dflt, nullptr);
        // Our sockets, audio device and files are not the program's business.
#ifdef SYS_close_range
        if (syscall(SYS_close_range, 3u, ~0u, 0u) != 0)
#endif
            for (long fd = 3; fd < maxFd; ++fd) close(static_cast<int>(fd));
        execl(file, file, static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit avoids flushing stdio buffers copied from the
        // parent a second time.
        _exit(127);
    }
    int status = 0;
    // Reaps the middle process, which exits at once, so the wait is short; a signal that
    // interrupts it only causes a retry.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
#endif
}

void exitProcess(int code)
{
    if (auto hook = hookCopy(&Hooks::exit)) {
        hook(code);
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // _Exit need not flush anything, so this covers the remaining open output streams.
    std::fflush(nullptr);
    std::_Exit(code);
}

std::string toWindowsPath(const std::string& path)
{
#ifdef _WIN32
    std::string converted = path;
    std::replace(converted.begin(), converted.end(), '/', '\\');
    return converted;
#else
    return path;
#endif
}

void setLaunchHook(std::function<void(const std::string& path)> hook)
{
    hookSet(&Hooks::launch, std::move(hook));
}

void setExitHook(std::function<void(int code)> hook)
{
    hookSet(&Hooks::exit, std::move(hook));
}

void setDeletionRefusal(std::function<bool(const std::string& path)> refuse)
{
    hookSet(&Hooks::refuseDeletion, std::move(refuse));
}

} // namespace platform
} // namespace cocos2d
