/*
 * Drives the engine's global singletons from a test: a stage resets the director, steps its main
 * loop by hand and injects touches, while the other classes replace the clock, the log sink and
 * the file roots for their lifetime. Scene time moves only by the ticks a test asks for, and the
 * waiting helper adds real time for work done elsewhere. Because the state is global, each object
 * undoes its changes in its destructor. Input errors in tapping are reported as test failures and
 * do not throw.
 */
#include "support/Stage.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <gtest/gtest.h>

namespace cbtest {

using namespace cocos2d;

// Searches breadth first, so among nodes of the same name the one nearest the root wins, and among
// equals on a level the one reached first in child order. A null root gives null.
Node* findNode(Node* root, const std::string& name)
{
    if (!root) return nullptr;
    if (root->getName() == name) return root;
    std::deque<Node*> queue;
    for (Node* child : root->getChildren()) queue.push_back(child);
    while (!queue.empty()) {
        Node* n = queue.front();
        queue.pop_front();
        if (n->getName() == name) return n;
        for (Node* child : n->getChildren()) queue.push_back(child);
    }
    return nullptr;
}

bool isShown(const Node* node)
{
    // One hidden ancestor is enough to hide the node. Whether the node belongs to the running
    // scene is not checked.
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return node != nullptr;
}

Rect worldBox(const Node* node)
{
    // The result is aligned to the axes, so for a rotated node it is the box around it and larger
    // than the node itself.
    return RectApplyTransform(Rect(Vec2::ZERO, node->getContentSize()), node->getNodeToWorldTransform());
}

// ---- Stage -------------------------------------------------------------------

Stage::Stage()
{
    Director* d = Director::getInstance();
    // Clears what an earlier test left in the director. The pool is emptied afterwards so that
    // objects the reset leaves there are released too.
    d->reset();
    AutoreleasePool::getInstance()->clear();
    d->setWinSize(Size(1280.f, 720.f));
    d->setContentScaleFactor(1.f);
    d->setAnimationInterval(1.f / 60.f);
    d->startAnimation();
    // The test binary does not sit beside the staged fonts: use the repository's.
    Label::setDefaultFontFile(CLASSBRIDGE_SOURCE_DIR "/res/fonts/DejaVuSans.ttf");
}

Stage::~Stage()
{
    Director* d = Director::getInstance();
    EventDispatcher* dispatcher = d->getEventDispatcher();
    // Ends a touch the test left down while its listeners still exist, before the reset takes the
    // scene apart.
    if (dispatcher->hasActiveTouch()) dispatcher->dispatchTouchEnded(Vec2::ZERO);
    d->reset();
    AutoreleasePool::getInstance()->clear();
}

void Stage::step(float dt)
{
    ++_ticks;
    Director::getInstance()->mainLoop(dt);
}

void Stage::advance(float seconds, float dt)
{
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0.f)) return;
    // Rounds up to whole ticks. The small subtraction absorbs float error: if 0.1 s at 1/60 comes
    // out as 6.0000004, the result is 6 ticks and not 7. Zero seconds gives no tick.
    const int n = static_cast<int>(std::ceil(seconds / dt - 1e-4));
    for (int i = 0; i < n; ++i) step(dt);
}

bool Stage::runUntil(const std::function<bool()>& predicate, int maxTicks, float dt)
{
    // The predicate is checked before each tick and once more after the last, so maxTicks 0 checks
    // it without stepping.
    for (int i = 0; i < maxTicks; ++i) {
        if (predicate()) return true;
        step(dt);
    }
    return predicate();
}

bool Stage::waitUntil(const std::function<bool()>& predicate, double seconds, float dt)
{
    // The limit is in real seconds, unlike runUntil's count of ticks, for conditions that depend
    // on other threads. Scene time still moves by dt per round, whatever the real time spent.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        step(dt);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void Stage::run(Scene* scene)
{
    Director* d = Director::getInstance();
    // runWithScene starts an empty stack; replaceScene swaps the top scene of one already in use.
    if (d->getSceneStack().empty()) {
        d->runWithScene(scene);
    } else {
        d->replaceScene(scene);
    }
    // Lets the main loop carry out the scene change without moving scene time. It still counts as
    // a tick.
    step(0.f);
}

Scene* Stage::runningScene() const
{
    return Director::getInstance()->getRunningScene();
}

std::size_t Stage::stackDepth() const
{
    return Director::getInstance()->getSceneStack().size();
}

Scene* Stage::stackEntry(std::size_t index) const
{
    // at() throws std::out_of_range for an index beyond the stack.
    return Director::getInstance()->getSceneStack().at(index);
}

Node* Stage::find(const std::string& name) const
{
    return findNode(runningScene(), name);
}

TouchDispatchReport Stage::touchDown(const Vec2& p)
{
    return Director::getInstance()->getEventDispatcher()->dispatchTouchBegan(p);
}

TouchDispatchReport Stage::touchMove(const Vec2& p)
{
    return Director::getInstance()->getEventDispatcher()->dispatchTouchMoved(p);
}

TouchDispatchReport Stage::touchUp(const Vec2& p)
{
    return Director::getInstance()->getEventDispatcher()->dispatchTouchEnded(p);
}

TouchDispatchReport Stage::tap(const Vec2& p)
{
    TouchDispatchReport began = touchDown(p);
    touchUp(p);
    // The report of the touch-down is returned because it names who claimed the touch; the one for
    // the release is dropped.
    return began;
}

// Taps the centre of the node's world box and checks that the node or one of its descendants
// claimed the touch. A node covered by something else therefore fails the test instead of passing
// unnoticed.
TouchDispatchReport Stage::tapNode(Node* node)
{
    if (!node) {
        ADD_FAILURE() << "tapNode: no node";
        return {};
    }
    if (!isShown(node)) {
        ADD_FAILURE() << "tapNode: node '" << node->getName() << "' is not shown";
        return {};
    }
    const Rect box = worldBox(node);
    const Vec2 centre(box.getMidX(), box.getMidY());
    // Which nodes belong to the tapped one, judged before the tap can change the tree.
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    std::vector<EventListener*> own;
    // Walks the whole subtree, since a listener on a child counts as the node's own.
    std::deque<Node*> queue{node};
    while (!queue.empty()) {
        Node* n = queue.front();
        queue.pop_front();
        for (EventListener* l : dispatcher->getListenersForTarget(n)) own.push_back(l);
        for (Node* c : n->getChildren()) queue.push_back(c);
    }
    // The touch may remove the node from the tree; the guard keeps it alive until the end of this
    // method.
    RefGuard keep(node);
    const std::string name = node->getName();
    TouchDispatchReport began = touchDown(centre);
    if (!began.claimer) {
        ADD_FAILURE() << "tapNode: nobody took the touch on '" << name << "'";
    } else if (std::find(own.begin(), own.end(), began.claimer) == own.end()) {
        ADD_FAILURE() << "tapNode: the touch on '" << name << "' was taken by '" << began.claimerNodeName
                      << "'";
    }
    // Sent even after a failure, so that no touch stays active for the next step of the test.
    touchUp(centre);
    return began;
}

TouchDispatchReport Stage::tapNode(const std::string& name)
{
    Node* node = find(name);
    if (!node) {
        ADD_FAILURE() << "tapNode: no node named '" << name << "' in the running scene";
        return {};
    }
    return tapNode(node);
}

TouchDispatchReport Stage::drag(const Vec2& from, const Vec2& to, int steps)
{
    TouchDispatchReport began = touchDown(from);
    for (int i = 1; i <= steps; ++i) {
        // Moves go out at equal fractions, the last one at the end point. From x = 0 to 100 in 4
        // steps they are 25, 50, 75 and 100; with steps 0 the touch goes down and up without a
        // move.
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        touchMove(from + (to - from) * t);
    }
    touchUp(to);
    return began;
}

std::size_t Stage::timerCount(const Ref* target) const
{
    return Director::getInstance()->getScheduler()->getTimerCount(target);
}

std::size_t Stage::actionCount(const Node* node) const
{
    return node ? node->getNumberOfRunningActions() : 0;
}

// ---- FakeClock ---------------------------------------------------------------

FakeClock::FakeClock(long long startMicros, long long stepMicros) : _now(startMicros), _step(stepMicros)
{
    setMicrosecondClock([this]() {
        ++_reads;
        // Returns the time before advancing it: with start 100 and step 5, successive reads give
        // 100, 105, 110. A step of 0 freezes the clock.
        const long long value = _now;
        _now += _step;
        return value;
    });
}

FakeClock::~FakeClock()
{
    setMicrosecondClock(nullptr);
}

// ---- LogRecorder -------------------------------------------------------------

LogRecorder::LogRecorder()
{
    LogCapture::setSink([this](const std::string& line) { _lines.push_back(line); });
}

LogRecorder::~LogRecorder()
{
    LogCapture::setSink(nullptr);
}

bool LogRecorder::contains(const std::string& text) const
{
    return count(text) > 0;
}

std::size_t LogRecorder::count(const std::string& text) const
{
    std::size_t n = 0;
    // Counts lines and not occurrences, so a line holding the text twice adds 1. An empty text
    // matches every line.
    for (const auto& line : _lines) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

// ---- ProgramFolder -----------------------------------------------------------

namespace {
std::string uniqueFolder()
{
    // Test processes run in parallel: a random part keeps two of them that start
    // at the same moment apart, and create_directory refuses a name already taken.
    static std::atomic<int> counter{0};
    static std::random_device entropy;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::filesystem::path p;
    for (;;) {
        p = std::filesystem::temp_directory_path() /
            ("classbridge-test-" + std::to_string(stamp) + "-" + std::to_string(entropy()) + "-" +
             std::to_string(++counter));
        std::error_code ec;
        // Returns false without an error for a folder that already exists, so the loop tries again
        // with new random and counter parts.
        if (std::filesystem::create_directory(p, ec)) break;
    }
    std::string s = p.generic_string();
    // Paths are later built by plain concatenation, so the root must end in "/".
    if (s.back() != '/') s += '/';
    return s;
}
} // namespace

ProgramFolder::ProgramFolder(const std::string& executableName)
{
    FileUtils* fu = FileUtils::getInstance();
    // Saved before anything is changed, for the destructor to put back.
    _savedRoot = fu->getDefaultResourceRootPath();
    _savedSearchPaths = fu->getSearchPaths();
    _root = uniqueFolder();
    // Needs _root to be set already, because write() resolves names against it. The file is empty
    // and serves only by being there.
    if (!executableName.empty()) write(executableName, "");
    fu->setDefaultResourceRootPath(_root);
    fu->setWritablePath(_root + "writable/");
}

ProgramFolder::~ProgramFolder()
{
    FileUtils* fu = FileUtils::getInstance();
    fu->setDefaultResourceRootPath(_savedRoot);
    fu->setSearchPaths(_savedSearchPaths);
    fu->setWritablePath("");  // back to the per-user default, without creating it
    std::error_code ec;
    std::filesystem::remove_all(_root, ec);
}

std::string ProgramFolder::path(const std::string& relative) const
{
    return _root + relative;
}

std::string ProgramFolder::write(const std::string& relative, const std::string& content)
{
    const std::filesystem::path p(path(relative));
    // Missing parent folders are created, so a test can write to a nested path directly.
    std::filesystem::create_directories(p.parent_path());
    // Binary mode keeps line endings as given, and an existing file is replaced.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << content;
    return p.generic_string();
}

std::string ProgramFolder::writePlist(const std::string& relative, const ValueMap& map)
{
    const std::string full = path(relative);
    // A failed write is recorded without ending the test, and the path is returned either way.
    EXPECT_TRUE(FileUtils::getInstance()->writeValueMapToFile(map, full)) << full;
    return full;
}

std::string ProgramFolder::makeDir(const std::string& relative)
{
    std::filesystem::create_directories(path(relative));
    std::string s = path(relative);
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

void ProgramFolder::remove(const std::string& relative)
{
    std::error_code ec;
    // Deletes a file or a whole folder tree; a path that does not exist is no error. An empty name
    // means the program folder itself.
    std::filesystem::remove_all(path(relative), ec);
}

void ProgramFolder::setSearchPaths(const std::vector<std::string>& paths)
{
    // The program folder goes in first, ahead of the given paths, and the list replaces the
    // previous search paths as a whole.
    std::vector<std::string> all{_root};
    for (const auto& p : paths) all.push_back(p);
    FileUtils::getInstance()->setSearchPaths(all);
}

} // namespace cbtest
