#pragma once
// The progress of a time-clock transfer in the shared progress dialog "Uploading", with the window that
// started it and the main window disabled meanwhile, and guarded against a silent close.
#include "clock_transfer.h"
#include "link/transfer_guard.h"
#include "link/uploading_session.h"

namespace kestal {

// What the time clock holds after an upload of `what` was cut short.
inline QString clockCutNotice(QStringView what) {
    return partialUploadNotice(u"time clock", what);
}

class UploadingProgress final : public TransferProgress {
  public:
    // `cutNotice` for an upload: what the clock holds when it is cut short.
    explicit UploadingProgress(QWidget* caller, const QString& cutNotice = QString())
        : session_(caller, cutNotice) {}

    void begin(const QString& caption, int maximum) override { session_.begin(caption, maximum); }
    void setValue(int value) override { session_.setValue(value); }
    void end() override { session_.end(); }
    void abandon() override { session_.abandon(); }

  private:
    UploadingSession session_;
};

}  // namespace kestal
