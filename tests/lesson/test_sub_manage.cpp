// The lesson-data service: the lesson file, the accessors of the current topic
// (also outside the list and over wrongly typed content), page building helpers
// and the right, wrong, result and celebration feedback with their busy flags.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/AudioManager.h"
#include "app/SFAnimation.h"
#include "lesson/SubManage.h"
#include "support/Images.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"

using namespace cocos2d;

namespace {

// Wraps each string in a Value in the given order, since topic lists are ValueVectors whose
// positions matter: answer 1 of a list and image 1 of a group are found by place.
ValueVector strings(const std::vector<std::string>& items)
{
    ValueVector list;
    for (const auto& item : items) list.push_back(Value(item));
    return list;
}

// The integer counterpart of strings(). The entries stay integers, so the same helper can also
// supply a list where a text is expected.
ValueVector ints(const std::vector<int>& items)
{
    ValueVector list;
    for (int item : items) list.push_back(Value(item));
    return list;
}

// Takes the pair type a ValueMap stores, so nested braces can spell out a whole topic at the point
// of use.
ValueMap dict(std::initializer_list<std::pair<const std::string, Value>> entries)
{
    return ValueMap(entries);
}

// The comma goes in only once some text is there. An empty list and a list of one empty string
// therefore both give "", and a leading empty string leaves no trace.
std::string joined(const std::vector<std::string>& items)
{
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : ",") + item;
    return out;
}

// Turns each Value into text first, so the integers 1 and 3 compare as "1,3" and one table column
// can cover lists of either kind.
std::string joined(const ValueVector& items)
{
    std::vector<std::string> texts;
    for (const Value& item : items) texts.push_back(item.asString());
    return joined(texts);
}

// The service, the player and the Director are process-wide singletons, so what one test sets
// would still be there in the next. The fixture puts the shared fields back before each test and
// drops stored callbacks after it.
class SubManageTest : public ::testing::Test {
protected:
    // The fields are assigned after init(), so the tests start from these values whatever init()
    // leaves in them. The numbers 3, 1 and 12 match the lesson file "3112.plist".
    void SetUp() override
    {
        folder.setSearchPaths({"anim/"});
        lesson = SubManage::getInstance();
        lesson->init();
        lesson->grade = 3;
        lesson->stage = 1;
        lesson->lecture = 12;
        lesson->section = 1;
        lesson->topics.clear();
        lesson->topicIndex = 0;
        lesson->rightCount = 0;
        lesson->resultBusy = false;
        lesson->resultCallback = nullptr;
        // Set here as well as in TearDown, so that positions and sizes are computed at factor 1
        // unless a test asks for another.
        Director::getInstance()->setContentScaleFactor(1.f);
        stage.run(Scene::create());
    }

    // Runs after the test body has returned, also when an ASSERT ended it early. The callbacks of
    // the tests capture locals by reference, so one kept beyond this point would refer to
    // variables that are gone.
    void TearDown() override
    {
        Director::getInstance()->setContentScaleFactor(1.f);
        // The player's table holds the result end callbacks (and their widgets).
        SFAnimation::getInstance()->finishCallbacks.clear();
        lesson->resultCallback = nullptr;
    }

    // Makes the given topic the whole list and the current one. It leaves rightCount alone, so a
    // test that depends on the number of right steps must set it itself.
    void useTopic(const ValueMap& topic)
    {
        lesson->topics = ValueVector{Value(topic)};
        lesson->topicIndex = 0;
    }

    // Two-frame animations of 0.1 s each, with their frames and the feedback sounds.
    void writeAnimations(const std::vector<std::string>& names)
    {
        ValueMap animations;
        for (const auto& name : names) {
            // Two frames at 0.05 s give the 0.1 s that the waiting times below are measured
            // against; an advance of 0.3 s is three times that length.
            animations[name] = Value(dict({{"Frames", Value(2)}, {"Begin", Value(1)}, {"Delay", Value(0.05)},
                                           {"Loop", Value(1)}}));
            // The file numbers follow from Begin 1 and Frames 2: "Party" needs
            // anim/Party/Party1.png and anim/Party/Party2.png.
            for (int i : {1, 2})
                cbtest::writePNG(folder, "anim/" + name + "/" + name + std::to_string(i) + ".png", 8, 8);
        }
        folder.writePlist("anim/Animations.plist", animations);
        // The contents are plain text, not sound data. The tests look only at which path was
        // played and how often.
        folder.write("SubjectRight.mp3", "right");
        folder.write("SubjectWrong.mp3", "wrong");
    }

    // A page in the scene holding one image view, the usual anchor of feedback.
    ui::ImageView* addPageWidget(Node*& page)
    {
        // The page goes out through the reference and the widget through the return value. The
        // scene retains the page and the page retains the widget, so neither raw pointer may be
        // used once the page has been removed.
        page = Layer::create();
        stage.runningScene()->addChild(page);
        auto* widget = ui::ImageView::create();
        widget->setName("ResultImg1");
        // Differs from (640, 360), where the common feedback and the celebration appear, so a
        // sprite's position tells which anchor it was given.
        widget->setPosition(Vec2(300, 200));
        page->addChild(widget);
        return widget;
    }

    // Counts exact path matches over all plays recorded in this test, so a sound from an earlier
    // phase of the same test is included.
    int soundsPlayed(const std::string& path) const
    {
        int count = 0;
        for (const auto& play : audio->plays()) count += play.path == path ? 1 : 0;
        return count;
    }

    // Looks at direct children only, which lets a test tell whether an animation was added to the
    // scene, the page or the page's parent. An image view is a widget and not a Sprite, so the
    // anchor itself is not counted.
    static std::vector<Sprite*> spritesIn(Node* parent)
    {
        std::vector<Sprite*> found;
        for (Node* child : parent->getChildren())
            if (auto* sprite = dynamic_cast<Sprite*>(child)) found.push_back(sprite);
        return found;
    }

    // Members are built in this order and destroyed in reverse, so the stage is there before the
    // folder and the audio and goes after them.
    cbtest::Stage stage;
    cbtest::ProgramFolder folder;
    cbtest::NullAudio audio;
    // Points at the singleton and is not owned by the fixture.
    SubManage* lesson = nullptr;
};

// ---- the lesson file ----

TEST_F(SubManageTest, LoadsTheOpenSectionsTopicsFromTheLecturesFile)
{
    // Sections are text keys under "Subject", each holding its list of topics. Section 3
    // deliberately holds a text, to check the type of the entry apart from its presence.
    ValueMap subject = dict({{"1", Value(ValueVector{Value(dict({{"Stem", Value("one")}}))})},
                             {"2", Value(ValueVector{Value(dict({{"Stem", Value("two-a")}})),
                                                     Value(dict({{"Stem", Value("two-b")}}))})},
                             {"3", Value("not a list")}});
    // The name is grade, stage and a lecture number of two digits: 3, 1, 12 gives "3112.plist",
    // while 1, 4, 3 gives "1403.plist".
    folder.writePlist("3112.plist", dict({{"Subject", Value(subject)}}));
    folder.writePlist("1403.plist", dict({{"Subject", Value("not a dictionary")}}));

    struct Case {
        int grade, stage, lecture, section;
        std::string file;
        std::vector<std::string> stems;
    };
    const Case cases[] = {
        {3, 1, 12, 2, "3112.plist", {"two-a", "two-b"}},
        {3, 1, 12, 1, "3112.plist", {"one"}},
        {3, 1, 12, 3, "3112.plist", {}},  // the entry is not a list
        {3, 1, 12, 4, "3112.plist", {}},  // no entry for the section
        {1, 4, 3, 1, "1403.plist", {}},   // "Subject" is not a dictionary
        {2, 2, 2, 1, "2202.plist", {}},   // no such file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " section " + std::to_string(c.section));
        lesson->grade = c.grade;
        lesson->stage = c.stage;
        lesson->lecture = c.lecture;
        lesson->section = c.section;
        // The old list must be replaced even when loading finds nothing. Without this entry the
        // cases that expect no topics would also pass if loadSubject() returned early and kept the
        // list.
        lesson->topics = ValueVector{Value("left over")};
        // An index beyond each of these lists shows that loading neither resets nor clamps it;
        // choosing the topic stays with the caller.
        lesson->topicIndex = 7;
        lesson->loadSubject();
        EXPECT_EQ(lesson->getLessonFileName(), c.file);
        // The player is given the file name in each case, even for "2202.plist", which does not
        // exist.
        EXPECT_EQ(SFAnimation::getInstance()->lessonFileSource(), c.file);
        EXPECT_EQ(lesson->topicIndex, 7);
        std::vector<std::string> stems;
        for (const Value& topic : lesson->topics) stems.push_back(topic.asValueMap().at("Stem").asString());
        EXPECT_EQ(stems, c.stems);
    }
}

// ---- accessors ----

TEST_F(SubManageTest, AccessorsReadTheCurrentTopicAndFallBackToTheirDefaults)
{
    // Answers holds a list and a text: the size is 2, but only the first entry is read as the list
    // "1,3". Step 2 with no right step yet makes this the one topic that is not finished.
    const ValueMap full = dict({
        {"LayoutModel", Value(11)},
        {"LayoutType", Value(2)},
        {"Stem", Value("How many?")},
        {"Dubbing", Value("stem.mp3")},
        {"FuncBtns", Value("0&1&3")},
        {"Answers", Value(ValueVector{Value(ints({1, 3})), Value("x")})},
        {"Images", Value(dict({{"OperImgs", Value(strings({"a.png", "b.png"}))}}))},
        {"ContentDubbing", Value(strings({"c1.mp3", "c2.mp3", "c3.mp3"}))},
        {"Animations", Value(dict({{"Contents", Value(strings({"A1", "A2"}))},
                                   {"Right", Value("R")},
                                   {"Wrong", Value("W")},
                                   {"Celebrate", Value("C")}}))},
        {"AutoLayout", Value(dict({{"Type", Value(3)}, {"RowNum", Value(2)}, {"ColNum", Value(4)}}))},
        {"Step", Value(2)},
    });
    // Present but without counts: the counts read 0, unlike outside the list.
    const ValueMap countless = dict({{"AutoLayout", Value(dict({{"Type", Value(1)}}))}});
    // Carries the same keys as the full topic with values of another type, so the accessors must
    // check types and not just presence. Images stays a dictionary and the wrong type sits one
    // level deeper, in OperImgs. The list in Step counts as no steps, so the page reads as
    // finished.
    const ValueMap wrong = dict({
        {"LayoutModel", Value(ValueVector{Value(5)})},
        {"LayoutType", Value(dict({}))},
        {"Stem", Value(strings({"s"}))},
        {"Dubbing", Value(dict({}))},
        {"FuncBtns", Value(ints({1}))},
        {"Answers", Value("1")},
        {"Images", Value(dict({{"OperImgs", Value("a.png")}}))},
        {"ContentDubbing", Value("c1.mp3")},
        {"Animations", Value(strings({"R"}))},
        {"AutoLayout", Value("3")},
        {"Step", Value(strings({"9"}))},
    });
    // The order sets the indexes used below: 0 full, 1 countless, 2 wrong. Index 3 is an entry
    // that is no dictionary and has to behave like an index outside the list.
    lesson->topics = ValueVector{Value(full), Value(countless), Value(wrong), Value("not a topic")};

    // The accessor is stored as a closure rather than a value, because it has to be read again
    // after each change of topicIndex.
    struct Row {
        const char* what;
        std::function<std::string()> read;
        // topic 0 (full), 1 (countless), 2 (wrong types), then outside the list
        // (a non-dictionary entry, index -1 and index 4).
        std::string full, countless, wrong, outside;
    };
    // A local copy of the pointer lets the lambdas capture it by value without capturing the test
    // object.
    SubManage* s = lesson;
    // Index -1 means different things to two accessors. getContentDubbing(-1) takes the number of
    // right steps, here 0, and so gives "c1.mp3"; getAnimationContent(-1) is simply out of range
    // and gives "". The row and column counts read 1 outside the list but 0 for a topic that lacks
    // them.
    const Row rows[] = {
        {"LayoutModel", [s] { return std::to_string(s->getLayoutModel()); }, "11", "0", "0", "0"},
        {"LayoutType", [s] { return std::to_string(s->getLayoutType()); }, "2", "0", "0", "0"},
        {"Stem", [s] { return s->getStem(); }, "How many?", "", "", ""},
        {"Dubbing", [s] { return s->getDubbing(); }, "stem.mp3", "", "", ""},
        {"FuncBtns", [s] { return s->getFuncBtns(); }, "0&1&3", "", "", ""},
        {"Answers", [s] { return std::to_string(s->getAnswers().size()); }, "2", "0", "0", "0"},
        {"Answers[0]", [s] { return joined(s->getFirstAnswers()); }, "1,3", "", "", ""},
        {"OperImgs", [s] { return joined(s->getImages("OperImgs")); }, "a.png,b.png", "", "", ""},
        {"BgImgs", [s] { return joined(s->getImages("BgImgs")); }, "", "", "", ""},
        {"ContentDubbing 1", [s] { return s->getContentDubbing(1); }, "c2.mp3", "", "", ""},
        {"ContentDubbing 3", [s] { return s->getContentDubbing(3); }, "", "", "", ""},
        {"ContentDubbing -1", [s] { return s->getContentDubbing(-1); }, "c1.mp3", "", "", ""},
        {"Contents 1", [s] { return s->getAnimationContent(1); }, "A2", "", "", ""},
        {"Contents 2", [s] { return s->getAnimationContent(2); }, "", "", "", ""},
        {"Contents -1", [s] { return s->getAnimationContent(-1); }, "", "", "", ""},
        {"Right", [s] { return s->getResultAnimationName(true); }, "R", "", "", ""},
        {"Wrong", [s] { return s->getResultAnimationName(false); }, "W", "", "", ""},
        {"Celebrate", [s] { return s->getCelebrateAnimation(); }, "C", "", "", ""},
        {"AutoLayout Type", [s] { return std::to_string(s->getAutoLayoutType()); }, "3", "1", "0", "0"},
        {"AutoLayout RowNum", [s] { return std::to_string(s->getAutoLayoutRowNum()); }, "2", "0", "0", "1"},
        {"AutoLayout ColNum", [s] { return std::to_string(s->getAutoLayoutColNum()); }, "4", "0", "0", "1"},
        // No right step yet: finished unless the topic asks for steps.
        {"isStepFinished", [s] { return std::string(s->isStepFinished() ? "yes" : "no"); }, "no", "yes", "yes", "yes"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::pair<int, std::string> expected[] = {{0, row.full},    {1, row.countless}, {2, row.wrong},
                                                        {3, row.outside}, {-1, row.outside},  {4, row.outside}};
        for (const auto& [index, value] : expected) {
            lesson->topicIndex = index;
            EXPECT_EQ(row.read(), value) << "topic index " << index;
        }
    }
}

TEST_F(SubManageTest, ContentDubbingFollowsTheRightStepsAndStepsFinishThePage)
{
    useTopic(dict({{"ContentDubbing", Value(strings({"c1.mp3", "c2.mp3", "c3.mp3"}))}, {"Step", Value(2)}}));
    // With -1 the right count is the index, so 2 picks the third entry, "c3.mp3". The same 2
    // reaches Step 2, and that finishes the page; a count of 1 does not.
    lesson->rightCount = 2;
    EXPECT_EQ(lesson->getContentDubbing(-1), "c3.mp3");
    EXPECT_TRUE(lesson->isStepFinished());
    lesson->rightCount = 1;
    EXPECT_FALSE(lesson->isStepFinished());

    useTopic(dict({{"ContentDubbing", Value(strings({"c1.mp3", "c2.mp3"}))}}));
    // Index 2 is one past the end of a list of two, which gives an empty text and not the last
    // entry.
    lesson->rightCount = 2;
    EXPECT_EQ(lesson->getContentDubbing(-1), "");
}

TEST_F(SubManageTest, AnAnswerTagIsTenThousandPlusAFirstAnswerAndAnEmptyListTakesAny)
{
    struct Case {
        const char* what;
        Value answers;
        int tag;
        bool answer;
    };
    // Tag 10003 stands for answer 3, which is in the list {1, 3}; 10002 stands for 2, which is
    // not. A bare 3 is refused although 3 is listed, because the offset is missing. With no first
    // answers to compare, any tag is accepted, whether the inner or the outer list is empty.
    const Case cases[] = {
        {"listed 3", Value(ValueVector{Value(ints({1, 3}))}), 10003, true},
        {"unlisted 2", Value(ValueVector{Value(ints({1, 3}))}), 10002, false},
        {"bare 3", Value(ValueVector{Value(ints({1, 3}))}), 3, false},
        {"empty first list", Value(ValueVector{Value(ValueVector())}), 10002, true},
        {"empty answers", Value(ValueVector()), 12345, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useTopic(dict({{"Answers", c.answers}}));
        Node* node = Node::create();
        node->setTag(c.tag);
        EXPECT_EQ(lesson->isAnswerTag(node), c.answer);
    }
}

// ---- page building ----

TEST_F(SubManageTest, AFamilyIsScannedUpToTheFirstMissingNumberWithoutItsHiddenNodes)
{
    Node* root = Node::create();
    // Number 4 is left out, so the scan ends after 3 and never reaches 5. Number 2 exists but is
    // hidden: it is skipped without ending the scan, and 3 is still found.
    for (int i : {1, 2, 3, 5}) {
        Node* node = Node::create();
        node->setName("ContImg" + std::to_string(i));
        node->setContentSize(Size(10, 40));
        node->setPosition(Vec2(0, 100));
        node->setVisible(i != 2);
        root->addChild(node);
    }
    std::vector<std::string> names;
    for (Node* node : SubManage::getChildrenByPrefix(root, "ContImg")) names.push_back(node->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"ContImg1", "ContImg3"}));

    // With the argument 2 a visible node 40 high moves up by 40, from y 100 to 140. A plain Node
    // starts with its anchor at (0, 0), so the centred anchor checked below comes from this call.
    SubManage::offsetChildrenByPrefix(root, 2, "ContImg");
    EXPECT_EQ(root->getChildByName("ContImg1")->getPosition(), Vec2(0, 140));
    EXPECT_EQ(root->getChildByName("ContImg1")->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(root->getChildByName("ContImg2")->getPosition(), Vec2(0, 100));  // hidden
    EXPECT_EQ(root->getChildByName("ContImg5")->getPosition(), Vec2(0, 100));  // past the gap
}

TEST_F(SubManageTest, AutoLayoutSpreadsTheVisibleItemsOverTheArea)
{
    // LayoutType selects the area by name: 1 looks for "Layout1", which the loop below creates,
    // and 2 for "Layout2".
    lesson->topics = ValueVector{
        Value(dict({{"LayoutType", Value(1)},
                    {"AutoLayout", Value(dict({{"Type", Value(3)}, {"ColNum", Value(3)}, {"RowNum", Value(2)}}))}})),
        // Without counts: 0 columns and 0 rows reach the placement.
        Value(dict({{"LayoutType", Value(1)}, {"AutoLayout", Value(dict({{"Type", Value(3)}}))}})),
        // No "Layout2" in the layout.
        Value(dict({{"LayoutType", Value(2)},
                    {"AutoLayout", Value(dict({{"Type", Value(1)}, {"ColNum", Value(3)}, {"RowNum", Value(1)}}))}})),
    };
    // The two coordinates differ so that an untouched one can be recognised: a row layout keeps y
    // 9 and a column layout keeps x 7.
    const Vec2 kept(7, 9);
    // The fields cols, rows and type are passed to autoLayout(); a 0 there means that the value is
    // read from the topic's AutoLayout instead.
    struct Case {
        const char* what;
        int topic, cols, rows, type, items;
        std::vector<Vec2> expected;
    };
    // In the first case the area spans x 100 to 700 and y 50 to 450. Three columns are 200 wide,
    // giving centres 200, 400 and 600; two rows are 200 high, giving 350 and 150 from the top
    // down. The last row has two items and is divided by two instead: cells of 300 with centres
    // 250 and 550. A single row is not wrapped or squeezed, so a fourth item in three columns
    // lands at 800, outside the area.
    const Case cases[] = {
        {"grid from the topic (worked example)", 0, 0, 0, 0, 5,
         {{200, 350}, {400, 350}, {600, 350}, {250, 150}, {550, 150}}},
        {"one row overflows", 0, 3, 1, 1, 4, {{200, 9}, {400, 9}, {600, 9}, {800, 9}}},
        {"one column from the top", 0, 1, 2, 2, 2, {{7, 350}, {7, 150}}},
        // Divided first: multiplying first gives 266.666687 and 383.333344.
        {"row cells in single precision", 0, 9, 1, 1, 3, {{133.333328f, 9}, {200, 9}, {266.666656f, 9}}},
        {"column cells in single precision", 0, 1, 3, 2, 1, {{7, 383.333313f}}},
        {"unknown type", 0, 3, 2, 4, 2, {kept, kept}},
        {"grid without counts", 1, 0, 0, 0, 3, {kept, kept, kept}},
        {"row without columns", 1, 0, 0, 1, 2, {kept, kept}},
        {"column without rows", 1, 0, 0, 2, 2, {kept, kept}},
        {"grid without rows", 1, 3, 0, 3, 2, {kept, kept}},
        {"negative columns", 0, -2, 2, 3, 2, {kept, kept}},
        {"a row needs no row count", 1, 4, 0, 1, 4, {{175, 9}, {325, 9}, {475, 9}, {625, 9}}},
        {"no area", 2, 0, 0, 0, 2, {kept, kept}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lesson->topicIndex = c.topic;
        Node* root = Node::create();
        Node* area = Node::create();
        area->setName("Layout1");
        area->setPosition(Vec2(100, 50));
        area->setContentSize(Size(600, 400));
        root->addChild(area);
        std::vector<Node*> items;
        // Makes one item more than the case counts, for the hidden one. Had it been counted, the
        // last row of the worked example would hold three items and its centres would move.
        for (int i = 1; i <= c.items + 1; ++i) {
            Node* item = Node::create();
            item->setName("Item" + std::to_string(i));
            item->setPosition(kept);
            // One hidden item at the end: it is not placed and does not count.
            item->setVisible(i <= c.items);
            root->addChild(item);
            items.push_back(item);
        }
        lesson->autoLayout(root, c.cols, c.rows, c.type, "Item");
        for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(items[i]->getPosition(), c.expected[i]) << i;
        EXPECT_EQ(items.back()->getPosition(), kept);
    }
}

TEST_F(SubManageTest, ImagesGoIntoTheirNumberedImageViewsOnlyWhenReadable)
{
    // Sizes come out in pixels under any content scale.
    Director::getInstance()->setContentScaleFactor(2.f);
    cbtest::writePNG(folder, "img/a.png", 40, 20);
    cbtest::writePNG(folder, "img/b.png", 8, 8);
    cbtest::writePNG(folder, "img/c.png", 30, 10);
    cbtest::writeCorruptImage(folder, "img/broken.png");
    cbtest::writePNG(folder, "img/e.png", 8, 8);
    // An image belongs to the view with its own number, not to the next free view. As there is no
    // OperImg2, b.png is passed over and c.png still goes to OperImg3.
    useTopic(dict({{"Images", Value(dict({{"OperImgs", Value(strings({"img/a.png", "img/b.png", "img/c.png",
                                                                      "img/missing.png", "img/broken.png",
                                                                      "img/e.png"}))}}))}}));

    Node* root = Node::create();
    // Each view starts hidden, 5 by 5 and without a texture, so that a load which should leave it
    // alone would show up in at least one of the checks.
    auto addView = [root](const std::string& name) {
        auto* view = ui::ImageView::create();
        view->setName(name);
        view->ignoreContentAdaptWithSize(false);
        view->setContentSize(Size(5, 5));
        view->setVisible(false);
        root->addChild(view);
        return view;
    };
    ui::ImageView* one = addView("OperImg1");  // no OperImg2
    ui::ImageView* three = addView("OperImg3");
    ui::ImageView* missing = addView("OperImg4");
    ui::ImageView* broken = addView("OperImg5");
    // Its image, e.png, is readable, so only the type of the node keeps it from being shown.
    Node* plain = Node::create();  // not an image view
    plain->setName("OperImg6");
    plain->setVisible(false);
    root->addChild(plain);
    // The list has six images, so the seventh view has none.
    ui::ImageView* beyond = addView("OperImg7");

    lesson->loadImageGroup(root, true, "OperImg", "OperImgs");

    EXPECT_EQ(one->getTextureFile(), "img/a.png");
    EXPECT_TRUE(one->isVisible());
    EXPECT_FALSE(one->isIgnoreContentAdaptWithSize());
    // The size is that of the PNG in pixels. At a content scale of 2 the texture measures 20 by 10
    // points, which is what the view would get if the size were taken from there without scaling
    // back.
    EXPECT_EQ(one->getContentSize(), Size(40, 20));
    EXPECT_EQ(three->getTextureFile(), "img/c.png");
    EXPECT_TRUE(three->isVisible());
    EXPECT_EQ(three->getContentSize(), Size(30, 10));
    for (ui::ImageView* untouched : {missing, broken, beyond}) {
        SCOPED_TRACE(untouched->getName());
        EXPECT_FALSE(untouched->isVisible());
        EXPECT_FALSE(untouched->hasTexture());
        EXPECT_EQ(untouched->getContentSize(), Size(5, 5));
    }
    EXPECT_FALSE(plain->isVisible());
}

TEST_F(SubManageTest, AnswerImagesAreAlwaysLoadedHidden)
{
    // Both groups use the same readable file, so a difference in visibility can come only from the
    // group.
    cbtest::writePNG(folder, "img/a.png", 8, 8);
    useTopic(dict({{"Images", Value(dict({{"AnswerImgs", Value(strings({"img/a.png"}))},
                                          {"BgImgs", Value(strings({"img/a.png"}))}}))}}));
    Node* root = Node::create();
    for (const char* name : {"AnswerImg1", "BgImg1"}) {
        auto* view = ui::ImageView::create();
        view->setName(name);
        root->addChild(view);
    }
    lesson->loadImages(root, true);
    EXPECT_FALSE(root->getChildByName("AnswerImg1")->isVisible());
    EXPECT_TRUE(root->getChildByName("BgImg1")->isVisible());
    // Hidden does not mean skipped: the texture is in place, and the page only has to make the
    // view visible later.
    EXPECT_TRUE(static_cast<ui::ImageView*>(root->getChildByName("AnswerImg1"))->hasTexture());
}

// ---- feedback ----

TEST_F(SubManageTest, ACommonFeedbackRequestedWhileOnePlaysIsDroppedWhole)
{
    writeAnimations({"RightCommon", "WrongCommon"});
    Node* page = nullptr;
    addPageWidget(page);
    Scene* scene = stage.runningScene();

    int first = 0, dropped = 0;
    lesson->showWrongCommon(page, [&] { ++first; });
    EXPECT_TRUE(lesson->commonBusy);
    // Common feedback is added to the running scene and not to the page passed in, so the sprite
    // is looked for there.
    const std::vector<Sprite*> playing = spritesIn(scene);
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0]->getPosition(), Vec2(640, 360));
    // While commonBusy is set, a request of either kind is refused completely: no second sprite,
    // no sound and no callback, not even a later one. A caller that waits for its callback must
    // know this.
    lesson->showWrongCommon(page, [&] { ++dropped; });
    lesson->showRightCommon(page, [&] { ++dropped; });
    EXPECT_EQ(spritesIn(scene).size(), 1u);

    ASSERT_TRUE(stage.runUntil([&] { return first > 0; }));
    // Runs well past the 0.1 s animation after the first callback, so that a second call or a late
    // call of a dropped callback would be counted.
    stage.advance(0.3f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(dropped, 0);
    EXPECT_FALSE(lesson->commonBusy);
    EXPECT_TRUE(spritesIn(scene).empty());
    EXPECT_EQ(soundsPlayed("SubjectWrong.mp3"), 1);
    EXPECT_EQ(soundsPlayed("SubjectRight.mp3"), 0);
}

TEST_F(SubManageTest, TheEndOfAnyAnimationReleasesTheCommonFeedback)
{
    writeAnimations({"Other"});
    Node* page = nullptr;
    Node* widget = addPageWidget(page);
    // The flag is raised by hand with no feedback running. An unrelated animation started directly
    // on the player still lowers it when it ends, so the release is not tied to the feedback that
    // set the flag.
    lesson->commonBusy = true;
    ASSERT_NE(SFAnimation::getInstance()->playAnimation(widget, "Other", true, nullptr, false), nullptr);
    EXPECT_TRUE(stage.runUntil([&] { return !lesson->commonBusy; }));
}

TEST_F(SubManageTest, AFeedbackWhoseAnimationCannotPlayEndsAtOnce)
{
    writeAnimations({"RightCommon"});  // no "WrongCommon", no "Nowhere"
    Node* page = nullptr;
    ui::ImageView* widget = addPageWidget(page);
    // As if the animation had lasted no time: the callback comes at once.
    int calls = 0;
    lesson->showWrongCommon(page, [&] { ++calls; });
    // No frame has been stepped yet, so the flag was lowered and the callback made inside
    // showWrongCommon() itself. The sound is played all the same.
    EXPECT_FALSE(lesson->commonBusy);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(soundsPlayed("SubjectWrong.mp3"), 1);
    // The next feedback is not blocked.
    lesson->showRightCommon(page, [&] { ++calls; });
    EXPECT_TRUE(lesson->commonBusy);

    useTopic(dict({{"Animations", Value(dict({{"Right", Value("Nowhere")}}))}}));
    // RightCommon is still playing and its callback raises this same counter, which is why single
    // steps follow here and not a long advance.
    calls = 0;
    lesson->playResultAnimation(widget, true, [&] { ++calls; });
    // A result that cannot play differs from common feedback: the flag is up on return, and the
    // callback comes with the next step.
    EXPECT_TRUE(lesson->resultBusy);
    stage.step();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(lesson->resultBusy);
    EXPECT_TRUE(widget->isVisible());

    // A page that goes first takes the pending end with it.
    lesson->playResultAnimation(widget, true, [&] { ++calls; });
    // Removing the page also releases the widget, so the pointer must not be used from here on.
    // The count stays at 1 because the end that was waiting for the next step is cancelled.
    page->removeFromParentAndCleanup(true);
    stage.step();
    EXPECT_EQ(calls, 1);
}

TEST_F(SubManageTest, AResultAnimationHidesItsWidgetAndCallsBackOnceAtItsEnd)
{
    writeAnimations({"TopicRight"});
    Node* page = nullptr;
    ui::ImageView* widget = addPageWidget(page);

    // An empty name changes nothing.
    useTopic(dict({{"Animations", Value(dict({{"Right", Value("")}, {"Wrong", Value("TopicRight")}}))}}));
    int calls = 0;
    lesson->playResultAnimation(widget, true, [&] { ++calls; });
    EXPECT_FALSE(lesson->resultBusy);
    EXPECT_TRUE(widget->isVisible());
    EXPECT_TRUE(spritesIn(page).empty());
    EXPECT_TRUE(audio->plays().empty());

    // The flag chooses both the entry and the sound. The "Wrong" entry names the animation
    // "TopicRight", yet SubjectWrong.mp3 is played, so the sound does not follow the animation's
    // name.
    lesson->playResultAnimation(widget, false, [&] { ++calls; });
    EXPECT_TRUE(lesson->resultBusy);
    EXPECT_FALSE(widget->isVisible());
    // The sprite is added next to the widget in the page and takes over its position, while the
    // widget itself is hidden until the end.
    const std::vector<Sprite*> playing = spritesIn(page);
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0]->getPosition(), Vec2(300, 200));
    int dropped = 0;
    lesson->playResultAnimation(widget, false, [&] { ++dropped; });

    ASSERT_TRUE(stage.runUntil([&] { return !lesson->resultBusy; }));
    stage.advance(0.3f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(dropped, 0);
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(soundsPlayed("SubjectWrong.mp3"), 1);
}

TEST_F(SubManageTest, AResultEndCallbackLeftInThePlayersTableOutlivesItsPage)
{
    writeAnimations({"TopicRight"});
    Node* page = nullptr;
    addPageWidget(page);
    useTopic(dict({{"Animations", Value(dict({{"Right", Value("TopicRight")}}))}}));
    lesson->playResultAnimation(page->getChildByName("ResultImg1"), true, nullptr);
    ASSERT_TRUE(lesson->resultBusy);

    // The page goes while its animation plays, and with it the widget's owner.
    page->removeFromParentAndCleanup(true);
    // Three times the animation's length passes without the end callback running, because its
    // sprite went with the page. The callback stays in the player's table under the animation's
    // name.
    stage.advance(0.3f);
    SFAnimation::Callback stale = SFAnimation::getInstance()->getFinishCallback("TopicRight");
    ASSERT_TRUE(stale);
    stale();  // touches only the widget it holds
    // The flag falls only when the stored callback is called. The callback therefore has to keep
    // its own hold on the widget, as the page no longer does.
    EXPECT_FALSE(lesson->resultBusy);
}

TEST_F(SubManageTest, TheCelebrationPlaysOnceTheStepsAreReached)
{
    writeAnimations({"Party"});
    useTopic(dict({{"Step", Value(2)}, {"Animations", Value(dict({{"Celebrate", Value("Party")}}))}}));
    // The celebration goes into the parent of the page. A separate frame between scene and page
    // makes that parent's children easy to count.
    Node* frame = Node::create();
    stage.runningScene()->addChild(frame);
    Node* page = Layer::create();
    frame->addChild(page);

    // One right step of two is too few, so neither a sprite nor a sound may appear and the page
    // stays the only child.
    lesson->rightCount = 1;
    lesson->showCelebrate(page);
    EXPECT_EQ(frame->getChildrenCount(), 1u);
    EXPECT_TRUE(audio->plays().empty());

    lesson->rightCount = 2;
    lesson->showCelebrate(page);
    const std::vector<Sprite*> playing = spritesIn(frame);
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0]->getPosition(), Vec2(640, 360));
    EXPECT_EQ(soundsPlayed("SubjectRight.mp3"), 1);
    // The celebration raises neither flag, so it does not block the common or the result feedback
    // while it plays.
    EXPECT_FALSE(lesson->commonBusy);
    EXPECT_FALSE(lesson->resultBusy);
    stage.advance(0.5f);
    // The animation has gone; its empty anchor stays with the page.
    EXPECT_TRUE(spritesIn(frame).empty());
    // The two children are the page and the anchor that the animation was played on.
    EXPECT_EQ(frame->getChildrenCount(), 2u);
}

} // namespace
