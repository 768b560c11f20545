// The course-server client against the engine's fake transport: what goes on the
// wire, the waiting panel, how every kind of reply ends (callback, box, log), which
// callbacks a reply reaches, and the server address of the build and the
// environment.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "app/SFAnimation.h"
#include "network/NetworkTesting.h"
#include "network/TrustedCertificates.h"
#include "platform/JsonRead.h"
#include "support/LoopbackServer.h"
#include "test_http_manager_fixture.h"

using namespace cocos2d;
using namespace cocos2d::network;
using httptest::Calls;

namespace {

Json::Value json(const std::string& text)
{
    Json::Value value;
    jsonread::parse(text, value);
    return value;
}

class HttpManagerFake : public httptest::HttpManagerTest {
protected:
    void SetUp() override
    {
        HttpManagerTest::SetUp();
        http->setBaseUrl("https://courses.test");
    }

    // The request's panel (if any) and the reply in the next tick.
    void answer(std::size_t index, long status, const std::string& body)
    {
        ASSERT_TRUE(fake.respond(index, status, body));
        stage.step();
    }

    cbtest::LoopbackNetwork network;  // nothing can leave the machine, even by mistake
    FakeHttpTransport fake;
};

// ---- the wire ----

TEST_F(HttpManagerFake, EachRequestIsOnePostOfItsFormBodyWithOneEmptyTokenHeaderAndItsNameAsTag)
{
    struct Case {
        const char* what;
        std::string name;
        HttpManager::Parameters parameters;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"the course list", "getCourse", {{"subject", "1"}, {"grade", "2"}}, "grade=2&subject=1"},
        {"no parameters", "getCourse", {}, ""},
        {"keys in byte order", "getCourse", {{"zeta", "3"}, {"alpha", "1"}, {"Mid", "2"}}, "Mid=2&alpha=1&zeta=3"},
        {"bytes above ASCII sort last", "getCourse", {{"\xC3\xA9", "2"}, {"z", "1"}}, "z=1&\xC3\xA9=2"},
        {"nothing escaped", "getCourse", {{"k", "a b&c=d%20"}}, "k=a b&c=d%20"},
        {"an empty value", "getCourse", {{"grade", ""}}, "grade="},
        {"another name, appended as it is", "get Other/x", {{"a", "1"}}, "a=1"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        http->sendRequest(nullptr, nullptr, c.name, c.parameters);
        ASSERT_EQ(fake.count(), i + 1);
        const FakeHttpTransport::Request sent = fake.request(i);
        EXPECT_EQ(sent.method, HttpRequest::Type::POST);
        EXPECT_EQ(sent.url, "https://courses.test/api/v1/" + c.name);
        EXPECT_EQ(sent.headers, std::vector<std::string>{"token:"});
        EXPECT_EQ(sent.tag, c.name);
        EXPECT_EQ(sent.body, c.body);
        EXPECT_EQ(HttpManager::buildBody(c.parameters), c.body);
    }
    EXPECT_EQ(http->token, "");
}

TEST_F(HttpManagerFake, ARequestIsMadeWithItsTypeAddressHeaderTagAndAnswerPath)
{
    HttpRequest* request = http->createRequest(HttpRequest::Type::GET, "getCourse");
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->getReferenceCount(), 1u);
    EXPECT_EQ(request->getRequestType(), HttpRequest::Type::GET);
    EXPECT_EQ(std::string(request->getUrl()), "https://courses.test/api/v1/getCourse");
    EXPECT_EQ(request->getHeaders(), std::vector<std::string>{"token:"});
    EXPECT_EQ(std::string(request->getTag()), "getCourse");
    EXPECT_EQ(request->getRequestDataSize(), 0u);

    // Its answer goes through the client's reply handling under the request's name.
    Calls calls;
    http->successCallback = calls.onSuccess();
    HttpClient::getInstance()->send(request);
    request->release();
    answer(0, 200, R"({"code":0,"data":7})");
    ASSERT_EQ(calls.successes.size(), 1u);
    EXPECT_EQ(calls.successes[0].first, "getCourse");
    EXPECT_EQ(calls.successes[0].second, Json::Value(7));
}

// ---- the waiting panel ----

TEST_F(HttpManagerFake, TheWaitingPanelPlaysNetLoadingOverTheSceneUntilTheFirstReply)
{
    http->sendRequest(nullptr, nullptr, "getCourse", {{"grade", "1"}});
    ASSERT_EQ(panels().size(), 1u);
    Node* first = panels()[0];
    EXPECT_EQ(http->loadingNode, first);
    EXPECT_EQ(first->getParent(), stage.runningScene());
    EXPECT_EQ(first->getLocalZOrder(), 105);
    Node* shade = seekWidgetByName(first, "Panel1");
    Node* anchor = seekWidgetByName(shade, "PosNode");
    ASSERT_NE(anchor, nullptr);
    EXPECT_TRUE(cbtest::isShown(shade));

    // "NetLoading" plays on a sprite at the anchor, inside the panel, not modal.
    auto animationSprite = [&]() -> Sprite* {
        for (Node* child : shade->getChildren()) {
            if (auto* sprite = dynamic_cast<Sprite*>(child); sprite && stage.actionCount(sprite) > 0) return sprite;
        }
        return nullptr;
    };
    Sprite* sprite = animationSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getPosition(), anchor->getPosition());
    EXPECT_EQ(SFAnimation::getInstance()->getModalPanel(), nullptr);
    auto framePath = [&] { return sprite->getTexture() ? sprite->getTexture()->getPath() : std::string(); };
    const std::string atStart = framePath();
    EXPECT_NE(atStart.find("NetLoading/NetLoading1.png"), std::string::npos) << atStart;
    stage.advance(0.25f);
    EXPECT_NE(framePath(), atStart) << "the frames move on";
    EXPECT_NE(framePath().find("NetLoading/NetLoading"), std::string::npos);

    // A second request replaces the panel.
    http->sendRequest(nullptr, nullptr, "getCourse", {{"grade", "2"}});
    ASSERT_EQ(panels().size(), 1u);
    EXPECT_NE(panels()[0], first);
    EXPECT_EQ(http->loadingNode, panels()[0]);

    // The first reply to arrive takes it away; the second finds nothing to remove.
    answer(0, 200, R"({"code":0})");
    EXPECT_TRUE(panels().empty());
    EXPECT_EQ(http->loadingNode, nullptr);
    answer(1, 200, R"({"code":0})");
    EXPECT_TRUE(panels().empty());
}

TEST_F(HttpManagerFake, APanelWhoseSceneWasReplacedBeforeTheReplyGoesQuietly)
{
    Calls calls;
    http->sendRequest(calls.onSuccess(), nullptr, "getCourse", {});
    ASSERT_NE(http->loadingNode, nullptr);
    stage.run(Scene::create());
    stage.advance(0.2f);  // the old scene is gone by now
    EXPECT_EQ(http->loadingNode->getParent(), nullptr);

    answer(0, 200, R"({"code":0,"data":[]})");
    EXPECT_EQ(http->loadingNode, nullptr);
    EXPECT_TRUE(panels().empty());
    EXPECT_EQ(calls.successes.size(), 1u);
}

TEST_F(HttpManagerFake, WithoutARunningSceneNoPanelIsShownAndTheRequestStillGoesOut)
{
    Director::getInstance()->reset();  // no scene at all
    ASSERT_EQ(Director::getInstance()->getRunningScene(), nullptr);
    Calls calls;
    http->sendRequest(calls.onSuccess(), calls.onFail(), "getCourse", {{"grade", "1"}});
    EXPECT_EQ(http->loadingNode, nullptr);
    ASSERT_EQ(fake.count(), 1u);
    answer(0, 200, R"({"code":0,"data":1})");
    ASSERT_EQ(calls.successes.size(), 1u);

    // Replies that would show a box find no scene to show it on.
    http->sendRequest(nullptr, nullptr, "getCourse", {});
    ASSERT_TRUE(fake.fail(1));
    stage.step();
    http->sendRequest(nullptr, nullptr, "getCourse", {});
    answer(2, 200, "not json");
    EXPECT_EQ(http->loadingNode, nullptr);
}

// ---- replies ----

TEST_F(HttpManagerFake, EveryKindOfReplyEndsInItsCallbackBoxOrLogLine)
{
    struct Case {
        const char* what;
        long status;        // 0: no answer at all (the transport's -1)
        std::string body;   // or the transport's message when status is 0
        bool failCallbackSet;
        std::vector<std::string> boxes;
        std::string success;               // JSON of the data handed over; "" = no success call
        std::vector<std::pair<int, std::string>> failures;
        std::string logLine;               // "" = no "error buffer" line
    };
    const std::string nested(100000, '[');
    const std::string unreadable = httptest::kUnreadableGetCourse;
    const std::vector<Case> cases = {
        // Not JSON at all.
        {"empty body", 200, "", false, {unreadable}, "", {}, ""},
        {"plain text", 200, "Service unavailable", false, {unreadable}, "", {}, ""},
        {"an HTML page with 200", 200, "<html><body><h1>Welcome</h1></body></html>", false, {unreadable}, "", {}, ""},
        {"100 000 nested [", 200, nested, true, {unreadable}, "", {}, ""},
        // JSON of the wrong shape.
        {"top level an array", 200, "[]", false, {unreadable}, "", {}, ""},
        {"top level a text", 200, R"("x")", false, {unreadable}, "", {}, ""},
        {"top level a number", 200, "5", false, {unreadable}, "", {}, ""},
        {"code a text", 200, R"({"code":"x","msg":"m"})", true, {unreadable}, "", {}, ""},
        {"code out of the int range", 200, R"({"code":1e12,"msg":"m"})", true, {unreadable}, "", {}, ""},
        {"code an object", 200, R"({"code":{}})", true, {unreadable}, "", {}, ""},
        {"code true", 200, R"({"code":true})", true, {unreadable}, "", {}, ""},
        {"code null", 200, R"({"code":null})", true, {unreadable}, "", {}, ""},
        {"msg an array", 200, R"({"code":5,"msg":[]})", true, {unreadable}, "", {}, ""},
        {"msg an object", 200, R"({"code":5,"msg":{"t":1}})", false, {unreadable}, "", {}, ""},
        {"msg a number", 200, R"({"code":5,"msg":7})", false, {unreadable}, "", {}, ""},
        // Success.
        {"code 0 without data", 200, R"({"code":0,"msg":"ok"})", true, {}, "null", {}, ""},
        {"no code at all", 200, R"({"data":{"a":1}})", true, {}, R"({"a":1})", {}, ""},
        {"empty object", 200, "{}", false, {}, "null", {}, ""},
        {"code 0 with a list", 200, R"({"code":0,"msg":"ok","data":[{"id":1101},2]})", true, {},
         R"([{"id":1101},2])", {}, ""},
        {"msg not read when code is 0", 200, R"({"code":0,"msg":[],"data":"d"})", false, {}, R"("d")", {}, ""},
        {"code 0.0", 200, R"({"code":0.0,"data":1})", false, {}, "1", {}, ""},
        // Refusals.
        {"refusal, no failure callback", 200, R"({"code":5,"msg":"token expired"})", false, {"token expired"}, "", {},
         ""},
        {"refusal, failure callback", 200, R"({"code":5,"msg":"token expired"})", true, {}, "",
         {{5, "token expired"}}, ""},
        {"msg shown as text, never as a format", 200, R"({"code":5,"msg":"100% %s %n %d"})", false,
         {"100% %s %n %d"}, "", {}, ""},
        {"msg missing", 200, R"({"code":5})", false, {""}, "", {}, ""},
        {"msg null", 200, R"({"code":5,"msg":null})", true, {}, "", {{5, ""}}, ""},
        {"a fractional code read as an int", 200, R"({"code":2.7,"msg":"m"})", true, {}, "", {{2, "m"}}, ""},
        {"the server's own -1 is a refusal", 200, R"({"code":-1,"msg":"m"})", true, {}, "", {{-1, "m"}}, ""},
        // HTTP statuses other than 2xx: the log only, whatever the body says.
        {"404", 404, R"({"code":0,"data":[]})", true, {}, "", {}, "error buffer: HTTP status 404"},
        {"500 with JSON", 500, R"({"code":3,"msg":"internal"})", false, {}, "", {}, "error buffer: HTTP status 500"},
        // No answer at all.
        {"no answer", 0, "Failed to connect to 127.0.0.1 port 9", true, {httptest::kHttpStr1}, "", {},
         "error buffer: Failed to connect to 127.0.0.1 port 9"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        stage.run(Scene::create());  // a clean scene: no boxes from the row before
        Calls calls;
        cbtest::LogRecorder log;
        http->sendRequest(calls.onSuccess(), c.failCallbackSet ? calls.onFail() : nullptr, "getCourse",
                          {{"grade", "1"}, {"subject", "1"}});
        ASSERT_EQ(panels().size(), 1u);
        if (c.status == 0) {
            ASSERT_TRUE(fake.fail(i, c.body));
            stage.step();
        } else {
            answer(i, c.status, c.body);
        }

        EXPECT_TRUE(panels().empty()) << "the panel goes with every reply";
        EXPECT_EQ(boxTexts(), c.boxes);
        if (c.success.empty()) {
            EXPECT_TRUE(calls.successes.empty());
        } else {
            EXPECT_EQ(calls.successes.size(), 1u);
            if (calls.successes.size() == 1) {
                EXPECT_EQ(calls.successes[0].first, "getCourse");
                EXPECT_EQ(calls.successes[0].second, json(c.success)) << calls.successes[0].second.toStyledString();
            }
        }
        EXPECT_EQ(calls.failures, c.failures);
        if (c.logLine.empty()) {
            EXPECT_EQ(log.count("error buffer:"), 0u);
        } else {
            EXPECT_EQ(log.count("error buffer:"), 1u);
            EXPECT_TRUE(log.contains(c.logLine));
        }
    }
}

TEST_F(HttpManagerFake, AMissingResponseIsLoggedAndEndsNothingElse)
{
    Calls calls;
    http->sendRequest(calls.onSuccess(), calls.onFail(), "getCourse", {});
    cbtest::LogRecorder log;
    http->onHttpResponse(HttpClient::getInstance(), nullptr, "getCourse");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"no request for success!!!!!"});
    EXPECT_TRUE(panels().empty());
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_TRUE(calls.none());
}

TEST_F(HttpManagerFake, AnUnreadableReplyBoxIsFormattedOnlyFromATextThatTakesTheName)
{
    struct Case {
        const char* text;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"Reply to %s unreadable (100%%).", "Reply to getCourse unreadable (100%)."},
        {"[%-12s]", "[getCourse   ]"},
        {"No name here.", "No name here."},
        {"%s and %s", "%s and %s"},
        {"%d of %s", "%d of %s"},
        {"%*s", "%*s"},
        {"%n%s", "%n%s"},
        {"trailing %", "trailing %"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].text);
        ValueMap strings;
        strings["HttpStr2"] = Value(cases[i].text);
        folder.writePlist("Strings.plist", strings);  // the folder's root comes before the shipped texts
        stage.run(Scene::create());
        http->sendRequest(nullptr, nullptr, "getCourse", {});
        answer(i, 200, "garbage");
        EXPECT_EQ(boxTexts(), std::vector<std::string>{cases[i].shown});
    }
}

TEST_F(HttpManagerFake, RepliesGoToTheCallbacksStoredLastUnderTheirOwnRequestNames)
{
    Calls firstPair, secondPair;
    http->sendRequest(firstPair.onSuccess(), firstPair.onFail(), "getCourse", {{"grade", "1"}});
    http->sendRequest(secondPair.onSuccess(), secondPair.onFail(), "getLesson", {{"grade", "2"}});
    ASSERT_EQ(fake.count(), 2u);

    answer(0, 200, R"({"code":0,"data":"one"})");
    EXPECT_TRUE(panels().empty()) << "the first reply takes the panel of the second request";
    answer(1, 200, R"({"code":0,"data":"two"})");
    EXPECT_TRUE(firstPair.none());
    ASSERT_EQ(secondPair.successes.size(), 2u);
    EXPECT_EQ(secondPair.successes[0], std::make_pair(std::string("getCourse"), Json::Value("one")));
    EXPECT_EQ(secondPair.successes[1], std::make_pair(std::string("getLesson"), Json::Value("two")));

    // Refusals the same way; an empty failure callback sent last means boxes.
    Calls third;
    http->sendRequest(third.onSuccess(), third.onFail(), "getCourse", {});
    http->sendRequest(third.onSuccess(), nullptr, "getCourse", {});
    answer(2, 200, R"({"code":5,"msg":"first"})");
    answer(3, 200, R"({"code":6,"msg":"second"})");
    EXPECT_TRUE(third.none());
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"first", "second"}));

    // The callbacks stay after a reply until the next request replaces them.
    EXPECT_TRUE(static_cast<bool>(http->successCallback));
    EXPECT_FALSE(static_cast<bool>(http->failCallback));
}

TEST_F(HttpManagerFake, ASuccessCallbackMaySendTheNextRequestWhileItRuns)
{
    // The course list asks grade after grade this way, each from the reply before.
    std::vector<std::string> seen;
    std::function<void(int)> ask = [&](int grade) {
        http->sendRequest(
            [&, grade](const std::string&, const Json::Value& data) {
                // Sending replaces the stored callback, this one, while it runs.
                if (grade < 3) ask(grade + 1);
                seen.push_back(std::to_string(grade) + ":" + data.asString());
            },
            nullptr, "getCourse", {{"grade", std::to_string(grade)}, {"subject", "1"}});
    };
    ask(1);
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(fake.count(), i + 1);
        EXPECT_EQ(fake.request(i).body, "grade=" + std::to_string(i + 1) + "&subject=1");
        answer(i, 200, R"({"code":0,"data":"ok"})");
        EXPECT_EQ(panels().size(), i < 2 ? 1u : 0u) << "the next request shows its own panel";
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1:ok", "2:ok", "3:ok"}));
}

// ---- the server's address ----

class HttpManagerAddress : public httptest::HttpManagerTest {
protected:
    void TearDown() override
    {
        unsetenv("CLASSBRIDGE_COURSE_SERVER");
        HttpManagerTest::TearDown();
    }
};

TEST_F(HttpManagerAddress, TheBuiltInAddressIsHttpsAndTheBuildsCAIsTrusted)
{
    unsetenv("CLASSBRIDGE_COURSE_SERVER");
    const std::string builtIn = HttpManager::builtInBaseUrl();
    EXPECT_EQ(builtIn.rfind("https://", 0), 0u) << builtIn;
    EXPECT_NE(builtIn.back(), '/');

    clearTrustedCertificates();
    cbtest::LogRecorder log;
    EXPECT_TRUE(http->init());
    EXPECT_EQ(http->getBaseUrl(), builtIn);
    EXPECT_TRUE(log.lines().empty());
    const std::string ca = HttpManager::builtInCAFile();
    EXPECT_EQ(trustedCertificateFiles(), ca.empty() ? std::vector<std::string>{} : std::vector<std::string>{ca});

    http->setBaseUrl("https://127.0.0.1:1");
    EXPECT_EQ(http->getBaseUrl(), "https://127.0.0.1:1");
    clearTrustedCertificates();
}

TEST_F(HttpManagerAddress, OnlyALoopbackHttpsAddressFromTheEnvironmentReplacesTheBuiltInOne)
{
    const std::string builtIn = HttpManager::builtInBaseUrl();
    struct Case {
        const char* value;  // nullptr: not set
        bool accepted;
    };
    const std::vector<Case> cases = {
        {nullptr, false},
        {"", false},
        {"https://127.0.0.1:8443", true},
        {"https://localhost:8443", true},
        {"https://127.0.0.1:1", true},
        {"https://localhost:65535", true},
        {"https://127.0.0.1:49152", true},
        {"http://127.0.0.1:8443", false},
        {"HTTPS://127.0.0.1:8443", false},
        {"https://127.0.0.1", false},
        {"https://127.0.0.1:", false},
        {"https://127.0.0.1:0", false},
        {"https://127.0.0.1:08443", false},
        {"https://127.0.0.1:65536", false},
        {"https://127.0.0.1:99999999999", false},
        {"https://127.0.0.1:+8443", false},
        {"https://127.0.0.1:84a3", false},
        {"https://127.0.0.1:8443/", false},
        {"https://127.0.0.1:8443/api", false},
        {"https://127.0.0.1:8443?x=1", false},
        {"https://127.0.0.1:8443#x", false},
        {" https://127.0.0.1:8443", false},
        {"https://127.0.0.1:8443 ", false},
        {"https://127.0.0.2:8443", false},
        {"https://[::1]:8443", false},
        {"https://localhost.example.org:8443", false},
        {"https://courses.example.org:8443", false},
        {"https://user@127.0.0.1:8443", false},
        {"https://127.0.0.1:8443@evil.example", false},
        {"https://127.0.0.1.evil.example:8443", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? std::string("\"") + c.value + "\"" : std::string("not set"));
        if (c.value) {
            setenv("CLASSBRIDGE_COURSE_SERVER", c.value, 1);
        } else {
            unsetenv("CLASSBRIDGE_COURSE_SERVER");
        }
        http->setBaseUrl("https://left.over:1");
        cbtest::LogRecorder log;
        EXPECT_TRUE(http->init());
        EXPECT_EQ(HttpManager::isAcceptedServerOverride(c.value ? c.value : ""), c.accepted);
        EXPECT_EQ(http->getBaseUrl(), c.accepted ? std::string(c.value) : builtIn);
        const bool ignored = c.value && *c.value && !c.accepted;
        EXPECT_EQ(log.count("ignored"), ignored ? 1u : 0u);
        EXPECT_EQ(log.lines().size(), c.value && *c.value ? 1u : 0u) << "one line when a value is given";
    }
}

} // namespace
