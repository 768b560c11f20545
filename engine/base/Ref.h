// Intrusive reference counting and the autorelease pool drained once per tick.
#pragma once

#include <cassert>
#include <cstddef>
#include <vector>

namespace cocos2d {

class Ref {
public:
    virtual ~Ref();

    // Inline: the engine retains and releases around every callback and action step.
    void retain() { ++_referenceCount; }
    // Drops one reference; the object is destroyed when the count reaches zero.
    void release()
    {
        assert(_referenceCount > 0 && "release of a dead object");
        if (--_referenceCount == 0) delete this;
    }
    // Schedules one release for the next drain of the current pool.
    Ref* autorelease();
    unsigned int getReferenceCount() const { return _referenceCount; }

protected:
    Ref();

private:
    unsigned int _referenceCount = 1;
};

// Holds the pending releases of autoreleased objects. One pool lives for the whole
// run; the director drains it at the end of every tick.
class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();

    void addObject(Ref* object);
    // Applies every pending release. Objects autoreleased while draining wait for
    // the next drain.
    void clear();
    bool contains(const Ref* object) const;
    std::size_t size() const { return _objects.size(); }

private:
    std::vector<Ref*> _objects;
    bool _clearing = false;
};

// Retains an object for the lifetime of a scope: used to keep callback owners alive
// while their callbacks run.
class RefGuard {
public:
    explicit RefGuard(Ref* r) : _ref(r) { if (_ref) _ref->retain(); }
    ~RefGuard() { if (_ref) _ref->release(); }
    RefGuard(const RefGuard&) = delete;
    RefGuard& operator=(const RefGuard&) = delete;

private:
    Ref* _ref;
};

} // namespace cocos2d

#define CC_SAFE_RETAIN(p)  do { if (p) { (p)->retain(); } } while (0)
#define CC_SAFE_RELEASE(p) do { if (p) { (p)->release(); } } while (0)
#define CC_SAFE_RELEASE_NULL(p) do { if (p) { (p)->release(); (p) = nullptr; } } while (0)
#define CC_SAFE_DELETE(p)  do { delete (p); (p) = nullptr; } while (0)

// The two-step construction idiom: allocate, init, autorelease (or delete on failure).
#define CREATE_FUNC(__TYPE__)                 \
    static __TYPE__* create()                 \
    {                                         \
        __TYPE__* pRet = new __TYPE__();      \
        if (pRet->init()) {                   \
            pRet->autorelease();              \
            return pRet;                      \
        }                                     \
        delete pRet;                          \
        return nullptr;                       \
    }
