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
        bool fresh = false;
    };
    struct Element {
        Node* target = nullptr;
        std::vector<Entry> actions;
        bool paused = false;
        bool removed = false;
    };
    using ElementPtr = std::shared_ptr<Element>;

    void removeEntry(Element& element, std::size_t index);
    void purge();

    std::vector<ElementPtr> _elements;
    std::unordered_map<const Node*, ElementPtr> _byTarget;
    bool _updating = false;
    // An entry or an element was removed since the last purge.
    bool _purgeNeeded = false;
};

} // namespace cocos2d
