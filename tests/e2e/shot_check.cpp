// Checks X server screenshots (xwd dumps) of the program's window for the
// end-to-end test.
//
//   shot_check login SHOT.xwd X Y W H   the login screen is up: the picture is not
//                                       blank and the login button (the design box
//                                       X, Y, W x H from the layout) is drawn there
//   shot_check keyboard SHOT.xwd LOGIN.xwd X Y W H
//                                       the on-screen keyboard is open: its pale
//                                       key panel (design box X, Y, W x H) is drawn
//                                       where the login screenshot showed other
//                                       things
//   shot_check movie SHOT.xwd LOGIN.xwd the login movie plays: the picture differs
//                                       from the login screenshot and is mostly the
//                                       movie's warm sunrise colours
//   shot_check ended SHOT.xwd           the movie has left the screen: at most a
//                                       tenth of the picture is in its colours
//   shot_check ppm SHOT.xwd OUT.ppm     writes the screenshot as a PPM picture
//   shot_check match SHOT.xwd REF X Y W H [TOLERANCE]
//                                       the design box X, Y, W x H looks as in REF:
//                                       the mean difference per colour channel
//                                       (0-255) is at most TOLERANCE (default 16)
//   shot_check differs SHOT.xwd REF X Y W H [TOLERANCE]
//                                       the design box looks otherwise than in REF:
//                                       the mean difference is above TOLERANCE
//   shot_check drawn SHOT.xwd X Y W H   the design box holds a drawn picture, not a
//                                       flat fill: several colours, and a spread of
//                                       brightness
//
// REF is an earlier screenshot (.xwd) or a picture (.png), such as one that
// layout-preview draws of a layout at the design size; each picture is mapped to
// the design area on its own, so a preview of 1280 x 720 compares with a screen
// of another size. Both modes print the measured difference.
//
// Design coordinates have their origin at the bottom-left corner of the
// 1280 x 720 design area, which is fitted into the screen as the program's
// show-all policy does. Exit status: 0 passed, 1 failed, 2 unreadable input.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

// Only SDL_image is used, never SDL's own entry point.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_image.h>

#include "support/XwdShot.h"

namespace {

using cbtest::xwd::Shot;
using cbtest::xwd::readXwd;

// The design area inside the screen (show-all: scaled to fit, centred).
struct DesignArea {
    float scale, left, top;
    explicit DesignArea(const Shot& s)
        : scale(std::min(s.w / 1280.f, s.h / 720.f)), left((s.w - 1280.f * scale) / 2.f),
          top((s.h - 720.f * scale) / 2.f)
    {
    }
    int x(float dx) const { return static_cast<int>(std::lround(left + dx * scale)); }
    int y(float dy) const { return static_cast<int>(std::lround(top + (720.f - dy) * scale)); }
};

bool green(const uint8_t* p) { return p[1] > p[0] + 30 && p[1] > p[2] + 10; }
// The key panel and its keys: pale grey-blue and white.
bool pale(const uint8_t* p) { return std::min({p[0], p[1], p[2]}) >= 180 && p[2] >= p[0]; }
// The movie's sky, sun and hills: orange to pale yellow.
bool warm(const uint8_t* p) { return p[0] >= 190 && p[1] >= 80 && p[1] <= 245 && p[2] <= 190 && p[0] > p[1] && p[1] > p[2]; }

// Share of the pixels of a design rectangle for which the test holds.
template <class Test>
float share(const Shot& s, const DesignArea& a, float x0, float y0, float x1, float y1, Test test)
{
    int hit = 0, all = 0;
    for (int y = a.y(y1); y < a.y(y0); ++y)
        for (int x = a.x(x0); x < a.x(x1); ++x, ++all)
            hit += test(s.at(x, y)) ? 1 : 0;
    return all ? static_cast<float>(hit) / all : 0.f;
}

bool report(const char* what, bool ok, const std::string& detail)
{
    std::printf("%-34s %s  %s\n", what, ok ? "ok" : "WRONG", detail.c_str());
    return ok;
}

std::string number(const char* format, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

bool notBlank(const Shot& s)
{
    std::set<uint32_t> colours;
    double sum = 0, sum2 = 0;
    const std::size_t n = static_cast<std::size_t>(s.w) * s.h;
    for (std::size_t i = 0; i < n; i += 7) {
        const uint8_t* p = s.rgb.data() + i * 3;
        colours.insert((uint32_t(p[0] >> 3) << 10) | (uint32_t(p[1] >> 3) << 5) | (p[2] >> 3));
        const double lum = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
        sum += lum;
        sum2 += lum * lum;
    }
    const double m = n ? sum / ((n + 6) / 7) : 0, var = n ? sum2 / ((n + 6) / 7) - m * m : 0;
    const double dev = std::sqrt(std::max(0.0, var));
    return report("not blank", colours.size() >= 64 && dev > 10.0,
                  std::to_string(colours.size()) + " colours, brightness spread " + number("%.1f", dev));
}

int checkLogin(const Shot& s, float bx, float by, float bw, float bh)
{
    const DesignArea a(s);
    bool ok = notBlank(s);
    // The button's body left of its centred title, and a strip just left of the
    // button, which must not be the button's colour.
    const float cy = by + bh * 0.5f;
    const float inside = share(s, a, bx + 16.f, cy - 10.f, bx + bw * 0.22f, cy + 10.f, green);
    const float outside = share(s, a, bx - 40.f, cy - 10.f, bx - 12.f, cy + 10.f, green);
    ok &= report("login button drawn in its box", inside >= 0.7f, number("%.0f %% of its body green", inside * 100));
    ok &= report("nothing green left of the button", outside <= 0.1f, number("%.0f %% green", outside * 100));
    return ok ? 0 : 1;
}

// Mean difference per channel (0-255) between two screenshots inside a design rectangle.
double difference(const Shot& s, const Shot& t, float x0, float y0, float x1, float y1)
{
    const DesignArea a(s);
    double sum = 0;
    long count = 0;
    for (int y = a.y(y1); y < a.y(y0); ++y)
        for (int x = a.x(x0); x < a.x(x1); ++x, ++count)
            for (int c = 0; c < 3; ++c) sum += std::abs(int(s.at(x, y)[c]) - int(t.at(x, y)[c]));
    return count ? sum / (3.0 * count) : 0.0;
}

int checkKeyboard(const Shot& s, const Shot& login, float bx, float by, float bw, float bh)
{
    const DesignArea a(s);
    const float x0 = bx + 10.f, y0 = by + 10.f, x1 = bx + bw - 10.f, y1 = by + bh - 10.f;
    const float light = share(s, a, x0, y0, x1, y1, pale);
    const double diff = difference(s, login, x0, y0, x1, y1);
    bool ok = report("key panel drawn in its box", light >= 0.75f, number("%.0f %% of it pale", light * 100));
    ok &= report("key panel over the login screen", diff > 12.0, number("mean difference %.1f", diff));
    return ok ? 0 : 1;
}

int checkMovie(const Shot& s, const Shot& login)
{
    if (s.w != login.w || s.h != login.h) {
        std::fprintf(stderr, "the screenshots differ in size\n");
        return 2;
    }
    const DesignArea a(s);
    bool ok = notBlank(s);
    double diff = 0;
    for (std::size_t i = 0; i < s.rgb.size(); ++i) diff += std::abs(int(s.rgb[i]) - int(login.rgb[i]));
    diff /= static_cast<double>(s.rgb.size());
    ok &= report("changed from the login screen", diff > 25.0, number("mean difference %.1f", diff));
    const float warmShare = share(s, a, 0.f, 0.f, 1280.f, 720.f, warm);
    ok &= report("the movie's warm colours", warmShare >= 0.5f, number("%.0f %% warm", warmShare * 100));
    return ok ? 0 : 1;
}

int checkEnded(const Shot& s)
{
    const DesignArea a(s);
    const float warmShare = share(s, a, 0.f, 0.f, 1280.f, 720.f, warm);
    return report("the movie gone", warmShare <= 0.1f, number("%.0f %% warm", warmShare * 100)) ? 0 : 1;
}

int writePpm(const Shot& s, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << s.w << " " << s.h << "\n255\n";
    out.write(reinterpret_cast<const char*>(s.rgb.data()), static_cast<std::streamsize>(s.rgb.size()));
    return out ? 0 : 2;
}

// An earlier screenshot, or any picture SDL_image reads (a PNG preview), as RGB rows.
bool readReference(const std::string& path, Shot& out)
{
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".xwd") == 0) return readXwd(path, out);
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return false;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    if (!rgb) return false;
    out.w = rgb->w;
    out.h = rgb->h;
    out.rgb.resize(static_cast<std::size_t>(out.w) * out.h * 3u);
    const auto* pixels = static_cast<const uint8_t*>(rgb->pixels);
    for (int y = 0; y < out.h; ++y)
        std::memcpy(out.rgb.data() + static_cast<std::size_t>(y) * out.w * 3u, pixels + static_cast<std::size_t>(y) * rgb->pitch,
                    static_cast<std::size_t>(out.w) * 3u);
    SDL_FreeSurface(rgb);
    return out.w > 0 && out.h > 0;
}

// Mean difference per channel inside a design box, each picture mapped to the
// design area on its own: every screen pixel of the box against the reference
// pixel at the same design point.
double boxDifference(const Shot& s, const Shot& ref, float bx, float by, float bw, float bh)
{
    const DesignArea a(s), r(ref);
    double sum = 0;
    long count = 0;
    for (int y = a.y(by + bh); y < a.y(by); ++y) {
        for (int x = a.x(bx); x < a.x(bx + bw); ++x, ++count) {
            const float dx = (x + 0.5f - a.left) / a.scale;
            const float dy = 720.f - (y + 0.5f - a.top) / a.scale;
            const uint8_t* p = s.at(x, y);
            const uint8_t* q = ref.at(static_cast<int>(r.left + dx * r.scale), static_cast<int>(r.top + (720.f - dy) * r.scale));
            for (int c = 0; c < 3; ++c) sum += std::abs(int(p[c]) - int(q[c]));
        }
    }
    return count ? sum / (3.0 * count) : 0.0;
}

int checkBox(bool wantMatch, const Shot& s, const Shot& ref, float bx, float by, float bw, float bh, double tolerance)
{
    const double diff = boxDifference(s, ref, bx, by, bw, bh);
    const std::string detail = number("mean difference %.1f", diff) + number(" (tolerance %.1f)", tolerance) +
                               number(" in the box at %.0f", bx) + number(", %.0f", by) + number(", %.0f", bw) +
                               number(" x %.0f", bh);
    const bool ok = wantMatch ? diff <= tolerance : diff > tolerance;
    return report(wantMatch ? "the box matches the reference" : "the box differs from the reference", ok, detail) ? 0
                                                                                                                  : 1;
}

// A picture in the box, not one flat colour (a background, an empty area): at
// least 8 colours (5 bits a channel) and a brightness spread above 6.
int checkDrawn(const Shot& s, float bx, float by, float bw, float bh)
{
    const DesignArea a(s);
    std::set<uint32_t> colours;
    double sum = 0, sum2 = 0;
    long count = 0;
    for (int y = std::max(0, a.y(by + bh)); y < std::min(s.h, a.y(by)); ++y) {
        for (int x = std::max(0, a.x(bx)); x < std::min(s.w, a.x(bx + bw)); ++x, ++count) {
            const uint8_t* p = s.at(x, y);
            colours.insert((uint32_t(p[0] >> 3) << 10) | (uint32_t(p[1] >> 3) << 5) | (p[2] >> 3));
            const double lum = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
            sum += lum;
            sum2 += lum * lum;
        }
    }
    const double m = count ? sum / count : 0, var = count ? sum2 / count - m * m : 0;
    const double dev = std::sqrt(std::max(0.0, var));
    const bool ok = count > 0 && colours.size() >= 8 && dev > 6.0;
    return report("a picture is drawn in the box", ok,
                  std::to_string(colours.size()) + " colours, brightness spread " + number("%.1f", dev) +
                      number(" in the box at %.0f", bx) + number(", %.0f", by) + number(", %.0f", bw) +
                      number(" x %.0f", bh))
               ? 0
               : 1;
}

int usage()
{
    std::fprintf(stderr, "usage: shot_check login SHOT.xwd X Y W H | keyboard SHOT.xwd LOGIN.xwd X Y W H | movie SHOT.xwd LOGIN.xwd | ended SHOT.xwd | ppm SHOT.xwd OUT.ppm | match|differs SHOT.xwd REF X Y W H [TOLERANCE] | drawn SHOT.xwd X Y W H\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return usage();
    const std::string mode = argv[1];
    Shot shot;
    if (!readXwd(argv[2], shot)) {
        std::fprintf(stderr, "cannot read the screenshot %s\n", argv[2]);
        return 2;
    }
    if (mode == "login" && argc == 7) {
        return checkLogin(shot, std::strtof(argv[3], nullptr), std::strtof(argv[4], nullptr),
                          std::strtof(argv[5], nullptr), std::strtof(argv[6], nullptr));
    }
    if (mode == "keyboard" && argc == 8) {
        Shot login;
        if (!readXwd(argv[3], login) || login.w != shot.w || login.h != shot.h) {
            std::fprintf(stderr, "cannot read a matching screenshot %s\n", argv[3]);
            return 2;
        }
        return checkKeyboard(shot, login, std::strtof(argv[4], nullptr), std::strtof(argv[5], nullptr),
                             std::strtof(argv[6], nullptr), std::strtof(argv[7], nullptr));
    }
    if (mode == "movie" && argc == 4) {
        Shot login;
        if (!readXwd(argv[3], login)) {
            std::fprintf(stderr, "cannot read the screenshot %s\n", argv[3]);
            return 2;
        }
        return checkMovie(shot, login);
    }
    if (mode == "ended" && argc == 3) return checkEnded(shot);
    if (mode == "drawn" && argc == 7) {
        return checkDrawn(shot, std::strtof(argv[3], nullptr), std::strtof(argv[4], nullptr),
                          std::strtof(argv[5], nullptr), std::strtof(argv[6], nullptr));
    }
    if (mode == "ppm" && argc == 4) return writePpm(shot, argv[3]);
    if ((mode == "match" || mode == "differs") && (argc == 8 || argc == 9)) {
        Shot ref;
        if (!readReference(argv[3], ref)) {
            std::fprintf(stderr, "cannot read the reference %s\n", argv[3]);
            return 2;
        }
        const double tolerance = argc == 9 ? std::strtod(argv[8], nullptr) : 16.0;
        return checkBox(mode == "match", shot, ref, std::strtof(argv[4], nullptr), std::strtof(argv[5], nullptr),
                        std::strtof(argv[6], nullptr), std::strtof(argv[7], nullptr), tolerance);
    }
    return usage();
}
