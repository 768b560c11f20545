#include "base/Ref.h"

#include <algorithm>

namespace cocos2d {

Ref::Ref() = default;

Ref::~Ref() = default;

Ref* Ref::autorelease()
{
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

AutoreleasePool* AutoreleasePool::getInstance()
{
    // Never destroyed: objects still pending at exit stay reachable instead of
    // being released after the services they use are gone.
    static AutoreleasePool* pool = new AutoreleasePool();
    return pool;
}

void AutoreleasePool::addObject(Ref* object)
{
    _objects.push_back(object);
}

void AutoreleasePool::clear()
{
    if (_clearing) return;
    _clearing = true;
    // Objects autoreleased by destructors that run during the drain land in the
    // fresh vector and are released at the next drain.
    std::vector<Ref*> pending;
    pending.swap(_objects);
    for (Ref* obj : pending) obj->release();
    _clearing = false;
}

bool AutoreleasePool::contains(const Ref* object) const
{
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

} // namespace cocos2d
