// Whether the teacher can keep working while lectures download, in two figures.
//
// Frames during downloads: the resource overview on a headless director paced at
// the program's 60 Hz, every tick drawn onto SDL's software renderer. Its
// "Download all" fetches one 20 MB lecture package per grade (laid out like a
// lecture package) from the built demo course server (--packages, a free port of
// 127.0.0.1), the five side by side, until every package is unpacked. Measured is
// the main thread's busy time per tick: the update, the catalogue's callbacks and
// the draw (wall time, and its processor time beside it). The baseline is the
// same overview for the same number of ticks with nothing downloading. Rounds of
// the two alternate which goes first, after one untimed round of each. Printed:
// medians and 99th percentiles of both, the ratio of the medians, and the ticks
// that ran an unpack (a package unpacked inside the tick, which stalls it) apart,
// with the longest.
//
// Row redraw: the lecture screen's refreshLectures over twelve offered lectures
// in state None, six of them present with their database rows, against the same
// database look-ups done straight through sqlite3 (open, prepare, bind, step,
// finalize, close, as the program opens the file for each) plus the same stat
// calls. One untimed round of each, then 50 of each in turns; medians in ms.
//
//   resource_bench [rounds] [rate]
//
// rounds: download rounds (default 5); rate: the server's cap on each package's
// transfer in bytes a second (default 0, no cap: the five arrive within about a
// second, so arrivals and unpacks make up a tenth of the ticks). Also printed:
// where the main thread spends the ticks with an arrival, and an arrival's two
// program steps timed alone.
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "CourseBench.h"
#include "cocos2d.h"
#include "courses/CourseManager.h"
#include "courses/LocalStorage.h"
#include "courses/ManageScene.h"
#include "courses/ResourceScene.h"
#include "lesson/SubManage.h"
#include "render/SDLRenderer.h"

using namespace cocos2d;
using namespace benchcourse;
namespace fs = std::filesystem;

namespace {

constexpr int kGrades = 5;
constexpr int kFiles = 120;
constexpr std::uint64_t kPackageBytes = 20ull * 1024 * 1024;
constexpr double kRoundLimitSeconds = 180;
constexpr int kRedrawRounds = 50;
// The lecture screen's rows: grade 3, stage 1, lectures 1 to 12; the odd rows present.
constexpr int kRowGrade = 3;
constexpr int kRowStage = 1;
constexpr int kRows = 12;

// One package per grade, stage 4, lecture 12: "1412" ... "5412".
std::string lessonOfGrade(int grade)
{
    return std::to_string(grade) + "412";
}

std::string lessonOfRow(int row)
{
    return StringUtils::format("%d%d%.2d", kRowGrade, kRowStage, row);
}

bool rowPresent(int row)
{
    return row % 2 == 1;
}

// Where the main thread was in the ticks with an arrival: milliseconds from the
// tick's start to the overview's finished handler, and in it.
struct ArrivalSplit {
    double before = 0, handler = 0;
};
Clock::time_point g_tickStart;
std::vector<ArrivalSplit> g_arrivals;

struct Tick {
    double wall;
    double cpu;
    bool unpacked;     // a package was unpacked inside it
    bool arrived;      // a package arrived inside it (recorded, reported, queued for its unpack)
    bool afterUnpack;  // the tick after one that unpacked
};

int arrivedCount(CourseManager* manager)
{
    int count = 0;
    for (int g = 1; g <= kGrades; ++g)
        count += manager->getCourseState(lessonOfGrade(g)) == DownloadState::Downloaded ? 1 : 0;
    return count;
}

int lessonFilesPresent(const fs::path& netRes)
{
    int count = 0;
    std::error_code ec;
    for (int g = 1; g <= kGrades; ++g) count += fs::exists(netRes / (lessonOfGrade(g) + ".plist"), ec) ? 1 : 0;
    return count;
}

// Every lecture of the downloads as the delete leaves it, NetRes empty but for the
// database, the grades counted again and the overview redrawn.
void setBackDownloads(CourseManager* manager, ResourceScene* overview, const fs::path& netRes)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(netRes, ec)) {
        if (entry.path().filename() == "LocalData.db") continue;
        fs::remove_all(entry.path(), ec);
    }
    for (int g = 1; g <= kGrades; ++g) {
        setBack(manager, lessonOfGrade(g));
        manager->countDownloaded(g);
    }
    overview->refreshPanels();
}

// "Download all" on the overview, until all five packages are unpacked. The
// message box it opens is closed again at once, as the teacher would.
bool downloadRound(Frames& frames, CourseManager* manager, ResourceScene* overview, const fs::path& netRes,
                   std::vector<Tick>& ticks)
{
    setBackDownloads(manager, overview, netRes);
    Scene* running = Director::getInstance()->getRunningScene();
    const std::vector<Node*> before(running->getChildren().begin(), running->getChildren().end());
    overview->onDownAllBtn();
    std::vector<Node*> boxes;
    for (Node* child : running->getChildren()) {
        if (std::find(before.begin(), before.end(), child) == before.end()) boxes.push_back(child);
    }
    for (Node* box : boxes) box->removeFromParent();
    for (int g = 1; g <= kGrades; ++g) {
        if (manager->getCourseState(lessonOfGrade(g)) != DownloadState::Downloading) {
            std::fprintf(stderr, "lecture %s did not start\n", lessonOfGrade(g).c_str());
            return false;
        }
    }
    const auto deadline = Clock::now() + std::chrono::seconds(static_cast<int>(kRoundLimitSeconds));
    int present = lessonFilesPresent(netRes);
    int arrived = arrivedCount(manager);
    bool unpackedLast = false;
    for (;;) {
        if (Clock::now() >= deadline) {
            std::fprintf(stderr, "the downloads did not finish in %.0f s\n", kRoundLimitSeconds);
            return false;
        }
        g_tickStart = Clock::now();
        const double wall = frames.tick();
        const int now = lessonFilesPresent(netRes);
        const int nowArrived = arrivedCount(manager);
        ticks.push_back(Tick{wall, frames.lastCpu(), now > present, nowArrived > arrived, unpackedLast});
        unpackedLast = now > present;
        present = now;
        arrived = nowArrived;
        if (present == kGrades && LocalStorage::getInstance()->zipQueue.empty()) return true;
    }
}

void idleRound(Frames& frames, std::size_t count, std::vector<Tick>& ticks)
{
    for (std::size_t i = 0; i < count; ++i) {
        const double wall = frames.tick();
        ticks.push_back(Tick{wall, frames.lastCpu(), false, false, false});
    }
}

struct TickFigures {
    double median = 0, p99 = 0, cpuMedian = 0;
};

TickFigures figuresOf(const std::vector<Tick>& ticks, bool withUnpacks)
{
    std::vector<double> wall, cpu;
    for (const Tick& t : ticks) {
        if (t.unpacked && !withUnpacks) continue;
        wall.push_back(t.wall * 1e3);
        cpu.push_back(t.cpu * 1e3);
    }
    return TickFigures{median(wall), percentile(wall, 0.99), median(cpu)};
}

// ---- the row redraw's baseline ------------------------------------------------------------

// The row of a grade and lecture read the way the program reads it: the file
// opened, the statement prepared, bound and stepped (every column read), then
// finalized and the file closed. True when a row with a Hash was found.
bool plainLookUp(const std::string& database, int grade, int lecture)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    bool hashed = false;
    if (sqlite3_prepare_v2(db, "select * from CourseData where GradeId = ? and LectureId = ?", -1, &statement,
                           nullptr) == SQLITE_OK) {
        sqlite3_bind_int(statement, 1, grade);
        sqlite3_bind_int(statement, 2, lecture);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const int columns = sqlite3_column_count(statement);
            for (int c = 0; c < columns; ++c) sqlite3_column_text(statement, c);
            const unsigned char* hash = columns > 5 ? sqlite3_column_text(statement, 5) : nullptr;
            hashed = hash && hash[0] != '\0';
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return hashed;
}

struct LookUps {
    int queries = 0, stats = 0;
};

// What refreshLectures asks of the disk for the twelve rows: the row's look-up,
// the lesson file's test, and for a present lesson file the look-up again.
LookUps plainRows(const std::string& database, const std::vector<std::string>& lessonFiles)
{
    LookUps done;
    for (int r = 1; r <= kRows; ++r) {
        const int lecture = kRowStage * 100 + r;
        plainLookUp(database, kRowGrade, lecture);
        ++done.queries;
        struct stat info;
        ++done.stats;
        if (stat(lessonFiles[static_cast<std::size_t>(r - 1)].c_str(), &info) != 0) continue;
        plainLookUp(database, kRowGrade, lecture);
        ++done.queries;
    }
    return done;
}

// Twelve lectures offered, six present: lesson file and database row with the
// server's hash.
void offerRows(CourseManager* manager, const fs::path& netRes)
{
    for (int r = 1; r <= kRows; ++r) {
        const std::string id = lessonOfRow(r);
        CourseRecord record;
        record.courseId = 9000 + r;
        record.gradeId = kRowGrade;
        record.lectureId = kRowStage * 100 + r;
        record.hash = "hash-of-" + id;
        record.name = "Lecture " + id;
        record.url = "https://127.0.0.1/pkg/" + id + ".zip";
        record.size = 1000;
        record.version = "1.0";
        manager->setCourseRecord(id, record);
        manager->setCourseState(id, DownloadState::None);
        if (!rowPresent(r)) continue;
        std::ofstream(netRes / (id + ".plist")) << "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict/></plist>\n";
        LocalStorage::getInstance()->insertCourseData(record);
    }
}

double milliseconds(Clock::time_point from, Clock::time_point to)
{
    return secondsBetween(from, to) * 1e3;
}

int runRedraw(CourseManager* manager, const fs::path& netRes, Frames& frames)
{
    offerRows(manager, netRes);
    SubManage::getInstance()->grade = kRowGrade;
    ManageScene* screen = ManageScene::create();
    if (!screen || !screen->rootNode) {
        std::fprintf(stderr, "the lecture screen could not be built\n");
        return 1;
    }
    Director::getInstance()->replaceScene(screen);
    for (int i = 0; i < 10; ++i) frames.tick();
    if (SubManage::getInstance()->stage != kRowStage) {
        std::fprintf(stderr, "the lecture screen does not show stage %d\n", kRowStage);
        return 1;
    }
    const std::string database = (netRes / "LocalData.db").string();
    std::vector<std::string> lessonFiles;
    for (int r = 1; r <= kRows; ++r) lessonFiles.push_back((netRes / (lessonOfRow(r) + ".plist")).string());

    // The redraw marks the present, current lectures Downloaded; each round
    // starts from state None again (untimed).
    auto setNone = [&] {
        for (int r = 1; r <= kRows; ++r) manager->setCourseState(lessonOfRow(r), DownloadState::None);
    };
    auto programRound = [&] {
        setNone();
        const auto t = Clock::now();
        screen->refreshLectures();
        return milliseconds(t, Clock::now());
    };
    LookUps counted;
    auto plainRound = [&] {
        const auto t = Clock::now();
        counted = plainRows(database, lessonFiles);
        return milliseconds(t, Clock::now());
    };
    programRound();
    plainRound();
    int downloaded = 0;
    for (int r = 1; r <= kRows; ++r)
        downloaded += manager->getCourseState(lessonOfRow(r)) == DownloadState::Downloaded ? 1 : 0;
    std::vector<double> program, plain;
    for (int i = 0; i < kRedrawRounds; ++i) {
        if (i % 2 == 0) {
            program.push_back(programRound());
            plain.push_back(plainRound());
        } else {
            plain.push_back(plainRound());
            program.push_back(programRound());
        }
    }
    const double p = median(program), b = median(plain);
    std::printf("row redraw: 12 rows in state None, all offered, %d present (the redraw found %d current)\n",
                kRows / 2, downloaded);
    std::printf("  refreshLectures:                 %.3f ms (median of %d)\n", p, kRedrawRounds);
    std::printf("  sqlite3 look-ups + stat (%d + %d): %.3f ms\n", counted.queries, counted.stats, b);
    std::printf("  ratio refreshLectures / plain: %.2f (goal <= 1.50)\n", b > 0 ? p / b : 0.0);
    return downloaded == kRows / 2 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const long long rate = argc > 2 ? std::max(0LL, std::atoll(argv[2])) : 0;
    // No sound device is needed: the overview's music goes to SDL's dummy device.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::error_code ec;
    const fs::path work = fs::temp_directory_path() /
                          ("classbridge-resource-bench-" + std::to_string(Clock::now().time_since_epoch().count()));
    const fs::path packages = work / "packages";
    const fs::path state = work / "state";
    const fs::path program = work / "program";
    const fs::path netRes = program / "res" / "NetRes";
    fs::create_directories(packages, ec);

    for (int g = 1; g <= kGrades; ++g) {
        const std::string id = lessonOfGrade(g);
        const fs::path package = packages / (id + ".zip");
        if (buildServedPackage(package.string(), id, kFiles, kPackageBytes).empty()) {
            std::fprintf(stderr, "cannot build the package %s\n", id.c_str());
            return 1;
        }
    }
    std::printf("packages 1412 ... 5412: %d files each, %.1f MB zipped each\n", kFiles,
                fs::file_size(packages / "1412.zip") / 1048576.0);

    int result = 1;
    {
        Server server(CLASSBRIDGE_COURSESERVER_PROGRAM, packages, state, work / "server.log",
                      {"--rate", std::to_string(rate)});
        if (server.base.empty()) {
            std::fprintf(stderr, "the course server did not start:\n%s", readText(work / "server.log").c_str());
            fs::remove_all(work, ec);
            return 1;
        }
        setUpProgram(program, CLASSBRIDGE_RES_DIR);
        // The overview's music, as the program finds it.
        FileUtils::getInstance()->addSearchPath(std::string(CLASSBRIDGE_RES_DIR) + "sound/");
        Director* director = Director::getInstance();
        std::unique_ptr<SDLRenderer> renderer(SDLRenderer::createSoftware(1280, 720));
        renderer->setShowAll(Size(1280, 720), director->getWinSize());
        director->setRenderer(renderer.get());
        Frames frames(renderer.get());
        frames.tick();

        CourseManager* manager = CourseManager::getInstance();
        bool listed = listCourses(frames, server, state, 30);
        for (int g = 1; g <= kGrades; ++g) listed = listed && !manager->getCourseRecord(lessonOfGrade(g)).url.empty();
        ResourceScene* overview = listed ? ResourceScene::create() : nullptr;
        if (!listed) {
            std::fprintf(stderr, "the course list of %s does not offer the five packages\n", server.base.c_str());
        } else if (!overview || !overview->root) {
            std::fprintf(stderr, "the overview could not be built\n");
        } else {
            director->replaceScene(overview);
            for (int i = 0; i < 30; ++i) frames.tick();
            // The overview's finished handler, timed from outside.
            const CourseManager::FinishedCallback handler = manager->finishedCallback;
            manager->finishedCallback = [handler](const std::string& id, const std::string& zip) {
                const auto enter = Clock::now();
                if (handler) handler(id, zip);
                g_arrivals.push_back(ArrivalSplit{secondsBetween(g_tickStart, enter) * 1e3,
                                                  secondsBetween(enter, Clock::now()) * 1e3});
            };

            std::vector<Tick> downloading, idle;
            bool ok = true;
            std::size_t lastCount = 0;
            // One untimed round of each first; then the two take turns at going first.
            for (int round = -1; round < rounds && ok; ++round) {
                std::vector<Tick> down, still;
                if (round % 2 == 0) {
                    idleRound(frames, lastCount, still);
                    ok = downloadRound(frames, manager, overview, netRes, down);
                } else {
                    ok = downloadRound(frames, manager, overview, netRes, down);
                    idleRound(frames, down.size(), still);
                }
                lastCount = down.size();
                if (round < 0 || !ok) continue;
                downloading.insert(downloading.end(), down.begin(), down.end());
                idle.insert(idle.end(), still.begin(), still.end());
            }
            if (ok) {
                const TickFigures all = figuresOf(downloading, true);
                const TickFigures calm = figuresOf(downloading, false);
                const TickFigures base = figuresOf(idle, true);
                std::vector<double> unpacks;
                for (const Tick& t : downloading)
                    if (t.unpacked) unpacks.push_back(t.wall * 1e3);
                std::printf("frames: %d rounds of five 20 MB packages side by side (%s), 60 Hz, every tick drawn "
                            "(software renderer)\n",
                            rounds, rate > 0 ? (std::to_string(rate) + " bytes/s each").c_str() : "no rate cap");
                std::printf("  downloading: %zu ticks, median %.3f ms (cpu %.3f), p99 %.3f ms\n", downloading.size(),
                            all.median, all.cpuMedian, all.p99);
                std::printf("  idle:        %zu ticks, median %.3f ms (cpu %.3f), p99 %.3f ms\n", idle.size(),
                            base.median, base.cpuMedian, base.p99);
                std::printf("  ratio of the medians downloading / idle: %.2f (goal <= 1.30)\n",
                            base.median > 0 ? all.median / base.median : 0.0);
                std::printf("  without unpacks: %zu ticks, median %.3f ms, p99 %.3f ms = %.2f x idle's p99 "
                            "(goal <= 1.50)\n",
                            downloading.size() - unpacks.size(), calm.median, calm.p99,
                            base.p99 > 0 ? calm.p99 / base.p99 : 0.0);
                std::printf("  ticks that ran an unpack: %zu, median %.1f ms, longest %.1f ms\n", unpacks.size(),
                            median(unpacks), unpacks.empty() ? 0.0 : *std::max_element(unpacks.begin(), unpacks.end()));
                std::vector<double> arrivals;
                for (const Tick& t : downloading)
                    if (t.arrived && !t.unpacked) arrivals.push_back(t.wall * 1e3);
                std::printf("  ticks with an arrival (and no unpack): %zu, median %.1f ms, longest %.1f ms\n", arrivals.size(),
                            median(arrivals),
                            arrivals.empty() ? 0.0 : *std::max_element(arrivals.begin(), arrivals.end()));
                std::vector<Tick> quiet;
                for (const Tick& t : downloading)
                    if (!t.unpacked && !t.arrived) quiet.push_back(t);
                const TickFigures steady = figuresOf(quiet, false);
                std::printf("  without unpacks and arrivals: %zu ticks, median %.3f ms, p99 %.3f ms = %.2f x idle's "
                            "p99\n",
                            quiet.size(), steady.median, steady.p99, base.p99 > 0 ? steady.p99 / base.p99 : 0.0);
                std::vector<Tick> longest;
                for (const Tick& t : downloading)
                    if (!t.unpacked) longest.push_back(t);
                std::sort(longest.begin(), longest.end(), [](const Tick& a, const Tick& b) { return a.wall > b.wall; });
                std::printf("  longest ticks without an unpack:");
                for (std::size_t i = 0; i < longest.size() && i < 8; ++i) {
                    const Tick& t = longest[i];
                    std::printf(" %.1f%s", t.wall * 1e3, t.arrived ? " (arrival)" : t.afterUnpack ? " (after an unpack)" : "");
                }
                std::printf(" ms\n");
                // What an arrival does on the main thread besides the drawing, one part
                // at a time: the database row written (the lecture had none), and the
                // overview's handler with its redraw.
                std::vector<double> save, finished;
                for (int g = 1; g <= kGrades; ++g) {
                    const std::string id = lessonOfGrade(g);
                    setBack(manager, id);
                    auto t = Clock::now();
                    manager->saveCourseData(id);
                    save.push_back(secondsBetween(t, Clock::now()) * 1e3);
                    t = Clock::now();
                    overview->onDownloadFinished(id, (netRes / (id + ".zip")).string());
                    finished.push_back(secondsBetween(t, Clock::now()) * 1e3);
                    setBack(manager, id);
                }
                std::vector<double> before, inHandler;
                for (const ArrivalSplit& a : g_arrivals) {
                    before.push_back(a.before);
                    inHandler.push_back(a.handler);
                }
                std::printf("  arrivals during the rounds (%zu, warm-up included): tick start to the overview's "
                            "handler median %.1f ms, longest %.1f; in the handler median %.2f ms, longest %.2f\n",
                            g_arrivals.size(), median(before), percentile(before, 1.0), median(inHandler),
                            percentile(inHandler, 1.0));
                std::printf("  an arrival's parts (median of 5): saveCourseData %.3f ms, onDownloadFinished %.3f ms\n",
                            median(save), median(finished));
                result = runRedraw(manager, netRes, frames);
            }
        }
        manager->progressCallback = nullptr;
        manager->finishedCallback = nullptr;
        manager->unpackFailedCallback = nullptr;
        director->reset();
        director->setRenderer(nullptr);
        AutoreleasePool::getInstance()->clear();
    }
    fs::remove_all(work, ec);
    return result;
}
