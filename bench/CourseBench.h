// What the benchmarks that download from the demo course server share: the built
// server as a child process on a free port, the program's own folder with NetRes
// and the shipped texts and layouts, the director's frame loop at the program's
// 60 Hz, a lecture package of a given size as served, and a lecture set back to
// how a delete leaves it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "PackagePlanner.h"

class CourseManager;

namespace cocos2d {
class SDLRenderer;
}

namespace benchcourse {

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point from, Clock::time_point to);
// The value at the middle of the sorted values (0 when there are none).
double median(std::vector<double> values);
// The value below which the share p (0 to 1) of the sorted values lies.
double percentile(std::vector<double> values, double p);
// The whole file; "" when it cannot be read.
std::string readText(const std::filesystem::path& path);

// The demo course server as a child process serving the packages of a folder,
// stopped by its process id when this goes.
class Server {
public:
    // `program` is the built courseserver; its output goes to `log`; `options` are
    // further options for it (such as "--rate", "N").
    Server(const std::string& program, const std::filesystem::path& packages, const std::filesystem::path& state,
           const std::filesystem::path& log, const std::vector<std::string>& options = {});
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    std::string base;  // "https://127.0.0.1:PORT" once it listens; "" when it did not start

private:
    pid_t _pid = -1;
};

// The program inside its own folder `program` (NetRes below it), the shipped
// content of `resources` through the search paths, a 1280 x 720 director paced
// at 60 Hz with an empty running scene.
void setUpProgram(const std::filesystem::path& program, const std::string& resources);

// The director's frame loop at the program's pace: a tick, then a sleep until the
// next frame is due (a tick that took longer, such as an unpack's, is not made up).
class Frames {
public:
    // With a renderer, every tick is drawn: a redraw is asked for before it and the
    // picture flushed to the renderer's surface after it, inside the measured time.
    explicit Frames(cocos2d::SDLRenderer* drawn = nullptr);

    // One tick; returns how long the tick itself ran (wall time, seconds).
    double tick();
    // The main thread's processor time of the last tick, seconds.
    double lastCpu() const { return _lastCpu; }

    bool runUntil(const std::function<bool()>& done, double limit);

private:
    cocos2d::SDLRenderer* _drawn;
    Clock::time_point _next;
    double _lastCpu = 0;
};

// Trusts the server's CA, points the course client at it and runs the course-list
// chain until all five grades have answered (at most `limit` seconds of frames).
bool listCourses(Frames& frames, const Server& server, const std::filesystem::path& state, double limit);

// A package of `files` files for the lecture, `servedBytes` large as a zip (the
// plan is scaled once by how well its first build packed). Empty when it cannot
// be written.
std::vector<benchpkg::PlannedFile> buildServedPackage(const std::string& path, const std::string& lessonId, int files,
                                                      std::uint64_t servedBytes);

// The lecture as the delete of the lecture screen leaves it: no database row,
// state None, not queued, nothing received, no transfer. Its files are the
// caller's to remove.
void setBack(CourseManager* manager, const std::string& lessonId);

} // namespace benchcourse
