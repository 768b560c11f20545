// The libvlc functions the video sprite uses, backed by a worker thread per
// playing player. Signatures come from <vlc/vlc.h>, so they cannot drift.
#include "FakeVlc.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include <vlc/vlc.h>

// references starts at 1 for the caller of libvlc_new. libvlc_retain adds one, and the
// libvlc_release that brings it to 0 frees the instance.
struct libvlc_instance_t {
    int references = 1;
};
struct libvlc_media_t {
    std::string path;
};
// Callbacks are kept in the order they were attached. Attaching the same one twice stores it
// twice, and sendEvent then calls it twice.
struct libvlc_event_manager_t {
    struct Attached {
        libvlc_event_type_t type;
        libvlc_callback_t callback;
        void* data;
    };
    std::vector<Attached> attached;
};

namespace {

// One thread that runs posted jobs in order; it is the "decoder thread".
class Worker {
public:
    Worker() : _thread([this] { loop(); }) {}
    // Jobs still queued are run before the join returns, because loop leaves only once the queue
    // is empty. It must run on another thread, since a thread cannot join itself.
    ~Worker()
    {
        {
            // _quit is atomic, yet it is set under the mutex: otherwise the worker could test the
            // wait condition, miss this notify and then sleep for good.
            std::lock_guard<std::mutex> g(_m);
            _quit = true;
        }
        _cv.notify_all();
        _thread.join();
    }
    void post(std::function<void()> job)
    {
        {
            std::lock_guard<std::mutex> g(_m);
            _jobs.push_back(std::move(job));
        }
        _cv.notify_all();
    }
    // Blocks until the job, and everything queued before it, has run. The job may therefore
    // capture the caller's locals by reference. Calling it from a job on the same worker would
    // wait forever.
    void runAndWait(std::function<void()> job)
    {
        // std::function needs a copyable closure and a promise can only be moved, so it is shared.
        // Sharing also keeps it alive while set_value finishes on the worker after the caller has
        // woken.
        auto done = std::make_shared<std::promise<void>>();
        auto fut = done->get_future();
        post([job = std::move(job), done] {
            job();
            done->set_value();
        });
        fut.wait();
    }
    bool stopping() const { return _quit.load(); }

private:
    void loop()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> l(_m);
                _cv.wait(l, [this] { return _quit.load() || !_jobs.empty(); });
                // Quitting alone does not end the loop: with two jobs left at that moment, both
                // run and the third pass returns.
                if (_jobs.empty()) return;
                job = std::move(_jobs.front());
                _jobs.pop_front();
            }
            // The job runs with the mutex released, so post never waits for a long job to finish.
            job();
        }
    }
    std::mutex _m;
    std::condition_variable _cv;
    std::deque<std::function<void()>> _jobs;
    std::atomic<bool> _quit{false};
    // Declared last so that the mutex, condition, queue and flag are built before the thread
    // starts using them in loop.
    std::thread _thread;
};

} // namespace

// The atomics are shared by the test's threads and the decoder thread. The callbacks and the
// format are plain fields that the decoder reads without a lock, so they belong before play.
struct libvlc_media_player_t {
    libvlc_video_lock_cb lock = nullptr;
    libvlc_video_unlock_cb unlock = nullptr;
    libvlc_video_display_cb display = nullptr;
    void* opaque = nullptr;
    unsigned width = 0, height = 0, pitch = 0;
    libvlc_event_manager_t events;
    bool hasMedia = false;
    std::atomic<bool> playing{false};
    std::atomic<bool> paused{false};
    std::atomic<int64_t> time{0};
    // Counts over the player's whole life; unlike time, it is not cleared by a stop.
    std::atomic<int> delivered{0};
    // Exists from the first successful play until stop or release, so a null worker means there is
    // no decoder thread.
    std::unique_ptr<Worker> worker;
};

namespace {

// Guards g_record and the two lists. It is not held while callbacks run or while a decoder thread
// is joined.
std::mutex g_mutex;
fakevlc::Options g_options;
fakevlc::Record g_record;
// In creation order, so the last entry is the newest; releasing that one makes the player before
// it the newest again.
std::vector<libvlc_media_player_t*> g_players;
std::vector<libvlc_instance_t*> g_instances;

// The gate a held libvlc_new waits at.
std::mutex g_gateMutex;
// The gate has its own mutex, so a held libvlc_new does not block the calls that need g_mutex.
std::condition_variable g_gate;
// Stays true until reset, so a release that comes before libvlc_new reaches the gate still lets it
// through.
bool g_newReleased = false;

// The lock covers only the lookup. The caller uses the pointer afterwards, so the player must not
// be released meanwhile.
libvlc_media_player_t* newestPlayer()
{
    std::lock_guard<std::mutex> g(g_mutex);
    return g_players.empty() ? nullptr : g_players.back();
}

// Rows [from, to) of the picture in one colour.
void fillRows(libvlc_media_player_t* p, void* plane, unsigned from, unsigned to, uint32_t rgba)
{
    if (!plane) return;
    // Shifting fixes the byte order in memory on any machine: 0xff0000ff becomes FF 00 00 FF,
    // opaque red.
    const uint8_t px[4] = {static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16),
                           static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba)};
    auto* out = static_cast<uint8_t*>(plane);
    for (unsigned y = from; y < to && y < p->height; ++y) {
        // pitch is the row length in bytes and may exceed width * 4. With width 2 and pitch 16,
        // row 1 starts at byte 16, and bytes 8 to 15 stay untouched.
        uint8_t* row = out + static_cast<std::size_t>(y) * p->pitch;
        for (unsigned x = 0; x < p->width; ++x) std::memcpy(row + x * 4u, px, 4);
    }
}

// The value lock returns is handed to both unlock and display, and display comes after unlock.
// Without a lock callback nothing is delivered or counted.
void deliverOne(libvlc_media_player_t* p, uint32_t rgba)
{
    if (!p->lock) return;
    void* planes[1] = {nullptr};
    void* picture = p->lock(p->opaque, planes);
    fillRows(p, planes[0], 0, p->height, rgba);
    if (p->unlock) p->unlock(p->opaque, picture, planes);
    if (p->display) p->display(p->opaque, picture);
    // Counted last, so a test that sees the number rise knows the display callback has returned.
    ++p->delivered;
}

// Runs the callbacks on the calling thread. Both users call it from a worker job, which puts the
// callbacks on the decoder thread.
void sendEvent(libvlc_media_player_t* p, int type)
{
    libvlc_event_t event;
    std::memset(&event, 0, sizeof event);
    event.type = type;
    event.p_obj = p;
    for (const auto& a : p->events.attached)
        if (a.type == type && a.callback) a.callback(&event, a.data);
}

// Played pictures at a steady rate from the decoder thread, then the end.
void postStream(libvlc_media_player_t* p, int count, double fps, std::function<uint32_t(int)> colour)
{
    // The job keeps the raw pointer because unique_ptr's reset clears p->worker before it destroys
    // the Worker. While stopWorker waits in the join, p->worker is already null but this object is
    // still alive.
    Worker* worker = p->worker.get();
    worker->post([p, worker, count, fps, colour] {
        const auto step = std::chrono::duration<double>(fps > 0.0 ? 1.0 / fps : 0.0);
        auto next = std::chrono::steady_clock::now();
        for (int i = 0; i < count && !worker->stopping(); ++i) {
            if (fps > 0.0) {
                std::this_thread::sleep_until(next);
                // The next time is counted from the schedule, not from now, so one slow picture
                // does not shift the later ones. At 25 fps the step is 40 ms.
                next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(step);
            }
            // A picture whose turn comes during a pause is dropped, not postponed: pausing for 3
            // turns of 10 leaves 7 delivered.
            if (p->paused) continue;
            deliverOne(p, colour(i));
            // Whole milliseconds only: 30 fps adds 33 per picture. With fps 0 the frameMs option
            // is added instead.
            p->time += fps > 0.0 ? static_cast<int64_t>(1000.0 / fps) : g_options.frameMs;
        }
        // A stream cut short by a stop sends no end event.
        if (!worker->stopping()) sendEvent(p, libvlc_MediaPlayerEndReached);
    });
}

void stopWorker(libvlc_media_player_t* p)
{
    // Must come before the join: the job of holdInsidePicture loops until playing is false. time
    // is cleared after the join because running jobs still add to it.
    p->playing = false;
    p->worker.reset(); // joins the decoder thread
    p->time = 0;
}

} // namespace

namespace fakevlc {

// The lists of live players and instances are left alone, so leftovers still show in the live
// counts. The two mutexes are taken one after the other, since libvlc_new takes g_mutex while
// holding the gate's.
void reset()
{
    {
        std::lock_guard<std::mutex> g(g_mutex);
        g_options = Options();
        g_record = Record();
    }
    std::lock_guard<std::mutex> g(g_gateMutex);
    g_newReleased = false;
}

// This is the live object, not a copy, so a change applies to the next call that reads it.
Options& options() { return g_options; }

Record record()
{
    std::lock_guard<std::mutex> g(g_mutex);
    return g_record;
}

int livePlayers()
{
    std::lock_guard<std::mutex> g(g_mutex);
    return static_cast<int>(g_players.size());
}

int liveInstances()
{
    std::lock_guard<std::mutex> g(g_mutex);
    return static_cast<int>(g_instances.size());
}

// One untouched instance and one retained twice give 1 + 3 = 4.
int instanceReferences()
{
    std::lock_guard<std::mutex> g(g_mutex);
    int sum = 0;
    for (const libvlc_instance_t* i : g_instances) sum += i->references;
    return sum;
}

void releaseNew()
{
    {
        std::lock_guard<std::mutex> g(g_gateMutex);
        g_newReleased = true;
    }
    g_gate.notify_all();
}

int delivered()
{
    libvlc_media_player_t* p = newestPlayer();
    return p ? p->delivered.load() : 0;
}

int deliverFrames(int count, uint32_t rgba)
{
    libvlc_media_player_t* p = newestPlayer();
    // Checked once, before the job is posted; a pause during the run does not shorten it.
    if (!p || !p->worker || !p->playing || p->paused) return 0;
    int delivered = 0;
    p->worker->runAndWait([&] {
        for (int i = 0; i < count; ++i) {
            deliverOne(p, rgba);
            // Three pictures at the default frameMs of 40 move the time on by 120.
            p->time += g_options.frameMs;
            ++delivered;
        }
    });
    return delivered;
}

bool fireEvent(int type)
{
    libvlc_media_player_t* p = newestPlayer();
    // Needs only a decoder thread, so events can also be sent while the player is paused.
    if (!p || !p->worker) return false;
    p->worker->runAndWait([&] { sendEvent(p, type); });
    return true;
}

void setTimeMs(int64_t ms)
{
    if (libvlc_media_player_t* p = newestPlayer()) p->time = ms;
}

int64_t timeMs()
{
    libvlc_media_player_t* p = newestPlayer();
    return p ? p->time.load() : 0;
}

bool stream(int count, double fps, uint32_t rgba)
{
    libvlc_media_player_t* p = newestPlayer();
    if (!p || !p->worker || !p->playing) return false;
    postStream(p, count, fps, [rgba](int) { return rgba; });
    return true;
}

bool streamNumbered(int count, double fps)
{
    libvlc_media_player_t* p = newestPlayer();
    if (!p || !p->worker || !p->playing) return false;
    // i counts from 0 and the pictures from 1, so the first has the bytes 00 00 01 FF.
    postStream(p, count, fps, [](int i) { return numberedPixel(static_cast<uint32_t>(i) + 1u); });
    return true;
}

bool holdInsidePicture(uint32_t rgba)
{
    libvlc_media_player_t* p = newestPlayer();
    // lock is required here because the job calls it without a check of its own.
    if (!p || !p->worker || !p->playing || !p->lock) return false;
    auto halfWritten = std::make_shared<std::promise<void>>();
    auto started = halfWritten->get_future();
    // The job occupies the decoder thread until the stop, so deliverFrames or fireEvent called
    // meanwhile would wait behind it. The picture is neither displayed nor counted.
    p->worker->post([p, rgba, halfWritten] {
        void* planes[1] = {nullptr};
        void* picture = p->lock(p->opaque, planes);
        // Integer halves still cover every row: with height 5 this writes rows 0 and 1, and the
        // later call rows 2 to 4.
        fillRows(p, planes[0], 0, p->height / 2, rgba);
        halfWritten->set_value();
        while (p->playing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        fillRows(p, planes[0], p->height / 2, p->height, rgba);
        if (p->unlock) p->unlock(p->opaque, picture, planes);
    });
    started.wait();
    return true;
}

} // namespace fakevlc

// ---- the libvlc surface ----

extern "C" {

libvlc_instance_t* libvlc_new(int, const char* const*)
{
    bool hold = false;
    {
        std::lock_guard<std::mutex> g(g_mutex);
        // Noted before the gate, so a test can read the calling thread while the call is still
        // held.
        g_record.newThread = std::this_thread::get_id();
        hold = g_options.holdNew;
    }
    if (hold) {
        std::unique_lock<std::mutex> l(g_gateMutex);
        // After 20 seconds the call notes the timeout and goes on, so a forgotten releaseNew does
        // not hang the test run.
        if (!g_gate.wait_for(l, std::chrono::seconds(20), [] { return g_newReleased; })) {
            std::lock_guard<std::mutex> g(g_mutex);
            g_record.heldTooLong = true;
        }
    }
    std::lock_guard<std::mutex> g(g_mutex);
    // Read after the gate, so a held call can still be made to fail.
    if (g_options.failNew) return nullptr;
    ++g_record.instancesCreated;
    g_instances.push_back(new libvlc_instance_t());
    return g_instances.back();
}

void libvlc_retain(libvlc_instance_t* instance)
{
    if (!instance) return;
    std::lock_guard<std::mutex> g(g_mutex);
    ++g_record.instanceRetains;
    ++instance->references;
}

void libvlc_release(libvlc_instance_t* instance)
{
    if (!instance) return;
    std::lock_guard<std::mutex> g(g_mutex);
    if (--instance->references > 0) return;
    ++g_record.instancesReleased;
    g_instances.erase(std::remove(g_instances.begin(), g_instances.end(), instance), g_instances.end());
    delete instance;
}

libvlc_media_player_t* libvlc_media_player_new(libvlc_instance_t* instance)
{
    std::lock_guard<std::mutex> g(g_mutex);
    // Noted even when creation then fails.
    g_record.playerThread = std::this_thread::get_id();
    if (!instance || g_options.failPlayer) return nullptr;
    ++g_record.playersCreated;
    g_record.attachedEvents.clear();
    auto* p = new libvlc_media_player_t();
    g_players.push_back(p);
    return p;
}

void libvlc_media_player_release(libvlc_media_player_t* p)
{
    if (!p) return;
    // Joined before g_mutex is taken: a callback still running on the decoder thread may call a
    // function here that needs that mutex.
    stopWorker(p);
    std::lock_guard<std::mutex> g(g_mutex);
    ++g_record.playersReleased;
    g_players.erase(std::remove(g_players.begin(), g_players.end(), p), g_players.end());
    delete p;
}

void libvlc_video_set_callbacks(libvlc_media_player_t* p, libvlc_video_lock_cb lock, libvlc_video_unlock_cb unlock,
                                libvlc_video_display_cb display, void* opaque)
{
    if (!p) return;
    p->lock = lock;
    p->unlock = unlock;
    p->display = display;
    p->opaque = opaque;
}

void libvlc_video_set_format(libvlc_media_player_t* p, const char* chroma, unsigned width, unsigned height,
                             unsigned pitch)
{
    if (!p) return;
    p->width = width;
    p->height = height;
    p->pitch = pitch;
    std::lock_guard<std::mutex> g(g_mutex);
    g_record.chroma = chroma ? chroma : "";
    g_record.width = width;
    g_record.height = height;
    g_record.pitch = pitch;
}

libvlc_event_manager_t* libvlc_media_player_event_manager(libvlc_media_player_t* p)
{
    return p ? &p->events : nullptr;
}

int libvlc_event_attach(libvlc_event_manager_t* em, libvlc_event_type_t type, libvlc_callback_t callback,
                        void* data)
{
    if (!em) return -1;
    em->attached.push_back({type, callback, data});
    std::lock_guard<std::mutex> g(g_mutex);
    // Detaching does not remove the entry, so the record shows what was attached even after
    // clean-up.
    g_record.attachedEvents.push_back(type);
    return 0;
}

void libvlc_event_detach(libvlc_event_manager_t* em, libvlc_event_type_t type, libvlc_callback_t callback,
                         void* data)
{
    if (!em) return;
    auto& a = em->attached;
    a.erase(std::remove_if(a.begin(), a.end(),
                           [&](const libvlc_event_manager_t::Attached& x) {
                               // All three must match; every equal entry goes at once.
                               return x.type == type && x.callback == callback && x.data == data;
                           }),
            a.end());
}

libvlc_media_t* libvlc_media_new_path(libvlc_instance_t* instance, const char* path)
{
    std::lock_guard<std::mutex> g(g_mutex);
    // Recorded before the failure check, so refused paths are listed too, a null one as an empty
    // string.
    g_record.paths.push_back(path ? path : "");
    if (!instance || !path || g_options.failMedia) return nullptr;
    ++g_record.mediaCreated;
    return new libvlc_media_t{path};
}

void libvlc_media_release(libvlc_media_t* media)
{
    if (!media) return;
    std::lock_guard<std::mutex> g(g_mutex);
    ++g_record.mediaReleased;
    delete media;
}

void libvlc_media_player_set_media(libvlc_media_player_t* p, libvlc_media_t* media)
{
    // Only the fact is kept, not the pointer, so the caller may release the media right after this
    // call.
    if (p) p->hasMedia = media != nullptr;
}

int libvlc_media_player_play(libvlc_media_player_t* p)
{
    {
        std::lock_guard<std::mutex> g(g_mutex);
        ++g_record.playCalls;
    }
    if (!p || !p->hasMedia) return -1;
    // An existing worker is kept, so playing again after a pause continues with the jobs already
    // queued. No picture comes until a test asks for one.
    if (!p->worker) p->worker = std::make_unique<Worker>();
    p->playing = true;
    p->paused = false;
    return 0;
}

void libvlc_media_player_pause(libvlc_media_player_t* p)
{
    {
        std::lock_guard<std::mutex> g(g_mutex);
        ++g_record.pauseCalls;
    }
    // Toggles, so two calls cancel out, whereas repeating libvlc_media_player_set_pause with the
    // same value changes nothing.
    if (p && p->playing) p->paused = !p->paused;
}

void libvlc_media_player_set_pause(libvlc_media_player_t* p, int doPause)
{
    {
        std::lock_guard<std::mutex> g(g_mutex);
        ++g_record.setPauseCalls;
    }
    if (p && p->playing) p->paused = doPause != 0;
}

void libvlc_media_player_stop(libvlc_media_player_t* p)
{
    {
        std::lock_guard<std::mutex> g(g_mutex);
        ++g_record.stopCalls;
        g_record.stopThread = std::this_thread::get_id();
    }
    if (p) stopWorker(p);
}

libvlc_time_t libvlc_media_player_get_length(libvlc_media_player_t* p)
{
    return p && p->playing ? g_options.lengthMs : 0;
}

libvlc_time_t libvlc_media_player_get_time(libvlc_media_player_t* p)
{
    return p ? p->time.load() : -1;
}

void libvlc_media_player_set_position(libvlc_media_player_t* p, float position)
{
    {
        std::lock_guard<std::mutex> g(g_mutex);
        g_record.positions.push_back(position);
    }
    // position is a fraction of the length: 0.25 of 10000 ms gives 2500.
    if (p) p->time = static_cast<int64_t>(position * static_cast<float>(g_options.lengthMs));
}

} // extern "C"
