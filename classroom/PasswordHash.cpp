// PBKDF2-HMAC-SHA256 password entries through OpenSSL's libcrypto.
#include "PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <vector>

namespace {

// Turns a password into a one-line text entry and later checks a typed password against such an
// entry. Making and checking share derive, so the same password, salt, iteration count and key
// length give the same key in both directions. verify splits the text and checks each field's form
// and range before it derives, so a malformed entry costs almost nothing. No state is kept between
// calls, and failures come back as an empty string or false.
const char kScheme[] = "pbkdf2-sha256";

// The high half of each byte comes first: 79 (0x4f) becomes "4f". fromHex reads the pairs in the
// same order.
std::string toHex(const unsigned char* bytes, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0f]);
    }
    return out;
}

// Gives 0 to 15, or -1 for anything else; 'b' gives 1 + 10 = 11.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// False for an odd length or a character that is not a hex digit.
bool fromHex(const std::string& text, std::string& out)
{
    if (text.size() % 2 != 0) return false;
    out.clear();
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = hexDigit(text[i]);
        const int lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // "4f" gives (4 << 4) | 15 = 79. The string serves as a byte buffer and may contain zero
        // bytes.
        out.push_back(static_cast<char>((hi << 4) | lo));
    }
    return true;
}

// A decimal count of at most ten digits, no sign, no spaces.
bool parseCount(const std::string& text, unsigned long long& out)
{
    // Ten digits reach at most 9999999999, which fits unsigned long long, so the sum below cannot
    // overflow. An unsigned int could not hold that value, so the caller checks the range before
    // narrowing.
    if (text.empty() || text.size() > 10) return false;
    out = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + static_cast<unsigned>(c - '0');
    }
    return true;
}

bool derive(const std::string& password, const std::string& salt, unsigned iterations, std::size_t size,
            std::vector<unsigned char>& key)
{
    // The buffer must have its full size before the call, because the derivation writes exactly
    // that many bytes into it.
    key.assign(size, 0);
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                             reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                             static_cast<int>(iterations), EVP_sha256(), static_cast<int>(size), key.data()) == 1;
}

bool iterationsAccepted(unsigned long long iterations)
{
    return iterations >= PasswordHash::kMinIterations && iterations <= PasswordHash::kMaxIterations;
}

bool saltAccepted(std::size_t size)
{
    return size >= PasswordHash::kMinSaltBytes && size <= PasswordHash::kMaxSaltBytes;
}

} // namespace

std::string PasswordHash::makeEntry(const std::string& password, const std::string& salt, unsigned iterations)
{
    if (!saltAccepted(salt.size()) || !iterationsAccepted(iterations)) return std::string();
    std::vector<unsigned char> key;
    if (!derive(password, salt, iterations, kDefaultHashBytes, key)) return std::string();
    std::string entry = kScheme;
    entry += '$';
    entry += std::to_string(iterations);
    entry += '$';
    entry += toHex(reinterpret_cast<const unsigned char*>(salt.data()), salt.size());
    entry += '$';
    entry += toHex(key.data(), key.size());
    // Wipes the raw key before the vector frees its memory; a plain fill could be optimised away.
    OPENSSL_cleanse(key.data(), key.size());
    return entry;
}

std::string PasswordHash::makeRandomEntry(const std::string& password, unsigned iterations)
{
    unsigned char salt[kDefaultSaltBytes];
    if (RAND_bytes(salt, static_cast<int>(sizeof salt)) != 1) return std::string();
    // The length is passed explicitly because a random salt may contain a zero byte, which would
    // otherwise end the string early.
    return makeEntry(password, std::string(reinterpret_cast<const char*>(salt), sizeof salt), iterations);
}

bool PasswordHash::verify(const std::string& entry, const std::string& password)
{
    // Exactly four fields separated by "$".
    std::vector<std::string> fields;
    std::size_t start = 0;
    // A fifth field already proves there are too many, so splitting stops there however many "$"
    // follow. An empty entry gives a single empty field and is refused below.
    while (fields.size() < 5) {
        const std::size_t end = entry.find('$', start);
        fields.push_back(entry.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (fields.size() != 4 || fields[0] != kScheme) return false;

    unsigned long long iterations = 0;
    std::string salt, expected;
    if (!parseCount(fields[1], iterations) || !iterationsAccepted(iterations)) return false;
    if (!fromHex(fields[2], salt) || !saltAccepted(salt.size())) return false;
    if (!fromHex(fields[3], expected) || expected.size() < kMinHashBytes || expected.size() > kMaxHashBytes)
        return false;

    std::vector<unsigned char> key;
    // The key is derived at the stored hash's own length, so the comparison below reads equally
    // many bytes from both buffers.
    if (!derive(password, salt, static_cast<unsigned>(iterations), expected.size(), key)) return false;
    const bool equal = CRYPTO_memcmp(key.data(), expected.data(), expected.size()) == 0;
    OPENSSL_cleanse(key.data(), key.size());
    return equal;
}

bool PasswordHash::constantTimeEquals(const std::string& a, const std::string& b)
{
    // The comparison reads a.size() bytes from both strings, so unequal lengths must leave first.
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}
