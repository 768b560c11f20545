// UTF-8 text paths to and from std::filesystem paths: the program keeps every path
// as UTF-8 with "/" separators; Windows needs them widened.
#pragma once

#include <filesystem>
#include <string>

namespace cocos2d {
namespace pathenc {

inline std::filesystem::path toFsPath(const std::string& utf8)
{
#ifdef _WIN32
    return std::filesystem::u8path(utf8);
#else
    return std::filesystem::path(utf8);
#endif
}

// The path as UTF-8 with "/" separators.
inline std::string fromFsPath(const std::filesystem::path& p)
{
#ifdef _WIN32
    return p.generic_u8string();
#else
    return p.generic_string();
#endif
}

// One path component (a file or folder name) as UTF-8.
inline std::string fromFsName(const std::filesystem::path& name)
{
#ifdef _WIN32
    return name.u8string();
#else
    return name.string();
#endif
}

} // namespace pathenc
} // namespace cocos2d
