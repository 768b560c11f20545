// Message boxes: "Tips.csb" with a text ("Content") and two buttons, put on the
// running scene over everything else (drawing order 106). "Button2" is the
// confirming button that carries the action, "Button1" only closes. Boxes stack,
// and a box goes with its scene (without a callback) when the scene is replaced.
#pragma once

#include <functional>
#include <string>

#include "cocos2d.h"

class TipsManager : public cocos2d::Ref {
public:
    using ButtonCallback = std::function<void()>;

    // Created on first use, kept until the process ends.
    static TipsManager* getInstance();
    bool init();

    // Shows a box with `text`. Either button runs its callback (may be empty) and
    // then closes the box. Returns the box, or null when there is no running scene
    // or "Tips.csb" cannot be loaded.
    cocos2d::Node* showTip(const std::string& text, const ButtonCallback& onButton2 = nullptr,
                           const ButtonCallback& onButton1 = nullptr);
    // showTip of the text stored under `key` in "Strings.plist" (read at every
    // call); a missing key shows an empty text.
    cocos2d::Node* showTipByKey(const std::string& key, const ButtonCallback& onButton2 = nullptr,
                                const ButtonCallback& onButton1 = nullptr);

    // The handler of both buttons: runs the callback when it is set, then removes
    // the box from its parent. The callback may open another box or remove this
    // one itself.
    void onButtonClicked(cocos2d::Node* box, ButtonCallback callback);

private:
    TipsManager() = default;
};
