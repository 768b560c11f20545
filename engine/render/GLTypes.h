// Vertex types, blend functions and the GL blend-factor names the program uses.
#pragma once

#include <cstdint>

#include "base/Math.h"

#ifndef GL_ZERO
#define GL_ZERO 0
#define GL_ONE 1
#define GL_SRC_COLOR 0x0300
#define GL_ONE_MINUS_SRC_COLOR 0x0301
#define GL_SRC_ALPHA 0x0302
#define GL_ONE_MINUS_SRC_ALPHA 0x0303
#define GL_DST_ALPHA 0x0304
#define GL_ONE_MINUS_DST_ALPHA 0x0305
#define GL_DST_COLOR 0x0306
#define GL_ONE_MINUS_DST_COLOR 0x0307
#endif

namespace cocos2d {

using GLenum = unsigned int;

struct BlendFunc {
    GLenum src = GL_SRC_ALPHA;
    GLenum dst = GL_ONE_MINUS_SRC_ALPHA;

    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    // Straight-alpha "over": what textures of this engine are drawn with.
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    static const BlendFunc ALPHA_PREMULTIPLIED;
    // No blending: the source replaces the destination.
    static const BlendFunc DISABLE;
    static const BlendFunc ADDITIVE;
};

struct Vec3 {
    float x = 0.f, y = 0.f, z = 0.f;
    constexpr Vec3() = default;
    constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}
};

struct Tex2F {
    float u = 0.f, v = 0.f;
    constexpr Tex2F() = default;
    constexpr Tex2F(float uu, float vv) : u(uu), v(vv) {}
};

// One vertex in the node's local space: position, colour (straight alpha), texture
// coordinate (u right, v down, 0..1 over the texture).
struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};

struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};

} // namespace cocos2d
