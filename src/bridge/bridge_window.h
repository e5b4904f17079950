#pragma once
// "KVBRIDGE Setup" (frmBridge), the bridge's main window: the connected bridge's status and the newest
// firmware for it, "Get Room Data" and "Upload" of the name and level tables, the two read-backs into
// the project, and the openers of the room order, the web-site upload and the firmware download. The
// tables live as long as the window is loaded; closing it unloads them.
#include "bridge_memory_map.h"
#include "bridge_name_tables.h"
#include "common/record_binding.h"
#include "common/reloading_window.h"

#include <QByteArray>
#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestal {

class BridgeWindow : public ReloadingWindow {
    Q_OBJECT
  public:
    static constexpr int kCountLabels = 6;

    explicit BridgeWindow(QWidget* parent = nullptr);
    ~BridgeWindow() override;

    // Empties the tables, so that the next Upload builds them afresh (the room order changed).
    void resetRoomCount();
    // Stores one channel's levels (levels[s] for scene s, 1 to 16) in its room's dimvals fields; the
    // number of fields changed.
    int updateDimvals(int room, int channel, const std::array<quint8, 17>& levels);
    const BridgeNameTables& tables() const { return tables_; }

    void cmdGetRoomClick();
    void cmdUploadClick();
    void cmdGetRoomDataClick();
    void cmdGetBridgeDataClick();
    void command1Click();
    void command2Click();
    void command7Click();
    void mkDataClick();

  protected:
    void formLoad() override;

  private:
    void buildControls();
    void buildStatusFrame();
    void buildUpgradeFrame();
    void buildUpdateBridgeFrame();
    void buildUpdateKestalFrame();
    void formActivate();
    // Asks the bridge what it is and shows it; a call while one waits does nothing.
    void refreshStatus();
    void showBridgeStatus();
    void readConfig();
    void txtSortChange();
    void showCounts();
    void resetCountLabels();
    // Unloads the room editor, whose open row the read-backs would overwrite; false when it stays.
    bool unloadRoomEditor();
    // Asks before a read-back and unloads the room editor; false, with "Operation Aborted", when the user
    // declines or the editor stays (and when the window was unloaded meanwhile).
    bool confirmReadBack(const QString& question);
    // Reads a whole area, showing each block's progress text; at a failed block "Operation Aborted" and a
    // message naming it. Nothing then, and when the window was unloaded meanwhile.
    std::optional<QByteArray> readArea(const bridge_memory::Area& area,
                                       const std::function<QString(int)>& progressText);

    BridgeNameTables tables_;
    // Changes each time the tables are emptied or rebuilt, so that an upload that ran meanwhile does not
    // put its tables back over newer ones.
    quint64 tablesGeneration_ = 0;
    bool statusRunning_ = false;
    bool transferRunning_ = false;
    RecordBinding configData_;

    QGroupBox* frmStatus_;
    QLabel* lblStatus_;
    QLabel* lblVer_;
    QLabel* lblType_;
    QLabel* lblWebVer_;
    QGroupBox* frame1_;
    QPushButton* command2_;
    QPushButton* command7_;
    QGroupBox* frame3_;
    QPushButton* cmdGetRoom_;
    QPushButton* cmdUpload_;
    QPushButton* command1_;
    std::array<QCheckBox*, 2> check1_{};
    QLabel* lblSort_;
    std::array<QLabel*, kCountLabels> label8_{};
    QPushButton* mkData_;
    QGroupBox* frame2_;
    QLabel* label1_;
    QPushButton* cmdGetRoomData_;
    QPushButton* cmdGetBridgeData_;
    QLabel* lblUpdate_;
    QLineEdit* txtSort_;
};

// Controls > Bridge > Setup: shows the window (created on first use).
void showBridgeWindow();
// Empties the setup window's tables, creating the window hidden when it is not loaded.
void resetBridgeRoomCount();

}  // namespace kestal
