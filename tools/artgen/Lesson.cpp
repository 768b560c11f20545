// The lesson player's screens: the function buttons, the page frame with its
// voice button, the section bar with its tabs, page buttons and strip arrows,
// the pop-ups (break, class start, lesson finished) with their buttons, and the
// movie section's backdrop and buttons.
//
// Buttons that the program highlights (tabs, page buttons) show their "pressed"
// picture while highlighted, so the pressed pictures here are the selected look:
// a warm honey fill that stands out from the white of the others.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Art.h"

namespace artgen {

namespace {

using namespace palette;



Vec toward(Vec centre, float deg, float length)
{
    const float a = deg * kPi / 180.f;
    return {centre.x + length * std::sin(a), centre.y - length * std::cos(a)};
}

// Colours of the lesson screens beyond the shared palette.
Color violet() { return hex("9b7fd4"); }
Color tangerine() { return hex("ffa04d"); }
Color selectedTop() { return hex("ffdd7e"); }
Color selectedLip() { return hex("d99a1e"); }

// ---- function buttons ------------------------------------------------------------------

// An arrow pointing right around the origin, about 46 px long.
Shape arrowRight()
{
    const Shape head = grow(polygon({{2.f, -15.f}, {20.f, 0.f}, {2.f, 15.f}}), 2.5f);
    return unite(segment({-20.f, 0.f}, {6.f, 0.f}, 11.f), head);
}

// A round arrow going clockwise round the origin, its head at the upper left
// pointing on round (the sign for "again").
Shape roundArrow()
{
    const float r = 19.f, end = 300.f;
    const float a = end * kPi / 180.f;
    const Vec at = toward({0.f, 0.f}, end, r);
    const Vec outward{std::sin(a), -std::cos(a)}, along{std::cos(a), std::sin(a)};
    const Shape head = grow(polygon({at + outward * 11.f, at + along * 13.f, at - outward * 11.f}), 1.5f);
    return unite(arc({0.f, 0.f}, r, 40.f, end, 7.5f), head);
}

enum class Icon { Left, Right, Reset, Confirm, Up, Down };

// 96 x 96: a round badge with a white sign. Pressed, the badge is darker and sits
// 2 px lower.
Canvas funcButton(Icon icon, Color base, bool pressed)
{
    Canvas c(96, 96);
    const Vec centre{48.f, pressed ? 48.f : 46.f};
    badge(c, centre, 42.f, pressed ? shade(base, -0.14f) : base);
    Shape sign;
    switch (icon) {
    case Icon::Left: sign = placed(arrowRight(), {centre, 1.f, 180.f}); break;
    case Icon::Right: sign = placed(arrowRight(), {centre, 1.f, 0.f}); break;
    case Icon::Up: sign = placed(arrowRight(), {centre, 1.f, -90.f}); break;
    case Icon::Down: sign = placed(arrowRight(), {centre, 1.f, 90.f}); break;
    case Icon::Reset: sign = placed(roundArrow(), {centre}); break;
    case Icon::Confirm: sign = placed(tick(50.f), {centre + Vec{0.f, 2.f}}); break;
    }
    c.shadow(sign, {0.f, 2.f}, 2.f, hex("1b2a3a", 0.25f));
    c.fill(sign, hex("ffffff"));
    return c;
}

void drawFuncButtons(Output& out)
{
    const struct {
        const char* name;
        Icon icon;
        Color base;
    } buttons[] = {
        {"Left", Icon::Left, sky()},         {"Right", Icon::Right, sky()},   {"Reset", Icon::Reset, tangerine()},
        {"Confirm", Icon::Confirm, leaf()},  {"Up", Icon::Up, violet()},      {"Down", Icon::Down, violet()},
    };
    for (const auto& b : buttons) {
        const std::string stem = std::string("ui/Lesson/Func") + b.name;
        out.save(funcButton(b.icon, b.base, false), stem + ".png");
        out.save(funcButton(b.icon, b.base, true), stem + "Down.png");
    }
}

// ---- the page frame ----------------------------------------------------------------------

// 72 x 72: a loudspeaker with two sound waves on a sky badge.
Canvas voiceButton(bool pressed)
{
    Canvas c(72, 72);
    const Vec o{36.f, pressed ? 37.f : 35.f};
    badge(c, o, 31.f, pressed ? shade(sky(), -0.14f) : sky());
    const Shape speaker = grow(polygon({{o.x - 15.f, o.y - 6.f}, {o.x - 7.f, o.y - 6.f}, {o.x + 2.f, o.y - 14.f},
                                        {o.x + 2.f, o.y + 14.f}, {o.x - 7.f, o.y + 6.f}, {o.x - 15.f, o.y + 6.f}}),
                               1.5f);
    const Shape waves =
        unite(arc({o.x + 2.f, o.y}, 9.f, 45.f, 135.f, 3.5f), arc({o.x + 2.f, o.y}, 16.f, 40.f, 140.f, 3.5f));
    c.fill(unite(speaker, waves), hex("ffffff"));
    return c;
}

// 1280 x 558, the page area from the ledge (design y 92) up to the section bar
// (650): a cream desk with a white strip for the question at the top (the stem at
// design y 606) and a squared exercise-book board over the page area (design x
// 40-1240, y 92-558). The lesson hub draws the ledge under it, where the function
// buttons and the hub's own buttons lie.
void drawPageBackground(Output& out)
{
    const float top = 650.f, h = 558.f;
    auto y = [top](float design) { return top - design; };
    Canvas c(1280, 558);
    c.fill(everywhere(), vertical(hex("fdf6e9"), hex("f7ead2"), 0.f, h));

    // The board with a light squared grid and a red margin line, like a maths
    // exercise book.
    const Shape board = roundRect({640.f, y(325.f)}, 600.f, 233.f, 28.f);
    c.shadow(board, {0.f, 6.f}, 12.f, hex("1b2a3a", 0.18f));
    c.fill(board, hex("ffffff"));
    const Shape grid = [](Vec p) {
        const float gx = std::fabs(std::fmod(p.x + 8.f, 32.f) - 16.f);
        const float gy = std::fabs(std::fmod(p.y + 4.f, 32.f) - 16.f);
        return 16.f - std::max(gx, gy) - 0.6f;
    };
    c.fill(intersect(grow(board, -10.f), grid), hex("cfe3f4"), 0.8f);
    c.fill(intersect(grow(board, -10.f), segment({82.f, 0.f}, {82.f, h}, 2.f)), hex("f2a7a6"), 0.8f);
    c.stroke(grow(board, -2.f), hex("e8dcc4"), 3.f);

    // The question strip.
    const Shape strip = roundRect({640.f, y(606.f)}, 590.f, 38.f, 38.f);
    c.shadow(strip, {0.f, 4.f}, 8.f, hex("1b2a3a", 0.16f));
    c.fill(strip, vertical(hex("ffffff"), hex("fffaf0"), y(644.f), y(568.f)));
    c.stroke(grow(strip, -2.f), honey(), 4.f);
    out.save(c, "ui/Lesson/PageBg.png");
}

// ---- the section bar -------------------------------------------------------------------

// 1080 x 70: the bar behind the tabs.
void drawNavBar(Output& out)
{
    Canvas c(1080, 70);
    const Shape bar = roundRect({540.f, 35.f}, 538.f, 33.f, 24.f);
    c.fill(bar, vertical(hex("ffffff"), hex("fff3dc"), 2.f, 68.f));
    c.stroke(grow(bar, -2.f), honey(), 4.f);
    out.save(c, "ui/Lesson/NavBar.png");
}

// A tab of 112 x 54. Normal: white with a light blue rim; selected (the
// highlighted look): honey, lit from above, on a darker lip.
Canvas tab(bool selected)
{
    Canvas c(112, 54);
    const Vec centre{56.f, 25.f};
    const Shape body = roundRect(centre, 53.f, 22.f, 18.f);
    if (selected) {
        c.fill(roundRect({centre.x, centre.y + 4.f}, 53.f, 22.f, 18.f), selectedLip());
        c.fill(body, vertical(selectedTop(), honey(), 3.f, 47.f));
        c.fill(roundRect({centre.x, 13.f}, 44.f, 5.f, 5.f), hex("ffffff"), 0.35f);
    } else {
        c.fill(roundRect({centre.x, centre.y + 3.f}, 53.f, 22.f, 18.f), hex("c9dbea"));
        c.fill(body, vertical(hex("ffffff"), hex("eef5fb"), 3.f, 47.f));
        c.stroke(grow(body, -1.f), hex("b9d4ea"), 2.f);
    }
    return c;
}

// A page button of 20 x 36, white or (highlighted) honey.
Canvas pageButton(bool selected)
{
    Canvas c(20, 36);
    const Shape body = roundRect({10.f, 18.f}, 9.f, 16.f, 6.f);
    if (selected) {
        c.fill(body, vertical(selectedTop(), honey(), 2.f, 34.f));
        c.stroke(grow(body, -0.75f), selectedLip(), 1.5f);
    } else {
        c.fill(body, hex("ffffff"));
        c.stroke(grow(body, -0.75f), hex("9cc3e4"), 1.5f);
    }
    return c;
}

// 40 x 60: the strip arrows, a honey pill with a white chevron.
Canvas stripArrow(bool right, bool pressed)
{
    Canvas c(40, 60);
    const Vec o{20.f, 30.f};
    const Shape pill = roundRect(o, 17.f, 26.f, 14.f);
    c.shadow(pill, {0.f, 2.f}, 3.f, hex("1b2a3a", 0.2f));
    c.fill(pill, pressed ? shade(honey(), -0.12f) : honey());
    const float d = right ? 1.f : -1.f;
    c.fill(polyline({{o.x - 4.f * d, o.y - 11.f}, {o.x + 5.f * d, o.y}, {o.x - 4.f * d, o.y + 11.f}}, 5.f),
           hex("ffffff"));
    return c;
}

// The band behind an open strip of page buttons, as wide as the open sub-panel
// and 70 high like the bar; it leaves the bar's rim free above and below.
Canvas pageStrip(int width)
{
    Canvas c(width, 70);
    const Shape band = roundRect({width * 0.5f, 35.f}, width * 0.5f - 1.f, 25.f, 12.f);
    c.fill(band, hex("e3f0fa"));
    c.stroke(grow(band, -0.75f), hex("c5dcef"), 1.5f);
    return c;
}

void drawSectionBar(Output& out)
{
    drawNavBar(out);
    out.save(pageStrip(220), "ui/Lesson/PageStrip2.png");
    out.save(pageStrip(230), "ui/Lesson/PageStrip4.png");
    out.save(tab(false), "ui/Lesson/Tab.png");
    out.save(tab(true), "ui/Lesson/TabOn.png");
    out.save(pageButton(false), "ui/Lesson/PageBtn.png");
    out.save(pageButton(true), "ui/Lesson/PageBtnOn.png");
    out.save(stripArrow(false, false), "ui/Lesson/StripLeft.png");
    out.save(stripArrow(false, true), "ui/Lesson/StripLeftDown.png");
    out.save(stripArrow(true, false), "ui/Lesson/StripRight.png");
    out.save(stripArrow(true, true), "ui/Lesson/StripRightDown.png");
}

// ---- pop-ups -------------------------------------------------------------------------------

// A round white plate under a pop-up's animation (the animations are 260 x 260).
void plate(Canvas& c, Vec centre, Color rim)
{
    c.shadow(circle(centre, 170.f), {0.f, 8.f}, 16.f, hex("1b2a3a", 0.18f));
    c.fill(circle(centre, 170.f), hex("ffffff"), 0.92f);
    c.stroke(circle(centre, 162.f), rim, 6.f, 0.8f);
}

// 1280 x 720, the break: a calm evening-blue sky, soft clouds and hills, and a
// plate for the cup of tea (the animation at design (640, 380)).
void drawBreakBackground(Output& out)
{
    Canvas c(1280, 720);
    c.fill(everywhere(), vertical(hex("b9dcec"), hex("e8f4ef"), 0.f, 600.f));
    c.fill(circle({1040.f, 210.f}, 110.f), radial(hex("ffffff", 0.6f), hex("ffffff", 0.f), {1040.f, 210.f}, 110.f));
    c.fill(circle({1040.f, 210.f}, 46.f), hex("fff6d6"));
    cloud(c, {200.f, 150.f}, 1.2f, 0.8f);
    cloud(c, {880.f, 250.f}, 0.8f, 0.6f);
    c.fill(ellipse({260.f, 820.f}, 640.f, 250.f), hex("cfe8d6"));
    c.fill(ellipse({1040.f, 840.f}, 600.f, 250.f), hex("c2e2cc"));
    plate(c, {640.f, 340.f}, hex("8fd3cc"));
    out.save(c, "ui/Lesson/BreakBg.png");
}

// 1280 x 720, the class starts again: a warm morning with rays behind the clock
// (the animation at design (640, 380)).
void drawStartBackground(Output& out)
{
    Canvas c(1280, 720);
    c.fill(everywhere(), vertical(hex("ffe7a6"), hex("fff8e6"), 0.f, 720.f));
    const Vec o{640.f, 340.f};
    for (int k = 0; k < 16; ++k) {
        const float a = k * 22.5f;
        c.fill(polygon({o, toward(o, a - 5.f, 900.f), toward(o, a + 5.f, 900.f)}), hex("ffffff"), 0.28f);
    }
    c.fill(ellipse({640.f, 860.f}, 900.f, 240.f), hex("ffd58a"), 0.6f);
    plate(c, o, hex("f58b8b"));
    out.save(c, "ui/Lesson/StartBg.png");
}

// 1280 x 720, the end of the lesson: a bright sky with confetti.
void drawFinishBackground(Output& out)
{
    Canvas c(1280, 720);
    c.fill(everywhere(), vertical(hex("a9d6fb"), hex("eef7ff"), 0.f, 720.f));
    const Color colours[] = {hex("ffd23f"), hex("ff6fa3"), hex("5ab8f0"), hex("6cd18a"), hex("ff9f43")};
    for (int i = 0; i < 70; ++i) {
        const float x = std::fmod(i * 211.7f + 37.f, 1280.f), yy = std::fmod(i * 97.3f + 11.f, 720.f);
        const Shape bit = i % 3 == 0 ? circle({x, yy}, 6.f)
                                     : placed(roundRect({0.f, 0.f}, 9.f, 4.f, 2.f), {{x, yy}, 1.f, i * 37.f});
        c.fill(bit, colours[i % 5], 0.85f);
    }
    c.fill(ellipse({640.f, 900.f}, 900.f, 260.f), hex("cdebc2"));
    out.save(c, "ui/Lesson/FinishBg.png");
}

// 680 x 420: the card of the finish panel with a gold star on its top edge; the
// texts come from the layout.
void drawFinishCard(Output& out)
{
    Canvas c(680, 420);
    const Shape card = roundRect({340.f, 230.f}, 320.f, 176.f, 40.f);
    c.shadow(card, {0.f, 10.f}, 16.f, shadow());
    c.fill(card, vertical(paper(), cream(), 54.f, 406.f));
    c.stroke(grow(card, -4.f), honey(), 7.f);
    c.stroke(grow(card, -13.f), honey(), 2.f, 0.35f);
    const Vec top{340.f, 56.f};
    c.fill(circle(top, 50.f), hex("ffffff"));
    const Shape big = star(top, 44.f, 20.f, 5);
    c.fill(big, radial(hex("fff0a8"), hex("ffc21f"), top + Vec{-8.f, -12.f}, 50.f));
    c.stroke(grow(big, -1.5f), hex("f0a500"), 3.f);
    for (float side : {-1.f, 1.f}) {
        c.fill(sparkle({340.f + side * 96.f, 46.f}, 16.f, side * 15.f), side < 0 ? hex("ff8fa3") : sky());
    }
    out.save(c, "ui/Lesson/FinishCard.png");
}

// A padlock around the centre, open or closed, in white.
Shape padlock(Vec o, bool open)
{
    const Shape body = roundRect({o.x, o.y + 6.f}, 12.f, 10.f, 3.f);
    const Shape shackle = open ? arc({o.x + 10.f, o.y - 6.f}, 8.f, -90.f, 60.f, 3.5f)
                               : arc({o.x, o.y - 4.f}, 8.f, -90.f, 90.f, 3.5f);
    const Shape shackleSides = open ? segment({o.x + 18.f, o.y - 6.f}, {o.x + 18.f, o.y - 2.f}, 3.5f)
                                    : unite(segment({o.x - 8.f, o.y - 4.f}, {o.x - 8.f, o.y + 2.f}, 3.5f),
                                            segment({o.x + 8.f, o.y - 4.f}, {o.x + 8.f, o.y + 2.f}, 3.5f));
    return subtract(unite(unite(body, shackle), shackleSides), circle({o.x, o.y + 6.f}, 2.6f));
}

// A door with an arrow going out of it (back to the login screen).
Shape doorIcon(Vec o)
{
    const Shape frame =
        subtract(roundRect({o.x - 5.f, o.y}, 10.f, 14.f, 2.f), roundRect({o.x - 5.f, o.y}, 6.5f, 10.5f, 1.f));
    const Shape arrow = unite(segment({o.x - 2.f, o.y}, {o.x + 12.f, o.y}, 4.f),
                              grow(polygon({{o.x + 9.f, o.y - 7.f}, {o.x + 17.f, o.y}, {o.x + 9.f, o.y + 7.f}}), 1.f));
    return unite(frame, arrow);
}

void drawPopupButtons(Output& out)
{
    const auto lockOpen = [](Vec o) { return padlock(o, true); };
    const auto lockClosed = [](Vec o) { return padlock(o, false); };
    for (bool pressed : {false, true}) {
        const std::string down = pressed ? "Down" : "";
        out.save(pill(240, 68, hex("6e8399"), pressed, lockOpen, "Lock screen"), "ui/Lesson/LockBtn" + down + ".png");
        out.save(pill(260, 76, hex("e07a5f"), pressed, lockClosed, "Locked", "tap to unlock"),
                 "ui/Lesson/UnlockBtn" + down + ".png");
        out.save(pill(170, 60, sky(), pressed, doorIcon, "Log out"), "ui/Lesson/LogoutBtn" + down + ".png");
        out.save(pill(150, 60, berry(), pressed, powerIcon, "Exit"), "ui/Lesson/ExitBtn" + down + ".png");
    }
}

// The drag pages' play button (100 x 100; pressed, and disabled in grey) and the
// track (160 x 28) and fill (152 x 20) of the bar under it.
void drawPlayButton(Output& out)
{
    for (int state = 0; state < 3; ++state) {
        Canvas c(100, 100);
        const Color base = state == 2 ? mist() : (state == 1 ? shade(sky(), -0.14f) : sky());
        const Vec o{50.f, state == 1 ? 51.f : 49.f};
        badge(c, o, 44.f, base);
        const Shape sign = grow(polygon({{o.x - 12.f, o.y - 20.f}, {o.x + 22.f, o.y}, {o.x - 12.f, o.y + 20.f}}), 3.f);
        c.shadow(sign, {0.f, 2.f}, 2.f, hex("1b2a3a", 0.25f));
        c.fill(sign, hex("ffffff"));
        const char* names[] = {"PlayBtn.png", "PlayBtnDown.png", "PlayBtnOff.png"};
        out.save(c, std::string("ui/Lesson/") + names[state]);
    }
    Canvas track(160, 28);
    const Shape groove = roundRect({80.f, 14.f}, 78.f, 12.f, 12.f);
    track.fill(groove, hex("e4e9ee"));
    track.stroke(groove, hex("b9c2cc"), 2.f);
    out.save(track, "ui/Lesson/PlayBarTrack.png");
    Canvas bar(152, 20);
    bar.fill(roundRect({76.f, 10.f}, 75.f, 9.f, 9.f), vertical(shade(sky(), 0.3f), sky(), 0.f, 20.f));
    out.save(bar, "ui/Lesson/PlayBar.png");
}

// ---- the movie section ---------------------------------------------------------------

// 1280 x 558, behind the review, flash and summary movies, from the ledge (design
// y 92) up to the section bar (650): a little classroom cinema. Red curtains
// gathered at both sides under a scalloped valance, a wooden stage edge at the
// bottom, and in the middle the screen: a honey frame around a dark picture area
// of exactly the preview's place (800 x 450 centred at design (640, 380)), which
// shows while a lecture has no preview.
void drawMovieBackground(Output& out)
{
    const float top = 650.f, h = 558.f;
    auto y = [top](float design) { return top - design; };
    Canvas c(1280, 558);
    c.fill(everywhere(), vertical(hex("f9eedb"), hex("f1dfc0"), 0.f, h));

    // The stage edge.
    c.fill(roundRect({640.f, h - 14.f}, 660.f, 22.f, 6.f), vertical(hex("d9a066"), hex("b97c45"), h - 36.f, h));
    c.fill(segment({0.f, h - 34.f}, {1280.f, h - 34.f}, 3.f), hex("ffffff"), 0.35f);

    // Curtains: folds as soft vertical bands, gathered by a tie-back at design
    // y 200 and flaring a little below it.
    const Color curtain = hex("d64f5c"), fold = hex("a8323f");
    const float tieY = y(200.f);
    for (float side : {-1.f, 1.f}) {
        const float outer = side < 0.f ? 0.f : 1280.f;
        const float inner = side < 0.f ? 205.f : 1075.f;
        const auto edgeAt = [=](float py) {
            const float t = (py - tieY) / 150.f;
            return outer + (inner - outer) * (1.f - 0.42f * std::exp(-t * t));
        };
        const Shape drape = [=](Vec p) {
            const float across = side < 0.f ? p.x - edgeAt(p.y) : edgeAt(p.y) - p.x;
            return std::max(across, -p.y);
        };
        c.shadow(drape, {side * -4.f, 0.f}, 10.f, hex("1b2a3a", 0.22f));
        const Paint folds = [=](Vec p) {
            const float wave = 0.5f + 0.5f * std::cos((p.x - outer) / 26.f * kPi);
            return mix(curtain, fold, 0.55f * wave);
        };
        c.fill(drape, folds);
        // The tie-back across the gathered curtain, its knot at the inner edge.
        const float edge = edgeAt(tieY);
        c.fill(roundRect({(outer + edge) * 0.5f, tieY}, std::fabs(edge - outer) * 0.5f + 4.f, 8.f, 7.f), honey());
        c.fill(circle({edge, tieY + 1.f}, 13.f), shade(honey(), -0.1f));
        c.fill(circle({edge - 3.f, tieY - 3.f}, 4.f), hex("ffffff"), 0.45f);
    }

    // The screen and its frame.
    const Vec centre{640.f, y(380.f)};
    const Shape frame = roundRect(centre, 418.f, 243.f, 26.f);
    c.shadow(frame, {0.f, 8.f}, 16.f, hex("1b2a3a", 0.25f));
    c.fill(frame, vertical(hex("ffe08a"), hex("e9b23c"), centre.y - 243.f, centre.y + 243.f));
    c.stroke(grow(frame, -3.f), hex("ffffff"), 3.f, 0.5f);
    const Shape screen = roundRect(centre, 400.f, 225.f, 6.f);
    c.fill(screen, radial(hex("3f5872"), hex("22313f"), centre, 470.f));
    // A faint strip of film in the middle of the empty screen.
    const Shape strip = roundRect(centre, 120.f, 46.f, 8.f);
    Shape holes = [](Vec) { return 1.f; };
    for (int k = -3; k <= 3; ++k) {
        for (float row : {-34.f, 34.f}) {
            holes = unite(holes, roundRect({centre.x + k * 32.f, centre.y + row}, 8.f, 6.f, 2.f));
        }
    }
    c.fill(subtract(strip, holes), hex("ffffff"), 0.12f);
    c.fill(placed(polygon({{-14.f, -18.f}, {20.f, 0.f}, {-14.f, 18.f}}), {centre}), hex("ffffff"), 0.16f);

    // The valance over the top edge, scalloped.
    Shape valance = roundRect({640.f, 0.f}, 660.f, 16.f, 4.f);
    for (int k = 0; k < 17; ++k) valance = unite(valance, circle({k * 80.f, 14.f}, 22.f));
    c.shadow(valance, {0.f, 4.f}, 6.f, hex("1b2a3a", 0.2f));
    c.fill(valance, vertical(hex("e0606c"), fold, 0.f, 36.f));
    c.fill(segment({0.f, 8.f}, {1280.f, 8.f}, 3.f), honey(), 0.9f);
    out.save(c, "ui/Lesson/MovieBg.png");
}

// 140 x 140: the play button over the preview, a big white-rimmed tangerine badge
// with a white triangle. Pressed, it is darker and sits 3 px lower.
Canvas moviePlayButton(bool pressed)
{
    Canvas c(140, 140);
    const Vec centre{70.f, pressed ? 70.f : 67.f};
    badge(c, centre, 60.f, pressed ? shade(tangerine(), -0.14f) : tangerine());
    const Shape play = grow(polygon({{centre.x - 17.f, centre.y - 27.f}, {centre.x + 29.f, centre.y},
                                     {centre.x - 17.f, centre.y + 27.f}}),
                            4.f);
    c.shadow(play, {0.f, 2.f}, 3.f, hex("1b2a3a", 0.25f));
    c.fill(play, hex("ffffff"));
    return c;
}

// A flag on its pole around the point (the end of the lesson).
Shape finishFlag(Vec o)
{
    const Shape pole = segment({o.x - 9.f, o.y - 15.f}, {o.x - 9.f, o.y + 15.f}, 3.5f);
    const Shape cloth = grow(polygon({{o.x - 8.f, o.y - 15.f}, {o.x + 13.f, o.y - 10.f}, {o.x - 8.f, o.y - 2.f}}), 1.f);
    return unite(pole, cloth);
}

void drawMovieSection(Output& out)
{
    drawMovieBackground(out);
    for (bool pressed : {false, true}) {
        const std::string down = pressed ? "Down" : "";
        out.save(moviePlayButton(pressed), "ui/Lesson/MoviePlay" + down + ".png");
        out.save(pill(200, 76, leaf(), pressed, finishFlag, "Finish"), "ui/Lesson/FinishBtn" + down + ".png");
    }
}

} // namespace

Canvas pill(int w, int h, Color base, bool pressed, const std::function<Shape(Vec)>& icon, const std::string& label,
            const std::string& second)
{
    Canvas c(w, h);
    const float sink = pressed ? 2.f : 0.f;
    const Vec centre{w * 0.5f, h * 0.5f - 2.f + sink};
    const Shape body = roundRect(centre, w * 0.5f - 4.f, h * 0.5f - 6.f, h * 0.5f - 6.f);
    const Color fill = pressed ? shade(base, -0.12f) : base;
    c.fill(roundRect({centre.x, centre.y + (pressed ? 2.f : 4.f)}, w * 0.5f - 4.f, h * 0.5f - 6.f, h * 0.5f - 6.f),
           shade(base, -0.25f));
    c.fill(body, vertical(shade(fill, 0.14f), fill, centre.y - h * 0.5f, centre.y + h * 0.5f));
    const Vec iconAt{centre.x - w * 0.5f + h * 0.55f + 4.f, centre.y};
    c.fill(icon(iconAt), hex("ffffff"));
    // The label between the icon and the right end, made smaller when it would not
    // fit with a margin.
    const float left = iconAt.x + 30.f, right = w - 16.f;
    const float textX = (left + right) * 0.5f;
    auto fitted = [&](const std::string& t, float size, bool bold) {
        const float width = static_cast<float>(text(t, size, hex("ffffff"), bold).width());
        return width > right - left ? size * (right - left) / width : size;
    };
    if (second.empty()) {
        drawText(c, label, {textX, centre.y}, fitted(label, h * 0.4f, true), hex("ffffff"), true);
    } else {
        drawText(c, label, {textX, centre.y - h * 0.15f}, fitted(label, h * 0.34f, true), hex("ffffff"), true);
        drawText(c, second, {textX, centre.y + h * 0.2f}, fitted(second, h * 0.22f, false), hex("ffffff"));
    }
    return c;
}

Shape powerIcon(Vec o)
{
    return unite(arc({o.x, o.y + 1.f}, 12.f, 35.f, 325.f, 4.f), segment({o.x, o.y - 14.f}, {o.x, o.y - 2.f}, 4.f));
}

// ---- drag pages -----------------------------------------------------------------------

// 220 x 420: the drop area of the stacking page, a tray with a dashed outline
// and a floor at its bottom edge, where the stack starts.
Canvas stackArea()
{
    Canvas c(220, 420);
    const Shape tray = roundRect({110.f, 206.f}, 104.f, 200.f, 18.f);
    c.fill(tray, vertical(hex("eef6fd", 0.7f), hex("dcecf9", 0.85f), 6.f, 406.f));
    for (int k = 0; k < 24; ++k) {
        const float y = 24.f + k * 15.f;
        c.fill(segment({8.f, y}, {8.f, y + 8.f}, 3.f), sky(), 0.8f);
        c.fill(segment({212.f, y}, {212.f, y + 8.f}, 3.f), sky(), 0.8f);
    }
    for (int k = 0; k < 12; ++k) {
        const float x = 26.f + k * 15.f;
        c.fill(segment({x, 8.f}, {x + 8.f, 8.f}, 3.f), sky(), 0.8f);
    }
    const Shape floor = roundRect({110.f, 412.f}, 108.f, 7.f, 4.f);
    c.fill(floor, vertical(hex("c79a6b"), hex("a47551"), 405.f, 419.f));
    return c;
}

// The direction pages' board: 480 x 420, three rows of three squares of 140 x 130
// (the layouts' cells, centred at design x 260, 400, 540 and y 460, 330, 200) on a
// grassy mat, each square a paving stone with a dot in its middle.
Canvas walkBoard()
{
    Canvas c(480, 420);
    const Shape mat = roundRect({240.f, 210.f}, 236.f, 206.f, 22.f);
    c.shadow(mat, {0.f, 4.f}, 6.f, palette::shadow());
    c.fill(mat, vertical(hex("bfe6a8"), hex("9fd38a"), 4.f, 416.f));
    c.stroke(mat, hex("7fb86a"), 3.f);
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col) {
            const Vec o{100.f + 140.f * static_cast<float>(col), 80.f + 130.f * static_cast<float>(r)};
            const Shape stone = roundRect(o, 62.f, 56.f, 14.f);
            const bool light = (r + col) % 2 == 0;
            c.shadow(stone, {0.f, 3.f}, 3.f, hex("1b2a3a", 0.18f));
            c.fill(stone, vertical(light ? hex("fdf6e6") : hex("f3e6c8"), light ? hex("f1e3c2") : hex("e6d3ab"),
                                   o.y - 56.f, o.y + 56.f));
            c.stroke(stone, hex("d8c398"), 2.f);
            c.fill(circle(o, 6.f), hex("d8c398"));
        }
    }
    return c;
}

// A path piece between two neighbouring cells: a row of stepping marks along the
// line from one cell's middle to the other's, in a canvas the size of the gap's
// box. `from` and `to` are the two ends in the canvas.
Canvas pathPiece(int w, int h, Vec from, Vec to)
{
    Canvas c(w, h);
    const Shape line = segment(from, to, 12.f);
    c.fill(line, hex("f5b72e"), 0.45f);
    const int marks = 5;
    for (int k = 0; k < marks; ++k) {
        const float t = (static_cast<float>(k) + 0.5f) / static_cast<float>(marks);
        const Vec p = from + (to - from) * t;
        c.fill(circle(p, 6.f), hex("e38b12"));
    }
    return c;
}

void drawWalkBoard(Output& out)
{
    out.save(walkBoard(), "ui/Lesson/WalkBoard.png");
    out.save(pathPiece(140, 24, {6.f, 12.f}, {134.f, 12.f}), "ui/Lesson/PathH.png");
    out.save(pathPiece(24, 130, {12.f, 6.f}, {12.f, 124.f}), "ui/Lesson/PathV.png");
    // Falling to the right on the screen (canvas y grows downwards), and rising.
    out.save(pathPiece(140, 130, {8.f, 8.f}, {132.f, 122.f}), "ui/Lesson/PathFall.png");
    out.save(pathPiece(140, 130, {8.f, 122.f}, {132.f, 8.f}), "ui/Lesson/PathRise.png");
}

void drawLessonScreens(Output& out)
{
    drawFuncButtons(out);
    out.save(voiceButton(false), "ui/Lesson/Voice.png");
    out.save(voiceButton(true), "ui/Lesson/VoiceDown.png");
    drawPageBackground(out);
    drawSectionBar(out);
    drawBreakBackground(out);
    drawStartBackground(out);
    drawFinishBackground(out);
    drawFinishCard(out);
    drawPopupButtons(out);
    out.save(stackArea(), "ui/Lesson/StackArea.png");
    drawPlayButton(out);
    drawWalkBoard(out);
    drawMovieSection(out);
}

} // namespace artgen
