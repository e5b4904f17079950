#pragma once
// "Bridge Events" (frmBridgeEvents): edits the project's 64 bridge events, kept as one hex image in
// BridgeEvents.EventData, and uploads, verifies and downloads them to and from the bridge. The image
// is the hidden box txtEventsData, the edited slot the hidden box txtEventBuffer; every change of the
// image rebuilds the list, which shows the selected slot as stored again.
#include "bridge_action_editor.h"
#include "bridge_event_record.h"
#include "common/record_binding.h"
#include "common/reloading_window.h"
#include "common/unsaved_changes.h"

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kestal {

class DayBoxes;

class BridgeEventsWindow : public ReloadingWindow {
    Q_OBJECT
  public:
    explicit BridgeEventsWindow(QWidget* parent = nullptr);
    ~BridgeEventsWindow() override;

    void cmdUpdateListClick();
    void cmdUpdateBufferClick();
    void cmdSaveClick();
    void command2Click();
    void cmdUploadClick();
    void cmdVerifyClick();
    void downloadClick();

  protected:
    void formLoad() override;

  private:
    // Encodes the editor into txtEventBuffer; false (with a message, nothing encoded) when a box holds a
    // number too large to hold.
    bool encodeEditor();
    // Save: the editor encoded into the selected slot of the stored image. False when a box refused it
    // or no slot is selected.
    bool saveSlot();
    // The trigger and day controls as shown.
    bridge_event::EventTiming shownTiming() const;
    // What Save would store for the selected slot; empty when a box would refuse it.
    QString shownEncoding() const;
    // The editor's changes since the selected slot was shown as stored, if any, with the note that
    // tells a transfer (`verb`: "sent", "compared with") went with the stored events instead.
    std::optional<UnsavedChanges> unsavedChanges(const QString& verb) const;
    void buildControls();
    void buildTriggerFrame();
    void buildDaysFrame();
    void buildButtons();
    // Puts a new image into txtEventsData: stored in the row, and the list rebuilt.
    void setImage(const QString& image);
    void imageChanged();
    // The image padded to its 64 slots, written back when padding changed it.
    QString paddedImage();
    void lstEventsClick();
    void decodeEventBuffer();
    void option1Click();
    int selectedSlot() const;
    bool transferRunning_ = false;
    // shownEncoding() as the selected slot was shown from the stored image.
    QString shownAsStored_;
    bool rebuilding_ = false;

    RecordBinding eventData_;
    QListWidget* lstEvents_;
    QCheckBox* active_;
    QGroupBox* eventTime_;
    std::array<QRadioButton*, 3> option1_{};
    QLineEdit* hour_;
    QLabel* label4_;
    QLineEdit* minute_;
    QGroupBox* frame1_;
    QLineEdit* ddOffset_;
    std::array<QRadioButton*, 2> option2_{};
    QGroupBox* dow_;
    DayBoxes* days_;
    BridgeActionEditor* editor_;
    QLabel* lblInfo_;
    QLineEdit* txtEventsData_;
    QLineEdit* txtEventBuffer_;
};

// Controls > Bridge > Events and the console's "BREVENT": shows the window (created on first use).
void showBridgeEventsWindow();

}  // namespace kestal
