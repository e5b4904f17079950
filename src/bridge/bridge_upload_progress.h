#pragma once
// The names upload's progress in the shared progress dialog "Uploading": its caption, its step text
// (Label1) and its bar, with the calling window and the main window disabled meanwhile.
#include "bridge_name_upload.h"
#include "link/uploading_session.h"

namespace kestal {

class UploadingDialogProgress final : public NameUploadProgress {
  public:
    // `cutNotice`: what the bridge holds when the upload is cut short.
    UploadingDialogProgress(QWidget* caller, const QString& cutNotice) : session_(caller, cutNotice) {}

    void begin(const QString& caption, int maximum) override {
        session_.begin(caption, maximum);
        session_.setStep(QString());
    }
    void setStep(const QString& text) override { session_.setStep(text); }
    void setValue(int value) override { session_.setValue(value); }
    void end() override { session_.end(); }
    void abandon() override { session_.abandon(); }

  private:
    UploadingSession session_;
};

}  // namespace kestal
