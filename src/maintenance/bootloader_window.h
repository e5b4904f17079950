#pragma once
// The firmware window "Firmware Upgrade": checks a firmware file, writes its scrambled copy and starts
// the upgrade of its caller's path. Its callers prepare it through bootloader_callers.h; the file logic
// lives in firmware_file_check and firmware_scrambler, the state that outlives it in bootloader_state.h.
#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace kestal {

struct FirmwareCounters;
class FirmwareUpgradeView;
struct FirmwareUpgradePaths;

// The controls whose visibility the callers set.
enum class BootloaderControl {
    UpgradeAll,     // chkUpgradeAll
    SerialUpgrade,  // Command2
    BridgeUpgrade,  // cmdUpgradeBridge
    WiredUpgrade,   // cmdUpgradeCan
    Encrypt,        // Command4
    BootBlock2K,    // chkBlk2K
    BootBlock1K,    // chkBBsize
};

class BootloaderWindow : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kCounterCount = 6;
    static constexpr int kUpgradeCounterCount = 2;

    explicit BootloaderWindow(QWidget* parent = nullptr);
    ~BootloaderWindow() override;

    // Checks the file named in the file box: counts, image, verdict, status and messages.
    void checkFile();
    // The "Encrypt" button: writes the scrambled copy of the file named in the file box. True when it
    // was written.
    bool encryptFile();
    // The "...." button: the file chosen in the open-file dialog is put into the file box and checked.
    void chooseFile();
    // The "Cancel" button.
    void cancel();

    void setControlShown(BootloaderControl control, bool shown);
    void setBootBlockTicked(BootloaderControl box, bool ticked);
    void setFilePath(const QString& path);
    QString filePath() const;
    QString statusText() const;
    // The number a counter box shows (0 "Lines" ... 4 "EEPROM Bytes").
    int counterValue(int index) const;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    friend class BootloaderUpgradeView;

    void buildControls();
    void showCounters(const FirmwareCounters& counters, bool reading);
    using UpgradeRun = std::function<void(FirmwareUpgradeView&)>;
    void startUpgrade(UpgradeRun FirmwareUpgradePaths::*run);
    QWidget* control(BootloaderControl control) const;

    QLineEdit* text1_ = nullptr;
    QPushButton* command1_ = nullptr;
    std::array<QLabel*, kCounterCount> label1_{};
    std::array<QLineEdit*, kCounterCount> text2_{};
    QCheckBox* chkEncrypted_ = nullptr;
    std::array<QLabel*, kUpgradeCounterCount> label2_{};
    std::array<QLineEdit*, kUpgradeCounterCount> text4_{};
    QLineEdit* text3_ = nullptr;
    QProgressBar* progressBar1_ = nullptr;
    QCheckBox* chkUpgradeAll_ = nullptr;
    QCheckBox* chkVerify_ = nullptr;
    QCheckBox* chkBlk2K_ = nullptr;
    QCheckBox* chkBBsize_ = nullptr;
    QPushButton* command4_ = nullptr;
    QPushButton* cmdUpgradeBridge_ = nullptr;
    QPushButton* command2_ = nullptr;
    QPushButton* cmdUpgradeCan_ = nullptr;
    QPushButton* command3_ = nullptr;
    bool unloading_ = false;
};

}  // namespace kestal
