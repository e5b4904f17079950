#pragma once
// "232 Bridge Custom Strings" (frmBridge232): the RS-232 bridge's 128 custom strings, one row of
// CustomString at a time in StringNum order. The row's record is the hidden box txtBuffer, shown decoded
// in the boxes and as escaped text; Save encodes the boxes back and stores the row. Upload, Download and
// Verify work on the stored rows, never on unsaved edits.
#include "bridge_row_cursor.h"
#include "common/pending_edits.h"
#include "common/reloading_window.h"

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace kestal {

class RecordNavigator;

class BridgeCustomStringsWindow : public ReloadingWindow, public PendingEdits {
    Q_OBJECT
  public:
    explicit BridgeCustomStringsWindow(QWidget* parent = nullptr);
    ~BridgeCustomStringsWindow() override;

    void submitPendingEdits() override;

    void cmdUpdateTxtClick();
    // False when a box refused the encoding (its message shown).
    bool cmdUpdateBufferClick();
    void cmdSaveClick();
    void cmdCopyClick();
    void cmdPasteClick();
    void cmdUploadCurrentClick();
    void cmdDownloadClick();
    void cmdVerifyClick();

    int currentRow() const { return rows_.current(); }

  protected:
    void formLoad() override;
    void formUnload() override;

  private:
    void buildControls();
    void buildDecodedBoxes();
    void buildButtons();
    void buildLegend();
    void setTabs();

    void showRow(int row);
    bool storeRow();
    // Runs a transfer with the transfer buttons disabled while it waits; the window's close and the
    // program's end ask before cutting it. `cutNotice` (an upload's): what the bridge holds when it is cut.
    template <class Transfer>
    void transfer(Transfer run, const QString& cutNotice = QString());

    BridgeRowCursor rows_;
    bool transfersAllowed_ = false;

    RecordNavigator* data1_;
    QLineEdit* txtNum_;
    QLineEdit* txtComment_;
    QLineEdit* txtBuffer_;
    QCheckBox* chkEnabled_;
    std::array<QRadioButton*, 3> optOutput_{};
    QLineEdit* txtLength_;
    std::array<QLineEdit*, 4> txtIpDot_{};
    QLineEdit* txtPort_;
    QPlainTextEdit* txtEdit_;
    std::array<QRadioButton*, 2> optComMode_{};  // All, Current
    QPushButton* cmdVerify_;
    QPushButton* cmdDownload_;
    QPushButton* cmdUploadCurrent_;
    QPushButton* cmdCopy_;
    QPushButton* cmdPaste_;
    QPushButton* cmdSave_;
    QLabel* lblWarning_;
};

// Controls > Bridge > Custom Strings: shows the window (created on first use).
void showBridgeCustomStringsWindow();

}  // namespace kestal
