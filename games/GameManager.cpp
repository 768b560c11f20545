// The game data service.
#include "games/GameManager.h"

#include <cstdio>

#include "app/CommonTools.h"
#include "app/ImageSizing.h"
#include "app/UIHelpers.h"
#include "editor/CSLoader.h"
#include "lesson/SubManage.h"

using namespace cocos2d;

namespace {

// Booleans and digits held as text do not count as numbers, so an entry stored as the text "12"
// reads as 0.
bool isNumber(const Value& value)
{
    switch (value.getType()) {
    case Value::Type::INTEGER:
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE:
        return true;
    default:
        return false;
    }
}

// A number entry as an int (saturated); anything else 0.
int intOf(const ValueMap& dict, const std::string& key)
{
    const Value& value = CommonTools::entryOf(dict, key);
    return isNumber(value) ? value.asInt() : 0;
}

float floatOf(const ValueMap& dict, const std::string& key)
{
    const Value& value = CommonTools::entryOf(dict, key);
    return isNumber(value) ? value.asFloat() : 0.f;
}

// The list is returned as a copy: callers pass the temporary from getGameDict, which is gone once
// their expression ends.
ValueVector listOf(const ValueMap& dict, const std::string& key)
{
    const Value& value = CommonTools::entryOf(dict, key);
    return value.getType() == Value::Type::VECTOR ? value.asValueVector() : ValueVector();
}

// dict[group][role] when it is a text.
std::string roleOf(const ValueMap& dict, const std::string& group, const std::string& role)
{
    const Value& roles = CommonTools::entryOf(dict, group);
    if (roles.getType() != Value::Type::MAP) return std::string();
    const Value& name = CommonTools::entryOf(roles.asValueMap(), role);
    return name.getType() == Value::Type::STRING ? name.asString() : std::string();
}

} // namespace

GameManager* GameManager::getInstance()
{
    // The initialiser runs once, on the first call. If init failed, null would be kept and
    // returned from then on, with no second try.
    static GameManager* instance = [] {
        auto* service = new (std::nothrow) GameManager();
        if (service && !service->init()) {
            delete service;
            service = nullptr;
        }
        return service;
    }();
    return instance;
}

bool GameManager::init()
{
    return true;
}

ValueMap GameManager::getGameDict() const
{
    return CommonTools::getPlistValueMap(SubManage::getInstance()->getLessonFileName(), "Game");
}

int GameManager::getGameType() const
{
    return intOf(getGameDict(), "GameType");
}

int GameManager::getTime() const
{
    const int seconds = intOf(getGameDict(), "Time");
    return seconds > 0 ? seconds : 0;
}

int GameManager::getQuestionNum() const
{
    // Unlike "Time", a negative count passes through here, so code that divides by it has to check
    // it first, as getScorePerQuestion does.
    return intOf(getGameDict(), "QNum");
}

int GameManager::getQuestionType() const
{
    return intOf(getGameDict(), "QuestionType");
}

float GameManager::getScorePerQuestion() const
{
    // One copy serves both entries, so the score and the count come from the same reading of the
    // file.
    const ValueMap dict = getGameDict();
    const int questions = intOf(dict, "QNum");
    // No steps, no points: a "QNum" below 1 would divide by zero or turn the score
    // negative.
    if (questions < 1) return 0.f;
    // The division is in float so that fractions survive: a "Score" of 100 over 8 questions gives
    // 12.5 a step, where whole numbers would give 12 and a full round only 96.
    return floatOf(dict, "Score") / static_cast<float>(questions);
}

std::string GameManager::getAnimation(const std::string& role) const
{
    return roleOf(getGameDict(), "Animations", role);
}

std::string GameManager::getMusic(const std::string& role) const
{
    return roleOf(getGameDict(), "Music", role);
}

std::vector<int> GameManager::getAnswers() const
{
    std::vector<int> answers;
    // An entry that is no number still takes its place in the result. Dropping it would shift the
    // later answers onto the wrong questions.
    for (const Value& entry : listOf(getGameDict(), "Answers")) answers.push_back(isNumber(entry) ? entry.asInt() : 0);
    return answers;
}

ValueVector GameManager::getQuestions() const
{
    return listOf(getGameDict(), "Questions");
}

ValueVector GameManager::getSelectImgs() const
{
    return listOf(getGameDict(), "SelectImgs");
}

ValueVector GameManager::getOperImgs() const
{
    return listOf(getGameDict(), "OperImgs");
}

ValueVector GameManager::getContImgs() const
{
    return listOf(getGameDict(), "ContImgs");
}

std::string GameManager::getGameLayoutName() const
{
    const ValueMap dict = getGameDict();
    char name[64];
    // The two numbers are joined without a separator: type 4 with layout 2 gives "Game42.csb".
    // Even two ints of 11 characters each fit the buffer, at 31 bytes with the terminator.
    std::snprintf(name, sizeof name, "Game%d%d.csb", intOf(dict, "GameType"), intOf(dict, "LayoutType"));
    return name;
}

Node* GameManager::loadGameLayout() const
{
    const std::string name = getGameLayoutName();
    if (!FileUtils::getInstance()->isFileExist(name)) return nullptr;
    return CSLoader::createNode(name);
}

void GameManager::initBoard(Node* layout) const
{
    if (!layout) return;
    if (auto* board = dynamic_cast<ui::ImageView*>(seekWidgetByName(layout, "BoardImage"))) {
        const ValueMap game = getGameDict();
        const Value& file = CommonTools::entryOf(game, "BoardImg");
        if (file.getType() == Value::Type::STRING) loadImageAtItsSize(board, file.asString());
    }
    loadImageList(layout, "AniImg", "AniImgs");
    loadImageList(layout, "OperImg", "OperImgs");
    initTitle(layout);
}

void GameManager::loadImageList(Node* layout, const std::string& prefix, const std::string& listKey) const
{
    if (!layout) return;
    const ValueVector files = listOf(getGameDict(), listKey);
    // An entry's index alone picks its view, so a skipped entry moves nothing: if the second of
    // three is no text, the third still goes to number 3.
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].getType() != Value::Type::STRING) continue;
        auto* view = dynamic_cast<ui::ImageView*>(seekWidgetByName(layout, prefix + std::to_string(i + 1)));
        // Touch goes off only where the picture loaded. Code that wants these views clickable must
        // switch touch on after this call.
        if (view && loadImageAtItsSize(view, files[i].asString())) view->setTouchEnabled(false);
    }
}

void GameManager::initTitle(Node* layout) const
{
    auto* title = dynamic_cast<ui::Text*>(seekWidgetByName(layout, "TitleText"));
    if (!title) return;
    const ValueMap game = getGameDict();
    const Value& text = CommonTools::entryOf(game, "Title");
    // Without a text "Title" the widget is emptied, so the layout's own placeholder does not stay
    // on screen.
    title->setString(text.getType() == Value::Type::STRING ? text.asString() : std::string());
}
