// Downloader against a loopback HTTPS server, and with its fake backend for the
// lifetime and ordering rules.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cocos2d.h"
#include "network/NetworkTesting.h"
#include "support/LoopbackServer.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cocos2d::network;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

bool exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

// Binary mode keeps the bytes exactly as stored. A file that is missing or cannot be opened gives
// an empty string, so callers that must tell it from an empty file need exists() as well.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Bytes that differ from place to place, so a spliced or shifted file shows.
std::string payload(std::size_t size, unsigned seed = 1)
{
    std::string data(size, '\0');
    // i * 31 alone repeats every 256 bytes, and the i / 251 term breaks that repetition. With seed
    // 1, byte 0 is 17 while byte 256 is 18. The seed shifts all values, so bodies made with
    // different seeds can be told apart.
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 31 + seed * 17 + i / 251) & 0xff);
    return data;
}

// Everything one downloader reported.
struct Events {
    struct Progress {
        // The stage's tick count when the call arrived, which lets expectOrderlyProgress detect
        // two calls within one tick.
        unsigned tick;
        int64_t delta, total, expected;
    };
    struct Error {
        std::string id;
        // code is one of the DownloadTask error constants. internal carries the detail beneath it,
        // in these tests an HTTP status such as 404 or a libcurl code such as 28.
        int code, internal;
        std::string text;
    };
    std::vector<Progress> progress;
    std::vector<std::string> successes;
    std::vector<Error> errors;
    // Both come from the steady clock, so their difference is not disturbed by changes to the
    // system time. They keep their default value until the matching callback has run.
    Clock::time_point lastProgressAt, endedAt;

    // Zero means the task is still open. Success and failure both count, so a wait on this must be
    // followed by a check of which one happened.
    int ends() const { return static_cast<int>(successes.size() + errors.size()); }
};

// The callbacks hold references to events and stage, so both must stay valid, and at the same
// address, for as long as a callback can arrive. Handlers set earlier are overwritten; a test that
// wants its own must install it after this call.
void attach(Downloader& downloader, Events& events, const cbtest::Stage& stage)
{
    downloader.onTaskProgress = [&events, &stage](const DownloadTask&, int64_t delta, int64_t total, int64_t expected) {
        events.progress.push_back({stage.ticks(), delta, total, expected});
        events.lastProgressAt = Clock::now();
    };
    downloader.onFileTaskSuccess = [&events](const DownloadTask& task) {
        events.successes.push_back(task.identifier);
        events.endedAt = Clock::now();
    };
    downloader.onTaskError = [&events](const DownloadTask& task, int code, int internal, const std::string& text) {
        events.errors.push_back({task.identifier, code, internal, text});
        events.endedAt = Clock::now();
    };
}

// Progress of one task: one call per tick at most, totals that never go back, and
// deltas that add up to the totals.
void expectOrderlyProgress(const Events& events)
{
    int64_t sum = 0;
    for (std::size_t i = 0; i < events.progress.size(); ++i) {
        const auto& p = events.progress[i];
        sum += p.delta;
        // The sum starts at zero, so this also requires the first total to equal the first delta.
        // Deltas of 30 and 70, for example, must come with totals of 30 and 100.
        EXPECT_EQ(p.total, sum);
        if (i > 0) {
            EXPECT_GT(p.tick, events.progress[i - 1].tick) << "two progress calls in one tick";
            EXPECT_GE(p.total, events.progress[i - 1].total);
        }
    }
}

// The time given is the longest silence allowed and not a limit on the whole transfer: a steady
// download of about 15 s succeeds with a value of 10. With one task at a time, a second task on
// the same downloader has to wait.
DownloaderHints hints(std::uint32_t stallSeconds)
{
    DownloaderHints h;
    h.countOfMaxProcessingTasks = 1;
    h.timeoutInSeconds = stallSeconds;
    h.tempFileNameSuffix = ".tmp";
    return h;
}

// The members are destroyed in reverse order, so the server goes first and the stage last.
// Downloaders are locals of the test bodies and are gone before any of these.
class Downloads : public ::testing::Test {
protected:
    // Keeps the stage ticking while it waits, because the callbacks are delivered during ticks. It
    // returns true once each listed task has ended in either way, and false if the limit passes
    // first. An empty list counts as finished.
    bool waitForEnds(const std::vector<const Events*>& all, std::chrono::milliseconds limit)
    {
        return cbtest::pumpUntil(
            stage,
            [&] {
                for (const Events* e : all)
                    if (e->ends() == 0) return false;
                return true;
            },
            limit);
    }

    cbtest::Stage stage;
    cbtest::LoopbackNetwork network;
    cbtest::ProgramFolder folder;
    cbtest::LoopbackServer server;
};

TEST_F(Downloads, SuccessRenamesTheTemporaryFileOverTheOldOne)
{
    const std::string body = payload(256 * 1024);
    cbtest::Reply reply{200, body};
    // The body is sent as 16 chunks of 16 KiB, and the long pause comes after 128 KiB, which is 8
    // of them.
    reply.chunkSize = 16 * 1024;
    reply.chunkPause = 5ms;
    // A pause half way, to look at the files while the transfer runs.
    reply.stallAfter = body.size() / 2;
    reply.stallFor = 500ms;
    server.route("GET", "/x.zip", reply);
    const std::string old = "old package kept after a failed unpack";
    const std::string target = folder.write("NetRes/x.zip", old);
    const std::string temp = folder.write("NetRes/x.zip.tmp", "stale bytes of an earlier attempt");

    auto downloader = std::make_shared<Downloader>(hints(10));
    Events events;
    attach(*downloader, events, stage);
    bool renamedBeforeSuccess = false;
    // The capture copies the handler that attach installed before the assignment replaces it.
    // Calling it at the end keeps the events recorded.
    downloader->onFileTaskSuccess = [&, previous = downloader->onFileTaskSuccess](const DownloadTask& task) {
        // The files are read inside the callback, because a check after the wait could not tell
        // whether the rename came before or after the success report.
        renamedBeforeSuccess = readFile(target) == body && !exists(temp);
        EXPECT_EQ(task.requestURL, server.url("/x.zip"));
        EXPECT_EQ(task.storagePath, target);
        previous(task);
    };
    auto task = downloader->createDownloadFileTask(server.url("/x.zip"), target, "lecture-7");
    EXPECT_EQ(task->identifier, "lecture-7");

    // Half of the body has been reported at this point, so the server is in its 500 ms pause and
    // the files can be examined in mid-transfer.
    ASSERT_TRUE(cbtest::pumpUntil(
        stage, [&] { return !events.progress.empty() && events.progress.back().total >= int64_t(body.size() / 2); },
        10s));
    EXPECT_EQ(readFile(target), old) << "the old file stays until the transfer is complete";
    const std::string partial = readFile(temp);
    // Only a prefix is compared, since the amount written so far is not fixed. Had the download
    // appended to the stale file, the very first bytes would differ.
    EXPECT_EQ(body.compare(0, partial.size(), partial), 0) << "the stale temporary file was started afresh";

    ASSERT_TRUE(waitForEnds({&events}, 15s));
    EXPECT_EQ(events.successes, std::vector<std::string>{"lecture-7"});
    EXPECT_TRUE(events.errors.empty());
    EXPECT_TRUE(renamedBeforeSuccess);
    EXPECT_EQ(readFile(target), body);
    EXPECT_FALSE(exists(temp));
    EXPECT_EQ(events.progress.back().total, static_cast<int64_t>(body.size()));
    EXPECT_EQ(events.progress.back().expected, static_cast<int64_t>(body.size()));
    expectOrderlyProgress(events);
}

TEST_F(Downloads, EachErrorIsReportedOnceAndLeavesNoTemporaryFile)
{
    cbtest::RefusingPort refusing;
    server.route("GET", "/missing.zip", {404, "not here"});
    cbtest::Reply cut{200, payload(1000)};
    // The header announces 5000 bytes but only 1000 are sent, so the transfer ends too early.
    cut.declaredLength = 5000;
    server.route("GET", "/cut.zip", cut);
    cbtest::Reply stall{200, payload(4000)};
    stall.stallAfter = 1000;
    stall.stallFor = 60s;  // until the server stops
    server.route("GET", "/stall.zip", stall);
    // A regular file with this name makes it impossible to create the folder for "blocker/x.zip",
    // which forces the file error in the last case.
    folder.write("blocker", "a file where a folder should be");

    struct Case {
        const char* name;
        std::string url;
        std::string path;
        int code;
        int internal;  // -1: not checked
    };
    // The libcurl codes used here are 28 for a timeout, 7 for a failed connection and 6 for a host
    // name that cannot be resolved. An ftp address passed in directly counts as a wrong parameter,
    // while a redirect to ftp, in the next test, is reported as a failed transfer.
    const std::vector<Case> cases = {
        {"HTTP 404", server.url("/missing.zip"), folder.path("a/404.zip"), DownloadTask::ERROR_IMPL_INTERNAL, 404},
        {"short body", server.url("/cut.zip"), folder.path("a/cut.zip"), DownloadTask::ERROR_IMPL_INTERNAL, -1},
        {"stall of 1 s", server.url("/stall.zip"), folder.path("a/stall.zip"), DownloadTask::ERROR_IMPL_INTERNAL,
         28},
        {"ftp url", "ftp://127.0.0.1:21/x.zip", folder.path("a/ftp.zip"), DownloadTask::ERROR_INVALID_PARAMS, -1},
        {"refused connection", refusing.url("/x.zip"), folder.path("a/refused.zip"),
         DownloadTask::ERROR_IMPL_INTERNAL, 7},
        {"unknown host", "https://nohost.invalid/x.zip", folder.path("a/nohost.zip"),
         DownloadTask::ERROR_IMPL_INTERNAL, 6},
        {"cannot create", server.url("/cut.zip"), folder.path("blocker/x.zip"), DownloadTask::ERROR_FILE_OP_FAILED,
         -1},
    };
    std::vector<std::shared_ptr<Downloader>> downloaders;
    // Sized once and never grown, because attach and the list of pointers both refer to the
    // elements, and a reallocation would leave those references dangling.
    std::vector<Events> events(cases.size());
    std::vector<const Events*> all;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The blocked case gets no prepared files, since nothing can be written below a path that
        // is a file.
        if (cases[i].path.find("blocker") == std::string::npos) {
            folder.write("a/" + std::filesystem::path(cases[i].path).filename().string(), "old");
            folder.write("a/" + std::filesystem::path(cases[i].path).filename().string() + ".tmp", "stale");
        }
        // Each case has its own downloader, so they all run side by side, and the limit of 1 s
        // makes the stalled one end soon.
        downloaders.push_back(std::make_shared<Downloader>(hints(1)));
        attach(*downloaders.back(), events[i], stage);
        downloaders.back()->createDownloadFileTask(cases[i].url, cases[i].path, cases[i].name);
        all.push_back(&events[i]);
    }
    ASSERT_TRUE(waitForEnds(all, 15s));
    // Ticking on after the last end gives a second report of the same error time to show up, which
    // the exact count below would then catch.
    cbtest::pumpFor(stage, 300ms);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_TRUE(events[i].successes.empty());
        ASSERT_EQ(events[i].errors.size(), 1u);
        EXPECT_EQ(events[i].errors[0].id, cases[i].name);
        EXPECT_EQ(events[i].errors[0].code, cases[i].code);
        if (cases[i].internal != -1) {
            EXPECT_EQ(events[i].errors[0].internal, cases[i].internal);
        }
        EXPECT_FALSE(events[i].errors[0].text.empty());
        // This includes the stale temporary file written above, so a task must remove it even when
        // it fails before any data arrives.
        EXPECT_FALSE(exists(cases[i].path + ".tmp"));
        if (cases[i].path.find("blocker") == std::string::npos) {
            EXPECT_EQ(readFile(cases[i].path), "old");
        }
    }
}

// A download that starts on https stays on https; one that starts on http may
// move to https. A refused redirect fails like a connection error and touches
// neither the old file nor the server it pointed to.
TEST_F(Downloads, RedirectsFromHttpsGoToHttpsOnly)
{
    cbtest::LoopbackServer other;  // a second trusted https server
    cbtest::LoopbackServer plain(cbtest::LoopbackServer::Tls::Plain);
    const std::string body = payload(20000, 5);
    // The location may be a full URL or just a path, and a path leads back to the server that sent
    // the reply.
    auto movedTo = [](const std::string& location) {
        cbtest::Reply moved{302, "moved"};
        moved.headers = {{"Location", location}};
        return moved;
    };
    other.route("GET", "/pkg.zip", {200, body});
    plain.route("GET", "/pkg.zip", {200, body});
    // https -> https -> http: the second hop is refused.
    other.route("GET", "/to-plain", movedTo(plain.url("/pkg.zip")));
    server.route("GET", "/pkg.zip", {200, body});
    server.route("GET", "/to-other", movedTo(other.url("/pkg.zip")));
    server.route("GET", "/to-self", movedTo("/pkg.zip"));
    server.route("GET", "/to-plain", movedTo(plain.url("/pkg.zip")));
    server.route("GET", "/to-plain-twice", movedTo(other.url("/to-plain")));
    plain.route("GET", "/to-https", movedTo(server.url("/pkg.zip")));
    plain.route("GET", "/to-plain", movedTo("/pkg.zip"));
    plain.route("GET", "/to-ftp", movedTo("ftp://127.0.0.1:21/pkg.zip"));
    // Six hops, one more than a download follows.
    for (int i = 0; i < 6; ++i) server.route("GET", "/hop" + std::to_string(i), movedTo("/hop" + std::to_string(i + 1)));
    server.route("GET", "/hop6", {200, body});

    struct Case {
        const char* name;
        std::string url;
        bool succeed;
        int internal;  // libcurl's code of a failure: 1 unsupported protocol, 47 too many redirects
        std::size_t plainRequests;  // requests the plain server saw for this case
    };
    // The last number shows how far a chain got. "http to http" costs the plain server two
    // requests, the redirect and the package, while a refused step from https to http costs none,
    // because the download stops before contacting it.
    const std::vector<Case> cases = {
        {"https to https elsewhere", server.url("/to-other"), true, 0, 0},
        {"https to https on the same server", server.url("/to-self"), true, 0, 0},
        {"https to http", server.url("/to-plain"), false, 1, 0},
        {"https to https to http", server.url("/to-plain-twice"), false, 1, 0},
        {"http to https", plain.url("/to-https"), true, 0, 1},
        {"http to http", plain.url("/to-plain"), true, 0, 2},
        {"http to ftp", plain.url("/to-ftp"), false, 1, 1},
        {"more than five redirects", server.url("/hop0"), false, 47, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The plain server is shared by all cases and its count keeps growing, so only the
        // difference belongs to this case.
        const std::size_t plainBefore = plain.requestCount();
        // Written again for each case, because a successful one leaves the new package in this
        // place.
        const std::string target = folder.write("redirect/pkg.zip", "old");
        auto downloader = std::make_shared<Downloader>(hints(10));
        Events events;
        attach(*downloader, events, stage);
        downloader->createDownloadFileTask(c.url, target, c.name);
        ASSERT_TRUE(waitForEnds({&events}, 15s));
        EXPECT_EQ(plain.requestCount() - plainBefore, c.plainRequests);
        EXPECT_FALSE(exists(target + ".tmp"));
        if (c.succeed) {
            EXPECT_EQ(events.successes.size(), 1u);
            // gtest evaluates the streamed message only when the check fails, so front() is not
            // reached on an empty list.
            EXPECT_TRUE(events.errors.empty()) << events.errors.front().text;
            EXPECT_EQ(readFile(target), body);
            continue;
        }
        EXPECT_TRUE(events.successes.empty());
        ASSERT_EQ(events.errors.size(), 1u);
        // The kind of failure a refused connection gives, with libcurl's code.
        EXPECT_EQ(events.errors[0].code, DownloadTask::ERROR_IMPL_INTERNAL);
        EXPECT_EQ(events.errors[0].internal, c.internal);
        // Only a refused protocol has to say so in its text. For too many redirects, code 47, any
        // message that is not empty will do.
        if (c.internal == 1) {
            EXPECT_NE(events.errors[0].text.find("refused"), std::string::npos) << events.errors[0].text;
        }
        EXPECT_FALSE(events.errors[0].text.empty());
        EXPECT_EQ(readFile(target), "old");
    }
}

// The one real wait for the 10 s stall limit.
TEST_F(Downloads, TenSecondsWithoutDataFailTheTask)
{
    cbtest::Reply reply{200, payload(64 * 1024)};
    // A quarter of the body arrives first, so the time limit is tested on a transfer that had
    // already started and not on a slow connection.
    reply.stallAfter = 16 * 1024;
    reply.stallFor = 60s;  // until the server stops
    server.route("GET", "/stall.zip", reply);
    const std::string target = folder.path("stall.zip");

    auto downloader = std::make_shared<Downloader>(hints(10));
    Events events;
    attach(*downloader, events, stage);
    downloader->createDownloadFileTask(server.url("/stall.zip"), target, "stall");
    ASSERT_TRUE(waitForEnds({&events}, 25s));
    cbtest::pumpFor(stage, 200ms);

    ASSERT_EQ(events.errors.size(), 1u);
    EXPECT_TRUE(events.successes.empty());
    EXPECT_EQ(events.errors[0].code, DownloadTask::ERROR_IMPL_INTERNAL);
    EXPECT_EQ(events.errors[0].internal, 28);
    // Without a progress call lastProgressAt would still hold its default value, and the interval
    // computed below would mean nothing.
    ASSERT_FALSE(events.progress.empty());
    const double quiet = std::chrono::duration<double>(events.endedAt - events.lastProgressAt).count();
    // Not before the limit; the upper bound leaves room for a loaded machine.
    EXPECT_GT(quiet, 9.5);
    EXPECT_LT(quiet, 14.0);
    EXPECT_FALSE(exists(target + ".tmp"));
    EXPECT_FALSE(exists(target));
}

// The one long transfer: longer than the stall limit, but never quiet for long.
TEST_F(Downloads, AFifteenSecondSteadyTransferSucceeds)
{
    // 31 chunks have 30 pauses of 500 ms between them, which makes about 15 s. The check for more
    // than 14 s below proves that the transfer really outlasted the 10 s limit.
    const std::string body = payload(31 * 4096, 3);
    cbtest::Reply reply{200, body};
    reply.chunkSize = 4096;
    reply.chunkPause = 500ms;
    server.route("GET", "/big.zip", reply);
    const std::string target = folder.path("big.zip");

    auto downloader = std::make_shared<Downloader>(hints(10));
    Events events;
    attach(*downloader, events, stage);
    const auto started = Clock::now();
    downloader->createDownloadFileTask(server.url("/big.zip"), target, "big");
    ASSERT_TRUE(waitForEnds({&events}, 40s));

    EXPECT_TRUE(events.errors.empty()) << (events.errors.empty() ? "" : events.errors[0].text);
    EXPECT_EQ(events.successes.size(), 1u);
    EXPECT_GT(std::chrono::duration<double>(events.endedAt - started).count(), 14.0);
    EXPECT_EQ(readFile(target), body);
    expectOrderlyProgress(events);
}

TEST_F(Downloads, FiveDownloadersRunAtOnceAndLeaveNoTransferBehind)
{
    constexpr int kCount = 5;
    std::vector<std::string> bodies;
    for (int i = 0; i < kCount; ++i) {
        // Both the length and the seed differ for each file, so data that ended up in the wrong
        // download would be noticed.
        bodies.push_back(payload(160 * 1024 + i * 1000, i));
        cbtest::Reply reply{200, bodies.back()};
        reply.chunkSize = 8 * 1024;
        reply.chunkPause = 5ms;
        server.route("GET", "/grade" + std::to_string(i) + ".zip", reply);
    }
    std::vector<std::shared_ptr<Downloader>> downloaders;
    // Must keep its size from here on, since the callbacks and the pointers in the list refer to
    // its elements.
    std::vector<Events> events(kCount);
    std::vector<const Events*> all;
    for (int i = 0; i < kCount; ++i) {
        downloaders.push_back(std::make_shared<Downloader>(hints(10)));
        attach(*downloaders.back(), events[i], stage);
        const std::string name = "grade" + std::to_string(i) + ".zip";
        downloaders.back()->createDownloadFileTask(server.url("/" + name), folder.path(name), name);
        all.push_back(&events[i]);
    }
    ASSERT_TRUE(waitForEnds(all, 20s));
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].successes.size(), 1u);
        EXPECT_TRUE(events[i].errors.empty());
        EXPECT_EQ(readFile(folder.path("grade" + std::to_string(i) + ".zip")), bodies[i]);
        // More than one call shows that progress was reported while the data came in and not just
        // at the end.
        EXPECT_GT(events[i].progress.size(), 1u);
        expectOrderlyProgress(events[i]);
    }
    // Ended tasks keep no handle or connection in the transfer engine.
    EXPECT_TRUE(cbtest::pumpUntil(stage, [] { return activeTransferCount() == 0; }, 2s));
}

TEST_F(Downloads, DroppingTheDownloaderMidTransferSilencesItAndRemovesTheTemporaryFile)
{
    // 2 MiB in chunks of 8 KiB is 256 chunks, and at 10 ms each the transfer takes over 2 s. It is
    // therefore still under way when the first progress call is seen.
    cbtest::Reply reply{200, payload(2 * 1024 * 1024)};
    reply.chunkSize = 8 * 1024;
    reply.chunkPause = 10ms;
    server.route("GET", "/slow.zip", reply);
    const std::string target = folder.path("slow.zip");

    auto downloader = std::make_shared<Downloader>(hints(10));
    Events events;
    attach(*downloader, events, stage);
    downloader->createDownloadFileTask(server.url("/slow.zip"), target, "slow");
    ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return !events.progress.empty(); }, 10s));
    const std::size_t seen = events.progress.size();

    // This was the test's only reference to the downloader. The removal of the file and the end of
    // the transfer may follow a little later, which is why the next line polls for them.
    downloader.reset();
    EXPECT_TRUE(cbtest::pumpUntil(stage, [&] { return !exists(target + ".tmp") && activeTransferCount() == 0; }, 5s));
    // Some more ticks, so that a progress call still on its way would be delivered and change the
    // count.
    cbtest::pumpFor(stage, 200ms);
    EXPECT_EQ(events.progress.size(), seen);
    EXPECT_EQ(events.ends(), 0);
    EXPECT_FALSE(exists(target));
}

// ---- fake backend ------------------------------------------------------------------

class FakeDownloads : public ::testing::Test {
protected:
    cbtest::Stage stage;
    cbtest::LoopbackNetwork network;  // nothing leaves the machine, even by mistake
    cbtest::ProgramFolder folder;
    // In place before a test body creates its first Downloader. Downloaders and started tasks are
    // then addressed by index in order of creation and start, and the test itself decides when a
    // task progresses, fails or succeeds.
    FakeDownloaderBackend fake;
};

TEST_F(FakeDownloads, RecordsDownloadersAndTasks)
{
    // The values are given in member order: tasks at a time, timeout in seconds, suffix of the
    // temporary file.
    DownloaderHints h{1, 10, ".part"};
    auto downloader = std::make_shared<Downloader>(h);
    downloader->createDownloadFileTask("https://courses.invalid/p.zip", folder.path("p.zip"), "p");
    ASSERT_EQ(fake.downloaderCount(), 1u);
    EXPECT_EQ(fake.downloader(0).hints.countOfMaxProcessingTasks, 1u);
    EXPECT_EQ(fake.downloader(0).hints.timeoutInSeconds, 10u);
    EXPECT_EQ(fake.downloader(0).hints.tempFileNameSuffix, ".part");
    EXPECT_TRUE(fake.downloader(0).alive);
    ASSERT_EQ(fake.taskCount(), 1u);
    EXPECT_EQ(fake.task(0).url, "https://courses.invalid/p.zip");
    EXPECT_EQ(fake.task(0).storagePath, folder.path("p.zip"));
    EXPECT_EQ(fake.task(0).identifier, "p");

    // A second task waits until the first has ended (one at a time).
    downloader->createDownloadFileTask("https://courses.invalid/q.zip", folder.path("q.zip"), "q");
    // The count covers tasks that were started, not those merely created, so "q" is missing until
    // "p" has ended and a tick has passed.
    EXPECT_EQ(fake.taskCount(), 1u);
    EXPECT_TRUE(fake.succeed(0, "P"));
    stage.step();
    ASSERT_EQ(fake.taskCount(), 2u);
    EXPECT_EQ(fake.task(1).identifier, "q");
    EXPECT_EQ(readFile(folder.path("p.zip")), "P");
    EXPECT_FALSE(exists(folder.path("p.zip.part")));

    downloader.reset();
    // No tick is needed here: the downloader is destroyed as soon as its last reference goes.
    EXPECT_FALSE(fake.downloader(0).alive);
}

TEST_F(FakeDownloads, ProgressIsMergedToOneCallPerTickBeforeTheEnd)
{
    auto downloader = std::make_shared<Downloader>(hints(10));
    Events events;
    attach(*downloader, events, stage);
    downloader->createDownloadFileTask("https://courses.invalid/p.zip", folder.path("p.zip"), "p");
    // The fake takes running totals, not increments. 10 and then 30 before one tick become a
    // single call with a delta of 30, and 70 and then 100 before the next become one with a delta
    // of 70.
    fake.progress(0, 10, 100);
    fake.progress(0, 30, 100);
    stage.step();
    fake.progress(0, 70, 100);
    fake.progress(0, 100, 100);
    fake.succeed(0, std::string(100, 'z'));
    stage.step();
    // One tick more than needed, to show that neither progress nor success is delivered a second
    // time.
    stage.step();

    ASSERT_EQ(events.progress.size(), 2u);
    EXPECT_EQ(events.progress[0].delta, 30);
    EXPECT_EQ(events.progress[1].delta, 70);
    EXPECT_EQ(events.progress[1].total, 100);
    expectOrderlyProgress(events);
    EXPECT_EQ(events.successes.size(), 1u);
    // The return value tells whether the task could still take the report, and it is false once
    // the task has ended.
    EXPECT_FALSE(fake.progress(0, 120, 100)) << "nothing after the end";
}

TEST_F(FakeDownloads, NothingArrivesAfterTheLastReferenceIsDropped)
{
    // One record serves both downloaders, because the test expects no callback from either. It is
    // declared first and so outlives them.
    Events events;
    auto failing = std::make_shared<Downloader>(hints(10));
    auto succeeding = std::make_shared<Downloader>(hints(10));
    attach(*failing, events, stage);
    attach(*succeeding, events, stage);
    failing->createDownloadFileTask("https://courses.invalid/a.zip", folder.path("a.zip"), "a");
    succeeding->createDownloadFileTask("https://courses.invalid/b.zip", folder.path("b.zip"), "b");

    // Results already queued for the main thread when the downloaders go.
    EXPECT_TRUE(fake.progress(0, 50, 100));
    // Accepted, but not yet delivered, because the stage has not ticked since the tasks were
    // created.
    EXPECT_TRUE(fake.fail(0, DownloadTask::ERROR_IMPL_INTERNAL, 28, "stalled"));
    EXPECT_TRUE(fake.progress(1, 100, 100));
    EXPECT_TRUE(fake.succeed(1, "b"));
    failing.reset();
    succeeding.reset();
    // The results waiting in the queue do not keep the downloaders alive, so dropping the last
    // reference destroys them at once.
    EXPECT_FALSE(fake.downloader(0).alive);
    EXPECT_FALSE(fake.downloader(1).alive);

    stage.advance(0.1f);
    EXPECT_TRUE(events.progress.empty());
    EXPECT_EQ(events.ends(), 0);
    EXPECT_FALSE(fake.progress(0, 60, 100));
}

TEST_F(FakeDownloads, ReplacingTheDownloaderInsideItsErrorCallbackWaitsForTheCallback)
{
    auto downloader = std::make_shared<Downloader>(hints(10));
    int errors = 0;
    int successes = 0;
    bool oldAliveDuringCallback = false;
    downloader->onTaskError = [&](const DownloadTask& task, int, int, const std::string&) {
        ++errors;
        // A raw pointer adds no reference. Using it after the replacement below works only because
        // the old downloader is kept alive until its callback has returned.
        Downloader* old = downloader.get();
        // The retry: a new downloader replaces the one whose callback this is.
        downloader = std::make_shared<Downloader>(hints(10));
        downloader->onFileTaskSuccess = [&](const DownloadTask&) { ++successes; };
        // The strings are read from the old downloader's task, which must therefore survive the
        // replacement too. The retry writes to the same path as the failed attempt.
        downloader->createDownloadFileTask(task.requestURL, task.storagePath, "retry");
        oldAliveDuringCallback = fake.downloader(0).alive;
        // The old downloader and the task are still intact here.
        EXPECT_EQ(old->getHints().timeoutInSeconds, 10u);
        EXPECT_EQ(task.identifier, "first");
    };
    downloader->createDownloadFileTask("https://courses.invalid/a.zip", folder.path("a.zip"), "first");
    // This only queues the failure. The callback, and with it the replacement, runs in the tick
    // that follows.
    ASSERT_TRUE(fake.fail(0, DownloadTask::ERROR_IMPL_INTERNAL, 28, "stalled"));
    stage.step();

    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(oldAliveDuringCallback);
    EXPECT_FALSE(fake.downloader(0).alive) << "destroyed once its callback returned";
    ASSERT_EQ(fake.taskCount(), 2u);
    EXPECT_EQ(fake.task(1).identifier, "retry");
    EXPECT_TRUE(fake.succeed(1, "package"));
    stage.step();
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(readFile(folder.path("a.zip")), "package");
}

} // namespace
