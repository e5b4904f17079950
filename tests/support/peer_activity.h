#pragma once
// What the virtual clock needs to know before it takes silence for a time-out: whether a thread of this
// process (the test's own, or a Qt worker such as a host lookup's) or a helper process the test started
// (socat, kivo-sim) was working or stood waiting for a processor, or has work right now. On a busy machine a
// reply held back that way is late, not missing. Read from /proc; where that is not there, nothing is ever
// reported as busy.
#include <QtGlobal>

namespace kestal::test::peer_activity {

// A helper process whose replies the test waits for.
void watch(qint64 pid);
void forget(qint64 pid);

// Milliseconds this process's threads and the watched processes have spent running or waiting to run,
// so far.
qint64 busyMs();
// True when a watched process, or a thread of this process other than the caller's, is running or
// waiting for a processor.
bool anyPeerBusy();

}  // namespace kestal::test::peer_activity
