// Shapes drawn in code: lines, rectangles and dots in the node's local space, kept
// until clear() and drawn as coloured triangles.
#pragma once

#include <vector>

#include "render/GLTypes.h"
#include "scene/Node.h"

namespace cocos2d {

class DrawNode : public Node {
public:
    // Lines drawn with drawLine are `defaultLineWidth` design units wide.
    static DrawNode* create(float defaultLineWidth = 2.0f);

    // A straight line of the current line width, ends cut square.
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    // A line 2 x radius wide.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    // The filled axis-aligned rectangle between two corners.
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // A filled circle.
    void drawDot(const Vec2& position, float radius, const Color4F& color);
    // A filled convex polygon (a fan from the first point).
    void drawSolidPoly(const Vec2* points, unsigned int count, const Color4F& color);
    // Forgets everything drawn so far.
    void clear();

    void setLineWidth(float width);
    float getLineWidth() const { return _lineWidth; }
    void setBlendFunc(const BlendFunc& blend) { _blend = blend; }
    const BlendFunc& getBlendFunc() const { return _blend; }

    struct Segment {
        Vec2 from;
        Vec2 to;
        float width = 0.f;
        Color4F color;
    };
    // The lines drawn since the last clear, in drawing order.
    const std::vector<Segment>& getSegments() const { return _segments; }
    // Triangle corners of everything drawn, three per triangle.
    std::size_t getVertexCount() const { return _vertices.size(); }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    DrawNode() = default;
    bool initWithLineWidth(float width);

private:
    struct Vertex {
        Vec2 position;
        Color4F color;
    };
    void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);
    void addLine(const Vec2& from, const Vec2& to, float width, const Color4F& color);

    std::vector<Vertex> _vertices;
    std::vector<Segment> _segments;
    float _lineWidth = 2.f;
    BlendFunc _blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    // Scratch for the renderer submission.
    std::vector<V3F_C4B_T2F> _submit;
    std::vector<unsigned short> _indices;
};

} // namespace cocos2d
