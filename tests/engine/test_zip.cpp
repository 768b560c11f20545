// The zip reader, driven the way the unpacker drives it: a 512-byte name buffer
// and 8192-byte reads, over archives built byte by byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/Zip.h"
#include "support/Stage.h"
#include "support/ZipBuilder.h"

using namespace cocos2d;
using cbtest::ZipBuilder;

namespace {

// Keeps the return code of every step instead of asserting on it, so a test over a damaged archive
// can tell which step failed. Steps that were not reached leave their code at 0.
struct EntryRead {
    std::string name;  // as copied into the buffer (at most 512 bytes)
    unz_file_info info{};
    int infoResult = 0;
    int openResult = 0;
    int lastRead = 0;  // the read that ended the loop: 0 at the end, < 0 for damage
    int closeResult = 0;
    std::string data;
};

struct ArchiveRead {
    bool opened = false;
    unsigned long entryCount = 0;
    std::vector<EntryRead> entries;
    int endResult = 0;  // what unzGoToNextFile said last

    // True unless every entry went through cleanly and the walk ended on the end-of-list code. An
    // archive that never opened counts as an error. So does one with no entries, because
    // readArchive still records one pass whose info call failed.
    bool anyError() const
    {
        if (!opened || endResult != UNZ_END_OF_LIST_OF_FILE) return true;
        for (const EntryRead& e : entries) {
            if (e.infoResult != UNZ_OK || e.openResult != UNZ_OK || e.lastRead < 0 || e.closeResult != UNZ_OK)
                return true;
        }
        return false;
    }
};

// Walks the archive from the entry unzOpen leaves current, so there is no call to
// unzGoToFirstFile. It closes the archive before returning, which lets a caller overwrite the same
// path straight away.
ArchiveRead readArchive(const std::string& path)
{
    ArchiveRead result;
    unzFile zip = unzOpen(path.c_str());
    if (!zip) return result;
    result.opened = true;
    unz_global_info global{};
    EXPECT_EQ(unzGetGlobalInfo(zip, &global), UNZ_OK);
    result.entryCount = global.number_entry;
    // Never more than the directory claims, so damage cannot make this loop forever.
    for (unsigned long i = 0; i <= global.number_entry; ++i) {
        // A normal walk leaves through the break at the bottom: with 5 entries, the fifth
        // unzGoToNextFile returns the end-of-list code and i never reaches 5.
        EntryRead e;
        char name[512];
        e.infoResult = unzGetCurrentFileInfo(zip, &e.info, name, sizeof name, nullptr, 0, nullptr, 0);
        if (e.infoResult == UNZ_OK) {
            // size_filename is the full length in the archive and may exceed the buffer, hence the
            // cap at 512. Assigning by length also keeps a NUL inside a name and needs no
            // terminator, which a name of 512 bytes or more does not get.
            e.name.assign(name, std::min<unsigned long>(e.info.size_filename, sizeof name));
            e.openResult = unzOpenCurrentFile(zip);
            if (e.openResult == UNZ_OK) {
                char buffer[8192];
                // Reads until 0 or a negative code. Draining the entry matters for the close that
                // follows, because a checksum can only be judged over the complete data.
                while ((e.lastRead = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
                    e.data.append(buffer, static_cast<std::size_t>(e.lastRead));
                }
            }
            // Called even when opening failed. DamageIsReported relies on this to see that closing
            // with nothing open is refused.
            e.closeResult = unzCloseCurrentFile(zip);
        }
        // Recorded before moving on, so an entry whose info, open or read failed still has its
        // place and indexes match the archive's order.
        result.entries.push_back(e);
        result.endResult = unzGoToNextFile(zip);
        if (result.endResult != UNZ_OK) break;
    }
    EXPECT_EQ(unzClose(zip), UNZ_OK);
    return result;
}

// Text that compresses like lesson files do, and bytes that do not compress.
std::string sampleText(std::size_t bytes)
{
    // Exactly eight words, matching the % 8 below; a change to one needs a change to the other.
    static const char* words[] = {"lesson", "teacher", "<item id=\"", "\"/>", "grade", "answer", "\n", "  "};
    std::string out;
    // The fixed seed gives the same text on every run, and a shorter sample is a prefix of a
    // longer one.
    unsigned state = 12345;
    while (out.size() < bytes) {
        // Unsigned arithmetic wraps at 32 bits by definition. The index comes from bits 16 to 18
        // because the lowest bits of such a generator repeat after a few steps. The first step
        // gives 3554416254, which shifted is 54236, and 54236 % 8 is 4, so the text begins with
        // "grade".
        state = state * 1103515245u + 12345u;
        out += words[(state >> 16) % 8];
    }
    // The last word usually overshoots, so it is cut to reach the exact size.
    out.resize(bytes);
    return out;
}

// Repeatable pseudo-random bytes for binary content. Each byte is the top 8 bits of the state, the
// best mixed ones: the first state is 1178692198, whose top byte is 70.
std::string allBytes(std::size_t bytes)
{
    std::string out(bytes, '\0');
    unsigned state = 99;
    for (char& c : out) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return out;
}

class Zip : public ::testing::Test {
protected:
    // Returns the path to open. With the default name, a second write in the same test goes to the
    // same path, so the earlier archive should be closed first.
    std::string write(const ZipBuilder& zip, const std::string& name = "package.zip")
    {
        return zip.write(folder.path(name));
    }
    cbtest::ProgramFolder folder;
};

TEST_F(Zip, EntriesReadBackByteIdentical)
{
    // Both samples exceed the 8192-byte read buffer, so their content has to be joined from
    // several reads: at least 13 for the text and 3 for the binary.
    const std::string text = sampleText(100000);
    const std::string binary = allBytes(20000);
    ZipBuilder zip;
    zip.stored("Course/readme.txt", "hello");
    zip.deflated("Course/data.xml", text);
    zip.folder("Course/Empty/");
    zip.stored("Course/image.png", binary);
    zip.deflated("Course/empty.txt", "");

    const ArchiveRead read = readArchive(write(zip));
    ASSERT_TRUE(read.opened);
    EXPECT_FALSE(read.anyError());
    EXPECT_EQ(read.entryCount, 5u);
    ASSERT_EQ(read.entries.size(), 5u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Course/readme.txt", "hello"}, {"Course/data.xml", text}, {"Course/Empty/", ""},
        {"Course/image.png", binary},   {"Course/empty.txt", ""}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(read.entries[i].name, expected[i].first);
        // Compared inside EXPECT_TRUE so that a mismatch prints the entry's name and not 100000
        // bytes of content.
        EXPECT_TRUE(read.entries[i].data == expected[i].second) << expected[i].first;
        EXPECT_EQ(read.entries[i].info.uncompressed_size, expected[i].second.size());
    }
    EXPECT_EQ(read.entries[1].info.compression_method, UNZ_METHOD_DEFLATED);
    // Shows that the entry really was compressed: its stored form must be under 50000 bytes.
    EXPECT_LT(read.entries[1].info.compressed_size, text.size() / 2);
    EXPECT_EQ(read.entries[3].info.compression_method, UNZ_METHOD_STORED);
    // The year is the full number, not counted from 1900 as in the C library's struct tm.
    EXPECT_EQ(read.entries[0].info.tmu_date.tm_year, 2024u);
}

// The reader neither rejects nor rewrites a name, whether absolute, climbing with "..", or holding
// backslashes, a drive letter or a NUL. Code that turns names into paths has to do its own
// checking.
TEST_F(Zip, NamesAreHandedOutRaw)
{
    // The name with a NUL is given its length of 12 (3 + 1 + 8), since building it from the
    // literal alone would stop at "nul".
    const std::vector<std::string> names = {
        "/etc/absolute.txt", "../../escape.txt", "C:\\Windows\\drive.txt", "dir\\back\\slash.txt",
        std::string("nul\0byte.txt", 12), "a:b.txt", "\xe8\xaf\xbe\xe7\xa8\x8b/lesson 1_x.mp4"};
    ZipBuilder zip;
    for (const std::string& n : names) zip.stored(n, "x");
    const ArchiveRead read = readArchive(write(zip));
    ASSERT_EQ(read.entries.size(), names.size());
    EXPECT_FALSE(read.anyError());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(read.entries[i].info.size_filename, names[i].size());
        EXPECT_EQ(read.entries[i].name, names[i]);
    }
}

TEST_F(Zip, LongNamesNeverOverrunTheBuffer)
{
    struct Case {
        std::size_t length;
        bool terminated;
    };
    // 511 is the longest name that leaves room for a terminator, 512 fills the buffer exactly, and
    // 65535 is the most a zip's 16-bit name length can express.
    for (const Case c : {Case{511, true}, Case{512, false}, Case{600, false}, Case{65535, false}}) {
        const std::string name(c.length, 'n');
        ZipBuilder zip;
        zip.stored(name, "payload");
        unzFile file = unzOpen(write(zip).c_str());
        ASSERT_NE(file, nullptr);
        // A buffer of 512 followed by guard bytes the reader must leave alone.
        char buffer[512 + 64];
        // 0x7F differs from both the 'n' of the name and a terminator, and compares equal whether
        // char is signed or not.
        std::memset(buffer, 0x7F, sizeof buffer);
        unz_file_info info{};
        // Passes 512 rather than sizeof buffer, which is 576, so the last 64 bytes lie beyond what
        // the reader was told it may use.
        ASSERT_EQ(unzGetCurrentFileInfo(file, &info, buffer, 512, nullptr, 0, nullptr, 0), UNZ_OK);
        EXPECT_EQ(info.size_filename, c.length);
        EXPECT_EQ(std::string(buffer, std::min<std::size_t>(c.length, 512)), name.substr(0, 512));
        if (c.terminated) {
            EXPECT_EQ(buffer[c.length], '\0');
        }
        for (std::size_t i = 512; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], 0x7F) << c.length;
        // The entry itself is still readable after its name was cut.
        ASSERT_EQ(unzOpenCurrentFile(file), UNZ_OK);
        char data[16];
        EXPECT_EQ(unzReadCurrentFile(file, data, sizeof data), 7);
        EXPECT_EQ(unzCloseCurrentFile(file), UNZ_OK);
        unzClose(file);
    }
}

TEST_F(Zip, DamageIsReported)
{
    // Where the damage shows: only at close, after all data was delivered; at open, before any
    // data; or, for altered deflate data, either as a failed read or as wrong output caught by the
    // checksum.
    enum class Sign { CrcAtClose, OpenFails, ReadOrCrcFails };
    struct Case {
        const char* what;
        std::function<void(ZipBuilder::Entry&)> damage;
        bool deflate;
        Sign sign;
    };
    const std::vector<Case> cases = {
        {"stored data changed", [](ZipBuilder::Entry& e) { e.corruptData = true; }, false, Sign::CrcAtClose},
        {"stored checksum wrong", [](ZipBuilder::Entry& e) { e.corruptChecksum = true; }, false, Sign::CrcAtClose},
        {"deflate checksum wrong", [](ZipBuilder::Entry& e) { e.corruptChecksum = true; }, true, Sign::CrcAtClose},
        {"deflate data changed", [](ZipBuilder::Entry& e) { e.corruptData = true; }, true, Sign::ReadOrCrcFails},
        {"bzip2 method", [](ZipBuilder::Entry& e) { e.methodField = 12; }, false, Sign::OpenFails},
        {"unknown method", [](ZipBuilder::Entry& e) { e.methodField = 99; }, true, Sign::OpenFails},
        {"encrypted", [](ZipBuilder::Entry& e) { e.flags = 1; }, true, Sign::OpenFails},
        {"bad local header", [](ZipBuilder::Entry& e) { e.corruptLocalHeader = true; }, false, Sign::OpenFails},
    };
    const std::string content = sampleText(30000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZipBuilder zip;
        zip.stored("before.txt", "fine");
        // Both builder calls return the new entry by reference, and the damage is applied to it
        // before the next entry is added.
        c.damage(c.deflate ? zip.deflated("damaged.txt", content) : zip.stored("damaged.txt", content));
        zip.stored("after.txt", "also fine");
        const ArchiveRead read = readArchive(write(zip));
        // All three entries must be listed: damage to one entry does not stop the walk through the
        // directory.
        ASSERT_EQ(read.entries.size(), 3u);
        const EntryRead& bad = read.entries[1];
        switch (c.sign) {
        case Sign::CrcAtClose:
            EXPECT_EQ(bad.openResult, UNZ_OK);
            EXPECT_EQ(bad.lastRead, 0);
            // The full length arrives and the last read reports a normal end, so the close result
            // is the only sign of this damage. A caller that ignores it would accept bad content.
            EXPECT_EQ(bad.data.size(), content.size());
            EXPECT_EQ(bad.closeResult, UNZ_CRCERROR);
            break;
        case Sign::OpenFails:
            EXPECT_NE(bad.openResult, UNZ_OK);
            EXPECT_NE(bad.closeResult, UNZ_OK) << "nothing was open";
            break;
        case Sign::ReadOrCrcFails:
            EXPECT_TRUE(bad.lastRead < 0 || bad.closeResult == UNZ_CRCERROR);
            break;
        }
        // The damage stays with its entry.
        EXPECT_EQ(read.entries[0].data, "fine");
        EXPECT_EQ(read.entries[0].closeResult, UNZ_OK);
        EXPECT_EQ(read.entries[2].data, "also fine");
        EXPECT_EQ(read.entries[2].closeResult, UNZ_OK);
    }
}

TEST_F(Zip, TruncatedOrCutArchivesFailWithoutCrashing)
{
    ZipBuilder zip;
    zip.stored("a.txt", sampleText(3000));
    zip.deflated("b.xml", sampleText(9000));
    zip.folder("c/");
    zip.stored("c/d.bin", allBytes(2000));
    const std::string whole = zip.bytes();
    const std::string path = folder.path("cut.zip");

    // Cut anywhere, the end record is incomplete, so opening fails.
    for (std::size_t length = 0; length < whole.size(); length += length + 40 < whole.size() ? 7 : 1) {
        folder.write("cut.zip", whole.substr(0, length));
        unzFile file = unzOpen(path.c_str());
        EXPECT_EQ(file, nullptr) << length;
        if (file) unzClose(file);
    }
    // Bytes lost in the middle while the directory survives: some later call fails.
    // The directory's offset, from the end record (22 bytes, offset at +16).
    const auto byte = [&whole](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(whole[i])); };
    // Holds because this archive carries no comment, so the end record is the last 22 bytes.
    const std::size_t end = whole.size() - 22;
    // The offset is stored lowest byte first: bytes 10 27 00 00 in hex would give 0x2710, or
    // 10000.
    const std::size_t localEnd = byte(end + 16) | byte(end + 17) << 8 | byte(end + 18) << 16 | byte(end + 19) << 24;
    ASSERT_LT(localEnd, end);
    for (std::size_t lost = 1; lost < localEnd; lost += 97) {
        // Drops the bytes just before the directory, so the recorded offset is now too large by
        // that amount. With a directory at 10000 and 98 bytes lost, it really starts at 9902.
        // Failing at open or at any later step satisfies the check.
        folder.write("cut.zip", whole.substr(0, localEnd - lost) + whole.substr(localEnd));
        EXPECT_TRUE(readArchive(path).anyError()) << lost;
    }
}

TEST_F(Zip, OpeningAnythingElseGivesNull)
{
    folder.write("empty.zip", "");
    folder.write("text.zip", "this is not a zip file, just text\n");
    // A directory is worth its own case because some platforms let fopen succeed on one and only
    // fail at the first read.
    folder.makeDir("folder.zip");
    for (const char* name : {"missing.zip", "empty.zip", "text.zip", "folder.zip"}) {
        EXPECT_EQ(unzOpen(folder.path(name).c_str()), nullptr) << name;
    }
    EXPECT_EQ(unzOpen(nullptr), nullptr);
    EXPECT_EQ(unzOpen(""), nullptr);
    unz_global_info global{};
    EXPECT_EQ(unzGetGlobalInfo(nullptr, &global), UNZ_PARAMERROR);
    EXPECT_EQ(unzGoToNextFile(nullptr), UNZ_PARAMERROR);
    EXPECT_EQ(unzCloseCurrentFile(nullptr), UNZ_PARAMERROR);
    EXPECT_EQ(unzClose(nullptr), UNZ_PARAMERROR);
}

TEST_F(Zip, AnArchiveWithoutEntriesOpensWithNoneAndLookalikesDoNot)
{
    // With no entries the builder produces just the end record, whose fixed part is 22 bytes.
    const std::string record = ZipBuilder().bytes();
    ASSERT_EQ(record.size(), 22u);
    std::string withComment = record;
    // Offset 20 is the low byte of the comment length, so this record announces the two bytes
    // appended next.
    withComment[20] = 2;
    withComment += "hi";
    std::string counted = record;
    // Offset 8 counts the entries on this disk; the total at offset 10 stays 0, so the two
    // disagree.
    counted[8] = 1;  // claims an entry it does not have
    struct Case {
        const char* what;
        std::string bytes;
        bool opens;
        unsigned long comment;
    };
    const std::vector<Case> cases = {
        {"the bare record", record, true, 0},
        {"the record and its comment", withComment, true, 2},
        {"a comment shorter than announced", withComment.substr(0, 23), false, 0},
        {"bytes after the comment", withComment + "x", false, 0},
        {"an entry count", counted, false, 0},
        {"the record cut short", record.substr(0, 21), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("none.zip", c.bytes);
        unzFile file = unzOpen(folder.path("none.zip").c_str());
        if (!c.opens) {
            EXPECT_EQ(file, nullptr);
            if (file) unzClose(file);
            continue;
        }
        ASSERT_NE(file, nullptr);
        // Starts from 9 so that the zeros expected below must have been written by the call.
        unz_global_info global{9, 9};
        EXPECT_EQ(unzGetGlobalInfo(file, &global), UNZ_OK);
        EXPECT_EQ(global.number_entry, 0u);
        EXPECT_EQ(global.size_comment, c.comment);
        unz_file_info info{};
        char name[16];
        char buffer[16];
        // With no current entry, each entry call must fail and both moves must report the end of
        // the list, yet the archive itself still closes normally.
        EXPECT_NE(unzGetCurrentFileInfo(file, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
        EXPECT_NE(unzOpenCurrentFile(file), UNZ_OK);
        EXPECT_LT(unzReadCurrentFile(file, buffer, sizeof buffer), 0);
        EXPECT_NE(unzCloseCurrentFile(file), UNZ_OK);
        EXPECT_EQ(unzGoToFirstFile(file), UNZ_END_OF_LIST_OF_FILE);
        EXPECT_EQ(unzGoToNextFile(file), UNZ_END_OF_LIST_OF_FILE);
        EXPECT_EQ(unzClose(file), UNZ_OK);
    }
}

TEST_F(Zip, ClosingWithNoOpenEntryChangesNothing)
{
    ZipBuilder zip;
    zip.deflated("first.txt", "first entry");
    zip.stored("second.txt", "second entry");
    unzFile file = unzOpen(write(zip).c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_NE(unzCloseCurrentFile(file), UNZ_OK);
    char buffer[64];
    EXPECT_LT(unzReadCurrentFile(file, buffer, sizeof buffer), 0) << "no entry is open";

    // Opens the first entry without repositioning, which shows that the refused close and read
    // above did not move the reader.
    ASSERT_EQ(unzOpenCurrentFile(file), UNZ_OK);
    const int n = unzReadCurrentFile(file, buffer, sizeof buffer);
    // A negative n would turn into a huge length in the string constructor, so a failed read is
    // compared as an empty string.
    EXPECT_EQ(std::string(buffer, n > 0 ? n : 0), "first entry");
    EXPECT_EQ(unzCloseCurrentFile(file), UNZ_OK);
    EXPECT_NE(unzCloseCurrentFile(file), UNZ_OK) << "closed twice";

    ASSERT_EQ(unzGoToNextFile(file), UNZ_OK);
    ASSERT_EQ(unzOpenCurrentFile(file), UNZ_OK);
    // "second entry" is 12 bytes and fits in one read; the next read returns 0 for the end, unlike
    // the negative code given when no entry is open.
    EXPECT_EQ(unzReadCurrentFile(file, buffer, sizeof buffer), 12);
    EXPECT_EQ(unzReadCurrentFile(file, buffer, sizeof buffer), 0);
    EXPECT_EQ(unzCloseCurrentFile(file), UNZ_OK);
    EXPECT_EQ(unzGoToNextFile(file), UNZ_END_OF_LIST_OF_FILE);
    // Reaching the end of the list is not final: the reader can go back to the first entry.
    EXPECT_EQ(unzGoToFirstFile(file), UNZ_OK);
    EXPECT_EQ(unzClose(file), UNZ_OK);
}

} // namespace
