/*
 * Runs an httplib server on its own thread and answers from a route table that tests may change
 * while it runs. Each request that reaches the shared handler is recorded first, then matched to a
 * route, and the resulting reply is sent whole or through a provider that paces it. Routes,
 * records and the stop flag share one mutex, and a condition variable lets shutdown interrupt the
 * waits. The TLS variants take their certificates from a set created on first use. The pumping
 * helpers step a stage in real time while the server threads work.
 */
#include "support/LoopbackServer.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <httplib.h>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "Certificates.h"
#include "network/NetworkTesting.h"

namespace cbtest {

// ---- certificates ----------------------------------------------------------------

namespace {

// A test certificate, valid from an hour ago for a week.
certs::Issued makeCertificate(const char* commonName, const char* altNames, bool isCA, const certs::Issued* issuer,
                              long serial)
{
    certs::Profile profile;
    profile.organisation = "Classbridge tests";
    profile.commonName = commonName;
    profile.authority = isCA;
    profile.keyUsage = isCA ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature,keyEncipherment";
    if (!isCA) profile.extendedKeyUsage = "serverAuth";
    if (altNames) profile.altNames = altNames;
    const std::time_t now = std::time(nullptr);
    // Starting an hour back keeps the certificate valid even if the clock is set back slightly
    // during the run.
    profile.notBefore = now - 3600;
    profile.notAfter = now + 7L * 24 * 3600;
    profile.serial = serial;
    return certs::issue(profile, issuer);
}

// The test PKI, made once per run: a CA and three server certificates.
struct TestPki {
    certs::Issued ca;
    certs::Issued trusted;
    certs::Issued wrongHost;
    certs::Issued untrusted;
    std::filesystem::path folder;
    std::string caFile;
    std::string selfSignedFile;

    TestPki()
    {
        // The CA comes first because the next two certificates are signed with it.
        ca = makeCertificate("Classbridge Test CA", nullptr, true, nullptr, 1);
        trusted = makeCertificate("127.0.0.1", "IP:127.0.0.1,DNS:localhost", false, &ca, 2);
        wrongHost = makeCertificate("wrong-host.invalid", "DNS:wrong-host.invalid", false, &ca, 3);
        // Carries the same names as the trusted certificate but has no issuer, so a client can
        // object only to the missing trust and not to the host name.
        untrusted = makeCertificate("127.0.0.1", "IP:127.0.0.1,DNS:localhost", false, nullptr, 4);

        // The clock value gives the folder a name of its own, so that its removal at exit does not
        // touch another run's files.
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        folder = std::filesystem::temp_directory_path() / ("classbridge-test-ca-" + std::to_string(stamp));
        std::filesystem::create_directories(folder);
        caFile = (folder / "ca.pem").generic_string();
        if (!certs::writeCertificate(caFile, ca.cert.get())) throw std::runtime_error("cannot write the test CA");
        selfSignedFile = (folder / "self-signed.pem").generic_string();
        if (!certs::writeCertificate(selfSignedFile, untrusted.cert.get()))
            throw std::runtime_error("cannot write the self-signed test certificate");
    }

    ~TestPki()
    {
        // The error_code overload reports failure without throwing, which matters in a destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

TestPki& pki()
{
    // Built on the first call, in a way that is safe across threads, and destroyed at program
    // exit. The PEM files therefore exist only from the first use until then.
    static TestPki instance;
    return instance;
}

bool equalNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts are needed because tolower is undefined for negative char values other
               // than EOF.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

const std::string& testCAFile()
{
    return pki().caFile;
}

const std::string& selfSignedCertificateFile()
{
    return pki().selfSignedFile;
}

// ---- recorded requests -----------------------------------------------------------

bool RecordedRequest::hasHeader(const std::string& name) const
{
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return equalNoCase(h.first, name); });
}

std::string RecordedRequest::header(const std::string& name) const
{
    // Returns the first match when a header is repeated. A missing header and an empty one both
    // give "", so use hasHeader to tell them apart.
    for (const auto& h : headers) {
        if (equalNoCase(h.first, name)) return h.second;
    }
    return "";
}

// ---- server ----------------------------------------------------------------------

struct LoopbackServer::Impl {
    struct Route {
        std::string method;
        std::string path;
        std::function<Reply(const RecordedRequest&)> handler;
    };

    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    std::string scheme;
    int port = 0;

    // Guards stopping, routes and requests, which the test thread and the server's threads both
    // use.
    mutable std::mutex mutex;
    std::condition_variable stopSignal;
    bool stopping = false;
    std::vector<Route> routes;
    std::vector<RecordedRequest> requests;

    // Waits, unless the server stops first; false when it stopped.
    bool pause(std::chrono::milliseconds duration)
    {
        // wait_for returns the value of the predicate, so a full wait gives true and a stop gives
        // false. If stopping is already set it returns at once, and spurious wake-ups do not
        // shorten the wait.
        std::unique_lock<std::mutex> lock(mutex);
        return !stopSignal.wait_for(lock, duration, [this] { return stopping; });
    }

    // Runs on httplib's threads, possibly for several requests at once. It records the request,
    // picks the route and runs its handler, then either fills in the whole body or installs a
    // provider for a paced one.
    void handle(const httplib::Request& req, httplib::Response& res)
    {
        RecordedRequest recorded;
        recorded.method = req.method;
        recorded.path = req.path;
        recorded.body = req.body;
        for (const auto& h : req.headers) recorded.headers.emplace_back(h.first, h.second);

        std::function<Reply(const RecordedRequest&)> handler;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Recorded before the route is looked up, so requests that end in 404 count too, and a
            // test can see a request whose answer is still being held.
            requests.push_back(recorded);
            // Searched from the newest route back, so a later route replaces an earlier one for
            // the same path. A "*" route added after a "GET" route wins over it as well.
            for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
                if ((it->method == "*" || it->method == req.method) && it->path == req.path) {
                    handler = it->handler;
                    break;
                }
            }
        }
        if (!handler) {
            res.status = 404;
            return;
        }
        // Called on a copy and without the lock, so a handler may itself call route() or
        // requests() without a deadlock. Handlers that share state must do their own locking.
        const Reply reply = handler(recorded);
        if (reply.holdBeforeAnswer.count() > 0 && !pause(reply.holdBeforeAnswer)) {
            res.status = 503;
            return;
        }
        res.status = reply.status;
        for (const auto& h : reply.headers) res.set_header(h.first, h.second);

        // chunkPause or stallAfter alone does not select pacing; they take effect only with one of
        // these three.
        const bool paced = reply.chunkSize > 0 || reply.stallFor.count() > 0 || reply.declaredLength >= 0;
        if (!paced) {
            res.set_content(reply.body, reply.contentType.c_str());
            return;
        }
        // With a body of 10 bytes and declaredLength 20, the header announces 20. The provider
        // then gives up at offset 10 and the client sees a body cut short.
        const std::size_t length =
            reply.declaredLength >= 0 ? static_cast<std::size_t>(reply.declaredLength) : reply.body.size();
        // Remembers across provider calls that the stall has happened. It is shared because the
        // lambda's own copies are const and std::function may copy the lambda.
        auto stalled = std::make_shared<bool>(false);
        // httplib calls the provider after this method has returned, each time with the offset
        // reached so far. Hence reply is captured by value; returning false breaks off the
        // transfer.
        res.set_content_provider(length, reply.contentType.c_str(),
                                 [this, reply, stalled](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset == reply.stallAfter && !*stalled) {
                                         *stalled = true;
                                         if (!pause(reply.stallFor)) return false;
                                     }
                                     // Past the real body: end the connection early.
                                     if (offset >= reply.body.size()) return false;
                                     std::size_t end = reply.body.size();
                                     if (reply.chunkSize > 0) end = std::min(end, offset + reply.chunkSize);
                                     // Ends a piece exactly at the stall point, because the test
                                     // above compares for equality. With a 10-byte body, chunkSize
                                     // 4 and stallAfter 6, the pieces are 0-4 and 4-6, then comes
                                     // the stall, then 6-10.
                                     if (reply.stallAfter > offset && reply.stallAfter < end) end = reply.stallAfter;
                                     if (!sink.write(reply.body.data() + offset, end - offset)) return false;
                                     // No pause follows the last piece, so the response completes
                                     // as soon as the body is out.
                                     if (reply.chunkPause.count() > 0 && end < reply.body.size()) {
                                         return pause(reply.chunkPause);
                                     }
                                     return true;
                                 });
    }
};

LoopbackServer::LoopbackServer(Tls tls) : _impl(std::make_unique<Impl>())
{
    // Only the TLS cases call pki(), so a plain server does not cause certificates to be made.
    switch (tls) {
    case Tls::Plain:
        _impl->server = std::make_unique<httplib::Server>();
        break;
    case Tls::Trusted:
        _impl->server = std::make_unique<httplib::SSLServer>(pki().trusted.cert.get(), pki().trusted.key.get());
        break;
    case Tls::WrongHost:
        _impl->server = std::make_unique<httplib::SSLServer>(pki().wrongHost.cert.get(), pki().wrongHost.key.get());
        break;
    case Tls::Untrusted:
        _impl->server = std::make_unique<httplib::SSLServer>(pki().untrusted.cert.get(), pki().untrusted.key.get());
        break;
    }
    _impl->scheme = tls == Tls::Plain ? "http" : "https";
    httplib::Server& server = *_impl->server;
    // One request per connection, as the engine's transfers never reuse one.
    server.set_keep_alive_max_count(1);
    // Paced pieces leave at once instead of waiting for the peer's delayed ACK.
    server.set_tcp_nodelay(true);
    // The handlers and the thread hold this raw pointer. It stays valid because Impl lives on the
    // heap and the destructor joins the thread before freeing it.
    Impl* impl = _impl.get();
    auto handler = [impl](const httplib::Request& req, httplib::Response& res) { impl->handle(req, res); };
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Delete(".*", handler);
    server.Patch(".*", handler);

    // Binding happens here and not on the thread, so the port is known before the constructor
    // returns and a bind failure can be thrown to the test.
    _impl->port = server.bind_to_any_port("127.0.0.1");
    if (_impl->port <= 0) throw std::runtime_error("cannot bind the loopback server");
    _impl->thread = std::thread([impl] { impl->server->listen_after_bind(); });
    // Gives the accept loop up to five seconds to come up, checking every millisecond.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

LoopbackServer::~LoopbackServer()
{
    {
        // The flag is set under the lock so that a thread about to wait in pause() cannot miss it.
        // It must be set and signalled before stop() and join(), or shutdown would last as long as
        // the longest remaining hold or stall.
        std::lock_guard<std::mutex> lock(_impl->mutex);
        _impl->stopping = true;
    }
    _impl->stopSignal.notify_all();
    _impl->server->stop();
    _impl->thread.join();
}

void LoopbackServer::route(const std::string& method, const std::string& path, Reply reply)
{
    // The reply is copied into the handler, so every matching request gets the same answer and the
    // caller's object may go away.
    route(method, path, [reply](const RecordedRequest&) { return reply; });
}

void LoopbackServer::route(const std::string& method, const std::string& path,
                           std::function<Reply(const RecordedRequest&)> handler)
{
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->routes.push_back({method, path, std::move(handler)});
}

int LoopbackServer::port() const
{
    return _impl->port;
}

std::string LoopbackServer::url(const std::string& path) const
{
    return _impl->scheme + "://127.0.0.1:" + std::to_string(_impl->port) + path;
}

std::vector<RecordedRequest> LoopbackServer::requests() const
{
    // Returns a snapshot taken under the lock; requests that arrive later do not appear in it.
    std::lock_guard<std::mutex> lock(_impl->mutex);
    return _impl->requests;
}

std::size_t LoopbackServer::requestCount() const
{
    std::lock_guard<std::mutex> lock(_impl->mutex);
    return _impl->requests.size();
}

// ---- refusing port ---------------------------------------------------------------

RefusingPort::RefusingPort()
{
    const auto s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the system pick a free port, which getsockname then reads back into address.
    // listen() is not called, and that is what makes connections fail.
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw std::runtime_error("cannot bind a loopback port");
    }
    // long long is wide enough for both a POSIX descriptor and a Windows SOCKET.
    _socket = static_cast<long long>(s);
    // The address holds the port in network byte order.
    _port = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort()
{
#ifdef _WIN32
    ::closesocket(static_cast<SOCKET>(_socket));
#else
    ::close(static_cast<int>(_socket));
#endif
}

std::string RefusingPort::url(const std::string& path) const
{
    // The scheme hardly matters, since the connection is refused before any TLS handshake.
    return "https://127.0.0.1:" + std::to_string(_port) + path;
}

// ---- loopback network ------------------------------------------------------------

LoopbackNetwork::LoopbackNetwork(TestCA testCA)
{
    cocos2d::network::TransportTestSettings settings;
    // testCAFile() creates the certificates if no server has done so yet. Without this line
    // extraCAFile keeps its default.
    if (testCA == TestCA::Trusted) settings.extraCAFile = testCAFile();
    settings.loopbackOnly = true;
    if (!cocos2d::network::setTransportTestSettings(settings)) throw std::runtime_error("cannot trust the test CA");
}

LoopbackNetwork::~LoopbackNetwork()
{
    // Puts back the default settings, not the earlier ones, so two of these objects must not
    // overlap: the first to end would lift the limits for the other.
    cocos2d::network::setTransportTestSettings({});
}

// ---- pumping ---------------------------------------------------------------------

bool pumpUntil(Stage& stage, const std::function<bool()>& predicate, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Tested before the deadline, so a condition that already holds succeeds even with a zero
        // limit, and one met during the last step still counts.
        if (predicate()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        stage.step();
        // The real pause gives the server's threads time to run between ticks.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void pumpFor(Stage& stage, std::chrono::milliseconds duration)
{
    // A predicate that never holds makes the loop run out its full time; the false result is
    // expected.
    pumpUntil(stage, [] { return false; }, duration);
}

} // namespace cbtest
