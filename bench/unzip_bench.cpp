// Unpacking a 50 MB lecture package through the program's own unpacker (queued in
// LocalStorage and unpacked by LocalStorage::unzipFront, as the poll does it)
// against the system's `unzip -q -o` of the same file in the same run.
//
//   unzip_bench [rounds]      (default 5; the median of the rounds is printed)
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "PackagePlanner.h"
#include "courses/LocalStorage.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 300;
constexpr std::uint64_t kPackageBytes = 50ull * 1024 * 1024;
const char* const kLessonId = "5412";

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A fresh folder holding the package under its download name. A hard link shares
// the bytes (and the page cache) with the one unzip reads; a copy where links fail.
bool freshFolderWithPackage(const fs::path& folder, const fs::path& package, const fs::path& queued)
{
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    fs::create_hard_link(package, queued, ec);
    if (ec) fs::copy_file(package, queued, ec);
    return !ec;
}

// The program's unpack of one queued package; false when it did not succeed.
bool unpackWithLocalStorage(const std::string& zipPath, double& elapsed)
{
    LocalStorage* storage = LocalStorage::getInstance();
    storage->zipQueue.push_back(zipPath);
    // What the poll does before it calls the unpacker.
    storage->unpackState = UnpackState::Busy;
    const auto t = std::chrono::steady_clock::now();
    storage->unzipFront();
    elapsed = seconds(t);
    std::error_code ec;
    return storage->zipQueue.empty() && storage->unpackState == UnpackState::Idle && !fs::exists(zipPath, ec);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (std::system("unzip -v > /dev/null 2>&1") != 0) {
        std::fprintf(stderr, "the unzip command is missing (apt-get install unzip)\n");
        return 1;
    }
    std::error_code ec;
    const fs::path work = fs::temp_directory_path() / ("classbridge-unzip-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::remove_all(work, ec);
    fs::create_directories(work);
    const fs::path package = work / "package.zip";
    const fs::path ours = work / "ours";
    const fs::path theirs = work / "unzip";
    const fs::path queued = ours / (std::string(kLessonId) + ".zip");

    const std::vector<benchpkg::PlannedFile> files = benchpkg::planLecturePackage(kLessonId, kFiles, kPackageBytes);
    auto t = std::chrono::steady_clock::now();
    if (!benchpkg::buildPackage(package.string(), files)) {
        std::fprintf(stderr, "cannot build the package\n");
        return 1;
    }
    const int stored = benchpkg::storedCount(files);
    std::printf("package %s.zip: %d files (%d stored, %d deflated), %.1f MB unpacked, %.1f MB zipped, built in %.2f s\n",
                kLessonId, kFiles, stored, kFiles - stored, benchpkg::plannedBytes(files) / 1048576.0,
                fs::file_size(package) / 1048576.0, seconds(t));

    const std::string unzipCommand = "unzip -q -o '" + package.string() + "' -d '" + theirs.string() + "'";
    std::vector<double> oursTimes, unzipTimes;
    bool ok = true;
    // One untimed round of each first, so both start with the package in the page
    // cache; then the two sides take turns at going first.
    for (int round = -1; round < rounds; ++round) {
        double oursTime = 0;
        double unzipTime = 0;
        auto runOurs = [&] {
            ok = freshFolderWithPackage(ours, package, queued) && ok;
            ok = unpackWithLocalStorage(queued.string(), oursTime) && ok;
        };
        auto runUnzip = [&] {
            fs::remove_all(theirs, ec);
            t = std::chrono::steady_clock::now();
            ok = std::system(unzipCommand.c_str()) == 0 && ok;
            unzipTime = seconds(t);
        };
        if (round % 2 == 0) {
            runUnzip();
            runOurs();
        } else {
            runOurs();
            runUnzip();
        }
        if (round >= 0) {
            oursTimes.push_back(oursTime);
            unzipTimes.push_back(unzipTime);
        }
    }
    std::size_t compared = 0;
    ok = benchpkg::sameTrees(ours, theirs, compared) && compared == static_cast<std::size_t>(kFiles) && ok;
    const double a = median(oursTimes), b = median(unzipTimes);
    std::printf("LocalStorage::unzipFront:    %.3f s (median of %d)\n", a, rounds);
    std::printf("unzip -q -o:                 %.3f s (median of %d)\n", b, rounds);
    std::printf("ratio ours / unzip:          %.2f (goal <= 1.10)\n", a / b);
    std::printf("outputs identical: %s\n", ok ? "yes" : "NO");
    fs::remove_all(work, ec);
    return ok ? 0 : 1;
}
