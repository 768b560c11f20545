/*
 * Sends HTTP requests and hands each outcome to the request's callback. HttpClient::send retains
 * the request, files it in _pending under a new id and starts an HttpTransfer, which gathers the
 * answer and posts an outcome to the main thread; deliver then looks the id up and runs the
 * callback. The id is the link between the two sides: whichever of deliver, abandon or abandonAll
 * removes the entry also releases the request, and a result that comes later finds nothing. While
 * a FakeHttpTransport is installed, send records the request there instead, and its answers take
 * the same path through decide and deliver.
 */
#include "network/HttpClient.h"

#include <algorithm>
#include <atomic>
#include <cctype>

#include "base/Log.h"
#include "network/NetworkTesting.h"
#include "network/TransferEngine.h"
#include "scene/Director.h"

namespace cocos2d {
namespace network {

namespace {

// Read and written without a lock, so the functions that touch it belong on the main thread.
// Results reach it there through posted closures.
HttpClient* s_instance = nullptr;
// Stays true after destroyInstance. The hook reads s_instance when it runs, so one registration
// also serves an instance created later.
bool s_purgeHookAdded = false;
// Request ids are never reused, not even by a later instance, so that a result
// still queued for an abandoned request cannot reach a new one.
std::atomic<std::uint64_t> s_nextRequestId{1};

// Guards s_fake. send holds it across record, so the destructor of the fake waits until a
// recording has ended. Where both are held, this one is taken before the fake's own _mutex.
std::mutex s_fakeMutex;
FakeHttpTransport* s_fake = nullptr;

void deliverToInstance(std::uint64_t id, HttpClient::Outcome outcome)
{
    if (s_instance) s_instance->deliver(id, std::move(outcome));
}

bool startsWithNoCase(const std::string& text, const char* prefix)
{
    const std::size_t n = std::char_traits<char>::length(prefix);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        // The casts matter: tolower is undefined for the negative values a plain char can hold.
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

// libcurl form of a header line. "Name:" with nothing after the colon would make
// libcurl drop the header; "Name;" sends it with an empty value. A line break
// inside a line would start a header of its own, so the line ends there.
std::string curlHeaderLine(const std::string& given)
{
    std::string line = given.substr(0, given.find_first_of("\r\n"));
    if (line.size() != given.size()) CCLOG("HttpClient: header line cut at a line break");
    const std::size_t colon = line.find(':');
    // A value of only spaces or tabs counts as empty too: "X-Note: " becomes "X-Note;". A line
    // without a colon passes unchanged.
    if (colon != std::string::npos && line.find_first_not_of(" \t", colon + 1) == std::string::npos) {
        return line.substr(0, colon) + ";";
    }
    return line;
}

// One request on its way through the transfer engine. send fills the public fields before start
// and leaves them alone afterwards; they are copies, so later changes to the request or the
// client's settings do not reach a running transfer.
class HttpTransfer : public detail::Transfer {
public:
    std::uint64_t requestId = 0;
    HttpRequest::Type type = HttpRequest::Type::GET;
    std::vector<std::string> headers;
    // libcurl keeps a pointer to these bytes instead of copying them, so the vector must not
    // change or go away while the transfer runs.
    std::vector<char> body;
    long connectTimeoutMs = 15000;
    long totalTimeoutMs = 60000;
    std::size_t sizeLimit = 0;

    // libcurl uses the list without copying it, so it is freed only with the transfer. Freeing a
    // null list does nothing.
    ~HttpTransfer() override { curl_slist_free_all(_headerList); }

    bool prepare(CURL* easy) override
    {
        // The "Expect:" appended after the loop skips curlHeaderLine on purpose: with nothing
        // after the colon libcurl leaves out its own header, whereas "Expect;" would send an empty
        // one.
        bool expectGiven = false;
        for (const auto& given : headers) {
            const std::string line = curlHeaderLine(given);
            if (line.empty()) continue;
            expectGiven = expectGiven || startsWithNoCase(line, "expect");
            _headerList = curl_slist_append(_headerList, line.c_str());
        }
        // No "Expect: 100-continue" round trip before larger bodies.
        if (!expectGiven) _headerList = curl_slist_append(_headerList, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, _headerList);

        // The body goes out exactly as given; libcurl adds
        // "Content-Type: application/x-www-form-urlencoded" unless a header sets one.
        static const char kEmpty[] = "";
        // An empty vector may return a null pointer, and libcurl answers null POSTFIELDS by asking
        // a read callback for the body. A pointer to an empty string with size 0 sends an empty
        // body.
        const char* data = body.empty() ? kEmpty : body.data();
        switch (type) {
        case HttpRequest::Type::POST:
        case HttpRequest::Type::PUT:
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // The explicit size lets the body contain zero bytes; without it libcurl would measure
            // the data with strlen.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, data);
            // PUT is a POST with the method word replaced, so the body still comes from memory.
            if (type == HttpRequest::Type::PUT) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
            break;
        case HttpRequest::Type::DELETE:
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE");
            if (!body.empty()) {
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
                // Setting POSTFIELDS turns the request into a POST internally, which is what sends
                // the body; CUSTOMREQUEST keeps the word DELETE.
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, data);
            }
            break;
        // Only GET gets here, since send refuses other types beforehand. A body given with a GET
        // is not sent.
        default:
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            break;
        }
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
        // Covers connecting as well: with the defaults, a connection that takes 10 s leaves 50 s
        // for the rest.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, totalTimeoutMs);
        return true;
    }

    bool receive(CURL*, const char* data, std::size_t size) override
    {
        // Checked before appending, so _data never exceeds the limit. With a limit of 10 and 8
        // bytes held, 2 more are accepted and 3 are refused.
        if (_data.size() + size > sizeLimit) {
            _tooLarge = true;
            return false;
        }
        _data.insert(_data.end(), data, data + size);
        return true;
    }

    void finished(CURL*, const detail::TransferResult& result) override
    {
        HttpClient::Outcome outcome;
        // Tested before result.code, so the caller sees the size message and not the error caused
        // by stopping the transfer. The partial body is dropped.
        if (_tooLarge) {
            outcome = HttpClient::decide(false, 0, {},
                                         "Response body larger than " + std::to_string(sizeLimit) + " bytes");
        } else if (result.code != CURLE_OK) {
            outcome = HttpClient::decide(false, 0, {}, result.message);
        } else {
            outcome = HttpClient::decide(true, result.status, std::move(_data), "");
        }
        const std::uint64_t id = requestId;
        // Captures the id and the outcome but not this, because the transfer may be gone when the
        // closure runs.
        detail::postToMainThread([id, outcome = std::move(outcome)]() mutable { deliverToInstance(id, std::move(outcome)); });
    }

private:
    curl_slist* _headerList = nullptr;
    std::vector<char> _data;
    bool _tooLarge = false;
};

} // namespace

HttpClient* HttpClient::getInstance()
{
    if (!s_instance) {
        s_instance = new HttpClient();
        if (!s_purgeHookAdded) {
            s_purgeHookAdded = true;
            // Director shutdown: pending requests are abandoned without a callback.
            Director::getInstance()->addPurgeHook([] {
                if (s_instance) s_instance->abandonAll();
            });
        }
    }
    return s_instance;
}

void HttpClient::destroyInstance()
{
    if (!s_instance) return;
    // Must precede the delete: _pending holds plain pointers, so the destructor alone would never
    // release the requests.
    s_instance->abandonAll();
    delete s_instance;
    s_instance = nullptr;
}

HttpClient::~HttpClient() = default;

void HttpClient::setTimeoutForConnect(int seconds)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // 0 and negative values become 1 second, because libcurl reads a connect timeout of 0 as its
    // own default.
    _connectTimeout = std::max(1, seconds);
}

int HttpClient::getTimeoutForConnect() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _connectTimeout;
}

void HttpClient::setTimeoutForRead(int seconds)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // The minimum of 1 matters here too: a total timeout of 0 would mean no limit to libcurl.
    _readTimeout = std::max(1, seconds);
}

int HttpClient::getTimeoutForRead() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _readTimeout;
}

void HttpClient::setResponseSizeLimit(std::size_t bytes)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Not clamped: with 0, any answer that has a body fails.
    _sizeLimit = bytes;
}

std::size_t HttpClient::getResponseSizeLimit() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _sizeLimit;
}

std::size_t HttpClient::getPendingCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Includes requests whose outcome is queued but not delivered. A callback no longer finds its
    // own request counted.
    return _pending.size();
}

HttpClient::Outcome HttpClient::decide(bool answered, long status, std::vector<char> body,
                                       const std::string& transportMessage)
{
    Outcome outcome;
    // Without a usable status the body is discarded. Otherwise it is kept even on failure: 404
    // gives code 404, succeed false, the body, and "HTTP status 404"; 204 succeeds.
    if (!answered || status <= 0) {
        outcome.code = -1;
        outcome.error = !transportMessage.empty() ? transportMessage
                        : answered                ? "No HTTP status in the answer"
                                                  : "No answer";
        return outcome;
    }
    outcome.code = status;
    outcome.data = std::move(body);
    if (status >= 200 && status <= 299) {
        outcome.succeed = true;
    } else {
        outcome.error = "HTTP status " + std::to_string(status);
    }
    return outcome;
}

void HttpClient::send(HttpRequest* request)
{
    if (!request) return;
    request->retain();

    std::uint64_t id = 0;
    auto transfer = std::make_shared<HttpTransfer>();
    {
        std::lock_guard<std::mutex> lock(_mutex);
        id = s_nextRequestId++;
        _pending[id] = Pending{request, 0};
        transfer->connectTimeoutMs = _connectTimeout * 1000L;
        transfer->totalTimeoutMs = _readTimeout * 1000L;
        transfer->sizeLimit = _sizeLimit;
    }
    {
        std::lock_guard<std::mutex> lock(s_fakeMutex);
        if (s_fake) {
            // Comes before the type check, so the fake also records requests of an unknown type.
            // The entry's transfer stays 0, which tells abandon that there is nothing to cancel.
            s_fake->record(id, *request);
            return;
        }
    }

    const HttpRequest::Type type = request->getRequestType();
    if (type != HttpRequest::Type::GET && type != HttpRequest::Type::POST && type != HttpRequest::Type::PUT &&
        type != HttpRequest::Type::DELETE) {
        // Posted instead of delivered directly, so that even a refusal never runs the callback
        // inside send.
        detail::postToMainThread([id] { deliverToInstance(id, decide(false, 0, {}, "Unknown request type")); });
        return;
    }
    transfer->url = request->getUrl();
    transfer->requestId = id;
    transfer->type = type;
    transfer->headers = request->getHeaders();
    const char* data = request->getRequestData();
    transfer->body.assign(data, data + request->getRequestDataSize());

    const auto transferId = detail::TransferEngine::instance().start(transfer);
    std::lock_guard<std::mutex> lock(_mutex);
    // Looked up again because the lock was not held during start. If the entry has gone, deliver
    // will ignore the result.
    auto it = _pending.find(id);
    if (it != _pending.end()) it->second.transfer = transferId;
}

void HttpClient::deliver(std::uint64_t id, Outcome outcome)
{
    HttpRequest* request = nullptr;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto it = _pending.find(id);
        if (it == _pending.end()) return;
        request = it->second.request;
        // Erasing first makes this the sole delivery and passes the retained reference to this
        // function. The lock ends before the callback, which may call send or other methods that
        // take it.
        _pending.erase(it);
    }
    auto* response = new HttpResponse(request);
    response->setSucceed(outcome.succeed);
    response->setResponseCode(outcome.code);
    response->setErrorBuffer(outcome.error);
    response->setResponseData(std::move(outcome.data));
    ccHttpRequestCallback callback = request->getCallback();
    if (callback) callback(this, response);
    // From here on only locals are used; keep it so, since the callback may have called
    // destroyInstance.
    response->release();
    request->release();
}

void HttpClient::abandon(std::uint64_t id)
{
    Pending pending;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto it = _pending.find(id);
        if (it == _pending.end()) return;
        pending = it->second;
        _pending.erase(it);
    }
    if (pending.transfer) detail::TransferEngine::instance().cancel(pending.transfer);
    pending.request->release();
}

void HttpClient::abandonAll()
{
    std::map<std::uint64_t, Pending> pending;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Empties _pending in one step, so cancelling and releasing happen without the lock.
        pending.swap(_pending);
    }
    for (auto& entry : pending) {
        if (entry.second.transfer) detail::TransferEngine::instance().cancel(entry.second.transfer);
        entry.second.request->release();
    }
}

// ---- fake transport ------------------------------------------------------------

FakeHttpTransport::FakeHttpTransport()
{
    std::lock_guard<std::mutex> lock(s_fakeMutex);
    s_fake = this;
}

FakeHttpTransport::~FakeHttpTransport()
{
    {
        std::lock_guard<std::mutex> lock(s_fakeMutex);
        // A newer fake may have taken over; it must stay installed when an older one is destroyed.
        if (s_fake == this) s_fake = nullptr;
    }
    std::vector<std::uint64_t> unanswered;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (const auto& entry : _entries) {
            // Answered requests are left alone, as their outcome is already queued and will still
            // be delivered.
            if (!entry.request.answered) unanswered.push_back(entry.id);
        }
    }
    if (s_instance) {
        for (auto id : unanswered) s_instance->abandon(id);
    }
}

void FakeHttpTransport::record(std::uint64_t id, const HttpRequest& request)
{
    Entry entry;
    entry.id = id;
    entry.request.url = request.getUrl();
    entry.request.method = request.getRequestType();
    entry.request.headers = request.getHeaders();
    const char* data = const_cast<HttpRequest&>(request).getRequestData();
    entry.request.body.assign(data ? data : "", request.getRequestDataSize());
    entry.request.tag = request.getTag();
    std::lock_guard<std::mutex> lock(_mutex);
    _entries.push_back(std::move(entry));
}

std::size_t FakeHttpTransport::count() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _entries.size();
}

FakeHttpTransport::Request FakeHttpTransport::request(std::size_t index) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return index < _entries.size() ? _entries[index].request : Request{};
}

bool FakeHttpTransport::respond(std::size_t index, long status, const std::string& body)
{
    return answer(index, true, status, body, "");
}

bool FakeHttpTransport::fail(std::size_t index, const std::string& message)
{
    // Without the substitute text, decide would report an empty message as "No answer".
    return answer(index, false, 0, "", message.empty() ? "Failed to connect" : message);
}

bool FakeHttpTransport::answer(std::size_t index, bool answered, long status, const std::string& body,
                               const std::string& message)
{
    std::uint64_t id = 0;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Marked under the lock before posting, so each recorded request is answered at most once.
        // True means the outcome was queued; if the request was abandoned meanwhile, deliver drops
        // it.
        if (index >= _entries.size() || _entries[index].request.answered) return false;
        _entries[index].request.answered = true;
        id = _entries[index].id;
    }
    HttpClient::Outcome outcome =
        HttpClient::decide(answered, status, std::vector<char>(body.begin(), body.end()), message);
    detail::postToMainThread([id, outcome = std::move(outcome)]() mutable { deliverToInstance(id, std::move(outcome)); });
    return true;
}

} // namespace network
} // namespace cocos2d
