#include "lesson/SubManage.h"

#include <algorithm>
#include <memory>

#include "app/AudioManager.h"
#include "app/CommonTools.h"
#include "app/SFAnimation.h"
#include "app/TipsManager.h"
#include "app/UIHelpers.h"
#include "cocostudio/CocoStudio.h"

using namespace cocos2d;

namespace {

const char* const kRightSound = "SubjectRight.mp3";
const char* const kWrongSound = "SubjectWrong.mp3";

// The nine image families of a page layout and their "Images" keys, in load order.
const char* const kImageFamilies[][2] = {
    {"AniImg", "AniImgs"},     {"AnswerImg", "AnswerImgs"}, {"BgImg", "BgImgs"},
    {"ContImg", "ContImgs"},   {"DirImg", "DirImgs"},       {"LineImg", "LineImgs"},
    {"OperImg", "OperImgs"},   {"PanelImg", "PanelImgs"},   {"ResultImg", "ResultImgs"},
};

// Entry i of a list, Null past either end.
const Value& itemOf(const ValueVector& list, long long i)
{
    if (i < 0 || i >= static_cast<long long>(list.size())) return Value::Null;
    return list[static_cast<std::size_t>(i)];
}

void playFeedbackSound(bool right)
{
    AudioManager* audio = AudioManager::getInstance();
    audio->stopEffect();
    audio->playEffect(right ? kRightSound : kWrongSound);
}

// The end of a feedback whose animation could not start (an unknown name, no
// frames): delivered as if the animation had lasted no time, at the next frame and
// only while the anchor is still there, as a real end would be. Without a running
// anchor there is nothing to wait on, and the end comes at once.
void endAtNextFrame(Node* anchor, const std::function<void()>& end)
{
    if (anchor && anchor->isRunning()) {
        anchor->runAction(CallFunc::create(end));
        return;
    }
    end();
}

Vec2 windowCentre()
{
    const Size& win = Director::getInstance()->getWinSize();
    return Vec2(win.width / 2.f, win.height / 2.f);
}

} // namespace

SubManage* SubManage::getInstance()
{
    static SubManage* instance = [] {
        auto* service = new SubManage();
        service->init();
        return service;
    }();
    return instance;
}

bool SubManage::init()
{
    commonBusy = false;
    SFAnimation* player = SFAnimation::getInstance();
    player->lessonFileSource = [this] { return getLessonFileName(); };
    // The player clears nothing itself: the end of any animation it plays (or of
    // one whose sprite went early) releases the common feedback.
    player->onAnyAnimationEnded = [this] { commonBusy = false; };
    return true;
}

std::string SubManage::getLessonId() const
{
    return StringUtils::format("%d%d%.2d", grade, stage, lecture);
}

std::string SubManage::getLessonFileName() const
{
    return getLessonId() + ".plist";
}

void SubManage::loadSubject()
{
    topics.clear();
    const ValueMap subject = CommonTools::getPlistValueMap(getLessonFileName(), "Subject");
    const Value& entry = CommonTools::entryOf(subject, std::to_string(section));
    // Entries that are not dictionaries stay in the list, so page numbers keep
    // matching the topics; the accessors treat them as no topic.
    if (entry.getType() == Value::Type::VECTOR) topics = entry.asValueVector();
}

// ---- accessors ----

const ValueMap* SubManage::currentTopic() const
{
    const Value& topic = itemOf(topics, topicIndex);
    if (topic.getType() != Value::Type::MAP) return nullptr;
    return &topic.asValueMap();
}

namespace {

// The topic's key; Null without a topic.
const Value& topicKey(const ValueMap* topic, const std::string& key)
{
    return topic ? CommonTools::entryOf(*topic, key) : Value::Null;
}

// A key of one of the topic's dictionaries ("Animations", "AutoLayout").
const Value& nestedKey(const ValueMap* topic, const std::string& dict, const std::string& key)
{
    return CommonTools::entryOf(topicKey(topic, dict).asValueMap(), key);
}

} // namespace

int SubManage::getLayoutModel() const
{
    return topicKey(currentTopic(), "LayoutModel").asInt();
}

int SubManage::getLayoutType() const
{
    return topicKey(currentTopic(), "LayoutType").asInt();
}

std::string SubManage::getStem() const
{
    return topicKey(currentTopic(), "Stem").asString();
}

std::string SubManage::getDubbing() const
{
    return topicKey(currentTopic(), "Dubbing").asString();
}

std::string SubManage::getFuncBtns() const
{
    return topicKey(currentTopic(), "FuncBtns").asString();
}

ValueVector SubManage::getAnswers() const
{
    return topicKey(currentTopic(), "Answers").asValueVector();
}

ValueVector SubManage::getFirstAnswers() const
{
    return itemOf(topicKey(currentTopic(), "Answers").asValueVector(), 0).asValueVector();
}

std::vector<std::string> SubManage::getImages(const std::string& familyKey) const
{
    std::vector<std::string> paths;
    for (const Value& path : nestedKey(currentTopic(), "Images", familyKey).asValueVector())
        paths.push_back(path.asString());
    return paths;
}

std::string SubManage::getContentDubbing(int n) const
{
    const long long index = n < 0 ? rightCount : n;
    return itemOf(topicKey(currentTopic(), "ContentDubbing").asValueVector(), index).asString();
}

std::string SubManage::getAnimationContent(int i) const
{
    return itemOf(nestedKey(currentTopic(), "Animations", "Contents").asValueVector(), i).asString();
}

std::string SubManage::getResultAnimationName(bool right) const
{
    return nestedKey(currentTopic(), "Animations", right ? "Right" : "Wrong").asString();
}

std::string SubManage::getCelebrateAnimation() const
{
    return nestedKey(currentTopic(), "Animations", "Celebrate").asString();
}

int SubManage::getAutoLayoutType() const
{
    return nestedKey(currentTopic(), "AutoLayout", "Type").asInt();
}

int SubManage::getAutoLayoutRowNum() const
{
    const ValueMap* topic = currentTopic();
    return topic ? nestedKey(topic, "AutoLayout", "RowNum").asInt() : 1;
}

int SubManage::getAutoLayoutColNum() const
{
    const ValueMap* topic = currentTopic();
    return topic ? nestedKey(topic, "AutoLayout", "ColNum").asInt() : 1;
}

bool SubManage::isStepFinished() const
{
    return rightCount >= topicKey(currentTopic(), "Step").asInt();
}

// ---- page building ----

Node* SubManage::createTopicNode()
{
    const std::string file = StringUtils::format("Topic%d.csb", getLayoutModel());
    if (FileUtils::getInstance()->isFileExist(file)) return CSLoader::createNode(file);
    const std::string text = CommonTools::getPlistString("Strings.plist", "NoFileExist");
    TipsManager::getInstance()->showTip(StringUtils::format("%s:%s", text.c_str(), file.c_str()));
    return nullptr;
}

void SubManage::loadImages(Node* root, bool visible)
{
    for (const auto& family : kImageFamilies) {
        const bool shown = std::string(family[0]) == "AnswerImg" ? false : visible;
        loadImageGroup(root, shown, family[0], family[1]);
    }
}

void SubManage::loadImageGroup(Node* root, bool visible, const std::string& family, const std::string& key)
{
    if (!root) return;
    const std::vector<std::string> paths = getImages(key);
    const float scale = Director::getInstance()->getContentScaleFactor();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        auto* view = dynamic_cast<ui::ImageView*>(seekWidgetByName(root, family + std::to_string(i + 1)));
        if (!view) continue;
        // Only a readable image replaces what the layout shows; a missing or
        // broken file leaves the node as it is.
        Sprite* probe = paths[i].empty() ? nullptr : Sprite::create(paths[i]);
        if (!probe) continue;
        view->loadTexture(paths[i], ui::Widget::TextureResType::LOCAL);
        view->setVisible(visible);
        view->ignoreContentAdaptWithSize(false);
        view->setContentSize(probe->getContentSize() * scale);
    }
}

std::vector<Node*> SubManage::getChildrenByPrefix(Node* root, const std::string& prefix)
{
    std::vector<Node*> nodes;
    getWidgetsByPrefix(nodes, root, prefix);
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(), [](Node* node) { return !node->isVisible(); }),
                nodes.end());
    return nodes;
}

void SubManage::autoLayout(Node* root, int cols, int rows, int type, const std::string& prefix)
{
    Node* area = seekWidgetByName(root, StringUtils::format("Layout%d", getLayoutType()));
    if (!area) return;
    if (cols == 0) cols = getAutoLayoutColNum();
    if (rows == 0) rows = getAutoLayoutRowNum();
    if (type == 0) type = getAutoLayoutType();

    const float w = area->getContentSize().width;
    const float h = area->getContentSize().height;
    const float x0 = area->getPositionX();
    const float y0 = area->getPositionY();
    const std::vector<Node*> items = getChildrenByPrefix(root, prefix);
    const long long n = static_cast<long long>(items.size());
    // Counts in 64 bits: the content's numbers may be anything an int holds.
    const long long c = cols;
    const long long r = rows;
    auto f = [](long long v) { return static_cast<float>(v); };

    switch (type) {
    case 1:
        // Without a column there is no cell: the items stay where the layout put them.
        if (c < 1) return;
        for (long long i = 0; i < n; ++i) items[i]->setPositionX(x0 + w / f(2 * c) * f(2 * i + 1));
        return;
    case 2:
        if (r < 1) return;
        for (long long i = 0; i < n; ++i) items[i]->setPositionY(y0 + h / f(2 * r) * f(2 * r - 1 - 2 * i));
        return;
    case 3:
        if (c < 1 || r < 1) return;
        for (long long i = 0; i < n; ++i) {
            const long long row = i / c;
            const long long col = i % c;
            const long long inRow = std::min(c, n - row * c);
            items[i]->setPosition(x0 + w / f(2 * inRow) * f(2 * col + 1), y0 + h / f(2 * r) * f(2 * (r - row) - 1));
        }
        return;
    default:
        return;
    }
}

void SubManage::offsetChildrenByPrefix(Node* root, int factor, const std::string& prefix)
{
    for (Node* node : getChildrenByPrefix(root, prefix)) {
        node->setAnchorPoint(Vec2(0.5f, 0.5f));
        node->setPositionY(node->getPositionY() + node->getContentSize().height / 2.f * static_cast<float>(factor));
    }
}

bool SubManage::isAnswerTag(Node* widget) const
{
    const ValueVector answers = getFirstAnswers();
    // An empty answer list accepts any item.
    if (answers.empty()) return true;
    if (!widget) return false;
    const long long value = static_cast<long long>(widget->getTag()) - 10000;
    for (const Value& answer : answers) {
        if (answer.asLongLong() == value) return true;
    }
    return false;
}

// ---- feedback ----

void SubManage::showRightCommon(Node* node, const Callback& callback)
{
    showCommon(node, true, callback);
}

void SubManage::showWrongCommon(Node* node, const Callback& callback)
{
    showCommon(node, false, callback);
}

void SubManage::showCommon(Node* node, bool right, const Callback& callback)
{
    if (commonBusy) return;
    commonBusy = true;
    const std::string name = right ? "RightCommon" : "WrongCommon";
    SFAnimation* player = SFAnimation::getInstance();
    Sprite* sprite = player->playAnimationAt(node, name, true, callback, true, windowCentre());
    playFeedbackSound(right);
    if (!sprite) {
        // No animation end will come to release the flag: it goes now, and the
        // callback runs at once, while the page that asked is surely still there.
        player->setFinishCallback(name, nullptr);
        commonBusy = false;
        if (callback) callback();
    }
}

void SubManage::playResultAnimation(Node* widget, bool right, const Callback& callback)
{
    if (resultBusy) return;
    const std::string name = getResultAnimationName(right);
    if (name.empty()) return;

    resultBusy = true;
    resultCallback = callback;
    if (widget) widget->setVisible(false);

    // The end callback stays in the player's per-name table after the animation;
    // it holds its own reference on the widget, so a page removed meanwhile never
    // leaves a dangling pointer there. The reference goes with the function.
    if (widget) widget->retain();
    std::shared_ptr<Node> held(widget, [](Node* node) {
        if (node) node->release();
    });
    SFAnimation* player = SFAnimation::getInstance();
    Sprite* sprite = player->playAnimation(
        widget, name, true, [this, held] { onResultAnimationEnd(held.get()); }, true);
    playFeedbackSound(right);
    if (!sprite) {
        // Nothing plays, so no end would ever come to release the page.
        player->setFinishCallback(name, nullptr);
        endAtNextFrame(widget, [this, widget] { onResultAnimationEnd(widget); });
    }
}

void SubManage::onResultAnimationEnd(Node* widget)
{
    resultBusy = false;
    if (widget) widget->setVisible(true);
    if (resultCallback) {
        // A copy: the callback may start the next result animation, which replaces it.
        Callback run = resultCallback;
        run();
    }
}

void SubManage::showCelebrate(Node* layer)
{
    if (!isStepFinished()) return;
    const std::string name = getCelebrateAnimation();
    if (name.empty()) return;
    Node* parent = layer ? layer->getParent() : nullptr;
    if (!parent) return;

    // The anchor stays in the parent after the animation: it is empty and harmless.
    Node* anchor = Node::create();
    anchor->setPosition(windowCentre());
    parent->addChild(anchor);
    SFAnimation::getInstance()->playAnimation(anchor, name, true, nullptr, false);
    playFeedbackSound(true);
}
