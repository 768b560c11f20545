// A fixture base for the pages that follow the finger (drag-sort, jigsaw, line
// matching): a program folder with tiny pictures, a "NoFileExist" text and its
// message box, the modal panel of the animation player and short animations
// ("R", "W" and "C" for a topic's right, wrong and celebration, "RightCommon" and
// "WrongCommon" for the common feedback, two frames of 0.05 s each). A page is
// built the way the page frame builds it and hosted under `frame`, a node in the
// running scene standing for the frame, so the feedback that pages send to their
// parent's parent lands in the scene.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "cocos2d.h"
#include "editor/LayoutBuilder.h"
#include "LessonHost.h"

class BaseLayer;
class TopicLayer;

namespace dragtest {

cocos2d::ValueMap dict(std::initializer_list<std::pair<const std::string, cocos2d::Value>> entries);
cocos2d::ValueVector ints(std::initializer_list<long long> values);
cocos2d::ValueVector strings(std::initializer_list<std::string> values);
// The topic's "Animations": "R", "W" and "C".
cocos2d::Value feedbackNames();
// The middle of the node's box in world space.
cocos2d::Vec2 centreOf(const cocos2d::Node* node);
// The names of the frame animations playing in the parent, in child order.
std::vector<std::string> animationNames(cocos2d::Node* parent);

class DragPageTest : public lessontest::LessonHostTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A w x h picture "img/<name>.png"; returns that path.
    std::string picture(const std::string& name, int w, int h);
    // The layout as the file "Topic<model>.csb" of the program folder.
    void writeLayout(int model, const cocos2d::layout::NodeBuilder& root);
    // The lesson's only topic, current.
    void useTopic(const cocos2d::ValueMap& topic);
    // The page of the current topic's model, created as the frame creates it and
    // added under `frame`; null when the model has no page or init fails.
    BaseLayer* showPage();
    template <class Page>
    Page* showPageAs()
    {
        BaseLayer* page = showPage();
        Page* typed = dynamic_cast<Page*>(page);
        EXPECT_NE(typed, nullptr) << "the page is not of the model's class";
        return typed;
    }

    // The topic in a real page frame, the way the lesson screen hosts it: the
    // function-button bar (a small "BaseLayer.csb") and the section bar in a new
    // running scene, the lecture's first section holding only this topic, and the
    // frame at drawing order 101 showing it. Null when the frame cannot be made.
    TopicLayer* hostFrame(const cocos2d::ValueMap& topic);

    // A drag through the real dispatcher: down at `from`, `moves` moves along the
    // way, up at `to`; one frame is stepped after it. The report of the down.
    cocos2d::TouchDispatchReport dragAlong(const cocos2d::Vec2& from, const cocos2d::Vec2& to, int moves = 4);
    // The same without lifting the finger (for looking at the page mid-drag).
    cocos2d::TouchDispatchReport dragHold(const cocos2d::Vec2& from, const cocos2d::Vec2& to, int moves = 4);

    // The names of the frame animations playing in the parent, in child order.
    static std::vector<std::string> animationsIn(cocos2d::Node* parent) { return animationNames(parent); }
    // How often the effect channel was asked to play the file.
    int soundsPlayed(const std::string& path) const;
    // Waits until no result, common or celebration animation plays.
    void finishAnimations();
    // The texts of the message boxes in the running scene, in child order.
    std::vector<std::string> messageBoxes() const;

    cocos2d::Node* frame = nullptr;
};

} // namespace dragtest
