/*
 * Lays out two demo folders on disk for each test and supplies the option lists, the zip reader
 * and the course-list request that the tests share. The two file maps serve twice: the constructor
 * writes them out, and packagedData looks the same entries up as the expected contents of a
 * package. Contents come from fixed seeds, so they are equal from run to run. A test starts a
 * ServerRun with options or bothOptions, waits for ready, and then may call courseList, which
 * needs the port and the CA file under that server's state folder.
 */
#include "DemoFixture.h"

#include <filesystem>

#include "platform/Zip.h"

namespace fs = std::filesystem;

namespace cstest {

std::string noise(unsigned seed, std::size_t size)
{
    std::string bytes(size, '\0');
    unsigned state = seed * 2654435761u + 1;
    for (char& b : bytes) {
        // Unsigned arithmetic wraps, so the sequence depends on the seed alone. The top byte is
        // taken because the low bits of such a generator repeat after short periods.
        state = state * 1664525u + 1013904223u;
        b = static_cast<char>(state >> 24);
    }
    return bytes;
}

std::vector<ZipItem> readZip(const std::string& path)
{
    using namespace cocos2d;
    std::vector<ZipItem> items;
    unzFile zip = unzOpen(path.c_str());
    // Callers see an unreadable package as an empty list, so they compare names or check for
    // emptiness before using back().
    if (!zip) return items;
    for (int step = unzGoToFirstFile(zip); step == UNZ_OK; step = unzGoToNextFile(zip)) {
        ZipItem item;
        unz_file_info info{};
        char name[512];
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        // size_filename is the length stored in the archive, which can exceed the buffer, so the
        // copy is capped at 512 bytes.
        item.name.assign(name, std::min<unsigned long>(info.size_filename, sizeof name));
        item.method = info.compression_method;
        item.dosDate = info.dosDate;
        if (unzOpenCurrentFile(zip) == UNZ_OK) {
            char buffer[8192];
            int n = 0;
            while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) item.data.append(buffer, n);
            // The checksum is compared on closing, once the entry was read to its end, so the
            // result is kept for the tests to check.
            item.closeResult = unzCloseCurrentFile(zip);
        }
        items.push_back(item);
    }
    unzClose(zip);
    return items;
}

std::vector<std::string> namesOf(const std::vector<ZipItem>& items)
{
    std::vector<std::string> names;
    for (const ZipItem& item : items) names.push_back(item.name);
    return names;
}

const std::map<std::string, std::string>& DemoFixture::demoFiles()
{
    // Each noise file has its own seed, so swapped contents show up. notes.txt is one letter
    // repeated, which gives deflate something to shrink.
    static const std::map<std::string, std::string> files = {
        {"1101.plist", "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>Subject</key><dict/></dict></plist>\n"},
        {"1101/img/a.png", noise(1, 3000)},
        {"1101/img/b.png", noise(2, 2000)},
        {"1101/notes.txt", std::string(2000, 'n')},
        {"1101/snd/x.mp3", noise(3, 1500)},
        {"movie/1101R.mp4", noise(4, 5000)},
        {"movie/1101R.png", noise(5, 1000)},
        {"mp3/1101_01.mp3", noise(6, 1200)},
        {"mp3/1101_02.mp3", noise(7, 800)},
        {"2305.plist", "<plist version=\"1.0\"><dict/></plist>\n"},
        {"2305/img/c.jpg", noise(8, 900)},
        {"movie/2305F.mp4", noise(9, 700)},
        {"5412.plist", "<plist version=\"1.0\"><dict/></plist>\n"},
    };
    return files;
}

const std::map<std::string, std::string>& DemoFixture::lectureFiles()
{
    static const std::map<std::string, std::string> files = {
        {"2101.plist", "<?xml version=\"1.0\"?>\n"
                       "<!-- <key>Stem</key><string>Not a stem: a comment.</string> -->\n"
                       "<plist version=\"1.0\"><dict><key>Subject</key><dict><key>1</key><array>\n"
                       "<dict><key>Stem</key><string>Count the beads.</string></dict>\n"
                       "<dict><key>Stem</key><string>Count them again.</string></dict>\n"
                       "</array></dict></dict></plist>\n"},
        {"2101/img/p.png", noise(10, 2500)},
        {"movie/2101R.mp4", noise(11, 3000)},
        {"movie/2101R.png", noise(12, 900)},
        {"mp3/2101_01.mp3", noise(13, 1100)},
        {"3101.plist", "<plist version=\"1.0\"><dict/></plist>\n"},
    };
    return files;
}

const std::string& DemoFixture::packagedData(const std::string& name)
{
    static const std::string none;
    // No name occurs in both maps, so the order of the search doesn't matter.
    for (const auto* files : {&demoFiles(), &lectureFiles()}) {
        const auto it = files->find(name);
        if (it != files->end()) return it->second;
    }
    // The failure is recorded without ending the test; the static empty string keeps the returned
    // reference valid.
    ADD_FAILURE() << name << " is no file of the fixture";
    return none;
}

DemoFixture::DemoFixture()
{
    for (const auto& [name, content] : demoFiles()) folder.write("res/Demo/" + name, content);
    for (const auto& [name, content] : lectureFiles()) folder.write("lectures/" + name, content);
    // The real configuration is copied, so the name endings the server accepts are those of the
    // source tree.
    folder.write("res/Plist/Configs.plist", readFile(CLASSBRIDGE_SOURCE_DIR "/res/Plist/Configs.plist"));
    folder.makeDir("logs");
}

std::vector<std::string> DemoFixture::options(const std::vector<std::string>& extra, const std::string& stateName) const
{
    // Port 0 lets the system choose a free port; ServerRun::port gives the chosen one after ready.
    std::vector<std::string> all{"--demo", demo(), "--state", state(stateName), "--port", "0"};
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
}

std::vector<std::string> DemoFixture::bothOptions(const std::vector<std::string>& extra,
                                                 const std::string& stateName) const
{
    std::vector<std::string> all{"--demo", demo(), "--demo", lectures(), "--state", state(stateName), "--port", "0"};
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
}

Json::Value DemoFixture::courseList(const ServerRun& server, const std::string& body, const std::string& stateName)
{
    // stateName must be the one the server was started with, or the certificate won't verify
    // against the CA file.
    const Answer answer = exchange(server.port(), caFile(stateName), post("/api/v1/getCourse", body));
    Json::Value reply;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a value;
    // after a failed request the reply stays null.
    EXPECT_EQ(answer.status, 200) << answer.failure;
    EXPECT_TRUE(reader->parse(answer.body.data(), answer.body.data() + answer.body.size(), &reply, &errors))
        << answer.body;
    return reply;
}

} // namespace cstest
