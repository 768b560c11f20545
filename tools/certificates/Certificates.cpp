/*
 * Creates X.509 certificates with OpenSSL, stores them and their keys as PEM files, and reads and
 * checks them again. issue() fills a certificate field by field through the small helpers and
 * signs it last, because the signature covers all that was set before it. The writers first build
 * the PEM text in memory and then hand it to replaceFile, so a failed encoding leaves the existing
 * file alone. Issuing reports failure by an exception from refuse(); writing, reading and checking
 * report it through their return values.
 */
#include "Certificates.h"

#include <cstdio>
#include <stdexcept>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace certs {

namespace {

// Quotes the earliest error in OpenSSL's queue, then empties the queue so that leftovers cannot be
// taken for the reason of a later failure.
[[noreturn]] void refuse(const std::string& what)
{
    char reason[256] = "";
    ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
    ERR_clear_error();
    throw std::runtime_error("certificate: " + what + (reason[0] ? std::string(" (") + reason + ")" : ""));
}

void addExtension(X509* cert, X509V3_CTX* ctx, int nid, const std::string& value)
{
    if (value.empty()) return;
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, ctx, nid, value.c_str());
    if (!ext) refuse("extension refused: " + value);
    // X509_add_ext appends (-1) a copy, so the extension is freed here on success and failure
    // alike, before refuse can throw.
    const int added = X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
    if (added != 1) refuse("extension not added: " + value);
}

void addName(X509_NAME* name, const char* field, const std::string& value)
{
    if (value.empty()) return;
    // The first -1 takes the length from the terminating zero; the last two arguments append the
    // field as a name component of its own, so call order is name order.
    if (X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(value.c_str()),
                                   -1, -1, 0) != 1)
        refuse(std::string("name field refused: ") + field);
}

void setSerial(X509* cert, long serial)
{
    if (serial > 0) {
        ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
        return;
    }
    // 63 random bits with the top one set: positive and always eight bytes long.
    BIGNUM* number = BN_new();
    // The number lies between 2^62 and 2^63 - 1, so its first byte is 0x40 to 0x7f and DER needs
    // no extra zero byte to keep it positive.
    if (!number || BN_rand(number, 63, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ANY) != 1 ||
        !BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert))) {
        BN_free(number);
        refuse("no serial number");
    }
    BN_free(number);
}

// The PEM text of whatever the writer puts into a memory BIO.
template <class Write>
std::string pemText(Write write)
{
    BIO* bio = BIO_new(BIO_s_mem());
    if (!bio) return "";
    std::string text;
    if (write(bio) == 1) {
        char* data = nullptr;
        // The data still belongs to the BIO, so it is copied into the string before BIO_free.
        const long size = BIO_get_mem_data(bio, &data);
        if (size > 0) text.assign(data, static_cast<std::size_t>(size));
    }
    BIO_free(bio);
    return text;
}

// Writes the bytes to path + ".new" (created with the given mode where the system
// has modes), then renames it over path.
bool replaceFile(const std::string& path, const std::string& bytes, int mode)
{
    // Empty bytes are how pemText reports a failure.
    if (bytes.empty()) return false;
    const std::string temporary = path + ".new";
    // A temporary file left by an interrupted run would make the O_EXCL open below fail.
    std::remove(temporary.c_str());
#ifdef _WIN32
    (void)mode;
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
        std::remove(temporary.c_str());
        return false;
    }
    // On Windows rename does not replace an existing file, so the target has to go first.
    std::remove(path.c_str());
#else
    // O_EXCL guarantees a newly created file, so the bytes never go into one that already has
    // wider permissions.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC, static_cast<mode_t>(mode));
    if (fd < 0) return false;
    // The mode given to open is narrowed by the umask; the key's must be exact.
    bool written = ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
    std::size_t done = 0;
    while (written && done < bytes.size()) {
        // write may accept only part of the bytes; the loop goes on from where it stopped.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) written = false;
        else done += static_cast<std::size_t>(n);
    }
    // Some write errors surface only at close, so its result counts too.
    if (::close(fd) != 0) written = false;
    if (!written) {
        std::remove(temporary.c_str());
        return false;
    }
#endif
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

Issued issue(const Profile& profile, const Issued* issuer)
{
    Issued made;
    made.key.reset(EVP_EC_gen("P-256"));
    made.cert.reset(X509_new());
    if (!made.key || !made.cert) refuse("no key");
    X509* cert = made.cert.get();
    // The version field counts from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert, 2);
    setSerial(cert, profile.serial);
    if (!X509_time_adj_ex(X509_getm_notBefore(cert), 0, 0, const_cast<std::time_t*>(&profile.notBefore)) ||
        !X509_time_adj_ex(X509_getm_notAfter(cert), 0, 0, const_cast<std::time_t*>(&profile.notAfter)))
        refuse("bad validity");
    X509_set_pubkey(cert, made.key.get());
    X509_NAME* name = X509_get_subject_name(cert);
    addName(name, "O", profile.organisation);
    addName(name, "CN", profile.commonName);
    // When self-signed, the certificate is its own issuer, so its subject must be complete before
    // it is copied as the issuer name below.
    X509* issuerCert = issuer ? issuer->cert.get() : cert;
    EVP_PKEY* issuerKey = issuer ? issuer->key.get() : made.key.get();
    X509_set_issuer_name(cert, X509_get_subject_name(issuerCert));

    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context supplies the certificates from which "hash" and "keyid:always" are computed; the
    // public key must already be set by then.
    X509V3_set_ctx(&ctx, issuerCert, cert, nullptr, nullptr, 0);
    // An authority with pathLength 0 gets "critical,CA:TRUE,pathlen:0", while -1 gives just
    // "critical,CA:TRUE".
    std::string basic = profile.authority ? "critical,CA:TRUE" : "critical,CA:FALSE";
    if (profile.authority && profile.pathLength >= 0) basic += ",pathlen:" + std::to_string(profile.pathLength);
    addExtension(cert, &ctx, NID_basic_constraints, basic);
    addExtension(cert, &ctx, NID_key_usage, profile.keyUsage);
    addExtension(cert, &ctx, NID_subject_key_identifier, "hash");
    if (issuer) addExtension(cert, &ctx, NID_authority_key_identifier, "keyid:always");
    addExtension(cert, &ctx, NID_ext_key_usage, profile.extendedKeyUsage);
    addExtension(cert, &ctx, NID_subject_alt_name, profile.altNames);
    addExtension(cert, &ctx, NID_name_constraints, profile.nameConstraints);
    // X509_sign returns the signature's size, not 1, on success.
    if (X509_sign(cert, issuerKey, EVP_sha256()) <= 0) refuse("cannot sign");
    return made;
}

bool writeCertificate(const std::string& path, X509* cert)
{
    if (!cert) return false;
    return replaceFile(path, pemText([cert](BIO* bio) { return PEM_write_bio_X509(bio, cert); }), 0644);
}

bool writePrivateKey(const std::string& path, EVP_PKEY* key)
{
    if (!key) return false;
    // Without a cipher the key is written unencrypted, so readPrivateKey needs no passphrase.
    return replaceFile(path, pemText([key](BIO* bio) {
                           return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
                       }),
                       0600);
}

namespace {

// The first object that the PEM reader finds in the file, or null.
template <class Owner, class Read>
Owner readPem(const std::string& path, Read read)
{
    BIO* bio = BIO_new_file(path.c_str(), "rb");
    Owner object(bio ? read(bio, nullptr, nullptr, nullptr) : nullptr);
    BIO_free(bio);
    // A missing file leaves errors queued, which refuse would otherwise quote for an unrelated
    // failure.
    ERR_clear_error();
    return object;
}

} // namespace

Certificate readCertificate(const std::string& path)
{
    return readPem<Certificate>(path, PEM_read_bio_X509);
}

Key readPrivateKey(const std::string& path)
{
    return readPem<Key>(path, PEM_read_bio_PrivateKey);
}

bool validThrough(X509* cert, std::time_t at, std::time_t margin)
{
    if (!cert) return false;
    std::time_t now = at;
    std::time_t later = at + margin;
    // X509_cmp_time returns 0 for a malformed time, which fails both comparisons. It counts equal
    // times as earlier: with notAfter 1000 and at 900, a margin of 99 passes and 100 does not.
    return X509_cmp_time(X509_get0_notBefore(cert), &now) < 0 && X509_cmp_time(X509_get0_notAfter(cert), &later) > 0;
}

std::string verifyServer(X509* cert, X509* authority, const std::string& ip, const std::string& host)
{
    if (!cert || !authority) return "no certificate";
    X509_STORE* store = X509_STORE_new();
    X509_STORE_CTX* ctx = X509_STORE_CTX_new();
    std::string result = "cannot verify";
    // The store takes its own reference to the authority. No intermediates are passed, so the
    // authority must have issued the certificate directly.
    if (store && ctx && X509_STORE_add_cert(store, authority) == 1 &&
        X509_STORE_CTX_init(ctx, store, cert, nullptr) == 1) {
        X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx);
        X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
        // An empty address or name sets no check; if both are given, both must match.
        if (!ip.empty()) X509_VERIFY_PARAM_set1_ip_asc(param, ip.c_str());
        if (!host.empty()) X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size());
        result = X509_verify_cert(ctx) == 1 ? "" : X509_verify_cert_error_string(X509_STORE_CTX_get_error(ctx));
    }
    X509_STORE_CTX_free(ctx);
    X509_STORE_free(store);
    ERR_clear_error();
    return result;
}

} // namespace certs
