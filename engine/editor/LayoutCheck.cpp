/*
 * Walks a built node tree depth-first, records one entry per node and collects problem lines for
 * clashing names and for boxes outside the design area. A file check loads a description, builds
 * nodes from it, plays a clip if one is asked for, and then hands the root to the same tree check
 * that serves callers with a live tree. Load, build and clip failures return early with one
 * problem and no nodes. The report is plain data, which the formatter turns into text without
 * looking at the nodes again.
 */
#include "editor/LayoutCheck.h"

#include <map>
#include <sstream>

#include "base/Log.h"
#include "base/StringUtils.h"
#include "editor/CSLoader.h"
#include "editor/LayoutPreview.h"
#include "render/Sprite.h"
#include "scene/Node.h"
#include "ui/CocosGUI.h"

namespace cocos2d {
namespace layout {

namespace {

// State of one walk. Options and report are references, so both must outlive it.
struct Walker {
    const CheckOptions& options;
    CheckReport& report;
    // Per scope owner: the first node of each name.
    std::map<const Node*, std::map<std::string, std::string>> scopes;
    // The path from the root down to the parent of the node being visited; the push and pop around
    // the child loop keep it so.
    std::vector<const Node*> ancestors;

    void visit(Node* n, const std::string& path, int depth, const Node* scopeOwner, bool parentShown)
    {
        NodeReport r;
        r.path = path;
        r.depth = depth;
        r.kind = kindOf(n);
        r.name = n->getName();
        r.tag = n->getTag();
        r.actionTag = n->getActionTag();
        // The box is axis-aligned, so a turned node gets a larger one: 100 x 100 rotated by 45
        // degrees gives about 141 x 141.
        r.worldBox = RectApplyTransform(Rect(Vec2::ZERO, n->getContentSize()), n->getNodeToWorldTransform());
        auto* w = dynamic_cast<ui::Widget*>(n);
        r.widget = w != nullptr;
        r.touchEnabled = w && w->isTouchEnabled();
        r.visible = n->isVisible();
        r.shown = parentShown && r.visible;
        r.node = n;
        report.nodes.push_back(r);

        const std::string label = path + (r.name.empty() ? "" : " \"" + r.name + "\"");
        if (options.checkDuplicates && !r.name.empty()) {
            // The root comes with no owner, so its name enters no scope; a descendant repeating it
            // is caught by the ancestor test below.
            if (scopeOwner) {
                auto& names = scopes[scopeOwner];
                // emplace() keeps an existing entry, so a third node of the same name is also
                // reported against the first one's path.
                auto [it, fresh] = names.emplace(r.name, path);
                if (!fresh)
                    report.problems.push_back("duplicate name \"" + r.name + "\" in one search scope: " + it->second +
                                              " and " + path);
            }
            for (const Node* a : ancestors) {
                if (a->getName() == r.name) {
                    report.problems.push_back("node " + label + " has the name of one of its ancestors");
                    break;
                }
            }
        }
        // Nodes without an area, such as plain grouping nodes of size zero, are not judged.
        if (options.checkOutside && r.worldBox.size.width > 0.f && r.worldBox.size.height > 0.f) {
            const Rect& a = options.designArea;
            const Rect& b = r.worldBox;
            // Touching edges count as outside: with the default area a box starting at x = 1280 is
            // reported, one starting at 1279 is not on that account.
            if (b.getMaxX() <= a.getMinX() || b.getMinX() >= a.getMaxX() || b.getMaxY() <= a.getMinY() ||
                b.getMinY() >= a.getMaxY())
                report.problems.push_back("node " + label + " lies outside the design area");
        }

        // A named node opens a scope for its descendants, an unnamed one passes on its own. If
        // root/0 is unnamed, its child "A" therefore clashes with a root/1 named "A".
        const Node* childScope = (!r.name.empty() || depth == 0) ? n : scopeOwner;
        ancestors.push_back(n);
        const auto& children = n->getChildren();
        for (std::size_t i = 0; i < children.size(); ++i)
            visit(children.at(i), path + "/" + std::to_string(i), depth + 1, childScope, r.shown);
        ancestors.pop_back();
    }
};

std::string num(float f)
{
    std::ostringstream s;
    s << f;
    return s.str();
}

} // namespace

const NodeReport* CheckReport::find(const std::string& name) const
{
    // Repeated names yield the first node in depth-first order. The pointer leads into the
    // report's vector and is valid no longer than that vector stays unchanged.
    for (const NodeReport& r : nodes) {
        if (r.name == name) return &r;
    }
    return nullptr;
}

std::string kindOf(const Node* node)
{
    if (!node) return "";
    // The first cast that succeeds wins, so derived classes must be tested before Widget, which
    // would match them too.
    if (dynamic_cast<const ui::TextField*>(node)) return "TextField";
    if (dynamic_cast<const ui::Text*>(node)) return "Text";
    if (dynamic_cast<const ui::Button*>(node)) return "Button";
    if (dynamic_cast<const ui::ImageView*>(node)) return "ImageView";
    if (dynamic_cast<const ui::LoadingBar*>(node)) return "LoadingBar";
    if (dynamic_cast<const ui::Slider*>(node)) return "Slider";
    if (dynamic_cast<const ui::Layout*>(node)) return "Layout";
    if (dynamic_cast<const ui::Widget*>(node)) return "Widget";
    if (dynamic_cast<const Sprite*>(node)) return "Sprite";
    return "Node";
}

CheckReport checkTree(Node* root, const CheckOptions& options)
{
    CheckReport report;
    if (!root) return report;
    Walker w{options, report, {}, {}};
    // The root is a scope of its own: nothing searches above it.
    w.visit(root, "root", 0, nullptr, true);
    return report;
}

CheckReport checkLayoutFile(const std::string& filename, const CheckOptions& options)
{
    LayoutDesc desc;
    std::string error;
    std::vector<std::string> notes;
    if (!CSLoader::loadLayout(filename, desc, error, &notes)) {
        CheckReport report;
        report.problems.push_back("cannot load \"" + filename + "\": " + error);
        return report;
    }
    Node* root = CSLoader::createNodeFromLayout(desc);
    if (!root) {
        CheckReport report;
        report.problems.push_back("cannot build \"" + filename + "\"");
        return report;
    }
    RefGuard keep(root);
    if (!options.clip.empty() && !playClip(root, desc, options.clip, -1.f, error)) {
        CheckReport report;
        report.problems.push_back("cannot play \"" + options.clip + "\" of \"" + filename + "\": " + error);
        return report;
    }
    CheckReport report = checkTree(root, options);
    // The nodes die with the guard; the report keeps no pointers to them.
    for (NodeReport& r : report.nodes) r.node = nullptr;
    // Loader notes come first and count as problems, so a file whose sole flaw is a skipped
    // property is not ok().
    report.problems.insert(report.problems.begin(), notes.begin(), notes.end());
    return report;
}

std::string formatReport(const CheckReport& report)
{
    std::string out;
    for (const NodeReport& r : report.nodes) {
        out += std::string(static_cast<std::size_t>(r.depth) * 2, ' ');
        out += r.kind;
        out += " \"" + r.name + "\"";
        out += " tag=" + std::to_string(r.tag);
        if (r.actionTag != -1) out += " actionTag=" + std::to_string(r.actionTag);
        out += " box=(" + num(r.worldBox.origin.x) + ", " + num(r.worldBox.origin.y) + ", " +
               num(r.worldBox.size.width) + " x " + num(r.worldBox.size.height) + ")";
        out += r.widget ? (r.touchEnabled ? " touch=on" : " touch=off") : " touch=-";
        out += r.visible ? (r.shown ? " visible=yes" : " visible=yes(hidden parent)") : " visible=no";
        out += "  [" + r.path + "]\n";
    }
    if (report.problems.empty()) {
        out += "no problems\n";
    } else {
        out += std::to_string(report.problems.size()) + (report.problems.size() == 1 ? " problem:\n" : " problems:\n");
        for (const std::string& p : report.problems) out += "  " + p + "\n";
    }
    return out;
}

} // namespace layout
} // namespace cocos2d
