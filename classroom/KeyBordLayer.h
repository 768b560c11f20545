// The touch keyboard of "KeyBordLayer.csb". It knows nothing of the field it
// serves: every key press goes to one of four callbacks that the opener sets,
// and the opener decides what the keys do to its text. Letter keys switch between
// small letters and capitals with a shift key; other character keys send the
// text printed on them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cocos2d.h"
#include "ui/CocosGUI.h"

class KeyBordLayer : public cocos2d::Layer {
public:
    // The key tags of the layout, read with getTag from each "KeyBtn%d".
    enum KeyTag : int {
        Letter = 1000,     // sends its "Text"; relabelled by shift
        Character = 1001,  // sends its "Text"; never relabelled
        Shift = 1002,      // flips the letter case
        Delete = 1003,     // deleteCallback
        Clear = 1004,      // clearCallback
    };

    // Drawing order and tag under which the opener adds the keyboard.
    static constexpr int kZOrder = 99;
    static constexpr int kTag = 10086;

    // Sets `closable`, builds the keyboard; autoreleased, or null when the build
    // fails. With `closable`, a touch on the background outside the key panel runs
    // closeCallback and removes the keyboard.
    static KeyBordLayer* create(bool closable);
    bool init() override;
    ~KeyBordLayer() override;

    // Loads the layout and wires the keys; false when the layout, "BgPanel" or
    // "BgImg" is missing.
    bool initUI();
    // Touch listener of every key: acts on touch ended only, by the key's tag.
    void onKeyTouch(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type);
    // Shows entry k of the small or capital letters on the k-th letter key.
    void updateLetterCase();
    // Touch listener of "BgPanel" on a closable keyboard.
    void onBackgroundTouch(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type);

    // "BgImg": the panel holding the keys; the opener positions it.
    cocos2d::ui::Widget* keyPanel = nullptr;
    // The letter keys show capitals.
    bool upperCase = false;
    // The keys tagged Letter, in "KeyBtn%d" order.
    std::vector<cocos2d::ui::Widget*> letterKeys;
    // Each may be empty; an empty one is skipped.
    std::function<void(const std::string& text)> textCallback;
    std::function<void()> clearCallback;
    std::function<void()> deleteCallback;
    std::function<void()> closeCallback;

    // Read by initUI; set by create before each build.
    static bool closable;

    // "a" to "z" and "A" to "Z".
    static const std::vector<std::string>& lowerCaseLetters();
    static const std::vector<std::string>& upperCaseLetters();

protected:
    KeyBordLayer() = default;
};
