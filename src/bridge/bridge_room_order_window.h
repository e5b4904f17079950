#pragma once
// "Bridge Room Order" (frmbridgeroomorder): chooses the order of the rooms on the bridge's mobile pages
// (stored in Config.SortType) and, in the custom order, moves rooms up and down (stored in
// Rooms.sortOrder at once). Every choice empties the setup window's tables, so that its next Upload
// takes the new order; a move does not.
#include "bridge_room_order.h"
#include "common/record_binding.h"
#include "common/reloading_window.h"

#include <array>
#include <optional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kestal {

class BridgeRoomOrderWindow : public ReloadingWindow {
    Q_OBJECT
  public:
    explicit BridgeRoomOrderWindow(QWidget* parent = nullptr);
    ~BridgeRoomOrderWindow() override;

    // A choice of the user.
    void optsortClick(int index);
    void cmdUpdateListClick();
    void cmdUpClick();
    void cmdDownClick();

  protected:
    void formLoad() override;

  private:
    void buildControls();
    void txtSortChange();
    void chooseSortType(int index, bool byUser);
    void enableOrderEditing(bool enable);
    void move(bool down);
    std::optional<BridgeSortType> selectedSortType() const;

    RecordBinding configData_;
    bool initialSortDone_ = false;
    bool choosing_ = false;

    QLabel* label1_;
    QGroupBox* sortorder_;
    QButtonGroup* options_;
    std::array<QRadioButton*, 4> optsort_{};
    QListWidget* list1_;
    QPushButton* cmdUp_;
    QPushButton* cmdDown_;
    QPushButton* cmdUpdateList_;
    QLineEdit* txtSort_;
};

// Shows the window (created on first use).
void showBridgeRoomOrderWindow();

}  // namespace kestal
