/*
 * Edits one line of text and shows it, its mask or a placeholder through an internal label. The
 * typed text lives in _text; updateLabel() derives the shown string and colour from it and has to
 * follow each change. At most one field holds the keyboard, recorded in g_attached, and the
 * TextInput handler installed on attaching leads input through handleInput() to the text and then
 * to the listener. Touching a field attaches it; a touch elsewhere, another field attaching,
 * leaving the scene or destruction detaches it, the last two without an event.
 */
#include "ui/UITextField.h"

#include <algorithm>
#include <cmath>

#include "platform/TextInput.h"
#include "scene/EventDispatcher.h"
#include "scene/Renderer.h"
#include "ui/UIUtf8.h"

namespace cocos2d {
namespace ui {

namespace {
// The one field the physical keyboard types into.
TextField* g_attached = nullptr;
} // namespace

TextField::TextField() : LabelWidget(20.f)
{
    _touchEnabled = true;
}

TextField::~TextField()
{
    // The installed handler captures this object's raw pointer, so it has to be cleared before the
    // object goes.
    releaseKeyboard();
}

TextField* TextField::create()
{
    auto* f = new TextField();
    if (f->init()) {
        f->autorelease();
        return f;
    }
    delete f;
    return nullptr;
}

TextField* TextField::create(const std::string& placeholder, const std::string& fontName, float fontSize)
{
    TextField* f = create();
    if (!f) return nullptr;
    f->setFontName(fontName);
    f->setFontSize(fontSize);
    f->setPlaceHolder(placeholder);
    return f;
}

bool TextField::init()
{
    if (!Widget::init() || !initLabel()) return false;
    _label->setSingleLine(true);
    updateLabel();
    return true;
}

void TextField::addEventListener(const ccTextFieldCallback& callback)
{
    _eventCallback = callback;
}

void TextField::sendEvent(EventType type)
{
    if (!_eventCallback) return;
    RefGuard keep(this);
    auto callback = _eventCallback;  // the handler may replace the slot
    callback(this, type);
}

// ---- text ----------------------------------------------------------------------

void TextField::setString(const std::string& text)
{
    std::string clean = utf8::sanitize(text, true);
    // Limits count code points, not bytes, and a max of 0 means no limit. The result is built in a
    // copy before _text is assigned, which lets the length setters pass _text itself as the
    // argument.
    if (_maxLengthEnabled && _maxLength > 0) clean = utf8::prefix(clean, static_cast<std::size_t>(_maxLength));
    _text = clean;
    updateLabel();
}

std::size_t TextField::getStringLength() const
{
    return utf8::length(_text);
}

void TextField::setPlaceHolder(const std::string& placeholder)
{
    _placeholder = utf8::sanitize(placeholder, true);
    updateLabel();
}

void TextField::setPlaceHolderColor(const Color3B& color)
{
    setPlaceHolderColor(Color4B(color, 255));
}

void TextField::setPlaceHolderColor(const Color4B& color)
{
    _placeholderColor = color;
    updateLabel();
}

// The placeholder is shown unmasked even in password mode. The mask repeats once per code point,
// so a two-letter text with an accented letter of two bytes still gives two marks.
std::string TextField::getDisplayedString() const
{
    if (_text.empty()) return _placeholder;
    if (!_passwordEnabled) return _text;
    std::string shown;
    const std::size_t n = utf8::length(_text);
    shown.reserve(n * _passwordStyle.size());
    for (std::size_t i = 0; i < n; ++i) shown += _passwordStyle;
    return shown;
}

// ---- look ----------------------------------------------------------------------

void TextField::setTextAreaSize(const Size& size)
{
    // Unlike Text, a zero size here does not switch adaptation back on.
    _ignoreSize = false;
    setContentSize(size);
}

void TextField::setCursorRoom(float width)
{
    _cursorRoom = std::isfinite(width) ? std::max(width, 0.f) : 0.f;
    fitLabel();
}

Rect TextField::labelBox() const
{
    // A field too narrow for the room lays its text over the whole width.
    if (_ignoreSize || _contentSize.width <= _cursorRoom) return LabelWidget::labelBox();
    // The room is kept at the right edge: a 200-wide field with a room of 10 lays its text out in
    // 190.
    return Rect(0.f, 0.f, _contentSize.width - _cursorRoom, _contentSize.height);
}

float TextField::getCursorX() const
{
    const Rect box = labelBox();
    // In a box from 0 to 190 an empty field puts the cursor at 0, 95 or 190 for left, centre or
    // right alignment.
    if (_text.empty()) {
        // The placeholder's extent says nothing about where typing starts.
        switch (_hAlign) {
        case TextHAlignment::CENTER: return box.getMidX();
        case TextHAlignment::RIGHT: return box.getMaxX();
        case TextHAlignment::LEFT: break;
        }
        return box.getMinX();
    }
    // Rounding to whole pixels must not carry the end past the box.
    return std::min(labelOrigin().x + _label->getTextRect().getMaxX(), box.getMaxX());
}

void TextField::updateLabel()
{
    if (!_label) return;
    _label->setString(getDisplayedString());
    // Tests the same condition as getDisplayedString(), so the placeholder's colour always goes
    // with the placeholder's text.
    _label->setTextColor(_text.empty() ? _placeholderColor : _textColor);
    fitLabel();
}

// ---- password and length -------------------------------------------------------

void TextField::setPasswordEnabled(bool enabled)
{
    _passwordEnabled = enabled;
    updateLabel();
}

void TextField::setPasswordStyleText(const char* styleText)
{
    const std::string clean = utf8::sanitize(styleText ? styleText : "", true);
    // The mask is exactly one code point: "ab" becomes "a", and a null or empty style becomes "*".
    _passwordStyle = clean.empty() ? std::string("*") : utf8::prefix(clean, 1);
    updateLabel();
}

void TextField::setMaxLengthEnabled(bool enabled)
{
    _maxLengthEnabled = enabled;
    // Setting the text again cuts it to the limit at once. The part cut off is not kept, so
    // switching the limit off later does not bring it back.
    if (enabled && _maxLength > 0) setString(_text);
}

void TextField::setMaxLength(int length)
{
    _maxLength = length < 0 ? 0 : length;
    if (_maxLengthEnabled && _maxLength > 0) setString(_text);
}

// ---- keyboard ------------------------------------------------------------------

TextField* TextField::getAttachedField()
{
    return g_attached;
}

bool TextField::isAttached() const
{
    return g_attached == this;
}

// Takes the keyboard over in order: the previous field lets go and reports it, then this one is
// recorded, the handler installed and input started. ATTACH_WITH_IME goes last, so its listener
// finds the field fully attached. Attaching a field that already has the keyboard does nothing and
// sends nothing.
void TextField::attachWithIME()
{
    if (g_attached == this) return;
    RefGuard keep(this);
    if (TextField* previous = g_attached) {
        // The previous field's listener may drop that field while its own method is still running.
        RefGuard keepPrevious(previous);
        previous->didNotSelectSelf();
        // The previous field's handler may have attached another field meanwhile;
        // this one still takes the keyboard, as it was touched last.
        if (g_attached && g_attached != this) g_attached->releaseKeyboard();
    }
    g_attached = this;
    // The field clears the handler before it dies, so the raw pointer stays valid.
    TextInput::setHandler([this](const TextInputEvent& event) { handleInput(event); });
    TextInput::start();
    sendEvent(EventType::ATTACH_WITH_IME);
}

void TextField::didNotSelectSelf()
{
    if (g_attached != this) return;
    // Released before the event, so the listener sees the field detached and may attach another
    // one without having that undone here.
    releaseKeyboard();
    sendEvent(EventType::DETACH_WITH_IME);
}

void TextField::releaseKeyboard()
{
    // Without this check a field being destroyed or leaving the scene would take the keyboard from
    // whichever field holds it.
    if (g_attached != this) return;
    g_attached = nullptr;
    TextInput::setHandler(nullptr);
    TextInput::stop();
}

// Goes through TextInput instead of calling insertText(), so the text takes the same path as
// keyboard input and lands in the attached field.
void TextField::typeText(const std::string& utf8Text)
{
    TextInput::dispatch(TextInputEvent{TextInputEvent::Kind::Text, utf8Text});
}

void TextField::pressBackspace()
{
    TextInput::dispatch(TextInputEvent{TextInputEvent::Kind::Backspace, std::string()});
}

void TextField::handleInput(const TextInputEvent& event)
{
    RefGuard keep(this);
    if (event.kind == TextInputEvent::Kind::Text) {
        // Events report real changes only: input that is refused at the length limit, or a
        // backspace with nothing to remove, stays silent.
        if (insertText(event.text)) sendEvent(EventType::INSERT_TEXT);
    } else if (event.kind == TextInputEvent::Kind::Backspace) {
        if (deleteBackward()) sendEvent(EventType::DELETE_BACKWARD);
    }
}

bool TextField::insertText(const std::string& utf8Text)
{
    std::string clean = utf8::sanitize(utf8Text, true);
    if (_maxLengthEnabled && _maxLength > 0) {
        const std::size_t have = utf8::length(_text);
        const auto limit = static_cast<std::size_t>(_maxLength);
        // With a limit of 5 and 3 code points present, "abcd" is cut to "ab". The comparison comes
        // first because the subtraction is unsigned and would wrap round to a huge count if the
        // text were already over the limit.
        clean = have >= limit ? std::string() : utf8::prefix(clean, limit - have);
    }
    if (clean.empty()) return false;
    _text += clean;
    updateLabel();
    return true;
}

bool TextField::deleteBackward()
{
    if (!utf8::popBack(_text)) return false;
    updateLabel();
    return true;
}

bool TextField::onTouchBegan(Touch* touch, Event* event)
{
    if (!hitTest(touch->getLocation())) {
        // A touch elsewhere that reaches this field gives the keyboard up.
        if (isAttached()) didNotSelectSelf();
        return false;
    }
    RefGuard keep(this);
    // The base result is not used: any touch inside the field is claimed and attaches it, provided
    // it is still alive after the base handling.
    Widget::onTouchBegan(touch, event);
    if (stillAlive()) attachWithIME();
    return true;
}

void TextField::onExit()
{
    // Leaving the scene gives the keyboard up quietly: the listener may belong to a
    // screen that is going away.
    releaseKeyboard();
    Widget::onExit();
}

Widget* TextField::createCloneInstance()
{
    return TextField::create();
}

void TextField::copySpecialProperties(Widget* model)
{
    auto* other = dynamic_cast<TextField*>(model);
    if (!other) return;
    copyLabelLook(*other);
    _placeholderColor = other->_placeholderColor;
    _placeholder = other->_placeholder;
    _passwordEnabled = other->_passwordEnabled;
    _passwordStyle = other->_passwordStyle;
    _maxLengthEnabled = other->_maxLengthEnabled;
    _maxLength = other->_maxLength;
    _cursorRoom = other->_cursorRoom;
    // Copied directly, without setString(), together with the limit settings the model's text was
    // held to. One updateLabel() at the end then shows all the copied state.
    _text = other->_text;
    updateLabel();
}

} // namespace ui
} // namespace cocos2d
