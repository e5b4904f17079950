#pragma once
// The progress of a time-clock transfer in the shared progress dialog "Uploading", with the window that
// started it and the main window disabled meanwhile.
#include "clock_transfer.h"

#include <QPointer>
#include <QWidget>

namespace kestal {

class UploadingProgress final : public TransferProgress {
  public:
    explicit UploadingProgress(QWidget* caller) : caller_(caller) {}

    void begin(const QString& caption, int maximum) override;
    void setValue(int value) override;
    void end() override;

  private:
    // The caller may be unloaded while the transfer waits.
    QPointer<QWidget> caller_;
};

}  // namespace kestal
