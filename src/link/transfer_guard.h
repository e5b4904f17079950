#pragma once
// While a transfer runs, the windows that started it cannot cut it silently. A request to close one of
// them (its close box, its unloading) asks the progress dialog's question "Cancel Incomplete Upload -
// Are you sure?": No keeps the window and lets the transfer go on; Yes stops the transfer as the
// dialog's Cancel does, and the window closes once the transfer has ended. A request to end the program
// asks the same through holdQuit(), and the program ends once the transfer has ended. A transfer that
// ends cut short (a Cancel, a close or quit answered Yes, a failure) shows the notice of what the device
// now holds, when the transfer names one and wrote anything at all: its end() shows it, never the destructor,
// which may run while the stack unwinds and must not run a message box's event loop there. While it runs, the
// other windows send nothing of their own (input_while_busy/transfer_activity.h). A transfer begun by a stray of a
// running one sends nothing, and once it has ended everything it showed is as the running transfer had it
// (stray_transfer.h); it gives no notice.
//
//     TransferGuard guard({this});
//     guard.setCutNotice(partialUploadNotice(u"module", u"the dimming profile"));
//     ...  // the transfer
//     guard.end();  // shows the notice when it was cut short
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <functional>
#include <memory>

class QWidget;

namespace kestal {

class StrayTransfer;

// "The <device> holds a partial upload of <what>.  Please repeat the upload."
QString partialUploadNotice(QStringView device, QStringView what);
inline const QString kIncompleteUploadTitle = QStringLiteral("Incomplete Upload");

class TransferGuard {
  public:
    // Guards the windows of `callers` (null entries are skipped). `cancel` stops the transfer when a
    // close or a quit is answered Yes; by default it is the progress dialog's Cancel.
    explicit TransferGuard(const QList<QWidget*>& callers, std::function<void()> cancel = {});
    // Ends the transfer when nobody did, without its notice (a debug message says so); what was held
    // for its end (a close, the program's end) follows once the caller has returned to the event loop.
    ~TransferGuard();
    TransferGuard(const TransferGuard&) = delete;
    TransferGuard& operator=(const TransferGuard&) = delete;

    // What the device holds when the transfer is cut short from now on; empty (the start) for a
    // transfer that has not changed the device.
    void setCutNotice(const QString& text);
    // The transfer failed after it changed the device. With the default cancel, a transfer whose
    // gTransferOk is clear at its end counts as cut short as well.
    void markCut();
    // The transfer is over: closing its windows no longer asks, and the notice is shown when it was cut
    // short. Nothing the second time.
    void end();

    // Whether a transfer runs.
    static bool isRunning();
    // For a request to end the program. False when no transfer runs: the program may end now. Otherwise
    // asks the question and gives true: on Yes the transfers are stopped and `quit` runs once they have
    // ended; on No nothing changes and the program goes on.
    static bool holdQuit(std::function<void()> quit);
    // Forgets what was held for the end of a transfer (a fresh program).
    static void forgetHeldRequests();

  private:
    friend class TransferCloseFilter;

    // Whether a transfer under way guards the window.
    static bool anyGuards(const QObject* window);
    // The question, and on Yes the Cancel of every transfer under way. False on No or Cancel.
    static bool confirmAndCancel();
    bool guards(const QObject* window) const;
    void cancel();
    // The transfer is over: every window it guarded closes freely again, and cut_ tells whether it was
    // cut short.
    void finish();

    QList<QPointer<QObject>> windows_;
    std::function<void()> cancel_;
    // Set for a transfer begun by a stray.
    std::unique_ptr<StrayTransfer> stray_;
    QString cutNotice_;
    // What had been written to the links when the transfer began.
    quint64 writesAtStart_ = 0;
    bool cut_ = false;
    bool ended_ = false;
};

}  // namespace kestal
