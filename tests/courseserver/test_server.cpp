// The demo course server as built, on free ports of 127.0.0.1 with temporary state
// folders: its certificates, the course list and package requests, the fault
// modes, a taken port, and its end with the process that started it.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <set>
#include <thread>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <openssl/ec.h>
#include <openssl/x509v3.h>

#include "Certificates.h"
#include "DemoFixture.h"
#include "platform/Zip.h"

namespace fs = std::filesystem;
using namespace cstest;

namespace {

// Seconds in a day, 86400. It serves both to place validity dates around the current time and as
// the margin handed to validThrough.
constexpr std::time_t kDay = 24 * 3600;

// With an empty indentation the writer adds no line breaks or padding, and JsonCpp keeps object
// members sorted by key. Two values with the same content therefore give the same string whatever
// order their members were set in, and its length can be held against the byte counts in the
// server's log.
std::string compact(const Json::Value& value)
{
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, value);
}

// Text that is not JSON gives a null value instead of an exception. Looking up a member of that
// null gives null again, with size 0 and integer value 0, so a bad reply shows up as a failed
// expectation in the caller.
Json::Value parse(const std::string& text)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    // newCharReader hands over ownership of a raw pointer, hence the unique_ptr.
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) return Json::Value();
    return value;
}

// ---- certificates ----------------------------------------------------------------------

class CourseServerCertificates : public DemoFixture {
public:
    // Takes the whole set as name to content, so one comparison of two maps tells whether anything
    // on disk changed. It is public because the damage functions in the table below reach the
    // fixture through a plain reference, which protected members would not allow.
    std::map<std::string, std::string> stateFiles()
    {
        std::map<std::string, std::string> files;
        for (const char* name : {"ca.pem", "server.pem", "server-key.pem"})
            files[name] = readFile(state() + "/" + name);
        return files;
    }

    // Runs the server once for its effect on the state folder; the files are read after it has
    // stopped. A failed ASSERT leaves only this helper, so the calling test goes on and reports
    // its own failures too.
    void startAndStop()
    {
        ServerRun server(options(), logs());
        ASSERT_TRUE(server.ready()) << server.errors();
        EXPECT_EQ(server.stop(), 0);
    }

    // One of the three files from another, valid set: each is fine alone, but
    // they no longer belong together.
    void replaceOneFile(const std::string& name)
    {
        // The old set has to be read before writeSetValidFor overwrites all three files. For
        // "ca.pem" the result is the new ca.pem beside the old server.pem and server-key.pem. The
        // new set runs for 300 days, so its expiry cannot be what triggers the renewal.
        const auto files = stateFiles();
        writeSetValidFor(300);
        for (const auto& [other, text] : files) {
            if (other != name) folder.write("state/" + other, text);
        }
    }

    // A complete set of files in the state folder, valid from a day ago for the
    // given number of days.
    void writeSetValidFor(std::time_t days)
    {
        // With days = 6 the end lies 518400 seconds ahead, inside the week of 604800 that makes
        // the server renew; with days = 8 it is 691200 seconds, just outside.
        const std::time_t now = std::time(nullptr);
        certs::Profile ca;
        ca.commonName = "Classbridge demo course CA";
        ca.authority = true;
        ca.pathLength = 0;
        ca.keyUsage = "critical,keyCertSign";
        ca.notBefore = now - kDay;
        ca.notAfter = now + days * kDay;
        certs::Profile server;
        server.commonName = "127.0.0.1";
        server.extendedKeyUsage = "serverAuth";
        server.altNames = "IP:127.0.0.1,DNS:localhost";
        server.notBefore = ca.notBefore;
        server.notAfter = ca.notAfter;
        // The authority comes first because the server certificate is issued from it. Its key
        // lives only in this local object: the three writes below leave it out, as the server
        // itself does.
        const certs::Issued authority = certs::issue(ca, nullptr);
        const certs::Issued issued = certs::issue(server, &authority);
        // The folder may exist already, which create_directories accepts without an error.
        fs::create_directories(state());
        ASSERT_TRUE(certs::writeCertificate(state() + "/ca.pem", authority.cert.get()));
        ASSERT_TRUE(certs::writeCertificate(state() + "/server.pem", issued.cert.get()));
        ASSERT_TRUE(certs::writePrivateKey(state() + "/server-key.pem", issued.key.get()));
    }
};

// A set issued afresh would carry new keys, so equal file contents after the second start prove
// that the first set was reused.
TEST_F(CourseServerCertificates, TheFirstStartWritesThemAndLaterStartsReuseThem)
{
    startAndStop();
    const auto first = stateFiles();
    for (const auto& [name, text] : first) EXPECT_FALSE(text.empty()) << name;
    // The mask drops the file type bits from st_mode and leaves the permissions; 0600 means that
    // the owner alone may read and write the key.
    struct stat key {};
    ASSERT_EQ(::stat((state() + "/server-key.pem").c_str(), &key), 0);
    EXPECT_EQ(key.st_mode & 0777, 0600u);

    startAndStop();
    EXPECT_EQ(stateFiles(), first);
}

TEST_F(CourseServerCertificates, TheyAreRenewedWhenMissingUnreadableOrExpiringWithinAWeek)
{
    // Each row spoils a good set in one way and says whether the next start must replace it. The
    // last two rows enclose the limit of one week from both sides.
    const struct {
        const char* what;
        std::function<void(CourseServerCertificates&)> damage;
        bool renewed;
    } rows[] = {
        {"ca.pem removed", [](auto& t) { fs::remove(t.state() + "/ca.pem"); }, true},
        {"server.pem removed", [](auto& t) { fs::remove(t.state() + "/server.pem"); }, true},
        {"server-key.pem removed", [](auto& t) { fs::remove(t.state() + "/server-key.pem"); }, true},
        {"server.pem not PEM", [](auto& t) { t.folder.write("state/server.pem", "not a certificate"); }, true},
        {"ca.pem of another authority", [](auto& t) { t.replaceOneFile("ca.pem"); }, true},
        {"key of another certificate", [](auto& t) { t.replaceOneFile("server-key.pem"); }, true},
        {"valid for 6 more days", [](auto& t) { t.writeSetValidFor(6); }, true},
        {"valid for 8 more days", [](auto& t) { t.writeSetValidFor(8); }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Puts a good set in place whatever the row before left behind. replaceOneFile depends on
        // this, since it puts two of the existing files back.
        startAndStop();
        row.damage(*this);
        // Taken after the damage, so it also holds the files that were left intact. A server that
        // replaced just the damaged one would leave the other two equal to this copy and fail the
        // check below.
        const auto before = stateFiles();
        startAndStop();
        const auto after = stateFiles();
        if (!row.renewed) {
            EXPECT_EQ(after, before);
            continue;
        }
        // All three anew, and they belong together for a year.
        for (const auto& [name, text] : after) EXPECT_NE(text, before.at(name)) << name;
        const certs::Certificate ca = certs::readCertificate(state() + "/ca.pem");
        const certs::Certificate server = certs::readCertificate(state() + "/server.pem");
        const certs::Key key = certs::readPrivateKey(state() + "/server-key.pem");
        ASSERT_TRUE(ca && server && key);
        // 300 days stays well below the year a new set is given, so the time the test takes does
        // not matter, while a set left over from the rows with 6 or 8 days could not pass.
        EXPECT_TRUE(certs::validThrough(server.get(), std::time(nullptr), 300 * kDay));
        EXPECT_EQ(X509_check_private_key(server.get(), key.get()), 1);
        // verifyServer answers with a text that is empty on success, so a failure prints its
        // reason.
        EXPECT_EQ(certs::verifyServer(server.get(), ca.get(), "127.0.0.1", ""), "");
    }
}

// Checks the files by their parsed content, then the state folder as a whole, and at last the
// running server through real connections. The server has to stay up to the end for that last
// part.
TEST_F(CourseServerCertificates, TheAuthorityVouchesOnlyForThisMachineAndItsKeyIsNowhere)
{
    ServerRun server(options(), logs());
    ASSERT_TRUE(server.ready()) << server.errors();

    const certs::Certificate ca = certs::readCertificate(caFile());
    const certs::Certificate cert = certs::readCertificate(state() + "/server.pem");
    const certs::Key key = certs::readPrivateKey(state() + "/server-key.pem");
    ASSERT_TRUE(ca && cert && key);

    // The authority: P-256, its name, CA:TRUE with path length 0, keyCertSign only.
    EVP_PKEY* caKey = X509_get0_pubkey(ca.get());
    // OpenSSL names the curve P-256 "prime256v1". caKey above is borrowed from the certificate: it
    // must not be freed and is valid as long as ca is.
    char group[64] = "";
    std::size_t groupLength = 0;
    EXPECT_EQ(EVP_PKEY_get_group_name(caKey, group, sizeof group, &groupLength), 1);
    EXPECT_STREQ(group, "prime256v1");
    char commonName[128] = "";
    X509_NAME_get_text_by_NID(X509_get_subject_name(ca.get()), NID_commonName, commonName, sizeof commonName);
    EXPECT_STREQ(commonName, "Classbridge demo course CA");
    int critical = 0;
    // X509_get_ext_d2i returns a decoded copy that the caller must free. It sets critical to 1 for
    // a critical extension, 0 for one that is not, and -1 if there is none.
    auto* basic = static_cast<BASIC_CONSTRAINTS*>(X509_get_ext_d2i(ca.get(), NID_basic_constraints, &critical, nullptr));
    ASSERT_NE(basic, nullptr);
    EXPECT_TRUE(basic->ca);
    EXPECT_EQ(critical, 1);
    // A missing path length would mean no limit at all, so its presence is checked before its
    // value. Zero lets this authority sign end certificates but no further authorities.
    ASSERT_NE(basic->pathlen, nullptr);
    EXPECT_EQ(ASN1_INTEGER_get(basic->pathlen), 0);
    BASIC_CONSTRAINTS_free(basic);
    // Without the extension this function returns a value with all bits set, so the comparison
    // proves both that it is present and that it grants this one use.
    EXPECT_EQ(X509_get_key_usage(ca.get()), static_cast<uint32_t>(KU_KEY_CERT_SIGN));
    int days = 0, seconds = 0;
    // The difference comes split into whole days and remaining seconds; the days alone are
    // compared.
    ASSERT_EQ(ASN1_TIME_diff(&days, &seconds, X509_get0_notBefore(ca.get()), X509_get0_notAfter(ca.get())), 1);
    EXPECT_EQ(days, 365);

    // The name constraint: critical, permitting only IP 127.0.0.1/32 and DNS localhost.
    auto* constraints =
        static_cast<NAME_CONSTRAINTS*>(X509_get_ext_d2i(ca.get(), NID_name_constraints, &critical, nullptr));
    ASSERT_NE(constraints, nullptr);
    EXPECT_EQ(critical, 1);
    EXPECT_EQ(constraints->excludedSubtrees, nullptr);
    std::set<std::string> permitted;
    for (int i = 0; i < sk_GENERAL_SUBTREE_num(constraints->permittedSubtrees); ++i) {
        const GENERAL_NAME* base = sk_GENERAL_SUBTREE_value(constraints->permittedSubtrees, i)->base;
        if (base->type == GEN_DNS) {
            permitted.insert("DNS:" + std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(base->d.dNSName)),
                                                  ASN1_STRING_length(base->d.dNSName)));
        } else if (base->type == GEN_IPADD) {
            const unsigned char* b = ASN1_STRING_get0_data(base->d.iPAddress);
            std::string text = "IP:";
            for (int k = 0; k < ASN1_STRING_length(base->d.iPAddress); ++k)
                text += (k == 4 ? "/" : (k ? "." : "")) + std::to_string(b[k]);
            permitted.insert(text);
        } else {
            // A permitted name of another kind must not slip by: this entry makes the comparison
            // with the expected set fail.
            permitted.insert("other");
        }
    }
    NAME_CONSTRAINTS_free(constraints);
    EXPECT_EQ(permitted, (std::set<std::string>{"DNS:localhost", "IP:127.0.0.1/255.255.255.255"}));

    // The server certificate: for 127.0.0.1 and localhost only, as a TLS server.
    EXPECT_EQ(certs::verifyServer(cert.get(), ca.get(), "127.0.0.1", ""), "");
    // The third argument is the IP address to check and the fourth the host name; the one not
    // wanted is left empty.
    EXPECT_EQ(certs::verifyServer(cert.get(), ca.get(), "", "localhost"), "");
    EXPECT_NE(certs::verifyServer(cert.get(), ca.get(), "", "example.com"), "");
    EXPECT_NE(certs::verifyServer(cert.get(), ca.get(), "10.0.0.1", ""), "");
    // As with the key usage, a certificate without this extension would report all bits set and
    // fail here.
    EXPECT_EQ(X509_get_extended_key_usage(cert.get()), static_cast<uint32_t>(XKU_SSL_SERVER));
    EXPECT_EQ(X509_check_private_key(cert.get(), key.get()), 1);
    EXPECT_EQ(X509_check_ca(cert.get()), 0);

    // The authority's key was never written: the only key on disk is the server's.
    EXPECT_NE(EVP_PKEY_eq(key.get(), caKey), 1);
    // The walk lists folders as well as files, hence the entry "pkg". Comparing the complete set
    // means that any further file in the state folder, such as a stored authority key, fails the
    // test.
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(state())) {
        names.insert(fs::relative(entry.path(), state()).generic_string());
        if (entry.is_regular_file() && entry.path().filename() != "server-key.pem") {
            EXPECT_EQ(readFile(entry.path().string()).find("PRIVATE KEY"), std::string::npos) << entry.path();
        }
    }
    EXPECT_EQ(names, (std::set<std::string>{"ca.pem", "server.pem", "server-key.pem", "pkg", "pkg/1101.zip",
                                            "pkg/2305.zip", "pkg/5412.zip"}));

    // And over a real connection, under both names.
    for (const char* name : {"127.0.0.1", "localhost"}) {
        const Answer answer = exchange(server.port(), caFile(), get("/pkg/5412.zip"), name);
        EXPECT_TRUE(answer.connected) << name << ": " << answer.failure;
        EXPECT_EQ(answer.status, 200) << name;
    }
}

// ---- requests ---------------------------------------------------------------------------

class CourseServerRequests : public DemoFixture {};

// The expected replies are built from the packages the server wrote into its state folder, so the
// helpers below may be called only once the server is ready.
TEST_F(CourseServerRequests, TheCourseListAnswersEveryGradeAndRefusesTheRest)
{
    // Both folders: the lectures of either are listed together, grade by grade.
    ServerRun server(bothOptions(), logs());
    ASSERT_TRUE(server.ready()) << server.errors();
    const std::string base = "https://127.0.0.1:" + std::to_string(server.port());
    // Splits an id into grade, stage and lecture. For 5412 these are 5, 4 and 12, which gives
    // lesson 412 and the name "Grade 5 Stage 4 Lecture 12"; for 1101 the "01" reads as 1, so the
    // lesson is 101. A missing package is recognised by readFile giving an empty text.
    const auto itemFor = [&](const std::string& id) {
        Json::Value item(Json::objectValue);
        const std::string zip = readFile(state() + "/pkg/" + id + ".zip");
        // 1111 is listed with a package address that answers 404.
        const bool newer = id == "1111";
        const int grade = id[0] - '0', stage = id[1] - '0', lecture = std::stoi(id.substr(2));
        item["id"] = std::stoi(id);
        item["subject"] = 1;
        item["grade"] = grade;
        item["lesson"] = stage * 100 + lecture;
        item["hash"] = zip.empty() ? "" : sha256Hex(zip);
        item["name"] = "Grade " + std::to_string(grade) + " Stage " + std::to_string(stage) + " Lecture " +
                       std::to_string(lecture);
        // Three cases: a lecture with a package has hash, size and url; 1111 has a url but an
        // empty hash; 1112 has neither.
        item["url"] = zip.empty() && !newer ? "" : base + "/pkg/" + id + ".zip";
        item["size"] = static_cast<Json::UInt64>(zip.size());
        item["version"] = newer ? "9.0" : "1.0";
        return item;
    };
    const auto listing = [&](const std::vector<std::string>& ids) {
        Json::Value reply(Json::objectValue);
        reply["code"] = 0;
        reply["msg"] = "ok";
        // Set explicitly so that a grade without lectures gives "data":[] and not null. The ids
        // must be passed in the order in which the server lists them, as the replies are compared
        // as text.
        reply["data"] = Json::Value(Json::arrayValue);
        for (const std::string& id : ids) reply["data"].append(itemFor(id));
        return compact(reply);
    };
    // Written with its members in sorted order, as compact produces them. This reply has no data
    // member.
    const std::string unknownGrade = "{\"code\":2,\"msg\":\"unknown grade\"}";
    // An unknown or missing subject gives an empty list, while a bad or missing grade gives code
    // 2. The row with grade 11 makes sure that the value is read whole and not by its first digit.
    const struct {
        const char* body;
        std::string reply;
    } rows[] = {
        // The server's own lectures: 1111 needs program version 9.0 and has no
        // package; 1112 has no package either and an empty url. Both have an
        // empty hash and size 0.
        {"grade=1&subject=1", listing({"1101", "1111", "1112"})},
        // 2101 and 3101 from the second folder.
        {"grade=2&subject=1", listing({"2101", "2305"})},
        {"subject=1&grade=2", listing({"2101", "2305"})},
        {"grade=3&subject=1", listing({"3101"})},
        {"grade=4&subject=1", listing({})},
        {"grade=5&subject=1", listing({"5412"})},
        {"grade=2&subject=2", listing({})},
        {"grade=2", listing({})},
        {"grade=0&subject=1", unknownGrade},
        {"grade=6&subject=1", unknownGrade},
        {"grade=11&subject=1", unknownGrade},
        {"grade=x&subject=1", unknownGrade},
        {"grade=&subject=1", unknownGrade},
        {"subject=1", unknownGrade},
        {"", unknownGrade},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.body);
        const Answer answer = exchange(server.port(), caFile(), post("/api/v1/getCourse", row.body));
        // A refused grade is still HTTP status 200; the refusal is in the code member of the body.
        EXPECT_EQ(answer.status, 200) << answer.failure;
        EXPECT_EQ(answer.header("content-type"), "application/json");
        // The body is parsed and written again, so its spacing and member order do not count here.
        EXPECT_EQ(compact(parse(answer.body)), row.reply) << answer.body;
    }
    // itemFor follows whatever is on disk, so it would adapt silently if the server began to write
    // packages for 1111 or 1112. These three lines pin the special cases independently of it.
    EXPECT_EQ(itemFor("1112")["url"].asString(), "");
    EXPECT_EQ(itemFor("1111")["url"].asString(), base + "/pkg/1111.zip");
    EXPECT_EQ(itemFor("1111")["hash"].asString(), "");

    // Other requests, and packages.
    const struct {
        // The path with ".." names the private key, which lies one level above the pkg folder. For
        // the rows with 404 the body field is not compared.
        std::string request;
        int status;
        std::string body;
    } others[] = {
        {post("/api/v1/getLesson", "grade=1&subject=1"), 404, ""},
        {get("/api/v1/getCourse"), 404, ""},
        {get("/"), 404, ""},
        {get("/pkg/1111.zip"), 404, ""},
        {get("/pkg/1112.zip"), 404, ""},
        {get("/pkg/9999.zip"), 404, ""},
        {get("/pkg/../server-key.pem"), 404, ""},
        {get("/pkg/1101.zip"), 200, readFile(state() + "/pkg/1101.zip")},
        {get("/pkg/5412.zip"), 200, readFile(state() + "/pkg/5412.zip")},
        {get("/pkg/2101.zip"), 200, readFile(state() + "/pkg/2101.zip")},
        {get("/pkg/3101.zip"), 200, readFile(state() + "/pkg/3101.zip")},
    };
    for (const auto& row : others) {
        // Traces the request line alone, cut at the first carriage return.
        SCOPED_TRACE(row.request.substr(0, row.request.find('\r')));
        const Answer answer = exchange(server.port(), caFile(), row.request);
        EXPECT_EQ(answer.status, row.status);
        EXPECT_EQ(answer.body.find("PRIVATE KEY"), std::string::npos);
        if (row.status == 200) {
            EXPECT_EQ(answer.body, row.body);
            EXPECT_EQ(answer.header("content-length"), std::to_string(row.body.size()));
            EXPECT_EQ(answer.header("content-type"), "application/zip");
        }
    }

    // One line per request: method, path, grade, status, bytes.
    ASSERT_EQ(server.stop(), 0);
    // Read after the server has ended, so that the lines of all requests are in it.
    const std::string log = server.output();
    const std::string grade1 = listing({"1101", "1111", "1112"});
    // The closing line break pins the byte count as the last field, and the size is that of the
    // compact text, so the server has to send the list without extra spacing.
    EXPECT_NE(log.find("POST /api/v1/getCourse grade=1 status=200 bytes=" + std::to_string(grade1.size()) + "\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("POST /api/v1/getCourse grade=0 status=200 bytes=" + std::to_string(unknownGrade.size())),
              std::string::npos);
    // The form sent to this path did contain grade=1, yet the log shows "-": the grade is logged
    // for course list requests, not for others.
    EXPECT_NE(log.find("POST /api/v1/getLesson grade=- status=404"), std::string::npos);
    EXPECT_NE(log.find("GET /pkg/1101.zip grade=- status=200 bytes=" +
                       std::to_string(readFile(state() + "/pkg/1101.zip").size()) + "\n"),
              std::string::npos);
    std::size_t lines = 0;
    // Counts the log lines by a field that occurs once in each; the increment moves past the last
    // hit so that it is not found again. Here 15 list requests and 11 others make 26.
    for (std::size_t at = 0; (at = log.find(" status=", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, std::size(rows) + std::size(others)) << log;
}

// ---- faults ---------------------------------------------------------------------------------

class CourseServerFaults : public DemoFixture {};

// Starts one server per fault mode on the same state folder. Each check gets the fixture and the
// running server, and afterwards the part of the service that the fault should not touch is tried.
TEST_F(CourseServerFaults, EachFaultModeDoesWhatItSays)
{
    // The package as it is without a fault (each server writes the same one).
    const auto normal1101 = [this] { return readFile(state() + "/pkg/1101.zip"); };
    // The package faults alter what is sent and not the file in the state folder, which is why the
    // file can serve as the reference for an undamaged package.
    const struct {
        const char* mode;
        std::function<void(CourseServerFaults&, ServerRun&)> check;
    } rows[] = {
        {"reply-garbage",
         [](auto& t, ServerRun& s) {
             const Answer a = exchange(s.port(), t.caFile(), post("/api/v1/getCourse", "grade=1&subject=1"));
             EXPECT_EQ(a.status, 200);
             EXPECT_EQ(a.header("content-type"), "text/html");
             EXPECT_EQ(a.body.rfind("<!DOCTYPE html>", 0), 0u) << a.body;
             // A null result means that the text could not be read as JSON.
             EXPECT_TRUE(parse(a.body).isNull());
         }},
        {"reply-500",
         [](auto& t, ServerRun& s) {
             const Answer a = exchange(s.port(), t.caFile(), post("/api/v1/getCourse", "grade=1&subject=1"));
             EXPECT_EQ(a.status, 500);
             EXPECT_TRUE(parse(a.body).isObject()) << a.body;
             EXPECT_NE(parse(a.body)["code"].asInt(), 0);
         }},
        {"reply-hold",
         [](auto& t, ServerRun& s) {
             // Nothing comes back while a client waits; the rest of the server works.
             const Answer held = exchange(s.port(), t.caFile(), post("/api/v1/getCourse", "grade=1&subject=1"),
                                          "127.0.0.1", std::chrono::milliseconds(1500));
             EXPECT_TRUE(held.connected) << held.failure;
             // Status 0 stands for no reply within the 1500 milliseconds. Together with connected
             // being true it tells a held request from a refused connection.
             EXPECT_EQ(held.status, 0);
             EXPECT_EQ(held.body, "");
             EXPECT_EQ(exchange(s.port(), t.caFile(), get("/pkg/5412.zip")).status, 200);
         }},
        {"reply-partial",
         [](auto& t, ServerRun& s) {
             // The whole course list, announced as twice its length, then the end.
             const Answer a = exchange(s.port(), t.caFile(), post("/api/v1/getCourse", "grade=1&subject=1"));
             EXPECT_EQ(a.status, 200);
             const Json::Value reply = parse(a.body);
             EXPECT_EQ(reply["data"].size(), 3u) << a.body;
             // The client sees a body shorter than announced although the JSON in it is complete,
             // so only a check of the length reveals this fault.
             EXPECT_EQ(a.header("content-length"), std::to_string(2 * a.body.size()));
         }},
        {"package-crc",
         [&normal1101](auto& t, ServerRun& s) {
             const Answer a = exchange(s.port(), t.caFile(), get("/pkg/1101.zip"));
             const std::string normal = normal1101();
             // Equal sizes are required before the loop, which uses the same index in both texts.
             // A failed ASSERT ends this check alone; the loop over the modes goes on.
             ASSERT_EQ(a.body.size(), normal.size());
             std::vector<std::size_t> changed;
             for (std::size_t i = 0; i < a.body.size(); ++i) {
                 if (a.body[i] != normal[i]) changed.push_back(i);
             }
             EXPECT_EQ(changed.size(), 1u);
             // Only the checksum of one stored entry tells: the first one with data.
             t.folder.write("crc.zip", a.body);
             const std::vector<ZipItem> items = readZip(t.folder.path("crc.zip"));
             const std::vector<ZipItem> good = readZip(t.state() + "/pkg/1101.zip");
             ASSERT_EQ(namesOf(items), namesOf(good));
             std::vector<std::string> damaged;
             for (const ZipItem& item : items) {
                 // The checksum is compared when an entry is closed after being read to its end,
                 // so the damage shows in closeResult and not while reading.
                 if (item.closeResult == cocos2d::UNZ_CRCERROR) damaged.push_back(item.name);
             }
             EXPECT_EQ(damaged, std::vector<std::string>{"1101/img/a.png"});
             // The list names what is served.
             const Json::Value list = t.courseList(s, "grade=1&subject=1");
             // The listed hash is that of the damaged bytes, so a client that compares hashes
             // accepts the download and meets the fault when unpacking.
             EXPECT_EQ(list["data"][0]["hash"].asString(), sha256Hex(a.body));
         }},
        {"package-truncated",
         [&normal1101](auto& t, ServerRun& s) {
             const Answer a = exchange(s.port(), t.caFile(), get("/pkg/1101.zip"));
             const std::string normal = normal1101();
             // The division rounds down, so 1001 bytes would become 500. Header and course list
             // both give the halved size: the transfer looks complete and the archive itself is
             // what is broken.
             EXPECT_EQ(a.body, normal.substr(0, normal.size() / 2));
             EXPECT_EQ(a.header("content-length"), std::to_string(normal.size() / 2));
             EXPECT_EQ(t.courseList(s, "grade=1&subject=1")["data"][0]["size"].asUInt64(), normal.size() / 2);
         }},
        {"package-slip",
         [](auto& t, ServerRun& s) {
             const Answer a = exchange(s.port(), t.caFile(), get("/pkg/1101.zip"));
             t.folder.write("slip.zip", a.body);
             std::vector<std::string> expected = namesOf(readZip(t.state() + "/pkg/1101.zip"));
             // The additional entry is expected just before the last one, so a client has already
             // unpacked earlier entries when it meets the path leading out of its folder.
             expected.insert(expected.end() - 1, "../escaped.txt");
             const std::vector<ZipItem> items = readZip(t.folder.path("slip.zip"));
             EXPECT_EQ(namesOf(items), expected);
             for (const ZipItem& item : items) {
                 // Folder entries end in "/" and have no content to compare. The added entry is
                 // skipped as well, because at() throws for a name that is not among the demo
                 // files.
                 if (item.name.back() != '/' && item.name != "../escaped.txt") {
                     EXPECT_EQ(item.data, demoFiles().at(item.name)) << item.name;
                 }
             }
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        ServerRun server(options({"--fault", row.mode}), logs());
        ASSERT_TRUE(server.ready()) << server.errors();
        row.check(*this, server);
        // The faults of the other kind leave this side alone.
        const bool replyFault = std::string(row.mode).rfind("reply-", 0) == 0;
        if (replyFault) {
            EXPECT_EQ(exchange(server.port(), caFile(), get("/pkg/1101.zip")).body, readFile(state() + "/pkg/1101.zip"));
        } else {
            // One lecture and not two, because these options leave out the second folder with
            // 2101.
            EXPECT_EQ(courseList(server, "grade=2&subject=1")["data"].size(), 1u);
        }
        EXPECT_EQ(server.stop(), 0);
    }
}

// Serves a folder of finished packages without any demo folder, then checks that a lecture claimed
// twice keeps the server from starting.
TEST_F(CourseServerRequests, ReadyMadePackagesAreServedAndListedAsTheyAre)
{
    // Any bytes will do: the server does not look inside them.
    const std::string zip = noise(42, 4096);
    folder.write("packages/4207.zip", zip);
    // Neither this file nor the next may stop the start. They are passed over, and 9999 is not
    // served under its name either.
    folder.write("packages/notes.txt", "not a package");
    folder.write("packages/9999.zip", "not a lesson id");
    // Port 0 lets the system choose a free port, which port() then reports.
    ServerRun server({"--packages", folder.path("packages"), "--state", state(), "--port", "0"}, logs());
    ASSERT_TRUE(server.ready()) << server.errors();
    const Json::Value list = courseList(server, "grade=4&subject=1");
    ASSERT_EQ(list["data"].size(), 1u) << compact(list);
    EXPECT_EQ(list["data"][0]["id"].asInt(), 4207);
    // For 4207 the grade is 4 and the rest gives lesson 207.
    EXPECT_EQ(list["data"][0]["lesson"].asInt(), 207);
    EXPECT_EQ(list["data"][0]["hash"].asString(), sha256Hex(zip));
    EXPECT_EQ(list["data"][0]["size"].asUInt64(), zip.size());
    EXPECT_EQ(exchange(server.port(), caFile(), get("/pkg/4207.zip")).body, zip);
    EXPECT_EQ(exchange(server.port(), caFile(), get("/pkg/9999.zip")).status, 404);
    // Ended before the next servers start on the same state folder.
    server.stop();

    // A lecture may come from one place only, and the server's own lectures from
    // none.
    const struct {
        // The expected text for 1101 stops before the path, which differs from run to run as the
        // folder is temporary.
        const char* file;
        const char* line;
    } refused[] = {
        {"packages/1101.zip", "lecture 1101 is both in a demo folder and in "},
        {"packages/1111.zip", "lecture 1111 belongs to the server"},
        {"packages/1112.zip", "lecture 1112 belongs to the server"},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.file);
        // The files accepted above are still in the folder, so a refusal can only come from this
        // one. It is removed at the end of the round, otherwise the next row would start with two
        // conflicts.
        folder.write(row.file, zip);
        ServerRun both(options({"--packages", folder.path("packages")}), logs());
        EXPECT_FALSE(both.ready());
        EXPECT_EQ(both.exitCode(), 2);
        EXPECT_NE(both.errors().find(row.line), std::string::npos) << both.errors();
        fs::remove(folder.path(row.file));
    }
}

TEST_F(CourseServerRequests, ARatedPackageArrivesWholeAndNoFasterThanItsCap)
{
    const long long rate = 16000;
    ServerRun server(options({"--rate", std::to_string(rate)}), logs());
    ASSERT_TRUE(server.ready()) << server.errors();
    const std::string zip = readFile(state() + "/pkg/1101.zip");
    // Guards the timing check: with more than 8000 bytes the lower bound is at least about 0.43
    // seconds, too long for an uncapped local transfer to reach by chance.
    ASSERT_GT(zip.size(), static_cast<std::size_t>(rate / 2));
    // The steady clock is not moved by changes of the system time. The measured span includes
    // connecting, which can only lengthen it and so does no harm to a lower bound.
    const auto start = std::chrono::steady_clock::now();
    const Answer answer = exchange(server.port(), caFile(), get("/pkg/1101.zip"));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(answer.body, zip);
    // A lower bound only: a slow machine cannot make it fail, a server that ignores
    // the cap does. The last piece (1 KiB at this rate) leaves when the bytes
    // before it have had their time.
    EXPECT_GE(seconds, static_cast<double>(zip.size() - 1024) / static_cast<double>(rate));
}

// ---- start and end ----------------------------------------------------------------------

class CourseServerLife : public DemoFixture {};

// Two servers run side by side here; the second must give up without disturbing the first.
TEST_F(CourseServerLife, ATakenPortEndsItAtOnceNamingThePort)
{
    ServerRun first(options(), logs());
    ASSERT_TRUE(first.ready()) << first.errors();
    // It gets a state folder of its own, so the port is the only thing the two servers compete
    // for.
    ServerRun second({"--demo", demo(), "--state", state("other"), "--port", std::to_string(first.port())}, logs());
    EXPECT_FALSE(second.ready());
    EXPECT_EQ(second.exitCode(), 2);
    const std::string errors = second.errors();
    // The space after the number keeps a longer one from matching: port 4300 is not found in "port
    // 43001 ".
    EXPECT_NE(errors.find("port " + std::to_string(first.port()) + " "), std::string::npos) << errors;
    // One line break means that the error is a single line.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    // The first one goes on serving.
    EXPECT_EQ(exchange(first.port(), caFile(), get("/pkg/5412.zip")).status, 200);
}

// The parent of the server exits right after starting it. The test then waits for the server to
// end by itself, and with success.
TEST_F(CourseServerLife, ItEndsWhenTheProcessThatStartedItDies)
{
    // Orphans of the shell come to this process, so the server can be reaped here.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const int pid = startServerFromAShortLivedParent(options(), logs());
    ASSERT_GT(pid, 0);
    int status = 0;
    pid_t done = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // With WNOHANG the call returns 0 while the server runs, its pid once it has ended and -1 on
    // an error; the last two leave the loop at once. The deadline bounds the wait when the server
    // never ends.
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The comma makes both calls part of the if: a server that is still running is killed and
    // reaped, so it does not outlive the test.
    if (done != pid) ::kill(pid, SIGKILL), waitpid(pid, &status, 0);
    // Reset before the ASSERT, which would leave the function on failure and keep the setting for
    // later tests.
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    ASSERT_EQ(done, pid) << "the server outlived the process that started it";
    // The exit code has a meaning only if the process ended by itself; one killed by a signal
    // fails here.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
