// Head icons: the group frames, the selection mark and the students' pictures.
#include <cmath>
#include <cstdio>
#include <string>

#include "Art.h"

namespace artgen {

namespace {

using namespace palette;

// A rounded square frame of the given size in the group colour, open in the middle
// so the student's picture shows through.
Canvas frame(int size, float ring, float radius, Color colour)
{
    Canvas c(size, size);
    const float half = size * 0.5f;
    const Vec centre{half, half};
    const Shape outer = roundRect(centre, half - 4.f, half - 4.f, radius);
    const Shape band = subtract(outer, roundRect(centre, half - 4.f - ring, half - 4.f - ring, radius - ring * 0.6f));
    c.shadow(band, {0.f, 1.5f}, 2.5f, hex("1b2a3a", 0.25f));
    c.fill(band, vertical(shade(colour, 0.15f), shade(colour, -0.05f), 4.f, size - 4.f));
    c.stroke(grow(outer, -ring), hex("ffffff"), 2.f, 0.9f);
    c.stroke(outer, shade(colour, -0.25f), 1.5f, 0.6f);
    return c;
}

struct Student {
    Color background;
    Color skin;
    Color hair;
    Color shirt;
    bool longHair;
    // A variation of the hair. Short: 0 and 1 a fringe, 2 a tuft, 3 curls, 4 spikes,
    // 5 cropped. Long: 0 a bun, 1 pigtails, 2 a tuft, 3 a side ponytail, 4 a
    // headband (in the shirt's colour), 5 curly puffs, 6 a braid, 7 a bob.
    int style;
    bool glasses = false;
    bool freckles = false;
};

// A friendly face of 96 x 96 on a pastel rounded square.
Canvas face(const Student& s)
{
    Canvas c(96, 96);
    const Shape tile = roundRect({48.f, 48.f}, 48.f, 48.f, 20.f);
    c.fill(tile, vertical(shade(s.background, 0.3f), s.background, 0.f, 96.f));

    const Vec head{48.f, 50.f};
    // Long hair falls behind the head and the shoulders.
    if (s.longHair) {
        if (s.style == 5) {  // curly puffs round the head
            for (const Vec p : {Vec{20.f, 40.f}, Vec{76.f, 40.f}, Vec{48.f, 20.f}, Vec{26.f, 22.f}, Vec{70.f, 22.f},
                                Vec{18.f, 62.f}, Vec{78.f, 62.f}})
                c.fill(circle(p, 17.f), s.hair);
        } else if (s.style == 7) {  // a bob to the chin
            c.fill(roundRect({48.f, 54.f}, 32.f, 22.f, 18.f), s.hair);
        } else {
            c.fill(roundRect({48.f, 62.f}, 31.f, s.style == 3 ? 22.f : 30.f, 24.f), s.hair);
        }
        if (s.style == 1) {  // pigtails
            c.fill(circle({16.f, 50.f}, 11.f), s.hair);
            c.fill(circle({80.f, 50.f}, 11.f), s.hair);
        }
        if (s.style == 3) {  // a ponytail swinging out on the right
            c.fill(placed(ellipse({0.f, 0.f}, 10.f, 21.f), {{82.f, 46.f}, 1.f, -25.f}), s.hair);
            c.fill(circle({74.f, 30.f}, 5.f), s.shirt);
        }
        if (s.style == 6) {  // a braid down the left shoulder
            for (int k = 0; k < 4; ++k) c.fill(circle({20.f - k * 1.5f, 62.f + k * 9.f}, 7.f), shade(s.hair, k % 2 ? -0.1f : 0.f));
            c.fill(circle({15.f, 96.f}, 4.f), s.shirt);
        }
    }
    // Shoulders.
    c.fill(ellipse({48.f, 104.f}, 36.f, 26.f), s.shirt);
    c.fill(segment({40.f, 80.f}, {56.f, 80.f}, 4.f), shade(s.shirt, 0.3f));
    c.fill(roundRect({48.f, 76.f}, 8.f, 8.f, 4.f), shade(s.skin, -0.08f));
    // Ears and head.
    c.fill(circle({21.5f, 52.f}, 6.f), shade(s.skin, -0.05f));
    c.fill(circle({74.5f, 52.f}, 6.f), shade(s.skin, -0.05f));
    c.fill(circle(head, 26.f), s.skin);
    // Hair on top: a cap with a fringe.
    const Shape cap = intersect(circle({48.f, 48.f}, 29.f), [](Vec p) { return p.y - 40.f; });
    Shape hair = subtract(cap, ellipse({s.style == 2 ? 56.f : 44.f, 46.f}, 22.f, 9.f));
    if (s.style == 2) hair = unite(hair, circle({66.f, 26.f}, 8.f));  // a tuft
    if (!s.longHair && s.style == 3) {  // curls all round the top
        hair = subtract(intersect(circle({48.f, 48.f}, 28.f), [](Vec p) { return p.y - 36.f; }),
                        ellipse({48.f, 44.f}, 20.f, 6.f));
        for (float a = -75.f; a <= 75.f; a += 25.f)
            hair = unite(hair, circle({48.f + 26.f * std::sin(a * kPi / 180.f), 48.f - 26.f * std::cos(a * kPi / 180.f)}, 8.f));
    }
    if (!s.longHair && s.style == 4) {  // spikes standing up
        for (float x : {30.f, 41.f, 52.f, 63.f})
            hair = unite(hair, polygon({{x - 7.f, 26.f}, {x + 2.f, 10.f}, {x + 7.f, 26.f}}));
    }
    if (!s.longHair && s.style == 5)  // cropped close
        hair = intersect(circle({48.f, 50.f}, 28.f), [](Vec p) { return p.y - 33.f; });
    if (s.longHair && s.style == 7)  // a straight fringe
        hair = subtract(cap, roundRect({48.f, 46.f}, 19.f, 8.f, 3.f));
    c.fill(hair, s.hair);
    if (s.longHair && s.style == 0) c.fill(circle({48.f, 19.f}, 9.f), s.hair);  // a bun
    if (s.longHair && s.style == 4)  // a headband
        c.fill(intersect(outline(circle({48.f, 48.f}, 25.f), 6.f), [](Vec p) { return p.y - 36.f; }), s.shirt);
    // Eyes with a glint, cheeks and a smile.
    for (float x : {38.f, 58.f}) {
        c.fill(ellipse({x, 54.f}, 3.4f, 4.2f), hex("2d2a32"));
        c.fill(circle({x + 1.2f, 52.6f}, 1.2f), hex("ffffff"));
        c.fill(circle({x + (x < 48.f ? -5.f : 5.f), 62.f}, 4.5f), hex("ff8fa3"), 0.45f);
    }
    c.fill(arc({48.f, 58.f}, 9.f, 125.f, 235.f, 3.f), hex("7a3b3b"));
    if (s.freckles) {
        for (const Vec p : {Vec{31.f, 60.f}, Vec{35.f, 63.f}, Vec{28.f, 64.f}, Vec{61.f, 60.f}, Vec{65.f, 63.f},
                            Vec{68.f, 59.f}})
            c.fill(circle(p, 1.2f), shade(s.skin, -0.35f), 0.8f);
    }
    if (s.glasses) {
        for (float x : {38.f, 58.f}) c.fill(outline(circle({x, 54.f}, 8.f), 2.5f), hex("2d2a32"));
        c.fill(segment({45.5f, 53.f}, {50.5f, 53.f}, 2.5f), hex("2d2a32"));
    }
    c.clipTo(tile);
    return c;
}

} // namespace

void drawHeads(Output& out)
{
    char name[64];
    for (int g = 0; g <= 4; ++g) {
        std::snprintf(name, sizeof name, "HeadImage/HeadFrame1%d.png", g);
        out.save(frame(100, 8.f, 24.f, group(g)), name);
        std::snprintf(name, sizeof name, "HeadImage/HeadFrame2%d.png", g);
        out.save(frame(80, 7.f, 19.f, group(g)), name);
    }

    // The selection mark of the game's player list: a green tick badge.
    Canvas select(44, 44);
    badge(select, {22.f, 21.f}, 19.f, leaf());
    select.fill(placed(tick(20.f), {{22.f, 21.f}}), hex("ffffff"));
    out.save(select, "ui/Head/IconSelect.png");

    // Ten students, girls and boys in turn.
    const Student students[24] = {
        {hex("ffd6d6"), hex("f9d7b5"), hex("6b4226"), hex("ef6461"), true, 1},
        {hex("d6e8ff"), hex("ebc09a"), hex("3b2a20"), hex("4a9be8"), false, 0},
        {hex("e3f6dc"), hex("c98e63"), hex("222222"), hex("58c26e"), true, 0},
        {hex("fff0cc"), hex("f3cfa9"), hex("e0b04e"), hex("f5b72e"), false, 2},
        {hex("ece0ff"), hex("8d5a3b"), hex("1e1a1a"), hex("9b7be8"), true, 2},
        {hex("d9f3f1"), hex("f9d7b5"), hex("a0522d"), hex("2bb3a3"), false, 1},
        {hex("ffe2f0"), hex("ebc09a"), hex("e0b04e"), hex("ff7fb0"), true, 1},
        {hex("e6ecf2"), hex("c98e63"), hex("3b2a20"), hex("5b6f86"), false, 0},
        {hex("fff3d6"), hex("f3cfa9"), hex("a0522d"), hex("ffa04d"), true, 0},
        {hex("dff1ff"), hex("8d5a3b"), hex("222222"), hex("3f7fd1"), false, 2},
        // Fourteen more for a class of 24: each differs from every other in more
        // than one of background, skin, hair, style and shirt.
        {hex("d8f5e5"), hex("70452a"), hex("1e1a1a"), hex("f5b72e"), false, 5},
        {hex("fde2cf"), hex("f3cfa9"), hex("3b2a20"), hex("2bb3a3"), true, 3},
        {hex("e4e9ff"), hex("c98e63"), hex("222222"), hex("ef6461"), false, 3},
        {hex("f0e6ff"), hex("f9d7b5"), hex("c1440e"), hex("4a9be8"), true, 4, false, true},
        {hex("fff6cc"), hex("ebc09a"), hex("a0522d"), hex("58c26e"), false, 4, true},
        {hex("ffe0e6"), hex("a8724a"), hex("1e1a1a"), hex("9b7be8"), true, 6},
        {hex("dff7f4"), hex("f3cfa9"), hex("e0b04e"), hex("ff7fb0"), false, 2, true},
        {hex("ffeedd"), hex("c98e63"), hex("3b2a20"), hex("ffa04d"), true, 5},
        {hex("e6f2e0"), hex("8d5a3b"), hex("222222"), hex("2bb3a3"), false, 4},
        {hex("e8f0ff"), hex("f9d7b5"), hex("a0522d"), hex("9b7be8"), true, 1, false, true},
        {hex("fff0f5"), hex("8d5a3b"), hex("1e1a1a"), hex("f5b72e"), true, 0, true},
        {hex("eef2f6"), hex("ebc09a"), hex("c1440e"), hex("c94f4f"), false, 0, false, true},
        {hex("f5ecff"), hex("f3cfa9"), hex("222222"), hex("e07a5f"), true, 7},
        {hex("fff3d6"), hex("a8724a"), hex("1e1a1a"), hex("5b6f86"), false, 3, true},
    };
    for (int i = 0; i < 24; ++i) {
        std::snprintf(name, sizeof name, "HeadImage/Head%02d.png", i + 1);
        out.save(face(students[i]), name);
    }
}

} // namespace artgen
