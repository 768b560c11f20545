// Certificate authorities trusted besides the store: added to what a transfer
// trusts, never in its place, read when each transfer starts, and a file that
// cannot be used adds nothing and is logged once.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cocos2d.h"
#include "network/NetworkTesting.h"
#include "network/TrustedCertificates.h"
#include "support/LoopbackServer.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cocos2d::network;
using namespace std::chrono_literals;
using Tls = cbtest::LoopbackServer::Tls;

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// Nothing leaves the machine, and no test CA is trusted through the test settings:
// only the system store and what the test adds.
class LoopbackOnly : public cbtest::LoopbackNetwork {
public:
    LoopbackOnly() : LoopbackNetwork(TestCA::NotTrusted) {}
};

struct Outcome {
    bool answered = false;
    bool succeed = false;
    long code = 0;
    std::string error;
};

class TrustedCertificates : public ::testing::Test {
protected:
    TrustedCertificates()
    {
        clearTrustedCertificates();
        for (auto* s : {&trusted, &selfSigned, &wrongHost}) s->route("GET", "/ca", {200, "ok"});
    }
    ~TrustedCertificates() override { clearTrustedCertificates(); }

    // One GET to each server, sent together and waited for.
    std::vector<Outcome> fetch(const std::vector<cbtest::LoopbackServer*>& servers)
    {
        std::vector<Outcome> outcomes(servers.size());
        for (std::size_t i = 0; i < servers.size(); ++i) {
            auto* request = new HttpRequest();
            request->setUrl(servers[i]->url("/ca"));
            request->setRequestType(HttpRequest::Type::GET);
            Outcome* out = &outcomes[i];
            request->setResponseCallback([out](HttpClient*, HttpResponse* response) {
                out->answered = true;
                out->succeed = response->isSucceed();
                out->code = response->getResponseCode();
                out->error = response->getErrorBuffer();
            });
            HttpClient::getInstance()->send(request);
            request->release();
        }
        const bool all = cbtest::pumpUntil(
            stage,
            [&] {
                for (const auto& o : outcomes)
                    if (!o.answered) return false;
                return true;
            },
            15s);
        EXPECT_TRUE(all) << "a request got no callback";
        return outcomes;
    }

    // Whether each server passes the certificate check; a refusal must come from
    // the check itself (code -1 naming the certificate), not from anything else.
    std::vector<bool> passes(const std::vector<cbtest::LoopbackServer*>& servers)
    {
        std::vector<bool> result;
        for (const Outcome& o : fetch(servers)) {
            if (!o.succeed) {
                EXPECT_EQ(o.code, -1);
                EXPECT_NE(o.error.find("certificate"), std::string::npos) << o.error;
            }
            result.push_back(o.succeed);
        }
        return result;
    }

    // A change between transfers, and whether the trusted and the self-signed
    // server pass the check after it.
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<bool> passes;
    };
    void walk(const std::vector<Step>& steps)
    {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            step.change();
            EXPECT_EQ(passes({&trusted, &selfSigned}), step.passes);
        }
    }

    std::string tempPath(const std::string& name) const { return folder.path(name); }

    cbtest::Stage stage;
    cbtest::ProgramFolder folder;
    cbtest::LoopbackServer trusted{Tls::Trusted};        // issued by the test CA for 127.0.0.1
    cbtest::LoopbackServer selfSigned{Tls::Untrusted};   // its own anchor
    cbtest::LoopbackServer wrongHost{Tls::WrongHost};    // issued by the test CA for another name
};

TEST_F(TrustedCertificates, AnAddedFileJoinsWhatTheTestSettingsTrustAndNeverLiftsTheHostCheck)
{
    // The test settings' CA file stands where libcurl's default bundle is read.
    cbtest::LoopbackNetwork network;
    EXPECT_EQ(passes({&trusted, &selfSigned, &wrongHost}), (std::vector<bool>{true, false, false}));

    addTrustedCertificates(cbtest::selfSignedCertificateFile());
    EXPECT_EQ(passes({&trusted, &selfSigned, &wrongHost}), (std::vector<bool>{true, true, false}))
        << "both trusted together; a certificate for another host stays refused";

    clearTrustedCertificates();
    EXPECT_EQ(passes({&trusted, &selfSigned, &wrongHost}), (std::vector<bool>{true, false, false}));
}

TEST_F(TrustedCertificates, AnAddedCAVouchesForItsServersAloneAndForDownloads)
{
    LoopbackOnly loopback;
    EXPECT_EQ(passes({&trusted, &selfSigned, &wrongHost}), (std::vector<bool>{false, false, false}))
        << "the system store does not know the test CA";

    addTrustedCertificates(cbtest::testCAFile());
    EXPECT_EQ(passes({&trusted, &selfSigned, &wrongHost}), (std::vector<bool>{true, false, false}));

    // Downloads go through the same transfers.
    const std::string package(300000, 'p');
    trusted.route("GET", "/pkg/1101.zip", {200, package});
    selfSigned.route("GET", "/pkg/1101.zip", {200, package});
    struct Case {
        cbtest::LoopbackServer* server;
        bool succeeds;
    };
    for (const Case& c : {Case{&trusted, true}, Case{&selfSigned, false}}) {
        SCOPED_TRACE(c.server->url("/"));
        const std::string target = tempPath(c.succeeds ? "good.zip" : "refused.zip");
        auto downloader = std::make_shared<Downloader>();
        int successes = 0, errors = 0;
        std::string errorText;
        downloader->onFileTaskSuccess = [&](const DownloadTask&) { ++successes; };
        downloader->onTaskError = [&](const DownloadTask&, int, int, const std::string& text) {
            ++errors;
            errorText = text;
        };
        downloader->createDownloadFileTask(c.server->url("/pkg/1101.zip"), target, "1101");
        ASSERT_TRUE(cbtest::pumpUntil(stage, [&] { return successes + errors > 0; }, 15s));
        EXPECT_EQ(successes, c.succeeds ? 1 : 0);
        EXPECT_EQ(errors, c.succeeds ? 0 : 1);
        if (c.succeeds) {
            EXPECT_EQ(readFile(target), package);
        } else {
            EXPECT_NE(errorText.find("certificate"), std::string::npos) << errorText;
            EXPECT_FALSE(std::filesystem::exists(target));
        }
    }
}

TEST_F(TrustedCertificates, TheFileIsReadAfreshWhenEachTransferStarts)
{
    LoopbackOnly loopback;
    const std::string file = tempPath("later/ca.pem");
    addTrustedCertificates(file);
    EXPECT_EQ(passes({&trusted, &selfSigned}), (std::vector<bool>{false, false})) << "not written yet";

    folder.write("later/ca.pem", readFile(cbtest::testCAFile()));
    EXPECT_EQ(passes({&trusted, &selfSigned}), (std::vector<bool>{true, false})) << "written after the call";

    writeFile(file, readFile(cbtest::selfSignedCertificateFile()));
    EXPECT_EQ(passes({&trusted, &selfSigned}), (std::vector<bool>{false, true})) << "replaced: the old CA is gone";

    writeFile(file, readFile(cbtest::testCAFile()) + readFile(cbtest::selfSignedCertificateFile()));
    EXPECT_EQ(passes({&trusted, &selfSigned}), (std::vector<bool>{true, true})) << "every certificate of the file";

    std::filesystem::remove(file);
    EXPECT_EQ(passes({&trusted, &selfSigned}), (std::vector<bool>{false, false})) << "removed again";
}

TEST_F(TrustedCertificates, FilesAddedOrLostBetweenTransfersCountFromTheNextOne)
{
    LoopbackOnly loopback;
    const std::string ca = readFile(cbtest::testCAFile());
    const std::string self = readFile(cbtest::selfSignedCertificateFile());
    const std::string caFile = folder.write("first.pem", ca);
    const std::string selfFile = folder.write("second.pem", self);
    const std::vector<Step> steps = {
        {"nothing added yet", [] {}, {false, false}},
        {"one file added after a transfer", [&] { addTrustedCertificates(caFile); }, {true, false}},
        {"a second file joins the first", [&] { addTrustedCertificates(selfFile); }, {true, true}},
        {"the first unreadable (a folder now)",
         [&] {
             std::filesystem::remove(caFile);
             folder.makeDir("first.pem");
         },
         {false, true}},
        {"the first readable again",
         [&] {
             std::filesystem::remove(caFile);
             folder.write("first.pem", ca);
         },
         {true, true}},
        {"the second removed", [&] { std::filesystem::remove(selfFile); }, {true, false}},
    };
    walk(steps);
}

TEST_F(TrustedCertificates, TheBundleFileIsParsedAgainWhenItChangesAndNeverOutlivesIt)
{
    // The test settings' CA file stands where libcurl's bundle is read, so it goes
    // the way the system bundle goes: parsed once, kept while it stays the same.
    const std::string ca = readFile(cbtest::testCAFile());
    const std::string self = readFile(cbtest::selfSignedCertificateFile());
    const std::string bundle = folder.write("bundle.pem", ca);
    TransportTestSettings settings;
    settings.extraCAFile = bundle;
    settings.loopbackOnly = true;
    ASSERT_TRUE(setTransportTestSettings(settings));
    struct Restore {
        ~Restore() { setTransportTestSettings({}); }
    } restore;

    // File times are coarse; each write gets a time of its own, as a later write
    // would, so that even a rewrite of the same size counts as a change.
    const auto start = std::filesystem::last_write_time(bundle);
    int writes = 0;
    auto rewrite = [&](const std::string& content) {
        writeFile(bundle, content);
        std::filesystem::last_write_time(bundle, start + std::chrono::seconds(++writes));
    };
    const std::vector<Step> steps = {
        {"first transfer", [] {}, {true, false}},
        {"the same bundle again", [] {}, {true, false}},
        {"the bundle replaced", [&] { rewrite(self); }, {false, true}},
        {"the bundle grown", [&] { rewrite(self + ca); }, {true, true}},
        {"an added file beside it",
         [&] {
             rewrite(self);
             addTrustedCertificates(cbtest::testCAFile());
         },
         {true, true}},
        {"the added file forgotten", [] { clearTrustedCertificates(); }, {false, true}},
        {"the bundle removed", [&] { std::filesystem::remove(bundle); }, {false, false}},
        {"the bundle back", [&] { rewrite(ca); }, {true, false}},
    };
    walk(steps);
}

TEST_F(TrustedCertificates, AFileThatCannotBeUsedAddsNothingAndIsLoggedOnce)
{
    struct Case {
        const char* name;
        std::string content;  // written to the file unless the case needs otherwise
        bool write;
        bool directory;
    };
    const std::string ca = readFile(cbtest::testCAFile());
    const std::vector<Case> cases = {
        {"missing", "", false, false},
        {"a folder", "", false, true},
        {"empty", "", true, false},
        {"not PEM", "these are not the certificates you are looking for\n", true, false},
        {"a damaged certificate", ca.substr(0, ca.size() / 2) + "\n-----END CERTIFICATE-----\n", true, false},
        {"a key only", "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n", true, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        clearTrustedCertificates();
        const std::string relative = "bad" + std::to_string(i) + ".pem";
        const std::string file = tempPath(relative);
        if (c.write) folder.write(relative, c.content);
        if (c.directory) folder.makeDir(relative);

        cbtest::LogRecorder log;
        {
            LoopbackOnly loopback;
            addTrustedCertificates(file);
            for (int round = 0; round < 3; ++round) {
                EXPECT_EQ(passes({&trusted}), std::vector<bool>{false}) << "round " << round;
            }
        }
        {
            // Beside the test settings' CA, the bad file takes nothing away.
            cbtest::LoopbackNetwork network;
            EXPECT_EQ(passes({&trusted}), std::vector<bool>{true});
        }
        EXPECT_EQ(log.count(file), 1u) << "logged once for four transfers";
    }
}

TEST_F(TrustedCertificates, AFileIsLoggedAgainOnlyAfterItWasReadableInBetween)
{
    LoopbackOnly loopback;
    const std::string file = tempPath("flip.pem");
    addTrustedCertificates(file);
    cbtest::LogRecorder log;

    passes({&trusted});
    passes({&trusted});
    EXPECT_EQ(log.count(file), 1u);

    folder.write("flip.pem", readFile(cbtest::testCAFile()));
    EXPECT_EQ(passes({&trusted}), std::vector<bool>{true});
    EXPECT_EQ(log.count(file), 1u) << "a readable file logs nothing";

    std::filesystem::remove(file);
    passes({&trusted});
    passes({&trusted});
    EXPECT_EQ(log.count(file), 2u) << "missing again: one more line";
}

TEST(TrustedCertificateFiles, AreKeptInOrderOnceEachAndClearedTogether)
{
    clearTrustedCertificates();
    addTrustedCertificates("/a/ca.pem");
    addTrustedCertificates("");
    addTrustedCertificates("/b/ca.pem");
    addTrustedCertificates("/a/ca.pem");
    EXPECT_EQ(trustedCertificateFiles(), (std::vector<std::string>{"/a/ca.pem", "/b/ca.pem"}));
    clearTrustedCertificates();
    EXPECT_TRUE(trustedCertificateFiles().empty());
}

} // namespace
