// The layer's one libcurl transfer engine: a curl multi handle driven by a single
// worker thread, shared by the HTTP client and every downloader. Internal to the
// network services; program code uses HttpClient and Downloader.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>

namespace cocos2d {
namespace network {
namespace detail {

// How a transfer ended by itself.
struct TransferResult {
    CURLcode code = CURLE_OK;
    // The HTTP status of the last answer, 0 when there was none.
    long status = 0;
    // libcurl's description of the failure; empty on success.
    std::string message;
    // Ended by the stall limit (code is then CURLE_OPERATION_TIMEDOUT).
    bool stalled = false;
};

// One transfer. Every virtual function runs on the worker thread.
class Transfer {
public:
    virtual ~Transfer() = default;

    // Sets this transfer's own options (method, body, headers, time-outs). The
    // engine has already set the URL and the options every transfer shares.
    // Returning false ends the transfer at once: it has reported its outcome itself.
    virtual bool prepare(CURL* easy) = 0;
    // Body bytes as they arrive; false aborts the transfer with a write error.
    virtual bool receive(CURL* easy, const char* data, std::size_t size) = 0;
    // The transfer ended by itself (success, failure or stall). Not called after
    // cancellation.
    virtual void finished(CURL* easy, const TransferResult& result) = 0;
    // The transfer was cancelled, or abandoned when the engine shut down.
    virtual void cancelled() {}

    std::string url;
    // Fails the transfer when no byte arrives for this long, the connection phase
    // included; zero means no such limit.
    std::chrono::milliseconds stallLimit{0};
};

class TransferEngine {
public:
    using Id = std::uint64_t;

    static TransferEngine& instance();

    // Queues the transfer; the worker starts it. Thread-safe.
    Id start(std::shared_ptr<Transfer> transfer);
    // Queues a cancellation; a transfer that already ended is left alone. Commands
    // run in the order they were given, so a transfer cancelled before another one
    // starts is gone (its file closed) before the other one begins. Thread-safe.
    void cancel(Id id);
    // Transfers the worker is running (each with its handle and its connection).
    std::size_t activeCount() const;

    // Trust and lookup settings used by tests; see NetworkTesting.h.
    struct TestSettings {
        std::string caFile;  // PEM file used instead of the default bundle file
        bool loopbackOnly = false;
    };
    void setTestSettings(const TestSettings& settings);

    TransferEngine(const TransferEngine&) = delete;
    TransferEngine& operator=(const TransferEngine&) = delete;

private:
    TransferEngine();
    ~TransferEngine() = delete;
    // At exit: abandons what still runs and joins the worker. The object itself
    // stays, refusing new work, so that objects destroyed later at exit (a
    // downloader held by a static) can still call it.
    void shutdown();

    struct Command {
        Id id = 0;
        std::shared_ptr<Transfer> transfer;  // null: cancel
    };
    struct Running;

    void run();
    void begin(Id id, std::shared_ptr<Transfer> transfer);
    void end(Running* running, CURLcode code, bool stalled);
    void drop(Id id);
    void checkStalls();

    static std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* user);
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user);
    static int onResolverStart(void* resolverState, void* reserved, void* user);

    CURLM* _multi = nullptr;
    std::thread _worker;
    mutable std::mutex _mutex;
    std::vector<Command> _commands;
    bool _stopping = false;
    Id _nextId = 1;
    std::size_t _activeCount = 0;
    TestSettings _settings;

    // Worker thread only.
    std::map<Id, std::unique_ptr<Running>> _running;
};

// Queues a function for the main thread's next tick (the director's scheduler).
void postToMainThread(std::function<void()> function);

// What a transfer trusts besides libcurl's CA folder: the certificates of its
// bundle file and of the files given to addTrustedCertificates
// (TrustedCertificates.h), as read for one transfer.
class TrustedCertificateSet;
// The bundle file (`caFile`, or libcurl's built-in one when empty) comes parsed
// from a cache kept for the process, parsed again only when the file changes; the
// added files are read now, logging each one that fails. Null when there is
// nothing to hand over: libcurl then loads the bundle file itself.
std::shared_ptr<const TrustedCertificateSet> readTrustedCertificates(CURL* easy, const std::string& caFile);
// Makes the transfer's TLS connections trust the set in place of libcurl loading
// the bundle file, besides libcurl's CA folder. The set must live as long as the
// transfer.
void applyTrustedCertificates(CURL* easy, const TrustedCertificateSet* set);

} // namespace detail
} // namespace network
} // namespace cocos2d
