/*
 * Puts the section bar and the function-button bar into a running scene, drives them by taps and
 * reads the outcome back from the nodes. A test first sets the shared SubManage state, then calls
 * hostBars, which fills `nav` and `funcBar`; the taps and the readers of the bars use these
 * pointers unchecked. A tap on a tab is followed by settle, so that the readers see the strip at
 * rest.
 */
#include "LessonHost.h"

#include "app/CommonTools.h"
#include "app/SFAnimation.h"
#include "classroom/PopupLayer.h"
#include "lesson/NavLayer.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"

using namespace cocos2d;

namespace lessontest {

// CommonTools is a singleton that outlives the fixture, so pointers left in it would reach the
// next test after their bars are gone.
void LessonHostTest::TearDown()
{
    CommonTools::getInstance()->funcBtnLayer = nullptr;
    CommonTools::getInstance()->navLayer = nullptr;
}

// SubManage is shared between tests, so counts and flags of an earlier test would carry over
// without this.
void LessonHostTest::resetLesson(int grade, int stage, int lecture)
{
    SubManage* lesson = SubManage::getInstance();
    lesson->grade = grade;
    lesson->stage = stage;
    lesson->lecture = lecture;
    lesson->section = 0;
    lesson->topicIndex = 0;
    lesson->rightCount = 0;
    lesson->resultBusy = false;
    lesson->commonBusy = false;
}

void LessonHostTest::hostBars()
{
    stage.run(Scene::create());
    Scene* scene = stage.runningScene();
    funcBar = FuncBtnLayer::create();
    // A failed ASSERT returns from hostBars only; the calling test goes on with the pointers as
    // they are.
    ASSERT_NE(funcBar, nullptr);
    scene->addChild(funcBar, 102);
    nav = NavLayer::create();
    ASSERT_NE(nav, nullptr);
    scene->addChild(nav, 100);
    CommonTools::getInstance()->funcBtnLayer = funcBar;
    CommonTools::getInstance()->navLayer = nav;
    stage.step();
}

void LessonHostTest::openTab(int tab)
{
    stage.tapNode(cbtest::findNode(nav, "NavBtn" + std::to_string(tab)));
    settle();
}

void LessonHostTest::settle()
{
    Director::getInstance()->getTextureCache()->waitForAsyncLoads();
    ASSERT_TRUE(stage.runUntil([] { return SFAnimation::getInstance()->getLoadingLayer() == nullptr; }));
    // A closing followed by an opening takes two movements; the opening ends with
    // the frame after its panel has reached its width.
    ASSERT_TRUE(stage.runUntil(
        [&] { return !nav->isBusy() && nav->getOpeningPanel() == 0 && nav->getClosingPanel() == 0; }));
    stage.step();
}

void LessonHostTest::press(FuncBtn button)
{
    stage.tapNode(funcBar->getButton(button));
    stage.step();
}

TopicLayer* LessonHostTest::frame() const
{
    return dynamic_cast<TopicLayer*>(nav->getCurrentLayer());
}

std::string LessonHostTest::stemShown() const
{
    // "<no frame>" also covers a frame whose "ContentText" is absent or is not a ui::Text.
    auto* text = dynamic_cast<ui::Text*>(cbtest::findNode(frame() ? frame()->getRoot() : nullptr, "ContentText"));
    return text ? text->getString() : "<no frame>";
}

std::string LessonHostTest::buttonsShown() const
{
    std::string shown;
    for (int i = 0; i < 6; ++i) {
        ui::Widget* button = funcBar->getButton(static_cast<FuncBtn>(i));
        // Buttons 0 and 2 visible give "0&2", with no separator in front.
        if (button && button->isVisible()) shown += (shown.empty() ? "" : "&") + std::to_string(i);
    }
    return shown;
}

std::vector<int> LessonHostTest::highlightedPageButtons() const
{
    std::vector<int> found;
    const auto& buttons = nav->getSubBtns();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->isHighlighted()) found.push_back(static_cast<int>(i) + 1);
    }
    return found;
}

int LessonHostTest::highlightedTab() const
{
    for (std::size_t i = 0; i < nav->getTabs().size(); ++i) {
        if (nav->getTabs()[i]->isHighlighted()) return static_cast<int>(i) + 1;
    }
    return 0;
}

float LessonHostTest::panelWidth(int n) const
{
    Node* panel = cbtest::findNode(nav->getRoot(), "NavPanel" + std::to_string(n));
    // -1 keeps a missing panel apart from one of width 0.
    return panel ? panel->getContentSize().width : -1.f;
}

PopupLayer* LessonHostTest::popup() const
{
    // Looks at direct children only; the first pop-up in child order is returned.
    for (Node* child : stage.runningScene()->getChildren()) {
        if (auto* p = dynamic_cast<PopupLayer*>(child)) return p;
    }
    return nullptr;
}

} // namespace lessontest
