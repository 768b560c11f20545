// Shared ground of the local storage tests: a program folder with an empty network
// resource folder on a running stage, the real LocalStorage singleton, and direct
// access to the "LocalData.db" it writes.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/CourseRecord.h"
#include "courses/LocalStorage.h"
#include "support/LocalDb.h"
#include "support/Stage.h"
#include "support/ZipBuilder.h"

namespace lstest {

// A record with every column set.
CourseRecord course(int courseId, int gradeId, int lectureId, const std::string& hash,
                    const std::string& version = "1.0");

// The paths of "LocalData.db" (and its journal) that this process holds open, as
// /proc/self/fd shows them; empty where the system cannot tell.
std::vector<std::string> openDatabaseFiles();

// Every regular file below the folder, as paths relative to it ("a/b.txt").
std::set<std::string> filesBelow(const std::string& folder);

// Bytes that do not compress, the same for the same seed.
std::string noise(std::size_t bytes, unsigned seed);

// The whole file, or "<missing>".
std::string readFile(const std::string& path);
bool exists(const std::string& path);

class LocalStorageTest : public ::testing::Test {
protected:
    LocalStorageTest();
    ~LocalStorageTest() override;

    std::string dbPath() const { return netRes + "LocalData.db"; }
    cbtest::LocalDb rawDb() const { return cbtest::LocalDb(dbPath()); }
    // The stored rows of CourseData, every column but id, in row order.
    std::vector<cbtest::DbRow> storedRows() const;
    // Fails the test when the connection is kept or a descriptor of the file is open.
    void expectClosed(const std::string& after) const;

    // Queues a zip written from the builder at NetRes + name.
    std::string queue(const cbtest::ZipBuilder& zip, const std::string& name);
    // Steps single frames until the queue is shorter than it was; the number of
    // ticks stepped, or -1 when maxTicks passed first.
    int stepUntilQueueShrinks(int maxTicks = 30);

    cbtest::Stage stage;
    cbtest::ProgramFolder folder;
    std::string netRes;
    LocalStorage* storage = nullptr;
};

} // namespace lstest
