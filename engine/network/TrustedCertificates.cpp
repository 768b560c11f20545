#include "network/TrustedCertificates.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "base/Log.h"
#include "network/TransferEngine.h"

namespace cocos2d {
namespace network {

namespace detail {

// Certificates owned together: each reference is given up with the list.
class CertificateList {
public:
    CertificateList() = default;
    ~CertificateList()
    {
        for (X509* cert : certificates) X509_free(cert);
    }
    CertificateList(const CertificateList&) = delete;
    CertificateList& operator=(const CertificateList&) = delete;

    std::vector<X509*> certificates;
};

class TrustedCertificateSet {
public:
    // The transfer's bundle file as parsed earlier; libcurl is then told to load
    // no bundle file itself. Null: libcurl loads the bundle file as usual.
    std::shared_ptr<const CertificateList> bundle;
    // The certificates of the added files, read for this transfer.
    CertificateList added;
};

} // namespace detail

namespace {

// A CA file is small (the whole system bundle is a few hundred KB); anything far
// larger is not one and is not read into memory.
constexpr std::uintmax_t kMaxFileSize = 16u * 1024u * 1024u;

struct TrustedFile {
    std::string path;
    // Its failure has been logged and it has not been readable since.
    bool reported = false;
};

std::mutex& trustMutex()
{
    static std::mutex m;
    return m;
}

std::vector<TrustedFile>& trustedFiles()
{
    static std::vector<TrustedFile> files;
    return files;
}

enum class ReadOutcome { Added, Unreadable, NoCertificate };

// Appends the certificates of the PEM file to `out`.
ReadOutcome readPemFile(const std::string& path, std::vector<X509*>& out)
{
    std::error_code ec;
    const auto fsPath = std::filesystem::u8path(path);
    if (!std::filesystem::is_regular_file(fsPath, ec)) return ReadOutcome::Unreadable;
    const std::uintmax_t size = std::filesystem::file_size(fsPath, ec);
    if (ec || size > kMaxFileSize) return ReadOutcome::Unreadable;
    std::ifstream in(fsPath, std::ios::binary);
    if (!in) return ReadOutcome::Unreadable;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return ReadOutcome::Unreadable;

    BIO* bio = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
    if (!bio) return ReadOutcome::Unreadable;
    std::size_t found = 0;
    // Other PEM blocks (keys, parameters) are passed over; reading ends at the end
    // of the text or at the first damaged certificate.
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        out.push_back(cert);
        ++found;
    }
    BIO_free(bio);
    ERR_clear_error();
    return found > 0 ? ReadOutcome::Added : ReadOutcome::NoCertificate;
}

// libcurl's OpenSSL backend hands the hook an OpenSSL SSL_CTX; other backends
// that offer the hook hand it something else, which this code must not touch. A
// libcurl built with several backends names the ones not in use in parentheses.
bool libcurlUsesOpenSsl()
{
    static const bool openSsl = [] {
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        const char* version = info ? info->ssl_version : nullptr;
        const char* name = version ? std::strstr(version, "OpenSSL/") : nullptr;
        return name && (name == version || name[-1] != '(');
    }();
    return openSsl;
}

// The bundle file libcurl reads when a transfer names none ("" when it has none
// built in); its CA folder, if any, is left to libcurl.
std::string builtInBundleFile(CURL* easy)
{
#if LIBCURL_VERSION_NUM >= 0x075400
    static const std::string file = [easy] {
        char* path = nullptr;
        if (easy && curl_easy_getinfo(easy, CURLINFO_CAINFO, &path) == CURLE_OK && path) return std::string(path);
        return std::string();
    }();
    return file;
#else
    (void)easy;
    return std::string();
#endif
}

// Parsing the system bundle (well over a hundred certificates) takes tens of
// milliseconds, far more than the rest of a loopback connection. Each bundle file
// is therefore parsed once and kept for the process; it is parsed again only when
// its size or modification time changes.
struct CachedBundle {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;
    std::shared_ptr<const detail::CertificateList> bundle;
};

std::mutex& bundleMutex()
{
    static std::mutex m;
    return m;
}

std::map<std::string, CachedBundle>& cachedBundles()
{
    static std::map<std::string, CachedBundle> bundles;
    return bundles;
}

// The bundle file's certificates, parsed by the same OpenSSL call libcurl makes
// (X509_STORE_load_file), so that the store gets exactly what libcurl would have
// put in it. Null when the file cannot be used: libcurl then loads it itself and
// fails the transfer as it always did. (Revocation lists in the file are left
// out: transfers never turn revocation checks on, so they would have no effect.)
std::shared_ptr<const detail::CertificateList> cachedBundle(const std::string& path)
{
    if (path.empty()) return nullptr;
    std::lock_guard<std::mutex> lock(bundleMutex());
    auto& bundles = cachedBundles();
    std::error_code ec;
    const auto fsPath = std::filesystem::u8path(path);
    const bool regular = std::filesystem::is_regular_file(fsPath, ec);
    const std::uintmax_t size = regular ? std::filesystem::file_size(fsPath, ec) : 0;
    const auto modified = regular && !ec ? std::filesystem::last_write_time(fsPath, ec)
                                         : std::filesystem::file_time_type();
    if (!regular || ec) {
        // Gone or unreadable: nothing kept from it counts any longer.
        bundles.erase(path);
        return nullptr;
    }
    const auto found = bundles.find(path);
    if (found != bundles.end() && found->second.size == size && found->second.modified == modified) {
        return found->second.bundle;
    }

    bundles.erase(path);
    std::shared_ptr<detail::CertificateList> bundle;
    X509_STORE* store = X509_STORE_new();
    if (store && X509_STORE_load_file(store, path.c_str()) == 1) {
        if (STACK_OF(X509)* all = X509_STORE_get1_all_certs(store)) {
            bundle = std::make_shared<detail::CertificateList>();
            // The stack's references pass to the bundle.
            while (X509* cert = sk_X509_shift(all)) bundle->certificates.push_back(cert);
            sk_X509_free(all);
        }
    }
    X509_STORE_free(store);
    ERR_clear_error();
    if (!bundle) return nullptr;
    bundles[path] = CachedBundle{size, modified, bundle};
    return bundle;
}

// libcurl's hook into each TLS connection it sets up. The connection's store gets
// the parsed bundle (in place of the file libcurl was told not to load) and the
// added certificates; libcurl adds its CA folder to the same store, whether before
// or after this hook.
CURLcode onSslContext(CURL*, void* sslContext, void* user)
{
    auto* set = static_cast<const detail::TrustedCertificateSet*>(user);
    if (!set) return CURLE_OK;
    X509_STORE* store = sslContext ? SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext)) : nullptr;
    if (!store) {
        // Without a store nothing can be trusted: the connection fails closed.
        return CURLE_SSL_CACERT_BADFILE;
    }
    // A certificate the store already holds is simply not added twice.
    if (set->bundle) {
        for (X509* cert : set->bundle->certificates) X509_STORE_add_cert(store, cert);
    }
    for (X509* cert : set->added.certificates) X509_STORE_add_cert(store, cert);
    ERR_clear_error();
    return CURLE_OK;
}

} // namespace

void addTrustedCertificates(const std::string& pemFile)
{
    if (pemFile.empty()) return;
    std::lock_guard<std::mutex> lock(trustMutex());
    auto& files = trustedFiles();
    const bool known = std::any_of(files.begin(), files.end(), [&](const TrustedFile& f) { return f.path == pemFile; });
    if (!known) files.push_back({pemFile, false});
}

void clearTrustedCertificates()
{
    std::lock_guard<std::mutex> lock(trustMutex());
    trustedFiles().clear();
}

std::vector<std::string> trustedCertificateFiles()
{
    std::lock_guard<std::mutex> lock(trustMutex());
    std::vector<std::string> paths;
    for (const auto& f : trustedFiles()) paths.push_back(f.path);
    return paths;
}

namespace detail {

std::shared_ptr<const TrustedCertificateSet> readTrustedCertificates(CURL* easy, const std::string& caFile)
{
    auto set = std::make_shared<TrustedCertificateSet>();
    // The bundle file is only taken from libcurl where the hook can hand it back.
    if (libcurlUsesOpenSsl()) set->bundle = cachedBundle(caFile.empty() ? builtInBundleFile(easy) : caFile);

    const std::vector<std::string> paths = trustedCertificateFiles();
    std::vector<std::pair<std::string, ReadOutcome>> outcomes;
    for (const std::string& path : paths) outcomes.emplace_back(path, readPemFile(path, set->added.certificates));

    // Each failing file is logged once; a file that reads again is logged anew
    // when it fails later.
    std::vector<std::string> lines;
    if (!outcomes.empty()) {
        std::lock_guard<std::mutex> lock(trustMutex());
        for (auto& file : trustedFiles()) {
            for (const auto& outcome : outcomes) {
                if (outcome.first != file.path) continue;
                if (outcome.second == ReadOutcome::Added) {
                    file.reported = false;
                } else if (!file.reported) {
                    file.reported = true;
                    lines.push_back(outcome.second == ReadOutcome::Unreadable
                                        ? "Network: cannot read the trusted certificates file " + file.path +
                                              "; it adds nothing"
                                        : "Network: the trusted certificates file " + file.path +
                                              " holds no certificate; it adds nothing");
                }
            }
        }
    }
    for (const std::string& line : lines) CCLOG("%s", line.c_str());

    if (!set->bundle && set->added.certificates.empty()) return nullptr;
    return set;
}

void applyTrustedCertificates(CURL* easy, const TrustedCertificateSet* set)
{
    if (!easy || !set) return;
    if (!libcurlUsesOpenSsl() || curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &onSslContext) != CURLE_OK) {
        // Only libcurl's OpenSSL backend gives this code the store. Without it the
        // bundle file stays libcurl's to load and the added files are left out:
        // they are never put in the system store's place.
        if (!set->added.certificates.empty()) {
            static std::atomic<bool> logged{false};
            if (!logged.exchange(true)) {
                CCLOG("Network: this libcurl cannot add trusted certificates; only the system store is trusted");
            }
        }
        return;
    }
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, const_cast<TrustedCertificateSet*>(set));
#if LIBCURL_VERSION_NUM >= 0x075700
    // libcurl may keep one certificate store for many connections; what the hook
    // adds must stay with this connection's own store.
    curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
#endif
    // The hook adds the parsed bundle; libcurl reading the file as well would only
    // repeat the slow part.
    if (set->bundle) curl_easy_setopt(easy, CURLOPT_CAINFO, static_cast<const char*>(nullptr));
}

} // namespace detail

} // namespace network
} // namespace cocos2d
