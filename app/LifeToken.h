// A liveness token for callbacks that an object installs on longer-lived widgets
// (the shared function buttons, the section bar's page buttons, animation finish
// callbacks). The object keeps a LifeToken member and wraps each such callback
// with guard(); once the object is destroyed, every wrapped callback does nothing,
// so a widget that outlives its owner never calls into freed memory.
#pragma once

#include <memory>
#include <utility>

class LifeToken {
public:
    LifeToken() : _alive(std::make_shared<char>(0)) {}
    // A copy is a new life: callbacks guarded by the original stay tied to it.
    LifeToken(const LifeToken&) : LifeToken() {}
    LifeToken& operator=(const LifeToken&) { return *this; }

    // The callback, run only while this token (its owner) exists. Arguments are
    // passed through; the result is discarded.
    template <class F>
    auto guard(F callback) const
    {
        std::weak_ptr<char> alive = _alive;
        return [alive, callback](auto&&... args) {
            if (!alive.expired()) callback(std::forward<decltype(args)>(args)...);
        };
    }

    // Makes every callback guarded so far do nothing from now on.
    void revoke() { _alive = std::make_shared<char>(0); }

private:
    std::shared_ptr<char> _alive;
};
