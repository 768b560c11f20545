/*
 * Reduces quads and triangle commands to one virtual call, drawTriangles, so a backend that
 * overrides it receives both. Commands are submitted at once rather than queued. Clip rectangles
 * form a stack, and each push or pop calls applyClip so that a backend can read the new
 * intersection through currentClip.
 */
#include "scene/Renderer.h"

#include <algorithm>

#include "scene/Director.h"

namespace cocos2d {

void TrianglesCommand::init(float globalOrder, Texture2D* texture, GLProgramState*, const BlendFunc& blend,
                            const Triangles& triangles, const Mat4& transform, uint32_t)
{
    _globalOrder = globalOrder;
    _texture = texture;
    _blend = blend;
    // Copies the pointers and counts, not the vertices, so both arrays must stay alive until
    // addCommand has drawn them.
    _triangles = triangles;
    _transform = transform;
}

void Renderer::drawTriangles(Texture2D*, const V3F_C4B_T2F*, int, const unsigned short*, int, const Mat4&,
                             const BlendFunc&)
{
}

const unsigned short Renderer::kQuadIndices[6] = {0, 1, 2, 2, 1, 3};

void Renderer::drawQuad(Texture2D* texture, const V3F_C4B_T2F* v, const Mat4& transform, const BlendFunc& blend)
{
    drawTriangles(texture, v, 4, kQuadIndices, 6, transform, blend);
}

void Renderer::addCommand(TrianglesCommand* command)
{
    if (!command) return;
    const Triangles& t = command->getTriangles();
    if (!t.verts || !t.indices || t.vertCount <= 0 || t.indexCount <= 0) return;
    drawTriangles(command->getTexture(), t.verts, t.vertCount, t.indices, t.indexCount, command->getModelView(),
                  command->getBlendType());
}

void Renderer::pushClip(const Rect& worldRect)
{
    _clips.push_back(worldRect);
    applyClip();
}

void Renderer::popClip()
{
    if (!_clips.empty()) _clips.pop_back();
    // Runs even when the stack was already empty.
    applyClip();
}

bool Renderer::currentClip(Rect& out) const
{
    if (_clips.empty()) return false;
    float x0 = _clips[0].getMinX(), y0 = _clips[0].getMinY(), x1 = _clips[0].getMaxX(), y1 = _clips[0].getMaxY();
    // Narrows to the overlap: (0, 0, 100, 100) with (50, 50, 100, 100) gives (50, 50, 50, 50).
    // Disjoint rectangles give zero size, never a negative one.
    for (const Rect& r : _clips) {
        x0 = std::max(x0, r.getMinX());
        y0 = std::max(y0, r.getMinY());
        x1 = std::min(x1, r.getMaxX());
        y1 = std::min(y1, r.getMaxY());
    }
    out = Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
    return true;
}

bool Renderer::isClipEmpty() const
{
    Rect r;
    // No clip at all counts as not empty, since currentClip then returns false.
    return currentClip(r) && (r.size.width <= 0.f || r.size.height <= 0.f);
}

bool Renderer::checkVisibility(const Mat4& transform, const Size& size) const
{
    const Rect box = RectApplyTransform(Rect(Vec2::ZERO, size), transform);
    const Size win = Director::getInstance()->getWinSize();
    return box.intersectsRect(Rect(0.f, 0.f, win.width, win.height));
}

} // namespace cocos2d
