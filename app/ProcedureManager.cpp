// Scene switching by name.
#include "ProcedureManager.h"

#include <utility>

#include "classroom/GradeScene.h"
#include "cocos2d.h"
#include "video/VideoScene.h"

using namespace cocos2d;

namespace {

struct SceneEntry {
    unsigned kinds = 0;
    ProcedureManager::SceneFactory factory;
};

using SceneTable = std::map<std::string, SceneEntry>;

// The program's screens that can be reached by name, one line each:
//   table["<Name>"] = {ProcedureManager::<kinds>, [](const ProcedureRecord* record) -> Node* { ... }};
// Grade choice is reached by replace only, the video scene by replace and push.
SceneTable programScenes()
{
    SceneTable table;
    table["GradeScene"] = {ProcedureManager::ByReplace, [](const ProcedureRecord*) -> Node* { return GradeScene::create(); }};
    table["VideoScene"] = {ProcedureManager::ByReplaceOrPush, [](const ProcedureRecord* record) -> Node* { return VideoScene::create(record); }};
    return table;
}

SceneTable& sceneTable()
{
    static SceneTable table = programScenes();
    return table;
}

// The named screen for a switch of the given kind, or null when the name is not
// reachable that way (or its screen could not be built).
Node* createNamedScene(const std::string& name, unsigned kind, const ProcedureRecord* record)
{
    const SceneTable& table = sceneTable();
    const auto it = table.find(name);
    if (it == table.end() || (it->second.kinds & kind) == 0 || !it->second.factory) return nullptr;
    // A copy: the factory may change the table (a screen registering another).
    const ProcedureManager::SceneFactory factory = it->second.factory;
    return factory(record);
}

// A fresh wrapper scene holding the named screen; empty (black) for a name that
// is not reachable by this kind of switch.
Scene* wrapScene(const std::string& name, unsigned kind, const ProcedureRecord* record)
{
    Scene* wrapper = Scene::create();
    if (!wrapper) return nullptr;
    if (Node* screen = createNamedScene(name, kind, record)) {
        screen->setName(name);
        wrapper->addChild(screen);
    }
    return wrapper;
}

} // namespace

void ProcedureManager::replaceScene(const ProcedureRecord* record, const std::string& name)
{
    if (name.empty()) return;
    if (Scene* wrapper = wrapScene(name, ByReplace, record)) Director::getInstance()->replaceScene(wrapper);
}

void ProcedureManager::pushScene(const std::string& name, const ProcedureRecord* record)
{
    if (name.empty()) return;
    if (Scene* wrapper = wrapScene(name, ByPush, record)) Director::getInstance()->pushScene(wrapper);
}

void ProcedureManager::registerScene(const std::string& name, unsigned kinds, SceneFactory factory)
{
    sceneTable()[name] = SceneEntry{kinds, std::move(factory)};
}

void ProcedureManager::unregisterScene(const std::string& name)
{
    sceneTable().erase(name);
}

bool ProcedureManager::isSceneRegistered(const std::string& name, unsigned kind)
{
    const SceneTable& table = sceneTable();
    const auto it = table.find(name);
    return it != table.end() && (it->second.kinds & kind) != 0 && it->second.factory;
}
