/*
 * Runs the course server as a child process and talks to it over verified TLS. ServerRun spawns
 * the program with a ready file and two log files; ready polls that file for the address, and stop
 * and exitCode both end in reap, which records the exit status once so later calls can repeat it.
 * The port learned by ready goes to exchange, which opens a new connection for each request, reads
 * until the server closes it and splits the raw answer into status, headers and body. Requests
 * therefore come from post or get, which ask for the connection to be closed.
 */
#include "ServerHarness.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

extern char** environ;

namespace cstest {

namespace {

// Bounds both the wait for the ready file and the wait for a server that should end by itself.
constexpr auto kStartLimit = std::chrono::seconds(30);

// Starts the program with the arguments, standard output and error into the files.
int spawn(const std::vector<std::string>& arguments, const std::string& out, const std::string& err)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 are opened in the child only; the test's own output stays where it was.
    // O_TRUNC drops what an earlier run left under the same name.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    // The pointers refer to the strings in arguments, which outlive the call. The list must end
    // with a null pointer and argv[0] must be a path, as posix_spawn doesn't search PATH.
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself and needn't set errno.
    if (failed != 0) throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(failed));
    return pid;
}

std::string lower(std::string text)
{
    // tolower is undefined for negative values, so a char above 127 goes through unsigned char
    // first.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

std::string readFile(const std::string& path)
{
    // A file that can't be opened reads as an empty string; ready relies on this while the ready
    // file doesn't exist yet.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string sha256Hex(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    std::string text;
    // Two digits and the terminator: byte 10 becomes "0a". The 32 bytes of a digest give 64
    // characters.
    char two[3];
    for (unsigned int i = 0; i < size; ++i) {
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        text += two;
    }
    return text;
}

// ---- the server process --------------------------------------------------------------

ServerRun::ServerRun(const std::vector<std::string>& options, const std::string& logFolder)
{
    // Counts the servers of this test process, so several sharing a log folder keep separate
    // files, such as server1.out and server2.out.
    static int runs = 0;
    const std::string stem = logFolder + "/server" + std::to_string(++runs);
    _readyFile = stem + ".ready";
    _outFile = stem + ".out";
    _errFile = stem + ".err";
    std::vector<std::string> arguments{COURSESERVER_PROGRAM};
    arguments.insert(arguments.end(), options.begin(), options.end());
    // Added after the caller's options, so the server reports to the file that ready polls.
    arguments.insert(arguments.end(), {"--ready", _readyFile});
    _pid = spawn(arguments, _outFile, _errFile);
}

ServerRun::~ServerRun()
{
    stop();
}

int ServerRun::reap(std::chrono::milliseconds limit)
{
    // waitpid may collect a child only once. After that, or when nothing was started, the stored
    // status is the answer.
    if (_ended || _pid <= 0) return _status;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(_pid, &status, WNOHANG);
        if (done == _pid) {
            _ended = true;
            // A server ended by a signal has no exit code and counts as -1, the same value as
            // "still running"; _ended tells the two apart.
            _status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return _status;
        }
        // The deadline is checked after waitpid, so a limit of 0 still makes one check. A negative
        // result means there is no such child to wait for.
        if (done < 0 || std::chrono::steady_clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool ServerRun::ready()
{
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = readFile(_readyFile);
        // The closing newline shows that the line was written completely; without this check a
        // half-written port could be read.
        if (!text.empty() && text.back() == '\n') {
            _base = text.substr(0, text.size() - 1);
            _port = std::atoi(_base.substr(_base.rfind(':') + 1).c_str());
            return true;
        }
        // Ending early makes ready fail at once instead of after 30 seconds. _ended is needed too,
        // since death by a signal gives -1.
        if (reap(std::chrono::milliseconds(0)) >= 0 || _ended) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int ServerRun::stop()
{
    // Makes a second call harmless, so the destructor can call stop after a test already did, and
    // no signal goes to a reaped process id.
    if (_ended || _pid <= 0) return _status;
    ::kill(_pid, SIGTERM);
    // 20 seconds for an orderly end, then SIGKILL and a second bounded wait so that no zombie
    // stays behind.
    if (reap(std::chrono::seconds(20)) >= 0 || _ended) return _status;
    ::kill(_pid, SIGKILL);
    reap(std::chrono::seconds(20));
    return -1;
}

int ServerRun::exitCode()
{
    return reap(kStartLimit);
}

std::string ServerRun::output() const
{
    return readFile(_outFile);
}

std::string ServerRun::errors() const
{
    return readFile(_errFile);
}

int startServerFromAShortLivedParent(const std::vector<std::string>& options, const std::string& folder)
{
    // The shell starts the server in the background, waits for it to listen and
    // ends, leaving it an orphan.
    const std::string pidFile = folder + "/orphan.pid", readyFile = folder + "/orphan.ready";
    // "sh" becomes $0, so "$@" is the program and its options, each kept as one word. The paths
    // come through the environment and need no quoting inside the script. The loop waits at most
    // 600 * 0.05 = 30 seconds.
    std::vector<std::string> arguments{"/bin/sh", "-c",
                                       "\"$@\" --ready \"$READY\" >/dev/null 2>&1 & echo $! >\"$PIDFILE\"; "
                                       "i=0; while [ ! -s \"$READY\" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done",
                                       "sh", COURSESERVER_PROGRAM};
    arguments.insert(arguments.end(), options.begin(), options.end());
    ::setenv("READY", readyFile.c_str(), 1);
    ::setenv("PIDFILE", pidFile.c_str(), 1);
    // The child receives its copy of the environment here, so both variables can be removed right
    // after it.
    const int shell = spawn(arguments, folder + "/orphan.out", folder + "/orphan.err");
    ::unsetenv("READY");
    ::unsetenv("PIDFILE");
    int status = 0;
    ::waitpid(shell, &status, 0);
    // Gives 0 when no process id was written. The id alone doesn't prove that the server came up,
    // as the shell also ends when its wait runs out.
    return std::atoi(readFile(pidFile).c_str());
}

// ---- HTTPS ------------------------------------------------------------------------------

std::string post(const std::string& path, const std::string& body)
{
    // Content-Length counts the bytes of the body, which is sent as given; the caller does any
    // form encoding.
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

std::string get(const std::string& path)
{
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

Answer exchange(int port, const std::string& caFile, const std::string& request, const std::string& name,
                std::chrono::milliseconds readLimit)
{
    Answer answer;
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<unsigned short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        answer.failure = std::string("connect: ") + std::strerror(errno);
        ::close(s);
        return answer;
    }
    timeval timeout{};
    // Whole seconds and the rest in microseconds: 1500 ms gives 1 and 500000. The limit applies to
    // each receive, the handshake's included, not to the whole exchange.
    timeout.tv_sec = static_cast<long>(readLimit.count() / 1000);
    timeout.tv_usec = static_cast<long>(readLimit.count() % 1000) * 1000;
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    SSL* ssl = nullptr;
    if (ctx && SSL_CTX_load_verify_locations(ctx, caFile.c_str(), nullptr) == 1) {
        // With SSL_VERIFY_PEER a certificate that doesn't verify fails the handshake, so connected
        // also means verified.
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
        ssl = SSL_new(ctx);
    }
    if (ssl) {
        SSL_set_fd(ssl, s);
        in6_addr ignored{};
        // Only asks whether the name is an IPv4 address. An address is matched against the
        // certificate's IP entries, a host name against its DNS names, and only a host name may be
        // sent as server name indication.
        if (::inet_pton(AF_INET, name.c_str(), &ignored) == 1) {
            X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), name.c_str());
        } else {
            SSL_set1_host(ssl, name.c_str());
            SSL_set_tlsext_host_name(ssl, name.c_str());
        }
        if (SSL_connect(ssl) == 1) {
            answer.connected = true;
            SSL_write(ssl, request.data(), static_cast<int>(request.size()));
            std::string raw;
            char buffer[16384];
            int n = 0;
            while ((n = SSL_read(ssl, buffer, sizeof buffer)) > 0) raw.append(buffer, static_cast<std::size_t>(n));
            const std::size_t end = raw.find("\r\n\r\n");
            if (end != std::string::npos) {
                std::size_t line = raw.find("\r\n");
                // The three characters after the first blank: "HTTP/1.1 200 OK" gives 200.
                answer.status = std::atoi(raw.substr(raw.find(' ') + 1, 3).c_str());
                // line stands on the line break before the next header. The break after the last
                // header is where the blank line begins, so the loop stops there, and it doesn't
                // run at all when there are no headers.
                while (line < end) {
                    const std::size_t next = raw.find("\r\n", line + 2);
                    const std::string header = raw.substr(line + 2, next - line - 2);
                    const std::size_t colon = header.find(':');
                    if (colon != std::string::npos) {
                        std::string value = header.substr(colon + 1);
                        value.erase(0, value.find_first_not_of(' '));
                        // A header that comes twice keeps its last value.
                        answer.headers[lower(header.substr(0, colon))] = value;
                    }
                    line = next;
                }
                answer.body = raw.substr(end + 4);
            }
        } else {
            // Tells a rejected certificate from other handshake failures, such as a timeout or a
            // server that speaks no TLS.
            const long verify = SSL_get_verify_result(ssl);
            answer.failure = verify != X509_V_OK ? X509_verify_cert_error_string(verify) : "handshake failed";
        }
        SSL_free(ssl);
    } else {
        answer.failure = "cannot load " + caFile;
    }
    SSL_CTX_free(ctx);
    // OpenSSL keeps a queue of errors per thread; leftovers could confuse a later exchange.
    ERR_clear_error();
    ::close(s);
    return answer;
}

} // namespace cstest
