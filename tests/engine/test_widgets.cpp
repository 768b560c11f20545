// The ui widgets: touch sequences and highlight, listener slots, hit tests through
// transforms and clipping, re-entrant removal, size adaptation, clones, text entry,
// loading bars, sliders and the image each button state shows.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/Images.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cbtest;
using ui::Widget;

namespace {

// Turns a touch phase into the word the event lists are compared with. Every value other than
// BEGAN, MOVED and ENDED falls to the default, so a new enumerator would also read as "canceled".
const char* phase(Widget::TouchEventType t)
{
    switch (t) {
    case Widget::TouchEventType::BEGAN: return "began";
    case Widget::TouchEventType::MOVED: return "moved";
    case Widget::TouchEventType::ENDED: return "ended";
    default: return "canceled";
    }
}

// Records every draw call in world space: the texture's file, the covered box and the
// covered part of the texture (u, v in 0..1).
struct DrawLog : Renderer {
    struct Quad {
        std::string file;
        Rect world;
        Rect uv;
    };
    // One entry per draw call that has vertices, in call order, so the tests use the size of this
    // list as the number of things drawn in a frame.
    std::vector<Quad> quads;

    // Folds all vertices of a call into one axis-aligned box and one texture range. The index list
    // is ignored, so vertices it doesn't refer to still count, and a rotated quad is logged as its
    // bounding box.
    void drawTriangles(Texture2D* texture, const V3F_C4B_T2F* v, int count, const unsigned short*, int,
                       const Mat4& transform, const BlendFunc&) override
    {
        // A call without vertices would leave the start values below untouched and log a box with
        // a width of about -2e9. It would also upset the tests that count quads.
        if (count <= 0) return;
        // Minima start very high and maxima very low, so the first vertex replaces all of them
        // whatever its sign.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f, u0 = 1e9f, v0 = 1e9f, u1 = -1e9f, v1 = -1e9f;
        for (int i = 0; i < count; ++i) {
            const Vec2 p = transform.transformPoint(Vec2(v[i].vertices.x, v[i].vertices.y));
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            u0 = std::min(u0, v[i].texCoords.u), u1 = std::max(u1, v[i].texCoords.u);
            v0 = std::min(v0, v[i].texCoords.v), v1 = std::max(v1, v[i].texCoords.v);
        }
        std::string file = texture ? texture->getPath() : std::string();
        // Keeps the part after the last slash: "a/b.png" gives "b.png". Without a slash
        // find_last_of returns npos, and npos + 1 wraps to 0, so the whole name stays. A draw
        // without a texture logs an empty name.
        file = file.substr(file.find_last_of('/') + 1);
        quads.push_back({file, Rect(x0, y0, x1 - x0, y1 - y0), Rect(u0, v0, u1 - u0, v1 - v0)});
    }
};

// Compares with a tolerance because the logged sizes are differences of transformed floats and
// seldom come out exact.
void expectRect(const Rect& r, float x, float y, float w, float h)
{
    EXPECT_NEAR(r.origin.x, x, 1e-3f);
    EXPECT_NEAR(r.origin.y, y, 1e-3f);
    EXPECT_NEAR(r.size.width, w, 1e-3f);
    EXPECT_NEAR(r.size.height, h, 1e-3f);
}

// Shared ground for the tests: a running scene, three button images on disk and one event log.
// Helpers add widgets that write to the log, the test drives touches through the stage, then
// compares the log, the claimer of the touch or the quads of one drawn frame.
struct WidgetTest : ::testing::Test {
    Stage stage;
    ProgramFolder folder;
    Scene* scene = nullptr;
    // Filled by the recording listeners and by floor() in the order they run. Tests that loop over
    // cases clear it before each one, since nothing else empties it.
    std::vector<std::string> events;

    // The director is shared by all tests, so the scale factor and the renderer go back to neutral
    // values even when an ASSERT left a test early. A destructor body runs before the members are
    // destroyed, so the stage still exists here.
    ~WidgetTest() override
    {
        Director::getInstance()->setContentScaleFactor(1.f);
        Director::getInstance()->setRenderer(nullptr);
    }

    void SetUp() override
    {
        // The three images have the same size and differ in colour, so a change of button state
        // alters the file and the pixels but not the geometry. They must exist before a test
        // creates a button from them.
        writePNG(folder, "normal.png", 100, 40, Color4B::WHITE);
        writePNG(folder, "pressed.png", 100, 40, Color4B::RED);
        writePNG(folder, "disabled.png", 100, 40, Color4B::GRAY);
        scene = Scene::create();
        stage.run(scene);
    }

    // A 100 x 40 button centred at the point, recording both slots.
    ui::Button* button(Node* parent, const std::string& name, const Vec2& at)
    {
        auto* b = ui::Button::create("normal.png", "pressed.png", "disabled.png");
        // Must come before record(), which copies the name into the listeners. A later rename
        // would not show up in the log.
        b->setName(name);
        // The point is in the parent's space: under another 100 x 40 button, (50, 20) is the
        // parent's centre.
        b->setPosition(at);
        parent->addChild(b);
        record(b);
        return b;
    }

    // Fills both listener slots of the widget. A test that later sets one slot itself replaces
    // that recorder, while the other keeps logging.
    void record(Widget* w)
    {
        // A copy that the lambdas capture by value, because they run long after this function has
        // returned.
        const std::string name = w->getName();
        w->addTouchEventListener([this, name](Ref*, Widget::TouchEventType t) { events.push_back(name + ":" + phase(t)); });
        w->addClickEventListener([this, name](Ref*) { events.push_back(name + ":click"); });
    }

    // A full-window node under everything that claims every touch.
    Node* floor()
    {
        auto* n = Node::create();
        n->setName("floor");
        n->setContentSize(Size(1280, 720));
        // The low z order puts the node behind widgets added at the default 0, so it gets a touch
        // after them, and then just when they let it through.
        scene->addChild(n, -100);
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this](Touch*, Event*) {
            events.push_back("floor:began");
            // Returning true claims the touch. With false the dispatcher would not deliver the
            // end, and "floor:ended" could not appear.
            return true;
        };
        l->onTouchEnded = [this](Touch*, Event*) { events.push_back("floor:ended"); };
        // Scene graph priority ties the listener to the node, so its turn follows the draw order
        // rather than a fixed number.
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
        return n;
    }

    std::vector<DrawLog::Quad> drawOneFrame()
    {
        DrawLog log;
        // The director gets a pointer to a local object, so it has to be taken back before this
        // function returns.
        Director::getInstance()->setRenderer(&log);
        stage.step();
        Director::getInstance()->setRenderer(nullptr);
        return log.quads;
    }

    using Events = std::vector<std::string>;
};

// ---- touch sequence and highlight ------------------------------------------------

TEST_F(WidgetTest, PressMoveReleaseSequences)
{
    struct Case {
        const char* name;
        std::vector<Vec2> path;  // down, moves..., up
        std::vector<std::string> expected;
    };
    // The button covers x 590..690 and y 340..380. The first two points lie inside it, the third
    // is 210 units right of its right edge.
    const Vec2 in(640, 360), in2(680, 370), out(900, 360);
    const Case cases[] = {
        {"inside", {in, in}, {"b:began", "b:ended", "b:click"}},
        {"moved inside", {in, in2, in2}, {"b:began", "b:moved", "b:ended", "b:click"}},
        {"moved off", {in, out, out}, {"b:began", "b:moved", "b:canceled"}},
        {"released off without a move", {in, out}, {"b:began", "b:canceled"}},
        {"pressed outside", {out, in, in}, {}},
    };
    // One button serves all cases, so each case also shows that the touch before it left no state
    // behind.
    button(scene, "b", in);
    for (const Case& c : cases) {
        events.clear();
        stage.touchDown(c.path.front());
        // Sends the points between the first and the last: a path of three gives one move, a path
        // of two gives none. Writing i + 1 < size keeps the unsigned arithmetic from going below
        // zero.
        for (std::size_t i = 1; i + 1 < c.path.size(); ++i) stage.touchMove(c.path[i]);
        stage.touchUp(c.path.back());
        EXPECT_EQ(events, c.expected) << c.name;
    }
}

// Within a single touch the highlight goes off when the finger leaves and comes back when it
// returns. The second half requires the widget to drop its highlight before it calls the handlers,
// otherwise a handler's setHighlighted(true) would be undone.
TEST_F(WidgetTest, HighlightFollowsTheFingerAndAHandlerMayKeepIt)
{
    ui::Button* b = button(scene, "b", Vec2(640, 360));
    stage.touchDown(Vec2(640, 360));
    EXPECT_TRUE(b->isHighlighted());
    stage.touchMove(Vec2(900, 360));
    EXPECT_FALSE(b->isHighlighted());
    stage.touchMove(Vec2(650, 360));
    EXPECT_TRUE(b->isHighlighted());
    stage.touchUp(Vec2(650, 360));
    EXPECT_FALSE(b->isHighlighted());

    // A tab keeps itself highlighted from either slot.
    b->addTouchEventListener([](Ref* sender, Widget::TouchEventType t) {
        if (t == Widget::TouchEventType::ENDED) static_cast<Widget*>(sender)->setHighlighted(true);
    });
    stage.tap(Vec2(640, 360));
    EXPECT_TRUE(b->isHighlighted());

    // Clears what the first half left, so the last check can't pass on an old highlight. The touch
    // slot is emptied next, which leaves the click handler as the one thing that can set it.
    b->setHighlighted(false);
    b->addTouchEventListener(nullptr);
    b->addClickEventListener([](Ref* sender) { static_cast<Widget*>(sender)->setHighlighted(true); });
    stage.tap(Vec2(640, 360));
    EXPECT_TRUE(b->isHighlighted());
}

// Touch and click are separate slots with one function each. Replacing the touch function silences
// the "b:" touch entries of the recorder, while its "b:click" still arrives.
TEST_F(WidgetTest, EachSlotKeepsOnlyItsLastFunction)
{
    ui::Button* b = button(scene, "b", Vec2(640, 360));
    b->addTouchEventListener([this](Ref*, Widget::TouchEventType t) { events.push_back(std::string("second:") + phase(t)); });
    EXPECT_TRUE(b->hasTouchEventListener());
    EXPECT_TRUE(b->hasClickEventListener());
    stage.tap(Vec2(640, 360));
    EXPECT_EQ(events, (Events{"second:began", "second:ended", "b:click"}));

    // A function that replaces itself finishes its own run; the new one runs next time.
    events.clear();
    // The function replaces itself in the middle of its own call and then still uses its captured
    // this, so the widget has to keep the running function alive until it returns. BEGAN goes to
    // the old one, ENDED of the same tap to the new one.
    b->addTouchEventListener([this, b](Ref*, Widget::TouchEventType t) {
        if (t != Widget::TouchEventType::BEGAN) return;
        b->addTouchEventListener([this](Ref*, Widget::TouchEventType t2) { events.push_back(std::string("new:") + phase(t2)); });
        events.push_back("old:began, still running");
    });
    stage.tap(Vec2(640, 360));
    EXPECT_EQ(events, (Events{"old:began, still running", "new:ended", "b:click"}));

    // Setting a null function empties the slot, and hasClickEventListener reports that.
    b->addClickEventListener(nullptr);
    EXPECT_FALSE(b->hasClickEventListener());
}

// ---- who gets the touch ----------------------------------------------------------

TEST_F(WidgetTest, HiddenDisabledOrUntouchableWidgetsLetTheTouchThrough)
{
    // Each entry changes either the button or its holder. The holder is a plain node, so the
    // second case shows that the visibility of ancestors counts as well as the widget's own.
    const std::vector<std::pair<const char*, std::function<void(Widget*, Node*)>>> cases = {
        {"hidden", [](Widget* w, Node*) { w->setVisible(false); }},
        {"hidden ancestor", [](Widget*, Node* holder) { holder->setVisible(false); }},
        {"touch disabled", [](Widget* w, Node*) { w->setTouchEnabled(false); }},
        {"disabled", [](Widget* w, Node*) { w->setEnabled(false); }},
    };
    floor();
    for (const auto& c : cases) {
        auto* holder = Node::create();
        scene->addChild(holder);
        ui::Button* b = button(holder, "b", Vec2(640, 360));
        c.second(b, holder);
        events.clear();
        const TouchDispatchReport report = stage.tap(Vec2(640, 360));
        // Checks the claimer as well as the log: an empty button log alone would not show that the
        // touch went on to the node below.
        EXPECT_EQ(report.claimerNodeName, "floor") << c.first;
        EXPECT_EQ(events, (Events{"floor:began", "floor:ended"})) << c.first;
        // Takes the button away with its holder, so the next case has a single button over the
        // floor.
        holder->removeFromParent();
    }
}

TEST_F(WidgetTest, HitTestsUseTheCurrentTransform)
{
    struct Case {
        const char* name;
        std::function<void(ui::Button*)> setup;
        std::vector<std::pair<Vec2, bool>> points;
    };
    // Rotated, the 100 x 40 box covers x 620..660 and y 310..410. Scaled by 1.2 it covers x
    // 580..700 and y 336..384. With anchor (1, 1) it covers x 540..640 and y 320..360, and the
    // corner (640, 360) itself still counts as a hit.
    const Case cases[] = {
        {"rotated 90", [](ui::Button* b) { b->setRotation(90.f); },
         {{Vec2(640, 405), true}, {Vec2(655, 360), true}, {Vec2(680, 360), false}, {Vec2(640, 415), false}}},
        {"scaled 1.2", [](ui::Button* b) { b->setScale(1.2f); },
         {{Vec2(699, 383), true}, {Vec2(701, 360), false}, {Vec2(640, 385), false}}},
        {"anchor (1, 1)", [](ui::Button* b) { b->setAnchorPoint(Vec2(1, 1)); },
         {{Vec2(541, 321), true}, {Vec2(640, 360), true}, {Vec2(641, 350), false}, {Vec2(600, 361), false}}},
        {"under MoveBy", [this](ui::Button* b) {
             // Half of a one-second move by 400 takes the button from x 240 to 440. The tap has to
             // hit there and miss at the starting point.
             b->setPosition(Vec2(240, 360));
             b->runAction(MoveBy::create(1.f, Vec2(400, 0)));
             stage.advance(0.5f);
         },
         {{Vec2(440, 360), true}, {Vec2(240, 360), false}}},
    };
    floor();
    for (const Case& c : cases) {
        ui::Button* b = button(scene, "b", Vec2(640, 360));
        // Runs after the button has joined the running scene, which the MoveBy case needs: actions
        // don't advance on a node that isn't running.
        c.setup(b);
        for (const auto& [point, hit] : c.points) {
            EXPECT_EQ(stage.tap(point).claimerNodeName, hit ? "b" : "floor") << c.name << " at " << point.x << ", "
                                                                             << point.y;
        }
        b->removeFromParent();
    }
}

// The button fills local x 0..220 of the panel, world x 500..720, and is larger than each panel
// width tried. What lies outside the panel's rectangle must fall through to the floor although the
// button is there.
TEST_F(WidgetTest, ClippingPanelsLimitTheTouchToTheirRectangle)
{
    writePNG(folder, "wide.png", 220, 100);
    floor();
    auto* panel = ui::Layout::create();
    panel->setClippingEnabled(true);
    panel->setPosition(Vec2(500, 300));
    scene->addChild(panel);
    auto* b = ui::Button::create("wide.png");
    b->setName("b");
    b->setPosition(Vec2(110, 50));
    panel->addChild(b);

    // With width 110 the panel ends at x 610, so 609 hits and 612 misses. With width 0 or -0.5 the
    // point x 500 lies right on the panel's edge, and an empty rectangle must not take even that.
    const struct {
        float width;
        Vec2 point;
        bool hit;
    } cases[] = {
        {0.f, Vec2(500, 350), false}, {0.f, Vec2(600, 350), false},  {110.f, Vec2(501, 350), true},
        {110.f, Vec2(609, 350), true}, {110.f, Vec2(612, 350), false}, {-0.5f, Vec2(500, 350), false},
    };
    for (const auto& c : cases) {
        panel->setContentSize(Size(c.width, 100));
        EXPECT_EQ(stage.tap(c.point).claimerNodeName, c.hit ? "b" : "floor") << c.width << " at " << c.point.x;
    }
}

TEST_F(WidgetTest, NestedWidgetsAndNonSwallowingWidgets)
{
    floor();
    ui::Button* parent = button(scene, "parent", Vec2(640, 360));
    // Makes the parent 300 x 120 around the touch point. The child sits at its centre with the
    // same local size and inherits the scale, so both cover the point and the child, being on top,
    // takes the touch alone.
    parent->setScale(3.f);
    button(parent, "child", Vec2(50, 20));
    stage.tap(Vec2(640, 360));
    EXPECT_EQ(events, (Events{"child:began", "child:ended", "child:click"}));

    // A non-swallowing widget shares the touch with the listener below, its end first.
    parent->removeFromParent();
    events.clear();
    ui::Button* icon = button(scene, "icon", Vec2(640, 360));
    // The icon still claims the touch and gets its whole sequence, but no longer stops it from
    // reaching the floor, so both log a beginning and an end.
    icon->setSwallowTouches(false);
    EXPECT_FALSE(icon->isSwallowTouches());
    stage.tap(Vec2(640, 360));
    EXPECT_EQ(events, (Events{"icon:began", "floor:began", "icon:ended", "icon:click", "floor:ended"}));
}

// Opacity 0 hides the panel from the eye but not from touches, unlike setVisible(false). The two
// corner points show that the edges of the rectangle belong to it.
TEST_F(WidgetTest, AnInvisibleTouchablePanelBlocksEverythingBelow)
{
    floor();
    button(scene, "b", Vec2(640, 360));
    auto* panel = ui::Layout::create();
    panel->setName("panel");
    panel->setContentSize(Size(1280, 720));
    panel->setOpacity(0);
    panel->setTouchEnabled(true);
    scene->addChild(panel, 10);
    for (const Vec2& p : {Vec2(640, 360), Vec2(0, 0), Vec2(1280, 720)}) {
        // The list holds every claimer, so a single name proves that neither the button nor the
        // floor shared the touch.
        EXPECT_EQ(stage.tap(p).claimerNodeNames, (std::vector<std::string>{"panel"}));
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(WidgetTest, HandlersMayDestroyTheButtonsAncestors)
{
    // layer -> holder -> button; the handler removes the button's parent or its
    // grandparent, from ENDED or from the click.
    const struct {
        const char* name;
        bool fromClick;
        bool grandparent;
    } cases[] = {{"click removes the parent", true, false}, {"click removes the grandparent", true, true},
                 {"ENDED removes the parent", false, false}, {"ENDED removes the grandparent", false, true}};
    for (const auto& c : cases) {
        auto* layer = Node::create();
        auto* holder = Node::create();
        layer->addChild(holder);
        scene->addChild(layer);
        ui::Button* b = button(holder, "b", Vec2(640, 360));
        // A raw pointer is enough: the scene tree owns the node until the handler removes it, and
        // the handler is the last to use it.
        Node* victim = c.grandparent ? layer : holder;
        if (c.fromClick) {
            b->addClickEventListener([this, victim](Ref*) {
                // Logged before the removal, since that may destroy the button together with this
                // function and its captures.
                events.push_back("click");
                victim->removeFromParent();
            });
        } else {
            // Replaces the recorded touch function but leaves the recorded click in place. If the
            // widget went on to click after ENDED, "b:click" would appear in the log and the
            // comparison would fail.
            b->addTouchEventListener([this, victim](Ref*, Widget::TouchEventType t) {
                events.push_back(phase(t));
                if (t == Widget::TouchEventType::ENDED) victim->removeFromParent();
            });
        }
        stage.step();  // drain the pool: the removed nodes die during the dispatch
        events.clear();
        stage.tap(Vec2(640, 360));
        // Nothing of the removed button runs after its handler (no click after ENDED).
        EXPECT_EQ(events, c.fromClick ? (Events{"b:began", "b:ended", "click"}) : (Events{"began", "ended"}))
            << c.name;
        events.clear();
        // A second tap at the same place would reach a listener that had outlived its button, so
        // the log must stay empty.
        stage.tap(Vec2(640, 360));
        EXPECT_TRUE(events.empty()) << c.name;
        // When the parent was the victim, the layer is still in the scene and has to go. When the
        // layer was the victim it has already been removed and may be destroyed, so the pointer
        // must not be used.
        if (!c.grandparent) layer->removeFromParent();
    }
}

// ---- size adaptation, missing files, clones --------------------------------------

TEST_F(WidgetTest, SizeAdaptationAtContentScaleTwo)
{
    writePNG(folder, "small.png", 10, 20);
    writePNG(folder, "other.png", 30, 30);
    // Set before the image is loaded: 10 x 20 pixels then count as 5 x 10 units. The fixture's
    // destructor puts the factor back to 1.
    Director::getInstance()->setContentScaleFactor(2.f);
    auto* view = ui::ImageView::create("small.png");
    view->setName("v");
    view->setTouchEnabled(true);
    view->setPosition(Vec2(640, 360));
    scene->addChild(view);
    EXPECT_TRUE(view->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(view->getContentSize(), Size(5, 10));

    // Adaptation on: a size set in code holds until the next load.
    view->setContentSize(Size(40, 40));
    EXPECT_EQ(view->getContentSize(), Size(40, 40));
    view->loadTexture("small.png");
    EXPECT_EQ(view->getContentSize(), Size(5, 10));

    // Adaptation off: the custom size is drawn and hit, and survives loads.
    view->ignoreContentAdaptWithSize(false);
    view->setContentSize(Size(40, 40));
    // With adaptation on, this 30 x 30 image would have changed the size to 15 x 15.
    view->loadTexture("other.png");
    EXPECT_EQ(view->getContentSize(), Size(40, 40));
    // A 40 x 40 box around (640, 360) covers x 620..660 and y 340..380. The two hits lie one unit
    // inside opposite corners, the miss one unit past the right edge.
    EXPECT_TRUE(view->hitTest(Vec2(621, 341)));
    EXPECT_TRUE(view->hitTest(Vec2(659, 379)));
    EXPECT_FALSE(view->hitTest(Vec2(661, 360)));
    const auto quads = drawOneFrame();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].file, "other.png");
    expectRect(quads[0].world, 620, 340, 40, 40);
}

// A failed load drops the old texture but not the old size, so the layout holds while nothing is
// drawn. A view whose first load fails has no earlier size to keep and ends at 0 x 0.
TEST_F(WidgetTest, MissingImageLogsOnceAndKeepsTheSize)
{
    auto* view = ui::ImageView::create("normal.png");
    scene->addChild(view);
    // Created after the good image has loaded, so the count covers just the failed load.
    LogRecorder logs;
    view->loadTexture("no/such/file.png");
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(view->getContentSize(), Size(100, 40));
    EXPECT_FALSE(view->hasTexture());
    EXPECT_TRUE(drawOneFrame().empty());

    writeCorruptImage(folder, "broken.png");
    logs.clear();
    auto* broken = ui::ImageView::create("broken.png");
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(broken->getContentSize(), Size(0, 0));
}

// The clone must have the same type, look, name, tag and children, yet no parent, and it must not
// be running.
TEST_F(WidgetTest, CloneCopiesTheWidgetTreeButNotItsPlace)
{
    auto* view = ui::ImageView::create("normal.png");
    view->setName("card");
    view->setTag(505);
    view->setScale(1.2f, 0.8f);
    view->setVisible(false);
    view->setTouchEnabled(true);
    view->setColor(Color3B(10, 20, 30));
    auto* text = ui::Text::create("7 ÷ 7", "", 20);
    text->setName("Content");
    view->addChild(text, 3);
    scene->addChild(view);

    Widget* copy = view->clone();
    auto* image = dynamic_cast<ui::ImageView*>(copy);
    // ASSERT rather than EXPECT, because the following lines dereference the pointer.
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getParent(), nullptr);
    EXPECT_FALSE(image->isRunning());
    EXPECT_EQ(image->getTextureFile(), "normal.png");
    EXPECT_EQ(image->getContentSize(), view->getContentSize());
    EXPECT_EQ(image->getName(), "card");
    EXPECT_EQ(image->getTag(), 505);
    // Exact float comparison works here because the scale is copied, not computed.
    EXPECT_EQ(image->getScaleX(), 1.2f);
    EXPECT_EQ(image->getScaleY(), 0.8f);
    EXPECT_FALSE(image->isVisible());
    EXPECT_TRUE(image->isTouchEnabled());
    EXPECT_EQ(image->getColor(), Color3B(10, 20, 30));
    EXPECT_FALSE(image->hasClickEventListener());
    ASSERT_EQ(image->getChildrenCount(), 1u);
    auto* childText = dynamic_cast<ui::Text*>(image->getChildByName("Content"));
    ASSERT_NE(childText, nullptr);
    EXPECT_EQ(childText->getString(), "7 ÷ 7");
    EXPECT_EQ(childText->getLocalZOrder(), 3);
    EXPECT_EQ(childText->getContentSize(), text->getContentSize());

    // Changes scale, text and texture on the clone and then reads the original. A child or a
    // setting shared between the two would show up as a changed value there.
    image->setScale(2.f);
    childText->setString("changed");
    image->loadTexture("pressed.png");
    EXPECT_EQ(view->getScaleX(), 1.2f);
    EXPECT_EQ(text->getString(), "7 ÷ 7");
    EXPECT_EQ(view->getTextureFile(), "normal.png");
}

// ---- text fields -----------------------------------------------------------------

TEST_F(WidgetTest, TextFieldsTakeTheKeyboardByTouch)
{
    const auto field = [this](const std::string& name, const Vec2& at) {
        auto* f = ui::TextField::create("placeholder", "", 24);
        f->setName(name);
        // A fixed 300 x 40 box keeps the touch area independent of the text. The two fields cover
        // y 380..420 and y 280..320, so a tap reaches the box of one of them.
        f->ignoreContentAdaptWithSize(false);
        f->setContentSize(Size(300, 40));
        f->setPosition(at);
        f->addEventListener([this, name](Ref*, ui::TextField::EventType t) {
            // Indexed by the numeric value of the event, so the words must stay in the order of
            // the enumerators.
            static const char* names[] = {"attach", "detach", "insert", "delete"};
            events.push_back(name + ":" + names[static_cast<int>(t)]);
        });
        scene->addChild(f, 100);
        return f;
    };
    ui::TextField* user = field("user", Vec2(640, 400));
    ui::TextField* pass = field("pass", Vec2(640, 300));

    ui::TextField::typeText("lost");  // nothing attached: typing goes nowhere
    EXPECT_EQ(user->getString(), "");
    EXPECT_EQ(user->getDisplayedString(), "placeholder");

    stage.tap(Vec2(640, 400));
    EXPECT_TRUE(user->isAttached());
    // Two characters in three bytes, inserted with a single event. Backspace works on characters:
    // it takes the "1" first and then both bytes of "é" at once.
    ui::TextField::typeText("é1");
    EXPECT_EQ(user->getString(), "é1");
    ui::TextField::pressBackspace();
    EXPECT_EQ(user->getString(), "é");
    ui::TextField::pressBackspace();
    ui::TextField::pressBackspace();  // empty: no event
    EXPECT_EQ(user->getString(), "");
    EXPECT_EQ(events, (Events{"user:attach", "user:insert", "user:delete", "user:delete"}));

    events.clear();
    stage.tap(Vec2(640, 300));
    // The old field must let go before the new one attaches, and one tap does both.
    EXPECT_EQ(events, (Events{"user:detach", "pass:attach"}));
    EXPECT_FALSE(user->isAttached());
    pass->setPasswordEnabled(true);
    pass->setPasswordStyleText("*");
    ui::TextField::typeText("é1");
    EXPECT_EQ(pass->getString(), "é1");
    // One mask per character, not per byte: "é1" shows two. The real string stays available
    // through getString.
    EXPECT_EQ(pass->getDisplayedString(), "**");
    EXPECT_EQ(user->getString(), "");

    // A touch elsewhere that reaches the field gives the keyboard up.
    events.clear();
    stage.tap(Vec2(100, 100));
    EXPECT_EQ(events, (Events{"pass:detach"}));
    // Both the widget's own record of the attached field and the handler of the text input must be
    // gone, otherwise later typing would still arrive.
    EXPECT_EQ(ui::TextField::getAttachedField(), nullptr);
    EXPECT_FALSE(TextInput::hasHandler());
}

TEST_F(WidgetTest, TextFieldInputIsCleanedAndLimited)
{
    auto* f = ui::TextField::create();
    scene->addChild(f);
    f->attachWithIME();
    f->setMaxLengthEnabled(true);
    f->setMaxLength(3);
    // The cases build on one another: the second string is the whole content after the piece is
    // typed. The limit counts code points, so three fit although "aÿ€" takes six bytes; the emoji
    // would be the fourth and is cut off.
    const struct {
        const char* typed;
        const char* after;
    } cases[] = {
        {"a\xff", "a"},          // invalid byte dropped
        {"\xed\xa0\x80", "a"},   // encoded surrogate dropped
        {"\n", "a"},             // no line breaks in a one-line field
        {"ÿ€🙂", "aÿ€"},        // cut at three code points
        {"z", "aÿ€"},
    };
    for (const auto& c : cases) {
        TextInput::dispatch(TextInputEvent{TextInputEvent::Kind::Text, c.typed});
        EXPECT_EQ(f->getString(), c.after) << c.typed;
    }
    f->setString("");
    f->removeFromParent();  // leaving the scene releases the keyboard
    EXPECT_FALSE(TextInput::hasHandler());
}

// Runs one set of checks over alignment, masking, length limit and very long input. The expected
// numbers come from separate labels in the same font, not from the field itself.
TEST_F(WidgetTest, TextFieldsStayOnOneLineInsideTheirBox)
{
    // A 300 x 40 field with its lower-left corner at (500, 400), keeping 2 units
    // after the text for a cursor.
    const std::string font = CLASSBRIDGE_SOURCE_DIR "/res/fonts/DejaVuSans.ttf";
    const Rect box(500.f, 400.f, 300.f, 40.f);
    const float room = 2.f;
    const float oneLine = Label::createWithTTF("x", font, 24.f)->getContentSize().height;
    const auto widthOf = [&](const std::string& shown) {
        return Label::createWithTTF(shown, font, 24.f)->getContentSize().width;
    };
    using H = TextHAlignment;
    struct Case {
        const char* what;
        bool password;
        H align;
        std::string text;
        int maxLength;  // 0: none
        // The number of characters left after the limit. The next field says whether the shown
        // text is too wide for the box and has to scroll.
        std::size_t kept;
        bool scrolls;
    };
    const std::string wide(40, 'w');
    const std::string huge(10000, 'm');
    const Case cases[] = {
        {"empty", false, H::LEFT, "", 0, 0, false},
        {"empty, right", false, H::RIGHT, "", 0, 0, false},
        {"short", false, H::LEFT, "abc", 0, 3, false},
        {"short password", true, H::LEFT, "abc", 0, 3, false},
        {"long", false, H::LEFT, wide, 0, 40, true},
        {"long, centred", false, H::CENTER, wide, 0, 40, true},
        {"long, right", false, H::RIGHT, wide, 0, 40, true},
        {"long password", true, H::LEFT, wide, 0, 40, true},
        {"10 000 characters", false, H::LEFT, huge, 0, 10000, true},
        {"10 000 masks", true, H::LEFT, huge, 0, 10000, true},
        {"10 000 characters, 24 kept", false, H::LEFT, huge, 24, 24, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* f = ui::TextField::create("placeholder", font, 24.f);
        f->setPasswordEnabled(c.password);
        f->setTextHorizontalAlignment(c.align);
        f->setMaxLengthEnabled(c.maxLength > 0);
        // The limit is set before the text, so setString cuts the 10000 characters to 24. Those
        // are still wider than the box, so that case scrolls too.
        f->setMaxLength(c.maxLength);
        f->setTextAreaSize(box.size);
        f->setCursorRoom(room);
        // With the anchor at zero the position is the lower-left corner, so the box can be
        // compared directly with the drawn area.
        f->setAnchorPoint(Vec2::ZERO);
        f->setPosition(box.origin);
        scene->addChild(f);
        f->setString(c.text);
        EXPECT_EQ(f->getStringLength(), c.kept);

        // One line, whatever the length; only about the field's width of it is rendered.
        Label* label = f->getVirtualRenderer();
        EXPECT_EQ(f->getContentSize(), box.size);
        EXPECT_NEAR(label->getTextSize().height, oneLine, 0.5f);
        ASSERT_NE(label->getRenderedTexture(), nullptr);
        EXPECT_LT(label->getRenderedTexture()->getPixelsWide(), 300 + 60);

        // The cursor goes after the shown text, inside the field; the text is drawn
        // inside the field and ends before the cursor.
        const float cursor = f->getCursorX();
        // A scrolled or right-aligned text ends at 300 - 2 = 298, where the cursor stands.
        float expected = box.size.width - room;
        // Short left-aligned text puts the cursor at its own width, measured on the masks for a
        // password. Empty text is special: the displayed string is then the placeholder, whose
        // width must not move the cursor from 0.
        if (!c.scrolls && c.align == H::LEFT) expected = c.text.empty() ? 0.f : widthOf(f->getDisplayedString());
        EXPECT_NEAR(cursor, expected, 0.01f);
        const auto quads = drawOneFrame();
        ASSERT_EQ(quads.size(), 1u);
        const Rect drawn = quads[0].world;
        EXPECT_GE(drawn.getMinX(), box.getMinX() - 1e-3f);
        EXPECT_GE(drawn.getMinY(), box.getMinY() - 1e-3f);
        EXPECT_LE(drawn.getMaxY(), box.getMaxY() + 1e-3f);
        // An empty field draws its placeholder, which may reach past the cursor, so this check is
        // for real text.
        if (!c.text.empty()) {
            EXPECT_LE(drawn.getMaxX(), box.getMinX() + cursor + 1e-3f);
        }
        if (c.scrolls) {
            // Cut off at the left edge, its end at the cursor.
            EXPECT_NEAR(drawn.getMinX(), box.getMinX(), 1e-3f);
            EXPECT_NEAR(drawn.getMaxX(), box.getMinX() + cursor, 1e-3f);
            // The drawn part starts inside the texture, so the beginning of the text is cropped
            // away rather than squeezed into the box.
            EXPECT_GT(quads[0].uv.origin.x, 0.f);
        }
        f->removeFromParent();
    }

    // A clone keeps the room and scrolls alike.
    auto* f = ui::TextField::create("", font, 24.f);
    f->setTextAreaSize(box.size);
    f->setCursorRoom(room);
    f->setString(wide);
    auto* copy = dynamic_cast<ui::TextField*>(f->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getCursorRoom(), room);
    // The same 300 - 2 = 298 as in the original, which needs the clone to have the text, the area
    // and the room.
    EXPECT_NEAR(copy->getCursorX(), box.size.width - room, 0.01f);
}

// ---- loading bars and sliders ----------------------------------------------------

TEST_F(WidgetTest, LoadingBarPercentIsClampedAndCropsTheImage)
{
    // Finite values are clamped to 0..100. NaN and both infinities give 0, so positive infinity
    // doesn't end at 100 as a plain clamp would have it.
    const struct {
        float in;
        float out;
    } cases[] = {{150.f, 100.f}, {-5.f, 0.f}, {std::nanf(""), 0.f},
                 {std::numeric_limits<float>::infinity(), 0.f}, {-std::numeric_limits<float>::infinity(), 0.f},
                 {42.5f, 42.5f}};
    auto* bar = ui::LoadingBar::create("normal.png", 30.f);
    for (const auto& c : cases) {
        bar->setPercent(c.in);
        EXPECT_EQ(bar->getPercent(), c.out) << c.in;
    }

    bar->setPosition(Vec2(640, 360));
    bar->setPercent(50.f);
    scene->addChild(bar);
    auto quads = drawOneFrame();
    ASSERT_EQ(quads.size(), 1u);
    // Half of the 100 wide bar, from its left edge at 590 to 640. The texture range also stops at
    // 0.5, which shows that the image is cropped and not squeezed.
    expectRect(quads[0].world, 590, 340, 50, 40);
    expectRect(quads[0].uv, 0.f, 0.f, 0.5f, 1.f);

    bar->setDirection(ui::LoadingBar::Direction::RIGHT);
    quads = drawOneFrame();
    ASSERT_EQ(quads.size(), 1u);
    // Filling from the right keeps the other half, x 640..690 with texture range 0.5..1. The
    // content size stays that of the full bar.
    expectRect(quads[0].world, 640, 340, 50, 40);
    expectRect(quads[0].uv, 0.5f, 0.f, 0.5f, 1.f);
    EXPECT_EQ(bar->getContentSize(), Size(100, 40));
}

// Touches arrive in world units and have to be taken back through the parent's scale: the percent
// is (x - 490) / 300 * 100, so x 565 gives 25 and x 730 gives 80.
TEST_F(WidgetTest, SliderFollowsTheFingerThroughAScaledParent)
{
    writePNG(folder, "bar.png", 200, 20);
    writePNG(folder, "ball.png", 20, 20);
    // A bar image scaled 1.5 around (640, 360): the slider covers x 490..790.
    auto* holder = ui::ImageView::create("bar.png");
    holder->setPosition(Vec2(640, 360));
    holder->setScale(1.5f);
    scene->addChild(holder);
    auto* slider = ui::Slider::create();
    slider->loadBarTexture("bar.png");
    slider->loadProgressBarTexture("bar.png");
    slider->loadSlideBallTextures("ball.png", "ball.png", "ball.png");
    slider->setMaxPercent(100);
    slider->setPosition(Vec2(100, 10));
    holder->addChild(slider);

    // Stores the percent as read during each event, which shows that the value is already up to
    // date when the ball-down event arrives.
    std::vector<std::pair<ui::Slider::EventType, int>> seen;
    slider->addEventListener([&seen](Ref* sender, ui::Slider::EventType t) {
        seen.emplace_back(t, static_cast<ui::Slider*>(sender)->getPercent());
    });
    using E = ui::Slider::EventType;
    slider->setPercent(60);
    EXPECT_EQ(slider->getPercent(), 60);
    // Setting the percent in code changes the value without calling the listener.
    EXPECT_TRUE(seen.empty());

    stage.touchDown(Vec2(565, 360));  // 25 %
    EXPECT_EQ(seen, (std::vector<std::pair<E, int>>{{E::ON_SLIDEBALL_DOWN, 25}, {E::ON_PERCENTAGE_CHANGED, 25}}));
    seen.clear();
    stage.touchMove(Vec2(730, 365));  // 80 %
    stage.touchMove(Vec2(900, 600));  // clamped
    stage.touchUp(Vec2(900, 600));    // far outside the slider
    // The slider keeps the touch it claimed, so it gets the end far outside its box. The release
    // repeats the last position and adds no second change event.
    EXPECT_EQ(seen, (std::vector<std::pair<E, int>>{
                        {E::ON_PERCENTAGE_CHANGED, 80}, {E::ON_PERCENTAGE_CHANGED, 100}, {E::ON_SLIDEBALL_UP, 100}}));

    // Just past the scaled bar's end takes nothing.
    seen.clear();
    stage.tap(Vec2(815, 360));
    EXPECT_TRUE(seen.empty());
    // The way back from percent to world: 490 + 150 = 640.
    EXPECT_TRUE(slider->getWorldPointAtPercent(50.f).fuzzyEquals(Vec2(640, 360), 1e-3f));
}

// ---- button looks ----------------------------------------------------------------

TEST_F(WidgetTest, ButtonShowsTheImageOfItsState)
{
    using State = ui::Button::State;
    // Disabled wins over highlighted. Without a disabled image the state is still DISABLED, but
    // the button shows the normal image.
    const struct {
        const char* name;
        bool enabled;
        bool highlighted;
        bool withDisabledImage;
        State state;
        const char* file;
    } cases[] = {
        {"normal", true, false, true, State::NORMAL, "normal.png"},
        {"highlighted", true, true, true, State::PRESSED, "pressed.png"},
        {"disabled", false, false, true, State::DISABLED, "disabled.png"},
        {"disabled and highlighted", false, true, true, State::DISABLED, "disabled.png"},
        {"disabled without an image", false, false, false, State::DISABLED, "normal.png"},
    };
    for (const auto& c : cases) {
        auto* b = ui::Button::create("normal.png", "pressed.png", c.withDisabledImage ? "disabled.png" : "");
        b->setPosition(Vec2(640, 360));
        scene->addChild(b);
        b->setEnabled(c.enabled);
        b->setHighlighted(c.highlighted);
        EXPECT_EQ(b->getShownState(), c.state) << c.name;
        EXPECT_EQ(b->getShownFile(), c.file) << c.name;
        // The checks above ask the button what it shows; the draw log tells what reached the
        // renderer.
        const auto quads = drawOneFrame();
        ASSERT_EQ(quads.size(), 1u) << c.name;
        EXPECT_EQ(quads[0].file, c.file) << c.name;
        expectRect(quads[0].world, 590, 340, 100, 40);
        // Without this the next case would find the old button's quad in its frame too.
        b->removeFromParent();
    }
    // A pressed button really draws its pressed image, tinted by its colour.
    auto* b = ui::Button::create("normal.png", "pressed.png");
    b->setPosition(Vec2(640, 360));
    b->setColor(Color3B(128, 128, 128));
    scene->addChild(b);
    stage.touchDown(Vec2(640, 360));
    // Taken while the finger is still down, since the release would bring the normal image back.
    const Picture picture = Screenshot::renderRunningScene();
    stage.touchUp(Vec2(640, 360));
    // The tint multiplies red (255, 0, 0) by 128 / 255, which gives about (128, 0, 0). The white
    // normal image would leave green at about 128 too, so the zero green proves that the pressed
    // image was drawn.
    EXPECT_NEAR(picture.channel(640, 360, 0), 128, 2);
    EXPECT_EQ(picture.channel(640, 360, 1), 0);
}

} // namespace
