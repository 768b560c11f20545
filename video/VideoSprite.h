// One video file played full screen inside the scene graph. libvlc decodes on
// threads of its own straight into the sprite's RGBA frame buffer (already scaled
// to the window's pixel size); the main thread copies that buffer into the
// sprite's texture when it draws, polls the player every frame and reports
// Started, Skipped and Finished to its owner. A touch shows the controls
// (progress slider, pause / resume, skip); they hide again 5 s after the last touch.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "cocos2d.h"
#include "ui/CocosGUI.h"

// libvlc's opaque handles and event record (from <vlc/vlc.h>), declared here so
// that users of the sprite need not see the libvlc headers.
struct libvlc_instance_t;
struct libvlc_media_player_t;
struct libvlc_event_t;

class VideoSprite : public cocos2d::Sprite {
public:
    enum class VideoEnumType : int { Started = 0, Skipped = 1, Finished = 2 };
    using VideoCallback = std::function<void(VideoEnumType)>;

    // Null only when the engine's sprite init fails.
    static VideoSprite* create(const std::string& path);

    ~VideoSprite() override;
    void onEnter() override;
    void draw(cocos2d::Renderer* renderer, const cocos2d::Mat4& transform, uint32_t flags) override;
    void update(float dt) override;

    virtual bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);
    virtual void onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event);

    // Creates the libvlc instance and player and hands them the frame buffer. Runs
    // once (from onEnter or play); a failure reports Finished once and leaves the
    // sprite inert.
    void initVlc();
    // Opens the path and starts playback. Does nothing once set-up has failed or
    // the video was skipped.
    void play();

    void onSliderEvent(cocos2d::Ref* sender, cocos2d::ui::Slider::EventType type);
    void onPause();
    void onResume();
    void onJump();

    // The owner's event sink; may be empty.
    VideoCallback videoCallback;

    // ---- inspection (tests, diagnostics) ----
    int getPixelWidth() const { return _pixelWidth; }
    int getPixelHeight() const { return _pixelHeight; }
    bool areControlsShown() const { return _controlsShown; }
    bool isSeeking() const { return _seeking; }
    bool hasPlayer() const { return _player != nullptr; }
    bool hasFailed() const { return _failed; }
    cocos2d::LayerColor* getControlLayer() const { return _controlLayer; }
    cocos2d::ui::Slider* getSlider() const { return _slider; }
    cocos2d::ui::Button* getPauseButton() const { return _pauseButton; }
    cocos2d::ui::Button* getResumeButton() const { return _resumeButton; }
    cocos2d::ui::Button* getSkipButton() const { return _skipButton; }
    // Decoded pictures copied into the texture, and pictures the decoder wrote that
    // were overwritten before any draw copied them.
    uint64_t getFramesUploaded() const { return _framesUploaded; }
    uint64_t getFramesDropped() const;

    // The tag of the pending hide of the controls.
    static constexpr int HideActionTag = 101;
    // libvlc's end-reached and error events.
    static constexpr int EndReachedEvent = 265;
    static constexpr int EncounteredErrorEvent = 266;

    // Decoder-thread callbacks handed to libvlc (opaque = the sprite).
    static void* lockCallback(void* opaque, void** planes);
    static void unlockCallback(void* opaque, void* picture, void* const* planes);
    static void displayCallback(void* opaque, void* picture);
    static void eventCallback(const libvlc_event_t* event, void* opaque);

    VideoSprite();

protected:
    // The frame buffer's lock. libvlc may call the lock and unlock callbacks of one
    // picture on different threads of its own, which a std::mutex does not allow;
    // this lock may be released by any thread.
    class FrameLock {
    public:
        void lock()
        {
            std::unique_lock<std::mutex> guard(_mutex);
            _released.wait(guard, [this] { return !_held; });
            _held = true;
        }
        void unlock()
        {
            {
                std::lock_guard<std::mutex> guard(_mutex);
                _held = false;
            }
            _released.notify_one();
        }

    private:
        std::mutex _mutex;
        std::condition_variable _released;
        bool _held = false;
    };

    bool initWithPath(const std::string& path);
    void initControls();
    void report(VideoEnumType type);
    // Ends the decoder side: stops and releases the player, releases the instance.
    void releaseVlc();
    void startHideTimer();

    libvlc_instance_t* _instance = nullptr;
    libvlc_media_player_t* _player = nullptr;
    std::vector<uint8_t> _frameBuffer;
    cocos2d::Size _pixelSize;
    int _pixelWidth = 0;
    int _pixelHeight = 0;
    cocos2d::EventListenerTouchOneByOne* _touchListener = nullptr;
    std::string _path;
    std::atomic<bool> _ended{false};
    cocos2d::ui::Slider* _slider = nullptr;
    cocos2d::ui::Button* _pauseButton = nullptr;
    cocos2d::ui::Button* _resumeButton = nullptr;
    cocos2d::ui::Button* _skipButton = nullptr;
    cocos2d::LayerColor* _controlLayer = nullptr;
    bool _controlsShown = false;
    bool _seeking = false;
    std::atomic<bool> _firstFrameShown{false};
    bool _startPending = true;
    mutable FrameLock _frameLock;

    // Set-up ran; set-up failed (the sprite stays inert); Finished was reported;
    // the video was skipped.
    bool _vlcInitDone = false;
    bool _failed = false;
    bool _finishReported = false;
    bool _skipped = false;
    // Pictures written by the decoder (under the frame lock) and the count at the
    // last copy into the texture.
    uint64_t _framesWritten = 0;
    uint64_t _framesCopied = 0;
    uint64_t _framesUploaded = 0;
    uint64_t _framesLost = 0;
    cocos2d::Texture2D* _frameTexture = nullptr;
};
