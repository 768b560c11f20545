/*
 * Makes reproducible lecture packages for benchmarks and checks unpacked results. A plan fixes
 * each file's name, kind, size and whether it is deflated, but holds no content; building the zip
 * generates the bytes from a generator with a fixed seed, file after file in plan order. The same
 * plan therefore gives the same content, while reordering it changes the bytes. The tree
 * comparison works on folders alone and needs no plan, and two small sums describe a plan's
 * unpacked size and its stored files.
 */
#include "PackagePlanner.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <system_error>

#include <minizip/zip.h>

namespace fs = std::filesystem;

namespace benchpkg {

namespace {

// A xorshift generator. The state must not start at zero, since shifts and xors of zero stay zero
// for good.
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

// Deterministic content: xorshift bytes for media, words for lesson text and short
// repeated runs for pictures.
std::string content(Kind kind, std::size_t size, Random& rng)
{
    std::string out;
    // The loops below append whole pieces and can pass `size` by at most 17 bytes (a picture piece
    // is up to 18 long), so the extra 64 avoid a reallocation.
    out.reserve(size + 64);
    switch (kind) {
    case Kind::Media:
        // Random bytes hardly compress, as with real media, which is why the plan stores this kind
        // instead of deflating it.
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
            // The low four bits pick one of the 16 words and the bits from 8 upwards a number from
            // 0 to 999, so the two choices use different bits. The list's length and the 16 belong
            // together.
            out += words[v % 16];
            out += std::to_string((v >> 8) % 1000);
        }
        break;
    }
    case Kind::Picture:
        while (out.size() < size) {
            const std::uint64_t v = rng.next();
            // The top four bits give 0 to 15, so a run of 1 to 16 equal bytes, followed by two
            // single ones. The runs give deflate something to shrink.
            out.append(1 + (v >> 60), static_cast<char>(v));
            out.push_back(static_cast<char>(v >> 8));
            out.push_back(static_cast<char>(v >> 16));
        }
        break;
    }
    // Cuts the last piece so that the content has exactly the planned size.
    out.resize(size);
    return out;
}

std::string twoDigits(int n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

} // namespace

std::vector<PlannedFile> planLecturePackage(const std::string& id, int count, std::uint64_t totalBytes)
{
    // A count of zero or less still gives a package with the lesson file alone.
    count = std::max(1, count);
    Random rng{0x9E3779B97F4A7C15ull};
    // Movie endings as the configuration lists them; the first twelve other media
    // are the numbered sounds, the rest further sounds in the lecture's folder.
    static const char* movieEndings[] = {"R.mp4", "F.mp4", "S.mp4", "A2.mp4", "A3.mp4", "A4.mp4"};
    std::vector<PlannedFile> img, snd, text, movie, mp3;
    // One place is left for the lesson file. A count of 10 runs i from 0 to 8: three media, three
    // texts and three pictures, then the lesson file as the tenth. Media fill six movies, then
    // twelve numbered sounds; the first further sound comes at i = 54.
    for (int i = 0; i + 1 < count; ++i) {
        const Kind kind = i % 3 == 0 ? Kind::Media : (i % 3 == 1 ? Kind::Text : Kind::Picture);
        const std::string n = std::to_string(i);
        if (kind == Kind::Text) {
            text.push_back({id + "/text/" + n + ".txt", kind, 0, true});
        } else if (kind == Kind::Picture) {
            img.push_back({id + "/img/t" + n + "_oper.png", kind, 0, true});
        } else if (movie.size() < 6) {
            movie.push_back({"movie/" + id + movieEndings[movie.size()], kind, 0, false});
        } else if (mp3.size() < 12) {
            mp3.push_back({"mp3/" + id + "_" + twoDigits(static_cast<int>(mp3.size()) + 1) + ".mp3", kind, 0, false});
        } else {
            snd.push_back({id + "/snd/" + n + ".mp3", kind, 0, false});
        }
    }
    // The lecture's folder first, then its movies and numbered sounds, the lesson
    // file last.
    std::vector<PlannedFile> files;
    for (const auto* group : {&img, &snd, &text, &movie, &mp3}) files.insert(files.end(), group->begin(), group->end());
    files.push_back({id + ".plist", Kind::Text, 0, true});

    std::vector<double> weights;
    double total = 0;
    for (const PlannedFile& f : files) {
        // Media weigh three times as much as the rest, and each weight is varied by a factor from
        // 0.2 to just under 1.2.
        weights.push_back((f.kind == Kind::Media ? 3.0 : 1.0) * (0.2 + static_cast<double>(rng.next() % 1000) / 1000.0));
        total += weights.back();
    }
    std::uint64_t assigned = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Shares are rounded down and the last file takes what is left, so the sizes add up to
        // totalBytes exactly: 100 bytes over three equal weights give 33, 33 and 34.
        files[i].size = i + 1 == files.size() ? static_cast<std::size_t>(totalBytes - assigned)
                                              : static_cast<std::size_t>(totalBytes * weights[i] / total);
        assigned += files[i].size;
    }
    return files;
}

bool buildPackage(const std::string& path, const std::vector<PlannedFile>& files)
{
    // Creates the archive anew, replacing a file already at this path; building twice to one path
    // relies on that.
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    Random rng{42};
    std::vector<std::string> folders;
    bool ok = true;
    zip_fileinfo info{};  // fixed timestamps: the same plan gives the same bytes
    info.tmz_date = {0, 0, 12, 1, 0, 2024};
    for (const PlannedFile& f : files) {
        // Folder entries as zip tools write them, parents first, each once.
        for (std::size_t cut = f.name.find('/'); cut != std::string::npos; cut = f.name.find('/', cut + 1)) {
            // "A/text/4.txt" gives "A/" and then "A/text/"; a name without a slash gives no
            // folder. The closing slash marks the entry as a folder.
            const std::string entry = f.name.substr(0, cut + 1);
            if (std::find(folders.begin(), folders.end(), entry) != folders.end()) continue;
            folders.push_back(entry);
            ok = ok && zipOpenNewFileInZip(zip, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0) == ZIP_OK;
            ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
        }
        const std::string data = content(f.kind, f.size, rng);
        // Method 0 stores the bytes as they are. Once a step has failed, `ok` skips the remaining
        // zip calls, but the loop runs through to the close.
        ok = ok && zipOpenNewFileInZip(zip, f.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                       f.deflate ? Z_DEFLATED : 0, f.deflate ? Z_DEFAULT_COMPRESSION : 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose stands before `ok` so that the archive is closed after a failure too.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// Compares every regular file under `a` with its counterpart under `b`; the count taken from `b`
// first reveals files that only `b` has. Folders are not compared themselves, so an extra empty
// one goes unnoticed. On a mismatch `files` holds the number matched so far.
bool sameTrees(const fs::path& a, const fs::path& b, std::size_t& files)
{
    files = 0;
    std::error_code ec;
    std::size_t inB = 0;
    for (auto it = fs::recursive_directory_iterator(b, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file()) ++inB;
    }
    std::unique_ptr<char[]> ba(new char[1 << 16]);
    std::unique_ptr<char[]> bb(new char[1 << 16]);
    for (auto it = fs::recursive_directory_iterator(a, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const fs::path other = b / fs::relative(it->path(), a);
        std::error_code sizeError;
        // A missing counterpart sets sizeError and counts as a difference. Comparing sizes first
        // spares reading files that cannot be equal.
        if (fs::file_size(it->path()) != fs::file_size(other, sizeError) || sizeError) return false;
        std::FILE* fa = std::fopen(it->path().string().c_str(), "rb");
        std::FILE* fb = std::fopen(other.string().c_str(), "rb");
        bool same = fa && fb;
        while (same) {
            const std::size_t na = std::fread(ba.get(), 1, 1 << 16, fa);
            const std::size_t nb = std::fread(bb.get(), 1, 1 << 16, fb);
            same = na == nb && std::equal(ba.get(), ba.get() + na, bb.get());
            // Nothing more to read: `same` is true here only if both files ended together. A file
            // of 100000 bytes takes reads of 65536, 34464 and 0.
            if (na == 0) break;
        }
        if (fa) std::fclose(fa);
        if (fb) std::fclose(fb);
        if (!same) return false;
        ++files;
    }
    return !ec && files == inB;
}

// Sums the sizes before packing, not what the zip takes on disk.
std::uint64_t plannedBytes(const std::vector<PlannedFile>& files)
{
    std::uint64_t total = 0;
    for (const PlannedFile& f : files) total += f.size;
    return total;
}

// Counts the files put into the zip without deflating, which in a plan from planLecturePackage are
// the media files.
int storedCount(const std::vector<PlannedFile>& files)
{
    int stored = 0;
    for (const PlannedFile& f : files) stored += f.deflate ? 0 : 1;
    return stored;
}

} // namespace benchpkg
