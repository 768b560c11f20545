// The message box, its buttons and the loading screen.
#include <cmath>
#include <string>

#include "Art.h"

namespace artgen {

namespace {

using namespace palette;

// ---- buttons -----------------------------------------------------------------------

} // namespace

// 240 x 84 by default: the body 224 x 62 with its lip 7 px below.
Canvas button(ButtonLook look, ButtonState state, int w, int h)
{
    Canvas c(w, h);
    const float halfW = w * 0.5f - 8.f, halfH = (h - 22) * 0.5f, radius = halfH - 3.f;
    const float sink = state == ButtonState::Pressed ? 5.f : 0.f;
    const float lipDepth = state == ButtonState::Pressed ? 2.f : 7.f;
    const Vec centre{w * 0.5f, h * 0.5f - 5.f + sink};
    const Shape body = roundRect(centre, halfW, halfH, radius);
    const Shape lip = roundRect({centre.x, centre.y + lipDepth}, halfW, halfH, radius);

    Color base = look.base, lipColor = look.lip;
    if (state == ButtonState::Pressed) {
        base = shade(base, -0.1f);
        lipColor = shade(lipColor, -0.1f);
    }
    c.shadow(lip, {0.f, 2.f}, 4.f, hex("1b2a3a", state == ButtonState::Disabled ? 0.1f : 0.22f));
    c.fill(lip, lipColor);
    c.fill(body, vertical(shade(base, 0.16f), base, centre.y - halfH, centre.y + halfH));
    if (look.gloss && state != ButtonState::Disabled) {
        const Shape band = roundRect({centre.x, centre.y - halfH * 0.5f}, halfW - 12.f, halfH * 0.36f, halfH * 0.36f);
        c.fill(band, hex("ffffff"), state == ButtonState::Pressed ? 0.12f : 0.22f);
    }
    c.stroke(grow(body, -1.f), shade(base, -0.12f), 2.f, 0.5f);
    return c;
}

namespace {

void drawButtons(Output& out)
{
    struct Family {
        const char* name;
        ButtonLook look;
    };
    const Family families[] = {
        {"Ok", {leaf(), hex("3e9a53"), true}},
        {"Cancel", {slate(), hex("6e8399"), true}},
    };
    const ButtonLook off{mist(), hex("b3bac2"), false};
    for (const Family& f : families) {
        const std::string stem = std::string("ui/Common/Btn") + f.name;
        out.save(button(f.look, ButtonState::Normal), stem + ".png");
        out.save(button(f.look, ButtonState::Pressed), stem + "Down.png");
        out.save(button(off, ButtonState::Disabled), stem + "Off.png");
    }
}

// ---- message box -------------------------------------------------------------------

// 760 x 480: a 700 x 400 rounded panel centred 10 px below the image centre, with a
// shadow, a honey border and an information badge on its top edge.
void drawTipsBox(Output& out)
{
    Canvas c(760, 480);
    const Vec centre{380.f, 250.f};
    const Shape panel = roundRect(centre, 350.f, 200.f, 40.f);
    c.shadow(panel, {0.f, 10.f}, 18.f, shadow());
    c.fill(panel, vertical(paper(), cream(), 50.f, 450.f));
    c.stroke(grow(panel, -4.f), honey(), 7.f);
    c.stroke(grow(panel, -13.f), honey(), 2.f, 0.35f);

    const Vec top{centre.x, 50.f};
    badge(c, top, 40.f, sky());
    // The letter i, drawn as a dot and a stem so it sits exactly in the middle.
    c.fill(circle({top.x, top.y - 15.f}, 5.5f), hex("ffffff"));
    c.fill(roundRect({top.x, top.y + 8.f}, 5.f, 14.f, 5.f), hex("ffffff"));
    out.save(c, "ui/Tips/TipsBox.png");
}

// ---- loading screen ----------------------------------------------------------------

// 1280 x 720: a calm sky over green hills.
void drawLoadingBackground(Output& out)
{
    Canvas c(1280, 720);
    c.fill([](Vec) { return -1.f; }, vertical(hex("bfe3fb"), hex("eef8ff"), 0.f, 560.f));
    // A pale sun with a halo.
    c.fill(circle({1090.f, 130.f}, 120.f), radial(hex("fff4c4", 0.7f), hex("fff4c4", 0.f), {1090.f, 130.f}, 120.f));
    c.fill(circle({1090.f, 130.f}, 54.f), hex("ffe58a"));
    cloud(c, {220.f, 140.f}, 1.2f, 0.95f);
    cloud(c, {560.f, 90.f}, 0.8f, 0.8f);
    cloud(c, {880.f, 230.f}, 0.9f, 0.85f);
    // Hills, far to near.
    c.fill(ellipse({300.f, 800.f}, 620.f, 260.f), hex("cdebc2"));
    c.fill(ellipse({1040.f, 820.f}, 560.f, 250.f), hex("bfe5b0"));
    c.fill(ellipse({640.f, 900.f}, 900.f, 250.f), hex("a6da98"));
    // A few flowers on the near hill.
    const Vec flowers[] = {{160.f, 690.f}, {420.f, 672.f}, {860.f, 676.f}, {1130.f, 694.f}};
    const Color petals[] = {hex("ff8fa3"), hex("ffd166"), hex("9bb7ff"), hex("ffb4e1")};
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 5; ++k) {
            const float a = k * 72.f * 3.14159265f / 180.f;
            c.fill(circle({flowers[i].x + 8.f * std::sin(a), flowers[i].y - 8.f * std::cos(a)}, 6.f), petals[i]);
        }
        c.fill(circle(flowers[i], 5.f), hex("fff3b0"));
    }
    out.save(c, "ui/Loading/LoadingBg.png");
}

// 320 x 240: an open book with sparkles above it.
void drawLoadingPicture(Output& out)
{
    Canvas c(320, 240);
    const float cx = 160.f;
    // Cover, then the two pages curving up from the spine.
    const Shape cover = polygon({{cx, 214.f}, {28.f, 190.f}, {28.f, 96.f}, {cx, 122.f}, {292.f, 96.f}, {292.f, 190.f}});
    c.shadow(cover, {0.f, 6.f}, 8.f, shadow());
    c.fill(grow(cover, 6.f), hex("e07a5f"));
    const Shape left = polygon({{cx - 2.f, 204.f}, {40.f, 178.f}, {40.f, 84.f}, {cx - 2.f, 110.f}});
    const Shape right = polygon({{cx + 2.f, 204.f}, {280.f, 178.f}, {280.f, 84.f}, {cx + 2.f, 110.f}});
    c.fill(grow(left, 3.f), vertical(paper(), cream(), 84.f, 204.f));
    c.fill(grow(right, 3.f), vertical(paper(), cream(), 84.f, 204.f));
    // Lines of text on the pages.
    for (int i = 0; i < 4; ++i) {
        const float y = 112.f + i * 18.f;
        c.fill(segment({58.f, y - 4.f}, {140.f, y + 14.f}, 5.f), hex("c9d6e3"));
        c.fill(segment({180.f, y + 14.f}, {262.f, y - 4.f}, 5.f), hex("c9d6e3"));
    }
    c.fill(segment({cx, 112.f}, {cx, 204.f}, 3.f), hex("e9d9bd"));
    // Sparkles rising from the book.
    c.fill(sparkle({cx, 44.f}, 26.f), hex("ffd23f"));
    c.fill(sparkle({96.f, 62.f}, 14.f, 20.f), hex("ff8fa3"));
    c.fill(sparkle({228.f, 58.f}, 16.f, -15.f), sky());
    out.save(c, "ui/Loading/LoadingPic.png");
}

// The bar's track (680 x 52) and the bar itself (652 x 26), which the layout lays
// over the middle of the track.
void drawLoadingBar(Output& out)
{
    Canvas track(680, 52);
    const Shape outer = roundRect({340.f, 25.f}, 334.f, 21.f, 21.f);
    track.shadow(outer, {0.f, 2.f}, 3.f, hex("1b2a3a", 0.2f));
    track.fill(outer, hex("ffffff"));
    track.fill(roundRect({340.f, 26.f}, 326.f, 13.f, 13.f), hex("e3eef7"));
    out.save(track, "ui/Loading/LoadingTrack.png");

    Canvas bar(652, 26);
    const Shape fill = roundRect({326.f, 13.f}, 326.f, 13.f, 13.f);
    bar.fill(fill, vertical(hex("ffc861"), hex("ff9f43"), 0.f, 26.f));
    // Light diagonal stripes.
    for (float x = -20.f; x < 680.f; x += 34.f)
        bar.fill(intersect(fill, polygon({{x, 26.f}, {x + 14.f, 26.f}, {x + 30.f, 0.f}, {x + 16.f, 0.f}})), hex("ffffff"),
                 0.22f);
    bar.fill(intersect(fill, roundRect({326.f, 7.f}, 316.f, 3.f, 3.f)), hex("ffffff"), 0.35f);
    out.save(bar, "ui/Loading/LoadingBar.png");
}

} // namespace

void drawInterface(Output& out)
{
    drawButtons(out);
    drawTipsBox(out);
    drawLoadingBackground(out);
    drawLoadingPicture(out);
    drawLoadingBar(out);
}

} // namespace artgen
