// Test hooks of the network services: trust and lookup settings of the transfer
// engine, a fake HTTP transport and a fake downloader backend. The program never
// uses these; without them every request goes through libcurl with the system's
// certificate store and the files given to addTrustedCertificates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "network/Downloader.h"
#include "network/HttpRequest.h"

namespace cocos2d {
namespace network {

struct TransportTestSettings {
    // A PEM file of certificate authorities to trust (certificate checks stay on;
    // nothing can turn them off). It takes the place of libcurl's default bundle
    // file and is handled like it: parsed once, and again whenever its size or
    // modification time changes. The system store stays trusted through libcurl's
    // default CA folder (/etc/ssl/certs on Debian). On a build without such a
    // folder the file alone is trusted, which is why this is a test setting only.
    // The files given to addTrustedCertificates (TrustedCertificates.h) are
    // trusted as well: the two add up.
    std::string extraCAFile;
    // Every name lookup other than of "127.0.0.1", "::1" or "localhost" fails as an
    // unknown host without asking any resolver, and proxy settings are ignored, so
    // that no transfer can leave the machine.
    bool loopbackOnly = false;
};

// Applies to transfers started afterwards. False (and nothing changed) when the CA
// file cannot be read.
bool setTransportTestSettings(const TransportTestSettings& settings);
// Transfers the engine is running right now; an ended transfer holds no handle and
// no connection.
std::size_t activeTransferCount();

// While an instance exists, HttpClient::send records requests here instead of
// sending them; the test answers each one later (or never). Answers are delivered
// at the next tick. Requests left unanswered when the instance goes are abandoned
// without a callback. One instance at a time.
class FakeHttpTransport {
public:
    struct Request {
        std::string url;
        HttpRequest::Type method = HttpRequest::Type::UNKNOWN;
        std::vector<std::string> headers;
        std::string body;
        std::string tag;
        bool answered = false;
    };

    FakeHttpTransport();
    ~FakeHttpTransport();
    FakeHttpTransport(const FakeHttpTransport&) = delete;
    FakeHttpTransport& operator=(const FakeHttpTransport&) = delete;

    std::size_t count() const;
    Request request(std::size_t index) const;
    // An HTTP answer. False when there is no such request or it was answered.
    bool respond(std::size_t index, long status, const std::string& body = "");
    // No HTTP answer at all: code -1 with this message.
    bool fail(std::size_t index, const std::string& message = "Failed to connect");

    // Used by HttpClient::send.
    void record(std::uint64_t id, const HttpRequest& request);

private:
    bool answer(std::size_t index, bool answered, long status, const std::string& body, const std::string& message);

    struct Entry {
        Request request;
        std::uint64_t id = 0;
    };
    mutable std::mutex _mutex;
    std::vector<Entry> _entries;
};

namespace detail {
struct FakeDownloadRegistry;
}

// While an instance exists, new downloaders record their tasks here instead of
// transferring anything; the test pushes progress, success or errors, delivered at
// the next tick through the same path as real results (so nothing arrives for a
// downloader that is gone). One instance at a time.
class FakeDownloaderBackend {
public:
    struct DownloaderRecord {
        DownloaderHints hints;
        bool alive = true;
    };
    struct TaskRecord {
        std::string url;
        std::string storagePath;
        std::string identifier;
        std::size_t downloader = 0;  // index into the downloader records
    };

    FakeDownloaderBackend();
    ~FakeDownloaderBackend();
    FakeDownloaderBackend(const FakeDownloaderBackend&) = delete;
    FakeDownloaderBackend& operator=(const FakeDownloaderBackend&) = delete;

    std::size_t downloaderCount() const;
    DownloaderRecord downloader(std::size_t index) const;
    std::size_t taskCount() const;
    TaskRecord task(std::size_t index) const;

    // Each returns false when the task is unknown, has ended, or its downloader is
    // gone. progress gives running totals (expected <= 0 while unknown).
    bool progress(std::size_t task, std::int64_t totalReceived, std::int64_t totalExpected);
    // Writes the content to the temporary file and renames it over the storage
    // path, as a finished transfer does, then reports success.
    bool succeed(std::size_t task, const std::string& content);
    bool fail(std::size_t task, int errorCode, int errorCodeInternal, const std::string& message);

private:
    std::shared_ptr<detail::FakeDownloadRegistry> _registry;
};

} // namespace network
} // namespace cocos2d
