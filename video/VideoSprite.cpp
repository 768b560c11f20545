#include "video/VideoSprite.h"

#include <cmath>
#include <cstring>
#include <new>

#include <vlc/vlc.h>

#include "video/VideoPlayback.h"
#include "video/VlcHost.h"

USING_NS_CC;

static_assert(VideoSprite::EndReachedEvent == libvlc_MediaPlayerEndReached, "libvlc's end-reached event number");
static_assert(VideoSprite::EncounteredErrorEvent == libvlc_MediaPlayerEncounteredError,
              "libvlc's error event number");

VideoSprite::VideoSprite() = default;

VideoSprite* VideoSprite::create(const std::string& path)
{
    auto* sprite = new (std::nothrow) VideoSprite();
    if (sprite && sprite->initWithPath(path)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

bool VideoSprite::initWithPath(const std::string& path)
{
    if (!Sprite::init()) return false;
    _path = path;
    auto* director = Director::getInstance();
    setContentSize(director->getWinSize());
    _pixelSize = Size(_contentSize.width * director->getContentScaleFactor(),
                      _contentSize.height * director->getContentScaleFactor());
    // Whole pixels, and never a zero-sized (or absurd) picture for libvlc.
    auto whole = [](float v) {
        if (!(v >= 1.f)) return 1;
        if (v > 16384.f) return 16384;
        return static_cast<int>(v);
    };
    _pixelWidth = whole(_pixelSize.width);
    _pixelHeight = whole(_pixelSize.height);
    // The movie is opaque and covers the window: it replaces what lies under it.
    setBlendFunc(BlendFunc::DISABLE);

    initControls();

    _touchListener = EventListenerTouchOneByOne::create();
    _touchListener->setSwallowTouches(false);
    _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener, this);
    return true;
}

void VideoSprite::initControls()
{
    const Size size = _contentSize;
    _controlLayer = LayerColor::create(Color4B(0, 0, 0, 0), size.width, size.height);
    _controlLayer->setAnchorPoint(Vec2::ZERO);
    _controlLayer->setPosition(Vec2::ZERO);
    _controlLayer->setVisible(false);
    addChild(_controlLayer);

    auto* bar = ui::ImageView::create("video/loadingbg.png", ui::Widget::TextureResType::LOCAL);
    const Size barSize = bar->getContentSize();
    if (barSize.width > 0.f) bar->setScale(Director::getInstance()->getVisibleSize().width / barSize.width);
    bar->setPosition(Vec2(size.width * 0.5f, barSize.height * 0.7f));
    _controlLayer->addChild(bar);

    _slider = ui::Slider::create();
    _slider->loadBarTexture("video/loading.png");
    _slider->loadProgressBarTexture("video/loading1.png");
    _slider->loadSlideBallTextures("video/loadbutton.png", "video/loadbutton.png", "video/loadbutton.png");
    _slider->setMaxPercent(100);
    _slider->setPosition(Vec2(barSize.width * 0.5f, barSize.height * 0.57f));
    _slider->addEventListener([this](Ref* sender, ui::Slider::EventType type) { onSliderEvent(sender, type); });
    bar->addChild(_slider);

    const Vec2 centre(size.width * 0.5f, size.height * 0.5f);
    _pauseButton = ui::Button::create("video/pasue.png", "video/pasue.png", "video/pasue.png");
    _pauseButton->setScale(1.f);
    _pauseButton->setPosition(centre);
    _pauseButton->addClickEventListener([this](Ref*) { onPause(); });
    _controlLayer->addChild(_pauseButton);

    _resumeButton = ui::Button::create("video/resume.png", "video/resume.png", "video/resume.png");
    _resumeButton->setScale(1.f);
    _resumeButton->setPosition(centre);
    _resumeButton->setVisible(false);
    _resumeButton->addClickEventListener([this](Ref*) { onResume(); });
    _controlLayer->addChild(_resumeButton);

    _skipButton = ui::Button::create("video/jump.png", "video/jump.png", "video/jump.png");
    _skipButton->setScale(1.f);
    _skipButton->setColor(Color3B(130, 130, 130));
    _skipButton->setAnchorPoint(Vec2(1.f, 1.f));
    _skipButton->setPosition(Vec2(size.width - 30.f, size.height - 30.f));
    _skipButton->addClickEventListener([this](Ref*) { onJump(); });
    _controlLayer->addChild(_skipButton);
}

VideoSprite::~VideoSprite()
{
    unscheduleUpdate();
    videoCallback = nullptr;
    // The worker stops the player (its decoder threads end) before the pictures'
    // buffers, which it shares, go away.
    releaseVlc();
    CC_SAFE_RELEASE(_frameTexture);
    if (_touchListener) getEventDispatcher()->removeEventListener(_touchListener);
}

void VideoSprite::onEnter()
{
    Sprite::onEnter();
    if (!_vlcInitDone && !_skipped) initVlc();
}

namespace {

// On the worker: the player for the pictures, with the callbacks, the fixed
// picture format and the end and error events. Whatever was made is kept in the
// playback for the release, also when the set-up failed.
void setUpPlayer(VideoPlayback& playback)
{
    libvlc_instance_t* instance = VlcHost::retainInstance();
    libvlc_media_player_t* player = nullptr;
    if (instance) {
        try {
            playback.allocate();
            player = libvlc_media_player_new(instance);
        } catch (const std::bad_alloc&) {
            log("video: no memory for the pictures of a %d x %d movie", playback.width(), playback.height());
        }
    }
    if (player) {
        libvlc_video_set_callbacks(player, &VideoSprite::lockCallback, &VideoSprite::unlockCallback,
                                   &VideoSprite::displayCallback, &playback);
        // libvlc scales and converts every picture to exactly this layout, whatever
        // the movie's own size (also when it changes within the movie).
        const auto w = static_cast<unsigned>(playback.width()), h = static_cast<unsigned>(playback.height());
        libvlc_video_set_format(player, "RGBA", w, h, w * 4u);
        if (libvlc_event_manager_t* events = libvlc_media_player_event_manager(player)) {
            libvlc_event_attach(events, libvlc_MediaPlayerEndReached, &VideoSprite::eventCallback, &playback);
            // A file libvlc accepts but cannot decode ends with this event instead of
            // the end: it counts as the end, so the owner moves on.
            libvlc_event_attach(events, libvlc_MediaPlayerEncounteredError, &VideoSprite::eventCallback, &playback);
        }
    }
    playback.finishSetUp(instance, player);
}

// On the worker: stop (which waits for libvlc's threads), then release.
void releasePlayer(VideoPlayback& playback)
{
    libvlc_instance_t* instance = nullptr;
    libvlc_media_player_t* player = nullptr;
    playback.takeHandles(instance, player);
    if (player) {
        libvlc_media_player_stop(player);
        libvlc_media_player_release(player);
    }
    if (instance) libvlc_release(instance);
}

} // namespace

void VideoSprite::initVlc()
{
    if (_vlcInitDone) return;
    _vlcInitDone = true;
    _playback = std::make_shared<VideoPlayback>(_pixelWidth, _pixelHeight);
    VlcHost::post([playback = _playback] { setUpPlayer(*playback); });
    _setUpPending = true;
    // Polls for the player once per frame until it is there.
    scheduleUpdate();
}

bool VideoSprite::takePlayer()
{
    if (!_setUpPending) return _player != nullptr;
    if (!_playback) return false;
    const VideoPlayback::SetUp state = _playback->setUpState();
    if (state == VideoPlayback::SetUp::Pending) return false;
    _setUpPending = false;
    if (state == VideoPlayback::SetUp::Ready) {
        _instance = _playback->instance();
        _player = _playback->player();
        return true;
    }
    // Inert from now on: play does nothing, and Finished is reported this once.
    _failed = true;
    releaseVlc();
    unscheduleUpdate();
    report(VideoEnumType::Finished);
    return false;
}

void VideoSprite::play()
{
    if (_failed || _skipped || _finishReported) return;
    if (!_vlcInitDone) initVlc();
    if (_failed) return;
    _playRequested = true;
    scheduleUpdate();
    if (takePlayer()) startPlayback();
}

void VideoSprite::startPlayback()
{
    libvlc_media_t* media = libvlc_media_new_path(_instance, _path.c_str());
    if (!media) {
        unscheduleUpdate();
        report(VideoEnumType::Finished);
        return;
    }
    libvlc_media_player_set_media(_player, media);
    libvlc_media_release(media);
    libvlc_media_player_play(_player);
}

void VideoSprite::presentPicture()
{
    if (!_playback) return;
    if (!_playback->present(_frameTexture)) return;
    ++_framesUploaded;
    if (_texture != _frameTexture) setTexture(_frameTexture);
}

void VideoSprite::update(float)
{
    if (_setUpPending) {
        if (!takePlayer()) return;
        if (!_playRequested) {
            // Ready for play, which schedules the update again.
            unscheduleUpdate();
            return;
        }
        startPlayback();
        if (_finishReported) return;
    }
    // Each new picture is handed over here as well as in draw, so that it is
    // there before the frame is drawn.
    presentPicture();
    if (_seeking) return;
    if (_playback && _playback->ended()) {
        unscheduleUpdate();
        report(VideoEnumType::Finished);
        return;
    }
    if (_startPending && _playback && _playback->firstPictureShown()) {
        _firstFrameShown = true;
        _startPending = false;
        log("video: first picture of %s", _path.c_str());
        report(VideoEnumType::Started);
        // The owner may have skipped or removed the video meanwhile.
        if (!_player) return;
    }
    if (!_player) return;
    const libvlc_time_t length = libvlc_media_player_get_length(_player);
    if (length > 0) {
        const libvlc_time_t time = libvlc_media_player_get_time(_player);
        double percent = static_cast<double>(time) / static_cast<double>(length) * 100.0;
        if (!(percent >= 0.0)) percent = 0.0;
        if (percent > 100.0) percent = 100.0;
        _slider->setPercent(static_cast<int>(percent));
    }
}

void VideoSprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!renderer || _contentSize.width <= 0.f || _contentSize.height <= 0.f) return;
    if (!renderer->checkVisibility(transform, _contentSize)) return;
    presentPicture();
    // Nothing is drawn before the first picture: the sprite is transparent until
    // then, and what lies under it shows.
    if (!_frameTexture) return;
    if (_texture != _frameTexture) setTexture(_frameTexture);
    static const unsigned short indices[6] = {0, 1, 2, 2, 1, 3};
    V3F_C4B_T2F quad[4];
    fillQuad(quad);
    Triangles triangles;
    triangles.verts = quad;
    triangles.indices = const_cast<unsigned short*>(indices);
    triangles.vertCount = 4;
    triangles.indexCount = 6;
    TrianglesCommand command;
    command.init(getGlobalZOrder(), _frameTexture, nullptr, _blend, triangles, transform, flags);
    renderer->addCommand(&command);
}

uint64_t VideoSprite::getFramesDropped() const
{
    return _playback ? _playback->lost() : _framesLost;
}

// ---- decoder side ----

void* VideoSprite::lockCallback(void* opaque, void** planes)
{
    void* buffer = static_cast<VideoPlayback*>(opaque)->lockPicture();
    if (planes) planes[0] = buffer;
    return nullptr;
}

void VideoSprite::unlockCallback(void*, void*, void* const*) {}

void VideoSprite::displayCallback(void* opaque, void*)
{
    static_cast<VideoPlayback*>(opaque)->pictureDisplayed();
}

void VideoSprite::eventCallback(const libvlc_event_t* event, void* opaque)
{
    if (!event || !opaque) return;
    if (event->type == libvlc_MediaPlayerEndReached || event->type == libvlc_MediaPlayerEncounteredError)
        static_cast<VideoPlayback*>(opaque)->endReached();
}

void VideoSprite::releaseVlc()
{
    if (_playback) {
        _framesLost = _playback->lost();
        VlcHost::post([playback = std::move(_playback)] { releasePlayer(*playback); });
        _playback = nullptr;
    }
    _setUpPending = false;
    _player = nullptr;
    _instance = nullptr;
}

void VideoSprite::report(VideoEnumType type)
{
    if (type == VideoEnumType::Finished) {
        // One end per video, and none after a skip.
        if (_finishReported || _skipped) return;
        _finishReported = true;
    }
    if (!videoCallback) return;
    // The owner may remove (and so destroy) this sprite from inside its callback.
    RefGuard keepSelf(this);
    VideoCallback callback = videoCallback;
    callback(type);
}

// ---- controls ----

void VideoSprite::startHideTimer()
{
    stopActionByTag(HideActionTag);
    auto* hide = Sequence::create(DelayTime::create(5.f), CallFunc::create([this]() {
                                      _controlLayer->setVisible(false);
                                      _controlsShown = false;
                                  }),
                                  nullptr);
    hide->setTag(HideActionTag);
    runAction(hide);
}

bool VideoSprite::onTouchBegan(Touch*, Event*)
{
    if (!_firstFrameShown && _playback && _playback->firstPictureShown()) _firstFrameShown = true;
    if (!_firstFrameShown) return true;
    stopActionByTag(HideActionTag);
    if (!_controlsShown) {
        _controlLayer->setVisible(true);
        _controlsShown = true;
    }
    return true;
}

void VideoSprite::onTouchEnded(Touch*, Event*)
{
    if (!_firstFrameShown) return;
    startHideTimer();
}

void VideoSprite::onSliderEvent(Ref*, ui::Slider::EventType type)
{
    if (type == ui::Slider::EventType::ON_SLIDEBALL_DOWN) {
        _seeking = true;
        stopActionByTag(HideActionTag);
    } else if (type == ui::Slider::EventType::ON_SLIDEBALL_UP) {
        float fraction = static_cast<float>(_slider->getPercent()) / 100.f;
        if (fraction >= 1.f) fraction = 0.99f;
        if (_player) libvlc_media_player_set_position(_player, fraction);
        startHideTimer();
        _seeking = false;
    } else if (type == ui::Slider::EventType::ON_SLIDEBALL_CANCEL) {
        // A lost finger must not leave the end unreported for ever.
        _seeking = false;
    }
}

void VideoSprite::onPause()
{
    if (_player) {
        unscheduleUpdate();
        libvlc_media_player_pause(_player);
    }
    _pauseButton->setVisible(false);
    _resumeButton->setVisible(true);
}

void VideoSprite::onResume()
{
    if (_player) {
        scheduleUpdate();
        libvlc_media_player_set_pause(_player, 0);
    }
    _pauseButton->setVisible(true);
    _resumeButton->setVisible(false);
}

void VideoSprite::onJump()
{
    if (!_player || _finishReported) return;
    unscheduleUpdate();
    releaseVlc();
    _skipped = true;
    report(VideoEnumType::Skipped);
}
