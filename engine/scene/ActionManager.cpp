/*
 * Keeps the running actions grouped by node and steps them on each update(). A node with actions
 * has one live element, shared by the ordered _elements list and the _byTarget map, and an action
 * stays retained from addAction() to removeEntry(). Actions may add, remove or pause others while
 * they run, so a removal only marks the entry or element, and purge() takes the marked ones out
 * once no update or removal is under way.
 */
#include "scene/ActionManager.h"

#include <algorithm>

#include "scene/Action.h"
#include "scene/Node.h"

namespace cocos2d {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager()
{
    removeAllActions();
}

// The paused argument counts only when a new element is made; a node that already has one keeps
// its state. An element marked as removed is replaced, since its entries are no longer run.
void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    if (!action || !target) return;
    ElementPtr element;
    auto it = _byTarget.find(target);
    if (it == _byTarget.end() || it->second->removed) {
        element = std::make_shared<Element>();
        element->target = target;
        element->paused = paused;
        _byTarget[target] = element;
        _elements.push_back(element);
    } else {
        element = it->second;
    }
    action->retain();
    // An action added during update number 5 carries 5 and is skipped until update 6. Outside an
    // update it carries 0, which is below every tick.
    element->actions.push_back(Entry{action, false, _updating ? _updates : 0});
    action->startWithTarget(target);
}

// The entry is marked before the action is called, so a nested removal can't release it twice.
// After those calls entry is not used, because a nested addAction() may move the vector's storage.
// elementGoes skips the _touched list when the caller drops the whole element.
void ActionManager::removeEntry(const ElementPtr& element, std::size_t index, bool elementGoes)
{
    Entry& entry = element->actions[index];
    if (entry.removed) return;
    entry.removed = true;
    _purgeNeeded = true;
    if (!elementGoes && !element->touched && !element->removed) {
        element->touched = true;
        _touched.push_back(element);
    }
    Action* action = entry.action;
    action->cancel();
    action->stop();
    action->release();
}

// Counts an element only once, since purge() weighs _removedElements against the size of the list.
void ActionManager::markRemoved(Element& element)
{
    if (element.removed) return;
    element.removed = true;
    ++_removedElements;
    _purgeNeeded = true;
}

void ActionManager::removeAction(Action* action)
{
    if (!action) return;
    // Keeps a nested removal from purging while these loops hold indexes.
    ++_removing;
    for (std::size_t k = 0; k < _elements.size(); ++k) {
        const ElementPtr element = _elements[k];
        if (element->removed) continue;
        bool found = false;
        for (std::size_t i = 0; i < element->actions.size(); ++i) {
            if (!element->actions[i].removed && element->actions[i].action == action) {
                removeEntry(element, i);
                found = true;
                break;
            }
        }
        if (found) break;
    }
    --_removing;
    purgeIfIdle();
}

// Takes only the first match, in the order the actions were added.
void ActionManager::removeActionByTag(int tag, Node* target)
{
    auto it = _byTarget.find(target);
    if (it == _byTarget.end()) return;
    const ElementPtr element = it->second;
    ++_removing;
    for (std::size_t i = 0; i < element->actions.size(); ++i) {
        if (!element->actions[i].removed && element->actions[i].action->getTag() == tag) {
            removeEntry(element, i);
            break;
        }
    }
    --_removing;
    purgeIfIdle();
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    auto it = _byTarget.find(target);
    if (it == _byTarget.end()) return;
    const ElementPtr element = it->second;
    ++_removing;
    // The size is read again each round, so an action that a stopping one adds to this element is
    // removed too.
    for (std::size_t i = 0; i < element->actions.size(); ++i) removeEntry(element, i, true);
    markRemoved(*element);
    // Found again: stopping the actions may have added others.
    it = _byTarget.find(target);
    if (it != _byTarget.end() && it->second == element) _byTarget.erase(it);
    --_removing;
    purgeIfIdle();
}

void ActionManager::removeAllActions()
{
    // A copy, because _elements may grow while actions are being stopped.
    std::vector<ElementPtr> all = _elements;
    ++_removing;
    for (auto& element : all) {
        if (element->removed) continue;
        for (std::size_t i = 0; i < element->actions.size(); ++i) removeEntry(element, i, true);
        markRemoved(*element);
    }
    _purgeNeeded = true;
    _byTarget.clear();
    --_removing;
    purgeIfIdle();
}

// The returned action is not retained for the caller.
Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    auto it = _byTarget.find(target);
    if (it == _byTarget.end()) return nullptr;
    for (const Entry& e : it->second->actions) {
        if (!e.removed && e.action->getTag() == tag) return e.action;
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
    auto it = _byTarget.find(target);
    if (it == _byTarget.end()) return 0;
    return static_cast<std::size_t>(std::count_if(it->second->actions.begin(), it->second->actions.end(),
                                                  [](const Entry& e) { return !e.removed; }));
}

// Actions of paused nodes count too.
std::size_t ActionManager::getNumberOfRunningActions() const
{
    std::size_t n = 0;
    for (const auto& element : _elements) {
        if (element->removed) continue;
        for (const Entry& e : element->actions) n += e.removed ? 0 : 1;
    }
    return n;
}

// The flag lives in the node's element: a node without one has nothing to pause, and the state is
// lost when its last action is purged.
void ActionManager::pauseTarget(Node* target)
{
    auto it = _byTarget.find(target);
    if (it != _byTarget.end()) it->second->paused = true;
}

void ActionManager::resumeTarget(Node* target)
{
    auto it = _byTarget.find(target);
    if (it != _byTarget.end()) it->second->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const
{
    auto it = _byTarget.find(target);
    return it != _byTarget.end() && it->second->paused;
}

void ActionManager::purgeIfIdle()
{
    // While updating, the update purges when it ends; inside a removal, the
    // outermost one does.
    if (_purgeNeeded && !_updating && _removing == 0) purge();
}

void ActionManager::purge()
{
    _purgeNeeded = false;
    // Only elements that lost entries hold removed ones. An element left without
    // actions is dropped.
    std::vector<ElementPtr> touched;
    touched.swap(_touched);
    for (const ElementPtr& element : touched) {
        element->touched = false;
        if (element->removed) continue;
        auto& list = element->actions;
        list.erase(std::remove_if(list.begin(), list.end(), [](const Entry& e) { return e.removed; }),
                   list.end());
        if (list.empty()) {
            // Set directly, because markRemoved() would ask for another purge.
            element->removed = true;
            ++_removedElements;
            auto it = _byTarget.find(element->target);
            if (it != _byTarget.end() && it->second == element) _byTarget.erase(it);
        }
    }
    touched.clear();
    if (_touched.empty()) _touched.swap(touched);  // keep the storage
    // Removed elements are skipped by everything that walks the list; they leave
    // it (in one pass, keeping the order of the others) once they are half of it.
    if (_removedElements > 0 && _removedElements * 2 >= _elements.size()) {
        // With 10 elements, 4 removed ones stay in the list and the fifth triggers the sweep.
        _elements.erase(std::remove_if(_elements.begin(), _elements.end(),
                                       [](const ElementPtr& e) { return e->removed; }),
                        _elements.end());
        _removedElements = 0;
    }
}

void ActionManager::update(float dt)
{
    // Actions started during this update carry its number and wait for the next.
    const unsigned long long tick = ++_updates;
    _updating = true;
    for (std::size_t i = 0; i < _elements.size(); ++i) {
        // Nothing leaves _elements while updating (removals only mark, and purge()
        // runs afterwards), so the element outlives this iteration even when the
        // vector grows.
        Element* element = _elements[i].get();
        if (element->removed || element->paused) continue;
        // The node stays alive while its actions run, even if one of them removes it.
        RefGuard keepTarget(element->target);
        for (std::size_t j = 0; j < element->actions.size(); ++j) {
            if (element->actions[j].removed || element->actions[j].startedIn >= tick) continue;
            Action* action = element->actions[j].action;
            // The step may remove this very action; without the guard, the manager's release could
            // destroy it in the middle of the call.
            RefGuard keepAction(action);
            action->step(dt);
            if (element->removed) break;
            // The entry is looked up by index again because the step may have grown the vector. An
            // action that removed itself is already marked.
            if (!element->actions[j].removed && action->isDone()) removeEntry(_elements[i], j);
            // A node paused by its own action gets no more steps this tick. Tested last, so an
            // action that has just ended is still removed.
            if (element->paused) break;
        }
    }
    _updating = false;
    if (_purgeNeeded) purge();
}

} // namespace cocos2d
