// layout-preview: draws a layout file to a PNG, optionally after playing a clip.
//
//   layout-preview LAYOUT OUT.png [--clip NAME] [--time SECONDS] [--show NAME]... [--root DIR] [--font FILE]
//
// The picture is the 1280 x 720 design area. --root is the resource folder the
// layout's images are found in (default: the layout file's folder). Without
// --time a named clip is played to its end. --show, as often as needed, draws
// every node of that name although the file hides it (a panel the program shows).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ToolSetup.h"
#include "cocos2d.h"
#include "editor/LayoutPreview.h"

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: layout-preview LAYOUT OUT.png [--clip NAME] [--time SECONDS] [--show NAME]... [--root DIR] "
                 "[--font FILE]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string layoutArg, output, root, font;
    cocos2d::layout::PreviewOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--clip" && hasValue) {
            options.clip = argv[++i];
        } else if (a == "--time" && hasValue) {
            char* end = nullptr;
            options.seconds = std::strtof(argv[++i], &end);
            if (!end || *end != '\0' || !(options.seconds >= 0.f) || options.seconds > 1e6f) {
                std::fprintf(stderr, "layout-preview: --time takes a number of seconds from 0\n");
                return 2;
            }
        } else if (a == "--show" && hasValue) {
            options.show.push_back(argv[++i]);
        } else if (a == "--root" && hasValue) {
            root = argv[++i];
        } else if (a == "--font" && hasValue) {
            font = argv[++i];
        } else if (!a.empty() && a[0] == '-') {
            return usage();
        } else if (layoutArg.empty()) {
            layoutArg = a;
        } else if (output.empty()) {
            output = a;
        } else {
            return usage();
        }
    }
    if (layoutArg.empty() || output.empty()) return usage();
    if (options.seconds >= 0.f && options.clip.empty()) {
        std::fprintf(stderr, "layout-preview: --time needs --clip\n");
        return 2;
    }

    const std::string name = tools::prepareResources(layoutArg, root);
    tools::prepareFont(font);
    cocos2d::Picture picture;
    std::string error;
    const bool drawn = cocos2d::layout::renderPreview(name, options, picture, error);
    cocos2d::AutoreleasePool::getInstance()->clear();
    if (!drawn) {
        std::fprintf(stderr, "layout-preview: %s: %s\n", layoutArg.c_str(), error.c_str());
        return 1;
    }
    if (!cocos2d::Screenshot::savePNG(picture, output)) {
        std::fprintf(stderr, "layout-preview: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
