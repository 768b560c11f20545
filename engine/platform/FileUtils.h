// Finding, reading and writing the program's files. Names are looked up through an
// ordered list of search paths; every lookup checks the disk afresh (nothing is
// cached), because lesson files are added and removed while the program runs.
// Paths handed out always use "/" separators; strings are UTF-8 on every platform.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/Value.h"

namespace cocos2d {

class FileUtils {
public:
    static FileUtils* getInstance();
    // Deletes the instance; the next getInstance() starts again from the defaults.
    static void destroyInstance();
    // Restores every setting of the instance to its default, in place, so pointers
    // to it held elsewhere stay valid.
    static void resetForTests();

    // Resource root: by default the folder holding the running executable, ending
    // in "/". Setting it also makes the search paths just [root].
    std::string getDefaultResourceRootPath() const;
    void setDefaultResourceRootPath(const std::string& path);

    // Search paths are stored absolute (relative ones are taken relative to the
    // resource root), with "/" separators and a trailing "/", without duplicates.
    // setSearchPaths keeps the resource root searched: it is appended when the list
    // does not hold it.
    std::vector<std::string> getSearchPaths() const;
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);

    // The name under which the program looks itself up ("Classbridge.exe"). When no
    // file of that name is in the search paths, it stands for the running
    // executable, provided that lives in the resource root.
    void setExecutableAlias(const std::string& name);
    std::string getExecutableAlias() const;
    // The folder the alias stands in: by default the running executable's. A tool
    // that works inside another program's folder (with that folder as its resource
    // root) names the folder here, so the alias stands for that program. "" restores
    // the default.
    void setExecutableFolder(const std::string& folder);
    std::string getExecutableFolder() const;

    // An absolute path is returned as it is. A relative name gives the first search
    // path holding a file of that name, else the first holding a folder of that name,
    // else "".
    std::string fullPathForFilename(const std::string& filename) const;

    bool isAbsolutePath(const std::string& path) const;
    // Regular files only (false for folders). Relative names go through the search paths.
    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& dirPath) const;
    // Size in bytes, or -1 when there is no such file.
    long getFileSize(const std::string& filename) const;
    // Lower-case extension with its dot (".png"), or "".
    std::string getFileExtension(const std::string& filePath) const;

    // A relative path names what the search paths find. True when a file (or, for
    // removeDirectory, a folder and all it holds) was removed.
    bool removeFile(const std::string& filepath);
    bool removeDirectory(const std::string& dirPath);
    // Creates the folder and any missing parents; a relative path is taken relative to
    // the resource root. True when the folder exists afterwards.
    bool createDirectory(const std::string& dirPath);

    // Per-user folder for saved data, ending in "/", created when asked for:
    // Linux $XDG_DATA_HOME/Classbridge/ (else ~/.local/share/Classbridge/),
    // Windows %APPDATA%/Classbridge/. setWritablePath overrides it ("" restores it).
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);

    // Whole file contents (bytes / text) through the search paths; "" on failure.
    std::string getDataFromFile(const std::string& filename) const;
    std::string getStringFromFile(const std::string& filename) const;

    // XML property lists, read afresh on every call. A missing, oversized (over 8 MB),
    // malformed or too deeply nested file, or one whose root is of the wrong kind,
    // gives an empty result and one log line naming the file and the reason.
    ValueMap getValueMapFromFile(const std::string& filename) const;
    ValueVector getValueVectorFromFile(const std::string& filename) const;
    // As getValueMapFromFile, telling whether the file was read as a dictionary.
    bool tryGetValueMapFromFile(const std::string& filename, ValueMap& out) const;

    // Write a property list (keys sorted) or raw contents, creating missing parent
    // folders; a relative path is taken relative to the resource root. The file is
    // replaced only once the new contents are completely written.
    bool writeValueMapToFile(const ValueMap& dict, const std::string& fullPath) const;
    bool writeValueVectorToFile(const ValueVector& array, const std::string& fullPath) const;
    bool writeStringToFile(const std::string& data, const std::string& fullPath) const;

    // Largest property list read, in bytes.
    static constexpr long long kMaxPropertyListBytes = 8LL * 1024 * 1024;
    // Deepest nesting of dictionaries and arrays read from a property list.
    static constexpr int kMaxPropertyListDepth = 64;

private:
    FileUtils();
    void restoreDefaults();

    enum class Kind { File, Directory };
    using PathList = std::vector<std::string>;

    std::shared_ptr<const PathList> searchPathsSnapshot() const;
    std::string resolve(const std::string& name, Kind kind) const;
    std::string resolveAgainstRoot(const std::string& path) const;
    bool isExecutableAlias(const std::string& name) const;
    bool readPropertyList(const std::string& filename, bool wantMap, Value& out) const;

    mutable std::mutex _mutex;
    std::string _defaultRoot;
    std::shared_ptr<const PathList> _searchPaths;
    std::string _writablePath;
    std::string _executableAlias;
    std::string _executableFolder;  // "" = the running executable's
};

} // namespace cocos2d
