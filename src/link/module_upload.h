#pragma once
// The shape every upload to module memory shares: the shared progress dialog "Uploading" with the
// upload's caption and bar, gTransferOk set for the run, and the calling windows and the main window
// disabled until the upload ends, on every way out. The calling windows cannot cut it silently (their
// close asks first, transfer_guard.h), and an upload that ends with gTransferOk clear (Cancel, a close
// answered Yes, a module that did not answer) says that the module holds a partial upload of what it
// names: its end() says so, at the one place the caller's run finishes. An upload left without end()
// (an exception, a way out that forgot it) hides the dialog and enables the windows as well, but says
// nothing, since its destructor may run while the stack unwinds. One upload runs at a time: another
// asked for meanwhile (from a handler that runs inside a wait) is refused before it shows or sends
// anything, and the user who clicked for it is told to wait.
//
//     ModuleUpload upload({this}, u"the fade rates", QStringLiteral("Uploading Fade Rates"), 5, 1);
//     if (!upload.started())
//         return;
//     writeEepromByte(34, value);
//     upload.setValue(2);
//     ...
//     upload.end();  // hides the dialog, enables the windows, says what a cut upload left
#include "transfer_guard.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <initializer_list>
#include <optional>

class QWidget;

namespace kestal {

class ModuleUpload {
  public:
    // Shows "Uploading" with an empty caption, sets its bar's maximum (and value when given), disables
    // `callers` and the main window, shows `caption`, sets gTransferOk and lets pending events run once
    // (the caller checks that its own window is still there afterwards). `uploaded` names what goes
    // into the modules, for the notice of an upload cut short.
    ModuleUpload(std::initializer_list<QWidget*> callers, QStringView uploaded, const QString& caption,
                 int maximum, std::optional<int> startValue = std::nullopt);
    // Left without end(): hides the dialog and enables the windows without the notice (a debug message
    // names it).
    ~ModuleUpload();
    ModuleUpload(const ModuleUpload&) = delete;
    ModuleUpload& operator=(const ModuleUpload&) = delete;

    // False when another upload was running: nothing was shown, and the caller must send nothing.
    bool started() const { return started_; }
    void setCaption(const QString& caption);
    void setValue(int value);
    // Hides the dialog and enables the windows again, then says what the module holds when the upload
    // was cut short. Nothing the second time.
    void end();

    // Whether an upload is under way: module writes asked for meanwhile must wait for it to end.
    static bool isRunning();
    // For a module write about to start: true when an upload is under way and it must not. A click in
    // another window that asks for one meanwhile is told to wait, as for anything else it would send.
    static bool refusesStart();

  private:
    // Hides the dialog and enables the windows; false when not started or already ended.
    bool restore();
    void setWindowsEnabled(bool enabled);

    bool started_;
    bool ended_ = false;
    QList<QPointer<QWidget>> callers_;
    std::optional<TransferGuard> guard_;
};

}  // namespace kestal
