// Switching to a scene given by name. The running scene after a switch is always a
// fresh wrapper scene; the named screen, when the name is known, is its child and
// carries the name. ProcedureRecord carries what the video scene needs: the videos
// to play and what follows the last one.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace cocos2d {
class Node;
}

struct ProcedureRecord {
    // Order number (from 1) -> video file path; null for none. May point into the
    // caller's stack: the screen created by the switch copies what it needs.
    const std::map<int, std::string>* videos = nullptr;
    // The scene that replaces the video scene after the last video; "" for none.
    std::string nextProcedure;
    // 0: nothing further. 1: after the last video (with no next scene) call
    // endCallback, then pop the video scene.
    int endAction = 0;
    // Called before the pop of end action 1; may be empty.
    std::function<void()> endCallback;
};

class ProcedureManager {
public:
    // Replaces the running scene by a wrapper holding the named screen. An empty
    // name switches nothing; a name without a replace factory gives an empty
    // (black) wrapper.
    void replaceScene(const ProcedureRecord* record, const std::string& name);
    // Pushes a wrapper holding the named screen over the running scene. An empty
    // name switches nothing; a name without a push factory gives an empty wrapper.
    void pushScene(const std::string& name, const ProcedureRecord* record);

    // ---- the screens that can be reached by name ----
    // Builds the screen (an autoreleased node, or null on failure) from the record,
    // which may be null.
    using SceneFactory = std::function<cocos2d::Node*(const ProcedureRecord* record)>;
    enum SwitchKinds : unsigned { ByReplace = 1u, ByPush = 2u, ByReplaceOrPush = 3u };

    // Makes a name reachable by the given kinds of switch, replacing an earlier
    // entry of that name. The program's own screens are listed once in
    // ProcedureManager.cpp; tests may add names of their own and remove them again.
    static void registerScene(const std::string& name, unsigned kinds, SceneFactory factory);
    static void unregisterScene(const std::string& name);
    static bool isSceneRegistered(const std::string& name, unsigned kind);

protected:
    // A base without state; never deleted through a ProcedureManager pointer.
    ~ProcedureManager() = default;
};
