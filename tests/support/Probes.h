// Nodes and scenes that record what happens to them, for lifecycle tests.
#pragma once

#include <string>
#include <vector>

#include "cocos2d.h"

namespace cbtest {

// A shared journal of lifecycle events ("A:onEnter", "B:~", ...).
using Journal = std::vector<std::string>;

class ProbeScene : public cocos2d::Scene {
public:
    static ProbeScene* create(const std::string& name, Journal* journal);
    ~ProbeScene() override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

    // Running scene as seen from inside onEnter.
    cocos2d::Scene* runningAtEnter = nullptr;

private:
    Journal* _journal = nullptr;
};

class ProbeNode : public cocos2d::Node {
public:
    static ProbeNode* create(const std::string& name, Journal* journal);
    ~ProbeNode() override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

    // Whether every child was running when this node's onEnter ran its own part.
    bool childrenRunningAtEnter = false;

private:
    Journal* _journal = nullptr;
};

// Position of the first entry equal to text, or -1.
int indexOf(const Journal& journal, const std::string& text);

} // namespace cbtest
