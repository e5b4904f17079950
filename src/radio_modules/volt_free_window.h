#pragma once
// The window "VoltFree": the project's volt-free contact modules or PIR sensors (by its caption), one
// list line per stored row, the six setting bytes of the chosen row shown as ticks, times and a light
// level, written to the module ("Update") or made to identify itself ("Ident"). Buttons that act on a
// row act on the selected line's row; with no line selected they are off.
#include "input_module_table.h"
#include "input_settings.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;

namespace kestal {
class FocusKeeper;
}

namespace kestal::radio {

class VoltFreeWindow : public QWidget {
    Q_OBJECT
  public:
    explicit VoltFreeWindow(QWidget* parent = nullptr);

    bool isPirMode() const;
    InputSettingsControls controls() const;
    void setControls(const InputSettingsControls& controls);
    // The slider's drag text for its position.
    QString lightLevelDragText() const;
    // The row the bound boxes show, -1 for none.
    qint64 currentRowId() const { return current_.rowId; }

    // A menu item has set the window's mode; `boxesReadied` when it also put that mode's fresh values
    // in the boxes, which then show no stored row. Rebuilds the list.
    void modeChosen(bool boxesReadied);
    // Rebuilds the list; the line of the current row is chosen again, and the boxes show that row
    // unless they hold the user's edit of it.
    void cmdRefreshClick();
    void cmdAddClick();
    void cmdDeleteClick();
    // False when a refused box kept the edit from the row.
    bool cmdSaveClick();
    void cmdLoadClick();
    void cmdIdentClick();
    void command1Click();  // Update

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();
    void buildInputFrames();
    void buildOptionFrames();
    void buildRowControls();
    void connectControls();
    void formActivate();
    void fillRoomList();
    void updateContactCaptions();
    void updateEnabledStates();
    void updateRowButtons();
    void option0Ticked();
    void listLineChosen();
    void showListLineOfCurrentRow();
    void showRow(qint64 rowId);
    bool storeCurrentRow();
    bool controlsDifferFromRow() const;
    QString typeOfMode() const;
    // The room and channel of the bound boxes as addressed, or nothing (with the user told) when the
    // module cannot be addressed.
    std::optional<QStringList> addressLines();
    // Checks a time box as leaving it does: false (told, focus kept) when it refuses its text.
    bool checkTimeBox(int box);
    // Every time box Update, Add and Save encode holds an accepted value.
    bool timeBoxesAccepted();

    InputModuleRow current_;
    // The boxes hold the current row, as shown or as the user has edited it since.
    bool boxesShowCurrentRow_ = false;
    QList<qint64> listedRowIds_;
    bool loadingRecord_ = false;
    FocusKeeper* focusKeeper_;

    QListWidget* list1_;
    QPushButton* cmdRefresh_;
    QPushButton* cmdAdd_;
    QPushButton* cmdDelete_;
    QPushButton* cmdSave_;
    QPushButton* cmdLoad_;
    QPushButton* cmdIdent_;
    QPushButton* command1_;
    QPushButton* command2_;
    QPushButton* command3_;
    QLineEdit* txtRoom_;
    QLineEdit* txtChannel_;
    QLineEdit* txtType_;
    QLineEdit* txtData_;
    QLineEdit* txtNotes_;
    QComboBox* cmboRoom_;
    QComboBox* cmboChannel_;
    std::array<QCheckBox*, kModuleInputs> check1_{};
    std::array<QCheckBox*, kModuleInputs> check2_{};
    std::array<QCheckBox*, kModuleInputs> check4_{};
    QCheckBox* check3_;
    QCheckBox* check5_;
    QCheckBox* check6_;
    std::array<QRadioButton*, 2> option1_{};
    std::array<QLineEdit*, 3> text1_{};
    QGroupBox* frame7_;
    QGroupBox* framePriority_;
    QSlider* slider1_;
};

// The one window, created hidden on first use.
VoltFreeWindow* voltFreeWindow();

}  // namespace kestal::radio
