// The pictures of the demo lectures' fill-in pages: number and sign cards to drag,
// the blanks they fill and the corner cards. Showcase 1101 builds the sum
// 2 + 3 = 5 from cards (2.5) and answers three sums, one card each (2.6).
//
// Each picture is drawn at the size its layout ("Topic7xx.csb") gives the node.
// A card never stays on a blank: the blank's own label shows what was put in,
// centred on the blank, so every blank keeps its centre free (a dashed frame) and
// writes its sum above it.
#include <string>

#include "Art.h"

namespace artgen {

namespace {

using namespace palette;

Color signInk() { return hex("7b5fc0"); }
Color rim() { return hex("e8dcc4"); }

// A card showing one sign (+, -, =) in the signs' colour.
Canvas signCard(const std::string& sign, int size)
{
    Canvas c = plainCard(size, size, rim());
    drawText(c, sign, {size * 0.5f, size * 0.5f - 4.f}, size * 0.62f, signInk(), true);
    return c;
}

// An empty blank: a dashed frame over the whole card.
Canvas blank(int size)
{
    Canvas c = plainCard(size, size, hex("c9d9ea"));
    dashedPlace(c, {size * 0.5f, size * 0.5f}, size * 0.5f - 18.f, size * 0.5f - 18.f, sky());
    return c;
}

// A blank that asks a sum: the sum across the top, the place of its answer below.
Canvas sumBlank(const std::string& sum)
{
    Canvas c = plainCard(200, 150, hex("c9d9ea"));
    drawText(c, sum + " =", {100.f, 24.f}, 26.f, ink(), true);
    dashedPlace(c, {100.f, 84.f}, 46.f, 40.f, sky());
    return c;
}

// The animation's place: a gold star badge.
Canvas starBadge()
{
    Canvas c(150, 150);
    badge(c, {75.f, 75.f}, 62.f, honey());
    c.fill(sparkle({75.f, 75.f}, 38.f), hex("ffffff"), 0.9f);
    return c;
}

// The corner card: how a sum is answered, on a sum that is not on the page.
Canvas sumHint()
{
    Canvas c = plainCard(170, 170, rim());
    drawText(c, "1 + 1 =", {85.f, 56.f}, 34.f, ink(), true);
    drawText(c, "2", {85.f, 116.f}, 56.f, leaf(), true);
    return c;
}

void draw1101(Output& out)
{
    const std::string dir = "Demo/1101/img/";
    for (int n = 1; n <= 5; ++n) out.save(digitCard(n, 100), dir + "SumDigit" + std::to_string(n) + ".png");
    out.save(signCard("+", 100), dir + "SumPlus.png");
    out.save(signCard("-", 100), dir + "SumMinus.png");
    out.save(signCard("=", 100), dir + "SumEquals.png");
    out.save(blank(140), dir + "SumBlank.png");
    out.save(starBadge(), dir + "SumStar.png");
    for (int n = 0; n <= 9; ++n) out.save(digitCard(n, 86), dir + "AddDigit" + std::to_string(n) + ".png");
    out.save(sumBlank("2 + 2"), dir + "AddSum1.png");
    out.save(sumBlank("3 + 4"), dir + "AddSum2.png");
    out.save(sumBlank("5 + 4"), dir + "AddSum3.png");
    out.save(sumHint(), dir + "AddHint.png");
}

// Cards of the values into the lecture's folder: "<prefix><value>.png".
void digits(Output& out, const std::string& dir, const std::string& prefix, int first, int last, int size)
{
    for (int n = first; n <= last; ++n) out.save(digitCard(n, size), dir + prefix + std::to_string(n) + ".png");
}

void draw1104(Output& out)
{
    const std::string dir = "Demo/1104/img/";
    digits(out, dir, "AddDigit", 0, 9, 86);
    const char* sums[] = {"1 + 2", "2 + 2", "4 + 1", "3 + 3", "5 + 3", "6 + 2", "4 + 4", "7 + 2",
                          "9 - 3", "8 - 4", "5 - 1", "7 - 5", "6 - 6"};
    int n = 0;
    for (const char* sum : sums) out.save(sumBlank(sum), dir + "MoleSum" + std::to_string(++n) + ".png");
    out.save(sumHint(), dir + "AddHint.png");
    out.save(starBadge(), dir + "SumStar.png");
}

void draw1105(Output& out)
{
    const std::string dir = "Demo/1105/img/";
    digits(out, dir, "AddDigit", 0, 9, 86);
    digits(out, dir, "BigDigit", 11, 20, 86);
    digits(out, dir, "SumDigit", 1, 9, 100);
    digits(out, dir, "SmallDigit", 1, 9, 80);
    out.save(signCard("+", 100), dir + "SumPlus.png");
    out.save(signCard("-", 100), dir + "SumMinus.png");
    out.save(signCard("*", 100), dir + "SumTimes.png");
    out.save(signCard("\xC3\xB7", 100), dir + "SumDivide.png");
    out.save(signCard("=", 100), dir + "SumEquals.png");
    out.save(signCard("-", 80), dir + "SmallMinus.png");
    out.save(signCard("=", 80), dir + "SmallEquals.png");
    out.save(blank(140), dir + "SumBlank.png");
    out.save(sumBlank("4 + 2"), dir + "StepSum.png");
    out.save(sumBlank("2 to 6"), dir + "StepJump.png");
    const char* sums[] = {"10 + 2", "10 + 5", "10 + 8", "9 + 4", "8 + 8", "10 + 10",
                          "7 + 6", "9 + 9", "10 + 1", "15 + 2", "12 + 2", "16 + 4"};
    int n = 0;
    for (const char* sum : sums) out.save(sumBlank(sum), dir + "TeenSum" + std::to_string(++n) + ".png");
    out.save(sumHint(), dir + "AddHint.png");
    out.save(starBadge(), dir + "SumStar.png");
}

} // namespace

void drawFillDemo(Output& out)
{
    draw1101(out);
    draw1104(out);
    draw1105(out);
}

} // namespace artgen
