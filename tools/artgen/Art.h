// The program's pictures, in one style: the palette, the shared motifs and the
// groups of pictures the generator writes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Canvas.h"

namespace artgen {

// Writes pictures under the output folder and remembers what it wrote.
class Output {
public:
    explicit Output(std::string root) : _root(std::move(root)) {}
    // Saves the canvas as "<root>/<relative>", creating folders.
    void save(const Canvas& canvas, const std::string& relative);
    const std::vector<std::string>& written() const { return _written; }
    bool failed() const { return _failed; }

private:
    std::string _root;
    std::vector<std::string> _written;
    bool _failed = false;
};

// Soft classroom colours.
namespace palette {
inline Color ink() { return hex("34495e"); }        // text and outlines
inline Color paper() { return hex("fffdf8"); }      // panels
inline Color cream() { return hex("fff3dc"); }      // panel gradients
inline Color honey() { return hex("f6c453"); }      // panel borders
inline Color sky() { return hex("5aa9e6"); }        // accents
inline Color leaf() { return hex("58c26e"); }       // OK, right
inline Color berry() { return hex("ef6461"); }      // wrong
inline Color slate() { return hex("93a7bc"); }      // cancel
inline Color mist() { return hex("cdd3d9"); }       // disabled
inline Color shadow() { return hex("1b2a3a", 0.28f); }
// Group colours 0 (no group) to 4.
Color group(int g);
} // namespace palette

// Shared helpers.
constexpr float kPi = 3.14159265358979f;
// The shape that covers the whole canvas.
inline Shape everywhere()
{
    return [](Vec) { return -1.f; };
}

// Shared motifs.
// A round badge of radius r with a white rim, lit from above.
void badge(Canvas& c, Vec centre, float r, Color base);
// The tick (check mark) around the origin, drawn up to `progress` (0..1) of its length.
Shape tick(float size, float progress = 1.f);
// A soft four-pointed sparkle.
Shape sparkle(Vec centre, float size, float rotation = 0.f);
// The board walk's piece (a round-headed pawn in the game's honey colour, about 64
// wide and 110 high) standing with its feet at `feet`; `squash` flattens it (0 none),
// `lean` tilts it forward in degrees. The lecture's piece picture and its walk frames
// are drawn with it, so the walk looks like the piece.
void gamePiece(Canvas& c, Vec feet, float squash, float lean);
// A white cloud of four puffs around `at`, `s` times its size of about 150 x 80.
void cloud(Canvas& c, Vec at, float s, float opacity);

// A button picture: a rounded body resting on a darker lip. Pressed, the body sinks
// onto the lip; disabled, it is flat and grey. The title comes from the layout,
// centred on the picture.
struct ButtonLook {
    Color base;
    Color lip;
    bool gloss;
};
enum class ButtonState { Normal, Pressed, Disabled };
Canvas button(ButtonLook look, ButtonState state, int width = 240, int height = 84);
// A pill button of the given size with a white icon (drawn around the point it is
// given) on the left and a label, or a label over a smaller second line.
Canvas pill(int w, int h, Color base, bool pressed, const std::function<Shape(Vec)>& icon, const std::string& label,
            const std::string& second = "");
// The power sign (end the program) around the point.
Shape powerIcon(Vec o);
// A plate with a honey rim and a bold title, the screens' title look.
void titlePlate(Canvas& c, Vec centre, float halfW, float halfH, const std::string& title, float size);
// An arrow down into a tray (a download), about 34 px across, around the point.
Shape downloadSign(Vec o);
// The colour of a grade (1-5), as on grade choice's cards.
Color gradeColour(int grade);
// A lecture page's picture card filling the canvas (6 px margin) with a soft
// shadow and a rim; an answer card, green-rimmed with a tick badge at its upper
// right; the colour of a digit on a number card.
void tile(Canvas& c, Color rim, float rimWidth = 4.f);
// An apple around the point at scale s (about 110 px across at 1); a gold star of
// radius r.
void apple(Canvas& c, Vec o, float s);
void goldStar(Canvas& c, Vec o, float r);
// Grows past 1 and settles: the pop of a picture appearing, for t from 0.
float pop(float t);
// The backdrop of the lecture movies (1280 x 720): a sky from `top` over soft
// hills with the title on a banner.
void movieBackdrop(Canvas& c, const std::string& title, Color top);
void answerTile(Canvas& c);
Color digitColour(int n);

// The picture groups.
void drawInterface(Output& out);   // message box, buttons, loading screen
void drawHeads(Output& out);       // head frames, selection mark, student pictures
void drawAnimations(Output& out);  // every frame animation under anim/
void drawLoginScreens(Output& out); // login screen, keyboard, video controls and background
void drawLessonScreens(Output& out); // function buttons, page frame, section bar, pop-ups
void drawDemoLecture(Output& out);  // the shipped demo lecture 1101: pictures and movie previews
void drawDragDemo(Output& out);     // the demo lectures' drag pages: cards, targets, corner cards
void drawClickDemo(Output& out);    // the demo lectures' click and colouring pages, the content animations
void drawRevealDemo(Output& out);   // the demo lectures' reveal pages: pictures, answers, content places
void drawFillDemo(Output& out);     // the demo lectures' fill-in pages: number and sign cards, blanks
// The drag pages' card look, shared with the fill-in pages: a white card of w x h
// with a soft shadow and a rim; a dashed frame where a card goes; a numeral card.
Canvas plainCard(int w, int h, Color rim);
void dashedPlace(Canvas& c, Vec centre, float halfW, float halfH, Color colour);
Canvas digitCard(int n, int size);
void drawWalkDemo(Output& out);     // the demo lectures' direction pages: arrows, walker, answer cards
void drawClassroomScreens(Output& out); // grade and lecture choice, roll call, grouping, hub, drawer
void drawGameScreens(Output& out);  // the game frame and the ranking board
void drawResourceScreens(Output& out);  // resource overview, lecture management, grade titles
// The course-only lectures of the demo course server (2101, 2201, 3101, 4101,
// 5101): their page pictures and movie previews into `lectures` (laid out like the
// network resource folder), their lecture-choice pictures into `res`.
void drawCourseLectures(Output& res, Output& lectures);
// Frame i of n of the roll call's "Sail" (the mast and sail, 300 x 200; frame 0
// furled) and "SeaWave2" (640 x 80): the first frames are also the still pictures
// the roll call shows before they play.
Canvas sailFrame(int i, int n);
Canvas seaWaveFrame(int i, int n);
// The pictures of the login movie, "frame001.png" ... in the output folder.
void drawLoginMovie(Output& out, int frames);
// The pictures of a demo lecture movie ("1101R", "1101F", "1101S"), "frame001.png"
// ... in the output folder; false for a name it does not know.
bool drawDemoMovie(Output& out, const std::string& name, int frames);
// Writes frames "frame001.png" ... of a movie whose picture at time t (0 to 1) the
// function draws.
void saveMovieFrames(Output& out, int frames, const std::function<Canvas(float)>& frame);
// The same as drawDemoMovie for the course-only lectures' movies ("2101R", ...).
bool drawCourseMovie(Output& out, const std::string& name, int frames);

} // namespace artgen
