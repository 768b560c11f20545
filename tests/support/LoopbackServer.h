// An in-process HTTP(S) server on 127.0.0.1 for tests of the network services and
// of the program's server clients: canned replies per route, slow, stalling and
// cut-short bodies, and a record of every request.
//
//   cbtest::LoopbackNetwork network;       // trust the test CA, stay on loopback
//   cbtest::LoopbackServer server;         // HTTPS with a trusted certificate
//   server.route("POST", "/login", {200, "{\"code\":0}"});
//   request->setUrl(server.url("/login"));
//   ...
//   EXPECT_EQ(server.requests().at(0).body, "user=1");
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/Stage.h"

namespace cbtest {

struct RecordedRequest {
    std::string method;
    std::string path;  // without the query
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;

    // Header names compare without regard to case.
    bool hasHeader(const std::string& name) const;
    std::string header(const std::string& name) const;
};

// A canned answer. The pacing fields make slow, stalling or cut-short bodies.
struct Reply {
    Reply() = default;
    Reply(int status, std::string body, std::string contentType = "application/octet-stream")
        : status(status), body(std::move(body)), contentType(std::move(contentType))
    {
    }

    int status = 200;
    std::string body;
    std::string contentType = "application/octet-stream";
    std::vector<std::pair<std::string, std::string>> headers;

    // The body goes out in pieces of this many bytes (0: all at once), with a pause
    // after each piece.
    std::size_t chunkSize = 0;
    std::chrono::milliseconds chunkPause{0};
    // After this many body bytes nothing is sent for stallFor; then the rest follows.
    std::size_t stallAfter = static_cast<std::size_t>(-1);
    std::chrono::milliseconds stallFor{0};
    // Content-Length to announce (-1: the body's size). A larger value makes a short
    // body: the connection closes after the body.
    long long declaredLength = -1;
    // Nothing is answered for this long (the server's stop ends the wait).
    std::chrono::milliseconds holdBeforeAnswer{0};
};

class LoopbackServer {
public:
    enum class Tls {
        Plain,      // http://
        Trusted,    // certificate for 127.0.0.1 and localhost, issued by the test CA
        WrongHost,  // issued by the test CA for another host name
        Untrusted,  // self-signed, for 127.0.0.1
    };

    // Listening when the constructor returns, on an ephemeral port of 127.0.0.1.
    explicit LoopbackServer(Tls tls = Tls::Trusted);
    // Stops: replies still pacing or holding end at once, threads are joined.
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Method "*" matches any. Paths without a route get 404 with an empty body.
    void route(const std::string& method, const std::string& path, Reply reply);
    void route(const std::string& method, const std::string& path,
               std::function<Reply(const RecordedRequest&)> handler);

    int port() const;
    // "https://127.0.0.1:PORT" + path (http:// for a plain server).
    std::string url(const std::string& path) const;
    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;

    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
};

// A port of 127.0.0.1 that is bound but not listening, so connections to it are
// refused, and no other process can take it while the object lives.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int port() const { return _port; }
    std::string url(const std::string& path) const;

private:
    long long _socket = -1;
    int _port = 0;
};

// For its lifetime, the transfer engine trusts the test CA besides the system
// store, and refuses to look up any name other than loopback ones. With
// TestCA::NotTrusted only the look-ups are limited: transfers trust the system
// store and what the program adds (network::addTrustedCertificates), so that a
// test can trust a server the way the program does.
class LoopbackNetwork {
public:
    enum class TestCA { Trusted, NotTrusted };
    explicit LoopbackNetwork(TestCA testCA = TestCA::Trusted);
    ~LoopbackNetwork();
    LoopbackNetwork(const LoopbackNetwork&) = delete;
    LoopbackNetwork& operator=(const LoopbackNetwork&) = delete;
};

// PEM file of the test certificate authority (made once per test run).
const std::string& testCAFile();
// PEM file of the self-signed certificate of Tls::Untrusted servers: trusting it
// makes exactly those servers trusted.
const std::string& selfSignedCertificateFile();

// Steps the stage with a short real pause per tick until the predicate holds;
// false when the real-time limit passes first.
bool pumpUntil(Stage& stage, const std::function<bool()>& predicate, std::chrono::milliseconds limit);
// Steps the stage for the given real time.
void pumpFor(Stage& stage, std::chrono::milliseconds duration);

} // namespace cbtest
