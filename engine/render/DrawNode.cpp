/*
 * Collects simple shapes as coloured triangles and submits them when the node is drawn. Each shape
 * method checks its input and appends through addTriangle to one shared vertex list, in local
 * coordinates and with its own colour. The list persists between frames until clear is called, so
 * shapes are added once and not on every draw. The node's colour and opacity are applied only in
 * draw, to copies, so changing them affects shapes already added.
 */
#include "render/DrawNode.h"

#include <algorithm>
#include <cmath>

#include "scene/Renderer.h"

namespace cocos2d {

namespace {
constexpr float kPi = 3.14159265358979f;

bool finite(const Vec2& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Zero stands for "draw nothing": addLine and drawDot add no triangles for it.
float sanitizeWidth(float w)
{
    return std::isfinite(w) && w > 0.f ? w : 0.f;
}

// Multiplies a colour part by the node's tint or opacity and rounds to a byte: 1.0 at half opacity
// gives 128. Colours above 1 saturate at 255, and NaN becomes 0.
uint8_t channel(float value, float factor)
{
    const float v = value * factor;
    if (!(v > 0.f)) return 0;
    if (v >= 1.f) return 255;
    return static_cast<uint8_t>(v * 255.f + 0.5f);
}
} // namespace

DrawNode* DrawNode::create(float defaultLineWidth)
{
    auto* node = new DrawNode();
    if (node->initWithLineWidth(defaultLineWidth)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool DrawNode::initWithLineWidth(float width)
{
    if (!Node::init()) return false;
    setLineWidth(width);
    return true;
}

void DrawNode::setLineWidth(float width)
{
    _lineWidth = sanitizeWidth(width);
}

void DrawNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color)
{
    _vertices.push_back(Vertex{a, color});
    _vertices.push_back(Vertex{b, color});
    _vertices.push_back(Vertex{c, color});
}

void DrawNode::addLine(const Vec2& from, const Vec2& to, float width, const Color4F& color)
{
    if (!finite(from) || !finite(to)) return;
    width = sanitizeWidth(width);
    // The segment is recorded before the early return, so a line of zero length or width is still
    // listed although it has no triangles.
    _segments.push_back(Segment{from, to, width, color});
    const Vec2 along = to - from;
    if (along.isZero() || width <= 0.f) return;
    // The quad spans half the width on each side of the line, perpendicular to it.
    const Vec2 normal = Vec2(-along.y, along.x).getNormalized() * (width / 2.f);
    const Vec2 a = from - normal, b = to - normal, c = to + normal, d = from + normal;
    addTriangle(a, b, c, color);
    addTriangle(a, c, d, color);
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color)
{
    addLine(from, to, _lineWidth, color);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color)
{
    // The radius is half the thickness. The ends are cut square, as for any line.
    addLine(from, to, 2.f * radius, color);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color)
{
    if (!finite(origin) || !finite(destination)) return;
    // The two points are opposite corners in either order; the other two mix their coordinates.
    const Vec2 a = origin, b(destination.x, origin.y), c = destination, d(origin.x, destination.y);
    addTriangle(a, b, c, color);
    addTriangle(a, c, d, color);
}

void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color)
{
    radius = sanitizeWidth(radius);
    if (!finite(position) || radius <= 0.f) return;
    // Enough sides that the edge stays within a small fraction of a unit of the circle.
    const int sides = std::clamp(static_cast<int>(std::ceil(radius * 2.f)), 12, 128);
    // The rim starts at angle 0, and each triangle reuses the last rim point of the one before, so
    // the slices meet without gaps.
    Vec2 previous = position + Vec2(radius, 0.f);
    for (int i = 1; i <= sides; ++i) {
        const float angle = 2.f * kPi * static_cast<float>(i) / static_cast<float>(sides);
        const Vec2 next = position + Vec2(std::cos(angle), std::sin(angle)) * radius;
        addTriangle(position, previous, next, color);
        previous = next;
    }
}

void DrawNode::drawSolidPoly(const Vec2* points, unsigned int count, const Color4F& color)
{
    if (!points || count < 3) return;
    // All points are checked before the first triangle is added, so a bad point rejects the whole
    // polygon and never leaves part of it.
    for (unsigned int i = 0; i < count; ++i) {
        if (!finite(points[i])) return;
    }
    // A fan around the first point: five points give (0, 1, 2), (0, 2, 3) and (0, 3, 4). It
    // matches the outline of a convex polygon; a concave one may be filled outside its outline.
    for (unsigned int i = 1; i + 1 < count; ++i) addTriangle(points[0], points[i], points[i + 1], color);
}

void DrawNode::clear()
{
    _vertices.clear();
    _segments.clear();
}

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t)
{
    if (!renderer || _vertices.empty()) return;
    const float opacity = static_cast<float>(getDisplayedOpacity()) / 255.f;
    if (opacity <= 0.f) return;
    const Color3B tint = getDisplayedColor();
    const float tr = tint.r / 255.f, tg = tint.g / 255.f, tb = tint.b / 255.f;

    // Indices are 16-bit: submit in batches of whole triangles.
    constexpr std::size_t kBatch = 3 * 21845;
    for (std::size_t first = 0; first < _vertices.size(); first += kBatch) {
        const std::size_t n = std::min(kBatch, _vertices.size() - first);
        // The submit buffers are members, so their memory is reused from batch to batch and from
        // draw to draw.
        _submit.resize(n);
        _indices.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const Vertex& v = _vertices[first + i];
            _submit[i].vertices = Vec3(v.position.x, v.position.y, 0.f);
            _submit[i].colors = Color4B(channel(v.color.r, tr), channel(v.color.g, tg), channel(v.color.b, tb),
                                        channel(v.color.a, opacity));
            _submit[i].texCoords = Tex2F(0.f, 0.f);
            // Indices restart at 0 in each batch, because they count from the start of _submit and
            // not of _vertices.
            _indices[i] = static_cast<unsigned short>(i);
        }
        // No texture is passed, so the vertex colours alone decide the result. Positions are still
        // local; the transform goes along with them.
        renderer->drawTriangles(nullptr, _submit.data(), static_cast<int>(n), _indices.data(), static_cast<int>(n),
                                transform, _blend);
    }
}

} // namespace cocos2d
