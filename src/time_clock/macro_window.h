#pragma once
// The window "frmMacro" (Macro Editor): one row of table Macro (one of the clock's 64 macros) at a time,
// its 32 steps as a list, a step editor, and the four transfers. The current row's step texts and
// comment are held here and written to the row when the window leaves the row, closes, starts a
// transfer, or the program quits.
#include "common/pending_edits.h"
#include "common/unsaved_changes.h"
#include "macro_step.h"
#include "macro_table.h"

#include <QList>
#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kestal {

class RecordNavigator;
enum class MacroBox;

class MacroWindow : public QWidget, public PendingEdits {
    Q_OBJECT
  public:
    explicit MacroWindow(QWidget* parent = nullptr);
    ~MacroWindow() override;

    void submitPendingEdits() override;

    // The buttons' actions.
    void command3Click();  // Save
    void command4Click();  // Copy
    void command5Click();  // Paste
    void command6Click();  // Delete All
    void cmdUploadClick(int index);
    void cmdDownloadClick(int index);

    // The row shown (position in stored order), -1 when the table has none.
    int currentPosition() const { return current_; }
    const MacroRow* currentRow() const;
    int selectedStep() const { return selectedStep_; }
    // The step being edited, as loaded, pasted or last saved.
    const QString& stepBuffer() const { return stepBuffer_; }
    // The editor's values as the controls hold them.
    MacroStepFields fieldsFromControls() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // Building (macro_window_controls.cpp).
    void buildControls();
    void buildNavigation();
    void buildStepFrame();
    void buildInstructionFrame(QGroupBox* step);
    void buildPauseFrame(QGroupBox* step);
    void buildGotoFrame(QGroupBox* step);
    void buildSpecialFrame(QGroupBox* step);
    void buildButtons();
    void connectControls();

    // Rows.
    bool readRows();
    // Writes the current row when it was changed; false (after the message) when the write failed.
    bool leaveRow();
    void moveToRow(int position);
    void showRow(int position);
    void text3Change();
    void updateStepList();
    void combo1Click(int index);

    // Steps.
    void list1MouseDown();
    void list1Click(int line);
    void loadStepIntoEditor();
    // Save: the editor encoded into the selected step of the row. False when nothing was stored.
    bool saveStep();
    // The step editor's changes since the selected step was loaded from the row (a pasted step
    // included), if any, with the note that tells an upload of one macro or all went as stored.
    std::optional<UnsavedChanges> unsavedChanges(bool allMacros) const;
    void showFields(const MacroStepFields& fields);

    // Enabling.
    void optTypeClick(int kind);
    void check2Click();
    void check3Click();
    void enableTimeBoxes();
    void combo10Click(int special);
    void boxEdited(QLineEdit* box, MacroBox rule);

    QString databasePath_;
    QList<MacroRow> rows_;
    MacroRow storedRow_;  // the current row as it is in the table
    int current_ = -1;
    int selectedStep_ = 0;
    QString stepBuffer_;
    // The editor's encoding as the selected step was loaded from the row.
    QString shownAsStored_;
    QString stepClipboard_;
    bool formLoaded_ = false;
    bool comboActive_ = false;
    bool stepShown_ = false;
    bool listBusy_ = false;

    QLabel* label5_ = nullptr;
    QComboBox* combo1_ = nullptr;
    RecordNavigator* data1_ = nullptr;
    QLineEdit* text4_ = nullptr;
    QListWidget* list1_ = nullptr;
    QPushButton* command6_ = nullptr;
    std::array<QPushButton*, 2> cmdUpload_{};
    std::array<QPushButton*, 2> cmdDownload_{};
    QGroupBox* frmStep_ = nullptr;
    QCheckBox* check1_ = nullptr;
    std::array<QRadioButton*, 4> optType_{};
    QGroupBox* frmInst_ = nullptr;
    QLabel* label4_ = nullptr;
    QLineEdit* txtRoom_ = nullptr;
    QLabel* label8_ = nullptr;
    QComboBox* cmboChannel_ = nullptr;
    std::array<QRadioButton*, kCommandCount> option1_{};
    std::array<QLineEdit*, 4> text1_{};  // level, minutes, seconds, hours
    QGroupBox* frame1_ = nullptr;
    QCheckBox* check2_ = nullptr;
    QCheckBox* check3_ = nullptr;
    std::array<QLabel*, 3> label3_{};
    std::array<QLabel*, 3> label1_{};
    QGroupBox* frame2_ = nullptr;
    QLineEdit* text2_ = nullptr;
    std::array<QRadioButton*, 2> option2_{};  // Global, Local
    QGroupBox* frame3_ = nullptr;
    std::array<QLabel*, 2> label11_{};
    QComboBox* combo10_ = nullptr;
    QComboBox* combo11_ = nullptr;
    QLabel* label13_ = nullptr;
    QComboBox* combo13_ = nullptr;
    QPushButton* command3_ = nullptr;
    QPushButton* command4_ = nullptr;
    QPushButton* command5_ = nullptr;
};

// Time Clock > Macros: shows the window (created on first use).
void showMacroWindow();

}  // namespace kestal
