// The full-screen layer that plays the numbered videos of a ProcedureRecord one
// after another over a darkened loading background, then replaces itself by the
// next scene, pops back to the screen that pushed it, or stays on the last
// picture. It is built only by the by-name switch, as the child of a wrapper scene.
// A video is looked up through the search paths, then in the movie cache folder
// "<writable>/mp4/".
#pragma once

#include <functional>
#include <map>
#include <string>

#include "cocos2d.h"

#include "app/ProcedureManager.h"
#include "video/VideoSprite.h"

class VideoScene : public cocos2d::Layer, public ProcedureManager {
public:
    // Null when the engine's layer init fails. The record may be null and may go
    // away after the call: everything needed is copied.
    static VideoScene* create(const ProcedureRecord* record);
    bool init(const ProcedureRecord* record);

    // Starts the entry with order number 1, when there is one.
    void onEnter() override;
    // Removes the current sprite, which stops its player.
    void onExit() override;

    // "Loading/Loading_Bg.jpg" stretched to the visible size, centred.
    void showLoadingBackground();
    // Plays one entry: through the search paths, else from the movie cache; an
    // empty or missing path skips to the next entry (a missing one first prunes
    // the cache of that movie's other versions).
    void playVideo(const std::string& path);
    // After 0.5 s, unless a sprite is already current, a VideoSprite for the path
    // at the window centre, added and started.
    void startVideo(const std::string& path);
    // Plays the entry of the current order number; true when there is none left
    // (a gap in the numbering ends the list).
    bool playNext();
    // Started: nothing. Skipped and Finished: the next entry, or the end of the list.
    void onVideoEvent(VideoSprite::VideoEnumType event);
    // Removes every cached movie whose name starts with the part of fileName
    // before its first "_", followed by "_" (and is longer than that prefix).
    void removeOldVideos(const std::string& fileName);

    // The path split on "/" with empty parts dropped, joined by "\".
    static std::string toWindowsPath(const std::string& path);
    // The path as the video player takes it on this platform: toWindowsPath where
    // the native separator is "\", the path itself elsewhere.
    static std::string toPlayerPath(const std::string& path);
    // The writable folder followed by "mp4/".
    static std::string movieCacheFolder();

    VideoSprite* getCurrentSprite() const { return currentSprite; }
    int getCurrentOrder() const { return currentOrder; }
    const std::map<int, std::string>& getVideos() const { return videos; }
    const std::string& getNextProcedure() const { return nextProcedure; }
    int getEndAction() const { return endAction; }

protected:
    VideoScene() = default;

    VideoSprite* currentSprite = nullptr;
    std::map<int, std::string> videos;
    int currentOrder = 1;
    std::string nextProcedure;
    int endAction = 0;
    std::function<void()> endCallback;

private:
    // The delayed part of startVideo.
    void launchSprite(const std::string& path);
    // Takes the current sprite off the scene; it is deleted at the end of the
    // frame, so a sprite whose own handler reported the event that led here is
    // not destroyed under that handler.
    void dropCurrentSprite();
    // An event of the given sprite; events of sprites that are no longer current
    // are ignored, and events reported while a sprite is being added and started
    // are handled once that is done.
    void onSpriteEvent(VideoSprite* sprite, VideoSprite::VideoEnumType event);
    void endOfList();

    VideoSprite* launching = nullptr;
    bool launchFinished = false;
};
