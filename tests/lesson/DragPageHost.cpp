/*
 * Sets up a lesson with a single topic in a test folder and drives a drag page in it with
 * simulated touches. SetUp supplies the layouts, animations and sounds. A test then adds its own
 * pictures, layout and topic, and shows the page either under a plain frame node or inside a whole
 * TopicLayer. Drags go through the stage, and the outcome is read back from the recorded sounds,
 * the sprites' textures and the message boxes in the scene. The topic travels through the
 * SubManage singleton, so TearDown has to empty it.
 */
#include "DragPageHost.h"

#include "app/SFAnimation.h"
#include "cocostudio/CocoStudio.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"
#include "support/Images.h"

using namespace cocos2d;
using namespace cocos2d::layout;

namespace dragtest {

ValueMap dict(std::initializer_list<std::pair<const std::string, Value>> entries)
{
    return ValueMap(entries);
}

ValueVector ints(std::initializer_list<long long> values)
{
    ValueVector list;
    for (long long v : values) list.push_back(Value(v));
    return list;
}

ValueVector strings(std::initializer_list<std::string> values)
{
    ValueVector list;
    for (const std::string& v : values) list.push_back(Value(v));
    return list;
}

// The values are names of animations that SetUp writes, so they must change together.
Value feedbackNames()
{
    return Value(dict({{"Right", Value("R")}, {"Wrong", Value("W")}, {"Celebrate", Value("C")}}));
}

Vec2 centreOf(const Node* node)
{
    const Rect box = cbtest::worldBox(node);
    return Vec2(box.getMidX(), box.getMidY());
}

namespace {

const char* const kBoxLayout = "Tips.csb";
const char* const kPanelsLayout = "Panels.csb";

} // namespace

void DragPageTest::SetUp()
{
    // Layouts are registered by name outside the fixture, so one left from earlier is removed
    // before registering again.
    CSLoader::unregisterLayout(kBoxLayout);
    CSLoader::unregisterLayout(kPanelsLayout);
    folder.setSearchPaths({"csb/", "anim/"});
    // messageBoxes() finds a box by the root name TipsRoot and reads its Content child.
    LayoutBuilder(node("TipsRoot").size(1280, 720).child(text("Content")).child(button("Button1")).child(
                      button("Button2")))
        .registerAs(kBoxLayout);
    LayoutBuilder(node("Panels").size(1280, 720).child(panel("Panel1", 1280, 720).visible(false)))
        .registerAs(kPanelsLayout);
    folder.writePlist("Strings.plist", dict({{"NoFileExist", Value("File missing")}}));

    ValueMap animations;
    for (const std::string name : {"R", "W", "C", "RightCommon", "WrongCommon"}) {
        animations[name] =
            Value(dict({{"Frames", Value(2)}, {"Begin", Value(1)}, {"Delay", Value(0.05)}, {"Loop", Value(1)}}));
        // For "R" this writes anim/R/R1.png and anim/R/R2.png. animationNames() relies on the
        // folder bearing the animation's name.
        for (int i : {1, 2}) cbtest::writePNG(folder, "anim/" + name + "/" + name + std::to_string(i) + ".png", 8, 8);
    }
    folder.writePlist("anim/Animations.plist", animations);
    folder.write("SubjectRight.mp3", "right");
    folder.write("SubjectWrong.mp3", "wrong");

    resetLesson(9, 1, 1);
    Director::getInstance()->setContentScaleFactor(1.f);
    stage.run(Scene::create());
    frame = Node::create();
    frame->setName("Frame");
    stage.runningScene()->addChild(frame, 101);
}

void DragPageTest::TearDown()
{
    // The singleton outlives the test, and a callback left in it could still refer to the test's
    // objects.
    SubManage* lesson = SubManage::getInstance();
    lesson->topics.clear();
    lesson->topicIndex = 0;
    lesson->resultCallback = nullptr;
    // The player's table holds the result end callbacks (and their widgets).
    SFAnimation::getInstance()->finishCallbacks.clear();
    CSLoader::unregisterLayout(kBoxLayout);
    CSLoader::unregisterLayout(kPanelsLayout);
    LessonHostTest::TearDown();
}

std::string DragPageTest::picture(const std::string& name, int w, int h)
{
    const std::string path = "img/" + name + ".png";
    cbtest::writePNG(folder, path, w, h);
    return path;
}

// A model of 12 gives Topic12.csb. A failed write ends only this function, not the calling test.
void DragPageTest::writeLayout(int model, const NodeBuilder& root)
{
    ASSERT_TRUE(LayoutBuilder(root).writeFile(folder.path("Topic" + std::to_string(model) + ".csb")));
}

void DragPageTest::useTopic(const ValueMap& topic)
{
    SubManage* lesson = SubManage::getInstance();
    lesson->topics = ValueVector{Value(topic)};
    lesson->topicIndex = 0;
}

// Returns null if no page could be created; otherwise the page becomes a child of the current
// frame.
BaseLayer* DragPageTest::showPage()
{
    BaseLayer* page = TopicLayer::createPage(SubManage::getInstance()->getLayoutModel());
    if (page) frame->addChild(page);
    return page;
}

TopicLayer* DragPageTest::hostFrame(const ValueMap& topic)
{
    NodeBuilder bar = node("BaseLayer").size(1280, 720);
    // The centres run from x = 100 to 850 in steps of 150; at 90 wide, neighbours stay 60 apart.
    const char* names[] = {"LeftBtn", "RightBtn", "ResetBtn", "ConfirmBtn", "UpBtn", "DownBtn"};
    for (int i = 0; i < 6; ++i) bar.child(button(names[i]).pos(100.f + 150.f * i, 45).size(90, 80));
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(LayoutBuilder(bar).writeFile(folder.path("csb/BaseLayer.csb")));
    folder.writePlist("9101.plist", dict({{"Subject", Value(dict({{"1", Value(ValueVector{Value(topic)})}}))}}));
    hostBars();
    SubManage::getInstance()->section = static_cast<int>(LessonSection::Exercise);
    TopicLayer* layer = TopicLayer::create();
    if (!layer) return nullptr;
    stage.runningScene()->addChild(layer, 101);
    // From here on showPage() would add to this layer, not to the node made in SetUp.
    frame = layer;
    stage.step();
    return layer;
}

// The report is that of the touch going down, not of the release.
TouchDispatchReport DragPageTest::dragAlong(const Vec2& from, const Vec2& to, int moves)
{
    TouchDispatchReport began = dragHold(from, to, moves);
    stage.touchUp(to);
    stage.step();
    return began;
}

// Leaves the finger down, so the caller must release it. Four moves from x = 100 to 300 go to 150,
// 200, 250 and 300; with zero moves only the touch down is sent.
TouchDispatchReport DragPageTest::dragHold(const Vec2& from, const Vec2& to, int moves)
{
    TouchDispatchReport began = stage.touchDown(from);
    for (int i = 1; i <= moves; ++i) {
        stage.touchMove(from + (to - from) * (static_cast<float>(i) / static_cast<float>(moves)));
    }
    return began;
}

// Looks at direct children only, and skips those that are not sprites or have no texture.
std::vector<std::string> animationNames(Node* parent)
{
    std::vector<std::string> names;
    if (!parent) return names;
    for (Node* child : parent->getChildren()) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        if (!sprite || !sprite->getTexture()) continue;
        // Frame i of animation A is ".../A/Ai.png".
        const std::string& path = sprite->getTexture()->getPath();
        const std::size_t file = path.find_last_of('/');
        // With the slash at 0, file - 1 would wrap round and the next search would cover the whole
        // path.
        if (file == std::string::npos || file == 0) continue;
        const std::size_t folderStart = path.find_last_of('/', file - 1);
        // "anim/R/R1.png" and "R/R1.png" both give "R"; without an earlier slash the name starts
        // at 0.
        names.push_back(path.substr(folderStart == std::string::npos ? 0 : folderStart + 1,
                                    file - (folderStart == std::string::npos ? 0 : folderStart + 1)));
    }
    return names;
}

int DragPageTest::soundsPlayed(const std::string& path) const
{
    int count = 0;
    for (const auto& play : audio->plays()) count += play.path == path ? 1 : 0;
    return count;
}

void DragPageTest::finishAnimations()
{
    SubManage* lesson = SubManage::getInstance();
    // On a timeout the assertion returns at once, and the extra 0.3 is not run.
    ASSERT_TRUE(stage.runUntil([&] { return !lesson->resultBusy && !lesson->commonBusy; }));
    stage.advance(0.3f);
}

std::vector<std::string> DragPageTest::messageBoxes() const
{
    std::vector<std::string> texts;
    for (Node* child : stage.runningScene()->getChildren()) {
        if (child->getName() != "TipsRoot") continue;
        auto* content = dynamic_cast<ui::Text*>(child->getChildByName("Content"));
        // A box without a Content text still adds an empty string, so the list's size is the
        // number of boxes.
        texts.push_back(content ? content->getString() : std::string());
    }
    return texts;
}

} // namespace dragtest
