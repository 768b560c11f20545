// Frame animations: "anim/<Name>/<Name><i>.png", i = 1 to the frame count, on
// transparent backgrounds. The frame counts here are the "Frames" of
// Plist/Animations.plist; the last frame is the still picture some screens keep.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Art.h"

namespace artgen {

namespace {

using namespace palette;


float lerp(float a, float b, float t) { return a + (b - a) * t; }
float easeOut(float t) { return 1.f - (1.f - t) * (1.f - t) * (1.f - t); }
float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }
float wave(int i, int n, float phase = 0.f) { return std::sin(2.f * kPi * i / n + phase); }

Vec dir(float deg, float length)
{
    const float a = deg * kPi / 180.f;
    return {length * std::sin(a), -length * std::cos(a)};
}

const Color kBurst[] = {hex("ffd23f"), hex("ff6fa3"), hex("5ab8f0"), hex("6cd18a"), hex("ff9f43")};

// ---- feedback ------------------------------------------------------------------------

// A green tick badge that pops: it grows past its size, settles, and the tick is
// drawn in as it grows. Sparkles fly off while it settles.
Canvas rightCommon(int i, int)
{
    static const float scale[] = {0.25f, 0.55f, 0.9f, 1.15f, 1.22f, 1.1f, 0.96f, 0.99f, 1.f, 1.f};
    static const float drawn[] = {0.f, 0.f, 0.15f, 0.45f, 0.8f, 1.f, 1.f, 1.f, 1.f, 1.f};
    Canvas c(300, 300);
    const Vec centre{150.f, 150.f};
    if (i >= 4 && i <= 8) {
        const float t = (i - 4) / 5.f;
        for (int k = 0; k < 6; ++k) {
            const Vec at = centre + dir(k * 60.f + 30.f, 120.f + 22.f * t);
            c.fill(sparkle(at, 13.f - 5.f * t, k * 15.f), k % 2 ? hex("ffd23f") : hex("6cd18a"), 1.f - t * 0.8f);
        }
    }
    const float s = scale[i];
    badge(c, centre, 92.f * s, leaf());
    if (drawn[i] > 0.f) {
        const Shape mark = placed(tick(112.f, drawn[i]), {centre + Vec{0.f, 4.f * s}, s});
        c.shadow(mark, {0.f, 3.f * s}, 3.f, hex("1d5e2c", 0.35f));
        c.fill(mark, hex("ffffff"));
    }
    return c;
}

// A red cross badge that pops in and shakes its head.
Canvas wrongCommon(int i, int)
{
    static const float scale[] = {0.4f, 0.8f, 1.08f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f};
    static const float shift[] = {0.f, 0.f, 0.f, -20.f, 18.f, -14.f, 10.f, -6.f, 3.f, 0.f};
    static const float turn[] = {0.f, 0.f, 0.f, -9.f, 8.f, -6.f, 4.f, -2.f, 1.f, 0.f};
    Canvas c(280, 280);
    const Vec centre{140.f + shift[i], 140.f};
    const float s = scale[i];
    // The badge turns with the shake; its rim and gloss stay lit from above.
    badge(c, centre, 92.f * s, berry());
    const Shape cross = unite(segment({-34.f, -34.f}, {34.f, 34.f}, 24.f), segment({34.f, -34.f}, {-34.f, 34.f}, 24.f));
    const Shape mark = placed(cross, {centre, s, turn[i]});
    c.shadow(mark, {0.f, 3.f}, 3.f, hex("7a1f1f", 0.35f));
    c.fill(mark, hex("ffffff"));
    return c;
}

// A gold star pops in the middle while coloured stars and confetti burst outward
// and fade.
Canvas celebrate(int i, int n)
{
    static const float pop[] = {0.3f, 0.7f, 1.1f, 1.2f, 1.1f, 1.f, 1.f, 1.f, 0.95f, 0.85f, 0.6f, 0.3f};
    Canvas c(320, 320);
    const Vec centre{160.f, 160.f};
    const float t = static_cast<float>(i) / (n - 1);
    const float fade = 1.f - clamp01((t - 0.7f) / 0.3f);
    const float reach = easeOut(t);
    for (int k = 0; k < 10; ++k) {
        const Vec dot = centre + dir(k * 36.f, 30.f + 88.f * reach);
        c.fill(circle(dot, 5.f), kBurst[(k + 2) % 5], fade);
    }
    for (int k = 0; k < 10; ++k) {
        const Vec at = centre + dir(k * 36.f + 18.f, 40.f + 100.f * reach);
        const float size = 9.f + 7.f * std::sin(kPi * clamp01(t * 1.3f));
        c.fill(star(at, size, size * 0.45f, 5, k * 20.f + t * 180.f), kBurst[k % 5], fade);
    }
    const float s = pop[i];
    const Shape big = placed(star({0.f, 0.f}, 50.f, 22.f, 5), {centre, s, 10.f * std::sin(i * 0.6f)});
    c.shadow(big, {0.f, 3.f}, 4.f, hex("a06a00", 0.3f));
    c.fill(big, radial(hex("fff0a8"), hex("ffc21f"), centre + Vec{-8.f, -14.f}, 60.f * s));
    c.stroke(grow(big, -1.5f), hex("f0a500"), 3.f);
    return c;
}

// ---- waiting and breaks --------------------------------------------------------------

// Eight dots on a white plate; the bright one goes round, trailing fainter dots.
Canvas netLoading(int i, int n)
{
    Canvas c(200, 200);
    const Vec centre{100.f, 100.f};
    c.shadow(circle(centre, 88.f), {0.f, 3.f}, 6.f, shadow());
    c.fill(circle(centre, 88.f), hex("ffffff"), 0.95f);
    for (int k = 0; k < n; ++k) {
        const int behind = (i - k + n) % n;
        const float t = static_cast<float>(behind) / n;
        c.fill(circle(centre + dir(k * 360.f / n, 58.f), 14.f - 7.f * t), mix(sky(), hex("d6e9f8"), t));
    }
    return c;
}

// A cup of tea on a saucer with steam curling up.
Canvas breakRest(int i, int n)
{
    Canvas c(260, 260);
    const float cx = 130.f;
    // Steam: three wisps that sway and rise, fading towards the top.
    for (int k = 0; k < 3; ++k) {
        std::vector<Vec> points;
        const float x0 = cx - 26.f + 26.f * k;
        for (float y = 120.f; y >= 34.f; y -= 4.f)
            points.push_back({x0 + 8.f * std::sin(y * 0.09f + 2.f * kPi * i / n + k * 2.1f), y});
        c.fill(polyline(points, 7.f), [](Vec p) {
            const float a = std::sin(kPi * clamp01((120.f - p.y) / 86.f));
            return hex("b9cde0", 0.9f * a);
        });
    }
    // Saucer.
    c.shadow(ellipse({cx, 214.f}, 96.f, 18.f), {0.f, 4.f}, 6.f, shadow());
    c.fill(ellipse({cx, 214.f}, 96.f, 18.f), hex("c9d4de"));
    c.fill(ellipse({cx, 210.f}, 92.f, 15.f), hex("eef2f6"));
    // Handle behind the body, then the body, rim and tea.
    c.fill(outline(circle({cx + 66.f, 162.f}, 20.f), 10.f), hex("5fb3ac"));
    const Shape body = grow(polygon({{cx - 62.f, 134.f}, {cx + 62.f, 134.f}, {cx + 44.f, 200.f}, {cx - 44.f, 200.f}}), 6.f);
    c.fill(body, vertical(hex("8fd3cc"), hex("5fb3ac"), 130.f, 206.f));
    c.fill(ellipse({cx, 132.f}, 68.f, 12.f), hex("e9f7f5"));
    c.fill(ellipse({cx, 133.f}, 58.f, 8.f), hex("a0673c"));
    // A little heart on the cup.
    const Shape heart = unite(unite(circle({cx - 7.f, 162.f}, 8.f), circle({cx + 7.f, 162.f}, 8.f)),
                              polygon({{cx - 14.5f, 165.f}, {cx + 14.5f, 165.f}, {cx, 182.f}}));
    c.fill(heart, hex("ffffff"), 0.75f);
    return c;
}

// An alarm clock that rocks gently while its minute hand goes once round and
// comes to rest at twelve.
Canvas breakStart(int i, int n)
{
    Canvas c(260, 260);
    const Place p{{130.f, 134.f}, 1.f, 4.f * wave(i + 1, n)};
    auto at = [&](Vec local) { return placePoint(local, p); };
    auto put = [&](const Shape& s) { return placed(s, p); };
    // Legs and bells behind the body.
    c.fill(put(segment({-46.f, 64.f}, {-62.f, 96.f}, 11.f)), hex("c94f4f"));
    c.fill(put(segment({46.f, 64.f}, {62.f, 96.f}, 11.f)), hex("c94f4f"));
    c.fill(put(segment({0.f, -80.f}, {0.f, -96.f}, 8.f)), hex("9aa7b4"));
    c.fill(put(segment({-58.f, -86.f}, {58.f, -86.f}, 6.f)), hex("9aa7b4"));
    for (float side : {-1.f, 1.f}) {
        const Shape bell = intersect(circle({side * 56.f, -66.f}, 28.f), [](Vec q) { return q.y + 62.f; });
        c.fill(put(grow(bell, 1.f)), honey());
    }
    const Shape body = put(circle({0.f, 0.f}, 82.f));
    c.shadow(body, {0.f, 4.f}, 7.f, shadow());
    c.fill(body, vertical(hex("f58b8b"), hex("e25d5d"), 50.f, 220.f));
    c.fill(put(circle({0.f, 0.f}, 66.f)), paper());
    // Hour marks and numerals.
    for (int h = 0; h < 12; ++h) {
        const float len = h % 3 == 0 ? 9.f : 5.f;
        c.fill(put(segment(dir(h * 30.f, 60.f - len), dir(h * 30.f, 60.f), h % 3 == 0 ? 4.f : 2.5f)), hex("9aa7b4"));
    }
    const char* numerals[] = {"12", "3", "6", "9"};
    for (int q = 0; q < 4; ++q) drawText(c, numerals[q], at(dir(q * 90.f, 40.f)), 18.f, ink(), true, p.rotation);
    // Hands: the hour hand at ten, the minute hand one tenth of a turn per frame.
    c.fill(put(segment({0.f, 0.f}, dir(300.f, 28.f), 8.f)), ink());
    c.fill(put(segment({0.f, 0.f}, dir((i + 1) * 360.f / n, 48.f), 5.f)), berry());
    c.fill(put(circle({0.f, 0.f}, 6.f)), honey());
    return c;
}

// ---- topic feedback --------------------------------------------------------------------

// A smiling gold star that pops.
Canvas topicRight(int i, int)
{
    static const float scale[] = {0.3f, 0.75f, 1.15f, 1.05f, 0.97f, 1.f};
    static const float turn[] = {-20.f, -8.f, 6.f, -3.f, 1.f, 0.f};
    Canvas c(200, 200);
    const Place p{{100.f, 104.f}, scale[i], turn[i]};
    const Shape body = placed(star({0.f, 0.f}, 80.f, 42.f, 5), p);
    c.shadow(body, {0.f, 3.f}, 4.f, hex("a06a00", 0.3f));
    c.fill(body, radial(hex("fff0a8"), hex("ffc21f"), placePoint({-12.f, -20.f}, p), 90.f * p.scale));
    c.stroke(grow(body, -2.f), hex("f0a500"), 4.f);
    for (float x : {-15.f, 15.f}) {
        c.fill(placed(ellipse({x, -2.f}, 5.f, 7.f), p), ink());
        c.fill(placed(circle({x * 1.7f, 12.f}, 6.f), p), hex("ff8fa3"), 0.5f);
    }
    c.fill(placed(arc({0.f, 6.f}, 13.f, 120.f, 240.f, 4.f), p), ink());
    return c;
}

// An orange "try again" badge with a round arrow that shakes.
Canvas topicWrong(int i, int)
{
    static const float scale[] = {0.6f, 1.f, 1.f, 1.f, 1.f, 1.f};
    static const float shift[] = {0.f, -12.f, 12.f, -8.f, 4.f, 0.f};
    static const float turn[] = {0.f, -8.f, 8.f, -5.f, 2.f, 0.f};
    Canvas c(200, 200);
    const Place p{{100.f + shift[i], 100.f}, scale[i], turn[i]};
    badge(c, p.at, 72.f * p.scale, hex("ffa04d"));
    // The arrow runs clockwise round from the right; its head sits at the upper left.
    const Vec head = dir(320.f, 32.f);
    const Shape arrow = unite(arc({0.f, 0.f}, 32.f, 50.f, 314.f, 12.f),
                              polygon({dir(320.f, 50.f), dir(320.f, 14.f), head + dir(50.f, 22.f)}));
    c.fill(placed(arrow, p), hex("ffffff"));
    return c;
}

// ---- content animations of the exercise pages ----------------------------------------

// A picture that comes alive where the pupil tapped: it springs up from small,
// swings and settles, with sparkles round it from the middle on. The pages start
// at frame 3 and keep the last frame, the thing at rest. Kind 1 a ball, 2 a star,
// 3 a flower, 4 a heart, 5 a sun, 6 a balloon.
Canvas contentThing(int i, int n, int kind)
{
    static const float scale[] = {0.35f, 0.7f, 1.12f, 0.94f, 1.04f, 1.f};
    static const float turn[] = {-18.f, 10.f, -8.f, 5.f, -2.f, 0.f};
    static const Color colours[] = {hex("ef6461"), hex("ffc21f"), hex("ff6fa3"), hex("e2445c"), hex("ff9f43"),
                                    hex("5aa9e6")};
    Canvas c(200, 200);
    const Place p{{100.f, 104.f}, scale[i % 6], turn[i % 6]};
    const Color base = colours[(kind - 1) % 6];
    Shape body;
    switch (kind) {
    case 2:
        body = star({0.f, 0.f}, 74.f, 34.f, 5);
        break;
    case 3:
        body = circle({0.f, 0.f}, 24.f);
        for (int k = 0; k < 5; ++k) body = unite(body, circle(dir(k * 72.f, 42.f), 28.f));
        break;
    case 4:
        body = unite(unite(circle({-28.f, -18.f}, 34.f), circle({28.f, -18.f}, 34.f)),
                     polygon({{-60.f, -4.f}, {60.f, -4.f}, {0.f, 66.f}}));
        break;
    case 5:
        body = circle({0.f, 0.f}, 44.f);
        for (int k = 0; k < 8; ++k)
            body = unite(body, polygon({dir(k * 45.f - 9.f, 50.f), dir(k * 45.f + 9.f, 50.f), dir(k * 45.f, 76.f)}));
        break;
    case 6:
        body = unite(ellipse({0.f, -8.f}, 52.f, 64.f), polygon({{-8.f, 58.f}, {8.f, 58.f}, {0.f, 70.f}}));
        break;
    default:
        body = circle({0.f, 0.f}, 62.f);
        break;
    }
    const Shape placedBody = placed(body, p);
    c.shadow(placedBody, {0.f, 3.f}, 4.f, hex("1b2a3a", 0.22f));
    c.fill(placedBody, radial(shade(base, 0.35f), base, placePoint({-18.f, -24.f}, p), 90.f * p.scale));
    c.stroke(grow(placedBody, -1.5f), shade(base, -0.25f), 3.f);
    if (kind == 3) c.fill(placed(circle({0.f, 0.f}, 20.f), p), hex("ffd23f"));
    if (i >= n / 2) {
        const Vec spots[] = {{30.f, 40.f}, {170.f, 48.f}, {160.f, 170.f}, {36.f, 160.f}};
        for (int k = 0; k < 4; ++k) {
            const float glow = 0.5f + 0.5f * wave(i, n, k * 1.7f);
            c.fill(sparkle(spots[k], 7.f + 7.f * glow), kBurst[(k + kind) % 5], 0.4f + 0.6f * glow);
        }
    }
    return c;
}

// ---- decorations of the login and grade screens ----------------------------------------

// An alphabet block that bobs and sways.
Canvas block(int i, int n, const char* letter, Color colour, float phase)
{
    Canvas c(200, 200);
    const Place p{{100.f, 100.f + 8.f * wave(i, n, phase)}, 1.f, 6.f * wave(i, n, phase + 1.f)};
    const Shape lip = placed(roundRect({0.f, 8.f}, 56.f, 56.f, 16.f), p);
    const Shape face = placed(roundRect({0.f, 0.f}, 56.f, 56.f, 16.f), p);
    c.shadow(lip, {0.f, 3.f}, 5.f, shadow());
    c.fill(lip, shade(colour, -0.25f));
    c.fill(face, vertical(shade(colour, 0.2f), colour, p.at.y - 56.f, p.at.y + 56.f));
    c.stroke(placed(roundRect({0.f, 0.f}, 44.f, 44.f, 10.f), p), hex("ffffff"), 4.f, 0.6f);
    drawText(c, letter, placePoint({0.f, -2.f}, p), 64.f, hex("ffffff"), true, p.rotation);
    return c;
}

// A star that turns and twinkles with three sparkles around it.
Canvas twinkle(int i, int n)
{
    Canvas c(200, 200);
    const Vec centre{100.f, 100.f};
    const float s = 0.85f + 0.15f * wave(i, n);
    const Shape big = placed(star({0.f, 0.f}, 62.f, 28.f, 5), {centre, s, i * 12.f});
    c.fill(big, radial(hex("fff0a8"), hex("ffc21f"), centre, 62.f));
    c.stroke(grow(big, -1.5f), hex("f0a500"), 3.f);
    const Vec spots[] = {{36.f, 44.f}, {166.f, 60.f}, {150.f, 168.f}};
    for (int k = 0; k < 3; ++k) {
        const float glow = 0.5f + 0.5f * wave(i, n, k * 2.1f);
        c.fill(sparkle(spots[k], 8.f + 8.f * glow), kBurst[(k + 1) % 5], 0.4f + 0.6f * glow);
    }
    return c;
}

// A pencil writing a wavy line.
Canvas pencil(int i, int n)
{
    Canvas c(200, 200);
    const float progress = static_cast<float>(i + 1) / n;
    std::vector<Vec> line;
    const float end = 30.f + 120.f * progress;
    for (float x = 30.f; x <= end; x += 3.f) line.push_back({x, 176.f + 7.f * std::sin(x * 0.12f)});
    line.push_back({end, 176.f + 7.f * std::sin(end * 0.12f)});
    c.fill(polyline(line, 5.f), sky());
    Place p{{0.f, 0.f}, 0.62f, 20.f + 6.f * wave(i, n)};
    const Vec tipOffset = placePoint({0.f, 100.f}, p);
    p.at = line.back() - tipOffset;
    const Shape body = placed(roundRect({0.f, -4.f}, 17.f, 70.f, 4.f), p);
    c.shadow(body, {2.f, 3.f}, 4.f, shadow());
    c.fill(placed(polygon({{-17.f, 64.f}, {17.f, 64.f}, {0.f, 100.f}}), p), hex("f3d3a1"));
    c.fill(placed(polygon({{-6.f, 88.f}, {6.f, 88.f}, {0.f, 100.f}}), p), ink());
    c.fill(body, hex("ffd166"));
    c.fill(placed(roundRect({-6.f, -4.f}, 3.f, 66.f, 2.f), p), hex("f5b72e"));
    c.fill(placed(roundRect({0.f, -84.f}, 17.f, 12.f, 6.f), p), hex("ff8fa3"));
    c.fill(placed(roundRect({0.f, -72.f}, 17.f, 5.f, 1.f), p), hex("b8c2cc"));
    return c;
}

// A ball that bounces, squashing as it lands.
Canvas ball(int i, int n)
{
    Canvas c(200, 200);
    const float height = 90.f * std::sin(kPi * i / n);
    const float squash = i == 0 ? 0.18f : 0.f;
    const float r = 30.f;
    const Vec centre{100.f, 170.f - r * (1.f - squash) - height};
    const float rx = r * (1.f + squash), ry = r * (1.f - squash);
    const float spread = 1.f - height / 150.f;
    c.fill(ellipse({100.f, 184.f}, 34.f * spread, 7.f * spread), hex("1b2a3a"), 0.18f);
    // A beach ball of six coloured slices that turns as it flies.
    const Shape body = ellipse(centre, rx, ry);
    const float turn = i * 40.f;
    c.fill(body, [=](Vec q) {
        const float a = std::atan2(q.x - centre.x, -(q.y - centre.y)) * 180.f / kPi + 360.f - turn;
        static const Color slices[] = {hex("ef6461"), hex("ffffff"), hex("ffd23f"), hex("ffffff"), hex("4a9be8"),
                                       hex("ffffff")};
        return slices[static_cast<int>(std::fmod(a + 720.f, 360.f) / 60.f) % 6];
    });
    c.stroke(grow(body, -0.5f), hex("c94f4f"), 1.5f, 0.6f);
    c.fill(circle(centre, 5.f), hex("ffffff"));
    c.fill(ellipse(centre + Vec{-10.f, -12.f}, 9.f, 6.f), hex("ffffff"), 0.45f);
    return c;
}

// ---- roll call -------------------------------------------------------------------------

// A small balloon of 130 x 210 that floats up and down on a wavy string, clear of
// the roll call's lists.
Canvas balloon(int i, int n)
{
    Canvas c(130, 210);
    const Place p{{65.f, 66.f + 7.f * wave(i, n)}, 1.f, 5.f * wave(i, n, 1.2f)};
    const Vec knot = placePoint({0.f, 56.f}, p);
    std::vector<Vec> string;
    for (float t = 0.f; t <= 1.001f; t += 0.05f)
        string.push_back({knot.x + 6.f * std::sin(t * 6.f + 2.f * kPi * i / n) * t, knot.y + t * (204.f - knot.y)});
    c.fill(polyline(string, 2.f), hex("9aa7b4"));
    const Shape body = placed(ellipse({0.f, 0.f}, 42.f, 52.f), p);
    c.shadow(body, {0.f, 3.f}, 5.f, shadow());
    c.fill(placed(polygon({{-7.f, 60.f}, {7.f, 60.f}, {0.f, 50.f}}), p), hex("e25d5d"));
    c.fill(body, radial(hex("ff9d9d"), hex("e25d5d"), placePoint({-14.f, -20.f}, p), 70.f));
    c.fill(placed(ellipse({-16.f, -23.f}, 7.f, 13.f), p), hex("ffffff"), 0.5f);
    return c;
}

// Two bands of waves rolling by; the ends and the bottom fade out, so the band
// lies on the sea without an edge.
void waves(Canvas& c, int i, int n, float top, float amplitude, float wavelength, Color back, Color front)
{
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    auto band = [=](float y0, float shift) {
        return Shape([=](Vec q) {
            return y0 + amplitude * std::sin(2.f * kPi * (q.x / wavelength) + shift + 2.f * kPi * i / n) - q.y;
        });
    };
    auto edges = [w, h](Color colour) {
        return Paint([=](Vec q) {
            const float a = clamp01(q.x / 40.f) * clamp01((w - q.x) / 40.f) * clamp01((h - q.y) / 24.f);
            return withAlpha(colour, colour.a * a);
        });
    };
    c.fill(band(top, 0.f), edges(back));
    c.fill(band(top + 18.f, 2.f), edges(front));
}

} // namespace

// The mast and sail of the roll call's ship, 300 x 200, the mast's foot at the
// bottom middle (on the ship's deck). Frame 0 is the sail furled on its boom
// (ui/Classroom/Sail.png); then it rises and fills with wind, the pennant at the
// top flying out.
Canvas sailFrame(int i, int n)
{
    Canvas c(300, 200);
    const float t = n > 1 ? static_cast<float>(i) / (n - 1) : 1.f;
    const float up = easeOut(t);
    const float mastX = 150.f, foot = 200.f, top = 18.f, boom = 172.f;
    // The pennant at the masthead, waving more as the wind fills the sail.
    std::vector<Vec> pennant;
    const float length = lerp(16.f, 40.f, up);
    for (float k = 0.f; k <= 1.001f; k += 0.1f)
        pennant.push_back({mastX + 4.f + length * k, top + 4.f + 3.f * std::sin(k * 5.f + i * 1.3f) * k});
    c.fill(polyline(pennant, lerp(7.f, 9.f, up)), berry());
    // The mast and the boom.
    c.fill(segment({mastX, foot}, {mastX, top}, 8.f), hex("8d5a3b"));
    c.fill(segment({mastX, boom}, {mastX + 128.f, boom}, 6.f), hex("8d5a3b"));
    c.fill(circle({mastX, top - 2.f}, 5.f), honey());
    if (t <= 0.f) {
        // Furled: a roll of canvas along the boom with three ties.
        const Shape roll = roundRect({mastX + 66.f, boom - 8.f}, 60.f, 9.f, 9.f);
        c.fill(roll, vertical(paper(), hex("e6dcc8"), boom - 17.f, boom + 1.f));
        c.stroke(grow(roll, -0.75f), hex("c9bda4"), 1.5f);
        for (float x : {mastX + 26.f, mastX + 66.f, mastX + 106.f})
            c.fill(roundRect({x, boom - 8.f}, 2.5f, 10.f, 1.f), berry());
        return c;
    }
    // The mainsail from the boom up the mast, its free edge bellying out; and the
    // jib on the other side.
    const float head = lerp(boom - 20.f, top + 8.f, up);
    const float belly = 22.f * up;
    std::vector<Vec> main{{mastX + 6.f, boom - 4.f}, {mastX + 6.f, head}};
    for (float k = 0.f; k <= 1.001f; k += 0.1f) {
        const Vec a{mastX + 6.f, head}, b{mastX + 124.f, boom - 4.f};
        main.push_back({a.x + (b.x - a.x) * k + belly * std::sin(kPi * k) * 0.6f, a.y + (b.y - a.y) * k - belly * std::sin(kPi * k) * 0.3f});
    }
    const Shape sail = polygon(main);
    c.shadow(sail, {2.f, 3.f}, 4.f, hex("1b2a3a", 0.18f));
    c.fill(sail, vertical(hex("ffffff"), hex("f1ece2"), head, boom));
    c.stroke(grow(sail, -1.f), hex("d5dde6"), 2.f);
    // A stripe across the sail.
    c.fill(intersect(sail, [=](Vec q) { return std::fabs(q.y - (head + (boom - head) * 0.55f)) - 7.f; }), sky(), 0.85f);
    const float jibHead = lerp(boom - 12.f, top + 30.f, up);
    const Shape jib = polygon({{mastX - 6.f, jibHead}, {mastX - 6.f, boom - 4.f},
                               {mastX - 6.f - lerp(20.f, 96.f, up), boom - 4.f}});
    c.fill(jib, honey());
    c.stroke(grow(jib, -1.f), shade(honey(), -0.15f), 2.f);
    return c;
}

// The waves along the ship's waterline, 640 x 80; frame 0 is ui/Classroom/Wave.png.
Canvas seaWaveFrame(int i, int n)
{
    Canvas c(640, 80);
    waves(c, i, n, 30.f, 7.f, 128.f, hex("8fc9ee", 0.9f), hex("4a9be8", 0.95f));
    // Foam on the crests of the front band.
    for (int k = 0; k < 10; ++k) {
        const float x = std::fmod(k * 64.f + 24.f + 128.f * i / n, 640.f);
        const float y = 48.f + 7.f * std::sin(2.f * kPi * (x / 128.f) + 2.f + 2.f * kPi * i / n);
        c.fill(ellipse({x, y + 2.f}, 10.f, 2.5f), hex("ffffff"), 0.55f * clamp01(x / 40.f) * clamp01((640.f - x) / 40.f));
    }
    return c;
}

// ---- the choice games ----------------------------------------------------------------

// A right answer in a game: a gold ring bursts open over the option and coloured
// stars fly out and fade, with a star popping in the middle.
Canvas gameEffect(int i, int n)
{
    Canvas c(220, 220);
    const Vec centre{110.f, 110.f};
    const float t = static_cast<float>(i) / (n - 1);
    const float fade = 1.f - clamp01((t - 0.6f) / 0.4f);
    const float reach = easeOut(t);
    c.stroke(circle(centre, 20.f + 70.f * reach), hex("ffd23f"), 10.f * (1.f - t) + 2.f, fade);
    for (int k = 0; k < 8; ++k) {
        const Vec at = centre + dir(k * 45.f + 22.5f, 26.f + 68.f * reach);
        c.fill(star(at, 12.f - 4.f * t, 5.f, 5, k * 30.f + t * 120.f), kBurst[k % 5], fade);
    }
    static const float pop[] = {0.3f, 0.8f, 1.15f, 1.f, 0.85f, 0.6f};
    const Shape big = placed(star({0.f, 0.f}, 34.f, 15.f, 5), {centre, pop[i % 6]});
    c.fill(big, radial(hex("fff0a8"), hex("ffc21f"), centre + Vec{-6.f, -10.f}, 40.f), fade);
    return c;
}

// A shot of the star cannon to target n (1-4): the frame is 800 x 420 around the
// shot's place; the muzzle lies 110 below its centre and the targets 150 above it,
// 200 apart from x -300. A star in the option's colour flies along a low arc with a
// sparkling trail and bursts on the target.
Canvas gunShot(int i, int n, int target)
{
    Canvas c(800, 420);
    const Color colour = palette::group(target);
    const Vec muzzle{400.f, 320.f};
    const Vec goal{100.f + 200.f * (target - 1), 60.f};
    const auto along = [&](float t) {
        const Vec straight = muzzle + (goal - muzzle) * t;
        return straight + Vec{0.f, -60.f * std::sin(kPi * t)};
    };
    const int flight = n - 2;  // frames in the air; the last two burst
    if (i < flight) {
        const float t = static_cast<float>(i + 1) / flight;
        for (int k = 1; k <= 6; ++k) {
            const float back = t - k * 0.06f;
            if (back <= 0.f) break;
            c.fill(circle(along(back), 9.f - k * 1.2f), mix(colour, hex("ffffff"), 0.35f), 0.8f - k * 0.11f);
        }
        const Vec at = along(t);
        const Shape shot = star(at, 34.f, 15.f, 5, i * 35.f);
        c.shadow(shot, {0.f, 3.f}, 4.f, shadow());
        c.fill(shot, radial(mix(colour, hex("ffffff"), 0.6f), colour, at + Vec{-6.f, -9.f}, 40.f));
        c.stroke(grow(shot, -1.f), shade(colour, -0.25f), 2.5f);
    } else {
        const float t = static_cast<float>(i - flight + 1) / 2.f;
        const float fade = 1.f - 0.55f * t;
        c.stroke(circle(goal, 24.f + 46.f * t), colour, 8.f, fade);
        for (int k = 0; k < 10; ++k) {
            const Vec at = goal + dir(k * 36.f, 30.f + 48.f * t);
            c.fill(star(at, 10.f, 4.5f, 5, k * 20.f), k % 2 ? colour : hex("ffd23f"), fade);
        }
        c.fill(circle(goal, 18.f * (1.f - 0.5f * t)), hex("ffffff"), fade);
    }
    return c;
}

// The board walk's piece stepping along: it hops, squashing as it lands and
// leaning forward in the air. "Action2" is a longer hop with a spin of sparkles
// (the sixth square); the last frame of each is the piece at rest.
Canvas pieceWalk(int i, int n, bool sparkles)
{
    Canvas c(120, 150);
    const float t = static_cast<float>(i) / (n - 1);
    const float hop = i == n - 1 ? 0.f : 30.f * std::sin(kPi * t);
    const float squash = (i == 0 || i == n - 2) ? 0.12f : 0.f;
    const float spread = 1.f - hop / 80.f;
    c.fill(ellipse({60.f, 140.f}, 30.f * spread, 6.f * spread), hex("1b2a3a"), 0.2f);
    gamePiece(c, {60.f, 138.f - hop}, squash, i == n - 1 ? 0.f : 8.f * std::sin(kPi * t));
    if (sparkles && i > 0 && i < n - 1) {
        for (int k = 0; k < 3; ++k) {
            const Vec at = Vec{60.f, 80.f - hop} + dir(t * 360.f + k * 120.f, 46.f);
            c.fill(sparkle(at, 9.f, k * 30.f), kBurst[k], 0.9f);
        }
    }
    return c;
}

namespace {

struct Animation {
    const char* name;
    int frames;
    std::function<Canvas(int, int)> draw;
};

} // namespace

void drawAnimations(Output& out)
{
    const std::vector<Animation> animations = {
        {"RightCommon", 10, rightCommon},
        {"WrongCommon", 10, wrongCommon},
        {"Celebrate", 12, celebrate},
        {"NetLoading", 8, netLoading},
        {"BreakRest", 8, breakRest},
        {"BreakStart", 10, breakStart},
        {"TopicRight", 6, topicRight},
        {"TopicWrong", 6, topicWrong},
        {"Content1", 6, [](int i, int n) { return contentThing(i, n, 1); }},
        {"Content2", 6, [](int i, int n) { return contentThing(i, n, 2); }},
        {"Content3", 6, [](int i, int n) { return contentThing(i, n, 3); }},
        {"Content4", 6, [](int i, int n) { return contentThing(i, n, 4); }},
        {"Content5", 6, [](int i, int n) { return contentThing(i, n, 5); }},
        {"Content6", 6, [](int i, int n) { return contentThing(i, n, 6); }},
        {"LoginAni1", 6, [](int i, int n) { return block(i, n, "A", hex("ef6461"), 0.f); }},
        {"LoginAni2", 6, [](int i, int n) { return block(i, n, "B", hex("4a9be8"), 2.1f); }},
        {"LoginAni3", 6, [](int i, int n) { return block(i, n, "C", hex("4cb963"), 4.2f); }},
        {"LoginAni4", 6, twinkle},
        {"GradeAni1", 6, pencil},
        {"GradeAni2", 6, ball},
        {"Balloon", 8, balloon},
        {"Sail", 8, sailFrame},
        {"SeaWave2", 8, seaWaveFrame},
        {"Effect", 6, gameEffect},
        {"Effect1", 6, [](int i, int n) { return gunShot(i, n, 1); }},
        {"Effect2", 6, [](int i, int n) { return gunShot(i, n, 2); }},
        {"Effect3", 6, [](int i, int n) { return gunShot(i, n, 3); }},
        {"Effect4", 6, [](int i, int n) { return gunShot(i, n, 4); }},
        {"Action1", 6, [](int i, int n) { return pieceWalk(i, n, false); }},
        {"Action2", 10, [](int i, int n) { return pieceWalk(i, n, true); }},
        {"Action3", 6, [](int i, int n) { return pieceWalk(i, n, false); }},
    };
    for (const Animation& a : animations) {
        for (int i = 0; i < a.frames; ++i) {
            const std::string name(a.name);
            out.save(a.draw(i, a.frames), "anim/" + name + "/" + name + std::to_string(i + 1) + ".png");
        }
    }
}

} // namespace artgen
