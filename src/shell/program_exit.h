#pragma once
// How the started program ends. The orderly quit closes the link (unless its caller already did) and
// leaves the event loop; a quit asked for while the start-up is still running ends the program as
// soon as the start-up returns.
namespace kestal {

class ProgramExit {
  public:
    // Asks the program to end with `status`; `linkClosed` when the caller has closed the link.
    void request(int status, bool linkClosed);
    bool isRequested() const { return requested_; }
    int status() const { return status_; }
    // Stops the decoder's polling and closes the open link unless that was done already. Runs once.
    void shutDown();
    // A fresh program (tests).
    void reset();

  private:
    bool requested_ = false;
    bool linkClosed_ = false;
    bool shutDown_ = false;
    int status_ = 0;
};

ProgramExit& programExit();

// The link's quitProgram and endProgram hooks.
void registerProgramExitHooks();

}  // namespace kestal
