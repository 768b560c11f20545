/*
 * Decides at each start whether the certificate files in a folder can serve again or a whole new
 * set is needed. unusable() loads and checks them and returns the first reason against them.
 * prepareCertificates() takes an empty reason as leave to reuse; otherwise it issues an authority,
 * then a server certificate under it, and writes both with the server's key.
 */
#include "ServerCertificates.h"

#include <ctime>
#include <utility>

#include <openssl/x509.h>

#include "Certificates.h"

namespace courseserver {

namespace {

constexpr std::time_t kDay = 24 * 3600;
// The expiry messages in unusable() spell out this figure, so change them with it.
constexpr std::time_t kRenewBefore = 7 * kDay;
constexpr std::time_t kValidity = 365 * kDay;

// Why the files in the folder cannot be used as they are, or "".
std::string unusable(const std::string& folder)
{
    const certs::Certificate ca = certs::readCertificate(folder + "/ca.pem");
    const certs::Certificate server = certs::readCertificate(folder + "/server.pem");
    const certs::Key key = certs::readPrivateKey(folder + "/server-key.pem");
    // Tested before the single files, or a first start would be reported as a missing ca.pem.
    if (!ca && !server && !key) return "none there yet";
    if (!ca) return "ca.pem is missing or unreadable";
    if (!server) return "server.pem is missing or unreadable";
    if (!key) return "server-key.pem is missing or unreadable";
    const std::time_t now = std::time(nullptr);
    if (!certs::validThrough(ca.get(), now, kRenewBefore)) return "ca.pem expires within 7 days";
    if (!certs::validThrough(server.get(), now, kRenewBefore)) return "server.pem expires within 7 days";
    // Catches a new key left beside an older server.pem.
    if (X509_check_private_key(server.get(), key.get()) != 1) return "server-key.pem does not belong to server.pem";
    // Both the address and the name must verify; this also catches a new server.pem beside an
    // older ca.pem.
    for (const auto& [ip, host] : {std::pair<const char*, const char*>{"127.0.0.1", ""}, {"", "localhost"}}) {
        const std::string failed = certs::verifyServer(server.get(), ca.get(), ip, host);
        if (!failed.empty()) return "server.pem does not verify against ca.pem (" + failed + ")";
    }
    return "";
}

} // namespace

bool prepareCertificates(const std::string& folder, std::string& note, std::string& error)
{
    const std::string why = unusable(folder);
    if (why.empty()) {
        note = "reusing the certificates in " + folder;
        return true;
    }
    // An hour's margin for clocks that run a little behind.
    const std::time_t from = std::time(nullptr) - 3600;
    certs::Profile authority;
    authority.organisation = "Classbridge";
    authority.commonName = "Classbridge demo course CA";
    authority.authority = true;
    authority.pathLength = 0;
    authority.keyUsage = "critical,keyCertSign";
    // Must cover all of the server's altNames below: a host added only there would fail
    // verification.
    authority.nameConstraints = "critical,permitted;IP:127.0.0.1/255.255.255.255,permitted;DNS:localhost";
    authority.notBefore = from;
    // Counted from the backdated start: it ends 364 days and 23 hours from now, so renewal is due
    // after about 358 days.
    authority.notAfter = from + kValidity;

    certs::Profile server;
    server.organisation = "Classbridge";
    server.commonName = "127.0.0.1";
    server.keyUsage = "critical,digitalSignature";
    server.extendedKeyUsage = "serverAuth";
    server.altNames = "IP:127.0.0.1,DNS:localhost";
    server.notBefore = from;
    server.notAfter = from + kValidity;
    try {
        // Comes first because the server certificate is signed under it; only its certificate is
        // written below.
        const certs::Issued ca = certs::issue(authority, nullptr);
        const certs::Issued issued = certs::issue(server, &ca);
        // The key first: a start that ends half-way leaves files that do not belong
        // together, and the next start renews them again.
        if (!certs::writePrivateKey(folder + "/server-key.pem", issued.key.get()) ||
            !certs::writeCertificate(folder + "/server.pem", issued.cert.get()) ||
            !certs::writeCertificate(folder + "/ca.pem", ca.cert.get())) {
            error = "cannot write the certificates into " + folder;
            return false;
        }
    } catch (const std::exception& e) {
        // If issuing throws, the old files are still untouched.
        error = e.what();
        return false;
    }
    note = "made a new certificate authority and server certificate in " + folder + " (" + why + ")";
    return true;
}

} // namespace courseserver
