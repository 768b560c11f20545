// A test double of libvlc: the same C functions the video sprite calls, with no
// decoding. Tests make creation fail, drive the player's lock / unlock / display
// callbacks and its events from a real second thread (the "decoder"), and read
// back what the player was asked to do.
#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace fakevlc {

struct Options {
    bool failNew = false;      // libvlc_new returns null
    bool failPlayer = false;   // libvlc_media_player_new returns null
    bool failMedia = false;    // libvlc_media_new_path returns null
    bool holdNew = false;      // libvlc_new waits for releaseNew (or 20 s, then fails the record's check)
    int64_t lengthMs = 10000;  // what get_length reports once playing (0 = unknown)
    int64_t frameMs = 40;      // play time one delivered picture stands for
};

struct Record {
    int instancesCreated = 0, instancesReleased = 0;  // libvlc_new, and instances freed (last reference gone)
    int instanceRetains = 0;                          // libvlc_retain calls
    int playersCreated = 0, playersReleased = 0;
    int mediaCreated = 0, mediaReleased = 0;
    int playCalls = 0, pauseCalls = 0, setPauseCalls = 0, stopCalls = 0;
    std::vector<float> positions;   // set_position arguments, in order
    std::vector<std::string> paths; // media_new_path arguments, in order
    std::string chroma;             // the last set_format
    unsigned width = 0, height = 0, pitch = 0;
    std::vector<int> attachedEvents; // event types attached on the last player
    // The threads that made the slow calls (a default id: never made).
    std::thread::id newThread, playerThread, stopThread;
    bool heldTooLong = false;  // holdNew was never released
};

// Forgets everything (options back to their defaults). Every player and instance
// the previous test made must have been released.
void reset();
Options& options();
Record record();
// Players alive now; instances alive now, and their references added up.
int livePlayers();
int liveInstances();
int instanceReferences();
// Lets a held libvlc_new go on.
void releaseNew();

// On the newest live player's decoder thread: `count` pictures, each lock, fill
// every pixel with `rgba` (bytes R, G, B, A), unlock, display. Waits for them.
// Returns how many were delivered: none when nothing plays (no player, no media,
// stopped or paused).
int deliverFrames(int count, uint32_t rgba = 0xff0000ffu);
// Sends a player event (libvlc's number, e.g. 265 end reached, 266 error) from the
// decoder thread and waits for it.
bool fireEvent(int type);
// The player's current time in milliseconds (what get_time reports).
void setTimeMs(int64_t ms);
int64_t timeMs();

// Background delivery: `count` pictures at `fps` (0: as fast as possible), then
// the end event, all from the decoder thread, without waiting. Returns false when
// nothing plays.
bool stream(int count, double fps, uint32_t rgba = 0xff808080u);
// The same with numbered pictures: picture n (from 1) has every pixel
// numberedPixel(n).
bool streamNumbered(int count, double fps);
constexpr uint32_t numberedPixel(uint32_t n) { return (n & 0xffffffu) << 8 | 0xffu; }
// Pictures the decoder thread has delivered on the newest player (lock to display).
int delivered();

// The decoder locks a picture, writes its top half and stops there until the
// player is stopped; then it writes the rest and unlocks (libvlc's stop waits for
// the picture in progress). Returns once the top half is written; false when
// nothing plays.
bool holdInsidePicture(uint32_t rgba = 0x00ff00ffu);

} // namespace fakevlc
