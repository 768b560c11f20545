// The course server's client. A request has a name and form parameters; it is
// posted to <base address>/api/v1/<name> with the engine's HTTP client while a
// waiting panel lies over the running scene. The JSON reply's "data" goes to the
// success callback ("code" 0 or missing), its "code" and "msg" to the failure
// callback, or, when none is set, into a message box. A request that got no answer
// at all shows "HttpStr1", a reply that cannot be read "HttpStr2"; neither calls a
// callback. One pair of callbacks serves every request: each request replaces the
// pair of the one before, and every reply goes to the pair stored last.
#pragma once

#include <functional>
#include <map>
#include <string>

#include <json/json.h>

#include "cocos2d.h"

class HttpManager : public cocos2d::Ref {
public:
    using SuccessCallback = std::function<void(const std::string& requestName, const Json::Value& data)>;
    using FailCallback = std::function<void(int code, const std::string& message)>;
    using Parameters = std::map<std::string, std::string>;

    // Drawing order of the waiting panel.
    static constexpr int kLoadingZOrder = 105;

    // Created on first use and initialised, kept until the process ends.
    static HttpManager* getInstance();
    ~HttpManager() override;
    // Forgets the waiting panel, takes the base address from the build (or from a
    // loopback CLASSBRIDGE_COURSE_SERVER in the environment, see below) and trusts
    // the build's course CA file besides the system store. True.
    virtual bool init();

    // Shows the waiting panel, stores both callbacks (either may be empty; both
    // replace the stored ones) and posts the request. Returns at once; the reply
    // arrives at a later tick.
    void sendRequest(const SuccessCallback& successCallback, const FailCallback& failCallback,
                     const std::string& requestName, const Parameters& parameters);
    // A new request (reference count 1) to base + "/api/v1/" + requestName, of the
    // type, with the one header line "token:" + token, tagged with the request name,
    // answered through onHttpResponse. The body is the caller's.
    cocos2d::network::HttpRequest* createRequest(cocos2d::network::HttpRequest::Type type,
                                                 const std::string& requestName);
    // The engine's answer to the request of that name (see the file comment).
    void onHttpResponse(cocos2d::network::HttpClient* client, cocos2d::network::HttpResponse* response,
                        const std::string& requestName);
    // Calls the success callback when one is set.
    void dispatchSuccess(const std::string& requestName, const Json::Value& data);
    // Calls the failure callback when one is set; otherwise shows the message as it
    // is in a message box.
    void dispatchFail(int code, const std::string& requestName, const std::string& message);
    // Replaces the waiting panel: "Panels.csb" on the running scene with its
    // "Panel1" shown and "NetLoading" playing at "PosNode". No running scene: no
    // panel.
    void showLoading();

    // The form body: "key=value" pairs joined by "&", keys in byte order, written
    // as they are (no escaping); "" for no parameters.
    static std::string buildBody(const Parameters& parameters);

    // ---- the server's address ----
    // The base address the build was configured with (CLASSBRIDGE_COURSE_SERVER):
    // scheme and host, no trailing slash.
    static std::string builtInBaseUrl();
    // The CA file the build was configured with (CLASSBRIDGE_COURSE_CA); "" for
    // the system store alone.
    static std::string builtInCAFile();
    // Whether init takes an environment value of CLASSBRIDGE_COURSE_SERVER in place
    // of the built-in address: exactly "https://127.0.0.1:<port>" or
    // "https://localhost:<port>", port 1 to 65535 without leading zeros. Trust
    // stays as it is, so such a value can only reach a server on this machine that
    // passes the certificate check.
    static bool isAcceptedServerOverride(const std::string& value);
    // The address requests go to. The setter is for tests, the benchmark and the
    // coursefetch tool; the program itself never changes the address.
    const std::string& getBaseUrl() const { return _baseUrl; }
    void setBaseUrl(const std::string& baseUrl) { _baseUrl = baseUrl; }

    // ---- state ----
    // Called for a reply whose "code" is 0; replaced by every sendRequest.
    SuccessCallback successCallback;
    // Called for a reply whose "code" is not 0; may be empty; replaced by every
    // sendRequest.
    FailCallback failCallback;
    // Sent after "token:" in the request header; empty, and nothing sets it.
    std::string token;
    // The waiting panel on screen, or null. The client holds a reference of its
    // own for as long as it keeps the pointer, so removing the panel is safe even
    // after its scene has gone; only the client changes it.
    cocos2d::Node* loadingNode = nullptr;

private:
    HttpManager() = default;

    // Removes the waiting panel from its parent (when it still has one) and lets go
    // of it.
    void removeLoading();
    void setLoadingNode(cocos2d::Node* node);
    // The message box of a reply that cannot be read: "HttpStr2" with the request
    // name.
    void showUnreadable(const std::string& requestName);

    std::string _baseUrl;
};
