#pragma once
// "232 Bridge Custom Strings" (frmBridge232): the RS-232 bridge's 128 custom strings, one row of
// CustomString at a time in StringNum order. The row's record is the hidden box txtBuffer, shown decoded
// in the boxes and as escaped text; Save encodes the boxes back and stores the row. Upload, Download and
// Verify work on the stored rows: an Upload while the window shows changes not saved asks first whether
// to save them (or says afterwards that the stored string went), and Verify says when it compared the
// stored string rather than what is shown.
#include "bridge_custom_string.h"
#include "bridge_row_cursor.h"
#include "common/pending_edits.h"
#include "common/reloading_window.h"

#include <array>
#include <optional>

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
    // The current row as stored, read afresh; the boxes' own changes are dropped, not stored.
    void showStoredRow();
    // Fills the boxes from the current row.
    void showCurrentRow();
    bool storeRow();
    // Save: the boxes encoded into the record and the row stored. False when a box refused it.
    bool saveShown();
    // The string number box holds a number the row can keep (one of the 128, or the one it holds);
    // otherwise it says so.
    bool numberAccepted();
    // The whole number the string number box holds, for the transfers (which do nothing with one outside
    // 1 to 128); nothing for any other text, never 0.
    std::optional<int> shownNumber() const;
    // shownNumber, or nothing with the box's message.
    std::optional<int> transferNumber();

    // The decoded boxes as Save would encode them; `refusal` names a box that holds no byte it can take.
    struct ShownFields {
        custom_string::StringFields fields;
        QString refusal;
    };
    ShownFields shownFields() const;
    // Whether what the window shows would send differently from the stored row: its number or record.
    bool hasUnsavedEdits() const;
    // "The bridge was <verb> string 5 as stored, not the changes shown, which are not saved."
    QString storedNote(const QString& verb) const;
    custom_string::Scope scope() const;

    // Runs a transfer with the transfer buttons disabled while it waits; the window's close and the
    // program's end ask before cutting it. `cutNotice` (an upload's): what the bridge holds when it is cut.
    template <class Transfer>
    void transfer(Transfer run, int number, const QString& cutNotice = QString());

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
