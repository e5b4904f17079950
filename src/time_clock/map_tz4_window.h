#pragma once
// The window "TZ4 Mapping": edits the time clock's 128 input maps (table TZ4Map) one row at a time, lists
// them as summary lines, copies and pastes a map, and uploads them to the clock or downloads them. The
// controls hold the shown map; nothing of it reaches the row until Save, Paste or Yes to "Save
// changes?", which leaving an edited row asks. A changed comment is stored when the row is left.
#include "common/pending_edits.h"
#include "common/unsaved_changes.h"
#include "input_map_record.h"
#include "input_map_table.h"

#include <QList>
#include <QWidget>
#include <array>
#include <optional>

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

inline const QString kSaveChangesText = QStringLiteral("Save changes?");
inline const QString kNoActiveDaysWarning =
    QStringLiteral("WARNING: Current mapping is Enabled but there are no Active Days selected.");
inline const QString kOverwriteMapsText = QStringLiteral(
    "Downloading the contents of the TZ4 will overwrite the current mapping information.  Are you sure?");

class MapTz4Window : public QWidget, public PendingEdits {
    Q_OBJECT
  public:
    explicit MapTz4Window(QWidget* parent = nullptr);
    ~MapTz4Window() override;

    // Walks every row (each left row checked as leaving it does) and lists those the filters let
    // through, then shows the row that was current again.
    void buildInputMapList();
    // "&Save", "&Copy", "Paste &v", "Upload", "Download".
    void command1Click();
    void cmdCutClick();
    void cmdPasteClick();
    void command3Click();
    void cmdDownloadClick();

    // Leaving the row: what the user changed is offered for saving, a changed comment is stored.
    void submitPendingEdits() override;

    // The table position of the row shown, -1 for none.
    int currentPosition() const { return current_; }
    // The row id each list line shows.
    const QList<qint64>& listBookmarks() const { return listBookmarks_; }
    // The shown row's map text (Buffer) and day mask (Text3).
    const QString& buffer() const { return buffer_; }
    const QString& dayMaskText() const { return text3_; }
    // The map the controls hold.
    InputMapFields fieldsFromControls() const;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // Building (map_tz4_window_controls.cpp).
    void buildControls();
    void buildSourceFrame();
    void buildConditionFrames();
    void buildDaysFrame();
    void buildActionFrame();
    void buildListSide();
    void buildButtons();
    void connectControls();

    // Rows.
    void goToRow(int position);
    // The row-leave check; true when the map was saved.
    bool leaveRow();
    void showRow(int position);
    void reloadTable();
    void storeMap();
    // The shown map's changes against the row's map, if any, with the note that tells an upload went
    // with the stored maps.
    std::optional<UnsavedChanges> unsavedChanges() const;
    // Save as the upload's question takes it: the shown map encoded and stored.
    bool saveShownMap();
    void reportDatabaseError();

    // The controls.
    void setBuffer(const QString& text);
    void showFields(const InputMapFields& fields);
    void fillSpecialLists(int kind);
    void setDayMask(const QString& text);
    void daysClicked();
    void applyEntryRules(QLineEdit* box, double maximum, int keptCharacters);
    void updateEnabling();

    // The list.
    bool listed(const InputMapFields& fields) const;
    void lineChosen(int line);
    void selectLine(int line);
    void markLineOfCurrentRow();
    void firstPaint();

    InputMapTable table_;
    int current_ = -1;
    // Buffer, Text3 and Text6 of the design.
    QString buffer_;
    QString text3_;
    QString text6_;
    QString copiedMap_;
    QList<qint64> listBookmarks_;
    bool firstPaintDone_ = false;
    bool askToSave_ = true;
    bool walking_ = false;
    bool listBusy_ = false;
    int filledSpecialKind_ = kNoSpecialKind - 1;
    // The encoding the user chose not to save for the shown row: not offered twice.
    std::optional<QString> declinedEncoding_;

    QCheckBox* active_ = nullptr;
    std::array<QRadioButton*, 2> option4_{};
    QLabel* label12_ = nullptr;
    QComboBox* combo12_ = nullptr;
    QLabel* label1_0_ = nullptr;
    QLineEdit* txtRoom_ = nullptr;
    QLabel* label2_ = nullptr;
    QComboBox* combo1_ = nullptr;
    QLabel* label3_1_ = nullptr;
    QComboBox* combo2_ = nullptr;
    std::array<QRadioButton*, 4> option1_{};
    QGroupBox* frame3_ = nullptr;
    QLineEdit* text1_3_ = nullptr;
    QLineEdit* text1_1_ = nullptr;
    QList<QWidget*> timeControls_;
    std::array<QRadioButton*, 2> option2_{};
    std::array<QCheckBox*, 7> check1_{};
    QPushButton* command5_ = nullptr;
    std::array<QRadioButton*, 3> option3_{};
    QLineEdit* text2_ = nullptr;
    QComboBox* combo4_ = nullptr;
    QComboBox* combo3_ = nullptr;
    QList<QWidget*> commandControls_;
    QCheckBox* check2_ = nullptr;
    QComboBox* combo7_ = nullptr;
    QComboBox* combo5_ = nullptr;
    QComboBox* combo8_ = nullptr;
    QComboBox* combo6_ = nullptr;
    QList<QWidget*> macroControls_;
    QList<QWidget*> elseControls_;
    QComboBox* combo10_ = nullptr;
    QLabel* label11_1_ = nullptr;
    QComboBox* combo11_ = nullptr;
    QLabel* label13_ = nullptr;
    QComboBox* combo13_ = nullptr;
    QList<QWidget*> specialControls_;
    QComboBox* combo9_ = nullptr;
    QCheckBox* check3_ = nullptr;
    QListWidget* list1_ = nullptr;
    QLineEdit* comment_ = nullptr;
    RecordNavigator* data1_ = nullptr;
    QPushButton* command1_ = nullptr;
    QPushButton* cmdCut_ = nullptr;
    QPushButton* cmdPaste_ = nullptr;
    QPushButton* command3_ = nullptr;
    QPushButton* cmdDownload_ = nullptr;
};

// Time Clock > Mapping: shows the window (created on first use).
void showMapTz4Window();

}  // namespace kestal
