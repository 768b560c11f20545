// The seam between the node tree and whatever draws it. The base renderer draws
// nothing, which is what the headless mode runs with; the picture order of a
// concrete renderer is the submission (visit) order.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Math.h"
#include "render/GLTypes.h"

namespace cocos2d {

class Texture2D;

// Stand-in for a shader program binding; the 2D backend has a single fixed one.
class GLProgramState {
public:
    static GLProgramState* getOrCreateWithGLProgramName(const char*) { return nullptr; }
};

struct Triangles {
    V3F_C4B_T2F* verts = nullptr;
    unsigned short* indices = nullptr;
    int vertCount = 0;
    int indexCount = 0;
};

class Renderer;

// A batch of textured triangles in a node's local space with its transform.
class TrianglesCommand {
public:
    void init(float globalOrder, Texture2D* texture, GLProgramState* programState, const BlendFunc& blend,
              const Triangles& triangles, const Mat4& transform, uint32_t flags);

    float getGlobalOrder() const { return _globalOrder; }
    Texture2D* getTexture() const { return _texture; }
    const BlendFunc& getBlendType() const { return _blend; }
    const Triangles& getTriangles() const { return _triangles; }
    const Mat4& getModelView() const { return _transform; }

private:
    float _globalOrder = 0.f;
    Texture2D* _texture = nullptr;
    BlendFunc _blend;
    Triangles _triangles;
    Mat4 _transform;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // Called once per tick, around the visit of the running scene.
    virtual void beginFrame() {}
    virtual void endFrame() {}
    // Renderers that leave out frames equal to the last one drawn draw the next
    // one whatever it holds.
    virtual void requestRedraw() {}

    // Triangles in local space under a node-to-world transform (design units).
    // Without a texture the vertex colours are drawn.
    virtual void drawTriangles(Texture2D* texture, const V3F_C4B_T2F* vertices, int vertexCount,
                               const unsigned short* indices, int indexCount, const Mat4& transform,
                               const BlendFunc& blend);
    // Four vertices (bl, br, tl, tr) as the two triangles (0, 1, 2) and (2, 1, 3):
    // drawTriangles with those indices, which is what renderers that take quads
    // their own shorter way must keep to.
    virtual void drawQuad(Texture2D* texture, const V3F_C4B_T2F* fourVertices, const Mat4& transform,
                          const BlendFunc& blend);
    static const unsigned short kQuadIndices[6];
    void addCommand(TrianglesCommand* command);

    // Clipping: drawing is limited to the intersection of every pushed world rectangle.
    void pushClip(const Rect& worldRect);
    void popClip();
    bool isClipEmpty() const;
    const std::vector<Rect>& getClipStack() const { return _clips; }

    // Whether the transformed rectangle (0, 0, size) touches the visible area.
    virtual bool checkVisibility(const Mat4& transform, const Size& size) const;

protected:
    // The current clip changed (the intersection of the stack, or none).
    virtual void applyClip() {}
    // The current clip in world space; false when nothing clips.
    bool currentClip(Rect& out) const;

    std::vector<Rect> _clips;
};

} // namespace cocos2d
