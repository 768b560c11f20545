/*
 * Builds records, reads files and lists open descriptors for tests that drive the LocalStorage
 * singleton in a temporary folder. That object outlives each test, so setup and teardown both
 * empty its queue and set it back to Idle. A test queues a zip, then steps frames until the
 * singleton takes a path off. The outcome is read from outside the singleton, through a separate
 * database connection and the process's descriptors.
 */
#include "localstorage_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace lstest {

CourseRecord course(int courseId, int gradeId, int lectureId, const std::string& hash, const std::string& version)
{
    CourseRecord r;
    r.courseId = courseId;
    r.subject = 1;
    r.gradeId = gradeId;
    r.lectureId = lectureId;
    r.hash = hash;
    r.name = "Grade " + std::to_string(gradeId) + " Lecture " + std::to_string(lectureId);
    r.url = "https://127.0.0.1:8443/pkg/" + std::to_string(courseId) + ".zip";
    r.size = 1000 + courseId;
    r.version = version;
    return r;
}

std::vector<std::string> openDatabaseFiles()
{
    std::vector<std::string> open;
#ifdef __linux__
    std::error_code ec;
    for (auto it = fs::directory_iterator("/proc/self/fd", ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        // Kept apart from ec: a descriptor that closes between the listing and this read is passed
        // over instead of ending the walk.
        std::error_code linkError;
        const std::string target = fs::read_symlink(it->path(), linkError).string();
        if (!linkError && target.find("LocalData.db") != std::string::npos) open.push_back(target);
    }
#endif
    return open;
}

std::set<std::string> filesBelow(const std::string& folder)
{
    std::set<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file()) files.insert(fs::relative(it->path(), folder).generic_string());
    }
    return files;
}

std::string noise(std::size_t bytes, unsigned seed)
{
    std::string out(bytes, '\0');
    // The standard fixes this generator's sequence, so a failing archive can be rebuilt from its
    // seed; each draw gives its low eight bits.
    std::mt19937 rng(seed);
    for (char& c : out) c = static_cast<char>(rng());
    return out;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A marker instead of "", so an absent file is not mistaken for an empty one.
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

LocalStorageTest::LocalStorageTest()
{
    netRes = folder.makeDir("res/NetRes/");
    // File names are appended to netRes directly, so it must end in a slash.
    if (netRes.back() != '/') netRes += '/';
    storage = LocalStorage::getInstance();
    storage->zipQueue.clear();
    storage->unpackState = UnpackState::Idle;
    stage.run(cocos2d::Scene::create());
}

LocalStorageTest::~LocalStorageTest()
{
    storage->zipQueue.clear();
    storage->unpackState = UnpackState::Idle;
}

std::vector<cbtest::DbRow> LocalStorageTest::storedRows() const
{
    return rawDb().rows("select CourseId, Subject, GradeId, LectureId, Hash, Name, Url, Size, Version "
                        "from CourseData order by id");
}

void LocalStorageTest::expectClosed(const std::string& after) const
{
    EXPECT_EQ(LocalStorage::db, nullptr) << "connection kept after " << after;
    // Off Linux the list is always empty, and only the pointer check above can fail.
    EXPECT_EQ(openDatabaseFiles(), std::vector<std::string>()) << "after " << after;
}

std::string LocalStorageTest::queue(const cbtest::ZipBuilder& zip, const std::string& name)
{
    const std::string path = zip.write(netRes + name);
    storage->zipQueue.push_back(path);
    return path;
}

int LocalStorageTest::stepUntilQueueShrinks(int maxTicks)
{
    // Taken at the call, so queue the zip first: an empty queue cannot shrink and gives -1 after
    // maxTicks frames.
    const std::size_t before = storage->zipQueue.size();
    for (int tick = 1; tick <= maxTicks; ++tick) {
        stage.step();
        if (storage->zipQueue.size() < before) return tick;
    }
    return -1;
}

} // namespace lstest
