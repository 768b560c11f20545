#include "courses/HttpManager.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "cocostudio/CocoStudio.h"
#include "network/TrustedCertificates.h"
#include "platform/JsonRead.h"

#include "app/CommonTools.h"
#include "app/SFAnimation.h"
#include "app/TipsManager.h"
#include "app/UIHelpers.h"

using namespace cocos2d;
using namespace cocos2d::network;

// Both come from the build's cache settings CLASSBRIDGE_COURSE_SERVER and
// CLASSBRIDGE_COURSE_CA.
#if !defined(CLASSBRIDGE_BUILTIN_COURSE_SERVER) || !defined(CLASSBRIDGE_BUILTIN_COURSE_CA)
#error "the build defines the course server's address and CA file for this file"
#endif

namespace {

const char* const kApiPath = "/api/v1/";
const char* const kPanelsLayout = "Panels.csb";
const char* const kLoadingAnimation = "NetLoading";
const char* const kServerVariable = "CLASSBRIDGE_COURSE_SERVER";

// The reply's top level as the client reads it. False when the reply cannot be
// read: not JSON, a top level that is not an object, a "code" that is not a
// number in the int range, or, with "code" not 0, a "msg" that is neither text
// nor null.
bool readReply(const std::vector<char>& bytes, Json::Value& root, int& code, std::string& message)
{
    const char* begin = bytes.empty() ? nullptr : bytes.data();
    if (!jsonread::parse(begin, begin ? begin + bytes.size() : nullptr, root)) return false;
    if (!root.isObject()) return false;

    code = 0;  // a missing "code" counts as success
    if (jsonread::hasMember(root, "code")) {
        const Json::Value& value = jsonread::member(root, "code");
        // Numbers only (no true/false, no null); a fraction is cut as an int read.
        if (!value.isNumeric() || !value.isConvertibleTo(Json::intValue)) return false;
        code = value.asInt();
    }
    if (code != 0) {
        const Json::Value& msg = jsonread::member(root, "msg");
        if (!msg.isString() && !msg.isNull()) return false;
        message = msg.isString() ? msg.asString() : std::string();
    }
    return true;
}

bool isDecimalPort(const std::string& text)
{
    if (text.empty() || text.size() > 5 || text[0] == '0') return false;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return std::atoi(text.c_str()) <= 65535;
}

} // namespace

HttpManager* HttpManager::getInstance()
{
    static HttpManager* instance = [] {
        auto* manager = new HttpManager();
        if (!manager->init()) {
            delete manager;
            return static_cast<HttpManager*>(nullptr);
        }
        return manager;
    }();
    return instance;
}

HttpManager::~HttpManager()
{
    setLoadingNode(nullptr);
}

bool HttpManager::init()
{
    setLoadingNode(nullptr);

    _baseUrl = builtInBaseUrl();
    if (const char* given = std::getenv(kServerVariable)) {
        const std::string value(given);
        if (isAcceptedServerOverride(value)) {
            _baseUrl = value;
            CCLOG("HttpManager: course server %s (from %s)", value.c_str(), kServerVariable);
        } else if (!value.empty()) {
            CCLOG("HttpManager: %s=\"%s\" ignored (only https://127.0.0.1:<port> or https://localhost:<port>); "
                  "the course server stays %s",
                  kServerVariable, value.c_str(), _baseUrl.c_str());
        }
    }

    // Only a program of this build trusts the CA of the build's own course server.
    const std::string caFile = builtInCAFile();
    if (!caFile.empty()) addTrustedCertificates(caFile);
    return true;
}

// ---- requests ----

void HttpManager::sendRequest(const SuccessCallback& onSuccess, const FailCallback& onFail,
                              const std::string& requestName, const Parameters& parameters)
{
    showLoading();
    successCallback = onSuccess;
    failCallback = onFail;

    HttpRequest* request = createRequest(HttpRequest::Type::POST, requestName);
    const std::string body = buildBody(parameters);
    request->setRequestData(body.data(), body.size());
    HttpClient::getInstance()->send(request);
    request->release();
}

HttpRequest* HttpManager::createRequest(HttpRequest::Type type, const std::string& requestName)
{
    auto* request = new HttpRequest();
    request->setHeaders({StringUtils::format("token:%s", token.c_str())});
    request->setUrl(_baseUrl + kApiPath + requestName);
    request->setRequestType(type);
    request->setTag(requestName);
    // The client is never destroyed, so the callback may keep a plain pointer.
    request->setResponseCallback([this, requestName](HttpClient* client, HttpResponse* response) {
        onHttpResponse(client, response, requestName);
    });
    return request;
}

std::string HttpManager::buildBody(const Parameters& parameters)
{
    std::string body;
    for (const auto& pair : parameters) body += StringUtils::format("%s=%s&", pair.first.c_str(), pair.second.c_str());
    if (!body.empty()) body.pop_back();
    return body;
}

// ---- replies ----

void HttpManager::onHttpResponse(HttpClient*, HttpResponse* response, const std::string& requestName)
{
    // The first reply to arrive takes the panel, whichever request it answers.
    removeLoading();

    if (!response) {
        CCLOG("no request for success!!!!!");
        return;
    }
    if (!response->isSucceed()) {
        // -1: no answer from the server at all (connection, name, certificate,
        // time-out, cut short). Any other code is an HTTP status: the log only.
        if (response->getResponseCode() == -1) TipsManager::getInstance()->showTipByKey("HttpStr1");
        CCLOG("error buffer: %s", response->getErrorBuffer());
        return;
    }

    Json::Value root;
    int code = 0;
    std::string message;
    if (!readReply(*response->getResponseData(), root, code, message)) {
        showUnreadable(requestName);
        return;
    }
    if (code == 0) {
        dispatchSuccess(requestName, jsonread::member(root, "data"));
    } else {
        dispatchFail(code, requestName, message);
    }
}

void HttpManager::dispatchSuccess(const std::string& requestName, const Json::Value& data)
{
    // A copy runs: the callback may send the next request, which replaces the
    // stored one while it runs.
    if (SuccessCallback callback = successCallback) callback(requestName, data);
}

void HttpManager::dispatchFail(int code, const std::string&, const std::string& message)
{
    if (FailCallback callback = failCallback) {
        callback(code, message);
        return;
    }
    // The server's text is shown as it is, never used as a format.
    TipsManager::getInstance()->showTip(message);
}

void HttpManager::showUnreadable(const std::string& requestName)
{
    const std::string text = CommonTools::getPlistString("Strings.plist", "HttpStr2");
    // A text that does not take exactly the request name is shown unformatted.
    TipsManager::getInstance()->showTip(CommonTools::formatTakes(text, "s") ? StringUtils::format(text.c_str(), requestName.c_str())
                                                           : text);
}

// ---- the waiting panel ----

void HttpManager::showLoading()
{
    removeLoading();

    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return;
    Node* panel = CSLoader::createNode(kPanelsLayout);
    if (!panel) return;
    setLoadingNode(panel);
    scene->addChild(panel, kLoadingZOrder);

    Node* shade = seekWidgetByName(panel, "Panel1");
    if (!shade) return;
    shade->setVisible(true);
    if (Node* anchor = seekWidgetByName(shade, "PosNode")) {
        SFAnimation::getInstance()->playAnimation(anchor, kLoadingAnimation, true, nullptr, false);
    }
}

void HttpManager::removeLoading()
{
    Node* panel = loadingNode;
    if (!panel) return;
    loadingNode = nullptr;
    // Without a parent (its scene has gone) there is nothing to remove it from.
    panel->removeFromParentAndCleanup(true);
    panel->release();
}

void HttpManager::setLoadingNode(Node* node)
{
    CC_SAFE_RETAIN(node);
    CC_SAFE_RELEASE(loadingNode);
    loadingNode = node;
}

// ---- the server's address ----

std::string HttpManager::builtInBaseUrl()
{
    return CLASSBRIDGE_BUILTIN_COURSE_SERVER;
}

std::string HttpManager::builtInCAFile()
{
    return CLASSBRIDGE_BUILTIN_COURSE_CA;
}

bool HttpManager::isAcceptedServerOverride(const std::string& value)
{
    for (const std::string prefix : {"https://127.0.0.1:", "https://localhost:"}) {
        if (value.compare(0, prefix.size(), prefix) == 0) return isDecimalPort(value.substr(prefix.size()));
    }
    return false;
}
