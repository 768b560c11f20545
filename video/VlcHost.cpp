#include "video/VlcHost.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include <vlc/vlc.h>

#include "base/Log.h"

namespace {

struct Host {
    std::mutex mutex;
    std::condition_variable wake;   // the worker: a job came, or it is asked to end
    std::condition_variable idle;   // drain: a job finished
    std::deque<std::function<void()>> jobs;
    std::thread worker;
    bool running = false;           // a worker thread exists
    bool quit = false;
    bool exitHookSet = false;
    unsigned long long posted = 0, finished = 0;
    // Touched on the worker only.
    libvlc_instance_t* instance = nullptr;
};

// Never destroyed: a movie may still be stopping while the process exits, and the
// worker must not find its queue gone.
Host& host()
{
    static Host* h = new Host();
    return *h;
}

void workerLoop()
{
    Host& h = host();
    std::unique_lock<std::mutex> lock(h.mutex);
    for (;;) {
        h.wake.wait(lock, [&h] { return h.quit || !h.jobs.empty(); });
        if (h.jobs.empty()) return;  // asked to end, and nothing is left
        std::function<void()> job = std::move(h.jobs.front());
        h.jobs.pop_front();
        lock.unlock();
        try {
            job();
        } catch (const std::exception& e) {
            // For example no memory for a movie's pictures: that movie fails, the worker goes on.
            cocos2d::log("video: a libvlc job failed: %s", e.what());
        }
        job = nullptr;  // what the job held (a player's buffers) goes here, off the main thread
        lock.lock();
        ++h.finished;
        h.idle.notify_all();
    }
}

} // namespace

void VlcHost::post(std::function<void()> job)
{
    if (!job) return;
    Host& h = host();
    std::lock_guard<std::mutex> lock(h.mutex);
    if (!h.running) {
        if (!h.exitHookSet) {
            h.exitHookSet = true;
            std::atexit(&VlcHost::shutdown);
        }
        h.quit = false;
        h.running = true;
        h.worker = std::thread(workerLoop);
    }
    h.jobs.push_back(std::move(job));
    ++h.posted;
    h.wake.notify_one();
}

void VlcHost::prepare()
{
    post([] {
        if (libvlc_instance_t* instance = retainInstance()) libvlc_release(instance);
    });
}

libvlc_instance_t* VlcHost::retainInstance()
{
    Host& h = host();
    if (!h.instance) h.instance = libvlc_new(0, nullptr);
    if (h.instance) libvlc_retain(h.instance);
    return h.instance;
}

void VlcHost::drain()
{
    Host& h = host();
    std::unique_lock<std::mutex> lock(h.mutex);
    if (!h.running) return;
    const unsigned long long target = h.posted;
    h.idle.wait(lock, [&h, target] { return h.finished >= target; });
}

void VlcHost::shutdown()
{
    Host& h = host();
    {
        std::lock_guard<std::mutex> lock(h.mutex);
        if (!h.running) return;
    }
    post([] {
        Host& hh = host();
        if (hh.instance) {
            libvlc_release(hh.instance);
            hh.instance = nullptr;
        }
    });
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(h.mutex);
        h.quit = true;
        h.wake.notify_one();
        worker = std::move(h.worker);
    }
    if (worker.joinable()) worker.join();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.running = false;
}
