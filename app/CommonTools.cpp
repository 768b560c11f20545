// Classroom state and the program's stateless helpers.
#include "CommonTools.h"

#include <mutex>
#include <set>
#include <utility>

#include "PlatformFunc.h"
#include "TipsManager.h"
#include "courses/LocalStorage.h"

using namespace cocos2d;

namespace {

// The name of the update tool, started from the program's own folder.
const char* const kUpdaterName = "OrvintaWinUpdate.exe";

std::function<int()>& drawSource()
{
    static std::function<int()> source;
    return source;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The leading hexadecimal digits of a colour pair as a number; 0 when it starts
// with anything else or is empty.
uint8_t readHexPair(const std::string& pair)
{
    int value = 0;
    for (char c : pair) {
        const int digit = hexDigit(c);
        if (digit < 0) break;
        value = value * 16 + digit;
    }
    return static_cast<uint8_t>(value);
}

// Like atoi, without its undefined behaviour on numbers beyond the int range
// (version texts come from the server): the leading number, saturated.
int readLeadingInt(const std::string& text)
{
    const long long value = Value::parseInteger(text.c_str());
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int>(value);
}

} // namespace

CommonTools* CommonTools::getInstance()
{
    static CommonTools* instance = [] {
        auto* tools = new CommonTools();
        tools->init();
        return tools;
    }();
    return instance;
}

bool CommonTools::init()
{
    return true;
}

void CommonTools::sortStudents(StudentSortOrder order)
{
    auto outOfOrder = [order](const StudentRecord& a, const StudentRecord& b) {
        switch (order) {
        case StudentSortOrder::GameScoreAscending: return a.gameScore > b.gameScore;
        case StudentSortOrder::GameScoreDescending: return a.gameScore < b.gameScore;
        case StudentSortOrder::BestTimeAscending: return a.bestTime > b.bestTime;
        case StudentSortOrder::BestTimeDescending: return a.bestTime < b.bestTime;
        }
        return false;
    };
    const std::size_t n = students.size();
    if (n < 2) return;
    // Bubble sort: equal keys are never swapped, so the order is stable.
    for (std::size_t pass = 0; pass + 1 < n; ++pass) {
        for (std::size_t k = 0; k + 1 < n - pass; ++k) {
            if (outOfOrder(students[k], students[k + 1])) std::swap(students[k], students[k + 1]);
        }
    }
}

bool CommonTools::loadRosterIfEmpty()
{
    if (!students.empty()) return false;
    const ValueVector entries = getPlistValueVector("Student.plist", "Students");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // An element of another kind reads as a dictionary without keys.
        const ValueMap& entry = entries[i].asValueMap();
        StudentRecord student;
        student.name = entryOf(entry, "Name").asString();
        student.sex = entryOf(entry, "Sex").asInt();
        student.headImage = entryOf(entry, "HeadImage").asString();
        student.index = static_cast<int>(i);
        student.seatNumber = static_cast<int>(i) + 1;
        students.push_back(student);
    }
    return true;
}

void CommonTools::splitString(const std::string& text, std::vector<std::string>& out, const std::string& separator)
{
    if (separator.empty()) {
        // Nothing to split on: the whole text is the one piece.
        if (!text.empty()) out.push_back(text);
        return;
    }
    std::size_t pos = text.find_first_not_of(separator);
    if (pos == std::string::npos) return;
    for (;;) {
        const std::size_t next = text.find(separator, pos);
        const std::string piece = text.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        if (!piece.empty()) out.push_back(piece);
        if (next == std::string::npos) break;
        pos = next + separator.size();
    }
}

void CommonTools::splitToInts(const std::string& text, std::vector<int>& out, const std::string& separator)
{
    std::vector<std::string> pieces;
    splitString(text, pieces, separator);
    for (const std::string& piece : pieces) out.push_back(readLeadingInt(piece));
}

int64_t CommonTools::getCurrentMicroseconds()
{
    TimeVal now{0, 0};
    gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + static_cast<int64_t>(now.tv_usec);
}

std::vector<int> CommonTools::makeNumberList()
{
    return {1, 2, 3, 4, 5, 6, 7, 8};
}

Color3B CommonTools::hexToColor3B(const std::string& text)
{
    auto pair = [&text](std::size_t at) { return at < text.size() ? text.substr(at, 2) : std::string(); };
    return Color3B(readHexPair(pair(0)), readHexPair(pair(2)), readHexPair(pair(4)));
}

int CommonTools::drawRandom()
{
    const std::function<int()>& source = drawSource();
    if (source) return static_cast<int>(static_cast<unsigned>(source()) & static_cast<unsigned>(RAND15_MAX));
    srand15(static_cast<unsigned int>(static_cast<uint64_t>(getCurrentMicroseconds()) & 0xFFFFFFFFu));
    return rand15();
}

int CommonTools::drawIndex(int n)
{
    return indexFromDraw(drawRandom(), n);
}

int CommonTools::indexFromDraw(int draw, int n)
{
    if (n < 1) return 0;
    const int r = static_cast<int>(static_cast<unsigned>(draw) & static_cast<unsigned>(RAND15_MAX));
    // In single precision, as every draw of the program has always been made; the
    // largest value (r = 32767) is exactly 1000000.
    const float scaled = static_cast<float>(r) / 32767.0f * 1000000.0f;
    return static_cast<int>(scaled) % n;
}

void CommonTools::setDrawSourceForTests(std::function<int()> source)
{
    drawSource() = std::move(source);
}

ValueMap CommonTools::readPlist(const std::string& file)
{
    if (!isFileExist(file)) {
        logOnce("cannot find the property list \"" + file + "\"");
        return ValueMap();
    }
    return FileUtils::getInstance()->getValueMapFromFile(file);
}

ValueMap CommonTools::getPlistValueMap(const std::string& file, const std::string& key)
{
    const ValueMap dict = readPlist(file);
    const auto it = dict.find(key);
    if (it == dict.end()) return ValueMap();
    return it->second.asValueMap();
}

ValueVector CommonTools::getPlistValueVector(const std::string& file, const std::string& key)
{
    const ValueMap dict = readPlist(file);
    const auto it = dict.find(key);
    if (it == dict.end()) return ValueVector();
    return it->second.asValueVector();
}

const Value& CommonTools::entryOf(const ValueMap& map, const std::string& key)
{
    const auto it = map.find(key);
    return it != map.end() ? it->second : Value::Null;
}

std::string CommonTools::getPlistString(const std::string& file, const std::string& key)
{
    const ValueMap dict = readPlist(file);
    const auto it = dict.find(key);
    if (it == dict.end()) return std::string();
    return it->second.asString();
}

void CommonTools::logOnce(const std::string& line)
{
    static std::mutex mutex;
    static std::set<std::string> logged;
    // A file missing under one set of search paths may be there under another
    // (the program sets its own at launch), so each set is told once.
    FileUtils* files = FileUtils::getInstance();
    std::string key = line + '\n' + files->getDefaultResourceRootPath();
    for (const std::string& path : files->getSearchPaths()) key += '\n' + path;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!logged.insert(std::move(key)).second) return;
    }
    log("%s", line.c_str());
}

bool CommonTools::isFileExist(const std::string& file, const std::string& folder)
{
    return FileUtils::getInstance()->isFileExist(folder + file);
}

bool CommonTools::removeFile(const std::string& file, const std::string& folder)
{
    const std::string dir = folder.empty() ? PlatformFunc::getNetResPath() : folder;
    // Without a folder (the program's own was not found) the name would go through
    // the search paths and could remove a shipped file.
    if (dir.empty() || file.empty()) return false;
    return FileUtils::getInstance()->removeFile(dir + file);
}

bool CommonTools::isLessonDownloaded(const std::string& lessonId)
{
    if (lessonId.empty()) return false;
    const std::string netRes = PlatformFunc::getNetResPath();
    if (netRes.empty() || !isFileExist(lessonId + ".plist", netRes)) return false;
    int gradeId = 0;
    int lectureId = 0;
    splitLessonId(lessonId, gradeId, lectureId);
    return !LocalStorage::getInstance()->getCourseData(gradeId, lectureId).hash.empty();
}

void CommonTools::splitLessonId(const std::string& lessonId, int& gradeId, int& lectureId)
{
    gradeId = readLeadingInt(lessonId.substr(0, 1));
    lectureId = lessonId.empty() ? 0 : readLeadingInt(lessonId.substr(1, 3));
}

bool CommonTools::isVersionSupported(const std::string& version)
{
    std::vector<int> local;
    std::vector<int> given;
    splitToInts(getPlistString("Configs.plist", "Version"), local, ".");
    splitToInts(version, given, ".");
    for (std::size_t i = 0; i < given.size(); ++i) {
        // A part the local version does not have counts as 0 (1.2.1 is newer than 1.2).
        const int localPart = i < local.size() ? local[i] : 0;
        if (given[i] > localPart) return false;
        if (given[i] < localPart) return true;
    }
    return true;
}

void CommonTools::showUpdatePrompt()
{
    TipsManager::getInstance()->showTipByKey("Str_SysUpdate", [] { CommonTools::launchUpdater(); });
}

void CommonTools::launchUpdater()
{
    // The tool lies beside the running executable. It is started by its absolute
    // path, without a command line to parse, so a folder with spaces is safe.
    const std::string folder = FileUtils::getInstance()->getDefaultResourceRootPath();
    platform::launchDetached(folder + kUpdaterName);
    platform::exitProcess(0);
}
