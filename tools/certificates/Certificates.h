// Certificates made at run time with OpenSSL: a P-256 key and an X.509 certificate
// for it, signed by an issuer or by itself, and the PEM files that hold them. The
// test servers (tests/support/LoopbackServer) and the demo course server
// (tools/courseserver) make their certificate authorities and server certificates
// here, so the OpenSSL certificate code lives in one place.
//
//   certs::Profile ca;  ca.commonName = "Some CA";  ca.authority = true;  ...
//   certs::Issued authority = certs::issue(ca, nullptr);       // self-signed
//   certs::Issued server = certs::issue(serverProfile, &authority);
//   certs::writeCertificate("ca.pem", authority.cert.get());
#pragma once

#include <ctime>
#include <memory>
#include <string>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace certs {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

// A key and the certificate made for it.
struct Issued {
    Key key;
    Certificate cert;
};

// What a certificate says. Extension values use OpenSSL's configuration syntax
// (for example "critical,keyCertSign" or "IP:127.0.0.1,DNS:localhost"); an empty
// value leaves the extension out.
struct Profile {
    std::string organisation;
    std::string commonName;
    // CA:TRUE (critical); pathLength < 0 puts no limit on the chain below it.
    bool authority = false;
    int pathLength = -1;
    std::string keyUsage;
    std::string extendedKeyUsage;
    std::string altNames;
    std::string nameConstraints;
    // Valid from notBefore to notAfter (seconds since the epoch).
    std::time_t notBefore = 0;
    std::time_t notAfter = 0;
    // 0: a random 64-bit serial number.
    long serial = 0;
};

// A fresh P-256 key and its certificate, signed (SHA-256) by the issuer, or by
// itself when the issuer is null. Every certificate carries its subject key
// identifier and, when signed by another, the issuer's key identifier. Throws
// std::runtime_error with the reason when OpenSSL refuses a step.
Issued issue(const Profile& profile, const Issued* issuer);

// PEM files. The writers replace the file through a temporary one beside it, so a
// reader never sees half a file; a private key file is created readable by its
// owner only (0600). False when the file cannot be written.
bool writeCertificate(const std::string& path, X509* cert);
bool writePrivateKey(const std::string& path, EVP_PKEY* key);
// Null when the file is missing or holds no certificate (or key) in PEM form.
Certificate readCertificate(const std::string& path);
Key readPrivateKey(const std::string& path);

// True when the certificate is valid at `at` and still valid `margin` seconds later.
bool validThrough(X509* cert, std::time_t at, std::time_t margin);

// Verifies the certificate against one trusted authority as a TLS server
// certificate for the given IP address or host name (the one that is not empty),
// at the current time. Returns "" when it verifies, otherwise OpenSSL's reason
// (for example "permitted subtree violation").
std::string verifyServer(X509* cert, X509* authority, const std::string& ip, const std::string& host);

} // namespace certs
