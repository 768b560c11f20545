/*
 * Probes append "name:event" lines to a journal owned by the test, so that the order of events
 * across several objects can be checked. Entering is written after the base class has run, leaving
 * and cleanup before it. The journal is held as a raw pointer and must outlive the probes; with
 * null nothing is written.
 */
#include "support/Probes.h"

#include <algorithm>

namespace cbtest {

using namespace cocos2d;

ProbeScene* ProbeScene::create(const std::string& name, Journal* journal)
{
    auto* s = new ProbeScene();
    s->init();
    s->setName(name);
    s->_journal = journal;
    // Hands the initial reference to the autorelease pool, so a caller that wants to keep the
    // probe must retain it or attach it.
    s->autorelease();
    return s;
}

ProbeScene::~ProbeScene()
{
    if (_journal) _journal->push_back(getName() + ":~");
}

void ProbeScene::onEnter()
{
    Scene::onEnter();
    runningAtEnter = Director::getInstance()->getRunningScene();
    if (_journal) _journal->push_back(getName() + ":onEnter");
}

void ProbeScene::onExit()
{
    if (_journal) _journal->push_back(getName() + ":onExit");
    Scene::onExit();
}

void ProbeScene::cleanup()
{
    if (_journal) _journal->push_back(getName() + ":cleanup");
    Scene::cleanup();
}

ProbeNode* ProbeNode::create(const std::string& name, Journal* journal)
{
    auto* n = new ProbeNode();
    n->init();
    n->setName(name);
    n->_journal = journal;
    n->autorelease();
    return n;
}

ProbeNode::~ProbeNode()
{
    if (_journal) _journal->push_back(getName() + ":~");
}

void ProbeNode::onEnter()
{
    Node::onEnter();
    // Also true for a node without children, since all_of holds for an empty range.
    childrenRunningAtEnter = std::all_of(getChildren().begin(), getChildren().end(),
                                         [](Node* c) { return c->isRunning(); });
    if (_journal) _journal->push_back(getName() + ":onEnter");
}

void ProbeNode::onExit()
{
    if (_journal) _journal->push_back(getName() + ":onExit");
    Node::onExit();
}

void ProbeNode::cleanup()
{
    if (_journal) _journal->push_back(getName() + ":cleanup");
    Node::cleanup();
}

int indexOf(const Journal& journal, const std::string& text)
{
    // A missing entry gives -1, which compares as earlier than any real position, so check for
    // presence before comparing order.
    auto it = std::find(journal.begin(), journal.end(), text);
    return it == journal.end() ? -1 : static_cast<int>(it - journal.begin());
}

} // namespace cbtest
