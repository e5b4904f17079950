#pragma once
// The device half the link-unit and DMX-gateway windows share: their device list (refilled without
// targeting), the bound identity boxes, the check that gates their four device buttons, Ident, the
// memory dump, the firmware upgrade, deleting a record and the answer to a setup announcement. Each
// window names and places these controls and adds its own.
#include "wired_device_access.h"
#include "wired_device_profile.h"
#include "wired_device_table.h"

#include <QList>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kestal {

class WiredUnitWindow : public QWidget {
    Q_OBJECT
  public:
    // The names the window gives its device list, its list refill and its record delete button.
    struct ListNames {
        QString list;
        QString refill;
        QString deleteRecord;
    };

    WiredUnitWindow(const WiredDeviceProfile& profile, const QString& caption, const ListNames& names,
                    QWidget* parent = nullptr);
    ~WiredUnitWindow() override;

    const WiredDeviceProfile& profile() const { return profile_; }
    WiredDeviceTable& table() { return table_; }
    const WiredDeviceTable& table() const { return table_; }
    // The table position of the shown record, -1 for none.
    int currentRow() const { return current_; }
    bool deviceOnline() const { return deviceOnline_; }
    const DeviceCheck& deviceCheck() const { return access_.lastCheck(); }

    // Set while the list is refilled: the box handlers (and the link window's targeting) stay idle.
    bool suppressEvents = false;

    // Refills the device list from the table, marking the identifiers in use, and selects the
    // remembered line (none when none was selected), or the first.
    void updateList();
    // The hidden mailbox of setup announcements (a value of 1 or more answers it).
    void setSetupMailbox(const QString& text);
    // Targets the shown record; the check runs when it is a complete target.
    void sendTargetAddress();
    // The printable characters of the name of the unit targeted last; none when the read failed.
    std::optional<QString> unitName();

  protected:
    // One device list line of a table row.
    virtual QString listLine(int row) const;
    // Runs after a unit was selected and shown, before it is targeted.
    virtual void unitShown() {}
    // Whether targeting is skipped while suppressEvents is set (the link window's rule).
    virtual bool targetingSuppressible() const { return false; }
    // Shows the record's own fields (besides the identity boxes).
    virtual void showOwnFields(int /*row*/) {}

    // Targets the shown record and checks it: what every transfer needs first.
    bool deviceReady();
    WiredDeviceAccess& access() { return access_; }
    // What activation does first: refills the list when no line is selected.
    void refillWhenNoneSelected();
    // Writes one field of the shown record and updates its list line.
    void writeField(const QString& column, const QString& value);
    // Binds a box to a column: its edits are written at once (not while a record is being shown).
    void bindBox(QLineEdit* box, const QString& column);
    // The buttons that need a device of the type that answered.
    void setDeviceButtons(const QList<QPushButton*>& buttons);
    // Shows the unit of a line as a click on it does; `target` targets it too.
    void selectUnit(int row, bool target = true);
    // Selects a line without running its click steps.
    void markLine(int row);
    // The selected line of the device list, -1 for none. (A list that takes the focus makes its first
    // line current without selecting it; only a selection chooses a unit.)
    int selectedLine() const;
    // The window as built by its subclass: the device list filled once.
    void finishLoading();

    bool showingRecord() const { return showingRecord_; }

    QListWidget* lstDevices_ = nullptr;
    QPushButton* cmdReList_ = nullptr;
    QPushButton* cmdDelDev_ = nullptr;
    QLineEdit* txtUid_ = nullptr;
    QLineEdit* txtRoom_ = nullptr;
    QLineEdit* txtName_ = nullptr;
    QLineEdit* txtDevice_ = nullptr;
    QList<QLabel*> identityLabels_;  // "Unique ID", "Room Number", "Name", "Device Number"
    QLabel* txtStatus_ = nullptr;
    QPushButton* cmdAYT_ = nullptr;
    QPushButton* cmdIdent_ = nullptr;
    QPushButton* cmdShowEeprom_ = nullptr;
    QPushButton* cmdUpgrade_ = nullptr;
    QLineEdit* canInBuff_ = nullptr;

  private:
    void showRecord(int row);
    void showCheck();
    void deleteClicked();
    void identClicked();
    void showEepromClicked();
    void answerAnnouncement();

    const WiredDeviceProfile& profile_;
    WiredDeviceTable table_;
    WiredDeviceAccess access_;
    int current_ = -1;
    bool deviceOnline_ = false;
    bool showingRecord_ = false;
    QList<QPushButton*> deviceButtons_;
};

}  // namespace kestal
