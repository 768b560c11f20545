// What the resource overview and the lecture management screen share: which
// lectures a download button queues, the start of a grade's queue, the
// catalogue's callbacks, and the texts and bars of their layouts.
#pragma once

#include <functional>
#include <string>

#include "classroom/GradeScene.h"
#include "cocos2d.h"

class LifeToken;

namespace resourcescreens {

// The sound of the screens' buttons, and the music they ask for.
extern const char* const kClickSound;
extern const char* const kMusic;

// "%d%d%.2d" of grade, stage and lecture.
std::string lessonIdOf(int grade, int stage, int lecture);

// Whether a download button may queue the lecture: the server offers it (a url),
// its state is None (not queued, downloading or finished in this run) and this
// program can play it (its version). With passOverPresent, also not when it is
// present on this computer (its lesson file and a hashed row).
bool mayQueue(const std::string& lessonId, bool passOverPresent);
// Queues the lecture: appended to its grade's queue, state Waiting.
void queue(const std::string& lessonId);
// Starts the grade's queue when the grade has no running download.
void startGradeWhenFree(int grade);

// The catalogue's three callbacks, each bound through the token: once its owner
// is gone they do nothing.
void setCallbacks(const LifeToken& life, std::function<void(const std::string&)> progress,
                  std::function<void(const std::string&, const std::string&)> finished,
                  std::function<void(const std::string&)> unpackFailed);
// All three empty.
void clearCallbacks();

// The init of both screens: the scene's own init (engine init, initData, initUI)
// with "LoginBg.mp3" as music when none plays, then the screen's three report
// handlers as the catalogue's callbacks, bound through the screen's token.
template <class Screen>
bool initScreen(Screen& screen, const LifeToken& life)
{
    if (!GradeScene::initWithLoginMusic(screen)) return false;
    setCallbacks(
        life, [&screen](const std::string& id) { screen.onDownloadProgress(id); },
        [&screen](const std::string& id, const std::string& zip) { screen.onDownloadFinished(id, zip); },
        [&screen](const std::string& id) { screen.onUnpackFailed(id); });
    return true;
}

// A text of "Strings.plist".
std::string text(const std::string& key);
// The text "name" under the parent gets the string; a missing node is passed over.
void setText(cocos2d::Node* parent, const std::string& name, const std::string& value);
// The loading bar "LoadingBar" under the parent gets the percent; a missing bar
// is passed over.
void setBar(cocos2d::Node* parent, float percent);

} // namespace resourcescreens
