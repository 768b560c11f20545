/*
 * Lays the entries out as a zip archive in memory, in the order they were added. Each entry's
 * local header and payload go straight to the output while its directory record grows in a second
 * buffer, which is appended after the last entry and closed by the end record. Compression,
 * checksums and damage are worked out only when bytes() runs, so changes made through a returned
 * Entry count until then. write() puts the same bytes on disk, and failures are thrown.
 */
#include "support/ZipBuilder.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <zlib.h>

namespace cbtest {

namespace {

// Zip fields are little-endian, so the low byte goes first; bits above the sixteenth are dropped.
void put16(std::string& out, std::uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// The low half goes first: 0x04034b50 comes out as 50 4b 03 04.
void put32(std::string& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// 2024-05-17 10:30:00 in MS-DOS form.
constexpr std::uint32_t kDosTime = (10u << 11) | (30u << 5);
// The year counts from 1980: 44 << 9, 5 << 5 and 17 make 0x58B1. A constant stamp keeps the clock
// out of the archive bytes.
constexpr std::uint32_t kDosDate = ((2024u - 1980u) << 9) | (5u << 5) | 17u;

} // namespace

ZipBuilder::Entry& ZipBuilder::stored(const std::string& name, const std::string& data)
{
    Entry e;
    e.name = name;
    e.data = data;
    _entries.push_back(e);
    // A deque does not move its elements on push_back, so references handed out earlier survive
    // later additions; a vector would break them.
    return _entries.back();
}

ZipBuilder::Entry& ZipBuilder::deflated(const std::string& name, const std::string& data)
{
    Entry& e = stored(name, data);
    // The data stays uncompressed here; bytes() compresses it and still needs the original for the
    // CRC and the size.
    e.deflate = true;
    return e;
}

ZipBuilder::Entry& ZipBuilder::folder(const std::string& name)
{
    Entry& e = stored(name, std::string());
    e.folder = true;
    return e;
}

std::string ZipBuilder::deflate(const std::string& data)
{
    z_stream z{};
    // The negative window size makes zlib leave out its own header and trailer.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // deflateBound is an upper limit for the compressed size, so one Z_FINISH call can complete;
    // the spare tail is cut off afterwards.
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    const int result = ::deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    // Checked after deflateEnd, so the zlib state is released on failure too.
    if (result != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

std::uint32_t ZipBuilder::crc32(const std::string& data)
{
    return static_cast<std::uint32_t>(
        ::crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

std::string ZipBuilder::bytes() const
{
    std::string out;
    std::string central;
    for (const Entry& e : _entries) {
        if (e.name.size() > 0xFFFF) throw std::length_error("zip entry name over 65535 bytes");
        std::string payload = e.deflate ? deflate(e.data) : e.data;
        // XOR with a nonzero value is sure to change the byte; a payload of 5 bytes is changed at
        // index 2. An empty payload has nothing to change.
        if (e.corruptData && !payload.empty()) payload[payload.size() / 2] ^= 0x5A;
        // Taken over the uncompressed content, so it still describes the intact data when the
        // payload was damaged.
        std::uint32_t crc = crc32(e.data);
        if (e.corruptChecksum) crc ^= 0xDEADBEEFu;
        const std::uint32_t method = e.methodField >= 0 ? static_cast<std::uint32_t>(e.methodField)
                                                        : (e.deflate ? 8u : 0u);
        // Taken before this entry writes anything, so it points at its local header.
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size());

        // Only the local signature is off, by one; the directory record still lists the entry at
        // the right offset.
        put32(out, e.corruptLocalHeader ? 0x04034b51u : 0x04034b50u);
        put16(out, 20);  // version needed
        put16(out, static_cast<std::uint32_t>(e.flags));
        put16(out, method);
        put16(out, kDosTime);
        put16(out, kDosDate);
        put32(out, crc);
        put32(out, static_cast<std::uint32_t>(payload.size()));
        put32(out, static_cast<std::uint32_t>(e.data.size()));
        put16(out, static_cast<std::uint32_t>(e.name.size()));
        put16(out, 0);  // extra field
        out += e.name;
        out += payload;

        put32(central, 0x02014b50u);
        put16(central, (3u << 8) | 20u);  // made by: Unix, 2.0
        put16(central, 20);
        put16(central, static_cast<std::uint32_t>(e.flags));
        put16(central, method);
        put16(central, kDosTime);
        put16(central, kDosDate);
        put32(central, crc);
        put32(central, static_cast<std::uint32_t>(payload.size()));
        put32(central, static_cast<std::uint32_t>(e.data.size()));
        put16(central, static_cast<std::uint32_t>(e.name.size()));
        put16(central, 0);  // extra field
        put16(central, 0);  // comment
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        // The upper 16 bits hold the Unix mode (directory 0755 or regular file 0644), and 0x10 is
        // the MS-DOS directory bit.
        put32(central, e.folder ? ((040755u << 16) | 0x10u) : (0100644u << 16));
        put32(central, offset);
        central += e.name;
    }
    // Must be read before the directory is appended, as it is the directory's start.
    const std::uint32_t centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    put32(out, 0x06054b50u);
    put16(out, 0);
    put16(out, 0);
    // The count is written twice: entries on this disk, then entries in total.
    put16(out, static_cast<std::uint32_t>(_entries.size()));
    put16(out, static_cast<std::uint32_t>(_entries.size()));
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, centralOffset);
    put16(out, 0);  // comment
    return out;
}

std::string ZipBuilder::write(const std::string& path) const
{
    // Built before the file is opened, so an exception from bytes() leaves an existing file
    // untouched.
    const std::string data = bytes();
    std::error_code ec;
    // An error here is ignored on purpose of the check below: without the folder the file does not
    // open, and that throws.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!file) throw std::runtime_error("cannot write " + path);
    return path;
}

} // namespace cbtest
