/*
 * Carries a question game from set-up to the judging of each click. setUpGame comes first and
 * leaves the order empty; until the game fills it from drawQuestionOrder, no step has a question.
 * From then on the frame's answeredCount picks the entry of the order, and that one index selects
 * both what showQuestion displays and the answer isRightOption checks, so the two stay in step.
 * AnswerGate stands between the clicks and the frame: takeRight closes the input, and score or the
 * end of the wrong feedback frees it for the next click.
 */
#include "games/QuestionBoard.h"

#include "app/AudioManager.h"
#include "app/CommonTools.h"
#include "app/ImageSizing.h"
#include "app/SFAnimation.h"
#include "app/UIHelpers.h"
#include "games/GameLayer.h"
#include "games/GameManager.h"
#include "lesson/SubManage.h"

using namespace cocos2d;

namespace questionboard {

namespace {

template <class T>
T* widgetOf(Node* layout, const std::string& name)
{
    return dynamic_cast<T*>(seekWidgetByName(layout, name));
}

void setShown(Node* node, bool shown)
{
    if (node) node->setVisible(shown);
}

// A question or option picture: only a text names one.
bool isPictureName(const Value& value)
{
    return value.getType() == Value::Type::STRING && !value.asString().empty();
}

// A question read as text: texts as they are, numbers as their digits.
bool readAsText(const Value& value, std::string& text)
{
    switch (value.getType()) {
    case Value::Type::STRING:
    case Value::Type::INTEGER:
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE:
    case Value::Type::BOOLEAN:
        text = value.asString();
        return true;
    default:
        return false;
    }
}

void showQuestionWidgets(Node* layout, int q)
{
    const ValueVector questions = GameManager::getInstance()->getQuestions();
    // Only the upper end needs checking here, since showQuestion has already turned away a
    // negative index.
    if (q >= static_cast<int>(questions.size())) return;
    const Value& question = questions[static_cast<std::size_t>(q)];
    auto* picture = widgetOf<ui::ImageView>(layout, "QImg");
    auto* board = widgetOf<ui::ImageView>(layout, "BoardImage");
    auto* title = widgetOf<ui::Text>(layout, "TitleText");
    switch (GameManager::getInstance()->getQuestionType()) {
    case 2: {
        std::string text;
        // The entry is read before any widget changes, so one that cannot be shown as text leaves
        // the previous display whole.
        if (!readAsText(question, text)) return;
        setShown(picture, false);
        setShown(board, true);
        if (title) {
            title->setString(text);
            title->setVisible(true);
        }
        break;
    }
    case 1:
        if (!isPictureName(question)) return;
        if (picture) {
            loadImageAtItsSize(picture, question.asString());
            picture->setVisible(true);
        }
        setShown(board, false);
        setShown(title, false);
        break;
    default:
        break;
    }
}

} // namespace

std::vector<int> drawQuestionOrder()
{
    std::vector<int> pool;
    for (int i = 0; i < kQuestionCount; ++i) pool.push_back(i);
    std::vector<int> order;
    while (!pool.empty()) {
        // The drawn place must lie within the pool, which shrinks by one each time, so no question
        // repeats. Drawing place 3 from 0 to 9 takes question 3; drawing place 3 again takes
        // question 4, which has moved up.
        const int k = CommonTools::drawIndex(static_cast<int>(pool.size()));
        order.push_back(pool[static_cast<std::size_t>(k)]);
        pool.erase(pool.begin() + k);
    }
    return order;
}

int questionOfStep(const std::vector<int>& order, int step)
{
    // The -1 can be passed on as it is: showQuestion then shows nothing and isRightOption answers
    // false.
    if (step < 0 || step >= static_cast<int>(order.size())) return -1;
    return order[static_cast<std::size_t>(step)];
}

std::vector<int> showQuestion(Node* layout, int q)
{
    std::vector<int> filled;
    if (!layout || q < 0) return filled;
    showQuestionWidgets(layout, q);

    const ValueVector options = GameManager::getInstance()->getSelectImgs();
    if (q >= static_cast<int>(options.size())) return filled;
    const Value& entry = options[static_cast<std::size_t>(q)];
    if (entry.getType() != Value::Type::VECTOR) return filled;
    const ValueVector& pictures = entry.asValueVector();
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (!isPictureName(pictures[i])) continue;
        // The number comes from the place in the list, not from the count of pictures shown, so it
        // still matches the option's name after a skipped entry.
        const int number = static_cast<int>(i) + 1;
        auto* option = widgetOf<ui::ImageView>(layout, "OperImg" + std::to_string(number));
        if (!option) continue;
        loadImageAtItsSize(option, pictures[i].asString());
        // The load result is not consulted, so a number is listed even when its picture could not
        // be opened.
        filled.push_back(number);
    }
    return filled;
}

bool isRightOption(const Node* option, const std::vector<int>& answers, int q)
{
    if (!option || q < 0 || q >= static_cast<int>(answers.size())) return false;
    // An answer of 3 matches the tag 10003. Both sides are widened first because adding 10000 to
    // an answer near the int limit would overflow.
    return static_cast<int64_t>(option->getTag()) ==
           static_cast<int64_t>(answers[static_cast<std::size_t>(q)]) + kOptionTagBase;
}

void wireOptions(Node* layout, const std::function<void(ui::Widget*, int)>& onClick)
{
    std::vector<Node*> family;
    getWidgetsByPrefix(family, layout, "OperImg");
    for (std::size_t i = 0; i < family.size(); ++i) {
        auto* option = dynamic_cast<ui::Widget*>(family[i]);
        if (!option) continue;
        const int number = static_cast<int>(i) + 1;
        option->setTouchEnabled(true);
        // The listener keeps its own copy of onClick, as the caller's function object may be gone
        // by the time of a click.
        option->addClickEventListener([onClick, option, number](Ref*) { onClick(option, number); });
    }
}

Node* setUpGame(Node* game, GameLayer* frame, std::vector<int>& answers, std::vector<int>& order,
                std::function<void()> startHook, const std::function<void(ui::Widget*, int)>& onClick)
{
    GameManager* data = GameManager::getInstance();
    answers = data->getAnswers();
    if (frame) frame->startCallback = std::move(startHook);
    order.clear();
    Node* layout = data->loadGameLayout();
    if (!layout) return nullptr;
    game->addChild(layout);
    data->initBoard(layout);
    // Wiring has to follow initBoard, which turns touch off on the option views it fills.
    wireOptions(layout, onClick);
    return layout;
}

void showReady(GameLayer* frame)
{
    if (!frame) return;
    if (frame->startBtn) frame->startBtn->setVisible(true);
    if (frame->resetBtn) frame->resetBtn->setVisible(true);
}

int currentQuestion(const GameLayer* frame, const std::vector<int>& order)
{
    return frame ? questionOfStep(order, frame->answeredCount) : -1;
}

void playRightSound()
{
    AudioManager::getInstance()->playEffect(GameManager::getInstance()->getMusic("Effect"), nullptr, false, 1.0f);
}

void playRightEffect(Node* option, const std::function<void()>& done)
{
    // The point is in the parent's coordinates: an option at y 300 with a height of 120 gives y
    // 360, its top edge when the anchor is in the middle.
    const Vec2 above = option->getPosition() + Vec2(0.f, option->getContentSize().height / 2.f);
    SFAnimation::getInstance()->playAnimationAt(option, GameManager::getInstance()->getAnimation("Effect"), true, done,
                                                false, above);
    playRightSound();
}

bool AnswerGate::takeRight(Node* game, GameLayer* const* frame, const LifeToken& life, const Node* sender,
                           const std::vector<int>& answers, const std::vector<int>& order)
{
    GameLayer* layer = *frame;
    if (!layer || !layer->running || pending) return false;
    layer->running = false;
    pending = true;
    // After a right answer both flags stay closed, so the game must call score when its effect
    // ends or no later click is taken.
    if (isRightOption(sender, answers, currentQuestion(layer, order))) return true;
    wrong(game, frame, life);
    return false;
}

bool AnswerGate::score(GameLayer* frame)
{
    // Cleared before scoreStep, which may open the input again; the next click must not find the
    // old answer still pending.
    pending = false;
    if (!frame) return true;
    return frame->scoreStep();
}

void AnswerGate::wrong(Node* game, GameLayer* const* frame, const LifeToken& life)
{
    // The guard matters because the completion uses this gate, which must live as long as the
    // owner of the token. The frame is held by the address of its pointer, so a frame destroyed
    // meanwhile is seen as null.
    const auto done = life.guard([this, frame] {
        pending = false;
        if (*frame) (*frame)->reopenInput();
    });
    SubManage* lesson = SubManage::getInstance();
    if (!game || lesson->commonBusy) {
        // Without this direct call the pending flag would never clear. It runs before takeRight
        // returns, so the input may already be open again when the game sees false.
        done();
        return;
    }
    lesson->showWrongCommon(game->getParent(), done);
}

} // namespace questionboard
