// What both layout tools do before loading a layout: pick the resource folder and
// the default font, and turn the layout argument into a name the loader finds.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "cocos2d.h"

namespace tools {

// Makes `rootDir` (or, when empty, the folder of the layout file) the resource
// root and returns the layout's name for the loader: the file's absolute path
// when it exists as given, else the name itself, looked up through the search paths.
inline std::string prepareResources(const std::string& layoutArg, const std::string& rootDir)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path given = fs::u8path(layoutArg);
    const bool exists = fs::is_regular_file(given, ec);
    std::string root = rootDir;
    if (root.empty() && exists) root = fs::absolute(given, ec).parent_path().u8string();
    if (!root.empty()) {
        std::string absolute = fs::absolute(fs::u8path(root), ec).u8string();
        for (char& c : absolute) {
            if (c == '\\') c = '/';
        }
        if (absolute.empty() || absolute.back() != '/') absolute += '/';
        cocos2d::FileUtils::getInstance()->setDefaultResourceRootPath(absolute);
    }
    if (!exists) return layoutArg;
    std::string full = fs::absolute(given, ec).u8string();
    for (char& c : full) {
        if (c == '\\') c = '/';
    }
    return full;
}

// Uses `fontFile` as the default font; without one, keeps the program's default
// font when the resource folder has it and otherwise the repository's copy.
inline void prepareFont(const std::string& fontFile)
{
    if (!fontFile.empty()) {
        cocos2d::Label::setDefaultFontFile(fontFile);
        return;
    }
    auto* fu = cocos2d::FileUtils::getInstance();
    if (fu->isFileExist(cocos2d::Label::getDefaultFontFile())) return;
#ifdef CLASSBRIDGE_REPOSITORY_FONT
    cocos2d::Label::setDefaultFontFile(CLASSBRIDGE_REPOSITORY_FONT);
#endif
}

} // namespace tools
