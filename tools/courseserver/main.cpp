// courseserver: the demo course server. It serves the course list and the lecture
// packages of the demo lectures over HTTPS on 127.0.0.1, with a certificate
// authority of its own (ServerCertificates.h).
//
//   courseserver [--demo DIR]... [--packages DIR] --state DIR [--port N] [--ready FILE]
//                [--rate BYTES_PER_S] [--fault MODE] [--configs FILE] [--edition N]
//
// --demo DIR       a folder laid out like the network resource folder (the shipped
//                  res/Demo, the course-only lectures of tools/courseserver/lectures):
//                  one package <state>/pkg/<id>.zip is built for each lesson file
//                  <id>.plist at its top (Packages.h). May be given more than once;
//                  every folder is packaged and checked alike, and a lecture may
//                  be in one of them only.
// --packages DIR   ready-made <id>.zip files, served and listed as they are
// --state DIR      certificates (ca.pem, server.pem, server-key.pem) and pkg/
// --port N         the port on 127.0.0.1 (default 8443; 0 = a free one)
// --ready FILE     written with the base address once the server listens
// --rate B         caps each package transfer at B bytes a second (0 = no cap)
// --fault MODE     reply-garbage, reply-500, reply-hold, reply-partial,
//                  package-crc, package-truncated or package-slip
// --configs FILE   the "Configs.plist" with the media name endings (default: the
//                  program's, found beside the first demo folder that has one)
// --edition N      the packages of the demo folders as edition N (default 1, the
//                  folders as they are): from 2 on, each lesson file's first "Stem"
//                  ends in " (edition N)" (Packages.h, markEdition), so every
//                  package and its hash differ from the first edition's
//
// API: POST /api/v1/getCourse with the form body "grade=G&subject=1" answers
// {"code":0,"msg":"ok","data":[items]}, one item per package of grade G; grade 1
// also lists two lectures of the server's own: 1111, which needs program version
// "9.0" and whose package answers 404, and 1112, which has no package (so a demo
// folder may hold neither). GET /pkg/<id>.zip serves a package. With a package fault the list gives the hash and size of the bytes
// served. One line per request goes to standard output. Problems at start end
// the server with exit code 2 and one line on standard error; SIGTERM or SIGINT
// stop it (exit 0). On Linux it is ended when its parent process dies.
#include <httplib.h>
#include <json/json.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include "Packages.h"
#include "ServerCertificates.h"

namespace fs = std::filesystem;
using namespace courseserver;

namespace {

// ---- command line -----------------------------------------------------------------------

enum class Fault { None, ReplyGarbage, Reply500, ReplyHold, ReplyPartial, PackageCrc, PackageTruncated, PackageSlip };

const struct {
    const char* name;
    Fault fault;
} kFaults[] = {
    {"reply-garbage", Fault::ReplyGarbage},         {"reply-500", Fault::Reply500},
    {"reply-hold", Fault::ReplyHold},               {"reply-partial", Fault::ReplyPartial},
    {"package-crc", Fault::PackageCrc},             {"package-truncated", Fault::PackageTruncated},
    {"package-slip", Fault::PackageSlip},
};

const char* faultName(Fault fault)
{
    for (const auto& f : kFaults) {
        if (f.fault == fault) return f.name;
    }
    return "none";
}

struct Options {
    std::vector<std::string> demos;
    std::string packages;
    std::string state;
    std::string ready;
    std::string configs;
    int port = 8443;
    long long rate = 0;
    Fault fault = Fault::None;
    int edition = 1;
};

const char* const kUsage =
    "usage: courseserver [--demo DIR]... [--packages DIR] --state DIR [--port N] [--ready FILE]\n"
    "                    [--rate BYTES_PER_S] [--fault MODE] [--configs FILE] [--edition N]\n"
    "  --demo DIR      demo lectures laid out like the network resource folder (res/Demo);\n"
    "                  may be given more than once\n"
    "  --packages DIR  ready-made <id>.zip packages, served as they are\n"
    "  --state DIR     certificates (ca.pem, server.pem, server-key.pem) and pkg/\n"
    "  --port N        port on 127.0.0.1 (default 8443, 0 = a free one)\n"
    "  --ready FILE    written with the base address once the server listens\n"
    "  --rate B        caps each package transfer at B bytes a second (0 = no cap)\n"
    "  --fault MODE    reply-garbage, reply-500, reply-hold, reply-partial,\n"
    "                  package-crc, package-truncated, package-slip\n"
    "  --configs FILE  Configs.plist with the media name endings (default: beside DIR)\n"
    "  --edition N     serve the demo lectures as edition N (default 1): from 2 on,\n"
    "                  each lesson file's first \"Stem\" ends in \" (edition N)\"\n";

// Start-up problems end the server at once: exit code 2 and one line.
[[noreturn]] void refuse(const std::string& line)
{
    std::fprintf(stderr, "courseserver: %s\n", line.c_str());
    std::fflush(stderr);
    std::exit(2);
}

bool parseNumber(const std::string& text, long long limit, long long& out)
{
    if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return false;
    out = std::stoll(text);
    return out <= limit;
}

Options parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        if (i + 1 >= argc) refuse("option " + option + " needs a value (see --help)");
        const std::string value = argv[++i];
        long long number = 0;
        if (option == "--demo") {
            options.demos.push_back(value);
        } else if (option == "--packages") {
            options.packages = value;
        } else if (option == "--state") {
            options.state = value;
        } else if (option == "--ready") {
            options.ready = value;
        } else if (option == "--configs") {
            options.configs = value;
        } else if (option == "--port") {
            if (!parseNumber(value, 65535, number)) refuse("--port wants a number from 0 to 65535, not " + value);
            options.port = static_cast<int>(number);
        } else if (option == "--rate") {
            if (!parseNumber(value, 1LL << 40, number)) refuse("--rate wants bytes per second (0 = no cap), not " + value);
            options.rate = number;
        } else if (option == "--edition") {
            if (!parseNumber(value, 1000000, number) || number < 1)
                refuse("--edition wants a whole number from 1 on, not " + value);
            options.edition = static_cast<int>(number);
        } else if (option == "--fault") {
            const auto* found = std::find_if(std::begin(kFaults), std::end(kFaults),
                                             [&](const auto& f) { return value == f.name; });
            if (found == std::end(kFaults)) refuse("unknown --fault " + value + " (see --help)");
            options.fault = found->fault;
        } else {
            refuse("unknown option " + option + " (see --help)");
        }
    }
    if (options.state.empty()) refuse("--state DIR is needed (see --help)");
    if (options.demos.empty() && options.packages.empty()) refuse("--demo DIR or --packages DIR is needed (see --help)");
    return options;
}

// ---- stopping ----------------------------------------------------------------------------

// Set once the server is asked to stop; held replies and paced transfers end then.
struct StopSignal {
    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;

    void raise()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        changed.notify_all();
    }
    // Waits until the time passes (true) or the server stops first (false).
    bool sleepUntil(std::chrono::steady_clock::time_point until)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return !changed.wait_until(lock, until, [this] { return stopping; });
    }
    bool raised()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return stopping;
    }
};

// ---- log ----------------------------------------------------------------------------------

std::mutex logMutex;

void logLine(const std::string& line)
{
    std::lock_guard<std::mutex> lock(logMutex);
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

// The value of a key in a form body "k=v&k=v" (taken as it is, like the program
// sends it), and whether it was there.
bool formValue(const std::string& body, const std::string& key, std::string& value)
{
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        if (pair.substr(0, equals) == key) {
            value = equals == std::string::npos ? "" : pair.substr(equals + 1);
            return true;
        }
        start = end + 1;
    }
    return false;
}

// ---- packages -----------------------------------------------------------------------------

struct Package {
    std::shared_ptr<const std::string> bytes; // as served
    std::string hash;                         // SHA-256 of the served bytes
};

const char* const kSlipName = "../escaped.txt";
const char* const kSlipText = "This entry tries to leave the folder it is unpacked into.\n";

// The bytes to serve for a package under the fault mode.
std::string applyFault(Fault fault, const std::string& id, const std::string& zipFile, std::string bytes,
                       const std::string& workFolder)
{
    switch (fault) {
    case Fault::PackageCrc: {
        std::size_t offset = 0, length = 0;
        if (findStoredData(zipFile, offset, length) && offset + length <= bytes.size()) {
            // One byte of stored data: the entry reads fine and only its checksum tells.
            bytes[offset + length / 2] = static_cast<char>(bytes[offset + length / 2] ^ 0xFF);
        } else {
            logLine("courseserver: " + id + ".zip has no stored entry to damage; served unchanged");
        }
        return bytes;
    }
    case Fault::PackageTruncated:
        bytes.resize(bytes.size() / 2);
        return bytes;
    case Fault::PackageSlip: {
        std::vector<ZipEntry> entries;
        std::string error;
        const std::string slipped = workFolder + "/" + id + ".slip.part";
        std::string out;
        if (readZip(zipFile, entries, error) && !entries.empty()) {
            ZipEntry extra;
            extra.name = kSlipName;
            extra.bytes = kSlipText;
            extra.fromMemory = true;
            entries.insert(entries.end() - 1, extra);
            if (writeZip(slipped, entries, error) && readFile(slipped, out)) bytes = out;
        }
        std::remove(slipped.c_str());
        if (out.empty()) logLine("courseserver: cannot add the slipping entry to " + id + ".zip: " + error);
        return bytes;
    }
    default:
        return bytes;
    }
}

// The "Configs.plist" beside a demo folder: res/Plist/ in the repository, Plist/ in
// the staged program folder.
std::string findConfigs(const std::string& demo)
{
    const fs::path folder = fs::absolute(demo).lexically_normal();
    for (const fs::path& candidate :
         {folder.parent_path() / "Plist" / "Configs.plist", folder.parent_path().parent_path() / "Plist" / "Configs.plist"}) {
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
    return "";
}

// The lectures that the server lists itself, whatever the folders hold: 1111
// needs a newer program than any (so the program's update prompt can be seen, and
// it never asks for the package, which answers 404), 1112 has no package (so the
// "not offered" path can be seen).
const char* const kNewerLecture = "1111";
const char* const kNewerVersion = "9.0";
const char* const kUnofferedLecture = "1112";

bool isServersOwn(const std::string& id) { return id == kNewerLecture || id == kUnofferedLecture; }

std::string whyServersOwn(const std::string& id)
{
    return "lecture " + id + " belongs to the server, which lists it " +
           (id == kNewerLecture ? std::string("as needing program version ") + kNewerVersion + " with no package"
                                : std::string("without a package"));
}

std::map<std::string, Package> preparePackages(const Options& options)
{
    std::map<std::string, std::string> zips; // id -> zip file to serve
    const std::string pkgFolder = options.state + "/pkg";
    std::error_code ec;
    fs::create_directories(pkgFolder, ec);
    if (!fs::is_directory(pkgFolder, ec)) refuse("cannot create " + pkgFolder);

    if (!options.demos.empty()) {
        for (const std::string& demo : options.demos) {
            if (!fs::is_directory(demo, ec)) refuse("bad demo folder " + demo + ": not a folder");
        }
        // One set of name endings for every folder, so all follow the same rule.
        std::string configs = options.configs;
        for (std::size_t i = 0; configs.empty() && i < options.demos.size(); ++i) configs = findConfigs(options.demos[i]);
        if (configs.empty())
            refuse("bad demo folder " + options.demos.front() +
                   ": no Plist/Configs.plist beside it (give --configs FILE)");
        Endings endings;
        std::string error;
        if (!readEndings(configs, endings, error)) refuse("bad demo folder " + options.demos.front() + ": " + error);
        std::map<std::string, std::string> folderOf; // id -> the demo folder it came from
        for (const std::string& demo : options.demos) {
            std::vector<Lecture> lectures;
            if (!planLectures(demo, endings, lectures, error)) refuse(error);
            for (Lecture& lecture : lectures) {
                if (isServersOwn(lecture.id))
                    refuse("bad demo folder " + demo + ": " + whyServersOwn(lecture.id) + "; remove " + lecture.id +
                           ".plist and its files");
                const auto [other, added] = folderOf.emplace(lecture.id, demo);
                if (!added)
                    refuse("bad demo folder " + demo + ": lecture " + lecture.id + " is also in the demo folder " +
                           other->second);
                // The lesson file comes last; a later edition serves it marked.
                ZipEntry& lessonFile = lecture.entries.back();
                if (options.edition >= 2) {
                    std::string text;
                    if (!readFile(lessonFile.sourceFile, text)) refuse("cannot read " + lessonFile.sourceFile);
                    lessonFile.bytes = markEdition(text, options.edition);
                    lessonFile.fromMemory = true;
                }
                const std::string zip = pkgFolder + "/" + lecture.id + ".zip";
                const std::string part = zip + ".part";
                if (!writeZip(part, lecture.entries, error)) refuse(error);
                fs::rename(part, zip, ec);
                if (ec) refuse("cannot write " + zip + ": " + ec.message());
                zips[lecture.id] = zip;
            }
        }
        // Packages of lectures that have left the demo folders go too.
        std::vector<fs::path> stale;
        for (const auto& entry : fs::directory_iterator(pkgFolder, ec)) {
            if (!zips.count(entry.path().stem().string()) || entry.path().extension() != ".zip")
                stale.push_back(entry.path());
        }
        for (const fs::path& path : stale) fs::remove_all(path, ec);
    }
    if (!options.packages.empty()) {
        if (!fs::is_directory(options.packages, ec)) refuse("bad packages folder " + options.packages + ": not a folder");
        for (const auto& entry : fs::directory_iterator(options.packages, ec)) {
            const fs::path name = entry.path().filename();
            if (!entry.is_regular_file() || name.extension() != ".zip" || !isLessonId(name.stem().string())) {
                logLine("courseserver: ignoring " + entry.path().string() + " (not a package <id>.zip)");
                continue;
            }
            const std::string id = name.stem().string();
            if (isServersOwn(id)) refuse(whyServersOwn(id) + "; remove " + entry.path().string());
            if (zips.count(id)) refuse("lecture " + id + " is both in a demo folder and in " + options.packages);
            zips[id] = entry.path().string();
        }
    }

    std::map<std::string, Package> packages;
    for (const auto& [id, zip] : zips) {
        std::string bytes;
        if (!readFile(zip, bytes)) refuse("cannot read " + zip);
        Package package;
        const std::string served = applyFault(options.fault, id, zip, std::move(bytes), pkgFolder);
        package.hash = sha256Hex(served);
        package.bytes = std::make_shared<const std::string>(served);
        packages[id] = package;
    }
    return packages;
}

// ---- the server ---------------------------------------------------------------------------

class CourseServer {
public:
    CourseServer(const Options& options, std::map<std::string, Package> packages, httplib::Server& server)
        : _options(options), _packages(std::move(packages))
    {
        auto handler = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
        server.Get(".*", handler);
        server.Post(".*", handler);
        server.Put(".*", handler);
        server.Delete(".*", handler);
        server.Patch(".*", handler);
        server.Options(".*", handler);
        // Responses with a body in memory are logged here, once they were sent;
        // package transfers and cut replies log when their last byte is out.
        server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            if (!res.content_provider_) logRequest(req.method, req.path, req.body, res.status, res.body.size());
        });
    }

    void setPort(int port) { _base = "https://127.0.0.1:" + std::to_string(port); }
    const std::string& base() const { return _base; }
    StopSignal& stop() { return _stop; }
    std::size_t packageCount() const { return _packages.size(); }

private:
    // "POST /api/v1/getCourse grade=1 status=200 bytes=812"; grade=- when the request
    // has none.
    static void logRequest(const std::string& method, const std::string& path, const std::string& body, int status,
                    std::size_t bytes)
    {
        std::string grade = "-";
        if (path == "/api/v1/getCourse") formValue(body, "grade", grade);
        logLine(method + " " + path + " grade=" + (grade.empty() ? "\"\"" : grade) + " status=" +
                std::to_string(status) + " bytes=" + std::to_string(bytes));
    }

    // Logs a reply whose body is written piece by piece, once it ended.
    static httplib::ContentProviderResourceReleaser logWhenDone(const httplib::Request& req, int status,
                                                                std::shared_ptr<std::size_t> sent)
    {
        return [method = req.method, path = req.path, body = req.body, status, sent](bool) {
            logRequest(method, path, body, status, *sent);
        };
    }

    void handle(const httplib::Request& req, httplib::Response& res)
    {
        if (req.method == "POST" && req.path == "/api/v1/getCourse") return courseList(req, res);
        const std::string prefix = "/pkg/";
        if ((req.method == "GET" || req.method == "HEAD") && req.path.size() == prefix.size() + 8 &&
            req.path.compare(0, prefix.size(), prefix) == 0 && req.path.compare(req.path.size() - 4, 4, ".zip") == 0) {
            const auto it = _packages.find(req.path.substr(prefix.size(), 4));
            if (it != _packages.end()) return package(req, res, it->second);
        }
        res.status = 404;
        res.set_content("{\"code\":404,\"msg\":\"not found\"}", "application/json");
    }

    // A lecture's item; the server's own lectures have no package.
    Json::Value item(const std::string& id, const Package* package) const
    {
        const bool newer = id == kNewerLecture;
        const int grade = id[0] - '0', stage = id[1] - '0', lecture = std::stoi(id.substr(2));
        Json::Value item(Json::objectValue);
        item["id"] = std::stoi(id);
        item["subject"] = 1;
        item["grade"] = grade;
        item["lesson"] = stage * 100 + lecture;
        item["hash"] = package ? package->hash : "";
        item["name"] = "Grade " + std::to_string(grade) + " Stage " + std::to_string(stage) + " Lecture " +
                       std::to_string(lecture);
        item["url"] = package || newer ? _base + "/pkg/" + id + ".zip" : "";
        item["size"] = static_cast<Json::UInt64>(package ? package->bytes->size() : 0);
        item["version"] = newer ? kNewerVersion : "1.0";
        return item;
    }

    static std::string compact(const Json::Value& value)
    {
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "";
        return Json::writeString(writer, value);
    }

    std::string listFor(const std::string& body) const
    {
        std::string grade, subject;
        if (!formValue(body, "grade", grade) || grade.size() != 1 || grade[0] < '1' || grade[0] > '5')
            return "{\"code\":2,\"msg\":\"unknown grade\"}";
        Json::Value reply(Json::objectValue);
        reply["code"] = 0;
        reply["msg"] = "ok";
        reply["data"] = Json::Value(Json::arrayValue);
        if (!formValue(body, "subject", subject) || subject != "1") return compact(reply);
        std::map<std::string, const Package*> listed;
        for (const auto& [id, package] : _packages) {
            if (id[0] == grade[0]) listed[id] = &package;
        }
        for (const char* own : {kNewerLecture, kUnofferedLecture}) {
            if (grade[0] == own[0]) listed[own] = nullptr;
        }
        for (const auto& [id, package] : listed) reply["data"].append(item(id, package));
        return compact(reply);
    }

    void courseList(const httplib::Request& req, httplib::Response& res)
    {
        switch (_options.fault) {
        case Fault::ReplyGarbage:
            res.set_content("<!DOCTYPE html>\n<html><head><title>Welcome</title></head>\n"
                            "<body><h1>Welcome</h1><p>This page is not the course list.</p></body></html>\n",
                            "text/html");
            return;
        case Fault::Reply500:
            res.status = 500;
            res.set_content("{\"code\":500,\"msg\":\"internal server error\"}", "application/json");
            return;
        case Fault::ReplyHold:
            // Never answered while a client could still be waiting; then given up.
            _stop.sleepUntil(std::chrono::steady_clock::now() + std::chrono::seconds(120));
            res.status = 503;
            return;
        case Fault::ReplyPartial: {
            // The header promises twice the body; the connection closes after the body.
            auto body = std::make_shared<const std::string>(listFor(req.body));
            auto sent = std::make_shared<std::size_t>(0);
            res.set_content_provider(
                body->size() * 2, "application/json",
                [body, sent](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    if (offset >= body->size() || !sink.write(body->data() + offset, body->size() - offset))
                        return false;
                    *sent = body->size();
                    return true;
                },
                logWhenDone(req, 200, sent));
            return;
        }
        default:
            res.set_content(listFor(req.body), "application/json");
        }
    }

    void package(const httplib::Request& req, httplib::Response& res, const Package& package)
    {
        // Where the transfer started: its first byte (a range starts later) and when.
        struct Pace {
            bool begun = false;
            std::size_t from = 0;
            std::chrono::steady_clock::time_point at;
        };
        auto bytes = package.bytes;
        auto sent = std::make_shared<std::size_t>(0);
        auto pace = std::make_shared<Pace>();
        const long long rate = _options.rate;
        StopSignal* stop = &_stop;
        res.set_content_provider(
            bytes->size(), "application/zip",
            [bytes, sent, pace, rate, stop](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                if (stop->raised()) return false;
                std::size_t piece = std::min<std::size_t>(length, 64 * 1024);
                if (rate > 0) {
                    // No byte leaves before its time at the capped rate.
                    if (!pace->begun) *pace = {true, offset, std::chrono::steady_clock::now()};
                    piece = std::min<std::size_t>(piece, std::max<long long>(1024, rate / 50));
                    const double seconds = static_cast<double>(offset - pace->from) / static_cast<double>(rate);
                    const auto due = pace->at + std::chrono::microseconds(static_cast<long long>(seconds * 1e6));
                    if (!stop->sleepUntil(due)) return false;
                }
                if (!sink.write(bytes->data() + offset, piece)) return false;
                *sent += piece;
                return true;
            },
            logWhenDone(req, 200, sent));
    }

    const Options& _options;
    std::map<std::string, Package> _packages;
    std::string _base;
    StopSignal _stop;
};

// ---- listening ----------------------------------------------------------------------------

// Binds a plain socket to 127.0.0.1:port for a moment, to tell why the server could
// not: "" when the port is free.
std::string whyPortUnusable(int port)
{
#ifdef _WIN32
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
#endif
    const auto s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<unsigned short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int yes = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
    std::string why;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        why = error == EADDRINUSE ? "port " + std::to_string(port) + " on 127.0.0.1 is taken by another program"
                                  : "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(error);
    }
#ifdef _WIN32
    ::closesocket(s);
#else
    ::close(s);
#endif
    return why;
}

// Writes the text to the file through a temporary one, so a reader never sees half.
bool writeAtomically(const std::string& path, const std::string& text)
{
    const std::string part = path + ".part";
    std::FILE* out = std::fopen(part.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fclose(out) != 0 || !written) return false;
    std::error_code ec;
    fs::rename(part, path, ec);
    return !ec;
}

// Stops the server on SIGTERM, SIGINT or SIGHUP.
void stopOnSignals(CourseServer& course, httplib::Server& server)
{
#ifdef _WIN32
    static std::atomic<bool> signalled{false};
    std::signal(SIGINT, [](int) { signalled = true; });
    std::signal(SIGTERM, [](int) { signalled = true; });
    std::thread([&course, &server] {
        while (!signalled) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        course.stop().raise();
        server.stop();
    }).detach();
#else
    // The signals were blocked in every thread before any started; this one takes them.
    std::thread([&course, &server] {
        sigset_t set;
        sigemptyset(&set);
        for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, s);
        int received = 0;
        sigwait(&set, &received);
        logLine(std::string("courseserver: stopping (") + strsignal(received) + ")");
        course.stop().raise();
        server.stop();
    }).detach();
#endif
}

} // namespace

int main(int argc, char** argv)
{
#ifdef __linux__
    // Ended with the process that started it (a script or a test), so it never
    // outlives them holding its port.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
#ifndef _WIN32
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, s);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
#endif
    const Options options = parseOptions(argc, argv);

    // What can refuse the start is checked first: the port, then the folders.
    if (options.port != 0) {
        const std::string why = whyPortUnusable(options.port);
        if (!why.empty()) refuse(why);
    }
    std::error_code ec;
    fs::create_directories(options.state, ec);
    if (!fs::is_directory(options.state, ec)) refuse("cannot create the state folder " + options.state);
    std::map<std::string, Package> packages = preparePackages(options);
    std::string note, error;
    if (!prepareCertificates(options.state, note, error)) refuse(error);
    logLine("courseserver: " + note);
    const std::string certFile = options.state + "/server.pem", keyFile = options.state + "/server-key.pem";
    httplib::SSLServer server(certFile.c_str(), keyFile.c_str());
    if (!server.is_valid()) refuse("cannot load " + certFile + " and " + keyFile);
    CourseServer course(options, std::move(packages), server);
    // Not SO_REUSEPORT (cpp-httplib's default on Linux): a second server on a taken
    // port must fail, not share it.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
#ifdef _WIN32
        ::setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
#else
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
    });
    // One request per connection, as the program's transfers never reuse one, so a
    // stop is never kept waiting by an idle connection.
    server.set_keep_alive_max_count(1);
    server.set_tcp_nodelay(true);
    server.set_payload_max_length(64 * 1024);
    server.new_task_queue = [] { return new httplib::ThreadPool(16); };

    int port = options.port;
    if (port == 0) {
        port = server.bind_to_any_port("127.0.0.1");
        if (port <= 0) refuse("cannot listen on a free port of 127.0.0.1");
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        const std::string why = whyPortUnusable(port);
        refuse(why.empty() ? "cannot listen on 127.0.0.1:" + std::to_string(port) : why);
    }
    course.setPort(port);
    stopOnSignals(course, server);
    logLine("courseserver: listening on " + course.base() + " with " + std::to_string(course.packageCount()) +
            " packages" + (options.rate > 0 ? ", " + std::to_string(options.rate) + " bytes/s per package" : "") +
            (options.fault != Fault::None ? std::string(", fault ") + faultName(options.fault) : "") +
            (options.edition >= 2 ? ", edition " + std::to_string(options.edition) : ""));
    if (!options.ready.empty() && !writeAtomically(options.ready, course.base() + "\n"))
        refuse("cannot write the ready file " + options.ready);
    const bool listened = server.listen_after_bind();
    const bool asked = course.stop().raised();
    course.stop().raise();
    logLine(listened || asked ? "courseserver: stopped" : "courseserver: stopped listening after an error");
    return listened || asked ? 0 : 1;
}
