// The lesson player hosted the way the lesson screen hosts it: the section bar at
// drawing order 100, the function-button bar at 102, both kept in CommonTools,
// over the shipped layouts and the shipped demo lecture 1101. Every button is
// pressed through the real touch dispatcher, so a layout that covers a button or
// a listener bound to a freed layer shows up here.
//
// With CLASSBRIDGE_SHOT_DIR set, the walk also writes "lesson-page.png" there: a
// model-11 page inside the frame with both bars.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/CommonTools.h"
#include "app/SFAnimation.h"
#include "classroom/PopupLayer.h"
#include "cocos2d.h"
#include "lesson/FuncBtnLayer.h"
#include "lesson/InteractGameLayer.h"
#include "lesson/NavLayer.h"
#include "lesson/SectionLayers.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"
#include "lesson/exercises/ClickColor.h"
#include "lesson/exercises/ClickPlay.h"
#include "lesson/exercises/DirOperate.h"
#include "lesson/exercises/DownPage.h"
#include "lesson/exercises/DragImage.h"
#include "lesson/exercises/DragSort.h"
#include "lesson/exercises/FillNumSymbol.h"
#include "lesson/exercises/Jigsaw.h"
#include "lesson/exercises/LineImage.h"
#include "lesson/exercises/ShowAnswer.h"
#include "lesson/exercises/SingleTopic.h"
#include "LessonHost.h"
#include "support/Images.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"

using namespace cocos2d;

namespace {

const std::string kRes = CLASSBRIDGE_SOURCE_DIR "/res/";

class LessonWalk : public lessontest::LessonHostTest {
protected:
    void SetUp() override
    {
        for (const char* file : {"csb/BaseLayer.csb", "csb/NavLayer.csb", "csb/SubjectLayer.csb", "csb/PopupLayer.csb",
                                 "csb/Topic11.csb", "Demo/1101.plist"}) {
            if (!FileUtils::getInstance()->isFileExist(kRes + file)) GTEST_SKIP() << "no shipped " << file;
        }
        folder.setSearchPaths({kRes + "Plist/", kRes + "csb/", kRes, kRes + "sound/", kRes + "anim/", kRes + "Demo/",
                               kRes + "Demo/movie/"});
        resetLesson(1, 1, 1);
        lecture = FileUtils::getInstance()->getValueMapFromFile(kRes + "Demo/1101.plist");
        hostBars();
    }

    // The topics of a section of the shipped lecture.
    ValueVector topicsOf(int section) const
    {
        const auto subject = lecture.find("Subject");
        if (subject == lecture.end()) return {};
        const ValueMap& sections = subject->second.asValueMap();
        const auto it = sections.find(std::to_string(section));
        return it == sections.end() ? ValueVector() : it->second.asValueVector();
    }

    static std::string stemOf(const Value& topic) { return textOf(topic, "Stem"); }
    static std::string textOf(const Value& topic, const std::string& key)
    {
        const ValueMap& map = topic.asValueMap();
        const auto it = map.find(key);
        return it == map.end() ? std::string() : it->second.asString();
    }

    // Whether the page is of the class that the layout model's page is.
    static bool isPageOfModel(BaseLayer* page, int model)
    {
        if (model == 11) return dynamic_cast<SingleTopic*>(page) != nullptr;
        if (model >= 201 && model <= 211) return dynamic_cast<ShowAnswer*>(page) != nullptr;
        if (model >= 301 && model <= 303) return dynamic_cast<LineImage*>(page) != nullptr;
        if (model >= 501 && model <= 511) return dynamic_cast<DragImage*>(page) != nullptr;
        if (model == 601) return dynamic_cast<Jigsaw*>(page) != nullptr;
        if (model >= 701 && model <= 714) return dynamic_cast<FillNumSymbol*>(page) != nullptr;
        if (model == 901) return dynamic_cast<DragSort*>(page) != nullptr;
        if (model == 101 || model == 103) return dynamic_cast<ClickPlay*>(page) != nullptr;
        if (model >= 401 && model <= 403) return dynamic_cast<ClickColor*>(page) != nullptr;
        if (model >= 801 && model <= 804) return dynamic_cast<DirOperate*>(page) != nullptr;
        return false;
    }

    // Checks the frame against topic i of the open section.
    void expectTopic(const ValueVector& topics, int i, bool pageButtons)
    {
        SCOPED_TRACE("topic " + std::to_string(i));
        ASSERT_NE(frame(), nullptr);
        EXPECT_EQ(SubManage::getInstance()->topicIndex, i);
        EXPECT_EQ(stemShown(), stemOf(topics[i]));
        const int model = topics[i].asValueMap().at("LayoutModel").asInt();
        EXPECT_TRUE(isPageOfModel(frame()->getPage(), model)) << "model " << model;
        EXPECT_EQ(buttonsShown(), textOf(topics[i], "FuncBtns"));
        if (pageButtons) {
            EXPECT_EQ(highlightedPageButtons(), std::vector<int>{i + 1});
        }
    }

    ValueMap lecture;
};

TEST_F(LessonWalk, TheFirstExerciseSectionStepsThroughItsTopicsAndEndsWithTheBreak)
{
    const ValueVector topics = topicsOf(1);
    ASSERT_GE(topics.size(), 3u);

    openTab(3);
    EXPECT_EQ(SubManage::getInstance()->section, static_cast<int>(LessonSection::Exercise));
    EXPECT_EQ(highlightedTab(), 3);
    EXPECT_FLOAT_EQ(panelWidth(2), NavLayer::kPanel2Width);
    expectTopic(topics, 0, true);

    // The page shows its pictures inside the frame, with both bars over it.
    Node* picture = cbtest::findNode(frame()->getPage(), "ContImg1");
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(cbtest::isShown(picture));
    const Picture shot = Screenshot::renderRunningScene();
    ASSERT_FALSE(shot.empty());
    if (const char* dir = std::getenv("CLASSBRIDGE_SHOT_DIR")) {
        EXPECT_TRUE(Screenshot::savePNG(shot, std::string(dir) + "/lesson-page.png"));
    }

    // Up to the last plain page, whose answer picture Down shows.
    int plain = 0;
    for (int i = 0; i < static_cast<int>(topics.size()); ++i) {
        if (topics[i].asValueMap().at("LayoutModel").asInt() == 11) plain = i;
    }
    for (int i = 1; i <= plain; ++i) {
        press(FuncBtn::Right);
        expectTopic(topics, i, true);
    }

    // The answer page replaces the topic's page; Up builds the page anew.
    press(FuncBtn::Down);
    ASSERT_NE(frame(), nullptr);
    auto* answer = dynamic_cast<DownPage*>(frame()->getPage());
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(dynamic_cast<SingleTopic*>(answer), nullptr);
    EXPECT_EQ(buttonsShown(), "0&1&2&4");
    Node* result = cbtest::findNode(answer, "ResultImg1");
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->isVisible());
    Node* content = cbtest::findNode(answer, "ContImg1");
    ASSERT_NE(content, nullptr);
    EXPECT_FALSE(content->isVisible());
    press(FuncBtn::Up);
    expectTopic(topics, plain, true);
    for (int i = plain + 1; i < static_cast<int>(topics.size()); ++i) {
        press(FuncBtn::Right);
        expectTopic(topics, i, true);
    }

    // Reset replaces the page by a new one.
    BaseLayer* before = frame()->getPage();
    RefGuard keepBefore(before);
    press(FuncBtn::Reset);
    ASSERT_NE(frame()->getPage(), nullptr);
    EXPECT_EQ(frame()->getPage()->getParent(), frame());
    EXPECT_EQ(before->getParent(), nullptr);
    expectTopic(topics, static_cast<int>(topics.size()) - 1, true);

    // Right past the last topic: no page, no text, no buttons, the break pop-up.
    press(FuncBtn::Right);
    ASSERT_NE(frame(), nullptr);
    EXPECT_EQ(frame()->getPage(), nullptr);
    EXPECT_EQ(stemShown(), "");
    EXPECT_EQ(buttonsShown(), "");
    PopupLayer* breakPopup = popup();
    ASSERT_NE(breakPopup, nullptr);
    EXPECT_EQ(breakPopup->getLocalZOrder(), PopupLayer::kZOrder);
    EXPECT_EQ(breakPopup->kind, static_cast<int>(PopupType::BreakRest));

    // The break panel leads to the break-start panel; touching it runs the frame's
    // callback: the pop-up goes and the game tab is selected.
    stage.tapNode(cbtest::findNode(breakPopup->rootNode, "PopupPanel1"));
    stage.step();
    ASSERT_EQ(popup(), breakPopup);
    EXPECT_EQ(breakPopup->kind, static_cast<int>(PopupType::BreakStart));
    stage.tapNode(cbtest::findNode(breakPopup->rootNode, "PopupPanel2"));
    stage.step();
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(highlightedTab(), 4);
    ASSERT_NE(dynamic_cast<InteractGameLayer*>(nav->getCurrentLayer()), nullptr);
    EXPECT_EQ(nav->getCurrentLayer()->getLocalZOrder(), NavLayer::kGameZOrder);
    EXPECT_EQ(SubManage::getInstance()->section, static_cast<int>(LessonSection::Exercise));
    settle();
    EXPECT_LE(panelWidth(2), 0.f);
}

TEST_F(LessonWalk, TheSecondAndThirdSectionsLeadToTheirNeighboursAtBothEnds)
{
    const ValueVector advanced = topicsOf(2);
    const ValueVector practice = topicsOf(3);
    ASSERT_GE(advanced.size(), 3u);
    ASSERT_GE(practice.size(), 3u);

    // Left on the first topic of section 2 selects the game tab.
    openTab(5);
    EXPECT_EQ(SubManage::getInstance()->section, static_cast<int>(LessonSection::Advanced));
    EXPECT_FLOAT_EQ(panelWidth(4), NavLayer::kPanel4Width);
    expectTopic(advanced, 0, true);
    press(FuncBtn::Left);
    EXPECT_EQ(highlightedTab(), 4);
    ASSERT_NE(dynamic_cast<InteractGameLayer*>(nav->getCurrentLayer()), nullptr);

    // The game section takes every touch: its frame's own Right opens section 2.
    settle();
    stage.tapNode(cbtest::findNode(nav->getCurrentLayer(), "RightBtn"));
    settle();
    EXPECT_EQ(highlightedTab(), 5);

    // Right past the last topic of section 2 opens section 3 as its tab does.
    for (int i = 1; i < static_cast<int>(advanced.size()); ++i) {
        press(FuncBtn::Right);
        expectTopic(advanced, i, true);
    }
    press(FuncBtn::Right);
    settle();
    EXPECT_EQ(highlightedTab(), 6);
    EXPECT_EQ(SubManage::getInstance()->section, static_cast<int>(LessonSection::Topic3));
    EXPECT_LE(panelWidth(4), 0.f);
    expectTopic(practice, 0, false);

    // Left on the first topic of section 3 opens section 2 at its first topic.
    press(FuncBtn::Left);
    settle();
    EXPECT_EQ(highlightedTab(), 5);
    EXPECT_EQ(SubManage::getInstance()->section, static_cast<int>(LessonSection::Advanced));
    expectTopic(advanced, 0, true);

    // Right past the last topic of section 3 selects the summary tab.
    nav->select(static_cast<int>(NavLayerTag::Topic3));
    settle();
    for (int i = 1; i < static_cast<int>(practice.size()); ++i) {
        press(FuncBtn::Right);
        expectTopic(practice, i, false);
    }
    press(FuncBtn::Right);
    EXPECT_EQ(highlightedTab(), 7);
    EXPECT_EQ(SubManage::getInstance()->section, static_cast<int>(LessonSection::Summary));
    EXPECT_NE(dynamic_cast<SummaryLayer*>(nav->getCurrentLayer()), nullptr);
    EXPECT_EQ(buttonsShown(), "0");
}

TEST_F(LessonWalk, FunctionButtonsOfARemovedFrameDoNothing)
{
    openTab(3);
    ASSERT_NE(frame(), nullptr);
    nav->select(9);
    stage.step();
    EXPECT_EQ(nav->getCurrentLayer(), nullptr);
    ASSERT_TRUE(funcBar->getButton(FuncBtn::Left)->isVisible());

    const int index = SubManage::getInstance()->topicIndex;
    for (FuncBtn button : {FuncBtn::Left, FuncBtn::Right, FuncBtn::Reset, FuncBtn::Down}) {
        press(button);
        EXPECT_EQ(SubManage::getInstance()->topicIndex, index);
        EXPECT_EQ(nav->getCurrentLayer(), nullptr);
        EXPECT_EQ(popup(), nullptr);
    }
}

TEST_F(LessonWalk, PageButtonsOfARemovedFrameDoNothingAndTheirPanelCloses)
{
    // Tab 3 twice rebuilds the section with its panel open; Left on the first topic
    // then leaves for the flash tab, which closes the panel.
    openTab(3);
    openTab(3);
    EXPECT_FLOAT_EQ(panelWidth(2), NavLayer::kPanel2Width);
    ASSERT_NE(frame(), nullptr);
    Node* first = cbtest::findNode(nav->getRoot(), "ExBtn1");
    ASSERT_NE(first, nullptr);
    const Rect box = cbtest::worldBox(first);
    press(FuncBtn::Left);
    settle();
    EXPECT_EQ(highlightedTab(), 2);
    EXPECT_LE(panelWidth(2), 0.f);
    // The panels after the closed one have moved up: the game tab now covers most
    // of where ExBtn1 was, all but a strip at its left edge, between tabs 3 and 4.
    // A tap there finds nothing, not even the page button in its closed panel, and
    // the flash section stays open.
    const Rect gameTab = cbtest::worldBox(cbtest::findNode(nav, "NavBtn4"));
    ASSERT_LT(box.getMinX(), gameTab.getMinX());
    const Vec2 where((box.getMinX() + gameTab.getMinX()) / 2.f, box.getMidY());
    ASSERT_TRUE(box.containsPoint(where));
    for (ui::Widget* tab : nav->getTabs()) EXPECT_FALSE(cbtest::worldBox(tab).containsPoint(where)) << tab->getName();
    const TouchDispatchReport report = stage.tap(where);
    stage.step();
    EXPECT_EQ(report.claimer, nullptr) << report.claimerNodeName;
    EXPECT_EQ(highlightedTab(), 2);
    EXPECT_EQ(SubManage::getInstance()->topicIndex, -1);
    EXPECT_NE(dynamic_cast<FlashLayer*>(nav->getCurrentLayer()), nullptr);

    // Tab 3, then tab 1 before the panel has opened: the panel opens all the same,
    // and its buttons, bound to the removed frame, do nothing.
    openTab(1);
    nav->select(static_cast<int>(NavLayerTag::Exercise));
    stage.step();
    ASSERT_TRUE(nav->isBusy());
    nav->select(static_cast<int>(NavLayerTag::Review));
    settle();
    EXPECT_EQ(SubManage::getInstance()->section, static_cast<int>(LessonSection::Review));
    EXPECT_FLOAT_EQ(panelWidth(2), NavLayer::kPanel2Width);
    const int index = SubManage::getInstance()->topicIndex;
    stage.tapNode(cbtest::findNode(nav, "ExBtn2"));
    stage.step();
    EXPECT_EQ(SubManage::getInstance()->topicIndex, index);
    EXPECT_NE(dynamic_cast<ReviewLayer*>(nav->getCurrentLayer()), nullptr);
}

} // namespace
