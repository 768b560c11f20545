// Runs the actions of every node, in the order they were started.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"

namespace cocos2d {

class Action;
class Node;

class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    // Starts the action on the node at once; a paused target's actions wait.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();

    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    std::size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    // One tick. Actions started during this call begin at the next tick.
    void update(float dt);

private:
    struct Entry {
        Action* action = nullptr;  // retained while not removed
        bool removed = false;
        // The update during which the action was started (0: outside any); it
        // takes its first step at the next one.
        unsigned long long startedIn = 0;
    };
    struct Element {
        Node* target = nullptr;
        std::vector<Entry> actions;
        bool paused = false;
        bool removed = false;
        // Lost an entry since the last purge (and is listed in _touched).
        bool touched = false;
    };
    using ElementPtr = std::shared_ptr<Element>;

    // Stops and releases the action; `elementGoes` when the whole element is
    // removed right after (it then needs no purge of its entries).
    void removeEntry(const ElementPtr& element, std::size_t index, bool elementGoes = false);
    void markRemoved(Element& element);
    // Drops what removals left behind; outside updates and removals only.
    void purgeIfIdle();
    void purge();

    std::vector<ElementPtr> _elements;
    std::unordered_map<const Node*, ElementPtr> _byTarget;
    bool _updating = false;
    // Depth of the removal calls under way (an action's stop may remove others).
    int _removing = 0;
    unsigned long long _updates = 0;
    // An entry or an element was removed since the last purge.
    bool _purgeNeeded = false;
    // The elements that lost entries since the last purge.
    std::vector<ElementPtr> _touched;
    // Removed elements still in _elements. They are taken out once they are half
    // of it, so that removing the actions of every node one by one (a scene
    // going away) takes time in proportion to the number of nodes.
    std::size_t _removedElements = 0;
};

} // namespace cocos2d
