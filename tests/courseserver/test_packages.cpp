// The packages the demo course server builds from a demo folder: one zip per
// lesson file, laid out for the program's unpacker, the same bytes for the same
// content, and a demo folder with files that no lecture owns refused by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

#include "DemoFixture.h"
#include "platform/Zip.h"

namespace fs = std::filesystem;
using namespace cstest;

namespace {

// Adds the hash lookup to the fixture. GoogleTest builds a new fixture for each test, so files one
// test adds or changes don't reach the next.
class CourseServerPackages : public DemoFixture {
protected:
    // The hash the course list gives for the lecture.
    std::string listedHash(const ServerRun& server, const std::string& stateName, int id)
    {
        // The first digit of a lecture id is its grade: 2305 / 1000 asks for grade 2.
        const Json::Value reply = courseList(server, "grade=" + std::to_string(id / 1000) + "&subject=1", stateName);
        for (const Json::Value& item : reply["data"]) {
            if (item["id"].asInt() == id) return item["hash"].asString();
        }
        // A lecture that isn't listed gives an empty string, which can't equal a hash of 64
        // digits, so the comparison in the test fails.
        return "";
    }
};

// Tells the entries expected to be stored from those expected to be deflated. The comparison is
// case-sensitive.
bool isMedia(const std::string& name)
{
    const std::string extension = fs::path(name).extension().string();
    return extension == ".mp4" || extension == ".mp3" || extension == ".png" || extension == ".jpg";
}

// DOS date and time of 1980-01-01 00:00.
constexpr unsigned long kFixedDate = (1ul + (1ul << 5)) << 16;

// Compares each package with a written-out list of entries, then checks every entry for parent
// order, method, date, checksum and contents.
TEST_F(CourseServerPackages, EachLessonFileGivesOneZipLaidOutForTheUnpacker)
{
    // Both folders, each packaged the same way.
    ServerRun server(bothOptions(), logs());
    ASSERT_TRUE(server.ready()) << server.errors();

    // The order counts: a folder entry stands before what it holds, the lecture's own folder
    // before movie/ and mp3/, and the lesson file at the end. A lecture without media has the
    // lesson file alone, with no folder entries.
    const struct {
        const char* id;
        std::vector<std::string> entries;
    } rows[] = {
        {"1101",
         {"1101/", "1101/img/", "1101/img/a.png", "1101/img/b.png", "1101/notes.txt", "1101/snd/", "1101/snd/x.mp3",
          "movie/", "movie/1101R.mp4", "movie/1101R.png", "mp3/", "mp3/1101_01.mp3", "mp3/1101_02.mp3", "1101.plist"}},
        {"2305", {"2305/", "2305/img/", "2305/img/c.jpg", "movie/", "movie/2305F.mp4", "2305.plist"}},
        {"5412", {"5412.plist"}},
        {"2101",
         {"2101/", "2101/img/", "2101/img/p.png", "movie/", "movie/2101R.mp4", "movie/2101R.png", "mp3/",
          "mp3/2101_01.mp3", "2101.plist"}},
        {"3101", {"3101.plist"}},
    };
    std::set<std::string> zips;
    for (const auto& entry : fs::directory_iterator(state() + "/pkg")) zips.insert(entry.path().filename().string());
    // Compared as sets because directory order is unspecified. Anything else left in pkg, such as
    // a temporary file, fails here too.
    EXPECT_EQ(zips, (std::set<std::string>{"1101.zip", "2101.zip", "2305.zip", "3101.zip", "5412.zip"}));

    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        const std::vector<ZipItem> items = readZip(state() + "/pkg/" + row.id + ".zip");
        // ASSERT, because the checks below use back() and look contents up by name, which only
        // makes sense for the expected entries.
        ASSERT_EQ(namesOf(items), row.entries);
        std::set<std::string> seen;
        for (const ZipItem& item : items) {
            SCOPED_TRACE(item.name);
            const bool folderEntry = item.name.back() == '/';
            // The unpacker makes no parent folders: each comes first.
            const std::string withoutSlash = folderEntry ? item.name.substr(0, item.name.size() - 1) : item.name;
            // For "1101/img/a.png" the last slash is at 8, so "1101/img/" must have been seen. The
            // closing slash of a folder entry is cut off first, or "1101/img/" would count as its
            // own parent. A top-level name has no slash and needs no parent.
            const std::size_t slash = withoutSlash.rfind('/');
            if (slash != std::string::npos) {
                EXPECT_TRUE(seen.count(withoutSlash.substr(0, slash + 1)));
            }
            seen.insert(item.name);
            // In these folders only the .plist files and notes.txt are expected to be deflated.
            EXPECT_EQ(item.method, folderEntry || isMedia(item.name) ? cocos2d::UNZ_METHOD_STORED
                                                                     : cocos2d::UNZ_METHOD_DEFLATED);
            // The date fills the upper 16 bits: day 1, month 1 shifted by 5 and year 0 for 1980
            // make 33, and 33 * 65536 = 2162688. A fixed date keeps file times out of the package
            // bytes.
            EXPECT_EQ(item.dosDate, kFixedDate);
            EXPECT_EQ(item.closeResult, cocos2d::UNZ_OK);
            // A folder entry carries no data, and packagedData would report its name as unknown,
            // so it isn't asked.
            EXPECT_EQ(item.data, folderEntry ? "" : packagedData(item.name));
        }
        EXPECT_EQ(items.back().name, std::string(row.id) + ".plist") << "the lesson file comes last";
    }
}

// Builds the same lecture three times: as it is, with other file times, and with one picture
// changed. Only the last may give other bytes, and the listed hash must follow the package each
// time.
TEST_F(CourseServerPackages, TheSameContentGivesTheSameBytesAndHash)
{
    std::string first, firstHash;
    {
        // The inner block ends the server before the files are touched. The second server gets
        // another state folder, so it can't pass by reusing the package of the first.
        ServerRun server(options({}, "state1"), logs());
        ASSERT_TRUE(server.ready()) << server.errors();
        first = readFile(state("state1") + "/pkg/1101.zip");
        firstHash = listedHash(server, "state1", 1101);
    }
    // The listed hash is that of the whole zip file, not of the lesson file or the unpacked
    // contents.
    EXPECT_EQ(firstHash, sha256Hex(first));
    // readFile gives an empty string for a missing file, and two missing packages would compare
    // equal.
    ASSERT_FALSE(first.empty());

    // Other file times, same content.
    for (const auto& entry : fs::recursive_directory_iterator(demo()))
        fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(30));
    {
        ServerRun server(options({}, "state2"), logs());
        ASSERT_TRUE(server.ready()) << server.errors();
        EXPECT_EQ(readFile(state("state2") + "/pkg/1101.zip"), first);
        EXPECT_EQ(listedHash(server, "state2", 1101), firstHash);
    }

    // Other content, another package: one picture changed.
    folder.write("res/Demo/1101/img/b.png", noise(99, 2000));
    // Runs on state2 again, which already served the earlier content, so a package kept from that
    // run would be noticed.
    ServerRun server(options({}, "state2"), logs());
    ASSERT_TRUE(server.ready()) << server.errors();
    const std::string changed = readFile(state("state2") + "/pkg/1101.zip");
    EXPECT_NE(changed, first);
    EXPECT_EQ(listedHash(server, "state2", 1101), sha256Hex(changed));
}

// Adds one stray file at a time to a good folder and expects the server to stop with a single line
// that names it, then cleans up for the next row.
TEST_F(CourseServerPackages, AFileThatNoLectureOwnsIsRefusedByItsName)
{
    // Each would land in the network resource folder and never be deleted.
    const struct {
        // The path below the demo folder, written the way the error line must give it.
        const char* file;
        const char* why;
    } rows[] = {
        {"1101R.png", "a movie preview outside movie/"},
        {"image/1101/a.png", "a picture in the old image/ folder"},
        {"movie/1101X.mp4", "a movie ending that PicAndMovie does not list"},
        {"movie/Login.mp4", "a movie of no lecture"},
        {"mp3/1101_13.mp3", "a sound ending that Mp3Name does not list"},
        {"mp3/1102_01.mp3", "a sound of a lecture without a lesson file"},
        {"1102/img/a.png", "the folder of a lecture without a lesson file"},
        {"movie/more/1101R.mp4", "a folder inside movie/"},
        {"Strings.plist", "another property list"},
        {"Topic11.csb", "a layout"},
        {".keep", "a hidden file"},
        {"1101/img/a:b.png", "a name with a colon"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.file) + ": " + row.why);
        // The content is a single letter, so the refusal can rest on the name alone.
        folder.write(std::string("res/Demo/") + row.file, "x");
        ServerRun server(options(), logs());
        EXPECT_FALSE(server.ready());
        // ready has usually reaped the process already; exitCode then returns the stored status.
        EXPECT_EQ(server.exitCode(), 2);
        const std::string errors = server.errors();
        // The colon and blanks around the name pin the whole relative path: a line about
        // "movie/1101R.png" wouldn't satisfy the row "1101R.png".
        EXPECT_NE(errors.find(std::string(": ") + row.file + " "), std::string::npos) << errors;
        // Exactly one line, so neither a second complaint nor a trace of the failure may follow.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        // The file and the folders it leaves empty.
        std::error_code ec;
        // Goes upward from the file and stops at the first folder that isn't empty, or at the demo
        // folder. For "movie/more/1101R.mp4" it removes the file and movie/more, then stops at
        // movie, which still holds the fixture's films.
        for (fs::path p = demo() + "/" + row.file; p != fs::path(demo()); p = p.parent_path()) {
            if (!fs::remove(p, ec)) break;
        }
    }
    // With every stray file gone it starts again.
    ServerRun server(options(), logs());
    // Shows that the refusals came from the stray files and that the cleanup left the fixture
    // whole.
    EXPECT_TRUE(server.ready()) << server.errors();
}

// Prepares folders that each have one defect and checks that the error line gives both the folder
// at fault and the cause.
TEST_F(CourseServerPackages, ABadDemoFolderIsRefusedWithItsCause)
{
    // res/Empty lies beside res/Plist, so the configuration is found and the missing lesson file
    // is the only defect.
    folder.write("res/Empty/movie/1101R.mp4", "x");
    folder.write("noconfigs/Demo/1101.plist", "x");
    folder.write("badconfigs/Demo/1101.plist", "x");
    // Has the first list but no Mp3Name, which is the key the error must name.
    folder.write("badconfigs/Plist/Configs.plist", "<plist version=\"1.0\"><dict><key>PicAndMovie</key><array>"
                                                   "<string>R.mp4</string></array></dict></plist>");
    // These three are given after the good demo folder. Their lesson files are well formed, so
    // only the lecture id can be the reason for the refusal.
    folder.write("clash/2305.plist", "<plist version=\"1.0\"><dict/></plist>\n");
    folder.write("newer/1111.plist", "<plist version=\"1.0\"><dict/></plist>\n");
    folder.write("unoffered/1112.plist", "<plist version=\"1.0\"><dict/></plist>\n");
    const struct {
        std::vector<std::string> folders;  // the --demo folders in order
        // With several folders the good one comes first, so naming the first folder by habit would
        // fail the test.
        std::string named;                 // the folder the line names
        std::string cause;
    } rows[] = {
        {{folder.path("missing")}, folder.path("missing"), "not a folder"},
        {{demo(), folder.path("missing")}, folder.path("missing"), "not a folder"},
        {{folder.path("res/Empty")}, folder.path("res/Empty"), "no lesson file"},
        {{folder.path("noconfigs/Demo")}, folder.path("noconfigs/Demo"), "Configs.plist"},
        {{folder.path("badconfigs/Demo")}, folder.path("badconfigs/Demo"), "\"Mp3Name\""},
        // A lesson id in two folders, by the folder it is found in second.
        {{demo(), folder.path("clash")}, folder.path("clash"), "lecture 2305 is also in the demo folder " + demo()},
        {{demo(), lectures(), demo()}, demo(), "lecture 1101 is also in the demo folder " + demo()},
        // The server's own lectures.
        {{demo(), folder.path("newer")}, folder.path("newer"), "lecture 1111 belongs to the server"},
        {{demo(), folder.path("unoffered")}, folder.path("unoffered"), "lecture 1112 belongs to the server"},
    };
    for (const auto& row : rows) {
        std::vector<std::string> options;
        // Each folder gets a --demo of its own, in the order of the row; the order decides which
        // folder counts as the second owner of a lecture.
        for (const std::string& f : row.folders) options.insert(options.end(), {"--demo", f});
        options.insert(options.end(), {"--state", state(), "--port", "0"});
        SCOPED_TRACE(testing::PrintToString(row.folders));
        ServerRun server(options, logs());
        EXPECT_FALSE(server.ready());
        EXPECT_EQ(server.exitCode(), 2);
        const std::string errors = server.errors();
        // The colon right after the folder rules out a longer path that merely begins with it.
        EXPECT_NE(errors.find("bad demo folder " + row.named + ": "), std::string::npos) << errors;
        EXPECT_NE(errors.find(row.cause), std::string::npos) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
}

// A later edition serves each lesson file with its first stem marked, or with a
// comment where it has none, and every other entry as it is; the first edition
// serves the folder as it is.
TEST_F(CourseServerPackages, AnEditionMarksEachLessonFileAndNothingElse)
{
    const std::string head = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>";
    const std::string tail = "</dict></plist>\n";
    // Each row is a lesson file and its expected form in edition 2. 1101 has two stems, and only
    // the first is marked. 1102 has none and gets a comment before the closing plist tag; 1106 has
    // no such tag and gets it at the end. In 1103 the empty string element has to be opened to
    // take the mark.
    const struct {
        const char* id;
        std::string text;
        std::string edition2;  // the lesson file as edition 2 serves it
    } rows[] = {
        {"1101", head + "<key>Stem</key><string>Count.</string><key>Stem</key><string>Again.</string>" + tail,
         head + "<key>Stem</key><string>Count. (edition 2)</string><key>Stem</key><string>Again.</string>" + tail},
        {"1102", "<plist version=\"1.0\"><dict/></plist>\n", "<plist version=\"1.0\"><dict/><!-- edition 2 --></plist>\n"},
        {"1103", head + "<key>Stem</key><string/>" + tail, head + "<key>Stem</key><string> (edition 2)</string>" + tail},
        // Not a string after the key: the next stem counts.
        {"1104", head + "<key>Stem</key><integer>3</integer><key>Name</key><string>x</string>" +
                     "<key>Stem</key>\n\t<string>Real</string>" + tail,
         head + "<key>Stem</key><integer>3</integer><key>Name</key><string>x</string>" +
             "<key>Stem</key>\n\t<string>Real (edition 2)</string>" + tail},
        // Keys in comments and CDATA are text.
        {"1105", head + "<!-- <key>Stem</key><string>no</string> --><key>Note</key>" +
                     "<string><![CDATA[<key>Stem</key><string>no</string>]]></string><key>Stem</key><string>Yes</string>" + tail,
         head + "<!-- <key>Stem</key><string>no</string> --><key>Note</key>" +
             "<string><![CDATA[<key>Stem</key><string>no</string>]]></string><key>Stem</key><string>Yes (edition 2)</string>" +
             tail},
        {"1106", "no plist at all", "no plist at all<!-- edition 2 -->"},
    };
    // The server looks for the configuration beside the demo folder, so this separate folder needs
    // a copy of its own.
    folder.write("editions/Plist/Configs.plist", readFile(CLASSBRIDGE_SOURCE_DIR "/res/Plist/Configs.plist"));
    for (const auto& row : rows) folder.write(std::string("editions/Demo/") + row.id + ".plist", row.text);
    // Only 1101 has entries besides the lesson file; they show that an edition leaves media alone.
    folder.write("editions/Demo/1101/img/a.png", noise(20, 3000));
    folder.write("editions/Demo/mp3/1101_01.mp3", noise(21, 1000));
    const auto serve = [&](const std::vector<std::string>& extra, const std::string& stateName) {
        std::vector<std::string> options{"--demo", folder.path("editions/Demo"), "--state", state(stateName), "--port", "0"};
        options.insert(options.end(), extra.begin(), extra.end());
        // Returned through a pointer because a ServerRun can be neither copied nor moved. The
        // three servers run at the same time, each with its own state folder and a free port.
        return std::make_unique<ServerRun>(options, logs());
    };
    auto first = serve({}, "state1");
    ASSERT_TRUE(first->ready()) << first->errors();
    auto second = serve({"--edition", "2"}, "state2");
    ASSERT_TRUE(second->ready()) << second->errors();
    auto third = serve({"--edition", "3"}, "state3");
    ASSERT_TRUE(third->ready()) << third->errors();
    EXPECT_NE(second->output().find(", edition 2"), std::string::npos) << second->output();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        const std::string zip = std::string("/pkg/") + row.id + ".zip";
        const std::vector<ZipItem> one = readZip(state("state1") + zip);
        const std::vector<ZipItem> two = readZip(state("state2") + zip);
        // The edition must not add, drop or reorder entries; this also makes the comparison by
        // index below valid.
        ASSERT_EQ(namesOf(two), namesOf(one));
        // Leaves out the last entry, the lesson file. Written as i + 1 < size because size - 1
        // would wrap around for an empty list.
        for (std::size_t i = 0; i + 1 < two.size(); ++i) EXPECT_EQ(two[i].data, one[i].data) << two[i].name;
        EXPECT_EQ(one.back().data, row.text);
        EXPECT_EQ(two.back().data, row.edition2);
        // The checksum must belong to the marked text, not to the file on disk.
        EXPECT_EQ(two.back().closeResult, cocos2d::UNZ_OK);
        // Edition 3 is made from the original text, not on top of edition 2, so the earlier mark
        // must not appear.
        EXPECT_EQ(readZip(state("state3") + zip).back().data.find("edition 2"), std::string::npos);
        EXPECT_NE(readZip(state("state3") + zip).back().data.find("edition 3"), std::string::npos);
        // The list gives the hash of what is served at its edition.
        const std::string served = readFile(state("state2") + zip);
        EXPECT_NE(served, readFile(state("state1") + zip));
        // All rows are lectures of grade 1, so the same list holds each of them.
        EXPECT_EQ(listedHash(*second, "state2", std::stoi(row.id)), sha256Hex(served));
    }

    // An edition is a whole number from 1 on.
    for (const char* bad : {"0", "-1", "x", "", "2.5"}) {
        SCOPED_TRACE(bad);
        ServerRun server({"--demo", folder.path("editions/Demo"), "--state", state("bad"), "--port", "0", "--edition", bad},
                         logs());
        EXPECT_FALSE(server.ready());
        EXPECT_EQ(server.exitCode(), 2);
        EXPECT_NE(server.errors().find("--edition wants a whole number"), std::string::npos) << server.errors();
    }
}

// The shipped res/Demo and the course-only lectures of tools/courseserver/lectures
// read like unpacked network resource folders: the server accepts both together,
// and their packages hold every file of them, each once. The course-only packages
// are large enough for their progress to be seen at the rate of scripts/run
// (400 000 bytes a second) and small enough to come within a few seconds.
TEST_F(CourseServerPackages, TheShippedDemoFoldersArePackagedWhole)
{
    // Both folders are read from the source tree, not from the fixture, so this test depends on
    // the files shipped there.
    const std::string shipped = CLASSBRIDGE_SOURCE_DIR "/res/Demo";
    const std::string courseOnly = CLASSBRIDGE_SOURCE_DIR "/tools/courseserver/lectures";
    ServerRun server({"--demo", shipped, "--demo", courseOnly, "--state", state(), "--port", "0"}, logs());
    ASSERT_TRUE(server.ready()) << server.errors();

    std::map<std::string, std::string> files; // relative name -> its folder
    for (const std::string& root : {shipped, courseOnly}) {
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            // generic_string writes the path with forward slashes, the form that entry names in a
            // zip have, so the two can be compared directly.
            if (entry.is_regular_file()) files[fs::relative(entry.path(), root).generic_string()] = root;
        }
    }
    // Maps each packaged file to the lecture whose package holds it; used to find files packaged
    // twice and files left out.
    std::map<std::string, std::string> packaged;
    std::set<std::string> ids;
    for (const auto& zip : fs::directory_iterator(state() + "/pkg")) {
        SCOPED_TRACE(zip.path().string());
        const std::string id = zip.path().stem().string();
        ids.insert(id);
        const std::vector<ZipItem> items = readZip(zip.path().string());
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.back().name, id + ".plist");
        for (const ZipItem& item : items) {
            // Folder entries such as "movie/" may occur in many packages, so they are skipped
            // before the check for duplicates.
            if (item.name.back() == '/') continue;
            // emplace doesn't insert a name that is already there, and its second value is then
            // false.
            EXPECT_TRUE(packaged.emplace(item.name, id).second) << item.name << " in two packages";
            // ASSERT, as files.at on the next line would throw for a name that isn't on disk.
            ASSERT_TRUE(files.count(item.name)) << item.name;
            EXPECT_EQ(item.data, readFile(files.at(item.name) + "/" + item.name)) << item.name;
        }
        if (files.at(id + ".plist") == courseOnly) {
            // At 400 000 bytes a second, 500 000 bytes take 1.25 seconds and 2 000 000 bytes take
            // 5.
            EXPECT_GE(fs::file_size(zip.path()), 500u * 1000u);
            EXPECT_LE(fs::file_size(zip.path()), 2u * 1000u * 1000u);
        }
    }
    EXPECT_TRUE(ids.count("1101"));
    for (const char* id : {"2101", "2201", "3101", "4101", "5101"}) {
        EXPECT_TRUE(ids.count(id)) << id;
        // The index operator gives an empty folder name for a lesson file that isn't there, so the
        // check fails with the id instead of throwing.
        EXPECT_EQ(files[std::string(id) + ".plist"], courseOnly) << id;
    }
    std::set<std::string> missing, extra;
    for (const auto& [name, unused] : files) {
        // The reverse of the check above: a file on disk that no package took up is collected
        // here.
        if (!packaged.count(name)) missing.insert(name);
    }
    for (const auto& [name, id] : packaged) {
        if (!files.count(name)) extra.insert(name);
    }
    // The message is evaluated only when the check fails, and then the set has a first element.
    EXPECT_TRUE(missing.empty()) << "not in any package: " << *missing.begin();
    EXPECT_TRUE(extra.empty());
}

} // namespace
