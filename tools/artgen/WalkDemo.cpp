// The pictures of the demo lectures' direction pages: the arrow buttons, the
// walker that crosses the board, and the corner cards. Showcase 1101 walks a
// route with four arrows (2.7) and answers a listening quiz with them (2.8); 1104
// "Moles" walks a route with eight arrows, the diagonals too. Each lecture's
// pictures lie in its own package folder ("Demo/<id>/img/").
//
// The page shows a picture at its pixel size: the arrows at the size of the
// layouts' buttons ("Topic801.csb" 100, "Topic802.csb" 64), the walker at 100 on
// cells of 140 x 130, the corner cards at the 200 x 200 of "ResultImg1". As on the
// drag pages, a corner card shows how the task works on an example that is not
// the page's answer.
#include <cmath>
#include <string>
#include <vector>

#include "Art.h"

namespace artgen {

namespace {

using namespace palette;

// An arrow button: a badge with a white arrow pointing at `degrees` (0 to the
// right, clockwise on the screen, so 90 points down).
Canvas arrowButton(int size, float degrees, Color base)
{
    Canvas c(size, size);
    const float s = static_cast<float>(size);
    const Vec o{s * 0.5f, s * 0.49f};
    badge(c, o, s * 0.44f, base);
    // Drawn pointing right around the origin, then turned.
    const std::vector<Vec> local = {{-0.26f, -0.08f}, {0.02f, -0.08f}, {0.02f, -0.22f}, {0.28f, 0.f},
                                    {0.02f, 0.22f},   {0.02f, 0.08f},  {-0.26f, 0.08f}};
    std::vector<Vec> points;
    const Place turn{o, s, degrees};
    for (const Vec& p : local) points.push_back(placePoint(p, turn));
    const Shape arrow = grow(polygon(points), s * 0.02f);
    c.shadow(arrow, {0.f, s * 0.02f}, s * 0.02f, hex("1b2a3a", 0.25f));
    c.fill(arrow, hex("ffffff"));
    return c;
}

// The walker: a round ladybird seen from above, 100 x 100.
Canvas walker()
{
    Canvas c(100, 100);
    const Vec o{50.f, 54.f};
    c.shadow(circle(o, 36.f), {0.f, 3.f}, 4.f, palette::shadow());
    // Head and feelers.
    c.fill(segment({42.f, 20.f}, {34.f, 6.f}, 3.f), ink());
    c.fill(segment({58.f, 20.f}, {66.f, 6.f}, 3.f), ink());
    c.fill(circle({34.f, 6.f}, 4.f), ink());
    c.fill(circle({66.f, 6.f}, 4.f), ink());
    c.fill(circle({50.f, 24.f}, 16.f), ink());
    c.fill(circle({44.f, 20.f}, 4.f), hex("ffffff"));
    c.fill(circle({56.f, 20.f}, 4.f), hex("ffffff"));
    // Wings with their spots.
    c.fill(circle(o, 34.f), radial(shade(berry(), 0.3f), shade(berry(), -0.1f), {40.f, 40.f}, 50.f));
    c.fill(segment({50.f, 22.f}, {50.f, 88.f}, 3.f), ink());
    for (const Vec& spot : std::vector<Vec>{{34.f, 44.f}, {66.f, 44.f}, {32.f, 68.f}, {68.f, 68.f}, {50.f, 80.f}})
        c.fill(circle(spot, 6.f), ink());
    return c;
}

// A corner card of 200 x 200: a small 3 x 3 board with a route drawn through
// the cells of `route` (values 1-9, row by row from the top left).
Canvas routeCard(const std::vector<int>& route)
{
    Canvas c(200, 200);
    const Shape body = roundRect({100.f, 100.f}, 94.f, 94.f, 20.f);
    c.shadow(body, {0.f, 3.f}, 5.f, palette::shadow());
    c.fill(body, vertical(hex("ffffff"), hex("fff6e6"), 6.f, 194.f));
    c.stroke(body, hex("f5b72e"), 3.f);
    auto centre = [](int v) {
        const int col = (v - 1) % 3, row = (v - 1) / 3;
        return Vec{46.f + 54.f * static_cast<float>(col), 46.f + 54.f * static_cast<float>(row)};
    };
    for (int v = 1; v <= 9; ++v) c.fill(roundRect(centre(v), 23.f, 23.f, 7.f), hex("f3e6c8"));
    for (std::size_t i = 1; i < route.size(); ++i) c.fill(segment(centre(route[i - 1]), centre(route[i]), 9.f), hex("e38b12"));
    if (!route.empty()) {
        c.fill(circle(centre(route.front()), 10.f), leaf());
        c.fill(star(centre(route.back()), 14.f, 6.f, 5), hex("f5b72e"));
    }
    return c;
}

// The quiz's corner card, 200 x 200: arrows that answer questions one after
// another, each under its question's number.
Canvas quizCard(const std::vector<float>& answers)
{
    Canvas c(200, 200);
    const Shape body = roundRect({100.f, 100.f}, 94.f, 94.f, 20.f);
    c.shadow(body, {0.f, 3.f}, 5.f, palette::shadow());
    c.fill(body, vertical(hex("ffffff"), hex("eef6fd"), 6.f, 194.f));
    c.stroke(body, sky(), 3.f);
    const float step = 150.f / static_cast<float>(answers.size());
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const float x = 25.f + step * (static_cast<float>(i) + 0.5f);
        drawText(c, std::to_string(i + 1), {x, 62.f}, 30.f, ink(), true);
        c.draw(arrowButton(56, answers[i], sky()), Place{{x, 122.f}});
    }
    return c;
}

// The arrow of each direction, in the order of the buttons "DirImg1" ...: left,
// right, up, down, then up-left, up-right, down-left, down-right.
const float kArrowAngles[] = {180.f, 0.f, 270.f, 90.f, 225.f, 315.f, 135.f, 45.f};
const char* const kArrowNames[] = {"Left", "Right", "Up", "Down", "UpLeft", "UpRight", "DownLeft", "DownRight"};

void draw1101(Output& out)
{
    const std::string dir = "Demo/1101/img/";
    for (int k = 0; k < 4; ++k) out.save(arrowButton(100, kArrowAngles[k], sky()), dir + "Arrow" + kArrowNames[k] + ".png");
    out.save(walker(), dir + "Walker.png");
    // 2.7 walks right, down, down: the card walks down, then right.
    out.save(routeCard({1, 4, 5}), dir + "RouteHint.png");
    // 2.8 asks for right, down and left: the card answers a question with up.
    out.save(quizCard({kArrowAngles[2]}), dir + "QuizHint.png");
}

void draw1104(Output& out)
{
    const std::string dir = "Demo/1104/img/";
    for (int k = 0; k < 8; ++k) out.save(arrowButton(64, kArrowAngles[k], hex("8a6248")), dir + "Arrow" + kArrowNames[k] + ".png");
    out.save(walker(), dir + "Walker.png");
    // The walk goes two steps down and to the right: the card crosses the other
    // diagonal.
    out.save(routeCard({3, 5, 7}), dir + "RouteHint.png");
}

} // namespace

void drawWalkDemo(Output& out)
{
    draw1101(out);
    draw1104(out);
}

} // namespace artgen
