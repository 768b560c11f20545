// The parts the two resource screens share.
#include "ResourceScreens.h"

#include <utility>

#include "app/CommonTools.h"
#include "app/LifeToken.h"
#include "app/UIHelpers.h"
#include "courses/CourseManager.h"
#include "ui/CocosGUI.h"

using namespace cocos2d;

namespace resourcescreens {

// Decides which lectures may be queued, hands them to CourseManager and connects its reports to a
// screen. A caller asks mayQueue first, since queue checks nothing itself, and calls
// startGradeWhenFree once its lectures are queued. Queue, states and callbacks all live in the one
// CourseManager, so both screens work on the same data.
const char* const kClickSound = "ClickNormal.mp3";
const char* const kMusic = "LoginBg.mp3";

// Grade 3, stage 2, lecture 7 gives "3207". The padding keeps ids at four characters for one-digit
// grades and stages, with the grade first, where ResourceScene reads it back.
std::string lessonIdOf(int grade, int stage, int lecture)
{
    return StringUtils::format("%d%d%.2d", grade, stage, lecture);
}

bool mayQueue(const std::string& lessonId, bool passOverPresent)
{
    CourseManager* manager = CourseManager::getInstance();
    const CourseRecord record = manager->getCourseRecord(lessonId);
    if (record.url.empty()) return false;
    if (manager->getCourseState(lessonId) != DownloadState::None) return false;
    if (passOverPresent && CommonTools::isLessonDownloaded(lessonId)) return false;
    return CommonTools::isVersionSupported(record.version);
}

void queue(const std::string& lessonId)
{
    CourseManager* manager = CourseManager::getInstance();
    manager->enqueueDownload(lessonId);
    // This state is what makes mayQueue refuse the lecture from now on.
    manager->setCourseState(lessonId, DownloadState::Waiting);
}

void startGradeWhenFree(int grade)
{
    CourseManager* manager = CourseManager::getInstance();
    // The running download is looked up by the grade as text ("3"), while the resume takes the
    // number.
    if (manager->getCurrentDownload(StringUtils::format("%d", grade)).empty()) manager->resumeGradeDownload(grade);
}

void setCallbacks(const LifeToken& life, std::function<void(const std::string&)> progress,
                  std::function<void(const std::string&, const std::string&)> finished,
                  std::function<void(const std::string&)> unpackFailed)
{
    CourseManager* manager = CourseManager::getInstance();
    // There is one slot per report, so binding replaces the handlers of the screen before.
    manager->progressCallback = life.guard(std::move(progress));
    manager->finishedCallback = life.guard(std::move(finished));
    manager->unpackFailedCallback = life.guard(std::move(unpackFailed));
}

// Empties the slots whoever bound them, so a leaving screen must call this before its successor
// binds its own.
void clearCallbacks()
{
    CourseManager* manager = CourseManager::getInstance();
    manager->progressCallback = nullptr;
    manager->finishedCallback = nullptr;
    manager->unpackFailedCallback = nullptr;
}

std::string text(const std::string& key)
{
    return CommonTools::getPlistString("Strings.plist", key);
}

void setText(Node* parent, const std::string& name, const std::string& value)
{
    // The cast also yields null for a node that is not a text, which is then left alone.
    if (auto* label = dynamic_cast<ui::Text*>(seekWidgetByName(parent, name))) label->setString(value);
}

void setBar(Node* parent, float percent)
{
    if (auto* bar = dynamic_cast<ui::LoadingBar*>(seekWidgetByName(parent, "LoadingBar"))) bar->setPercent(percent);
}

} // namespace resourcescreens
