// What the course server benchmarks share (see CourseBench.h).
#include "CourseBench.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

#include <SDL.h>

#include "app/CommonTools.h"
#include "cocos2d.h"
#include "courses/CourseManager.h"
#include "courses/HttpManager.h"
#include "courses/LocalStorage.h"
#include "network/TrustedCertificates.h"
#include "render/SDLRenderer.h"

// POSIX leaves this declaration to the program; the server is spawned with it and so inherits this
// process's environment.
extern char** environ;

using namespace cocos2d;
namespace fs = std::filesystem;

namespace benchcourse {

namespace {

constexpr float kFrame = 1.f / 60.f;

// Processor time of the calling thread alone: sleeping and work done on other threads do not
// count.
double threadSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

} // namespace

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Sorts its own copy, so the caller's order stays. An even count gives the upper of the two middle
// values: 1, 2, 3, 4 gives index 2, the value 3.
double median(std::vector<double> values)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Nearest rank without interpolation: adding 0.5 before the cut rounds p * (n - 1) to an index.
// Ten values with p = 0.95 give 8.55 + 0.5 = 9.05, so index 9, the last. The min keeps a p above 1
// inside the vector.
double percentile(std::vector<double> values, double p)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// ---- the server ---------------------------------------------------------------------

Server::Server(const std::string& program, const fs::path& packages, const fs::path& state, const fs::path& log,
               const std::vector<std::string>& options)
{
    const std::string ready = (state.parent_path() / "server.ready").string();
    std::error_code ec;
    // A ready file left by an earlier run would be taken for this server's address, so it goes
    // before the spawn.
    fs::remove(ready, ec);
    std::vector<std::string> args = {program, "--packages", packages.string(), "--state", state.string(),
                                     "--port", "0", "--ready", ready};
    args.insert(args.end(), options.begin(), options.end());
    // argv points into the strings of args, so args must not change from here until the spawn. The
    // closing null ends the list for posix_spawn.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Order matters: output is opened onto the log first, then the error stream is made a
    // duplicate of it, so both share one file position.
    posix_spawn_file_actions_addopen(&actions, 1, log.string().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) _pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    // After 20 seconds without an answer base stays empty, but _pid is kept so that the destructor
    // still stops the child.
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (_pid > 0 && Clock::now() < deadline) {
        std::string text = readText(ready);
        // The closing newline marks a complete line. Without this check a poll that hits a
        // half-written file would take a cut-off address.
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
            base = text;
            return;
        }
        int status = 0;
        // The child has ended by itself and is now reaped. Clearing _pid keeps the destructor from
        // signalling a process id the system may have given to another process.
        if (waitpid(_pid, &status, WNOHANG) == _pid) {
            _pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Asks with SIGTERM and polls for about 5 seconds (500 times 10 ms), then kills. Each way out
// after the signal has waited for the child, so no zombie stays behind.
Server::~Server()
{
    if (_pid <= 0) return;
    kill(_pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        if (waitpid(_pid, &status, WNOHANG) == _pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(_pid, SIGKILL);
    int status = 0;
    waitpid(_pid, &status, 0);
}

// ---- the program ----------------------------------------------------------------------

void setUpProgram(const fs::path& program, const std::string& resources)
{
    std::error_code ec;
    fs::create_directories(program / "res" / "NetRes", ec);
    FileUtils* fileUtils = FileUtils::getInstance();
    fileUtils->setDefaultResourceRootPath(program.string());
    fileUtils->setExecutableFolder(program.string());
    // Plain concatenation: `resources` has to end with a slash, or "csb/" would be glued to the
    // folder's name. The empty entry adds the resource folder itself.
    for (const char* folder : {"Plist/", "csb/", "", "anim/"}) fileUtils->addSearchPath(resources + folder);
    Director* director = Director::getInstance();
    director->setWinSize(Size(1280.f, 720.f));
    director->setAnimationInterval(kFrame);
    director->startAnimation();
    director->runWithScene(Scene::create());
}

bool listCourses(Frames& frames, const Server& server, const fs::path& state, double limit)
{
    // The certificate and the base address have to be in place before requestCourses sends its
    // first request.
    network::addTrustedCertificates((state / "ca.pem").string());
    HttpManager::getInstance()->setBaseUrl(server.base);
    CourseManager* manager = CourseManager::getInstance();
    manager->requestCourses();
    return frames.runUntil([&] { return manager->requestIndex >= 5; }, limit);
}

// ---- frames ---------------------------------------------------------------------------

Frames::Frames(SDLRenderer* drawn) : _drawn(drawn), _next(Clock::now()) {}

// The flush comes before the end time is taken, so drawing queued by this tick counts towards it;
// the sleep afterwards is in neither measurement.
double Frames::tick()
{
    Director* director = Director::getInstance();
    const double cpu = threadSeconds();
    const auto start = Clock::now();
    if (_drawn) director->requestRedraw();
    director->mainLoop(kFrame);
    if (_drawn) SDL_RenderFlush(_drawn->getSDLRenderer());
    const auto end = Clock::now();
    _lastCpu = threadSeconds() - cpu;
    // A 5 ms tick sleeps for the remaining 11.667 ms. After a 40 ms tick the due time is already
    // past and is moved to the tick's end, so the next tick starts at once, but no burst of short
    // frames follows to catch up.
    _next += std::chrono::microseconds(16667);
    if (_next > end) {
        std::this_thread::sleep_until(_next);
    } else {
        _next = end;
    }
    return secondsBetween(start, end);
}

// `done` is asked before the clock, so a condition that already holds costs no frame and one met
// by the last tick still counts. A running tick is not interrupted, so the call can last longer
// than `limit`.
bool Frames::runUntil(const std::function<bool()>& done, double limit)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<long long>(limit * 1000));
    while (!done()) {
        if (Clock::now() >= deadline) return false;
        tick();
    }
    return true;
}

// ---- packages and lectures ----------------------------------------------------------------

std::vector<benchpkg::PlannedFile> buildServedPackage(const std::string& path, const std::string& lessonId, int files,
                                                      std::uint64_t servedBytes)
{
    std::vector<benchpkg::PlannedFile> plan = benchpkg::planLecturePackage(lessonId, files, servedBytes);
    if (!benchpkg::buildPackage(path, plan)) return {};
    // Share of the planned bytes left after packing. If 10 MB planned give an 8 MB zip, this is
    // 0.8 and the second plan gets 10 / 0.8 = 12.5 MB. servedBytes is a divisor here and must be
    // above zero.
    const double packed = static_cast<double>(fs::file_size(path)) / static_cast<double>(servedBytes);
    plan = benchpkg::planLecturePackage(lessonId, files, static_cast<std::uint64_t>(servedBytes / packed));
    // Overwrites the first build at the same path. The returned plan is the enlarged one, so its
    // sizes are those of the unpacked files.
    if (!benchpkg::buildPackage(path, plan)) return {};
    return plan;
}

void setBack(CourseManager* manager, const std::string& lessonId)
{
    int grade = 0;
    int lecture = 0;
    CommonTools::splitLessonId(lessonId, grade, lecture);
    LocalStorage::getInstance()->deleteCourseData(grade, lecture);
    manager->setCourseState(lessonId, DownloadState::None);
    manager->dequeueDownload(lessonId);
    // Read only after the state and the queue were changed: the whole entry is written back below,
    // and a copy taken earlier could put older values over those changes.
    CourseEntry entry = manager->getCourseEntry(lessonId);
    entry.received = 0;
    entry.downloader.reset();
    manager->setCourseEntry(lessonId, entry);
}

} // namespace benchcourse
