// The game section's own pictures (under ui/Game/): the frame around every game
// ("GameLayer.csb": its side column with the clock, the score and the buttons of
// play, the column of head icons on the left), the shooting game's cannon and the ranking board
// ("RankLayer.csb": the board, its rows, the three medals, the page arrows and
// the close button). Each picture is drawn at the size its layout gives it.
#include <cmath>
#include <functional>
#include <string>

#include "Art.h"

namespace artgen {

namespace {

using namespace palette;

Color white() { return hex("ffffff"); }
Color violet() { return hex("9b7fd4"); }
Color wood() { return hex("c8935f"); }
Color teal() { return hex("2bb3a3"); }

// ---- icons (white, drawn around the point) ---------------------------------------

Shape playIcon(Vec o)
{
    return grow(polygon({{o.x - 7.f, o.y - 11.f}, {o.x + 11.f, o.y}, {o.x - 7.f, o.y + 11.f}}), 2.f);
}

Shape pauseIcon(Vec o)
{
    return unite(roundRect({o.x - 6.f, o.y}, 3.5f, 11.f, 1.5f), roundRect({o.x + 6.f, o.y}, 3.5f, 11.f, 1.5f));
}

Shape stopIcon(Vec o)
{
    return roundRect(o, 10.f, 10.f, 2.5f);
}

// A circular arrow: play the round again.
Shape resetIcon(Vec o)
{
    const Shape ring = arc(o, 10.f, 60.f, 350.f, 4.5f);
    const Vec tip{o.x + 10.f * std::sin(60.f * kPi / 180.f), o.y - 10.f * std::cos(60.f * kPi / 180.f)};
    return unite(ring, grow(polygon({{tip.x - 8.f, tip.y - 5.f}, {tip.x + 5.f, tip.y - 7.f}, {tip.x + 1.f, tip.y + 6.f}}), 1.f));
}

// A podium of three steps.
Shape rankIcon(Vec o)
{
    Shape s = roundRect({o.x, o.y + 2.f}, 4.5f, 10.f, 1.f);
    s = unite(s, roundRect({o.x - 9.f, o.y + 6.f}, 4.5f, 6.f, 1.f));
    s = unite(s, roundRect({o.x + 9.f, o.y + 8.f}, 4.5f, 4.f, 1.f));
    return unite(s, star({o.x, o.y - 13.f}, 5.f, 2.2f, 5));
}

Shape returnIcon(Vec o)
{
    const Shape head = grow(polygon({{o.x - 13.f, o.y}, {o.x - 1.f, o.y - 11.f}, {o.x - 1.f, o.y + 11.f}}), 1.5f);
    return unite(head, segment({o.x - 4.f, o.y}, {o.x + 12.f, o.y}, 7.f));
}

Shape chevron(Vec o, float dx, float dy, float size, float width)
{
    return polyline({{o.x - dx * size * 0.5f - dy * size, o.y - dy * size * 0.5f - dx * size},
                     {o.x + dx * size * 0.5f, o.y + dy * size * 0.5f},
                     {o.x - dx * size * 0.5f + dy * size, o.y - dy * size * 0.5f + dx * size}},
                    width);
}

// ---- the frame ---------------------------------------------------------------------

// 1280 x 720: the frame's own background, seen when a lecture names none: a pale
// sky over a meadow.
Canvas frameBackground()
{
    Canvas c(1280, 720);
    c.fill(everywhere(), vertical(hex("bfe3fa"), hex("f3faff"), 0.f, 520.f));
    cloud(c, {240.f, 110.f}, 0.9f, 0.8f);
    cloud(c, {780.f, 80.f}, 0.7f, 0.7f);
    c.fill(ellipse({300.f, 900.f}, 800.f, 330.f), hex("cfeac3"));
    c.fill(ellipse({980.f, 940.f}, 760.f, 320.f), hex("bde3ae"));
    return c;
}

// 200 x 720: the side column of the clock, the score and the buttons, a strip of
// warm wood with a paper inlay.
Canvas sideColumn()
{
    Canvas c(200, 720);
    c.fill(everywhere(), vertical(shade(wood(), 0.12f), shade(wood(), -0.06f), 0.f, 720.f));
    c.fill(roundRect({100.f, 360.f}, 88.f, 350.f, 18.f), vertical(paper(), cream(), 10.f, 710.f), 0.92f);
    c.stroke(roundRect({100.f, 360.f}, 86.f, 348.f, 17.f), honey(), 4.f);
    // The seam towards the game area.
    c.fill(roundRect({3.f, 360.f}, 3.f, 360.f, 0.f), shade(wood(), -0.25f));
    return c;
}

// 240 x 720: the column of the players' head icons on the left, two icons a row,
// with the page arrows and the page number at its foot.
Canvas playerColumn()
{
    Canvas c(240, 720);
    c.fill(everywhere(), vertical(shade(wood(), 0.12f), shade(wood(), -0.06f), 0.f, 720.f));
    c.fill(roundRect({120.f, 360.f}, 108.f, 350.f, 18.f), vertical(paper(), cream(), 10.f, 710.f), 0.92f);
    c.stroke(roundRect({120.f, 360.f}, 106.f, 348.f, 17.f), honey(), 4.f);
    // The seam towards the game area.
    c.fill(roundRect({237.f, 360.f}, 3.f, 360.f, 0.f), shade(wood(), -0.25f));
    // The shelf of the page arrows.
    c.fill(roundRect({120.f, 570.f}, 96.f, 56.f, 16.f), hex("ffffff"), 0.7f);
    return c;
}

// 200 x 200: the friendly star cannon of the shooting game, its muzzle at the top
// centre: a round barrel on two wheels with a star on its side.
Canvas starCannon()
{
    Canvas c(200, 200);
    const Shape barrel = roundRect({100.f, 80.f}, 34.f, 70.f, 30.f);
    c.shadow(barrel, {0.f, 4.f}, 5.f, shadow());
    c.fill(barrel, vertical(shade(violet(), 0.25f), shade(violet(), -0.1f), 10.f, 150.f));
    c.fill(roundRect({100.f, 16.f}, 40.f, 10.f, 8.f), shade(violet(), -0.25f));
    c.fill(ellipse({100.f, 14.f}, 26.f, 5.f), hex("3a2a5a"));
    const Shape s = star({100.f, 88.f}, 22.f, 10.f, 5);
    c.fill(s, vertical(hex("ffe07a"), hex("f6b521"), 66.f, 110.f));
    c.stroke(grow(s, -1.f), hex("d99a12"), 2.f);
    for (float x : {54.f, 146.f}) {
        c.shadow(circle({x, 160.f}, 30.f), {0.f, 3.f}, 4.f, shadow());
        c.fill(circle({x, 160.f}, 30.f), vertical(shade(wood(), 0.1f), shade(wood(), -0.2f), 130.f, 190.f));
        c.stroke(circle({x, 160.f}, 22.f), shade(wood(), -0.35f), 4.f);
        c.fill(circle({x, 160.f}, 7.f), shade(wood(), -0.35f));
    }
    c.fill(roundRect({100.f, 160.f}, 46.f, 8.f, 4.f), shade(wood(), -0.3f));
    return c;
}

// 176 x 88: a plate with an icon on the left, for the clock or the score.
Canvas infoPlate(bool clock)
{
    Canvas c(176, 88);
    const Shape plate = roundRect({88.f, 43.f}, 84.f, 38.f, 18.f);
    c.shadow(plate, {0.f, 3.f}, 5.f, shadow());
    c.fill(plate, vertical(white(), cream(), 5.f, 81.f));
    c.stroke(grow(plate, -2.f), clock ? sky() : honey(), 4.f);
    const Vec o{38.f, 43.f};
    if (clock) {
        c.fill(circle(o, 22.f), sky());
        c.fill(circle(o, 17.f), white());
        c.fill(segment(o, {o.x, o.y - 12.f}, 3.5f), ink());
        c.fill(segment(o, {o.x + 8.f, o.y + 4.f}, 3.5f), ink());
        c.fill(circle(o, 3.f), berry());
    } else {
        const Shape s = star(o, 22.f, 10.f, 5);
        c.shadow(s, {0.f, 2.f}, 2.f, hex("1b2a3a", 0.2f));
        c.fill(s, vertical(hex("ffe07a"), hex("f6b521"), o.y - 22.f, o.y + 22.f));
    }
    return c;
}

// 84 x 64: Left and Right, the way to the neighbouring sections.
Canvas sectionArrow(bool right, bool pressed)
{
    Canvas c(84, 64);
    const Vec o{42.f, pressed ? 33.f : 31.f};
    const Shape body = roundRect(o, 36.f, 26.f, 22.f);
    c.fill(roundRect({o.x, o.y + (pressed ? 2.f : 4.f)}, 36.f, 26.f, 22.f), shade(teal(), -0.25f));
    c.fill(body, vertical(shade(teal(), pressed ? 0.f : 0.15f), pressed ? shade(teal(), -0.12f) : teal(), o.y - 26.f,
                          o.y + 26.f));
    const float d = right ? 1.f : -1.f;
    c.fill(chevron({o.x - 6.f * d, o.y}, d, 0.f, 11.f, 6.f), white());
    c.fill(chevron({o.x + 8.f * d, o.y}, d, 0.f, 11.f, 6.f), white(), 0.7f);
    return c;
}

void drawFrame(Output& out)
{
    out.save(frameBackground(), "ui/Game/GameBg.png");
    out.save(sideColumn(), "ui/Game/SideColumn.png");
    out.save(playerColumn(), "ui/Game/PlayerColumn.png");
    out.save(starCannon(), "ui/Game/StarCannon.png");
    out.save(infoPlate(true), "ui/Game/ClockPlate.png");
    out.save(infoPlate(false), "ui/Game/ScorePlate.png");
    const struct {
        const char* name;
        Color base;
        std::function<Shape(Vec)> icon;
        const char* label;
    } buttons[] = {
        {"StartBtn", leaf(), playIcon, "Start"},    {"PauseBtn", honey(), pauseIcon, "Pause"},
        {"StopBtn", berry(), stopIcon, "Stop"},     {"ResetBtn", sky(), resetIcon, "Again"},
        {"RankBtn", violet(), rankIcon, "Ranking"}, {"ReturnBtn", slate(), returnIcon, "Go on"},
    };
    for (const auto& b : buttons) {
        const std::string stem = std::string("ui/Game/") + b.name;
        out.save(pill(176, 64, b.base, false, b.icon, b.label), stem + ".png");
        out.save(pill(176, 64, b.base, true, b.icon, b.label), stem + "Down.png");
    }
    // The ranking stays greyed from Start until the round's result.
    out.save(pill(176, 64, mist(), false, rankIcon, "Ranking"), "ui/Game/RankBtnOff.png");
    for (bool pressed : {false, true}) {
        const std::string down = pressed ? "Down" : "";
        out.save(sectionArrow(false, pressed), "ui/Game/SectionLeft" + down + ".png");
        out.save(sectionArrow(true, pressed), "ui/Game/SectionRight" + down + ".png");
    }
}

// ---- the ranking board ------------------------------------------------------------------

// 820 x 660: the board, paper on a honey frame, with a ribbon for its title.
Canvas rankBoard()
{
    Canvas c(820, 660);
    const Shape board = roundRect({410.f, 332.f}, 402.f, 318.f, 30.f);
    c.shadow(board, {0.f, 8.f}, 12.f, shadow());
    c.fill(board, vertical(shade(honey(), 0.1f), shade(honey(), -0.1f), 14.f, 650.f));
    c.fill(roundRect({410.f, 336.f}, 388.f, 302.f, 24.f), vertical(paper(), cream(), 34.f, 638.f));
    // The ribbon behind the title.
    const Shape ribbon = roundRect({410.f, 34.f}, 150.f, 26.f, 12.f);
    c.shadow(ribbon, {0.f, 3.f}, 4.f, shadow());
    c.fill(ribbon, vertical(shade(violet(), 0.15f), violet(), 8.f, 60.f));
    for (float x : {236.f, 584.f}) c.fill(sparkle({x, 34.f}, 12.f, 15.f), honey());
    return c;
}

// 620 x 110: one row of the board.
Canvas rankRow()
{
    Canvas c(620, 110);
    const Shape row = roundRect({310.f, 55.f}, 304.f, 49.f, 22.f);
    c.fill(row, vertical(white(), hex("f7f1e4"), 6.f, 104.f));
    c.stroke(grow(row, -1.f), hex("eadcc0"), 2.f);
    return c;
}

// 72 x 72: the medal of place 1, 2 or 3: a disc on a ribbon, its centre left
// plain for the place number drawn over it.
Canvas medal(int place)
{
    const Color metals[] = {hex("f2c230"), hex("c3ccd6"), hex("d69155")};
    const Color metal = metals[place - 1];
    Canvas c(72, 72);
    c.fill(polygon({{22.f, 2.f}, {34.f, 2.f}, {42.f, 30.f}, {30.f, 30.f}}), hex("ef6461"));
    c.fill(polygon({{38.f, 2.f}, {50.f, 2.f}, {42.f, 30.f}, {30.f, 30.f}}), hex("5aa9e6"));
    const Vec o{36.f, 44.f};
    c.shadow(circle(o, 25.f), {0.f, 2.f}, 3.f, shadow());
    c.fill(circle(o, 25.f), vertical(shade(metal, 0.25f), shade(metal, -0.12f), o.y - 25.f, o.y + 25.f));
    c.stroke(circle(o, 19.f), shade(metal, -0.2f), 2.f);
    c.fill(circle(o, 17.f), shade(metal, 0.35f), 0.8f);
    return c;
}

// 60 x 90: the board's page arrows, up and down.
Canvas pageArrow(bool down, bool pressed)
{
    Canvas c(60, 90);
    const Vec o{30.f, pressed ? 46.f : 44.f};
    const Shape body = roundRect(o, 24.f, 38.f, 20.f);
    c.shadow(body, {0.f, 2.f}, 3.f, hex("1b2a3a", 0.22f));
    c.fill(body, vertical(shade(sky(), pressed ? -0.05f : 0.12f), pressed ? shade(sky(), -0.16f) : sky(), o.y - 38.f,
                          o.y + 38.f));
    const float d = down ? 1.f : -1.f;
    c.fill(chevron(o, 0.f, d, 12.f, 6.f), white());
    return c;
}

// 64 x 64: the board's close button, a round berry badge with a cross.
Canvas closeButton(bool pressed)
{
    Canvas c(64, 64);
    const Vec o{32.f, pressed ? 33.f : 31.f};
    badge(c, o, 27.f, pressed ? shade(berry(), -0.14f) : berry());
    c.fill(unite(segment({o.x - 9.f, o.y - 9.f}, {o.x + 9.f, o.y + 9.f}, 6.f),
                 segment({o.x + 9.f, o.y - 9.f}, {o.x - 9.f, o.y + 9.f}, 6.f)),
           white());
    return c;
}

void drawRankBoard(Output& out)
{
    out.save(rankBoard(), "ui/Game/RankBoard.png");
    out.save(rankRow(), "ui/Game/RankRow.png");
    for (int place = 1; place <= 3; ++place) out.save(medal(place), "ui/Game/Medal" + std::to_string(place) + ".png");
    for (bool pressed : {false, true}) {
        const std::string down = pressed ? "Down" : "";
        out.save(pageArrow(false, pressed), "ui/Game/PageUp" + down + ".png");
        out.save(pageArrow(true, pressed), "ui/Game/PageDown" + down + ".png");
        out.save(closeButton(pressed), "ui/Game/CloseBtn" + down + ".png");
    }
}

} // namespace

void drawGameScreens(Output& out)
{
    drawFrame(out);
    drawRankBoard(out);
}

} // namespace artgen
