#pragma once
// "Wired PIR": the wired setup window configured for PIR sensors, with the sensor's own settings: the
// auto-off time (edited as hours, minutes and seconds, stored and moved in seconds), the live status
// (movement lamp, countdown, measured light) read on request or every half second, and the PIR entries'
// editor.
#include "wired_setup_window.h"

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace kestal {

inline constexpr int kPirTypeCode = 10;

class FocusKeeper;
class PirLamp;
class PirLightSlider;

class WiredPirWindow final : public WiredSetupWindow {
    Q_OBJECT
  public:
    explicit WiredPirWindow(QWidget* parent = nullptr);
    ~WiredPirWindow() override;

    void updatePIRList() { updatePlateList(); }
    void PIRInSetup() { PlateInSetup(); }

    // Reads the live status and shows it; a read that fails leaves the display as it was. Nothing is
    // read while a wired transfer runs.
    void showLiveStatus();
    // Clears "AutoUpdate", which ends the periodic reads.
    void untickAutoUpdate();

    QString shownText(const QString& column) const override;

  protected:
    bool checkSettings() override;
    QList<WiredWrite> settingWrites() const override;
    bool readSettings() override;
    void takeReadSettings() override;
    bool readSettingsMatch() const override;
    void showSettings(int row) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildAutoOff();
    void buildStatus();
    std::array<QString, 3> autoOffBoxTexts() const;
    void autoOffBoxLeft(int box);
    void autoOffValueChanged(const QString& text);
    bool liveReadBlocked() const;
    void scheduleTick();
    void tick();

    std::array<QLineEdit*, 3> txtAutoOff_{};
    QLineEdit* txtAutoOffVal_ = nullptr;
    FocusKeeper* focusKeeper_ = nullptr;
    PirLightSlider* sldrLight_ = nullptr;
    PirLamp* pirLed_ = nullptr;
    QLabel* lblTimeOut_ = nullptr;
    QCheckBox* chkRefresh_ = nullptr;
    bool showingRecord_ = false;
    quint64 tickGeneration_ = 0;
    qint64 deviceAutoOff_ = 0;  // the auto-off time last read from the device
};

// Wired Products > ZEPIR Setup: shows the window (created on first use).
void showWiredPir();

}  // namespace kestal
