// A vector of Ref-derived pointers that retains what it holds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "base/Ref.h"

namespace cocos2d {

// Keeps one reference per filled slot, so an object stored twice is retained twice and released
// once for each slot removed. Adding methods skip null, and at, front and back use null to mean no
// such element. Removing methods take the pointer out of the storage before releasing it. Writing
// a pointer through an iterator bypasses the counting, so changes must go through the methods.
template <class T>
class Vector {
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    using reverse_iterator = typename std::vector<T>::reverse_iterator;
    using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;

    Vector() = default;
    explicit Vector(std::size_t capacity) { _data.reserve(capacity); }
    Vector(std::initializer_list<T> list)
    {
        for (T obj : list) pushBack(obj);
    }
    ~Vector() { clear(); }

    Vector(const Vector& other) : _data(other._data) { retainAll(); }
    // The references move along with the pointers, so nothing is retained here and the source is
    // emptied without releasing.
    Vector(Vector&& other) noexcept : _data(std::move(other._data)) { other._data.clear(); }
    Vector& operator=(const Vector& other)
    {
        if (this != &other) {
            std::vector<T> copy = other._data;
            // The new objects are retained before clear releases the old ones, so an object held
            // by both vectors never drops to zero in between.
            for (T obj : copy) obj->retain();
            clear();
            _data = std::move(copy);
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept
    {
        if (this != &other) {
            clear();
            _data = std::move(other._data);
            other._data.clear();
        }
        return *this;
    }

    iterator begin() { return _data.begin(); }
    const_iterator begin() const { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator end() const { return _data.end(); }
    reverse_iterator rbegin() { return _data.rbegin(); }
    const_reverse_iterator rbegin() const { return _data.rbegin(); }
    reverse_iterator rend() { return _data.rend(); }
    const_reverse_iterator rend() const { return _data.rend(); }

    std::size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }
    void reserve(std::size_t n) { _data.reserve(n); }
    T at(std::size_t index) const { return index < _data.size() ? _data[index] : nullptr; }
    T front() const { return _data.empty() ? nullptr : _data.front(); }
    T back() const { return _data.empty() ? nullptr : _data.back(); }
    const std::vector<T>& asStdVector() const { return _data; }

    long getIndex(T obj) const
    {
        auto it = std::find(_data.begin(), _data.end(), obj);
        return it == _data.end() ? -1 : static_cast<long>(it - _data.begin());
    }
    bool contains(T obj) const { return getIndex(obj) >= 0; }

    void pushBack(T obj)
    {
        if (!obj) return;
        obj->retain();
        _data.push_back(obj);
    }
    void insert(std::size_t index, T obj)
    {
        if (!obj) return;
        // An index past the end appends: with three elements, index 9 is clamped to 3.
        obj->retain();
        _data.insert(_data.begin() + static_cast<long>(std::min(index, _data.size())), obj);
    }
    void popBack()
    {
        if (_data.empty()) return;
        T last = _data.back();
        // The slot goes first, so a destructor run by release no longer finds the object here.
        _data.pop_back();
        last->release();
    }
    // Removes the first occurrence (or all, when asked) of the object.
    void eraseObject(T obj, bool removeAll = false)
    {
        for (auto it = _data.begin(); it != _data.end();) {
            if (*it == obj) {
                // One release matches one erased slot. For A, B, A with removeAll, A is released
                // twice and B stays.
                it = _data.erase(it);
                obj->release();
                if (!removeAll) return;
            } else {
                ++it;
            }
        }
    }
    iterator erase(iterator pos)
    {
        // The position must refer to an element; end() may not be passed.
        T obj = *pos;
        auto next = _data.erase(pos);
        obj->release();
        return next;
    }
    void erase(std::size_t index)
    {
        if (index < _data.size()) erase(_data.begin() + static_cast<long>(index));
    }
    void clear()
    {
        // Swapping into a local leaves this vector empty before the first release, so destructors
        // that reach back into it cannot disturb the loop.
        std::vector<T> old;
        old.swap(_data);
        for (T obj : old) obj->release();
    }

private:
    void retainAll()
    {
        for (T obj : _data) obj->retain();
    }

    std::vector<T> _data;
};

} // namespace cocos2d
