/*
 * Drives the classroom games the way a user would, by tapping nodes of the running scene. A test
 * opens a lecture, then the game section, and from there answers questions and closes tips. Two
 * nested GameLayer objects matter: the outer frame holds the question count and the state, and the
 * game inside its panel holds the question order and the answers. Both are looked up afresh on
 * each call, so the helpers follow the scene as it changes. A missing frame or game gives null or
 * an empty list from the lookups.
 */
#include "GameHost.h"

#include "app/CommonTools.h"
#include "app/SFAnimation.h"
#include "games/AutoChess.h"
#include "games/BalloonHit.h"
#include "games/BigGun.h"
#include "games/ClickAnswer.h"
#include "games/QuestionBoard.h"
#include "lesson/InteractGameLayer.h"
#include "lesson/NavLayer.h"
#include "lesson/SubManage.h"

using namespace cocos2d;

namespace gametest {

const std::string kRes = CLASSBRIDGE_SOURCE_DIR "/res/";

namespace {

std::vector<Node*> treeOf(Node* root)
{
    std::vector<Node*> nodes;
    if (root) nodes.push_back(root);
    // Goes by index because the list grows while it is walked, which could invalidate iterators.
    // Parents come before their children, level by level.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        for (Node* child : nodes[i]->getChildren()) nodes.push_back(child);
    return nodes;
}

// order and answers return references, so the case without a game needs an object that outlives
// the call.
const std::vector<int> kNone;

} // namespace

void GameHostTest::SetUp()
{
    // GTEST_SKIP leaves SetUp at once, and the test body is then not run.
    for (const char* file : {"csb/GameLayer.csb", "csb/RankLayer.csb", "csb/Game41.csb", "Plist/Student.plist"}) {
        if (!FileUtils::getInstance()->isFileExist(kRes + file)) GTEST_SKIP() << "no shipped " << file;
    }
    folder.setSearchPaths({kRes + "Plist/", kRes + "csb/", kRes, kRes + "sound/", kRes + "anim/", kRes + "Demo/",
                           kRes + "Demo/movie/"});
}

void GameHostTest::TearDown()
{
    // The draw source and the roster sit outside the fixture, so they are cleared here before the
    // next test could see them.
    CommonTools::setDrawSourceForTests(nullptr);
    CommonTools::getInstance()->students.clear();
    lessontest::LessonHostTest::TearDown();
}

void GameHostTest::openLecture(int lecture)
{
    resetLesson(1, 1, lecture);
    // Emptied so that records from a lecture opened earlier do not stay in the roster.
    CommonTools::getInstance()->students.clear();
    ASSERT_TRUE(CommonTools::getInstance()->loadRosterIfEmpty());
    hostBars();
}

// The later steps of a test rely on the frame and its root checked here. nav must already be set.
void GameHostTest::openGame()
{
    nav->select(static_cast<int>(NavLayerTag::InteractGame));
    settle();
    ASSERT_NE(gameFrame(), nullptr);
    ASSERT_NE(gameFrame()->root, nullptr);
}

GameLayer* GameHostTest::gameFrame() const
{
    // dynamic_cast passes null through, so the single check below covers both no nav and another
    // section being open.
    auto* section = dynamic_cast<InteractGameLayer*>(nav ? nav->getCurrentLayer() : nullptr);
    if (!section) return nullptr;
    for (Node* child : section->getChildren())
        if (auto* frame = dynamic_cast<GameLayer*>(child)) return frame;
    return nullptr;
}

// The game is also a GameLayer, so it is told from the frame by its place: a direct child of the
// frame's GamePanel.
GameLayer* GameHostTest::game() const
{
    GameLayer* frame = gameFrame();
    Node* panel = frame ? cbtest::findNode(frame->root, "GamePanel") : nullptr;
    if (!panel) return nullptr;
    for (Node* child : panel->getChildren())
        if (auto* g = dynamic_cast<GameLayer*>(child)) return g;
    return nullptr;
}

// Each game class has its own gameLayout member, so the concrete type must be found first. With no
// game every cast gives null and so does the result.
Node* GameHostTest::gameLayout() const
{
    GameLayer* g = game();
    if (auto* click = dynamic_cast<ClickAnswer*>(g)) return click->gameLayout;
    if (auto* balloon = dynamic_cast<BalloonHit*>(g)) return balloon->gameLayout;
    if (auto* chess = dynamic_cast<AutoChess*>(g)) return chess->gameLayout;
    if (auto* gun = dynamic_cast<BigGun*>(g)) return gun->gameLayout;
    return nullptr;
}

// The reference points into the live game, so it must not be kept beyond that game's life.
const std::vector<int>& GameHostTest::order() const
{
    GameLayer* g = game();
    if (auto* click = dynamic_cast<ClickAnswer*>(g)) return click->questionOrder;
    if (auto* balloon = dynamic_cast<BalloonHit*>(g)) return balloon->questionOrder;
    if (auto* chess = dynamic_cast<AutoChess*>(g)) return chess->questionOrder;
    if (auto* gun = dynamic_cast<BigGun*>(g)) return gun->questionOrder;
    return kNone;
}

const std::vector<int>& GameHostTest::answers() const
{
    GameLayer* g = game();
    if (auto* click = dynamic_cast<ClickAnswer*>(g)) return click->answers;
    if (auto* balloon = dynamic_cast<BalloonHit*>(g)) return balloon->answers;
    if (auto* chess = dynamic_cast<AutoChess*>(g)) return chess->answers;
    if (auto* gun = dynamic_cast<BigGun*>(g)) return gun->answers;
    return kNone;
}

int GameHostTest::question() const
{
    return questionboard::currentQuestion(gameFrame(), order());
}

Node* GameHostTest::rightOption() const
{
    const int q = question();
    // With no game open answers() is empty, so this check also covers that case.
    if (q < 0 || q >= static_cast<int>(answers().size())) return nullptr;
    return cbtest::findNode(gameLayout(), "OperImg" + std::to_string(answers()[static_cast<std::size_t>(q)]));
}

Node* GameHostTest::wrongOption() const
{
    const int q = question();
    if (q < 0 || q >= static_cast<int>(answers().size())) return nullptr;
    // Options are numbered from 1 to 4, and this takes the following one, wrapping round: 2 gives
    // 3, and 4 gives 1. It therefore never equals the right answer.
    const int wrong = answers()[static_cast<std::size_t>(q)] % 4 + 1;
    return cbtest::findNode(gameLayout(), "OperImg" + std::to_string(wrong));
}

Node* GameHostTest::frameNode(const std::string& name) const
{
    return gameFrame() ? cbtest::findNode(gameFrame()->root, name) : nullptr;
}

void GameHostTest::tapFrame(const std::string& name)
{
    Node* node = frameNode(name);
    ASSERT_NE(node, nullptr) << name;
    stage.tapNode(node);
    stage.step();
}

// place counts from 0 in the frame's row of head icons.
void GameHostTest::choosePlayer(int place)
{
    GameLayer* frame = gameFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_LT(place, static_cast<int>(frame->headIcons.size()));
    stage.tapNode(cbtest::findNode(frame->headIcons[static_cast<std::size_t>(place)], "IconFrame"));
    stage.step();
}

// A tip without a Content text is left out, so closeTips does not wait for one either.
std::vector<std::string> GameHostTest::tipTexts() const
{
    std::vector<std::string> texts;
    for (Node* n : treeOf(stage.runningScene())) {
        if (n->getName() != "TipsBg") continue;
        if (auto* content = dynamic_cast<ui::Text*>(cbtest::findNode(n, "Content"))) texts.push_back(content->getString());
    }
    return texts;
}

void GameHostTest::closeTips()
{
    // At most five rounds, so a tip that does not close cannot loop forever.
    for (int guard = 0; guard < 5 && !tipTexts().empty(); ++guard) {
        for (Node* n : treeOf(stage.runningScene())) {
            if (n->getName() != "TipsBg") continue;
            stage.tapNode(cbtest::findNode(n, "Button1"));
            stage.step();
            // The tap and the step may have removed nodes from the scene, so the old list is
            // dropped and the next round collects a new one.
            break;
        }
    }
}

bool GameHostTest::animationShown(const std::string& name) const
{
    // For "Win" this looks for "/Win/Win", which matches a path such as "anim/Win/Win_1.png".
    // Sprites tagged as the still frame do not count as a running animation.
    const std::string folder = "/" + name + "/" + name;
    for (Node* n : treeOf(stage.runningScene())) {
        auto* sprite = dynamic_cast<Sprite*>(n);
        if (!sprite || sprite->getTag() == SFAnimation::kStillFrameTag || !sprite->getTexture()) continue;
        if (sprite->getTexture()->getPath().find(folder) != std::string::npos && cbtest::isShown(sprite)) return true;
    }
    return false;
}

int GameHostTest::playsOf(const std::string& sound) const
{
    int count = 0;
    // The whole path must be equal, not just the file name.
    for (const auto& play : audio->plays())
        if (play.path == sound) ++count;
    return count;
}

// The pointer leads into the shared roster, so it is no longer valid once openLecture or TearDown
// clears that list.
StudentRecord* GameHostTest::student(const std::string& name) const
{
    for (StudentRecord& record : CommonTools::getInstance()->students)
        if (record.name == name) return &record;
    return nullptr;
}

bool GameHostTest::waitForInput()
{
    return stage.runUntil([this] {
        // Looked up on every check, since the frame may change while the scene runs. An ended game
        // counts as ready too, so the wait after the last question can succeed.
        GameLayer* frame = gameFrame();
        // Input is open and no modal animation (its panel "Panel1") covers the game.
        return frame && (frame->running || frame->state == static_cast<int>(GameState::Ended)) &&
               !SubManage::getInstance()->commonBusy && !cbtest::findNode(stage.runningScene(), "Panel1");
    }, 600);
}

void GameHostTest::answerRight()
{
    // Read before the tap, so the wait below can tell that exactly one more answer was counted.
    // The second wait leaves the game ready for the next call.
    const int before = gameFrame()->answeredCount;
    Node* option = rightOption();
    ASSERT_NE(option, nullptr);
    stage.tapNode(option);
    ASSERT_TRUE(stage.runUntil([&] { return gameFrame()->answeredCount == before + 1; }, 600));
    ASSERT_TRUE(waitForInput());
}

} // namespace gametest
