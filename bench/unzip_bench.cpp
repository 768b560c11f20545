// Unpacking a lecture package through the unz* calls, the way the program's
// unpacker does it (512-byte name buffer, 8192-byte reads, fopen/fwrite/fclose),
// against the system's `unzip -q -o` on the same file in the same run.
//
//   unzip_bench [rounds]      (default 3; the median of the rounds is printed)
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <minizip/zip.h>

#include "platform/FileUtils.h"
#include "platform/Zip.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 300;
constexpr std::uint64_t kPackageBytes = 50ull * 1024 * 1024;

// Deterministic content: xorshift bytes for media (does not compress), words for
// lesson text (compresses about 4:1) and short repeated runs for pictures
// (compresses about 2:1).
struct Random {
    std::uint64_t state;
    std::uint64_t next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
};

enum class Kind { Media, Text, Picture };

std::string content(Kind kind, std::size_t size, Random& rng)
{
    std::string out;
    out.reserve(size + 64);
    switch (kind) {
    case Kind::Media:
        while (out.size() < size) {
            const std::uint64_t v = rng.next();
            out.append(reinterpret_cast<const char*>(&v), sizeof v);
        }
        break;
    case Kind::Text: {
        static const char* words[] = {"<item id=\"", "\" name=\"", "lesson", "teacher", "student", "answer",
                                      "question", "\"/>\n", "  ", "grade", "unit", "picture", "sound", "page",
                                      "right", "wrong"};
        while (out.size() < size) {
            const std::uint64_t v = rng.next();
            out += words[v % 16];
            out += std::to_string((v >> 8) % 1000);
        }
        break;
    }
    case Kind::Picture:
        while (out.size() < size) {
            const std::uint64_t v = rng.next();
            out.append(1 + (v >> 60), static_cast<char>(v));
            out.push_back(static_cast<char>(v >> 8));
            out.push_back(static_cast<char>(v >> 16));
        }
        break;
    }
    out.resize(size);
    return out;
}

struct PlannedFile {
    std::string name;
    Kind kind;
    std::size_t size;
    bool deflate;
};

std::vector<PlannedFile> plan()
{
    Random rng{0x9E3779B97F4A7C15ull};
    std::vector<PlannedFile> files;
    std::vector<double> weights;
    for (int i = 0; i < kFiles; ++i) {
        PlannedFile f;
        const int unit = i / 30;
        // A third media (mp4/mp3, stored), the rest lesson text and pictures (deflated).
        f.kind = i % 3 == 0 ? Kind::Media : (i % 3 == 1 ? Kind::Text : Kind::Picture);
        f.deflate = f.kind != Kind::Media;
        const char* ext = f.kind == Kind::Media ? (i % 2 ? ".mp3" : ".mp4") : (f.kind == Kind::Text ? ".xml" : ".png");
        f.name = "Course/Unit " + std::to_string(unit) + "/" + std::to_string(i) + "_item" + ext;
        files.push_back(f);
        weights.push_back((f.kind == Kind::Media ? 3.0 : 1.0) * (0.2 + static_cast<double>(rng.next() % 1000) / 1000.0));
    }
    double total = 0;
    for (double w : weights) total += w;
    std::uint64_t assigned = 0;
    for (int i = 0; i < kFiles; ++i) {
        files[i].size = i + 1 == kFiles ? static_cast<std::size_t>(kPackageBytes - assigned)
                                        : static_cast<std::size_t>(kPackageBytes * weights[i] / total);
        assigned += files[i].size;
    }
    return files;
}

bool buildPackage(const std::string& path, const std::vector<PlannedFile>& files)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    Random rng{42};
    std::string lastFolder;
    bool ok = true;
    for (const PlannedFile& f : files) {
        const std::string folder = f.name.substr(0, f.name.rfind('/') + 1);
        if (folder != lastFolder) {
            // Folder entries as zip tools write them, parents first.
            for (std::size_t cut = folder.find('/'); cut != std::string::npos; cut = folder.find('/', cut + 1)) {
                const std::string entry = folder.substr(0, cut + 1);
                if (lastFolder.compare(0, entry.size(), entry) == 0) continue;
                ok = ok && zipOpenNewFileInZip(zip, entry.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0) == ZIP_OK;
                ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
            }
            lastFolder = folder;
        }
        const std::string data = content(f.kind, f.size, rng);
        ok = ok && zipOpenNewFileInZip(zip, f.name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                       f.deflate ? Z_DEFLATED : 0, f.deflate ? Z_DEFAULT_COMPRESSION : 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// The program's unpacker, call for call.
bool unpackWithUnz(const std::string& zipPath, const std::string& outDir, std::uint64_t& bytesWritten, int& filesWritten)
{
    using namespace cocos2d;
    bytesWritten = 0;
    filesWritten = 0;
    unzFile zip = unzOpen(zipPath.c_str());
    if (!zip) return false;
    unz_global_info global;
    if (unzGetGlobalInfo(zip, &global) != UNZ_OK) {
        unzClose(zip);
        return false;
    }
    bool ok = true;
    static char buffer[8192];
    for (unsigned long i = 0; i < global.number_entry; ++i) {
        char name[512];
        unz_file_info info;
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            ok = false;
            break;
        }
        if (info.size_filename < sizeof name) {
            const std::string full = outDir + name;
            if (!full.empty() && full.back() == '/') {
                FileUtils::getInstance()->createDirectory(full);
            } else if (unzOpenCurrentFile(zip) == UNZ_OK) {
                if (std::FILE* out = std::fopen(full.c_str(), "wb")) {
                    int n;
                    while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
                        std::fwrite(buffer, 1, static_cast<std::size_t>(n), out);
                        bytesWritten += static_cast<std::uint64_t>(n);
                    }
                    if (n < 0) ok = false;
                    std::fclose(out);
                    ++filesWritten;
                }
                if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
            }
        }
        if (i + 1 < global.number_entry && unzGoToNextFile(zip) != UNZ_OK) {
            ok = false;
            break;
        }
    }
    unzClose(zip);
    return ok;
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool sameTrees(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    std::size_t files = 0;
    for (auto it = fs::recursive_directory_iterator(a, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const fs::path other = b / fs::relative(it->path(), a);
        if (fs::file_size(it->path()) != fs::file_size(other, ec) || ec) return false;
        std::FILE* fa = std::fopen(it->path().string().c_str(), "rb");
        std::FILE* fb = std::fopen(other.string().c_str(), "rb");
        bool same = fa && fb;
        static char ba[1 << 16], bb[1 << 16];
        while (same) {
            const std::size_t na = std::fread(ba, 1, sizeof ba, fa);
            const std::size_t nb = std::fread(bb, 1, sizeof bb, fb);
            same = na == nb && std::equal(ba, ba + na, bb);
            if (na == 0) break;
        }
        if (fa) std::fclose(fa);
        if (fb) std::fclose(fb);
        if (!same) return false;
        ++files;
    }
    return files == static_cast<std::size_t>(kFiles);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    if (std::system("unzip -v > /dev/null 2>&1") != 0) {
        std::fprintf(stderr, "the unzip command is missing (apt-get install unzip)\n");
        return 1;
    }
    std::error_code ec;
    const fs::path work = fs::temp_directory_path() / ("classbridge-unzip-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::remove_all(work, ec);
    fs::create_directories(work);
    const std::string zipPath = (work / "package.zip").string();
    const std::string ours = (work / "ours").string() + "/";
    const std::string theirs = (work / "unzip").string() + "/";

    const std::vector<PlannedFile> files = plan();
    auto t = std::chrono::steady_clock::now();
    if (!buildPackage(zipPath, files)) {
        std::fprintf(stderr, "cannot build the package\n");
        return 1;
    }
    int stored = 0;
    for (const PlannedFile& f : files) stored += f.deflate ? 0 : 1;
    std::printf("package: %d files (%d stored, %d deflated), %.1f MB unpacked, %.1f MB zipped, built in %.2f s\n",
                kFiles, stored, kFiles - stored, kPackageBytes / 1048576.0, fs::file_size(zipPath) / 1048576.0,
                seconds(t));

    const std::string unzipCommand = "unzip -q -o '" + zipPath + "' -d '" + theirs + "'";
    std::vector<double> oursTimes, unzipTimes;
    bool ok = true;
    // One untimed round of each first, so both start with the package in the page cache.
    for (int round = -1; round < rounds; ++round) {
        fs::remove_all(ours, ec);
        fs::create_directories(ours);
        std::uint64_t bytes = 0;
        int written = 0;
        t = std::chrono::steady_clock::now();
        ok = unpackWithUnz(zipPath, ours, bytes, written) && ok;
        const double oursTime = seconds(t);
        if (bytes != kPackageBytes || written != kFiles) ok = false;

        fs::remove_all(theirs, ec);
        t = std::chrono::steady_clock::now();
        ok = std::system(unzipCommand.c_str()) == 0 && ok;
        const double unzipTime = seconds(t);
        if (round >= 0) {
            oursTimes.push_back(oursTime);
            unzipTimes.push_back(unzipTime);
        }
    }
    ok = ok && sameTrees(ours, theirs);
    const double a = median(oursTimes), b = median(unzipTimes);
    std::printf("unz* calls, 8192-byte reads: %.3f s (median of %d)\n", a, rounds);
    std::printf("unzip -q -o:                 %.3f s (median of %d)\n", b, rounds);
    std::printf("ratio ours / unzip:          %.2f (goal <= 1.10)\n", a / b);
    std::printf("outputs identical: %s\n", ok ? "yes" : "NO");
    fs::remove_all(work, ec);
    return ok ? 0 : 1;
}
