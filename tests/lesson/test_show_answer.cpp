// The reveal page (models 201-211) over small layouts of its own: pictures tapped
// through the real dispatcher, the answer pictures that appear and where, the
// animations that play (content, result, common and celebration) read from the
// sprites' frames, and the count of right steps.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "cocos2d.h"
#include "editor/CSLoader.h"
#include "editor/LayoutBuilder.h"
#include "lesson/FuncBtnLayer.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"
#include "lesson/exercises/ShowAnswer.h"
#include "DragPageHost.h"
#include "support/Images.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cocos2d::layout;
using namespace dragtest;

namespace {

constexpr float kPicture = 40.f;

// What a fixture layout "Topic<model>.csb" holds, all hidden in the file: the
// area "Layout1" (100, 100) 600 x 300; picture k at (150 + 100 k, 500) with tag
// 10000 + k; answer k at (900 + 60 k, 600); content k at (1000, 150 + 70 k);
// "AniImg1" at (640, 620); "ResultImg1" at (1150, 200); for 210 "PlayBtn" and
// "LoadingBar".
struct Layout {
    int pictures = 3;
    int answers = 3;
    int contents = 1;
    bool aniImg = true;
    bool resultImg = true;
    std::vector<int> tags;  // in place of 10000 + k, when given
};

NodeBuilder revealLayout(int model, const Layout& l)
{
    NodeBuilder root = node("Topic" + std::to_string(model));
    root.child(panel("Layout1", 600, 300).pos(100, 100));
    for (int k = 1; k <= l.pictures; ++k) {
        const int tag = k <= static_cast<int>(l.tags.size()) ? l.tags[k - 1] : 10000 + k;
        root.child(imageView("OperImg" + std::to_string(k)).tag(tag).pos(150.f + 100.f * k, 500).visible(false));
    }
    for (int k = 1; k <= l.answers; ++k)
        root.child(imageView("AnswerImg" + std::to_string(k)).pos(900.f + 60.f * k, 600).visible(false));
    for (int k = 1; k <= l.contents; ++k)
        root.child(imageView("ContImg" + std::to_string(k)).pos(1000, 150.f + 70.f * k).visible(false));
    if (l.aniImg) root.child(imageView("AniImg1").pos(640, 620).visible(false));
    if (l.resultImg) root.child(imageView("ResultImg1").pos(1150, 200).size(100, 100).visible(false));
    if (model == 210) {
        root.child(button("PlayBtn").pos(1150, 450).size(80, 80));
        root.child(loadingBar("LoadingBar", "", 60.f).pos(1150, 380).size(160, 20));
    }
    return root;
}

struct TopicKeys {
    std::vector<long long> answers;
    int step = 1;
    bool results = true;   // "ResultImgs": the result picture is shown
    bool names = true;     // "Right" "R" and "Wrong" "W"
    std::vector<std::string> contents{"A1", "A2", "A3"};
};

ValueVector pictures(const std::string& path, int n)
{
    ValueVector list;
    for (int i = 0; i < n; ++i) list.push_back(Value(path));
    return list;
}

ValueMap revealTopic(int model, const Layout& l, const TopicKeys& k)
{
    ValueVector firstAnswers;
    for (long long v : k.answers) firstAnswers.push_back(Value(v));
    ValueMap images = dict({{"OperImgs", Value(pictures("img/pic.png", l.pictures))},
                            {"AnswerImgs", Value(pictures("img/pic.png", l.answers))}});
    if (l.contents > 0) images["ContImgs"] = Value(pictures("img/pic.png", l.contents));
    if (l.aniImg) images["AniImgs"] = Value(pictures("img/pic.png", 1));
    if (k.results) images["ResultImgs"] = Value(pictures("img/pic.png", 1));
    ValueMap animations = dict({{"Celebrate", Value("C")}});
    if (k.names) {
        animations["Right"] = Value("R");
        animations["Wrong"] = Value("W");
    }
    ValueVector contents;
    for (const std::string& name : k.contents) contents.push_back(Value(name));
    animations["Contents"] = Value(contents);
    return dict({{"LayoutModel", Value(model)},
                 {"LayoutType", Value(1)},
                 {"Answers", Value(ValueVector{Value(firstAnswers)})},
                 {"Images", Value(images)},
                 {"Animations", Value(animations)},
                 {"ContentDubbing", Value(strings({"say0.mp3", "say1.mp3", "say2.mp3"}))},
                 {"AutoLayout", Value(dict({{"Type", Value(1)}, {"RowNum", Value(1)}, {"ColNum", Value(l.pictures)}}))},
                 {"Step", Value(k.step)}});
}

// Where a revealed answer stands.
enum class At { Picture, Content, Own };

// One tap and what follows it.
struct Tap {
    int picture;                  // OperImg number
    int revealed;                 // AnswerImg number shown by it; 0 none
    At at;                        // where that answer stands
    std::set<std::string> seen;   // every animation that plays after it
    int count;                    // rightCount after it
    bool direct = false;          // handed to onOperImg (the picture is hidden)
};

struct Row {
    int model;
    Layout layout;
    TopicKeys keys;
    std::vector<Tap> taps;
    // What the page shows at the end, when the row names more than the taps.
    std::function<void(ShowAnswer*)> after = nullptr;
};

class ShowAnswerPage : public DragPageTest {
protected:
    void SetUp() override
    {
        DragPageTest::SetUp();
        picture("pic", static_cast<int>(kPicture), static_cast<int>(kPicture));
        // The feedback of the base, and three content animations of two frames.
        ValueMap animations;
        for (const std::string name : {"R", "W", "C", "RightCommon", "WrongCommon", "A1", "A2", "A3"}) {
            animations[name] =
                Value(dict({{"Frames", Value(2)}, {"Begin", Value(1)}, {"Delay", Value(0.05)}, {"Loop", Value(1)}}));
            for (int i : {1, 2})
                cbtest::writePNG(folder, "anim/" + name + "/" + name + std::to_string(i) + ".png", 8, 8);
        }
        folder.writePlist("anim/Animations.plist", animations);
        for (const char* clip : {"say0.mp3", "say1.mp3", "say2.mp3"}) folder.write(clip, "clip");
    }

    ShowAnswer* open(int model, const Layout& l, const TopicKeys& k)
    {
        writeLayout(model, revealLayout(model, l));
        CSLoader::purgeCache();
        useTopic(revealTopic(model, l, k));
        page = showPageAs<ShowAnswer>();
        stage.step();
        return page;
    }

    Node* item(const std::string& name) const { return page ? seekWidgetByName(page->topicNode, name) : nullptr; }

    // The animations playing in the node's children (kept still frames left out):
    // frame i of animation A is ".../A/Ai.png".
    static void collect(Node* parent, std::set<std::string>& into)
    {
        if (!parent) return;
        for (Node* child : parent->getChildren()) {
            auto* sprite = dynamic_cast<Sprite*>(child);
            if (!sprite || !sprite->getTexture() || sprite->getTag() == SFAnimation::kStillFrameTag) continue;
            const std::string& path = sprite->getTexture()->getPath();
            const std::size_t file = path.find_last_of('/');
            if (file == std::string::npos || file == 0) continue;
            const std::size_t folderStart = path.find_last_of('/', file - 1);
            const std::size_t from = folderStart == std::string::npos ? 0 : folderStart + 1;
            into.insert(path.substr(from, file - from));
        }
    }

    // Every animation that plays within the next 0.6 s (each plays 0.1 s), on the
    // page and in the scene above the frame.
    std::set<std::string> watch()
    {
        std::set<std::string> seen;
        for (int i = 0; i < 36; ++i) {
            collect(page->topicNode, seen);
            collect(stage.runningScene(), seen);
            stage.step();
        }
        return seen;
    }

    // Pictures that another answer or nothing covers are tapped for real.
    void tap(int k, bool direct)
    {
        Node* picture = item("OperImg" + std::to_string(k));
        ASSERT_NE(picture, nullptr);
        if (direct) {
            page->onOperImg(picture);
        } else {
            stage.tapNode(picture);
        }
    }

    ShowAnswer* page = nullptr;
};

std::string seenText(const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& n : names) text += n + " ";
    return text;
}

TEST_F(ShowAnswerPage, EachModelRevealsAnimatesAndJudgesItsTapsByItsRule)
{
    const Layout plain;
    Layout twoContents;
    twoContents.contents = 2;
    Layout fourPictures;
    fourPictures.pictures = 4;
    fourPictures.answers = 2;
    fourPictures.contents = 2;
    Layout noPlace = plain;
    noPlace.aniImg = false;

    auto common = [](std::vector<long long> a, int step) {
        TopicKeys k;
        k.answers = std::move(a);
        k.step = step;
        k.results = false;
        k.names = false;
        return k;
    };
    auto result = [](std::vector<long long> a, int step) {
        TopicKeys k;
        k.answers = std::move(a);
        k.step = step;
        return k;
    };
    TopicKeys silent203 = result({2, 3}, 2);
    silent203.contents = {"A1", "", "A3"};  // picture 2 has no animation and stays tappable

    const std::vector<Row> rows = {
        // The common path: no celebration ever; the same right picture again
        // reveals the next answer at it; once finished every tap is ignored.
        {201, plain, common({1, 3}, 2),
         {{2, 0, At::Picture, {"WrongCommon"}, 0},
          {1, 1, At::Picture, {"A1", "RightCommon"}, 1},
          {1, 2, At::Picture, {"RightCommon"}, 2},
          {3, 0, At::Picture, {}, 2}}},
        // The result path, the celebration after the last result.
        {202, plain, result({2, 3}, 2),
         {{1, 0, At::Picture, {"W"}, 0}, {2, 1, At::Picture, {"A1", "R"}, 1}, {3, 2, At::Picture, {"R", "C"}, 2}}},
        // Each picture plays itself, right or not; no feedback; a shown answer
        // is not counted again.
        {203, plain, silent203,
         {{2, 2, At::Picture, {}, 1},
          {2, 0, At::Picture, {}, 1},
          {1, 0, At::Picture, {"A1"}, 1},
          {3, 3, At::Picture, {"A3"}, 2}}},
        // Every tapped picture vanishes; wrong ones without feedback.
        {204, plain, result({1, 3}, 3),
         {{2, 0, At::Picture, {}, 0},
          {1, 1, At::Picture, {"A1"}, 1},
          {1, 0, At::Picture, {}, 1, true},
          {3, 3, At::Picture, {}, 2}},
         [](ShowAnswer* p) {
             for (const char* name : {"OperImg1", "OperImg2", "OperImg3"})
                 EXPECT_FALSE(seekWidgetByName(p->topicNode, name)->isVisible()) << name;
         }},
        // Never counts; a right result ends with only the first answer shown.
        {205, plain, result({2}, 1),
         {{1, 0, At::Picture, {"W"}, 0}, {2, 0, At::Picture, {"A1", "R"}, 0}},
         [](ShowAnswer* p) {
             for (Node* child : p->topicNode->getChildren())
                 EXPECT_EQ(child->isVisible(), child->getName() == "AnswerImg1") << child->getName();
         }},
        {206, twoContents, result({1, 3}, 2),
         {{1, 1, At::Picture, {"R"}, 1}, {2, 0, At::Picture, {"W"}, 1}, {1, 2, At::Picture, {"R", "C"}, 2}}},
        // Never counts; a right result puts the first answer in the content's place.
        {207, plain, result({3}, 1),
         {{1, 0, At::Picture, {"W"}, 0}, {3, 0, At::Picture, {"R"}, 0}},
         [](ShowAnswer* p) {
             Node* answer = seekWidgetByName(p->topicNode, "AnswerImg1");
             Node* content = seekWidgetByName(p->topicNode, "ContImg1");
             EXPECT_TRUE(answer->isVisible());
             EXPECT_FALSE(content->isVisible());
             EXPECT_EQ(answer->getPosition(), content->getPosition());
         }},
        // Answers go onto the content; the last right tap shows only the celebration.
        {208, plain, result({1, 2, 3}, 3),
         {{1, 1, At::Content, {"R"}, 1},
          {1, 0, At::Content, {"R"}, 1},
          {2, 2, At::Content, {"R"}, 2},
          {3, 3, At::Content, {"C"}, 3}}},
        // Every picture right; one answer at a time at its own place; no feedback.
        {209, plain, result({}, 3),
         {{2, 2, At::Own, {}, 1}, {2, 0, At::Own, {}, 1}, {1, 1, At::Own, {}, 2}, {3, 3, At::Own, {}, 3}},
         [](ShowAnswer* p) {
             EXPECT_FALSE(seekWidgetByName(p->topicNode, "ContImg1")->isVisible());
             EXPECT_FALSE(seekWidgetByName(p->topicNode, "AnswerImg1")->isVisible());
             EXPECT_FALSE(seekWidgetByName(p->topicNode, "AnswerImg2")->isVisible());
         }},
        {210, plain, result({1, 2, 3}, 3),
         {{2, 1, At::Picture, {"A1", "R"}, 1}, {2, 2, At::Picture, {"R"}, 2}, {3, 3, At::Picture, {"R", "C"}, 3}}},
        {211, fourPictures, common({2, 3}, 2),
         {{1, 0, At::Picture, {"WrongCommon"}, 0},
          {2, 1, At::Picture, {"RightCommon"}, 1},
          {2, 2, At::Picture, {"RightCommon"}, 2}}},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.model);
        ASSERT_NE(open(row.model, row.layout, row.keys), nullptr);
        SubManage* lesson = SubManage::getInstance();
        const Vec2 ownPlace[] = {{}, {960, 600}, {1020, 600}, {1080, 600}};
        for (std::size_t i = 0; i < row.taps.size(); ++i) {
            const Tap& t = row.taps[i];
            SCOPED_TRACE("tap " + std::to_string(i + 1) + " on picture " + std::to_string(t.picture));
            std::vector<bool> shownBefore;
            for (int k = 1; k <= row.layout.answers; ++k)
                shownBefore.push_back(item("AnswerImg" + std::to_string(k))->isVisible());
            const Vec2 tapped = item("OperImg" + std::to_string(t.picture))->getPosition();
            tap(t.picture, t.direct);
            EXPECT_EQ(lesson->rightCount, t.count);
            for (int k = 1; k <= row.layout.answers; ++k) {
                Node* answer = item("AnswerImg" + std::to_string(k));
                if (k != t.revealed) {
                    // 209 hides the answers shown before; the others keep them.
                    if (row.model != 209 || t.revealed == 0) {
                        EXPECT_EQ(answer->isVisible(), shownBefore[k - 1]) << k;
                    }
                    continue;
                }
                EXPECT_FALSE(shownBefore[k - 1]) << k;
                EXPECT_TRUE(answer->isVisible()) << k;
                const Vec2 expected = t.at == At::Picture   ? tapped
                                      : t.at == At::Content ? item("ContImg1")->getPosition()
                                                            : ownPlace[k];
                EXPECT_EQ(answer->getPosition(), expected) << k;
            }
            EXPECT_EQ(seenText(watch()), seenText(t.seen));
        }
        if (row.after) row.after(page);
        frame->removeAllChildren();
        page = nullptr;
        stage.step();
    }
}

TEST_F(ShowAnswerPage, AnEmptyAnswerListMakesEveryPictureRight)
{
    TopicKeys k;
    k.step = 3;
    for (int model : {201, 206}) {
        SCOPED_TRACE(model);
        ASSERT_NE(open(model, Layout{}, k), nullptr);
        for (int picture : {3, 1, 2}) {
            tap(picture, false);
            watch();
        }
        EXPECT_EQ(SubManage::getInstance()->rightCount, 3);
        EXPECT_TRUE(SubManage::getInstance()->isStepFinished());
        frame->removeAllChildren();
    }
}

TEST_F(ShowAnswerPage, TheFeedbackFollowsTheResultPictureAndTheResultNames)
{
    struct Case {
        const char* what;
        bool node;     // the layout has "ResultImg1"
        bool listed;   // the topic shows it
        bool names;    // "Right" and "Wrong" are named
        std::set<std::string> seen;
    };
    const Case cases[] = {
        {"shown result picture: the result animation, then the celebration", true, true, true, {"A1", "R", "C"}},
        {"no result picture: the common feedback, no celebration", false, false, true, {"A1", "RightCommon"}},
        {"no result names: the common feedback", true, false, false, {"A1", "RightCommon"}},
        {"a hidden result picture with names: no feedback at all", true, false, true, {"A1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Layout l;
        l.resultImg = c.node;
        TopicKeys k;
        k.answers = {1};
        k.results = c.listed;
        k.names = c.names;
        ASSERT_NE(open(201, l, k), nullptr);
        tap(1, false);
        EXPECT_EQ(SubManage::getInstance()->rightCount, 1);
        EXPECT_EQ(seenText(watch()), seenText(c.seen));
        EXPECT_FALSE(SubManage::getInstance()->resultBusy);
        frame->removeAllChildren();
    }
}

TEST_F(ShowAnswerPage, ATapDuringAResultAnimationStillRevealsAndCountsButItsResultIsDropped)
{
    TopicKeys k;
    k.answers = {1, 2, 3};
    k.step = 3;
    ASSERT_NE(open(202, Layout{}, k), nullptr);
    tap(1, false);
    stage.step();
    ASSERT_TRUE(SubManage::getInstance()->resultBusy);
    // The result animation's panel catches real taps: the picture is handed over.
    page->onOperImg(item("OperImg2"));
    EXPECT_EQ(SubManage::getInstance()->rightCount, 2);
    EXPECT_TRUE(item("AnswerImg2")->isVisible());
    EXPECT_EQ(item("AnswerImg2")->getPosition(), item("OperImg2")->getPosition());
    int results = 0;
    for (const std::string& name : animationsIn(page->topicNode)) results += name == "R" ? 1 : 0;
    EXPECT_EQ(results, 1);
    watch();
    EXPECT_FALSE(SubManage::getInstance()->resultBusy);
}

TEST_F(ShowAnswerPage, TheContentsLieInOneCellOrAColumnAndThePicturesAreSpreadByTheTopic)
{
    Layout l;
    l.contents = 2;
    TopicKeys k;
    k.answers = {1};
    // Pictures: one row of three over (100, 100) 600 x 300.
    const std::vector<float> row{200, 400, 600};
    for (int model : {201, 205, 206, 211}) {
        SCOPED_TRACE(model);
        ASSERT_NE(open(model, l, k), nullptr);
        for (int i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(item("OperImg" + std::to_string(i))->getPositionX(), row[i - 1]);
        const Vec2 c1 = item("ContImg1")->getPosition();
        const Vec2 c2 = item("ContImg2")->getPosition();
        if (model == 201) {
            EXPECT_EQ(c1, Vec2(1000, 220));
            EXPECT_EQ(c2, Vec2(1000, 290));
        } else if (model == 205) {
            // One cell of a row: the area's middle across, the file's height kept.
            EXPECT_EQ(c1, Vec2(400, 220));
        } else {
            EXPECT_FLOAT_EQ(c1.x, c2.x);
            EXPECT_GT(c1.y, c2.y);
            EXPECT_FLOAT_EQ((c1.y + c2.y) / 2.f, 250.f);
        }
        frame->removeAllChildren();
    }
}

TEST_F(ShowAnswerPage, ThePlayButtonOf210PlaysTheClipOfTheCurrentStep)
{
    TopicKeys k;
    k.answers = {1, 2, 3};
    k.step = 3;
    ASSERT_NE(open(210, Layout{}, k), nullptr);
    ASSERT_NE(page->loadingBar, nullptr);
    EXPECT_FLOAT_EQ(page->loadingBar->getPercent(), 0.f);
    ASSERT_NE(page->playBtn, nullptr);
    stage.tapNode(page->playBtn);
    EXPECT_EQ(soundsPlayed("say0.mp3"), 1);
    tap(1, false);
    watch();
    stage.tapNode(page->playBtn);
    EXPECT_EQ(soundsPlayed("say1.mp3"), 1);
    // Elsewhere the page has no play button of its own.
    ASSERT_NE(open(201, Layout{}, k), nullptr);
    EXPECT_EQ(page->playBtn, nullptr);
    EXPECT_EQ(page->loadingBar, nullptr);
}

TEST_F(ShowAnswerPage, WithoutTheContentPictureTheAnswersStayAtTheirOwnPlaces)
{
    Layout l;
    l.contents = 0;
    struct Case {
        int model;
        std::vector<long long> answers;
        int picture;
    };
    for (const Case& c : {Case{207, {3}, 3}, Case{208, {1, 2}, 2}, Case{209, {}, 2}}) {
        SCOPED_TRACE(c.model);
        TopicKeys k;
        k.answers = c.answers;
        k.step = 2;
        ASSERT_NE(open(c.model, l, k), nullptr);
        if (c.model == 209) {
            tap(1, false);
            watch();
            EXPECT_TRUE(item("AnswerImg1")->isVisible());
        }
        tap(c.picture, false);
        watch();
        const int shown = c.model == 207 ? 1 : c.picture;
        Node* answer = item("AnswerImg" + std::to_string(shown));
        EXPECT_TRUE(answer->isVisible());
        EXPECT_EQ(answer->getPosition(), Vec2(900.f + 60.f * shown, 600));
        if (c.model == 209) {
            EXPECT_FALSE(item("AnswerImg1")->isVisible());
        }
        frame->removeAllChildren();
    }
}

TEST_F(ShowAnswerPage, PicturesAndAnswersOfAnyTagOrValueAreJudgedWithoutOverflow)
{
    // Picture tags at the ends of the int range, and answers that are text,
    // lists or the largest int.
    Layout l;
    l.tags = {INT_MIN, INT_MAX, 10002};
    TopicKeys k;
    k.step = 2;
    ValueMap topic = revealTopic(203, l, k);
    topic["Answers"] = Value(ValueVector{Value(ValueVector{Value("2"), Value(ValueMap{}), Value(INT_MAX)})});
    for (int model : {201, 203, 204, 209}) {
        SCOPED_TRACE(model);
        topic["LayoutModel"] = Value(model);
        writeLayout(model, revealLayout(model, l));
        CSLoader::purgeCache();
        useTopic(topic);
        page = showPageAs<ShowAnswer>();
        ASSERT_NE(page, nullptr);
        for (int picture : {1, 2}) {
            if (!item("OperImg" + std::to_string(picture))->isVisible()) continue;
            tap(picture, false);
            watch();
        }
        EXPECT_EQ(SubManage::getInstance()->rightCount, 0);
        // Picture 3 carries 10002, the numeric text "2".
        tap(3, false);
        watch();
        EXPECT_EQ(SubManage::getInstance()->rightCount, 1);
        frame->removeAllChildren();
    }
}

TEST_F(ShowAnswerPage, ALayoutMissingOrUnreadableGivesAnEmptyPage)
{
    TopicKeys k;
    k.answers = {1};
    useTopic(revealTopic(201, Layout{}, k));
    page = showPageAs<ShowAnswer>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->topicNode, nullptr);
    EXPECT_EQ(messageBoxes(), std::vector<std::string>{"File missing:Topic201.csb"});
    frame->removeAllChildren();

    folder.write("Topic202.csb", "{ not a layout");
    CSLoader::purgeCache();
    k.results = true;
    useTopic(revealTopic(202, Layout{}, k));
    page = showPageAs<ShowAnswer>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->topicNode, nullptr);
}

TEST_F(ShowAnswerPage, ATopicWithoutStepRefusesEveryTap)
{
    for (int step : {0, -1}) {
        SCOPED_TRACE(step);
        TopicKeys k;
        k.step = step;
        ASSERT_NE(open(201, Layout{}, k), nullptr);
        tap(1, false);
        EXPECT_TRUE(watch().empty());
        EXPECT_FALSE(item("AnswerImg1")->isVisible());
        EXPECT_EQ(SubManage::getInstance()->rightCount, 0);
        frame->removeAllChildren();
    }
}

TEST_F(ShowAnswerPage, AFeedbackEndAfterThePageWentReachesNothingOfIt)
{
    TopicKeys k;
    k.answers = {1};
    k.results = false;
    k.names = false;
    ASSERT_NE(open(205, Layout{}, k), nullptr);
    tap(1, false);
    stage.step();
    frame->removeAllChildren();
    page = nullptr;
    // The common feedback's end callback is kept under its name.
    SFAnimation::Callback end = SFAnimation::getInstance()->getFinishCallback("RightCommon");
    ASSERT_TRUE(end);
    end();
    for (int i = 0; i < 36; ++i) stage.step();
    EXPECT_FALSE(SubManage::getInstance()->commonBusy);
}

} // namespace

namespace {

TEST_F(ShowAnswerPage, InTheFrameConfirmDoesNothingAndResetBuildsThePageAnew)
{
    Layout l;
    TopicKeys k;
    k.answers = {1};
    k.step = 2;
    writeLayout(202, revealLayout(202, l));
    CSLoader::purgeCache();
    ValueMap topic = revealTopic(202, l, k);
    // A lesson file that shows Confirm on a reveal page anyway.
    topic["FuncBtns"] = Value("0&1&2&3&5");
    TopicLayer* layer = hostFrame(topic);
    ASSERT_NE(layer, nullptr);
    page = dynamic_cast<ShowAnswer*>(layer->getPage());
    ASSERT_NE(page, nullptr);
    for (int model = 201; model <= 211; ++model) {
        SCOPED_TRACE(model);
        EXPECT_FALSE(layer->runConfirmCheck(model, page));
    }

    tap(1, false);
    watch();
    ASSERT_EQ(SubManage::getInstance()->rightCount, 1);
    press(FuncBtn::Confirm);
    EXPECT_EQ(layer->getPage(), page);
    EXPECT_TRUE(watch().empty());
    EXPECT_EQ(SubManage::getInstance()->rightCount, 1);

    press(FuncBtn::Reset);
    page = dynamic_cast<ShowAnswer*>(layer->getPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(SubManage::getInstance()->rightCount, 0);
    EXPECT_FALSE(item("AnswerImg1")->isVisible());
    EXPECT_TRUE(item("OperImg1")->isVisible());
}

} // namespace
