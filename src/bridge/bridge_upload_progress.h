#pragma once
// The names upload's progress in the shared progress dialog "Uploading": its caption, its step text
// (Label1) and its bar, with the calling window and the main window disabled meanwhile.
#include "bridge_name_upload.h"

#include <QPointer>
#include <QWidget>

namespace kestal {

class UploadingDialogProgress final : public NameUploadProgress {
  public:
    explicit UploadingDialogProgress(QWidget* caller) : caller_(caller) {}

    void begin(const QString& caption, int maximum) override;
    void setStep(const QString& text) override;
    void setValue(int value) override;
    void end() override;

  private:
    // The caller may be unloaded while the upload waits.
    QPointer<QWidget> caller_;
};

}  // namespace kestal
