#pragma once
// The progress of a transfer with the remote in the shared progress dialog "Uploading", with the window
// that started it and the main window disabled meanwhile.
#include "link/uploading_session.h"
#include "remote_transfer.h"

namespace kestal {

class UploadingRemoteProgress final : public RemoteTransferProgress {
  public:
    explicit UploadingRemoteProgress(QWidget* caller) : session_(caller) {}

    void begin(const QString& caption, int maximum) override { session_.begin(caption, maximum); }
    void setCaption(const QString& caption) override { session_.setCaption(caption); }
    void setMaximum(int maximum) override { session_.setMaximum(maximum); }
    void setValue(int value) override { session_.setValue(value); }
    void setCutNotice(const QString& text) override { session_.setCutNotice(text); }
    void end() override { session_.end(); }
    void abandon() override { session_.abandon(); }

  private:
    UploadingSession session_;
};

}  // namespace kestal
