// The video scene against the libvlc test double: the numbered list and what
// follows it, the lookup through the search paths and the movie cache, skipping,
// failed players and unplayable files, and leaving the scene while a video plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FakeVlc.h"
#include "VlcTesting.h"
#include "app/AudioManager.h"
#include "app/BaseScene.h"
#include "app/ProcedureManager.h"
#include "classroom/GradeScene.h"
#include "cocos2d.h"
#include "network/NetworkTesting.h"
#include "support/Images.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"
#include "video/VideoScene.h"

// Runs the video scene frame by frame on a headless stage, with libvlc replaced by a double that
// delivers pictures and end events on request. The fixture builds a temporary program folder, a
// counted follow-up screen and a first screen; open() then switches to the video scene,
// pastStartDelay() brings up the next player and playToEnd() finishes it. Teardown checks for
// every scene test that no player or instance is left. The last two tests need no stage and check
// only how paths are converted.
USING_NS_CC;
using namespace cbtest;

namespace {

using VideoList = std::map<int, std::string>;

// A screen reached by name after the list, counting how often it is built.
constexpr const char* kAfter = "AfterVideos";

// The order is fixed: files exist before the scene looks them up, and the stage goes before the
// libvlc checks and the folder.
class VideoSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        videotest::startVlc();
        folder = std::make_unique<ProgramFolder>();
        for (const char* image : {"video/loadingbg.png", "video/loading.png", "video/loading1.png"})
            writePNG(*folder, image, 1280, 40);
        writePNG(*folder, "video/loadbutton.png", 30, 30);
        for (const char* image : {"video/pasue.png", "video/resume.png", "video/jump.png"})
            writePNG(*folder, image, 100, 100);
        writeJPEG(*folder, "Loading/Loading_Bg.jpg", 64, 36);
        // The content does not matter, since the double delivers the pictures; the files only have
        // to be found.
        for (const char* movie : {"movie/Login.mp4", "movie/a.mp4", "movie/b.mp4", "movie/c.mp4"})
            folder->write(movie, "not really a movie");
        // The builder captures the fixture, so TearDown has to unregister it before the fixture is
        // destroyed.
        ProcedureManager::registerScene(kAfter, ProcedureManager::ByReplace, [this](const ProcedureRecord*) -> Node* {
            ++afterBuilt;
            return Layer::create();
        });
        stage = std::make_unique<Stage>();
        first = BaseScene::create();
        first->setName("First");
        // A marker child: finding it again after a pop shows that the first screen came back with
        // its content.
        first->addChild(Node::create(), 0, "FirstContent");
        stage->run(first);
    }
    void TearDown() override
    {
        stage.reset();  // the scenes go, and with them every sprite and player
        ProcedureManager::unregisterScene(kAfter);
        // This also shuts the worker down, which gives up the process's own instance; only after
        // that can the created and released counts below be equal.
        videotest::expectNothingLeft();
        const fakevlc::Record r = fakevlc::record();
        EXPECT_EQ(r.instancesCreated, r.instancesReleased);
        folder.reset();
    }
    void settle() { videotest::settle(*stage); }

    // Switches from the first screen to the video scene, by replace or by push.
    VideoScene* open(const VideoList& videos, const std::string& next, int endAction, bool push = false)
    {
        // The record dies when this returns, and so does a list passed as a temporary, so neither
        // may be read later.
        ProcedureRecord record;
        record.videos = &videos;
        record.nextProcedure = next;
        record.endAction = endAction;
        if (push) {
            first->pushScene("VideoScene", &record);
        } else {
            first->replaceScene(&record, "VideoScene");
        }
        // The switch takes effect in the director's next frame, so the new scene can be searched
        // for only after a step. The result is null when the scene is not there, and the pointer
        // is not owned.
        stage->step();
        return dynamic_cast<VideoScene*>(stage->find("VideoScene"));
    }
    // Past the start delay: the sprite of the next video is on the scene and
    // has its player.
    void pastStartDelay()
    {
        // Slightly more than the half second the scene waits. Settling then lets the worker finish
        // the player set-up, so callers can look at the player at once.
        stage->advance(0.55f);
        settle();
    }
    // The video now playing shows its first picture, then reaches its end.
    void playToEnd(int endEvent = VideoSprite::EndReachedEvent)
    {
        // An ASSERT in a helper leaves only the helper; the calling test goes on after the failure
        // is recorded.
        ASSERT_EQ(fakevlc::deliverFrames(1), 1);
        // The picture is handled in its own tick, before the end event is fired; the second step
        // below handles the event.
        stage->step();
        ASSERT_TRUE(fakevlc::fireEvent(endEvent));
        stage->step();
    }
    // The builder gives its layer no name, so this relies on the switch naming the new node after
    // the procedure.
    bool onAfterScreen() const { return stage->find(kAfter) != nullptr; }
    // Media paths handed to libvlc so far.
    std::vector<std::string> playedPaths() const { return fakevlc::record().paths; }

    // Declared before the stage, so that if TearDown did not clear them the stage would still be
    // destroyed first.
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<Stage> stage;
    // Not owned: the director keeps the scene, and the pointer is stale once that scene has been
    // replaced.
    BaseScene* first = nullptr;
    int afterBuilt = 0;
};

} // namespace

TEST_F(VideoSceneTest, TheLoginMoviePlaysAndGradeChoiceFollowsInTheWrapper)
{
    // Grade choice asks the course server at once: nothing leaves the test.
    network::FakeHttpTransport http;
    // Set up before the scene opens, because grade choice starts its request and music without
    // further prompting.
    NullAudio audio;
    VideoScene* scene = open({{1, "movie/Login.mp4"}}, "GradeScene", 0);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getNextProcedure(), "GradeScene");
    // A screen reached by name is not the running scene itself but a child of a wrapper scene.
    EXPECT_EQ(scene->getParent(), stage->runningScene());
    pastStartDelay();
    ASSERT_NE(scene->getCurrentSprite(), nullptr);
    EXPECT_EQ(playedPaths(), (std::vector<std::string>{folder->path("movie/Login.mp4")}));
    playToEnd();
    // One tick more than playToEnd() already made, for the switch to the next screen.
    stage->step();
    // The switch by name: a fresh wrapper holding grade choice, named after it.
    Scene* wrapper = stage->runningScene();
    ASSERT_NE(wrapper, nullptr);
    ASSERT_EQ(wrapper->getChildrenCount(), 1u);
    auto* grade = dynamic_cast<GradeScene*>(wrapper->getChildren().at(0));
    ASSERT_NE(grade, nullptr);
    EXPECT_EQ(grade->getName(), "GradeScene");
    EXPECT_EQ(stage->stackDepth(), 1u);
    EXPECT_EQ(stage->find("VideoScene"), nullptr);
    ASSERT_EQ(http.count(), 1u);
    EXPECT_EQ(http.request(0).body, "grade=1&subject=1");
    // The transport and audio doubles are locals and die before TearDown runs, so the scenes have
    // to go now. The reset in TearDown then finds an empty pointer and does nothing.
    stage.reset();
    AudioManager::getInstance()->stopMusic();
}

TEST_F(VideoSceneTest, ShowsTheDarkenedLoadingBackgroundAndWaitsHalfASecond)
{
    VideoScene* scene = open({{1, "movie/a.mp4"}}, kAfter, 0);
    ASSERT_NE(scene, nullptr);
    ASSERT_GE(scene->getChildrenCount(), 2u);
    // The children are checked by drawing order: the picture comes first and the half-transparent
    // black layer lies over it.
    auto* background = dynamic_cast<ui::ImageView*>(scene->getChildren().at(0));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getContentSize(), Size(1280.f, 720.f));
    EXPECT_EQ(background->getPosition(), Vec2(640.f, 360.f));
    auto* shade = dynamic_cast<LayerColor*>(scene->getChildren().at(1));
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(shade->getOpacity(), 160);
    EXPECT_EQ(shade->getColor(), Color3B(0, 0, 0));

    // The two advances bracket the delay: nothing may have started at 0.4 s, and the sprite must
    // be there at 0.55 s.
    stage->advance(0.4f);
    EXPECT_EQ(scene->getCurrentSprite(), nullptr);
    EXPECT_TRUE(playedPaths().empty());
    stage->advance(0.15f);
    settle();
    VideoSprite* sprite = scene->getCurrentSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getParent(), scene);
    EXPECT_EQ(sprite->getPosition(), Vec2(640.f, 360.f));
    EXPECT_EQ(fakevlc::record().playCalls, 1);
}

// One list and the files expected to reach the player; skipped entries do not appear in the
// second.
struct ListCase {
    const char* name;
    VideoList videos;
    std::vector<std::string> played;  // relative to the program folder, in order
};

TEST_F(VideoSceneTest, PlaysTheNumberedListInOrderThenMovesOnOnce)
{
    const std::vector<ListCase> cases = {
        {"one video", {{1, "movie/a.mp4"}}, {"movie/a.mp4"}},
        {"three in order", {{1, "movie/a.mp4"}, {2, "movie/b.mp4"}, {3, "movie/c.mp4"}},
         {"movie/a.mp4", "movie/b.mp4", "movie/c.mp4"}},
        {"a gap ends the list", {{1, "movie/a.mp4"}, {3, "movie/b.mp4"}}, {"movie/a.mp4"}},
        {"an empty first entry is skipped", {{1, ""}, {2, "movie/b.mp4"}}, {"movie/b.mp4"}},
        {"a missing entry is skipped", {{1, "movie/missing.mp4"}, {2, "movie/c.mp4"}}, {"movie/c.mp4"}},
        {"nothing to play at all", {{1, ""}, {2, "movie/missing.mp4"}}, {}},
        {"no entry 1", {{2, "movie/a.mp4"}}, {}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the recorded paths and calls, so each case counts from zero.
        videotest::restartVlc(fakevlc::Options());
        afterBuilt = 0;
        // Drops whatever screen the previous case ended on and gives open() a live scene to switch
        // from.
        stage->run(first = BaseScene::create());
        VideoScene* scene = open(c.videos, kAfter, 0);
        ASSERT_NE(scene, nullptr);
        for (std::size_t i = 0; i < c.played.size(); ++i) {
            // One delay for each played file is enough, because skipped entries cost no waiting:
            // with an empty entry 1, the file of entry 2 is playing after the first delay.
            pastStartDelay();
            ASSERT_EQ(playedPaths().size(), i + 1);
            playToEnd();
        }
        // A further second gives a wrong extra video or a second move to the next screen time to
        // show up.
        stage->advance(1.f);
        std::vector<std::string> expected;
        for (const std::string& p : c.played) expected.push_back(folder->path(p));
        EXPECT_EQ(playedPaths(), expected);
        // An empty list does not start on its own: entry 1 is what starts it.
        EXPECT_EQ(afterBuilt, c.videos.count(1) ? 1 : 0);
    }
}

TEST_F(VideoSceneTest, AMissingLoginMovieLeadsStraightToTheNextScene)
{
    folder->remove("movie/Login.mp4");
    open({{1, "movie/Login.mp4"}}, kAfter, 0);
    // No start delay is stepped here: with nothing to play, the scene must move on within these
    // few ticks.
    settle();
    EXPECT_TRUE(onAfterScreen());
    EXPECT_EQ(fakevlc::record().playersCreated, 0);
    EXPECT_TRUE(playedPaths().empty());
}

TEST_F(VideoSceneTest, SkippingAPushedLessonMoviePopsBackToTheScreenAsItWasLeft)
{
    // The record is built by hand because open() cannot set an end callback. It stays in scope for
    // the whole test, as does the list.
    bool called = false;
    const VideoList videos{{1, "movie/a.mp4"}};
    ProcedureRecord record;
    record.videos = &videos;
    record.endAction = 1;
    record.endCallback = [&called] { called = true; };
    first->pushScene("VideoScene", &record);
    stage->step();
    ASSERT_EQ(stage->stackDepth(), 2u);
    pastStartDelay();
    auto* scene = dynamic_cast<VideoScene*>(stage->find("VideoScene"));
    ASSERT_NE(scene, nullptr);
    VideoSprite* sprite = scene->getCurrentSprite();
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(fakevlc::deliverFrames(1), 1);
    stage->step();
    stage->tap(Vec2(300.f, 300.f));  // shows the controls
    // tapNode() fails on a hidden node, which is why the controls have to be brought up by the tap
    // before.
    stage->tapNode(sprite->getSkipButton());
    // The callback is expected straight after the tap, before the settle that completes the pop.
    EXPECT_TRUE(called);
    settle();
    EXPECT_EQ(stage->stackDepth(), 1u);
    EXPECT_EQ(stage->runningScene(), first);
    EXPECT_NE(stage->find("FirstContent"), nullptr);
    // Skipping a playing video must stop its player exactly once, not again when the sprite is
    // destroyed.
    EXPECT_EQ(fakevlc::record().stopCalls, 1);
}

TEST_F(VideoSceneTest, SkippingTheLoginMovieOpensTheNextScene)
{
    // With a next procedure named, an end action of 0 still leaves the scene; compare the pushed
    // list below, where the name is empty.
    VideoScene* scene = open({{1, "movie/Login.mp4"}}, kAfter, 0);
    pastStartDelay();
    ASSERT_NE(scene->getCurrentSprite(), nullptr);
    ASSERT_EQ(fakevlc::deliverFrames(1), 1);
    stage->step();
    stage->tap(Vec2(300.f, 300.f));
    stage->tapNode(scene->getCurrentSprite()->getSkipButton());
    stage->step();
    EXPECT_TRUE(onAfterScreen());
    EXPECT_EQ(afterBuilt, 1);
}

TEST_F(VideoSceneTest, AnEndedPushedListPopsAndAnEndActionOfZeroStaysOnTheLastPicture)
{
    // No next procedure and end action 1: the end of the list pops the pushed scene.
    open({{1, "movie/a.mp4"}}, "", 1, true);
    pastStartDelay();
    playToEnd();
    stage->step();
    EXPECT_EQ(stage->runningScene(), first);
    EXPECT_EQ(stage->stackDepth(), 1u);

    // The same list with end action 0. The depth must still be 2 a second later, with the very
    // same scene object found.
    VideoScene* scene = open({{1, "movie/a.mp4"}}, "", 0, true);
    pastStartDelay();
    playToEnd();
    stage->advance(1.f);
    EXPECT_EQ(stage->stackDepth(), 2u);
    EXPECT_EQ(stage->find("VideoScene"), scene);
}

// A failed player set-up reports the end once per sprite and the list goes on:
// every entry gets its own try, none is passed over, nothing is left behind.
struct FailureCase {
    const char* name;
    bool failNew, failPlayer, failMedia;
    int instances;  // libvlc instances made for the three entries: one is shared
    // Refused media comes after the player is made, so that case counts three players; the other
    // two fail earlier and count none.
    int players;
};

TEST_F(VideoSceneTest, EveryEntryIsTriedOnceWhenThePlayerCannotBeSetUp)
{
    for (const FailureCase c : {FailureCase{"no instance", true, false, false, 0, 0},
                                FailureCase{"no player", false, true, false, 1, 0},
                                FailureCase{"media refused", false, false, true, 1, 3}}) {
        SCOPED_TRACE(c.name);
        fakevlc::Options options;
        options.failNew = c.failNew;
        options.failPlayer = c.failPlayer;
        options.failMedia = c.failMedia;
        // The instance must be gone before the options change, otherwise a start set to fail would
        // find the shared one already made.
        videotest::restartVlc(options);
        afterBuilt = 0;
        stage->run(first = BaseScene::create());
        VideoScene* scene = open({{1, "movie/a.mp4"}, {2, "movie/b.mp4"}, {3, "movie/c.mp4"}}, kAfter, 0);
        ASSERT_NE(scene, nullptr);
        for (int entry = 1; entry <= 3; ++entry) {
            SCOPED_TRACE(entry);
            // The counter already stands one past the waiting entry: 2 while entry 1 waits, 4
            // while entry 3 does.
            EXPECT_EQ(scene->getCurrentOrder(), entry + 1);  // the entry waits for its start
            EXPECT_EQ(afterBuilt, 0);
            pastStartDelay();
        }
        stage->step();
        EXPECT_EQ(afterBuilt, 1);
        const fakevlc::Record r = fakevlc::record();
        EXPECT_EQ(r.instancesCreated, c.instances);
        EXPECT_EQ(r.playersCreated, c.players);
        // Only this case gets as far as handing over a path, so only here can the order of the
        // tries be compared.
        if (c.failMedia) {
            EXPECT_EQ(r.paths, (std::vector<std::string>{folder->path("movie/a.mp4"), folder->path("movie/b.mp4"),
                                                         folder->path("movie/c.mp4")}));
        }
    }
}

TEST_F(VideoSceneTest, AFileThatCannotBeDecodedEndsLikeAnEnd)
{
    VideoScene* scene = open({{1, "movie/a.mp4"}, {2, "movie/b.mp4"}}, kAfter, 0);
    pastStartDelay();
    ASSERT_NE(scene->getCurrentSprite(), nullptr);
    // No picture ever comes; libvlc reports an error instead of the end.
    ASSERT_TRUE(fakevlc::fireEvent(VideoSprite::EncounteredErrorEvent));
    stage->step();
    // The second entry waits for its own start delay after the error, just as after a normal end.
    pastStartDelay();
    EXPECT_EQ(playedPaths().size(), 2u);
    // This time the error comes after a picture was shown, so both moments of failure are covered.
    playToEnd(VideoSprite::EncounteredErrorEvent);
    stage->step();
    EXPECT_EQ(afterBuilt, 1);
}

TEST_F(VideoSceneTest, LeavingTheSceneWhileAVideoPlaysStopsItsPlayer)
{
    VideoScene* scene = open({{1, "movie/a.mp4"}, {2, "movie/b.mp4"}}, kAfter, 0);
    pastStartDelay();
    ASSERT_NE(scene->getCurrentSprite(), nullptr);
    ASSERT_EQ(fakevlc::deliverFrames(2), 2);
    stage->step();
    EXPECT_EQ(fakevlc::livePlayers(), 1);
    // Replaces the scene from outside, without the video reporting an end.
    stage->run(BaseScene::create());
    // The player is released on the worker, so the count drops only once its jobs have run.
    settle();
    EXPECT_EQ(fakevlc::livePlayers(), 0);
    // Leaving must not count as an end, or the list would go on to the next screen.
    EXPECT_EQ(afterBuilt, 0);
}

TEST_F(VideoSceneTest, LeavingDuringTheStartDelayStartsNothing)
{
    open({{1, "movie/a.mp4"}}, kAfter, 0);
    // Well inside the half second, so the first sprite has not been made yet.
    stage->advance(0.2f);
    stage->run(BaseScene::create());
    // Passes the moment at which the delayed start would have fired if it had outlived its scene.
    stage->advance(1.f);
    settle();
    EXPECT_EQ(fakevlc::record().playersCreated, 0);
    EXPECT_EQ(afterBuilt, 0);
}

TEST_F(VideoSceneTest, AMovieMissingFromTheSearchPathsIsPlayedFromTheCache)
{
    const std::string cache = VideoScene::movieCacheFolder();
    EXPECT_EQ(cache, FileUtils::getInstance()->getWritablePath() + "mp4/");
    // Present only in the cache. The lookup there uses the bare file name, so movie/Lesson_2.mp4
    // is found as mp4/Lesson_2.mp4.
    folder->write("writable/mp4/Lesson_2.mp4", "cached");
    open({{1, "movie/Lesson_2.mp4"}}, kAfter, 0);
    pastStartDelay();
    EXPECT_EQ(playedPaths(), (std::vector<std::string>{cache + "Lesson_2.mp4"}));
}

TEST_F(VideoSceneTest, AMissingVersionRemovesTheCachedVersionsOfThatMovieAndIsSkipped)
{
    const std::string cache = VideoScene::movieCacheFolder();
    // The wanted Lesson_3.mp4 gives the prefix "Lesson_". Two names extend it and must go;
    // "Lesson_" is the prefix alone, and "Lessons_1.mp4" differs before the underscore.
    for (const char* name : {"Lesson_1.mp4", "Lesson_2.mp4", "Lesson_", "Other_1.mp4", "Lessons_1.mp4"})
        folder->write(std::string("writable/mp4/") + name, "cached");
    // Its name has the prefix too, which shows that the clean-up removes files only.
    folder->makeDir("writable/mp4/Lesson_dir");
    open({{1, "movie/Lesson_3.mp4"}}, kAfter, 0);
    stage->step();
    EXPECT_TRUE(onAfterScreen());
    EXPECT_TRUE(playedPaths().empty());
    namespace fs = std::filesystem;
    EXPECT_FALSE(fs::exists(cache + "Lesson_1.mp4"));
    EXPECT_FALSE(fs::exists(cache + "Lesson_2.mp4"));
    // Only longer names with the prefix go; other movies and folders stay.
    EXPECT_TRUE(fs::exists(cache + "Lesson_"));
    EXPECT_TRUE(fs::exists(cache + "Other_1.mp4"));
    EXPECT_TRUE(fs::exists(cache + "Lessons_1.mp4"));
    EXPECT_TRUE(fs::is_directory(cache + "Lesson_dir"));
}

TEST_F(VideoSceneTest, AMissingMovieCreatesTheCacheFolder)
{
    const std::string cache = VideoScene::movieCacheFolder();
    // Removed first, so that a folder found afterwards can only come from the lookup.
    std::filesystem::remove_all(cache);
    open({{1, "movie/none.mp4"}}, kAfter, 0);
    EXPECT_TRUE(std::filesystem::is_directory(cache));
    // Checked without another step: the missing movie has already led to the next screen by the
    // time open() returns.
    EXPECT_EQ(afterBuilt, 1);
}

TEST_F(VideoSceneTest, WithoutARecordTheSceneShowsOnlyItsBackground)
{
    // Never handed to the scene; it only supplies the default end action to compare with.
    ProcedureRecord none;
    first->replaceScene(nullptr, "VideoScene");
    // Twice the start delay, so a sprite started by mistake would be visible by now.
    stage->advance(1.f);
    auto* scene = dynamic_cast<VideoScene*>(stage->find("VideoScene"));
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->getVideos().empty());
    EXPECT_EQ(scene->getEndAction(), none.endAction);
    EXPECT_EQ(scene->getCurrentSprite(), nullptr);
}

TEST(VideoScenePaths, WindowsFormJoinsTheNonEmptyPartsWithBackslashes)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:/Program Files/Classbridge/res/movie/Login.mp4", "C:\\Program Files\\Classbridge\\res\\movie\\Login.mp4"},
        {"/home/teacher//res/movie/a.mp4", "home\\teacher\\res\\movie\\a.mp4"},
        {"movie/", "movie"},
        {"Login.mp4", "Login.mp4"},
        {"///", ""},
        {"", ""},
    };
    // Empty parts vanish, so the leading and doubled slashes of "/home/teacher//res" leave no
    // backslash behind, and "///" becomes an empty string.
    for (const auto& [path, expected] : cases) EXPECT_EQ(VideoScene::toWindowsPath(path), expected) << path;
}

TEST(VideoScenePaths, ThePlayerGetsThePlatformsOwnForm)
{
    const std::string path = "/tmp/x/movie/a.mp4";
    // Finds out the platform's form by converting a lone slash: if it comes back changed, the
    // player is expected to get the backslash form, otherwise the path untouched.
    const bool backslashes = platform::toWindowsPath("/") != "/";
    EXPECT_EQ(VideoScene::toPlayerPath(path), backslashes ? VideoScene::toWindowsPath(path) : path);
}
