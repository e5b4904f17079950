#pragma once
// "Audio Setup" (frmKVHHAudio): the remote's audio zones (name, source names, option boxes that follow
// ZoneStatus) one at a time, and the virtual buttons of the zone shown and the source chosen, with
// editing, deleting and (through "Add Virtual Button") adding of buttons.
#include "common/pending_edits.h"
#include "common/reloading_window.h"

#include <QList>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kestal {

class BoundRecords;
class RecordNavigator;

class KvhhAudioWindow : public ReloadingWindow, public PendingEdits {
    Q_OBJECT
  public:
    static constexpr int kOptionBoxes = 11;
    static constexpr int kSources = 8;
    // The list remembers the records of its first 256 entries.
    static constexpr int kKeyMapBookmarks = 256;

    explicit KvhhAudioWindow(QWidget* parent = nullptr);
    ~KvhhAudioWindow() override;

    // The source chosen for the button list, 0 to 7; -1 when none is.
    int chosenSource() const;
    // The position of the zone shown, from 0; -1 when none is.
    int currentZone() const;
    // Adds a virtual button to the key-map table and refreshes the list. False when it was not stored.
    bool addVirtualButton(int zone, int source, int buttonId, const QString& name);

    // The refresh of the button list; a refresh asked for while one runs is dropped.
    void command1Click();
    void cmdAddClick();
    void cmdDeleteClick();

    void submitPendingEdits() override;

  protected:
    void formLoad() override;
    void formUnload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void buildSources();
    void buildButtonList();
    void zoneShown(int row);
    void text1Change();
    void text2Change();
    void check1Click();
    void keyShown(int row);
    void list1Click(int entry);
    void selectEntry(int entry);
    void combo1Chosen(int entry);
    void combo1Typed(const QString& text);
    void saveAll();

    BoundRecords* zones_;
    BoundRecords* keys_;
    bool refreshing_ = false;
    QList<qint64> keyMapBookmarks_;

    RecordNavigator* data1_;
    QCheckBox* check1_[kOptionBoxes];
    QLabel* label1_;
    QLineEdit* text1_;
    QGroupBox* frame1_;
    QLineEdit* txtSource_[kSources];
    QGroupBox* frame2_;
    QRadioButton* option1_[kSources];
    QButtonGroup* sources_;
    QLabel* label2_;
    QLineEdit* txtComment_;
    QGroupBox* frame3_;
    QListWidget* list1_;
    QLabel* label3_;
    QComboBox* combo1_;
    QLabel* label4_;
    QLineEdit* text4_;
    QPushButton* cmdAdd_;
    QPushButton* cmdDelete_;
    QPushButton* command1_;
    RecordNavigator* data2_;
    QLineEdit* text7_;
    QLineEdit* text6_;
    QLineEdit* text5_;
    QLineEdit* text2_;
};

}  // namespace kestal
