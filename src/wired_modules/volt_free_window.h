#pragma once
// "Wired Volt Free/ Mains In" (frmZiVFR): the wired setup window configured for volt-free and
// mains-input modules (type 9), with the row of input-enable boxes, the input check before an entry is
// saved, and the enable mask in the upload.
#include "volt_free_masks.h"
#include "wired_setup_window.h"

#include <array>

class QCheckBox;
class QLineEdit;

namespace kestal {

class VoltFreeWindow final : public WiredSetupWindow {
    Q_OBJECT
  public:
    explicit VoltFreeWindow(QWidget* parent = nullptr);

  protected:
    QList<WiredWrite> writesBeforeMap() const override;

  private:
    using MaskRow = std::array<QCheckBox*, kVoltFreeInputs>;
    void buildInputRow();
    // A box clicked: both mask texts rewritten from the boxes.
    void encodeInputMasks();
    // A mask text changed: its boxes follow it.
    void spreadMask(const QLineEdit* text, const MaskRow& boxes);
    static InputBoxes ticked(const MaskRow& boxes);
    // The "Input Conflict" warnings of an entry to be saved; false when one was cancelled.
    bool confirmInputs();

    MaskRow chkInEn_{};
    MaskRow chkInInvert_{};
    QLineEdit* txtInEn_ = nullptr;
    QLineEdit* txtInInvert_ = nullptr;
    bool maskUpdating_ = false;
};

// Wired Products > ZEVFR/ZEVMI Setup: shows the window (created on first use).
void showVoltFreeWindow();

}  // namespace kestal
