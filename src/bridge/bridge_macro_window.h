#pragma once
// "Bridge Macros" (frmBridgeMacro): the bridge's 60 macros, one row of BridgeMacro at a time in macroNum
// order. The row's macro text is the hidden box txtMacro, the edited step the hidden box txtBuffer;
// every change of txtMacro rebuilds the step list, which shows the selected step again. The row's
// edited boxes are written when another row becomes current, the window closes or the program quits.
// Upload, Download and Verify move the current macro or all 60 to and from bank 1 of the bridge.
#include "bridge_action_editor.h"
#include "bridge_macro_step.h"
#include "bridge_row_cursor.h"
#include "common/pending_edits.h"
#include "common/reloading_window.h"
#include "common/unsaved_changes.h"

#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kestal {

class RecordNavigator;

class BridgeMacroWindow : public ReloadingWindow, public PendingEdits {
    Q_OBJECT
  public:
    explicit BridgeMacroWindow(QWidget* parent = nullptr);
    ~BridgeMacroWindow() override;

    void submitPendingEdits() override;

    void command3Click();  // Save
    void command4Click();  // Copy
    void command5Click();  // Paste
    void cmdDeleteClick();
    void cmdDelAllClick();
    void cmdUploadCurrentClick();
    void cmdDownloadClick();
    void cmdVerifyClick();
    void cmdUpdateStesClick();
    void cmdUpdateBufferClick();
    void decodeStepBuffer();

    // The row shown (position in macroNum order), -1 when the table has none.
    int currentRow() const { return rows_.current(); }
    int selectedStep() const { return selectedStep_; }

  protected:
    void formLoad() override;
    void formUnload() override;

  private:
    enum class UploadResult { Written, BadLength, Failed };
    // A full run's work for one macro: go on, stop here (Verify's first difference), or a failed block.
    enum class RunStep { Next, Stop, Failed };

    void buildControls();
    void buildStepFrame();
    void buildButtons();
    void buildTransferFrame();

    void showRow(int row);
    bool storeRow();
    void txtMacroChange();
    void setMacroText(const QString& text);
    void list1Click();
    void optTypeClick();
    bridge_macro::StepFields stepFields() const;
    void showStepFields(const bridge_macro::StepFields& fields);
    // Encodes the step editor into txtBuffer; false (with a message, nothing encoded) when a box the
    // step's kind reads holds no number the step can take.
    bool encodeStepEditor();
    // Save: the step editor encoded into the selected step. False when a box refused it.
    bool saveStep();
    // What Save would store for the selected step; empty when a box would refuse it.
    QString shownStepEncoding() const;
    // The step editor's changes since the selected step was shown as stored, if any, with the note
    // that tells a transfer (`verb`: "sent", "compared with") went with the macros as stored instead.
    std::optional<UnsavedChanges> unsavedChanges(const QString& verb) const;
    // Puts `digits` into the selected step of the macro text; the message when no step is selected.
    void storeStep(const QString& digits);

    int currentMacroNumber() const;
    bool allScope() const;
    UploadResult uploadMacro(int macro);
    std::optional<QString> readMacro(int macro);
    // Runs `work` for macros 1 to 60 in the progress dialog, each with its row current; false when the
    // table does not hold 60 rows. `failed` tells whether a block failed. `cutNotice` (an upload's):
    // what the bridge holds when the run is cut short.
    bool fullRun(const QString& caption, const QString& stepText,
                 const std::function<RunStep(int macro)>& work, bool* failed, const QString& cutNotice);
    // The transfer buttons' scope: the full run, or the current macro with the window disabled
    // meanwhile; either way the window cannot cut it silently. False when nothing ran (a table of other
    // than 60 rows, a number outside 1 to 60).
    bool runInScope(const QString& caption, const QString& stepText,
                    const std::function<RunStep(int macro)>& work, bool* failed,
                    const QString& cutNotice = QString());
    // Confirms an upload over a bridge that keeps custom strings where macros go.
    bool confirmStringsOverwrite();

    BridgeRowCursor rows_;
    int selectedStep_ = -1;
    // shownStepEncoding() as the selected step was shown from the macro.
    QString shownAsStored_;
    bool rebuilding_ = false;
    bool transferRunning_ = false;
    // Blocks the running upload has written: from the first on the bridge holds part of the new macros.
    int blocksWritten_ = 0;

    RecordNavigator* data1_;
    QLineEdit* txtComment_;
    QLabel* lblMacroSteps_;
    QListWidget* list1_;
    QGroupBox* frmStep_;
    QCheckBox* check1_;
    QGroupBox* frmType_;
    std::array<QRadioButton*, 4> optType_{};
    QGroupBox* frame1_;
    std::array<QLineEdit*, 4> text1_{};  // index 1 minutes, 2 seconds, 3 hours
    QCheckBox* chkPauseMacro_;
    QCheckBox* chkTimeout_;
    QGroupBox* frame2_;
    std::array<QRadioButton*, 2> option2_{};  // Global, Local
    QLineEdit* txtGotoNumber_;
    QLineEdit* text2_;
    QGroupBox* frame3_;
    BridgeActionEditor* editor_;
    std::array<QRadioButton*, 2> optComMode_{};  // All, Current
    QLabel* lblInfo_;
    QLineEdit* txtMacroNumber_;
    QLineEdit* txtMacro_;
    QLineEdit* txtBuffer_;
};

// Controls > Bridge > Macros: shows the window (created on first use).
void showBridgeMacroWindow();

}  // namespace kestal
