// Downloading and unpacking a 50 MB lecture package the program's way
// (CourseManager::startDownload until the unpack poll has written the lesson file
// and deleted the zip, on a director paced at the program's 60 Hz) against
// `curl` + `unzip -q -o` of the same package from the same server in the same run.
// The server is the built demo course server on a free port of 127.0.0.1, serving
// the package with --packages; its CA is trusted by both sides.
//
//   course_download_bench [rounds]      (default 5; medians of the rounds)
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "CourseBench.h"
#include "PackagePlanner.h"
#include "cocos2d.h"
#include "courses/CourseManager.h"

using namespace cocos2d;
using namespace benchcourse;
namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 300;
constexpr std::uint64_t kPackageBytes = 50ull * 1024 * 1024;
const char* const kLessonId = "5412";
// Checked between ticks only, so one long tick can carry a round past it.
constexpr double kRoundLimitSeconds = 120;

// Makes one shell word: inside single quotes the shell leaves spaces, & and ? alone. The text must
// hold no single quote itself, as that would end the word early.
std::string quoted(const std::string& text)
{
    return "'" + text + "'";
}

// All in seconds. The total splits into transfer (start to the finished callback), unpack (the
// tick that unpacked) and wait, which is what remains between them.
struct ProgramRound {
    double total = 0, transfer = 0, wait = 0, unpack = 0;
    double firstBytes = 0;  // until the first progress report
};

// The lecture as the delete of the lecture screen leaves it, and an empty NetRes.
void setBackWithFiles(CourseManager* manager, const fs::path& netRes)
{
    // Errors are ignored here. Emptying the folder matters twice: a lesson file left by the last
    // round would meet part of runProgram's end test, and stale files would reach the final tree
    // comparison.
    std::error_code ec;
    fs::remove_all(netRes, ec);
    fs::create_directories(netRes, ec);
    setBack(manager, kLessonId);
}

// Runs one download by ticking the director until the unpacked result shows on disk. `out` is
// filled only when this returns true; false means the download never entered Downloading or the
// round limit passed.
bool runProgram(Frames& frames, CourseManager* manager, const fs::path& netRes, ProgramRound& out)
{
    setBackWithFiles(manager, netRes);
    const fs::path lessonFile = netRes / (std::string(kLessonId) + ".plist");
    const fs::path zip = netRes / (std::string(kLessonId) + ".zip");
    // Set by the finished callback, which marks the end of the transfer and not of the unpacking.
    bool arrived = false;
    bool reported = false;
    Clock::time_point arrivedAt, firstReportAt;
    manager->finishedCallback = [&](const std::string& id, const std::string&) {
        if (id != kLessonId) return;
        arrived = true;
        arrivedAt = Clock::now();
    };
    manager->progressCallback = [&](const std::string& id) {
        // Only the lesson's first report is timed; later ones return here and leave firstReportAt
        // as it is.
        if (id != kLessonId || reported) return;
        reported = true;
        firstReportAt = Clock::now();
    };

    // The callbacks refer to this frame's locals: cleared on every way out.
    struct Clear {
        // Declared after the locals the callbacks capture, so it is destroyed before them and no
        // callback can outlive what it refers to.
        CourseManager* manager;
        ~Clear()
        {
            manager->finishedCallback = nullptr;
            manager->progressCallback = nullptr;
        }
    } clear{manager};

    // The clock starts after the clean-up and before the call, so whatever startDownload does
    // itself counts towards the transfer.
    const auto start = Clock::now();
    manager->startDownload(kLessonId);
    // A download that did not start is reported at once instead of ticking until the limit.
    if (manager->getCourseState(kLessonId) != DownloadState::Downloading) return false;
    const auto deadline = start + std::chrono::seconds(static_cast<int>(kRoundLimitSeconds));
    for (;;) {
        if (Clock::now() >= deadline) {
            manager->pauseDownload(kLessonId);
            return false;
        }
        const double tickTime = frames.tick();
        std::error_code ec;
        // All three are needed: the callback says the bytes are here, the lesson file is last in
        // the package plan, and the zip goes only after unpacking. Testing the lesson file alone
        // could stop the clock while the zip is still to be deleted.
        if (arrived && fs::exists(lessonFile, ec) && !fs::exists(zip, ec)) {
            // This tick's poll unpacked the package: the frame stall.
            const auto end = Clock::now();
            out.total = secondsBetween(start, end);
            out.transfer = secondsBetween(start, arrivedAt);
            out.unpack = tickTime;
            // Without any progress report the transfer time stands in, as the latest moment the
            // first bytes can have come.
            out.firstBytes = reported ? secondsBetween(start, firstReportAt) : out.transfer;
            // With total 1.50, transfer 1.20 and unpack 0.25 the wait is 0.05. If the callback and
            // the unpacking fall in the same tick, part of that tick is counted in both transfer
            // and unpack, the difference can drop below zero, and it is held at 0.
            out.wait = std::max(0.0, out.total - out.transfer - out.unpack);
            return true;
        }
    }
}

// Times the two commands one after the other. The times are set even on failure, so they mean
// something only when this returns true.
bool runBaseline(const std::string& ca, const std::string& url, const fs::path& file, const fs::path& folder,
                 double& curlTime, double& curlFirstByte, double& unzipTime)
{
    std::error_code ec;
    // Both outputs are removed before the clock starts, so unzip creates its files anew, as the
    // program does in its emptied folder.
    fs::remove(file, ec);
    fs::remove_all(folder, ec);
    // -w prints when the first byte of the answer came (curl's own clock).
    const std::string curl = "curl -sS --cacert " + quoted(ca) + " -o " + quoted(file.string()) +
                             " -w '%{time_starttransfer}' " + quoted(url);
    const std::string unzip = "unzip -q -o " + quoted(file.string()) + " -d " + quoted(folder.string());
    auto t = Clock::now();
    // The body goes to the -o file, so the pipe carries nothing but the number from -w.
    std::FILE* pipe = popen(curl.c_str(), "r");
    char printed[64] = {0};
    const bool read = pipe && std::fgets(printed, sizeof printed, pipe) != nullptr;
    // pclose waits for curl to exit and gives its status. `read` is tested last so that the pipe
    // is closed even when nothing was printed.
    const bool fetched = pipe && pclose(pipe) == 0 && read;
    curlTime = secondsBetween(t, Clock::now());
    // The buffer starts zeroed, so with no output this gives 0.
    curlFirstByte = std::atof(printed);
    t = Clock::now();
    // Skipped when the fetch failed. Like curl's, this time includes starting a shell and the
    // process.
    const bool unpacked = fetched && std::system(unzip.c_str()) == 0;
    unzipTime = secondsBetween(t, Clock::now());
    return unpacked;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // Asked before any folder or server is made, so a missing tool leaves nothing to clear up.
    if (std::system("curl --version > /dev/null 2>&1") != 0 || std::system("unzip -v > /dev/null 2>&1") != 0) {
        std::fprintf(stderr, "curl or unzip is missing (apt-get install curl unzip)\n");
        return 1;
    }
    std::error_code ec;
    const fs::path work = fs::temp_directory_path() /
                          ("classbridge-course-download-bench-" +
                           std::to_string(Clock::now().time_since_epoch().count()));
    const fs::path packages = work / "packages";
    const fs::path state = work / "state";
    const fs::path program = work / "program";
    const fs::path netRes = program / "res" / "NetRes";
    const fs::path baselineZip = work / "baseline.zip";
    const fs::path baselineTree = work / "baseline";
    fs::create_directories(packages, ec);
    fs::create_directories(netRes, ec);

    // 50 MB as served.
    const fs::path package = packages / (std::string(kLessonId) + ".zip");
    const std::vector<benchpkg::PlannedFile> files =
        buildServedPackage(package.string(), kLessonId, kFiles, kPackageBytes);
    if (files.empty()) {
        std::fprintf(stderr, "cannot build the package\n");
        return 1;
    }
    const int stored = benchpkg::storedCount(files);
    std::printf("package %s.zip: %d files (%d stored, %d deflated), %.1f MB unpacked, %.1f MB zipped\n", kLessonId,
                kFiles, stored, kFiles - stored, benchpkg::plannedBytes(files) / 1048576.0,
                fs::file_size(package) / 1048576.0);

    // Stays 1 until a comparison succeeds. The block below ends the server object's life before
    // the work folder, which holds its packages, state and log, is removed.
    int result = 1;
    {
        Server server(CLASSBRIDGE_COURSESERVER_PROGRAM, packages, state, work / "server.log");
        if (server.base.empty()) {
            std::fprintf(stderr, "the course server did not start:\n%s", readText(work / "server.log").c_str());
            fs::remove_all(work, ec);
            return 1;
        }
        const std::string ca = (state / "ca.pem").string();

        // The program inside its own folder: NetRes beside it, the shipped texts and
        // layouts through the search paths, an empty running scene.
        setUpProgram(program, CLASSBRIDGE_RES_DIR);
        Director* director = Director::getInstance();
        Frames frames;
        frames.tick();

        CourseManager* manager = CourseManager::getInstance();
        auto t = Clock::now();
        const bool listed = listCourses(frames, server, state, 30);
        // Read after the list has been fetched, and handed to curl as it is, so both sides load
        // the same address.
        const std::string url = manager->getCourseRecord(kLessonId).url;
        std::printf("course server %s, course list of 5 grades in %.3f s, %s\n", server.base.c_str(),
                    secondsBetween(t, Clock::now()), url.c_str());
        if (!listed || url.empty()) {
            std::fprintf(stderr, "no course list with %s from the server\n", kLessonId);
        } else {
            std::vector<double> total, transfer, firstBytes, wait, unpack, curlTimes, curlFirstBytes, unzipTimes,
                baseline;
            bool ok = true;
            // One untimed round of each first; then the two sides take turns at going first.
            for (int round = -1; round < rounds && ok; ++round) {
                ProgramRound ours;
                double curlTime = 0, curlFirstByte = 0, unzipTime = 0;
                auto runOurs = [&] {
                    if (!runProgram(frames, manager, netRes, ours)) {
                        std::fprintf(stderr, "the program's download did not finish\n");
                        ok = false;
                    }
                };
                auto runTheirs = [&] {
                    if (!runBaseline(ca, url, baselineZip, baselineTree, curlTime, curlFirstByte, unzipTime)) {
                        std::fprintf(stderr, "curl or unzip failed\n");
                        ok = false;
                    }
                };
                // Round -1 gives -1 % 2 == -1, so the program goes first in the untimed round;
                // then the baseline leads in rounds 0, 2, 4 and the program in 1, 3.
                if (round % 2 == 0) {
                    runTheirs();
                    runOurs();
                } else {
                    runOurs();
                    runTheirs();
                }
                // A failed round adds no figures, and the loop condition then ends the loop.
                if (round < 0 || !ok) continue;
                total.push_back(ours.total);
                transfer.push_back(ours.transfer);
                firstBytes.push_back(ours.firstBytes);
                wait.push_back(ours.wait);
                unpack.push_back(ours.unpack);
                curlTimes.push_back(curlTime);
                curlFirstBytes.push_back(curlFirstByte);
                unzipTimes.push_back(unzipTime);
                // Summed per round, so its median is that of whole baseline runs and not the sum
                // of two medians.
                baseline.push_back(curlTime + unzipTime);
            }
            // The last program round's tree against the last baseline's, without the
            // database the program keeps beside its packages.
            fs::remove(netRes / "LocalData.db", ec);
            std::size_t compared = 0;
            // The count guards against two trees that match only because both are empty or equally
            // incomplete. It is also why the database had to go: it would be one file too many.
            const bool identical = ok && benchpkg::sameTrees(netRes, baselineTree, compared) &&
                                   compared == static_cast<std::size_t>(kFiles);
            if (ok) {
                const double p = median(total), b = median(baseline);
                // Each median is taken on its own, so the parts need not add up to the total.
                // Rounds with transfer 1, 2, 3 and unpack 5, 1, 2 total 6, 3, 5: the median total
                // is 5, but the medians of the parts give 2 + 2 = 4.
                std::printf("program  (startDownload to unpacked, 60 Hz frames): %.3f s = transfer %.3f + poll wait "
                            "%.3f + unpack %.3f (medians of %d)\n",
                            p, median(transfer), median(wait), median(unpack), rounds);
                std::printf("baseline (curl + unzip -q -o):                      %.3f s = curl %.3f + unzip %.3f\n", b,
                            median(curlTimes), median(unzipTimes));
                std::printf("first bytes after: program %.3f s (first progress report), curl %.3f s "
                            "(time_starttransfer)\n",
                            median(firstBytes), median(curlFirstBytes));
                std::printf("ratio program / baseline: %.2f (goal <= 1.30)\n", p / b);
                std::printf("ratio transfer / curl:    %.2f (goal <= 1.20)\n", median(transfer) / median(curlTimes));
                std::printf("ratio unpack / unzip:     %.2f (unzip_bench's goal <= 1.10)\n",
                            median(unpack) / median(unzipTimes));
            }
            std::printf("outputs identical: %s\n", identical ? "yes" : "NO");
            // Only the comparison decides the exit status; a missed goal is visible in the printed
            // ratios alone.
            result = identical ? 0 : 1;
        }
        manager->finishedCallback = nullptr;
        director->reset();
        // Cleared after the reset, so that objects the reset leaves in the pool are released too.
        AutoreleasePool::getInstance()->clear();
    }
    fs::remove_all(work, ec);
    return result;
}
