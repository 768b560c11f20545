// Grade choice over a small "GradeScene.csb" built in code and the shipped texts,
// animations and sounds: the grade each card stores and when the switch comes,
// what every entry replays and asks the course catalogue, the music, and the
// return to the login screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RoadScreens.h"
#include "app/AudioManager.h"
#include "app/BaseScene.h"
#include "app/ProcedureManager.h"
#include "app/CommonTools.h"
#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "classroom/GradeScene.h"
#include "classroom/LectureDemoScene.h"
#include "classroom/LoginScene.h"
#include "cocos2d.h"
#include "courses/CourseManager.h"
#include "courses/ResourceScene.h"
#include "editor/CSLoader.h"
#include "editor/LayoutBuilder.h"
#include "lesson/SubManage.h"
#include "ui/CocosGUI.h"

using namespace cocos2d;

namespace {

class GradeChoice : public roadtest::RoadTest {
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        roadtest::registerGradeLayout();
        roadtest::registerLectureLayout();
    }

    // Grade choice reached by name from a screen before it, as the login movie's
    // end reaches it: the screen lies in a wrapper scene.
    GradeScene* enterByName()
    {
        BaseScene* before = BaseScene::create();
        stage.run(before);
        before->replaceScene(nullptr, "GradeScene");
        stage.step();
        auto* screen = dynamic_cast<GradeScene*>(stage.find("GradeScene"));
        EXPECT_NE(screen, nullptr);
        if (screen) {
            EXPECT_EQ(screen->getParent(), stage.runningScene());
        }
        return screen;
    }

    // The grade choice on display (in its wrapper or on its own).
    GradeScene* screen() const
    {
        if (auto* running = dynamic_cast<GradeScene*>(stage.runningScene())) return running;
        return dynamic_cast<GradeScene*>(stage.find("GradeScene"));
    }

    // The entry animations playing in the layout: sprite position by node order.
    std::vector<Vec2> animationsPlaying() const
    {
        std::vector<Vec2> at;
        GradeScene* s = screen();
        if (!s || !s->rootNode) return at;
        for (Node* child : s->rootNode->getChildren()) {
            if (dynamic_cast<Sprite*>(child)) at.push_back(child->getPosition());
        }
        return at;
    }

    ui::Widget* card(int i) const
    {
        return dynamic_cast<ui::Widget*>(seekWidgetByName(screen()->rootNode, "GradeBtn" + std::to_string(i)));
    }

    // The loading screen has gone and the course list has been answered to the
    // end, so nothing lies over the cards.
    void readyForTouches()
    {
        settle();
        answerRemainingGrades();
    }
};

} // namespace

TEST_F(GradeChoice, TheCardStoresItsTagLessTwentyThousandAndSwitchesAfterItsPress)
{
    struct Case {
        int card;
        int firstTag;
        int grade;
    };
    // The first card's tag says grade 3, whatever its name's number.
    const Case cases[] = {{1, 20003, 3}, {4, 20001, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE("card " + std::to_string(c.card));
        roadtest::registerGradeLayout(c.firstTag);
        SubManage::getInstance()->grade = 0;
        ASSERT_NE(enterByName(), nullptr);
        readyForTouches();
        GradeScene* before = screen();
        ui::Widget* pressed = card(c.card);
        ASSERT_NE(pressed, nullptr);
        RefGuard keep(pressed);
        audio->clearRecords();

        stage.tapNode(pressed);
        EXPECT_EQ(SubManage::getInstance()->grade, c.grade);
        EXPECT_TRUE(pressed->isHighlighted());
        EXPECT_TRUE(plays().empty()) << "a card plays no sound";

        // The scene stays live through the press animation.
        stage.advance(0.25f);
        EXPECT_EQ(screen(), before);
        EXPECT_GT(pressed->getScale(), 1.f);
        EXPECT_LT(pressed->getScale(), 1.02f);
        stage.advance(0.1f);
        EXPECT_NE(dynamic_cast<LectureDemoScene*>(stage.runningScene()), nullptr);
        EXPECT_FLOAT_EQ(pressed->getScale(), 1.02f);
        EXPECT_TRUE(pressed->isHighlighted());
        EXPECT_TRUE(plays().empty());

        // The next case starts over with a fresh catalogue.
        ASSERT_TRUE(CourseManager::getInstance()->init());
    }
}

TEST_F(GradeChoice, ATouchMovedOffTheCardStoresAndSwitchesNothing)
{
    ASSERT_NE(enterByName(), nullptr);
    readyForTouches();
    GradeScene* before = screen();
    SubManage::getInstance()->grade = 2;
    ui::Widget* pressed = card(3);
    const Rect box = cbtest::worldBox(pressed);
    stage.touchDown(Vec2(box.getMidX(), box.getMidY()));
    stage.touchMove(Vec2(box.getMidX(), box.getMinY() - 120.f));
    stage.touchUp(Vec2(box.getMidX(), box.getMinY() - 120.f));
    stage.advance(1.f);
    EXPECT_EQ(SubManage::getInstance()->grade, 2);
    EXPECT_EQ(screen(), before);
    EXPECT_FLOAT_EQ(pressed->getScale(), 1.f);
    EXPECT_FALSE(pressed->isHighlighted());
}

TEST_F(GradeChoice, EveryEntryReplaysTheAnimationsAndAsksTheCatalogueUntilAllFiveGradesAnswered)
{
    struct Case {
        const char* what;
        bool firstEntryAnswers;
        // The requests after the second entry.
        std::vector<std::string> requests;
    };
    const std::string grade1 = "grade=1&subject=1";
    const Case cases[] = {
        {"every grade answers", true,
         {grade1, "grade=2&subject=1", "grade=3&subject=1", "grade=4&subject=1", "grade=5&subject=1"}},
        {"the server cannot be reached", false, {grade1, grade1}},
    };
    const Vec2 anchors[] = {Vec2(200, 110), Vec2(1080, 110)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t sentBefore = http.count();
        ASSERT_TRUE(CourseManager::getInstance()->init());

        // From the movie's wrapper: the loading screen on the wrapper, the first
        // request at once, and the animations at their anchors once loaded.
        ASSERT_NE(enterByName(), nullptr);
        Node* loading = SFAnimation::getInstance()->getLoadingLayer();
        ASSERT_NE(loading, nullptr);
        EXPECT_EQ(loading->getParent(), stage.runningScene());
        ASSERT_EQ(http.count(), sentBefore + 1);
        EXPECT_EQ(http.request(http.count() - 1).body, grade1);
        settle();
        EXPECT_EQ(animationsPlaying(), (std::vector<Vec2>{anchors[0], anchors[1]}));
        if (c.firstEntryAnswers) {
            answerRemainingGrades();
        } else {
            failCourses();
            EXPECT_EQ(boxTexts(), std::vector<std::string>{"The course server cannot be reached."});
            tapBoxButton("Button1");
            EXPECT_TRUE(boxTexts().empty());
        }

        // Back from lecture choice: a grade choice of its own, no wrapper.
        stage.tapNode(card(1));
        ASSERT_TRUE(stage.runUntil([&] { return dynamic_cast<LectureDemoScene*>(stage.runningScene()) != nullptr; }));
        stage.tapNode(stage.find("ReturnBtn"));
        ASSERT_TRUE(stage.runUntil([&] { return dynamic_cast<GradeScene*>(stage.runningScene()) != nullptr; }));
        ASSERT_NE(SFAnimation::getInstance()->getLoadingLayer(), nullptr);
        settle();
        EXPECT_EQ(animationsPlaying(), (std::vector<Vec2>{anchors[0], anchors[1]}));
        std::vector<std::string> sent;
        for (std::size_t i = sentBefore; i < http.count(); ++i) sent.push_back(http.request(i).body);
        EXPECT_EQ(sent, c.requests);
        if (!c.firstEntryAnswers) {
            EXPECT_EQ(CourseManager::getInstance()->requestIndex, 0);
            failCourses();
            tapBoxButton("Button1");
        }
        Director::getInstance()->reset();
    }
}

TEST_F(GradeChoice, UnknownAnimationNamesAndMissingAnchorsAreSkipped)
{
    // Name 2 is unknown; name 3 has no anchor "AniPos3"; name 4 is not a text.
    ValueMap perload;
    perload["Grade"] = Value(ValueVector{Value("GradeAni1"), Value("NoSuchAnimation"), Value("GradeAni2"), Value(7)});
    folder.writePlist("Perload.plist", perload);
    ASSERT_NE(enterByName(), nullptr);
    settle();
    EXPECT_EQ(animationsPlaying(), (std::vector<Vec2>{Vec2(200, 110)}));

    // Without any anchor, or with an empty list, nothing plays and the loading
    // screen still goes.
    for (bool emptyList : {false, true}) {
        SCOPED_TRACE(emptyList ? "empty list" : "no anchors");
        if (emptyList) {
            perload["Grade"] = Value(ValueVector{});
            folder.writePlist("Perload.plist", perload);
        } else {
            roadtest::registerGradeLayout(20001, false);
            perload["Grade"] = Value(ValueVector{Value("NoSuchAnimation"), Value("GradeAni2")});
            folder.writePlist("Perload.plist", perload);
        }
        ASSERT_NE(enterByName(), nullptr);
        settle();
        EXPECT_TRUE(animationsPlaying().empty());
    }
}

TEST_F(GradeChoice, TheLoginMusicStartsOnceAndPlaysOnThroughLectureChoiceAndBack)
{
    ASSERT_NE(enterByName(), nullptr);
    const int music = AudioManager::getInstance()->musicId;
    EXPECT_NE(music, experimental::AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(playsOf("LoginBg.mp3"), 1);
    readyForTouches();

    for (int round = 0; round < 2; ++round) {
        stage.tapNode(card(1));
        ASSERT_TRUE(stage.runUntil([&] { return dynamic_cast<LectureDemoScene*>(stage.runningScene()) != nullptr; }));
        stage.tapNode(stage.find("ReturnBtn"));
        ASSERT_TRUE(stage.runUntil([&] { return dynamic_cast<GradeScene*>(stage.runningScene()) != nullptr; }));
        settle();
    }
    EXPECT_EQ(playsOf("LoginBg.mp3"), 1);
    EXPECT_EQ(AudioManager::getInstance()->musicId, music);
    EXPECT_TRUE(audio->isLive(music));
    for (int stopped : audio->stops()) EXPECT_NE(stopped, music);
}

TEST_F(GradeChoice, ReturnGoesToTheLoginScreenAndTheResourceButtonToTheResourceOverview)
{
    struct Case {
        const char* button;
        bool resources;
    };
    for (const Case& c : {Case{"ReturnBtn", false}, Case{"ResManageBtn", true}}) {
        SCOPED_TRACE(c.button);
        ASSERT_NE(enterByName(), nullptr);
        readyForTouches();
        auto* button = dynamic_cast<ui::Widget*>(seekWidgetByName(screen()->rootNode, c.button));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        RefGuard keep(button);
        audio->clearRecords();

        stage.tapNode(button);
        EXPECT_EQ(plays(), std::vector<std::string>{"ClickNormal.mp3"});
        EXPECT_TRUE(button->isHighlighted());
        // The press animation runs first: the screen is still there just before its end.
        stage.advance(0.25f);
        EXPECT_NE(screen(), nullptr);
        ASSERT_TRUE(stage.runUntil(
            [&] {
                return c.resources ? dynamic_cast<ResourceScene*>(stage.runningScene()) != nullptr
                                   : dynamic_cast<LoginScene*>(stage.runningScene()) != nullptr;
            },
            30));
        EXPECT_FLOAT_EQ(button->getScale(), 1.02f);
    }
    // Back from the overview, grade choice stands again and the catalogue reports
    // to nobody.
    auto* overview = dynamic_cast<ResourceScene*>(stage.runningScene());
    ASSERT_NE(overview, nullptr);
    overview->onReturnBtn();
    ASSERT_TRUE(stage.runUntil([&] { return dynamic_cast<GradeScene*>(stage.runningScene()) != nullptr; }, 5));
    EXPECT_FALSE(CourseManager::getInstance()->progressCallback);
    EXPECT_FALSE(CourseManager::getInstance()->finishedCallback);
    EXPECT_FALSE(CourseManager::getInstance()->unpackFailedCallback);
}

TEST_F(GradeChoice, IsReachedByNameByReplaceOnlyAndAPushGivesAnEmptyWrapper)
{
    EXPECT_TRUE(ProcedureManager::isSceneRegistered("GradeScene", ProcedureManager::ByReplace));
    EXPECT_FALSE(ProcedureManager::isSceneRegistered("GradeScene", ProcedureManager::ByPush));
    BaseScene* before = BaseScene::create();
    stage.run(before);
    before->pushScene("GradeScene", nullptr);
    stage.step();
    EXPECT_EQ(stage.stackDepth(), 2u);
    ASSERT_NE(stage.runningScene(), nullptr);
    EXPECT_NE(stage.runningScene(), before);
    EXPECT_EQ(stage.runningScene()->getChildrenCount(), 0u);
    EXPECT_EQ(http.count(), 0u);
    EXPECT_EQ(playsOf("LoginBg.mp3"), 0);
}

TEST_F(GradeChoice, WithoutItsLayoutOrItsNodesTheScreenStillAsksTheCatalogue)
{
    using namespace cocos2d::layout;
    for (bool layout : {false, true}) {
        SCOPED_TRACE(layout ? "a layout without nodes" : "no layout");
        CSLoader::unregisterLayout("GradeScene.csb");
        withoutShippedLayouts({"GradeScene.csb"}, false);
        if (layout) LayoutBuilder(node("GradeRoot").size(1280, 720)).registerAs("GradeScene.csb");
        ASSERT_TRUE(CourseManager::getInstance()->init());
        const std::size_t sent = http.count();
        GradeScene* entered = enterByName();
        ASSERT_NE(entered, nullptr);
        EXPECT_EQ(entered->rootNode != nullptr, layout);
        settle();
        EXPECT_EQ(http.count(), sent + 1);
        EXPECT_TRUE(animationsPlaying().empty());
        stage.tap(Vec2(640, 360));
        stage.advance(0.5f);
        EXPECT_EQ(screen(), entered);
    }
}
