// layout-check: lists every node of a layout and reports its problems.
//
//   layout-check LAYOUT [--root DIR] [--clip NAME] [--quiet]
//
// --quiet prints the problems only. --clip plays that clip of the layout's
// timeline to its end first, so the boxes are those at the clip's end (a drawer
// slid open, a card come in).
// Each node is listed with its kind, name, tag, world box, touch and visible flags.
// Problems: duplicate names within one search scope, nodes outside the 1280 x 720
// design area, unknown kinds, skipped properties, and a layout that does not load.
// Exit code 0 without problems, 1 with problems, 2 for wrong arguments.
#include <cstdio>
#include <string>

#include "ToolSetup.h"
#include "cocos2d.h"
#include "editor/LayoutCheck.h"

int main(int argc, char** argv)
{
    std::string layoutArg, root;
    cocos2d::layout::CheckOptions options;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--root" && i + 1 < argc) {
            root = argv[++i];
        } else if (a == "--clip" && i + 1 < argc) {
            options.clip = argv[++i];
        } else if (a == "--quiet") {
            quiet = true;
        } else if (!a.empty() && a[0] != '-' && layoutArg.empty()) {
            layoutArg = a;
        } else {
            std::fprintf(stderr, "usage: layout-check LAYOUT [--root DIR] [--clip NAME] [--quiet]\n");
            return 2;
        }
    }
    if (layoutArg.empty()) {
        std::fprintf(stderr, "usage: layout-check LAYOUT [--root DIR] [--clip NAME] [--quiet]\n");
        return 2;
    }
    const std::string name = tools::prepareResources(layoutArg, root);
    tools::prepareFont("");
    // Missing images are problems of the content, but the loader's own log lines
    // would interleave with the listing: they are gathered and printed at the end.
    std::string logged;
    cocos2d::LogCapture::setSink([&](const std::string& line) { logged += "  log: " + line + "\n"; });
    cocos2d::layout::CheckReport report = cocos2d::layout::checkLayoutFile(name, options);
    cocos2d::AutoreleasePool::getInstance()->clear();
    cocos2d::LogCapture::setSink(nullptr);

    std::string text;
    if (quiet) {
        for (const std::string& p : report.problems) text += p + "\n";
    } else {
        text = cocos2d::layout::formatReport(report);
    }
    std::fputs(text.c_str(), stdout);
    if (!logged.empty()) std::fprintf(stdout, "engine log:\n%s", logged.c_str());
    return report.ok() ? 0 : 1;
}
