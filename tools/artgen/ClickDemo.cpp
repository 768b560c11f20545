// The pictures of the demo lectures' click and colouring pages, and the content
// animations that a clicked picture turns into. Showcase 1101 brings an apple, a
// star and a ball to life (1.2), asks for the picture of two apples (1.3) and
// colours a ball, a star, a drop and a heart (1.6); 1103 "Sorting" colours three
// balloons in a row and four flowers above a row of paints. Each lecture's
// pictures lie in its own package folder ("Demo/<id>/img/").
//
// Every picture is drawn at the size its layout gives the node (Topic101.csb,
// Topic103.csb, Topic401-403.csb). A coloured region has exactly the size of its
// uncoloured picture, so it covers it when shown in its place.
//
// "Content1" ... "Content6" (anim/, 200 x 200, six frames): the page plays them
// from the third frame and keeps the sixth, so frames 1 and 2 are the thing at
// rest and frame 6 the thing at rest again after its little act.
#include <cmath>
#include <functional>
#include <string>

#include "Art.h"

namespace artgen {

namespace {

using namespace palette;

Color sun() { return hex("f5c32c"); }
Color sea() { return hex("3f8fd8"); }

// ---- things ------------------------------------------------------------------------------

void ballThing(Canvas& c, Vec o, float r, Color colour)
{
    c.shadow(circle(o, r), {0.f, 3.f}, 4.f, hex("1b2a3a", 0.22f));
    c.fill(circle(o, r), radial(shade(colour, 0.35f), colour, o + Vec{-r * 0.35f, -r * 0.4f}, r * 1.4f));
    // A band round the ball.
    c.fill(intersect(circle(o, r), roundRect(o, r, r * 0.16f, 2.f)), hex("ffffff"), 0.8f);
    c.fill(circle(o + Vec{-r * 0.35f, -r * 0.38f}, r * 0.2f), hex("ffffff"), 0.55f);
}

Shape dropShape(Vec o, float r)
{
    return unite(circle(o + Vec{0.f, r * 0.25f}, r * 0.75f),
                 polygon({{o.x, o.y - r * 1.05f}, {o.x + r * 0.66f, o.y + r * 0.02f}, {o.x - r * 0.66f, o.y + r * 0.02f}}));
}

Shape heartShape(Vec o, float r)
{
    return unite(unite(circle(o + Vec{-r * 0.46f, -r * 0.22f}, r * 0.52f), circle(o + Vec{r * 0.46f, -r * 0.22f}, r * 0.52f)),
                 polygon({{o.x - r * 0.94f, o.y - r * 0.05f}, {o.x + r * 0.94f, o.y - r * 0.05f}, {o.x, o.y + r * 0.92f}}));
}

Shape flowerShape(Vec o, float r)
{
    Shape petals = circle(o, r * 0.36f);
    for (int k = 0; k < 6; ++k) {
        const float a = k * kPi / 3.f;
        petals = unite(petals, circle(o + Vec{std::cos(a) * r * 0.6f, std::sin(a) * r * 0.6f}, r * 0.36f));
    }
    return petals;
}

// ---- the content animations --------------------------------------------------------------

// Where the thing stands in frame i (0-based) of six, and how it is squashed: at
// rest in frames 0, 1 and 5, a hop in between.
struct Pose {
    float lift;
    float scale;
    float turn;
};

Pose hop(int i)
{
    static const Pose poses[] = {{0, 1, 0}, {0, 1, 0}, {18, 1.06f, -8}, {34, 1.1f, 0}, {14, 1.04f, 8}, {0, 1, 0}};
    return poses[i];
}

// Sparkles round the thing while it moves.
void sparkles(Canvas& c, int i, Vec o)
{
    if (i < 2 || i > 4) return;
    const Color colours[] = {hex("ffd23f"), hex("ff6fa3"), hex("5ab8f0"), hex("6cd18a")};
    for (int k = 0; k < 4; ++k) {
        const float a = (k * 90.f + i * 25.f) * kPi / 180.f;
        c.fill(sparkle(o + Vec{std::cos(a) * 80.f, std::sin(a) * 80.f}, 12.f, k * 20.f), colours[k], 0.9f);
    }
}

void shadowUnder(Canvas& c, const Pose& p)
{
    c.fill(ellipse({100.f, 176.f}, 46.f - p.lift * 0.4f, 8.f), hex("1b2a3a"), 0.18f);
}

Canvas appleAct(int i)
{
    Canvas c(200, 200);
    const Pose p = hop(i);
    shadowUnder(c, p);
    apple(c, {100.f, 108.f - p.lift}, 1.1f * p.scale);
    sparkles(c, i, {100.f, 100.f - p.lift});
    return c;
}

Canvas starAct(int i)
{
    Canvas c(200, 200);
    const float turn[] = {0.f, 0.f, 24.f, 48.f, 72.f, 72.f};
    const float grow[] = {1.f, 1.f, 1.1f, 1.18f, 1.08f, 1.f};
    const Vec o{100.f, 100.f};
    Canvas s(200, 200);
    goldStar(s, o, 66.f * grow[i]);
    c.draw(s, {o, 1.f, turn[i]});
    sparkles(c, i, o);
    return c;
}

Canvas ballAct(int i)
{
    Canvas c(200, 200);
    const float lift[] = {0.f, 0.f, 40.f, 0.f, 22.f, 0.f};
    const float squash[] = {1.f, 1.f, 1.f, 0.86f, 1.f, 1.f};
    shadowUnder(c, Pose{lift[i], 1.f, 0.f});
    Canvas b(200, 200);
    ballThing(b, {100.f, 100.f}, 58.f, sea());
    c.draw(b, {{100.f, 104.f - lift[i] + (1.f - squash[i]) * 58.f}, squash[i], 0.f});
    sparkles(c, i, {100.f, 100.f - lift[i]});
    return c;
}

// Two apples that bounce in turn, with the numeral 2 popping up between them.
Canvas twoApplesAct(int i)
{
    Canvas c(200, 200);
    const float left[] = {0.f, 0.f, 22.f, 0.f, 12.f, 0.f};
    const float right[] = {0.f, 0.f, 0.f, 22.f, 0.f, 0.f};
    apple(c, {62.f, 118.f - left[i]}, 0.62f);
    apple(c, {138.f, 118.f - right[i]}, 0.62f);
    if (i >= 2) {
        const float s = i == 2 ? 0.6f : (i == 3 ? 1.15f : 1.f);
        badge(c, {100.f, 46.f}, 26.f * s, sky());
        drawText(c, "2", {100.f, 46.f}, 32.f * s, hex("ffffff"), true);
    }
    sparkles(c, i, {100.f, 110.f});
    return c;
}

// A heart that beats (Content5), a flower that opens (Content6).
Canvas heartAct(int i)
{
    Canvas c(200, 200);
    const float beat[] = {1.f, 1.f, 1.14f, 0.96f, 1.1f, 1.f};
    const Shape h = heartShape({100.f, 104.f}, 66.f * beat[i]);
    c.shadow(h, {0.f, 3.f}, 4.f, hex("7a1f1f", 0.25f));
    c.fill(h, radial(hex("ff9aa8"), berry(), {80.f, 80.f}, 90.f));
    sparkles(c, i, {100.f, 100.f});
    return c;
}

Canvas flowerAct(int i)
{
    Canvas c(200, 200);
    const float open[] = {0.8f, 0.8f, 0.9f, 1.05f, 1.12f, 1.f};
    const Vec o{100.f, 96.f};
    c.fill(segment({100.f, 120.f}, {100.f, 188.f}, 8.f), leaf());
    const Shape f = flowerShape(o, 64.f * open[i]);
    c.shadow(f, {0.f, 3.f}, 4.f, hex("1b2a3a", 0.2f));
    c.fill(f, radial(hex("ffc2dc"), hex("e76f9a"), o, 64.f));
    c.fill(circle(o, 20.f), sun());
    sparkles(c, i, o);
    return c;
}

// ---- cards -------------------------------------------------------------------------------

Canvas thingCard(int size, const std::function<void(Canvas&, Vec)>& thing)
{
    Canvas c(size, size);
    tile(c, hex("e8dcc4"));
    thing(c, {size * 0.5f, size * 0.5f + 4.f});
    return c;
}

// n apples on a card of 170 x 170.
Canvas applesCard(int n, bool answer = false)
{
    Canvas c(170, 170);
    if (answer) {
        answerTile(c);
    } else {
        tile(c, hex("f4c7c0"));
    }
    const float s = n == 1 ? 0.9f : (n == 2 ? 0.6f : 0.46f);
    for (int k = 0; k < n; ++k) {
        const float x = 85.f + (k - (n - 1) * 0.5f) * (n == 3 ? 46.f : 64.f);
        apple(c, {x, 96.f}, s);
    }
    return c;
}

// A paint pot of one colour, 90 x 90.
Canvas paintPot(Color colour)
{
    Canvas c(90, 90);
    tile(c, hex("e8dcc4"));
    const Shape pot = roundRect({45.f, 54.f}, 24.f, 20.f, 6.f);
    c.fill(pot, vertical(hex("f4f6f8"), hex("c9d1d9"), 34.f, 74.f));
    c.stroke(pot, hex("8c96a0"), 2.f);
    c.fill(ellipse({45.f, 36.f}, 24.f, 9.f), colour);
    c.fill(unite(circle({36.f, 44.f}, 6.f), roundRect({36.f, 40.f}, 6.f, 6.f, 2.f)), colour);
    c.fill(ellipse({40.f, 34.f}, 8.f, 3.f), hex("ffffff"), 0.4f);
    return c;
}

// A region: the shape on a card of w x h, as an outline to colour in or coloured.
Canvas region(int w, int h, const Shape& shape, Color colour, bool coloured)
{
    Canvas c(w, h);
    tile(c, coloured ? shade(colour, 0.5f) : hex("d7dde3"));
    if (coloured) {
        c.shadow(shape, {0.f, 3.f}, 4.f, hex("1b2a3a", 0.2f));
        c.fill(shape, vertical(shade(colour, 0.25f), colour, 0.f, static_cast<float>(h)));
        c.stroke(grow(shape, -1.5f), shade(colour, -0.25f), 3.f);
    } else {
        c.fill(shape, hex("ffffff"));
        c.stroke(grow(shape, -1.5f), hex("7d8b99"), 3.f);
    }
    return c;
}

// A balloon on a string, centred in a card of w x h.
Shape balloonShape(int w, int h)
{
    const Vec o{w * 0.5f, h * 0.44f};
    return unite(ellipse(o, h * 0.3f, h * 0.36f),
                 polygon({{o.x - 7.f, o.y + h * 0.35f}, {o.x + 7.f, o.y + h * 0.35f}, {o.x, o.y + h * 0.44f}}));
}

void saveRegion(Output& out, const std::string& dir, const std::string& name, int w, int h, const Shape& s, Color colour)
{
    out.save(region(w, h, s, colour, false), dir + name + ".png");
    out.save(region(w, h, s, colour, true), dir + name + "Coloured.png");
}

void draw1101(Output& out)
{
    const std::string dir = "Demo/1101/img/";
    // 1.2: an apple, a star and a ball that come alive (200 x 200).
    out.save(thingCard(200, [](Canvas& c, Vec o) { apple(c, o, 1.05f); }), dir + "LiveApple.png");
    out.save(thingCard(200, [](Canvas& c, Vec o) { goldStar(c, o, 62.f); }), dir + "LiveStar.png");
    out.save(thingCard(200, [](Canvas& c, Vec o) { ballThing(c, o, 56.f, sea()); }), dir + "LiveBall.png");
    out.save(thingCard(170, [](Canvas& c, Vec o) {
                 apple(c, o + Vec{-40.f, 10.f}, 0.42f);
                 goldStar(c, o + Vec{0.f, -26.f}, 24.f);
                 ballThing(c, o + Vec{40.f, 10.f}, 22.f, sea());
             }),
             dir + "LiveAll.png");
    // 1.3: one, two or three apples; the answer card shows two.
    for (int n : {1, 2, 3}) out.save(applesCard(n), dir + "Apples" + std::to_string(n) + ".png");
    out.save(applesCard(2, true), dir + "AnswerTwoApples.png");
    // 1.6: paints 1 red, 2 yellow, 3 blue; regions ball (red), star (yellow),
    // drop (blue), heart (red), 240 x 150.
    out.save(paintPot(berry()), dir + "PaintPotRed.png");
    out.save(paintPot(sun()), dir + "PaintPotYellow.png");
    out.save(paintPot(sea()), dir + "PaintPotBlue.png");
    const Vec o{120.f, 78.f};
    saveRegion(out, dir, "ColourBall", 240, 150, circle(o, 52.f), berry());
    saveRegion(out, dir, "ColourStar", 240, 150, star(o, 60.f, 27.f, 5), sun());
    saveRegion(out, dir, "ColourDrop", 240, 150, dropShape(o, 58.f), sea());
    saveRegion(out, dir, "ColourHeart", 240, 150, heartShape(o, 56.f), berry());
    {
        Canvas c(170, 170);
        answerTile(c);
        const Shape shapes[] = {circle({55.f, 62.f}, 22.f), star({115.f, 62.f}, 26.f, 12.f, 5),
                                dropShape({55.f, 118.f}, 24.f), heartShape({115.f, 120.f}, 24.f)};
        const Color colours[] = {berry(), sun(), sea(), berry()};
        for (int k = 0; k < 4; ++k) c.fill(shapes[k], colours[k]);
        out.save(c, dir + "AnswerColours.png");
    }
}

void draw1103(Output& out)
{
    const std::string dir = "Demo/1103/img/";
    // 402: paints 1 red and 2 blue; three balloons in a row (red, blue, red).
    out.save(paintPot(berry()), dir + "PaintPotRed.png");
    out.save(paintPot(sea()), dir + "PaintPotBlue.png");
    out.save(paintPot(sun()), dir + "PaintPotYellow.png");
    out.save(paintPot(leaf()), dir + "PaintPotGreen.png");
    saveRegion(out, dir, "BalloonRed", 240, 150, balloonShape(240, 150), berry());
    saveRegion(out, dir, "BalloonBlue", 240, 150, balloonShape(240, 150), sea());
    // 403: paints 1 red, 2 blue, 3 yellow, 4 green; four flowers, 240 x 140, of
    // the colours 4, 3, 2, 1.
    const Shape flower = flowerShape({120.f, 70.f}, 54.f);
    saveRegion(out, dir, "FlowerGreen", 240, 140, flower, leaf());
    saveRegion(out, dir, "FlowerYellow", 240, 140, flower, sun());
    saveRegion(out, dir, "FlowerBlue", 240, 140, flower, sea());
    saveRegion(out, dir, "FlowerRed", 240, 140, flower, berry());
    {
        Canvas c(170, 170);
        answerTile(c);
        const Color colours[] = {leaf(), sun(), sea(), berry()};
        for (int k = 0; k < 4; ++k)
            c.fill(flowerShape({55.f + (k % 2) * 60.f, 62.f + (k / 2) * 56.f}, 24.f), colours[k]);
        out.save(c, dir + "AnswerFlowers.png");
    }
}

void drawContentAnimations(Output& out)
{
    const std::function<Canvas(int)> acts[] = {appleAct, starAct, ballAct, twoApplesAct, heartAct, flowerAct};
    for (int k = 0; k < 6; ++k) {
        const std::string name = "Content" + std::to_string(k + 1);
        for (int i = 0; i < 6; ++i) out.save(acts[k](i), "anim/" + name + "/" + name + std::to_string(i + 1) + ".png");
    }
}

} // namespace

void drawClickDemo(Output& out)
{
    draw1101(out);
    draw1103(out);
    drawContentAnimations(out);
}

} // namespace artgen
