// Prints the "DefaultData" "PasswordHash" entry for a login password.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <openssl/crypto.h>

#include "classroom/PasswordHash.h"

#ifndef _WIN32
#include <termios.h>
#include <unistd.h>
#endif

namespace {

// The figures in this text are written out, while main checks against the constants in
// PasswordHash, so a changed default or maximum must be repeated here, and a changed limit in
// main's error message too.
const char kUsage[] =
    "usage: passwordhash [--iterations N]\n"
    "\n"
    "Reads a login password from standard input (one line; the typing is not echoed\n"
    "on a terminal) and prints the entry to put into Configs.plist:\n"
    "\n"
    "  <key>DefaultData</key>\n"
    "  <dict>\n"
    "    <key>Username</key> <array>...</array>\n"
    "    <key>PasswordHash</key> <string>ENTRY</string>\n"
    "  </dict>\n"
    "\n"
    "ENTRY is pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>: PBKDF2-HMAC-SHA256\n"
    "of the password's UTF-8 bytes with a fresh random 16-byte salt, <iterations>\n"
    "rounds (default 100000, at most 5000000) and a 32-byte key. When PasswordHash\n"
    "is present, the plain Password entry is not used.\n";

// Reads one line without showing it on a terminal.
bool readPassword(std::string& out)
{
#ifndef _WIN32
    termios saved{};
    // Piped or redirected input fails this test and is read as it comes, without prompt or mode
    // change; saved is filled in only when terminal is true.
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        std::fputs("Password: ", stderr);
        termios quiet = saved;
        // Only the echo is cleared, so line editing such as backspace still works.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
#endif
    const bool ok = static_cast<bool>(std::getline(std::cin, out));
#ifndef _WIN32
    if (terminal) {
        // Terminal settings outlive the process, so they are put back even when the read failed.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
#endif
    // Input with Windows line ends leaves a carriage return that would otherwise be hashed:
    // "abc\r\n" arrives as "abc\r" and becomes "abc".
    if (!out.empty() && out.back() == '\r') out.pop_back();
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    unsigned iterations = PasswordHash::kDefaultIterations;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--iterations" || arg == "-n") && i + 1 < argc) {
            char* end = nullptr;
            const unsigned long n = std::strtoul(argv[++i], &end, 10);
            // "12x" stops at the x and is refused; "-5" wraps to a huge unsigned value and fails
            // the upper limit.
            if (!end || *end != '\0' || n < PasswordHash::kMinIterations || n > PasswordHash::kMaxIterations) {
                std::fputs("passwordhash: the iteration count must be 1 to 5000000\n", stderr);
                return 2;
            }
            iterations = static_cast<unsigned>(n);
        } else {
            std::fputs(kUsage, arg == "--help" || arg == "-h" ? stdout : stderr);
            return arg == "--help" || arg == "-h" ? 0 : 2;
        }
    }

    std::string password;
    if (!readPassword(password)) {
        std::fputs("passwordhash: no password on standard input\n", stderr);
        return 1;
    }
    const std::string entry = PasswordHash::makeRandomEntry(password, iterations);
    // Wiped before the result is tested, so both the failure and the success path leave with the
    // buffer cleared.
    OPENSSL_cleanse(password.data(), password.size());
    if (entry.empty()) {
        std::fputs("passwordhash: could not make the entry\n", stderr);
        return 1;
    }
    std::printf("%s\n", entry.c_str());
    return 0;
}
