// The application-wide classroom state (roster, groups, group scores, how the
// roll-call and grouping screens were opened, the lesson hub's two bars) and the
// program's stateless helpers: texts, colours, the clock and random draws,
// property lists, files, the lecture version check and the update-tool launch.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cocos2d.h"

#include "CourseRecord.h"

class NavLayer;
class FuncBtnLayer;

// One student of the roster.
struct StudentRecord {
    int iconTag = 0;          // tag given to the student's head icons
    int group = 0;            // 1 to 4; 0 = not in a group
    std::string name;         // "Name" of the roster file
    int sex = 0;              // "Sex" of the roster file
    std::string headImage;    // "HeadImage" of the roster file
    int classScore = 0;       // stars given on the scoreboard
    int index = 0;            // position in the roster file, from 0
    int seatNumber = 0;       // index + 1; unique within the roster
    bool signedIn = false;    // signed in at this lesson's roll call
    int gameScore = 0;        // score of the last mini-game round
    int bestTime = 0;         // best mini-game time in whole seconds; 0 = none yet
};

// The orders of CommonTools::sortStudents.
enum class StudentSortOrder : int {
    GameScoreAscending = 1,
    GameScoreDescending = 2,
    BestTimeAscending = 3,
    BestTimeDescending = 4,
};

// How the roll-call and grouping screens were opened.
enum class SceneEntryMode : int {
    Sequence = 0,  // on the lesson road: leaving replaces the screen by the next one
    Pushed = 3,    // pushed over the lesson hub: leaving pops it
};

class CommonTools : public cocos2d::Ref {
public:
    // Created on first use with every field empty or zero, kept until the process ends.
    static CommonTools* getInstance();
    bool init();

    // ---- classroom state ----
    std::vector<StudentRecord> students;
    int groupCount = 0;
    std::array<int, 4> groupScores{};  // index = group - 1
    SceneEntryMode sceneEntryMode = SceneEntryMode::Sequence;
    NavLayer* navLayer = nullptr;          // set by the lesson hub
    FuncBtnLayer* funcBtnLayer = nullptr;  // set by the lesson hub

    // Stable bubble sort of `students` in place; any other order than 1 to 4
    // leaves the list as it is.
    void sortStudents(StudentSortOrder order);
    // When the roster is empty, reads it from the "Students" array of
    // "Student.plist": one record per element in order, every field zero, false
    // or empty but "Name", "Sex", "HeadImage", index i and seat number i + 1 (a
    // missing file or key gives an empty roster). True when it read the file,
    // false when the roster was kept. The roll call calls it; hosts of the game
    // frame without a roll call call it themselves.
    bool loadRosterIfEmpty();

    // ---- texts, colours, clock ----
    // Appends the non-empty pieces of `text` between occurrences of `separator`
    // (leading separator characters are skipped). The list is not emptied first.
    static void splitString(const std::string& text, std::vector<std::string>& out, const std::string& separator);
    // The same split, each piece read like atoi.
    static void splitToInts(const std::string& text, std::vector<int>& out, const std::string& separator);
    // The engine's gettimeofday as seconds * 1000000 + microseconds.
    static int64_t getCurrentMicroseconds();
    // 1 to 8 in order.
    static std::vector<int> makeNumberList();
    // Red, green and blue from the hexadecimal pairs at 0-1, 2-3 and 4-5; a pair
    // that is missing or not hexadecimal gives 0.
    static cocos2d::Color3B hexToColor3B(const std::string& text);

    // ---- random draws ----
    // One draw in 0..32767: the generator is seeded with the low 32 bits of
    // getCurrentMicroseconds, then one number is taken. Every draw of the program
    // goes through here.
    static int drawRandom();
    // An index into n entries from one draw: the integer part of
    // draw / 32767 * 1000000 (single precision), modulo n. 0 when n < 1.
    static int drawIndex(int n);
    // The index drawIndex makes of a given draw (taken to 15 bits first).
    static int indexFromDraw(int draw, int n);
    // Replaces the draw with a source of its own (its values taken to 15 bits);
    // an empty function restores the seeded generator.
    static void setDrawSourceForTests(std::function<int()> source);

    // ---- property lists (each read afresh) ----
    // The file as a dictionary when it exists (through the search paths), else empty.
    // A missing file is logged (once: see logOnce).
    static cocos2d::ValueMap readPlist(const std::string& file);
    // The entry under `key` as a dictionary, an array or a text (numbers as their
    // text); empty when the file or the key is missing or of another kind.
    static cocos2d::ValueMap getPlistValueMap(const std::string& file, const std::string& key);
    static cocos2d::ValueVector getPlistValueVector(const std::string& file, const std::string& key);
    static std::string getPlistString(const std::string& file, const std::string& key);
    // The map's entry under `key`; the null value when there is none.
    static const cocos2d::Value& entryOf(const cocos2d::ValueMap& map, const std::string& key);

    // ---- files ----
    // Logs the line unless it was logged before under the resource root and search
    // paths in force: for a missing file that the program reads again at every use.
    static void logOnce(const std::string& line);
    // folder + file exists; with the empty folder the name goes through the search paths.
    static bool isFileExist(const std::string& file, const std::string& folder = "");
    // Removes folder + file; the empty folder means the network resource folder.
    static bool removeFile(const std::string& file, const std::string& folder = "");
    // The lesson file lesson id + ".plist" is in the network resource folder and the
    // local database's row of the lecture (LocalStorage::getCourseData with the keys
    // of splitLessonId) has a non-empty hash.
    static bool isLessonDownloaded(const std::string& lessonId);
    // The keys of a lesson id's row in the local database: the grade is the number in
    // the first character, the lecture number (stage * 100 + lecture) the number in
    // the next at most three characters, each read like atoi. "1205" gives 1 and 205.
    static void splitLessonId(const std::string& lessonId, int& gradeId, int& lectureId);

    // ---- version check and update ----
    // A lecture of the dotted `version` is not newer than "Configs.plist" "Version".
    // A local part that is missing counts as 0.
    static bool isVersionSupported(const std::string& version);
    // The message box "Str_SysUpdate"; its "Button2" runs launchUpdater, "Button1"
    // only closes it.
    static void showUpdatePrompt();
    // Starts "OrvintaWinUpdate.exe" from the program's own folder, detached and
    // without arguments, then ends the program (also when the start failed).
    static void launchUpdater();

private:
    CommonTools() = default;
};
