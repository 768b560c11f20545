// The built demo course server as a process of the tests, and a plain HTTPS
// client that shows the server's answers byte for byte.
//
//   ServerRun server({"--demo", demo, "--state", state, "--port", "0"}, logFolder);
//   ASSERT_TRUE(server.ready()) << server.errors();
//   const Answer a = exchange(server.port(), state + "/ca.pem", post("/api/v1/getCourse", "grade=1&subject=1"));
//   server.stop();                             // SIGTERM by its process id, then reaped
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace cstest {

// The server started with the given options and a ready file of its own; its
// standard output and error go to files in the log folder. Every wait is bounded.
class ServerRun {
public:
    ServerRun(const std::vector<std::string>& options, const std::string& logFolder);
    ~ServerRun();
    ServerRun(const ServerRun&) = delete;
    ServerRun& operator=(const ServerRun&) = delete;

    // Waits until the ready file is written (true) or the server ends first.
    bool ready();
    // The address from the ready file, "https://127.0.0.1:PORT", and its port.
    const std::string& base() const { return _base; }
    int port() const { return _port; }
    int pid() const { return _pid; }

    // Asks it to stop (SIGTERM) and reaps it; its exit code, or -1 when it had to
    // be killed.
    int stop();
    // Waits for it to end by itself; its exit code, or -1 when it did not end.
    int exitCode();

    std::string output() const;  // standard output so far
    std::string errors() const;  // standard error so far

private:
    int reap(std::chrono::milliseconds limit);

    int _pid = -1;
    int _status = -1;
    bool _ended = false;
    std::string _readyFile;
    std::string _outFile;
    std::string _errFile;
    std::string _base;
    int _port = 0;
};

// Another process that starts the server and leaves it running when it ends; the
// server's process id. The test process must collect orphans (Linux
// PR_SET_CHILD_SUBREAPER) to reap it.
int startServerFromAShortLivedParent(const std::vector<std::string>& options, const std::string& folder);

// One HTTP exchange over TLS, the server verified against the CA file for the given
// IP address or host name.
struct Answer {
    bool connected = false;  // TLS handshake done and the certificate verified
    std::string failure;     // why not
    int status = 0;          // 0 when no status line arrived
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;        // everything after the header, as it came

    std::string header(const std::string& lowerCaseName) const
    {
        const auto it = headers.find(lowerCaseName);
        return it == headers.end() ? "" : it->second;
    }
};

Answer exchange(int port, const std::string& caFile, const std::string& request, const std::string& name = "127.0.0.1",
                std::chrono::milliseconds readLimit = std::chrono::seconds(30));

// Requests that close the connection after the answer.
std::string post(const std::string& path, const std::string& body);
std::string get(const std::string& path);

std::string readFile(const std::string& path);
std::string sha256Hex(const std::string& bytes);

} // namespace cstest
