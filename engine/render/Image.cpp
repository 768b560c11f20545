#include "render/Image.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <SDL.h>
#include <SDL_image.h>

namespace cocos2d {
namespace image {

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// The signature, the IHDR chunk's length and type, its 13 bytes and its CRC.
constexpr std::size_t kPngHeaderBytes = 8 + 8 + 13 + 4;
// A chunk's length, type and CRC around its data.
constexpr std::size_t kPngChunkOverhead = 12;
// No encoder makes more scans than this (a progressive JPEG has about ten); the
// decoder goes over the whole picture once per scan, so a small file of many
// scans would keep a loader busy for a long time.
constexpr int kMaxJpegScans = 100;

bool fail(std::string* error, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

bool fail(std::string* error, const char* format, ...)
{
    if (error) {
        char text[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        *error = text;
    }
    return false;
}

uint32_t bigEndian32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

unsigned bigEndian16(const unsigned char* p)
{
    return (unsigned(p[0]) << 8) | unsigned(p[1]);
}

// What a file that is neither PNG nor JPEG seems to be, for the log line.
const char* lookalike(const unsigned char* p, std::size_t size)
{
    auto startsWith = [&](const char* signature, std::size_t length) {
        return size >= length && std::memcmp(p, signature, length) == 0;
    };
    if (startsWith("GIF8", 4)) return " (it is a GIF picture)";
    if (startsWith("BM", 2)) return " (it is a BMP picture)";
    if (startsWith("II*\0", 4) || startsWith("MM\0*", 4)) return " (it is a TIFF picture)";
    if (size >= 12 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WEBP", 4) == 0)
        return " (it is a WebP picture)";
    if (size >= 3 && p[0] == 0x0A && p[1] <= 5 && p[2] == 1) return " (it is a PCX picture)";
    std::size_t i = startsWith("\xEF\xBB\xBF", 3) ? 3 : 0;
    while (i < size && (p[i] == ' ' || p[i] == '\t' || p[i] == '\r' || p[i] == '\n')) ++i;
    if (i < size && p[i] == '<') return " (it is text: SVG or XML)";
    return "";
}

// A chunk type for the log line: its four letters, or "?" for what is no letter.
std::string chunkName(const unsigned char* type)
{
    std::string name;
    for (int i = 0; i < 4; ++i) {
        const unsigned char c = type[i];
        name += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? static_cast<char>(c) : '?';
    }
    return name;
}

bool sizeAllowed(long long width, long long height, std::string* error)
{
    if (width <= 0 || height <= 0) return fail(error, "its header says %lld x %lld pixels", width, height);
    if (width > kMaxSide || height > kMaxSide)
        return fail(error, "%lld x %lld pixels is wider or higher than %d", width, height, kMaxSide);
    if (width * height > kMaxPixels)
        return fail(error, "%lld x %lld pixels is more than %lld pixels", width, height, kMaxPixels);
    return true;
}

bool readPngHeader(const unsigned char* p, std::size_t size, Header& out, std::string* error)
{
    if (size < kPngHeaderBytes) return fail(error, "the PNG ends inside its header");
    if (bigEndian32(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0)
        return fail(error, "the PNG does not start with its IHDR header");
    const long long width = bigEndian32(p + 16);
    const long long height = bigEndian32(p + 20);
    if (!sizeAllowed(width, height, error)) return false;
    // The decoder reads chunk after chunk up to IEND, and past the end of the data
    // SDL_image hands it stale bytes rather than an error: a chunk that claims more
    // bytes than are left would have it checksum gigabytes of nothing. So every
    // chunk up to IEND must lie inside the data.
    for (std::size_t pos = sizeof kPngSignature;;) {
        if (size - pos < 8) return fail(error, "the PNG is cut short before its end");
        const uint32_t length = bigEndian32(p + pos);
        const unsigned char* type = p + pos + 4;
        if (size - pos < kPngChunkOverhead || length > size - pos - kPngChunkOverhead)
            return fail(error, "the PNG is cut short inside its chunk \"%s\"", chunkName(type).c_str());
        if (std::memcmp(type, "IEND", 4) == 0) break;
        pos += kPngChunkOverhead + length;
    }
    out.format = Format::PNG;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    return true;
}

bool isFrameMarker(unsigned char marker)
{
    // SOF0 to SOF15, less DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isRestartMarker(unsigned char marker)
{
    return marker >= 0xD0 && marker <= 0xD7;
}

// Walks the JPEG's segments by their lengths, and over each scan's coded data to
// the marker after it, to the end of the image: the frame header gives the size,
// and the scans are counted. Bytes that are no marker are skipped as the decoder
// skips them.
bool readJpegHeader(const unsigned char* p, std::size_t size, Header& out, std::string* error)
{
    bool framed = false;
    int scans = 0;
    std::size_t pos = 2;
    while (pos < size) {
        while (pos < size && p[pos] != 0xFF) ++pos;
        while (pos < size && p[pos] == 0xFF) ++pos;
        if (pos >= size) break;
        const unsigned char marker = p[pos++];
        if (marker == 0x00 || marker == 0x01 || isRestartMarker(marker)) continue;
        if (marker == 0xD9) break;
        if (marker == 0xD8) return fail(error, "the JPEG starts a second image inside the first");
        if (size - pos < 2) break;
        const std::size_t length = bigEndian16(p + pos);
        if (length < 2) return fail(error, "the JPEG has a segment of length %zu", length);
        const unsigned char* body = p + pos + 2;
        const std::size_t end = pos + length;
        if (isFrameMarker(marker)) {
            if (framed) return fail(error, "the JPEG has a second frame header");
            if (length < 8 || end > size) return fail(error, "the JPEG ends inside its frame header");
            const long long height = bigEndian16(body + 1);
            const long long width = bigEndian16(body + 3);
            if (!sizeAllowed(width, height, error)) return false;
            out.width = static_cast<int>(width);
            out.height = static_cast<int>(height);
            framed = true;
        } else if (marker == 0xDA) {
            if (!framed) return fail(error, "the JPEG has a scan before its frame header");
            if (++scans > kMaxJpegScans) return fail(error, "the JPEG has more than %d scans", kMaxJpegScans);
            // The coded data runs to the next marker that is not a restart marker
            // (0xFF 0x00 is a coded 0xFF).
            pos = end;
            while (pos + 1 < size &&
                   !(p[pos] == 0xFF && p[pos + 1] != 0x00 && !isRestartMarker(p[pos + 1])))
                ++pos;
            continue;
        }
        pos = end;
    }
    if (!framed) return fail(error, "the JPEG has no frame header");
    out.format = Format::JPEG;
    return true;
}

bool fromSurface(SDL_Surface* loaded, const Header& header, ImageData& out, std::string* error)
{
    if (!loaded) return fail(error, "the %s decoder stopped: %s", header.format == Format::PNG ? "PNG" : "JPEG", IMG_GetError());
    if (loaded->w != header.width || loaded->h != header.height) {
        SDL_FreeSurface(loaded);
        return fail(error, "the decoded picture is not the size its header gives");
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return fail(error, "%s", SDL_GetError());
    out.width = rgba->w;
    out.height = rgba->h;
    const std::size_t row = static_cast<std::size_t>(rgba->w) * 4u;
    out.rgba.resize(row * static_cast<std::size_t>(rgba->h));
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(out.rgba.data() + row * static_cast<std::size_t>(y),
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<std::size_t>(rgba->pitch) * y, row);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

} // namespace

void initDecoders()
{
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

bool readHeader(const void* data, std::size_t size, Header& out, std::string* error)
{
    const auto* p = static_cast<const unsigned char*>(data);
    if (!p || size == 0) return fail(error, "the file is empty");
    if (size >= sizeof kPngSignature && std::memcmp(p, kPngSignature, sizeof kPngSignature) == 0)
        return readPngHeader(p, size, out, error);
    if (size >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return readJpegHeader(p, size, out, error);
    return fail(error, "not a PNG or JPEG picture%s", lookalike(p, size));
}

bool decodeMemory(const void* data, std::size_t size, ImageData& out, std::string* error)
{
    if (size > kMaxFileBytes) return fail(error, "the file is larger than %zu MB", kMaxFileBytes >> 20);
    Header header;
    if (!readHeader(data, size, header, error)) return false;
    initDecoders();
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) return fail(error, "%s", SDL_GetError());
    // The loader of the format the bytes have, and no other: SDL_image's guessing
    // loader would also take GIF, PCX, SVG and more.
    SDL_Surface* loaded = header.format == Format::PNG ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    SDL_RWclose(rw);
    return fromSurface(loaded, header, out, error);
}

bool decodeFile(const std::string& fullPath, ImageData& out, std::string* error)
{
    SDL_RWops* rw = SDL_RWFromFile(fullPath.c_str(), "rb");
    if (!rw) return fail(error, "cannot open the file: %s", SDL_GetError());
    const Sint64 size = SDL_RWsize(rw);
    if (size < 0 || static_cast<unsigned long long>(size) > kMaxFileBytes) {
        SDL_RWclose(rw);
        return size < 0 ? fail(error, "cannot read the file's size")
                        : fail(error, "the file is larger than %zu MB", kMaxFileBytes >> 20);
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    const std::size_t read = bytes.empty() ? 0 : SDL_RWread(rw, bytes.data(), 1, bytes.size());
    SDL_RWclose(rw);
    if (read != bytes.size()) return fail(error, "cannot read the file");
    return decodeMemory(bytes.data(), bytes.size(), out, error);
}

bool savePNG(const std::string& fullPath, const uint8_t* rgba, int width, int height)
{
    if (!rgba || width <= 0 || height <= 0) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32, width * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    const bool ok = IMG_SavePNG(s, fullPath.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

} // namespace image
} // namespace cocos2d
