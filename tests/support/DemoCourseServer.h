// The demo course server of the build (tools/courseserver) for the walks of the
// program's tests: on a free port of 127.0.0.1, with a state folder of its own,
// through the server tests' process harness (tests/courseserver/ServerHarness.cpp,
// which a test binary using this compiles in, with COURSESERVER_PROGRAM naming
// the built server).
//
//   cbtest::DemoCourseServer server = cbtest::startDemoCourseServer(res + "Demo", work.path("state"),
//                                                                  work.makeDir("logs"));
//   ASSERT_TRUE(server.ready()) << server.output();
//   network::addTrustedCertificates(server.caFile());
//   HttpManager::getInstance()->setBaseUrl(server.baseUrl());
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "courseserver/ServerHarness.h"

namespace cbtest {

struct DemoCourseServer {
    std::string state;
    std::unique_ptr<cstest::ServerRun> run;

    bool ready() const { return run && !run->base().empty(); }
    const std::string& baseUrl() const { return run->base(); }
    std::string caFile() const { return state + "/ca.pem"; }
    std::string output() const { return run ? run->output() + run->errors() : std::string(); }
    // The course-list requests it logged, in order (one line each).
    std::vector<std::string> courseRequests() const
    {
        std::vector<std::string> lines;
        if (!run) return lines;
        std::istringstream in(run->output());
        for (std::string line; std::getline(in, line);)
            if (line.find("/api/v1/getCourse") != std::string::npos) lines.push_back(line);
        return lines;
    }
};

// Starts the server over the demo folder with a state folder of its own on a free
// port (--port 0), with a rate cap in bytes a second and a fault mode when given;
// its output goes to files in the log folder. ready() tells whether it came up.
inline DemoCourseServer startDemoCourseServer(const std::string& demoFolder, const std::string& state,
                                              const std::string& logFolder, const std::string& fault = "",
                                              long long rate = 0)
{
    DemoCourseServer server;
    server.state = state;
    std::vector<std::string> options = {"--demo", demoFolder, "--state", state, "--port", "0"};
    if (rate > 0) options.insert(options.end(), {"--rate", std::to_string(rate)});
    if (!fault.empty()) options.insert(options.end(), {"--fault", fault});
    server.run = std::make_unique<cstest::ServerRun>(options, logFolder);
    server.run->ready();
    return server;
}

} // namespace cbtest
