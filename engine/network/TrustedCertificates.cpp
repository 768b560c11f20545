#include "network/TrustedCertificates.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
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

class TrustedCertificateSet {
public:
    TrustedCertificateSet() = default;
    ~TrustedCertificateSet()
    {
        for (X509* cert : certificates) X509_free(cert);
    }
    TrustedCertificateSet(const TrustedCertificateSet&) = delete;
    TrustedCertificateSet& operator=(const TrustedCertificateSet&) = delete;

    std::vector<X509*> certificates;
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

// libcurl's hook into each TLS connection it sets up: the connection's store
// already holds the system's certificates (and the test settings' CA file); the
// set's certificates join them.
CURLcode onSslContext(CURL*, void* sslContext, void* user)
{
    auto* set = static_cast<const detail::TrustedCertificateSet*>(user);
    X509_STORE* store = sslContext ? SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext)) : nullptr;
    if (!set || !store) return CURLE_OK;
    for (X509* cert : set->certificates) {
        // A certificate the store already holds is simply not added twice.
        X509_STORE_add_cert(store, cert);
    }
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

std::shared_ptr<const TrustedCertificateSet> readTrustedCertificates()
{
    const std::vector<std::string> paths = trustedCertificateFiles();
    if (paths.empty()) return nullptr;

    auto set = std::make_shared<TrustedCertificateSet>();
    std::vector<std::pair<std::string, ReadOutcome>> outcomes;
    for (const std::string& path : paths) outcomes.emplace_back(path, readPemFile(path, set->certificates));

    // Each failing file is logged once; a file that reads again is logged anew
    // when it fails later.
    std::vector<std::string> lines;
    {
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

    if (set->certificates.empty()) return nullptr;
    return set;
}

void applyTrustedCertificates(CURL* easy, const TrustedCertificateSet* set)
{
    if (!easy || !set) return;
    if (curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &onSslContext) != CURLE_OK) {
        // Only libcurl's OpenSSL backend (and a few others) offer this hook. Without
        // it the added file is left out: it is never put in the system store's place.
        static std::atomic<bool> logged{false};
        if (!logged.exchange(true)) {
            CCLOG("Network: this libcurl cannot add trusted certificates; only the system store is trusted");
        }
        return;
    }
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, const_cast<TrustedCertificateSet*>(set));
#if LIBCURL_VERSION_NUM >= 0x075700
    // libcurl may keep one certificate store for many connections; added
    // certificates must stay with this transfer's own store.
    curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
#endif
}

} // namespace detail

} // namespace network
} // namespace cocos2d
