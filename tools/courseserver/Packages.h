// The demo course server's packages: which files of a demo folder belong to which
// lecture, the deterministic zip of a lecture, and the damaged variants that the
// server's fault modes serve.
//
// A lecture "<id>" of the demo folder owns exactly the files that deleting the
// lecture removes from the network resource folder: its lesson file "<id>.plist",
// everything under "<id>/" (pictures in "<id>/img/", further sounds in
// "<id>/snd/"), "movie/<id><e>" for every ending e of "PicAndMovie" and
// "mp3/<id><e>" for every ending e of "Mp3Name" in "Configs.plist". Any other file
// would land in the network resource folder and stay there for ever, so a demo
// folder that holds one is refused.
#pragma once

#include <string>
#include <vector>

namespace courseserver {

// The name endings of a lecture's media files ("Configs.plist").
struct Endings {
    std::vector<std::string> picAndMovie;
    std::vector<std::string> mp3;
};

// Reads "PicAndMovie" and "Mp3Name" of a "Configs.plist"; false with the reason
// when the file cannot be read or a list is missing or empty.
bool readEndings(const std::string& configsFile, Endings& out, std::string& error);

// "%d%d%.2d" of grade 1-5, stage 1-4 and lecture 1-12, for example "1205".
bool isLessonId(const std::string& text);

// One entry of a zip: a folder entry (name ending in "/", no data) or a file whose
// data comes from a file on disk or from memory.
struct ZipEntry {
    std::string name;
    std::string sourceFile;
    std::string bytes;
    bool fromMemory = false;
};

// A lecture of the demo folder and the entries of its package, in package order:
// "<id>/" with its contents, then "movie/" with the lecture's movies and previews,
// "mp3/" with its sounds, and the lesson file last. A folder entry comes before the
// entries inside it, and each folder lists its contents in byte order of names.
struct Lecture {
    std::string id;
    std::vector<ZipEntry> entries;
};

// Finds the lectures of the demo folder (one per lesson file "<id>.plist" at its
// top, in id order) and checks that every file and folder in it belongs to one.
// False with one line naming the cause (the folder, or the first stray file).
bool planLectures(const std::string& demoFolder, const Endings& endings, std::vector<Lecture>& out,
                  std::string& error);

// Writes the entries as a zip file: mp4, mp3, png and jpg stored, everything else
// deflated, every entry dated 1980-01-01 00:00, so the same entries always give
// the same bytes. False with the reason.
bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries, std::string& error);

// The entries of a zip file, their data read into memory. False with the reason.
bool readZip(const std::string& path, std::vector<ZipEntry>& out, std::string& error);

// Where the data of the first stored file entry with data lies in the zip file
// (offset and length in bytes); false when there is none.
bool findStoredData(const std::string& path, std::size_t& offset, std::size_t& length);

// The lesson file's text as edition N (N >= 2) of the lecture serves it: its first
// "Stem" string, in document order, ends in " (edition N)"; a lesson file without
// one gets the comment "<!-- edition N -->" before its closing "</plist>" (at its
// end when it has none). Edition 1 and lower give the text unchanged. Keys inside
// comments and CDATA sections are not keys.
std::string markEdition(const std::string& lessonFile, int edition);

// The whole file, or false.
bool readFile(const std::string& path, std::string& out);

// The SHA-256 of the bytes, 64 lower-case hex digits.
std::string sha256Hex(const std::string& bytes);

} // namespace courseserver
