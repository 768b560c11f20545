#include "editor/LayoutPreview.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "editor/CSLoader.h"
#include "scene/Node.h"
#include "scene/Scene.h"

namespace cocos2d {
namespace layout {

namespace {
constexpr double kTick = 1.0 / 60.0;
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

    if (!options.clip.empty()) {
        auto data = std::make_shared<const TimelineDesc>(desc.timeline);
        if (!data->findClip(options.clip)) {
            error = "no clip named \"" + options.clip + "\"";
            return false;
        }
        const Clip* clip = data->findClip(options.clip);
        const double seconds = options.seconds < 0.f ? (clip->end - clip->start) / static_cast<double>(data->fps)
                                                     : static_cast<double>(options.seconds);
        ActionTimeline* timeline = ActionTimeline::create(data);
        RefGuard keepTimeline(timeline);
        // Driven here rather than by the director, so that the picture does not
        // depend on the director's state; the steps are the ticks the program makes.
        timeline->startWithTarget(root);
        timeline->play(options.clip, false);
        double left = seconds;
        while (left > 1e-9 && timeline->isPlaying()) {
            const double dt = std::min(kTick, left);
            timeline->step(static_cast<float>(dt));
            left -= dt;
        }
        timeline->stop();
    }
    out = Screenshot::render(scene, options.width, options.height);
    if (out.empty()) {
        error = "the renderer could not draw the picture";
        return false;
    }
    return true;
}

} // namespace layout
} // namespace cocos2d
