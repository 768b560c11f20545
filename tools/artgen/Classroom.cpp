// The classroom road: grade choice, lecture choice, the roll call with its ship,
// grouping, the lesson hub with its ledge and buttons, the settings drawer, and
// the pictures of grade 1's demo lectures ("Lecture/L1101.png" ...).
//
// Every picture is drawn at its design size: the layouts in res/csb/ give each
// its size, and a full-screen picture's row is 720 - design y. Buttons that the
// program highlights (the grade cards, the group counts) show their "pressed"
// picture while highlighted, so those pressed pictures are the selected look.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Art.h"

namespace artgen {

namespace {

using namespace palette;

constexpr float kH = 720.f;
// The picture row of a design height in a full-screen picture.
float row(float designY) { return kH - designY; }

Color violet() { return hex("9b7fd4"); }
Color tangerine() { return hex("ffa04d"); }
Color teal() { return hex("2bb3a3"); }
Color terracotta() { return hex("e07a5f"); }
Color gold() { return hex("f0a500"); }
Color pink() { return hex("ff7fb0"); }
Color wood() { return hex("b9855a"); }
Color white() { return hex("ffffff"); }

Vec toward(Vec centre, float deg, float length)
{
    const float a = deg * kPi / 180.f;
    return {centre.x + length * std::sin(a), centre.y - length * std::cos(a)};
}

} // namespace

// A plate with a honey rim and a bold title.
void titlePlate(Canvas& c, Vec centre, float halfW, float halfH, const std::string& title, float size)
{
    const Shape plate = roundRect(centre, halfW, halfH, halfH);
    c.shadow(plate, {0.f, 5.f}, 8.f, shadow());
    c.fill(plate, vertical(paper(), cream(), centre.y - halfH, centre.y + halfH));
    c.stroke(grow(plate, -3.f), honey(), 5.f);
    drawText(c, title, {centre.x, centre.y - 1.f}, size, ink(), true);
}

namespace {

// A rounded panel of paper with a honey rim, filling the canvas less `margin`.
Shape paperPanel(Canvas& c, float margin, float radius)
{
    const float w = c.width(), h = c.height();
    const Shape panel = roundRect({w * 0.5f, h * 0.5f - 2.f}, w * 0.5f - margin, h * 0.5f - margin - 2.f, radius);
    c.shadow(panel, {0.f, 4.f}, 7.f, shadow());
    c.fill(panel, vertical(paper(), cream(), margin, h - margin));
    c.stroke(grow(panel, -2.5f), honey(), 5.f);
    return panel;
}

// A small tree on a hill.
void tree(Canvas& c, Vec top, float s)
{
    c.fill(roundRect({top.x, top.y + 30.f * s}, 6.f * s, 22.f * s, 3.f * s), hex("a47551"));
    c.fill(circle(top, 30.f * s), hex("6fc27c"));
    c.fill(circle({top.x - 8.f * s, top.y - 10.f * s}, 12.f * s), white(), 0.18f);
}

// A morning sky over three green hills, as on the login screen.
void skyAndHills(Canvas& c, float hillTop)
{
    c.fill(everywhere(), vertical(hex("a9dcf9"), hex("eaf7ff"), 0.f, hillTop));
    c.fill(ellipse({260.f, hillTop + 250.f}, 640.f, 250.f), hex("cdebc2"));
    c.fill(ellipse({1060.f, hillTop + 270.f}, 580.f, 240.f), hex("bfe5b0"));
    c.fill(ellipse({640.f, hillTop + 350.f}, 920.f, 240.f), hex("a6da98"));
}

// ---- buttons shared by the screens ----------------------------------------------

// 88 x 80: a round badge with a white sign; pressed, darker and 2 px lower.
Canvas roundSign(Color base, bool pressed, const std::function<Shape(Vec)>& sign)
{
    Canvas c(88, 80);
    const Vec o{44.f, pressed ? 40.f : 38.f};
    badge(c, o, 35.f, pressed ? shade(base, -0.14f) : base);
    const Shape s = sign(o);
    c.shadow(s, {0.f, 2.f}, 2.f, hex("1b2a3a", 0.25f));
    c.fill(s, white());
    return c;
}

Shape backArrow(Vec o)
{
    const Shape head = grow(polygon({{o.x - 16.f, o.y}, {o.x - 2.f, o.y - 14.f}, {o.x - 2.f, o.y + 14.f}}), 2.f);
    return unite(head, segment({o.x - 6.f, o.y}, {o.x + 15.f, o.y}, 9.f));
}

} // namespace

// An arrow down into a tray: the lecture downloads.
Shape downloadSign(Vec o)
{
    const Shape arrow = unite(segment({o.x, o.y - 16.f}, {o.x, o.y + 2.f}, 7.f),
                              grow(polygon({{o.x - 11.f, o.y}, {o.x + 11.f, o.y}, {o.x, o.y + 11.f}}), 1.5f));
    const Shape tray = polyline({{o.x - 15.f, o.y + 8.f}, {o.x - 15.f, o.y + 16.f}, {o.x + 15.f, o.y + 16.f},
                                 {o.x + 15.f, o.y + 8.f}},
                                4.5f);
    return unite(arrow, tray);
}

namespace {

// 44 x 96: a page arrow, a honey pill with a white chevron.
Canvas pageArrow(bool right, bool pressed)
{
    Canvas c(44, 96);
    const Vec o{22.f, pressed ? 49.f : 47.f};
    const Shape body = roundRect(o, 18.f, 42.f, 18.f);
    c.shadow(body, {0.f, 2.f}, 3.f, hex("1b2a3a", 0.22f));
    c.fill(body, vertical(shade(honey(), pressed ? -0.05f : 0.12f), pressed ? shade(honey(), -0.16f) : honey(),
                          o.y - 42.f, o.y + 42.f));
    const float d = right ? 1.f : -1.f;
    c.fill(polyline({{o.x - 5.f * d, o.y - 14.f}, {o.x + 6.f * d, o.y}, {o.x - 5.f * d, o.y + 14.f}}, 6.f), white());
    return c;
}

void drawSharedButtons(Output& out)
{
    for (bool pressed : {false, true}) {
        const std::string down = pressed ? "Down" : "";
        out.save(roundSign(sky(), pressed, backArrow), "ui/Classroom/BackBtn" + down + ".png");
        out.save(roundSign(leaf(), pressed, downloadSign), "ui/Classroom/ResBtn" + down + ".png");
        out.save(pageArrow(false, pressed), "ui/Classroom/ArrowLeft" + down + ".png");
        out.save(pageArrow(true, pressed), "ui/Classroom/ArrowRight" + down + ".png");
    }
    // Button families beside ui/Common/BtnOk and BtnCancel, titled by the layouts.
    const struct {
        const char* name;
        ButtonLook look;
        int w, h;
    } families[] = {
        {"BtnSky", {sky(), hex("3d86c2"), true}, 260, 84},
        {"BtnSkySmall", {sky(), hex("3d86c2"), true}, 200, 76},
        {"BtnGreySmall", {slate(), hex("6e8399"), true}, 200, 76},
    };
    for (const auto& f : families) {
        const std::string stem = std::string("ui/Classroom/") + f.name;
        out.save(button(f.look, ButtonState::Normal, f.w, f.h), stem + ".png");
        out.save(button(f.look, ButtonState::Pressed, f.w, f.h), stem + "Down.png");
    }
}

// ---- grade choice -----------------------------------------------------------------

} // namespace

Color gradeColour(int grade)
{
    switch (grade) {
    case 1: return berry();
    case 2: return sky();
    case 3: return leaf();
    case 4: return tangerine();
    default: return violet();
    }
}

namespace {

// 1280 x 720: the sky and hills with the title "Choose a grade"; the cards stand
// in a row over the middle (design y 230-470), the entry animations on the near
// hill at design (230, 110) and (1050, 110).
void drawGradeBackground(Output& out)
{
    Canvas c(1280, 720);
    skyAndHills(c, 560.f);
    c.fill(circle({190.f, 170.f}, 110.f), radial(hex("fff4c4", 0.75f), hex("fff4c4", 0.f), {190.f, 170.f}, 110.f));
    c.fill(circle({190.f, 170.f}, 48.f), hex("ffe58a"));
    cloud(c, {470.f, 200.f}, 0.8f, 0.9f);
    cloud(c, {1010.f, 170.f}, 1.1f, 0.95f);
    tree(c, {90.f, 600.f}, 1.f);
    tree(c, {1190.f, 612.f}, 0.9f);
    tree(c, {700.f, 596.f}, 0.7f);
    titlePlate(c, {640.f, row(612.f)}, 250.f, 44.f, "Choose a grade", 44.f);
    out.save(c, "ui/Classroom/GradeBg.png");
}

// 200 x 240: a card with the grade's number in a badge and "Grade N" under it.
// Selected (the highlighted look), the card takes the grade's colour.
Canvas gradeCard(int grade, bool selected)
{
    Canvas c(200, 240);
    const Color base = gradeColour(grade);
    const Shape card = roundRect({100.f, 118.f}, 90.f, 110.f, 26.f);
    c.shadow(card, {0.f, 6.f}, 10.f, shadow());
    if (selected) {
        c.fill(grow(card, 3.f), honey());
        c.fill(card, vertical(shade(base, 0.3f), shade(base, 0.05f), 8.f, 228.f));
        c.stroke(grow(card, -3.f), white(), 4.f, 0.9f);
    } else {
        c.fill(card, vertical(paper(), cream(), 8.f, 228.f));
        c.stroke(grow(card, -3.f), shade(base, 0.25f), 6.f);
    }
    const Vec o{100.f, 94.f};
    if (selected) {
        c.fill(circle(o, 60.f), white(), 0.3f);
    }
    badge(c, o, 58.f, base);
    drawText(c, std::to_string(grade), {o.x, o.y + 1.f}, 74.f, white(), true);
    c.fill(sparkle({152.f, 40.f}, 10.f, 15.f), selected ? white() : honey());
    drawText(c, "Grade " + std::to_string(grade), {100.f, 194.f}, 30.f, selected ? white() : ink(), true);
    return c;
}

void drawGradeChoice(Output& out)
{
    drawGradeBackground(out);
    for (int g = 1; g <= 5; ++g) {
        out.save(gradeCard(g, false), "ui/Classroom/Grade" + std::to_string(g) + ".png");
        out.save(gradeCard(g, true), "ui/Classroom/Grade" + std::to_string(g) + "On.png");
    }
}

// ---- lecture choice ---------------------------------------------------------------

// 1280 x 720: a pale sky with low hills and the title "Choose a lecture" in the
// band over the three rows of cards.
void drawLectureBackground(Output& out)
{
    Canvas c(1280, 720);
    c.fill(everywhere(), vertical(hex("bfe6fb"), hex("f2faff"), 0.f, 640.f));
    cloud(c, {250.f, 250.f}, 1.f, 0.7f);
    cloud(c, {1050.f, 420.f}, 1.2f, 0.7f);
    cloud(c, {640.f, 560.f}, 0.8f, 0.6f);
    c.fill(ellipse({300.f, 920.f}, 700.f, 250.f), hex("d8f0cf"));
    c.fill(ellipse({1040.f, 940.f}, 620.f, 250.f), hex("cdebc2"));
    titlePlate(c, {640.f, row(674.f)}, 220.f, 32.f, "Choose a lecture", 34.f);
    out.save(c, "ui/Classroom/LectureBg.png");
}

// 316 x 222: the card around a lecture's picture (300 x 170, seen through the
// window at the top) with the band for its title below.
void drawLectureFrame(Output& out)
{
    Canvas c(316, 222);
    const Shape card = roundRect({158.f, 111.f}, 154.f, 107.f, 18.f);
    const Shape window = roundRect({158.f, 93.f}, 150.f, 85.f, 10.f);
    c.shadow(card, {0.f, 4.f}, 6.f, shadow());
    c.fill(card, vertical(paper(), cream(), 4.f, 218.f));
    c.stroke(grow(card, -2.5f), honey(), 5.f);
    c.stroke(grow(window, 1.f), hex("e8dcc4"), 3.f);
    c.clipTo(subtract(everywhere(), window));
    out.save(c, "ui/Classroom/LectureFrame.png");
}

// ---- the lecture pictures (300 x 170), one per lecture's game ------------------------

Canvas lectureCanvas(Color top, Color bottom)
{
    Canvas c(300, 170);
    c.fill(everywhere(), vertical(top, bottom, 0.f, 170.f));
    return c;
}

void shadowed(Canvas& c, const Shape& s, const Paint& paint)
{
    c.shadow(s, {0.f, 3.f}, 4.f, hex("1b2a3a", 0.25f));
    c.fill(s, paint);
}

void goldStar(Canvas& c, Vec o, float r, float turn = 0.f)
{
    const Shape body = star(o, r, r * 0.48f, 5, turn);
    shadowed(c, body, radial(hex("fff0a8"), hex("ffc21f"), o + Vec{-r * 0.2f, -r * 0.3f}, r * 1.1f));
    c.stroke(grow(body, -1.f), hex("f0a500"), 2.f);
}

// 1: shapes on a board.
Canvas showcaseLecture()
{
    Canvas c = lectureCanvas(hex("dff0fb"), hex("c6e3f6"));
    shadowed(c, circle({62.f, 92.f}, 34.f), radial(shade(sky(), 0.3f), sky(), {50.f, 78.f}, 50.f));
    shadowed(c, placed(roundRect({0.f, 0.f}, 30.f, 30.f, 4.f), {{138.f, 96.f}, 1.f, -8.f}),
             vertical(shade(berry(), 0.25f), berry(), 64.f, 128.f));
    shadowed(c, grow(polygon({{212.f, 58.f}, {248.f, 124.f}, {176.f, 124.f}}), 2.f),
             vertical(shade(leaf(), 0.25f), leaf(), 58.f, 126.f));
    goldStar(c, {262.f, 44.f}, 22.f, 12.f);
    c.fill(roundRect({150.f, 150.f}, 130.f, 4.f, 2.f), white(), 0.7f);
    return c;
}

// A playing card around the centre: face up with a star, or face down.
void memoryCard(Canvas& c, Vec o, float turn, bool faceUp)
{
    const Place p{o, 1.f, turn};
    const Shape card = placed(roundRect({0.f, 0.f}, 30.f, 42.f, 8.f), p);
    shadowed(c, card, solid(faceUp ? white() : violet()));
    if (faceUp) {
        c.stroke(grow(card, -1.5f), honey(), 3.f);
        const Shape s = placed(star({0.f, 0.f}, 20.f, 9.f, 5), p);
        c.fill(s, hex("ffc21f"));
    } else {
        c.stroke(grow(card, -4.f), white(), 2.f, 0.8f);
        c.fill(placed(circle({0.f, 0.f}, 9.f), p), white(), 0.45f);
    }
}

// 2: two pairs of cards, one pair turned over.
Canvas pairsLecture()
{
    Canvas c = lectureCanvas(hex("f1eafc"), hex("e0d4f7"));
    memoryCard(c, {54.f, 88.f}, -8.f, false);
    memoryCard(c, {118.f, 82.f}, 4.f, true);
    memoryCard(c, {182.f, 88.f}, -3.f, false);
    memoryCard(c, {246.f, 82.f}, 7.f, true);
    c.fill(sparkle({150.f, 32.f}, 10.f), honey());
    return c;
}

// 3: two bins with things falling into the right one.
Canvas sortingLecture()
{
    Canvas c = lectureCanvas(hex("e3f7ea"), hex("cdeed8"));
    const Color bins[] = {berry(), sky()};
    for (int k = 0; k < 2; ++k) {
        const float x = 90.f + 120.f * k;
        const Shape bin = grow(polygon({{x - 40.f, 104.f}, {x + 40.f, 104.f}, {x + 32.f, 160.f}, {x - 32.f, 160.f}}), 2.f);
        shadowed(c, bin, vertical(shade(bins[k], 0.2f), bins[k], 104.f, 160.f));
        c.fill(roundRect({x, 104.f}, 46.f, 6.f, 3.f), shade(bins[k], -0.2f));
    }
    shadowed(c, circle({96.f, 58.f}, 15.f), radial(shade(berry(), 0.35f), berry(), {90.f, 52.f}, 20.f));
    shadowed(c, placed(roundRect({0.f, 0.f}, 14.f, 14.f, 3.f), {{206.f, 48.f}, 1.f, 20.f}),
             solid(shade(sky(), 0.05f)));
    for (float x : {88.f, 104.f}) c.fill(segment({x, 18.f}, {x, 34.f}, 3.f), white(), 0.8f);
    for (float x : {198.f, 214.f}) c.fill(segment({x, 10.f}, {x, 26.f}, 3.f), white(), 0.8f);
    return c;
}

// 4: a mole up out of the middle hole, a mallet over it.
Canvas molesLecture()
{
    Canvas c = lectureCanvas(hex("d9f1ff"), hex("bfe5b0"));
    c.fill(roundRect({150.f, 150.f}, 160.f, 40.f, 0.f), hex("8fd07f"));
    for (float x : {50.f, 150.f, 250.f}) c.fill(ellipse({x, 138.f}, 36.f, 11.f), hex("5b3a24"));
    // The mole rises from the middle hole.
    const Shape body = intersect(roundRect({150.f, 118.f}, 28.f, 36.f, 26.f), [](Vec p) { return p.y - 138.f; });
    c.fill(body, vertical(hex("a0714c"), hex("7d5538"), 82.f, 138.f));
    c.fill(ellipse({150.f, 112.f}, 10.f, 7.f), hex("e8c3a0"));
    c.fill(circle({150.f, 106.f}, 4.f), hex("ff8fa3"));
    for (float x : {139.f, 161.f}) c.fill(circle({x, 96.f}, 3.5f), hex("2d2a32"));
    c.fill(ellipse({150.f, 138.f}, 36.f, 6.f), hex("5b3a24"), 0.6f);
    // The mallet, tilted to strike.
    const Place m{{216.f, 48.f}, 1.f, -35.f};
    c.fill(placed(roundRect({0.f, 26.f}, 4.f, 30.f, 2.f), m), hex("c8925a"));
    shadowed(c, placed(roundRect({0.f, -6.f}, 26.f, 14.f, 6.f), m), solid(berry()));
    c.fill(sparkle({112.f, 64.f}, 9.f), honey());
    return c;
}

// 5: balloons with numbers rising.
Canvas balloonsLecture()
{
    Canvas c = lectureCanvas(hex("bfe3fb"), hex("eaf6ff"));
    cloud(c, {70.f, 140.f}, 0.45f, 0.8f);
    cloud(c, {250.f, 40.f}, 0.35f, 0.7f);
    const struct {
        Vec at;
        Color colour;
        int number;
    } balloons[] = {{{52.f, 70.f}, berry(), 3}, {{112.f, 56.f}, honey(), 7}, {{172.f, 80.f}, leaf(), 2},
                    {{236.f, 62.f}, violet(), 5}};
    for (const auto& b : balloons) {
        std::vector<Vec> string;
        for (float t = 0.f; t <= 1.001f; t += 0.1f)
            string.push_back({b.at.x + 4.f * std::sin(t * 6.f), b.at.y + 32.f + t * (166.f - b.at.y - 32.f)});
        c.fill(polyline(string, 1.5f), hex("9aa7b4"));
        const Shape body = ellipse(b.at, 25.f, 31.f);
        shadowed(c, body, radial(shade(b.colour, 0.35f), b.colour, b.at + Vec{-8.f, -12.f}, 40.f));
        c.fill(ellipse(b.at + Vec{-9.f, -14.f}, 5.f, 8.f), white(), 0.45f);
        drawText(c, std::to_string(b.number), {b.at.x, b.at.y + 1.f}, 30.f, white(), true);
    }
    return c;
}

// 6: a picture of a sun over a hill cut into six pieces, one lifted out.
Canvas pictureLecture()
{
    Canvas c = lectureCanvas(hex("fff3dc"), hex("fde6bd"));
    Canvas picture(180, 120);
    picture.fill(everywhere(), vertical(hex("9fd3f7"), hex("e6f5ff"), 0.f, 90.f));
    picture.fill(circle({128.f, 38.f}, 20.f), hex("ffe58a"));
    picture.fill(ellipse({70.f, 150.f}, 140.f, 70.f), hex("8fd07f"));
    picture.fill(ellipse({170.f, 160.f}, 90.f, 60.f), hex("6fc27c"));
    // Gaps between the six pieces and the hole where the lifted one belongs.
    for (float x : {60.f, 120.f}) picture.fill(segment({x, 0.f}, {x, 120.f}, 2.f), white());
    picture.fill(segment({0.f, 60.f}, {180.f, 60.f}, 2.f), white());
    Canvas piece(60, 60);
    piece.draw(picture, {{-30.f, 60.f}});
    picture.fill(roundRect({150.f, 30.f}, 29.f, 29.f, 2.f), hex("f3e2c4"));
    const Shape frame = roundRect({118.f, 90.f}, 92.f, 62.f, 6.f);
    shadowed(c, frame, solid(white()));
    c.draw(picture, {{118.f, 90.f}});
    const Place lifted{{252.f, 58.f}, 1.f, 12.f};
    const Shape outline = placed(roundRect({0.f, 0.f}, 31.f, 31.f, 3.f), lifted);
    c.shadow(outline, {3.f, 6.f}, 6.f, hex("1b2a3a", 0.3f));
    c.fill(outline, white());
    c.draw(piece, lifted);
    return c;
}

// 7: a winding path of squares with a counter and a die.
Canvas boardLecture()
{
    Canvas c = lectureCanvas(hex("e8f6e1"), hex("d3edc6"));
    const Color squares[] = {berry(), honey(), sky(), leaf()};
    const Vec path[] = {{36.f, 136.f}, {78.f, 136.f}, {120.f, 132.f}, {156.f, 110.f}, {150.f, 70.f},
                        {184.f, 44.f}, {226.f, 44.f}, {264.f, 60.f}};
    for (int k = 0; k < 8; ++k)
        shadowed(c, roundRect(path[k], 17.f, 17.f, 5.f), solid(k == 7 ? gold() : squares[k % 4]));
    drawText(c, "*", {264.f, 64.f}, 30.f, white(), true);
    // The counter on the fourth square.
    const Vec pawn{156.f, 96.f};
    shadowed(c, unite(circle({pawn.x, pawn.y - 12.f}, 8.f), roundRect({pawn.x, pawn.y + 4.f}, 10.f, 10.f, 5.f)),
             radial(hex("a8c8ff"), hex("3f7fd1"), {pawn.x - 4.f, pawn.y - 14.f}, 24.f));
    // A die.
    const Place d{{64.f, 62.f}, 1.f, -12.f};
    shadowed(c, placed(roundRect({0.f, 0.f}, 22.f, 22.f, 6.f), d), solid(white()));
    for (const Vec pip : {Vec{-10.f, -10.f}, Vec{0.f, 0.f}, Vec{10.f, 10.f}})
        c.fill(placed(circle(pip, 3.5f), d), ink());
    return c;
}

// 8: a prize wheel of eight colours under its pointer.
Canvas wheelLecture()
{
    Canvas c = lectureCanvas(hex("fff0f5"), hex("fcdbe8"));
    const Vec o{150.f, 92.f};
    const float r = 66.f;
    c.shadow(circle(o, r + 4.f), {0.f, 4.f}, 6.f, shadow());
    c.fill(circle(o, r + 5.f), white());
    const Color sectors[] = {berry(), honey(), sky(), leaf(), violet(), tangerine(), teal(), pink()};
    c.fill(circle(o, r), [=](Vec q) {
        const float a = std::atan2(q.x - o.x, -(q.y - o.y)) * 180.f / kPi + 360.f + 10.f;
        return sectors[static_cast<int>(std::fmod(a, 360.f) / 45.f) % 8];
    });
    for (int k = 0; k < 8; ++k) c.fill(segment(o, toward(o, k * 45.f - 10.f, r), 2.f), white(), 0.9f);
    badge(c, o, 13.f, honey());
    // The pointer on top.
    shadowed(c, grow(polygon({{o.x - 11.f, 12.f}, {o.x + 11.f, 12.f}, {o.x, 34.f}}), 2.f), solid(ink()));
    // Motion arcs.
    c.fill(arc(o, r + 16.f, 60.f, 110.f, 3.f), white(), 0.9f);
    c.fill(arc(o, r + 16.f, 250.f, 300.f, 3.f), white(), 0.9f);
    return c;
}

// 9: a cannon on its wheels firing a ball at a target.
Canvas cannonLecture()
{
    Canvas c = lectureCanvas(hex("dcefff"), hex("c2dff5"));
    c.fill(roundRect({150.f, 158.f}, 160.f, 14.f, 0.f), hex("a6da98"));
    // The target.
    const Vec t{250.f, 94.f};
    for (int k = 0; k < 4; ++k) c.fill(circle(t, 38.f - 9.f * k), k % 2 ? white() : berry());
    c.fill(roundRect({t.x, 140.f}, 3.f, 12.f, 1.f), wood());
    // The ball's path and the ball.
    for (int k = 0; k < 6; ++k) {
        const float u = k / 6.f;
        c.fill(circle({104.f + 120.f * u, 82.f - 40.f * std::sin(kPi * u * 0.9f) + 10.f * u}, 2.f), white(), 0.9f);
    }
    shadowed(c, circle({226.f, 90.f}, 9.f), radial(hex("8a9bb0"), hex("34495e"), {222.f, 86.f}, 12.f));
    // The barrel, tilted up, with a puff at its mouth.
    const Place barrel{{70.f, 116.f}, 1.f, -30.f};
    shadowed(c, placed(roundRect({16.f, 0.f}, 36.f, 14.f, 10.f), barrel), vertical(hex("6b7f96"), hex("34495e"), 96.f, 136.f));
    c.fill(placed(roundRect({50.f, 0.f}, 5.f, 16.f, 3.f), barrel), hex("2c3e50"));
    cloud(c, placePoint({66.f, -6.f}, barrel), 0.22f, 0.9f);
    for (float x : {50.f, 90.f}) {
        c.fill(circle({x, 138.f}, 15.f), wood());
        c.fill(outline(circle({x, 138.f}, 12.f), 3.f), shade(wood(), -0.25f));
        c.fill(circle({x, 138.f}, 4.f), shade(wood(), -0.3f));
    }
    return c;
}

void drawLectures(Output& out)
{
    drawLectureBackground(out);
    drawLectureFrame(out);
    const std::function<Canvas()> lectures[] = {showcaseLecture, pairsLecture, sortingLecture,
                                                molesLecture,    balloonsLecture, pictureLecture,
                                                boardLecture,    wheelLecture, cannonLecture};
    for (int k = 0; k < 9; ++k) {
        char name[40];
        std::snprintf(name, sizeof name, "Lecture/L110%d.png", k + 1);
        out.save(lectures[k](), name);
    }
}

// ---- roll call --------------------------------------------------------------------

// The places of the eight icons (110 x 130) of a list, in the list's own design
// coordinates (y up): two rows of four.
struct IconGrid {
    float x0, pitch, top, bottom;
};
constexpr IconGrid kListGrid{70.f, 120.f, 225.f, 80.f};   // "Image5", 500 x 300
constexpr IconGrid kShipGrid{80.f, 127.f, 300.f, 160.f};  // "ShipBgImg", 540 x 380

// A faint place for an icon, centred at the icon's design point in a picture of
// height h.
void iconPlace(Canvas& c, float x, float designY, float h, Color colour)
{
    const Shape place = roundRect({x, h - designY}, 50.f, 60.f, 18.f);
    c.fill(place, colour, 0.35f);
    c.stroke(place, shade(colour, -0.15f), 2.f, 0.5f);
}

// 1280 x 720: a sky over the sea; a sandy shore at the lower left under the list
// and its buttons.
void drawSignBackground(Output& out)
{
    Canvas c(1280, 720);
    const float horizon = row(250.f);
    c.fill(everywhere(), vertical(hex("8fcdf4"), hex("e4f4ff"), 0.f, horizon));
    cloud(c, {380.f, 80.f}, 0.9f, 0.85f);
    cloud(c, {690.f, 70.f}, 0.6f, 0.8f);
    cloud(c, {1130.f, 300.f}, 0.6f, 0.7f);
    c.fill([=](Vec p) { return horizon - p.y; }, vertical(hex("6cb8e8"), hex("3d8fd0"), horizon, kH));
    // Light on the water.
    for (int k = 0; k < 14; ++k) {
        const float x = std::fmod(k * 173.f + 40.f, 1280.f), y = horizon + 18.f + std::fmod(k * 61.f, 200.f);
        c.fill(roundRect({x, y}, 26.f + 6.f * (k % 3), 2.f, 2.f), white(), 0.35f);
    }
    // The shore with a wooden jetty edge.
    const Shape sand = [](Vec p) {
        const float edge = 610.f + 40.f * std::sin(p.y * 0.012f);
        return std::max(p.x - edge, 470.f + 0.08f * p.x - p.y);
    };
    c.fill(sand, vertical(hex("f7e3b5"), hex("efd39b"), 480.f, kH));
    c.stroke(sand, hex("ffffff"), 4.f, 0.6f);
    for (const Vec shell : {Vec{90.f, 690.f}, Vec{560.f, 650.f}, Vec{330.f, 705.f}})
        c.fill(ellipse(shell, 7.f, 5.f), hex("ffb4a8"), 0.8f);
    out.save(c, "ui/Classroom/SignBg.png");
}

// 460 x 76: the list's title plate, a ribbon "Who is here?".
void drawListTitle(Output& out)
{
    Canvas c(460, 76);
    for (float side : {-1.f, 1.f}) {
        const float x = 230.f + side * 196.f;
        c.fill(polygon({{x, 22.f}, {x + side * 30.f, 22.f}, {x + side * 18.f, 42.f}, {x + side * 30.f, 62.f}, {x, 62.f}}),
               shade(honey(), -0.18f));
    }
    const Shape ribbon = roundRect({230.f, 36.f}, 200.f, 28.f, 12.f);
    c.shadow(ribbon, {0.f, 3.f}, 5.f, shadow());
    c.fill(ribbon, vertical(hex("ffdd7e"), honey(), 8.f, 64.f));
    c.stroke(grow(ribbon, -2.f), white(), 2.f, 0.6f);
    drawText(c, "Who is here?", {230.f, 35.f}, 34.f, ink(), true);
    out.save(c, "ui/Classroom/ListTitle.png");
}

// 500 x 300: the list of pupils not signed in, with the places of its icons.
void drawListPanel(Output& out)
{
    Canvas c(500, 300);
    paperPanel(c, 6.f, 28.f);
    for (int k = 0; k < 8; ++k)
        iconPlace(c, kListGrid.x0 + kListGrid.pitch * (k % 4), k < 4 ? kListGrid.top : kListGrid.bottom, 300.f,
                  hex("f3e2c4"));
    out.save(c, "ui/Classroom/ListPanel.png");
}

// 540 x 380: the ship: a deck house with two benches where the signed-in pupils
// stand (two rows of four), over a red hull with portholes. The mast stands on the
// middle of its roof.
void drawShip(Output& out)
{
    Canvas c(540, 380);
    const float h = 380.f;
    const Shape hull = grow(polygon({{6.f, 302.f}, {534.f, 288.f}, {500.f, 372.f}, {44.f, 372.f}}), 4.f);
    const Shape house = roundRect({270.f, 154.f}, 256.f, 148.f, 22.f);
    c.shadow(house, {0.f, 4.f}, 6.f, shadow());
    c.fill(house, vertical(hex("fffaf0"), hex("f6e7cc"), 6.f, 302.f));
    c.stroke(grow(house, -3.f), wood(), 6.f);
    for (int k = 0; k < 8; ++k)
        iconPlace(c, kShipGrid.x0 + kShipGrid.pitch * (k % 4), k < 4 ? kShipGrid.top : kShipGrid.bottom, h,
                  hex("e9d5b0"));
    // The benches under the rows.
    for (float bench : {h - kShipGrid.top + 68.f, h - kShipGrid.bottom + 66.f})
        c.fill(roundRect({270.f, bench}, 244.f, 5.f, 3.f), wood());
    c.shadow(hull, {0.f, 4.f}, 6.f, shadow());
    c.fill(hull, vertical(hex("f58b8b"), hex("c94f4f"), 284.f, 376.f));
    c.fill(intersect(hull, [](Vec p) { return std::fabs(p.y - 314.f) - 4.f; }), white(), 0.85f);
    for (float x = 110.f; x <= 440.f; x += 110.f) {
        c.fill(circle({x, 344.f}, 12.f), white());
        c.fill(circle({x, 344.f}, 8.f), radial(hex("cfe9fb"), sky(), {x - 3.f, 340.f}, 11.f));
    }
    out.save(c, "ui/Classroom/Ship.png");
}

// 110 x 110: the globe, turned by the program once the ship sails.
void drawGlobe(Output& out)
{
    Canvas c(110, 110);
    const Vec o{55.f, 55.f};
    const Shape ball = circle(o, 50.f);
    c.shadow(ball, {0.f, 3.f}, 5.f, shadow());
    c.fill(ball, radial(hex("8fd0ff"), hex("2f7fc4"), {42.f, 40.f}, 70.f));
    Shape land = unite(ellipse({36.f, 40.f}, 18.f, 13.f), ellipse({46.f, 58.f}, 9.f, 16.f));
    land = unite(land, unite(ellipse({76.f, 46.f}, 14.f, 9.f), ellipse({70.f, 76.f}, 12.f, 10.f)));
    land = unite(land, ellipse({30.f, 84.f}, 10.f, 6.f));
    c.fill(intersect(land, ball), vertical(hex("8fd07f"), hex("4cb963"), 20.f, 95.f));
    for (float rx : {18.f, 36.f}) c.fill(intersect(outline(ellipse(o, rx, 50.f), 1.5f), ball), white(), 0.35f);
    c.fill(intersect(segment({0.f, 55.f}, {110.f, 55.f}, 1.5f), ball), white(), 0.35f);
    c.fill(ellipse({38.f, 30.f}, 16.f, 9.f), white(), 0.3f);
    c.stroke(ball, white(), 3.f);
    out.save(c, "ui/Classroom/Globe.png");
}

void drawRollCall(Output& out)
{
    drawSignBackground(out);
    drawListTitle(out);
    drawListPanel(out);
    drawShip(out);
    drawGlobe(out);
    out.save(sailFrame(0, 8), "ui/Classroom/Sail.png");
    out.save(seaWaveFrame(0, 8), "ui/Classroom/Wave.png");
}

// ---- grouping ---------------------------------------------------------------------

// 1280 x 720: a light room with a band for the buttons at the top and a wooden
// floor under the list at the bottom.
void drawGroupBackground(Output& out)
{
    Canvas c(1280, 720);
    c.fill(everywhere(), vertical(hex("eef6fc"), hex("fdf6e9"), 0.f, 560.f));
    c.fill(roundRect({640.f, 0.f}, 660.f, 96.f, 24.f), vertical(hex("fff7e6"), hex("fbe9c6"), 0.f, 96.f));
    c.fill(segment({0.f, 96.f}, {1280.f, 96.f}, 3.f), honey(), 0.7f);
    c.fill([](Vec p) { return 560.f - p.y; }, vertical(hex("f3dcb2"), hex("e8c68f"), 560.f, kH));
    for (float x = 0.f; x < 1280.f; x += 160.f) c.fill(segment({x, 560.f}, {x + 40.f, kH}, 2.f), hex("d9b27a"), 0.5f);
    c.fill(segment({0.f, 561.f}, {1280.f, 561.f}, 3.f), white(), 0.7f);
    out.save(c, "ui/Classroom/GroupBg.png");
}

// The area of group g among k, w x 450: tinted in the group's colour, with the
// group's name in a band at the top.
Canvas groupArea(int w, int g)
{
    const int h = 450;
    Canvas c(w, h);
    const Color colour = group(g);
    const Shape body = roundRect({w * 0.5f, h * 0.5f - 2.f}, w * 0.5f - 4.f, h * 0.5f - 6.f, 24.f);
    c.shadow(body, {0.f, 4.f}, 6.f, shadow());
    c.fill(body, vertical(mix(white(), colour, 0.1f), mix(white(), colour, 0.22f), 0.f, static_cast<float>(h)));
    c.fill(intersect(body, [](Vec p) { return p.y - 46.f; }), vertical(shade(colour, 0.12f), colour, 0.f, 46.f));
    c.stroke(grow(body, -2.5f), colour, 5.f);
    drawText(c, "Group " + std::to_string(g), {w * 0.5f, 25.f}, 26.f, white(), true);
    return c;
}

// 150 x 60: a group count button; selected, honey on a darker lip.
Canvas countButton(bool selected)
{
    Canvas c(150, 60);
    const Vec o{75.f, 28.f};
    const Shape body = roundRect(o, 71.f, 24.f, 20.f);
    if (selected) {
        c.fill(roundRect({o.x, o.y + 4.f}, 71.f, 24.f, 20.f), hex("d99a1e"));
        c.fill(body, vertical(hex("ffdd7e"), honey(), 4.f, 52.f));
        c.fill(roundRect({o.x, 14.f}, 60.f, 5.f, 5.f), white(), 0.35f);
    } else {
        c.fill(roundRect({o.x, o.y + 3.f}, 71.f, 24.f, 20.f), hex("c9dbea"));
        c.fill(body, vertical(white(), hex("eef5fb"), 4.f, 52.f));
        c.stroke(grow(body, -1.f), hex("b9d4ea"), 2.f);
    }
    return c;
}

// 720 x 140: the strip of the ungrouped list, and in its place, once everybody
// has a group, a green strip with a tick (the text comes from the layout). The
// page arrows lie over both strips' ends.
void drawListStrips(Output& out)
{
    Canvas strip(720, 140);
    paperPanel(strip, 5.f, 26.f);
    for (float x : {150.f, 280.f, 410.f, 540.f})
        strip.fill(roundRect({x, 70.f}, 52.f, 60.f, 18.f), hex("f3e2c4"), 0.35f);
    out.save(strip, "ui/Classroom/ListStrip.png");
    Canvas none(720, 140);
    const Shape panel = roundRect({360.f, 68.f}, 355.f, 63.f, 26.f);
    none.shadow(panel, {0.f, 4.f}, 7.f, shadow());
    none.fill(panel, vertical(hex("effaf0"), hex("dcf3df"), 5.f, 135.f));
    none.stroke(grow(panel, -2.5f), leaf(), 5.f);
    // The tick keeps clear of the page arrow at the strip's left end.
    badge(none, {150.f, 68.f}, 30.f, leaf());
    none.fill(placed(tick(30.f), {{150.f, 69.f}}), white());
    out.save(none, "ui/Classroom/ListNone.png");
    // The plate behind the page texts.
    Canvas plate(150, 100);
    paperPanel(plate, 5.f, 20.f);
    out.save(plate, "ui/Classroom/PagePlate.png");
}

void drawGrouping(Output& out)
{
    drawGroupBackground(out);
    const int widths[] = {610, 400, 295};
    for (int k = 2; k <= 4; ++k)
        for (int g = 1; g <= k; ++g)
            out.save(groupArea(widths[k - 2], g), "ui/Classroom/GroupArea" + std::to_string(k) + std::to_string(g) + ".png");
    out.save(countButton(false), "ui/Classroom/CountBtn.png");
    out.save(countButton(true), "ui/Classroom/CountBtnOn.png");
    drawListStrips(out);
}

// ---- the lesson hub ---------------------------------------------------------------

// 1280 x 720: the sky-blue strip behind the section bar (design y 650-720), a
// chalkboard on the wall, seen while no section is open, and the wooden ledge
// (design y 0-92) with two trays for the hub's own buttons.
void drawHubBackground(Output& out)
{
    Canvas c(1280, 720);
    c.fill(everywhere(), vertical(hex("fdf6e9"), hex("f4e6cc"), 70.f, 628.f));
    c.fill([](Vec p) { return p.y - 70.f; }, vertical(hex("8cc8f0"), hex("5aa9e6"), 0.f, 70.f));
    c.fill(segment({0.f, 70.f}, {1280.f, 70.f}, 3.f), white(), 0.8f);
    c.fill(star({50.f, 35.f}, 18.f, 8.f, 5), hex("ffd23f"));
    c.fill(sparkle({1230.f, 35.f}, 16.f), white(), 0.9f);

    // The chalkboard in its wooden frame.
    const Shape frame = roundRect({640.f, 348.f}, 570.f, 238.f, 22.f);
    c.shadow(frame, {0.f, 6.f}, 12.f, shadow());
    c.fill(frame, vertical(hex("c8925a"), hex("a87446"), 110.f, 586.f));
    const Shape board = roundRect({640.f, 346.f}, 548.f, 216.f, 12.f);
    c.fill(board, radial(hex("3f8062"), hex("2c5f48"), {560.f, 260.f}, 700.f));
    c.fill(roundRect({640.f, 584.f}, 420.f, 6.f, 3.f), hex("8a5a35"));
    for (float x : {420.f, 470.f, 880.f}) c.fill(roundRect({x, 576.f}, 14.f, 4.f, 2.f), white(), 0.9f);
    // Chalk: a greeting and a few doodles.
    Canvas greeting = text("Good morning, class!", 52.f, white(), true);
    c.draw(greeting, {{640.f, 300.f}}, 0.88f);
    std::vector<Vec> underline;
    for (float x = 420.f; x <= 860.f; x += 10.f) underline.push_back({x, 348.f + 4.f * std::sin(x * 0.05f)});
    c.fill(polyline(underline, 4.f), white(), 0.55f);
    c.fill(outline(circle({190.f, 200.f}, 32.f), 4.f), hex("ffe58a"), 0.85f);
    for (int k = 0; k < 8; ++k)
        c.fill(segment(toward({190.f, 200.f}, k * 45.f, 42.f), toward({190.f, 200.f}, k * 45.f, 56.f), 4.f),
               hex("ffe58a"), 0.85f);
    drawText(c, "1 + 2 = 3", {1030.f, 200.f}, 40.f, hex("bfe3fb"), true);
    drawText(c, "A B C", {240.f, 470.f}, 44.f, hex("ffc2d1"), true);
    c.fill(outline(star({1040.f, 460.f}, 40.f, 18.f, 5), 4.f), hex("ffe58a"), 0.85f);
    c.fill(outline(roundRect({880.f, 470.f}, 28.f, 28.f, 4.f), 4.f), hex("c8f0c0"), 0.85f);

    // The ledge, as the page frame left it, and the trays of the hub's buttons.
    c.fill([](Vec p) { return 628.f - p.y; }, vertical(hex("f8dfae"), hex("efcd8c"), 628.f, kH));
    c.fill(segment({0.f, 630.f}, {1280.f, 630.f}, 3.f), white(), 0.7f);
    for (float x : {280.f, 1010.f})
        c.fill(roundRect({x, row(46.f)}, 132.f, 42.f, 20.f), hex("e4bd77"), 0.45f);
    out.save(c, "ui/Classroom/MainBg.png");
}

// 88 x 80: a ledge button, a coloured tile with a white sign and its title under
// it; pressed, darker and 2 px lower.
Canvas ledgeButton(Color base, bool pressed, const std::function<void(Canvas&, Vec)>& sign, const std::string& title)
{
    Canvas c(88, 80);
    const float sink = pressed ? 2.f : 0.f;
    const Shape body = roundRect({44.f, 38.f + sink}, 40.f, 34.f, 16.f);
    c.shadow(roundRect({44.f, 42.f}, 40.f, 34.f, 16.f), {0.f, 2.f}, 3.f, hex("1b2a3a", 0.25f));
    c.fill(roundRect({44.f, 42.f}, 40.f, 34.f, 16.f), shade(base, -0.28f));
    const Color fill = pressed ? shade(base, -0.12f) : base;
    c.fill(body, vertical(shade(fill, 0.16f), fill, 4.f + sink, 72.f + sink));
    sign(c, {44.f, 28.f + sink});
    drawText(c, title, {44.f, 59.f + sink}, 15.f, white(), true);
    return c;
}

void groupsSign(Canvas& c, Vec o)
{
    for (float dx : {-14.f, 14.f}) {
        c.fill(circle({o.x + dx, o.y - 6.f}, 6.f), white(), 0.8f);
        c.fill(intersect(ellipse({o.x + dx, o.y + 9.f}, 9.f, 7.f), [=](Vec p) { return p.y - o.y - 9.f; }), white(), 0.8f);
    }
    c.fill(circle({o.x, o.y - 8.f}, 7.f), white());
    c.fill(intersect(ellipse({o.x, o.y + 9.f}, 11.f, 9.f), [=](Vec p) { return p.y - o.y - 9.f; }), white());
}

void rollCallSign(Canvas& c, Vec o)
{
    c.fill(roundRect({o.x, o.y + 1.f}, 12.f, 15.f, 3.f), white());
    c.fill(roundRect({o.x, o.y - 14.f}, 6.f, 3.f, 2.f), shade(terracotta(), -0.2f));
    c.fill(placed(tick(14.f), {{o.x, o.y + 2.f}}), terracotta());
}

void scoresSign(Canvas& c, Vec o)
{
    const Shape cup = unite(intersect(circle({o.x, o.y - 8.f}, 11.f), [=](Vec p) { return o.y - 8.f - p.y; }),
                            roundRect({o.x, o.y - 12.f}, 11.f, 4.f, 1.f));
    c.fill(cup, white());
    c.fill(outline(circle({o.x - 11.f, o.y - 8.f}, 4.f), 2.5f), white());
    c.fill(outline(circle({o.x + 11.f, o.y - 8.f}, 4.f), 2.5f), white());
    c.fill(roundRect({o.x, o.y + 6.f}, 2.5f, 5.f, 1.f), white());
    c.fill(roundRect({o.x, o.y + 12.f}, 8.f, 2.5f, 1.f), white());
}

void drawSign(Canvas& c, Vec o)
{
    const Place p{o, 1.f, 40.f};
    c.fill(placed(roundRect({0.f, -2.f}, 4.5f, 12.f, 1.5f), p), white());
    c.fill(placed(polygon({{-4.5f, 10.f}, {4.5f, 10.f}, {0.f, 18.f}}), p), white());
    c.fill(placed(roundRect({0.f, -16.f}, 4.5f, 2.5f, 1.5f), p), shade(pink(), -0.25f));
}

void drawHub(Output& out)
{
    drawHubBackground(out);
    const struct {
        const char* name;
        Color base;
        std::function<void(Canvas&, Vec)> sign;
        const char* title;
    } buttons[] = {
        {"LedgeGroups", teal(), groupsSign, "Groups"},
        {"LedgeRollCall", terracotta(), rollCallSign, "Roll call"},
        {"LedgeScores", gold(), scoresSign, "Scores"},
        {"LedgeDraw", pink(), drawSign, "Draw"},
    };
    for (const auto& b : buttons) {
        out.save(ledgeButton(b.base, false, b.sign, b.title), std::string("ui/Classroom/") + b.name + ".png");
        out.save(ledgeButton(b.base, true, b.sign, b.title), std::string("ui/Classroom/") + b.name + "Down.png");
    }
}

// ---- the settings drawer ----------------------------------------------------------

// 240 x 420: the panel that slides in from the right, titled "Menu".
void drawDrawerPanel(Output& out)
{
    Canvas c(240, 420);
    const Shape panel = roundRect({124.f, 210.f}, 114.f, 204.f, 26.f);
    c.shadow(panel, {-3.f, 4.f}, 8.f, shadow());
    c.fill(panel, vertical(paper(), cream(), 6.f, 414.f));
    c.stroke(grow(panel, -2.5f), honey(), 5.f);
    drawText(c, "Menu", {124.f, 38.f}, 30.f, ink(), true);
    c.fill(segment({64.f, 64.f}, {184.f, 64.f}, 2.f), honey(), 0.6f);
    out.save(c, "ui/Classroom/DrawerPanel.png");
}

// 36 x 120: the handle at the right edge, a honey tab with three lines.
Canvas drawerHandle(bool pressed)
{
    Canvas c(36, 120);
    const Shape tab = roundRect({22.f, 60.f}, 20.f, 56.f, 14.f);
    c.shadow(tab, {-2.f, 2.f}, 3.f, hex("1b2a3a", 0.25f));
    c.fill(tab, vertical(shade(honey(), pressed ? -0.05f : 0.12f), pressed ? shade(honey(), -0.16f) : honey(), 4.f, 116.f));
    c.stroke(grow(tab, -1.f), shade(honey(), -0.2f), 2.f, 0.6f);
    for (float y : {48.f, 60.f, 72.f}) c.fill(segment({14.f, y}, {28.f, y}, 4.f), white());
    return c;
}

Shape cupIcon(Vec o)
{
    const Shape body = roundRect({o.x - 3.f, o.y + 2.f}, 10.f, 9.f, 4.f);
    const Shape handle = outline(circle({o.x + 9.f, o.y + 1.f}, 5.f), 3.f);
    const Shape saucer = roundRect({o.x - 2.f, o.y + 13.f}, 15.f, 2.f, 2.f);
    const Shape steam = unite(segment({o.x - 7.f, o.y - 14.f}, {o.x - 5.f, o.y - 9.f}, 2.5f),
                              segment({o.x + 1.f, o.y - 15.f}, {o.x + 1.f, o.y - 9.f}, 2.5f));
    return unite(unite(body, handle), unite(saucer, steam));
}

Shape bookIcon(Vec o)
{
    const Shape left = grow(polygon({{o.x - 1.5f, o.y - 8.f}, {o.x - 16.f, o.y - 12.f}, {o.x - 16.f, o.y + 9.f},
                                     {o.x - 1.5f, o.y + 13.f}}),
                            1.f);
    const Shape right = grow(polygon({{o.x + 1.5f, o.y - 8.f}, {o.x + 16.f, o.y - 12.f}, {o.x + 16.f, o.y + 9.f},
                                      {o.x + 1.5f, o.y + 13.f}}),
                             1.f);
    return unite(left, right);
}

void drawDrawer(Output& out)
{
    drawDrawerPanel(out);
    for (bool pressed : {false, true}) {
        const std::string down = pressed ? "Down" : "";
        out.save(drawerHandle(pressed), "ui/Classroom/DrawerHandle" + down + ".png");
        out.save(pill(200, 76, sky(), pressed, bookIcon, "Reading"), "ui/Classroom/DrawerReading" + down + ".png");
        out.save(pill(200, 76, leaf(), pressed, cupIcon, "Break"), "ui/Classroom/DrawerBreak" + down + ".png");
        out.save(pill(200, 76, berry(), pressed, powerIcon, "Exit"), "ui/Classroom/DrawerExit" + down + ".png");
    }
}

} // namespace

void drawClassroomScreens(Output& out)
{
    drawSharedButtons(out);
    drawGradeChoice(out);
    drawLectures(out);
    drawRollCall(out);
    drawGrouping(out);
    drawHub(out);
    drawDrawer(out);
}

} // namespace artgen
