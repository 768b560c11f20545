// The network resource folder, the folder test and the recursive folder removal.
#include "PlatformFunc.h"

#include <vector>

using namespace cocos2d;

namespace {

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) return folder + name;
    return folder + "/" + name;
}

} // namespace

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
    // Depth first without recursion, so that however deep a package's folders
    // nest, the walk needs no more than this list. Each folder's entries are
    // listed once, when it is entered; a folder is removed after its entries.
    struct Folder {
        std::string path;
        std::vector<platform::DirectoryEntry> entries;
        std::size_t next = 0;
    };
    std::vector<Folder> walk;
    walk.push_back(Folder{path, platform::listDirectory(path), 0});
    for (;;) {
        Folder& folder = walk.back();
        if (folder.next < folder.entries.size()) {
            const platform::DirectoryEntry entry = folder.entries[folder.next++];
            if (entry.name == "." || entry.name == "..") continue;
            const std::string child = joinPath(folder.path, entry.name);
            // Only real folders are entered: a link to a folder is deleted as a
            // link, so nothing outside the removed folder is touched.
            if (entry.isFolder) {
                log("removing folder %s", child.c_str());
                std::vector<platform::DirectoryEntry> entries = platform::listDirectory(child);
                walk.push_back(Folder{child, std::move(entries), 0});
            } else {
                platform::deleteFile(child);
            }
            continue;
        }
        const std::string done = folder.path;
        walk.pop_back();
        // A sub-folder that stays makes its parent's removal fail in turn.
        const bool removed = platform::removeEmptyDirectory(done);
        if (!removed) log("could not remove folder %s", done.c_str());
        if (walk.empty()) return removed;
    }
}
