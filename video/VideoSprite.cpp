#include "video/VideoSprite.h"

#include <cmath>
#include <cstring>

#include <vlc/vlc.h>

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
    // The player stops (and its decoder threads end) before the buffer goes away.
    releaseVlc();
    CC_SAFE_RELEASE(_frameTexture);
    if (_touchListener) getEventDispatcher()->removeEventListener(_touchListener);
}

void VideoSprite::onEnter()
{
    Sprite::onEnter();
    if (!_vlcInitDone && !_skipped) initVlc();
}

void VideoSprite::initVlc()
{
    if (_vlcInitDone) return;
    _vlcInitDone = true;

    _instance = libvlc_new(0, nullptr);

    const std::size_t bytes = static_cast<std::size_t>(_pixelWidth) * static_cast<std::size_t>(_pixelHeight) * 4u;
    {
        std::lock_guard<FrameLock> guard(_frameLock);
        _frameBuffer.assign(bytes, 0);
    }
    auto* texture = new (std::nothrow) Texture2D();
    if (texture && texture->initWithData(_frameBuffer.data(), bytes, Texture2D::PixelFormat::RGBA8888, _pixelWidth,
                                         _pixelHeight, Size(static_cast<float>(_pixelWidth),
                                                            static_cast<float>(_pixelHeight)))) {
        CC_SAFE_RELEASE(_frameTexture);
        _frameTexture = texture;
        setTexture(_frameTexture);
    } else {
        delete texture;
    }

    if (_instance) _player = libvlc_media_player_new(_instance);
    if (_player) {
        libvlc_video_set_callbacks(_player, &VideoSprite::lockCallback, &VideoSprite::unlockCallback,
                                   &VideoSprite::displayCallback, this);
        libvlc_video_set_format(_player, "RGBA", static_cast<unsigned>(_pixelWidth),
                                static_cast<unsigned>(_pixelHeight), static_cast<unsigned>(_pixelWidth) * 4u);
        if (libvlc_event_manager_t* events = libvlc_media_player_event_manager(_player)) {
            libvlc_event_attach(events, libvlc_MediaPlayerEndReached, &VideoSprite::eventCallback, this);
            // A file libvlc accepts but cannot decode ends with this event instead of
            // the end: it counts as the end, so the owner moves on.
            libvlc_event_attach(events, libvlc_MediaPlayerEncounteredError, &VideoSprite::eventCallback, this);
        }
    }
    if (!_instance || !_player) {
        // Inert from now on: play does nothing, and Finished is reported this once.
        _failed = true;
        releaseVlc();
        unscheduleUpdate();
        report(VideoEnumType::Finished);
    }
}

void VideoSprite::play()
{
    if (_failed || _skipped || _finishReported) return;
    if (!_vlcInitDone) initVlc();
    if (_failed || !_player) return;
    scheduleUpdate();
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

void VideoSprite::update(float)
{
    if (_seeking) return;
    if (_ended.load(std::memory_order_acquire)) {
        unscheduleUpdate();
        report(VideoEnumType::Finished);
        return;
    }
    if (_startPending && _firstFrameShown.load(std::memory_order_acquire)) {
        _startPending = false;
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
    if (!renderer || !_frameTexture || _contentSize.width <= 0.f || _contentSize.height <= 0.f) return;
    if (!renderer->checkVisibility(transform, _contentSize)) return;
    {
        // Only a picture the decoder wrote since the last copy goes up again; the
        // renderers then upload just this one change.
        std::lock_guard<FrameLock> guard(_frameLock);
        if (_framesWritten != _framesCopied) {
            _frameTexture->updatePixels(_frameBuffer.data(), _frameBuffer.size());
            _framesCopied = _framesWritten;
            ++_framesUploaded;
        }
    }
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
    std::lock_guard<FrameLock> guard(_frameLock);
    return _framesLost;
}

// ---- decoder side ----

void* VideoSprite::lockCallback(void* opaque, void** planes)
{
    auto* self = static_cast<VideoSprite*>(opaque);
    self->_frameLock.lock();
    if (planes) planes[0] = self->_frameBuffer.data();
    return nullptr;
}

void VideoSprite::unlockCallback(void* opaque, void*, void* const*)
{
    auto* self = static_cast<VideoSprite*>(opaque);
    // A picture that replaces one no draw has copied yet is lost.
    if (self->_framesWritten != self->_framesCopied) ++self->_framesLost;
    ++self->_framesWritten;
    self->_frameLock.unlock();
}

void VideoSprite::displayCallback(void* opaque, void*)
{
    auto* self = static_cast<VideoSprite*>(opaque);
    if (!self->_firstFrameShown.load(std::memory_order_relaxed))
        self->_firstFrameShown.store(true, std::memory_order_release);
}

void VideoSprite::eventCallback(const libvlc_event_t* event, void* opaque)
{
    if (!event || !opaque) return;
    if (event->type == libvlc_MediaPlayerEndReached || event->type == libvlc_MediaPlayerEncounteredError)
        static_cast<VideoSprite*>(opaque)->_ended.store(true, std::memory_order_release);
}

void VideoSprite::releaseVlc()
{
    if (_player) {
        libvlc_media_player_stop(_player);
        libvlc_media_player_release(_player);
        _player = nullptr;
    }
    if (_instance) {
        libvlc_release(_instance);
        _instance = nullptr;
    }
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
    if (!_firstFrameShown.load(std::memory_order_acquire)) return true;
    stopActionByTag(HideActionTag);
    if (!_controlsShown) {
        _controlLayer->setVisible(true);
        _controlsShown = true;
    }
    return true;
}

void VideoSprite::onTouchEnded(Touch*, Event*)
{
    if (!_firstFrameShown.load(std::memory_order_acquire)) return;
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
