// The course-server client over the shipped content ("Panels.csb", "Tips.csb",
// "NetLoading", "Strings.plist"), on a running scene: what its callbacks received,
// the message boxes and the waiting panel on screen.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "app/UIHelpers.h"
#include "cocos2d.h"
#include "courses/HttpManager.h"
#include "network/HttpClient.h"
#include "support/Stage.h"

namespace httptest {

const std::string kRes = CLASSBRIDGE_SOURCE_DIR "/res/";

// The shipped texts the client shows.
const std::string kHttpStr1 = "The course server cannot be reached.";
const std::string kUnreadableGetCourse = "The reply to getCourse could not be read.";

// What the client handed to its callbacks.
struct Calls {
    std::vector<std::pair<std::string, Json::Value>> successes;
    std::vector<std::pair<int, std::string>> failures;

    HttpManager::SuccessCallback onSuccess()
    {
        return [this](const std::string& name, const Json::Value& data) { successes.emplace_back(name, data); };
    }
    HttpManager::FailCallback onFail()
    {
        return [this](int code, const std::string& message) { failures.emplace_back(code, message); };
    }
    bool none() const { return successes.empty() && failures.empty(); }
};

class HttpManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* file : {"csb/Panels.csb", "csb/Tips.csb", "Plist/Strings.plist", "Plist/Animations.plist",
                                 "anim/NetLoading/NetLoading1.png"}) {
            ASSERT_TRUE(cocos2d::FileUtils::getInstance()->isFileExist(kRes + file)) << "no shipped " << file;
        }
        folder.setSearchPaths({kRes + "Plist/", kRes + "csb/", kRes, kRes + "sound/", kRes + "anim/"});
        stage.run(cocos2d::Scene::create());
        http->successCallback = nullptr;
        http->failCallback = nullptr;
    }

    void TearDown() override
    {
        // Forgets a panel left by a request that was never answered, and puts the
        // built-in address back.
        http->init();
        http->successCallback = nullptr;
        http->failCallback = nullptr;
        cocos2d::network::HttpClient::getInstance()->setTimeoutForRead(60);
    }

    // The texts of the message boxes on the running scene, oldest first.
    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> texts;
        for (cocos2d::Node* child : stage.runningScene()->getChildren()) {
            if (child->getLocalZOrder() != 106) continue;
            auto* content = dynamic_cast<cocos2d::ui::Text*>(seekWidgetByName(child, "Content"));
            texts.push_back(content ? content->getString() : "<box without a text>");
        }
        return texts;
    }

    // The waiting panels on the running scene.
    std::vector<cocos2d::Node*> panels() const
    {
        std::vector<cocos2d::Node*> found;
        for (cocos2d::Node* child : stage.runningScene()->getChildren()) {
            if (seekWidgetByName(child, "Panel1") && seekWidgetByName(child, "PosNode")) found.push_back(child);
        }
        return found;
    }

    cbtest::Stage stage;
    cbtest::ProgramFolder folder;
    HttpManager* http = HttpManager::getInstance();
};

} // namespace httptest
