// The video scene: plays the record's numbered videos one after another, then
// moves on as the record asks.
#include "VideoScene.h"

#include <vector>

#include "app/CommonTools.h"
#include "ui/CocosGUI.h"

using namespace cocos2d;

namespace {

// The wait before each video is opened, while the loading background shows.
constexpr float kStartDelay = 0.5f;

} // namespace

VideoScene* VideoScene::create(const ProcedureRecord* record)
{
    auto* scene = new VideoScene();
    if (scene->init(record)) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

bool VideoScene::init(const ProcedureRecord* record)
{
    if (!Layer::init()) return false;
    if (record) {
        if (record->videos) videos = *record->videos;
        if (!record->nextProcedure.empty()) nextProcedure = record->nextProcedure;
        endAction = record->endAction;
        endCallback = record->endCallback;
    }
    showLoadingBackground();
    addChild(LayerColor::create(Color4B(0, 0, 0, 160)));
    return true;
}

void VideoScene::showLoadingBackground()
{
    Director* director = Director::getInstance();
    const Size visible = director->getVisibleSize();
    const Vec2 origin = director->getVisibleOrigin();
    auto* background = ui::ImageView::create("Loading/Loading_Bg.jpg", ui::Widget::TextureResType::LOCAL);
    if (!background) return;
    background->ignoreContentAdaptWithSize(false);
    background->setContentSize(visible);
    background->setPosition(Vec2(origin.x + visible.width / 2.f, origin.y + visible.height / 2.f));
    addChild(background);
}

void VideoScene::onEnter()
{
    Layer::onEnter();
    const auto it = videos.find(currentOrder);
    if (it != videos.end()) playVideo(it->second);
}

void VideoScene::onExit()
{
    Layer::onExit();
    dropCurrentSprite();
}

void VideoScene::playVideo(const std::string& path)
{
    if (!path.empty()) {
        dropCurrentSprite();

        FileUtils* files = FileUtils::getInstance();
        const std::string full = files->fullPathForFilename(path);
        if (!full.empty() && files->isFileExist(full)) {
            startVideo(toPlayerPath(full));
            ++currentOrder;
            return;
        }

        const std::size_t slash = path.find_last_of('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        const std::string cache = movieCacheFolder();
        if (!files->isDirectoryExist(cache)) files->createDirectory(cache);
        if (!name.empty()) {
            const std::string cached = cache + name;
            if (files->isFileExist(cached)) {
                startVideo(toPlayerPath(cached));
                ++currentOrder;
                return;
            }
            removeOldVideos(name);
        }
    }

    // Nothing to play for this entry: on to the next one.
    ++currentOrder;
    if (playNext()) endOfList();
}

void VideoScene::startVideo(const std::string& path)
{
    runAction(Sequence::create(DelayTime::create(kStartDelay),
                               CallFunc::create([this, path]() { launchSprite(path); }), nullptr));
}

void VideoScene::launchSprite(const std::string& path)
{
    if (currentSprite) return;
    VideoSprite* sprite = VideoSprite::create(path);
    if (!sprite) {
        // No sprite, no player: the entry ends as an unplayable video does.
        onVideoEvent(VideoSprite::VideoEnumType::Finished);
        return;
    }
    currentSprite = sprite;
    const Size win = Director::getInstance()->getWinSize();
    sprite->setPosition(Vec2(win.width / 2.f, win.height / 2.f));
    sprite->videoCallback = [this, sprite](VideoSprite::VideoEnumType event) { onSpriteEvent(sprite, event); };

    // The sprite gets its player on a later frame and reports a failed set-up
    // then. Should an end come while the sprite is being added and started, it is
    // handled once that is done, so the list never moves on under a half-added sprite.
    RefGuard keep(sprite);
    launching = sprite;
    launchFinished = false;
    addChild(sprite);
    sprite->play();
    launching = nullptr;
    if (launchFinished && sprite == currentSprite) onVideoEvent(VideoSprite::VideoEnumType::Finished);
}

void VideoScene::onSpriteEvent(VideoSprite* sprite, VideoSprite::VideoEnumType event)
{
    if (sprite != currentSprite) return;
    if (sprite == launching) {
        if (event != VideoSprite::VideoEnumType::Started) launchFinished = true;
        return;
    }
    onVideoEvent(event);
}

bool VideoScene::playNext()
{
    const auto it = videos.find(currentOrder);
    if (it == videos.end()) return true;
    playVideo(it->second);
    return false;
}

void VideoScene::onVideoEvent(VideoSprite::VideoEnumType event)
{
    switch (event) {
    case VideoSprite::VideoEnumType::Started:
        // The loading background simply lies under the playing video.
        break;
    case VideoSprite::VideoEnumType::Skipped:
    case VideoSprite::VideoEnumType::Finished:
        if (playNext()) endOfList();
        break;
    }
}

void VideoScene::endOfList()
{
    if (!nextProcedure.empty()) {
        replaceScene(nullptr, nextProcedure);
        return;
    }
    if (endAction == 1) {
        // A copy: the callback may be the last owner of what it refers to.
        const std::function<void()> callback = endCallback;
        if (callback) callback();
        Director::getInstance()->popScene();
    }
    // Otherwise the scene stays with the last picture.
}

void VideoScene::removeOldVideos(const std::string& fileName)
{
    const std::size_t underscore = fileName.find('_');
    const std::string prefix =
        (underscore == std::string::npos ? fileName : fileName.substr(0, underscore)) + "_";
    const std::string folder = movieCacheFolder();
    FileUtils* files = FileUtils::getInstance();
    for (const platform::DirectoryEntry& entry : platform::listDirectory(folder)) {
        if (entry.isFolder) continue;
        if (entry.name.size() > prefix.size() && entry.name.compare(0, prefix.size(), prefix) == 0) {
            files->removeFile(folder + entry.name);
        }
    }
}

std::string VideoScene::toWindowsPath(const std::string& path)
{
    std::vector<std::string> parts;
    CommonTools::splitString(path, parts, "/");
    std::string joined;
    for (const std::string& part : parts) {
        if (!joined.empty()) joined += '\\';
        joined += part;
    }
    return joined;
}

std::string VideoScene::toPlayerPath(const std::string& path)
{
    // The engine's platform layer tells whether this system separates with "\".
    if (platform::toWindowsPath("/") == "/") return path;
    return toWindowsPath(path);
}

std::string VideoScene::movieCacheFolder()
{
    return FileUtils::getInstance()->getWritablePath() + "mp4/";
}

void VideoScene::dropCurrentSprite()
{
    VideoSprite* sprite = currentSprite;
    currentSprite = nullptr;
    if (!sprite) return;
    // The sprite may be inside one of its own handlers (its skip button, its
    // update): it goes at the end of the frame rather than under that handler.
    sprite->videoCallback = nullptr;
    sprite->retain();
    sprite->autorelease();
    sprite->removeFromParent();
}
