#pragma once
// What every transfer of the time clock's memory shares: the presence test, the progress shown while it
// runs (with the calling window and the main window disabled), Cancel through gTransferOk, the block
// writes and page reads through gBlockBuffer, and the messages that end a failed transfer.
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace kestal {

inline const QString kNoClockText = QStringLiteral("TZ4 not detected.");
inline const QString kNoClockTitle = QStringLiteral("No TZ4");
inline const QString kUploadProblemText = QStringLiteral("Problem uploading data.  Please try again.");
inline const QString kDownloadProblemText = QStringLiteral("Problem downloading data.  Please try again.");
inline const QString kTransferProblemTitle = QStringLiteral("Trouble");

// How a transfer ended.
enum class TransferOutcome {
    NoClock,    // no time clock detected: nothing happened
    Refused,    // the data cannot go to the clock as it stands: nothing was sent
    Cancelled,  // Cancel stopped it
    Failed,     // the clock or the project failed it; the message has been shown
    Done,
};

// The progress display of one transfer (in the program: the shared progress dialog "Uploading").
class TransferProgress {
  public:
    virtual ~TransferProgress() = default;
    // Disables the calling window and the main window, then shows the caption and a bar of `maximum`
    // standing at 1.
    virtual void begin(const QString& caption, int maximum) = 0;
    virtual void setValue(int value) = 0;
    // Hides the progress and enables both windows again, then says what the clock holds when an upload
    // was cut short.
    virtual void end() = 0;
    // For a transfer left without end() (an exception): hides the progress and enables both windows
    // again, saying nothing.
    virtual void abandon() = 0;
};

// For a transfer without a progress display: the windows stay enabled.
class SilentProgress final : public TransferProgress {
  public:
    void begin(const QString&, int) override {}
    void setValue(int) override {}
    void end() override {}
    void abandon() override {}
};

// One transfer's run: the progress is shown and gTransferOk set from construction until finish(), which
// every way out of the transfer calls. A run left without it (an exception) brings the windows back all
// the same, without the notice: its destructor may run while the stack unwinds.
class ClockTransferRun {
  public:
    ClockTransferRun(TransferProgress& progress, const QString& caption, int maximum);
    ~ClockTransferRun();
    ClockTransferRun(const ClockTransferRun&) = delete;
    ClockTransferRun& operator=(const ClockTransferRun&) = delete;

    // Moves the bar to `value`; false once Cancel has cleared gTransferOk, and the transfer then stops
    // before this step.
    bool step(int value);
    // Whether the transfer may go on (Cancel not pressed), without moving the bar.
    bool proceed();
    // Hides the progress and enables the windows (before the run's closing message), then says what an
    // upload cut short left. Nothing the second time.
    void finish();

  private:
    TransferProgress& progress_;
    bool running_ = true;
    bool cancelled_ = false;
};

// True when the time clock was detected; otherwise shows the warning (by default "TZ4 not detected.")
// and gives false. An empty title is the program's own.
bool timeClockDetectedOrWarn(const QString& text = kNoClockText, const QString& title = kNoClockTitle);
// The upload message, followed by a line for each part that was not written.
void showUploadProblem(const QStringList& notWritten = {});
void showDownloadProblem();

// Writes 64 bytes into the clock's memory as `block` (through gBlockBuffer). True exactly when the
// clock echoed them and acknowledged the write.
[[nodiscard]] bool writeClockBlock(int block, const uint8_t* bytes);
// What an upload leaves out of its image and how its bar counts.
struct ClockUploadPlan {
    int blocksPerStep = 1;   // the bar moves once for this many blocks
    QList<int> leftOut;      // indexes of blocks that have no data to send
    QStringList notWritten;  // parts left out that the closing message names
};
// Writes `blockCount` blocks from `firstBlock` on, taken from `image` in turn, with the progress under
// `caption`. Cancel stops it before its next block, silently; the first block the clock does not take
// ends it with the upload message once the progress is gone. Parts named in the plan also end it with
// that message, after every other block was sent.
TransferOutcome uploadClockBlocks(TransferProgress& progress, const QString& caption, int firstBlock,
                                  int blockCount, const uint8_t* image, const ClockUploadPlan& plan = {});
// Reads the 256 bytes of `page` into `bytes`. False, leaving `bytes` alone, when no whole page came
// (a reply of one block is no page).
[[nodiscard]] bool readClockPage(int page, uint8_t* bytes);

}  // namespace kestal
