// Head icons: the group frames, the selection mark and the students' pictures.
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
    int style;  // a variation of the hair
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
        c.fill(roundRect({48.f, 62.f}, 31.f, 30.f, 24.f), s.hair);
        if (s.style == 1) {  // pigtails
            c.fill(circle({16.f, 50.f}, 11.f), s.hair);
            c.fill(circle({80.f, 50.f}, 11.f), s.hair);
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
    c.fill(hair, s.hair);
    if (s.longHair && s.style == 0) c.fill(circle({48.f, 19.f}, 9.f), s.hair);  // a bun
    // Eyes with a glint, cheeks and a smile.
    for (float x : {38.f, 58.f}) {
        c.fill(ellipse({x, 54.f}, 3.4f, 4.2f), hex("2d2a32"));
        c.fill(circle({x + 1.2f, 52.6f}, 1.2f), hex("ffffff"));
        c.fill(circle({x + (x < 48.f ? -5.f : 5.f), 62.f}, 4.5f), hex("ff8fa3"), 0.45f);
    }
    c.fill(arc({48.f, 58.f}, 9.f, 125.f, 235.f, 3.f), hex("7a3b3b"));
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
    const Student students[10] = {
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
    };
    for (int i = 0; i < 10; ++i) {
        std::snprintf(name, sizeof name, "HeadImage/Head%02d.png", i + 1);
        out.save(face(students[i]), name);
    }
}

} // namespace artgen
