// artgen: draws every picture of the program's base content.
//
//   artgen [--out DIR] [--lectures DIR] [--font FILE] [--movie-frames N [--movie NAME]]
//
// --out is the resource folder written to (default: the repository's res/),
// --lectures the folder of the demo course server's course-only lectures (default:
// the repository's tools/courseserver/lectures, or DIR/courseserver-lectures with
// --out DIR), --font the TrueType font of the labels drawn into pictures (default:
// the repository's DejaVu Sans). --movie-frames writes only the N pictures of a
// movie, "frame001.png" ..., into --out: the login movie, or with --movie the demo
// lecture's movie of that name ("1101R", "1101F", "1101S", or a course-only
// lecture's "2101R" ...). tools/moviegen.sh and tools/demogen.sh turn them into
// the movies. Each run rewrites every picture, so restyling happens here and the
// results are committed.
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "Art.h"

namespace artgen {

void Output::save(const Canvas& canvas, const std::string& relative)
{
    namespace fs = std::filesystem;
    const fs::path path = fs::u8path(_root) / fs::u8path(relative);
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const bool jpeg = path.extension() == ".jpg";
    if (!(jpeg ? canvas.saveJPG(path.u8string()) : canvas.savePNG(path.u8string()))) {
        std::fprintf(stderr, "artgen: cannot write %s\n", path.u8string().c_str());
        _failed = true;
        return;
    }
    _written.push_back(relative);
}

Color palette::group(int g)
{
    switch (g) {
    case 1: return hex("f26b6b");
    case 2: return hex("4a9be8");
    case 3: return hex("4cb963");
    case 4: return hex("f5b72e");
    default: return hex("b9c2cc");
    }
}

void badge(Canvas& c, Vec centre, float r, Color base)
{
    c.shadow(circle(centre, r), {0.f, r * 0.06f}, r * 0.1f, palette::shadow());
    c.fill(circle(centre, r), hex("ffffff"));
    const float inner = r * 0.88f;
    c.fill(circle(centre, inner), radial(shade(base, 0.25f), shade(base, -0.08f),
                                         {centre.x - inner * 0.3f, centre.y - inner * 0.4f}, inner * 1.5f));
    // A soft gloss on the upper half.
    c.fill(intersect(circle(centre, inner * 0.9f), ellipse({centre.x, centre.y - inner * 0.45f}, inner * 0.8f, inner * 0.45f)),
           withAlpha(hex("ffffff"), 1.f), 0.18f);
}

Shape tick(float size, float progress)
{
    const Vec a{-0.46f * size, 0.02f * size}, b{-0.13f * size, 0.34f * size}, d{0.5f * size, -0.32f * size};
    const float first = std::hypot(b.x - a.x, b.y - a.y), second = std::hypot(d.x - b.x, d.y - b.y);
    const float reach = progress * (first + second);
    std::vector<Vec> points{a};
    if (reach <= first) {
        points.push_back(a + (b - a) * (reach / first));
    } else {
        points.push_back(b);
        points.push_back(b + (d - b) * ((reach - first) / second));
    }
    return polyline(points, 0.22f * size);
}

Shape sparkle(Vec centre, float size, float rotation)
{
    return star(centre, size, size * 0.32f, 4, rotation);
}

void gamePiece(Canvas& c, Vec feet, float squash, float lean)
{
    const float sx = 1.f + squash, sy = 1.f - squash;
    const Place p{feet, 1.f, lean};
    const auto at = [&](Vec v) { return placePoint({v.x * sx, v.y * sy}, p); };
    // A bell-shaped body on a round foot, a round head with a face.
    const Shape foot = placed(ellipse({0.f, -8.f * sy}, 30.f * sx, 10.f * sy), p);
    const Shape body = placed(polygon({{-26.f * sx, -10.f * sy}, {26.f * sx, -10.f * sy}, {12.f * sx, -66.f * sy},
                                       {-12.f * sx, -66.f * sy}}),
                              p);
    const Shape head = circle(at({0.f, -80.f}), 24.f);
    const Color base = hex("f5a623");
    c.shadow(unite(unite(foot, body), head), {0.f, 3.f}, 4.f, palette::shadow());
    c.fill(unite(foot, body), vertical(shade(base, 0.15f), shade(base, -0.15f), feet.y - 70.f, feet.y));
    c.fill(head, radial(hex("ffe0a3"), base, at({-8.f, -90.f}), 30.f));
    c.stroke(grow(unite(unite(foot, body), head), -1.f), shade(base, -0.35f), 2.5f);
    c.fill(circle(at({-8.f, -82.f}), 3.5f), palette::ink());
    c.fill(circle(at({8.f, -82.f}), 3.5f), palette::ink());
    c.fill(arc(at({0.f, -76.f}), 8.f, 100.f, 260.f, 3.f), palette::ink());
    c.fill(circle(at({-15.f, -74.f}), 4.f), hex("ff8a7a"), 0.6f);
    c.fill(circle(at({15.f, -74.f}), 4.f), hex("ff8a7a"), 0.6f);
}

void cloud(Canvas& c, Vec at, float s, float opacity)
{
    Shape shape = roundRect({at.x, at.y + 10.f * s}, 70.f * s, 18.f * s, 18.f * s);
    shape = unite(shape, circle({at.x - 30.f * s, at.y}, 26.f * s));
    shape = unite(shape, circle({at.x + 10.f * s, at.y - 12.f * s}, 34.f * s));
    shape = unite(shape, circle({at.x + 44.f * s, at.y + 4.f * s}, 22.f * s));
    c.fill(shape, hex("ffffff"), opacity);
}

} // namespace artgen

int main(int argc, char** argv)
{
    std::string out = CLASSBRIDGE_REPOSITORY_RES;
    std::string lectures;
    std::string font = std::string(CLASSBRIDGE_REPOSITORY_RES) + "/fonts/DejaVuSans.ttf";
    int movieFrames = 0;
    std::string movie;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--lectures" && i + 1 < argc) {
            lectures = argv[++i];
        } else if (a == "--font" && i + 1 < argc) {
            font = argv[++i];
        } else if (a == "--movie-frames" && i + 1 < argc) {
            movieFrames = std::atoi(argv[++i]);
            if (movieFrames < 1 || movieFrames > 1000) {
                std::fprintf(stderr, "artgen: --movie-frames takes 1 to 1000\n");
                return 2;
            }
        } else if (a == "--movie" && i + 1 < argc) {
            movie = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: artgen [--out DIR] [--lectures DIR] [--font FILE] [--movie-frames N [--movie NAME]]\n");
            return 2;
        }
    }
    if (!movie.empty() && movieFrames < 1) {
        std::fprintf(stderr, "artgen: --movie needs --movie-frames\n");
        return 2;
    }
    SDL_SetMainReady();
    artgen::setFontFile(font);
    std::string error;
    if (!artgen::textReady(error)) {
        std::fprintf(stderr, "artgen: %s\n", error.c_str());
        return 1;
    }
    if (lectures.empty())
        lectures = out == CLASSBRIDGE_REPOSITORY_RES ? CLASSBRIDGE_REPOSITORY_LECTURES : out + "/courseserver-lectures";
    artgen::Output output(out);
    artgen::Output lectureOutput(lectures);
    if (movieFrames > 0 && !movie.empty()) {
        if (!artgen::drawDemoMovie(output, movie, movieFrames) && !artgen::drawCourseMovie(output, movie, movieFrames)) {
            std::fprintf(stderr, "artgen: no movie named %s\n", movie.c_str());
            artgen::closeFonts();
            return 2;
        }
    } else if (movieFrames > 0) {
        artgen::drawLoginMovie(output, movieFrames);
    } else {
        artgen::drawInterface(output);
        artgen::drawHeads(output);
        artgen::drawAnimations(output);
        artgen::drawLoginScreens(output);
        artgen::drawLessonScreens(output);
        artgen::drawDemoLecture(output);
        artgen::drawRevealDemo(output);
        artgen::drawClassroomScreens(output);
        artgen::drawGameScreens(output);
        artgen::drawResourceScreens(output);
        artgen::drawCourseLectures(output, lectureOutput);
    }
    artgen::closeFonts();
    std::printf("artgen: %zu pictures written under %s\n", output.written().size(), out.c_str());
    if (!lectureOutput.written().empty())
        std::printf("artgen: %zu pictures written under %s\n", lectureOutput.written().size(), lectures.c_str());
    return output.failed() || lectureOutput.failed() ? 1 : 0;
}
