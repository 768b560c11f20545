/*
 * Assigns the files of a demo folder to lectures and moves the resulting entry lists into and out
 * of zip files. The name endings from readEndings go into planLectures, which claims or refuses
 * what it finds and lists entries in package order; writeZip turns such a list into an archive.
 * readZip goes the other way and yields in-memory entries that writeZip accepts again, while the
 * remaining functions inspect or alter finished bytes. No state is kept between calls: results
 * come back through reference parameters, and since these can be partly filled after a failure,
 * they count only when the call returned true.
 */
#include "Packages.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <openssl/evp.h>
#include <pugixml.hpp>

namespace fs = std::filesystem;

namespace courseserver {

namespace {

// The unpacker reads names into a 512-byte buffer.
constexpr std::size_t kLongestName = 511;

std::string lower(std::string text)
{
    // The inner cast matters where char is signed: a byte above 127 would reach tolower as a
    // negative number, which is undefined behaviour.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool isMedia(const std::string& name)
{
    // Only the last suffix counts, in any case: "img/a.b.PNG" gives ".png". These formats are
    // already compressed, so deflating them would gain next to nothing.
    const std::string extension = lower(fs::path(name).extension().string());
    return extension == ".mp4" || extension == ".mp3" || extension == ".png" || extension == ".jpg";
}

// The texts of the array that follows <key>name</key> in the plist's top dictionary.
bool stringsOf(const pugi::xml_node& dict, const char* name, std::vector<std::string>& out)
{
    // Only direct children are visited, so a key of the same name in a nested dictionary does not
    // match. The first match settles the result.
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        if (std::string(key.child_value()) != name) continue;
        // The default pugixml parse drops comments and blank text, so the next sibling is the
        // key's value. A key without a value gives a null node with an empty name, which fails the
        // test below.
        const pugi::xml_node array = key.next_sibling();
        if (std::string(array.name()) != "array") return false;
        for (pugi::xml_node item = array.first_child(); item; item = item.next_sibling()) {
            if (std::string(item.name()) != "string") return false;
            out.push_back(item.child_value());
        }
        // An empty array counts as a failure. The test looks at the whole of out, so the caller
        // has to pass in an empty list.
        return !out.empty();
    }
    return false;
}

// A name the package layout allows: relative, "/" only, no "." or ".." part, no
// ":" (a drive or a stream on Windows), short enough for the unpacker.
bool acceptableName(const std::string& name)
{
    if (name.empty() || name.size() > kLongestName || name.front() == '/') return false;
    if (name.find_first_of(":\\") != std::string::npos || name.find('\0') != std::string::npos) return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find('/', start);
        const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty part is allowed only at the end, where it stands for a folder's trailing slash:
        // "1101/img/" passes, "1101//img" does not.
        if (part == "." || part == ".." || (part.empty() && end != std::string::npos)) return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// The folder's entries in byte order of their names.
std::vector<fs::directory_entry> sortedEntries(const fs::path& folder)
{
    // The directory iterator gives no fixed order, so sorting is what makes plans and error
    // messages repeatable. Bytes compare as unsigned values, so "B" comes before "a". A folder
    // that cannot be read throws, which planLectures catches.
    std::vector<fs::directory_entry> entries;
    for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.path().filename().string() < b.path().filename().string();
    });
    return entries;
}

// Adds the folder entry "name/" and everything below it, folders before their
// contents. False with the reason for a link, a special file or a bad name.
bool addTree(const fs::path& folder, const std::string& name, std::vector<ZipEntry>& out, std::string& error)
{
    out.push_back({name + "/", "", "", false});
    for (const auto& entry : sortedEntries(folder)) {
        const std::string child = name + "/" + entry.path().filename().string();
        // The slash is added for folders because it is part of the stored name and counts towards
        // the length limit.
        if (!acceptableName(child + (entry.is_directory() ? "/" : ""))) {
            error = child + " (a name that a package cannot hold)";
            return false;
        }
        // is_directory and is_regular_file follow links, so links need their own test. It has to
        // come before the recursion, or a link to a parent folder would lead back into the same
        // tree.
        if (entry.is_symlink() || !(entry.is_directory() || entry.is_regular_file())) {
            error = child + " (not a plain file or folder)";
            return false;
        }
        if (entry.is_directory()) {
            if (!addTree(entry.path(), child, out, error)) return false;
        } else {
            out.push_back({child, entry.path().string(), "", false});
        }
    }
    return true;
}

// The first file below the folder, depth first in byte order of names
// ("name/inner/file"), or "name/" for a folder with no file in it.
std::string firstFileIn(const fs::path& folder, const std::string& name)
{
    for (const auto& entry : sortedEntries(folder)) {
        const std::string child = name + "/" + entry.path().filename().string();
        // A link ends the search even when it points to a folder, so the walk never leaves the
        // tree.
        if (!entry.is_directory() || entry.is_symlink()) return child;
        const std::string inner = firstFileIn(entry.path(), child);
        // A trailing slash means that the subfolder holds no file, so the search goes on with its
        // next sibling. With an empty "x/a" and a file "x/b/c", the result is "x/b/c".
        if (inner.back() != '/') return inner;
    }
    return name + "/";
}

const char* const kStrayHint = " (not a file of any lecture's package: only <id>.plist, <id>/..., "
                               "movie/<id><PicAndMovie ending> and mp3/<id><Mp3Name ending> belong to lecture <id>)";

} // namespace

bool readEndings(const std::string& configsFile, Endings& out, std::string& error)
{
    pugi::xml_document document;
    if (!document.load_file(configsFile.c_str())) {
        error = "cannot read " + configsFile;
        return false;
    }
    const pugi::xml_node dict = document.child("plist").child("dict");
    // stringsOf appends and judges success by a non-empty list, so endings left from an earlier
    // call would be kept and could hide an empty array.
    out = {};
    if (!stringsOf(dict, "PicAndMovie", out.picAndMovie) || !stringsOf(dict, "Mp3Name", out.mp3)) {
        error = configsFile + " has no \"PicAndMovie\" and \"Mp3Name\" lists of name endings";
        return false;
    }
    return true;
}

bool isLessonId(const std::string& text)
{
    // Length and digits are checked first, so the substr and stoi below cannot throw.
    if (text.size() != 4 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const int lecture = std::stoi(text.substr(2));
    // "1213" fails because lecture 13 is above 12, and "1200" fails because lectures start at 1.
    return text[0] >= '1' && text[0] <= '5' && text[1] >= '1' && text[1] <= '4' && lecture >= 1 && lecture <= 12;
}

bool planLectures(const std::string& demoFolder, const Endings& endings, std::vector<Lecture>& out,
                  std::string& error)
{
    out.clear();
    std::error_code ec;
    const fs::path root(demoFolder);
    // With an error code, a missing path gives false here instead of an exception.
    if (!fs::is_directory(root, ec)) {
        error = "bad demo folder " + demoFolder + ": not a folder";
        return false;
    }
    try {
        std::vector<std::string> ids;
        // The first pass only collects ids, because ownership of a media file can be decided only
        // once all lectures are known. Sorted names put the ids in ascending order.
        for (const auto& entry : sortedEntries(root)) {
            const fs::path name = entry.path().filename();
            if (entry.is_regular_file() && name.extension() == ".plist" && isLessonId(name.stem().string()))
                ids.push_back(name.stem().string());
        }
        if (ids.empty()) {
            error = "bad demo folder " + demoFolder + ": no lesson file <id>.plist in it";
            return false;
        }
        // The media files each lecture may own.
        std::map<std::string, std::string> media; // "movie/1101R.mp4" -> "1101"
        // Listing every permitted path turns the ownership test into an exact lookup. All ids are
        // four characters long, so no path can belong to two lectures.
        for (const std::string& id : ids) {
            for (const std::string& e : endings.picAndMovie) media["movie/" + id + e] = id;
            for (const std::string& e : endings.mp3) media["mp3/" + id + e] = id;
        }
        const std::set<std::string> lectures(ids.begin(), ids.end());

        // Every file and folder must belong to a lecture; the first one that does
        // not is named.
        std::map<std::string, std::vector<std::string>> mediaOf; // id -> its media names, in byte order
        for (const auto& entry : sortedEntries(root)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_symlink() || !(entry.is_directory() || entry.is_regular_file())) {
                error = "stray file in the demo folder " + demoFolder + ": " + name + " (not a plain file or folder)";
                return false;
            }
            if (entry.is_regular_file()) {
                // Ten characters are the four of the id plus the six of ".plist".
                if (name.size() == 10 && lectures.count(name.substr(0, 4)) && name.substr(4) == ".plist") continue;
                error = "stray file in the demo folder " + demoFolder + ": " + name + kStrayHint;
                return false;
            }
            // A folder named like a lesson id passes only if its lesson file exists; "1102/"
            // without "1102.plist" is reported as stray.
            if (lectures.count(name)) continue; // "<id>/": planned below
            if (name != "movie" && name != "mp3") {
                error = "stray file in the demo folder " + demoFolder + ": " + firstFileIn(entry.path(), name) +
                        kStrayHint;
                return false;
            }
            for (const auto& inner : sortedEntries(entry.path())) {
                const std::string file = name + "/" + inner.path().filename().string();
                const auto owner = media.find(file);
                // The media folders are flat. The file type is tested as well as the name, since a
                // subfolder could be called "1101R.mp4".
                if (owner == media.end() || !inner.is_regular_file() || inner.is_symlink()) {
                    const std::string stray =
                        inner.is_directory() && !inner.is_symlink() ? firstFileIn(inner.path(), file) : file;
                    error = "stray file in the demo folder " + demoFolder + ": " + stray + kStrayHint;
                    return false;
                }
                // Both loops run in sorted order, so each lecture's list is already in byte order
                // when the entries are built.
                mediaOf[owner->second].push_back(file);
            }
        }

        // Packages are built only after the top level and the media folders have been accepted.
        // What lies inside a lecture's own folder is checked here, by addTree.
        for (const std::string& id : ids) {
            Lecture lecture;
            lecture.id = id;
            const fs::path own = root / id;
            // The lecture's own folder is optional; without one, the package holds just its media
            // and the lesson file.
            if (fs::is_directory(own, ec)) {
                std::string why;
                if (!addTree(own, id, lecture.entries, why)) {
                    error = "stray file in the demo folder " + demoFolder + ": " + why;
                    return false;
                }
            }
            for (const char* folder : {"movie/", "mp3/"}) {
                bool opened = false;
                for (const std::string& file : mediaOf[id]) {
                    if (file.compare(0, std::string(folder).size(), folder) != 0) continue;
                    // The folder entry is added just before its first file, so a lecture without
                    // sounds gets no "mp3/" entry.
                    if (!opened) lecture.entries.push_back({folder, "", "", false});
                    opened = true;
                    lecture.entries.push_back({file, (root / file).string(), "", false});
                }
            }
            lecture.entries.push_back({id + ".plist", (root / (id + ".plist")).string(), "", false});
            out.push_back(std::move(lecture));
        }
    } catch (const fs::filesystem_error& e) {
        error = "bad demo folder " + demoFolder + ": " + e.what();
        return false;
    }
    return true;
}

bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries, std::string& error)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
        error = "cannot create " + path;
        return false;
    }
    std::vector<char> buffer(64 * 1024);
    bool ok = true;
    for (const ZipEntry& entry : entries) {
        // The trailing slash alone marks a folder, for planned entries as well as for those from
        // readZip.
        const bool folder = !entry.name.empty() && entry.name.back() == '/';
        // The rest stays zero, and month 0 is January. The date is fixed instead of taken from the
        // source file, whose time would change the archive's bytes.
        zip_fileinfo info{};
        info.tmz_date.tm_mday = 1;
        info.tmz_date.tm_year = 1980;
        // MS-DOS attributes: 0x10 marks a folder.
        info.external_fa = folder ? 0x10 : 0;
        const bool stored = folder || isMedia(entry.name);
        if (zipOpenNewFileInZip64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  stored ? 0 : Z_DEFLATED, stored ? 0 : Z_DEFAULT_COMPRESSION, 0) != ZIP_OK) {
            error = "cannot add " + entry.name + " to " + path;
            ok = false;
            break;
        }
        // Empty data needs no write call. Folder entries that came from readZip also take this
        // branch, with no bytes.
        if (entry.fromMemory) {
            ok = entry.bytes.empty() || zipWriteInFileInZip(zip, entry.bytes.data(),
                                                            static_cast<unsigned>(entry.bytes.size())) == ZIP_OK;
        } else if (!folder) {
            std::ifstream in(entry.sourceFile, std::ios::binary);
            ok = static_cast<bool>(in);
            while (ok && in) {
                in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                const auto n = in.gcount();
                // The last read usually hits the end of the file and sets the fail state, yet its
                // bytes still count. A file of 100000 bytes is written as 65536 and then 34464.
                if (n > 0) ok = zipWriteInFileInZip(zip, buffer.data(), static_cast<unsigned>(n)) == ZIP_OK;
            }
            // Reaching the end of the file also stops the loop, so only bad() tells a real read
            // error from a normal finish.
            if (ok && in.bad()) ok = false;
        }
        // The entry is closed even after a failed write, and before the test, so that a false ok
        // cannot skip the call.
        const bool closed = zipCloseFileInZip(zip) == ZIP_OK;
        if (!ok || !closed) {
            error = "cannot write " + entry.name + " into " + path;
            ok = false;
            break;
        }
    }
    // zipClose writes the central directory and releases the handle, so it runs on failure too.
    // Testing ok after it keeps the earlier, more precise error text.
    if (zipClose(zip, nullptr) != ZIP_OK && ok) {
        error = "cannot finish " + path;
        ok = false;
    }
    // A partial archive is deleted so that nobody takes it for a package. The file must be closed
    // first, since Windows does not delete an open one.
    if (!ok) std::remove(path.c_str());
    return ok;
}

bool readZip(const std::string& path, std::vector<ZipEntry>& out, std::string& error)
{
    out.clear();
    unzFile zip = unzOpen64(path.c_str());
    if (!zip) {
        error = "cannot open " + path + " as a zip";
        return false;
    }
    bool ok = true;
    int step = unzGoToFirstFile(zip);
    std::vector<char> buffer(64 * 1024);
    while (ok && step == UNZ_OK) {
        unz_file_info64 info;
        char name[1024];
        // size_filename is the full length even if the name was cut to fit the buffer, so longer
        // names are refused, not shortened. The entry is opened last, so this break leaves none
        // open.
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof name || unzOpenCurrentFile(zip) != UNZ_OK) {
            ok = false;
            break;
        }
        ZipEntry entry;
        entry.name.assign(name, info.size_filename);
        entry.fromMemory = true;
        int n = 0;
        // A positive result is a byte count, 0 is the end of the entry and a negative value is an
        // error, which is why n is tested again after the loop.
        while ((n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0)
            entry.bytes.append(buffer.data(), static_cast<std::size_t>(n));
        // Closing a fully read entry is also where minizip reports a checksum mismatch, so damaged
        // content shows up here.
        if (unzCloseCurrentFile(zip) != UNZ_OK || n < 0) ok = false;
        out.push_back(std::move(entry));
        step = unzGoToNextFile(zip);
    }
    // Only the end-of-list code is a normal finish; any other code means the directory could not
    // be walked to its end.
    if (step != UNZ_END_OF_LIST_OF_FILE) ok = false;
    unzClose(zip);
    if (!ok) error = "damaged zip " + path;
    return ok;
}

bool findStoredData(const std::string& path, std::size_t& offset, std::size_t& length)
{
    unzFile zip = unzOpen64(path.c_str());
    if (!zip) return false;
    bool found = false;
    for (int step = unzGoToFirstFile(zip); !found && step == UNZ_OK; step = unzGoToNextFile(zip)) {
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        // Method 0 is stored data. The size test passes over folder entries and empty files, which
        // are stored too but have no bytes to point at.
        if (info.compression_method != 0 || info.compressed_size == 0) continue;
        if (unzOpenCurrentFile(zip) != UNZ_OK) break;
        // The position is known only while the entry is open; before the first read it is the
        // start of the data, just after the local header. For stored data the compressed size is
        // the length in the file.
        offset = static_cast<std::size_t>(unzGetCurrentFileZStreamPos64(zip));
        length = static_cast<std::size_t>(info.compressed_size);
        unzCloseCurrentFile(zip);
        found = true;
    }
    unzClose(zip);
    return found;
}

std::string markEdition(const std::string& text, int edition)
{
    if (edition < 2) return text;
    const std::string number = std::to_string(edition);
    const std::string mark = " (edition " + number + ")";
    // Walks the tags in document order; after a <key>Stem</key> the next element
    // decides: a string is the stem, anything else ends the look.
    bool afterStemKey = false;
    std::size_t at = 0;
    while ((at = text.find('<', at)) != std::string::npos) {
        // A comment leaves afterStemKey as it is, so one between the key and its string does no
        // harm. An unclosed comment ends the walk, and the edition comment is added instead.
        if (text.compare(at, 4, "<!--") == 0) {
            const std::size_t end = text.find("-->", at + 4);
            if (end == std::string::npos) break;
            at = end + 3;
            continue;
        }
        if (text.compare(at, 9, "<![CDATA[") == 0) {
            const std::size_t end = text.find("]]>", at + 9);
            if (end == std::string::npos) break;
            afterStemKey = false;
            at = end + 3;
            continue;
        }
        const std::size_t close = text.find('>', at);
        if (close == std::string::npos) break;
        const std::string tag = text.substr(at, close + 1 - at);
        if (tag == "<key>") {
            const std::size_t end = text.find("</key>", close + 1);
            if (end == std::string::npos) break;
            // The whole key text must match, so "StemName" does not count. The jump past "</key>"
            // keeps the closing tag from resetting the flag.
            afterStemKey = text.compare(close + 1, end - close - 1, "Stem") == 0;
            at = end + 6;
            continue;
        }
        if (afterStemKey && tag == "<string>") {
            const std::size_t end = text.find("</string>", close + 1);
            if (end == std::string::npos) break;
            // With edition 2, "<string>abc</string>" becomes "<string>abc (edition 2)</string>".
            return text.substr(0, end) + mark + text.substr(end);
        }
        // An empty element has no closing tag to insert before, so it is replaced by a full one
        // that holds only the mark.
        if (afterStemKey && (tag == "<string/>" || tag == "<string />"))
            return text.substr(0, at) + "<string>" + mark + "</string>" + text.substr(close + 1);
        // The XML declaration and the document type are no elements.
        if (tag.compare(0, 2, "<?") != 0 && tag.compare(0, 2, "<!") != 0) afterStemKey = false;
        at = close + 1;
    }
    const std::string comment = "<!-- edition " + number + " -->";
    // The search runs from the end, so an earlier "</plist>" inside a comment is not taken while
    // the real one follows it.
    const std::size_t end = text.rfind("</plist>");
    if (end == std::string::npos) return text + comment;
    return text.substr(0, end) + comment + text.substr(end);
}

bool readFile(const std::string& path, std::string& out)
{
    // Binary mode keeps line ends as they are on disk, so sizes and hashes match the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::string sha256Hex(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    static const char* const hex = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < size; ++i) {
        // The high four bits come first: byte 0xA7 gives "a7", and the 32 digest bytes give 64
        // digits.
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

} // namespace courseserver
