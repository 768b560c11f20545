#include "editor/CSLoader.h"

#include <map>
#include <memory>
#include <mutex>

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "render/Sprite.h"
#include "render/TextureCache.h"
#include "scene/Director.h"
#include "scene/Node.h"
#include "ui/CocosGUI.h"

namespace cocos2d {

namespace {

using layout::Kind;
using layout::LayoutDesc;
using layout::NodeDesc;

// Skipped properties are reported one line each, up to this many per file.
constexpr std::size_t kMaxNoteLines = 20;

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const LayoutDesc>> layouts;
};

Registry& registry()
{
    static Registry r;
    return r;
}

std::shared_ptr<const LayoutDesc> registered(const std::string& filename)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.layouts.find(filename);
    return it == r.layouts.end() ? nullptr : it->second;
}

void logNotes(const std::string& name, const std::vector<std::string>& notes)
{
    for (std::size_t i = 0; i < notes.size() && i < kMaxNoteLines; ++i)
        cocos2d::log("CSLoader: %s: %s", name.c_str(), notes[i].c_str());
    if (notes.size() > kMaxNoteLines)
        cocos2d::log("CSLoader: %s: %zu more skipped properties", name.c_str(), notes.size() - kMaxNoteLines);
}

bool parseText(const void* data, std::size_t size, const std::string& name, LayoutDesc& out, std::string& error,
               std::vector<std::string>* notes)
{
    std::vector<std::string> collected;
    if (!layout::parseLayout(data, size, out, error, &collected)) return false;
    if (notes) notes->insert(notes->end(), collected.begin(), collected.end());
    else logNotes(name, collected);
    return true;
}

// ---- building ----------------------------------------------------------------

Node* makeSprite(const NodeDesc& d)
{
    Sprite* s = Sprite::create();
    if (s && !d.image.empty()) {
        // A missing image leaves an empty sprite; the texture cache logs the file.
        if (Texture2D* t = Director::getInstance()->getTextureCache()->addImage(d.image)) s->setTexture(t);
    }
    return s;
}

ui::Widget* makeWidget(const NodeDesc& d)
{
    switch (d.kind) {
    case Kind::ImageView: {
        auto* w = ui::ImageView::create();
        if (w && !d.image.empty()) w->loadTexture(d.image);
        return w;
    }
    case Kind::Button: {
        auto* w = ui::Button::create();
        if (!w) return nullptr;
        w->loadTextures(d.normal, d.pressed, d.disabled);
        if (!d.titleFont.empty()) w->setTitleFontName(d.titleFont);
        w->setTitleFontSize(d.titleSize);
        w->setTitleColor(d.titleColor);
        if (!d.title.empty()) w->setTitleText(d.title);
        return w;
    }
    case Kind::Text: {
        auto* w = ui::Text::create();
        if (!w) return nullptr;
        if (!d.font.empty()) w->setFontName(d.font);
        w->setFontSize(d.fontSize);
        w->setTextColor(Color4B(d.textColor, 255));
        w->setTextHorizontalAlignment(d.hAlign);
        w->setTextVerticalAlignment(d.vAlign);
        w->setString(d.text);
        return w;
    }
    case Kind::TextField: {
        auto* w = ui::TextField::create();
        if (!w) return nullptr;
        if (!d.font.empty()) w->setFontName(d.font);
        w->setFontSize(d.fontSize);
        w->setTextColor(Color4B(d.textColor, 255));
        w->setPlaceHolder(d.placeholder);
        w->setPasswordStyleText(d.passwordChar.c_str());
        w->setPasswordEnabled(d.password);
        if (d.maxLength > 0) {
            w->setMaxLengthEnabled(true);
            w->setMaxLength(d.maxLength);
        }
        w->setString(d.text);
        return w;
    }
    case Kind::LoadingBar: {
        auto* w = ui::LoadingBar::create();
        if (!w) return nullptr;
        if (!d.image.empty()) w->loadTexture(d.image);
        w->setDirection(d.direction == layout::BarDirection::Left ? ui::LoadingBar::Direction::LEFT
                                                                  : ui::LoadingBar::Direction::RIGHT);
        w->setPercent(d.percent);
        return w;
    }
    case Kind::Layout: {
        auto* w = ui::Layout::create();
        if (!w) return nullptr;
        w->setBackGroundColor(d.bgColor);
        w->setBackGroundColorOpacity(d.bgOpacity);
        w->setBackGroundColorType(d.background == layout::Background::Color ? ui::Layout::BackGroundColorType::SOLID
                                                                            : ui::Layout::BackGroundColorType::NONE);
        if (d.background == layout::Background::Image && !d.bgImage.empty()) w->setBackGroundImage(d.bgImage);
        w->setClippingEnabled(d.clip);
        return w;
    }
    case Kind::Slider: {
        auto* w = ui::Slider::create();
        if (!w) return nullptr;
        if (!d.bar.empty()) w->loadBarTexture(d.bar);
        if (!d.progress.empty()) w->loadProgressBarTexture(d.progress);
        if (!d.ball.empty() || !d.ballPressed.empty() || !d.ballDisabled.empty())
            w->loadSlideBallTextures(d.ball, d.ballPressed, d.ballDisabled);
        w->setMaxPercent(d.maxPercent);
        w->setPercent(static_cast<int>(d.percent));
        return w;
    }
    case Kind::Widget:
    default:
        return ui::Widget::create();
    }
}

void applyCommon(Node* n, const NodeDesc& d)
{
    n->setName(d.name);
    n->setTag(d.tag);
    n->setActionTag(d.actionTag);
    n->setAnchorPoint(d.anchor);
    n->setPosition(d.position);
    n->setScale(d.scaleX, d.scaleY);
    n->setRotation(d.rotation);
    n->setSkewX(d.skewX);
    n->setSkewY(d.skewY);
    n->setVisible(d.visible);
    n->setOpacity(d.opacity);
    n->setColor(d.color);
    n->setCascadeOpacityEnabled(d.cascadeOpacity);
    n->setCascadeColorEnabled(d.cascadeColor);
}

Node* build(const NodeDesc& d)
{
    Node* n = nullptr;
    if (d.kind == Kind::Node) {
        n = Node::create();
    } else if (d.kind == Kind::Sprite) {
        n = makeSprite(d);
    } else if (ui::Widget* w = makeWidget(d)) {
        // Images and texts are loaded by now, so adaptation starts from their sizes;
        // a size from the file then holds (with adaptation on, until the next load).
        w->ignoreContentAdaptWithSize(d.adapt);
        if (d.hasSize) w->setContentSize(d.size);
        w->setTouchEnabled(d.touchEnabled);
        w->setEnabled(d.enabled);
        w->setBright(d.bright);
        w->setSwallowTouches(d.swallow);
        n = w;
    }
    if (!n) return nullptr;
    if (d.hasSize && !layout::isWidgetKind(d.kind)) n->setContentSize(d.size);
    applyCommon(n, d);
    for (const NodeDesc& c : d.children) {
        Node* child = build(c);
        if (!child) return nullptr;  // `n` is autoreleased: the partial tree goes with it
        n->addChild(child, c.z);
    }
    return n;
}

} // namespace

CSLoader* CSLoader::getInstance()
{
    static CSLoader instance;
    return &instance;
}

bool CSLoader::loadLayout(const std::string& filename, LayoutDesc& out, std::string& error,
                          std::vector<std::string>* notes)
{
    error.clear();
    if (auto desc = registered(filename)) {
        out = *desc;
        return true;
    }
    FileUtils* fu = FileUtils::getInstance();
    const std::string full = filename.empty() ? std::string() : fu->fullPathForFilename(filename);
    if (full.empty() || !fu->isFileExist(full)) {
        error = "no such file";
        return false;
    }
    const long size = fu->getFileSize(full);
    if (size < 0) {
        error = "cannot be read";
        return false;
    }
    if (static_cast<unsigned long>(size) > layout::kMaxFileBytes) {
        error = "larger than " + std::to_string(layout::kMaxFileBytes) + " bytes";
        return false;
    }
    const std::string data = fu->getDataFromFile(full);
    if (data.empty() && size > 0) {
        error = "cannot be read";
        return false;
    }
    return parseText(data.data(), data.size(), filename, out, error, notes);
}

Node* CSLoader::createNode(const std::string& filename)
{
    LayoutDesc desc;
    std::string error;
    if (!loadLayout(filename, desc, error)) {
        cocos2d::log("CSLoader: cannot load layout \"%s\": %s", filename.c_str(), error.c_str());
        return nullptr;
    }
    Node* root = createNodeFromLayout(desc);
    if (!root) cocos2d::log("CSLoader: cannot build layout \"%s\"", filename.c_str());
    return root;
}

Node* CSLoader::createNodeFromData(const void* data, std::size_t size, const std::string& name)
{
    LayoutDesc desc;
    std::string error;
    if (!parseText(data, size, name, desc, error, nullptr)) {
        cocos2d::log("CSLoader: cannot load layout \"%s\": %s", name.c_str(), error.c_str());
        return nullptr;
    }
    Node* root = createNodeFromLayout(desc);
    if (!root) cocos2d::log("CSLoader: cannot build layout \"%s\"", name.c_str());
    return root;
}

Node* CSLoader::createNodeFromLayout(const LayoutDesc& layout)
{
    Node* root = build(layout.root);
    if (root) root->setLocalZOrder(layout.root.z);
    return root;
}

ActionTimeline* CSLoader::createTimeline(const std::string& filename)
{
    LayoutDesc desc;
    std::string error;
    std::vector<std::string> notes;  // already reported by createNode
    if (!loadLayout(filename, desc, error, &notes)) {
        cocos2d::log("CSLoader: no timeline from \"%s\": %s", filename.c_str(), error.c_str());
        return ActionTimeline::create();
    }
    if (desc.timeline.clips.empty()) {
        cocos2d::log("CSLoader: layout \"%s\" has no timeline clips", filename.c_str());
        return ActionTimeline::create();
    }
    return ActionTimeline::create(std::make_shared<const layout::TimelineDesc>(std::move(desc.timeline)));
}

void CSLoader::registerLayout(const std::string& filename, const LayoutDesc& layout)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.layouts[filename] = std::make_shared<const LayoutDesc>(layout);
}

void CSLoader::unregisterLayout(const std::string& filename)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.layouts.erase(filename);
}

void CSLoader::clearRegisteredLayouts()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.layouts.clear();
}

bool CSLoader::isLayoutRegistered(const std::string& filename)
{
    return registered(filename) != nullptr;
}

} // namespace cocos2d
