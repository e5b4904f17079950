#pragma once
// The device half every wired setup window shares, configured by its type's profile: the device list,
// the bound boxes, and the buttons that address the selected device, check it, move its memory and
// answer its setup announcement. The wall-plate window is this window with the plate's profile; the
// other wired windows configure it the same way and add their own controls.
#include "common/unsaved_changes.h"
#include "upload_plan.h"
#include "wired_device_access.h"
#include "wired_device_profile.h"
#include "wired_device_table.h"

#include <functional>

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kestal {

class MapEntryCodec;
class MapEntryEditor;
class MapTemplatePanel;
struct CloneSource;
struct EditorVariant;
struct TemplatePanelConfig;

class WiredSetupWindow : public QWidget {
    Q_OBJECT
  public:
    WiredSetupWindow(const WiredDeviceProfile& profile, const QString& caption, QWidget* parent = nullptr);
    ~WiredSetupWindow() override;

    const WiredDeviceProfile& profile() const { return profile_; }

    // Refills the list from the table (marking the identifiers in use) and targets the selected device.
    void updatePlateList();
    // Reads the device's map or name (from the device targeted last); none when the read failed.
    std::optional<QString> getPlateMap();
    std::optional<QString> getPlateName();
    // Answers a setup announcement of this window's type.
    void PlateInSetup();
    // Targets and checks the selected device while editorReady is set.
    void sendTargetAddress();

    // The hidden mailbox of setup announcements (a value of 1 or more runs PlateInSetup).
    void setSetupMailbox(const QString& text);

    // The text the window shows for a column of its table; empty for a column it does not show.
    virtual QString shownText(const QString& column) const;
    // The selected device as the clone dialog copies it.
    CloneSource cloneSource() const;

    bool deviceOnline() const { return deviceOnline_; }
    bool editorReady() const { return editorReady_; }
    const DeviceCheck& deviceCheck() const { return access_.lastCheck(); }
    // The table position of the shown record, -1 for none.
    int currentRow() const { return current_; }
    WiredDeviceTable& table() { return table_; }
    // The map editor; nullptr for a window without one.
    MapEntryEditor* mapEditor() const { return mapEditor_; }
    // Whether this window's Upload, Download or Verify runs.
    bool transferRunning() const { return transferRunning_; }
    MapTemplatePanel* templatePanel() const { return templatePanel_; }

  protected:
    // The type's own settings, moved together with the identity and the map (the plate has none).
    // Checked before an upload sends anything; false refuses the upload (the check has said why).
    virtual bool checkSettings() { return true; }
    // Writes an upload sends after the options and before the name; none for the wall plate.
    virtual QList<WiredWrite> settingWrites() const { return {}; }
    // Read from the device before its map by Download and Verify; false when a read failed.
    virtual bool readSettings() { return true; }
    // Download: shows what readSettings read, once the user accepted the overwrite.
    virtual void takeReadSettings() {}
    // Verify: whether what readSettings read equals the window's settings.
    virtual bool readSettingsMatch() const { return true; }
    WiredDeviceAccess& access() { return access_; }
    // Shows the type's own settings of the record at `row` (after the common boxes).
    virtual void showSettings(int /*row*/) {}
    // Writes a field of the shown record.
    void writeField(const QString& column, const QString& value);

    // Adds the map editor beside the device half and the template frame under it.
    // `confirmSave` (when given) is asked before Save stores an entry.
    void addMapControls(std::unique_ptr<MapEntryCodec> codec, const EditorVariant& variant,
                        const TemplatePanelConfig& templates, std::function<bool()> confirmSave = {});
    // Binds a box of the window to a column of the type's table, as the record's own boxes are.
    void bindBox(QLineEdit* box, const QString& column);
    // Writes an upload sends after the name and before the map; none for the wall plate.
    virtual QList<WiredWrite> writesBeforeMap() const { return {}; }

    // The window itself takes the focus only when clicked where no control is: it targets again.
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls(const QString& caption);
    void connectControls();
    void activated();
    void selectRow(int row);
    void showRecord(int row);
    void showCheck();
    // Targets the selected record and checks it: the transfers' condition.
    bool deviceReady();

    void aytClicked();
    void identClicked();
    void showEepromClicked(int source);
    void upgradeClicked();
    void addClicked();
    void deleteClicked();
    void cloneClicked();
    void refreshClicked();
    void downloadClicked();
    void uploadClicked();
    void verifyClicked();
    void progEnableReleased();
    void deviceBoxClicked();

    const WiredDeviceProfile& profile_;
    WiredDeviceTable table_;
    WiredDeviceAccess access_;
    int current_ = -1;
    bool editorReady_ = false;
    bool deviceOnline_ = false;
    bool filling_ = false;
    bool transferRunning_ = false;

    QListWidget* lstPlates_ = nullptr;
    QLineEdit* txtUid_ = nullptr;
    QLineEdit* txtRoom_ = nullptr;
    QLineEdit* txtDevice_ = nullptr;
    QLineEdit* txtName_ = nullptr;
    QLineEdit* txtOptions_ = nullptr;
    QLineEdit* txtMapData_ = nullptr;
    QLineEdit* canInBuff_ = nullptr;
    QCheckBox* chkProgEnable_ = nullptr;
    QLabel* txtStatus_ = nullptr;
    MapEntryEditor* mapEditor_ = nullptr;
    // The map editor's changes not saved, if any, with the note that tells a transfer (`verb`: "sent",
    // "compared with") went with the stored map.
    std::optional<UnsavedChanges> unsavedMapChanges(const QString& verb) const;
    MapTemplatePanel* templatePanel_ = nullptr;
    QPushButton* cmdUpdateList_ = nullptr;
    QPushButton* cmdAddPlate_ = nullptr;
    QPushButton* cmdDelete_ = nullptr;
    QPushButton* cmdClone_ = nullptr;
    QPushButton* cmdAYT_ = nullptr;
    QPushButton* cmdIdent_ = nullptr;
    QPushButton* cmdShowEeprom_ = nullptr;
    QPushButton* cmdShowExtEeprom_ = nullptr;
    QPushButton* cmdUpgrade_ = nullptr;
    QPushButton* cmdRefresh_ = nullptr;
    QPushButton* cmdDownload_ = nullptr;
    QPushButton* cmdUpdate_ = nullptr;
    QPushButton* cmdVerify_ = nullptr;
    // The six buttons that need a device that answered.
    QList<QPushButton*> deviceButtons_;
    // Boxes bound to further columns of the table.
    QList<QPair<QLineEdit*, QString>> boundBoxes_;
};

// The wall plates' window "Plate Setup".
class CanPlateSetup final : public WiredSetupWindow {
    Q_OBJECT
  public:
    explicit CanPlateSetup(QWidget* parent = nullptr);
};

// Wired Products > QPM Plate Setup: shows the window (created on first use).
void showCanPlateSetup();
// Shows a wired window in front of the others.
void showInFront(QWidget* window);

}  // namespace kestal
