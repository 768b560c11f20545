// The pictures of the demo lectures' drag pages: cards to drag, the targets and
// slots they go onto, and the corner cards. Showcase 1101 sorts shapes into two
// boxes (1.7), matches numbers to groups (1.8) and fills numbered slots (3.1);
// 1103 "Sorting" sorts by colour, fills balloons from a question, makes a pattern
// and finds shadows; 1104 "Moles" puts moles to bed, counts them, lines them up
// and fills their holes from a question. Each lecture's pictures lie in its own
// package folder ("Demo/<id>/img/").
//
// The page shows a picture at its pixel size, so each is drawn at the size its
// layout ("Topic5xx.csb") gives the node. A card that snaps onto a slot lands on
// the slot's centre: the slots keep their centre free (a dashed frame) and draw
// what the pupil reads (dots, moles, a flag) above it. Corner cards show how a
// task works on an example that is not on the page, never the page's answer.
#include <cmath>
#include <string>
#include <vector>

#include "Art.h"

namespace artgen {

namespace {

using namespace palette;

Color orange() { return hex("f08c1a"); }
Color grass() { return hex("3fa55a"); }
Color violetInk() { return hex("7b5fc0"); }
Color moleBrown() { return hex("8a6248"); }

// A white card filling the canvas (6 px margin) with a soft shadow and a rim.
void card(Canvas& c, Color rim, Color top = hex("ffffff"), Color bottom = hex("fffaf1"))
{
    const float w = c.width(), h = c.height();
    const Shape body = roundRect({w * 0.5f, h * 0.5f - 2.f}, w * 0.5f - 6.f, h * 0.5f - 7.f, std::min(w, h) * 0.12f);
    c.shadow(body, {0.f, 3.f}, 4.f, hex("1b2a3a", 0.22f));
    c.fill(body, vertical(top, bottom, 0.f, h));
    c.stroke(grow(body, -2.f), rim, 4.f);
}

// A dashed rounded frame: where a card goes.
void dashedFrame(Canvas& c, Vec centre, float halfW, float halfH, Color colour)
{
    const float r = 14.f;
    const Shape band = outline(roundRect(centre, halfW, halfH, r), 4.f);
    // Dashes along the frame: keep every other 16 px step of the perimeter angle.
    const Shape gaps = [centre, halfW, halfH](Vec p) {
        const float along = (std::abs(p.x - centre.x) / halfW > std::abs(p.y - centre.y) / halfH)
                                ? (p.y - centre.y)
                                : (p.x - centre.x);
        const float phase = std::fmod(std::abs(along) + 4.f, 22.f);
        return phase < 12.f ? -1.f : 1.f;
    };
    c.fill(intersect(band, gaps), colour);
}

Shape triangleShape(Vec o, float r, float rotation = 0.f)
{
    const Shape t = grow(polygon({{0.f, -r * 0.92f}, {r * 1.02f, r * 0.8f}, {-r * 1.02f, r * 0.8f}}), r * 0.06f);
    return placed(t, {o, 1.f, rotation});
}

Shape squareShape(Vec o, float r, float rotation = 0.f)
{
    return placed(roundRect({0.f, 0.f}, r * 0.86f, r * 0.86f, r * 0.1f), {o, 1.f, rotation});
}

// A shape lit from above with a darker edge.
void solidShape(Canvas& c, const Shape& s, Color base, float top, float bottom)
{
    c.shadow(s, {0.f, 3.f}, 4.f, hex("1b2a3a", 0.22f));
    c.fill(s, vertical(shade(base, 0.22f), base, top, bottom));
    c.stroke(grow(s, -1.5f), shade(base, -0.22f), 3.f);
}

// A card of one shape: 0 circle, 1 triangle, 2 square.
Canvas shapeCard(int size, int form, Color colour, float scale = 1.f, float rotation = 0.f)
{
    Canvas c(size, size);
    card(c, hex("e8dcc4"));
    const Vec o{size * 0.5f, size * 0.5f};
    const float r = size * 0.3f * scale;
    const Shape s = form == 0 ? circle(o, r) : (form == 1 ? triangleShape(o + Vec{0.f, r * 0.08f}, r, rotation)
                                                         : squareShape(o, r, rotation));
    solidShape(c, s, colour, o.y - r, o.y + r);
    return c;
}

// A numeral card, the digit alone.
Canvas numeralCard(int n, int size)
{
    Canvas c(size, size);
    card(c, hex("e8dcc4"));
    const Color colours[] = {ink(), hex("e76f9a"), sky(), grass(), berry(), orange()};
    drawText(c, std::to_string(n), {size * 0.5f, size * 0.5f - 2.f}, size * 0.58f, colours[n % 6], true);
    return c;
}

// A shiny ball.
void ball(Canvas& c, Vec o, float r, Color colour)
{
    c.shadow(circle(o, r), {0.f, 2.f}, 3.f, hex("1b2a3a", 0.2f));
    c.fill(circle(o, r), radial(shade(colour, 0.35f), colour, o + Vec{-r * 0.35f, -r * 0.4f}, r * 1.4f));
    c.fill(circle(o + Vec{-r * 0.35f, -r * 0.38f}, r * 0.22f), hex("ffffff"), 0.6f);
}

// n dots in one row, centred at the point.
void dotRow(Canvas& c, int n, Vec centre, float r, Color colour)
{
    for (int i = 0; i < n; ++i) ball(c, {centre.x + (i - (n - 1) * 0.5f) * r * 2.6f, centre.y}, r, colour);
}

// A mole's head and shoulders around o, `s` times 100 px across.
void mole(Canvas& c, Vec o, float s, bool asleep = false)
{
    const Shape body = unite(ellipse(o + Vec{0.f, 8.f * s}, 46.f * s, 40.f * s), circle(o + Vec{0.f, -10.f * s}, 36.f * s));
    c.shadow(body, {0.f, 3.f * s}, 4.f * s, hex("3a2414", 0.3f));
    c.fill(body, vertical(hex("a57b5c"), moleBrown(), o.y - 46.f * s, o.y + 48.f * s));
    c.fill(ellipse(o + Vec{0.f, 22.f * s}, 26.f * s, 20.f * s), hex("d9b899"));
    c.fill(ellipse(o + Vec{0.f, 4.f * s}, 12.f * s, 9.f * s), hex("f08aa0"));
    c.fill(circle(o + Vec{-3.f * s, 1.f * s}, 3.f * s), hex("ffffff"), 0.6f);
    for (float side : {-1.f, 1.f}) {
        const Vec eye = o + Vec{side * 16.f * s, -14.f * s};
        if (asleep) {
            c.fill(arc(eye, 6.f * s, 100.f, 260.f, 2.6f * s), ink());
        } else {
            c.fill(circle(eye, 5.f * s), ink());
            c.fill(circle(eye + Vec{-1.5f * s, -1.5f * s}, 1.6f * s), hex("ffffff"));
        }
        // Paws with claws.
        const Vec paw = o + Vec{side * 38.f * s, 34.f * s};
        c.fill(ellipse(paw, 15.f * s, 10.f * s), hex("f2c6b0"));
        for (int k = -1; k <= 1; ++k)
            c.fill(segment(paw + Vec{k * 6.f * s, -6.f * s}, paw + Vec{k * 7.f * s, -13.f * s}, 2.5f * s), hex("fff6ee"));
    }
}

// A hole in the ground: dark earth with a rim of soil.
void hole(Canvas& c, Vec o, float rx, float ry)
{
    c.fill(ellipse(o + Vec{0.f, 4.f}, rx + 12.f, ry + 10.f), hex("b98a5e"));
    c.fill(ellipse(o, rx, ry), vertical(hex("3b2618"), hex("5a3b25"), o.y - ry, o.y + ry));
}

// ---- the corner cards -----------------------------------------------------------------

// 170 x 170: a card with a small bulb badge ("how it works") and an example.
Canvas hintCard()
{
    Canvas c(170, 170);
    card(c, honey(), hex("fffdf4"), hex("fff3dc"));
    badge(c, {30.f, 30.f}, 18.f, honey());
    c.fill(circle({30.f, 27.f}, 8.f), hex("ffffff"));
    c.fill(roundRect({30.f, 38.f}, 4.f, 3.f, 1.5f), hex("ffffff"));
    return c;
}

// Circles go left, triangles right: two small boxes, each with its sign.
Canvas hintGroups()
{
    Canvas c = hintCard();
    for (int side = 0; side < 2; ++side) {
        const Vec o{52.f + side * 66.f, 104.f};
        const Shape box = roundRect(o, 28.f, 36.f, 8.f);
        c.fill(box, side == 0 ? hex("e3f1fc") : hex("e6f6e8"));
        c.stroke(box, side == 0 ? sky() : grass(), 3.f);
        if (side == 0) {
            solidShape(c, circle(o + Vec{0.f, -10.f}, 10.f), orange(), o.y - 20.f, o.y);
            solidShape(c, circle(o + Vec{0.f, 16.f}, 8.f), berry(), o.y + 8.f, o.y + 24.f);
        } else {
            solidShape(c, triangleShape(o + Vec{0.f, -10.f}, 11.f), violetInk(), o.y - 21.f, o.y);
            solidShape(c, triangleShape(o + Vec{0.f, 17.f}, 9.f), orange(), o.y + 8.f, o.y + 26.f);
        }
    }
    drawText(c, "sort", {108.f, 32.f}, 26.f, ink(), true);
    return c;
}

// As many dots as the number says: four dots over a "4".
Canvas hintCount()
{
    Canvas c = hintCard();
    drawText(c, "4", {110.f, 40.f}, 44.f, berry(), true);
    for (int i = 0; i < 4; ++i) ball(c, {(i % 2 == 0 ? 62.f : 108.f), 92.f + (i / 2) * 40.f}, 14.f, violetInk());
    return c;
}

// ---- 1101 -------------------------------------------------------------------------------

// 440 x 250: a box for one group, its sign and name in the header.
Canvas groupBox(const std::string& name, Color colour, int form)
{
    Canvas c(440, 250);
    const Shape body = roundRect({220.f, 126.f}, 212.f, 116.f, 24.f);
    c.shadow(body, {0.f, 4.f}, 6.f, hex("1b2a3a", 0.22f));
    c.fill(body, vertical(shade(colour, 0.86f), shade(colour, 0.74f), 10.f, 240.f));
    c.stroke(grow(body, -3.f), colour, 6.f);
    const Shape header = roundRect({220.f, 36.f}, 110.f, 22.f, 22.f);
    c.fill(header, colour);
    const Vec sign{140.f, 36.f};
    const Shape s = form == 0 ? circle(sign, 13.f) : triangleShape(sign + Vec{0.f, 1.f}, 14.f);
    c.fill(s, hex("ffffff"));
    drawText(c, name, {236.f, 36.f}, 28.f, hex("ffffff"), true);
    return c;
}

// 220 x 160: n balls on a tray, for the number cards to match.
Canvas ballGroup(int n, Color colour)
{
    Canvas c(220, 160);
    card(c, hex("cfe3f4"), hex("ffffff"), hex("f1f8fd"));
    if (n <= 3) {
        dotRow(c, n, {110.f, 80.f}, 24.f, colour);
    }
    return c;
}

// A slot of w x h with `dots` balls in its top strip above a dashed frame, or
// closed (grey, a bar across).
Canvas countSlot(int w, int h, int dots, bool closed, int moles = 0)
{
    Canvas c(w, h);
    if (closed) {
        card(c, hex("9aa7b4"), hex("dfe4e9"), hex("c9d1d9"));
        const Vec o{w * 0.5f, h * 0.5f};
        c.fill(circle(o, 34.f), hex("ffffff"), 0.7f);
        c.fill(segment(o + Vec{-20.f, -20.f}, o + Vec{20.f, 20.f}, 9.f), hex("7d8a97"));
        c.fill(segment(o + Vec{-20.f, 20.f}, o + Vec{20.f, -20.f}, 9.f), hex("7d8a97"));
        return c;
    }
    card(c, hex("e8dcc4"));
    const float stripY = (h * 0.5f - 60.f) * 0.5f + 6.f;
    if (moles > 0) {
        for (int i = 0; i < moles; ++i) mole(c, {w * 0.5f + (i - (moles - 1) * 0.5f) * 46.f, stripY}, 0.36f);
    } else {
        dotRow(c, dots, {w * 0.5f, stripY}, dots > 2 ? 13.f : 15.f, violetInk());
    }
    dashedFrame(c, {w * 0.5f, h * 0.5f}, 60.f, 60.f, hex("c4b59a"));
    return c;
}

// 170 x 150: an empty place under a group.
Canvas dropPlace(int w, int h)
{
    Canvas c(w, h);
    const Shape body = roundRect({w * 0.5f, h * 0.5f}, w * 0.5f - 6.f, h * 0.5f - 6.f, 18.f);
    c.fill(body, hex("ffffff"), 0.75f);
    dashedFrame(c, {w * 0.5f, h * 0.5f}, w * 0.5f - 10.f, h * 0.5f - 10.f, hex("a9bccd"));
    return c;
}

void draw1101(Output& out)
{
    const std::string dir = "Demo/1101/img/";
    // Cards 1, 3, 5 are circles, 2, 4, 6 triangles, in mixed colours and sizes so
    // that only the shape sorts them.
    out.save(shapeCard(120, 0, sky(), 1.f), dir + "SortCircleBlue.png");
    out.save(shapeCard(120, 1, grass(), 1.f), dir + "SortTriangleGreen.png");
    out.save(shapeCard(120, 0, orange(), 0.75f), dir + "SortCircleOrange.png");
    out.save(shapeCard(120, 1, berry(), 0.8f, 180.f), dir + "SortTrianglePink.png");
    out.save(shapeCard(120, 0, grass(), 0.9f), dir + "SortCircleGreen.png");
    out.save(shapeCard(120, 1, sky(), 0.95f, 90.f), dir + "SortTriangleBlue.png");
    out.save(groupBox("Circles", sky(), 0), dir + "BoxCircles.png");
    out.save(groupBox("Triangles", grass(), 1), dir + "BoxTriangles.png");
    out.save(hintGroups(), dir + "HintSort.png");

    for (int n : {1, 2, 3}) out.save(numeralCard(n, 110), dir + "Digit" + std::to_string(n) + ".png");
    // 3.1's cards are a size larger than 1.8's.
    for (int n : {1, 2, 3, 4}) out.save(numeralCard(n, 120), dir + "SlotDigit" + std::to_string(n) + ".png");
    out.save(ballGroup(2, berry()), dir + "Balls2.png");
    out.save(ballGroup(3, sky()), dir + "Balls3.png");
    out.save(ballGroup(1, orange()), dir + "Balls1.png");
    out.save(dropPlace(170, 150), dir + "DropPlace.png");
    out.save(hintCount(), dir + "HintCount.png");

    for (int n : {1, 2, 3}) out.save(countSlot(160, 230, n, false), dir + "DotSlot" + std::to_string(n) + ".png");
    out.save(countSlot(160, 230, 0, true), dir + "SlotClosed.png");
}

// ---- 1103 "Sorting" ---------------------------------------------------------------------

// 440 x 250: a basket of one colour with its name.
Canvas basket(const std::string& name, Color colour)
{
    Canvas c(440, 250);
    const Shape body = grow(polygon({{26.f, 70.f}, {414.f, 70.f}, {380.f, 236.f}, {60.f, 236.f}}), 6.f);
    c.shadow(body, {0.f, 4.f}, 6.f, hex("1b2a3a", 0.22f));
    c.fill(body, vertical(shade(colour, 0.55f), shade(colour, 0.35f), 70.f, 236.f));
    for (int i = 1; i < 5; ++i)
        c.fill(segment({40.f + i * 4.f, 70.f + i * 33.f}, {400.f - i * 4.f, 70.f + i * 33.f}, 3.f), shade(colour, 0.2f), 0.6f);
    c.stroke(grow(body, -3.f), shade(colour, -0.1f), 6.f);
    c.fill(arc({220.f, 78.f}, 150.f, -70.f, 70.f, 10.f), shade(colour, -0.1f));
    const Shape label = roundRect({220.f, 150.f}, 70.f, 26.f, 26.f);
    c.fill(label, hex("ffffff"), 0.92f);
    drawText(c, name, {220.f, 150.f}, 30.f, shade(colour, -0.25f), true);
    return c;
}

// A thing of one colour: 0 ball, 1 block, 2 star.
Canvas colourThing(int form, Color colour)
{
    Canvas c(110, 110);
    card(c, hex("e8dcc4"));
    const Vec o{55.f, 55.f};
    if (form == 0) {
        ball(c, o, 30.f, colour);
    } else if (form == 1) {
        solidShape(c, roundRect(o, 28.f, 24.f, 5.f), colour, 31.f, 79.f);
        c.fill(roundRect(o + Vec{0.f, -24.f}, 28.f, 3.f, 2.f), shade(colour, 0.4f), 0.6f);
    } else {
        solidShape(c, star(o, 34.f, 15.f, 5), colour, 21.f, 89.f);
    }
    return c;
}

// A splash of paint: a round splat with drops around it.
Canvas paintCard(Color colour)
{
    Canvas c(110, 110);
    card(c, hex("e8dcc4"));
    Shape splat = star({55.f, 55.f}, 34.f, 27.f, 9, 10.f);
    for (const Vec drop : {Vec{24.f, 30.f}, Vec{88.f, 34.f}, Vec{84.f, 84.f}, Vec{27.f, 80.f}})
        splat = unite(splat, circle(drop, 6.f));
    solidShape(c, grow(splat, 1.f), colour, 18.f, 92.f);
    c.fill(circle({46.f, 45.f}, 7.f), hex("ffffff"), 0.45f);
    return c;
}

// 160 x 160: a numbered place for a colour, or closed.
Canvas numberedPlace(int n, bool closed)
{
    if (closed) return countSlot(160, 160, 0, true);
    Canvas c(160, 160);
    card(c, hex("e8dcc4"));
    dashedFrame(c, {80.f, 82.f}, 58.f, 58.f, hex("c4b59a"));
    badge(c, {28.f, 28.f}, 18.f, sky());
    drawText(c, std::to_string(n), {28.f, 28.f}, 22.f, hex("ffffff"), true);
    return c;
}

// A grey shadow of a shape, 130 x 130.
Canvas shadowCard(int form)
{
    Canvas c(130, 130);
    card(c, hex("d7dde3"), hex("f5f7f9"), hex("e9edf1"));
    const Vec o{65.f, 65.f};
    const float r = 38.f;
    const Shape s = form == 0 ? circle(o, r) : (form == 1 ? triangleShape(o + Vec{0.f, 3.f}, r) : squareShape(o, r));
    c.fill(s, hex("5d6b78"), 0.85f);
    return c;
}

// The two sorts of the lesson, for the talk at the end: by shape, by colour.
Canvas sortedBy(bool shape)
{
    Canvas c(180, 180);
    card(c, hex("e8dcc4"));
    for (int side = 0; side < 2; ++side) {
        const Vec o{50.f + side * 80.f, 96.f};
        const Color tone = shape ? (side == 0 ? sky() : grass()) : (side == 0 ? berry() : sky());
        const Shape box = roundRect(o, 34.f, 54.f, 10.f);
        c.fill(box, shade(tone, 0.8f));
        c.stroke(box, tone, 3.f);
        for (int k = 0; k < 2; ++k) {
            const Vec at = o + Vec{0.f, -22.f + k * 44.f};
            const Color colour = shape ? (k == 0 ? orange() : violetInk()) : tone;
            const Shape s = shape ? (side == 0 ? circle(at, 15.f) : triangleShape(at, 16.f))
                                  : (k == 0 ? circle(at, 15.f) : squareShape(at, 16.f));
            solidShape(c, s, colour, at.y - 16.f, at.y + 16.f);
        }
    }
    drawText(c, shape ? "shape" : "colour", {90.f, 26.f}, 24.f, ink(), true);
    return c;
}

// The corner card of a talk page: a gold star.
Canvas starCard()
{
    Canvas c(170, 170);
    card(c, honey(), hex("fffdf4"), hex("fff3dc"));
    const Shape s = star({85.f, 88.f}, 58.f, 27.f, 5);
    solidShape(c, s, hex("ffc21f"), 30.f, 146.f);
    return c;
}

void draw1103(Output& out)
{
    const std::string dir = "Demo/1103/img/";
    // 504: 1 and 3 are red, 2 and 4 blue.
    out.save(colourThing(0, berry()), dir + "RedBall.png");
    out.save(colourThing(1, sky()), dir + "BlueBlock.png");
    out.save(colourThing(2, berry()), dir + "RedStar.png");
    out.save(colourThing(0, sky()), dir + "BlueBall.png");
    out.save(basket("Red", berry()), dir + "BasketRed.png");
    out.save(basket("Blue", sky()), dir + "BasketBlue.png");
    // 505: paints 1 red, 2 blue, 3 yellow; places numbered 1 to 4.
    out.save(paintCard(berry()), dir + "PaintRed.png");
    out.save(paintCard(sky()), dir + "PaintBlue.png");
    out.save(paintCard(hex("f5c32c")), dir + "PaintYellow.png");
    for (int n : {1, 3, 4}) out.save(numberedPlace(n, false), dir + "Place" + std::to_string(n) + ".png");
    out.save(numberedPlace(2, true), dir + "PlaceClosed.png");
    // 506: a pattern of circles, triangles and squares.
    out.save(shapeCard(120, 0, berry()), dir + "PatternCircle.png");
    out.save(shapeCard(120, 1, grass()), dir + "PatternTriangle.png");
    out.save(shapeCard(120, 2, sky()), dir + "PatternSquare.png");
    out.save(dropPlace(150, 150), dir + "PatternPlace.png");
    // 507: shapes 1 circle, 2 square, 3 triangle and their shadows.
    out.save(shapeCard(110, 0, orange()), dir + "ShapeCircle.png");
    out.save(shapeCard(110, 2, violetInk()), dir + "ShapeSquare.png");
    out.save(shapeCard(110, 1, grass()), dir + "ShapeTriangle.png");
    out.save(shadowCard(0), dir + "ShadowCircle.png");
    out.save(shadowCard(2), dir + "ShadowSquare.png");
    out.save(shadowCard(1), dir + "ShadowTriangle.png");
    out.save(dropPlace(130, 130), dir + "ShadowPlace.png");
    // The talk page.
    out.save(sortedBy(true), dir + "SortedByShape.png");
    out.save(sortedBy(false), dir + "SortedByColour.png");
    out.save(starCard(), dir + "WellDone.png");
}

// ---- 1104 "Moles" -----------------------------------------------------------------------

Canvas moleCard(int size, float scale, bool asleep = false)
{
    Canvas c(size, size);
    card(c, hex("d9c3a5"), hex("fffaf1"), hex("f3e6d2"));
    mole(c, {size * 0.5f, size * 0.52f}, scale, asleep);
    return c;
}

// 200 x 140: a hole in the grass.
Canvas holeCard()
{
    Canvas c(200, 140);
    const Shape turf = roundRect({100.f, 72.f}, 94.f, 62.f, 26.f);
    c.fill(turf, vertical(hex("bfe5b0"), hex("9fd58f"), 10.f, 134.f));
    hole(c, {100.f, 76.f}, 58.f, 30.f);
    return c;
}

// 180 x 170: a place in the line with its number.
Canvas linePlace(int n)
{
    Canvas c(180, 170);
    card(c, hex("cfe8c4"), hex("fbfff8"), hex("eaf6e4"));
    dashedFrame(c, {90.f, 86.f}, 70.f, 70.f, hex("9fc59a"));
    badge(c, {28.f, 28.f}, 18.f, grass());
    drawText(c, std::to_string(n), {28.f, 28.f}, 22.f, hex("ffffff"), true);
    return c;
}

// 160 x 200: a hole with a flag of one colour; a number dropped in lies over it.
Canvas flagHole(Color flag)
{
    Canvas c(160, 200);
    card(c, hex("cfe8c4"), hex("fbfff8"), hex("e2f3da"));
    hole(c, {80.f, 112.f}, 54.f, 30.f);
    c.fill(segment({124.f, 18.f}, {124.f, 70.f}, 4.f), hex("8a6a4a"));
    c.fill(polygon({{126.f, 18.f}, {152.f, 28.f}, {126.f, 40.f}}), flag);
    return c;
}

void draw1104(Output& out)
{
    const std::string dir = "Demo/1104/img/";
    // 508.
    out.save(moleCard(150, 1.f, true), dir + "MoleSleepy.png");
    out.save(holeCard(), dir + "Hole.png");
    // 509: numbers, slots with one or two moles, the hole closed by a rock.
    for (int n : {1, 2, 3}) out.save(numeralCard(n, 110), dir + "Digit" + std::to_string(n) + ".png");
    for (int n : {1, 2}) out.save(countSlot(160, 230, 0, false, n), dir + "MoleSlot" + std::to_string(n) + ".png");
    {
        Canvas c(160, 230);
        card(c, hex("9aa7b4"), hex("dfe4e9"), hex("c9d1d9"));
        const Shape rock = unite(ellipse({80.f, 122.f}, 56.f, 40.f), circle({62.f, 100.f}, 30.f));
        solidShape(c, rock, hex("8c96a0"), 80.f, 162.f);
        out.save(c, dir + "RockSlot.png");
    }
    // 510: moles 1 middle-sized, 2 big, 3 small; places 1 to 3.
    out.save(moleCard(140, 0.8f), dir + "MoleMiddle.png");
    out.save(moleCard(140, 1.12f), dir + "MoleBig.png");
    out.save(moleCard(140, 0.52f), dir + "MoleSmall.png");
    for (int n : {1, 2, 3}) out.save(linePlace(n), dir + "LinePlace" + std::to_string(n) + ".png");
    // 511: numbers and holes with red, yellow and blue flags.
    for (int n : {1, 2, 3}) out.save(numeralCard(n, 120), dir + "HoleDigit" + std::to_string(n) + ".png");
    out.save(flagHole(berry()), dir + "HoleRed.png");
    out.save(flagHole(hex("f5c32c")), dir + "HoleYellow.png");
    out.save(flagHole(sky()), dir + "HoleBlue.png");
    // The talk pages.
    {
        Canvas c(180, 180);
        card(c, hex("d9c3a5"), hex("fffaf1"), hex("f3e6d2"));
        // A mole climbing out of its tunnel, a heap of earth round the opening.
        c.fill(roundRect({90.f, 146.f}, 80.f, 26.f, 10.f), vertical(hex("bfe5b0"), hex("9fd58f"), 120.f, 172.f));
        hole(c, {90.f, 140.f}, 56.f, 20.f);
        mole(c, {90.f, 92.f}, 0.85f);
        out.save(c, dir + "MoleDigging.png");
    }
    {
        Canvas c(180, 180);
        card(c, hex("b8c4e0"), hex("eef1fb"), hex("d7def2"));
        c.fill(circle({140.f, 40.f}, 18.f), hex("fff2b0"));
        c.fill(circle({148.f, 34.f}, 16.f), hex("d7def2"));
        mole(c, {90.f, 104.f}, 0.9f, true);
        drawText(c, "z", {140.f, 84.f}, 24.f, violetInk(), true);
        drawText(c, "z", {154.f, 66.f}, 18.f, violetInk(), true);
        out.save(c, dir + "MoleSleeping.png");
    }
    out.save(starCard(), dir + "WellDone.png");
}

} // namespace

void drawDragDemo(Output& out)
{
    draw1101(out);
    draw1103(out);
    draw1104(out);
}

Canvas plainCard(int w, int h, Color rim)
{
    Canvas c(w, h);
    card(c, rim);
    return c;
}

void dashedPlace(Canvas& c, Vec centre, float halfW, float halfH, Color colour)
{
    dashedFrame(c, centre, halfW, halfH, colour);
}

Canvas digitCard(int n, int size)
{
    return numeralCard(n, size);
}

} // namespace artgen
