#!/usr/bin/env python3
"""Writes the layouts of the direction pages, res/csb/Topic801.csb ... Topic804.csb.

801-803 share one 3 x 3 board on the left: the cells "PosNode<column><row>"
(column from the left, row from the top, both counted from 1) carry 30000 + the
cell's value, (row - 1) * 3 + column, so the first cell holds 1. The walker
"OperImg1" starts on "PosNode11". The direction buttons "DirImg1" ... lie in one
row that the page spreads over "Layout1" at the lower right. 801 and 802 hold the
path pieces "AnswerImg<a><b>" between neighbouring cells a and b, both ways,
hidden, with their pictures in the file; 802 also has the diagonal ones. 803
holds pictures "ContImg1" ... lying exactly on cells and the places "AniImg1" ...
of their animations. 804 is a pad of four answer buttons tagged 40000 + answer.

Every item is a direct child of the root at the origin, as the page's moves and
spreads need. Each run rewrites the four files.

    python3 tools/walk_layouts.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "res", "csb")

# The board: cell (c, r) at (CELL_X[c - 1], CELL_Y[r - 1]).
CELL_X = [260, 400, 540]
CELL_Y = [460, 330, 200]
BOARD_CENTRE = (400, 330)


def value(c, r):
    return (r - 1) * 3 + c


def place(v):
    c, r = (v - 1) % 3 + 1, (v - 1) // 3 + 1
    return CELL_X[c - 1], CELL_Y[r - 1]


def item(kind, name, pos, size=None, tag=None, visible=None, extra=""):
    parts = ['"kind": "%s"' % kind, '"name": "%s"' % name]
    if tag is not None:
        parts.append('"tag": %d' % tag)
    parts.append('"pos": [%g, %g]' % pos)
    if size is not None:
        parts.append('"size": [%g, %g]' % size)
    if visible is not None:
        parts.append('"visible": %s' % ("true" if visible else "false"))
    if extra:
        parts.append(extra)
    return "    {" + ", ".join(parts) + "}"


def play_button(pos):
    x, y = pos
    return [
        item("ImageView", "LoadingBarBg", (x, y - 78), (160, 28), extra='"image": "ui/Lesson/PlayBarTrack.png"'),
        item("LoadingBar", "LoadingBar", (x, y - 78), (152, 20),
             extra='"image": "ui/Lesson/PlayBar.png", "percent": 0'),
        item("Button", "PlayBtn", (x, y), (100, 100),
             extra='"normal": "ui/Lesson/PlayBtn.png", "pressed": "ui/Lesson/PlayBtnDown.png", '
                   '"disabled": "ui/Lesson/PlayBtnOff.png"'),
    ]


def piece_image(a, b):
    (ax, ay), (bx, by) = place(a), place(b)
    if ay == by:
        return "ui/Lesson/PathH.png", (140, 24)
    if ax == bx:
        return "ui/Lesson/PathV.png", (24, 130)
    # A diagonal falling to the right on the screen, or rising.
    falling = (bx - ax) * (by - ay) < 0
    return ("ui/Lesson/PathFall.png" if falling else "ui/Lesson/PathRise.png"), (140, 130)


def neighbours(diagonals):
    pairs = []
    for a in range(1, 10):
        for b in range(1, 10):
            ca, ra = (a - 1) % 3, (a - 1) // 3
            cb, rb = (b - 1) % 3, (b - 1) // 3
            dc, dr = abs(ca - cb), abs(ra - rb)
            if a == b or dc > 1 or dr > 1:
                continue
            if dc == 1 and dr == 1 and not diagonals:
                continue
            pairs.append((a, b))
    return pairs


def board_items(model, buttons, layout_width):
    items = [
        item("Layout", "Layout1", (700, 110), (layout_width, 140), extra='"anchor": [0, 0]'),
        item("ImageView", "BoardBg", BOARD_CENTRE, (480, 420), extra='"image": "ui/Lesson/WalkBoard.png"'),
    ]
    for r in range(1, 4):
        for c in range(1, 4):
            items.append(item("Node", "PosNode%d%d" % (c, r), (CELL_X[c - 1], CELL_Y[r - 1]),
                              tag=30000 + value(c, r)))
    if model in (801, 802):
        for a, b in neighbours(model == 802):
            (ax, ay), (bx, by) = place(a), place(b)
            image, size = piece_image(a, b)
            items.append(item("ImageView", "AnswerImg%d%d" % (a, b), ((ax + bx) / 2, (ay + by) / 2), size,
                              visible=False, extra='"image": "%s"' % image))
    if model == 803:
        # Pictures on cells 3, 7 and 9; the topic shows those it names.
        for k, v in enumerate((3, 7, 9), start=1):
            items.append(item("ImageView", "ContImg%d" % k, place(v), (100, 100), visible=False))
        for k in range(1, 4):
            items.append(item("ImageView", "AniImg%d" % k, (930, 420), (160, 160), visible=False))
    items.append(item("ImageView", "OperImg1", place(1), (100, 100), visible=False))
    size = 64 if buttons > 4 else 100
    for k in range(1, buttons + 1):
        items.append(item("ImageView", "DirImg%d" % k, (700 + 60 * k, 180), (size, size), visible=False))
    items += play_button((760, 480))
    items.append(item("ImageView", "ResultImg1", (1120, 420), (200, 200), visible=False))
    return items


def quiz_items():
    items = [item("Layout", "Layout1", (140, 110), (1000, 440), extra='"anchor": [0, 0]')]
    # DirImg k stands for the direction k - 1 and answers k.
    pad = {1: (480, 320), 2: (800, 320), 3: (640, 450), 4: (640, 190)}
    for k in range(1, 5):
        items.append(item("ImageView", "DirImg%d" % k, pad[k], (120, 120), tag=40000 + k, visible=False))
    items += play_button((240, 400))
    items.append(item("ImageView", "ResultImg1", (1080, 430), (200, 200), visible=False))
    return items


NOTES = {
    801: "Model 801, a walk over the board judged on Confirm. Four direction buttons (left,\n"
         "  // right, up, down) in a row at the lower right; the path pieces between\n"
         "  // neighbouring cells, left and right or up and down, both ways.",
    802: "Model 802, a walk over the board judged on Confirm, with eight direction buttons\n"
         "  // (the diagonals too) and path pieces between every pair of neighbouring cells.",
    803: "Model 803, a walk to the right picture. Pictures lie exactly on cells 3, 7 and 9;\n"
         "  // an answer's animation plays at \"AniImg<n>\", right of the board.",
    804: "Model 804, a listening quiz: \"PlayBtn\" asks the question, the four buttons of the\n"
         "  // pad (left, right, up, down) answer 1 to 4.",
}

COMMON = ("  // Every item is a direct child of the root at the origin; the families are hidden\n"
          "  // until a topic's pictures show them. \"ResultImg1\" on the right holds the answer\n"
          "  // picture. Written by tools/walk_layouts.py.\n")


def write(model, items):
    text = "{\n  \"version\": 1,\n  // " + NOTES[model] + "\n" + COMMON
    text += '  "root": {"kind": "Node", "name": "Topic%d", "children": [\n' % model
    text += ",\n".join(items) + "\n  ]}\n}\n"
    with open(os.path.join(OUT, "Topic%d.csb" % model), "w") as f:
        f.write(text)


def main():
    write(801, board_items(801, 4, 540))
    write(802, board_items(802, 8, 540))
    write(803, board_items(803, 4, 540))
    write(804, quiz_items())


if __name__ == "__main__":
    main()
