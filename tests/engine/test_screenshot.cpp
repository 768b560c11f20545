// A picture of a fixture scene against a committed reference image.
//
// To make the reference again after a deliberate change in drawing, run the test
// with CLASSBRIDGE_UPDATE_REFERENCES=1 and look at the new image before committing it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/Images.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cbtest;

namespace {

const std::string kReference = CLASSBRIDGE_SOURCE_DIR "/tests/fixtures/render/fixture_scene.png";

Scene* buildFixture(ProgramFolder& folder)
{
    writePNG(folder, "img/card.png", 120, 60, Color4B(250, 250, 250, 255));
    writePNG(folder, "img/red.png", 100, 100, Color4B(220, 40, 40, 255));
    writePNG(folder, "img/blue.png", 100, 100, Color4B(40, 80, 220, 255));
    writePNG(folder, "img/bar.png", 400, 30, Color4B(60, 200, 90, 255));

    auto* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(245, 235, 210, 255)));

    auto* card = Sprite::create("img/card.png");  // rotated a quarter turn and tinted grey
    card->setPosition(200, 500);
    card->setRotation(90);
    card->setColor(Color3B(130, 130, 130));
    scene->addChild(card);

    auto* hidden = Sprite::create("img/red.png");  // leaves no trace
    hidden->setPosition(640, 600);
    hidden->setVisible(false);
    scene->addChild(hidden);

    auto* first = Sprite::create("img/red.png");  // equal z: the later sibling is on top
    first->setPosition(600, 400);
    scene->addChild(first, 1);
    auto* second = Sprite::create("img/blue.png");
    second->setPosition(660, 440);
    scene->addChild(second, 1);

    auto* text = ui::Text::create("Group 1: 12 ÷ 3 = 4", "fonts/DejaVuSans.ttf", 36);
    text->setTextColor(Color4B(40, 40, 60, 255));
    text->setPosition(Vec2(640, 200));
    scene->addChild(text);

    auto* bar = ui::LoadingBar::create("img/bar.png", 50);
    bar->setPosition(Vec2(640, 100));
    scene->addChild(bar);
    return scene;
}

TEST(Screenshot, FixtureSceneMatchesItsReference)
{
    Stage stage;
    ProgramFolder folder;
    stage.run(buildFixture(folder));
    const Picture picture = Screenshot::renderRunningScene(1280, 720);
    ASSERT_EQ(picture.width, 1280);
    ASSERT_EQ(picture.height, 720);

    if (const char* update = std::getenv("CLASSBRIDGE_UPDATE_REFERENCES"); update && *update == '1') {
        ASSERT_TRUE(Screenshot::savePNG(picture, kReference));
        GTEST_SKIP() << "reference written to " << kReference;
    }
    Picture reference;
    ASSERT_TRUE(Screenshot::loadPNG(kReference, reference)) << kReference;
    double mean = 0, share = 0;
    ASSERT_TRUE(Screenshot::compare(picture, reference, 16, mean, share));
    EXPECT_LT(mean, 1.0);
    EXPECT_LT(share, 0.002);

    // A few facts the picture must show whatever the reference says.
    EXPECT_EQ(picture.at(640, 720 - 600) >> 8, 0xF5EBD2u);      // the hidden sprite left no trace
    EXPECT_EQ(picture.at(630, 720 - 420) >> 8, 0x2850DCu);      // overlap: the later sibling on top
    EXPECT_EQ(picture.at(200, 720 - 555) >> 8, 0x7F7F7Fu);      // rotated card: 60 wide, 120 tall, grey
    EXPECT_EQ(picture.at(250, 720 - 500) >> 8, 0xF5EBD2u);
    EXPECT_EQ(picture.at(460, 720 - 100) >> 8, 0x3CC85Au);      // bar: left half drawn
    EXPECT_EQ(picture.at(820, 720 - 100) >> 8, 0xF5EBD2u);      // right half not
}

} // namespace
