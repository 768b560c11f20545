// The login screen, the on-screen keyboard, the video controls, the video
// scene's background and the pictures of the login movie.
#include <cmath>
#include <cstdio>
#include <string>

#include "Art.h"

namespace artgen {

namespace {

using namespace palette;



// An open book of the given half width around the centre (its spine).
void book(Canvas& c, Vec centre, float s, Color cover)
{
    const float cx = centre.x, cy = centre.y;
    const Shape back = polygon({{cx, cy + 46.f * s}, {cx - 66.f * s, cy + 34.f * s}, {cx - 66.f * s, cy - 16.f * s},
                                {cx, cy - 4.f * s}, {cx + 66.f * s, cy - 16.f * s}, {cx + 66.f * s, cy + 34.f * s}});
    c.fill(grow(back, 4.f * s), cover);
    const Shape left = polygon({{cx - 1.5f * s, cy + 40.f * s}, {cx - 60.f * s, cy + 28.f * s},
                                {cx - 60.f * s, cy - 22.f * s}, {cx - 1.5f * s, cy - 10.f * s}});
    const Shape right = polygon({{cx + 1.5f * s, cy + 40.f * s}, {cx + 60.f * s, cy + 28.f * s},
                                 {cx + 60.f * s, cy - 22.f * s}, {cx + 1.5f * s, cy - 10.f * s}});
    c.fill(grow(left, 2.f * s), vertical(paper(), cream(), cy - 22.f * s, cy + 40.f * s));
    c.fill(grow(right, 2.f * s), vertical(paper(), cream(), cy - 22.f * s, cy + 40.f * s));
    for (int i = 0; i < 3; ++i) {
        const float y = cy - 6.f * s + i * 12.f * s;
        c.fill(segment({cx - 50.f * s, y - 2.f * s}, {cx - 10.f * s, y + 6.f * s}, 3.f * s), hex("c9d6e3"));
        c.fill(segment({cx + 10.f * s, y + 6.f * s}, {cx + 50.f * s, y - 2.f * s}, 3.f * s), hex("c9d6e3"));
    }
}

// ---- login screen ----------------------------------------------------------------

// 1280 x 720: a morning sky over hills, with a soft card behind the form (the
// fields left at 500 and 426, the buttons right of them, design units from the
// bottom).
void drawLoginBackground(Output& out)
{
    Canvas c(1280, 720);
    c.fill(everywhere(), vertical(hex("9fd3f7"), hex("e6f5ff"), 0.f, 520.f));
    c.fill(circle({150.f, 110.f}, 130.f), radial(hex("fff4c4", 0.75f), hex("fff4c4", 0.f), {150.f, 110.f}, 130.f));
    c.fill(circle({150.f, 110.f}, 56.f), hex("ffe58a"));
    cloud(c, {1040.f, 120.f}, 1.3f, 0.95f);
    cloud(c, {380.f, 70.f}, 0.7f, 0.8f);
    cloud(c, {1180.f, 300.f}, 0.8f, 0.85f);
    c.fill(ellipse({260.f, 780.f}, 640.f, 250.f), hex("cdebc2"));
    c.fill(ellipse({1060.f, 800.f}, 580.f, 240.f), hex("bfe5b0"));
    c.fill(ellipse({640.f, 880.f}, 920.f, 240.f), hex("a6da98"));
    // Small trees on the far hills.
    const Vec trees[] = {{70.f, 610.f}, {1010.f, 592.f}, {1220.f, 618.f}};
    for (const Vec t : trees) {
        c.fill(roundRect({t.x, t.y + 30.f}, 6.f, 22.f, 3.f), hex("a47551"));
        c.fill(circle({t.x, t.y}, 30.f), hex("6fc27c"));
        c.fill(circle({t.x - 8.f, t.y - 10.f}, 12.f), hex("ffffff"), 0.18f);
    }
    // The card behind the form.
    const Shape card = roundRect({690.f, 255.f}, 420.f, 95.f, 36.f);
    c.shadow(card, {0.f, 8.f}, 16.f, shadow());
    c.fill(card, vertical(hex("ffffff", 0.94f), hex("fff7e8", 0.94f), 160.f, 350.f));
    c.stroke(grow(card, -4.f), honey(), 5.f, 0.9f);
    out.save(c, "ui/Login/LoginBg.png");
}

// 540 x 150: the program's name beside an open book in a badge.
void drawLogo(Output& out)
{
    Canvas c(540, 150);
    const Shape plate = roundRect({270.f, 75.f}, 262.f, 62.f, 62.f);
    c.shadow(plate, {0.f, 5.f}, 8.f, shadow());
    c.fill(plate, vertical(paper(), cream(), 13.f, 137.f));
    c.stroke(grow(plate, -3.f), honey(), 5.f);
    badge(c, {76.f, 75.f}, 52.f, sky());
    book(c, {76.f, 72.f}, 0.62f, hex("e07a5f"));
    c.fill(sparkle({104.f, 40.f}, 11.f), hex("ffd23f"));
    drawText(c, "Classbridge", {318.f, 73.f}, 58.f, ink(), true);
    out.save(c, "ui/Login/Logo.png");
}

// 480 x 64: a white field with an icon at x 34 (the text starts at x 68).
Canvas inputBox(bool lock)
{
    Canvas c(480, 64);
    const Shape box = roundRect({240.f, 32.f}, 236.f, 28.f, 28.f);
    c.fill(box, hex("ffffff"));
    c.stroke(grow(box, -1.5f), hex("b9d4ea"), 3.f);
    c.fill(circle({34.f, 32.f}, 20.f), hex("e3f1fb"));
    const Color icon = sky();
    if (lock) {
        c.fill(arc({34.f, 27.f}, 8.f, -90.f, 90.f, 3.5f), icon);
        c.fill(roundRect({34.f, 36.f}, 11.f, 9.f, 3.f), icon);
        c.fill(circle({34.f, 35.f}, 2.5f), hex("ffffff"));
    } else {
        c.fill(circle({34.f, 25.f}, 7.f), icon);
        c.fill(intersect(ellipse({34.f, 45.f}, 13.f, 11.f), [](Vec p) { return p.y - 43.f; }), icon);
    }
    return c;
}

Canvas roundButton(float size, Color base, bool pressed, bool cross)
{
    Canvas c(static_cast<int>(size), static_cast<int>(size));
    const float r = size * 0.42f;
    const Vec centre{size * 0.5f, size * 0.5f};
    badge(c, centre, r, pressed ? shade(base, -0.12f) : base);
    const float k = r * 0.38f;
    if (cross) {
        c.fill(segment({centre.x - k, centre.y - k}, {centre.x + k, centre.y + k}, r * 0.22f), hex("ffffff"));
        c.fill(segment({centre.x - k, centre.y + k}, {centre.x + k, centre.y - k}, r * 0.22f), hex("ffffff"));
    } else {
        c.fill(circle({centre.x, centre.y - r * 0.38f}, r * 0.13f), hex("ffffff"));
        c.fill(roundRect({centre.x, centre.y + r * 0.16f}, r * 0.11f, r * 0.3f, r * 0.1f), hex("ffffff"));
    }
    return c;
}

// 360 x 170, the about panel.
void drawAboutPanel(Output& out)
{
    Canvas c(360, 170);
    const Shape panel = roundRect({180.f, 85.f}, 172.f, 78.f, 26.f);
    c.shadow(panel, {0.f, 3.f}, 5.f, shadow());
    c.fill(panel, vertical(paper(), cream(), 7.f, 163.f));
    c.stroke(grow(panel, -3.f), honey(), 5.f);
    c.fill(segment({120.f, 52.f}, {240.f, 52.f}, 2.f), honey(), 0.6f);
    out.save(c, "ui/Login/AboutBg.png");
}

void drawLogin(Output& out)
{
    drawLoginBackground(out);
    drawLogo(out);
    out.save(inputBox(false), "ui/Login/InputUser.png");
    out.save(inputBox(true), "ui/Login/InputLock.png");
    out.save(roundButton(72.f, sky(), false, false), "ui/Login/AboutBtn.png");
    out.save(roundButton(72.f, sky(), true, false), "ui/Login/AboutBtnDown.png");
    out.save(roundButton(48.f, berry(), false, true), "ui/Login/CloseBtn.png");
    out.save(roundButton(48.f, berry(), true, true), "ui/Login/CloseBtnDown.png");
    drawAboutPanel(out);
    // The text cursor: 4 x 48, the program cuts it to 2 px wide and the field height.
    Canvas cursor(4, 48);
    cursor.fill(everywhere(), sky());
    out.save(cursor, "Common/Image_Cursor.png");
}

// ---- on-screen keyboard ----------------------------------------------------------

// 70 x 66: a key resting on a lip; pressed, it sinks.
Canvas key(Color base, Color lip, bool pressed)
{
    Canvas c(70, 66);
    const float sink = pressed ? 3.f : 0.f;
    const Shape body = roundRect({35.f, 31.f + sink}, 32.f, 27.f, 12.f);
    const Shape under = roundRect({35.f, 35.f + (pressed ? 1.f : 0.f)}, 32.f, 27.f, 12.f);
    c.fill(under, pressed ? shade(lip, -0.1f) : lip);
    const Color top = pressed ? shade(base, -0.08f) : base;
    c.fill(body, vertical(shade(top, 0.1f), top, 4.f, 58.f));
    c.stroke(grow(body, -1.f), shade(base, -0.15f), 1.5f, 0.6f);
    return c;
}

void drawKeyboard(Output& out)
{
    Canvas panel(820, 300);
    const Shape box = roundRect({410.f, 150.f}, 408.f, 148.f, 26.f);
    panel.fill(box, vertical(hex("e9f1f8"), hex("d4e2ee"), 2.f, 298.f));
    panel.stroke(grow(box, -2.f), hex("a9c2d8"), 4.f);
    out.save(panel, "ui/Keyboard/KeyPanel.png");
    out.save(key(hex("ffffff"), hex("b8c7d6"), false), "ui/Keyboard/Key.png");
    out.save(key(hex("ffffff"), hex("b8c7d6"), true), "ui/Keyboard/KeyDown.png");
    out.save(key(sky(), hex("3d86c2"), false), "ui/Keyboard/KeyFn.png");
    out.save(key(sky(), hex("3d86c2"), true), "ui/Keyboard/KeyFnDown.png");
}

// ---- video controls and the video scene --------------------------------------------

void drawVideoControls(Output& out)
{
    // The bar under the slider: 1280 x 96, dark and fading out upwards. The
    // program stretches it to the visible width and puts the slider at 57 % of its
    // height.
    Canvas bar(1280, 96);
    bar.fill(everywhere(), vertical(hex("1b2a3a", 0.f), hex("1b2a3a", 0.7f), 0.f, 96.f));
    out.save(bar, "video/loadingbg.png");

    // Slider track and progress, 1100 x 16.
    Canvas track(1100, 16);
    const Shape line = roundRect({550.f, 8.f}, 548.f, 6.f, 6.f);
    track.fill(line, hex("ffffff"), 0.35f);
    out.save(track, "video/loading.png");
    Canvas progress(1100, 16);
    progress.fill(line, vertical(hex("ffd166"), honey(), 2.f, 14.f));
    out.save(progress, "video/loading1.png");

    // The ball, 40 x 40.
    Canvas ball(40, 40);
    ball.shadow(circle({20.f, 20.f}, 14.f), {0.f, 2.f}, 3.f, hex("000000", 0.4f));
    ball.fill(circle({20.f, 20.f}, 14.f), hex("ffffff"));
    ball.fill(circle({20.f, 20.f}, 8.f), honey());
    out.save(ball, "video/loadbutton.png");

    // Pause and resume, 128 x 128: a round dark glass with a white sign.
    for (int i = 0; i < 2; ++i) {
        Canvas c(128, 128);
        const Vec centre{64.f, 64.f};
        c.fill(circle(centre, 58.f), hex("1b2a3a"), 0.55f);
        c.stroke(circle(centre, 56.f), hex("ffffff"), 4.f, 0.9f);
        if (i == 0) {
            c.fill(roundRect({50.f, 64.f}, 8.f, 24.f, 4.f), hex("ffffff"));
            c.fill(roundRect({78.f, 64.f}, 8.f, 24.f, 4.f), hex("ffffff"));
        } else {
            c.fill(grow(polygon({{52.f, 40.f}, {88.f, 64.f}, {52.f, 88.f}}), 3.f), hex("ffffff"));
        }
        out.save(c, i == 0 ? "video/pasue.png" : "video/resume.png");
    }

    // Skip, 168 x 64: a light pill (the program tints it grey) with "Skip" and two
    // arrows.
    Canvas skip(168, 64);
    const Shape pill = roundRect({84.f, 32.f}, 80.f, 28.f, 28.f);
    skip.fill(pill, hex("ffffff"), 0.92f);
    skip.stroke(grow(pill, -1.5f), hex("1b2a3a"), 3.f, 0.25f);
    drawText(skip, "Skip", {66.f, 31.f}, 30.f, hex("1b2a3a"), true);
    skip.fill(polygon({{112.f, 20.f}, {126.f, 32.f}, {112.f, 44.f}}), hex("1b2a3a"));
    skip.fill(polygon({{126.f, 20.f}, {140.f, 32.f}, {126.f, 44.f}}), hex("1b2a3a"));
    out.save(skip, "video/jump.png");
}

// 1280 x 720 JPEG behind the videos (the program darkens it): deep blue with
// soft lights and the open book in the middle.
void drawVideoBackground(Output& out)
{
    Canvas c(1280, 720);
    c.fill(everywhere(), vertical(hex("2c4d7a"), hex("16263d"), 0.f, 720.f));
    c.fill(circle({640.f, 360.f}, 420.f), radial(hex("5aa9e6", 0.45f), hex("5aa9e6", 0.f), {640.f, 360.f}, 420.f));
    for (int i = 0; i < 40; ++i) {
        const float x = std::fmod(97.f * i * 7.31f, 1280.f), y = std::fmod(53.f * i * 3.17f, 720.f);
        c.fill(circle({x, y}, 1.5f + (i % 3)), hex("ffffff"), 0.25f + 0.1f * (i % 4));
    }
    book(c, {640.f, 340.f}, 2.2f, hex("e07a5f"));
    c.fill(sparkle({640.f, 220.f}, 40.f), hex("ffd23f"));
    out.save(c, "Loading/Loading_Bg.jpg");
}

// ---- the login movie -----------------------------------------------------------------

// One picture of the login movie (1280 x 720): a warm sunrise over the school
// hill; `t` (0..1) raises the sun, opens the book and fades the greeting in.
Canvas movieFrame(float t)
{
    Canvas c(1280, 720);
    c.fill(everywhere(), vertical(hex("ff9a3c"), hex("ffd27a"), 0.f, 600.f));
    const Vec sun{640.f, 560.f - 260.f * t};
    c.fill(circle(sun, 260.f), radial(hex("fff1b8", 0.8f), hex("fff1b8", 0.f), sun, 260.f));
    c.fill(circle(sun, 90.f), hex("fff3c4"));
    for (int i = 0; i < 12; ++i) {
        const float a = (i * 30.f + t * 40.f) * kPi / 180.f;
        const Vec p{sun.x + std::sin(a) * 150.f, sun.y - std::cos(a) * 150.f};
        const Vec q{sun.x + std::sin(a) * 200.f, sun.y - std::cos(a) * 200.f};
        c.fill(segment(p, q, 12.f), hex("fff3c4"), 0.7f);
    }
    c.fill(ellipse({320.f, 790.f}, 700.f, 230.f), hex("f08a4b"));
    c.fill(ellipse({1000.f, 820.f}, 640.f, 240.f), hex("e4733a"));
    // The school on the hill: a house with a flag.
    const float sx = 980.f, sy = 560.f;
    c.fill(roundRect({sx, sy}, 90.f, 60.f, 6.f), hex("fff3dc"));
    c.fill(polygon({{sx - 110.f, sy - 56.f}, {sx, sy - 130.f}, {sx + 110.f, sy - 56.f}}), hex("c0504d"));
    c.fill(roundRect({sx, sy + 24.f}, 20.f, 36.f, 4.f), hex("a47551"));
    c.fill(roundRect({sx - 54.f, sy - 6.f}, 16.f, 16.f, 3.f), hex("5aa9e6"));
    c.fill(roundRect({sx + 54.f, sy - 6.f}, 16.f, 16.f, 3.f), hex("5aa9e6"));
    c.fill(segment({sx, sy - 130.f}, {sx, sy - 190.f}, 4.f), hex("6b4f3a"));
    c.fill(polygon({{sx + 2.f, sy - 190.f}, {sx + 46.f, sy - 176.f}, {sx + 2.f, sy - 162.f}}), hex("58c26e"));
    // The greeting.
    const float fade = t < 0.3f ? 0.f : (t - 0.3f) / 0.4f;
    const float alpha = fade > 1.f ? 1.f : fade;
    if (alpha > 0.f) {
        Canvas greeting = text("Welcome to class!", 84.f, hex("ffffff"), true);
        Canvas shadowText = text("Welcome to class!", 84.f, hex("8a3b12"), true);
        c.draw(shadowText, {{640.f + 4.f, 180.f + 5.f}}, 0.5f * alpha);
        c.draw(greeting, {{640.f, 180.f}}, alpha);
    }
    return c;
}

} // namespace

void drawLoginScreens(Output& out)
{
    drawLogin(out);
    drawKeyboard(out);
    drawVideoControls(out);
    drawVideoBackground(out);
}

void drawLoginMovie(Output& out, int frames)
{
    for (int i = 0; i < frames; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame%03d.png", i + 1);
        out.save(movieFrame(frames > 1 ? static_cast<float>(i) / (frames - 1) : 1.f), name);
    }
}

} // namespace artgen
