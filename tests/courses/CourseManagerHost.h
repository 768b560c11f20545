// A fixture for the course catalogue: a temporary program folder whose NetRes is
// empty, the shipped texts and layouts found through the search paths, an empty
// running scene, and the engine's fake HTTP transport and fake downloader in place
// of the network. The catalogue singleton is started over for every test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <json/json.h>

#include "app/UIHelpers.h"
#include "cocos2d.h"
#include "courses/CourseManager.h"
#include "courses/LocalStorage.h"
#include "network/NetworkTesting.h"
#include "support/LocalDb.h"
#include "support/ServiceFakes.h"
#include "support/Stage.h"

namespace coursetest {

inline const std::string& shippedRes()
{
    static const std::string res = CLASSBRIDGE_SOURCE_DIR "/res/";
    return res;
}

// A well-formed course item as the server lists it.
inline Json::Value courseItem(int grade, int lesson, const std::string& url = "https://127.0.0.1:8443/pkg/x.zip",
                              const std::string& hash = "h")
{
    Json::Value item(Json::objectValue);
    item["id"] = grade * 1000 + lesson;
    item["subject"] = 1;
    item["grade"] = grade;
    item["lesson"] = lesson;
    item["hash"] = hash;
    item["name"] = "Grade " + std::to_string(grade) + " lesson " + std::to_string(lesson);
    item["url"] = url;
    item["size"] = 1000 + lesson;
    item["version"] = "1.0";
    return item;
}

inline Json::Value itemsOf(const std::vector<Json::Value>& items)
{
    Json::Value data(Json::arrayValue);
    for (const Json::Value& item : items) data.append(item);
    return data;
}

inline Json::Value parseJson(const std::string& text)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << text;
    return value;
}

// The catalogue as a fresh start finds it: callbacks empty, no queues, built and
// counted from the program folder.
inline bool restartCatalogue(CourseManager* manager)
{
    manager->progressCallback = nullptr;
    manager->finishedCallback = nullptr;
    manager->unpackFailedCallback = nullptr;
    manager->downloadQueues.clear();
    manager->currentDownloads.clear();
    return manager->init();
}

// Empties callbacks, queues and catalogue, which drops every downloader.
inline void clearCatalogue(CourseManager* manager)
{
    manager->progressCallback = nullptr;
    manager->finishedCallback = nullptr;
    manager->unpackFailedCallback = nullptr;
    manager->downloadQueues.clear();
    manager->currentDownloads.clear();
    manager->buildCatalogue();
}

// The texts of the message boxes on the scene, oldest first.
inline std::vector<std::string> messageBoxTexts(cocos2d::Scene* scene)
{
    std::vector<std::string> texts;
    if (!scene) return texts;
    for (cocos2d::Node* child : scene->getChildren()) {
        auto* content = dynamic_cast<cocos2d::ui::Text*>(seekWidgetByName(child, "Content"));
        if (content && child->getLocalZOrder() == 106) texts.push_back(content->getString());
    }
    return texts;
}

// The raw rows of the local database in the folder, without the row number.
inline std::vector<cbtest::DbRow> courseRows(const std::string& netRes)
{
    if (!cocos2d::FileUtils::getInstance()->isFileExist(netRes + "LocalData.db")) return {};
    return cbtest::LocalDb(netRes + "LocalData.db")
        .rows("select CourseId, Subject, GradeId, LectureId, Hash, Name, Url, Size, Version from CourseData");
}

class CourseManagerHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string& res = shippedRes();
        for (const char* file : {"Plist/Strings.plist", "Plist/Animations.plist", "csb/Tips.csb", "csb/Panels.csb"}) {
            ASSERT_TRUE(cocos2d::FileUtils::getInstance()->isFileExist(res + file)) << "no shipped " << file;
        }
        folder.setSearchPaths({res + "Plist/", res + "csb/", res, res + "sound/", res + "anim/"});
        netRes = folder.makeDir("res/NetRes");
        stage.run(cocos2d::Scene::create());
        storage = LocalStorage::getInstance();
        storage->zipQueue.clear();
        resetManager();
    }

    void TearDown() override
    {
        // Drops every downloader while the fake backend still exists.
        clearCatalogue(manager);
        storage->zipQueue.clear();
    }

    void resetManager()
    {
        manager = CourseManager::getInstance();
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(restartCatalogue(manager));
    }

    // Gives the lecture the record of a course item, as the server's list does.
    void offer(const std::string& lessonId, const std::string& url = "https://127.0.0.1:8443/pkg/x.zip",
               const std::string& hash = "h")
    {
        const int grade = lessonId[0] - '0';
        const int lesson = std::stoi(lessonId.substr(1));
        manager->setCourseRecord(lessonId, CourseRecord::fromJson(courseItem(grade, lesson, url, hash)));
    }

    std::vector<std::string> queueOf(const std::string& gradeKey) const
    {
        const auto it = manager->downloadQueues.find(gradeKey);
        return it == manager->downloadQueues.end() ? std::vector<std::string>() : it->second;
    }

    // The index of the newest task of the lecture, or -1.
    int taskOf(const std::string& id) const
    {
        for (std::size_t i = downloads.taskCount(); i-- > 0;)
            if (downloads.task(i).identifier == id) return static_cast<int>(i);
        return -1;
    }
    // How many tasks the lecture has had.
    std::size_t tasksOf(const std::string& id) const
    {
        std::size_t n = 0;
        for (std::size_t i = 0; i < downloads.taskCount(); ++i) n += downloads.task(i).identifier == id;
        return n;
    }

    std::vector<std::string> boxTexts() const { return messageBoxTexts(stage.runningScene()); }
    std::vector<cbtest::DbRow> dbRows() const { return courseRows(netRes); }

    cbtest::Stage stage;
    cbtest::ProgramFolder folder;
    cbtest::NullAudio audio;
    cbtest::LogRecorder log;
    cocos2d::network::FakeHttpTransport http;
    cocos2d::network::FakeDownloaderBackend downloads;
    std::string netRes;
    CourseManager* manager = nullptr;
    LocalStorage* storage = nullptr;
};

} // namespace coursetest
