/*
 * Fills textured or plain triangles into the pixel array of a target texture. drawTriangles checks
 * the buffers, turns vertices into pixel-space corners and hands each usable triangle to
 * fillTriangle, which tests pixel centres, interpolates, samples and blends. The coverage tests
 * rest on edge and ownsEdge, which together decide who gets a pixel lying on a shared border.
 * applyClip keeps the writable pixel range that bounds every fill, so it must have run for the
 * current clip before drawing. The target is retained for the rasterizer's lifetime, and its size
 * is read once, on construction.
 */
#include "render/CpuRasterizer.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "render/Texture2D.h"

namespace cocos2d {

namespace {

// The blend factors that weight can evaluate. Unknown marks any other GL value and makes
// fillTriangle fall back to alpha blending.
enum class Factor { Zero, One, SrcColor, OneMinusSrcColor, SrcAlpha, OneMinusSrcAlpha, DstAlpha,
                    OneMinusDstAlpha, DstColor, OneMinusDstColor, Unknown };

Factor toFactor(GLenum f)
{
    switch (f) {
    case GL_ZERO: return Factor::Zero;
    case GL_ONE: return Factor::One;
    case GL_SRC_COLOR: return Factor::SrcColor;
    case GL_ONE_MINUS_SRC_COLOR: return Factor::OneMinusSrcColor;
    case GL_SRC_ALPHA: return Factor::SrcAlpha;
    case GL_ONE_MINUS_SRC_ALPHA: return Factor::OneMinusSrcAlpha;
    case GL_DST_ALPHA: return Factor::DstAlpha;
    case GL_ONE_MINUS_DST_ALPHA: return Factor::OneMinusDstAlpha;
    case GL_DST_COLOR: return Factor::DstColor;
    case GL_ONE_MINUS_DST_COLOR: return Factor::OneMinusDstColor;
    default: return Factor::Unknown;
    }
}

// The weight of one channel under a blend factor; colours are 0..1, straight alpha.
float weight(Factor f, int channel, const float* src, const float* dst)
{
    switch (f) {
    case Factor::Zero: return 0.f;
    case Factor::One: return 1.f;
    case Factor::SrcColor: return src[channel];
    case Factor::OneMinusSrcColor: return 1.f - src[channel];
    case Factor::SrcAlpha: return src[3];
    case Factor::OneMinusSrcAlpha: return 1.f - src[3];
    case Factor::DstAlpha: return dst[3];
    case Factor::OneMinusDstAlpha: return 1.f - dst[3];
    case Factor::DstColor: return dst[channel];
    case Factor::OneMinusDstColor: return 1.f - dst[channel];
    case Factor::Unknown: break;
    }
    return 0.f;
}

// Converts 0..1 to a byte, rounding to nearest: 0.5 gives 127.5 + 0.5, so 128. The negated
// comparison also sends NaN to 0.
uint8_t toByte(float v)
{
    if (!(v > 0.f)) return 0;
    if (v >= 1.f) return 255;
    return static_cast<uint8_t>(v * 255.f + 0.5f);
}

struct Point2 {
    double x, y;
};

// Strict order by x, then y. Equal points are not before each other, so the swap in edge recurses
// at most once.
bool before(const Point2& a, const Point2& b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

// Twice the signed area of (a, b, p). Always evaluated with the endpoints in one
// fixed order, so that the two triangles sharing an edge get exactly opposite values.
double edge(const Point2& a, const Point2& b, const Point2& p)
{
    // Rounding could make the two directions differ slightly, leaving gaps or double hits along a
    // shared edge; computing one direction and negating it rules that out.
    if (before(b, a)) return -edge(b, a, p);
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// A pixel centre lying exactly on an edge belongs to only one of the two triangles
// sharing that edge: the one where the edge runs in this direction.
bool ownsEdge(const Point2& a, const Point2& b)
{
    // Reversing an edge flips the answer, so for two triangles wound alike, which walk their
    // common edge in opposite directions, exactly one owns it.
    return b.y > a.y || (b.y == a.y && b.x > a.x);
}

bool inside(double w, const Point2& a, const Point2& b)
{
    return w > 0.0 || (w == 0.0 && ownsEdge(a, b));
}

// Compares before converting, since casting a double outside the int range is undefined. NaN ends
// up as lo. A value in between is truncated, so callers round it first.
int clampToInt(double v, int lo, int hi)
{
    if (!(v > lo)) return lo;
    if (v >= hi) return hi;
    return static_cast<int>(v);
}

} // namespace

// A vertex ready for filling: position in pixels with y pointing down, colour as fractions, and
// texture coordinates.
struct CpuRasterizer::Corner {
    Point2 p;
    float color[4];  // 0..1
    float u, v;
};

CpuRasterizer::CpuRasterizer(Texture2D* target, float pixelsPerUnitX, float pixelsPerUnitY)
    : _target(target)
{
    CC_SAFE_RETAIN(_target);
    // A zero, negative or non-finite scale falls back to 1, which also keeps the divisions in
    // checkVisibility valid.
    _pxPerUnitX = std::isfinite(pixelsPerUnitX) && pixelsPerUnitX > 0.f ? pixelsPerUnitX : 1.f;
    _pxPerUnitY = std::isfinite(pixelsPerUnitY) && pixelsPerUnitY > 0.f ? pixelsPerUnitY : 1.f;
    if (_target) {
        _width = _target->getPixelsWide();
        _height = _target->getPixelsHigh();
    }
    // Sets the clip range up front; until this runs it is empty and drawTriangles would return
    // early.
    applyClip();
}

CpuRasterizer::~CpuRasterizer()
{
    CC_SAFE_RELEASE(_target);
}

bool CpuRasterizer::checkVisibility(const Mat4& transform, const Size& size) const
{
    // The comparison is made in world units, so the target's pixel size is divided by the scale
    // instead of scaling the box up.
    const Rect box = RectApplyTransform(Rect(Vec2::ZERO, size), transform);
    return box.intersectsRect(Rect(0.f, 0.f, static_cast<float>(_width) / _pxPerUnitX,
                                   static_cast<float>(_height) / _pxPerUnitY));
}

void CpuRasterizer::applyClip()
{
    _clipX0 = 0;
    _clipY0 = 0;
    _clipX1 = _width;
    _clipY1 = _height;
    Rect clip;
    if (!currentClip(clip)) return;
    // Pixels whose centres lie inside the clip rectangle.
    const double left = static_cast<double>(clip.getMinX()) * _pxPerUnitX;
    const double right = static_cast<double>(clip.getMaxX()) * _pxPerUnitX;
    // The y axis flips between world and pixels, so the clip's highest y becomes the top row.
    const double top = _height - static_cast<double>(clip.getMaxY()) * _pxPerUnitY;
    const double bottom = _height - static_cast<double>(clip.getMinY()) * _pxPerUnitY;
    // Pixel n has its centre at n + 0.5. A left edge of 2.5 gives 2, so that centre is included; a
    // right edge of 5.5 gives 5 as the exclusive end, so pixel 5 is left out. Neighbouring clip
    // rectangles therefore share no pixels.
    _clipX0 = clampToInt(std::ceil(left - 0.5), 0, _width);
    _clipX1 = clampToInt(std::ceil(right - 0.5), 0, _width);
    _clipY0 = clampToInt(std::ceil(top - 0.5), 0, _height);
    _clipY1 = clampToInt(std::ceil(bottom - 0.5), 0, _height);
}

void CpuRasterizer::drawTriangles(Texture2D* texture, const V3F_C4B_T2F* vertices, int vertexCount,
                                  const unsigned short* indices, int indexCount, const Mat4& transform,
                                  const BlendFunc& blend)
{
    if (!_target || !vertices || vertexCount <= 0 || !indices || indexCount < 3) return;
    // fillTriangle writes four bytes per pixel without further checks, so the array must cover the
    // full width times height.
    if (_target->getPixels().size() < static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * 4u)
        return;
    if (_clipX0 >= _clipX1 || _clipY0 >= _clipY1) return;
    if (texture) {
        // Sampling indexes the texels directly; a texture whose pixel data is absent or too short
        // draws nothing.
        const std::size_t need = static_cast<std::size_t>(std::max(0, texture->getPixelsWide())) *
                                 static_cast<std::size_t>(std::max(0, texture->getPixelsHigh())) * 4u;
        if (need == 0 || texture->getPixels().size() < need) return;
    }

    // One or two indices left over at the end are ignored. An index out of range or a non-finite
    // corner drops only its own triangle.
    for (int i = 0; i + 2 < indexCount; i += 3) {
        Corner corners[3];
        bool usable = true;
        for (int k = 0; k < 3 && usable; ++k) {
            const int index = indices[i + k];
            if (index >= vertexCount) {
                usable = false;
                break;
            }
            const V3F_C4B_T2F& v = vertices[index];
            const Vec2 world = transform.transformPoint(Vec2(v.vertices.x, v.vertices.y));
            Corner& c = corners[k];
            c.p = Point2{static_cast<double>(world.x) * _pxPerUnitX,
                         _height - static_cast<double>(world.y) * _pxPerUnitY};
            c.color[0] = v.colors.r / 255.f;
            c.color[1] = v.colors.g / 255.f;
            c.color[2] = v.colors.b / 255.f;
            c.color[3] = v.colors.a / 255.f;
            c.u = v.texCoords.u;
            c.v = v.texCoords.v;
            usable = std::isfinite(c.p.x) && std::isfinite(c.p.y) && std::isfinite(c.u) && std::isfinite(c.v);
        }
        if (usable) fillTriangle(corners[0], corners[1], corners[2], texture, blend);
    }
}

void CpuRasterizer::fillTriangle(const Corner& a, const Corner& b0, const Corner& c0, Texture2D* texture,
                                 const BlendFunc& blend)
{
    // The sign tells the winding and zero means the corners lie on one line, which covers no area.
    const double area = edge(a.p, b0.p, c0.p);
    if (area == 0.0) return;
    // Wind every triangle the same way, so "inside" is "all edge values >= 0".
    const Corner& b = area > 0.0 ? b0 : c0;
    const Corner& c = area > 0.0 ? c0 : b0;

    Factor srcFactor = toFactor(blend.src);
    Factor dstFactor = toFactor(blend.dst);
    if (srcFactor == Factor::Unknown || dstFactor == Factor::Unknown) {
        if (!_loggedBlend) {
            // Logged once per rasterizer, since the same factors may come back for each triangle.
            log("render texture: unsupported blend factors 0x%x, 0x%x; drawing with alpha blending",
                blend.src, blend.dst);
            _loggedBlend = true;
        }
        srcFactor = Factor::SrcAlpha;
        dstFactor = Factor::OneMinusSrcAlpha;
    }

    const double minX = std::min({a.p.x, b.p.x, c.p.x}), maxX = std::max({a.p.x, b.p.x, c.p.x});
    const double minY = std::min({a.p.y, b.p.y, c.p.y}), maxY = std::max({a.p.y, b.p.y, c.p.y});
    // The box holds only pixels whose centres can be covered. For x from 1.2 to 4.7 it runs from
    // ceil(0.7) = 1 up to, but not including, floor(4.2) + 1 = 5, so centres 1.5 to 4.5 are
    // tested.
    const int x0 = clampToInt(std::ceil(minX - 0.5), _clipX0, _clipX1);
    const int x1 = clampToInt(std::floor(maxX - 0.5) + 1.0, _clipX0, _clipX1);
    const int y0 = clampToInt(std::ceil(minY - 0.5), _clipY0, _clipY1);
    const int y1 = clampToInt(std::floor(maxY - 0.5) + 1.0, _clipY0, _clipY1);
    if (x0 >= x1 || y0 >= y1) return;
    // Counts triangles whose clipped box is not empty, even if no pixel centre turns out to be
    // inside.
    ++_triangles;

    const int tw = texture ? texture->getPixelsWide() : 0;
    const int th = texture ? texture->getPixelsHigh() : 0;
    const uint8_t* texels = texture ? texture->getPixels().data() : nullptr;
    uint8_t* out = _target->editPixels().data();

    for (int py = y0; py < y1; ++py) {
        for (int px = x0; px < x1; ++px) {
            const Point2 p{px + 0.5, py + 0.5};
            // Each value belongs to the corner opposite its edge: it is 0 on that edge and grows
            // towards the corner, so dividing by the sum gives the corner's share.
            const double wa = edge(b.p, c.p, p);
            const double wb = edge(c.p, a.p, p);
            const double wc = edge(a.p, b.p, p);
            if (!inside(wa, b.p, c.p) || !inside(wb, c.p, a.p) || !inside(wc, a.p, b.p)) continue;
            const double sum = wa + wb + wc;
            if (!(sum > 0.0)) continue;
            const float la = static_cast<float>(wa / sum), lb = static_cast<float>(wb / sum);
            // Taking the remainder keeps the three shares adding up to 1, apart from float
            // rounding.
            const float lc = 1.f - la - lb;

            float src[4];
            for (int ch = 0; ch < 4; ++ch) src[ch] = a.color[ch] * la + b.color[ch] * lb + c.color[ch] * lc;
            if (texels) {
                const float u = a.u * la + b.u * lb + c.u * lc;
                const float v = a.v * la + b.v * lb + c.v * lc;
                // With 4 texels across, u = 0.6 gives floor(2.4) = 2. u = 1 would give 4 and is
                // held at 3, so coordinates outside 0..1 repeat the border texel.
                const int tx = clampToInt(std::floor(static_cast<double>(u) * tw), 0, tw - 1);
                const int ty = clampToInt(std::floor(static_cast<double>(v) * th), 0, th - 1);
                const uint8_t* t = texels + (static_cast<std::size_t>(ty) * tw + tx) * 4u;
                for (int ch = 0; ch < 4; ++ch) src[ch] *= t[ch] / 255.f;
            }

            uint8_t* d = out + (static_cast<std::size_t>(py) * _width + px) * 4u;
            const float dst[4] = {d[0] / 255.f, d[1] / 255.f, d[2] / 255.f, d[3] / 255.f};
            for (int ch = 0; ch < 4; ++ch) {
                // Alpha goes through the same factors as colour. Source red 1 with alpha 0.5 over
                // opaque black, under source alpha and one minus source alpha, stores red 128 and
                // alpha 0.5 * 0.5 + 1 * 0.5 = 0.75, so 191.
                d[ch] = toByte(src[ch] * weight(srcFactor, ch, src, dst) + dst[ch] * weight(dstFactor, ch, src, dst));
            }
        }
    }
}

} // namespace cocos2d
