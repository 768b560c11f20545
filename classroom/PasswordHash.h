// The salted slow hash of the login password kept in "DefaultData"
// "PasswordHash", so that the installation never holds the password itself.
//
// Entry format (one string):
//   pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>
// PBKDF2-HMAC-SHA256 of the password's UTF-8 bytes with the salt's bytes, the
// given iteration count (decimal) and a derived key as long as the hash. The hex
// digits are lower or upper case. tools/passwordhash prints such an entry.
#pragma once

#include <string>

class PasswordHash {
public:
    // Iterations used for new entries, and the accepted range of an entry (an
    // entry outside it is refused rather than run, so a damaged configuration
    // cannot stall the login).
    static constexpr unsigned kDefaultIterations = 100000;
    static constexpr unsigned kMinIterations = 1;
    static constexpr unsigned kMaxIterations = 5000000;
    // Accepted salt and hash lengths in bytes.
    static constexpr std::size_t kMinSaltBytes = 8;
    static constexpr std::size_t kMaxSaltBytes = 64;
    static constexpr std::size_t kMinHashBytes = 16;
    static constexpr std::size_t kMaxHashBytes = 64;
    static constexpr std::size_t kDefaultSaltBytes = 16;
    static constexpr std::size_t kDefaultHashBytes = 32;

    // The entry for `password` with the given salt bytes; "" when the salt length
    // or the iteration count is outside the accepted range or the hash fails.
    static std::string makeEntry(const std::string& password, const std::string& salt,
                                 unsigned iterations = kDefaultIterations);
    // makeEntry with a fresh random salt of kDefaultSaltBytes; "" when no random
    // bytes could be had.
    static std::string makeRandomEntry(const std::string& password, unsigned iterations = kDefaultIterations);
    // Whether the password matches the entry; the derived key is compared in
    // constant time. A malformed entry matches nothing.
    static bool verify(const std::string& entry, const std::string& password);
    // Whether the two strings are equal, in time that depends only on their
    // lengths.
    static bool constantTimeEquals(const std::string& a, const std::string& b);
};
