/*
 * Turns animation names into lists of frame files, then either loads those files into the texture
 * cache or plays them on a sprite. Preloading runs from preload through a name list, loadTextures
 * and onTextureLoaded to completePreload, which takes the loading screen down and calls back.
 * Playing runs from playAnimationAt to one of two ends: onAnimationFinished when the action
 * sequence completes, or onAnimationAbandoned when the sprite is cleaned up or destroyed first.
 * Both halves share the plist lookup and getFramePaths.
 */
#include "SFAnimation.h"

#include <algorithm>
#include <cstddef>

#include "cocostudio/CocoStudio.h"

#include "CommonTools.h"
#include "UIHelpers.h"

using namespace cocos2d;

namespace {

const char* const kAnimationsFile = "Animations.plist";
const char* const kPreloadFile = "Perload.plist";
const char* const kLoadingLayout = "LoadingLayer.csb";
const char* const kPanelsLayout = "Panels.csb";

// The animation's entry in "Animations.plist"; false when the name is not there.
bool findAnimation(const std::string& name, ValueMap& out)
{
    if (name.empty()) return false;
    const ValueMap animations = CommonTools::readPlist(kAnimationsFile);
    const Value& entry = CommonTools::entryOf(animations, name);
    if (entry.getType() != Value::Type::MAP) return false;
    out = entry.asValueMap();
    return true;
}

std::vector<std::string> namesOf(const ValueVector& list)
{
    std::vector<std::string> names;
    names.reserve(list.size());
    for (const Value& v : list) names.push_back(v.asString());
    return names;
}

void appendIfSet(std::vector<std::string>& names, const Value& value)
{
    std::string name = value.asString();
    if (!name.empty()) names.push_back(std::move(name));
}

} // namespace

// The sprite an animation plays on. It holds its own touch-blocking panel, and
// when it leaves the scene before its animation has ended (its page or screen
// went first), it does the end's bookkeeping without the finish callback.
class SFAnimation::AnimatedSprite : public Sprite {
public:
    static AnimatedSprite* create(const std::string& file)
    {
        auto* sprite = new AnimatedSprite();
        if (!sprite->initWithFile(file)) {
            delete sprite;
            return nullptr;
        }
        sprite->autorelease();
        return sprite;
    }

    ~AnimatedSprite() override
    {
        // Comes before the release, because abandon still hands _ownPanel over for removal. After
        // a cleanup or a regular end it does nothing.
        abandon();
        CC_SAFE_RELEASE_NULL(_ownPanel);
    }

    void setOwnPanel(Node* panel)
    {
        // The new panel is retained before the old one is released, so passing the panel already
        // held cannot drop its last reference.
        CC_SAFE_RETAIN(panel);
        CC_SAFE_RELEASE(_ownPanel);
        _ownPanel = panel;
    }

    // The animation has reached its end: the regular end step takes over. Gives
    // the panel to remove (held for the caller by the sprite).
    Node* markEnded()
    {
        // Must be set before the sprite is removed: the removal calls cleanup, where abandon would
        // otherwise do the end's bookkeeping a second time.
        _ended = true;
        return _ownPanel;
    }

    void cleanup() override
    {
        abandon();
        Sprite::cleanup();
    }

private:
    AnimatedSprite() = default;

    void abandon()
    {
        if (_ended) return;
        _ended = true;
        SFAnimation::getInstance()->onAnimationAbandoned(_ownPanel);
    }

    Node* _ownPanel = nullptr;
    bool _ended = false;
};

SFAnimation* SFAnimation::getInstance()
{
    static SFAnimation* instance = [] {
        // The reference from new is never given up, so callbacks that capture the player's this
        // pointer can rely on it for the whole run.
        auto* player = new SFAnimation();
        player->init();
        return player;
    }();
    return instance;
}

bool SFAnimation::init()
{
    if (!Node::init()) return false;
    setLoadingLayer(nullptr, nullptr);
    setModalPanel(nullptr);
    return true;
}

// ---- preloading ----

void SFAnimation::preload(const std::string& key, const Callback& done)
{
    loadDoneCallback = done;

    // A loading screen whose scene has gone is no longer shown anywhere.
    if (_loadingLayer && !_loadingLayer->getScene()) setLoadingLayer(nullptr, nullptr);
    if (!_loadingLayer) {
        Scene* scene = Director::getInstance()->getRunningScene();
        // Without a running scene or a loadable layout the layer stays null: the frames load with
        // no screen shown, and completePreload still calls back.
        Node* layer = scene ? CSLoader::createNode(kLoadingLayout) : nullptr;
        if (layer) {
            scene->addChild(layer, kZOrder);
            auto* bar = dynamic_cast<ui::LoadingBar*>(seekWidgetByName(layer, "LoadingBar"));
            if (bar) bar->setPercent(0.f);
            setLoadingLayer(layer, bar);
        }
    }

    std::vector<std::string> names;
    if (key == "Subject")
        names = getLessonPreloadList();
    else if (key == "Game")
        names = getGamePreloadList();
    else
        names = getPreloadList(key);
    loadTextures(names);
}

std::vector<std::string> SFAnimation::getPreloadList(const std::string& key)
{
    return namesOf(CommonTools::getPlistValueVector(kPreloadFile, key));
}

std::vector<std::string> SFAnimation::getLessonPreloadList()
{
    std::vector<std::string> names = getPreloadList("Subject");
    const std::string lessonFile = lessonFileSource ? lessonFileSource() : std::string();
    if (lessonFile.empty()) return names;

    const ValueMap subject = CommonTools::getPlistValueMap(lessonFile, "Subject");
    for (const char* section : {"1", "2", "3"}) {
        for (const Value& topic : CommonTools::entryOf(subject, section).asValueVector()) {
            const ValueMap& animations = CommonTools::entryOf(topic.asValueMap(), "Animations").asValueMap();
            appendIfSet(names, CommonTools::entryOf(animations, "Celebrate"));
            appendIfSet(names, CommonTools::entryOf(animations, "Right"));
            appendIfSet(names, CommonTools::entryOf(animations, "Wrong"));
            // These names are not filtered; an empty one adds no frames later, because
            // findAnimation refuses it.
            for (const Value& content : CommonTools::entryOf(animations, "Contents").asValueVector())
                names.push_back(content.asString());
        }
    }
    return names;
}

std::vector<std::string> SFAnimation::getGamePreloadList()
{
    std::vector<std::string> names;
    const std::string lessonFile = lessonFileSource ? lessonFileSource() : std::string();
    if (lessonFile.empty()) return names;

    const ValueMap game = CommonTools::getPlistValueMap(lessonFile, "Game");
    const ValueMap& animations = CommonTools::entryOf(game, "Animations").asValueMap();
    appendIfSet(names, CommonTools::entryOf(animations, "Celebrate"));
    appendIfSet(names, CommonTools::entryOf(animations, "Effect"));
    return names;
}

void SFAnimation::loadTextures(const std::vector<std::string>& names)
{
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        std::vector<std::string> frames = getFramePaths(name);
        paths.insert(paths.end(), frames.begin(), frames.end());
    }

    // Arrivals of an earlier preload that is still loading no longer count.
    const unsigned int generation = ++_preloadGeneration;
    loadedCount = 0;
    // Set before the first request, because addImageAsync calls back at once for a cached texture.
    // With all frames cached, the preload completes inside the loop below.
    totalCount = static_cast<int>(paths.size());
    if (totalCount == 0) {
        completePreload();
        return;
    }
    TextureCache* cache = Director::getInstance()->getTextureCache();
    for (const std::string& path : paths) {
        // If a preload of 10 frames is replaced after 4 arrivals, the other 6 still come in, but
        // carry the old number and are dropped here.
        cache->addImageAsync(path, [this, generation](Texture2D* texture) {
            if (generation == _preloadGeneration) onTextureLoaded(texture);
        });
    }
}

std::vector<std::string> SFAnimation::getFramePaths(const std::string& name)
{
    std::vector<std::string> paths;
    ValueMap animation;
    if (!findAnimation(name, animation)) return paths;
    const std::size_t wanted = static_cast<std::size_t>(std::max(0, CommonTools::entryOf(animation, "Frames").asInt()));

    FileUtils* files = FileUtils::getInstance();
    int missing = 0;
    // The numbering may have gaps: with "Frames" 3 and files 1, 3 and 4, the search takes 1,
    // passes over 2 and stops after 4 with three paths. A found file resets the missing count, so
    // it takes an unbroken run of kMaxMissingFrames to give up early.
    for (int i = 1;; ++i) {
        std::string path = StringUtils::format("%s/%s%d.png", name.c_str(), name.c_str(), i);
        if (files->isFileExist(path)) {
            paths.push_back(std::move(path));
            missing = 0;
        } else if (++missing >= kMaxMissingFrames) {
            break;
        }
        if (paths.size() >= wanted) break;
    }
    if (paths.empty() && wanted > 0) {
        // Every later use looks again, so it is said once.
        const std::string folder = name + "/";
        const std::string problem = files->isDirectoryExist(folder) ? "holds none of its frames" : "is missing";
        CommonTools::logOnce("animation \"" + name + "\": its folder \"" + folder + "\" " + problem);
    }
    return paths;
}

void SFAnimation::onTextureLoaded(Texture2D* /*texture*/)
{
    ++loadedCount;
    if (_loadingBar) {
        // Divided as floats: 3 of 8 frames give 37.5, where integers would give 0. An empty list
        // never gets here from loadTextures, so totalCount is not 0.
        const float percent = static_cast<float>(loadedCount) / static_cast<float>(totalCount) * 100.f;
        _loadingBar->setPercent(std::min(100.f, percent));
    }
    if (loadedCount < totalCount) return;
    completePreload();
}

void SFAnimation::completePreload()
{
    // Nothing more of this preload counts.
    ++_preloadGeneration;
    // The loading screen went with its scene: so did the screen that asked.
    const bool askerGone = _loadingLayer && !_loadingLayer->getScene();
    // askerGone has to be read before this removal, which detaches the layer and makes getScene()
    // null even when the asking screen is still there.
    if (_loadingLayer) _loadingLayer->removeFromParentAndCleanup(true);
    setLoadingLayer(nullptr, nullptr);

    // Moved out and cleared before the call, because done may start the next preload, which stores
    // its own callback in this member; clearing afterwards would wipe that one.
    Callback done = std::move(loadDoneCallback);
    loadDoneCallback = nullptr;
    if (done && !askerGone) done();
}

void SFAnimation::setLoadingLayer(Node* layer, ui::LoadingBar* bar)
{
    CC_SAFE_RETAIN(layer);
    CC_SAFE_RETAIN(bar);
    CC_SAFE_RELEASE(_loadingLayer);
    CC_SAFE_RELEASE(_loadingBar);
    _loadingLayer = layer;
    _loadingBar = bar;
}

// ---- playing ----

Sprite* SFAnimation::playAnimationAt(Node* anchor, const std::string& name, bool removeWhenDone,
                                     const Callback& onFinished, bool modal, const Vec2& position)
{
    // Registered ahead of the checks, so even a play that returns null has replaced the name's
    // callback, and an empty onFinished clears an earlier one.
    setFinishCallback(name, onFinished);

    ValueMap animation;
    if (!findAnimation(name, animation)) return nullptr;
    Node* parent = anchor ? anchor->getParent() : nullptr;
    if (!parent) return nullptr;

    const int begin = CommonTools::entryOf(animation, "Begin").asInt();
    const float delay = CommonTools::entryOf(animation, "Delay").asFloat();
    const int loops = std::max(0, CommonTools::entryOf(animation, "Loop").asInt());
    const std::vector<std::string> paths = getFramePaths(name);
    // "Begin" counts from 1 within the found paths, not by file number: with files 1, 3 and 4, a
    // "Begin" of 2 starts at file 3, paths[1]. A value out of range returns before anything is
    // added to the parent.
    if (begin < 1 || static_cast<std::size_t>(begin) > paths.size()) return nullptr;

    AnimatedSprite* sprite = AnimatedSprite::create(paths[static_cast<std::size_t>(begin - 1)]);
    if (!sprite) return nullptr;

    Animation* frames = Animation::create();
    for (std::size_t i = static_cast<std::size_t>(begin - 1); i < paths.size(); ++i)
        frames->addSpriteFrameWithFile(paths[i]);
    frames->setDelayPerUnit(delay);
    frames->setLoops(static_cast<unsigned int>(loops));
    frames->setRestoreOriginalFrame(true);

    if (modal) {
        if (Node* panel = CSLoader::createNode(kPanelsLayout)) {
            // Added before the sprite at the same drawing order; siblings of equal order draw in
            // order of arrival, so the animation appears above its panel.
            parent->addChild(panel, kZOrder);
            if (Node* blocker = seekWidgetByName(panel, "Panel1")) {
                blocker->setVisible(true);
                blocker->setOpacity(0);
                // The invisible layer catches every touch meant for what lies below.
                if (auto* widget = dynamic_cast<ui::Widget*>(blocker)) widget->setTouchEnabled(true);
            }
            setModalPanel(panel);
            // The sprite holds its panel too, because _modalPanel names just the latest one: after
            // a second modal animation starts, the first can still remove its own.
            sprite->setOwnPanel(panel);
        }
    }

    const float scale = Director::getInstance()->getContentScaleFactor();
    sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    sprite->setScale(scale);
    sprite->setPosition(position);
    parent->addChild(sprite, kZOrder);
    // The sprite is captured as a plain pointer because the sequence runs on it. Cleanup stops the
    // sequence, so an abandoned animation does not reach onAnimationFinished. The name is copied,
    // since the caller's string may be gone by then.
    sprite->runAction(Sequence::create(Animate::create(frames), CallFunc::create([this, sprite, removeWhenDone, name] {
                                           onAnimationFinished(sprite, removeWhenDone, name);
                                       }),
                                       nullptr));
    return sprite;
}

Sprite* SFAnimation::playAnimation(Node* anchor, const std::string& name, bool removeWhenDone,
                                   const Callback& onFinished, bool modal)
{
    const Vec2 position = anchor ? anchor->getPosition() : Vec2::ZERO;
    return playAnimationAt(anchor, name, removeWhenDone, onFinished, modal, position);
}

// The entry belongs to the name, not to one play: if an animation is started again before its
// first play ends, both ends run the callback given last.
void SFAnimation::setFinishCallback(const std::string& name, const Callback& callback)
{
    for (auto& entry : finishCallbacks) {
        if (entry.first == name) {
            entry.second = callback;
            return;
        }
    }
    finishCallbacks.emplace_back(name, callback);
}

SFAnimation::Callback SFAnimation::getFinishCallback(const std::string& name) const
{
    for (const auto& entry : finishCallbacks) {
        if (entry.first == name) return entry.second;
    }
    return nullptr;
}

void SFAnimation::onAnimationFinished(Sprite* sprite, bool removeWhenDone, const std::string& name)
{
    if (!sprite) return;
    // Held for the whole step: removing it ends the action that called us.
    RefGuard keepSprite(sprite);
    Node* ownPanel = nullptr;
    if (auto* animated = dynamic_cast<AnimatedSprite*>(sprite)) ownPanel = animated->markEnded();
    RefGuard keepPanel(ownPanel);

    Node* parent = sprite->getParent();
    if (!removeWhenDone && parent) {
        ValueMap animation;
        findAnimation(name, animation);
        const std::string stillFile = StringUtils::format("%s/%s%s.png", name.c_str(), name.c_str(),
                                                          CommonTools::entryOf(animation, "Frames").asString().c_str());
        // The still is the frame numbered "Frames"; with gaps in the numbering that
        // file may not exist, and then nothing is left behind.
        if (Sprite* still = Sprite::create(stillFile)) {
            still->setAnchorPoint(Vec2(0.5f, 0.5f));
            still->setScale(Director::getInstance()->getContentScaleFactor());
            still->setPosition(sprite->getPosition());
            still->setTag(kStillFrameTag);
            parent->addChild(still);
        }
    }
    sprite->removeFromParentAndCleanup(true);

    if (ownPanel) ownPanel->removeFromParentAndCleanup(true);
    // For the latest modal animation this is the same node as ownPanel; the second removal then
    // finds no parent and does nothing.
    if (_modalPanel) {
        _modalPanel->removeFromParentAndCleanup(true);
        setModalPanel(nullptr);
    }
    if (onAnyAnimationEnded) {
        Callback ended = onAnyAnimationEnded;
        ended();
    }

    // Comes last, with sprite and panels already gone, so the callback can start the next
    // animation, even one of the same name. It runs as a copy, because setFinishCallback may
    // overwrite the entry or move the vector's contents meanwhile.
    if (Callback callback = getFinishCallback(name)) callback();
}

void SFAnimation::onAnimationAbandoned(Node* ownPanel)
{
    RefGuard keepPanel(ownPanel);
    if (ownPanel) ownPanel->removeFromParentAndCleanup(true);
    // Let go just when it is this sprite's own panel; one put up by a later modal animation stays
    // in place.
    if (_modalPanel && _modalPanel == ownPanel) setModalPanel(nullptr);
    if (onAnyAnimationEnded) {
        Callback ended = onAnyAnimationEnded;
        ended();
    }
}

void SFAnimation::setModalPanel(Node* panel)
{
    // This swaps the reference alone: taking the old panel off the scene is left to the caller.
    CC_SAFE_RETAIN(panel);
    CC_SAFE_RELEASE(_modalPanel);
    _modalPanel = panel;
}
