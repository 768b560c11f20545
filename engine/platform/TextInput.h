// Physical-keyboard text input, handed to whichever text field is attached.
#pragma once

#include <functional>
#include <string>

namespace cocos2d {

struct TextInputEvent {
    enum class Kind { Text, Backspace };
    Kind kind = Kind::Text;
    std::string text;  // UTF-8, for Kind::Text
};

class TextInput {
public:
    // The receiver of typed text; null drops it (no field attached).
    static void setHandler(std::function<void(const TextInputEvent&)> handler);
    static bool hasHandler();
    static void dispatch(const TextInputEvent& event);
    // Asks the window system for text input (on-screen IME, composition) or stops it.
    static void start();
    static void stop();
    static bool isActive();
};

} // namespace cocos2d
