/*
 * Finds files through a list of search paths, reads and writes them, and turns property lists into
 * Value trees and back. A relative name is tried under each search path in order; reads go through
 * readWholeFile, and property lists on through pugixml and the recursive readElement. Writing
 * builds the text with writeMap, writeVector and writeElement, then writeStringToFile swaps the
 * finished file in. One lazily created instance keeps its settings under _mutex, which is not
 * recursive, so code holding it must not call the locking getters. The search path list is
 * replaced, not edited, so lookups need no lock while they run.
 */
#include "platform/FileUtils.h"
#include "platform/PathEncoding.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>

#include <pugixml.hpp>

#include "base/Log.h"

#include "platform/WindowsHeaders.h"

namespace fs = std::filesystem;

namespace cocos2d {

namespace {

// --- Paths -----------------------------------------------------------------------

using pathenc::toFsPath;
using pathenc::fromFsPath;
// Applied on every platform, so on Linux too a backslash in a name counts as a separator.
std::string withSlashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string withTrailingSlash(std::string path)
{
    // An empty path becomes "/", the root, so callers must deal with "" first where it means
    // something else.
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// An absolute folder path in the stored form: "/" separators, no "." or ".."
// segments, a trailing "/".
std::string normalisedDirectory(const std::string& absolutePath)
{
    // Works on the text alone, without looking at the disk: "/a/link/.." becomes "/a/" even when
    // link is a symbolic link to somewhere else.
    return withTrailingSlash(fromFsPath(toFsPath(withSlashes(absolutePath)).lexically_normal()));
}

bool isAbsolute(const std::string& path)
{
    if (path.empty()) return false;
#ifdef _WIN32
    // "C:/x", "C:\x", "//server/share", "\\server\share" and rooted "/x".
    if (path[0] == '/' || path[0] == '\\') return true;
    // A drive letter without a separator, as in "C:x", does not count as absolute; it is treated
    // as a relative name.
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) &&
           path[1] == ':' && (path[2] == '/' || path[2] == '\\');
#else
    return path[0] == '/';
#endif
}

fs::file_type typeOf(const std::string& path)
{
    std::error_code ec;
    // Follows symbolic links. The error code overload does not throw: a missing path gives
    // not_found and other failures give none, so comparing with regular or directory is enough for
    // callers.
    return fs::status(toFsPath(path), ec).type();
}

std::string currentDirectory()
{
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    // Ends in "/" in both cases, so callers can append a relative path directly.
    return ec ? std::string("./") : normalisedDirectory(fromFsPath(cwd));
}

// The folder holding the running executable, ending in "/".
std::string computeExecutableDirectory()
{
    fs::path exe;
#ifdef _WIN32
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        // The call returns the length without the terminator when the path fits, and the full
        // buffer size when it was cut off. So n < size means success; otherwise the buffer
        // doubles, from 260 to 520 and so on.
        const DWORD n = GetModuleFileNameW(nullptr, &buffer[0], static_cast<DWORD>(buffer.size()));
        if (n == 0) break;
        if (n < buffer.size()) {
            buffer.resize(n);
            exe = fs::path(buffer);
            break;
        }
        buffer.resize(buffer.size() * 2); // truncated: try a larger buffer
    }
#elif defined(__linux__)
    std::error_code ec;
    exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe.clear();
#endif
    // Also the way out for platforms with neither branch above, where exe stays empty.
    if (exe.empty() || !exe.has_parent_path()) return currentDirectory();
    return normalisedDirectory(fromFsPath(exe.parent_path()));
}

const std::string& executableDirectory()
{
    // Computed on first use and kept for the life of the process, so a later change of the working
    // directory does not move it, even where the fallback to that directory was taken.
    static const std::string dir = computeExecutableDirectory();
    return dir;
}

std::string defaultWritablePath()
{
    std::string base;
#ifdef _WIN32
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetEnvironmentVariableW(L"APPDATA", &buffer[0], static_cast<DWORD>(buffer.size()));
    // 0 means the variable is unset or empty, and a result not below the buffer size means it did
    // not fit; either way base stays empty and the temporary folder is used.
    if (n > 0 && n < buffer.size()) {
        buffer.resize(n);
        base = fromFsPath(fs::path(buffer));
    }
#else
    // XDG base directories must be absolute; anything else is ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        base = std::string(home) + "/.local/share";
    }
#endif
    if (base.empty()) {
        std::error_code ec;
        const fs::path tmp = fs::temp_directory_path(ec);
        base = ec ? currentDirectory() : fromFsPath(tmp);
    }
    // The folder is only named here; getWritablePath creates it.
    return normalisedDirectory(withTrailingSlash(withSlashes(base)) + "Classbridge");
}

// --- Reading files ---------------------------------------------------------------

enum class ReadStatus { Ok, Missing, TooLarge, Failed };

// Reads a whole regular file; with maxBytes >= 0, a longer file is refused.
ReadStatus readWholeFile(const std::string& fullPath, std::string& out, long long maxBytes = -1)
{
    out.clear();
    const fs::path path = toFsPath(fullPath);
    std::error_code ec;
    // Folders and devices count as Missing too, since only regular files are read.
    if (!fs::is_regular_file(path, ec)) return ReadStatus::Missing;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return ReadStatus::Failed;
    // The limit itself is still allowed: with maxBytes 100, a file of 100 bytes is read and one of
    // 101 is refused.
    if (maxBytes >= 0 && size > static_cast<std::uintmax_t>(maxBytes)) return ReadStatus::TooLarge;

    std::ifstream in(path, std::ios::binary);
    if (!in) return ReadStatus::Failed;
    out.resize(static_cast<std::size_t>(size));
    // Reads no more than the measured size, so bytes appended to the file in the meantime are not
    // picked up.
    in.read(&out[0], static_cast<std::streamsize>(size));
    // The file may have shrunk since it was measured; keep what was there.
    out.resize(static_cast<std::size_t>(in.gcount()));
    // A short read sets eof and fail but not bad, so a file that shrank still counts as Ok; only a
    // real I/O error drops the data.
    if (in.bad()) {
        out.clear();
        return ReadStatus::Failed;
    }
    return ReadStatus::Ok;
}

// --- Property lists: reading -----------------------------------------------------

enum class ReadResult { Ok, Skipped, TooDeep };

bool named(const pugi::xml_node& node, const char* name)
{
    return std::strcmp(node.name(), name) == 0;
}

// The element's text: its character data and CDATA sections joined.
std::string textOf(const pugi::xml_node& element)
{
    const pugi::xml_node first = element.first_child();
    if (!first) return std::string();
    const bool isText = first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata;
    // The usual case, a single run of text, is copied straight out without the joining loop below.
    // An example for the loop is "a" followed by a CDATA section holding "<b>", which gives
    // "a<b>".
    if (isText && !first.next_sibling()) return std::string(first.value());
    std::string text;
    for (const pugi::xml_node& child : element.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    }
    return text;
}

// Counts direct children only and skips text nodes; readElement uses the result to reserve space,
// so it need not match the number of values finally stored.
std::size_t countElements(const pugi::xml_node& parent)
{
    std::size_t n = 0;
    for (const pugi::xml_node& child : parent.children()) {
        if (child.type() == pugi::node_element) ++n;
    }
    return n;
}

enum class Element { Unknown, Key, String, Integer, Real, True, False, Dict, Array };

// Classifies an element name with one comparison (reading lists is dominated by it).
Element elementKind(const char* name)
{
    auto is = [name](const char* candidate) { return std::strcmp(name, candidate) == 0; };
    // The first letter picks the single candidate to compare with. An empty name has the
    // terminator as its first character and falls to the default. Names are case-sensitive.
    switch (name[0]) {
    case 'k': return is("key") ? Element::Key : Element::Unknown;
    case 's': return is("string") ? Element::String : Element::Unknown;
    case 'i': return is("integer") ? Element::Integer : Element::Unknown;
    case 'r': return is("real") ? Element::Real : Element::Unknown;
    case 't': return is("true") ? Element::True : Element::Unknown;
    case 'f': return is("false") ? Element::False : Element::Unknown;
    case 'a': return is("array") ? Element::Array : Element::Unknown;
    case 'd':
        if (is("dict")) return Element::Dict;
        // Dates and base64 data are kept as their text.
        return is("date") || is("data") ? Element::String : Element::Unknown;
    default: return Element::Unknown;
    }
}

// Converts one element and calls itself for the children of containers. depth is 1 for the root
// and grows by one per level. Skipped means the element has no value to store and out is
// untouched; TooDeep is passed straight up through all levels, and the partly built containers are
// dropped on the way.
ReadResult readElement(const pugi::xml_node& element, Value& out, int depth)
{
    switch (elementKind(element.name())) {
    case Element::String: out = Value(textOf(element)); return ReadResult::Ok;
    // child_value gives "" rather than null for an element without text, so the parser gets a
    // valid string.
    case Element::Integer: out = Value(Value::parseInteger(element.child_value())); return ReadResult::Ok;
    case Element::Real: out = Value(Value::parseDouble(element.child_value())); return ReadResult::Ok;
    case Element::True: out = Value(true); return ReadResult::Ok;
    case Element::False: out = Value(false); return ReadResult::Ok;
    case Element::Dict: {
        // Checked before descending, which bounds the recursion whatever the file holds. A
        // container at exactly kMaxPropertyListDepth is still read, and plain values inside it are
        // not checked.
        if (depth > FileUtils::kMaxPropertyListDepth) return ReadResult::TooDeep;
        ValueMap map;
        // Half of the children are expected to be keys.
        map.reserve(countElements(element) / 2);
        // Children come in pairs: <key> then its value. A value element of an unknown
        // kind drops its key; an element without a key before it is ignored.
        std::string key;
        bool haveKey = false;
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            if (elementKind(child.name()) == Element::Key) {
                // Of two keys in a row the later one wins: key a, key b, string x stores only b =
                // x.
                key = textOf(child);
                haveKey = true;
                continue;
            }
            if (!haveKey) continue;
            // The key is used up even if the value turns out to be unknown. With key a, an unknown
            // element and then a string, a is dropped and the string is ignored, not stored under
            // a.
            haveKey = false;
            Value value;
            const ReadResult r = readElement(child, value, depth + 1);
            if (r == ReadResult::TooDeep) return r;
            // A key that occurs twice keeps its last value.
            if (r == ReadResult::Ok) map.insert_or_assign(std::move(key), std::move(value));
            key.clear();
        }
        out = Value(std::move(map));
        return ReadResult::Ok;
    }
    case Element::Array: {
        if (depth > FileUtils::kMaxPropertyListDepth) return ReadResult::TooDeep;
        ValueVector vector;
        vector.reserve(countElements(element));
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            Value value;
            const ReadResult r = readElement(child, value, depth + 1);
            if (r == ReadResult::TooDeep) return r;
            // Unknown elements take no place in the vector, so the ones after them get lower
            // indexes than their position in the file.
            if (r == ReadResult::Ok) vector.push_back(std::move(value));
        }
        out = Value(std::move(vector));
        return ReadResult::Ok;
    }
    case Element::Key:
    case Element::Unknown: break;
    }
    return ReadResult::Skipped;
}

// --- Property lists: writing -----------------------------------------------------

void appendEscaped(std::string& out, const std::string& text)
{
    for (const char ch : text) {
        // The cast matters for UTF-8: where char is signed, byte 0xC3 is -61 and would pass the c
        // < 0x20 test below. As 195 it is copied through unchanged.
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\t':
        case '\n': out += ch; break;
        default:
            // Other control characters (and '\r', which readers fold into '\n') are
            // written as character references so they read back unchanged.
            if (c < 0x20) {
                // A carriage return, for example, is written as "&#13;".
                out += "&#";
                out += std::to_string(static_cast<int>(c));
                out += ';';
            } else {
                out += ch;
            }
            break;
        }
    }
}

// Float must stay the value's own type: 0.1f as a float gives "0.1", while widened to double first
// it would give "0.10000000149011612".
template <class Float>
void appendShortest(std::string& out, Float v)
{
    // The shortest text that reads back as the same number, independent of locale.
    char buffer[64];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, v);
    // If the conversion failed, the range is empty and nothing is appended.
    out.append(buffer, r.ec == std::errc() ? r.ptr : buffer);
}

// escape is false for numbers, whose digits need no escaping; keys and strings from the caller
// must pass true, or a "<" in them would break the file. The line break at the end is part of the
// output, so callers add none.
void appendTagged(std::string& out, const char* tag, const std::string& escapedOrRaw, bool escape)
{
    out += '<';
    out += tag;
    out += '>';
    if (escape) {
        appendEscaped(out, escapedOrRaw);
    } else {
        out += escapedOrRaw;
    }
    out += "</";
    out += tag;
    out += ">\n";
}

// Declared ahead because the container writers and this function call one another.
void writeElement(std::string& out, const Value& value, int indent);

// The caller has already indented the line for the opening tag, so only the closing tag is
// indented here.
void writeVector(std::string& out, const ValueVector& vector, int indent)
{
    if (vector.empty()) {
        out += "<array/>\n";
        return;
    }
    out += "<array>\n";
    for (const Value& v : vector) writeElement(out, v, indent + 1);
    out.append(static_cast<std::size_t>(indent), '\t');
    out += "</array>\n";
}

// Like writeVector, expects the opening line to be indented already. Each key gets a line of its
// own, one level deeper, followed by its value.
void writeMap(std::string& out, const ValueMap& map, int indent)
{
    if (map.empty()) {
        out += "<dict/>\n";
        return;
    }
    // Sorted keys keep the output the same from run to run.
    std::vector<const ValueMap::value_type*> entries;
    // Holds pointers into the map instead of copies of keys and values; they stay valid because
    // the map is not changed while it is written.
    entries.reserve(map.size());
    for (const auto& kv : map) entries.push_back(&kv);
    std::sort(entries.begin(), entries.end(),
              [](const ValueMap::value_type* a, const ValueMap::value_type* b) {
                  // Compares bytes, not numbers or words: "10" comes before "2" and "Z" before
                  // "a".
                  return a->first < b->first;
              });
    out += "<dict>\n";
    for (const ValueMap::value_type* kv : entries) {
        out.append(static_cast<std::size_t>(indent) + 1, '\t');
        appendTagged(out, "key", kv->first, true);
        writeElement(out, kv->second, indent + 1);
    }
    out.append(static_cast<std::size_t>(indent), '\t');
    out += "</dict>\n";
}

// Writes one value on its own line(s), indented by `indent` tabs.
void writeElement(std::string& out, const Value& value, int indent)
{
    out.append(static_cast<std::size_t>(indent), '\t');
    switch (value.getType()) {
    case Value::Type::INTEGER:
        appendTagged(out, "integer", std::to_string(value.asLongLong()), false);
        break;
    case Value::Type::FLOAT: {
        std::string text;
        appendShortest(text, value.asFloat());
        appendTagged(out, "real", text, false);
        break;
    }
    case Value::Type::DOUBLE: {
        std::string text;
        appendShortest(text, value.asDouble());
        appendTagged(out, "real", text, false);
        break;
    }
    case Value::Type::BOOLEAN: out += value.asBool() ? "<true/>\n" : "<false/>\n"; break;
    case Value::Type::STRING: appendTagged(out, "string", value.asString(), true); break;
    // Reads back as an empty string, not as NONE; leaving the element out would leave a key
    // without its value.
    case Value::Type::NONE: out += "<string></string>\n"; break;
    case Value::Type::VECTOR: writeVector(out, value.asValueVector(), indent); break;
    case Value::Type::MAP: writeMap(out, value.asValueMap(), indent); break;
    }
}

// Leaves the plist element open; exactly one dict or array must follow, then the footer that
// closes it.
const char* const kPropertyListHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";
const char* const kPropertyListFooter = "</plist>\n";

// --- The instance ----------------------------------------------------------------

std::mutex& instanceMutex()
{
    // Created on first call, so getInstance also works when it is called while other static
    // objects are being set up.
    static std::mutex m;
    return m;
}

FileUtils* s_instance = nullptr;

const char* const kDefaultExecutableAlias = "Classbridge.exe";

} // namespace

FileUtils* FileUtils::getInstance()
{
    std::lock_guard<std::mutex> lock(instanceMutex());
    if (!s_instance) s_instance = new FileUtils();
    return s_instance;
}

// Pointers from earlier getInstance calls become invalid here; the next getInstance call creates a
// new instance with default settings.
void FileUtils::destroyInstance()
{
    std::lock_guard<std::mutex> lock(instanceMutex());
    delete s_instance;
    s_instance = nullptr;
}

void FileUtils::resetForTests()
{
    // Keeps the same object, so pointers to the instance stay valid, unlike with destroyInstance.
    getInstance()->restoreDefaults();
}

FileUtils::FileUtils()
{
    restoreDefaults();
}

void FileUtils::restoreDefaults()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _defaultRoot = executableDirectory();
    _searchPaths = std::make_shared<const PathList>(PathList{_defaultRoot});
    // Empty is a marker in both folder settings: getWritablePath then works out the default, and
    // the executable folder is the real one.
    _writablePath.clear();
    _executableAlias = kDefaultExecutableAlias;
    _executableFolder.clear();
}

std::string FileUtils::getDefaultResourceRootPath() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _defaultRoot;
}

void FileUtils::setDefaultResourceRootPath(const std::string& path)
{
    // A relative path counts from the working directory, not from the previous root.
    const std::string root = isAbsolute(path) ? normalisedDirectory(path)
                                              : normalisedDirectory(currentDirectory() + path);
    std::lock_guard<std::mutex> lock(_mutex);
    _defaultRoot = root;
    // Drops all search paths added before, so the root has to be set first and the other paths
    // after it.
    _searchPaths = std::make_shared<const PathList>(PathList{root});
}

// For paths to be written or created: a relative one lands under the default root and the search
// paths are not consulted. Takes _mutex through the getter.
std::string FileUtils::resolveAgainstRoot(const std::string& path) const
{
    if (isAbsolute(path)) return withSlashes(path);
    return getDefaultResourceRootPath() + withSlashes(path);
}

std::shared_ptr<const FileUtils::PathList> FileUtils::searchPathsSnapshot() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Only the pointer is copied under the lock. The list behind it is const and lives as long as
    // someone holds it, so a caller can walk it while another thread installs a new one.
    return _searchPaths;
}

std::vector<std::string> FileUtils::getSearchPaths() const
{
    return *searchPathsSnapshot();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths)
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto next = std::make_shared<PathList>();
    auto add = [&](const std::string& p) {
        // Uses _defaultRoot directly because the lock is already held and the getter would lock
        // again.
        const std::string dir = normalisedDirectory(isAbsolute(p) ? p : _defaultRoot + p);
        if (std::find(next->begin(), next->end(), dir) == next->end()) next->push_back(dir);
    };
    for (const std::string& p : paths) {
        if (!p.empty()) add(p);
    }
    // The root is searched last unless the caller listed it earlier. With root "/app/", the paths
    // "res", "" and "/app/res/" give "/app/res/", "/app/": the empty one is skipped and the
    // duplicate dropped.
    add(_defaultRoot);
    _searchPaths = std::move(next);
}

void FileUtils::addSearchPath(const std::string& path, bool front)
{
    std::lock_guard<std::mutex> lock(_mutex);
    const std::string dir = normalisedDirectory(isAbsolute(path) ? path : _defaultRoot + path);
    // A folder already in the list keeps its place, even when front is true.
    if (std::find(_searchPaths->begin(), _searchPaths->end(), dir) != _searchPaths->end()) return;
    // Copy on write: lookups in progress keep the list they started with.
    auto next = std::make_shared<PathList>(*_searchPaths);
    if (front) {
        next->insert(next->begin(), dir);
    } else {
        next->push_back(dir);
    }
    _searchPaths = std::move(next);
}

void FileUtils::setExecutableAlias(const std::string& name)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // An empty name switches the alias off.
    _executableAlias = name;
}

std::string FileUtils::getExecutableAlias() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _executableAlias;
}

void FileUtils::setExecutableFolder(const std::string& folder)
{
    // An empty folder must stay empty, since that selects the real executable folder; normalising
    // it would turn it into the working directory.
    const std::string absolute = folder.empty()       ? std::string()
                                 : isAbsolute(folder) ? normalisedDirectory(folder)
                                                      : normalisedDirectory(currentDirectory() + folder);
    std::lock_guard<std::mutex> lock(_mutex);
    _executableFolder = absolute;
}

std::string FileUtils::getExecutableFolder() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _executableFolder.empty() ? executableDirectory() : _executableFolder;
}

// Tells whether a name stands for the program's executable, whether or not such a file is on disk.
// With folder "/app/" and alias "game.exe", "/app/game.exe" matches, and plain "game.exe" matches
// only while the default root is "/app/" as well. The comparison is exact, including case, and
// expects "/" separators.
bool FileUtils::isExecutableAlias(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (_executableAlias.empty()) return false;
    const std::string& exeDir = _executableFolder.empty() ? executableDirectory() : _executableFolder;
    if (isAbsolute(name)) return withSlashes(name) == exeDir + _executableAlias;
    return name == _executableAlias && _defaultRoot == exeDir;
}

std::string FileUtils::resolve(const std::string& name, Kind kind) const
{
    const fs::file_type wanted = kind == Kind::File ? fs::file_type::regular : fs::file_type::directory;
    const std::shared_ptr<const PathList> paths = searchPathsSnapshot();
    for (const std::string& dir : *paths) {
        std::string candidate = dir + name;
        // An entry of the wrong type does not end the search: a folder called "a" in the first
        // path does not hide a file "a" in the second.
        if (typeOf(candidate) == wanted) return candidate;
    }
    return std::string();
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const
{
    if (filename.empty()) return std::string();
    const std::string name = withSlashes(filename);
    // Absolute paths come back without a check that they exist, so a result that is not empty does
    // not prove there is a file.
    if (isAbsolute(name)) return name;
    // The order decides between equal names: a file in any search path comes first, then the
    // executable alias, and a folder last.
    std::string found = resolve(name, Kind::File);
    if (!found.empty()) return found;
    if (isExecutableAlias(name)) return getDefaultResourceRootPath() + name;
    return resolve(name, Kind::Directory);
}

bool FileUtils::isAbsolutePath(const std::string& path) const
{
    return isAbsolute(path);
}

bool FileUtils::isFileExist(const std::string& filename) const
{
    if (filename.empty()) return false;
    const std::string name = withSlashes(filename);
    if (isAbsolute(name)) return typeOf(name) == fs::file_type::regular || isExecutableAlias(name);
    // The alias counts as existing even without a file behind it, so reading may still yield
    // nothing after this returned true.
    return !resolve(name, Kind::File).empty() || isExecutableAlias(name);
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const
{
    if (dirPath.empty()) return false;
    const std::string name = withSlashes(dirPath);
    if (isAbsolute(name)) return typeOf(name) == fs::file_type::directory;
    return !resolve(name, Kind::Directory).empty();
}

long FileUtils::getFileSize(const std::string& filename) const
{
    const std::string full = fullPathForFilename(filename);
    if (full.empty()) return -1;
    std::error_code ec;
    const fs::path path = toFsPath(full);
    // Needed because the lookup can also return a folder, an alias without a file or an unchecked
    // absolute path; all of these give -1.
    if (!fs::is_regular_file(path, ec)) return -1;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return -1;
    // long is 32 bits on Windows: report larger files as the largest size it holds.
    constexpr auto longMax = static_cast<std::uintmax_t>(std::numeric_limits<long>::max());
    return size > longMax ? std::numeric_limits<long>::max() : static_cast<long>(size);
}

std::string FileUtils::getFileExtension(const std::string& filePath) const
{
    // Includes the dot and takes the last part only: "x/A.TAR.GZ" gives ".gz". A name such as
    // ".profile" has no extension.
    std::string ext = fromFsPath(toFsPath(withSlashes(filePath)).filename().extension());
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

bool FileUtils::removeFile(const std::string& filepath)
{
    if (filepath.empty()) return false;
    const std::string name = withSlashes(filepath);
    // A relative name deletes the first match in the search paths, which need not lie in the
    // default root or the writable folder.
    const std::string full = isAbsolute(name) ? name : resolve(name, Kind::File);
    if (full.empty() || typeOf(full) != fs::file_type::regular) return false;
    std::error_code ec;
    return fs::remove(toFsPath(full), ec) && !ec;
}

bool FileUtils::removeDirectory(const std::string& dirPath)
{
    if (dirPath.empty()) return false;
    const std::string name = withSlashes(dirPath);
    const std::string full = isAbsolute(name) ? name : resolve(name, Kind::Directory);
    if (full.empty() || typeOf(full) != fs::file_type::directory) return false;
    // Normalised first so that the root test below also catches spellings such as "/a/..", which
    // becomes "/".
    const fs::path path = toFsPath(full).lexically_normal();
    // Never wipe a whole drive or file system.
    if (path == path.root_path()) return false;
    std::error_code ec;
    fs::remove_all(path, ec);
    // Looks again afterwards, so true means the folder is really gone.
    return !ec && typeOf(full) == fs::file_type::not_found;
}

bool FileUtils::createDirectory(const std::string& dirPath)
{
    if (dirPath.empty()) return false;
    const std::string full = resolveAgainstRoot(dirPath);
    std::error_code ec;
    fs::create_directories(toFsPath(full), ec);
    // Judged by what is there now, because create_directories returns false for a folder that
    // already existed; that case counts as success here.
    return typeOf(full) == fs::file_type::directory;
}

std::string FileUtils::getWritablePath() const
{
    std::string path;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Copied under the lock so that the file system work below runs without it.
        path = _writablePath;
    }
    if (path.empty()) path = defaultWritablePath();
    std::error_code ec;
    // Runs on each call, so a folder deleted in between is made again. A failure is ignored and
    // the path is returned all the same.
    fs::create_directories(toFsPath(path), ec);
    return path;
}

void FileUtils::setWritablePath(const std::string& path)
{
    const std::string dir = path.empty() ? std::string() : normalisedDirectory(resolveAgainstRoot(path));
    std::lock_guard<std::mutex> lock(_mutex);
    _writablePath = dir;
}

// Missing, unreadable and empty files all give ""; a caller that must tell them apart needs
// isFileExist or getFileSize.
std::string FileUtils::getDataFromFile(const std::string& filename) const
{
    std::string data;
    const std::string full = fullPathForFilename(filename);
    if (!full.empty()) readWholeFile(full, data);
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& filename) const
{
    return getDataFromFile(filename);
}

// Shared by the map and vector readers. On success out holds the container wantMap asked for; on
// failure the reason is logged and out is empty.
bool FileUtils::readPropertyList(const std::string& filename, bool wantMap, Value& out) const
{
    out.clear();
    const std::string full = fullPathForFilename(filename);
    const std::string& shown = full.empty() ? filename : full;
    auto fail = [&](const char* reason) {
        log("FileUtils: cannot read property list \"%s\": %s", shown.c_str(), reason);
        return false;
    };

    std::string text;
    // An unresolved name takes the Missing branch without touching the disk.
    switch (full.empty() ? ReadStatus::Missing : readWholeFile(full, text, kMaxPropertyListBytes)) {
    case ReadStatus::Ok: break;
    case ReadStatus::Missing: return fail("file not found");
    case ReadStatus::TooLarge: return fail("file larger than 8 MB");
    case ReadStatus::Failed: return fail("file could not be read");
    }

    // Parsed in place: the text buffer becomes the document's storage.
    pugi::xml_document doc;
    // The nodes point into text, which must stay unchanged and outlive doc; it is declared first
    // and so destroyed last. The second flag keeps white space that is an element's only content,
    // so a string holding one space reads back as that space, while indentation between elements
    // is dropped.
    const pugi::xml_parse_result parsed =
        doc.load_buffer_inplace(text.empty() ? nullptr : &text[0], text.size(),
                                pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!parsed) {
        const std::string reason = std::string("malformed XML (") + parsed.description() +
                                   " at byte " + std::to_string(parsed.offset) + ")";
        return fail(reason.c_str());
    }

    // The value inside <plist>; a bare <dict> or <array> document is accepted too.
    pugi::xml_node root = doc.document_element();
    if (named(root, "plist")) {
        pugi::xml_node first;
        for (const pugi::xml_node& child : root.children()) {
            if (child.type() == pugi::node_element) {
                first = child;
                break;
            }
        }
        root = first;
    }
    const char* wanted = wantMap ? "dict" : "array";
    // This check is what lets callers take the map or vector out of the result without testing its
    // type. A plist element without a child element leaves root null and fails here too.
    if (!root || !named(root, wanted))
        return fail(wantMap ? "the root is not a dictionary" : "the root is not an array");

    if (readElement(root, out, 1) == ReadResult::TooDeep) {
        out.clear();
        return fail("dictionaries and arrays nested more than 64 levels deep");
    }
    return true;
}

bool FileUtils::tryGetValueMapFromFile(const std::string& filename, ValueMap& out) const
{
    Value root;
    const bool ok = readPropertyList(filename, true, root);
    // out is replaced in either case, so nothing from before the call survives a failure.
    out = ok ? std::move(root.asValueMap()) : ValueMap();
    return ok;
}

// An empty result can mean an empty dictionary or a failed read; tryGetValueMapFromFile tells the
// two apart.
ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const
{
    ValueMap map;
    tryGetValueMapFromFile(filename, map);
    return map;
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) const
{
    Value root;
    if (!readPropertyList(filename, false, root)) return ValueVector();
    return std::move(root.asValueVector());
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& fullPath) const
{
    if (fullPath.empty()) return false;
    const std::string full = resolveAgainstRoot(fullPath);
    const fs::path target = toFsPath(full);
    std::error_code ec;
    // An error here needs no check of its own: without the folder, opening the temporary file
    // fails.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);

    // Write beside the target, then swap it in, so a failed write never leaves a
    // half-written file in place of a good one.
    fs::path temp = target;
    // Appends to the file name, as in "a.plist.tmp", and so stays in the target's folder, where
    // the rename does not have to cross file systems.
    temp += ".tmp";
    {
        std::ofstream outFile(temp, std::ios::binary | std::ios::trunc);
        if (!outFile) return false;
        outFile.write(data.data(), static_cast<std::streamsize>(data.size()));
        // Closed by hand before the test, because buffered data may reach the disk only now and a
        // full disk would show up here. The file also has to be closed before the rename, which
        // Windows can refuse for an open file.
        outFile.close();
        if (!outFile) {
            fs::remove(temp, ec);
            return false;
        }
    }
    // Replaces an existing target; if it fails, the old file stays and only the temporary one is
    // removed.
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

bool FileUtils::writeValueMapToFile(const ValueMap& dict, const std::string& fullPath) const
{
    std::string text = kPropertyListHeader;
    // Calls writeMap directly because the root needs no indentation. An empty map still gives a
    // complete file with an empty dict, which reads back as an empty map.
    writeMap(text, dict, 0);
    text += kPropertyListFooter;
    return writeStringToFile(text, fullPath);
}

bool FileUtils::writeValueVectorToFile(const ValueVector& array, const std::string& fullPath) const
{
    std::string text = kPropertyListHeader;
    writeVector(text, array, 0);
    text += kPropertyListFooter;
    return writeStringToFile(text, fullPath);
}

} // namespace cocos2d
