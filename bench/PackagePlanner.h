// Lecture packages for the benchmarks: a deterministic plan of files laid out like
// a course package (the lecture's folder with its pictures, sounds and texts, its
// movies, its numbered sounds, the lesson file last), the zip written from it with
// minizip, and a byte-for-byte comparison of two unpacked trees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace benchpkg {

// Media do not compress (stored), lesson texts compress about 4:1 and pictures
// about 2:1 (both deflated).
enum class Kind { Media, Text, Picture };

struct PlannedFile {
    std::string name;  // entry name, "/" separated
    Kind kind;
    std::size_t size;
    bool deflate;
};

// `files` files (at least 1) of `totalBytes` bytes in all for lecture `lessonId`:
//   <id>/img/*.png, <id>/snd/*.mp3, <id>/text/*.txt, movie/<id>*.mp4,
//   mp3/<id>_NN.mp3, and <id>.plist last.
// A third of the files are media, and they hold about 60 % of the bytes.
std::vector<PlannedFile> planLecturePackage(const std::string& lessonId, int files, std::uint64_t totalBytes);

// Writes the zip: each folder entry once, before its contents and after its
// parent, then the files in plan order. Same plan, same bytes.
bool buildPackage(const std::string& path, const std::vector<PlannedFile>& files);

// The regular files below a and b are the same, byte for byte; `files` receives
// how many were compared.
bool sameTrees(const std::filesystem::path& a, const std::filesystem::path& b, std::size_t& files);

// Total bytes and stored files of a plan.
std::uint64_t plannedBytes(const std::vector<PlannedFile>& files);
int storedCount(const std::vector<PlannedFile>& files);

} // namespace benchpkg
