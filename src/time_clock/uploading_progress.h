#pragma once
// The progress of a time-clock transfer in the shared progress dialog "Uploading", with the window that
// started it and the main window disabled meanwhile.
#include "clock_transfer.h"
#include "link/uploading_session.h"

namespace kestal {

class UploadingProgress final : public TransferProgress {
  public:
    explicit UploadingProgress(QWidget* caller) : session_(caller) {}

    void begin(const QString& caption, int maximum) override { session_.begin(caption, maximum); }
    void setValue(int value) override { session_.setValue(value); }
    void end() override { session_.end(); }

  private:
    UploadingSession session_;
};

}  // namespace kestal
