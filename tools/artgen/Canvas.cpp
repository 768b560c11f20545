/*
 * Draws anti-aliased pictures in memory from distance functions and saves them as PNG or JPEG. A
 * shape gives a point's signed distance to its edge in pixels, negative inside, so joining, moving
 * or outlining shapes is arithmetic on distances. Filling turns the distance at a pixel's centre
 * into coverage and blends the paint's colour into a float buffer with premultiplied alpha. Text
 * is first rendered into a small canvas of its own, then drawn like any other picture. Fonts stay
 * open between calls, so the font path must be set before the first text and the fonts closed
 * after the last.
 */
#include "Canvas.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

#include "render/Image.h"

namespace artgen {

namespace {

constexpr float kPi = 3.14159265358979f;

float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }
float length(Vec v) { return std::sqrt(v.x * v.x + v.y * v.y); }
float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
float radians(float deg) { return deg * kPi / 180.f; }

// Rises from 0 at e0 to 1 at e1 with level ends. The two edges must differ, since their difference
// is the divisor.
float smoothstep(float e0, float e1, float x)
{
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.f - 2.f * t);
}

float segmentDistance(Vec p, Vec a, Vec b)
{
    const Vec pa = p - a, ba = b - a;
    const float len2 = dot(ba, ba);
    // The position of the nearest point along the segment, held to 0..1 so that beyond an end the
    // distance is measured to that end. A segment of zero length counts as the point a.
    const float h = len2 > 0.f ? clamp01(dot(pa, ba) / len2) : 0.f;
    return length(pa - ba * h);
}

} // namespace

// Takes six hex digits without a leading sign: "f6c453" gives 246, 196 and 83, each divided by
// 255. The colour is not premultiplied; blend does that.
Color hex(const char* rrggbb, float alpha)
{
    const unsigned long v = std::strtoul(rrggbb, nullptr, 16);
    return {((v >> 16) & 0xff) / 255.f, ((v >> 8) & 0xff) / 255.f, (v & 0xff) / 255.f, alpha};
}

Color mix(Color a, Color b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color withAlpha(Color c, float alpha)
{
    c.a = alpha;
    return c;
}

// Positive t moves towards white, negative towards black. The target carries c's own alpha, so the
// mix leaves the transparency unchanged.
Color shade(Color c, float t)
{
    const Color target = t >= 0.f ? Color{1.f, 1.f, 1.f, c.a} : Color{0.f, 0.f, 0.f, c.a};
    return mix(c, target, std::fabs(t));
}

// ---- shapes ----------------------------------------------------------------------

Shape circle(Vec centre, float radius)
{
    return [=](Vec p) { return length(p - centre) - radius; };
}

Shape ellipse(Vec centre, float rx, float ry)
{
    // Scaled distance: close to the true distance near the edge, which is all the
    // smoothing needs.
    return [=](Vec p) {
        const Vec q{(p.x - centre.x) / rx, (p.y - centre.y) / ry};
        const float k = length(q);
        // At the centre the gradient below would divide by zero, so the depth is given directly as
        // the smaller radius.
        if (k == 0.f) return -std::min(rx, ry);
        // Dividing by the gradient's length turns the scaled distance back into pixels. With rx 20
        // and ry 10, a point 25 to the right has k = 1.25 and gradient 0.05, so the result is 0.25
        // / 0.05 = 5.
        const Vec grad{q.x / (rx * k), q.y / (ry * k)};
        return (k - 1.f) / length(grad);
    };
}

Shape roundRect(Vec centre, float halfW, float halfH, float radius)
{
    // A radius beyond the shorter half side is cut down to it, which gives a pill with fully round
    // ends.
    radius = std::min(radius, std::min(halfW, halfH));
    return [=](Vec p) {
        // Measured from the inner box that the corner arcs are centred on. For half sides 50 and
        // 20 with radius 10, a point 55 to the right has qx = 15 and qy = -10, so the result is 15
        // - 10 = 5.
        const float qx = std::fabs(p.x - centre.x) - (halfW - radius);
        const float qy = std::fabs(p.y - centre.y) - (halfH - radius);
        const float outside = length({std::max(qx, 0.f), std::max(qy, 0.f)});
        return outside + std::min(std::max(qx, qy), 0.f) - radius;
    };
}

Shape segment(Vec a, Vec b, float width)
{
    return [=](Vec p) { return segmentDistance(p, a, b) - width * 0.5f; };
}

Shape polyline(const std::vector<Vec>& points, float width)
{
    return [=](Vec p) {
        // With no points the distance stays huge and nothing is drawn; a single point becomes a
        // round dot.
        float d = 1e9f;
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
            d = std::min(d, segmentDistance(p, points[i], points[i + 1]));
        if (points.size() == 1) d = length(p - points[0]);
        return d - width * 0.5f;
    };
}

Shape polygon(const std::vector<Vec>& v)
{
    // The closure keeps its own copy of the corners, so callers such as star may pass a local
    // vector.
    return [=](Vec p) {
        if (v.size() < 3) return 1e9f;
        float d = 1e9f;
        bool inside = false;
        for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
            d = std::min(d, segmentDistance(p, v[j], v[i]));
            // Even-odd test with a ray to the right. Comparing strictly on one side counts a
            // shared corner once, and it leaves out horizontal edges, whose zero height would be
            // the divisor on the next line.
            const bool crosses = (v[i].y > p.y) != (v[j].y > p.y);
            if (crosses && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x) inside = !inside;
        }
        return inside ? -d : d;
    };
}

Shape star(Vec centre, float outer, float inner, int points, float rotationDeg)
{
    std::vector<Vec> v;
    for (int i = 0; i < points * 2; ++i) {
        const float r = (i % 2 == 0) ? outer : inner;
        // Corners alternate between outer and inner, clockwise from the top. Five points make ten
        // corners, 36 degrees apart.
        const float a = radians(rotationDeg + 180.f * i / points);
        v.push_back({centre.x + r * std::sin(a), centre.y - r * std::cos(a)});
    }
    return polygon(v);
}

Shape arc(Vec centre, float radius, float a0, float a1, float width)
{
    const float span = a1 - a0;
    auto pointAt = [=](float deg) {
        return Vec{centre.x + radius * std::sin(radians(deg)), centre.y - radius * std::cos(radians(deg))};
    };
    const Vec e0 = pointAt(a0), e1 = pointAt(a1);
    return [=](Vec p) {
        const Vec q = p - centre;
        // Degrees clockwise from straight up, matching pointAt: a point directly to the right
        // gives 90.
        float angle = std::atan2(q.x, -q.y) * 180.f / kPi;
        // Degrees past the start, wrapped to 0..360 so an arc may cross the top. With a0 = 300 and
        // a1 = 420, a point at 10 gives 430, wrapped to 70, which is within the span of 120.
        const float t = std::fmod(angle - a0 + 720.f, 360.f);
        if (span >= 360.f || t <= span) return std::fabs(length(q) - radius) - width * 0.5f;
        // Outside the span the nearest part is one of the two ends, which gives the stroke round
        // caps.
        return std::min(length(p - e0), length(p - e1)) - width * 0.5f;
    };
}

Shape unite(Shape a, Shape b)
{
    return [=](Vec p) { return std::min(a(p), b(p)); };
}

Shape subtract(Shape a, Shape b)
{
    // Negating b swaps its inside and outside, so the maximum keeps what is in a but not in b.
    return [=](Vec p) { return std::max(a(p), -b(p)); };
}

Shape intersect(Shape a, Shape b)
{
    return [=](Vec p) { return std::max(a(p), b(p)); };
}

Shape outline(Shape s, float width)
{
    // The band is centred on the edge: a width of 4 covers 2 px inside and 2 px outside.
    return [=](Vec p) { return std::fabs(s(p)) - width * 0.5f; };
}

Shape grow(Shape s, float by)
{
    return [=](Vec p) { return s(p) - by; };
}

// Scales, then rotates, then moves. With scale 2, rotation 90 and at (100, 100), the local point
// (10, 0) lands on (100, 120).
Vec placePoint(Vec local, Place p)
{
    const float c = std::cos(radians(p.rotation)), s = std::sin(radians(p.rotation));
    // Clockwise on screen with y down is the usual counter-clockwise formula.
    const Vec scaled = local * p.scale;
    return {p.at.x + scaled.x * c - scaled.y * s, p.at.y + scaled.x * s + scaled.y * c};
}

Shape placed(Shape local, Place p)
{
    const float c = std::cos(radians(p.rotation)), s = std::sin(radians(p.rotation));
    const float scale = p.scale == 0.f ? 1e-6f : p.scale;
    // Undoes the placement to ask the local shape, then multiplies by the scale so the distance is
    // in canvas pixels again. Without that, the soft edge would widen or narrow with the scale.
    return [=](Vec q) {
        const Vec d = q - p.at;
        const Vec l{(d.x * c + d.y * s) / scale, (-d.x * s + d.y * c) / scale};
        return local(l) * scale;
    };
}

// ---- paints ----------------------------------------------------------------------

Paint solid(Color c)
{
    return [=](Vec) { return c; };
}

Paint vertical(Color top, Color bottom, float y0, float y1)
{
    return [=](Vec p) { return mix(top, bottom, clamp01((p.y - y0) / (y1 - y0))); };
}

Paint radial(Color inner, Color outer, Vec centre, float radius)
{
    return [=](Vec p) { return mix(inner, outer, clamp01(length(p - centre) / radius)); };
}

// ---- canvas ----------------------------------------------------------------------

Canvas::Canvas(int width, int height) : _w(width), _h(height), _px(static_cast<std::size_t>(width) * height * 4, 0.f)
{
}

// Source-over blending: c is not premultiplied, the stored pixel is. White at half coverage on an
// empty pixel gives alpha 0.5, and a second time 0.5 + 0.5 * 0.5 = 0.75. The caller keeps x and y
// inside the canvas.
void Canvas::blend(int x, int y, Color c, float coverage)
{
    const float a = clamp01(c.a * coverage);
    if (a <= 0.f) return;
    float* px = &_px[(static_cast<std::size_t>(y) * _w + x) * 4];
    const float keep = 1.f - a;
    px[0] = c.r * a + px[0] * keep;
    px[1] = c.g * a + px[1] * keep;
    px[2] = c.b * a + px[2] * keep;
    px[3] = a + px[3] * keep;
}

// Runs `visit` on every pixel of the blocks of 8 x 8 pixels that may lie within
// `reach` of the shape. The shapes' distances never grow faster than the distance
// itself (the approximate ones by less than twice), so a block whose centre is
// further than twice its half diagonal plus the reach can be skipped.
template <class Visit>
void forNearPixels(int w, int h, const Shape& shape, float reach, Visit visit)
{
    constexpr int kBlock = 8;
    // The half diagonal of a block is about 5.66, so with fill's reach of 1 a block is skipped
    // when its centre is more than about 12.3 px outside.
    const float skip = 2.f * (kBlock * 0.7072f) + reach;
    for (int by = 0; by < h; by += kBlock) {
        for (int bx = 0; bx < w; bx += kBlock) {
            const int ex = std::min(bx + kBlock, w), ey = std::min(by + kBlock, h);
            if (shape({(bx + ex) * 0.5f, (by + ey) * 0.5f}) > skip) continue;
            for (int y = by; y < ey; ++y)
                for (int x = bx; x < ex; ++x) visit(x, y);
        }
    }
}

void Canvas::fill(const Shape& shape, const Paint& paint, float opacity)
{
    forNearPixels(_w, _h, shape, 1.f, [&](int x, int y) {
        const Vec p{x + 0.5f, y + 0.5f};
        // An edge through the pixel's centre gives half coverage; half a pixel further in gives
        // full, half a pixel further out none.
        const float coverage = clamp01(0.5f - shape(p));
        if (coverage > 0.f) blend(x, y, paint(p), coverage * opacity);
    });
}

void Canvas::stroke(const Shape& shape, Color c, float width, float opacity)
{
    fill(outline(shape, width), c, opacity);
}

void Canvas::shadow(const Shape& shape, Vec offset, float blur, Color c)
{
    // Subtracting the offset from the point moves the shape by it. The captures are references, so
    // this closure must not outlive the call.
    const Shape moved = [&](Vec p) { return shape(p - offset); };
    forNearPixels(_w, _h, moved, blur + 1.f, [&](int x, int y) {
        // Full at blur pixels inside the edge, half on it, gone at blur pixels outside, which is
        // why the search above reaches that far.
        const float coverage = 1.f - smoothstep(-blur, blur, moved({x + 0.5f, y + 0.5f}));
        if (coverage > 0.f) blend(x, y, c, coverage);
    });
}

Color Canvas::samplePremultiplied(float x, float y) const
{
    // Bilinear between pixel centres; transparent outside.
    x -= 0.5f;
    // Pixel centres lie at half coordinates. After the shift, x = 3 becomes 2.5 and takes half
    // each of pixels 2 and 3.
    y -= 0.5f;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    Color out{0.f, 0.f, 0.f, 0.f};
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            const int sx = x0 + i, sy = y0 + j;
            if (sx < 0 || sy < 0 || sx >= _w || sy >= _h) continue;
            const float w = (i ? fx : 1.f - fx) * (j ? fy : 1.f - fy);
            const float* px = &_px[(static_cast<std::size_t>(sy) * _w + sx) * 4];
            out.r += px[0] * w;
            out.g += px[1] * w;
            out.b += px[2] * w;
            out.a += px[3] * w;
        }
    }
    return out;
}

// Puts the source's centre at p.at and maps each target pixel back into the source, so rotation
// and enlargement leave no holes. The source must be another canvas, as it is read while this one
// is written.
void Canvas::draw(const Canvas& source, Place p, float opacity)
{
    const float c = std::cos(radians(p.rotation)), s = std::sin(radians(p.rotation));
    const float scale = p.scale == 0.f ? 1e-6f : p.scale;
    const Vec half{source.width() * 0.5f, source.height() * 0.5f};
    for (int y = 0; y < _h; ++y) {
        for (int x = 0; x < _w; ++x) {
            const Vec d = Vec{x + 0.5f, y + 0.5f} - p.at;
            const Vec l{(d.x * c + d.y * s) / scale + half.x, (-d.x * s + d.y * c) / scale + half.y};
            if (l.x < -1.f || l.y < -1.f || l.x > source.width() + 1.f || l.y > source.height() + 1.f) continue;
            const Color pm = source.samplePremultiplied(l.x, l.y);
            const float a = pm.a * opacity;
            if (a <= 0.f) continue;
            float* px = &_px[(static_cast<std::size_t>(y) * _w + x) * 4];
            const float keep = 1.f - a;
            // The sample is already premultiplied, so only the opacity is applied, not the alpha
            // again.
            px[0] = pm.r * opacity + px[0] * keep;
            px[1] = pm.g * opacity + px[1] * keep;
            px[2] = pm.b * opacity + px[2] * keep;
            px[3] = a + px[3] * keep;
        }
    }
}

// Visits the whole canvas rather than nearby blocks, because pixels far outside the shape must be
// cleared. Scaling all four channels keeps them premultiplied.
void Canvas::clipTo(const Shape& shape)
{
    for (int y = 0; y < _h; ++y) {
        for (int x = 0; x < _w; ++x) {
            const float coverage = clamp01(0.5f - shape({x + 0.5f, y + 0.5f}));
            float* px = &_px[(static_cast<std::size_t>(y) * _w + x) * 4];
            for (int k = 0; k < 4; ++k) px[k] *= coverage;
        }
    }
}

std::vector<unsigned char> Canvas::rgba() const
{
    std::vector<unsigned char> out(_px.size());
    for (std::size_t i = 0; i < _px.size(); i += 4) {
        const float a = clamp01(_px[i + 3]);
        const unsigned char alpha = static_cast<unsigned char>(std::lround(a * 255.f));
        // Also keeps the division below away from an alpha of zero.
        if (alpha == 0) continue;  // fully transparent pixels stay 0, 0, 0, 0
        for (int k = 0; k < 3; ++k)
            out[i + k] = static_cast<unsigned char>(std::lround(clamp01(_px[i + k] / a) * 255.f));
        out[i + 3] = alpha;
    }
    return out;
}

bool Canvas::savePNG(const std::string& path) const
{
    const std::vector<unsigned char> bytes = rgba();
    return cocos2d::image::savePNG(path, bytes.data(), _w, _h);
}

bool Canvas::saveJPG(const std::string& path, int quality) const
{
    // Flattened onto black: a JPEG has no alpha.
    std::vector<unsigned char> bytes(static_cast<size_t>(_w) * _h * 3);
    for (size_t i = 0, n = static_cast<size_t>(_w) * _h; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            bytes[i * 3 + k] = static_cast<unsigned char>(std::lround(clamp01(_px[i * 4 + k]) * 255.f));
    // The surface borrows the bytes instead of copying them, so the vector must live until the
    // surface is freed.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(bytes.data(), _w, _h, 24, _w * 3, SDL_PIXELFORMAT_RGB24);
    if (!surface) return false;
    const bool ok = IMG_SaveJPG(surface, path.c_str(), quality) == 0;
    SDL_FreeSurface(surface);
    return ok;
}

// ---- text ------------------------------------------------------------------------

namespace {

std::string& fontFile()
{
    static std::string path;
    return path;
}

std::map<std::pair<int, bool>, TTF_Font*>& openFonts()
{
    static std::map<std::pair<int, bool>, TTF_Font*> fonts;
    return fonts;
}

TTF_Font* fontAt(int pixelSize, bool bold)
{
    auto& fonts = openFonts();
    const auto key = std::make_pair(pixelSize, bold);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
    TTF_Font* font = TTF_OpenFont(fontFile().c_str(), pixelSize);
    if (font) {
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        if (bold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    }
    // A font that failed to open is remembered as null and not tried again until closeFonts
    // empties the cache. The key holds no path, so a later setFontFile does not affect sizes
    // already opened.
    fonts[key] = font;
    return font;
}

} // namespace

void setFontFile(const std::string& path) { fontFile() = path; }

// Fonts are closed while the library is still running, and the cache is emptied so no closed font
// is handed out. Later text starts the library again.
void closeFonts()
{
    for (auto& entry : openFonts()) {
        if (entry.second) TTF_CloseFont(entry.second);
    }
    openFonts().clear();
    if (TTF_WasInit()) TTF_Quit();
}

bool textReady(std::string& error)
{
    if (!fontAt(20, false)) {
        error = std::string("cannot open the font ") + fontFile() + ": " + TTF_GetError();
        return false;
    }
    return true;
}

Canvas text(const std::string& utf8, float pixelSize, Color c, bool bold)
{
    TTF_Font* font = fontAt(static_cast<int>(std::lround(pixelSize)), bold);
    // An empty text or a failure gives one transparent pixel, so callers can draw the result
    // without a check.
    if (!font || utf8.empty()) return Canvas(1, 1);
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) return Canvas(1, 1);
    // This format has its bytes in the order R, G, B, A on every platform, so the alpha read below
    // is byte 3 of each pixel.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!s) return Canvas(1, 1);
    // The colour with the glyphs' coverage as alpha.
    Canvas glyphs(s->w, s->h);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        // Rows are stepped by pitch, since a surface may pad them beyond width * 4.
        const unsigned char* row = static_cast<const unsigned char*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) glyphs.blend(x, y, c, row[x * 4 + 3] / 255.f);
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return glyphs;
}

// The text is centred on the given point and turns around it, because draw places a picture by its
// centre.
void drawText(Canvas& canvas, const std::string& utf8, Vec centre, float pixelSize, Color c, bool bold,
              float rotation)
{
    const Canvas t = text(utf8, pixelSize, c, bold);
    canvas.draw(t, {centre, 1.f, rotation});
}

} // namespace artgen
