#pragma once
// A transfer's time in the shared progress dialog "Uploading": while it is shown the window that
// started the transfer and the main window are disabled, so no second action can start; ending it (or
// destroying the session) hides the dialog and enables both windows again.
#include <QPointer>
#include <QString>
#include <QWidget>

namespace kestal {

class UploadingSession {
  public:
    // `caller` may be unloaded while the transfer waits; it is then left alone.
    explicit UploadingSession(QWidget* caller) : caller_(caller) {}
    ~UploadingSession() { end(); }
    UploadingSession(const UploadingSession&) = delete;
    UploadingSession& operator=(const UploadingSession&) = delete;

    // Disables both windows and shows the dialog with the caption and a bar of `maximum` standing at 1.
    void begin(const QString& caption, int maximum);
    void setCaption(const QString& caption);
    void setMaximum(int maximum);
    // The dialog's step text under its caption.
    void setStep(const QString& text);
    void setValue(int value);
    // Hides the dialog and enables both windows; nothing when not begun.
    void end();

  private:
    QPointer<QWidget> caller_;
    bool shown_ = false;
};

}  // namespace kestal
