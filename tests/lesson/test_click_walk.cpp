// The click pages over the shipped content: the layouts, the real animations and
// the demo lectures, hosted as the lesson screen hosts them (the section bar and
// the function-button bar in the running scene). Every tap goes through the real
// dispatcher onto the picture's middle.
//
// With CLASSBRIDGE_SHOT_DIR set, the walk writes "reveal-page.png" there (the
// showcase's reveal page with one answer shown).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "cocos2d.h"
#include "lesson/FuncBtnLayer.h"
#include "lesson/NavLayer.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"
#include "lesson/exercises/DownPage.h"
#include "lesson/exercises/ShowAnswer.h"
#include "LessonHost.h"
#include "support/Images.h"
#include "support/Stage.h"

using namespace cocos2d;

namespace {

const std::string kRes = CLASSBRIDGE_SOURCE_DIR "/res/";

class ClickWalk : public lessontest::LessonHostTest {
protected:
    void SetUp() override
    {
        // Missing content is a fault of the content, never a reason to skip.
        for (const char* file : {"csb/BaseLayer.csb", "csb/NavLayer.csb", "csb/SubjectLayer.csb", "csb/Topic201.csb",
                                 "Plist/Animations.plist", "Demo/1101.plist"}) {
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

    // The topics of a section of lecture 110<lecture>.
    static ValueVector topicsOf(int lecture, int section)
    {
        const ValueMap file =
            FileUtils::getInstance()->getValueMapFromFile(kRes + "Demo/110" + std::to_string(lecture) + ".plist");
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

    ShowAnswer* reveal() const { return frame() ? dynamic_cast<ShowAnswer*>(frame()->getPage()) : nullptr; }
    Node* item(const std::string& name) const
    {
        ShowAnswer* page = reveal();
        return page && page->topicNode ? seekWidgetByName(page->topicNode, name) : nullptr;
    }
    Node* picture(int k) const { return item("OperImg" + std::to_string(k)); }
    int count() const { return SubManage::getInstance()->rightCount; }

    void shoot(const std::string& name)
    {
        const Picture shot = Screenshot::renderRunningScene();
        ASSERT_FALSE(shot.empty());
        if (const char* dir = std::getenv("CLASSBRIDGE_SHOT_DIR")) {
            EXPECT_TRUE(Screenshot::savePNG(shot, std::string(dir) + "/" + name));
        }
    }

    int soundsPlayed(const std::string& file) const
    {
        int n = 0;
        for (const auto& play : audio->plays()) {
            const std::string& p = play.path;
            n += p.size() >= file.size() && p.compare(p.size() - file.size(), file.size(), file) == 0 ? 1 : 0;
        }
        return n;
    }

    // The animations on the screen now, by name, with where each plays.
    struct Shown {
        std::string name;
        Vec2 at;
        bool still;
    };
    std::vector<Shown> animations() const
    {
        std::vector<Shown> found;
        std::vector<Node*> queue{stage.runningScene()};
        for (std::size_t i = 0; i < queue.size(); ++i) {
            for (Node* child : queue[i]->getChildren()) queue.push_back(child);
            auto* sprite = dynamic_cast<Sprite*>(queue[i]);
            if (!sprite || dynamic_cast<ui::Widget*>(sprite)) continue;
            const std::string file = sprite->getResourceName();
            const std::size_t anim = file.find("/anim/");
            if (anim == std::string::npos) continue;
            const std::size_t start = anim + 6;
            found.push_back({file.substr(start, file.find('/', start) - start), sprite->getPosition(),
                             sprite->getTag() == SFAnimation::kStillFrameTag});
        }
        return found;
    }
    // Whether the animation plays (not its kept still frame), at `at` when given.
    bool playing(const std::string& name, const Vec2* at = nullptr) const
    {
        for (const Shown& s : animations())
            if (s.name == name && !s.still && (!at || s.at == *at)) return true;
        return false;
    }
    // Every animation that starts within the next 2 s.
    std::vector<std::string> watch(float seconds = 2.f)
    {
        std::vector<std::string> seen;
        for (float t = 0.f; t < seconds; t += cbtest::kFrame) {
            for (const Shown& s : animations()) {
                if (s.still) continue;
                if (std::find(seen.begin(), seen.end(), s.name) == seen.end()) seen.push_back(s.name);
            }
            stage.step();
        }
        return seen;
    }
    void finishAnimations()
    {
        SubManage* lesson = SubManage::getInstance();
        ASSERT_TRUE(stage.runUntil([lesson] { return !lesson->resultBusy && !lesson->commonBusy; }, 1200));
        stage.advance(2.f);
    }
};

bool has(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Showcase 1.4: pictures 1 and 3 hold three things; each right tap uncovers the
// next answer card on the tapped picture and the sun springs up once.
TEST_F(ClickWalk, RevealTapsShowTheAnswersInNumberOrderWithTheCommonFeedback)
{
    const ValueVector topics = topicsOf(1, 1);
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
    finishAnimations();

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
    finishAnimations();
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
TEST_F(ClickWalk, EveryDemoTopicOfTheseModelsIsSolvedWithRealInput)
{
    int solved = 0;
    for (int lecture = 1; lecture <= 5; ++lecture) {
        for (int section = 1; section <= 3; ++section) {
            const ValueVector topics = topicsOf(lecture, section);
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
                        finishAnimations();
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
