// Geometry and colour value types of the design space (units, origin bottom-left, y up).
#pragma once

#include <cmath>
#include <cstdint>

namespace cocos2d {

class Vec2 {
public:
    float x = 0.f;
    float y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}

    void set(float xx, float yy) { x = xx; y = yy; }
    bool isZero() const { return x == 0.f && y == 0.f; }
    float length() const { return std::sqrt(x * x + y * y); }
    float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    float distanceSquared(const Vec2& o) const { return (*this - o).lengthSquared(); }
    float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    bool equals(const Vec2& o) const { return x == o.x && y == o.y; }
    bool fuzzyEquals(const Vec2& o, float tolerance) const
    {
        return std::fabs(x - o.x) <= tolerance && std::fabs(y - o.y) <= tolerance;
    }
    Vec2 getNormalized() const
    {
        float l = length();
        return l > 0.f ? Vec2(x / l, y / l) : Vec2();
    }

    constexpr Vec2 operator+(const Vec2& o) const { return Vec2(x + o.x, y + o.y); }
    constexpr Vec2 operator-(const Vec2& o) const { return Vec2(x - o.x, y - o.y); }
    constexpr Vec2 operator-() const { return Vec2(-x, -y); }
    constexpr Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    constexpr Vec2 operator/(float s) const { return Vec2(x / s, y / s); }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

    static const Vec2 ZERO;
    static const Vec2 ONE;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
    static const Vec2 ANCHOR_TOP_LEFT;
    static const Vec2 ANCHOR_BOTTOM_RIGHT;
    static const Vec2 ANCHOR_TOP_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_LEFT;
    static const Vec2 ANCHOR_MIDDLE_TOP;
    static const Vec2 ANCHOR_MIDDLE_BOTTOM;
};

inline Vec2 operator*(float s, const Vec2& v) { return v * s; }

using Point = Vec2;

class Size {
public:
    float width = 0.f;
    float height = 0.f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}

    void setSize(float w, float h) { width = w; height = h; }
    bool equals(const Size& o) const { return width == o.width && height == o.height; }
    constexpr Size operator*(float s) const { return Size(width * s, height * s); }
    constexpr Size operator/(float s) const { return Size(width / s, height / s); }
    constexpr Size operator+(const Size& o) const { return Size(width + o.width, height + o.height); }
    constexpr Size operator-(const Size& o) const { return Size(width - o.width, height - o.height); }
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }

    static const Size ZERO;
};

class Rect {
public:
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width / 2.f; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height / 2.f; }
    float getMaxY() const { return origin.y + size.height; }

    // Edges count as inside.
    bool containsPoint(const Vec2& p) const
    {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    bool intersectsRect(const Rect& r) const
    {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    bool equals(const Rect& r) const { return origin == r.origin && size == r.size; }
    bool operator==(const Rect& r) const { return equals(r); }

    static const Rect ZERO;
};

// A 4x4 matrix in column-major order; the engine uses it for 2D affine transforms
// (rotation, skew and scale in the upper-left 2x2, translation in m[12], m[13]).
class Mat4 {
public:
    float m[16];

    Mat4() : m{1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f} {}

    void setIdentity() { *this = Mat4(); }
    static Mat4 translation(float tx, float ty);

    Mat4 operator*(const Mat4& o) const;
    Mat4& operator*=(const Mat4& o) { *this = *this * o; return *this; }
    // this * o for an o that is a plane transform like a node's: only m[0], m[1],
    // m[4], m[5], m[12] and m[13] differ from the identity. The terms that o's
    // zeros and ones make trivial are left out; what remains is summed in the
    // same order, so the product is that of operator* (up to the sign of a zero).
    Mat4 timesPlane(const Mat4& o) const
    {
        Mat4 r;
        for (int row = 0; row < 4; ++row) {
            const float a = m[row], b = m[4 + row];
            r.m[row] = a * o.m[0] + b * o.m[1];
            r.m[4 + row] = a * o.m[4] + b * o.m[5];
            r.m[8 + row] = m[8 + row];
            r.m[12 + row] = a * o.m[12] + b * o.m[13] + m[12 + row];
        }
        return r;
    }

    // Applies the affine part to a point.
    Vec2 transformPoint(const Vec2& p) const
    {
        return Vec2(m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13]);
    }
    // The inverse of the affine part. A degenerate matrix (a collapsed axis) gets its
    // pseudo-inverse, so points mapped back stay finite: 0 on the collapsed axis.
    Mat4 getInversed() const;
    bool isIdentity() const;

    static const Mat4 IDENTITY;
};

// The axis-aligned box around a rectangle after an affine transform.
Rect RectApplyTransform(const Rect& rect, const Mat4& transform);

struct Color4B;
struct Color4F;

struct Color3B {
    uint8_t r = 0, g = 0, b = 0;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t rr, uint8_t gg, uint8_t bb) : r(rr), g(gg), b(bb) {}
    explicit Color3B(const Color4B& c);
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }

    static const Color3B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, ORANGE, GRAY, MAGENTA;
};

struct Color4B {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t rr, uint8_t gg, uint8_t bb, uint8_t aa) : r(rr), g(gg), b(bb), a(aa) {}
    constexpr Color4B(const Color3B& c, uint8_t aa) : r(c.r), g(c.g), b(c.b), a(aa) {}
    explicit Color4B(const Color4F& c);
    constexpr bool operator==(const Color4B& o) const
    {
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
    constexpr bool operator!=(const Color4B& o) const { return !(*this == o); }

    static const Color4B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, ORANGE, GRAY, MAGENTA;
};

struct Color4F {
    float r = 0.f, g = 0.f, b = 0.f, a = 0.f;
    constexpr Color4F() = default;
    constexpr Color4F(float rr, float gg, float bb, float aa) : r(rr), g(gg), b(bb), a(aa) {}
    explicit Color4F(const Color4B& c);
    explicit Color4F(const Color3B& c, float aa = 1.f);
    constexpr bool operator==(const Color4F& o) const
    {
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
    constexpr bool operator!=(const Color4F& o) const { return !(*this == o); }

    static const Color4F WHITE, BLACK, RED, GREEN, BLUE, YELLOW, ORANGE, GRAY, MAGENTA;
};

} // namespace cocos2d

#define CC_DEGREES_TO_RADIANS(d) ((d) * 0.01745329252f)
#define CC_RADIANS_TO_DEGREES(r) ((r) * 57.29577951f)
