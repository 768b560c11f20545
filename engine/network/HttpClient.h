// The HTTP client: requests travel on the layer's transfer thread and their
// callbacks run on the main thread, at a tick after send() returned. Redirects
// are not followed: a 3xx answer is a failure with its status.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

namespace cocos2d {
namespace network {

class HttpClient {
public:
    static HttpClient* getInstance();
    // Abandons the pending requests (no callback) and deletes the instance.
    static void destroyInstance();

    // Retains the request and starts it; its callback runs once, on the main
    // thread during a later tick (never inside send), and the request is released
    // afterwards. Requests still pending when the director shuts down are abandoned:
    // released without a callback. Call from the main thread.
    void send(HttpRequest* request);
    void sendImmediate(HttpRequest* request) { send(request); }

    // Seconds allowed to establish the connection (default 15) and for the whole
    // request (default 60). Used by requests sent afterwards.
    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect() const;
    void setTimeoutForRead(int seconds);
    int getTimeoutForRead() const;

    // Largest response body accepted (default 64 MiB); a longer one fails with code -1.
    void setResponseSizeLimit(std::size_t bytes);
    std::size_t getResponseSizeLimit() const;

    // Requests sent and not yet answered or abandoned.
    std::size_t getPendingCount() const;

    // ---- used by the transports ----
    struct Outcome {
        bool succeed = false;
        long code = -1;
        std::string error;
        std::vector<char> data;
    };
    // The outcome rule: answered with a status -> success for 200-299, otherwise a
    // failure with that status; not answered -> code -1 and the transport's message.
    static Outcome decide(bool answered, long status, std::vector<char> body, const std::string& transportMessage);
    // Main thread: hands the outcome of a pending request to its callback and
    // releases it. Unknown (abandoned) ids are ignored.
    void deliver(std::uint64_t id, Outcome outcome);
    // Abandons one pending request, or all of them: released without a callback.
    void abandon(std::uint64_t id);
    void abandonAll();

private:
    HttpClient() = default;
    ~HttpClient();

    struct Pending {
        HttpRequest* request = nullptr;
        std::uint64_t transfer = 0;  // transfer engine id; 0 for the fake transport
    };

    mutable std::mutex _mutex;
    std::map<std::uint64_t, Pending> _pending;
    int _connectTimeout = 15;
    int _readTimeout = 60;
    std::size_t _sizeLimit = 64u * 1024u * 1024u;
};

} // namespace network
} // namespace cocos2d
