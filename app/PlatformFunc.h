// File-system services of the program: the network resource folder, the folder
// test and the recursive folder removal.
#pragma once

#include <string>

#include "cocos2d.h"

class PlatformFunc : public cocos2d::Ref {
public:
    // Created on first use and kept until the process ends.
    static PlatformFunc* getInstance();
    bool init();

    // The folder of the program's executable (found as "Classbridge.exe" through the
    // engine's lookup) followed by "res/NetRes/". "" when the executable is not found.
    static std::string getNetResPath();
    // The path names an existing folder.
    static bool isDirectory(const std::string& path);
    // Removes the folder with everything in it: files are deleted, sub-folders
    // removed the same way (each with a log line), then the folder itself. Single
    // failures do not stop the walk. True when the folder itself was removed; false
    // with a log line otherwise (also for a path that is not a folder).
    static bool deleteDirectory(const std::string& path);

private:
    PlatformFunc() = default;
};
