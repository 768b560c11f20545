// The game frame's clock: one GameLayer::update with the clock running, which
// reads the time limit from the lesson file anew (the game data keeps nothing) and
// refreshes the clock and the score texts. Measured on the shipped showcase
// 1101.plist and on a showcase-size stand-in written here (28 topics, 5 reading
// items and the game section), against reading the same file's bytes, in the same
// batches, interleaved. The medians of the per-call times of the timed batches are
// printed with their ratio and the clock's share of a 1/60 s frame.
//
//   game_clock_bench [batches] [calls]   (default 7 batches of 200 calls after one
//                                         untimed batch)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CommonTools.h"
#include "audio/NullAudioBackend.h"
#include "cocos2d.h"
#include "games/GameLayer.h"
#include "games/GameManager.h"
#include "lesson/SubManage.h"
#include "render/SDLRenderer.h"

using namespace cocos2d;

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The showcase grown to the size the finished showcase will have: 28 topics over
// three sections, five reading items, and the shipped game section.
ValueMap showcaseStandIn(const ValueMap& shipped)
{
    ValueMap lecture = shipped;
    const ValueMap& subject = shipped.at("Subject").asValueMap();
    const ValueVector& topics = subject.at("1").asValueVector();
    ValueMap grown;
    const int perSection[] = {10, 9, 9};
    for (int s = 0; s < 3; ++s) {
        ValueVector list;
        for (int i = 0; i < perSection[s]; ++i) list.push_back(topics[static_cast<std::size_t>(i) % topics.size()]);
        grown[std::to_string(s + 1)] = Value(list);
    }
    lecture["Subject"] = Value(grown);
    ValueVector reading;
    for (int i = 1; i <= 5; ++i) {
        ValueMap item;
        item["Title"] = Value("A short story about counting, number " + std::to_string(i));
        item["Text"] = Value(std::string(600, 'a'));
        item["Image"] = Value("1101/img/Story" + std::to_string(i) + ".png");
        item["Dubbing"] = Value("1101/snd/Story" + std::to_string(i) + ".mp3");
        reading.push_back(Value(item));
    }
    lecture["Addition"] = Value(reading);
    return lecture;
}

struct Figures {
    double update = 0.0;  // ms per call
    double read = 0.0;    // ms per call
};

Figures measure(int batches, int calls)
{
    GameLayer* frame = GameLayer::create();
    frame->retain();
    frame->initUI();
    frame->running = true;
    const std::string file = FileUtils::getInstance()->fullPathForFilename(SubManage::getInstance()->getLessonFileName());
    std::vector<double> updates, reads;
    std::size_t bytes = 0;
    for (int b = 0; b <= batches; ++b) {
        auto start = Clock::now();
        // A step of no time: the clock keeps its time limit and never ends the round.
        for (int i = 0; i < calls; ++i) frame->update(0.f);
        const double u = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / calls;
        start = Clock::now();
        for (int i = 0; i < calls; ++i) bytes += FileUtils::getInstance()->getDataFromFile(file).size();
        const double r = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / calls;
        if (b == 0) continue;  // warm-up
        updates.push_back(u);
        reads.push_back(r);
    }
    if (bytes == 0 || GameManager::getInstance()->getTime() <= 0) std::fprintf(stderr, "game_clock_bench: no game data read\n");
    frame->release();
    return {median(updates), median(reads)};
}

void report(const char* what, std::uintmax_t size, const Figures& f)
{
    std::printf("%-28s %6.1f KB  update %.4f ms  read bytes %.4f ms  ratio %.1f  share of a frame %.2f %%\n", what,
                static_cast<double>(size) / 1024.0, f.update, f.read, f.read > 0.0 ? f.update / f.read : 0.0,
                f.update / (1000.0 / 60.0) * 100.0);
}

} // namespace

int main(int argc, char** argv)
{
    const int batches = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const int calls = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    const std::string res = CLASSBRIDGE_RES_DIR;
    namespace fs = std::filesystem;

    experimental::AudioEngine::setBackend(std::make_unique<experimental::NullAudioBackend>());
    Director* director = Director::getInstance();
    director->setWinSize(Size(1280.f, 720.f));
    director->setContentScaleFactor(1.f);
    SDLRenderer* renderer = SDLRenderer::createSoftware(1280, 720);
    director->setRenderer(renderer);
    const fs::path scratch = fs::temp_directory_path() / "game_clock_bench";
    fs::create_directories(scratch);
    FileUtils::getInstance()->setSearchPaths(
        {scratch.string() + "/", res + "Plist/", res + "csb/", res, res + "sound/", res + "anim/", res + "Demo/"});
    Label::setDefaultFontFile(res + "fonts/DejaVuSans.ttf");
    director->runWithScene(Scene::create());
    director->mainLoop(1.f / 60.f);

    const std::string shippedFile = res + "Demo/1101.plist";
    const ValueMap shipped = FileUtils::getInstance()->getValueMapFromFile(shippedFile);
    if (shipped.find("Game") == shipped.end() || shipped.find("Subject") == shipped.end()) {
        std::fprintf(stderr, "game_clock_bench: the shipped 1101.plist has no game or no pages\n");
        return 1;
    }
    const std::string standIn = (scratch / "1199.plist").string();
    FileUtils::getInstance()->writeValueMapToFile(showcaseStandIn(shipped), standIn);

    std::printf("game_clock_bench: median of %d batches of %d calls, after one untimed batch\n", batches, calls);
    SubManage* lesson = SubManage::getInstance();
    lesson->grade = 1;
    lesson->stage = 1;
    lesson->lecture = 1;
    report("shipped 1101.plist", fs::file_size(shippedFile), measure(batches, calls));
    lesson->lecture = 99;
    report("showcase-size stand-in", fs::file_size(standIn), measure(batches, calls));

    fs::remove_all(scratch);
    director->reset();
    director->setRenderer(nullptr);
    delete renderer;
    return 0;
}
