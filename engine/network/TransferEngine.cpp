#include "network/TransferEngine.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scene/Director.h"
#include "scene/Scheduler.h"

namespace cocos2d {
namespace network {
namespace detail {

using Clock = std::chrono::steady_clock;

struct TransferEngine::Running {
    Id id = 0;
    std::shared_ptr<Transfer> transfer;
    CURL* easy = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    Clock::time_point lastActivity;
    // The bundle and the added certificates, as read when the transfer began.
    std::shared_ptr<const TrustedCertificateSet> trust;
};

namespace {

// Host names whose lookup never leaves the machine.
bool isLoopbackHost(std::string host)
{
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return host == "127.0.0.1" || host == "::1" || host == "localhost";
}

std::string hostOf(const char* url)
{
    std::string host;
    if (!url) return host;
    CURLU* u = curl_url();
    if (!u) return host;
    char* part = nullptr;
    if (curl_url_set(u, CURLUPART_URL, url, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &part, 0) == CURLUE_OK && part) {
        host = part;
    }
    curl_free(part);
    curl_url_cleanup(u);
    return host;
}

// The schemes a transfer starting at the URL may be redirected to: http and https
// from a plain http start, https from anything else (an https start, and any URL
// whose scheme cannot be read, which then fails on its own anyway).
const char* redirectProtocols(const std::string& url)
{
    const char* allowed = "https";
    CURLU* u = curl_url();
    if (!u) return allowed;
    char* scheme = nullptr;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme) {
        std::string lower(scheme);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "http") allowed = "http,https";
    }
    curl_free(scheme);
    curl_url_cleanup(u);
    return allowed;
}

std::string stallMessage(std::chrono::milliseconds limit)
{
    char text[96];
    std::snprintf(text, sizeof text, "No data received for %.3g seconds", static_cast<double>(limit.count()) / 1000.0);
    return text;
}

} // namespace

TransferEngine& TransferEngine::instance()
{
    static TransferEngine* engine = [] {
        auto* created = new TransferEngine();
        std::atexit([] { instance().shutdown(); });
        return created;
    }();
    return *engine;
}

TransferEngine::TransferEngine()
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    _multi = curl_multi_init();
}

void TransferEngine::shutdown()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stopping) return;
        _stopping = true;
    }
    if (_worker.joinable()) {
        curl_multi_wakeup(_multi);
        _worker.join();
    }
    curl_multi_cleanup(_multi);
    _multi = nullptr;
}

TransferEngine::Id TransferEngine::start(std::shared_ptr<Transfer> transfer)
{
    std::lock_guard<std::mutex> lock(_mutex);
    const Id id = _nextId++;
    if (_stopping || !transfer) return id;
    _commands.push_back({id, std::move(transfer)});
    ++_activeCount;
    if (!_worker.joinable()) _worker = std::thread([this] { run(); });
    curl_multi_wakeup(_multi);
    return id;
}

void TransferEngine::cancel(Id id)
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (_stopping) return;
    _commands.push_back({id, nullptr});
    curl_multi_wakeup(_multi);
}

std::size_t TransferEngine::activeCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _activeCount;
}

void TransferEngine::setTestSettings(const TestSettings& settings)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _settings = settings;
}

void TransferEngine::run()
{
    for (;;) {
        std::vector<Command> commands;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_stopping) break;
            commands.swap(_commands);
        }
        for (auto& command : commands) {
            if (command.transfer) {
                begin(command.id, std::move(command.transfer));
            } else {
                drop(command.id);
            }
        }

        int stillRunning = 0;
        curl_multi_perform(_multi, &stillRunning);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(_multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Running* running = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &running);
            if (running) end(running, message->data.result, false);
        }
        checkStalls();

        // Short waits while transfers run so that stall limits are checked often;
        // new commands wake the wait at once.
        curl_multi_poll(_multi, nullptr, 0, _running.empty() ? 1000 : 50, nullptr);
    }

    // Shutdown: what still runs is abandoned.
    for (auto& entry : _running) {
        curl_multi_remove_handle(_multi, entry.second->easy);
        curl_easy_cleanup(entry.second->easy);
        entry.second->transfer->cancelled();
    }
    _running.clear();
    std::vector<Command> commands;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        commands.swap(_commands);
        _activeCount = 0;
    }
    for (auto& command : commands) {
        if (command.transfer) command.transfer->cancelled();
    }
}

void TransferEngine::begin(Id id, std::shared_ptr<Transfer> transfer)
{
    auto running = std::make_unique<Running>();
    running->id = id;
    running->transfer = std::move(transfer);
    running->easy = curl_easy_init();
    running->lastActivity = Clock::now();
    CURL* easy = running->easy;

    TestSettings settings;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        settings = _settings;
    }

    auto fail = [&](CURLcode code) {
        TransferResult result;
        result.code = code;
        result.message = curl_easy_strerror(code);
        running->transfer->finished(easy, result);
    };
    auto discard = [&] {
        if (easy) curl_easy_cleanup(easy);
        std::lock_guard<std::mutex> lock(_mutex);
        --_activeCount;
    };
    if (!easy) {
        fail(CURLE_FAILED_INIT);
        discard();
        return;
    }

    curl_easy_setopt(easy, CURLOPT_URL, running->transfer->url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, running.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, running->error);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A finished transfer keeps no connection open.
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A transfer that starts on https never continues on plain http: a redirect to
    // anything but https fails like a connection error. One that starts on http
    // may be redirected to either. (Whether redirects are followed at all is the
    // transfer's own choice.)
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, redirectProtocols(running->transfer->url));
    // Certificate chain and host name are always checked.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &TransferEngine::onWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, running.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &TransferEngine::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, running.get());
    if (!settings.caFile.empty()) {
        // Only the bundle file is replaced: libcurl's default CA folder (the
        // system's /etc/ssl/certs on Debian) stays trusted.
        curl_easy_setopt(easy, CURLOPT_CAINFO, settings.caFile.c_str());
    }
    // The bundle file (parsed once for the process) and the program's own trusted
    // certificates (read now, at the start of each transfer) join the store.
    running->trust = readTrustedCertificates(easy, settings.caFile);
    applyTrustedCertificates(easy, running->trust.get());
    if (settings.loopbackOnly) {
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
        curl_easy_setopt(easy, CURLOPT_RESOLVER_START_FUNCTION, &TransferEngine::onResolverStart);
        curl_easy_setopt(easy, CURLOPT_RESOLVER_START_DATA, running.get());
    }
    if (!running->transfer->prepare(easy)) {
        discard();
        return;
    }
    if (curl_multi_add_handle(_multi, easy) != CURLM_OK) {
        fail(CURLE_FAILED_INIT);
        discard();
        return;
    }
    _running.emplace(id, std::move(running));
}

void TransferEngine::end(Running* running, CURLcode code, bool stalled)
{
    TransferResult result;
    result.code = code;
    result.stalled = stalled;
    curl_easy_getinfo(running->easy, CURLINFO_RESPONSE_CODE, &result.status);
    if (stalled) {
        result.message = stallMessage(running->transfer->stallLimit);
    } else if (code != CURLE_OK) {
        result.message = running->error[0] ? running->error : curl_easy_strerror(code);
        long redirects = 0;
        curl_easy_getinfo(running->easy, CURLINFO_REDIRECT_COUNT, &redirects);
        if (code == CURLE_UNSUPPORTED_PROTOCOL && redirects > 0) {
            // libcurl's own text speaks of a protocol it lacks; say what happened.
            const char* to = nullptr;
            curl_easy_getinfo(running->easy, CURLINFO_EFFECTIVE_URL, &to);
            const bool httpsOnly = std::strcmp(redirectProtocols(running->transfer->url), "https") == 0;
            result.message = std::string("Redirect to ") + (to ? to : "?") + " refused: " +
                             (httpsOnly ? "a transfer started on https stays on https"
                                        : "only http and https are followed");
        }
    }
    curl_multi_remove_handle(_multi, running->easy);
    running->transfer->finished(running->easy, result);
    curl_easy_cleanup(running->easy);
    _running.erase(running->id);
    std::lock_guard<std::mutex> lock(_mutex);
    --_activeCount;
}

void TransferEngine::drop(Id id)
{
    auto it = _running.find(id);
    if (it == _running.end()) return;
    Running* running = it->second.get();
    curl_multi_remove_handle(_multi, running->easy);
    curl_easy_cleanup(running->easy);
    running->transfer->cancelled();
    _running.erase(it);
    std::lock_guard<std::mutex> lock(_mutex);
    --_activeCount;
}

void TransferEngine::checkStalls()
{
    const auto now = Clock::now();
    std::vector<Running*> stalled;
    for (auto& entry : _running) {
        const auto limit = entry.second->transfer->stallLimit;
        if (limit.count() > 0 && now - entry.second->lastActivity > limit) stalled.push_back(entry.second.get());
    }
    for (Running* running : stalled) end(running, CURLE_OPERATION_TIMEDOUT, true);
}

std::size_t TransferEngine::onWrite(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* running = static_cast<Running*>(user);
    const std::size_t bytes = size * count;
    running->lastActivity = Clock::now();
    if (bytes == 0) return 0;
    return running->transfer->receive(running->easy, data, bytes) ? bytes : 0;
}

std::size_t TransferEngine::onHeader(char*, std::size_t size, std::size_t count, void* user)
{
    static_cast<Running*>(user)->lastActivity = Clock::now();
    return size * count;
}

int TransferEngine::onResolverStart(void*, void*, void* user)
{
    // Called before every name lookup, numeric addresses included: anything but a
    // loopback name fails as an unknown host without asking any resolver.
    auto* running = static_cast<Running*>(user);
    const char* url = nullptr;
    curl_easy_getinfo(running->easy, CURLINFO_EFFECTIVE_URL, &url);
    return isLoopbackHost(hostOf(url)) ? 0 : 1;
}

void postToMainThread(std::function<void()> function)
{
    Director::getInstance()->getScheduler()->performFunctionInCocosThread(std::move(function));
}

} // namespace detail
} // namespace network
} // namespace cocos2d
