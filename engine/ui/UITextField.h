// A one-line text entry: attaches to the physical keyboard when touched and takes
// the typed text and Backspace while attached. The text is never wrapped: in a
// field of a set size, text wider than the field scrolls so that its end (where
// typing goes on) stays in view, and nothing is drawn outside the field.
#pragma once

#include <functional>
#include <string>

#include "ui/UILabelWidget.h"

namespace cocos2d {

struct TextInputEvent;

namespace ui {

class TextField : public LabelWidget {
public:
    enum class EventType { ATTACH_WITH_IME, DETACH_WITH_IME, INSERT_TEXT, DELETE_BACKWARD };
    using ccTextFieldCallback = std::function<void(Ref* sender, EventType type)>;

    static TextField* create();
    static TextField* create(const std::string& placeholder, const std::string& fontName, float fontSize);
    bool init() override;
    ~TextField() override;

    // Replaces the slot's function (never accumulated).
    void addEventListener(const ccTextFieldCallback& callback);
    bool hasEventListener() const { return static_cast<bool>(_eventCallback); }

    // ---- text ----
    // The real text (UTF-8). setString sends no event; invalid UTF-8 is dropped and
    // the maximum length applies.
    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    // Number of code points of the real text.
    std::size_t getStringLength() const;
    void setPlaceHolder(const std::string& placeholder);
    const std::string& getPlaceHolder() const { return _placeholder; }
    void setPlaceHolderColor(const Color3B& color);
    void setPlaceHolderColor(const Color4B& color);
    const Color4B& getPlaceHolderColor() const { return _placeholderColor; }
    // What is drawn: the text, one style string per code point in password mode, or
    // the placeholder when there is no text.
    std::string getDisplayedString() const;
    bool isPlaceHolderShown() const { return _text.empty(); }

    // ---- look ----
    // The area the text is laid out in; switches adaptation off.
    void setTextAreaSize(const Size& size);
    void setTouchSize(const Size& size) { setTextAreaSize(size); }
    // Room kept free after the text, in a field of a set size, for a cursor drawn
    // there (design units, 0 by default): the text is laid out in the field's
    // width less the room, so it scrolls before it would run into the room.
    void setCursorRoom(float width);
    float getCursorRoom() const { return _cursorRoom; }
    // Where a cursor after the text goes, in the field's own coordinates: the end
    // of the shown text (the masks in password mode), which stays inside the field
    // once the text scrolls; where the text starts while there is none.
    float getCursorX() const;

    // ---- password and length ----
    void setPasswordEnabled(bool enabled);
    bool isPasswordEnabled() const { return _passwordEnabled; }
    // The string shown per code point in password mode (the first code point of it;
    // "" restores "*").
    void setPasswordStyleText(const char* styleText);
    const std::string& getPasswordStyleText() const { return _passwordStyle; }
    void setMaxLengthEnabled(bool enabled);
    bool isMaxLengthEnabled() const { return _maxLengthEnabled; }
    // In code points; applies while enabled and above zero.
    void setMaxLength(int length);
    int getMaxLength() const { return _maxLength; }

    // ---- keyboard ----
    // Takes the keyboard (detaching the field that had it first) and sends
    // ATTACH_WITH_IME. Nothing happens when this field already has it.
    void attachWithIME();
    // Gives the keyboard up and sends DETACH_WITH_IME.
    void didNotSelectSelf();
    void detachWithIME() { didNotSelectSelf(); }
    bool isAttached() const;
    bool getAttachWithIME() const { return isAttached(); }
    // The field that has the keyboard now, or null.
    static TextField* getAttachedField();

    // Typing as the window delivers it (through TextInput::dispatch).
    static void typeText(const std::string& utf8);
    static void pressBackspace();

    void onExit() override;

    TextField();

protected:
    bool onTouchBegan(Touch* touch, Event* event) override;
    void handleInput(const TextInputEvent& event);
    // Appends typed text; false when nothing was added.
    bool insertText(const std::string& utf8);
    bool deleteBackward();
    void sendEvent(EventType type);
    // Detaches without telling the listener (leaving the scene, destruction).
    void releaseKeyboard();
    // The shown string (text, masks or placeholder) and its colour, then the fit.
    void updateLabel() override;
    Rect labelBox() const override;
    void applyTextColor() override { updateLabel(); }
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    ccTextFieldCallback _eventCallback;
    std::string _text;
    std::string _placeholder;
    Color4B _placeholderColor = Color4B(127, 127, 127, 255);
    bool _passwordEnabled = false;
    std::string _passwordStyle = "*";
    bool _maxLengthEnabled = false;
    int _maxLength = 0;
    float _cursorRoom = 0.f;
};

} // namespace ui
} // namespace cocos2d
