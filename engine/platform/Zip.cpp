// Forwards the unz* calls to minizip. Files are opened through our own I/O
// functions, so that UTF-8 paths work on Windows and a truncated file is noticed;
// every argument minizip would dereference unchecked is checked here first; and
// the damage minizip lets through (entries it cannot really decode, deflate
// streams that end early) is reported as damage.
#include "platform/Zip.h"

namespace {
// Our codes, taken before minizip's macros of the same names hide them.
constexpr int kOurCodes[] = {cocos2d::UNZ_OK, cocos2d::UNZ_EOF, cocos2d::UNZ_ERRNO,
                             cocos2d::UNZ_END_OF_LIST_OF_FILE, cocos2d::UNZ_PARAMERROR,
                             cocos2d::UNZ_BADZIPFILE, cocos2d::UNZ_INTERNALERROR, cocos2d::UNZ_CRCERROR};
} // namespace

#include <minizip/unzip.h>

#include <climits>
#include <cstdio>
#include <string>

#include "platform/WindowsHeaders.h"

namespace cocos2d {

namespace {

static_assert(kOurCodes[0] == UNZ_OK && kOurCodes[1] == UNZ_EOF && kOurCodes[2] == UNZ_ERRNO &&
                  kOurCodes[3] == UNZ_END_OF_LIST_OF_FILE && kOurCodes[4] == UNZ_PARAMERROR &&
                  kOurCodes[5] == UNZ_BADZIPFILE && kOurCodes[6] == UNZ_INTERNALERROR &&
                  kOurCodes[7] == UNZ_CRCERROR,
              "minizip's result codes are the ones we hand out");

// ---- file access for minizip ----------------------------------------------------

std::FILE* openUtf8(const char* path)
{
#ifdef _WIN32
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (n <= 0) return nullptr;
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, &wide[0], n);
    return _wfopen(wide.c_str(), L"rb");
#else
    return std::fopen(path, "rb");
#endif
}

// minizip reads the archive's structures a byte at a time and takes a read past
// the end of the file for a zero byte unless the stream reports an error. A
// truncated file would then open as a smaller archive (or an empty one), so a
// short read is made a sticky error here.
struct Stream {
    std::FILE* file = nullptr;
    bool shortRead = false;
};

voidpf ZCALLBACK ioOpen(voidpf, const void* filename, int mode)
{
    // Reading only: the archive is never written through this interface.
    if (!filename || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    std::FILE* f = openUtf8(static_cast<const char*>(filename));
    if (!f) return nullptr;
    // minizip reads in pieces of at most 16 KB; a larger buffer saves system calls.
    std::setvbuf(f, nullptr, _IOFBF, 64 * 1024);
    return new Stream{f, false};
}

Stream* stream(voidpf s)
{
    return static_cast<Stream*>(s);
}

uLong ZCALLBACK ioRead(voidpf, voidpf s, void* buf, uLong size)
{
    const std::size_t n = std::fread(buf, 1, size, stream(s)->file);
    if (n != size) stream(s)->shortRead = true;
    return static_cast<uLong>(n);
}

uLong ZCALLBACK ioWrite(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK ioTell(voidpf, voidpf s)
{
#ifdef _WIN32
    const long long pos = _ftelli64(stream(s)->file);
#else
    const off_t pos = ftello(stream(s)->file);
#endif
    return pos < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(pos);
}

long ZCALLBACK ioSeek(voidpf, voidpf s, ZPOS64_T offset, int origin)
{
    int whence = SEEK_SET;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_CUR: whence = SEEK_CUR; break;
    case ZLIB_FILEFUNC_SEEK_END: whence = SEEK_END; break;
    case ZLIB_FILEFUNC_SEEK_SET: whence = SEEK_SET; break;
    default: return -1;
    }
    // Offsets come from the archive: one beyond what a signed offset holds is refused.
    if (offset > static_cast<ZPOS64_T>(LLONG_MAX)) return -1;
#ifdef _WIN32
    return _fseeki64(stream(s)->file, static_cast<long long>(offset), whence) == 0 ? 0 : -1;
#else
    return fseeko(stream(s)->file, static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
#endif
}

int ZCALLBACK ioClose(voidpf, voidpf s)
{
    const int result = std::fclose(stream(s)->file);
    delete stream(s);
    return result;
}

int ZCALLBACK ioError(voidpf, voidpf s)
{
    return stream(s)->shortRead || std::ferror(stream(s)->file) ? 1 : 0;
}

// What the caller's unzFile points to: minizip's handle and what we know about
// the entry being read.
struct Archive {
    ::unzFile native = nullptr;
    bool entryOpen = false;
    ZPOS64_T expected = 0;   // the entry's size as the directory gives it
    ZPOS64_T delivered = 0;  // bytes handed out so far
    bool damaged = false;
    // Without a minizip handle: an archive without entries, and its comment's length.
    unsigned long emptyCommentLength = 0;
};

Archive* archive(unzFile file)
{
    return static_cast<Archive*>(file);
}

::unzFile native(unzFile file)
{
    return archive(file)->native;
}

// minizip takes an end-of-directory record found at the file's first byte for
// "not found", so it cannot open an archive without entries (22 bytes, or more
// with a comment). Such a file is recognised here and opened as an archive with
// no entries and no minizip handle.
bool isArchiveWithoutEntries(const char* path, unsigned long& commentLength)
{
    std::FILE* f = openUtf8(path);
    if (!f) return false;
    unsigned char record[22];
    const bool whole = std::fread(record, 1, sizeof record, f) == sizeof record;
    bool empty = false;
    if (whole) {
        auto at16 = [&record](int i) { return static_cast<unsigned long>(record[i] | (record[i + 1] << 8)); };
        const bool signature = record[0] == 'P' && record[1] == 'K' && record[2] == 5 && record[3] == 6;
        bool zeros = true;  // disk numbers, entry counts, directory size and offset
        for (int i = 4; i < 20; ++i) zeros = zeros && record[i] == 0;
        commentLength = at16(20);
        // Exactly the comment follows the record: nothing else may hide in the file.
        std::string comment(commentLength + 1, '\0');
        empty = signature && zeros && std::fread(&comment[0], 1, comment.size(), f) == commentLength;
    }
    std::fclose(f);
    return empty;
}

} // namespace

unzFile unzOpen(const char* path)
{
    if (!path || !*path) return nullptr;
    zlib_filefunc64_def io{};
    io.zopen64_file = ioOpen;
    io.zread_file = ioRead;
    io.zwrite_file = ioWrite;
    io.ztell64_file = ioTell;
    io.zseek64_file = ioSeek;
    io.zclose_file = ioClose;
    io.zerror_file = ioError;
    io.opaque = nullptr;
    ::unzFile handle = ::unzOpen2_64(path, &io);
    unsigned long commentLength = 0;
    if (!handle && !isArchiveWithoutEntries(path, commentLength)) return nullptr;
    auto* a = new Archive;
    a->native = handle;
    a->emptyCommentLength = commentLength;
    return a;
}

int unzClose(unzFile file)
{
    if (!file) return UNZ_PARAMERROR;
    if (!native(file)) {
        delete archive(file);
        return UNZ_OK;
    }
    const int result = ::unzClose(native(file));
    delete archive(file);
    return result;
}

int unzGetGlobalInfo(unzFile file, unz_global_info* globalInfo)
{
    if (!file || !globalInfo) return UNZ_PARAMERROR;
    if (!native(file)) {
        globalInfo->number_entry = 0;
        globalInfo->size_comment = archive(file)->emptyCommentLength;
        return UNZ_OK;
    }
    ::unz_global_info info{};
    const int result = ::unzGetGlobalInfo(native(file), &info);
    globalInfo->number_entry = info.number_entry;
    globalInfo->size_comment = info.size_comment;
    return result;
}

int unzGoToFirstFile(unzFile file)
{
    if (!file) return UNZ_PARAMERROR;
    if (!native(file)) return UNZ_END_OF_LIST_OF_FILE;
    return ::unzGoToFirstFile(native(file));
}

int unzGoToNextFile(unzFile file)
{
    if (!file) return UNZ_PARAMERROR;
    if (!native(file)) return UNZ_END_OF_LIST_OF_FILE;
    return ::unzGoToNextFile(native(file));
}

int unzGetCurrentFileInfo(unzFile file, unz_file_info* fileInfo, char* fileName,
                          unsigned long fileNameBufferSize, void* extraField,
                          unsigned long extraFieldBufferSize, char* comment,
                          unsigned long commentBufferSize)
{
    // No entry is current in an archive without entries.
    if (!file || !native(file)) return UNZ_PARAMERROR;
    // A null buffer with a size is read as "no buffer".
    if (!fileName) fileNameBufferSize = 0;
    if (!extraField) extraFieldBufferSize = 0;
    if (!comment) commentBufferSize = 0;
    ::unz_file_info info{};
    const int result = ::unzGetCurrentFileInfo(native(file), &info, fileName, fileNameBufferSize, extraField,
                                               extraFieldBufferSize, comment, commentBufferSize);
    if (fileInfo) {
        fileInfo->version = info.version;
        fileInfo->version_needed = info.version_needed;
        fileInfo->flag = info.flag;
        fileInfo->compression_method = info.compression_method;
        fileInfo->dosDate = info.dosDate;
        fileInfo->crc = info.crc;
        fileInfo->compressed_size = info.compressed_size;
        fileInfo->uncompressed_size = info.uncompressed_size;
        fileInfo->size_filename = info.size_filename;
        fileInfo->size_file_extra = info.size_file_extra;
        fileInfo->size_file_comment = info.size_file_comment;
        fileInfo->disk_num_start = info.disk_num_start;
        fileInfo->internal_fa = info.internal_fa;
        fileInfo->external_fa = info.external_fa;
        fileInfo->tmu_date.tm_sec = info.tmu_date.tm_sec;
        fileInfo->tmu_date.tm_min = info.tmu_date.tm_min;
        fileInfo->tmu_date.tm_hour = info.tmu_date.tm_hour;
        fileInfo->tmu_date.tm_mday = info.tmu_date.tm_mday;
        fileInfo->tmu_date.tm_mon = info.tmu_date.tm_mon;
        fileInfo->tmu_date.tm_year = info.tmu_date.tm_year;
    }
    return result;
}

int unzOpenCurrentFile(unzFile file)
{
    if (!file || !native(file)) return UNZ_PARAMERROR;
    Archive* a = archive(file);
    ::unz_file_info64 info{};
    int result = ::unzGetCurrentFileInfo64(a->native, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    if (result != UNZ_OK) return result;
    // minizip would hand out the raw bytes of a bzip2 or an encrypted entry.
    if ((info.compression_method != UNZ_METHOD_STORED && info.compression_method != UNZ_METHOD_DEFLATED) ||
        (info.flag & 1u) != 0) {
        return UNZ_BADZIPFILE;
    }
    result = ::unzOpenCurrentFile(a->native);
    a->entryOpen = result == UNZ_OK;
    a->expected = info.uncompressed_size;
    a->delivered = 0;
    a->damaged = false;
    return result;
}

int unzReadCurrentFile(unzFile file, void* buffer, unsigned int length)
{
    if (!file || !native(file)) return UNZ_PARAMERROR;
    if (!buffer && length > 0) return UNZ_PARAMERROR;
    // The count comes back as an int, so one call reads at most INT_MAX bytes.
    if (length > static_cast<unsigned int>(INT_MAX)) length = static_cast<unsigned int>(INT_MAX);
    Archive* a = archive(file);
    const int result = ::unzReadCurrentFile(a->native, buffer, length);
    if (!a->entryOpen) return result;
    if (result > 0) {
        a->delivered += static_cast<ZPOS64_T>(result);
    } else if (result < 0) {
        a->damaged = true;
    } else if (length > 0 && a->delivered < a->expected) {
        // A damaged deflate stream can end early; minizip reports that as the end
        // of the entry and skips the checksum, which would pass a short file.
        a->damaged = true;
        return UNZ_BADZIPFILE;
    }
    return result;
}

int unzCloseCurrentFile(unzFile file)
{
    if (!file || !native(file)) return UNZ_PARAMERROR;
    Archive* a = archive(file);
    const int result = ::unzCloseCurrentFile(a->native);
    const bool damaged = a->entryOpen && a->damaged;
    a->entryOpen = false;
    a->damaged = false;
    return result == UNZ_OK && damaged ? UNZ_CRCERROR : result;
}

} // namespace cocos2d
