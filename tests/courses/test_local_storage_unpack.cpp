// Package unpacking driven by the poll on the stage's scheduler: the package
// layout, poll timing and order, hostile entry names, damaged and unusable
// packages, and what a failed unpack does to the lecture's row.
#include <functional>
#include <map>

#include "app/CommonTools.h"
#include "localstorage_fixture.h"

using cbtest::DbRow;
using cbtest::ZipBuilder;
using lstest::course;
using lstest::exists;
using lstest::noise;
using lstest::filesBelow;
using lstest::readFile;

namespace {

std::string text(std::size_t bytes, const std::string& word)
{
    std::string out;
    while (out.size() < bytes) out += word + " " + std::to_string(out.size() % 977) + "\n";
    out.resize(bytes);
    return out;
}

// A lecture package laid out like the course server's: folder entries before
// their contents, the lecture's folder, its movies and sounds, the lesson file last.
struct Package {
    std::string id;
    std::map<std::string, std::string> files;  // name -> content
    ZipBuilder zip;

    explicit Package(const std::string& lessonId) : id(lessonId)
    {
        zip.folder(id + "/");
        zip.folder(id + "/img/");
        add(id + "/img/t01_oper1.png", noise(20000, 1), false);
        add(id + "/img/t01_oper2.png", noise(9000, 2), true);
        zip.folder("movie/");
        add("movie/" + id + "R.mp4", noise(70000, 3), false);
        add("movie/" + id + "R.png", noise(3000, 4), false);
        zip.folder("mp3/");
        add("mp3/" + id + "_01.mp3", noise(12000, 5), false);
        add(id + ".plist", text(30000, "<key>Topic</key>" + id), true);
    }
    void add(const std::string& name, const std::string& data, bool deflate)
    {
        files[name] = data;
        if (deflate) {
            zip.deflated(name, data);
        } else {
            zip.stored(name, data);
        }
    }
};

} // namespace

class Unpacking : public lstest::LocalStorageTest {
protected:
    void expectUnpacked(const Package& package)
    {
        for (const auto& [name, data] : package.files) {
            EXPECT_TRUE(readFile(netRes + name) == data) << name;
        }
        EXPECT_FALSE(exists(netRes + package.id + ".zip")) << "the zip is deleted";
    }
    // Steps until the next package is handled; fails the test when no poll takes it.
    void nextPoll()
    {
        ASSERT_GT(stepUntilQueueShrinks(), 0) << "no poll took the package";
        EXPECT_EQ(storage->unpackState, UnpackState::Idle);
    }
};

TEST_F(Unpacking, ThePollIsTheServicesOwnTimerEveryTenthOfASecondAndAnEmptyQueueDoesNothing)
{
    cocos2d::Scheduler* scheduler = cocos2d::Director::getInstance()->getScheduler();
    EXPECT_TRUE(scheduler->isScheduled(CC_SCHEDULE_SELECTOR(LocalStorage::update), storage));
    EXPECT_FALSE(scheduler->isTargetPaused(storage));

    stage.advance(1.f);
    EXPECT_EQ(storage->unpackState, UnpackState::Idle);
    EXPECT_TRUE(filesBelow(netRes).empty());
    storage->unzipFront();  // called with nothing queued: nothing to drop
    EXPECT_EQ(storage->unpackState, UnpackState::Idle);

    // Scene changes leave the poll running: two packages queued in one frame, after
    // the scene was replaced, unpack at two successive polls 0.1 s (6 frames) apart,
    // in queue order, each whole within its one tick.
    cocos2d::Director::getInstance()->replaceScene(cocos2d::Scene::create());
    stage.step();
    const Package first("1205");
    const Package second("1206");
    queue(first.zip, "1205.zip");
    queue(second.zip, "1206.zip");
    ASSERT_GT(stepUntilQueueShrinks(), 0);
    expectUnpacked(first);
    EXPECT_EQ(storage->zipQueue, (std::vector<std::string>{netRes + "1206.zip"}));
    EXPECT_FALSE(exists(netRes + "1206/")) << "one package per poll";
    EXPECT_EQ(stepUntilQueueShrinks(), 6);
    expectUnpacked(second);
    EXPECT_TRUE(scheduler->isScheduled(CC_SCHEDULE_SELECTOR(LocalStorage::update), storage));
}

TEST_F(Unpacking, ALecturePackageIsWrittenWhollyInTheTickOfItsPollAndTheZipDeleted)
{
    // A movie of another lecture already in the shared folder stays.
    folder.write("res/NetRes/movie/1101R.mp4", "older lecture");
    const Package package("1205");
    const std::string zipPath = queue(package.zip, "1205.zip");
    for (int tick = 0; tick < 30 && !storage->zipQueue.empty(); ++tick) {
        EXPECT_FALSE(exists(netRes + "1205")) << "nothing before the poll";
        stage.step();
    }
    ASSERT_TRUE(storage->zipQueue.empty());
    expectUnpacked(package);
    std::set<std::string> expected{"movie/1101R.mp4"};
    for (const auto& entry : package.files) expected.insert(entry.first);
    EXPECT_EQ(filesBelow(netRes), expected);
    EXPECT_EQ(readFile(netRes + "movie/1101R.mp4"), "older lecture");
    EXPECT_FALSE(exists(zipPath));
}

TEST_F(Unpacking, EntryDataOfEverySizeComesOutExactlyAndExistingFilesAreOverwritten)
{
    const std::vector<std::size_t> sizes = {0, 1, 8191, 8192, 8193, 3 * 8192, 100000};
    ZipBuilder zip;
    zip.folder("1205/");
    std::map<std::string, std::string> expected;
    for (std::size_t size : sizes) {
        for (bool deflate : {false, true}) {
            const std::string name = "1205/" + std::to_string(size) + (deflate ? ".txt" : ".bin");
            const std::string data = deflate ? text(size, "lesson") : noise(size, static_cast<unsigned>(size));
            expected[name] = data;
            if (deflate) {
                zip.deflated(name, data);
            } else {
                zip.stored(name, data);
            }
        }
    }
    zip.deflated("1205.plist", "new");
    expected["1205.plist"] = "new";
    folder.write("res/NetRes/1205.plist", "an older and much longer lesson file");
    folder.write("res/NetRes/1205/8192.bin", noise(50000, 9));
    queue(zip, "1205.zip");
    ASSERT_GT(stepUntilQueueShrinks(), 0);
    for (const auto& [name, data] : expected) EXPECT_TRUE(readFile(netRes + name) == data) << name;
    EXPECT_FALSE(exists(netRes + "1205.zip"));
}

TEST_F(Unpacking, AZipWithoutEntriesCountsAsUnpackedAndAZipInAFolderUnpacksThere)
{
    storage->insertCourseData(course(1205, 1, 205, "h"));
    queue(ZipBuilder(), "1205.zip");
    ASSERT_GT(stepUntilQueueShrinks(), 0);
    EXPECT_FALSE(exists(netRes + "1205.zip"));
    EXPECT_EQ(storage->getCourseData(1, 205).hash, "h") << "a success keeps the row";

    // The target folder is the zip's path up to its last "/".
    const Package package("1206");
    queue(package.zip, "sub/1206.zip");
    ASSERT_GT(stepUntilQueueShrinks(), 0);
    for (const auto& entry : package.files) EXPECT_TRUE(exists(netRes + "sub/" + entry.first)) << entry.first;
    EXPECT_FALSE(exists(netRes + "1206.plist"));
    EXPECT_FALSE(exists(netRes + "sub/1206.zip"));
}

TEST_F(Unpacking, EntriesWithUnsafeNamesAreSkippedAndTheRestIsUnpacked)
{
    // Folder entries that make room for a name of exactly 511 bytes inside NetRes.
    const std::string deep1 = "1205/" + std::string(200, 'a') + "/";
    const std::string deep2 = deep1 + std::string(200, 'b') + "/";
    struct Case {
        std::string name;
        bool written;
    };
    const std::vector<Case> cases = {
        {"../x", false},
        {"/x", false},
        {"\\x", false},
        {"C:x", false},
        {"C:/x", false},
        {"a/../../x", false},
        {"a\\..\\..\\x", false},
        {"1205/sub/../x", false},
        {"..", false},
        {"1205/..", false},
        {"x:y", false},
        {"1205/x:stream", false},
        {std::string("1205/a\0b", 8), false},
        {std::string("1205/ab\0", 8), false},
        {deep2 + std::string(511 - deep2.size(), 'c'), true},
        {deep2 + std::string(512 - deep2.size(), 'c'), false},
        {"1205/" + std::string(600, 'd'), false},
        {"1205/" + std::string(65535 - 5, 'e'), false},  // the longest a zip can record
        {"1205/..x", true},
        {"1205/x..", true},
        {"1205/...", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "name of " << c.name.size() << " bytes: " << c.name.substr(0, 40));
        folder.remove("res");
        folder.makeDir("res/NetRes");
        const std::set<std::string> programFiles = filesBelow(folder.root());

        ZipBuilder zip;
        zip.folder("1205/");
        zip.folder(deep1);
        zip.folder(deep2);
        zip.stored("1205/before.txt", "before");
        zip.stored(c.name, "payload");
        zip.stored("1205/after.txt", "after");
        zip.deflated("1205.plist", "lesson");
        queue(zip, "1205.zip");
        ASSERT_GT(stepUntilQueueShrinks(), 0);

        std::set<std::string> expected = programFiles;
        for (const char* name : {"1205/before.txt", "1205/after.txt", "1205.plist"}) {
            expected.insert(std::string("res/NetRes/") + name);
        }
        if (c.written) expected.insert("res/NetRes/" + c.name);
        EXPECT_EQ(filesBelow(folder.root()), expected) << "nothing outside NetRes, nothing of the skipped entry";
        EXPECT_FALSE(exists(netRes + "1205.zip")) << "a skipped entry does not fail the package";
        if (c.written) {
            EXPECT_EQ(readFile(netRes + c.name), "payload");
        }

        // The next package unpacks at the next poll.
        const Package next("1206");
        queue(next.zip, "1206.zip");
        EXPECT_EQ(stepUntilQueueShrinks(), 6);
        expectUnpacked(next);
    }
}

TEST_F(Unpacking, ABadPackageIsDroppedWithItsZipKeptAndItsLectureNoLongerCountsAsPresent)
{
    enum class Reached { Nothing, BeforeOnly };
    // What becomes of the old copy of the failing entry's file.
    const std::string kept = "the old picture";
    const std::string removed = "<missing>";
    struct Case {
        const char* what;
        std::function<void(const std::string& zipPath)> make;  // writes the bad 1205.zip
        Reached reached;
        std::string badFile;
    };
    // The package of an update: the folder, one finished file, then the bad entry,
    // then the lesson file.
    auto packageWith = [](const std::function<void(ZipBuilder&)>& badEntry) {
        return [badEntry](const std::string& zipPath) {
            ZipBuilder zip;
            zip.folder("1205/");
            zip.stored("1205/before.png", "finished before");
            badEntry(zip);
            zip.deflated("1205.plist", "the new lesson file");
            zip.write(zipPath);
        };
    };
    const std::string big = text(40000, "damaged");
    const Package good("1205");
    const std::vector<Case> cases = {
        {"the queued zip is missing", [](const std::string&) {}, Reached::Nothing, kept},
        {"not a zip", [&](const std::string&) { folder.write("res/NetRes/1205.zip", noise(5000, 3)); },
         Reached::Nothing, kept},
        {"an html page", [&](const std::string&) { folder.write("res/NetRes/1205.zip", "<html>404</html>"); },
         Reached::Nothing, kept},
        {"cut at half",
         [&](const std::string&) {
             const std::string bytes = good.zip.bytes();
             folder.write("res/NetRes/1205.zip", bytes.substr(0, bytes.size() / 2));
         },
         Reached::Nothing, kept},
        {"stored data altered (checksum at close)",
         packageWith([&](ZipBuilder& z) { z.stored("1205/bad.png", big).corruptData = true; }), Reached::BeforeOnly,
         removed},
        {"recorded checksum wrong",
         packageWith([&](ZipBuilder& z) { z.stored("1205/bad.png", big).corruptChecksum = true; }),
         Reached::BeforeOnly, removed},
        {"deflate data damaged",
         packageWith([&](ZipBuilder& z) { z.deflated("1205/bad.png", big).corruptData = true; }),
         Reached::BeforeOnly, removed},
        {"deflate checksum wrong",
         packageWith([&](ZipBuilder& z) { z.deflated("1205/bad.png", big).corruptChecksum = true; }),
         Reached::BeforeOnly, removed},
        {"encrypted entry", packageWith([&](ZipBuilder& z) { z.deflated("1205/bad.png", big).flags = 1; }),
         Reached::BeforeOnly, kept},
        {"unknown method", packageWith([&](ZipBuilder& z) { z.stored("1205/bad.png", big).methodField = 12; }),
         Reached::BeforeOnly, kept},
        {"broken local header",
         packageWith([&](ZipBuilder& z) { z.stored("1205/bad.png", big).corruptLocalHeader = true; }),
         Reached::BeforeOnly, kept},
        {"a file without its folder entry", packageWith([&](ZipBuilder& z) { z.stored("1205/img/bad.png", big); }),
         Reached::BeforeOnly, kept},
        {"a folder where a file is",
         packageWith([&](ZipBuilder& z) {
             folder.write("res/NetRes/1205/bad", "a file of that name");
             z.folder("1205/bad/");
         }),
         Reached::BeforeOnly, kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.remove("res/NetRes");
        folder.makeDir("res/NetRes");
        // An older copy is present; the arrival wrote the row with the new hash.
        folder.write("res/NetRes/1205.plist", "the old lesson file");
        folder.write("res/NetRes/1205/bad.png", "the old picture");
        CourseRecord row = course(1205, 1, 205, "b");
        storage->insertCourseData(course(1206, 1, 206, "h6"));
        storage->insertCourseData(row);
        const std::string zipPath = netRes + "1205.zip";
        c.make(zipPath);
        const std::string zipBytes = readFile(zipPath);
        storage->zipQueue.push_back(zipPath);
        const Package next("1206");
        queue(next.zip, "1206.zip");

        ASSERT_GT(stepUntilQueueShrinks(), 0);
        EXPECT_EQ(storage->zipQueue, (std::vector<std::string>{netRes + "1206.zip"})) << "dropped";
        EXPECT_EQ(storage->unpackState, UnpackState::Idle);
        EXPECT_TRUE(readFile(zipPath) == zipBytes) << "the zip is kept as it was";
        EXPECT_EQ(readFile(netRes + "1205.plist"), "the old lesson file") << "the new lesson file was not reached";
        EXPECT_EQ(exists(netRes + "1205/before.png"), c.reached == Reached::BeforeOnly)
            << "files finished before stay";
        // Once it was opened for writing, the failing entry's file is removed, never
        // left wrong or half written; refused before that, the old one stays.
        EXPECT_TRUE(readFile(netRes + "1205/bad.png") == c.badFile);

        // The row keeps everything but its hash, so the lecture is offered again.
        row.hash = "";
        CourseRecord other = course(1206, 1, 206, "h6");
        EXPECT_EQ(storedRows(), (std::vector<DbRow>{
                                    {"1206", "1", "1", "206", "h6", other.name, other.url, "2206", "1.0"},
                                    {"1205", "1", "1", "205", "", row.name, row.url, "2205", "1.0"}}));
        EXPECT_FALSE(CommonTools::isLessonDownloaded("1205"));
        expectClosed("the failed unpack");

        // The next package unpacks at the next poll and keeps its row.
        EXPECT_EQ(stepUntilQueueShrinks(), 6);
        expectUnpacked(next);
        EXPECT_EQ(storage->getCourseData(1, 206).hash, "h6");
        EXPECT_TRUE(CommonTools::isLessonDownloaded("1206"));
    }
}

TEST_F(Unpacking, AFailedUnpackOfAFirstDownloadLeavesNoLessonFileAndARestoredHashSurvivesALaterSuccess)
{
    // First download: the row arrived with the package; the unpack fails.
    storage->insertCourseData(course(1205, 1, 205, "a"));
    ZipBuilder bad;
    bad.folder("1205/");
    bad.stored("1205/x.png", text(20000, "x")).corruptData = true;
    bad.deflated("1205.plist", "lesson");
    queue(bad, "1205.zip");
    ASSERT_GT(stepUntilQueueShrinks(), 0);
    EXPECT_FALSE(exists(netRes + "1205.plist"));
    EXPECT_EQ(storage->getCourseData(1, 205).hash, "");
    EXPECT_FALSE(CommonTools::isLessonDownloaded("1205"));

    // Downloaded again: the arrival sets the hash back, and this time the unpack works.
    storage->updateCourseData(1205, "b");
    const Package good("1205");
    queue(good.zip, "1205.zip");
    ASSERT_GT(stepUntilQueueShrinks(), 0);
    expectUnpacked(good);
    EXPECT_EQ(storage->getCourseData(1, 205).hash, "b");
    EXPECT_TRUE(CommonTools::isLessonDownloaded("1205"));

    // A package whose name is no lesson id touches no row.
    ZipBuilder stray;
    stray.stored("x", "y").corruptChecksum = true;
    queue(stray, "package.zip");
    ASSERT_GT(stepUntilQueueShrinks(), 0);
    EXPECT_TRUE(exists(netRes + "package.zip"));
    EXPECT_EQ(storage->getCourseData(1, 205).hash, "b");
    expectClosed("the unpacks");
}

TEST(EntryNames, AreJudgedByTheirRecordedLength)
{
    struct Case {
        std::string name;
        unsigned long length;
        bool safe;
    };
    const std::string buffer = "1205/a.png";
    const std::vector<Case> cases = {
        {buffer, buffer.size(), true},
        {"", 0, true},
        {"1205/", 5, true},
        {"a\\b.png", 7, true},
        {"..a/b", 5, true},
        {buffer, 511, false},   // a NUL inside the recorded length
        {buffer, 512, false},   // never looked at
        {buffer, 100000, false},
        {"a/..", 4, false},
        {"a\\..", 4, false},
        {"..\\a", 4, false},
        {"\\\\server\\share", 14, false},
        {"a:", 2, false},
    };
    for (const Case& c : cases) {
        std::string bytes = c.name;
        if (c.length < LocalStorage::kEntryNameBytes) bytes.resize(c.length, '\0');
        EXPECT_EQ(LocalStorage::isSafeEntryName(bytes.data(), c.length), c.safe) << c.name << " / " << c.length;
    }
}
