// The pictures of the demo lectures' reveal pages: picture cards to tap, the
// answer cards they uncover and the places where a content animation springs up.
// Showcase 1101 finds the pictures of three things (1.4, model 201); 1102 "Pairs"
// shows one page of every reveal model, counting and matching small groups. Each
// lecture's pictures lie in its own package folder ("Demo/<id>/img/").
//
// The page shows a picture at its pixel size, so each is drawn at the size its
// layout ("Topic2xx.csb") gives the node: picture and answer cards 130 x 130
// (answers 200 x 200 where they take the question's place, 300 x 300 on 205), the
// question cards 200 x 200 (120 x 100 in the column of 206 and 211), the content
// place 180 x 180 and the answer picture in the corner 170 x 170.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Art.h"

namespace artgen {

namespace {

using namespace palette;

// A white card filling the canvas (6 px margin) with a soft shadow and a rim.
void card(Canvas& c, Color rim, Color top = hex("ffffff"), Color bottom = hex("fffaf1"))
{
    const float w = c.width(), h = c.height();
    const Shape body = roundRect({w * 0.5f, h * 0.5f - 2.f}, w * 0.5f - 6.f, h * 0.5f - 7.f, std::min(w, h) * 0.12f);
    c.shadow(body, {0.f, 3.f}, 4.f, hex("1b2a3a", 0.22f));
    c.fill(body, vertical(top, bottom, 0.f, h));
    c.stroke(grow(body, -2.f), rim, 4.f);
}

// One small thing of a kind: 0 apple, 1 star, 2 ball, 3 flower.
void thing(Canvas& c, int kind, Vec o, float r)
{
    switch (kind) {
    case 0: {
        const Shape apple = unite(circle(o + Vec{-r * 0.35f, 0.f}, r * 0.8f), circle(o + Vec{r * 0.35f, 0.f}, r * 0.8f));
        c.shadow(apple, {0.f, 2.f}, 3.f, hex("1b2a3a", 0.2f));
        c.fill(apple, radial(hex("ff8a80"), berry(), o + Vec{-r * 0.4f, -r * 0.4f}, r * 1.6f));
        c.fill(segment(o + Vec{0.f, -r * 0.7f}, o + Vec{r * 0.15f, -r * 1.15f}, r * 0.14f), hex("7a5230"));
        c.fill(ellipse(o + Vec{r * 0.45f, -r * 0.95f}, r * 0.32f, r * 0.16f), hex("4cb963"));
        return;
    }
    case 1: {
        const Shape s = star(o, r * 1.05f, r * 0.48f, 5);
        c.shadow(s, {0.f, 2.f}, 3.f, hex("a06a00", 0.25f));
        c.fill(s, radial(hex("fff0a8"), hex("ffc21f"), o + Vec{-r * 0.2f, -r * 0.3f}, r * 1.2f));
        c.stroke(grow(s, -1.f), hex("f0a500"), 2.f);
        return;
    }
    case 2:
        c.shadow(circle(o, r * 0.9f), {0.f, 2.f}, 3.f, hex("1b2a3a", 0.2f));
        c.fill(circle(o, r * 0.9f), radial(shade(sky(), 0.35f), sky(), o + Vec{-r * 0.3f, -r * 0.35f}, r * 1.3f));
        c.fill(circle(o + Vec{-r * 0.3f, -r * 0.32f}, r * 0.2f), hex("ffffff"), 0.6f);
        return;
    default: {
        Shape petals = circle(o, r * 0.3f);
        for (int k = 0; k < 5; ++k) {
            const float a = k * 72.f * kPi / 180.f;
            petals = unite(petals, circle(o + Vec{r * 0.55f * std::sin(a), -r * 0.55f * std::cos(a)}, r * 0.42f));
        }
        c.fill(petals, hex("ff6fa3"));
        c.fill(circle(o, r * 0.3f), hex("ffd23f"));
        return;
    }
    }
}

// n things of a kind, in one or two rows, centred on a w x h picture.
void group(Canvas& c, int kind, int n, float w, float h)
{
    const float r = std::min(w, h) * 0.13f;
    const int top = n <= 3 ? n : (n + 1) / 2;
    const int bottom = n - top;
    const float rowsY[] = {bottom ? h * 0.36f : h * 0.49f, h * 0.66f};
    for (int row = 0; row < (bottom ? 2 : 1); ++row) {
        const int count = row == 0 ? top : bottom;
        for (int i = 0; i < count; ++i)
            thing(c, kind, {w * 0.5f + (i - (count - 1) * 0.5f) * r * 2.25f, rowsY[row]}, r);
    }
}

// A size x size card with n things of a kind (w x h when given).
Canvas groupCard(int kind, int n, int w = 130, int h = 0)
{
    Canvas c(w, h ? h : w);
    card(c, hex("e8dcc4"));
    group(c, kind, n, static_cast<float>(c.width()), static_cast<float>(c.height()));
    return c;
}

// A size x size answer card: the number on a green badge.
Canvas answerCard(int n, int size = 130)
{
    Canvas c(size, size);
    const float s = size / 130.f;
    card(c, hex("bfe3c6"), hex("f6fff8"), hex("e4f5e8"));
    badge(c, {65.f * s, 62.f * s}, 44.f * s, hex("4cb963"));
    drawText(c, std::to_string(n), {65.f * s, 60.f * s}, 56.f * s, hex("ffffff"), true);
    return c;
}

// A 130 x 130 answer card with a tick.
Canvas tickCard()
{
    Canvas c(130, 130);
    card(c, hex("bfe3c6"), hex("f6fff8"), hex("e4f5e8"));
    badge(c, {65.f, 62.f}, 44.f, hex("4cb963"));
    c.fill(placed(tick(48.f), {{65.f, 64.f}, 1.f, 0.f}), hex("ffffff"));
    return c;
}

// A 200 x 200 question card: a big question mark, or an empty frame.
Canvas questionCard(bool mark)
{
    Canvas c(200, 200);
    card(c, hex("c9d6ea"), hex("f7faff"), hex("e6eef9"));
    if (mark) drawText(c, "?", {100.f, 98.f}, 110.f, sky(), true);
    return c;
}

// A 170 x 170 answer picture for the corner: n things and their number.
Canvas cornerAnswer(int kind, int n)
{
    Canvas c(170, 170);
    card(c, hex("bfe3c6"), hex("f6fff8"), hex("e4f5e8"));
    group(c, kind, n, 170.f, 130.f);
    drawText(c, std::to_string(n), {85.f, 140.f}, 34.f, hex("3a8f4e"), true);
    return c;
}

// A 180 x 180 gift box: where a surprise springs up.
Canvas giftBox()
{
    Canvas c(180, 180);
    const Shape box = roundRect({90.f, 112.f}, 58.f, 48.f, 8.f);
    c.shadow(box, {0.f, 3.f}, 4.f, hex("1b2a3a", 0.22f));
    c.fill(box, vertical(hex("7fc8f8"), sky(), 64.f, 160.f));
    c.fill(roundRect({90.f, 66.f}, 66.f, 14.f, 5.f), hex("4a8fd0"));
    c.fill(roundRect({90.f, 100.f}, 10.f, 62.f, 2.f), hex("ffd23f"));
    c.fill(ellipse({72.f, 44.f}, 18.f, 11.f), hex("ffd23f"));
    c.fill(ellipse({108.f, 44.f}, 18.f, 11.f), hex("ffd23f"));
    return c;
}

// A 180 x 180 place where the sun sleeps behind a cloud until it springs up.
Canvas sleepingSun()
{
    Canvas c(180, 180);
    c.fill(circle({112.f, 70.f}, 38.f), radial(hex("ffd7a0"), hex("ffb866"), {102.f, 58.f}, 50.f), 0.8f);
    cloud(c, {86.f, 104.f}, 0.95f, 1.f);
    return c;
}

void draw1101(Output& out)
{
    const std::string dir = "Demo/1101/img/";
    // 1.4: pictures 1 and 3 hold three things.
    out.save(groupCard(0, 3), dir + "RevealApples3.png");
    out.save(groupCard(2, 2), dir + "RevealBalls2.png");
    out.save(groupCard(1, 3), dir + "RevealStars3.png");
    out.save(groupCard(3, 4), dir + "RevealFlowers4.png");
    out.save(answerCard(3), dir + "RevealThree.png");
    out.save(sleepingSun(), dir + "RevealCloud.png");
}

// ---- 1102 "Pairs" -------------------------------------------------------------------------

void draw1102(Output& out)
{
    const std::string dir = "Demo/1102/img/";
    // Things by kind: 0 apple, 1 star, 2 ball, 3 flower.
    const char* names[] = {"Apples", "Stars", "Balls", "Flowers"};
    for (int kind = 0; kind < 4; ++kind) {
        for (int n = 1; n <= 4; ++n) {
            out.save(groupCard(kind, n), dir + names[kind] + std::to_string(n) + ".png");
        }
    }
    for (int n = 1; n <= 3; ++n) {
        out.save(answerCard(n), dir + "Number" + std::to_string(n) + ".png");
        out.save(answerCard(n, 200), dir + "BigNumber" + std::to_string(n) + ".png");
    }
    out.save(tickCard(), dir + "Tick.png");
    out.save(questionCard(true), dir + "Question.png");
    out.save(questionCard(false), dir + "Frame.png");
    out.save(giftBox(), dir + "Gift.png");
    out.save(sleepingSun(), dir + "Cloud.png");
    // The column of pairs on 206 and 211.
    for (int kind = 0; kind < 4; ++kind) {
        out.save(groupCard(kind, 2, 120, 100), dir + "Pair" + names[kind] + ".png");
    }
    out.save(groupCard(1, 3, 120, 100), dir + "SmallStars3.png");
    // 205: the answer that stays alone, 207: the three balls in the box.
    {
        Canvas c(300, 300);
        card(c, hex("bfe3c6"), hex("f6fff8"), hex("e4f5e8"));
        group(c, 1, 2, 300.f, 240.f);
        drawText(c, "2", {150.f, 246.f}, 56.f, hex("3a8f4e"), true);
        out.save(c, dir + "TwoStarsBig.png");
    }
    out.save(groupCard(2, 3, 200), dir + "BallsInBox.png");
    // The corner answers.
    out.save(cornerAnswer(2, 2), dir + "AnswerTwo.png");
    out.save(cornerAnswer(1, 2), dir + "AnswerStars.png");
    out.save(cornerAnswer(2, 3), dir + "AnswerBalls.png");
    out.save(cornerAnswer(0, 2), dir + "AnswerPair.png");
    out.save(cornerAnswer(3, 3), dir + "AnswerFlowers.png");
    // The talk page: a pair of apples and a pair of flowers.
    out.save(groupCard(0, 2, 180), dir + "TalkApples.png");
    out.save(groupCard(3, 2, 180), dir + "TalkFlowers.png");
}

} // namespace

void drawRevealDemo(Output& out)
{
    draw1101(out);
    draw1102(out);
}

} // namespace artgen
