#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace sonaux::test {

// A probe program started with posix_spawn: commands go to its standard input, one reply line comes back
// for each. Waiting is done by reading the reply, never by sleeping.
class ProbeProcess {
  public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    // Starts the probe; with `deferLoad` it loads the library only on the command "load".
    ProbeProcess(const Environment& environment, bool deferLoad = false);
    ~ProbeProcess();
    ProbeProcess(const ProbeProcess&) = delete;
    ProbeProcess& operator=(const ProbeProcess&) = delete;

    pid_t pid() const { return pid_; }
    void send(const std::string& command);
    std::string readLine();
    // The next reply line, or "<timeout>" when none has come within `limit` (the probe may be stopped).
    std::string readLineWithin(std::chrono::milliseconds limit);
    std::string ask(const std::string& command) {
        send(command);
        return readLine();
    }
    // Whether the probe is stopped (by a signal) within `limit`: a probe that says it stops itself has
    // written its line before it stops, so what relies on the stop waits for it first.
    bool stoppedWithin(std::chrono::milliseconds limit) const;
    // Sends `signal` to the probe while it runs (never to another process that took its id, nor to a
    // process group); whether it was sent.
    bool signal(int signal) const;
    // Ends the probe with SIGKILL and reaps it.
    void kill();
    // Asks the probe to end normally (the library unloads) and reaps it; returns its exit status.
    int quit();

  private:
    void reap();
    // Appends what the probe wrote to the pending text; false once it has closed its end.
    bool readSome();

    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string pending_;
};

}  // namespace sonaux::test
