// The outcome of one HttpRequest, handed to its callback on the main thread.
#pragma once

#include <string>
#include <vector>

#include "base/Ref.h"
#include "network/HttpRequest.h"

namespace cocos2d {
namespace network {

// Success means the server answered with a status of 200-299: the code is that
// status and the data is the body. Any other status fails with that status as the
// code and "HTTP status N" as the error text. When no HTTP answer came at all (name
// lookup, connection, TLS, time-out, reset) the code is -1 and the error text is the
// transport's own description.
class HttpResponse : public Ref {
public:
    // Keeps the request alive as long as the response.
    explicit HttpResponse(HttpRequest* request) : _request(request) { CC_SAFE_RETAIN(_request); }
    ~HttpResponse() override { CC_SAFE_RELEASE(_request); }

    HttpRequest* getHttpRequest() const { return _request; }
    bool isSucceed() const { return _succeed; }
    long getResponseCode() const { return _responseCode; }
    const char* getErrorBuffer() const { return _errorBuffer.c_str(); }
    std::vector<char>* getResponseData() { return &_responseData; }
    std::string getResponseDataString() const { return std::string(_responseData.begin(), _responseData.end()); }

    void setSucceed(bool succeed) { _succeed = succeed; }
    void setResponseCode(long code) { _responseCode = code; }
    void setErrorBuffer(const std::string& text) { _errorBuffer = text; }
    void setResponseData(std::vector<char> data) { _responseData = std::move(data); }

private:
    HttpRequest* _request = nullptr;
    bool _succeed = false;
    long _responseCode = -1;
    std::string _errorBuffer;
    std::vector<char> _responseData;
};

} // namespace network
} // namespace cocos2d
