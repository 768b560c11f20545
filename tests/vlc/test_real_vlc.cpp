// Movies through the real libvlc: no window and no sound device are needed,
// because the pictures go into the sprite's own buffers. The shipped login movie
// plays from start to finish; a file that is not a movie ends without a picture;
// a clip whose picture size changes halfway still fills the window with every
// picture (libvlc scales each one to the sprite's fixed format).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <vlc/vlc.h>

#include "cocos2d.h"
#include "render/Screenshot.h"
#include "support/Images.h"
#include "support/Stage.h"
#include "video/VideoSprite.h"
#include "video/VlcHost.h"

USING_NS_CC;
using VE = VideoSprite::VideoEnumType;

namespace {

class RealLibvlc : public ::testing::Test {
protected:
    void SetUp() override
    {
        Director::getInstance()->setContentScaleFactor(1.f);
        // The controls' images come from the shipped resources.
        FileUtils::getInstance()->addSearchPath(std::string(CLASSBRIDGE_SOURCE_DIR) + "/res/");
        scene = Scene::create();
        stage.run(scene);
    }
    void TearDown() override
    {
        stage.run(Scene::create());
        stage.step();
        VlcHost::shutdown();
    }

    // Plays the file in a sprite at the window centre until Finished (at most
    // 30 s: libvlc plays in real time on its own threads), calling `onTick` after
    // every tick. Returns the events.
    std::vector<VE> play(const std::string& path, const std::function<void(VideoSprite*)>& onTick = {})
    {
        std::vector<VE> events;
        sprite = VideoSprite::create(path);
        EXPECT_NE(sprite, nullptr);
        if (!sprite) return events;
        sprite->setPosition(Vec2(640, 360));
        sprite->videoCallback = [&events](VE e) { events.push_back(e); };
        scene->addChild(sprite);
        sprite->play();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline && std::count(events.begin(), events.end(), VE::Finished) == 0) {
            stage.step();
            if (onTick) onTick(sprite);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return events;
    }
    void removeSprite()
    {
        if (sprite) sprite->removeFromParent();
        sprite = nullptr;
        stage.step();
    }

    cbtest::Stage stage;
    cbtest::SoftwareScreen screen;
    cbtest::ProgramFolder folder;
    Scene* scene = nullptr;
    VideoSprite* sprite = nullptr;
};

int litPixels(const Picture& p)
{
    int lit = 0;
    for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4)
        if (p.rgba[i] > 16 || p.rgba[i + 1] > 16 || p.rgba[i + 2] > 16) ++lit;
    return lit;
}

// Writes a one-colour clip of about a second (MPEG-2 in an MPEG transport
// stream, which can be joined by appending) through libvlc's own encoder.
bool writeClip(const std::string& picture, const std::string& out)
{
    libvlc_instance_t* vlc = libvlc_new(0, nullptr);
    if (!vlc) return false;
    libvlc_media_t* media = libvlc_media_new_path(vlc, picture.c_str());
    const std::string sout = ":sout=#transcode{vcodec=mp2v,vb=800,fps=25,acodec=none}:std{access=file,mux=ts,dst=" +
                             out + "}";
    libvlc_media_add_option(media, sout.c_str());
    libvlc_media_add_option(media, ":image-duration=1");
    libvlc_media_add_option(media, ":image-fps=25/1");
    libvlc_media_player_t* player = libvlc_media_player_new_from_media(media);
    std::atomic<bool> done{false};
    auto onEnd = [](const libvlc_event_t*, void* flag) { static_cast<std::atomic<bool>*>(flag)->store(true); };
    libvlc_event_manager_t* events = libvlc_media_player_event_manager(player);
    libvlc_event_attach(events, libvlc_MediaPlayerEndReached, onEnd, &done);
    libvlc_event_attach(events, libvlc_MediaPlayerEncounteredError, onEnd, &done);
    libvlc_media_player_play(player);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    libvlc_media_player_stop(player);
    libvlc_media_player_release(player);
    libvlc_media_release(media);
    libvlc_release(vlc);
    std::ifstream in(out, std::ios::binary | std::ios::ate);
    return done && in && in.tellg() > 0;
}

} // namespace

TEST_F(RealLibvlc, PlaysTheLoginMovieFromStartToFinish)
{
    const std::string movie = std::string(CLASSBRIDGE_SOURCE_DIR) + "/res/movie/Login.mp4";
    ASSERT_TRUE(FileUtils::getInstance()->isFileExist(movie)) << movie;
    int lit = 0;
    const std::vector<VE> events = play(movie, [&](VideoSprite* s) {
        if (lit == 0 && s->getFramesUploaded() > 0) lit = litPixels(screen.picture());
    });
    // The decoded pictures reached the screen.
    EXPECT_TRUE(sprite->hasPlayer());
    EXPECT_GT(sprite->getFramesUploaded(), 10u);
    EXPECT_GT(lit, 1000);
    removeSprite();
    EXPECT_EQ(events, (std::vector<VE>{VE::Started, VE::Finished}));
}

// A file that is not a movie (text, or nothing at all) under a movie's name:
// libvlc opens it, finds nothing to play, and the sprite reports Finished once
// without ever drawing.
TEST_F(RealLibvlc, AFileThatIsNotAMovieEndsWithoutAPicture)
{
    const std::vector<std::pair<std::string, std::string>> files = {
        {"movie/text.mp4", "These are not the pictures you are looking for.\n"},
        {"movie/empty.mp4", ""},
        {"movie/png.mp4", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0')},
    };
    for (const auto& [name, content] : files) {
        SCOPED_TRACE(name);
        folder.write(name, content);
        const std::vector<VE> events = play(folder.path(name));
        EXPECT_EQ(events, (std::vector<VE>{VE::Finished}));
        EXPECT_EQ(sprite->getFramesUploaded(), 0u);
        EXPECT_EQ(sprite->getFrameTexture(), nullptr);
        removeSprite();
    }
}

TEST_F(RealLibvlc, AClipWhosePictureSizeChangesHalfwayFillsTheWindowThroughout)
{
    // 1280 x 720 red, then 640 x 360 blue, in one stream.
    const std::string red = cbtest::writePNG(folder, "make/red.png", 1280, 720, Color4B(220, 30, 30, 255));
    const std::string blue = cbtest::writePNG(folder, "make/blue.png", 640, 360, Color4B(30, 30, 220, 255));
    ASSERT_TRUE(writeClip(red, folder.path("make/red.ts")));
    ASSERT_TRUE(writeClip(blue, folder.path("make/blue.ts")));
    {
        std::ifstream a(folder.path("make/red.ts"), std::ios::binary), b(folder.path("make/blue.ts"), std::ios::binary);
        std::ofstream out(folder.path("make/sizes.ts"), std::ios::binary);
        out << a.rdbuf() << b.rdbuf();
        ASSERT_TRUE(out.good());
    }

    // Every picture handed to the texture is sampled: each is one colour over the
    // whole window, first red, then blue.
    int redPictures = 0, bluePictures = 0, mixed = 0, blueThenRed = 0;
    uint64_t seen = 0;
    const std::vector<VE> events = play(folder.path("make/sizes.ts"), [&](VideoSprite* s) {
        if (s->getFramesUploaded() == seen || !s->getFrameTexture()) return;
        seen = s->getFramesUploaded();
        Texture2D* t = s->getFrameTexture();
        ASSERT_EQ(t->getPixelsWide(), 1280);
        ASSERT_EQ(t->getPixelsHigh(), 720);
        const std::vector<uint8_t>& px = t->getPixels();
        int reds = 0, blues = 0;
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {1279, 0}, {640, 360}, {0, 719}, {1279, 719}}) {
            const uint8_t* p = px.data() + (static_cast<std::size_t>(y) * 1280 + x) * 4;
            if (p[0] > 180 && p[2] < 80) ++reds;
            if (p[2] > 180 && p[0] < 80) ++blues;
        }
        if (reds == 5) {
            ++redPictures;
            if (bluePictures > 0) ++blueThenRed;
        } else if (blues == 5) {
            ++bluePictures;
        } else {
            ++mixed;
        }
    });
    removeSprite();
    EXPECT_EQ(events, (std::vector<VE>{VE::Started, VE::Finished}));
    EXPECT_GT(redPictures, 0);
    EXPECT_GT(bluePictures, 0);
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(blueThenRed, 0);
}
