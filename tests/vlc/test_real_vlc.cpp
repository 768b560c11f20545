// The shipped login movie through the real libvlc: no window and no sound device
// are needed, because the pictures go into the sprite's own buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "cocos2d.h"
#include "render/Screenshot.h"
#include "support/Images.h"
#include "support/Stage.h"
#include "video/VideoSprite.h"

USING_NS_CC;

TEST(RealLibvlc, PlaysTheLoginMovieFromStartToFinish)
{
    const std::string movie = std::string(CLASSBRIDGE_SOURCE_DIR) + "/res/movie/Login.mp4";
    ASSERT_TRUE(FileUtils::getInstance()->isFileExist(movie)) << movie;

    cbtest::Stage stage;
    cbtest::SoftwareScreen screen;
    Director::getInstance()->setContentScaleFactor(1.f);
    // The controls' images come from the shipped resources.
    FileUtils::getInstance()->addSearchPath(std::string(CLASSBRIDGE_SOURCE_DIR) + "/res/");
    Scene* scene = Scene::create();
    stage.run(scene);
    std::vector<VideoSprite::VideoEnumType> events;
    int litPixels = 0;
    {
        VideoSprite* sprite = VideoSprite::create(movie);
        ASSERT_NE(sprite, nullptr);
        sprite->setPosition(Vec2(640, 360));
        sprite->videoCallback = [&](VideoSprite::VideoEnumType e) { events.push_back(e); };
        scene->addChild(sprite);
        sprite->play();
        ASSERT_TRUE(sprite->hasPlayer());

        // The movie is 3 to 5 s long; libvlc plays in real time on its own threads.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline &&
               std::count(events.begin(), events.end(), VideoSprite::VideoEnumType::Finished) == 0) {
            stage.step();
            if (!events.empty() && litPixels == 0) {
                const Picture p = screen.picture();
                for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4)
                    if (p.rgba[i] > 16 || p.rgba[i + 1] > 16 || p.rgba[i + 2] > 16) ++litPixels;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The decoded pictures reached the screen.
        EXPECT_GT(sprite->getFramesUploaded(), 10u);
        EXPECT_GT(litPixels, 1000);
        sprite->removeFromParent();
    }
    stage.step();
    EXPECT_EQ(events, (std::vector<VideoSprite::VideoEnumType>{VideoSprite::VideoEnumType::Started,
                                                              VideoSprite::VideoEnumType::Finished}));
}
