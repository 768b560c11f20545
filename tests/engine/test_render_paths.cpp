// How SDL's software renderer is given quads: mirrored and turned screen-sized
// sprites, and large turned or skewed textures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <utility>

#include "render/SDLRenderer.h"
#include "support/Images.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cbtest;

namespace {

struct Orientation {
    const char* name;
    std::function<void(Sprite*)> apply;
    // The texel shown at an output offset (dx, dy) from the sprite's centre (rows
    // going down): (w / 2 + ux dx + uy dy, h / 2 + vx dx + vy dy).
    int ux, uy, vx, vy;
};

// Positive rotations turn clockwise on the screen.
const Orientation kOrientations[] = {
    {"as is", [](Sprite*) {}, 1, 0, 0, 1},
    {"scaleX -1", [](Sprite* s) { s->setScaleX(-1.f); }, -1, 0, 0, 1},
    {"scaleY -1", [](Sprite* s) { s->setScaleY(-1.f); }, 1, 0, 0, -1},
    {"scale -1", [](Sprite* s) { s->setScale(-1.f); }, -1, 0, 0, -1},
    {"rotation 90", [](Sprite* s) { s->setRotation(90.f); }, 0, 1, -1, 0},
    {"rotation 270", [](Sprite* s) { s->setRotation(270.f); }, 0, -1, 1, 0},
    {"rotation 180", [](Sprite* s) { s->setRotation(180.f); }, -1, 0, 0, -1},
    {"flipped X", [](Sprite* s) { s->setFlippedX(true); }, -1, 0, 0, 1},
    {"flipped Y", [](Sprite* s) { s->setFlippedY(true); }, 1, 0, 0, -1},
    {"flipped X, rotation 90", [](Sprite* s) { s->setFlippedX(true); s->setRotation(90.f); }, 0, -1, -1, 0},
    {"scaleY -1, rotation 270", [](Sprite* s) { s->setScaleY(-1.f); s->setRotation(270.f); }, 0, -1, -1, 0},
};

TEST(SoftwareRendererQuads, MirroredAndTurnedScreenSizedSpritesShowTheirTexture)
{
    const std::pair<int, int> sizes[] = {{1280, 720}, {1000, 600}};
    for (const auto& [w, h] : sizes) {
        Texture2D* texture = patternTexture(w, h);
        RefGuard keep(texture);
        for (const Orientation& o : kOrientations) {
            SCOPED_TRACE(testing::Message() << w << " x " << h << ", " << o.name);
            Stage stage;
            SoftwareScreen screen;
            auto* scene = Scene::create();
            stage.run(scene);
            auto* sprite = Sprite::createWithTexture(texture);
            sprite->setPosition(640, 360);
            o.apply(sprite);
            scene->addChild(sprite);
            stage.step();
            const Picture p = screen.picture();
            ASSERT_EQ(p.width, 1280);
            ASSERT_EQ(p.height, 720);
            long long differing = 0;
            for (int y = 0; y < p.height; ++y) {
                const double dy = y + 0.5 - 360.0;
                for (int x = 0; x < p.width; ++x) {
                    const double dx = x + 0.5 - 640.0;
                    const double tx = w / 2.0 + o.ux * dx + o.uy * dy;
                    const double ty = h / 2.0 + o.vx * dx + o.vy * dy;
                    uint8_t want[4] = {0, 0, 0, 255};
                    if (tx >= 0 && ty >= 0 && tx < w && ty < h)
                        patternAt(static_cast<int>(tx), static_cast<int>(ty), w, h, want);
                    const uint8_t* got = p.rgba.data() + (static_cast<std::size_t>(y) * p.width + x) * 4u;
                    if (std::abs(got[0] - want[0]) > 4 || std::abs(got[1] - want[1]) > 4 ||
                        std::abs(got[2] - want[2]) > 4)
                        ++differing;
                }
            }
            EXPECT_EQ(differing, 0);
        }
    }
}

TEST(SoftwareRendererQuads, LargeTurnedAndSkewedTexturesAreCutSmallEnoughToDraw)
{
    // Not rectangles on the output: drawn as triangles, in pieces small enough
    // for SDL's triangle filler, and what the middle of the texture shows lands
    // in the middle of the screen.
    const std::function<void(Sprite*)> cases[] = {
        [](Sprite* s) { s->setRotation(30.f); },
        [](Sprite* s) { s->setRotation(-135.f); s->setScaleX(-1.2f); },
        [](Sprite* s) { s->setSkewX(20.f); },
    };
    for (const auto& apply : cases) {
        Stage stage;
        SoftwareScreen screen;
        auto* scene = Scene::create();
        stage.run(scene);
        auto* sprite = Sprite::createWithTexture(patternTexture(2048, 1152));
        sprite->setPosition(640, 360);
        apply(sprite);
        scene->addChild(sprite);
        stage.step();
        const Picture p = screen.picture();
        uint8_t want[4];
        patternAt(1024, 576, 2048, 1152, want);
        EXPECT_NEAR(p.channel(640, 360, 0), want[0], 8);
        EXPECT_NEAR(p.channel(640, 360, 1), want[1], 8);
    }
}

} // namespace
