// The lesson-data service: which lecture is open (grade, stage, lecture), which
// part of it is shown (the section), the topics of that section and the current
// one, the right steps of the current page and the two feedback busy flags. It
// reads the lecture's lesson file ("%d%d%.2d.plist" of grade, stage and lecture)
// anew at every use, builds topic pages from their "Topic<model>.csb" layouts and
// plays the right, wrong and celebration feedback of every page.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cocos2d.h"

// The open part of a lecture, the values of SubManage::section.
enum class LessonSection : int {
    Exercise = 1,  // tab 3, "Subject" "1", page buttons "ExBtn"
    Advanced = 2,  // tab 5, "Subject" "2", page buttons "AdvBtn"
    Topic3 = 3,    // tab 6, "Subject" "3", no page buttons
    Addition = 4,  // tab 8, "Addition"
    Review = 5,    // tab 1, "Movie" "5"
    Flash = 7,     // tab 2, "Movie" "7"
    Summary = 8,   // tab 7, "Movie" "8"
};

class SubManage : public cocos2d::Ref {
public:
    using Callback = std::function<void()>;

    // Created on first use (every number 0, both flags false, no topics, no
    // callback), then init; kept until the process ends.
    static SubManage* getInstance();
    // Clears commonBusy and installs the frame-animation player's hooks: the
    // lesson file name for its "Subject" and "Game" lists, and the end of every
    // animation clearing commonBusy.
    bool init();

    // ---- state (read and written directly by the screens) ----
    bool resultBusy = false;  // a topic result animation plays
    bool commonBusy = false;  // a common right or wrong animation plays
    int grade = 0;            // 1-5
    int stage = 0;            // 1-4
    int lecture = 0;          // 1-12
    int topicIndex = 0;       // may stand at -1 or at the topic count
    cocos2d::ValueVector topics;
    int section = 0;          // a LessonSection value
    int rightCount = 0;
    Callback resultCallback;

    // "%d%d%.2d" of grade, stage and lecture, and that + ".plist".
    std::string getLessonId() const;
    std::string getLessonFileName() const;

    // Replaces topics by the "Subject" entry of the open section ("1", "2", "3");
    // empty when the file, "Subject" or the entry is missing or of another type.
    // topicIndex is not touched.
    void loadSubject();

    // ---- accessors of the current topic (topics[topicIndex]); outside the list
    // each returns its default ----
    // The current topic, or null when topicIndex lies outside the list (or the
    // entry is not a dictionary).
    const cocos2d::ValueMap* currentTopic() const;
    int getLayoutModel() const;                     // 0
    int getLayoutType() const;                      // "LayoutType"; 0
    std::string getStem() const;                    // ""
    std::string getDubbing() const;                 // ""
    std::string getFuncBtns() const;                // ""
    cocos2d::ValueVector getAnswers() const;        // empty
    cocos2d::ValueVector getFirstAnswers() const;   // Answers[0]; empty
    std::vector<std::string> getImages(const std::string& familyKey) const;  // empty
    // Entry n of "ContentDubbing"; n < 0 means n = rightCount; "" past the end.
    std::string getContentDubbing(int n) const;
    std::string getAnimationContent(int i) const;   // "Animations" "Contents"[i]; ""
    std::string getResultAnimationName(bool right) const;  // "Right" / "Wrong"; ""
    std::string getCelebrateAnimation() const;      // ""
    int getAutoLayoutType() const;                  // 0
    int getAutoLayoutRowNum() const;                // 1 (0 when the topic's dict lacks it)
    int getAutoLayoutColNum() const;                // 1 (0 when the topic's dict lacks it)
    // rightCount >= "Step" (Step 0 outside the list or when absent).
    bool isStepFinished() const;

    // ---- page building ----
    // "Topic<LayoutModel>.csb" loaded (not added), or null after the "NoFileExist"
    // message box ("%s:%s" of its text and the file name) when the file is missing.
    cocos2d::Node* createTopicNode();
    // The nine image families, in order; "AnswerImg" always hidden.
    void loadImages(cocos2d::Node* root, bool visible);
    // Entry i of the topic's images under `key` into the node family + (i + 1):
    // texture loaded; when a sprite can be made of the file, the node gets the
    // visibility and the image's size times the content scale factor.
    void loadImageGroup(cocos2d::Node* root, bool visible, const std::string& family, const std::string& key);
    // prefix + 1, prefix + 2, ... up to the first missing; hidden nodes are left
    // out but do not stop the scan.
    static std::vector<cocos2d::Node*> getChildrenByPrefix(cocos2d::Node* root, const std::string& prefix);
    // Spreads the visible family over the "Layout<LayoutType>" area: type 1 one
    // row, 2 one column, 3 a grid. A 0 argument takes the topic's "AutoLayout"
    // value. A column or row count below 1 places nothing.
    void autoLayout(cocos2d::Node* root, int cols, int rows, int type, const std::string& prefix);
    // Each visible node of the family: anchor (0.5, 0.5), y raised by half its
    // content height times factor.
    static void offsetChildrenByPrefix(cocos2d::Node* root, int factor, const std::string& prefix);
    // True when Answers[0] is empty or holds the node's tag - 10000.
    bool isAnswerTag(cocos2d::Node* widget) const;

    // ---- feedback ----
    // Dropped whole while commonBusy. Otherwise sets it and plays "RightCommon" /
    // "WrongCommon" at the window's centre in the anchor's parent, touch-blocking,
    // removed at its end, `callback` run then; with "SubjectRight.mp3" /
    // "SubjectWrong.mp3" on the effect channel.
    void showRightCommon(cocos2d::Node* node, const Callback& callback);
    void showWrongCommon(cocos2d::Node* node, const Callback& callback);
    void showCommon(cocos2d::Node* node, bool right, const Callback& callback);
    // Dropped whole while resultBusy or when the topic's result name is empty.
    // Otherwise sets resultBusy, keeps the callback, hides the widget and plays
    // the topic's "Right" / "Wrong" at the widget, touch-blocking, with the sound.
    void playResultAnimation(cocos2d::Node* widget, bool right, const Callback& callback);
    // Clears resultBusy, shows the widget, runs resultCallback.
    void onResultAnimationEnd(cocos2d::Node* widget);
    // When the page is finished and the topic has a "Celebrate" name: plays it on
    // a new empty node at the window's centre in the layer's parent, with
    // "SubjectRight.mp3". No busy flag.
    void showCelebrate(cocos2d::Node* layer);

private:
    SubManage() = default;
};
