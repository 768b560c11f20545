// Reading zip files, under the names of minizip's unzip API. The calls forward to
// the system's minizip; paths are UTF-8 on every platform.
//
//   unzFile zip = unzOpen(path.c_str());          // null: missing, truncated, not a zip
//   unz_global_info info;
//   unzGetGlobalInfo(zip, &info);                 // info.number_entry entries
//   for each entry:
//       char name[512];
//       unz_file_info fileInfo;
//       unzGetCurrentFileInfo(zip, &fileInfo, name, sizeof name, nullptr, 0, nullptr, 0);
//       // the name is terminated only when fileInfo.size_filename < sizeof name
//       unzOpenCurrentFile(zip);
//       while ((n = unzReadCurrentFile(zip, buffer, 8192)) > 0) ...   // < 0: damaged
//       unzCloseCurrentFile(zip);                  // UNZ_CRCERROR: damaged
//       unzGoToNextFile(zip);                      // UNZ_END_OF_LIST_OF_FILE after the last
//   unzClose(zip);
//
// Hostile archives give error codes, never a crash or an overrun of the
// caller's buffers. Entry names are handed out raw ("..", absolute paths,
// backslashes and drive letters included): checking them is the caller's job.
#pragma once

namespace cocos2d {

// An open zip file; null when it could not be opened.
using unzFile = void*;

constexpr int UNZ_OK = 0;
constexpr int UNZ_EOF = 0;
constexpr int UNZ_ERRNO = -1;
constexpr int UNZ_END_OF_LIST_OF_FILE = -100;
constexpr int UNZ_PARAMERROR = -102;
constexpr int UNZ_BADZIPFILE = -103;
constexpr int UNZ_INTERNALERROR = -104;
constexpr int UNZ_CRCERROR = -105;

// Compression methods an entry may name; only these two can be read.
constexpr unsigned long UNZ_METHOD_STORED = 0;
constexpr unsigned long UNZ_METHOD_DEFLATED = 8;

struct tm_unz {
    unsigned int tm_sec;   // 0-59
    unsigned int tm_min;   // 0-59
    unsigned int tm_hour;  // 0-23
    unsigned int tm_mday;  // 1-31
    unsigned int tm_mon;   // 0-11
    unsigned int tm_year;  // e.g. 2024
};

struct unz_global_info {
    unsigned long number_entry;  // entries in the central directory
    unsigned long size_comment;  // length of the archive's comment
};

struct unz_file_info {
    unsigned long version;
    unsigned long version_needed;
    unsigned long flag;
    unsigned long compression_method;
    unsigned long dosDate;
    unsigned long crc;
    unsigned long compressed_size;
    unsigned long uncompressed_size;
    unsigned long size_filename;  // the name's real length, whatever the buffer held
    unsigned long size_file_extra;
    unsigned long size_file_comment;
    unsigned long disk_num_start;
    unsigned long internal_fa;
    unsigned long external_fa;
    tm_unz tmu_date;
};

// Opens the file; the first entry is current. Null for a missing, truncated or
// non-zip file (or a null path). An archive without entries opens with none.
unzFile unzOpen(const char* path);
int unzClose(unzFile file);
int unzGetGlobalInfo(unzFile file, unz_global_info* globalInfo);

int unzGoToFirstFile(unzFile file);
// UNZ_END_OF_LIST_OF_FILE after the last entry.
int unzGoToNextFile(unzFile file);

// Copies at most the given number of bytes of each field into its buffer (any
// buffer may be null); the name is NUL-terminated only when it fits.
int unzGetCurrentFileInfo(unzFile file, unz_file_info* fileInfo, char* fileName,
                          unsigned long fileNameBufferSize, void* extraField,
                          unsigned long extraFieldBufferSize, char* comment,
                          unsigned long commentBufferSize);

// An error for an unsupported method or a bad local header.
int unzOpenCurrentFile(unzFile file);
// Bytes read (> 0), 0 at the end of the entry, < 0 for damaged data.
int unzReadCurrentFile(unzFile file, void* buffer, unsigned int length);
// UNZ_CRCERROR when the whole entry was read and its checksum does not match; an
// error (and no other effect) when no entry is open.
int unzCloseCurrentFile(unzFile file);

} // namespace cocos2d
