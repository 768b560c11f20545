// The roll call and grouping over the shipped content, on the software renderer at
// 1280 x 720, with the shipped class signed in:
//   - a grouping drop with 4 groups (the frame that handles the touch's end, which
//     rebuilds the list's and every seat's head icons) against an idle frame of the
//     same screen;
//   - a roll-call drop (both lists refreshed) against an idle frame;
//   - a "RandomBtn" tap on the real clock against a "ResetBtn" tap, and against a
//     "RandomBtn" tap whose draws come from a counter (the same redraws and the same
//     number of icons, without the clock and the seeding).
// Each pair is measured in the same rounds, interleaved; the medians of the timed
// rounds are printed with their ratio.
//
//   classroom_bench [rounds] [res]   (default 30 rounds after 3 untimed ones, over
//                                     the repository's res/)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CommonTools.h"
#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "audio/NullAudioBackend.h"
#include "classroom/GroupScene.h"
#include "classroom/SignScene.h"
#include "cocos2d.h"
#include "render/SDLRenderer.h"

using namespace cocos2d;

namespace {

constexpr int kWarmUpRounds = 3;
constexpr float kFrame = 1.f / 60.f;

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

Director* director()
{
    return Director::getInstance();
}

EventDispatcher* dispatcher()
{
    return director()->getEventDispatcher();
}

void frame()
{
    director()->mainLoop(kFrame);
}

Vec2 centreOf(const Node* node)
{
    const Rect box = RectApplyTransform(Rect(Vec2::ZERO, node->getContentSize()), node->getNodeToWorldTransform());
    return Vec2(box.getMidX(), box.getMidY());
}

// A finger put down at `from` and moved to `to` over a few frames, not yet lifted.
void dragUpTo(const Vec2& from, const Vec2& to)
{
    dispatcher()->dispatchTouchBegan(from);
    frame();
    for (int i = 1; i <= 4; ++i) {
        dispatcher()->dispatchTouchMoved(from + (to - from) * (static_cast<float>(i) / 4.f));
        frame();
    }
}

// The finger lifted at `at`, and the frame that follows: what a drop costs.
double timedDrop(const Vec2& at)
{
    const auto t = Clock::now();
    dispatcher()->dispatchTouchEnded(at);
    frame();
    return millisecondsSince(t);
}

double timedIdleFrame()
{
    const auto t = Clock::now();
    frame();
    return millisecondsSince(t);
}

// A tap on a button and the frame that follows.
double timedTap(const Node* button)
{
    const Vec2 at = centreOf(button);
    const auto t = Clock::now();
    dispatcher()->dispatchTouchBegan(at);
    dispatcher()->dispatchTouchEnded(at);
    frame();
    return millisecondsSince(t);
}

bool settle()
{
    director()->getTextureCache()->waitForAsyncLoads();
    for (int i = 0; i < 600; ++i) {
        if (!SFAnimation::getInstance()->getLoadingLayer()) break;
        frame();
    }
    // Long enough for the entry animations to end.
    for (int i = 0; i < 300; ++i) frame();
    return SFAnimation::getInstance()->getLoadingLayer() == nullptr;
}

void report(const char* what, const char* baselineName, const std::vector<double>& measured,
            const std::vector<double>& baseline, double goal)
{
    const double m = median(measured), b = median(baseline);
    const double ratio = b > 0.0 ? m / b : 0.0;
    std::printf("%-34s %8.3f ms   %-22s %8.3f ms   ratio %5.2f   (goal <= %.1f: %s)\n", what, m, baselineName, b,
                ratio, goal, ratio <= goal ? "met" : "MISSED");
}

bool fail(const char* why)
{
    std::fprintf(stderr, "classroom_bench: %s\n", why);
    return false;
}

// ---- the roll call ----------------------------------------------------------------

bool benchRollCall(int rounds)
{
    // The whole class signed in: each round signs one pupil out and in again.
    for (StudentRecord& student : CommonTools::getInstance()->students) student.signedIn = true;
    SignScene* scene = SignScene::create();
    if (!scene) return fail("the roll call cannot be built (SignScene.csb)");
    director()->replaceScene(scene);
    frame();
    if (!settle()) return fail("the roll call's loading screen does not end");
    Node* unsignedIcon = seekWidgetByName(scene->root, "IconFrame1");
    Node* shipIcon = seekWidgetByName(scene->root, "SignIcon1");
    Node* list = seekWidgetByName(scene->root, "Image5");
    Node* ship = seekWidgetByName(scene->root, "ShipBgImg");
    if (!unsignedIcon || !shipIcon || !list || !ship) return fail("SignScene.csb lacks its lists");
    const Vec2 fromList = centreOf(unsignedIcon), fromShip = centreOf(shipIcon);
    const Vec2 ontoShip = centreOf(ship), ontoList = centreOf(list);

    std::vector<double> drops, idles;
    for (int round = 0; round < kWarmUpRounds + rounds; ++round) {
        // Out and in again, so every round starts from the same lists.
        for (const bool signIn : {false, true}) {
            dragUpTo(signIn ? fromList : fromShip, signIn ? ontoShip : ontoList);
            const double drop = timedDrop(signIn ? ontoShip : ontoList);
            const double idle = timedIdleFrame();
            if (round >= kWarmUpRounds) {
                drops.push_back(drop);
                idles.push_back(idle);
            }
        }
    }
    report("roll-call drop", "idle frame", drops, idles, 1.5);
    return true;
}

// ---- grouping -----------------------------------------------------------------------

bool benchGrouping(int rounds)
{
    std::vector<StudentRecord>& students = CommonTools::getInstance()->students;
    for (StudentRecord& student : students) {
        student.signedIn = true;
        student.group = 0;
    }
    CommonTools::getInstance()->groupCount = 4;
    GroupScene* scene = GroupScene::create();
    if (!scene || !scene->groupPanel) return fail("grouping cannot be built (GroupScene.csb)");
    director()->replaceScene(scene);
    frame();
    settle();
    Node* random = seekWidgetByName(scene->root, "RandomBtn");
    Node* reset = seekWidgetByName(scene->root, "ResetBtn");
    Node* area1 = seekWidgetByName(scene->groupPanel, "GroupBg1");
    Node* area2 = seekWidgetByName(scene->groupPanel, "GroupBg2");
    if (!random || !reset || !area1 || !area2) return fail("GroupScene.csb lacks its buttons or areas");

    // Random and Reset, each tap followed by its frame; Random also with draws
    // that cost nothing.
    std::vector<double> randoms, resets, counted;
    int counter = 0;
    for (int round = 0; round < kWarmUpRounds + rounds; ++round) {
        const double r = timedTap(random);
        frame();
        const double z = timedTap(reset);
        frame();
        CommonTools::setDrawSourceForTests([&counter] { return counter++; });
        const double c = timedTap(random);
        CommonTools::setDrawSourceForTests(nullptr);
        frame();
        timedTap(reset);
        frame();
        if (round >= kWarmUpRounds) {
            randoms.push_back(r);
            resets.push_back(z);
            counted.push_back(c);
        }
    }

    // Everybody in a group, then one pupil from group 1 to group 2 and another back.
    timedTap(random);
    frame();
    std::size_t icons = 0;
    std::vector<double> drops, idles;
    for (int round = 0; round < kWarmUpRounds + rounds; ++round) {
        for (Node* area : {area2, area1}) {
            const Vec2 target = centreOf(area);
            const Rect from = area == area2 ? area1->getBoundingBox() : area2->getBoundingBox();
            // The first seated icon inside the area the pupil leaves.
            Node* picked = nullptr;
            for (Node* icon : scene->groupIcons)
                if (from.containsPoint(icon->getPosition())) {
                    picked = icon;
                    break;
                }
            if (!picked) return fail("a group without icons");
            dragUpTo(picked->getPosition(), target);
            const double drop = timedDrop(target);
            const double idle = timedIdleFrame();
            icons = scene->listIcons.size() + scene->groupIcons.size();
            if (round >= kWarmUpRounds) {
                drops.push_back(drop);
                idles.push_back(idle);
            }
        }
    }
    char what[64];
    std::snprintf(what, sizeof what, "grouping drop (%zu icons rebuilt)", icons);
    report(what, "idle frame", drops, idles, 2.0);
    report("RandomBtn tap (real clock)", "ResetBtn tap", randoms, resets, 1.2);
    report("RandomBtn tap (real clock)", "RandomBtn, counted draws", randoms, counted, 1.2);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    std::string res = argc > 2 ? argv[2] : CLASSBRIDGE_RES_DIR;
    if (!res.empty() && res.back() != '/') res += '/';

    experimental::AudioEngine::setBackend(std::make_unique<experimental::NullAudioBackend>());
    director()->setWinSize(Size(1280.f, 720.f));
    director()->setContentScaleFactor(1.f);
    SDLRenderer* renderer = SDLRenderer::createSoftware(1280, 720);
    renderer->setShowAll(Size(1280.f, 720.f), director()->getWinSize());
    director()->setRenderer(renderer);
    // The program's search paths over the repository's res/ (Plist/ is res/Plist/).
    FileUtils::getInstance()->setSearchPaths(
        {res + "Plist/", res + "csb/", res, res + "sound/", res + "anim/", res + "Demo/"});
    Label::setDefaultFontFile(res + "fonts/DejaVuSans.ttf");

    director()->runWithScene(Scene::create());
    frame();
    // The shipped class, as the roll call loads it.
    CommonTools::getInstance()->students.clear();
    SignScene* first = SignScene::create();
    if (!first) return fail("the roll call cannot be built"), 1;
    director()->replaceScene(first);
    frame();
    settle();
    std::printf("classroom_bench: %zu pupils, %d timed rounds after %d untimed, software renderer 1280 x 720\n",
                CommonTools::getInstance()->students.size(), rounds, kWarmUpRounds);
    if (CommonTools::getInstance()->students.empty()) return fail("no pupils in Student.plist"), 1;

    const bool ok = benchRollCall(rounds) && benchGrouping(rounds);
    director()->reset();
    director()->setRenderer(nullptr);
    delete renderer;
    return ok ? 0 : 1;
}
