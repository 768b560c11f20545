// The click, colouring and reveal pages over the shipped content: the layouts, the real
// animations and their frames, and the demo lectures found through the search
// paths, hosted as the lesson screen hosts them (the section bar and the
// function-button bar in the running scene). Every input is a real tap through
// the dispatcher; steps are read from the lesson service, sounds from the audio
// records, feedback from the animation sprites on the screen.
//
// With CLASSBRIDGE_SHOT_DIR set, the walks write "click-page.png" (1.2, one picture
// mid-animation), "colour-page.png" (1.6, two regions coloured) and "reveal-page.png"
// (1.4, one answer shown) there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "cocos2d.h"
#include "lesson/FuncBtnLayer.h"
#include "lesson/NavLayer.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"
#include "lesson/exercises/ClickColor.h"
#include "lesson/exercises/ClickPlay.h"
#include "lesson/exercises/DownPage.h"
#include "lesson/exercises/ShowAnswer.h"
#include "DragPageHost.h"
#include "LessonHost.h"
#include "support/Images.h"
#include "support/Stage.h"

using namespace cocos2d;
using dragtest::centreOf;

namespace {

const std::string kRes = CLASSBRIDGE_SOURCE_DIR "/res/";

class ClickWalk : public lessontest::LessonHostTest {
protected:
    void SetUp() override
    {
        // A scenario never skips: missing content fails it.
        for (const char* file : {"csb/BaseLayer.csb", "csb/NavLayer.csb", "csb/SubjectLayer.csb", "csb/Topic101.csb",
                                 "csb/Topic103.csb", "csb/Topic401.csb", "csb/Topic402.csb", "csb/Topic403.csb",
                                 "csb/Topic201.csb", "Plist/Animations.plist", "Demo/1101.plist", "Demo/1103.plist"}) {
            ASSERT_TRUE(FileUtils::getInstance()->isFileExist(kRes + file)) << "no shipped " << file;
        }
        folder.setSearchPaths({kRes + "Plist/", kRes + "csb/", kRes, kRes + "sound/", kRes + "anim/", kRes + "Demo/",
                               kRes + "Demo/movie/"});
        resetLesson(1, 1, 1);
        hostBars();
    }

    void TearDown() override
    {
        SFAnimation::getInstance()->finishCallbacks.clear();
        SubManage::getInstance()->resultCallback = nullptr;
        LessonHostTest::TearDown();
    }

    // ---- topics and pages ----

    static ValueVector topicsOf(int lecture, int section)
    {
        const ValueMap file =
            FileUtils::getInstance()->getValueMapFromFile(kRes + "Demo/" + std::to_string(lecture) + ".plist");
        const auto subject = file.find("Subject");
        if (subject == file.end() || subject->second.getType() != Value::Type::MAP) return {};
        const ValueMap& sections = subject->second.asValueMap();
        const auto it = sections.find(std::to_string(section));
        return it == sections.end() ? ValueVector() : it->second.asValueVector();
    }
    static int modelOf(const Value& topic)
    {
        const ValueMap& map = topic.asValueMap();
        const auto it = map.find("LayoutModel");
        return it == map.end() ? 0 : it->second.asInt();
    }
    // Opens the showcase's first topic of the model in section 1 by its page button.
    void openShowcaseModel(int model)
    {
        const ValueVector topics = topicsOf(1101, 1);
        for (std::size_t i = 0; i < topics.size(); ++i) {
            if (modelOf(topics[i]) != model) continue;
            openTab(3);
            if (i > 0) {
                const auto& buttons = nav->getSubBtns();
                ASSERT_GT(buttons.size(), i);
                stage.tapNode(buttons[i]);
                stage.step();
            }
            ASSERT_NE(frame(), nullptr);
            ASSERT_EQ(SubManage::getInstance()->topicIndex, static_cast<int>(i));
            return;
        }
        FAIL() << "the showcase's section 1 has no topic of model " << model;
    }
    template <class Page>
    Page* page() const
    {
        return frame() ? dynamic_cast<Page*>(frame()->getPage()) : nullptr;
    }
    Node* item(Node* root, const std::string& name) const { return root ? root->getChildByName(name) : nullptr; }

    // Opens topic n (from 1) of a section: by the tab and its page button, or for
    // section 3, which has no page buttons, by Right from its first topic.
    void openTopic(int section, int n)
    {
        static const int kTabs[] = {0, 3, 5, 6};
        openTab(kTabs[section]);
        if (section == 3) {
            for (int i = 1; i < n; ++i) {
                press(FuncBtn::Right);
                stage.step();
            }
        } else if (n > 1) {
            const auto& buttons = nav->getSubBtns();
            ASSERT_GE(static_cast<int>(buttons.size()), n);
            stage.tapNode(buttons[static_cast<std::size_t>(n - 1)]);
            stage.step();
        }
        ASSERT_NE(frame(), nullptr);
        ASSERT_EQ(SubManage::getInstance()->topicIndex, n - 1);
    }

    ShowAnswer* reveal() const { return page<ShowAnswer>(); }
    Node* item(const std::string& name) const
    {
        ShowAnswer* shown = reveal();
        return shown && shown->topicNode ? seekWidgetByName(shown->topicNode, name) : nullptr;
    }
    Node* picture(int k) const { return item("OperImg" + std::to_string(k)); }
    int count() const { return SubManage::getInstance()->rightCount; }

    // ---- feedback ----

    struct Shown {
        std::string name;
        Node* parent;
        Vec2 at;
    };
    // The animations playing anywhere on the screen now (kept last frames left out).
    std::vector<Shown> animations() const
    {
        std::vector<Shown> found;
        std::vector<Node*> queue{stage.runningScene()};
        for (std::size_t i = 0; i < queue.size(); ++i) {
            for (Node* child : queue[i]->getChildren()) queue.push_back(child);
            auto* sprite = dynamic_cast<Sprite*>(queue[i]);
            if (!sprite || dynamic_cast<ui::Widget*>(sprite) || sprite->getTag() == SFAnimation::kStillFrameTag) continue;
            const std::string file = sprite->getResourceName();
            const std::size_t anim = file.find("/anim/");
            if (anim == std::string::npos) continue;
            const std::size_t start = anim + 6;
            found.push_back({file.substr(start, file.find('/', start) - start), sprite->getParent(), sprite->getPosition()});
        }
        return found;
    }
    // The animations of the name playing now.
    std::vector<Shown> named(const std::string& name) const
    {
        std::vector<Shown> found;
        for (const Shown& s : animations())
            if (s.name == name) found.push_back(s);
        return found;
    }
    // Whether the animation plays, at `at` when given.
    bool playing(const std::string& name, const Vec2* at = nullptr) const
    {
        for (const Shown& s : named(name))
            if (!at || s.at == *at) return true;
        return false;
    }
    // Every animation that starts within the next seconds.
    std::vector<std::string> watch(float seconds = 2.f)
    {
        std::vector<std::string> seen;
        for (float t = 0.f; t < seconds; t += cbtest::kFrame) {
            for (const Shown& s : animations())
                if (std::find(seen.begin(), seen.end(), s.name) == seen.end()) seen.push_back(s.name);
            stage.step();
        }
        return seen;
    }
    int soundsPlayed(const std::string& file) const
    {
        int count = 0;
        for (const auto& play : audio->plays()) count += play.path == file ? 1 : 0;
        return count;
    }
    // Until nothing plays any more.
    void finishAnimations()
    {
        ASSERT_TRUE(stage.runUntil([&] { return animations().empty(); }, 1200));
        stage.step();
    }
    // Until the lesson's result and common feedback are over, and a little more.
    void settle()
    {
        SubManage* lesson = SubManage::getInstance();
        ASSERT_TRUE(stage.runUntil([lesson] { return !lesson->resultBusy && !lesson->commonBusy; }, 1200));
        stage.advance(2.f);
    }
    void shoot(const std::string& name)
    {
        const Picture shot = Screenshot::renderRunningScene();
        ASSERT_FALSE(shot.empty());
        if (const char* dir = std::getenv("CLASSBRIDGE_SHOT_DIR")) {
            EXPECT_TRUE(Screenshot::savePNG(shot, std::string(dir) + "/" + name));
        }
    }
};

// 1.2: each picture comes alive once; the count rises at the tap, and the
// celebration follows the last picture's animation.
TEST_F(ClickWalk, ClickToPlayCountsEachPictureOnceAndCelebratesAfterTheLast)
{
    openShowcaseModel(101);
    ClickPlay* click = page<ClickPlay>();
    ASSERT_NE(click, nullptr);
    ASSERT_NE(click->topicNode, nullptr);
    SubManage* lesson = SubManage::getInstance();
    Node* first = item(click->topicNode, "AniImg1");
    Node* second = item(click->topicNode, "AniImg2");
    Node* third = item(click->topicNode, "AniImg3");
    ASSERT_TRUE(first && second && third);
    const Vec2 firstAt = first->getPosition();

    stage.tapNode(first);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(lesson->rightCount, 1);
    const std::vector<Shown> content = named("Content1");
    ASSERT_EQ(content.size(), 1u);
    EXPECT_EQ(content[0].parent, click->topicNode);
    EXPECT_EQ(content[0].at, firstAt);
    EXPECT_EQ(soundsPlayed("1101/snd/Apple.mp3"), 1);
    stage.advance(0.15f);
    shoot("click-page.png");

    // The second picture while the first plays: nothing.
    stage.tapNode(second);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(lesson->rightCount, 1);
    finishAnimations();
    // The first picture's last frame stays where it stood.
    Node* still = click->topicNode->getChildByTag(SFAnimation::kStillFrameTag);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->getPosition(), firstAt);

    stage.tapNode(second);
    EXPECT_EQ(lesson->rightCount, 2);
    EXPECT_EQ(soundsPlayed("1101/snd/Star.mp3"), 1);
    finishAnimations();
    EXPECT_EQ(soundsPlayed("SubjectRight.mp3"), 0);
    stage.tapNode(third);
    EXPECT_EQ(lesson->rightCount, 3);
    EXPECT_TRUE(lesson->isStepFinished());
    EXPECT_FALSE(playing("Celebrate"));
    ASSERT_TRUE(stage.runUntil([&] { return playing("Celebrate"); }, 600));
    EXPECT_EQ(soundsPlayed("SubjectRight.mp3"), 1);
    finishAnimations();

    // Confirm (not among the topic's buttons) has no check here; Reset brings the
    // pictures back.
    EXPECT_FALSE(frame()->runConfirmCheck(101, click));
    EXPECT_TRUE(animations().empty());
    EXPECT_EQ(page<ClickPlay>(), click);
    press(FuncBtn::Reset);
    click = page<ClickPlay>();
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(lesson->rightCount, 0);
    EXPECT_EQ(SubManage::getChildrenByPrefix(click->topicNode, "AniImg").size(), 3u);
    EXPECT_EQ(click->topicNode->getChildByTag(SFAnimation::kStillFrameTag), nullptr);
}

// 1.3: a wrong choice, the right one with its content animation and result
// together, the answer page; then a page left in the middle of its result.
TEST_F(ClickWalk, AChoiceIsJudgedAtOnceAndLeavingDuringItsResultIsSafe)
{
    openShowcaseModel(103);
    ClickPlay* choose = page<ClickPlay>();
    ASSERT_NE(choose, nullptr);
    ASSERT_NE(choose->topicNode, nullptr);
    SubManage* lesson = SubManage::getInstance();
    Node* result = item(choose->topicNode, "ResultImg1");
    Node* place = item(choose->topicNode, "AniImg1");
    ASSERT_TRUE(result && place);

    stage.tapNode(item(choose->topicNode, "OperImg1"));
    const std::vector<Shown> wrong = named("TopicWrong");
    ASSERT_EQ(wrong.size(), 1u);
    EXPECT_EQ(wrong[0].at, result->getPosition());
    EXPECT_EQ(lesson->rightCount, 0);
    finishAnimations();

    stage.tapNode(item(choose->topicNode, "OperImg2"));
    EXPECT_EQ(lesson->rightCount, 1);
    const std::vector<Shown> content = named("Content4");
    ASSERT_EQ(content.size(), 1u);
    EXPECT_EQ(content[0].at, place->getPosition());
    EXPECT_TRUE(playing("TopicRight"));
    finishAnimations();
    // One celebration at each end: the right sound, then twice the celebration's.
    EXPECT_EQ(soundsPlayed("SubjectRight.mp3"), 3);

    // Done: later taps change nothing.
    stage.tapNode(item(choose->topicNode, "OperImg2"));
    EXPECT_EQ(lesson->rightCount, 1);
    EXPECT_TRUE(animations().empty());

    // Down: the answer page; Up: the page anew.
    press(FuncBtn::Down);
    auto* answer = page<DownPage>();
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(buttonsShown(), "0&1&2&4");
    EXPECT_TRUE(cbtest::isShown(item(answer->getRootNode(), "ResultImg1")));
    EXPECT_TRUE(SubManage::getChildrenByPrefix(answer->getRootNode(), "OperImg").empty());
    press(FuncBtn::Up);
    choose = page<ClickPlay>();
    ASSERT_NE(choose, nullptr);
    EXPECT_EQ(lesson->rightCount, 0);

    // The right choice, then Left while "TopicRight" plays: the 101 page.
    stage.tapNode(item(choose->topicNode, "OperImg2"));
    ASSERT_TRUE(playing("TopicRight"));
    const SFAnimation::Callback contentEnd = SFAnimation::getInstance()->getFinishCallback("Content4");
    const SFAnimation::Callback resultEnd = SFAnimation::getInstance()->getFinishCallback("TopicRight");
    ASSERT_TRUE(contentEnd && resultEnd);
    press(FuncBtn::Left);
    ClickPlay* click = page<ClickPlay>();
    ASSERT_NE(click, nullptr);
    ASSERT_EQ(lesson->getLayoutModel(), 101);
    stage.tapNode(item(click->topicNode, "AniImg1"));
    EXPECT_EQ(lesson->rightCount, 1);
    finishAnimations();
    EXPECT_EQ(SFAnimation::getInstance()->getModalPanel(), nullptr);
    EXPECT_FALSE(lesson->commonBusy);
    EXPECT_FALSE(click->clickBusy);
    // The callbacks the removed page left behind reach nothing of it.
    const int rightSounds = soundsPlayed("SubjectRight.mp3");
    contentEnd();
    resultEnd();
    stage.step();
    EXPECT_EQ(soundsPlayed("SubjectRight.mp3"), rightSounds);
    EXPECT_EQ(lesson->rightCount, 1);
    EXPECT_FALSE(click->clickBusy);
    stage.tapNode(item(click->topicNode, "AniImg2"));
    EXPECT_EQ(lesson->rightCount, 2);
}

// 1.6: the picked colour on its region colours it; every region counts once.
TEST_F(ClickWalk, ColouringNeedsThePickedColourAndCountsEachRegionOnce)
{
    openShowcaseModel(401);
    ClickColor* colour = page<ClickColor>();
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(colour->topicNode, nullptr);
    SubManage* lesson = SubManage::getInstance();
    auto swatch = [&](int k) { return item(colour->topicNode, "OperImg" + std::to_string(k)); };
    auto region = [&](int n) { return item(colour->topicNode, "PanelImg" + std::to_string(n)); };
    auto coloured = [&](int n) { return item(colour->topicNode, "AnswerImg" + std::to_string(n)); };

    // Before any pick: wrong.
    stage.tapNode(region(1));
    EXPECT_TRUE(playing("TopicWrong"));
    finishAnimations();
    EXPECT_EQ(lesson->rightCount, 0);

    stage.tapNode(swatch(1));
    EXPECT_FLOAT_EQ(swatch(1)->getScale(), 1.2f);
    stage.tapNode(region(1));
    EXPECT_TRUE(playing("TopicRight"));
    EXPECT_EQ(lesson->rightCount, 1);
    EXPECT_TRUE(coloured(1)->isVisible());
    EXPECT_EQ(coloured(1)->getPosition(), region(1)->getPosition());
    finishAnimations();
    // Again: right, no count. (The coloured picture lies over the region; it takes
    // no touch, so the tap reaches the region below.)
    stage.tapNode(region(1));
    EXPECT_TRUE(playing("TopicRight"));
    finishAnimations();
    EXPECT_EQ(lesson->rightCount, 1);

    // Region 2 with colour 1: wrong; the mark stays.
    stage.tapNode(region(2));
    EXPECT_TRUE(playing("TopicWrong"));
    finishAnimations();
    EXPECT_FLOAT_EQ(swatch(1)->getScale(), 1.2f);
    EXPECT_FALSE(coloured(2)->isVisible());

    const ValueVector colours = lesson->getFirstAnswers();
    ASSERT_EQ(colours.size(), 4u);
    for (int n = 2; n <= 4; ++n) {
        stage.tapNode(swatch(colours[static_cast<std::size_t>(n - 1)].asInt()));
        stage.tapNode(region(n));
        EXPECT_EQ(lesson->rightCount, n);
        if (n == 2) shoot("colour-page.png");
        if (n < 4) finishAnimations();
    }
    EXPECT_FALSE(playing("Celebrate"));
    ASSERT_TRUE(stage.runUntil([&] { return playing("Celebrate"); }, 600));
    finishAnimations();
}

// Every demo topic of the click and colouring models in the demo lectures, opened
// by its tab and Right, solved from its own answers with real taps.
TEST_F(ClickWalk, EveryDemoTopicOfTheseModelsIsSolvedWithRealInput)
{
    SubManage* lesson = SubManage::getInstance();
    std::multiset<int> solved;
    for (int lecture : {1101, 1102, 1103, 1104, 1105}) {
        if (!FileUtils::getInstance()->isFileExist(kRes + "Demo/" + std::to_string(lecture) + ".plist")) continue;
        resetLesson(1, 1, lecture % 100);
        for (int tab : {3, 5, 6}) {
            openTab(tab);
            const std::size_t topics = lesson->topics.size();
            for (std::size_t i = 0; i < topics; ++i) {
                if (i > 0) press(FuncBtn::Right);
                ASSERT_NE(frame(), nullptr);
                ASSERT_EQ(lesson->topicIndex, static_cast<int>(i));
                const int m = lesson->getLayoutModel();
                if (m != 101 && m != 103 && (m < 401 || m > 403)) continue;
                SCOPED_TRACE(std::to_string(lecture) + " tab " + std::to_string(tab) + " topic " + std::to_string(i + 1) +
                             " model " + std::to_string(m));
                audio->clearRecords();
                const ValueVector first = lesson->getFirstAnswers();
                if (m == 101) {
                    ClickPlay* click = page<ClickPlay>();
                    ASSERT_NE(click, nullptr);
                    for (Node* picture : SubManage::getChildrenByPrefix(click->topicNode, "AniImg")) {
                        if (lesson->isStepFinished()) break;
                        stage.tapNode(picture);
                        finishAnimations();
                    }
                } else if (m == 103) {
                    ClickPlay* choose = page<ClickPlay>();
                    ASSERT_NE(choose, nullptr);
                    for (Node* choice : SubManage::getChildrenByPrefix(choose->topicNode, "OperImg")) {
                        if (lesson->isStepFinished()) break;
                        if (!lesson->isAnswerTag(choice)) continue;
                        stage.tapNode(choice);
                        finishAnimations();
                    }
                } else {
                    ClickColor* colour = page<ClickColor>();
                    ASSERT_NE(colour, nullptr);
                    const std::vector<Node*> regions = SubManage::getChildrenByPrefix(colour->topicNode, "PanelImg");
                    ASSERT_EQ(regions.size(), first.size());
                    for (std::size_t n = 0; n < regions.size(); ++n) {
                        Node* swatch = nullptr;
                        for (Node* s : SubManage::getChildrenByPrefix(colour->topicNode, "OperImg"))
                            if (s->getTag() - 10000 == first[n].asInt()) swatch = s;
                        ASSERT_NE(swatch, nullptr) << "no swatch of colour " << first[n].asInt();
                        stage.tapNode(swatch);
                        stage.tapNode(regions[n]);
                        finishAnimations();
                    }
                }
                EXPECT_TRUE(lesson->isStepFinished());
                EXPECT_EQ(soundsPlayed("SubjectWrong.mp3"), 0);
                solved.insert(m);

                const std::string buttons = buttonsShown();
                if (buttons.find('5') != std::string::npos) {
                    press(FuncBtn::Down);
                    ASSERT_NE(page<DownPage>(), nullptr);
                    EXPECT_TRUE(cbtest::isShown(item(page<DownPage>()->getRootNode(), "ResultImg1")));
                    press(FuncBtn::Up);
                    ASSERT_NE(frame()->getPage(), nullptr);
                    EXPECT_EQ(dynamic_cast<DownPage*>(frame()->getPage()), nullptr);
                    EXPECT_EQ(lesson->rightCount, 0);
                }
            }
        }
    }
    EXPECT_EQ(solved, (std::multiset<int>{101, 103, 401, 402, 403}));
}

bool has(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Showcase 1.4: pictures 1 and 3 hold three things; each right tap uncovers the
// next answer card on the tapped picture and the sun springs up once.
TEST_F(ClickWalk, RevealTapsShowTheAnswersInNumberOrderWithTheCommonFeedback)
{
    const ValueVector topics = topicsOf(1101, 1);
    ASSERT_GE(topics.size(), 4u);
    ASSERT_EQ(modelOf(topics[3]), 201);
    openTopic(1, 4);
    ShowAnswer* page = reveal();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(buttonsShown(), "0&1&2");
    const Vec2 middle(640, 360);

    // A wrong picture: the common wrong feedback in the middle, nothing revealed.
    stage.tapNode(picture(2));
    stage.step();
    EXPECT_TRUE(playing("WrongCommon", &middle));
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(item("AnswerImg1")->isVisible());
    settle();

    // Picture 1: the first answer on it, the sun at the content place, the common
    // right feedback.
    const Vec2 place = item("AniImg1")->getPosition();
    stage.tapNode(picture(1));
    stage.step();
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(item("AnswerImg1")->isVisible());
    EXPECT_EQ(item("AnswerImg1")->getPosition(), picture(1)->getPosition());
    EXPECT_FALSE(item("AniImg1")->isVisible());
    EXPECT_TRUE(playing("Content5", &place));
    EXPECT_TRUE(playing("RightCommon", &middle));
    settle();
    shoot("reveal-page.png");

    // Picture 1 again: the second answer on it; the common path never celebrates.
    stage.tapNode(picture(1));
    stage.step();
    EXPECT_EQ(count(), 2);
    EXPECT_TRUE(item("AnswerImg2")->isVisible());
    EXPECT_EQ(item("AnswerImg2")->getPosition(), picture(1)->getPosition());
    EXPECT_TRUE(playing("RightCommon", &middle));
    EXPECT_FALSE(has(watch(), "Celebrate"));
    EXPECT_TRUE(SubManage::getInstance()->isStepFinished());

    // Finished: taps change nothing.
    stage.tapNode(picture(3));
    EXPECT_TRUE(watch(0.5f).empty());
    EXPECT_EQ(count(), 2);
}

// Every reveal topic of the demo lectures, opened as a teacher opens it and solved
// by tapping its right pictures. The page ends finished, or, for the two models
// that never count, with its right feedback. Down and Up on a topic with Down
// show the answer page and then a fresh page.
TEST_F(ClickWalk, EveryDemoRevealTopicIsSolvedWithRealInput)
{
    int solved = 0;
    for (int lecture = 1; lecture <= 5; ++lecture) {
        for (int section = 1; section <= 3; ++section) {
            const ValueVector topics = topicsOf(1100 + lecture, section);
            for (std::size_t i = 0; i < topics.size(); ++i) {
                const int model = modelOf(topics[i]);
                if (model < 201 || model > 211) continue;
                SCOPED_TRACE("lecture 110" + std::to_string(lecture) + " " + std::to_string(section) + "." +
                             std::to_string(i + 1) + " model " + std::to_string(model));
                resetLesson(1, 1, lecture);
                openTopic(section, static_cast<int>(i) + 1);
                ShowAnswer* page = reveal();
                ASSERT_NE(page, nullptr);
                SubManage* lesson = SubManage::getInstance();
                std::vector<long long> right;
                for (const Value& v : lesson->getFirstAnswers()) right.push_back(v.asLongLong());
                if (right.empty()) {
                    for (int k = 1; picture(k); ++k) right.push_back(k);
                }
                std::vector<std::string> seen;
                // Each right picture in turn, over again where the model counts a
                // picture more than once, until the page is finished.
                for (int round = 0; round < 4 && !lesson->isStepFinished(); ++round) {
                    for (long long v : right) {
                        if (lesson->isStepFinished()) break;
                        Node* target = nullptr;
                        for (int k = 1; picture(k); ++k)
                            if (picture(k)->getTag() - 10000LL == v && cbtest::isShown(picture(k))) target = picture(k);
                        if (!target) continue;
                        stage.tapNode(target);
                        for (const std::string& name : watch()) seen.push_back(name);
                        settle();
                    }
                }
                if (model == 205 || model == 207) {
                    EXPECT_TRUE(has(seen, "TopicRight") || has(seen, "RightCommon"));
                } else {
                    EXPECT_TRUE(lesson->isStepFinished()) << "count " << count();
                }
                if (lesson->getFuncBtns().find('5') != std::string::npos) {
                    press(FuncBtn::Down);
                    auto* answer = dynamic_cast<DownPage*>(frame()->getPage());
                    ASSERT_NE(answer, nullptr);
                    EXPECT_TRUE(cbtest::isShown(seekWidgetByName(answer->getRootNode(), "ResultImg1")));
                    press(FuncBtn::Up);
                    ASSERT_NE(reveal(), nullptr);
                    EXPECT_EQ(count(), 0);
                }
                ++solved;
            }
        }
    }
    // The showcase's 1.4 and the ten pages of "Pairs".
    EXPECT_EQ(solved, 11);
}

} // namespace
