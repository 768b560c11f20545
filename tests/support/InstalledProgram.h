// A temporary program folder laid out as an installation of the shipped program:
// every folder of the repository's res/ linked in (read through, never written),
// its Plist/ linked as the program's own Plist/, an empty and writable
// res/NetRes/, and the search paths that Plist/Configs.plist lists.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cocos2d.h"
#include "support/Stage.h"

namespace cbtest {

// Lays the folder out from `res` (ending in "/"); returns its NetRes folder, or ""
// after a test failure when a link cannot be made or the configuration lists no
// search paths.
inline std::string installShippedProgram(ProgramFolder& folder, const std::string& res)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(folder.path("res"), ec);
    for (const auto& item : fs::directory_iterator(res)) {
        const std::string name = item.path().filename().string();
        if (name == "NetRes" || name == "Plist") continue;
        fs::create_directory_symlink(item.path(), folder.path("res/" + name), ec);
        if (ec) {
            ADD_FAILURE() << name << ": " << ec.message();
            return "";
        }
    }
    fs::create_directory_symlink(res + "Plist", folder.path("Plist"), ec);
    if (ec) {
        ADD_FAILURE() << "Plist: " << ec.message();
        return "";
    }
    const std::string netRes = folder.makeDir("res/NetRes");
    const cocos2d::ValueMap config = cocos2d::FileUtils::getInstance()->getValueMapFromFile(res + "Plist/Configs.plist");
    std::vector<std::string> searchPaths;
    if (const auto paths = config.find("SearchPaths"); paths != config.end()) {
        for (const cocos2d::Value& path : paths->second.asValueVector()) searchPaths.push_back(path.asString());
    }
    if (searchPaths.empty()) {
        ADD_FAILURE() << "Configs.plist lists no search paths";
        return "";
    }
    folder.setSearchPaths(searchPaths);
    return netRes;
}

} // namespace cbtest
