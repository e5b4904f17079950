#pragma once
// "Holiday" (frmBridgeHoliday): the rooms kept out of the bridge's holiday mode. The window works on its
// own copy of the mask; editing stores it at once in the project as hex text, Upload sends the copy to
// the bridge and Download replaces only the copy, until it is stored or the text is loaded again.
#include "common/record_binding.h"
#include "common/reloading_window.h"
#include "holiday_room_mask.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace kestal {

class RecordNavigator;

class BridgeHolidayWindow : public ReloadingWindow {
    Q_OBJECT
  public:
    explicit BridgeHolidayWindow(QWidget* parent = nullptr);
    ~BridgeHolidayWindow() override;

    const HolidayRoomMask& roomIncluded() const { return roomIncluded_; }

    void cmdLoadClick();
    void cmdSaveClick();
    void cmdUpdateListClick();
    void cmboRmFromClick();
    void cmdExcludeClick();
    void cmdIncludeClick();
    void lstRmEnDblClick();
    void cmdUploadClick();
    void cmdDownloadClick();

  protected:
    void formLoad() override;

  private:
    void buildControls();
    void fillRoomBoxes();
    void txtDataChange();
    void changeRange(bool included);
    // Buttons that start a transfer or change the mask are off while a transfer waits.
    void setTransferRunning(bool running);

    HolidayRoomMask roomIncluded_;
    RecordBinding data_;
    bool transferRunning_ = false;

    QGroupBox* frame1_;
    QLabel* label2_;
    QComboBox* cmboRmFrom_;
    QLabel* label1_;
    QComboBox* cmboRmTo_;
    QLabel* label3_;
    QListWidget* lstRmEn_;
    QPushButton* cmdExclude_;
    QPushButton* cmdInclude_;
    QPushButton* cmdDownload_;
    QPushButton* cmdUpload_;
    RecordNavigator* data1_;
    QPlainTextEdit* txtData_;
    QPushButton* cmdLoad_;
    QPushButton* cmdSave_;
    QPushButton* cmdUpdateList_;
};

// Controls > Bridge > Holiday: shows the window (created on first use).
void showBridgeHolidayWindow();

}  // namespace kestal
