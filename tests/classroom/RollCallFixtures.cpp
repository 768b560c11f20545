/*
 * Builds the stage for the roll-call and grouping screen tests: small layouts registered with
 * CSLoader under the shipped names, generated plists and frame pictures in the program folder, and
 * a cleared CommonTools. Positions come from a few shared helpers, so the layouts and the points a
 * test touches are computed from the same numbers. A test registers a layout and provides a
 * roster, then runs or pushes the screen and lets it settle. The CSLoader registrations and the
 * singletons outlive a single test, so SetUp and TearDown both reset state.
 */
#include "RollCallFixtures.h"

#include "app/AudioManager.h"
#include "app/SFAnimation.h"
#include "cocostudio/CocoStudio.h"
#include "editor/LayoutBuilder.h"
#include "support/Images.h"
#include "support/Probes.h"

using namespace cocos2d;
using namespace cocos2d::layout;

namespace classroomtest {

namespace {

// Absolute, from the source directory given at compile time; the trailing slash matters because
// file names are appended directly.
const std::string kRes = CLASSBRIDGE_SOURCE_DIR "/res/";

// The two lists of the roll call: panels of 480 x 300 whose icons lie in two rows
// of four; icon centres inside the panel.
constexpr float kUnsignedX = 40.f, kShipX = 760.f, kListY = 250.f;
// Icons are numbered from 1, row by row from the top left. Icon 6 gives column 1, row 1 and so
// (180, 75). The 120 x 150 pitch leaves gaps between icons of 110 x 130 and keeps all eight inside
// the 480 x 300 panel.
Vec2 iconInPanel(int n)
{
    const int column = (n - 1) % 4, row = (n - 1) / 4;
    return Vec2(60.f + 120.f * static_cast<float>(column), 225.f - 150.f * static_cast<float>(row));
}

// The icon starts hidden with an empty name, so a test that sees it visible knows the screen
// filled it. The children's positions count from the icon's lower left corner.
NodeBuilder listIcon(const std::string& name, int n)
{
    const Vec2 at = iconInPanel(n);
    return imageView(name + std::to_string(n))
        .size(110, 130)
        .pos(at.x, at.y)
        .visible(false)
        .child(imageView("IconImg").size(84, 84).adapt(false).pos(55, 78))
        .child(text("NameText", "").pos(55, 14));
}

// The grouping fixture: the list strip along the bottom, the group areas side by
// side above it, each panel 1280 x 720 at the origin.
constexpr float kAreaBottom = 220.f, kAreaHeight = 440.f;
// Splits the 1280 width evenly and trims 5 from each side, which leaves a gap of 10 between
// neighbours that belongs to no group. Group 2 of 4 starts at x = 325 and is 310 wide; every area
// reaches from y = 220 to 660.
Rect groupArea(int groups, int group)
{
    const float width = 1280.f / static_cast<float>(groups);
    return Rect(width * static_cast<float>(group - 1) + 5.f, kAreaBottom, width - 10.f, kAreaHeight);
}

// Three seats to a row, filled from the top. In group 1 of 4, seat 5 is column 1, row 1 and lies
// at (160, 530). Five rows fit the area's height; the row then wraps, so seat 16 lies exactly on
// seat 1.
Vec2 seatIn(const Rect& area, int seat)
{
    const int column = (seat - 1) % 3, row = (seat - 1) / 3;
    const float step = area.size.width / 3.f;
    return Vec2(area.origin.x + step * (static_cast<float>(column) + 0.5f),
                area.getMaxY() - 40.f - 90.f * static_cast<float>(row % 5));
}

// Adds the entry to the caller's map only; the caller writes the plist once all animations are in.
// The pictures are numbered from 1 to match "Begin", for example "fix/Sail/Sail1.png" to
// "Sail3.png".
void writeFrames(cbtest::ProgramFolder& folder, ValueMap& animations, const std::string& name, int frames)
{
    ValueMap entry;
    entry["Frames"] = Value(frames);
    entry["Begin"] = Value(1);
    entry["Delay"] = Value(0.1);
    entry["Loop"] = Value(1);
    animations[name] = Value(entry);
    for (int i = 1; i <= frames; ++i)
        cbtest::writePNG(folder, "fix/" + name + "/" + name + std::to_string(i) + ".png", 8, 8);
}

} // namespace

std::string joined(const std::vector<std::string>& items)
{
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
    return out;
}

// Above both lists, whose panels end at y = 550.
const Vec2 kNowhere(640.f, 650.f);
// Inside the 160 high strip, but well to the right of the last list position at x = 650.
const Vec2 kListStrip(1200.f, 40.f);

// Adding the panel's position works because the panel is placed by its lower left corner. Icon 6
// lies at (220, 325).
Vec2 unsignedIconAt(int n)
{
    return Vec2(kUnsignedX, kListY) + iconInPanel(n);
}

Vec2 shipIconAt(int n)
{
    return Vec2(kShipX, kListY) + iconInPanel(n);
}

Vec2 groupAreaCentre(int groups, int group)
{
    const Rect area = groupArea(groups, group);
    return Vec2(area.getMidX(), area.getMidY());
}

void ScreenTest::SetUp()
{
    for (const char* file : {"csb/Tips.csb", "csb/LoadingLayer.csb", "csb/Panels.csb"})
        ASSERT_TRUE(FileUtils::getInstance()->isFileExist(kRes + file)) << "no shipped " << file;
    // The earliest folder with a match wins, so the plists written to "fix/" come before shipped
    // ones of the same name.
    folder.setSearchPaths({"fix/", kRes + "csb/", kRes, kRes + "sound/"});

    ValueMap animations;
    writeFrames(folder, animations, "Balloon", 3);
    writeFrames(folder, animations, "Sail", 3);
    writeFrames(folder, animations, "SeaWave2", 3);
    folder.writePlist("fix/Animations.plist", animations);
    ValueMap perload;
    perload["Sign"] = Value(ValueVector{Value("Balloon"), Value("Sail"), Value("SeaWave2")});
    folder.writePlist("fix/Perload.plist", perload);
    ValueMap strings;
    strings["GroupStr1"] = Value("Some pupils have no group yet. Go on?");
    folder.writePlist("fix/Strings.plist", strings);

    // A head icon of 60 x 70, so that icons on neighbouring seats do not overlap.
    LayoutBuilder(panel("Head1", 60, 70)
                      .child(imageView("HeadImg").size(40, 40).adapt(false).pos(30, 42))
                      .child(imageView("IconFrame").size(50, 50).adapt(false).pos(30, 42))
                      .child(text("NameText", "").pos(30, 8)))
        .registerAs("Head1.csb");

    // CommonTools and the audio manager are singletons, so an earlier test's pupils, groups, entry
    // mode or music could leak in. The audio records are cleared last, after the music is stopped,
    // so that counts start from zero.
    CommonTools* tools = CommonTools::getInstance();
    tools->students.clear();
    tools->groupCount = 0;
    tools->groupScores = {};
    tools->sceneEntryMode = SceneEntryMode::Sequence;
    AudioManager::getInstance()->stopMusic();
    audio->clearRecords();
}

// Runs even when an assertion in SetUp failed. Removing the layouts and the draw source keeps them
// from reaching the next test.
void ScreenTest::TearDown()
{
    for (const char* file : {"Head1.csb", "SignScene.csb", "GroupScene.csb"}) CSLoader::unregisterLayout(file);
    CommonTools::setDrawSourceForTests(nullptr);
    CommonTools* tools = CommonTools::getInstance();
    tools->students.clear();
    tools->groupCount = 0;
    tools->groupScores = {};
    tools->sceneEntryMode = SceneEntryMode::Sequence;
}

void ScreenTest::useShippedContent()
{
    // The registered layouts have to go, since they stand under the same names as the shipped
    // files.
    for (const char* file : {"Head1.csb", "SignScene.csb", "GroupScene.csb"}) CSLoader::unregisterLayout(file);
    for (const char* file : {"csb/SignScene.csb", "csb/GroupScene.csb", "csb/Head1.csb", "Plist/Student.plist"})
        ASSERT_TRUE(FileUtils::getInstance()->isFileExist(kRes + file)) << "no shipped " << file;
    // "fix/" is no longer searched, so rosters from writeRosterFile are not found after this call.
    folder.setSearchPaths({kRes + "Plist/", kRes + "csb/", kRes, kRes + "sound/", kRes + "anim/"});
}

// Leaving out "Image5" or "ShipBgImg" also leaves out the eight icons inside it. The buttons lie
// outside both lists, so tapping one does not hit an icon.
void ScreenTest::registerSignLayout(const std::set<std::string>& missing)
{
    const auto has = [&](const std::string& name) { return missing.count(name) == 0; };
    NodeBuilder root = node("SignScene").size(1280, 720);
    root.child(imageView("Backdrop").size(1280, 720).pos(640, 360));
    if (has("Image4")) root.child(imageView("Image4").size(480, 60).pos(280, 600));
    if (has("Image5")) {
        NodeBuilder list = panel("Image5", 480, 300).pos(kUnsignedX, kListY);
        for (int n = 1; n <= 8; ++n) list.child(listIcon("IconFrame", n));
        root.child(list);
    }
    if (has("ShipBgImg")) {
        NodeBuilder ship = panel("ShipBgImg", 480, 300).pos(kShipX, kListY);
        for (int n = 1; n <= 8; ++n) ship.child(listIcon("SignIcon", n));
        root.child(ship);
    }
    if (has("SailImg")) root.child(imageView("SailImg").size(100, 100).pos(1000, 620));
    if (has("EarthPanel")) root.child(panel("EarthPanel", 100, 100).anchor(0.5f, 0.5f).pos(640, 120));
    if (has("WaveImg")) root.child(imageView("WaveImg").size(200, 20).pos(640, 40));
    if (has("BalloonPos")) root.child(node("BalloonPos").pos(400, 680));
    const struct {
        const char* name;
        float x, y;
    } buttons[] = {{"ReturnBtn", 50, 690},       {"OneKeySignBtn", 900, 60}, {"ConfirmBtn", 1180, 60},
                   {"LeftBtn", 100, 200},        {"RightBtn", 460, 200},     {"Sign_Btn_page1", 820, 200},
                   {"Sign_Btn_page2", 1180, 200}};
    for (const auto& b : buttons)
        if (has(b.name)) root.child(button(b.name).size(60, 40).pos(b.x, b.y));
    LayoutBuilder(root).registerAs("SignScene.csb");
}

void ScreenTest::registerGroupLayout(const GroupLayoutOptions& options)
{
    NodeBuilder root = node("GroupScene").size(1280, 720);
    root.child(imageView("Backdrop").size(1280, 720).pos(640, 360));
    root.child(panel("ListPanel", 1280, 160));
    root.child(panel("ListNonePanel", 1280, 160).visible(false));
    for (int n = 1; n <= 4; ++n)
        root.child(node("ListPos" + std::to_string(n)).pos(200.f + 150.f * static_cast<float>(n - 1), 80.f));
    // All three panels cover the whole screen and start hidden. The options' two sets apply to the
    // 4-group panel alone, and independently: a group without its "GroupBg" still gets its seats.
    for (int groups = 2; groups <= 4; ++groups) {
        NodeBuilder groupPanel = panel("GroupPanel" + std::to_string(groups), 1280, 720).visible(false);
        for (int g = 1; g <= groups; ++g) {
            const Rect area = groupArea(groups, g);
            const bool four = groups == 4;
            if (!(four && options.withoutArea.count(g)))
                groupPanel.child(panel("GroupBg" + std::to_string(g), area.size.width, area.size.height)
                                     .pos(area.origin.x, area.origin.y));
            if (four && options.withoutSeats.count(g)) continue;
            for (int s = 1; s <= options.seats; ++s) {
                const Vec2 at = seatIn(area, s);
                // The name joins panel, group and seat without separators: "GroupPos4212" is seat
                // 12 of group 2 in the 4-group panel.
                groupPanel.child(
                    node("GroupPos" + std::to_string(groups) + std::to_string(g) + std::to_string(s)).pos(at.x, at.y));
            }
        }
        root.child(groupPanel);
    }
    // The page texts and page buttons sit at y = 190, between the list strip (up to 160) and the
    // group areas (from 220).
    root.child(text("PageText11", "").pos(1000, 190));
    root.child(text("PageText12", "").pos(1040, 190));
    const struct {
        const char* name;
        float x, y;
    } buttons[] = {{"ReturnBtn", 40, 695},   {"GroupBtn2", 300, 695}, {"GroupBtn3", 380, 695},
                   {"GroupBtn4", 460, 695},  {"RandomBtn", 700, 695}, {"ResetBtn", 780, 695},
                   {"ConfirmBtn", 1220, 695}, {"PageUpBtn", 1100, 190}, {"PageDownBtn", 1180, 190}};
    for (const auto& b : buttons) root.child(button(b.name).size(60, 30).pos(b.x, b.y));
    LayoutBuilder(root).registerAs("GroupScene.csb");
}

ValueMap ScreenTest::pupil(const std::string& name, int sex, const std::string& picture)
{
    ValueMap entry;
    entry["Name"] = Value(name);
    entry["Sex"] = Value(sex);
    entry["HeadImage"] = Value(picture);
    return entry;
}

void ScreenTest::writeRosterFile(const ValueVector& students)
{
    ValueMap file;
    file["Students"] = Value(students);
    folder.writePlist("fix/Student.plist", file);
}

void ScreenTest::writeRoster(int n)
{
    ValueVector students;
    for (int i = 1; i <= n; ++i) {
        char picture[32];
        // Ten pictures take turns: P10 gets Head10.png and P11 starts again with Head01.png. The
        // sex alternates too, 2 for P1 and 1 for P2.
        std::snprintf(picture, sizeof picture, "HeadImage/Head%02d.png", (i - 1) % 10 + 1);
        students.push_back(Value(pupil("P" + std::to_string(i), 1 + i % 2, picture)));
    }
    writeRosterFile(students);
}

// Fills the list in memory without a roster file. Indexes count from 0, seats from 1; a `signedIn`
// above n signs everybody in. After setRoster(5, 2), names(true) gives "P1,P2" and names(false)
// "P3,P4,P5".
void ScreenTest::setRoster(int n, int signedIn)
{
    std::vector<StudentRecord>& students = roster();
    students.clear();
    for (int i = 0; i < n; ++i) {
        StudentRecord student;
        student.name = "P" + std::to_string(i + 1);
        student.index = i;
        student.seatNumber = i + 1;
        student.signedIn = i < signedIn;
        students.push_back(student);
    }
}

std::string ScreenTest::names(bool signedIn)
{
    std::vector<std::string> shown;
    for (const StudentRecord& student : roster())
        if (student.signedIn == signedIn) shown.push_back(student.name);
    return joined(shown);
}

// Pending texture loads are completed before the frames run, then one more frame passes after the
// loading screen has gone. If it never goes, the assertion fails the test and leaves only this
// method.
void ScreenTest::settle()
{
    Director::getInstance()->getTextureCache()->waitForAsyncLoads();
    ASSERT_TRUE(stage.runUntil([] { return SFAnimation::getInstance()->getLoadingLayer() == nullptr; }));
    stage.step();
}

// The screen is already built when the mode is set, so Pushed reaches what it reads from entering
// on, not its create(). The director switches scenes at the next frame; without the step, settle
// could find no loading screen yet and return too early.
void ScreenTest::pushScreen(Scene* screen)
{
    ASSERT_NE(screen, nullptr);
    CommonTools::getInstance()->sceneEntryMode = SceneEntryMode::Pushed;
    Director::getInstance()->pushScene(screen);
    stage.step();
    settle();
}

Scene* ScreenTest::runHub()
{
    Scene* hub = cbtest::ProbeScene::create("hub", &journal);
    stage.run(hub);
    return hub;
}

int ScreenTest::musicPlays() const
{
    int plays = 0;
    for (const auto& play : audio->plays())
        if (play.path == "LoginBg.mp3") ++plays;
    return plays;
}

// An ended play stays in the records, so the path alone is not enough: one of its ids must still
// be live.
bool ScreenTest::musicPlaying() const
{
    for (const auto& play : audio->plays())
        if (play.path == "LoginBg.mp3" && audio->isLive(play.id)) return true;
    return false;
}

} // namespace classroomtest
