// The process's one libvlc instance, and the worker thread that makes libvlc's
// slow calls so that the main thread never waits for them: creating the instance
// (it loads libvlc's plugins: a tenth of a second and more), creating a player
// (10 to 50 ms) and stopping one (up to a few hundred ms while its threads end).
// Jobs run one after another in the order they were posted, so a player's
// release always follows its set-up.
#pragma once

#include <functional>

struct libvlc_instance_t;

class VlcHost {
public:
    // Starts making the instance on the worker and returns at once. The program
    // calls it at start-up, long before the first movie; it does nothing while
    // an instance exists. A failed attempt is tried again by the next call or
    // the next player set-up.
    static void prepare();

    // Runs the job on the worker (started on first use).
    static void post(std::function<void()> job);

    // On the worker only: the instance, made now if it is missing, with one more
    // reference for the caller to give back with libvlc_release; null when libvlc
    // cannot start.
    static libvlc_instance_t* retainInstance();

    // Returns once every job posted before the call has run.
    static void drain();

    // Runs the posted jobs, gives back the process's own reference to the
    // instance (it goes once the last player that holds one is released) and ends
    // the worker. The program calls it when its loop ends; it is also registered
    // to run at exit. prepare or post afterwards start over.
    static void shutdown();

    VlcHost() = delete;
};
