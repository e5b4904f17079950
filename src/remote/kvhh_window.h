#pragma once
// "KVH Smart Configuration" (frmKVHH): the hand-held remote's start-up options and status, "Get Room
// Data", which gathers what the remote is sent, "Upload", which writes it into the remote, "upgrade",
// which fetches the remote's newest firmware, and the sixteen groups of table Groups with their member
// rooms. "Logo Edit" and "Audio Setup" show the logo and audio editors.
#include "common/pending_edits.h"
#include "common/reloading_window.h"
#include "remote_config_image.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kestal {

class BoundRecords;
class FocusKeeper;
class RecordNavigator;
class RemoteFirmwareDownload;

class KvhhWindow : public ReloadingWindow, public PendingEdits {
    Q_OBJECT
  public:
    static constexpr int kCountLabels = 6;
    static constexpr int kGatheringBoxes = 4;

    explicit KvhhWindow(QWidget* parent = nullptr);
    ~KvhhWindow() override;

    // The start-up options as the upload writes them: the chosen entry of each list.
    using StartUpChoices = RemoteStartUp;
    StartUpChoices startUpChoices() const;

    // The group records, walked as the upload does: showing one writes the edits of the one shown.
    int groupCount() const;
    int currentGroup() const;
    void showGroup(int row);
    // The shown group as its boxes hold it.
    using GroupBoxes = RemoteGroupBoxes;
    GroupBoxes groupBoxes() const;
    // The label that shows the house number the upload wrote.
    QLabel* houseLabel() const { return lblHouse_; }

    void cmdGetRoomClick();
    // "Upload": writes the gathered lists and the groups into the remote.
    void command1Click();
    // "upgrade": fetches the remote's newest firmware and hands it to the firmware window.
    void command7Click();
    void check2Click();
    void command2Click();
    void command4Click();
    void command5Click();
    void command6Click();
    void command8Click();

    void submitPendingEdits() override;

  protected:
    void formLoad() override;
    void formUnload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void buildStartUpOptions();
    void buildStatus();
    void buildGathering();
    void buildGroups();
    void fillStartUpLists();
    void showRemoteStatus();
    void resetCountLabels();
    void groupShown(int row);
    void text4Change();
    void text5Change();
    // The group's number, flags and member boxes: each edited one must hold what its byte of the remote's
    // group record can carry. A refused box names itself and its range and keeps the focus and its text;
    // what moved the focus does nothing, and the record keeps its value.
    bool groupBoxAccepted(QLineEdit* box);
    QString refusalOf(const QLineEdit* box) const;
    QString columnOf(const QLineEdit* box) const;
    // Every edited box of the shown group, before its edits are stored or anything is sent.
    bool groupBoxesAccepted();

    BoundRecords* groups_;
    FocusKeeper* focusKeeper_;
    RemoteFirmwareDownload* firmware_;
    QGroupBox* frame1_;
    QLabel* label1_;
    QComboBox* combo1_;
    QLabel* label2_;
    QComboBox* combo2_;
    QLabel* label3_;
    QComboBox* combo3_;
    QLabel* label7_;
    QComboBox* combo4_;
    QGroupBox* frame2_;
    QLabel* lblStatus_;
    QLabel* lblVer_;
    QLabel* lblWebVer_;
    QLabel* lblHouse_;
    QPushButton* command7_;
    QGroupBox* frame3_;
    QCheckBox* check1_[kGatheringBoxes];
    QPushButton* cmdGetRoom_;
    QLabel* label8_[kCountLabels];
    QPushButton* command1_;
    QGroupBox* frame4_;
    RecordNavigator* data1_;
    QLineEdit* text5_;
    QLineEdit* text4_;
    QCheckBox* check2_;
    QLineEdit* text1_;
    QLabel* label4_;
    QLineEdit* text2_;
    QLineEdit* text3_[16];
    QLabel* label6_;
    QListWidget* list1_;
    QLabel* label5_;
    QListWidget* list2_;
    QPushButton* command2_;
    QPushButton* command4_;
    QPushButton* command5_;
    QPushButton* command6_;
    QPushButton* command8_;
};

}  // namespace kestal
