#pragma once
// What every transfer with the hand-held remote's memory shares (the configuration upload, the logo
// transfers): the progress shown while it runs, with the calling window and the main window disabled;
// Cancel through gTransferOk; whole 64-byte blocks of bank 0 moved through the block transfer; and the
// messages of a failed read or write.
#include "remote_memory_map.h"

#include <QString>

namespace kestal {

inline const QString kRemoteReadProblemText = QStringLiteral("Problem reading from the device");
inline const QString kRemoteWriteProblemText = QStringLiteral("Problem writing to the device");
inline const QString kRemoteProblemTitle = QStringLiteral("Trouble");

// The progress display of one transfer (in the program: the shared progress dialog "Uploading").
class RemoteTransferProgress {
  public:
    virtual ~RemoteTransferProgress() = default;
    // Disables the calling window and the main window, then shows the caption and a bar of `maximum`
    // standing at 1.
    virtual void begin(const QString& caption, int maximum) = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual void setMaximum(int maximum) = 0;
    virtual void setValue(int value) = 0;
    // What the remote holds when the transfer is cut short from now on (a Cancel, the window's close
    // answered Yes): said by end(), once the progress is gone. A display without a dialog has no Cancel.
    virtual void setCutNotice(const QString& /*text*/) {}
    // Hides the progress and enables both windows again, then gives the notice of a cut.
    virtual void end() = 0;
    // For a transfer left without end() (an exception): hides the progress and enables both windows
    // again, saying nothing.
    virtual void abandon() = 0;
};

// One transfer's run: the progress is shown and gTransferOk set from construction until finish(), which
// the transfer calls once, where it ends. A run left without it (an exception) brings the windows back
// all the same, without the notice: its destructor may run while the stack unwinds.
class RemoteTransferRun {
  public:
    RemoteTransferRun(RemoteTransferProgress& progress, const QString& caption, int maximum);
    ~RemoteTransferRun();
    RemoteTransferRun(const RemoteTransferRun&) = delete;
    RemoteTransferRun& operator=(const RemoteTransferRun&) = delete;

    void setCaption(const QString& caption);
    void setMaximum(int maximum);
    // Once the transfer has changed the remote: what it holds when the transfer is cut short.
    void setCutNotice(const QString& text);
    // Moves the bar on by one while it stands below its maximum.
    void advance();
    int value() const { return value_; }
    int maximum() const { return maximum_; }
    // Cancel in the progress dialog has cleared gTransferOk.
    bool cancelled() const;
    // Hides the progress and enables the windows, then gives the notice of a cut. Nothing the second
    // time.
    void finish();

  private:
    RemoteTransferProgress& progress_;
    int value_ = 1;
    int maximum_;
    bool running_ = true;
};

// Reads a block of the remote's memory; false, leaving `bytes` alone, when no whole block came.
[[nodiscard]] bool readRemoteBlock(int block, remote_memory::Block& bytes);
// Writes a block of the remote's memory; true exactly when the remote echoed the bytes and acknowledged
// them (after up to five attempts).
[[nodiscard]] bool writeRemoteBlock(int block, const remote_memory::Block& bytes);

// "Problem reading from the device" and "Problem writing to the device", each with `more` (what the
// remote now holds) after an empty line when given. Both titled "Trouble", with the exclamation icon.
void showRemoteReadProblem(const QString& more = QString());
void showRemoteWriteProblem(const QString& more = QString());

}  // namespace kestal
