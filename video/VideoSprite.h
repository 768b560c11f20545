// One video file played full screen inside the scene graph. libvlc decodes on
// threads of its own straight into RGBA buffers of the window's pixel size (see
// VideoPlayback); the main thread hands each new picture to the sprite's texture
// without copying it, so the renderer's upload is the picture's only copy. The
// sprite polls the player every frame and reports Started, Skipped and Finished to
// its owner. A touch shows the controls (progress slider, pause / resume, skip);
// they hide again 5 s after the last touch.
//
// libvlc's slow calls never run on the main thread: the process's one libvlc
// instance is made at start-up on VlcHost's worker, which also makes the player
// and later stops and releases it. Until the player is there the sprite waits,
// polling once per frame, and starts playing as soon as it is.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "cocos2d.h"
#include "ui/CocosGUI.h"

// libvlc's opaque handles and event record (from <vlc/vlc.h>), declared here so
// that users of the sprite need not see the libvlc headers.
struct libvlc_instance_t;
struct libvlc_media_player_t;
struct libvlc_event_t;
class VideoPlayback;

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

    // Asks the worker for the player, drawing into this sprite's pictures, with a
    // reference to the process's libvlc instance. Runs once (from onEnter or play)
    // and returns at once; the sprite takes the player on a later frame. A failed
    // set-up reports Finished once (on that frame) and leaves the sprite inert.
    void initVlc();
    // Opens the path and starts playback, at once when the player is there, else
    // as soon as it is. Does nothing once set-up has failed, the video ended or was
    // skipped.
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
    // The set-up was asked for and its player is not there yet.
    bool isSettingUp() const { return _setUpPending; }
    bool hasFailed() const { return _failed; }
    cocos2d::LayerColor* getControlLayer() const { return _controlLayer; }
    cocos2d::ui::Slider* getSlider() const { return _slider; }
    cocos2d::ui::Button* getPauseButton() const { return _pauseButton; }
    cocos2d::ui::Button* getResumeButton() const { return _resumeButton; }
    cocos2d::ui::Button* getSkipButton() const { return _skipButton; }
    // Decoded pictures handed to the texture, and pictures the decoder showed
    // that a newer one replaced before the main thread took them.
    uint64_t getFramesUploaded() const { return _framesUploaded; }
    uint64_t getFramesDropped() const;
    // The texture the pictures go to; null until the first picture.
    cocos2d::Texture2D* getFrameTexture() const { return _frameTexture; }

    // The tag of the pending hide of the controls.
    static constexpr int HideActionTag = 101;
    // libvlc's end-reached and error events.
    static constexpr int EndReachedEvent = 265;
    static constexpr int EncounteredErrorEvent = 266;

    // Decoder-thread callbacks handed to libvlc (opaque = the sprite's VideoPlayback,
    // which outlives the sprite until the player is stopped).
    static void* lockCallback(void* opaque, void** planes);
    static void unlockCallback(void* opaque, void* picture, void* const* planes);
    static void displayCallback(void* opaque, void* picture);
    static void eventCallback(const libvlc_event_t* event, void* opaque);

    VideoSprite();

protected:
    bool initWithPath(const std::string& path);
    void initControls();
    void report(VideoEnumType type);
    // Takes the player once the worker has made it; false while it is not there yet.
    bool takePlayer();
    // Opens the path and starts the player.
    void startPlayback();
    // The newest decoded picture goes to the texture.
    void presentPicture();
    // Ends the decoder side: the worker stops and releases the player and gives
    // back the instance reference; the handles are null at once.
    void releaseVlc();
    void startHideTimer();

    libvlc_instance_t* _instance = nullptr;
    libvlc_media_player_t* _player = nullptr;
    // The pictures, the decoder's flags and the handles, shared with the worker.
    std::shared_ptr<VideoPlayback> _playback;
    cocos2d::Size _pixelSize;
    int _pixelWidth = 0;
    int _pixelHeight = 0;
    cocos2d::EventListenerTouchOneByOne* _touchListener = nullptr;
    std::string _path;
    cocos2d::ui::Slider* _slider = nullptr;
    cocos2d::ui::Button* _pauseButton = nullptr;
    cocos2d::ui::Button* _resumeButton = nullptr;
    cocos2d::ui::Button* _skipButton = nullptr;
    cocos2d::LayerColor* _controlLayer = nullptr;
    bool _controlsShown = false;
    bool _seeking = false;
    // Set once the first picture was shown; read from the player's flag.
    bool _firstFrameShown = false;
    bool _startPending = true;

    // Set-up asked for; its player not there yet; play asked for; set-up failed
    // (the sprite stays inert); Finished was reported; the video was skipped.
    bool _vlcInitDone = false;
    bool _setUpPending = false;
    bool _playRequested = false;
    bool _failed = false;
    bool _finishReported = false;
    bool _skipped = false;
    uint64_t _framesUploaded = 0;
    // Pictures lost by a player already released.
    uint64_t _framesLost = 0;
    cocos2d::Texture2D* _frameTexture = nullptr;
};
