// The course-only lectures of the demo course server (tools/courseserver/lectures),
// one each for grades 2 to 5, which the program does not ship: their page
// pictures ("<id>/img/..."), the previews of their movies ("movie/<id>R.png") and
// the movies' pictures, and their lecture-choice pictures ("Lecture/L<id>.png"
// under res/).
//
//   2101 Counting to 20      tens and ones, counting by fives and on, order, compare
//   2201 Add and take away   adding, taking away, ten and more, making ten
//   3101 Times tables        rows of stars, counting by twos, groups, sharing
//   4101 Fractions           parts of a pizza and of bars, halves, thirds, quarters
//   5101 Decimals            tenths, comparing, rounding, adding tenths
//
// A page shows what its question is about and never its answer: the answer is on
// the answer card ("Answer.png" ..., 170 x 170), which the answer page shows.
// Pictures are drawn at their design size, to fit the cells of "Topic11.csb"'s
// area (1000 x 440): 180 px cards in rows of up to four, 160 px in rows of five,
// 640 x 160 strips in rows of one.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Art.h"

namespace artgen {

namespace {

using namespace palette;

Color white() { return hex("ffffff"); }
Color cube() { return hex("4a9be8"); }
Color pizzaRed() { return hex("e8553f"); }

// ---- cards --------------------------------------------------------------------------

// A white card of w x h with a text in the middle, made smaller when it would not
// fit with a margin.
Canvas textCard(const std::string& label, int w, int h, Color colour, float size = 0.f)
{
    Canvas c(w, h);
    tile(c, hex("e8dcc4"));
    if (size <= 0.f) size = h * 0.48f;
    const float room = w - 34.f;
    const float width = static_cast<float>(text(label, size, colour, true).width());
    drawText(c, label, {w * 0.5f, h * 0.5f - 2.f}, width > room ? size * room / width : size, colour, true);
    return c;
}

// The answer card: the answer large on a green-rimmed tile.
Canvas answerCard(const std::string& answer)
{
    Canvas c(170, 170);
    answerTile(c);
    const float room = 130.f;
    float size = answer.size() <= 3 ? 76.f : 42.f;
    const float width = static_cast<float>(text(answer, size, ink(), true).width());
    if (width > room) size *= room / width;
    drawText(c, answer, {82.f, 98.f}, size, ink(), true);
    return c;
}

// ---- counters -------------------------------------------------------------------------

// A cube of base-ten blocks, side s, its top-left corner at `at`.
void drawCube(Canvas& c, Vec at, float s, Color base)
{
    const Shape face = roundRect({at.x + s * 0.5f, at.y + s * 0.5f}, s * 0.5f - 1.f, s * 0.5f - 1.f, s * 0.12f);
    c.fill(face, vertical(shade(base, 0.25f), base, at.y, at.y + s));
    c.stroke(grow(face, -1.f), shade(base, -0.25f), 2.f);
    c.fill(roundRect({at.x + s * 0.35f, at.y + s * 0.3f}, s * 0.16f, s * 0.08f, s * 0.08f), white(), 0.4f);
}

// 100 x 340: a ten, a column of ten cubes.
Canvas tenBar()
{
    Canvas c(100, 340);
    tile(c, hex("cfe0f3"));
    for (int k = 0; k < 10; ++k) drawCube(c, {35.f, 22.f + k * 29.f}, 29.f, cube());
    return c;
}

// 180 x 180: n loose cubes (1 to 9), in rows of three.
Canvas onesCard(int n)
{
    Canvas c(180, 180);
    tile(c, hex("cfe0f3"));
    const int rows = (n + 2) / 3;
    for (int k = 0; k < n; ++k) {
        const int r = k / 3, inRow = std::min(3, n - r * 3);
        drawCube(c, {90.f + ((k % 3) - inRow * 0.5f) * 40.f + 2.f, 90.f + (r - rows * 0.5f) * 40.f + 2.f}, 36.f,
                 cube());
    }
    return c;
}

// A five of stars on a 180 px card, as on a die.
Canvas starFive()
{
    Canvas c(180, 180);
    tile(c, hex("f6dd8a"));
    for (const Vec at : {Vec{50.f, 50.f}, Vec{130.f, 50.f}, Vec{90.f, 90.f}, Vec{50.f, 130.f}, Vec{130.f, 130.f}})
        goldStar(c, at, 24.f);
    return c;
}

// 640 x 160: n apples (up to six) side by side in the middle of a strip.
Canvas appleStrip(int n)
{
    Canvas c(640, 160);
    tile(c, hex("f4c7c0"));
    for (int k = 0; k < n; ++k) apple(c, {320.f + (k - (n - 1) * 0.5f) * 100.f, 88.f}, 0.8f);
    return c;
}

void bird(Canvas& c, Vec o, float s, bool flying)
{
    const Color body = hex("5aa9e6");
    c.fill(ellipse(o, 24.f * s, 18.f * s), vertical(shade(body, 0.25f), body, o.y - 18.f * s, o.y + 18.f * s));
    c.fill(circle({o.x + 18.f * s, o.y - 12.f * s}, 11.f * s), shade(body, 0.1f));
    c.fill(grow(polygon({{o.x + 27.f * s, o.y - 14.f * s}, {o.x + 38.f * s, o.y - 10.f * s}, {o.x + 27.f * s, o.y - 7.f * s}}),
                1.f),
           honey());
    c.fill(circle({o.x + 21.f * s, o.y - 14.f * s}, 2.5f * s), ink());
    if (flying) {
        c.fill(polyline({{o.x - 20.f * s, o.y - 34.f * s}, {o.x - 4.f * s, o.y - 6.f * s}, {o.x + 8.f * s, o.y - 30.f * s}},
                        7.f * s),
               shade(body, -0.15f));
    } else {
        c.fill(ellipse({o.x - 4.f * s, o.y + 2.f * s}, 13.f * s, 8.f * s), shade(body, -0.15f));
        for (const float x : {-6.f, 6.f}) c.fill(segment({o.x + x * s, o.y + 17.f * s}, {o.x + x * s, o.y + 27.f * s}, 2.f * s), honey());
    }
}

// 640 x 160: birds on a branch, or birds flying off it to the right.
Canvas birdStrip(int n, bool flying)
{
    Canvas c(640, 160);
    tile(c, hex("cfe4f5"));
    if (!flying) c.fill(segment({30.f, 126.f}, {610.f, 126.f}, 8.f), hex("a47551"));
    for (int k = 0; k < n; ++k) {
        const float x = flying ? 120.f + k * 110.f : 60.f + k * 64.f;
        bird(c, {x, flying ? 70.f + (k % 2) * 24.f : 96.f}, flying ? 1.f : 0.9f, flying);
    }
    if (flying) {
        const Shape arrow = unite(segment({520.f, 80.f}, {590.f, 80.f}, 8.f),
                                  grow(polygon({{586.f, 62.f}, {612.f, 80.f}, {586.f, 98.f}}), 1.f));
        c.fill(arrow, hex("9aa7b4"));
    }
    return c;
}

// 640 x 160: a ten frame, two rows of five places, n of them holding a counter.
Canvas tenFrame(int n)
{
    Canvas c(640, 160);
    tile(c, hex("e8dcc4"));
    for (int k = 0; k < 10; ++k) {
        const Vec at{160.f + (k % 5) * 80.f, 48.f + (k / 5) * 62.f};
        const Shape place = roundRect(at, 36.f, 28.f, 6.f);
        c.fill(place, hex("fdf6e3"));
        c.stroke(place, hex("d8cfb8"), 3.f);
        if (k < n) c.fill(circle(at, 20.f), radial(shade(berry(), 0.3f), berry(), at + Vec{-6.f, -6.f}, 26.f));
    }
    return c;
}

// 480 x 360: rows of stars.
Canvas starGrid(int rows, int cols)
{
    Canvas c(480, 360);
    tile(c, hex("f6dd8a"));
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < cols; ++k)
            goldStar(c, {240.f + (k - (cols - 1) * 0.5f) * 92.f, 180.f + (r - (rows - 1) * 0.5f) * 96.f}, 36.f);
    return c;
}

// 160 x 160: a bag with n balls showing over its rim.
Canvas bagCard(int balls)
{
    Canvas c(160, 160);
    tile(c, hex("e8dcc4"));
    for (int k = 0; k < balls; ++k) {
        const Vec at{80.f + (k - (balls - 1) * 0.5f) * 34.f, 62.f};
        c.fill(circle(at, 17.f), radial(shade(leaf(), 0.35f), leaf(), at + Vec{-5.f, -6.f}, 22.f));
    }
    const Shape bag = unite(roundRect({80.f, 106.f}, 50.f, 36.f, 16.f), roundRect({80.f, 76.f}, 56.f, 8.f, 6.f));
    c.shadow(bag, {0.f, 3.f}, 4.f, hex("1b2a3a", 0.22f));
    c.fill(bag, vertical(hex("d9a46c"), hex("b9855a"), 70.f, 142.f));
    c.fill(segment({52.f, 92.f}, {108.f, 92.f}, 3.f), hex("8a5a35"), 0.6f);
    return c;
}

void cookie(Canvas& c, Vec o, float r)
{
    c.fill(circle(o, r), radial(hex("f1c27d"), hex("d49a4c"), o + Vec{-r * 0.3f, -r * 0.3f}, r * 1.3f));
    for (const Vec chip : {Vec{-0.4f, -0.2f}, Vec{0.3f, -0.4f}, Vec{0.1f, 0.3f}, Vec{-0.3f, 0.45f}})
        c.fill(circle(o + chip * r, r * 0.13f), hex("5b3a24"));
}

// 640 x 160: twelve cookies in a row of six over a row of six.
Canvas cookieStrip()
{
    Canvas c(640, 160);
    tile(c, hex("f1dcb6"));
    for (int k = 0; k < 12; ++k) cookie(c, {95.f + (k % 6) * 90.f, 50.f + (k / 6) * 60.f}, 24.f);
    return c;
}

// 640 x 160: three empty plates.
Canvas plateStrip()
{
    Canvas c(640, 160);
    tile(c, hex("e8dcc4"));
    for (const float x : {140.f, 320.f, 500.f}) {
        c.shadow(ellipse({x, 82.f}, 74.f, 46.f), {0.f, 3.f}, 4.f, hex("1b2a3a", 0.3f));
        c.fill(ellipse({x, 82.f}, 74.f, 46.f), vertical(hex("eaf4fd"), hex("cfe0f3"), 36.f, 128.f));
        c.stroke(grow(ellipse({x, 82.f}, 74.f, 46.f), -2.f), sky(), 4.f);
        c.fill(ellipse({x, 84.f}, 50.f, 30.f), white());
        c.stroke(ellipse({x, 84.f}, 50.f, 30.f), hex("b9cfe6"), 2.5f);
    }
    return c;
}

// 480 x 240: rows of dots, `cols` to a row.
Canvas dotRows(int rows, int cols)
{
    Canvas c(480, 240);
    tile(c, hex("e8dcc4"));
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < cols; ++k) {
            const Vec at{240.f + (k - (cols - 1) * 0.5f) * 62.f, 120.f + (r - (rows - 1) * 0.5f) * 62.f};
            c.fill(circle(at, 22.f), radial(shade(digitColour(7), 0.35f), digitColour(7), at + Vec{-6.f, -7.f}, 28.f));
        }
    return c;
}

// ---- parts of a whole -------------------------------------------------------------------

// 320 x 320: a round pizza cut into `parts`, the first `shaded` of them red with
// toppings, the rest plain cheese.
Canvas pizza(int parts, int shaded)
{
    Canvas c(320, 320);
    tile(c, hex("f1dcb6"));
    const Vec o{160.f, 160.f};
    const float r = 124.f;
    c.shadow(circle(o, r), {0.f, 4.f}, 5.f, hex("1b2a3a", 0.22f));
    c.fill(circle(o, r), hex("d49a4c"));
    c.fill(circle(o, r - 12.f), [=](Vec p) {
        const float a = std::fmod(std::atan2(p.x - o.x, -(p.y - o.y)) * 180.f / kPi + 360.f, 360.f);
        return static_cast<int>(a / (360.f / parts)) < shaded ? pizzaRed() : hex("ffe08a");
    });
    for (int k = 0; k < parts; ++k) {
        const float a = k * 2.f * kPi / parts;
        c.fill(segment(o, {o.x + r * std::sin(a), o.y - r * std::cos(a)}, 5.f), hex("fff3dc"));
    }
    return c;
}

// 640 x 160: a bar of `parts` equal parts, the first `shaded` of them coloured.
Canvas partsBar(int parts, int shaded, Color colour)
{
    Canvas c(640, 160);
    tile(c, hex("e8dcc4"));
    const float x0 = 40.f, width = 560.f, each = width / parts;
    for (int k = 0; k < parts; ++k) {
        const Shape part = roundRect({x0 + each * (k + 0.5f), 80.f}, each * 0.5f - 3.f, 44.f, 6.f);
        c.fill(part, k < shaded ? vertical(shade(colour, 0.2f), colour, 36.f, 124.f) : solid(hex("fdf6e3")));
        c.stroke(part, shade(colour, -0.25f), 3.f);
    }
    return c;
}

// 180 x 180: a square cut into four, the first `shaded` parts coloured.
Canvas squareParts(int shaded, Color colour)
{
    Canvas c(180, 180);
    tile(c, hex("e8dcc4"));
    for (int k = 0; k < 4; ++k) {
        const Shape part = roundRect({60.f + (k % 2) * 60.f, 58.f + (k / 2) * 60.f}, 27.f, 27.f, 5.f);
        c.fill(part, k < shaded ? vertical(shade(colour, 0.2f), colour, 30.f, 150.f) : solid(hex("fdf6e3")));
        c.stroke(part, shade(colour, -0.25f), 3.f);
    }
    return c;
}

// 180 x 180: one quarter of a circle, the piece alone.
Canvas quarterCard()
{
    Canvas c(180, 180);
    tile(c, hex("f1dcb6"));
    const Vec o{58.f, 122.f};
    const Shape piece = intersect(circle(o, 84.f), [=](Vec p) { return std::max(o.x - p.x, p.y - o.y); });
    c.shadow(piece, {0.f, 3.f}, 4.f, hex("1b2a3a", 0.22f));
    c.fill(piece, vertical(hex("ffe08a"), hex("f5b72e"), 38.f, 122.f));
    c.stroke(grow(piece, -1.5f), hex("d49a4c"), 3.f);
    return c;
}

// 180 x 180: a whole circle drawn as a dashed outline.
Canvas wholeCard()
{
    Canvas c(180, 180);
    tile(c, hex("f1dcb6"));
    for (int k = 0; k < 24; ++k) c.fill(arc({90.f, 92.f}, 64.f, k * 15.f, k * 15.f + 9.f, 5.f), hex("d49a4c"));
    return c;
}

// 640 x 160: a number line from `from` to `to` in tenths, with a marker at `at`.
Canvas numberLine(int from, int to, float at)
{
    Canvas c(640, 160);
    tile(c, hex("e8dcc4"));
    const float x0 = 70.f, x1 = 570.f, y = 88.f;
    c.fill(segment({x0 - 20.f, y}, {x1 + 20.f, y}, 4.f), ink());
    const int steps = (to - from) * 10;
    for (int k = 0; k <= steps; ++k) {
        const float x = x0 + (x1 - x0) * k / steps;
        const bool whole = k % 10 == 0;
        c.fill(segment({x, y - (whole ? 16.f : 8.f)}, {x, y + (whole ? 16.f : 8.f)}, whole ? 4.f : 2.5f), ink());
        if (whole) drawText(c, std::to_string(from + k / 10), {x, y + 40.f}, 30.f, ink(), true);
    }
    const float mx = x0 + (x1 - x0) * (at - from) / (to - from);
    c.fill(grow(polygon({{mx - 12.f, y - 46.f}, {mx + 12.f, y - 46.f}, {mx, y - 22.f}}), 1.5f), berry());
    drawText(c, "?", {mx, y - 60.f}, 26.f, berry(), true);
    return c;
}

// ---- the lectures -------------------------------------------------------------------------

struct Picture {
    const char* name;
    std::function<Canvas()> draw;
};

struct CourseLecture {
    const char* id;
    std::vector<Picture> pictures;
    // The movie: its title and the four cards that pop in, in its lecture's colour.
    const char* movieTitle;
    std::vector<const char*> movieCards;
    Color colour;
};

std::function<Canvas()> card(const char* label, int size, Color colour)
{
    return [=] { return textCard(label, size, size, colour); };
}

std::function<Canvas()> answer(const char* text)
{
    return [=] { return answerCard(text); };
}

const std::vector<CourseLecture>& lectures()
{
    static const std::vector<CourseLecture> all = {
        {"2101",
         {{"TenBar.png", tenBar},
          {"Ones3.png", [] { return onesCard(3); }},
          {"Stars5.png", starFive},
          {"Num16.png", card("16", 180, sky())},
          {"Num17.png", card("17", 180, sky())},
          {"NumQ.png", card("?", 180, berry())},
          {"Num19.png", card("19", 180, sky())},
          {"Num14.png", card("14", 180, leaf())},
          {"Num11.png", card("11", 180, leaf())},
          {"Num19b.png", card("19", 180, leaf())},
          {"Num12.png", card("12", 180, digitColour(7))},
          {"Num20.png", card("20", 180, digitColour(7))},
          {"Answer13.png", answer("13")},
          {"Answer15.png", answer("15")},
          {"Answer18.png", answer("18")},
          {"AnswerOrder.png", answer("11, 14, 19")},
          {"AnswerMore.png", answer("20 > 12")}},
         "Counting to 20",
         {"10", "11", "16", "20"},
         sky()},
        {"2201",
         {{"Apples5.png", [] { return appleStrip(5); }},
          {"Apples3.png", [] { return appleStrip(3); }},
          {"Birds9.png", [] { return birdStrip(9, false); }},
          {"Fly4.png", [] { return birdStrip(4, true); }},
          {"TenBar.png", tenBar},
          {"Ones7.png", [] { return onesCard(7); }},
          {"Frame6.png", [] { return tenFrame(6); }},
          {"Sum9and3.png", card("9 + 3", 180, berry())},
          {"Num12.png", card("12", 180, sky())},
          {"Num11.png", card("11", 180, sky())},
          {"Answer8.png", answer("5 + 3 = 8")},
          {"Answer5.png", answer("9 - 4 = 5")},
          {"Answer17.png", answer("17")},
          {"Answer4.png", answer("6 + 4 = 10")},
          {"AnswerSame.png", answer("9 + 3 = 12")}},
         "Add and take away",
         {"5 + 3", "9 - 4", "10 + 7", "6 + 4"},
         berry()},
        {"3101",
         {{"Stars3x4.png", [] { return starGrid(3, 4); }},
          {"Num2.png", card("2", 180, sky())},
          {"Num4.png", card("4", 180, sky())},
          {"Num6.png", card("6", 180, sky())},
          {"NumQ.png", card("?", 180, berry())},
          {"Bag.png", [] { return bagCard(2); }},
          {"Cookies.png", cookieStrip},
          {"Plates.png", plateStrip},
          {"Dots6x3.png", [] { return dotRows(3, 6); }},
          {"Answer12.png", answer("3 \u00d7 4 = 12")},
          {"Answer8.png", answer("8")},
          {"Answer10.png", answer("5 \u00d7 2 = 10")},
          {"Answer4.png", answer("12 \u00f7 3 = 4")},
          {"Answer18.png", answer("6 \u00d7 3 = 18")}},
         "Times tables",
         {"2 \u00d7 4", "3 \u00d7 4", "5 \u00d7 2", "6 \u00d7 3"},
         leaf()},
        {"4101",
         {{"Pizza.png", [] { return pizza(4, 1); }},
          {"Half.png", [] { return partsBar(2, 1, sky()); }},
          {"Third.png", [] { return partsBar(3, 1, sky()); }},
          {"Quarter.png", quarterCard},
          {"Whole.png", wholeCard},
          {"Eighths.png", [] { return partsBar(8, 2, leaf()); }},
          {"Quarters2.png", [] { return squareParts(2, hex("ffa04d")); }},
          {"Frac12.png", card("1/2", 180, hex("ffa04d"))},
          {"Frac13.png", card("1/3", 180, hex("ffa04d"))},
          {"AnswerQuarter.png", answer("1/4")},
          {"AnswerHalf.png", answer("1/2 > 1/3")},
          {"Answer4.png", answer("4")},
          {"AnswerEighths.png", answer("2/8")},
          {"AnswerSame.png", answer("2/4 = 1/2")}},
         "Fractions",
         {"1/2", "1/3", "1/4", "2/4"},
         hex("ffa04d")},
        {"5101",
         {{"Tenths3.png", [] { return partsBar(10, 3, hex("9b7fd4")); }},
          {"Dec05.png", card("0.5", 180, hex("9b7fd4"))},
          {"Dec045.png", card("0.45", 180, hex("9b7fd4"))},
          {"Line.png", [] { return numberLine(2, 3, 2.7f); }},
          {"Tenths2.png", [] { return partsBar(10, 2, sky()); }},
          {"Tenths5.png", [] { return partsBar(10, 5, leaf()); }},
          {"Dec12.png", card("1.2", 180, sky())},
          {"Dec09.png", card("0.9", 180, sky())},
          {"Dec105.png", card("1.05", 180, sky())},
          {"Answer03.png", answer("0.3")},
          {"AnswerBigger.png", answer("0.5 > 0.45")},
          {"Answer3.png", answer("3")},
          {"Answer07.png", answer("0.7")},
          {"AnswerOrder.png", answer("0.9, 1.05, 1.2")}},
         "Decimals",
         {"0.1", "0.6", "1.5", "2.4"},
         hex("9b7fd4")},
    };
    return all;
}

// The movie: the cards pop in one after another under the title, then stay.
Canvas movieFrame(const CourseLecture& lecture, float t)
{
    Canvas c(1280, 720);
    movieBackdrop(c, lecture.movieTitle, shade(lecture.colour, 0.55f));
    const std::size_t n = lecture.movieCards.size();
    for (std::size_t k = 0; k < n; ++k) {
        const float s = pop((t - 0.12f - k * 0.17f) / 0.08f);
        if (s <= 0.f) continue;
        const Canvas shown = textCard(lecture.movieCards[k], 220, 220, shade(lecture.colour, -0.2f));
        c.draw(shown, {{640.f + (k - (n - 1) * 0.5f) * 260.f, 390.f}, s});
    }
    return c;
}

// 300 x 170: the lecture's picture for lecture choice, its first page picture and
// its first movie card on a soft gradient.
Canvas choicePicture(const CourseLecture& lecture)
{
    Canvas c(300, 170);
    c.fill(everywhere(), vertical(shade(lecture.colour, 0.75f), shade(lecture.colour, 0.55f), 0.f, 170.f));
    const Canvas first = lecture.pictures.front().draw();
    const Canvas shown = textCard(lecture.movieCards.back(), 120, 120, shade(lecture.colour, -0.2f));
    if (first.width() > 2 * first.height()) {
        // A strip goes across the top, the card under it.
        c.draw(first, {{150.f, 46.f}, 280.f / first.width()});
        c.draw(shown, {{150.f, 125.f}, 0.7f, 6.f});
        return c;
    }
    c.draw(first, {{86.f, 86.f}, std::min(150.f / first.width(), 150.f / first.height())});
    c.draw(shown, {{222.f, 86.f}, 1.f, 6.f});
    return c;
}

} // namespace

void drawCourseLectures(Output& res, Output& out)
{
    for (const CourseLecture& lecture : lectures()) {
        const std::string id = lecture.id;
        for (const Picture& picture : lecture.pictures) out.save(picture.draw(), id + "/img/" + picture.name);
        // The preview: the movie's last picture at 800 x 450.
        const Canvas full = movieFrame(lecture, 1.f);
        Canvas small(800, 450);
        small.draw(full, {{400.f, 225.f}, 800.f / 1280.f});
        out.save(small, "movie/" + id + "R.png");
        res.save(choicePicture(lecture), "Lecture/L" + id + ".png");
    }
}

bool drawCourseMovie(Output& out, const std::string& name, int frames)
{
    for (const CourseLecture& lecture : lectures()) {
        if (name != std::string(lecture.id) + "R") continue;
        saveMovieFrames(out, frames, [&lecture](float t) { return movieFrame(lecture, t); });
        return true;
    }
    return false;
}

} // namespace artgen
