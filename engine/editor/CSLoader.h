// The layout loader: node trees and timelines from layout files.
//
//   Node* root = CSLoader::createNode("LoginScene.csb");       // null when unusable
//   ActionTimeline* t = CSLoader::createTimeline("TabLayer.csb");  // never null
//
// Files are found through the search paths. Layouts registered in code (tests
// build them with layout::LayoutBuilder) are found first, under their exact name.
// A file is parsed once and kept while it does not change (same full path, size
// and modification time, and for a file changed just before it was read, the
// same bytes); createNode builds new nodes from the kept parse each time. A
// changed file is parsed again, one that fails to parse is not kept.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "editor/ActionTimeline.h"
#include "editor/LayoutFormat.h"

namespace cocos2d {

class Node;

class CSLoader {
public:
    static CSLoader* getInstance();

    // A new, unattached, autoreleased tree built from the file; every call builds an
    // independent tree. Null with a log line when the file is missing, unreadable or
    // malformed. Unknown kinds become plain nodes and unknown properties are skipped,
    // each with a log line.
    static Node* createNode(const std::string& filename);
    // The same from layout text in memory; `name` stands for the file in log lines.
    static Node* createNodeFromData(const void* data, std::size_t size, const std::string& name);
    // The tree of a checked description.
    static Node* createNodeFromLayout(const layout::LayoutDesc& layout);

    // The file's timeline, autoreleased and not yet running. A missing or malformed
    // file, or one without clips, gives an empty timeline and a log line.
    static ActionTimeline* createTimeline(const std::string& filename);

    // Reads and checks a layout (registered ones first). False with the reason in
    // `error`; `notes` receives the skipped properties and unknown kinds.
    static bool loadLayout(const std::string& filename, layout::LayoutDesc& out, std::string& error,
                           std::vector<std::string>* notes = nullptr);

    // Drops the kept parses of files (the director's shutdown does too). Trees and
    // timelines made earlier are not affected.
    static void purgeCache();

    // Layouts held in memory under a file name; they shadow files of that name.
    static void registerLayout(const std::string& filename, const layout::LayoutDesc& layout);
    static void unregisterLayout(const std::string& filename);
    static void clearRegisteredLayouts();
    static bool isLayoutRegistered(const std::string& filename);

private:
    CSLoader() = default;
};

} // namespace cocos2d

namespace cocostudio {
using cocos2d::CSLoader;
} // namespace cocostudio
