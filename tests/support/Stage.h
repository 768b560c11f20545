// Headless test stage: a director stepped with fixed deltas, touches injected
// through the real dispatcher, and inspection of the running scenes.
//
//   cbtest::Stage stage;
//   stage.run(MyScene::create());
//   stage.tapNode("OkBtn");
//   stage.advance(0.5f);
//   EXPECT_EQ(stage.runningScene(), expected);
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cocos2d.h"

namespace cbtest {

constexpr float kFrame = 1.f / 60.f;

// Breadth-first search by node name, the root included.
cocos2d::Node* findNode(cocos2d::Node* root, const std::string& name);
// Whether the node and all its ancestors are visible.
bool isShown(const cocos2d::Node* node);
// The node's box in world space.
cocos2d::Rect worldBox(const cocos2d::Node* node);

class Stage {
public:
    // Starts from an empty director: no scenes, animation running, the design size,
    // content scale 1, and an empty autorelease pool.
    Stage();
    // Shuts the director down (as the program does at exit) and drains the pool.
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // ---- time ----
    void step(float dt = kFrame);
    // Steps whole frames of dt until the given time has passed.
    void advance(float seconds, float dt = kFrame);
    // Steps until the predicate holds; false when maxTicks pass first.
    bool runUntil(const std::function<bool()>& predicate, int maxTicks = 600, float dt = kFrame);
    // For outcomes that come from another thread: steps frames of dt, each followed
    // by 1 ms of real time, until the predicate holds; false when `seconds` of real
    // time pass first.
    bool waitUntil(const std::function<bool()>& predicate, double seconds = 10.0, float dt = kFrame);
    // Ticks stepped so far; inside a callback, the number of the running tick.
    unsigned int ticks() const { return _ticks; }

    // ---- scenes ----
    // Runs the scene and steps once so that it is entered.
    void run(cocos2d::Scene* scene);
    cocos2d::Scene* runningScene() const;
    std::size_t stackDepth() const;
    cocos2d::Scene* stackEntry(std::size_t index) const;
    // Breadth-first search from the running scene.
    cocos2d::Node* find(const std::string& name) const;

    // ---- touches (through the real dispatcher) ----
    cocos2d::TouchDispatchReport touchDown(const cocos2d::Vec2& p);
    cocos2d::TouchDispatchReport touchMove(const cocos2d::Vec2& p);
    cocos2d::TouchDispatchReport touchUp(const cocos2d::Vec2& p);
    // Down and up at one point; returns the report of the began event.
    cocos2d::TouchDispatchReport tap(const cocos2d::Vec2& p);
    // Taps the centre of the node's world box. The test fails when the node is not
    // shown, or when the touch is claimed first by a listener outside the node's
    // subtree (something covers it) or by nobody.
    cocos2d::TouchDispatchReport tapNode(cocos2d::Node* node);
    cocos2d::TouchDispatchReport tapNode(const std::string& name);
    // Down at from, `steps` moves along the line, up at to.
    cocos2d::TouchDispatchReport drag(const cocos2d::Vec2& from, const cocos2d::Vec2& to, int steps = 8);

    // ---- inspection ----
    std::size_t timerCount(const cocos2d::Ref* target) const;
    std::size_t actionCount(const cocos2d::Node* node) const;

private:
    unsigned int _ticks = 0;
};

// Replaces the microsecond clock for the lifetime of the object. Every read
// advances the clock by `stepMicros`, so code that waits for the clock to move on
// never hangs.
class FakeClock {
public:
    explicit FakeClock(long long startMicros = 1'700'000'000'000'000LL, long long stepMicros = 1);
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    long long now() const { return _now; }
    void set(long long micros) { _now = micros; }
    void advance(long long micros) { _now += micros; }
    int reads() const { return _reads; }

private:
    long long _now;
    long long _step;
    int _reads = 0;
};

// Collects the engine's log lines for the lifetime of the object.
class LogRecorder {
public:
    LogRecorder();
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    const std::vector<std::string>& lines() const { return _lines; }
    bool contains(const std::string& text) const;
    std::size_t count(const std::string& text) const;
    void clear() { _lines.clear(); }

private:
    std::vector<std::string> _lines;
};

// A temporary program folder: the default resource root (holding a file named like
// the program's executable) with settable search paths. Removed with the object,
// and the previous file settings are restored.
class ProgramFolder {
public:
    explicit ProgramFolder(const std::string& executableName = "Classbridge.exe");
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    // Absolute path with "/" and, for folders, a trailing "/".
    const std::string& root() const { return _root; }
    std::string path(const std::string& relative) const;
    // Writes a file (parents created); returns its absolute path.
    std::string write(const std::string& relative, const std::string& content);
    std::string writePlist(const std::string& relative, const cocos2d::ValueMap& map);
    std::string makeDir(const std::string& relative);
    void remove(const std::string& relative);
    // Search paths relative to the root (or absolute), after the root itself.
    void setSearchPaths(const std::vector<std::string>& paths);

private:
    std::string _root;
    std::string _savedRoot;
    std::vector<std::string> _savedSearchPaths;
};

} // namespace cbtest
