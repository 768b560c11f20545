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
    element->actions.push_back(Entry{action, false, _updating});
    action->startWithTarget(target);
}

void ActionManager::removeEntry(Element& element, std::size_t index)
{
    Entry& entry = element.actions[index];
    if (entry.removed) return;
    entry.removed = true;
    _purgeNeeded = true;
    Action* action = entry.action;
    action->cancel();
    action->stop();
    action->release();
}

void ActionManager::removeAction(Action* action)
{
    if (!action) return;
    for (auto& element : _elements) {
        if (element->removed) continue;
        for (std::size_t i = 0; i < element->actions.size(); ++i) {
            if (!element->actions[i].removed && element->actions[i].action == action) {
                removeEntry(*element, i);
                if (!_updating) purge();
                return;
            }
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    auto it = _byTarget.find(target);
    if (it == _byTarget.end()) return;
    Element& element = *it->second;
    for (std::size_t i = 0; i < element.actions.size(); ++i) {
        if (!element.actions[i].removed && element.actions[i].action->getTag() == tag) {
            removeEntry(element, i);
            break;
        }
    }
    if (!_updating) purge();
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    auto it = _byTarget.find(target);
    if (it == _byTarget.end()) return;
    ElementPtr element = it->second;
    for (std::size_t i = 0; i < element->actions.size(); ++i) removeEntry(*element, i);
    element->removed = true;
    _purgeNeeded = true;
    _byTarget.erase(it);
    if (!_updating) purge();
}

void ActionManager::removeAllActions()
{
    std::vector<ElementPtr> all = _elements;
    for (auto& element : all) {
        if (element->removed) continue;
        for (std::size_t i = 0; i < element->actions.size(); ++i) removeEntry(*element, i);
        element->removed = true;
    }
    _purgeNeeded = true;
    _byTarget.clear();
    if (!_updating) purge();
}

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

std::size_t ActionManager::getNumberOfRunningActions() const
{
    std::size_t n = 0;
    for (const auto& element : _elements) {
        if (element->removed) continue;
        for (const Entry& e : element->actions) n += e.removed ? 0 : 1;
    }
    return n;
}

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

void ActionManager::purge()
{
    _purgeNeeded = false;
    for (auto& element : _elements) {
        auto& list = element->actions;
        list.erase(std::remove_if(list.begin(), list.end(), [](const Entry& e) { return e.removed; }),
                   list.end());
        if (list.empty() && !element->removed) {
            element->removed = true;
            _byTarget.erase(element->target);
        }
    }
    _elements.erase(std::remove_if(_elements.begin(), _elements.end(),
                                   [](const ElementPtr& e) { return e->removed; }),
                    _elements.end());
}

void ActionManager::update(float dt)
{
    for (auto& element : _elements) {
        for (Entry& e : element->actions) e.fresh = false;
    }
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
            if (element->actions[j].removed || element->actions[j].fresh) continue;
            Action* action = element->actions[j].action;
            RefGuard keepAction(action);
            action->step(dt);
            if (element->removed) break;
            if (!element->actions[j].removed && action->isDone()) removeEntry(*element, j);
            if (element->paused) break;
        }
    }
    _updating = false;
    if (_purgeNeeded) purge();
}

} // namespace cocos2d
