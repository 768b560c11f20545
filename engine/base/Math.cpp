/*
 * Implements the parts of the geometry and colour types that need more than a line: matrix
 * products and inverses, bounding boxes, colour conversions and the shared constants. Matrices are
 * stored by column, so m[col * 4 + row] is the indexing used throughout. Inverses are worked out
 * in double and narrowed to float only when stored.
 */
#include "base/Math.h"

#include <algorithm>
#include <cstring>

namespace cocos2d {

const Vec2 Vec2::ZERO(0.f, 0.f);
const Vec2 Vec2::ONE(1.f, 1.f);
// Anchors are fractions of width and height with y pointing up, so the top edge is y = 1.
const Vec2 Vec2::ANCHOR_MIDDLE(0.5f, 0.5f);
const Vec2 Vec2::ANCHOR_BOTTOM_LEFT(0.f, 0.f);
const Vec2 Vec2::ANCHOR_TOP_LEFT(0.f, 1.f);
const Vec2 Vec2::ANCHOR_BOTTOM_RIGHT(1.f, 0.f);
const Vec2 Vec2::ANCHOR_TOP_RIGHT(1.f, 1.f);
const Vec2 Vec2::ANCHOR_MIDDLE_RIGHT(1.f, 0.5f);
const Vec2 Vec2::ANCHOR_MIDDLE_LEFT(0.f, 0.5f);
const Vec2 Vec2::ANCHOR_MIDDLE_TOP(0.5f, 1.f);
const Vec2 Vec2::ANCHOR_MIDDLE_BOTTOM(0.5f, 0.f);

const Size Size::ZERO(0.f, 0.f);
const Rect Rect::ZERO(0.f, 0.f, 0.f, 0.f);
// Mat4's constructor is not constexpr, so this may be filled in during dynamic initialization;
// static initializers in other files must not rely on it, nor on isIdentity, which reads it.
const Mat4 Mat4::IDENTITY;

Mat4 Mat4::translation(float tx, float ty)
{
    Mat4 t;
    t.m[12] = tx;
    t.m[13] = ty;
    return t;
}

// The product applies o to a point first and then this matrix, so operand order matters.
Mat4 Mat4::operator*(const Mat4& o) const
{
    Mat4 r;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float s = 0.f;
            for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[col * 4 + k];
            r.m[col * 4 + row] = s;
        }
    }
    return r;
}

Mat4 Mat4::getInversed() const
{
    // Affine 2D: [a c tx; b d ty].
    const double a = m[0], b = m[1], c = m[4], d = m[5], tx = m[12], ty = m[13];
    double ia, ib, ic, id;
    const double det = a * d - b * c;
    const double scale = std::fabs(a) + std::fabs(b) + std::fabs(c) + std::fabs(d);
    // The determinant grows with the square of the scale, so the threshold does too. A uniform
    // scale of 0.001 has det 1e-6 against a limit of about 4e-18 and is still inverted normally.
    if (std::fabs(det) > 1e-12 * (scale * scale) && det != 0.0) {
        ia = d / det;
        ib = -b / det;
        ic = -c / det;
        id = a / det;
    } else {
        // Rank one or zero: Moore-Penrose pseudo-inverse, M^T / |M|^2.
        const double n2 = a * a + b * b + c * c + d * d;
        // An all-zero 2x2 part has no direction to map back, and dividing by n2 would give NaN.
        if (n2 <= 0.0) {
            ia = ib = ic = id = 0.0;
        } else {
            // The transpose swaps b and c. With a = 2 and the rest 0, n2 is 4 and ia is 0.5, so x
            // is halved and y maps to 0.
            ia = a / n2;
            ib = c / n2;
            ic = b / n2;
            id = d / n2;
        }
    }
    Mat4 r;
    r.m[0] = static_cast<float>(ia);
    r.m[1] = static_cast<float>(ib);
    r.m[4] = static_cast<float>(ic);
    r.m[5] = static_cast<float>(id);
    // The translation is undone after the 2x2 part is inverted, hence the old offset goes through
    // the new 2x2 and is negated.
    r.m[12] = static_cast<float>(-(ia * tx + ic * ty));
    r.m[13] = static_cast<float>(-(ib * tx + id * ty));
    return r;
}

bool Mat4::isIdentity() const
{
    // Compares bytes, so a matrix holding -0.f where the identity has 0.f does not count as
    // identity.
    return std::memcmp(m, IDENTITY.m, sizeof(m)) == 0;
}

Rect RectApplyTransform(const Rect& rect, const Mat4& t)
{
    const float x0 = rect.getMinX(), x1 = rect.getMaxX(), y0 = rect.getMinY(), y1 = rect.getMaxY();
    // Rotation or skew can make any corner the extreme one. A quarter turn takes the rectangle (0,
    // 0, 2, 1) to (-1, 0, 1, 2).
    const Vec2 corners[4] = {t.transformPoint(Vec2(x0, y0)), t.transformPoint(Vec2(x1, y0)),
                             t.transformPoint(Vec2(x0, y1)), t.transformPoint(Vec2(x1, y1))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Color3B::Color3B(const Color4B& c) : r(c.r), g(c.g), b(c.b) {}

namespace {
uint8_t toByte(float f)
{
    // Written as a negated test so that NaN also ends up as 0 instead of reaching the cast.
    if (!(f > 0.f)) return 0;
    if (f >= 1.f) return 255;
    // Adding 0.5 rounds to nearest: 0.5 gives 128. A byte divided by 255 and passed back through
    // here returns unchanged.
    return static_cast<uint8_t>(f * 255.f + 0.5f);
}
} // namespace

Color4B::Color4B(const Color4F& c) : r(toByte(c.r)), g(toByte(c.g)), b(toByte(c.b)), a(toByte(c.a)) {}
Color4F::Color4F(const Color4B& c) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
Color4F::Color4F(const Color3B& c, float aa) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(aa) {}

const Color3B Color3B::WHITE(255, 255, 255);
const Color3B Color3B::BLACK(0, 0, 0);
const Color3B Color3B::RED(255, 0, 0);
const Color3B Color3B::GREEN(0, 255, 0);
const Color3B Color3B::BLUE(0, 0, 255);
const Color3B Color3B::YELLOW(255, 255, 0);
const Color3B Color3B::ORANGE(255, 127, 0);
const Color3B Color3B::GRAY(166, 166, 166);
const Color3B Color3B::MAGENTA(255, 0, 255);

const Color4B Color4B::WHITE(255, 255, 255, 255);
const Color4B Color4B::BLACK(0, 0, 0, 255);
const Color4B Color4B::RED(255, 0, 0, 255);
const Color4B Color4B::GREEN(0, 255, 0, 255);
const Color4B Color4B::BLUE(0, 0, 255, 255);
const Color4B Color4B::YELLOW(255, 255, 0, 255);
const Color4B Color4B::ORANGE(255, 127, 0, 255);
const Color4B Color4B::GRAY(166, 166, 166, 255);
const Color4B Color4B::MAGENTA(255, 0, 255, 255);

const Color4F Color4F::WHITE(1, 1, 1, 1);
const Color4F Color4F::BLACK(0, 0, 0, 1);
const Color4F Color4F::RED(1, 0, 0, 1);
const Color4F Color4F::GREEN(0, 1, 0, 1);
const Color4F Color4F::BLUE(0, 0, 1, 1);
const Color4F Color4F::YELLOW(1, 1, 0, 1);
const Color4F Color4F::ORANGE(1, 0.5f, 0, 1);
const Color4F Color4F::GRAY(0.65f, 0.65f, 0.65f, 1);
const Color4F Color4F::MAGENTA(1, 0, 1, 1);

} // namespace cocos2d
