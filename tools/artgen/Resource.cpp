// The resource screens: the resource overview with one panel per grade, and the
// lecture management screen of one grade with its stage buttons, twelve lecture
// rows and their delete buttons, under "ui/Resource/"; the grade titles of the
// management screen, "Resouse/img_Title1.png" ... "img_Title5.png" (the folder's
// name is spelled so by the program).
//
// Every picture is drawn at its design size (res/csb/ResourceScene.csb and
// ManageScene.csb give each its size). Pictures are drawn with y down: a row of a
// full-screen picture is 720 - design y.
#include <cmath>
#include <string>

#include "Art.h"

namespace artgen {

namespace {

using namespace palette;

constexpr float kH = 720.f;
float row(float designY) { return kH - designY; }

Color white() { return hex("ffffff"); }

// A pale sky over low hills, a cloud or two: the backdrop of both screens.
void backdrop(Canvas& c)
{
    c.fill(everywhere(), vertical(hex("bfe6fb"), hex("f2faff"), 0.f, 600.f));
    cloud(c, {250.f, 170.f}, 0.9f, 0.6f);
    cloud(c, {1040.f, 200.f}, 1.1f, 0.6f);
    c.fill(ellipse({300.f, 930.f}, 720.f, 250.f), hex("d8f0cf"));
    c.fill(ellipse({1040.f, 950.f}, 640.f, 250.f), hex("cdebc2"));
}

// A waste bin with its lid, around the point, about 26 px high.
Shape binSign(Vec o)
{
    const Shape body = grow(polygon({{o.x - 9.f, o.y - 5.f}, {o.x + 9.f, o.y - 5.f}, {o.x + 7.f, o.y + 13.f},
                                     {o.x - 7.f, o.y + 13.f}}),
                            1.5f);
    const Shape slots = unite(segment({o.x - 3.5f, o.y - 1.f}, {o.x - 3.f, o.y + 9.f}, 2.2f),
                              segment({o.x + 3.5f, o.y - 1.f}, {o.x + 3.f, o.y + 9.f}, 2.2f));
    const Shape lid = unite(roundRect({o.x, o.y - 9.f}, 13.f, 2.5f, 1.5f), roundRect({o.x, o.y - 13.f}, 4.f, 2.5f, 1.5f));
    return unite(subtract(body, slots), lid);
}

// ---- the overview ------------------------------------------------------------------

// 1280 x 720: the backdrop with the title "Lecture downloads" between the return
// button (top left) and "Download all" (top right); the panels stand on the hills.
void drawOverviewBackground(Output& out)
{
    Canvas c(1280, 720);
    backdrop(c);
    titlePlate(c, {640.f, row(662.f)}, 240.f, 38.f, "Lecture downloads", 38.f);
    out.save(c, "ui/Resource/ResourceBg.png");
}

// 232 x 480: a paper panel whose top band (64 px) takes the grade's colour, with a
// line between the counts and the state below them.
Canvas gradePanel(int grade)
{
    Canvas c(232, 480);
    const Color base = gradeColour(grade);
    const Shape panel = roundRect({116.f, 238.f}, 110.f, 234.f, 22.f);
    c.shadow(panel, {0.f, 4.f}, 7.f, shadow());
    c.fill(panel, vertical(paper(), cream(), 4.f, 472.f));
    const Shape band = intersect(panel, [](Vec p) { return p.y - 64.f; });
    c.fill(band, vertical(shade(base, 0.12f), base, 4.f, 64.f));
    c.fill(sparkle({206.f, 22.f}, 8.f, 15.f), white(), 0.9f);
    c.stroke(grow(panel, -2.5f), shade(base, 0.2f), 5.f);
    // Between "On this computer" and "On the server", and above the state.
    for (const float designY : {333.f, 243.f})
        c.fill(roundRect({116.f, 480.f - designY}, 86.f, 1.f, 1.f), hex("e8dcc4"));
    return c;
}

// The bar's track, and the bar itself in a colour.
Canvas track(int w, int h)
{
    Canvas c(w, h);
    const Shape groove = roundRect({w * 0.5f, h * 0.5f}, w * 0.5f - 1.f, h * 0.5f - 1.f, h * 0.5f - 1.f);
    c.fill(groove, hex("e3e8ee"));
    c.stroke(groove, hex("c5cfd9"), 1.5f);
    return c;
}

Canvas bar(int w, int h, Color base)
{
    Canvas c(w, h);
    const Shape body = roundRect({w * 0.5f, h * 0.5f}, w * 0.5f, h * 0.5f, h * 0.5f);
    c.fill(body, vertical(shade(base, 0.25f), shade(base, -0.05f), 0.f, static_cast<float>(h)));
    c.fill(roundRect({w * 0.5f, h * 0.3f}, w * 0.5f - h * 0.5f, h * 0.12f, h * 0.12f), white(), 0.35f);
    return c;
}

// 188 x 64: the grade's download button, a leaf-green pill with the arrow.
Canvas gradeDownload()
{
    return pill(188, 64, leaf(), false, downloadSign, "Download");
}

// 188 x 64: the manage button, sky blue, titled by the layout.
Canvas manageButton(bool pressed)
{
    return button({sky(), hex("3d86c2"), true}, pressed ? ButtonState::Pressed : ButtonState::Normal, 188, 64);
}

void drawOverview(Output& out)
{
    drawOverviewBackground(out);
    for (int g = 1; g <= 5; ++g) {
        out.save(gradePanel(g), "ui/Resource/Panel" + std::to_string(g) + ".png");
        out.save(bar(188, 12, gradeColour(g)), "ui/Resource/PanelBar" + std::to_string(g) + ".png");
    }
    out.save(track(196, 20), "ui/Resource/PanelTrack.png");
    out.save(gradeDownload(), "ui/Resource/GradeDownload.png");
    out.save(manageButton(false), "ui/Resource/ManageBtn.png");
    out.save(manageButton(true), "ui/Resource/ManageBtnDown.png");
    // "Download all", on both screens.
    out.save(pill(240, 76, leaf(), false, downloadSign, "Download all"), "ui/Resource/DownAllBtn.png");
    out.save(pill(240, 76, leaf(), true, downloadSign, "Download all"), "ui/Resource/DownAllBtnDown.png");
}

// ---- lecture management ------------------------------------------------------------

// 1280 x 720: the backdrop with a soft band behind the grade's title.
void drawManageBackground(Output& out)
{
    Canvas c(1280, 720);
    backdrop(c);
    c.fill(roundRect({640.f, row(584.f)}, 560.f, 42.f, 42.f), white(), 0.45f);
    out.save(c, "ui/Resource/ManageBg.png");
}

// 360 x 72: "Grade N" on a plate in the grade's colour.
Canvas gradeTitle(int grade)
{
    Canvas c(360, 72);
    const Color base = gradeColour(grade);
    const Shape plate = roundRect({180.f, 34.f}, 172.f, 30.f, 30.f);
    c.shadow(plate, {0.f, 3.f}, 4.f, shadow());
    c.fill(plate, vertical(shade(base, 0.15f), base, 4.f, 64.f));
    c.stroke(grow(plate, -2.5f), white(), 3.f, 0.85f);
    badge(c, {44.f, 34.f}, 22.f, honey());
    drawText(c, std::to_string(grade), {44.f, 35.f}, 28.f, white(), true);
    drawText(c, "Grade " + std::to_string(grade), {192.f, 34.f}, 36.f, white(), true);
    return c;
}

// 200 x 60: a stage button, paper with a honey rim; highlighted (the "pressed"
// picture), honey all over with a white rim.
Canvas stageButton(bool chosen)
{
    Canvas c(200, 60);
    const Shape body = roundRect({100.f, chosen ? 31.f : 29.f}, 94.f, 24.f, 24.f);
    c.shadow(body, {0.f, chosen ? 1.f : 3.f}, 4.f, shadow());
    if (chosen) {
        c.fill(body, vertical(hex("ffdd7e"), honey(), 7.f, 55.f));
        c.stroke(grow(body, -2.f), white(), 3.f, 0.9f);
    } else {
        c.fill(body, vertical(paper(), cream(), 5.f, 53.f));
        c.stroke(grow(body, -2.f), honey(), 3.f);
    }
    return c;
}

// 520 x 64: a lecture row, paper with a book badge at the left; the title, the
// state and the bar (along the bottom) come from the layout.
Canvas lectureRow()
{
    Canvas c(520, 64);
    const Shape body = roundRect({260.f, 31.f}, 256.f, 28.f, 14.f);
    c.shadow(body, {0.f, 2.f}, 3.f, hex("1b2a3a", 0.2f));
    c.fill(body, vertical(paper(), cream(), 3.f, 59.f));
    c.stroke(grow(body, -1.5f), hex("e8dcc4"), 3.f);
    // The book: two pages on a sky badge.
    const Vec o{36.f, 26.f};
    c.fill(circle(o, 18.f), sky());
    c.fill(unite(roundRect({o.x - 6.f, o.y}, 6.f, 8.f, 1.5f), roundRect({o.x + 6.f, o.y}, 6.f, 8.f, 1.5f)), white());
    c.fill(segment({o.x, o.y - 8.f}, {o.x, o.y + 8.f}, 1.5f), sky());
    // The state's place, a faint well at the right.
    c.fill(roundRect({420.f, 26.f}, 88.f, 17.f, 17.f), hex("f3ead8"));
    return c;
}

// 520 x 64: the overlay of a lecture the server does not offer: a grey veil over
// the whole row, solid where the state is, so its text alone shows there.
Canvas lectureOverlay()
{
    Canvas c(520, 64);
    const Shape body = roundRect({260.f, 31.f}, 256.f, 28.f, 14.f);
    c.fill(body, hex("dfe4e9"), 0.72f);
    c.fill(roundRect({420.f, 26.f}, 88.f, 17.f, 17.f), hex("eef1f4"));
    c.stroke(roundRect({420.f, 26.f}, 88.f, 17.f, 17.f), hex("c5cfd9"), 1.5f);
    c.stroke(grow(body, -1.5f), hex("c5cfd9"), 3.f);
    return c;
}

// 56 x 56: the delete button, a berry badge with a white bin; pressed, darker and
// 2 px lower.
Canvas deleteButton(bool pressed)
{
    Canvas c(56, 56);
    const Vec o{28.f, pressed ? 29.f : 27.f};
    badge(c, o, 24.f, pressed ? shade(berry(), -0.14f) : berry());
    const Shape s = binSign({o.x, o.y});
    c.shadow(s, {0.f, 1.5f}, 1.5f, hex("1b2a3a", 0.25f));
    c.fill(s, white());
    return c;
}

void drawManagement(Output& out)
{
    drawManageBackground(out);
    for (int g = 1; g <= 5; ++g) out.save(gradeTitle(g), "Resouse/img_Title" + std::to_string(g) + ".png");
    out.save(stageButton(false), "ui/Resource/StageBtn.png");
    out.save(stageButton(true), "ui/Resource/StageBtnOn.png");
    out.save(lectureRow(), "ui/Resource/Row.png");
    out.save(lectureOverlay(), "ui/Resource/RowOff.png");
    out.save(track(492, 12), "ui/Resource/RowTrack.png");
    out.save(bar(484, 8, sky()), "ui/Resource/RowBar.png");
    out.save(deleteButton(false), "ui/Resource/DeleteBtn.png");
    out.save(deleteButton(true), "ui/Resource/DeleteBtnDown.png");
}

} // namespace

void drawResourceScreens(Output& out)
{
    drawOverview(out);
    drawManagement(out);
}

} // namespace artgen
