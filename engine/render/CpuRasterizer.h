// A renderer that draws into a texture's own pixels on the CPU: what render
// textures install while something is drawn into them.
#pragma once

#include "scene/Renderer.h"

namespace cocos2d {

class Texture2D;

// World space is the texture's unit space: world point (x, y) lands on pixel
// (x * pixelsPerUnitX, height - y * pixelsPerUnitY), counted from the top-left.
// Triangles are filled at pixel centres (shared edges are filled once), colours
// and texture coordinates interpolated, textures sampled at the nearest texel and
// tinted by the vertex colour, then blended with the GL factor rules.
class CpuRasterizer : public Renderer {
public:
    CpuRasterizer(Texture2D* target, float pixelsPerUnitX, float pixelsPerUnitY);
    ~CpuRasterizer() override;
    CpuRasterizer(const CpuRasterizer&) = delete;
    CpuRasterizer& operator=(const CpuRasterizer&) = delete;

    void drawTriangles(Texture2D* texture, const V3F_C4B_T2F* vertices, int vertexCount,
                       const unsigned short* indices, int indexCount, const Mat4& transform,
                       const BlendFunc& blend) override;
    // Whether the box touches the texture.
    bool checkVisibility(const Mat4& transform, const Size& size) const override;

    Texture2D* getTarget() const { return _target; }
    // Triangles filled so far (for diagnostics).
    int getTriangleCount() const { return _triangles; }

protected:
    void applyClip() override;

private:
    struct Corner;
    void fillTriangle(const Corner& a, const Corner& b, const Corner& c, Texture2D* texture,
                      const BlendFunc& blend);

    Texture2D* _target = nullptr;
    float _pxPerUnitX = 1.f;
    float _pxPerUnitY = 1.f;
    int _width = 0;
    int _height = 0;
    // Pixels that may be written: [x0, x1) x [y0, y1), rows from the top.
    int _clipX0 = 0, _clipY0 = 0, _clipX1 = 0, _clipY1 = 0;
    int _triangles = 0;
    bool _loggedBlend = false;
};

} // namespace cocos2d
