// The shipped demo lecture 1101, a first-grade maths lesson: the pictures of its
// pages ("Demo/1101/img/..."), its three movies (review: counting, flash:
// shapes, summary) and their preview pictures ("Demo/movie/1101R.png", ...),
// where a downloaded package of the lecture puts them.
//
// Page pictures are drawn at their design size: the page shows a picture at its
// pixel size in design units. They fit the cells of "Topic11.csb"'s area
// (1000 x 440 at (140, 110)): 180 px across for rows of four, 160 px for grids of
// three by two, and 170 px for the answer card in the corner (1150, 180).
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Art.h"

namespace artgen {

namespace {

using namespace palette;



float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }

} // namespace

// Grows past 1 and settles: the pop of a picture appearing, for t from 0.
float pop(float t)
{
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    return 1.f + 0.25f * std::sin(kPi * t) - (1.f - t) * (1.f - t) * (1.f - t);
}

namespace {

Color violet() { return hex("9b7fd4"); }
Color fishOrange() { return hex("ff9f43"); }

} // namespace

// The colour of a digit on its card.
Color digitColour(int n)
{
    switch (n) {
    case 1: return hex("e76f9a");
    case 2: return sky();
    case 3: return hex("3fa55a");
    case 4: return berry();
    case 5: return hex("f08c1a");
    case 6: return hex("e0a100");
    case 7: return violet();
    default: return ink();
    }
}

// ---- shared parts -----------------------------------------------------------------------

// A white card filling the canvas (6 px margin) with a soft shadow and a rim.
void tile(Canvas& c, Color rim, float rimWidth)
{
    const float w = c.width(), h = c.height();
    const Shape card = roundRect({w * 0.5f, h * 0.5f - 2.f}, w * 0.5f - 6.f, h * 0.5f - 7.f, std::min(w, h) * 0.14f);
    c.shadow(card, {0.f, 3.f}, 4.f, hex("1b2a3a", 0.22f));
    c.fill(card, vertical(hex("ffffff"), hex("fffaf1"), 0.f, h));
    c.stroke(grow(card, -rimWidth * 0.5f), rim, rimWidth);
}

// An answer card: a green-rimmed tile with a tick badge at its upper right.
void answerTile(Canvas& c)
{
    tile(c, leaf(), 6.f);
    const Vec at{c.width() - 32.f, 30.f};
    badge(c, at, 20.f, leaf());
    c.fill(placed(tick(22.f), {at + Vec{0.f, 1.f}}), hex("ffffff"));
}

void apple(Canvas& c, Vec o, float s)
{
    const Shape body =
        unite(circle({o.x - 17.f * s, o.y + 4.f * s}, 38.f * s), circle({o.x + 17.f * s, o.y + 4.f * s}, 38.f * s));
    c.shadow(body, {0.f, 3.f * s}, 4.f * s, hex("7a1f1f", 0.25f));
    c.fill(body, radial(hex("ff8a7a"), hex("d93f32"), {o.x - 18.f * s, o.y - 14.f * s}, 70.f * s));
    c.fill(segment({o.x, o.y - 28.f * s}, {o.x + 5.f * s, o.y - 50.f * s}, 6.f * s), hex("8a5a35"));
    c.fill(placed(ellipse({0.f, 0.f}, 18.f * s, 8.f * s), {{o.x + 20.f * s, o.y - 44.f * s}, 1.f, -25.f}), leaf());
    c.fill(ellipse({o.x - 22.f * s, o.y - 10.f * s}, 9.f * s, 14.f * s), hex("ffffff"), 0.35f);
}

void goldStar(Canvas& c, Vec o, float r)
{
    const Shape body = star(o, r, r * 0.48f, 5);
    c.shadow(body, {0.f, 3.f}, 4.f, hex("a06a00", 0.3f));
    c.fill(body, radial(hex("fff0a8"), hex("ffc21f"), o + Vec{-r * 0.2f, -r * 0.3f}, r * 1.1f));
    c.stroke(grow(body, -1.5f), hex("f0a500"), 3.f);
}

namespace {

enum class Form { Circle, Square, Triangle, Rectangle };

Color formColour(Form f)
{
    switch (f) {
    case Form::Circle: return sky();
    case Form::Square: return berry();
    case Form::Triangle: return leaf();
    default: return hex("f5b72e");
    }
}

// A shape of about 2r across, lit from above with a darker edge.
Shape formShape(Form f, Vec o, float r)
{
    switch (f) {
    case Form::Circle: return circle(o, r);
    case Form::Square: return roundRect(o, r * 0.86f, r * 0.86f, r * 0.08f);
    case Form::Triangle:
        return grow(
            polygon({{o.x, o.y - r * 0.92f}, {o.x + r * 1.02f, o.y + r * 0.8f}, {o.x - r * 1.02f, o.y + r * 0.8f}}),
            r * 0.06f);
    default: return roundRect(o, r * 1.1f, r * 0.62f, r * 0.08f);
    }
}

void drawForm(Canvas& c, Form f, Vec o, float r)
{
    const Shape s = formShape(f, o, r);
    const Color base = formColour(f);
    c.shadow(s, {0.f, 3.f}, 4.f, hex("1b2a3a", 0.22f));
    c.fill(s, vertical(shade(base, 0.2f), base, o.y - r, o.y + r));
    c.stroke(grow(s, -1.5f), shade(base, -0.2f), 3.f);
}

// A row (or rows) of n dots under a digit, as children count them.
void dots(Canvas& c, int n, Vec centre, float r, Color colour)
{
    const int perRow = n <= 5 ? n : (n + 1) / 2;
    const int rows = (n + perRow - 1) / perRow;
    int k = 0;
    for (int row = 0; row < rows; ++row) {
        const int inRow = std::min(perRow, n - k);
        for (int i = 0; i < inRow; ++i, ++k) {
            const Vec at{centre.x + (i - (inRow - 1) * 0.5f) * r * 2.6f,
                         centre.y + (row - (rows - 1) * 0.5f) * r * 2.6f};
            c.fill(circle(at, r), colour);
            c.fill(circle(at + Vec{-r * 0.3f, -r * 0.35f}, r * 0.35f), hex("ffffff"), 0.4f);
        }
    }
}

// A number card of the given size: the digit large, its dots under it.
Canvas numberCard(int n, int size)
{
    Canvas c(size, size);
    tile(c, hex("e8dcc4"));
    const float s = size / 180.f;
    drawText(c, std::to_string(n), {size * 0.5f, 70.f * s}, 96.f * s, digitColour(n), true);
    dots(c, n, {size * 0.5f, n > 5 ? 140.f * s : 146.f * s}, (n > 5 ? 8.f : 9.f) * s, digitColour(n));
    return c;
}

// ---- page pictures ----------------------------------------------------------------------

Canvas appleTile()
{
    Canvas c(180, 180);
    tile(c, hex("f4c7c0"));
    apple(c, {90.f, 96.f}, 1.25f);
    return c;
}

Canvas starTile()
{
    Canvas c(160, 160);
    tile(c, hex("f6dd8a"));
    goldStar(c, {80.f, 82.f}, 56.f);
    return c;
}

Canvas questionCard()
{
    Canvas c(180, 180);
    const Shape card = roundRect({90.f, 88.f}, 84.f, 83.f, 25.f);
    c.fill(card, hex("eef6fd"));
    c.stroke(grow(card, -3.f), sky(), 5.f);
    drawText(c, "?", {90.f, 86.f}, 110.f, sky(), true);
    return c;
}

Canvas formTile(Form f)
{
    Canvas c(160, 160);
    tile(c, hex("e8dcc4"));
    drawForm(c, f, {80.f, 80.f}, 48.f);
    return c;
}

Canvas clockTile()
{
    Canvas c(180, 180);
    tile(c, hex("e8dcc4"));
    const Vec o{90.f, 90.f};
    c.shadow(circle(o, 62.f), {0.f, 3.f}, 4.f, hex("1b2a3a", 0.22f));
    c.fill(circle(o, 62.f), vertical(hex("f58b8b"), hex("e25d5d"), 28.f, 152.f));
    c.fill(circle(o, 50.f), paper());
    for (int h = 0; h < 12; ++h) {
        const float a = h * 30.f * kPi / 180.f;
        const float len = h % 3 == 0 ? 8.f : 4.f;
        const Vec dir{std::sin(a), -std::cos(a)};
        c.fill(segment(o + dir * (44.f - len), o + dir * 44.f, h % 3 == 0 ? 4.f : 2.5f), hex("9aa7b4"));
    }
    c.fill(segment(o, o + Vec{-17.f, -12.f}, 6.f), ink());
    c.fill(segment(o, o + Vec{0.f, -34.f}, 4.f), berry());
    c.fill(circle(o, 5.f), honey());
    return c;
}

Canvas bookTile()
{
    Canvas c(180, 180);
    tile(c, hex("e8dcc4"));
    const Shape pages = roundRect({96.f, 94.f}, 46.f, 60.f, 6.f);
    c.shadow(pages, {0.f, 3.f}, 4.f, hex("1b2a3a", 0.22f));
    c.fill(pages, hex("fdf6e3"));
    for (int i = 0; i < 5; ++i)
        c.fill(segment({140.f, 42.f + i * 26.f}, {140.f, 52.f + i * 26.f}, 1.5f), hex("d8cfb8"));
    const Shape cover = roundRect({88.f, 90.f}, 48.f, 62.f, 7.f);
    c.fill(cover, vertical(hex("6fb6ee"), hex("3d86c2"), 28.f, 152.f));
    c.fill(roundRect({44.f, 90.f}, 5.f, 62.f, 3.f), hex("2f6fa3"));
    c.fill(roundRect({92.f, 70.f}, 28.f, 12.f, 4.f), hex("ffffff"), 0.85f);
    c.fill(sparkle({92.f, 118.f}, 14.f), hex("ffd23f"));
    return c;
}

Canvas cheeseTile()
{
    Canvas c(180, 180);
    tile(c, hex("e8dcc4"));
    const Shape wedge = grow(polygon({{36.f, 132.f}, {148.f, 132.f}, {148.f, 54.f}}), 4.f);
    c.shadow(wedge, {0.f, 3.f}, 4.f, hex("1b2a3a", 0.22f));
    c.fill(wedge, vertical(hex("ffe27a"), hex("f7c93a"), 50.f, 136.f));
    c.stroke(grow(wedge, -1.5f), hex("e0a800"), 3.f);
    for (const Vec h : {Vec{120.f, 100.f}, Vec{136.f, 74.f}, Vec{96.f, 118.f}, Vec{132.f, 120.f}})
        c.fill(circle(h, h.x > 130.f ? 5.f : 7.f), hex("e8b520"));
    return c;
}

// A tree whose trunk stands at `base` and whose crown reaches up to `top`, at
// scale s.
void tree(Canvas& c, Vec base, float top, float s)
{
    const float crownR = 58.f * s;
    const float crownY = top + crownR;
    c.fill(roundRect({base.x, (crownY + base.y) * 0.5f}, 12.f * s, (base.y - crownY) * 0.5f, 5.f * s), hex("a47551"));
    const Shape sides = unite(circle({base.x - 32.f * s, crownY + 30.f * s}, crownR * 0.66f),
                              circle({base.x + 32.f * s, crownY + 30.f * s}, crownR * 0.66f));
    const Shape crown = unite(circle({base.x, crownY}, crownR), sides);
    c.shadow(crown, {0.f, 3.f * s}, 4.f * s, hex("1d5e2c", 0.25f));
    c.fill(crown, radial(hex("8fdc8c"), hex("4cae5c"), {base.x - 14.f * s, crownY - 20.f * s}, crownR * 1.6f));
    c.fill(circle({base.x - 18.f * s, crownY - 18.f * s}, 14.f * s), hex("ffffff"), 0.18f);
}

// 220 x 320: a tree standing on grass at the bottom; the crown's top at `top`.
Canvas treeTile(float top)
{
    Canvas c(220, 320);
    tile(c, hex("cfe8c4"));
    c.fill(ellipse({110.f, 290.f}, 86.f, 14.f), hex("a6da98"));
    tree(c, {110.f, 288.f}, top, 1.f);
    return c;
}

void fish(Canvas& c, Vec o, float s, Color colour)
{
    const Shape body = ellipse(o, 36.f * s, 24.f * s);
    const Shape tail = grow(
        polygon({{o.x - 28.f * s, o.y}, {o.x - 54.f * s, o.y - 20.f * s}, {o.x - 54.f * s, o.y + 20.f * s}}), 2.f * s);
    c.fill(unite(body, tail), vertical(shade(colour, 0.2f), colour, o.y - 24.f * s, o.y + 24.f * s));
    c.fill(segment({o.x - 4.f * s, o.y - 20.f * s}, {o.x + 4.f * s, o.y + 20.f * s}, 3.f * s), hex("ffffff"), 0.5f);
    c.fill(circle({o.x + 18.f * s, o.y - 6.f * s}, 6.f * s), hex("ffffff"));
    c.fill(circle({o.x + 19.f * s, o.y - 6.f * s}, 3.2f * s), ink());
}

// 640 x 160: a strip of water with `n` fish on a grid of five places, so the two
// rows line up fish by fish.
Canvas fishStrip(int n)
{
    Canvas c(640, 160);
    tile(c, hex("b9d4ea"));
    const Shape water = roundRect({320.f, 80.f}, 300.f, 58.f, 20.f);
    c.fill(water, vertical(hex("e3f3fd"), hex("c5e5fa"), 22.f, 138.f));
    for (int i = 0; i < n; ++i) fish(c, {96.f + i * 112.f, 82.f}, 1.f, fishOrange());
    for (const Vec b : {Vec{150.f, 44.f}, Vec{380.f, 40.f}, Vec{586.f, 50.f}})
        c.stroke(circle(b, 5.f), hex("ffffff"), 2.f, 0.9f);
    return c;
}

// ---- line, jigsaw and stacking pages ----------------------------------------------------

// 120 x 120 cards for the line pages: they fit the rows and columns of
// "Topic301.csb" ... "Topic303.csb" with room for the lines between them.

// `n` things of one kind on a card, for counting: drawn by `thing` at a point, at
// the given scale.
Canvas countCard(int n, const std::function<void(Canvas&, Vec, float)>& thing)
{
    Canvas c(120, 120);
    tile(c, hex("e8dcc4"));
    const float s = n == 1 ? 0.9f : 0.5f;
    const std::vector<Vec> at = n == 1   ? std::vector<Vec>{{60.f, 62.f}}
                                : n == 2 ? std::vector<Vec>{{36.f, 62.f}, {84.f, 62.f}}
                                         : std::vector<Vec>{{60.f, 36.f}, {34.f, 82.f}, {86.f, 82.f}};
    for (const Vec& p : at) thing(c, p, s);
    return c;
}

// A digit alone on a card, for matching with what it counts.
Canvas digitCard(int n)
{
    Canvas c(120, 120);
    tile(c, hex("e8dcc4"));
    drawText(c, std::to_string(n), {60.f, 58.f}, 80.f, digitColour(n), true);
    return c;
}

// A sum on a card: "2+1" and the like.
Canvas sumCard(const std::string& sum)
{
    Canvas c(120, 120);
    tile(c, hex("cfe0f2"));
    drawText(c, sum, {60.f, 58.f}, 40.f, ink(), true);
    return c;
}

Canvas smallFormCard(Form f)
{
    Canvas c(120, 120);
    tile(c, hex("e8dcc4"));
    drawForm(c, f, {60.f, 60.f}, 36.f);
    return c;
}

// A thing of a shape, drawn from the 180 px tiles at two thirds of their size.
Canvas smallTile(const Canvas& big)
{
    Canvas c(120, 120);
    c.draw(big, {{60.f, 60.f}, 120.f / 180.f});
    return c;
}

// A present: a square box with a ribbon, for the square.
Canvas giftTile()
{
    Canvas c(180, 180);
    tile(c, hex("e8dcc4"));
    const Shape box = roundRect({90.f, 98.f}, 52.f, 52.f, 5.f);
    c.shadow(box, {0.f, 3.f}, 4.f, hex("1b2a3a", 0.22f));
    c.fill(box, vertical(hex("b79cf0"), violet(), 46.f, 150.f));
    c.fill(roundRect({90.f, 98.f}, 9.f, 52.f, 2.f), honey());
    c.fill(roundRect({90.f, 98.f}, 52.f, 9.f, 2.f), honey());
    c.fill(ellipse({74.f, 40.f}, 18.f, 10.f), honey());
    c.fill(ellipse({106.f, 40.f}, 18.f, 10.f), honey());
    c.fill(circle({90.f, 44.f}, 7.f), shade(honey(), -0.15f));
    return c;
}

// 420 x 280: the jigsaw's picture, a house in a garden under the sun. Its six
// cells of 140 x 140 (three across, two down) each hold something to recognise.
Canvas gardenScene()
{
    Canvas c(420, 280);
    c.fill(everywhere(), vertical(hex("8fcaf5"), hex("e6f5ff"), 0.f, 180.f));
    c.fill(circle({360.f, 58.f}, 34.f), radial(hex("fff6b0"), hex("ffc83a"), {352.f, 50.f}, 40.f));
    for (int k = 0; k < 8; ++k) {
        const float a = k * 45.f * kPi / 180.f;
        const Vec dir{std::cos(a), std::sin(a)};
        c.fill(segment(Vec{360.f, 58.f} + dir * 42.f, Vec{360.f, 58.f} + dir * 54.f, 5.f), hex("ffc83a"));
    }
    cloud(c, {76.f, 56.f}, 0.62f, 0.95f);
    cloud(c, {232.f, 40.f}, 0.5f, 0.9f);
    c.fill(ellipse({120.f, 330.f}, 300.f, 150.f), hex("9bd88a"));
    c.fill(ellipse({380.f, 340.f}, 240.f, 150.f), hex("86cc76"));
    // The house in the middle column.
    const Shape wall = roundRect({214.f, 196.f}, 56.f, 46.f, 4.f);
    c.shadow(wall, {0.f, 3.f}, 4.f, hex("1b2a3a", 0.25f));
    c.fill(wall, vertical(hex("fff1d6"), hex("f3d9a8"), 150.f, 242.f));
    c.fill(grow(polygon({{144.f, 156.f}, {214.f, 100.f}, {284.f, 156.f}}), 4.f), vertical(hex("f27a6b"), hex("cf4a3c"), 100.f, 160.f));
    c.fill(roundRect({214.f, 216.f}, 14.f, 26.f, 4.f), hex("a4683f"));
    c.fill(roundRect({182.f, 186.f}, 13.f, 13.f, 2.f), sky());
    c.fill(roundRect({246.f, 186.f}, 13.f, 13.f, 2.f), sky());
    tree(c, {66.f, 250.f}, 110.f, 0.72f);
    for (const Vec f : {Vec{318.f, 236.f}, Vec{352.f, 250.f}, Vec{388.f, 232.f}}) {
        c.fill(segment(f, f + Vec{0.f, 22.f}, 3.f), hex("3f9a4f"));
        for (int k = 0; k < 5; ++k) {
            const float a = k * 72.f * kPi / 180.f;
            c.fill(circle(f + Vec{std::cos(a) * 7.f, std::sin(a) * 7.f}, 6.f), hex("f58fb4"));
        }
        c.fill(circle(f, 4.5f), honey());
    }
    return c;
}

// Cell n (1 ... 6, three across, cell 1 at the top left) of the picture as a piece:
// full colour with a light rim, so a piece reads as one in the row and in place.
Canvas gardenPiece(const Canvas& scene, int n)
{
    Canvas c(140, 140);
    const int row = (n - 1) / 3, col = (n - 1) % 3;
    c.draw(scene, {{210.f - 140.f * col, 140.f - 140.f * row}, 1.f});
    c.stroke(roundRect({70.f, 70.f}, 69.f, 69.f, 4.f), hex("ffffff"), 2.f, 0.9f);
    return c;
}

// The picture faded, with its cells marked, as the guide the pieces go on.
Canvas gardenGuide(const Canvas& scene)
{
    Canvas c(420, 280);
    c.fill(everywhere(), hex("fffdf8"));
    c.draw(scene, {{210.f, 140.f}, 1.f}, 0.32f);
    for (float x : {140.f, 280.f}) c.fill(segment({x, 0.f}, {x, 280.f}, 2.f), hex("b9c2cc"), 0.8f);
    c.fill(segment({0.f, 140.f}, {420.f, 140.f}, 2.f), hex("b9c2cc"), 0.8f);
    c.stroke(roundRect({210.f, 140.f}, 209.f, 139.f, 2.f), hex("b9c2cc"), 2.f);
    return c;
}

// 150 x 96 with a block `width` wide standing on the bottom edge: the stacking
// page's cards, told apart by size and colour.
Canvas stackBlock(float width, Color colour)
{
    Canvas c(150, 96);
    const Shape block = roundRect({75.f, 50.f}, width * 0.5f, 40.f, 8.f);
    c.shadow(block, {0.f, 2.f}, 3.f, hex("1b2a3a", 0.25f));
    c.fill(block, vertical(shade(colour, 0.22f), colour, 10.f, 90.f));
    c.stroke(grow(block, -1.5f), shade(colour, -0.2f), 3.f);
    c.fill(roundRect({75.f, 26.f}, width * 0.5f - 10.f, 6.f, 4.f), hex("ffffff"), 0.35f);
    return c;
}

void drawMatchingPictures(Output& out)
{
    const std::string showcase = "Demo/1101/img/";
    const auto appleThing = [](Canvas& c, Vec at, float s) { apple(c, at, s); };
    const auto starThing = [](Canvas& c, Vec at, float s) { goldStar(c, at, 44.f * s); };
    const auto ballThing = [](Canvas& c, Vec at, float s) { drawForm(c, Form::Circle, at, 34.f * s); };
    out.save(countCard(2, appleThing), showcase + "CountApples.png");
    out.save(countCard(3, starThing), showcase + "CountStars.png");
    out.save(countCard(1, ballThing), showcase + "CountBall.png");
    for (int n = 1; n <= 3; ++n) out.save(digitCard(n), showcase + "Numeral" + std::to_string(n) + ".png");

    const Canvas scene = gardenScene();
    out.save(gardenGuide(scene), showcase + "GardenGuide.png");
    for (int n = 1; n <= 6; ++n) out.save(gardenPiece(scene, n), showcase + "Garden" + std::to_string(n) + ".png");

    // Block k: the tower, biggest at the bottom, is 3, 1, 4, 2.
    const float widths[] = {118.f, 62.f, 146.f, 90.f};
    const Color colours[] = {sky(), hex("f5b72e"), berry(), leaf()};
    for (int k = 0; k < 4; ++k) out.save(stackBlock(widths[k], colours[k]), showcase + "Block" + std::to_string(k + 1) + ".png");

    const std::string sorting = "Demo/1103/img/";
    out.save(smallFormCard(Form::Circle), sorting + "Circle.png");
    out.save(smallFormCard(Form::Triangle), sorting + "Triangle.png");
    out.save(smallFormCard(Form::Square), sorting + "Square.png");
    out.save(smallTile(cheeseTile()), sorting + "Cheese.png");
    out.save(smallTile(clockTile()), sorting + "Clock.png");
    out.save(smallTile(giftTile()), sorting + "Gift.png");
    for (const char* sum : {"2+1", "1+1", "3+1"}) {
        std::string name = sum;
        name.replace(1, 1, "Plus");
        out.save(sumCard(sum), sorting + "Sum" + name + ".png");
    }
    for (int n : {2, 3, 4}) out.save(digitCard(n), sorting + "Digit" + std::to_string(n) + ".png");
}

// ---- answer cards (170 x 170) -------------------------------------------------------------

Canvas answerNumber(int n, const std::function<void(Canvas&, Vec)>& marker)
{
    Canvas c(170, 170);
    answerTile(c);
    drawText(c, std::to_string(n), {78.f, 70.f}, 88.f, digitColour(n), true);
    const int perRow = n <= 4 ? n : (n + 1) / 2;
    for (int i = 0; i < n; ++i) {
        const int row = i / perRow, col = i % perRow;
        const int inRow = std::min(perRow, n - row * perRow);
        const int rows = (n + perRow - 1) / perRow;
        marker(c, {85.f + (col - (inRow - 1) * 0.5f) * 33.f, (rows == 1 ? 136.f : 124.f) + row * 26.f});
    }
    return c;
}

Canvas answerTriangle()
{
    Canvas c(170, 170);
    answerTile(c);
    drawForm(c, Form::Triangle, {80.f, 96.f}, 50.f);
    // The three corners, marked and counted.
    const Vec corners[] = {{80.f, 50.f}, {131.f, 136.f}, {29.f, 136.f}};
    for (int i = 0; i < 3; ++i) {
        c.fill(circle(corners[i], 12.f), honey());
        drawText(c, std::to_string(i + 1), corners[i], 16.f, ink(), true);
    }
    return c;
}

Canvas answerShapes()
{
    Canvas c(170, 170);
    answerTile(c);
    // The things in their order on the page (clock, book, cheese), each above its
    // shape.
    const Canvas things[] = {clockTile(), bookTile(), cheeseTile()};
    const Form forms[] = {Form::Circle, Form::Rectangle, Form::Triangle};
    for (int k = 0; k < 3; ++k) {
        const float x = 38.f + k * 46.f;
        c.draw(things[k], {{x, 76.f}, 0.26f});
        c.fill(grow(polygon({{x - 5.f, 101.f}, {x + 5.f, 101.f}, {x, 108.f}}), 1.f), hex("b9c2cc"));
        drawForm(c, forms[k], {x, 130.f}, 16.f);
    }
    return c;
}

Canvas answerTall()
{
    Canvas c(170, 170);
    answerTile(c);
    c.fill(ellipse({76.f, 146.f}, 46.f, 7.f), hex("a6da98"));
    tree(c, {76.f, 145.f}, 30.f, 0.46f);
    c.fill(segment({130.f, 142.f}, {130.f, 76.f}, 4.f), ink());
    c.fill(grow(polygon({{122.f, 80.f}, {130.f, 66.f}, {138.f, 80.f}}), 1.f), ink());
    return c;
}

Canvas answerCompare(const std::string& text)
{
    Canvas c(170, 170);
    answerTile(c);
    drawText(c, text, {84.f, 98.f}, 42.f, ink(), true);
    return c;
}

void drawPagePictures(Output& out)
{
    const std::string dir = "Demo/1101/img/";
    out.save(appleTile(), dir + "Apple.png");
    out.save(starTile(), dir + "Star.png");
    for (int n : {2, 3, 4, 7}) out.save(numberCard(n, 180), dir + "Num" + std::to_string(n) + ".png");
    out.save(questionCard(), dir + "NumQ.png");
    out.save(formTile(Form::Circle), dir + "Circle.png");
    out.save(formTile(Form::Square), dir + "Square.png");
    out.save(formTile(Form::Triangle), dir + "Triangle.png");
    out.save(formTile(Form::Rectangle), dir + "Rectangle.png");
    out.save(clockTile(), dir + "Clock.png");
    out.save(bookTile(), dir + "Book.png");
    out.save(cheeseTile(), dir + "Cheese.png");
    out.save(treeTile(120.f), dir + "TreeShort.png");
    out.save(treeTile(26.f), dir + "TreeTall.png");
    out.save(fishStrip(3), dir + "Fish3.png");
    out.save(fishStrip(5), dir + "Fish5.png");

    const auto appleDot = [](Canvas& c, Vec at) { apple(c, at, 0.26f); };
    const auto starDot = [](Canvas& c, Vec at) { goldStar(c, at, 12.f); };
    const auto circleDot = [](Canvas& c, Vec at) { drawForm(c, Form::Circle, at, 11.f); };
    const auto plainDot = [](Canvas& c, Vec at) { c.fill(circle(at, 9.f), digitColour(5)); };
    out.save(answerNumber(4, appleDot), dir + "Answer4.png");
    out.save(answerNumber(6, starDot), dir + "Answer6.png");
    out.save(answerNumber(5, plainDot), dir + "Answer5.png");
    out.save(answerNumber(3, circleDot), dir + "Answer3.png");
    out.save(answerTriangle(), dir + "AnswerTriangle.png");
    out.save(answerShapes(), dir + "AnswerShapes.png");
    out.save(answerTall(), dir + "AnswerTall.png");
    out.save(answerCompare("5 > 3"), dir + "AnswerMore.png");
    out.save(answerCompare("7 > 4"), dir + "AnswerBigger.png");
}

// ---- the games' pictures ----------------------------------------------------------------
//
// Each game lecture keeps its pictures in its own folder: the frame's background
// "game_bg.png" (1280 x 720), the board behind the title or question "board.png",
// the question pictures and the options. They are drawn at the size the game
// layouts ("Game41.csb" ...) give their places.

enum class Kind { Circle, Square, Triangle, Rectangle, Star, Heart, Oval, Diamond };

const char* kindName(Kind k)
{
    switch (k) {
    case Kind::Circle: return "Circle";
    case Kind::Square: return "Square";
    case Kind::Triangle: return "Triangle";
    case Kind::Rectangle: return "Rectangle";
    case Kind::Star: return "Star";
    case Kind::Heart: return "Heart";
    case Kind::Oval: return "Oval";
    default: return "Diamond";
    }
}

const Kind kKinds[] = {Kind::Circle, Kind::Square,  Kind::Triangle, Kind::Rectangle,
                       Kind::Star,   Kind::Heart,   Kind::Oval,     Kind::Diamond};

// The shapes of the games: the page shapes, and four more.
void drawKind(Canvas& c, Kind k, Vec o, float r)
{
    switch (k) {
    case Kind::Circle: drawForm(c, Form::Circle, o, r); return;
    case Kind::Square: drawForm(c, Form::Square, o, r); return;
    case Kind::Triangle: drawForm(c, Form::Triangle, o, r); return;
    case Kind::Rectangle: drawForm(c, Form::Rectangle, o, r); return;
    default: break;
    }
    Shape s;
    Color base;
    if (k == Kind::Star) {
        s = grow(star({o.x, o.y + r * 0.06f}, r * 1.02f, r * 0.45f, 5), r * 0.04f);
        base = hex("ffc21f");
    } else if (k == Kind::Heart) {
        const Shape lobes = unite(circle({o.x - r * 0.42f, o.y - r * 0.3f}, r * 0.5f),
                                  circle({o.x + r * 0.42f, o.y - r * 0.3f}, r * 0.5f));
        s = unite(lobes, polygon({{o.x - r * 0.88f, o.y - r * 0.14f}, {o.x + r * 0.88f, o.y - r * 0.14f},
                                  {o.x, o.y + r * 0.86f}}));
        base = hex("ef6f9a");
    } else if (k == Kind::Oval) {
        s = ellipse(o, r * 1.08f, r * 0.66f);
        base = violet();
    } else {
        s = grow(polygon({{o.x, o.y - r}, {o.x + r * 0.72f, o.y}, {o.x, o.y + r}, {o.x - r * 0.72f, o.y}}), r * 0.04f);
        base = hex("2bb3a6");
    }
    c.shadow(s, {0.f, 3.f}, 4.f, hex("1b2a3a", 0.22f));
    c.fill(s, vertical(shade(base, 0.2f), base, o.y - r, o.y + r));
    c.stroke(grow(s, -1.5f), shade(base, -0.2f), 3.f);
}

// The game background: a sky over two hills, in the lecture's own colours, with
// a few clouds kept to the top.
Canvas gameBackground(Color sky, Color nearHill, Color farHill)
{
    Canvas c(1280, 720);
    c.fill(everywhere(), vertical(sky, hex("f4fbff"), 0.f, 560.f));
    cloud(c, {200.f, 90.f}, 0.9f, 0.85f);
    cloud(c, {760.f, 60.f}, 0.7f, 0.7f);
    c.fill(ellipse({260.f, 860.f}, 760.f, 300.f), farHill);
    c.fill(ellipse({1040.f, 900.f}, 700.f, 300.f), nearHill);
    return c;
}

// The board behind a game's title or question: a cream panel with a honey rim.
Canvas gameBoard(int w, int h)
{
    Canvas c(w, h);
    const Shape panel = roundRect({w * 0.5f, h * 0.5f - 3.f}, w * 0.5f - 8.f, h * 0.5f - 10.f, 28.f);
    c.shadow(panel, {0.f, 5.f}, 7.f, shadow());
    c.fill(panel, vertical(paper(), cream(), 0.f, static_cast<float>(h)));
    c.stroke(grow(panel, -3.f), honey(), 6.f);
    return c;
}

// A plain numeral card of the click game: the digit alone, so the card tells
// nothing of the count.
Canvas numeralCard(int n)
{
    Canvas c(150, 150);
    tile(c, hex("e8dcc4"));
    drawText(c, std::to_string(n), {75.f, 74.f}, n >= 10 ? 70.f : 84.f, digitColour(n > 7 ? n - 7 : n), true);
    return c;
}

// A picture of n things (1-10) to count, two rows of up to five on a tile; the
// kind of thing changes with n.
Canvas countPicture(int n)
{
    Canvas c(460, 220);
    tile(c, hex("d9e7f2"));
    const int perRow = n <= 5 ? n : (n + 1) / 2;
    const int rows = n <= 5 ? 1 : 2;
    int k = 0;
    for (int row = 0; row < rows; ++row) {
        const int inRow = std::min(perRow, n - k);
        for (int i = 0; i < inRow; ++i, ++k) {
            const Vec at{230.f + (i - (inRow - 1) * 0.5f) * 84.f, rows == 1 ? 112.f : 64.f + row * 92.f};
            switch (n % 4) {
            case 0: apple(c, at + Vec{0.f, 4.f}, 0.62f); break;
            case 1: goldStar(c, at, 34.f); break;
            case 2: fish(c, at + Vec{6.f, 0.f}, 0.82f, fishOrange()); break;
            default: drawForm(c, Form::Circle, at, 30.f); break;
            }
        }
    }
    return c;
}

// A balloon of the balloon game with its number, 140 x 230: the body at the top,
// the string hanging below it.
Canvas numberBalloon(int n)
{
    Canvas c(140, 230);
    const Color colour = palette::group(1 + (n - 1) % 4);
    std::vector<Vec> line;
    for (float t = 0.f; t <= 1.001f; t += 0.05f) line.push_back({70.f + 7.f * std::sin(t * 7.f), 164.f + t * 62.f});
    c.fill(polyline(line, 2.5f), hex("8a97a4"));
    const Shape body = ellipse({70.f, 84.f}, 60.f, 74.f);
    c.shadow(body, {0.f, 4.f}, 6.f, shadow());
    c.fill(polygon({{62.f, 168.f}, {78.f, 168.f}, {70.f, 155.f}}), shade(colour, -0.15f));
    c.fill(body, radial(mix(colour, hex("ffffff"), 0.45f), colour, {50.f, 56.f}, 100.f));
    c.fill(ellipse({46.f, 50.f}, 10.f, 18.f), hex("ffffff"), 0.45f);
    const Canvas digit = text(std::to_string(n), 64.f, hex("ffffff"), true);
    const Canvas under = text(std::to_string(n), 64.f, shade(colour, -0.45f), true);
    c.draw(under, {{72.f, 90.f}}, 0.5f);
    c.draw(digit, {{70.f, 88.f}});
    return c;
}

// A shape card of the board walk, 140 x 140.
Canvas shapeCard(Kind k)
{
    Canvas c(140, 140);
    tile(c, hex("e8dcc4"));
    drawKind(c, k, {70.f, 70.f}, 42.f);
    return c;
}

// A stepping stone of the board walk, 96 x 64, with its number.
Canvas steppingStone(int n)
{
    Canvas c(96, 64);
    const Shape stone = ellipse({48.f, 30.f}, 44.f, 26.f);
    c.shadow(stone, {0.f, 4.f}, 4.f, shadow());
    c.fill(stone, vertical(hex("e6e1d8"), hex("b9b2a6"), 4.f, 56.f));
    c.stroke(grow(stone, -1.5f), hex("8e877b"), 3.f);
    drawText(c, std::to_string(n), {48.f, 30.f}, 30.f, ink(), true);
    return c;
}

// The board walk's piece, 80 x 120 (its walk frames draw the same piece).
Canvas pieceImage()
{
    Canvas c(80, 120);
    gamePiece(c, {40.f, 116.f}, 0.f, 0.f);
    return c;
}

// A shape to name in the cannon game, 200 x 200.
Canvas shapePicture(Kind k)
{
    Canvas c(200, 200);
    tile(c, hex("d9e7f2"));
    drawKind(c, k, {100.f, 100.f}, 64.f);
    return c;
}

// A target board of the cannon game in the colour of its place (1-4, the colour
// of that place's shot), with a shape's name on it, 160 x 160.
Canvas targetBoard(Kind k, int place)
{
    Canvas c(160, 160);
    const Color colour = palette::group(place);
    const Vec o{80.f, 80.f};
    c.shadow(circle(o, 74.f), {0.f, 4.f}, 5.f, shadow());
    c.fill(circle(o, 74.f), hex("ffffff"));
    c.stroke(circle(o, 66.f), colour, 10.f);
    c.stroke(circle(o, 48.f), mix(colour, hex("ffffff"), 0.55f), 6.f);
    const std::string name = kindName(k);
    const Canvas word = text(name, name.size() > 7 ? 25.f : 30.f, ink(), true);
    const Shape band = roundRect(o, word.width() * 0.5f + 10.f, 22.f, 12.f);
    c.fill(band, hex("ffffff"), 0.92f);
    c.draw(word, {o});
    return c;
}

// An answer card of the game lectures' summary page: the shape with its name.
Canvas answerKind(Kind k)
{
    Canvas c(170, 170);
    answerTile(c);
    drawKind(c, k, {80.f, 72.f}, 40.f);
    drawText(c, kindName(k), {85.f, 140.f}, 26.f, ink(), true);
    return c;
}

void drawGamePictures(Output& out)
{
    {
        const std::string dir = "Demo/1101/img/";
        out.save(gameBackground(hex("9fd0f5"), hex("b8e2a8"), hex("cdebc2")), dir + "game_bg.png");
        out.save(gameBoard(640, 240), dir + "board.png");
        for (int n = 1; n <= 10; ++n) {
            out.save(countPicture(n), dir + "Count" + std::to_string(n) + ".png");
            out.save(numeralCard(n), dir + "Card" + std::to_string(n) + ".png");
        }
    }
    {
        const std::string dir = "Demo/1105/img/";
        out.save(gameBackground(hex("8fc8f8"), hex("a9dc9a"), hex("c4e8b6")), dir + "game_bg.png");
        out.save(gameBoard(560, 130), dir + "board.png");
        for (int n = 1; n <= 10; ++n) out.save(numberBalloon(n), dir + "Balloon" + std::to_string(n) + ".png");
        // The lecture's page: count the fish; its answer card shows the number.
        out.save(fishStrip(4), dir + "PageFish4.png");
        out.save(answerNumber(4, [](Canvas& c, Vec at) { drawForm(c, Form::Circle, at, 11.f); }), dir + "Answer4.png");
    }
    {
        const std::string dir = "Demo/1107/img/";
        out.save(gameBackground(hex("b5dcf7"), hex("9fd48f"), hex("bfe3ae")), dir + "game_bg.png");
        out.save(gameBoard(760, 110), dir + "board.png");
        for (Kind k : kKinds) out.save(shapeCard(k), dir + kindName(k) + ".png");
        for (int n = 1; n <= 10; ++n) out.save(steppingStone(n), dir + "Stone" + std::to_string(n) + ".png");
        out.save(pieceImage(), dir + "Walker.png");
        out.save(formTile(Form::Circle), dir + "PageCircle.png");
        out.save(formTile(Form::Triangle), dir + "PageTriangle.png");
        out.save(formTile(Form::Square), dir + "PageSquare.png");
        out.save(answerKind(Kind::Triangle), dir + "AnswerTriangle.png");
    }
    {
        const std::string dir = "Demo/1109/img/";
        out.save(gameBackground(hex("a7c9f5"), hex("b2dca0"), hex("cfe9c0")), dir + "game_bg.png");
        out.save(gameBoard(320, 220), dir + "board.png");
        for (Kind k : kKinds) {
            out.save(shapePicture(k), dir + "Shape" + kindName(k) + ".png");
            for (int place = 1; place <= 4; ++place)
                out.save(targetBoard(k, place), dir + "Target" + kindName(k) + std::to_string(place) + ".png");
        }
        out.save(formTile(Form::Square), dir + "PageSquare.png");
        out.save(answerKind(Kind::Square), dir + "AnswerSquare.png");
    }
}

// ---- movies ---------------------------------------------------------------------------------

} // namespace

// The backdrop of the lecture's movies: a sky over soft hills with the title.
void movieBackdrop(Canvas& c, const std::string& title, Color top)
{
    c.fill(everywhere(), vertical(top, hex("f2f9ff"), 0.f, 620.f));
    c.fill(ellipse({300.f, 820.f}, 700.f, 230.f), hex("cdebc2"));
    c.fill(ellipse({1000.f, 840.f}, 640.f, 240.f), hex("bfe5b0"));
    const Shape banner = roundRect({640.f, 96.f}, 420.f, 50.f, 50.f);
    c.shadow(banner, {0.f, 5.f}, 8.f, shadow());
    c.fill(banner, vertical(paper(), cream(), 46.f, 146.f));
    c.stroke(grow(banner, -3.f), honey(), 5.f);
    drawText(c, title, {640.f, 94.f}, 50.f, ink(), true);
}

namespace {

// Review: the numbers 1 to 5 appear one after another, each with its dots.
Canvas reviewFrame(float t)
{
    Canvas c(1280, 720);
    movieBackdrop(c, "Let's count: 1 to 5", hex("a9d6fb"));
    for (int k = 0; k < 5; ++k) {
        const float s = pop((t - 0.22f - k * 0.13f) / 0.08f);
        if (s <= 0.f) continue;
        const Canvas card = numberCard(k + 1, 200);
        c.draw(card, {{240.f + k * 200.f, 380.f}, s});
    }
    return c;
}

// Flash: the four shapes pop in with their names.
Canvas flashFrame(float t)
{
    Canvas c(1280, 720);
    movieBackdrop(c, "Shapes all around us", hex("ffd9a8"));
    const Form forms[] = {Form::Circle, Form::Square, Form::Triangle, Form::Rectangle};
    const char* names[] = {"Circle", "Square", "Triangle", "Rectangle"};
    for (int k = 0; k < 4; ++k) {
        const float s = pop((t - 0.05f - k * 0.17f) / 0.08f);
        if (s <= 0.f) continue;
        const Vec at{250.f + k * 260.f, 360.f};
        c.fill(circle(at, 104.f * s), hex("ffffff"), 0.9f);
        drawForm(c, forms[k], at, 66.f * s);
        if (s >= 1.f) drawText(c, names[k], {at.x, 530.f}, 40.f, ink(), true);
    }
    return c;
}

// Summary: three badges for what the lesson did, then "Well done!".
Canvas summaryFrame(float t)
{
    Canvas c(1280, 720);
    movieBackdrop(c, "Today we learned", hex("c9b8f0"));
    const char* names[] = {"Counting", "Shapes", "Comparing"};
    for (int k = 0; k < 3; ++k) {
        const float s = pop((t - 0.05f - k * 0.18f) / 0.08f);
        if (s <= 0.f) continue;
        const Vec at{340.f + k * 300.f, 330.f};
        c.shadow(circle(at, 110.f * s), {0.f, 6.f}, 10.f, shadow());
        c.fill(circle(at, 110.f * s), hex("ffffff"));
        c.stroke(circle(at, 104.f * s), honey(), 6.f);
        if (k == 0) {
            drawText(c, "1 2 3", at, 56.f * s, sky(), true);
        } else if (k == 1) {
            drawForm(c, Form::Circle, at + Vec{-44.f * s, 18.f * s}, 26.f * s);
            drawForm(c, Form::Square, at + Vec{44.f * s, 18.f * s}, 26.f * s);
            drawForm(c, Form::Triangle, at + Vec{0.f, -40.f * s}, 28.f * s);
        } else {
            drawText(c, "7 > 4", at, 54.f * s, violet(), true);
        }
        if (s >= 1.f) drawText(c, names[k], {at.x, 480.f}, 38.f, ink(), true);
    }
    const float done = clamp01((t - 0.75f) / 0.15f);
    if (done > 0.f) {
        const Canvas words = text("Well done!", 76.f, hex("ffffff"), true);
        const Canvas under = text("Well done!", 76.f, hex("a06a00"), true);
        c.draw(under, {{644.f, 604.f}, pop(done)}, 0.5f * done);
        c.draw(words, {{640.f, 600.f}, pop(done)}, done);
    }
    return c;
}

const struct {
    const char* name;
    Canvas (*frame)(float);
} kMovies[] = {
    {"1101R", reviewFrame},
    {"1101F", flashFrame},
    {"1101S", summaryFrame},
};

// The preview of a movie: its last picture at 800 x 450.
void drawPreviews(Output& out)
{
    for (const auto& m : kMovies) {
        const Canvas full = m.frame(1.f);
        Canvas small(800, 450);
        small.draw(full, {{400.f, 225.f}, 800.f / 1280.f});
        out.save(small, std::string("Demo/movie/") + m.name + ".png");
    }
}

} // namespace

void drawDemoLecture(Output& out)
{
    drawMatchingPictures(out);
    drawPagePictures(out);
    drawGamePictures(out);
    drawPreviews(out);
    drawDragDemo(out);
    drawClickDemo(out);
    drawFillDemo(out);
    drawWalkDemo(out);
}

void saveMovieFrames(Output& out, int frames, const std::function<Canvas(float)>& frame)
{
    for (int i = 0; i < frames; ++i) {
        char file[32];
        std::snprintf(file, sizeof file, "frame%03d.png", i + 1);
        out.save(frame(frames > 1 ? static_cast<float>(i) / (frames - 1) : 1.f), file);
    }
}

bool drawDemoMovie(Output& out, const std::string& name, int frames)
{
    for (const auto& m : kMovies) {
        if (name != m.name) continue;
        saveMovieFrames(out, frames, m.frame);
        return true;
    }
    return false;
}

} // namespace artgen
