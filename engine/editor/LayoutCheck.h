// Checks of loaded layouts, shared by the layout-check tool and content tests:
// a listing of every node and the problems found in the tree.
//
// Problems reported:
//  - two nodes of one name in one search scope. A scope belongs to the nearest
//    named ancestor (or the root): the program finds a node by searching breadth-first
//    from such an ancestor, so names may repeat under differently named parents
//    ("IconFrame1/IconImg", "IconFrame2/IconImg") but not within one scope;
//  - a node named like one of its ancestors (a search from the ancestor finds the
//    ancestor itself);
//  - a node with an area whose world box lies entirely outside the design area;
//  - for files: the load failure, unknown kinds and skipped properties.
#pragma once

#include <string>
#include <vector>

#include "base/Math.h"

namespace cocos2d {

class Node;

namespace layout {

struct NodeReport {
    std::string path;  // child indices from the root: "root/2/0"
    int depth = 0;     // the root is 0
    std::string kind;  // class of the node: "Button", "Sprite", "Node", ...
    std::string name;
    int tag = -1;
    int actionTag = -1;
    Rect worldBox;
    bool widget = false;
    bool touchEnabled = false;  // widgets only
    bool visible = true;        // the node's own flag
    bool shown = true;          // the node and every ancestor visible
    Node* node = nullptr;
};

struct CheckOptions {
    Rect designArea{0.f, 0.f, 1280.f, 720.f};
    bool checkDuplicates = true;
    bool checkOutside = true;
    // For files: a clip of the layout's timeline played to its end before the tree
    // is checked, so the boxes are those at the clip's end ("" for none). A clip the
    // timeline lacks is a problem.
    std::string clip;
};

struct CheckReport {
    std::vector<NodeReport> nodes;  // depth-first, in child order
    std::vector<std::string> problems;
    bool ok() const { return problems.empty(); }
    const NodeReport* find(const std::string& name) const;
};

// The class name of a node as layout files call its kind.
std::string kindOf(const Node* node);

CheckReport checkTree(Node* root, const CheckOptions& options = CheckOptions());
// Loads the layout (registered ones first), plays the options' clip when one is
// named and checks the tree; a layout that does not load, or lacks the clip, gives
// one problem and no nodes.
CheckReport checkLayoutFile(const std::string& filename, const CheckOptions& options = CheckOptions());

// The tool's text: one line per node, indented by depth, then the problems.
std::string formatReport(const CheckReport& report);

} // namespace layout
} // namespace cocos2d
