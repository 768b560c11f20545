// The click pages (models 101 and 103) over small layouts of their own: clicks
// through the real dispatcher, the content animations with their kept last frame
// and voice-overs, the verdict of a choice and its feedback, the end that frees
// the page and celebrates, and lesson data past its limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "cocos2d.h"
#include "editor/LayoutBuilder.h"
#include "lesson/FuncBtnLayer.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"
#include "lesson/exercises/ClickPlay.h"
#include "lesson/exercises/DownPage.h"
#include "DragPageHost.h"
#include "support/Images.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cocos2d::layout;
using namespace dragtest;

namespace {

// "Layout1" at (100, 50), 600 x 400: a row of three cells puts x at 200, 400, 600.
const float kRowX[] = {200, 400, 600};
const float kItemY = 300;
const Vec2 kPlace(400, 480);   // "AniImg1" of 103
const Vec2 kResult(1100, 600);

// What a fixture layout holds: `items` family nodes (hidden image views at file
// positions, tags from `tags` or the model's own), "AniImg1" on 103 when `place`,
// and "ResultImg1" (hidden) when `result`.
struct Layout {
    int items = 3;
    std::vector<int> tags;  // in place of the model's tags, item by item
    bool place = true;
    bool result = true;
};

NodeBuilder clickLayout(int model, const Layout& layout)
{
    NodeBuilder root = node("Topic" + std::to_string(model));
    root.child(panel("Layout1", 600, 400).pos(100, 50));
    const std::string family = model == 101 ? "AniImg" : "OperImg";
    for (int k = 1; k <= layout.items; ++k) {
        const int own = model == 101 ? 30000 + k : 10000 + k;
        const int tag = k <= static_cast<int>(layout.tags.size()) ? layout.tags[k - 1] : own;
        root.child(imageView(family + std::to_string(k)).tag(tag).pos(900.f + 10 * k, kItemY).visible(false));
    }
    if (model == 103 && layout.place) root.child(imageView("AniImg1").pos(kPlace.x, kPlace.y).size(50, 50).visible(false));
    if (layout.result) root.child(imageView("ResultImg1").pos(kResult.x, kResult.y).size(60, 60).visible(false));
    return root;
}

class ClickPlayPage : public DragPageTest {
protected:
    void SetUp() override
    {
        DragPageTest::SetUp();
        // The feedback of the base plus the content animations: "Content1" (four
        // frames from the third), "Content2" (two frames), "NoStart" (its first
        // frame past its frames).
        ValueMap animations;
        auto add = [&](const std::string& name, int frames, int begin) {
            animations[name] = Value(
                dict({{"Frames", Value(frames)}, {"Begin", Value(begin)}, {"Delay", Value(0.05)}, {"Loop", Value(1)}}));
            for (int i = 1; i <= frames; ++i)
                cbtest::writePNG(folder, "anim/" + name + "/" + name + std::to_string(i) + ".png", 4, 4);
        };
        for (const char* name : {"R", "W", "C", "RightCommon", "WrongCommon"}) add(name, 2, 1);
        add("Content1", 4, 3);
        add("Content2", 2, 1);
        add("NoStart", 2, 5);
        folder.writePlist("anim/Animations.plist", animations);
        for (const char* clip : {"a", "b", "c"}) folder.write(std::string("1101/snd/") + clip + ".mp3", "clip");
    }

    // A topic of the model over `items` pictures, the result picture listed when
    // `result`, "Step" given (absent when below 0).
    ValueMap clickTopic(int model, int items, int step, bool result = true)
    {
        ValueVector pictures;
        for (int k = 1; k <= items; ++k) pictures.push_back(Value(picture("item" + std::to_string(k), 40, 40)));
        ValueMap images;
        images[model == 101 ? "AniImgs" : "OperImgs"] = Value(pictures);
        if (result) images["ResultImgs"] = Value(strings({picture("answer", 60, 60)}));
        ValueMap animations =
            dict({{"Right", Value("R")}, {"Wrong", Value("W")}, {"Celebrate", Value("C")},
                  {"Contents", Value(strings({"Content1", "Content2", "Content1"}))}});
        ValueMap t = dict({{"LayoutModel", Value(model)},
                           {"LayoutType", Value(1)},
                           {"Images", Value(images)},
                           {"AutoLayout", Value(dict({{"Type", Value(1)}, {"RowNum", Value(1)}, {"ColNum", Value(3)}}))},
                           {"Animations", Value(animations)},
                           {"ContentDubbing", Value(strings({"1101/snd/a.mp3", "1101/snd/b.mp3", "1101/snd/c.mp3"}))}});
        if (step >= 0) t["Step"] = Value(step);
        return t;
    }

    ClickPlay* open(const ValueMap& topic, const Layout& layout = Layout())
    {
        const int model = topic.at("LayoutModel").asInt();
        writeLayout(model, clickLayout(model, layout));
        useTopic(topic);
        page = showPageAs<ClickPlay>();
        return page;
    }

    Node* item(const std::string& name) const { return page ? seekWidgetByName(page->topicNode, name) : nullptr; }
    // The kept last frames in the layout.
    std::vector<Node*> stillFrames() const
    {
        std::vector<Node*> found;
        for (Node* child : page->topicNode->getChildren())
            if (child->getTag() == SFAnimation::kStillFrameTag) found.push_back(child);
        return found;
    }
    // The celebrations started so far: animations named "C" in the scene.
    int celebrations() const
    {
        int n = 0;
        for (const std::string& name : animationsIn(stage.runningScene())) n += name == "C" ? 1 : 0;
        return n;
    }

    ClickPlay* page = nullptr;
};

// ---- model 101 ------------------------------------------------------------------------

TEST_F(ClickPlayPage, PicturesAreSpreadByTheTopicAndTakeClicksWithoutAClickSound)
{
    ASSERT_NE(open(clickTopic(101, 3, 3)), nullptr);
    for (int k = 1; k <= 3; ++k) {
        auto* picture = dynamic_cast<ui::Widget*>(item("AniImg" + std::to_string(k)));
        ASSERT_NE(picture, nullptr);
        EXPECT_FLOAT_EQ(picture->getPositionX(), kRowX[k - 1]) << k;
        EXPECT_FLOAT_EQ(picture->getPositionY(), kItemY) << k;
        EXPECT_TRUE(picture->isTouchEnabled()) << k;
    }
    stage.tapNode(item("AniImg1"));
    EXPECT_EQ(soundsPlayed("ClickNormal.mp3"), 0);
    ASSERT_EQ(audio->plays().size(), 1u);
    EXPECT_EQ(audio->plays()[0].path, "1101/snd/a.mp3");
    EXPECT_FLOAT_EQ(audio->plays()[0].volume, 1.f);
    EXPECT_FALSE(audio->plays()[0].loop);
}

TEST_F(ClickPlayPage, AClickHidesThePictureAndPlaysItsContentThereKeepingTheLastFrame)
{
    ASSERT_NE(open(clickTopic(101, 3, 3)), nullptr);
    SubManage* lesson = SubManage::getInstance();
    stage.tapNode(item("AniImg2"));
    // The count rises at the click.
    EXPECT_EQ(lesson->rightCount, 1);
    EXPECT_TRUE(page->clickBusy);
    EXPECT_FALSE(item("AniImg2")->isVisible());
    EXPECT_EQ(animationsIn(page->topicNode), std::vector<std::string>{"Content2"});
    EXPECT_EQ(audio->plays().back().path, "1101/snd/b.mp3");

    // While it plays every click is ignored, on another picture too.
    stage.tapNode(item("AniImg1"));
    EXPECT_EQ(lesson->rightCount, 1);
    EXPECT_TRUE(item("AniImg1")->isVisible());
    EXPECT_EQ(audio->plays().size(), 1u);

    // The end frees the page; the last frame stays where the picture stood.
    ASSERT_TRUE(stage.runUntil([&] { return !page->clickBusy; }));
    const std::vector<Node*> still = stillFrames();
    ASSERT_EQ(still.size(), 1u);
    EXPECT_EQ(still[0]->getPosition(), Vec2(kRowX[1], kItemY));
    EXPECT_EQ(celebrations(), 0);
    stage.tapNode(item("AniImg1"));
    EXPECT_EQ(lesson->rightCount, 2);
    EXPECT_EQ(animationsIn(page->topicNode).back(), "Content1");
}

TEST_F(ClickPlayPage, TheStepIsReachedAtTheClickAndTheCelebrationFollowsThatAnimationsEnd)
{
    ASSERT_NE(open(clickTopic(101, 3, 2)), nullptr);
    SubManage* lesson = SubManage::getInstance();
    stage.tapNode(item("AniImg1"));
    ASSERT_TRUE(stage.runUntil([&] { return !page->clickBusy; }));
    EXPECT_EQ(celebrations(), 0);
    stage.tapNode(item("AniImg3"));
    EXPECT_TRUE(lesson->isStepFinished());
    EXPECT_EQ(celebrations(), 0);
    ASSERT_TRUE(stage.runUntil([&] { return !page->clickBusy; }));
    EXPECT_EQ(celebrations(), 1);
    // Done: the last picture takes no click.
    page->onAniImg(item("AniImg2"));
    EXPECT_TRUE(item("AniImg2")->isVisible());
    EXPECT_EQ(lesson->rightCount, 2);
}

TEST_F(ClickPlayPage, AnEmptyVoiceOverPlaysNoSoundButTheClickStillCounts)
{
    ValueMap topic = clickTopic(101, 2, 2);
    topic["ContentDubbing"] = Value(strings({""}));
    ASSERT_NE(open(topic, Layout{2, {}, true, true}), nullptr);
    stage.tapNode(item("AniImg1"));
    EXPECT_EQ(SubManage::getInstance()->rightCount, 1);
    ASSERT_TRUE(stage.runUntil([&] { return !page->clickBusy; }));
    // Past the list's end: none either.
    stage.tapNode(item("AniImg2"));
    EXPECT_EQ(SubManage::getInstance()->rightCount, 2);
    EXPECT_TRUE(audio->plays().empty());
}

// A content animation that cannot start leaves the picture hidden and counts, and
// the page takes the next click from the frame after.
TEST_F(ClickPlayPage, AContentThatCannotPlayFreesThePageAtTheNextFrame)
{
    struct Row {
        const char* why;
        ValueVector contents;
    };
    const Row rows[] = {
        {"a name the animations lack", strings({"Missing"})},
        {"a first frame past the frames", strings({"NoStart"})},
        {"no name at all", ValueVector{}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        frame->removeAllChildren();
        ValueMap topic = clickTopic(101, 2, 2);
        topic["Animations"] = Value(dict({{"Celebrate", Value("C")}, {"Contents", Value(row.contents)}}));
        ASSERT_NE(open(topic, Layout{2, {}, true, true}), nullptr);
        stage.tapNode(item("AniImg1"));
        EXPECT_EQ(SubManage::getInstance()->rightCount, 1);
        EXPECT_FALSE(item("AniImg1")->isVisible());
        EXPECT_TRUE(page->clickBusy);
        stage.step();
        EXPECT_FALSE(page->clickBusy);
        stage.tapNode(item("AniImg2"));
        EXPECT_EQ(SubManage::getInstance()->rightCount, 2);
        stage.step();
        EXPECT_EQ(celebrations(), 1);
        stage.advance(0.3f);
    }
}

// ---- model 103 ------------------------------------------------------------------------

// The verdict of each click, as the counts after it: the first equal entry of
// Answers[0] makes a choice right, once however many entries are equal.
TEST_F(ClickPlayPage, AChoiceIsRightWhenTheAnswersHoldItsValueAndCountsOnceEachTime)
{
    struct Row {
        const char* why;
        ValueVector answers;
        std::vector<int> clicks;  // choice numbers (value = number)
        std::vector<int> counts;  // after each click
    };
    const Row rows[] = {
        {"an empty list makes every choice wrong", ValueVector{}, {1, 2, 3}, {0, 0, 0}},
        {"several right choices count one each", ints({1, 3}), {1, 2, 3}, {1, 1, 2}},
        {"the same right choice counts again", ints({2}), {2, 2, 2}, {1, 2, 3}},
        {"equal entries count once", ints({2, 2, 2}), {2, 1}, {1, 1}},
        {"numeric text reads as its number", ValueVector{Value("3"), Value("x")}, {3, 1}, {1, 1}},
        {"a dictionary reads as 0", ValueVector{Value(ValueMap{}), Value(INT_MAX)}, {1, 2}, {0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        frame->removeAllChildren();
        ValueMap topic = clickTopic(103, 3, 9);
        topic["Answers"] = Value(ValueVector{Value(row.answers)});
        ASSERT_NE(open(topic), nullptr);
        for (std::size_t c = 0; c < row.clicks.size(); ++c) {
            page->onOperImg(item("OperImg" + std::to_string(row.clicks[c])));
            EXPECT_EQ(SubManage::getInstance()->rightCount, row.counts[c]) << "click " << c;
            finishAnimations();
            ASSERT_TRUE(stage.runUntil([&] { return !page->clickBusy; }));
        }
    }
}

TEST_F(ClickPlayPage, ARightChoicePlaysTheContentAtItsPlaceTogetherWithTheResultAndCelebratesAtEachEnd)
{
    ValueMap topic = clickTopic(103, 3, 1);
    topic["Answers"] = Value(ValueVector{Value(ints({2}))});
    ASSERT_NE(open(topic), nullptr);
    for (int k = 1; k <= 3; ++k) EXPECT_FLOAT_EQ(item("OperImg" + std::to_string(k))->getPositionX(), kRowX[k - 1]);
    SubManage* lesson = SubManage::getInstance();

    // Wrong: the result animation alone, on the result picture.
    stage.tapNode(item("OperImg1"));
    EXPECT_EQ(lesson->rightCount, 0);
    EXPECT_EQ(animationsIn(page->topicNode), std::vector<std::string>{"W"});
    EXPECT_EQ(soundsPlayed("SubjectWrong.mp3"), 1);
    finishAnimations();
    EXPECT_FALSE(page->clickBusy);

    // Right: the content on "AniImg1" (hidden) and "R" on the result picture.
    stage.tapNode(item("OperImg2"));
    EXPECT_EQ(lesson->rightCount, 1);
    const std::vector<std::string> playing = animationsIn(page->topicNode);
    EXPECT_NE(std::find(playing.begin(), playing.end(), "Content1"), playing.end());
    EXPECT_NE(std::find(playing.begin(), playing.end(), "R"), playing.end());
    finishAnimations();
    ASSERT_TRUE(stage.runUntil([&] { return !page->clickBusy; }));
    // Both ends celebrate (there is no busy flag for it).
    EXPECT_EQ(soundsPlayed("SubjectRight.mp3"), 3);
    const std::vector<Node*> still = stillFrames();
    ASSERT_EQ(still.size(), 1u);
    EXPECT_EQ(still[0]->getPosition(), kPlace);
    // Done: every click is ignored.
    page->onOperImg(item("OperImg2"));
    EXPECT_EQ(lesson->rightCount, 1);
}

TEST_F(ClickPlayPage, WithoutAShownResultPictureTheCommonFeedbackPlaysAndWithoutAPlaceOnlyTheFeedback)
{
    struct Row {
        const char* why;
        bool listed;  // "ResultImgs" names a picture
        Layout layout;
        std::vector<std::string> inScene;  // the feedback in the frame's parent
        std::vector<std::string> inLayout;
    };
    const Row rows[] = {
        {"result picture shown, no place", true, Layout{3, {}, false, true}, {}, {"R"}},
        {"result picture not listed", false, Layout{3, {}, true, true}, {"RightCommon"}, {"Content1"}},
        {"no result node", true, Layout{3, {}, true, false}, {"RightCommon"}, {"Content1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        frame->removeAllChildren();
        ValueMap topic = clickTopic(103, 3, 5, row.listed);
        topic["Answers"] = Value(ValueVector{Value(ints({1}))});
        ASSERT_NE(open(topic, row.layout), nullptr);
        page->onOperImg(item("OperImg1"));
        EXPECT_EQ(SubManage::getInstance()->rightCount, 1);
        std::vector<std::string> scene;
        for (const std::string& name : animationsIn(stage.runningScene()))
            if (name != "C") scene.push_back(name);
        EXPECT_EQ(scene, row.inScene);
        EXPECT_EQ(animationsIn(page->topicNode), row.inLayout);
        finishAnimations();
        ASSERT_TRUE(stage.runUntil([&] { return !page->clickBusy; }));
    }
}

TEST_F(ClickPlayPage, ATopicWithoutStepsRefusesEveryClick)
{
    for (int model : {101, 103}) {
        for (int step : {-1, 0}) {
            SCOPED_TRACE(testing::Message() << model << " step " << step);
            frame->removeAllChildren();
            ValueMap topic = clickTopic(model, 3, step);
            topic["Answers"] = Value(ValueVector{Value(ValueVector{})});
            ASSERT_NE(open(topic), nullptr);
            const std::string first = model == 101 ? "AniImg1" : "OperImg1";
            stage.tapNode(item(first));
            EXPECT_FALSE(page->clickBusy);
            EXPECT_EQ(SubManage::getInstance()->rightCount, 0);
            EXPECT_TRUE(item(first)->isVisible());
            EXPECT_TRUE(animationsIn(stage.runningScene()).empty());
            EXPECT_TRUE(audio->plays().empty());
        }
    }
}

// Tags at the ends of the int range: no index into the lists, no value the
// answers hold, and no overflow.
TEST_F(ClickPlayPage, TagsAtTheIntLimitsAreJudgedWithoutOverflow)
{
    for (int model : {101, 103}) {
        SCOPED_TRACE(model);
        frame->removeAllChildren();
        ValueMap topic = clickTopic(model, 2, 5, false);
        topic["Answers"] = Value(ValueVector{Value(ints({INT_MAX, -1}))});
        ASSERT_NE(open(topic, Layout{2, {INT_MIN, INT_MAX}, false, false}), nullptr);
        const std::string family = model == 101 ? "AniImg" : "OperImg";
        for (int k : {1, 2}) {
            if (model == 101) {
                page->onAniImg(item(family + std::to_string(k)));
            } else {
                page->onOperImg(item(family + std::to_string(k)));
            }
            stage.step();
            finishAnimations();
            ASSERT_TRUE(stage.runUntil([&] { return !page->clickBusy; }));
        }
        // 101 counts every click; 103 finds no answer in either tag.
        EXPECT_EQ(SubManage::getInstance()->rightCount, model == 101 ? 2 : 0);
        // Neither tag indexes a voice-over.
        for (const char* clip : {"1101/snd/a.mp3", "1101/snd/b.mp3", "1101/snd/c.mp3"}) EXPECT_EQ(soundsPlayed(clip), 0);
    }
}

// A page removed while its animations play leaves finish callbacks in the
// player's table under their names; they reach nothing of it.
TEST_F(ClickPlayPage, CallbacksLeftBehindByARemovedPageDoNothing)
{
    ValueMap topic = clickTopic(103, 3, 1);
    topic["Answers"] = Value(ValueVector{Value(ints({1}))});
    ASSERT_NE(open(topic), nullptr);
    page->onOperImg(item("OperImg1"));
    SFAnimation* player = SFAnimation::getInstance();
    const auto content = player->getFinishCallback("Content1");
    ASSERT_TRUE(content);
    frame->removeAllChildren();
    page = nullptr;
    stage.advance(0.3f);
    content();
    if (auto result = player->getFinishCallback("R")) result();
    if (SubManage::getInstance()->resultCallback) SubManage::getInstance()->resultCallback();
    EXPECT_EQ(celebrations(), 0);
}

// ---- in the frame -----------------------------------------------------------------------

TEST_F(ClickPlayPage, InTheFrameConfirmDoesNothingDownShowsTheAnswerAndResetStartsAgain)
{
    writeLayout(101, clickLayout(101, Layout()));
    ValueMap topic = clickTopic(101, 3, 3);
    topic["FuncBtns"] = Value("0&1&2&3&5");
    TopicLayer* layer = hostFrame(topic);
    ASSERT_NE(layer, nullptr);
    page = dynamic_cast<ClickPlay*>(layer->getPage());
    ASSERT_NE(page, nullptr);
    stage.tapNode(item("AniImg1"));
    ASSERT_TRUE(stage.runUntil([&] { return !page->clickBusy; }));
    EXPECT_EQ(SubManage::getInstance()->rightCount, 1);

    press(FuncBtn::Confirm);
    EXPECT_EQ(layer->getPage(), page);
    EXPECT_EQ(SubManage::getInstance()->rightCount, 1);
    EXPECT_TRUE(animationsIn(stage.runningScene()).empty());
    EXPECT_FALSE(SubManage::getInstance()->commonBusy);

    press(FuncBtn::Reset);
    page = dynamic_cast<ClickPlay*>(layer->getPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(SubManage::getInstance()->rightCount, 0);
    EXPECT_TRUE(item("AniImg1")->isVisible());
    EXPECT_TRUE(stillFrames().empty());

    press(FuncBtn::Down);
    auto* down = dynamic_cast<DownPage*>(layer->getPage());
    ASSERT_NE(down, nullptr);
    EXPECT_TRUE(SubManage::getChildrenByPrefix(down->getRootNode(), "AniImg").empty());
    EXPECT_TRUE(cbtest::isShown(seekWidgetByName(down->getRootNode(), "ResultImg1")));
    press(FuncBtn::Up);
    page = dynamic_cast<ClickPlay*>(layer->getPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(SubManage::getChildrenByPrefix(page->topicNode, "AniImg").size(), 3u);
}

TEST_F(ClickPlayPage, AMissingOrBrokenLayoutLeavesAnEmptyPage)
{
    for (int model : {101, 103}) {
        SCOPED_TRACE(model);
        frame->removeAllChildren();
        folder.remove("Topic" + std::to_string(model) + ".csb");
        useTopic(clickTopic(model, 3, 3));
        page = showPageAs<ClickPlay>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->topicNode, nullptr);
        EXPECT_FALSE(messageBoxes().empty());

        folder.write("Topic" + std::to_string(model) + ".csb", "{ not json");
        frame->removeAllChildren();
        page = showPageAs<ClickPlay>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->topicNode, nullptr);
    }
}

} // namespace
