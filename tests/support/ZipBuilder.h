// Builds zip files byte by byte (local headers, data, central directory), so a
// test can make any entry name and any kind of damage.
//
//   cbtest::ZipBuilder zip;
//   zip.stored("a.txt", "hello");
//   zip.deflated("dir/b.xml", text);
//   zip.folder("dir/");
//   zip.stored("c.bin", data).corruptData = true;  // CRC no longer matches
//   std::string bytes = zip.bytes();
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace cbtest {

class ZipBuilder {
public:
    struct Entry {
        std::string name;  // raw bytes, any length up to 65535
        std::string data;  // the uncompressed content
        bool deflate = false;
        bool folder = false;
        // The method number written in both headers; -1 writes the real one
        // (0 stored, 8 deflate). Another value makes an unsupported entry.
        int methodField = -1;
        int flags = 0;                 // general purpose bits (1: encrypted)
        bool corruptChecksum = false;  // the recorded CRC-32 is wrong
        bool corruptData = false;      // one byte of the stored bytes is flipped
        bool corruptLocalHeader = false;  // the local header's signature is broken
    };

    // The returned entry stays valid while the builder lives; change it freely
    // before calling bytes().
    Entry& stored(const std::string& name, const std::string& data);
    Entry& deflated(const std::string& name, const std::string& data);
    // An empty stored entry marked as a folder; the name should end in "/".
    Entry& folder(const std::string& name);

    std::string bytes() const;
    // Writes bytes() to the path (parents created); returns the path.
    std::string write(const std::string& path) const;

    // Raw deflate (no zlib header), as zip entries hold it.
    static std::string deflate(const std::string& data);
    static std::uint32_t crc32(const std::string& data);

private:
    std::deque<Entry> _entries;
};

} // namespace cbtest
