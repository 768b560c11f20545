// Start-up: the launch on a view that exists before it (a headless frame), the
// content scale by frame height, the configured search paths, the login screen
// as the first scene, background and foreground, and the whole run.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "audio/AudioEngine.h"
#include "classroom/LoginScene.h"
#include "cocos2d.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cbtest;

namespace {

// The trailing slash matters: linkShippedContent appends "Plist" straight onto this string.
const std::string kRes = std::string(CLASSBRIDGE_SOURCE_DIR) + "/res/";

// The shipped content the login screen needs, linked into the program folder
// without the shipped "Configs.plist", so that each test decides the configuration.
std::vector<std::string> linkShippedContent(ProgramFolder& folder)
{
    namespace fs = std::filesystem;
    // "shipped/" takes links to whole entries of res, while "shippedPlist/" takes the property
    // lists one by one. A single link to the "Plist" folder would bring "Configs.plist" in with
    // it.
    folder.makeDir("shipped/");
    folder.makeDir("shippedPlist/");
    for (const auto& entry : fs::directory_iterator(kRes)) {
        const std::string name = entry.path().filename().string();
        if (name != "Plist") fs::create_directory_symlink(entry.path(), folder.path("shipped/" + name));
    }
    for (const auto& entry : fs::directory_iterator(kRes + "Plist")) {
        const std::string name = entry.path().filename().string();
        if (name != "Configs.plist") fs::create_symlink(entry.path(), folder.path("shippedPlist/" + name));
    }
    // The order is the lookup order the tests expect back from FileUtils. The entries are full
    // paths ending in a slash, so they can be compared as they stand with the search paths after a
    // launch.
    return {folder.path("shippedPlist/"), folder.path("shipped/csb/"), folder.path("shipped/"),
            folder.path("shipped/sound/"), folder.path("shipped/anim/")};
}

// Wraps the strings as engine values, in the same order; an array in a property list is built from
// such a vector.
ValueVector strings(const std::vector<std::string>& items)
{
    ValueVector out;
    for (const std::string& s : items) out.emplace_back(s);
    return out;
}

// The delegate is a plain member, so one AppDelegate serves the whole test, even where a test
// launches it several times. The stage and the folder sit behind pointers because the looping
// tests replace them between launches and TearDown has to drop them in a fixed order.
class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        stage = std::make_unique<Stage>();
        folder = std::make_unique<ProgramFolder>();
        shippedFolders = linkShippedContent(*folder);
        // Read once the folder is in place, so that a test can expect these paths, unchanged, in
        // front of whatever the launch adds.
        initialPaths = FileUtils::getInstance()->getSearchPaths();
    }
    void TearDown() override
    {
        // The login screen's preloading decodes on a loader thread: let it finish
        // before the folder it reads from goes.
        Director::getInstance()->getTextureCache()->waitForAsyncLoads();
        stage.reset();
        Director::getInstance()->setOpenGLView(nullptr);
        folder.reset();
    }

    // A frame of the given size as the director's view, before the launch.
    HeadlessGLView* useView(float width, float height)
    {
        // The view has to be on the director before launch() or run(): the tests check that the
        // launch configures this very view instead of making another.
        HeadlessGLView* view = HeadlessGLView::create(Size(width, height));
        Director::getInstance()->setOpenGLView(view);
        return view;
    }
    // "Plist/Configs.plist" listing its own folder first (as the shipped one
    // does), then the given search paths, then the shipped folders.
    void writeConfig(const std::vector<std::string>& paths)
    {
        // "Plist/" stays relative and comes back from the launch as the full path of that folder
        // inside the program folder. The shipped folders are already full paths. The file must be
        // written before launch(), which reads it.
        std::vector<std::string> all{"Plist/"};
        all.insert(all.end(), paths.begin(), paths.end());
        all.insert(all.end(), shippedFolders.begin(), shippedFolders.end());
        ValueMap config;
        config["SearchPaths"] = Value(strings(all));
        folder->writePlist("Plist/Configs.plist", config);
    }
    // Launches and enters the first scene.
    bool launch()
    {
        const bool ok = app.applicationDidFinishLaunching();
        // The director brings a queued scene in during a frame, so one frame is run before a test
        // asks for the running scene. The launch result is kept from before that frame.
        stage->step(0.f);
        return ok;
    }

    std::unique_ptr<Stage> stage;
    std::unique_ptr<ProgramFolder> folder;
    NullAudio audio;
    AppDelegate app;
    std::vector<std::string> initialPaths;
    std::vector<std::string> shippedFolders;
};

} // namespace

// A frame size and the content scale factor the launch should pick for it.
struct FrameCase {
    float width, height;
    float factor;
};

TEST_F(LaunchTest, ConfiguresTheExistingViewAndPicksTheContentScaleByFrameHeight)
{
    // The pairs around each limit fix the rule: height 769 gives 1.6 but 768 gives 0.8, and 321
    // gives 0.8 but 320 gives 0.375. Width plays no part: the 1366 wide frame gets a smaller
    // factor than the 1280 wide one, because it is one unit lower.
    const std::vector<FrameCase> cases = {
        {1920.f, 1080.f, 1.6f}, {2560.f, 1440.f, 1.6f}, {1280.f, 769.f, 1.6f},  {1366.f, 768.f, 0.8f},
        {1024.f, 600.f, 0.8f},  {800.f, 321.f, 0.8f},   {480.f, 320.f, 0.375f}, {320.f, 240.f, 0.375f},
    };
    writeConfig({});
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // Reset first, then build: a bare assignment would construct the new stage while the old
        // one still exists.
        stage.reset();
        stage = std::make_unique<Stage>();
        Director* director = Director::getInstance();
        // Statistics on and a half-second interval are the opposite of what is checked below, so
        // those checks pass only if the launch itself sets both values.
        director->setDisplayStats(true);
        director->setAnimationInterval(0.5f);
        HeadlessGLView* view = useView(c.width, c.height);
        ASSERT_TRUE(launch());
        EXPECT_EQ(director->getOpenGLView(), view);  // no second view
        EXPECT_FLOAT_EQ(director->getContentScaleFactor(), c.factor);
        EXPECT_FALSE(director->isDisplayStats());
        // The float nearest to 1/60 of a second, compared exactly.
        EXPECT_EQ(director->getAnimationInterval(), 0.016666668f);
        EXPECT_EQ(view->getDesignResolutionSize(), Size(1280.f, 720.f));
        EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::SHOW_ALL);
        EXPECT_EQ(director->getWinSize(), Size(1280.f, 720.f));
        EXPECT_NE(dynamic_cast<LoginScene*>(stage->runningScene()), nullptr);
        EXPECT_EQ(stage->stackDepth(), 1u);
    }
}

TEST_F(LaunchTest, AddsTheConfiguredSearchPathsInListOrder)
{
    // "same.txt" is in both folders with different contents and "only.txt" just in the second, so
    // the lookups below reveal the order of the paths as well as their presence.
    folder->write("one/same.txt", "one");
    folder->write("two/same.txt", "two");
    folder->write("two/only.txt", "two");
    // "two" lacks its slash and must come back with one. "one/" is listed a second time as a full
    // path and must not be added twice, so the expected list holds it once, at its first position.
    writeConfig({"one/", "two", folder->path("one/")});
    useView(1280.f, 720.f);
    ASSERT_TRUE(launch());

    std::vector<std::string> expected = initialPaths;
    expected.push_back(folder->path("Plist/"));
    expected.push_back(folder->path("one/"));
    expected.push_back(folder->path("two/"));
    for (const std::string& p : shippedFolders) expected.push_back(p);
    EXPECT_EQ(FileUtils::getInstance()->getSearchPaths(), expected);

    FileUtils* files = FileUtils::getInstance();
    EXPECT_EQ(files->fullPathForFilename("same.txt"), folder->path("one/same.txt"));
    EXPECT_EQ(files->fullPathForFilename("only.txt"), folder->path("two/only.txt"));
    EXPECT_EQ(files->fullPathForFilename("Configs.plist"), folder->path("Plist/Configs.plist"));
}

TEST_F(LaunchTest, EntriesThatAreNotFolderNamesAreSkipped)
{
    // The unusable entries stand between good ones, with "two/" at the very end: a launch that
    // stopped at the first bad entry would lose the folders after it.
    ValueVector paths = strings({"one/"});
    paths.emplace_back(ValueMap{{"not", Value("a path")}});
    paths.emplace_back(std::string());
    paths.emplace_back(ValueVector{Value("nested/")});
    for (const Value& v : strings(shippedFolders)) paths.push_back(v);
    paths.emplace_back("two/");
    ValueMap config;
    config["SearchPaths"] = Value(paths);
    folder->writePlist("Plist/Configs.plist", config);
    useView(1280.f, 720.f);
    ASSERT_TRUE(launch());

    std::vector<std::string> expected = initialPaths;
    // No "Plist/" here, unlike in the test above, because this configuration is written directly
    // and not through writeConfig.
    expected.push_back(folder->path("one/"));
    for (const std::string& p : shippedFolders) expected.push_back(p);
    expected.push_back(folder->path("two/"));
    EXPECT_EQ(FileUtils::getInstance()->getSearchPaths(), expected);
}

// One broken configuration: the label for the failure trace and the raw text of the file.
struct ConfigCase {
    const char* name;
    const char* contents;  // null: no file at all
};

TEST_F(LaunchTest, WithoutUsableSearchPathsTheLoginScreenStillStarts)
{
    // The cases fail at successive depths: no file, no key, a key of the wrong type, a root of the
    // wrong type, and text that does not parse.
    const std::vector<ConfigCase> cases = {
        {"no configuration", nullptr},
        {"no SearchPaths entry", "<plist version=\"1.0\"><dict><key>Version</key><string>1</string></dict></plist>"},
        {"SearchPaths not an array", "<plist version=\"1.0\"><dict><key>SearchPaths</key><string>res/</string></dict></plist>"},
        {"not a dictionary", "<plist version=\"1.0\"><array><string>res/</string></array></plist>"},
        {"not a property list", "\x01\x02 garbage <dict"},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The login screen of the previous round may still be loading from the folder that is
        // about to go, so the wait of TearDown is needed inside the loop too.
        Director::getInstance()->getTextureCache()->waitForAsyncLoads();
        stage.reset();
        stage = std::make_unique<Stage>();
        folder.reset();  // before the next one, which saves the settings to restore
        folder = std::make_unique<ProgramFolder>();
        // The engine's default paths, here already holding the shipped content.
        folder->setSearchPaths(linkShippedContent(*folder));
        if (c.contents) folder->write("Plist/Configs.plist", c.contents);
        // Taken after setSearchPaths, so equality after the launch means that it neither added nor
        // removed a path.
        const std::vector<std::string> before = FileUtils::getInstance()->getSearchPaths();
        useView(1366.f, 768.f);
        ASSERT_TRUE(launch());
        EXPECT_EQ(FileUtils::getInstance()->getSearchPaths(), before);
        EXPECT_NE(dynamic_cast<LoginScene*>(stage->runningScene()), nullptr);
    }
}

TEST_F(LaunchTest, SetsTheViewsContextAttributes)
{
    // Depth, stencil and sample count start at values other than the expected ones, which shows
    // that the delegate replaces them.
    GLContextAttrs other;
    other.depthBits = 16;
    other.stencilBits = 0;
    other.multisamplingCount = 4;
    GLView::setGLContextAttrs(other);
    app.initGLContextAttrs();
    const GLContextAttrs a = GLView::getGLContextAttrs();
    EXPECT_EQ(a.redBits, 8);
    EXPECT_EQ(a.greenBits, 8);
    EXPECT_EQ(a.blueBits, 8);
    EXPECT_EQ(a.alphaBits, 8);
    EXPECT_EQ(a.depthBits, 24);
    EXPECT_EQ(a.stencilBits, 8);
    EXPECT_EQ(a.multisamplingCount, 0);
}

TEST_F(LaunchTest, BackgroundStopsOnlyTheFrameLoopAndForegroundRestartsIt)
{
    writeConfig({});
    HeadlessGLView* view = useView(1280.f, 720.f);
    ASSERT_TRUE(launch());
    // Played on the engine directly, as a looping sound that must still be going after the window
    // is minimised.
    const int music = experimental::AudioEngine::play2d("LoginBg.mp3", true);
    ASSERT_NE(music, experimental::AudioEngine::INVALID_AUDIO_ID);
    const unsigned frames = Director::getInstance()->getTotalFrames();

    view->handleMinimized();  // calls the delegate's background handler
    EXPECT_FALSE(Director::getInstance()->isAnimating());
    // Time passes while the loop is stopped; an unchanged frame count proves that no frame was
    // drawn in it.
    stage->advance(0.2f);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), frames);
    EXPECT_TRUE(audio->isLive(music));
    EXPECT_EQ(experimental::AudioEngine::getState(music), experimental::AudioEngine::AudioState::PLAYING);

    view->handleRestored();
    EXPECT_TRUE(Director::getInstance()->isAnimating());
    stage->step();
    EXPECT_GT(Director::getInstance()->getTotalFrames(), frames);
    EXPECT_TRUE(audio->isLive(music));
    EXPECT_NE(dynamic_cast<LoginScene*>(stage->runningScene()), nullptr);
}

TEST_F(LaunchTest, TheRunShowsTheLoginScreenUntilTheWindowCloses)
{
    writeConfig({});
    HeadlessGLView* view = useView(1920.f, 1080.f);
    int polls = 0;
    bool loginSeen = false;
    // The pump runs inside the loop of run(), and its fifth call closes the window; without that
    // the loop would have no end. The scene is sampled here because the director has none left
    // once run() returns.
    view->setEventPump([&] {
        if (dynamic_cast<LoginScene*>(Director::getInstance()->getRunningScene())) loginSeen = true;
        if (++polls == 5) view->end();
    });
    EXPECT_EQ(Application::getInstance(), &app);
    // run() performs the launch itself, so launch() is not called first.
    EXPECT_EQ(Application::getInstance()->run(), 0);
    EXPECT_TRUE(loginSeen);
    // Exactly five: the loop must not poll the view again after end().
    EXPECT_EQ(polls, 5);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
    EXPECT_EQ(Director::getInstance()->getOpenGLView(), nullptr);
}

TEST_F(LaunchTest, WithoutTheLoginLayoutTheRunEndsAtOnce)
{
    // With no search paths and no configuration written, the linked content stays out of reach and
    // the login layout cannot be found.
    folder->setSearchPaths({});
    HeadlessGLView* view = useView(1280.f, 720.f);
    int polls = 0;
    view->setEventPump([&polls] { ++polls; });
    // Created before the run so that it catches the message logged during the launch.
    LogRecorder log;
    // A failed launch gives exit code 1, and the zero poll count shows that the loop was not
    // entered.
    EXPECT_EQ(app.run(), 1);
    EXPECT_TRUE(log.contains("launch: the login screen could not be built"));
    EXPECT_EQ(polls, 0);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
}
