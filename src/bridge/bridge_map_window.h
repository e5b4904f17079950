#pragma once
// "Bridge Mapping" (frmBridgeMap): edits the project's 64 bridge maps (trigger, condition, days and
// action), kept as one hex image in BridgeMaps.MapData, copies and pastes one map as text, and uploads,
// verifies and downloads the maps to and from the bridge. The image is the hidden box txtMapData, the
// edited map the hidden box txtBuffer; every change of the image rebuilds the list, which shows the
// selected map as stored again.
#include "bridge_action_editor.h"
#include "bridge_map_record.h"
#include "common/record_binding.h"
#include "common/reloading_window.h"
#include "common/unsaved_changes.h"

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace kestal {

class DayBoxes;

class BridgeMapWindow : public ReloadingWindow {
    Q_OBJECT
  public:
    explicit BridgeMapWindow(QWidget* parent = nullptr);
    ~BridgeMapWindow() override;

    void cmdUpdateListClick();
    void cmdUpdateBufferClick();
    void cmdSaveClick();
    void cmdUploadClick();
    void cmdVerifyClick();
    void downloadClick();
    void cmdCopyClick();
    void cmdPasteClick();

  protected:
    void formLoad() override;

  private:
    void buildControls();
    void buildSourceFrame();
    void buildConditionFrames();
    void buildButtons();
    void setImage(const QString& image);
    void imageChanged();
    QString paddedImage();
    // Reads the maps area behind the progress dialog into `read` (empty when aborted); false when the
    // window was closed meanwhile, so the caller must not touch it.
    bool readMapsArea(const QString& caption, std::optional<QString>& read);
    void lstMapsClick();
    void decodeMapBuffer();
    void fillSourceChannelList();
    void sourceRoomChosen();
    bridge_map::MapTrigger trigger() const;
    // Encodes the controls into txtBuffer; false (with a message, nothing encoded) when a time box holds
    // no number the map can take.
    bool encodeEditor();
    // Save: the editor encoded into the selected map of the stored image. False when a box refused it or
    // no map is selected.
    bool saveMap();
    // What Save would store for the selected map; empty when a box would refuse it.
    QString shownEncoding() const;
    // The editor's changes since the selected map was shown as stored, if any, with the note that tells
    // a transfer (`verb`: "sent", "compared with") went with the stored maps instead.
    std::optional<UnsavedChanges> unsavedChanges(const QString& verb) const;
    // shownEncoding() as the selected map was shown from the stored image.
    QString shownAsStored_;
    int selectedMap() const;

    RecordBinding mapData_;
    bool transferRunning_ = false;
    bool rebuilding_ = false;
    int shownSourceRoom_ = -1;

    QListWidget* lstMaps_;
    QGroupBox* source_;
    QComboBox* cmboSRoom_;
    QComboBox* cmboSChannel_;
    QComboBox* combo2_;
    QCheckBox* active_;
    QGroupBox* condition_;
    std::array<QRadioButton*, 4> option1_{};
    QGroupBox* time_;
    std::array<QRadioButton*, 2> option2_{};
    QLineEdit* hours_;
    QLineEdit* minutes_;
    QGroupBox* days_;
    DayBoxes* dayBoxes_;
    BridgeActionEditor* editor_;
    QLabel* lblInfo_;
    QLineEdit* txtMapData_;
    QLineEdit* txtBuffer_;
};

// Controls > Bridge > Mapping and the console's "BRMAP": shows the window (created on first use).
void showBridgeMapWindow();

}  // namespace kestal
