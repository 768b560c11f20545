// coursefetch: the program's course classes (HttpManager, CourseManager,
// LocalStorage) at work inside a program folder, without the screens that will
// drive them. It asks the course server for the course list of grades 1 to 5 and
// prints each grade's reply, then downloads the named lectures one after another
// with their progress, waits for the unpack and prints the lecture's row of
// "LocalData.db".
//
//   coursefetch [--program DIR] [--server URL] [--ca FILE] [--wait S] [LESSON_ID...]
//
// DIR is the program folder (default: the staged program of this build); its
// NetRes and "LocalData.db" are the ones written. --server replaces the course
// server's address, --ca trusts one more certificate authority file; both default
// to the build's settings. --wait bounds each download (default 120 s): one still
// not arrived by then is paused and reported.
//
// Exit code: 0 when every named lecture is present afterwards, 1 when one is not,
// 2 when the course list could not be had or the arguments are wrong.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/CommonTools.h"
#include "app/PlatformFunc.h"
#include "app/UIHelpers.h"
#include "cocos2d.h"
#include "courses/CourseManager.h"
#include "courses/HttpManager.h"
#include "courses/LocalStorage.h"
#include "network/HttpClient.h"
#include "network/TrustedCertificates.h"

using namespace cocos2d;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kGrades = 5;
// The program's frame rate: the unpack poll and the waiting panel's animation run
// on the director's clock as they do for a teacher.
constexpr float kFrame = 1.f / 60.f;
constexpr int kTipsZOrder = 106;
// How long an arrived package may wait for its unpack before the tool gives up.
constexpr int kUnpackWaitSeconds = 60;

struct Options {
    std::string program = CLASSBRIDGE_STAGE_DIR;
    std::string server;
    std::string ca;
    double waitSeconds = 120;
    std::vector<std::string> lessons;
};

void usage(std::FILE* out)
{
    std::fprintf(out,
                 "usage: coursefetch [--program DIR] [--server URL] [--ca FILE] [--wait S] [LESSON_ID...]\n"
                 "  --program DIR  the program folder (default %s)\n"
                 "  --server URL   the course server's address (default: the build's, %s)\n"
                 "  --ca FILE      a certificate authority to trust besides the build's and the system's\n"
                 "  --wait S       seconds a download may take before it is paused (default 120)\n"
                 "Lists the course list of grades 1 to 5, then downloads each LESSON_ID (e.g. 1101).\n"
                 "Exit code: 0 every named lecture present, 1 one is not, 2 no course list.\n",
                 CLASSBRIDGE_STAGE_DIR, HttpManager::builtInBaseUrl().c_str());
}

bool isLessonId(const std::string& text)
{
    return !text.empty() && text.size() <= 8 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// False (with a message) on a wrong argument.
bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "coursefetch: %s needs a value\n", arg.c_str());
                return false;
            }
            out = argv[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            std::exit(0);
        } else if (arg == "--program") {
            if (!value(options.program)) return false;
        } else if (arg == "--server") {
            if (!value(options.server)) return false;
        } else if (arg == "--ca") {
            if (!value(options.ca)) return false;
        } else if (arg == "--wait") {
            std::string text;
            if (!value(text)) return false;
            char* end = nullptr;
            options.waitSeconds = std::strtod(text.c_str(), &end);
            if (!end || *end != '\0' || !(options.waitSeconds > 0) || options.waitSeconds > 86400) {
                std::fprintf(stderr, "coursefetch: --wait needs a number of seconds, not \"%s\"\n", text.c_str());
                return false;
            }
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "coursefetch: unknown option %s\n", arg.c_str());
            return false;
        } else if (isLessonId(arg)) {
            options.lessons.push_back(arg);
        } else {
            std::fprintf(stderr, "coursefetch: \"%s\" is not a lesson id (like 1101)\n", arg.c_str());
            return false;
        }
    }
    return true;
}

std::string absoluteFolder(const std::string& path)
{
    std::error_code ec;
    std::string folder = fs::absolute(fs::u8path(path), ec).lexically_normal().u8string();
    for (char& c : folder) {
        if (c == '\\') c = '/';
    }
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// The program's own start-up, as far as files go: the folder is the resource root
// and the program inside it, and the configured search paths follow in list order.
bool enterProgramFolder(const std::string& folder)
{
    FileUtils* files = FileUtils::getInstance();
    files->setDefaultResourceRootPath(folder);
    files->setExecutableFolder(folder);
    const ValueMap config = files->getValueMapFromFile("Plist/Configs.plist");
    const auto paths = config.find("SearchPaths");
    if (paths == config.end() || paths->second.getType() != Value::Type::VECTOR) return false;
    for (const Value& path : paths->second.asValueVector()) {
        if (path.getType() == Value::Type::STRING && !path.asString().empty()) files->addSearchPath(path.asString());
    }
    return true;
}

// The frame loop of the tool: paced at the program's 60 Hz, printing every
// message box the program puts up and every line it logs.
class Runner {
public:
    Runner()
    {
        Director* director = Director::getInstance();
        director->setWinSize(Size(1280.f, 720.f));
        director->setContentScaleFactor(1.f);
        director->setAnimationInterval(kFrame);
        director->startAnimation();
        director->runWithScene(Scene::create());
        LogCapture::setSink([this](const std::string& line) {
            endProgressLine();
            std::printf("log: %s\n", line.c_str());
            std::fflush(stdout);
            if (line.rfind("onTaskErroronTaskError", 0) == 0) ++failedAttempts;
        });
        _next = Clock::now();
        frame();
    }

    ~Runner()
    {
        endProgressLine();
        LogCapture::setSink(nullptr);
        Director::getInstance()->reset();
        AutoreleasePool::getInstance()->clear();
    }

    // One frame: the director's tick, then the new message boxes, then the wait
    // for the next frame's time.
    void frame()
    {
        Director::getInstance()->mainLoop(kFrame);
        printNewBoxes();
        _next += std::chrono::microseconds(16667);
        const auto now = Clock::now();
        if (_next > now) {
            std::this_thread::sleep_until(_next);
        } else {
            _next = now;  // behind (an unpack stalls the loop): go on from now
        }
    }

    // Frames until the predicate holds; false when the time passes first.
    template <typename Predicate>
    bool runUntil(Predicate predicate, double seconds)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
        while (!predicate()) {
            if (Clock::now() >= deadline) return false;
            frame();
        }
        return true;
    }

    void progressLine(const std::string& text)
    {
        std::printf("\r%s", text.c_str());
        std::fflush(stdout);
        _progressShown = true;
    }

    void endProgressLine()
    {
        if (!_progressShown) return;
        std::printf("\n");
        _progressShown = false;
    }

    int failedAttempts = 0;

private:
    void printNewBoxes()
    {
        Scene* scene = Director::getInstance()->getRunningScene();
        if (!scene) return;
        std::set<Node*> present;
        for (Node* child : scene->getChildren()) {
            if (child->getLocalZOrder() != kTipsZOrder) continue;
            present.insert(child);
            if (_boxes.count(child)) continue;
            auto* content = dynamic_cast<ui::Text*>(seekWidgetByName(child, "Content"));
            endProgressLine();
            std::printf("message: %s\n", content ? content->getString().c_str() : "");
            std::fflush(stdout);
        }
        _boxes = std::move(present);
    }

    Clock::time_point _next;
    std::set<Node*> _boxes;
    bool _progressShown = false;
};

void printGrade(CourseManager* manager, int grade)
{
    std::printf("Grade %d: %d courses\n", grade, manager->getTotalCount(grade));
    const auto it = manager->courses.find(std::to_string(grade));
    if (it == manager->courses.end()) return;
    for (const auto& stage : it->second.stages) {
        for (const auto& lecture : stage.second) {
            const CourseRecord& record = lecture.second.record;
            if (record.gradeId != grade) continue;  // not in the reply
            if (record.url.empty()) {
                std::printf("  %-6s %s  not offered\n", lecture.first.c_str(), record.name.c_str());
            } else {
                std::printf("  %-6s %s  version %s  %d bytes\n", lecture.first.c_str(), record.name.c_str(),
                            record.version.c_str(), record.size);
            }
        }
    }
    std::fflush(stdout);
}

std::string progressText(CourseManager* manager, const std::string& id)
{
    const CourseEntry entry = manager->getCourseEntry(id);
    const int percent = manager->getProgress(id);
    const int width = 30;
    const int filled = std::max(0, std::min(width, percent * width / 100));
    std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                      std::string(static_cast<std::size_t>(width - filled), '.');
    char total[64];
    if (entry.expected > 0) {
        std::snprintf(total, sizeof total, "%.0f", entry.expected);
    } else {
        std::snprintf(total, sizeof total, "?");
    }
    return StringUtils::format("%s [%s] %3d%%  %.0f of %s bytes", id.c_str(), bar.c_str(), percent, entry.received,
                               total);
}

void printRow(const std::string& id)
{
    const int grade = id[0] - '0';
    const int lecture = std::atoi(id.substr(1, 3).c_str());
    const CourseRecord row = LocalStorage::getInstance()->getCourseData(grade, lecture);
    if (row.courseId < 1) {
        std::printf("%s row: none\n", id.c_str());
        return;
    }
    std::printf("%s row: CourseId %d, Subject %d, GradeId %d, LectureId %d, Hash \"%s\", Name \"%s\", Url \"%s\", "
                "Size %d\n",
                id.c_str(), row.courseId, row.subject, row.gradeId, row.lectureId, row.hash.c_str(), row.name.c_str(),
                row.url.c_str(), row.size);
}

// Downloads one lecture and waits for its unpack. Reports as it goes.
void fetchLecture(Runner& runner, CourseManager* manager, const std::string& id, double waitSeconds)
{
    bool arrived = false;
    std::string zipPath;
    manager->progressCallback = [&runner, manager](const std::string& lesson) {
        runner.progressLine(progressText(manager, lesson));
    };
    manager->finishedCallback = [&](const std::string& lesson, const std::string& zip) {
        if (lesson != id) return;
        arrived = true;
        zipPath = zip;
    };

    if (manager->getCourseState(id) == DownloadState::Downloaded) {
        std::printf("%s already downloaded in this run\n", id.c_str());
        return;
    }
    const int attemptsBefore = runner.failedAttempts;
    manager->startDownload(id);
    const DownloadState state = manager->getCourseState(id);
    if (state != DownloadState::Downloading && state != DownloadState::Waiting) {
        runner.frame();  // shows the message box of a lecture that is not offered
        std::printf("%s not downloaded\n", id.c_str());
        return;
    }
    if (!runner.runUntil([&] { return arrived; }, waitSeconds)) {
        manager->pauseDownload(id);
        runner.endProgressLine();
        std::printf("%s not arrived after %.0f s (%d failed attempts): paused\n", id.c_str(), waitSeconds,
                    runner.failedAttempts - attemptsBefore);
        manager->progressCallback = nullptr;
        manager->finishedCallback = nullptr;
        return;
    }
    manager->progressCallback = nullptr;
    manager->finishedCallback = nullptr;
    runner.endProgressLine();
    std::printf("%s arrived\n", id.c_str());
    std::fflush(stdout);

    LocalStorage* storage = LocalStorage::getInstance();
    runner.runUntil(
        [&] {
            return std::find(storage->zipQueue.begin(), storage->zipQueue.end(), zipPath) == storage->zipQueue.end();
        },
        kUnpackWaitSeconds);
    const std::string netRes = PlatformFunc::getNetResPath();
    std::error_code ec;
    if (fs::exists(fs::u8path(netRes + id + ".plist"), ec) && !fs::exists(fs::u8path(zipPath), ec)) {
        std::printf("%s unpacked\n", id.c_str());
    } else {
        std::printf("%s unpack failed, zip kept at %s\n", id.c_str(), zipPath.c_str());
    }
    printRow(id);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        usage(stderr);
        return 2;
    }
    const std::string program = absoluteFolder(options.program);
    std::error_code ec;
    if (!fs::is_regular_file(fs::u8path(program + "Plist/Configs.plist"), ec)) {
        std::fprintf(stderr, "coursefetch: %s is not a program folder (no Plist/Configs.plist)\n", program.c_str());
        return 2;
    }
    if (!enterProgramFolder(program)) {
        std::fprintf(stderr, "coursefetch: %sPlist/Configs.plist lists no search paths\n", program.c_str());
        return 2;
    }
    const std::string netRes = PlatformFunc::getNetResPath();
    if (netRes.empty() || !fs::is_directory(fs::u8path(netRes), ec)) {
        std::fprintf(stderr, "coursefetch: the program folder has no network resource folder %s\n", netRes.c_str());
        return 2;
    }

    Runner runner;
    HttpManager* http = HttpManager::getInstance();
    if (!options.server.empty()) http->setBaseUrl(options.server);
    if (!options.ca.empty()) network::addTrustedCertificates(options.ca);
    std::printf("program folder %s\nNetRes %s\ncourse server %s\n", program.c_str(), netRes.c_str(),
                http->getBaseUrl().c_str());
    std::fflush(stdout);

    // As grade choice does on entry: the course list, grade by grade.
    CourseManager* manager = CourseManager::getInstance();
    manager->requestCourses();
    int printed = 0;
    const bool listed = runner.runUntil(
        [&] {
            while (printed < manager->requestIndex) printGrade(manager, ++printed);
            // A request that ended without a reply for the chain stops it.
            return manager->requestIndex >= kGrades || network::HttpClient::getInstance()->getPendingCount() == 0;
        },
        600);
    runner.frame();  // the box of a failed request is shown by now
    if (!listed || manager->requestIndex < kGrades) {
        std::printf("the course list could not be had (grade %d did not answer)\n", manager->requestIndex + 1);
        return 2;
    }

    bool allPresent = true;
    for (const std::string& id : options.lessons) {
        fetchLecture(runner, manager, id, options.waitSeconds);
        const bool present = CommonTools::isLessonDownloaded(id);
        if (!present) std::printf("%s is not present\n", id.c_str());
        allPresent = allPresent && present;
    }
    std::fflush(stdout);
    return allPresent ? 0 : 1;
}
