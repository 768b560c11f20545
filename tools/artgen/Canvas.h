// Drawing for the art generator: an RGBA canvas filled with anti-aliased shapes
// given as signed distance functions, gradients, soft shadows, TrueType text and
// PNG output.
//
// Coordinates are pixels with the origin at the top-left corner and y down (the
// way pictures are stored). A shape is a function from a point to its signed
// distance in pixels: negative inside, positive outside. The edge is smoothed
// over one pixel, so every shape comes out anti-aliased.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace artgen {

struct Vec {
    float x = 0.f, y = 0.f;
};
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline Vec operator*(Vec a, float s) { return {a.x * s, a.y * s}; }

// A colour with straight alpha, each channel 0..1.
struct Color {
    float r = 0.f, g = 0.f, b = 0.f, a = 1.f;
};
// "rrggbb" hexadecimal, with an optional alpha 0..1.
Color hex(const char* rrggbb, float alpha = 1.f);
Color mix(Color a, Color b, float t);
Color withAlpha(Color c, float alpha);
// Lighter (t > 0, towards white) or darker (t < 0, towards black).
Color shade(Color c, float t);

using Shape = std::function<float(Vec)>;
using Paint = std::function<Color(Vec)>;

// ---- shapes ------------------------------------------------------------------
Shape circle(Vec centre, float radius);
Shape ellipse(Vec centre, float rx, float ry);
// A rectangle given by its centre and half sizes, with rounded corners.
Shape roundRect(Vec centre, float halfW, float halfH, float radius);
// A stroke of the given width along a segment, with round ends.
Shape segment(Vec a, Vec b, float width);
// A stroke along connected segments, with round joins and ends.
Shape polyline(const std::vector<Vec>& points, float width);
// A closed polygon (any winding).
Shape polygon(const std::vector<Vec>& points);
// A star of `points` tips around the centre.
Shape star(Vec centre, float outer, float inner, int points, float rotationDeg = 0.f);
// An arc stroke from angle a0 to a1 (degrees, clockwise from 12 o'clock).
Shape arc(Vec centre, float radius, float a0, float a1, float width);

Shape unite(Shape a, Shape b);
Shape subtract(Shape a, Shape b);
Shape intersect(Shape a, Shape b);
// The outline of a shape as a band of the given width centred on its edge.
Shape outline(Shape s, float width);
// The shape grown (positive) or shrunk (negative) by the distance.
Shape grow(Shape s, float by);

// Places a shape drawn around the origin: scaled, rotated (degrees, clockwise)
// and moved to `at`.
struct Place {
    Vec at;
    float scale = 1.f;
    float rotation = 0.f;
};
Shape placed(Shape local, Place p);
// A point of local coordinates under the placement.
Vec placePoint(Vec local, Place p);

// ---- paints --------------------------------------------------------------------
Paint solid(Color c);
// From `top` at y0 to `bottom` at y1, constant outside.
Paint vertical(Color top, Color bottom, float y0, float y1);
// From `inner` at the centre to `outer` at the radius.
Paint radial(Color inner, Color outer, Vec centre, float radius);

// ---- the canvas ----------------------------------------------------------------
class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return _w; }
    int height() const { return _h; }

    // Source-over filling of the shape, its edge anti-aliased.
    void fill(const Shape& shape, const Paint& paint, float opacity = 1.f);
    void fill(const Shape& shape, Color c, float opacity = 1.f) { fill(shape, solid(c), opacity); }
    // A stroke of the shape's edge.
    void stroke(const Shape& shape, Color c, float width, float opacity = 1.f);
    // A soft shadow of the shape, moved by `offset` and blurred over `blur` pixels.
    void shadow(const Shape& shape, Vec offset, float blur, Color c);
    // Draws another canvas through the placement (its centre goes to `p.at`), with
    // bilinear sampling.
    void draw(const Canvas& source, Place p, float opacity = 1.f);
    // Keeps only the parts of the picture inside the shape.
    void clipTo(const Shape& shape);

    // Straight-alpha RGBA bytes, rows top to bottom.
    std::vector<unsigned char> rgba() const;
    bool savePNG(const std::string& path) const;
    // Baseline JPEG of the given quality (1-100), the picture flattened onto black.
    bool saveJPG(const std::string& path, int quality = 90) const;

    // Premultiplied sample, for drawing one canvas into another.
    Color samplePremultiplied(float x, float y) const;
    // Source-over of one pixel with the colour at the given coverage (0..1).
    void blend(int x, int y, Color c, float coverage);

private:

    int _w, _h;
    std::vector<float> _px;  // premultiplied r, g, b, a
};

// ---- text ----------------------------------------------------------------------
// The TrueType font used for every label (a file path); set once at start.
void setFontFile(const std::string& path);
// Closes the fonts opened for labels.
void closeFonts();
// The text rendered in one colour on a transparent canvas just large enough for it
// (an empty canvas of 1 x 1 when the text cannot be rendered).
Canvas text(const std::string& utf8, float pixelSize, Color c, bool bold = false);
// Draws the text centred at the point.
void drawText(Canvas& canvas, const std::string& utf8, Vec centre, float pixelSize, Color c, bool bold = false,
              float rotation = 0.f);

// Whether the text library and font are usable; with the reason when not.
bool textReady(std::string& error);

} // namespace artgen
