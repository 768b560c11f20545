// One HTTP request for HttpClient: what to send and whom to tell about the answer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"

// <windows.h> defines DELETE as a macro, which would break the request type below.
#if defined(_WIN32) && defined(DELETE)
#undef DELETE
#endif

namespace cocos2d {
namespace network {

class HttpClient;
class HttpResponse;

using ccHttpRequestCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

// Made with new (reference count 1); HttpClient::send retains it until the callback
// has run, so the caller may release it right after sending. Main thread only.
class HttpRequest : public Ref {
public:
    enum class Type { GET, POST, PUT, DELETE, UNKNOWN };

    HttpRequest() = default;

    void setRequestType(Type type) { _type = type; }
    Type getRequestType() const { return _type; }

    void setUrl(const std::string& url) { _url = url; }
    const char* getUrl() const { return _url.c_str(); }

    // The body, copied byte for byte (embedded zero bytes included).
    void setRequestData(const char* data, std::size_t length)
    {
        if (data && length > 0) {
            _data.assign(data, data + length);
        } else {
            _data.clear();
        }
    }
    char* getRequestData() { return _data.empty() ? nullptr : _data.data(); }
    std::size_t getRequestDataSize() const { return _data.size(); }

    // A label for the caller's own use; it comes back with the response.
    void setTag(const char* tag) { _tag = tag ? tag : ""; }
    void setTag(const std::string& tag) { _tag = tag; }
    const char* getTag() const { return _tag.c_str(); }

    // Header lines ("Name: value"), sent as given, one line each.
    void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
    std::vector<std::string> getHeaders() const { return _headers; }

    void setResponseCallback(const ccHttpRequestCallback& callback) { _callback = callback; }
    const ccHttpRequestCallback& getCallback() const { return _callback; }

private:
    Type _type = Type::UNKNOWN;
    std::string _url;
    std::vector<char> _data;
    std::string _tag;
    std::vector<std::string> _headers;
    ccHttpRequestCallback _callback;
};

} // namespace network
} // namespace cocos2d
