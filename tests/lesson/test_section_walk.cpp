// The movie sections of the shipped demo lecture 1101, hosted the way the lesson
// screen hosts them (the shipped section bar and function-button bar over the
// shipped layouts), with the video scene playing against the libvlc test double.
// Every button is pressed through the real touch dispatcher.
//
// With CLASSBRIDGE_SHOT_DIR set, the walk also writes there "movie-section.png"
// (the review's preview with both bars) and "summary-section.png" (the summary with
// its finish button and Left).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "FakeVlc.h"
#include "app/SFAnimation.h"
#include "classroom/PopupLayer.h"
#include "cocos2d.h"
#include "lesson/FuncBtnLayer.h"
#include "lesson/NavLayer.h"
#include "lesson/SectionLayers.h"
#include "lesson/SubManage.h"
#include "lesson/TopicLayer.h"
#include "LessonHost.h"
#include "support/Stage.h"
#include "video/VideoLayer.h"
#include "video/VideoScene.h"
#include "video/VlcTesting.h"

using namespace cocos2d;

namespace {

const std::string kRes = CLASSBRIDGE_SOURCE_DIR "/res/";

class SectionWalk : public lessontest::LessonHostTest {
protected:
    void SetUp() override
    {
        for (const char* file : {"csb/BaseLayer.csb", "csb/NavLayer.csb", "csb/SubjectLayer.csb", "csb/PopupLayer.csb",
                                 "csb/Topic11.csb", "csb/MovieLayer.csb", "Demo/1101.plist", "Demo/movie/1101R.png",
                                 "Demo/movie/1101R.mp4"}) {
            if (!FileUtils::getInstance()->isFileExist(kRes + file)) GTEST_SKIP() << "no shipped " << file;
        }
        // The search paths of the program's own configuration.
        folder.setSearchPaths({kRes + "Plist/", kRes + "csb/", kRes, kRes + "sound/", kRes + "anim/", kRes + "Demo/",
                               kRes + "Demo/movie/"});
        videotest::startVlc();
        resetLesson(1, 1, 1);
        hostBars();
    }
    void TearDown() override
    {
        // Every player the walk started has been released.
        VlcHost::drain();
        EXPECT_EQ(fakevlc::livePlayers(), 0);
        LessonHostTest::TearDown();
    }

    // The movie panel of the open section, or null.
    VideoLayer* panel() const
    {
        Node* layer = nav->getCurrentLayer();
        if (!layer) return nullptr;
        for (Node* child : layer->getChildren()) {
            if (auto* movie = dynamic_cast<VideoLayer*>(child)) return movie;
        }
        return nullptr;
    }
    // The picture file in the open panel's "PerImg", "<none>" without one.
    std::string previewShown() const
    {
        auto* preview = dynamic_cast<ui::ImageView*>(cbtest::findNode(panel(), "PerImg"));
        if (!preview || !preview->hasTexture()) return "<none>";
        return preview->getTextureFile();
    }

    // Taps "PlayBtn" and waits past the video scene's start delay; the video scene
    // on top, or null.
    VideoScene* play()
    {
        stage.tapNode(cbtest::findNode(panel(), "PlayBtn"));
        stage.step();
        if (stage.stackDepth() != 2u) return nullptr;
        stage.advance(0.55f);
        videotest::settle(stage);
        return dynamic_cast<VideoScene*>(stage.find("VideoScene"));
    }
    // Back on the lesson screen with the section as it was left.
    void expectBackIn(Scene* screen, Node* section, const std::string& buttons)
    {
        EXPECT_EQ(stage.stackDepth(), 1u);
        EXPECT_EQ(stage.runningScene(), screen);
        EXPECT_EQ(nav->getCurrentLayer(), section);
        EXPECT_EQ(highlightedTab(), 1);
        EXPECT_EQ(SubManage::getInstance()->section, static_cast<int>(LessonSection::Review));
        EXPECT_EQ(buttonsShown(), buttons);
        EXPECT_EQ(previewShown(), "1101R.png");
    }

    static void shoot(const Picture& shot, const char* name)
    {
        if (const char* dir = std::getenv("CLASSBRIDGE_SHOT_DIR")) {
            EXPECT_TRUE(Screenshot::savePNG(shot, std::string(dir) + "/" + name));
        }
    }
};

// The preview's pixel at (x, y), counted from its top-left corner, as the screen
// shows it with the preview centred at (640, 380) in design units.
uint32_t onScreen(const Picture& shot, const ImageData& preview, int x, int y)
{
    const int left = 640 - preview.width / 2;
    const int top = 720 - 380 - preview.height / 2;
    return shot.at(left + x, top + y);
}

uint32_t pixelOf(const ImageData& picture, int x, int y)
{
    const uint8_t* p = &picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4];
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

} // namespace

TEST_F(SectionWalk, TheMovieSectionsPlayTheirMoviesReturnToTheSameSectionAndLeadToTheirNeighbours)
{
    // 1. The review: its preview at its pixel size inside both bars, and Right.
    openTab(1);
    Scene* screen = stage.runningScene();
    Node* review = nav->getCurrentLayer();
    ASSERT_NE(dynamic_cast<ReviewLayer*>(review), nullptr);
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(previewShown(), "1101R.png");
    EXPECT_EQ(buttonsShown(), "1");
    ImageData preview;
    ASSERT_TRUE(image::decodeFile(kRes + "Demo/movie/1101R.png", preview));
    EXPECT_TRUE(cbtest::findNode(panel(), "PerImg")
                    ->getContentSize()
                    .equals(Size(static_cast<float>(preview.width), static_cast<float>(preview.height))));
    const Picture shot = Screenshot::renderRunningScene();
    ASSERT_FALSE(shot.empty());
    // Away from the play button in the middle, the screen shows the preview itself.
    for (const auto& [x, y] : {std::pair{60, 60}, std::pair{preview.width - 60, preview.height - 60}}) {
        EXPECT_EQ(onScreen(shot, preview, x, y), pixelOf(preview, x, y)) << x << ", " << y;
    }
    shoot(shot, "movie-section.png");

    // 2. Play: the video scene over the lesson screen plays the review's movie; a
    // picture, then its end, and the review is back as it was.
    VideoScene* scene = play();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(stage.stackDepth(), 2u);
    EXPECT_EQ(scene->getVideos(), (std::map<int, std::string>{{1, "movie/1101R.mp4"}}));
    ASSERT_EQ(fakevlc::record().paths.size(), 1u);
    EXPECT_EQ(fakevlc::record().paths.back(), FileUtils::getInstance()->fullPathForFilename("movie/1101R.mp4"));
    ASSERT_EQ(fakevlc::deliverFrames(1), 1);
    stage.step();
    ASSERT_NE(scene->getCurrentSprite(), nullptr);
    ASSERT_TRUE(fakevlc::fireEvent(VideoSprite::EndReachedEvent));
    videotest::settle(stage);
    stage.step();
    expectBackIn(screen, review, "1");

    // 3. Play again and skip it.
    scene = play();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(fakevlc::record().paths.size(), 2u);
    ASSERT_EQ(fakevlc::deliverFrames(1), 1);
    stage.step();
    VideoSprite* sprite = scene->getCurrentSprite();
    ASSERT_NE(sprite, nullptr);
    stage.tap(Vec2(300.f, 300.f));  // shows the player's controls
    stage.tapNode(sprite->getSkipButton());
    videotest::settle(stage);
    stage.step();
    expectBackIn(screen, review, "1");

    // 4. Right to the flash, Left back to the review, Right and Right again to the
    // first exercise section with its page buttons.
    press(FuncBtn::Right);
    settle();
    EXPECT_EQ(highlightedTab(), 2);
    EXPECT_NE(dynamic_cast<FlashLayer*>(nav->getCurrentLayer()), nullptr);
    EXPECT_EQ(previewShown(), "1101F.png");
    EXPECT_EQ(buttonsShown(), "0&1");
    press(FuncBtn::Left);
    settle();
    EXPECT_EQ(highlightedTab(), 1);
    EXPECT_NE(dynamic_cast<ReviewLayer*>(nav->getCurrentLayer()), nullptr);
    EXPECT_EQ(previewShown(), "1101R.png");
    press(FuncBtn::Right);
    settle();
    EXPECT_EQ(highlightedTab(), 2);
    press(FuncBtn::Right);
    settle();
    EXPECT_EQ(highlightedTab(), 3);
    EXPECT_EQ(SubManage::getInstance()->section, static_cast<int>(LessonSection::Exercise));
    ASSERT_NE(frame(), nullptr);
    EXPECT_EQ(SubManage::getInstance()->topicIndex, 0);
    EXPECT_FLOAT_EQ(panelWidth(2), NavLayer::kPanel2Width);

    // 5. The summary: its movie with the finish button and Left.
    openTab(7);
    EXPECT_NE(dynamic_cast<SummaryLayer*>(nav->getCurrentLayer()), nullptr);
    EXPECT_EQ(SubManage::getInstance()->section, static_cast<int>(LessonSection::Summary));
    EXPECT_EQ(previewShown(), "1101S.png");
    EXPECT_EQ(buttonsShown(), "0");
    EXPECT_TRUE(cbtest::isShown(cbtest::findNode(panel(), "FinishBtn")));
    EXPECT_LE(panelWidth(2), 0.f);
    shoot(Screenshot::renderRunningScene(), "summary-section.png");

    // Left opens the third exercise section at its first topic.
    press(FuncBtn::Left);
    settle();
    EXPECT_EQ(highlightedTab(), 6);
    EXPECT_EQ(SubManage::getInstance()->section, static_cast<int>(LessonSection::Topic3));
    ASSERT_NE(frame(), nullptr);
    EXPECT_EQ(SubManage::getInstance()->topicIndex, 0);

    // Back to the summary: Finish shows the finish pop-up over the lesson screen.
    openTab(7);
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(popup(), nullptr);
    stage.tapNode(cbtest::findNode(panel(), "FinishBtn"));
    stage.step();
    PopupLayer* finish = popup();
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(finish->kind, static_cast<int>(PopupType::ShowFinish));
    EXPECT_EQ(finish->getLocalZOrder(), VideoLayer::kPopupZOrder);
    EXPECT_TRUE(cbtest::isShown(cbtest::findNode(finish->rootNode, "PopupPanel3")));
    // Nothing else happened: no movie, the summary still open beneath.
    EXPECT_EQ(stage.stackDepth(), 1u);
    EXPECT_NE(dynamic_cast<SummaryLayer*>(nav->getCurrentLayer()), nullptr);
    EXPECT_EQ(fakevlc::record().paths.size(), 2u);
}
