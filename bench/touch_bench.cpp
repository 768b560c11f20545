// Touch listeners at scale: registering, dispatching to and removing 1 000, 5 000
// and 20 000 listeners of a running scene, against a plain std::vector doing the
// same insert, sort and erase work, so that the dispatcher's growth shows.
//
//   touch_bench [rounds]
//
// Per count, in one run, both sides interleaved after a warm-up round, medians
// over the rounds:
//   register   N x (addEventListenerWithSceneGraphPriority + resume of the node):
//              what a widget costs the dispatcher when made and put on a running
//              screen. Baseline: a push_back per listener.
//   dispatch   one touch began and ended, asked of every listener (none claims).
//              Baseline: the same tree walked for the draw order, the pairs sorted
//              top first, every listener's began function called.
//   remove     N x removeEventListenersForTarget, in registration order: what each
//              widget's destruction costs. Baseline: an erase per listener by its
//              known slot (swap with the last, pop).
//   widgets    N touch-enabled ui::Widget made and added to the running scene, then
//              removed and destroyed, against the same count of plain nodes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "cocos2d.h"

using namespace cocos2d;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The plain side: what a listener needs to be asked in order.
struct PlainListener {
    Node* node = nullptr;
    std::function<bool(Touch*, Event*)> began;
    std::size_t slot = 0;
};

// Draw order of the tree into a vector indexed like `nodes` (children with a
// negative z before their parent, then the parent, then the others).
void plainDrawOrder(Node* node, std::vector<std::pair<const Node*, int>>& out, int& counter)
{
    const auto& children = node->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children.at(i)->getLocalZOrder() < 0; ++i) plainDrawOrder(children.at(i), out, counter);
    out.emplace_back(node, counter++);
    for (; i < children.size(); ++i) plainDrawOrder(children.at(i), out, counter);
}

struct Figures {
    std::vector<double> engine, plain;
    void add(double e, double p)
    {
        engine.push_back(e);
        plain.push_back(p);
    }
    void print(const char* what, std::size_t n) const
    {
        const double e = median(engine), p = median(plain);
        std::printf("  %-9s engine %9.3f ms (%7.1f ns each)  plain %8.3f ms (%6.1f ns each)  ratio %7.2f\n", what, e,
                    e * 1e6 / static_cast<double>(n), p, p * 1e6 / static_cast<double>(n), p > 0 ? e / p : 0.0);
    }
};

void measure(std::size_t n, int rounds)
{
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director->getEventDispatcher();
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->mainLoop(0.f);

    Node* container = Node::create();
    scene->addChild(container);
    std::vector<Node*> nodes;
    for (std::size_t i = 0; i < n; ++i) {
        Node* node = Node::create();
        node->setContentSize(Size(10, 10));
        node->setPosition(static_cast<float>(i % 1280), static_cast<float>((i / 1280) % 720));
        node->setLocalZOrder(static_cast<int>(i % 7) - 3);
        container->addChild(node);
        nodes.push_back(node);
    }
    long asked = 0;
    auto began = [&asked](Touch*, Event*) {
        ++asked;
        return false;
    };

    Figures reg, dispatch, remove, widgets, widgetsGone;
    for (int round = -1; round < rounds; ++round) {  // round -1 warms both sides up
        // ---- engine: register, dispatch, remove ----
        std::vector<EventListenerTouchOneByOne*> listeners;
        for (std::size_t i = 0; i < n; ++i) {
            auto* l = EventListenerTouchOneByOne::create();
            l->onTouchBegan = began;
            l->retain();
            listeners.push_back(l);
        }
        auto t0 = Clock::now();
        for (std::size_t i = 0; i < n; ++i) {
            dispatcher->addEventListenerWithSceneGraphPriority(listeners[i], nodes[i]);
            dispatcher->resumeEventListenersForTarget(nodes[i]);
        }
        const double engineReg = msSince(t0);

        asked = 0;
        t0 = Clock::now();
        dispatcher->dispatchTouchBegan(Vec2(5, 5));
        dispatcher->dispatchTouchEnded(Vec2(5, 5));
        const double engineDispatch = msSince(t0);
        if (asked != static_cast<long>(n)) std::printf("  (engine asked %ld of %zu)\n", asked, n);

        t0 = Clock::now();
        for (std::size_t i = 0; i < n; ++i) dispatcher->removeEventListenersForTarget(nodes[i]);
        const double engineRemove = msSince(t0);
        for (auto* l : listeners) l->release();

        // ---- plain vector: the same insert, sort and erase work ----
        std::vector<PlainListener> plainStore(n);
        for (std::size_t i = 0; i < n; ++i) plainStore[i].began = began;
        std::vector<PlainListener*> plain;
        t0 = Clock::now();
        for (std::size_t i = 0; i < n; ++i) {
            plainStore[i].node = nodes[i];
            plainStore[i].slot = plain.size();
            plain.push_back(&plainStore[i]);
        }
        const double plainReg = msSince(t0);

        asked = 0;
        Touch touch;
        touch.setTouchInfo(0, Vec2(5, 5));
        EventTouch event;
        t0 = Clock::now();
        {
            std::vector<std::pair<const Node*, int>> order;
            order.reserve(n + 2);
            int counter = 0;
            plainDrawOrder(scene, order, counter);
            std::sort(order.begin(), order.end());  // by node, to look the order up
            std::vector<std::pair<int, PlainListener*>> ranked;
            ranked.reserve(plain.size());
            for (PlainListener* l : plain) {
                auto it = std::lower_bound(order.begin(), order.end(), std::pair<const Node*, int>(l->node, -1));
                ranked.emplace_back(it->second, l);
            }
            std::stable_sort(ranked.begin(), ranked.end(),
                             [](const auto& a, const auto& b) { return a.first > b.first; });
            for (auto& r : ranked) r.second->began(&touch, &event);
        }
        const double plainDispatch = msSince(t0);

        t0 = Clock::now();
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t slot = plainStore[i].slot;
            plain[slot] = plain.back();
            plain[slot]->slot = slot;
            plain.pop_back();
        }
        const double plainRemove = msSince(t0);

        // ---- whole widgets against plain nodes ----
        Node* holder = Node::create();
        scene->addChild(holder);
        t0 = Clock::now();
        for (std::size_t i = 0; i < n; ++i) {
            auto* w = ui::Widget::create();
            w->setTouchEnabled(true);
            holder->addChild(w);
        }
        const double widgetAdd = msSince(t0);
        t0 = Clock::now();
        holder->removeAllChildren();
        AutoreleasePool::getInstance()->clear();
        const double widgetGone = msSince(t0);

        t0 = Clock::now();
        for (std::size_t i = 0; i < n; ++i) holder->addChild(Node::create());
        const double nodeAdd = msSince(t0);
        t0 = Clock::now();
        holder->removeAllChildren();
        AutoreleasePool::getInstance()->clear();
        const double nodeGone = msSince(t0);
        holder->removeFromParent();

        if (round >= 0) {
            reg.add(engineReg, plainReg);
            dispatch.add(engineDispatch, plainDispatch);
            remove.add(engineRemove, plainRemove);
            widgets.add(widgetAdd, nodeAdd);
            widgetsGone.add(widgetGone, nodeGone);
        }
    }
    std::printf("%zu listeners (medians of %d rounds)\n", n, rounds);
    reg.print("register", n);
    dispatch.print("dispatch", n);
    remove.print("remove", n);
    std::printf("  widgets: engine = touch-enabled ui::Widget, plain = Node\n");
    widgets.print("add", n);
    widgetsGone.print("destroy", n);
    director->reset();
    AutoreleasePool::getInstance()->clear();
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    Director::getInstance()->setWinSize(Size(1280.f, 720.f));
    for (std::size_t n : {1000u, 5000u, 20000u}) measure(n, rounds);
    return 0;
}
