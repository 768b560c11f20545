// A demo folder made in the test for the course server: res/Demo with three
// lectures laid out like the network resource folder, and the shipped
// "Configs.plist" beside it as res/Plist/Configs.plist (where the server looks).
//
//   1101: 1101.plist, 1101/img/a.png, 1101/img/b.png, 1101/notes.txt,
//         1101/snd/x.mp3, movie/1101R.mp4, movie/1101R.png, mp3/1101_01.mp3,
//         mp3/1101_02.mp3
//   2305: 2305.plist, 2305/img/c.jpg, movie/2305F.mp4
//   5412: 5412.plist alone
//
// and a second demo folder, lectures/, as the course-only lectures are given:
//
//   2101: 2101.plist (two stems, a third in a comment), 2101/img/p.png,
//         movie/2101R.mp4, movie/2101R.png, mp3/2101_01.mp3
//   3101: 3101.plist alone
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <map>
#include <string>
#include <vector>

#include "ServerHarness.h"
#include "support/Stage.h"

namespace cstest {

// Bytes that do not compress, made from a seed.
std::string noise(unsigned seed, std::size_t size);

// One entry of a zip file as read back.
struct ZipItem {
    std::string name;
    unsigned long method = 0;
    unsigned long dosDate = 0;
    std::string data;
    int closeResult = 0;  // of unzCloseCurrentFile: UNZ_CRCERROR for damaged data
};
// Every entry in order; empty when the file is not a zip.
std::vector<ZipItem> readZip(const std::string& path);
std::vector<std::string> namesOf(const std::vector<ZipItem>& items);

class DemoFixture : public ::testing::Test {
public:
    DemoFixture();

    // The fixture's files, relative to the demo folder, and their contents.
    static const std::map<std::string, std::string>& demoFiles();
    // The second folder's files, likewise.
    static const std::map<std::string, std::string>& lectureFiles();
    // The contents of an entry of any package of either folder.
    static const std::string& packagedData(const std::string& name);

    std::string demo() const { return folder.path("res/Demo"); }
    std::string lectures() const { return folder.path("lectures"); }
    std::string state(const std::string& name = "state") const { return folder.path(name); }
    std::string logs() const { return folder.path("logs"); }
    std::string caFile(const std::string& name = "state") const { return state(name) + "/ca.pem"; }

    // Options for a server on a free port over the fixture, with extra ones.
    std::vector<std::string> options(const std::vector<std::string>& extra = {},
                                     const std::string& stateName = "state") const;
    // The same with both folders, the demo folder first.
    std::vector<std::string> bothOptions(const std::vector<std::string>& extra = {},
                                         const std::string& stateName = "state") const;

    // POSTs the course-list request with the body and parses the JSON reply.
    Json::Value courseList(const ServerRun& server, const std::string& body, const std::string& stateName = "state");

    cbtest::ProgramFolder folder{""};
};

} // namespace cstest
