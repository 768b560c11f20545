/*
 * Turns a layout file into a picture by building its node tree in a new scene, optionally forcing
 * named nodes visible, advancing one clip and rendering the result. renderPreview does these steps
 * in that order and stops at the first failure with a message in `error`. The clip runs after the
 * nodes are shown, so whatever it writes to them comes last. playClip also works alone on a tree
 * already built from the same description, which is why it checks the time itself.
 */
#include "editor/LayoutPreview.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "editor/CSLoader.h"
#include "scene/Node.h"
#include "scene/Scene.h"

namespace cocos2d {
namespace layout {

namespace {
constexpr double kTick = 1.0 / 60.0;
}

bool playClip(Node* root, const LayoutDesc& desc, const std::string& clip, float seconds, std::string& error)
{
    if (std::isnan(seconds) || std::isinf(seconds)) {
        error = "the time must be a number of seconds";
        return false;
    }
    auto data = std::make_shared<const TimelineDesc>(desc.timeline);
    const Clip* found = data->findClip(clip);
    if (!found) {
        error = "no clip named \"" + clip + "\"";
        return false;
    }
    // A clip from frame 0 to 90 at 60 fps gives 1.5 seconds.
    const double length = seconds < 0.f ? (found->end - found->start) / static_cast<double>(data->fps)
                                         : static_cast<double>(seconds);
    ActionTimeline* timeline = ActionTimeline::create(data);
    RefGuard keepTimeline(timeline);
    // Driven here rather than by the director, so that the result does not depend
    // on the director's state; the steps are the ticks the program makes.
    timeline->startWithTarget(root);
    timeline->play(clip, false);
    double left = length;
    // Repeated subtraction of 1/60 leaves a rounding remainder, which the tolerance keeps from
    // becoming an extra step. For 0.04 s the steps are 1/60, 1/60 and about 0.0067.
    while (left > 1e-9 && timeline->isPlaying()) {
        const double dt = std::min(kTick, left);
        timeline->step(static_cast<float>(dt));
        left -= dt;
    }
    timeline->stop();
    return true;
}

bool renderPreview(const std::string& filename, const PreviewOptions& options, Picture& out, std::string& error)
{
    out = Picture();
    error.clear();
    LayoutDesc desc;
    if (!CSLoader::loadLayout(filename, desc, error)) return false;
    if (std::isnan(options.seconds) || std::isinf(options.seconds)) {
        error = "the time must be a number of seconds";
        return false;
    }
    Scene* scene = Scene::create();
    Node* root = CSLoader::createNodeFromLayout(desc);
    if (!scene || !root) {
        error = "cannot build the layout";
        return false;
    }
    RefGuard keepScene(scene);
    scene->addChild(root);

    for (const std::string& name : options.show) {
        bool found = false;
        // Breadth-first walk by index, because push_back may reallocate the vector and would
        // invalidate iterators. It does not stop at a match, since names can repeat.
        std::vector<Node*> nodes{root};
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i]->getName() == name) {
                nodes[i]->setVisible(true);
                found = true;
            }
            for (Node* child : nodes[i]->getChildren()) nodes.push_back(child);
        }
        if (!found) {
            error = "no node named \"" + name + "\"";
            return false;
        }
    }
    if (!options.clip.empty() && !playClip(root, desc, options.clip, options.seconds, error)) return false;
    out = Screenshot::render(scene, options.width, options.height);
    if (out.empty()) {
        error = "the renderer could not draw the picture";
        return false;
    }
    return true;
}

} // namespace layout
} // namespace cocos2d
