// The plain page of layout model 11 and the answer page of the Down button, built
// from small topic layouts in a program folder.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/AudioManager.h"
#include "app/UIHelpers.h"
#include "cocostudio/CocoStudio.h"
#include "editor/LayoutBuilder.h"
#include "lesson/SubManage.h"
#include "lesson/exercises/DownPage.h"
#include "lesson/exercises/SingleTopic.h"
#include "support/Images.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cocos2d::layout;

namespace {

// Checks how SingleTopic and DownPage turn a topic into a built page: which images get a file,
// which are shown, where they stand, and what happens when the layout is missing. The fixture
// writes one layout file per model, and a test puts its topic into the SubManage singleton through
// useTopic before showPage builds the page, since the page works from that current topic.
// SubManage, CSLoader and AudioManager outlive a test, so what is set there has to be reset or
// cleared. A missing layout shows up as a message box beside the page in the running scene, which
// boxes() collects.
ValueVector strings(const std::vector<std::string>& items)
{
    ValueVector list;
    for (const auto& item : items) list.push_back(Value(item));
    return list;
}

// Built the way the page frame builds its pages.
template <class Page>
Page* makePage()
{
    // Hands the page to the autorelease pool, so a caller that neither adds it to a parent nor
    // retains it loses it when the pool is next drained.
    auto* page = new Page();
    page->init();
    page->autorelease();
    return page;
}

class PlainPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This layout is registered in memory under its name and not written to the folder, so it
        // would stay for later tests without the matching call in TearDown.
        LayoutBuilder(node("TipsRoot").size(1280, 720).child(text("Content")).child(button("Button1")).child(
                          button("Button2")))
            .registerAs("Tips.csb");
        ValueMap texts;
        texts["NoFileExist"] = Value("File missing");
        folder.writePlist("Strings.plist", texts);
        for (const char* name : {"c1", "c2", "c3", "c4"})
            cbtest::writePNG(folder, std::string("img/") + name + ".png", 20, 10);

        // Model 11: an area and four content images.
        NodeBuilder single = node("Topic11Root").size(1280, 720).child(panel("Layout1", 800, 200).pos(100, 100));
        // The images start hidden at (5, 5), so a test can tell that the page itself showed them
        // and moved them along x, while y stays 5.
        for (int i = 1; i <= 4; ++i) single.child(imageView("ContImg" + std::to_string(i)).pos(5, 5).visible(false));
        ASSERT_TRUE(LayoutBuilder(single).writeFile(folder.path("Topic11.csb")));
        // Model 20: three operation images, a background and a hidden result image.
        NodeBuilder answer = node("Topic20Root").size(1280, 720).child(imageView("BgImg1").pos(640, 360));
        // The start state is the reverse of what the answer page should leave: operation images
        // visible, result image hidden.
        for (int i = 1; i <= 3; ++i) answer.child(imageView("OperImg" + std::to_string(i)).pos(200.f * i, 300));
        answer.child(imageView("ResultImg1").pos(640, 100).visible(false));
        ASSERT_TRUE(LayoutBuilder(answer).writeFile(folder.path("Topic20.csb")));

        lesson = SubManage::getInstance();
        lesson->init();
        // Both values are deliberately not the resting ones, so a test that reads 0 and false
        // afterwards knows the page has reset them.
        lesson->rightCount = 5;
        lesson->resultBusy = true;
        stage.run(Scene::create());
    }

    void TearDown() override { CSLoader::unregisterLayout("Tips.csb"); }

    void useTopic(const ValueMap& topic)
    {
        // Replaces the whole topic list with this one topic, so index 0 is the single valid index.
        lesson->topics = ValueVector{Value(topic)};
        lesson->topicIndex = 0;
    }

    template <class Page>
    Page* showPage()
    {
        // The page runs its init before it has a parent, so a message raised while it is built
        // cannot be found through the page; it lands in the running scene.
        Page* page = makePage<Page>();
        stage.runningScene()->addChild(page);
        return page;
    }

    ui::ImageView* view(Node* root, const std::string& name) const
    {
        return dynamic_cast<ui::ImageView*>(seekWidgetByName(root, name));
    }

    std::vector<Node*> boxes() const
    {
        std::vector<Node*> found;
        // Looks at direct children of the scene only. The pointers are not retained and go stale
        // once a box is removed.
        for (Node* child : stage.runningScene()->getChildren())
            if (child->getName() == "TipsRoot") found.push_back(child);
        return found;
    }

    cbtest::Stage stage;
    cbtest::ProgramFolder folder;
    cbtest::NullAudio audio;
    SubManage* lesson = nullptr;
};

TEST_F(PlainPagesTest, APlainPageShowsItsContentImagesInOneRowOfEqualCells)
{
    ValueMap topic;
    topic["LayoutModel"] = Value(11);
    topic["LayoutType"] = Value(1);
    ValueMap autoLayout;
    // With four columns the 800 wide area gives cells of 800 / 4 = 200. The first centre is at 100
    // + 100 = 200 and the fourth at 100 + 700 = 800, which is 200 * i.
    autoLayout["Type"] = Value(1);
    autoLayout["ColNum"] = Value(4);
    topic["AutoLayout"] = Value(autoLayout);
    ValueMap images;
    images["ContImgs"] = Value(strings({"img/c1.png", "img/c2.png", "img/c3.png", "img/c4.png"}));
    topic["Images"] = Value(images);
    useTopic(topic);

    auto* page = showPage<SingleTopic>();
    EXPECT_EQ(lesson->rightCount, 0);
    EXPECT_FALSE(lesson->resultBusy);
    ASSERT_NE(page->getRootNode(), nullptr);
    EXPECT_EQ(page->getRootNode()->getParent(), page);
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        ui::ImageView* image = view(page, "ContImg" + std::to_string(i));
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->isVisible());
        EXPECT_EQ(image->getTextureFile(), "img/c" + std::to_string(i) + ".png");
        // The centres of four cells of 200 from x 100; y as the layout has it.
        EXPECT_EQ(image->getPosition(), Vec2(200.f * static_cast<float>(i), 5.f));
    }
    // An empty list means that no file was reported missing on the way.
    EXPECT_TRUE(boxes().empty());
}

TEST_F(PlainPagesTest, TheAnswerPageHidesTheFilledImagesAndShowsTheResult)
{
    ValueMap topic;
    topic["LayoutModel"] = Value(20);
    ValueMap images;
    images["OperImgs"] = Value(strings({"img/c1.png", "img/c2.png", "img/c3.png"}));
    topic["Images"] = Value(images);
    useTopic(topic);

    auto* page = showPage<DownPage>();
    EXPECT_EQ(lesson->rightCount, 0);
    EXPECT_FALSE(lesson->resultBusy);
    ASSERT_NE(page->getRootNode(), nullptr);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        ui::ImageView* image = view(page, "OperImg" + std::to_string(i));
        ASSERT_NE(image, nullptr);
        // Hidden and yet holding its file: the page fills the image as well as hiding it, so the
        // texture check below still passes.
        EXPECT_FALSE(image->isVisible());
        EXPECT_EQ(image->getTextureFile(), "img/c" + std::to_string(i) + ".png");
    }
    EXPECT_TRUE(view(page, "ResultImg1")->isVisible());
    // The topic gives the background no image: it keeps the layout's visibility.
    EXPECT_TRUE(view(page, "BgImg1")->isVisible());
}

TEST_F(PlainPagesTest, AMissingLayoutShowsOneMessageAndLeavesThePageEmpty)
{
    // Both functions return a DownPage pointer, to which a SingleTopic pointer converts, so one
    // loop body serves both kinds.
    const std::vector<std::pair<const char*, std::function<DownPage*()>>> kinds = {
        {"plain page", [this] { return showPage<SingleTopic>(); }},
        {"answer page", [this] { return showPage<DownPage>(); }},
    };
    for (const auto& [what, show] : kinds) {
        SCOPED_TRACE(what);
        ValueMap topic;
        // The fixture writes no Topic99.csb, so loading fails, and the file name built from the
        // model appears in the message after the "NoFileExist" text.
        topic["LayoutModel"] = Value(99);
        useTopic(topic);
        DownPage* page = show();
        EXPECT_EQ(page->getRootNode(), nullptr);
        EXPECT_EQ(page->getChildrenCount(), 0u);
        const std::vector<Node*> shown = boxes();
        ASSERT_EQ(shown.size(), 1u);
        auto* content = dynamic_cast<ui::Text*>(seekWidgetByName(shown[0], "Content"));
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->getString(), "File missing:Topic99.csb");
        // Without this the box of the first round would still be in the scene, and the second
        // round would count two.
        shown[0]->removeFromParent();
        page->removeFromParent();
    }
}

TEST_F(PlainPagesTest, OnlyThePlainPageDropsTheVoiceOversProgressListenerWhenItGoes)
{
    ValueMap topic;
    topic["LayoutModel"] = Value(11);
    useTopic(topic);
    AudioManager* sound = AudioManager::getInstance();
    struct Case {
        bool plain;
        bool kept;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.plain ? "plain page" : "answer page");
        // No effect plays, so the base layer's stop leaves the listener alone.
        sound->stopEffect();
        sound->effectProgressCallback = [](float) {};
        BaseLayer* page = c.plain ? static_cast<BaseLayer*>(makePage<SingleTopic>()) : makePage<DownPage>();
        // The page never gets a parent. This reference keeps it alive while the step drains the
        // pool, so the release below is the last one and destroys the page right before the check.
        page->retain();
        stage.step();  // the autorelease pool lets go
        page->release();
        EXPECT_EQ(static_cast<bool>(sound->effectProgressCallback), c.kept);
    }
    // The answer page's round leaves the listener set on the shared AudioManager, so it is cleared
    // here for the tests that follow.
    sound->effectProgressCallback = nullptr;
}

} // namespace
