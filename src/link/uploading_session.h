#pragma once
// A transfer's time in the shared progress dialog "Uploading": while it is shown the window that
// started the transfer and the main window are disabled, so no second action can start, and the window
// cannot cut the transfer silently (its close asks first, transfer_guard.h). Its end() hides the dialog,
// enables both windows again and, for an upload cut short, says what the device now holds; a session
// left without end() (an exception, a way out that forgot it) brings the windows back as well, but says
// nothing: a message box's event loop must not run while the stack unwinds.
#include "transfer_guard.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

namespace kestal {

class UploadingSession {
  public:
    // `cutNotice`: what the device holds when the transfer is cut short (an upload), or empty.
    explicit UploadingSession(QWidget* caller, const QString& cutNotice = QString())
        : caller_(caller), cutNotice_(cutNotice) {}
    ~UploadingSession() { abandon(); }
    UploadingSession(const UploadingSession&) = delete;
    UploadingSession& operator=(const UploadingSession&) = delete;

    // Disables both windows and shows the dialog with the caption and a bar of `maximum` standing at 1.
    void begin(const QString& caption, int maximum);
    void setCaption(const QString& caption);
    void setMaximum(int maximum);
    // The dialog's step text under its caption.
    void setStep(const QString& text);
    void setValue(int value);
    // What the device holds when the transfer is cut short from now on.
    void setCutNotice(const QString& text);
    // Hides the dialog and enables both windows, then gives the notice of an upload cut short; nothing
    // when not begun.
    void end();
    // For a transfer left without end(): hides the dialog and enables both windows without the notice
    // (a debug message names it); nothing when not begun.
    void abandon();

  private:
    // Hides the dialog and enables both windows; false when not begun.
    bool restore();

    QPointer<QWidget> caller_;
    QString cutNotice_;
    bool shown_ = false;
    std::optional<TransferGuard> guard_;
};

}  // namespace kestal
