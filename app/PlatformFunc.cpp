// The network resource folder, the folder test and the recursive folder removal.
#include "PlatformFunc.h"

using namespace cocos2d;

PlatformFunc* PlatformFunc::getInstance()
{
    static PlatformFunc* instance = [] {
        auto* platformFunc = new PlatformFunc();
        platformFunc->init();
        return platformFunc;
    }();
    return instance;
}

bool PlatformFunc::init()
{
    return true;
}

std::string PlatformFunc::getNetResPath()
{
    const std::string executable = FileUtils::getInstance()->fullPathForFilename("Classbridge.exe");
    const std::size_t slash = executable.find_last_of("/\\");
    if (slash == std::string::npos) return std::string();
    return executable.substr(0, slash + 1) + "res/NetRes/";
}

bool PlatformFunc::isDirectory(const std::string& path)
{
    return platform::isDirectory(path);
}

bool PlatformFunc::deleteDirectory(const std::string& path)
{
    // The engine's walk does the work; the program reports each sub-folder it
    // enters and each folder that stays.
    platform::DirectoryTreeReport report;
    report.enteringFolder = [](const std::string& folder) { log("removing folder %s", folder.c_str()); };
    report.folderKept = [](const std::string& folder) { log("could not remove folder %s", folder.c_str()); };
    return platform::deleteDirectoryTree(path, report);
}
