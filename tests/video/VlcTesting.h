// What the video tests share around the libvlc test double and the program's
// libvlc worker (VlcHost): a start like the program's, a restart with other
// options, waiting for the worker, and the checks that nothing was left behind.
#pragma once

#include <gtest/gtest.h>

#include "FakeVlc.h"
#include "support/Stage.h"
#include "video/VlcHost.h"

namespace videotest {

// As at the program's start: the shared libvlc instance is made first.
inline void startVlc()
{
    fakevlc::reset();
    VlcHost::prepare();
    VlcHost::drain();
}

// Starts libvlc over with other options, as a new process would (no instance yet).
inline void restartVlc(const fakevlc::Options& options)
{
    VlcHost::shutdown();
    fakevlc::reset();
    fakevlc::options() = options;
}

// The worker's jobs (player set-up and release) have run, and a tick saw it.
inline void settle(cbtest::Stage& stage)
{
    VlcHost::drain();
    stage.step();
}

// Once every sprite has gone: each player was released and each sprite gave its
// instance reference back (the process keeps one); after the worker ends, no
// instance is left.
inline void expectNothingLeft()
{
    VlcHost::drain();
    EXPECT_EQ(fakevlc::livePlayers(), 0);
    EXPECT_LE(fakevlc::instanceReferences(), 1);
    VlcHost::shutdown();
    EXPECT_EQ(fakevlc::liveInstances(), 0);
    const fakevlc::Record r = fakevlc::record();
    EXPECT_EQ(r.playersCreated, r.playersReleased);
    EXPECT_FALSE(r.heldTooLong);
}

} // namespace videotest
