#pragma once
// A helper process a test starts (socat, kivo-sim, the program itself) ends with the test's process,
// however that ends: a failed assertion ends it through its owner's destructor, while a crash or a kill
// on a time-out leaves no destructor to run, so the kernel sends the helper SIGTERM once the test's
// process is gone (socat then removes the terminal names it made).
#include "own_child.h"

#include <QHash>
#include <QProcess>
#include <functional>

namespace kestal::test {

// Call before starting `process`. `alsoInChild`, when given, runs in the child after that between fork
// and exec, so it may only make calls that are safe there.
void endWithThisProcess(QProcess& process, std::function<void()> alsoInChild = {});

// Starts this test program again in `child`, running only `test` ("Suite.Name") with `variable` set in
// its environment (the test skips itself where it is not set) and `alsoSet`: on the offscreen platform,
// unshuffled, not a shard of a parallel run, and ending with this process.
void startThisProgramAsChild(QProcess& child, const char* variable, const QString& test,
                             const QHash<QString, QString>& alsoSet = {});

// Sends `signal` to `child` only while it runs (own_child.h): once it has ended its process id reads 0,
// which as a signal's target is the test program's whole process group.
bool signalRunningChild(const QProcess& child, int signal);

}  // namespace kestal::test
