// The function-button bar over a small "BaseLayer.csb": which buttons a spec
// shows, and which owner a touch reaches.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/LifeToken.h"
#include "cocos2d.h"
#include "cocostudio/CocoStudio.h"
#include "editor/LayoutBuilder.h"
#include "lesson/FuncBtnLayer.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cocos2d::layout;

namespace {

const char* const kNames[] = {"LeftBtn", "RightBtn", "ResetBtn", "ConfirmBtn", "UpBtn", "DownBtn"};

// An owner of the buttons: what reached it, and the token its bindings hang on.
struct Owner {
    LifeToken life;
    std::vector<FuncBtn> ended;

    void bind(FuncBtnLayer* bar)
    {
        bar->bindButtons(life, [this](Ref*, ui::Widget::TouchEventType type, FuncBtn button) {
            if (type == ui::Widget::TouchEventType::ENDED) ended.push_back(button);
        });
    }
};

class FuncBtnLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CSLoader::unregisterLayout("BaseLayer.csb");
        folder.setSearchPaths({"csb/"});
        stage.run(Scene::create());
    }

    // The bar over a layout of the named buttons, in a row.
    FuncBtnLayer* makeBar(const std::vector<std::string>& names)
    {
        NodeBuilder root = node("BaseLayer").size(1280, 720);
        float x = 100.f;
        for (const std::string& name : names) {
            root.child(button(name).pos(x, 60).size(100, 60));
            x += 150.f;
        }
        EXPECT_TRUE(LayoutBuilder(root).writeFile(folder.path("csb/BaseLayer.csb")));
        FuncBtnLayer* bar = FuncBtnLayer::create();
        if (bar) stage.runningScene()->addChild(bar, 102);
        return bar;
    }

    std::vector<int> shown(const FuncBtnLayer* bar) const
    {
        std::vector<int> numbers;
        for (int i = 0; i < 6; ++i) {
            if (ui::Widget* b = bar->getButton(static_cast<FuncBtn>(i)); b && b->isVisible()) numbers.push_back(i);
        }
        return numbers;
    }

    cbtest::Stage stage;
    cbtest::ProgramFolder folder;
};

TEST_F(FuncBtnLayerTest, ASpecShowsExactlyTheButtonsItNames)
{
    FuncBtnLayer* bar = makeBar({std::begin(kNames), std::end(kNames)});
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(bar->getButton(static_cast<FuncBtn>(i))->getName(), kNames[i]);

    struct Case {
        const char* spec;
        std::vector<int> shown;
    };
    const std::vector<Case> cases = {
        {"0&&2", {0, 2}},  // the empty piece is skipped
        {"", {}},
        {"7", {}},  // no such button
        {"0&1&2", {0, 1, 2}},
        {"&5&", {5}},
        {"4x&-1&x", {0, 4}},  // leading digits; a piece without digits is 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        for (ui::Widget* b : bar->getButtons()) b->setVisible(true);
        bar->showBtns(c.spec);
        EXPECT_EQ(shown(bar), c.shown);
    }
}

TEST_F(FuncBtnLayerTest, AButtonMissingFromTheLayoutIsAnEmptyEntryNeverShown)
{
    FuncBtnLayer* bar = makeBar({"LeftBtn", "RightBtn", "ResetBtn", "ConfirmBtn", "DownBtn"});
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->getButtons().size(), 6u);
    EXPECT_EQ(bar->getButton(FuncBtn::Up), nullptr);
    EXPECT_EQ(bar->getButton(static_cast<FuncBtn>(6)), nullptr);

    bar->showBtns("4&5");
    EXPECT_EQ(shown(bar), (std::vector<int>{5}));
    Owner owner;
    owner.bind(bar);
    stage.tapNode(bar->getButton(FuncBtn::Down));
    EXPECT_EQ(owner.ended, (std::vector<FuncBtn>{FuncBtn::Down}));
}

TEST_F(FuncBtnLayerTest, OnlyTheLastOwnerIsCalledWithTheButtonsValue)
{
    FuncBtnLayer* bar = makeBar({std::begin(kNames), std::end(kNames)});
    ASSERT_NE(bar, nullptr);
    bar->showBtns("0&1&2&3&4&5");
    Owner first, last;
    first.bind(bar);
    last.bind(bar);
    for (ui::Widget* b : bar->getButtons()) stage.tapNode(b);
    EXPECT_TRUE(first.ended.empty());
    EXPECT_EQ(last.ended, (std::vector<FuncBtn>{FuncBtn::Left, FuncBtn::Right, FuncBtn::Reset, FuncBtn::Confirm,
                                                FuncBtn::Up, FuncBtn::Down}));
}

TEST_F(FuncBtnLayerTest, AfterItsOwnerIsGoneAButtonKeepsItsLookAndCallsNothing)
{
    FuncBtnLayer* bar = makeBar({std::begin(kNames), std::end(kNames)});
    ASSERT_NE(bar, nullptr);
    auto owner = std::make_unique<Owner>();
    owner->bind(bar);
    bar->showBtns("0&1");
    owner.reset();  // its handler would now write into freed memory

    stage.tapNode(bar->getButton(FuncBtn::Left));
    stage.tapNode(bar->getButton(FuncBtn::Right));
    EXPECT_EQ(shown(bar), (std::vector<int>{0, 1}));

    Owner next;
    next.bind(bar);
    stage.tapNode(bar->getButton(FuncBtn::Right));
    EXPECT_EQ(next.ended, (std::vector<FuncBtn>{FuncBtn::Right}));
}

} // namespace
