// The game frame.
#include "games/GameLayer.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <utility>

#include "app/AudioManager.h"
#include "app/CommonTools.h"
#include "app/SFAnimation.h"
#include "app/TipsManager.h"
#include "app/UIHelpers.h"
#include "editor/CSLoader.h"
#include "games/GameManager.h"
#include "games/RankLayer.h"
#include "lesson/NavLayer.h"

using namespace cocos2d;

namespace {

const char kLayout[] = "GameLayer.csb";
const char kClickSound[] = "ClickNormal.mp3";
constexpr int kPlayersPerPage = 5;

// Empty unless a test has set it; while it is empty, createGame uses the class table.
std::function<GameLayer*(int, GameLayer*)>& testFactory()
{
    static std::function<GameLayer*(int, GameLayer*)> factory;
    return factory;
}

// The shared list itself, not a copy: a sort elsewhere moves the students, so an index into it is
// good only until the next sort.
std::vector<StudentRecord>& roster()
{
    return CommonTools::getInstance()->students;
}

// Pages of five for the roster.
int pageCountOf(std::size_t students)
{
    // Rounds up: 11 students make 3 pages, and an empty roster makes 0.
    return static_cast<int>(std::ceil(static_cast<float>(students) / static_cast<float>(kPlayersPerPage)));
}

// The roster place of (page, place), or -1 when it lies outside the roster.
int rosterPlace(int page, int place)
{
    // Pages count from 1 and places from 0: page 2, place 3 is index 8. The wide type keeps a
    // large page number from overflowing.
    const long long index = (static_cast<long long>(page) - 1) * kPlayersPerPage + place;
    return index >= 0 && index < static_cast<long long>(roster().size()) ? static_cast<int>(index) : -1;
}

// The score as a record holds it: truncated, and held at the ends of the int range.
int recordedScore(float score)
{
    // NaN would fail both comparisons below and reach the cast, which has no defined result for
    // it.
    if (std::isnan(score)) return 0;
    // As a float, INT_MAX rounds up to 2 to the power 31, so the test has to be >= to keep that
    // value away from the cast.
    if (score >= static_cast<float>(INT_MAX)) return INT_MAX;
    if (score <= static_cast<float>(INT_MIN)) return INT_MIN;
    return static_cast<int>(score);
}

// Whether the result text takes exactly a text, a floating-point number and an
// int, in that order (flags, width and precision allowed, "*" and length
// modifiers not, "%%" anywhere): any other text would read arguments that are not
// there, and is shown as it is.
bool takesNameTimeRecord(const std::string& format)
{
    // One set of accepted letters for each argument, in argument order; taken is the index of the
    // next one.
    static const std::string kConversions[] = {"s", "fFeEgGaA", "di"};
    std::size_t taken = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        std::size_t j = i + 1;
        // A doubled sign takes no argument; moving i to the second sign keeps it from being read
        // as a new conversion.
        if (j < format.size() && format[j] == '%') {
            i = j;
            continue;
        }
        while (j < format.size() && std::string("-+ 0#").find(format[j]) != std::string::npos) ++j;
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j;
        if (j < format.size() && format[j] == '.') {
            ++j;
            while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j;
        }
        // Refuses a text that ends inside a conversion, a fourth conversion and a letter of the
        // wrong kind. "%s %.1f %d" passes; "%d %s" fails at its first letter. The order of the
        // tests keeps both lookups in range.
        if (j >= format.size() || taken >= 3 || kConversions[taken].find(format[j]) == std::string::npos) return false;
        ++taken;
        i = j;
    }
    // A text with fewer than three conversions is refused as well.
    return taken == 3;
}

void show(Node* node, bool shown)
{
    // Accepts null, so callers need not check for a button that the layout lacks.
    if (node) node->setVisible(shown);
}

} // namespace

GameLayer* GameLayer::create()
{
    auto* frame = new (std::nothrow) GameLayer();
    if (frame && frame->init()) {
        // The caller gets no reference of its own: the frame has to be added to a parent, or
        // retained, to live on.
        frame->autorelease();
        return frame;
    }
    delete frame;
    return nullptr;
}

GameLayer::~GameLayer()
{
    for (const GameClass& game : gameClasses()) {
        // Only a pointer that still names this frame is cleared, since a newer frame may have put
        // itself there before this one is destroyed.
        if (game.frame && *game.frame == this) *game.frame = nullptr;
    }
}

bool GameLayer::init()
{
    return Layer::init();
}

void GameLayer::onEnter()
{
    Node::onEnter();
    // The lesson screen comes back after a scene pushed over it: the frame is set
    // up once.
    if (_touchListener) return;
    auto* listener = EventListenerTouchOneByOne::create();
    // Together with onTouchBegan returning true, this keeps touches from reaching what lies
    // beneath the frame.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    _touchListener = listener;
    // The rest of the set-up waits for the preload: widgets, players and the game are made in
    // onLoaded.
    SFAnimation::getInstance()->preload("Game", _life.guard([this] { onLoaded(); }));
}

bool GameLayer::onTouchBegan(Touch*, Event*)
{
    return true;
}

void GameLayer::onTouchMoved(Touch*, Event*) {}

void GameLayer::onTouchEnded(Touch*, Event*) {}

void GameLayer::cleanup()
{
    // Ends the callbacks guarded by _life, such as those of buttons and animations, before the
    // node itself is cleaned up.
    _life.revoke();
    Layer::cleanup();
}

void GameLayer::onLoaded()
{
    // Comes first because the players, the game panel and the page numbers are all looked up under
    // the root it loads.
    initUI();
    headIcons.clear();
    _iconPlaces.clear();
    running = false;
    answeredCount = 0;
    elapsedTime = 0.f;
    score = 0.f;
    page = 1;
    selectedStudent = -1;
    selectedSeat = 0;
    paused = false;
    state = static_cast<int>(GameState::Ready);
    // Has to be cleared before createGame: the game is given the start hook during its own set-up,
    // and clearing it later would leave Start with nothing to run.
    startCallback = nullptr;
    showPlayers();

    AudioManager* audio = AudioManager::getInstance();
    // Music starts only when none is recorded as playing, so a frame made by Reset does not begin
    // it again.
    if (audio->musicId == experimental::AudioEngine::INVALID_AUDIO_ID) {
        const std::string music = GameManager::getInstance()->getMusic("BackGround");
        if (!music.empty()) audio->playMusic(music);
    }

    createGame();
    updatePageNum();
}

void GameLayer::initUI()
{
    root = CSLoader::createNode(kLayout);
    if (!root) return;
    addChild(root);

    if (auto* background = dynamic_cast<ui::ImageView*>(seekWidgetByName(root, "BgImage"))) {
        // The copy has to outlive file, which is a reference looked up in it.
        const ValueMap game = GameManager::getInstance()->getGameDict();
        const Value& file = CommonTools::entryOf(game, "BgImg");
        // The layout gives the background its size; the picture only fills it.
        if (file.getType() == Value::Type::STRING) background->loadTexture(file.asString());
    }
    timeText = dynamic_cast<ui::Text*>(seekWidgetByName(root, "TimeText"));
    scoreText = dynamic_cast<ui::Text*>(seekWidgetByName(root, "ScoreText"));
    showClock(0);
    if (scoreText) scoreText->setString("0");

    // Only buttons are wired; a node of another kind under a button's name is left alone.
    auto wire = [this](const char* name, std::function<void()> handler, bool animate) -> ui::Button* {
        auto* button = dynamic_cast<ui::Button*>(seekWidgetByName(root, name));
        if (button) addButtonListener(root, _life.guard(std::move(handler)), animate, kClickSound, name);
        return button;
    };
    leftBtn = wire("LeftBtn", [this] { onNav(NavLayerTag::Exercise); }, false);
    rightBtn = wire("RightBtn", [this] { onNav(NavLayerTag::Advanced); }, false);
    startBtn = wire("StartBtn", [this] { onStart(); }, false);
    pauseBtn = wire("PauseBtn", [this] { onPause(); }, false);
    stopBtn = wire("StopBtn", [this] { stopGame(); }, false);
    resetBtn = wire("ResetBtn", [this] { onReset(); }, false);
    rankBtn = wire("RankBtn", [this] { onRank(); }, false);
    wire("ReturnBtn", [this] { onReturn(); }, true);
    // Hidden at the start because the first page has none before it; onPageBtn decides from then
    // on.
    show(wire("UpBtn", [this] { onPageBtn(-1); }, false), false);
    wire("DownBtn", [this] { onPageBtn(+1); }, false);
}

void GameLayer::createGame()
{
    Node* panel = seekWidgetByName(root, "GamePanel");
    if (!panel) return;
    const int type = GameManager::getInstance()->getGameType();
    GameLayer* game = nullptr;
    if (testFactory()) {
        // A test's factory replaces the whole table, and the class's static frame pointer is not
        // set on this path.
        game = testFactory()(type, this);
    } else {
        for (const GameClass& gameClass : gameClasses()) {
            if (gameClass.type != type) continue;
            *gameClass.frame = this;
            // The static frame pointer is set before the game is made, so the game finds its frame
            // from the start.
            game = gameClass.create();
            break;
        }
    }
    // Adding the game to a panel on the running scene triggers its onEnter, and with it the game's
    // set-up.
    if (game) panel->addChild(game);
}

void GameLayer::update(float dt)
{
    // The timer stays scheduled during a pause; this check is what holds elapsedTime still.
    if (!running) return;
    elapsedTime += dt;
    const float left = static_cast<float>(GameManager::getInstance()->getTime()) - elapsedTime;
    if (left <= 0.f) {
        stopGame();
        return;
    }
    // The fraction is cut off: with a limit of 90 and 30.4 s gone, 59.6 is left and the clock
    // shows 00:59.
    showClock(static_cast<int>(left));
    if (scoreText) scoreText->setString(getScoreString());
}

void GameLayer::showClock(int secondsLeft)
{
    if (!timeText) return;
    char text[32];
    // Both parts are padded to two digits: 125 seconds give "02:05".
    std::snprintf(text, sizeof text, "%.2d:%.2d", secondsLeft / 60, secondsLeft % 60);
    timeText->setString(text);
}

std::string GameLayer::getScoreString() const
{
    // Rounded to a whole number for display only: a score of 9.99 shows as 10.
    return StringUtils::format("%.0f", static_cast<double>(score));
}

// Counts the answer, adds its points and returns true when that was the last question, so the
// caller knows not to show another.
bool GameLayer::scoreStep()
{
    answeredCount += 1;
    score += GameManager::getInstance()->getScorePerQuestion();
    reopenInput();
    if (scoreText) scoreText->setString(getScoreString());
    return checkFinished();
}

void GameLayer::reopenInput()
{
    // An effect may end after Pause was pressed; input then stays closed until Start opens it.
    if (!paused) running = true;
}

bool GameLayer::checkFinished()
{
    // With 10 questions, the ninth answer goes on and the tenth ends the round.
    if (answeredCount < GameManager::getInstance()->getQuestionNum()) {
        reopenInput();
        return false;
    }
    state = static_cast<int>(GameState::Ended);
    stopGame();
    return true;
}

void GameLayer::stopGame()
{
    // Reached from the Stop button, from the time running out in update and from the last answer
    // in checkFinished.
    unschedule(CC_SCHEDULE_SELECTOR(GameLayer::update));
    show(startBtn, false);
    show(pauseBtn, false);
    show(stopBtn, false);
    running = false;
    show(leftBtn, true);
    show(rightBtn, true);

    // An empty node in the middle of the window gives the animation its place; the result waits
    // for the animation's end.
    Node* spot = Node::create();
    const Size& window = Director::getInstance()->getWinSize();
    spot->setPosition(Vec2(window.width / 2.f, window.height / 2.f));
    addChild(spot);
    SFAnimation::getInstance()->playAnimation(spot, GameManager::getInstance()->getAnimation("Celebrate"), true,
                                              _life.guard([this] { showResult(); }), false);
}

void GameLayer::showResult()
{
    // The roster may have been sorted since the student was chosen, so the index is brought up to
    // date before a record is written through it.
    followSelectedSeat();
    if (selectedStudent < 0 || selectedStudent >= static_cast<int>(roster().size())) return;
    StudentRecord& student = roster()[static_cast<std::size_t>(selectedStudent)];

    const float elapsed = elapsedTime > 0.f ? elapsedTime : 0.f;
    // A float beyond the int range has no defined cast, so the value is held at INT_MAX.
    const int whole = elapsed < static_cast<float>(INT_MAX) ? static_cast<int>(elapsed) : INT_MAX;
    int shown = 0;
    // Zero or less means that no time is recorded yet, so this round's time becomes the first.
    if (student.bestTime <= 0) {
        student.bestTime = whole;
        shown = elapsed < static_cast<float>(INT_MAX) ? static_cast<int>(std::lround(elapsed)) : INT_MAX;
    } else {
        // Taken before the update, so the tip names the time to beat: with 50 stored and a round
        // of 42.7 s, it shows 50 while the record becomes 42.
        shown = student.bestTime;
        // A round of no whole second (Stop before Start, or at once) is no time:
        // it never wipes a real one.
        if (static_cast<float>(student.bestTime) > elapsedTime && whole > 0) student.bestTime = whole;
    }
    // Unlike the time, the score is replaced by each result, even by a lower one.
    student.gameScore = recordedScore(score);

    const std::string format = CommonTools::getPlistString("Strings.plist", "GameStr1");
    // The name is an argument, never part of the format.
    TipsManager::getInstance()->showTip(
        takesNameTimeRecord(format)
            ? StringUtils::format(format.c_str(), student.name.c_str(), static_cast<double>(elapsedTime), shown)
            : format);
    if (rankBtn) rankBtn->setEnabled(true);
}

void GameLayer::showPlayers()
{
    // The old icons go first. headIcons and _iconPlaces are cleared and filled together, so entry
    // i of one belongs to entry i of the other.
    for (Node* icon : headIcons) icon->removeFromParentAndCleanup(true);
    headIcons.clear();
    _iconPlaces.clear();
    CommonTools* tools = CommonTools::getInstance();
    // The score sort runs last and so rules the order; swapping the two calls would put time
    // first.
    tools->sortStudents(StudentSortOrder::BestTimeAscending);
    tools->sortStudents(StudentSortOrder::GameScoreDescending);
    // Both sorts may have moved the chosen student, and the marks below compare by index.
    followSelectedSeat();

    for (int place = 0; place < kPlayersPerPage; ++place) {
        const int index = rosterPlace(page, place);
        // A last page may be short: with 7 students, page 2 fills places 0 and 1 and skips the
        // rest.
        if (index < 0) continue;
        Node* spot = seekWidgetByName(root, "PosNode" + std::to_string(place + 1));
        if (!spot || !spot->getParent()) continue;
        Node* icon = createHeadIconButton(roster()[static_cast<std::size_t>(index)],
                                          _life.guard([this, place] { selectPlayer(place); }));
        if (!icon) continue;
        icon->setPosition(spot->getPosition());
        spot->getParent()->addChild(icon);
        // The chosen student keeps the mark on every page that shows it.
        show(seekWidgetByName(icon, "IconSelect"), index == selectedStudent);
        headIcons.push_back(icon);
        // Skipped places make an icon's index differ from its place, so the place is stored beside
        // it.
        _iconPlaces.push_back(place);
    }
}

void GameLayer::selectPlayer(int place)
{
    for (std::size_t i = 0; i < headIcons.size(); ++i)
        show(seekWidgetByName(headIcons[i], "IconSelect"), _iconPlaces[i] == place);
    const long long index = (static_cast<long long>(page) - 1) * kPlayersPerPage + place;
    selectedStudent = index >= INT_MIN && index <= INT_MAX ? static_cast<int>(index) : -1;
    const int valid = rosterPlace(page, place);
    // The seat number is kept as well because the index changes with each sort; 0 means that there
    // is no seat to follow.
    selectedSeat = valid >= 0 ? roster()[static_cast<std::size_t>(valid)].seatNumber : 0;
}

void GameLayer::followSelectedSeat()
{
    // Without a seat number to go by, the index stays as it was.
    if (selectedSeat <= 0) return;
    int found = -1;
    int matches = 0;
    for (std::size_t i = 0; i < roster().size(); ++i) {
        if (roster()[i].seatNumber != selectedSeat) continue;
        found = static_cast<int>(i);
        ++matches;
    }
    // Seat numbers that do not tell the students apart leave the place as it is.
    if (matches == 1) selectedStudent = found;
}

void GameLayer::updatePageNum()
{
    if (auto* current = dynamic_cast<ui::Text*>(seekWidgetByName(root, "PageNum1")))
        current->setString(std::to_string(page));
    if (auto* count = dynamic_cast<ui::Text*>(seekWidgetByName(root, "PageNum2")))
        count->setString(std::to_string(pageCountOf(roster().size())));
}

void GameLayer::onPageBtn(int delta)
{
    const int pages = pageCountOf(roster().size());
    long long next = static_cast<long long>(page) + delta;
    // The upper limit comes before the lower one: an empty roster has 0 pages, which pulls next
    // down to 0, and the line below lifts it back to page 1.
    if (pages < next) next = pages;
    if (next <= 0) next = 1;
    page = static_cast<int>(next);
    show(dynamic_cast<ui::Widget*>(seekWidgetByName(root, "UpBtn")), page != 1);
    show(dynamic_cast<ui::Widget*>(seekWidgetByName(root, "DownBtn")), page != pages);
    showPlayers();
    updatePageNum();
}

void GameLayer::onStart()
{
    if (selectedStudent < 0) {
        // A round needs a chosen student, because showResult writes the time and score to that
        // record.
        TipsManager::getInstance()->showTipByKey("GameStr2");
        return;
    }
    running = true;
    paused = false;
    state = static_cast<int>(GameState::Playing);
    show(startBtn, false);
    show(pauseBtn, true);
    show(stopBtn, true);
    // The ranking stays closed during the round; showResult opens it again.
    if (rankBtn) rankBtn->setEnabled(false);
    show(leftBtn, false);
    show(rightBtn, false);
    // By selector: Start after Pause replaces the running timer.
    schedule(CC_SCHEDULE_SELECTOR(GameLayer::update));
    // Called through a copy, so the function stays alive even if startCallback is replaced while
    // it runs. The hook also runs on Start after Pause, so a game has to bear being asked for its
    // question again.
    const std::function<void()> hook = startCallback;
    if (hook) hook();
}

void GameLayer::onPause()
{
    // State stays Playing and elapsedTime is kept, so Start goes on from the same moment.
    running = false;
    paused = true;
    show(startBtn, true);
    show(pauseBtn, false);
}

void GameLayer::onReset()
{
    // This frame's own button is running: the frame stays until the handler returns.
    RefGuard keep(this);
    // Read before the removal, after which this frame has no parent to put the new one in.
    Node* parent = getParent();
    if (!parent) return;
    // The new frame takes the same place in the drawing order and starts from scratch; nothing of
    // this round is handed over.
    if (GameLayer* fresh = GameLayer::create()) parent->addChild(fresh, getLocalZOrder());
    removeFromParentAndCleanup(true);
}

void GameLayer::onRank()
{
    Node* parent = getParent();
    if (!parent) return;
    RankLayer* board = RankLayer::create();
    if (!board) return;
    // The board sorted the roster: the choice follows its student.
    followSelectedSeat();
    parent->addChild(board, getLocalZOrder() + kRankZOrder);
    // The board is a child of the frame's parent, not of the frame, so it may still be there when
    // the frame is gone; hence the guard.
    board->closeCallback = _life.guard([this] { onRankClosed(); });
    // Opening the board during play pauses the round as onPause does, and onRankClosed takes that
    // back.
    if (state == static_cast<int>(GameState::Playing)) {
        running = false;
        paused = true;
        show(startBtn, true);
        show(pauseBtn, false);
    }
}

void GameLayer::onRankClosed()
{
    if (state != static_cast<int>(GameState::Playing)) return;
    running = true;
    paused = false;
    show(startBtn, false);
    show(pauseBtn, true);
}

void GameLayer::onNav(NavLayerTag tag)
{
    AudioManager::getInstance()->stopMusic();
    // The section bar removes the game section and this frame with it; both live
    // to the end of the tick, and nothing here is touched after the call.
    if (NavLayer* nav = CommonTools::getInstance()->navLayer) nav->select(static_cast<int>(tag));
}

void GameLayer::onReturn()
{
    // Leads to the same section as "RightBtn", stopping the music on the way.
    onNav(NavLayerTag::Advanced);
}

void GameLayer::setGameFactoryForTests(std::function<GameLayer*(int type, GameLayer* frame)> factory)
{
    // The factory stays set for later frames; passing an empty function brings the class table
    // back.
    testFactory() = std::move(factory);
}
