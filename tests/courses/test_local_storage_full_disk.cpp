// Unpacking into a network resource folder that fills up. The unpack runs in a
// child process, so that the small file system (a tmpfs in a mount namespace of
// its own) or the file size limit never reaches the test process; the child
// reports what it found and the test checks it here.
#ifdef __linux__

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <iostream>
#include <fstream>
#include <map>
#include <sstream>

#include "app/CommonTools.h"
#include "localstorage_fixture.h"

using cbtest::ZipBuilder;
using lstest::course;
using lstest::exists;
using lstest::noise;
using lstest::readFile;

namespace {

using Facts = std::map<std::string, std::string>;

// The result is false when the file could not be opened or the text could not be written out,
// which is how the mount helper notices a refused id map.
bool writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
    // The stream buffers the text, so a write the kernel refuses shows only at the flush; left to
    // the destructor, that error would be lost.
    return static_cast<bool>(out.flush());
}

// A tmpfs of 256 KiB over the folder, in a user and mount namespace of this
// (single-threaded, forked) process. False when the system does not allow it.
bool mountSmallFileSystem(const std::string& folder)
{
    // Both ids are read before unshare, because inside the new user namespace they show as the
    // overflow id until the maps are written.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    // Without privileges, the kernel accepts a gid map only once setgroups is denied. The result
    // is not checked here; a refusal shows when gid_map is written.
    writeText("/proc/self/setgroups", "deny");
    // For a user id of 1000 the line is "0 1000 1": id 0 inside stands for 1000 outside, for a
    // range of one id.
    if (!writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")) return false;
    if (!writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) return false;
    // Private propagation, applied recursively from the root, keeps the tmpfs mounted next from
    // spreading to other mount namespaces.
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    return mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") == 0;
}

// Runs the body in a child process and returns the facts it reported.
Facts inChild(const std::function<Facts()>& body)
{
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::ostringstream out;
        // Facts are written only after the body has returned, one per line with a tab between key
        // and value. A child that dies midway therefore reports nothing, and a value must not
        // contain a newline.
        for (const auto& [key, value] : body()) out << key << '\t' << value << '\n';
        const std::string text = out.str();
        std::size_t written = 0;
        while (written < text.size()) {
            // A pipe may take only part of the text, so the loop resumes at the first unwritten
            // byte.
            const ssize_t n = write(fds[1], text.data() + written, text.size() - written);
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
        // _exit skips the exit handlers and static destructors inherited from the test process,
        // and leaves its copied stdio buffers unflushed.
        _exit(0);
    }
    // The parent has to drop its own write end, or the read loop would never see end of file.
    close(fds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    // The wait comes after the pipe is drained: a child blocked on a full pipe could not exit, and
    // both processes would hang.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended badly: " << status;
    Facts facts;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos) facts[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return facts;
}

} // namespace

using FullDisk = lstest::LocalStorageTest;

TEST_F(FullDisk, AnUnpackThatCannotWriteKeepsTheZipRemovesTheFailingFileAndTheStageRunsOn)
{
    enum class Filler { SmallFileSystem, FileSizeLimit };
    for (Filler filler : {Filler::SmallFileSystem, Filler::FileSizeLimit}) {
        SCOPED_TRACE(filler == Filler::SmallFileSystem ? "small file system" : "file size limit");
        const std::string before = noise(8 * 1024, 1);
        // Stored noise makes the zip about 158 KiB. On the 256 KiB tmpfs that leaves too little
        // for another 8 + 150 KiB, so before.bin fits and big.bin fails; under the 64 KiB limit
        // the same two files split the same way.
        const std::string big = noise(150 * 1024, 2);
        ZipBuilder update;
        update.folder("1205/");
        update.stored("1205/before.bin", before);
        update.stored("1205/big.bin", big);
        update.deflated("1205.plist", "the new lesson file");
        const std::string zipBytes = update.bytes();
        ZipBuilder next;
        next.folder("1206/");
        next.stored("1206/a.png", noise(4096, 3));
        next.deflated("1206.plist", "lesson 1206");

        const Facts facts = inChild([&] {
            Facts f;
            f["filled by"] = "file size limit";
            if (filler == Filler::SmallFileSystem && mountSmallFileSystem(netRes)) f["filled by"] = "tmpfs";
            // An older copy is present; the arrival wrote the row with the new hash.
            writeText(netRes + "1205.plist", "the old lesson file");
            storage->insertCourseData(course(1205, 1, 205, "b"));
            // The zip has to be written before the limit is set, since it is itself larger than 64
            // KiB.
            update.write(netRes + "1205.zip");
            if (f["filled by"] == "file size limit") {
                // SIGXFSZ would by default kill the child; ignored, it lets the oversized write
                // fail with an error the unpack can handle.
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{64 * 1024, 64 * 1024};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            storage->zipQueue.push_back(netRes + "1205.zip");
            f["ticks to the poll"] = std::to_string(stepUntilQueueShrinks());
            f["zip"] = readFile(netRes + "1205.zip") == zipBytes ? "kept" : "changed";
            f["before.bin"] = readFile(netRes + "1205/before.bin") == before ? "complete" : "wrong";
            f["big.bin"] = exists(netRes + "1205/big.bin") ? "present" : "removed";
            f["lesson file"] = readFile(netRes + "1205.plist");
            f["hash"] = storage->getCourseData(1, 205).hash;
            f["downloaded"] = CommonTools::isLessonDownloaded("1205") ? "yes" : "no";
            f["state"] = storage->unpackState == UnpackState::Idle ? "Idle" : "Busy";
            // The stage runs on, and the next package unpacks at the next poll.
            next.write(netRes + "1206.zip");
            storage->zipQueue.push_back(netRes + "1206.zip");
            f["ticks to the next poll"] = std::to_string(stepUntilQueueShrinks());
            f["next"] = readFile(netRes + "1206.plist") == "lesson 1206" && !exists(netRes + "1206.zip")
                            ? "unpacked"
                            : "not unpacked";
            stage.advance(1.f);
            f["stage"] = "running";
            return f;
        });
        if (filler == Filler::SmallFileSystem && facts.count("filled by") && facts.at("filled by") != "tmpfs") {
            std::cout << "no mount namespace here: the file size limit fills the disk instead\n";
        }
        Facts expected = {
            {"zip", "kept"},
            {"before.bin", "complete"},
            {"big.bin", "removed"},
            {"lesson file", "the old lesson file"},
            {"hash", ""},
            {"downloaded", "no"},
            {"state", "Idle"},
            {"ticks to the next poll", "6"},
            {"next", "unpacked"},
            {"stage", "running"},
        };
        // Looping over the expected facts, not the reported ones, makes a missing fact fail as
        // "<not reported>".
        for (const auto& [key, value] : expected) {
            EXPECT_EQ(facts.count(key) ? facts.at(key) : "<not reported>", value) << key;
        }
        // The first count depends on where the poll timer stood, so it only has to differ from -1;
        // the second starts at a poll and must be exactly 6.
        EXPECT_NE(facts.count("ticks to the poll") ? facts.at("ticks to the poll") : "-1", "-1");
        EXPECT_TRUE(storage->zipQueue.empty()) << "the test process itself unpacked nothing";
    }
}

#endif // __linux__
