// What one movie's player shares with the sprite that shows it: the libvlc
// handles once the worker has made them, the decoder's flags, and the hand-over
// of decoded pictures without a copy.
//
// Three buffers of width x height x 4 bytes take turns. libvlc's decoder writes
// a picture into the one it was given; when libvlc displays that picture it
// becomes the ready picture and the decoder gets the other free buffer. The main
// thread exchanges the ready picture with the texture's pixels (the texture's
// old buffer is free again), so the renderer's upload of the texture is the only
// copy of a picture. The lock is held only while buffer handles change hands,
// never while a picture is written or uploaded. A newer picture that replaces a
// ready one nobody took counts as lost.
//
// The sprite and the player's jobs on the worker share the object, so the buffers
// stay until the player has been stopped: the decoder never writes into freed memory.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

struct libvlc_instance_t;
struct libvlc_media_player_t;

namespace cocos2d {
class Texture2D;
}

class VideoPlayback {
public:
    enum class SetUp { Pending, Ready, Failed };

    VideoPlayback(int width, int height);
    VideoPlayback(const VideoPlayback&) = delete;
    VideoPlayback& operator=(const VideoPlayback&) = delete;

    int width() const { return _width; }
    int height() const { return _height; }

    // ---- the worker ----
    // The buffers (tens of megabytes for a full-screen picture: not on the main thread).
    void allocate();
    // The outcome of the set-up: Ready with both handles, Failed otherwise (the
    // handles given are kept for the release all the same).
    void finishSetUp(libvlc_instance_t* instance, libvlc_media_player_t* player);
    // Hands the handles over for their release; they are null here afterwards.
    void takeHandles(libvlc_instance_t*& instance, libvlc_media_player_t*& player);

    // ---- libvlc's decoder threads ----
    // The buffer the next picture is written into.
    void* lockPicture();
    // The picture written since the last lock is shown now: it becomes the ready one.
    void pictureDisplayed();
    void endReached() { _ended.store(true, std::memory_order_release); }

    // ---- the main thread ----
    SetUp setUpState() const { return _setUp.load(std::memory_order_acquire); }
    // Valid once the set-up is Ready.
    libvlc_instance_t* instance() const { return _instance; }
    libvlc_media_player_t* player() const { return _player; }
    bool ended() const { return _ended.load(std::memory_order_acquire); }
    bool firstPictureShown() const { return _firstShown.load(std::memory_order_acquire); }
    // Gives the newest ready picture to the texture: a texture not made yet is made
    // from the picture's buffer (and retained for the caller); an existing one
    // exchanges its pixels with it. False when no picture came since the last call.
    bool present(cocos2d::Texture2D*& texture);
    // Pictures libvlc displayed, and those replaced before present took them.
    uint64_t delivered() const;
    uint64_t lost() const;

private:
    const int _width;
    const int _height;
    std::atomic<SetUp> _setUp{SetUp::Pending};
    libvlc_instance_t* _instance = nullptr;
    libvlc_media_player_t* _player = nullptr;
    std::atomic<bool> _ended{false};
    std::atomic<bool> _firstShown{false};

    mutable std::mutex _mutex;
    std::vector<uint8_t> _writing;  // the decoder's
    std::vector<uint8_t> _ready;    // the newest shown picture when _hasReady, else free
    std::vector<uint8_t> _spare;    // becomes the texture's first pixels' replacement
    bool _locked = false;           // a picture was written since the last display
    bool _hasReady = false;
    uint64_t _delivered = 0;
    uint64_t _lost = 0;
};
