// A fixture for the two resource screens over the catalogue's host (a program
// folder with an empty NetRes and a real "LocalData.db", the shipped texts,
// configuration and message box, the engine's fake HTTP transport and fake
// downloader): small layouts of both screens built in code under the shipped
// names, lectures offered as the server's list does, lectures made present by
// unpacking a package through LocalStorage, and what the screens show.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/CommonTools.h"
#include "app/UIHelpers.h"
#include "cocos2d.h"
#include "courses/CourseManager.h"
#include "courses/CourseManagerHost.h"
#include "courses/LocalStorage.h"
#include "courses/ManageScene.h"
#include "courses/ResourceScene.h"
#include "editor/CSLoader.h"
#include "editor/LayoutBuilder.h"
#include "lesson/SubManage.h"
#include "support/ZipBuilder.h"
#include "ui/CocosGUI.h"

namespace coursetest {

// What the fixture layouts leave out.
struct LayoutGaps {
    std::set<int> panels;              // grades without a panel
    std::set<std::string> panelParts;  // nodes left out of every panel
    std::set<int> rows;                // rows without "DownloadBg%d"
    std::set<std::string> rowParts;    // "Text", "LoadingBar", "Image", "Text1" left out of every row
    std::set<int> deleteButtons;       // rows without "DeleteBtn%d"
};

// "ResourceScene.csb": "ReturnBtn" and "DownAllBtn" at the top; "Panel1" ...
// "Panel5" side by side, each with "GradeText", "LocalNum", "ServerNum", "Text",
// "ManageBtn", a track and "DownloadBg" and "LoadingBar".
inline void registerOverviewLayout(const LayoutGaps& gaps = LayoutGaps())
{
    using namespace cocos2d::layout;
    auto has = [&](const std::string& part) { return gaps.panelParts.count(part) == 0; };
    NodeBuilder root = node("ResourceRoot").size(1280, 720);
    root.child(button("ReturnBtn").pos(70, 660).size(100, 70));
    root.child(button("DownAllBtn").pos(1190, 660).size(140, 70));
    for (int g = 1; g <= 5; ++g) {
        if (gaps.panels.count(g)) continue;
        NodeBuilder panelNode = panel("Panel" + std::to_string(g), 232, 480).pos(28.f + 248.f * (g - 1), 90);
        panelNode.child(text("GradeText", "Grade " + std::to_string(g)).pos(116, 450));
        if (has("LocalNum")) panelNode.child(text("LocalNum", "-").pos(60, 380));
        if (has("ServerNum")) panelNode.child(text("ServerNum", "-").pos(170, 380));
        if (has("Text")) panelNode.child(text("Text", "").pos(116, 300));
        if (has("ManageBtn")) panelNode.child(button("ManageBtn").pos(116, 200).size(180, 60));
        if (has("DownloadBg")) panelNode.child(imageView("DownloadBg").pos(116, 100).size(80, 80));
        panelNode.child(imageView("Track").pos(116, 30).size(200, 16));
        if (has("LoadingBar")) panelNode.child(loadingBar("LoadingBar", "", 0).pos(116, 30).size(200, 16));
        root.child(panelNode);
    }
    LayoutBuilder(root).registerAs("ResourceScene.csb");
}

// "ManageScene.csb": "TitleImg", "ReturnBtn", "DownAllBtn", "StageBtn1" ...
// "StageBtn4" (tags 30001-30004), and twelve rows "DownloadBg1" ... in two
// columns of six, each holding "Text", "LoadingBar", a label and the hidden
// overlay "Image" with "Text1", with its hidden "DeleteBtn%d" beside it.
inline void registerManageLayout(const LayoutGaps& gaps = LayoutGaps())
{
    using namespace cocos2d::layout;
    auto has = [&](const std::string& part) { return gaps.rowParts.count(part) == 0; };
    NodeBuilder root = node("ManageRoot").size(1280, 720);
    root.child(imageView("TitleImg").pos(640, 670).size(360, 72));
    root.child(button("ReturnBtn").pos(70, 660).size(100, 70));
    root.child(button("DownAllBtn").pos(1190, 660).size(140, 70));
    for (int s = 1; s <= 4; ++s) {
        root.child(button("StageBtn" + std::to_string(s)).tag(30000 + s).pos(280.f + 240.f * (s - 1), 590).size(200, 56));
    }
    for (int r = 1; r <= 12; ++r) {
        const float x = r <= 6 ? 320.f : 940.f;
        const float y = 500.f - 80.f * ((r - 1) % 6);
        if (!gaps.rows.count(r)) {
            NodeBuilder row = imageView("DownloadBg" + std::to_string(r)).pos(x, y).size(520, 64);
            if (has("Text")) row.child(text("Text", "").pos(400, 32));
            if (has("LoadingBar")) row.child(loadingBar("LoadingBar", "", 0).pos(260, 4).size(520, 8));
            row.child(text("Label", "Lecture " + std::to_string(r)).pos(120, 32));
            if (has("Image")) {
                NodeBuilder overlay = imageView("Image").pos(260, 32).size(520, 64).visible(false);
                if (has("Text1")) overlay.child(text("Text1", "").pos(260, 32));
                row.child(overlay);
            }
            root.child(row);
        }
        if (!gaps.deleteButtons.count(r))
            root.child(button("DeleteBtn" + std::to_string(r)).pos(x + 300.f, y).size(56, 56).visible(false));
    }
    LayoutBuilder(root).registerAs("ManageScene.csb");
}

class ResourceScreensHost : public CourseManagerHost {
protected:
    void SetUp() override
    {
        CourseManagerHost::SetUp();
        if (HasFatalFailure()) return;
        registerOverviewLayout();
        registerManageLayout();
        SubManage::getInstance()->grade = 1;
        SubManage::getInstance()->stage = 1;
    }

    void TearDown() override
    {
        manager->unpackFailedCallback = nullptr;
        cocos2d::CSLoader::unregisterLayout("ResourceScene.csb");
        cocos2d::CSLoader::unregisterLayout("ManageScene.csb");
        CourseManagerHost::TearDown();
    }

    static std::string str(const std::string& key)
    {
        const std::string text = CommonTools::getPlistString("Strings.plist", key);
        EXPECT_FALSE(text.empty()) << "no text under " << key;
        return text;
    }

    // ---- the course list and NetRes ----
    // The lecture offered with a version of its own.
    void offerVersion(const std::string& lessonId, const std::string& version, const std::string& hash = "h")
    {
        offer(lessonId, "https://127.0.0.1:8443/pkg/" + lessonId + ".zip", hash);
        CourseRecord record = manager->getCourseRecord(lessonId);
        record.version = version;
        manager->setCourseRecord(lessonId, record);
    }
    // The grade's total as its list would set it.
    void listTotal(int grade, int total) { manager->courses[std::to_string(grade)].totalCount = total; }

    // The files of a lecture package: its folder with img/ and snd/, a movie, a
    // sound and the lesson file last.
    static std::string packageOf(const std::string& id)
    {
        cbtest::ZipBuilder zip;
        zip.folder(id + "/");
        zip.folder(id + "/img/");
        zip.stored(id + "/img/a.png", "picture");
        zip.folder(id + "/snd/");
        zip.stored(id + "/snd/b.mp3", "sound");
        zip.folder("movie/");
        zip.stored("movie/" + id + "R.mp4", "movie");
        zip.stored("movie/" + id + "R.png", "preview");
        zip.folder("mp3/");
        zip.stored("mp3/" + id + "_01.mp3", "voice");
        zip.deflated(id + ".plist", "<plist version=\"1.0\"><dict/></plist>");
        return zip.bytes();
    }
    // The lecture present as a download leaves it: its package unpacked through
    // LocalStorage and its row with the hash. Counts are taken again.
    void install(const std::string& id, const std::string& hash = "h")
    {
        {
            std::ofstream out(netRes + id + ".zip", std::ios::binary);
            out << packageOf(id);
        }
        storage->zipQueue.push_back(netRes + id + ".zip");
        storage->unzipFront();
        ASSERT_TRUE(std::filesystem::exists(netRes + id + ".plist")) << id;
        CourseRecord row = CourseRecord::fromJson(courseItem(id[0] - '0', std::stoi(id.substr(1)), "https://x/" + id, hash));
        storage->insertCourseData(row);
        ASSERT_TRUE(CommonTools::isLessonDownloaded(id)) << id;
        for (int g = 1; g <= 5; ++g) manager->countDownloaded(g);
    }

    // An empty scene, an empty NetRes and database, nothing queued, and the
    // catalogue as a new start of the program finds it.
    void startOver()
    {
        stage.run(cocos2d::Scene::create());
        storage->zipQueue.clear();
        std::filesystem::remove_all(netRes);
        std::filesystem::create_directories(netRes);
        ASSERT_TRUE(restartCatalogue(manager));
        stage.step();
    }

    // ---- the screens ----
    ResourceScene* openOverview()
    {
        ResourceScene* screen = ResourceScene::create();
        EXPECT_NE(screen, nullptr);
        if (screen) stage.run(screen);
        return screen;
    }
    ManageScene* openManage(int grade)
    {
        SubManage::getInstance()->grade = grade;
        ManageScene* screen = ManageScene::create();
        EXPECT_NE(screen, nullptr);
        if (screen) stage.run(screen);
        return screen;
    }
    ResourceScene* overview() const { return dynamic_cast<ResourceScene*>(stage.runningScene()); }
    ManageScene* manage() const { return dynamic_cast<ManageScene*>(stage.runningScene()); }

    cocos2d::Node* panel(int grade) const
    {
        ResourceScene* s = overview();
        return s && s->root ? seekWidgetByName(s->root, "Panel" + std::to_string(grade)) : nullptr;
    }
    cocos2d::Node* row(int r) const
    {
        ManageScene* s = manage();
        return s && s->rootNode ? seekWidgetByName(s->rootNode, "DownloadBg" + std::to_string(r)) : nullptr;
    }
    cocos2d::Node* deleteButton(int r) const
    {
        ManageScene* s = manage();
        return s && s->rootNode ? seekWidgetByName(s->rootNode, "DeleteBtn" + std::to_string(r)) : nullptr;
    }
    cocos2d::Node* manageNode(const std::string& name) const
    {
        ManageScene* s = manage();
        return s && s->rootNode ? seekWidgetByName(s->rootNode, name) : nullptr;
    }

    static std::string textOf(cocos2d::Node* parent, const std::string& name)
    {
        auto* label = dynamic_cast<cocos2d::ui::Text*>(seekWidgetByName(parent, name));
        return label ? label->getString() : "<none>";
    }
    static float barOf(cocos2d::Node* parent)
    {
        auto* bar = dynamic_cast<cocos2d::ui::LoadingBar*>(seekWidgetByName(parent, "LoadingBar"));
        return bar ? bar->getPercent() : -1.f;
    }
    bool overlayShown(int r) const
    {
        cocos2d::Node* image = seekWidgetByName(row(r), "Image");
        return image && image->isVisible();
    }
    bool deleteShown(int r) const
    {
        cocos2d::Node* button = deleteButton(r);
        return button && button->isVisible();
    }

    // Taps a button of the message box shown last, then one frame.
    void tapBox(const std::string& button)
    {
        cocos2d::Node* box = nullptr;
        for (cocos2d::Node* child : stage.runningScene()->getChildren())
            if (child->getLocalZOrder() == 106) box = child;
        ASSERT_NE(box, nullptr) << "no message box";
        stage.tapNode(seekWidgetByName(box, button));
        stage.step();
    }
    // Closes every message box with its Button1.
    void closeBoxes()
    {
        while (!boxTexts().empty()) {
            const std::size_t before = boxTexts().size();
            tapBox("Button1");
            if (HasFailure() || boxTexts().size() >= before) return;
        }
    }

    // Taps and lets an animated button's press run out.
    void press(cocos2d::Node* button)
    {
        ASSERT_NE(button, nullptr);
        stage.tapNode(button);
        stage.advance(0.35f);
    }

    // Reports progress of the lecture's newest task, then one frame.
    void report(const std::string& id, long long received, long long expected)
    {
        const int task = taskOf(id);
        ASSERT_GE(task, 0) << id;
        ASSERT_TRUE(downloads.progress(static_cast<std::size_t>(task), received, expected)) << id;
        stage.step();
    }
    // The lecture's newest task arrives with its package, then one frame.
    void arrive(const std::string& id)
    {
        const int task = taskOf(id);
        ASSERT_GE(task, 0) << id;
        ASSERT_TRUE(downloads.succeed(static_cast<std::size_t>(task), packageOf(id))) << id;
        stage.step();
    }
    bool netResHas(const std::string& relative) const { return std::filesystem::exists(netRes + relative); }
};

} // namespace coursetest
