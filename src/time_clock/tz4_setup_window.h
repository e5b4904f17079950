#pragma once
// The window "TZ4 Setup": reads the time clock's version, clock, calendar, daylight saving, location
// and dawn and dusk times on every activation and on "Refresh"; sets its time from the PC's clock and
// its location from the boxes; keeps the installation's time zone (Config.TimeZone); and downloads the
// clock's newest firmware for the firmware window. One exchange sequence runs at a time.
#include "clock_setup.h"
#include "common/record_binding.h"

#include <QWidget>
#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestal {

class FirmwareDownload;
class FocusKeeper;

// The server's folder of the time clock's firmware files.
inline const QString kTz4FirmwareServerFolder = QStringLiteral("/software/TZ4");
// A time clock firmware file is some hundred kilobytes of hex text.
inline constexpr qint64 kMaxTz4FirmwareBytes = 4 * 1024 * 1024;

// "TZ4_V", major, minor and revision without leading zeros, "e.hex": 10503 gives TZ4_V153e.hex.
QString tz4FirmwareFileName(qint32 version);

class Tz4SetupWindow : public QWidget {
    Q_OBJECT
  public:
    explicit Tz4SetupWindow(QWidget* parent = nullptr);
    ~Tz4SetupWindow() override;

    // "Refresh" (and every activation): the quiet version check, then the seven queries.
    void refresh();
    // "Set  TZ4 to PC Time and Date", "Update Location Data", "Upgrade".
    void command1Click();
    void command2Click();
    void cmdGetCodeClick();
    // Stops the firmware download; called when the window goes.
    void CloseSocket();

    // An exchange sequence (or the version check before a download) is running.
    bool isBusy() const { return busy_; }
    bool isDownloading() const;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();
    void connectControls();
    void loadTimeZone();

    // Sends one line and waits for its prompt; false when the window went meanwhile.
    bool exchange(const QString& line);
    // Marks a sequence running (its buttons disabled) or ended.
    void setBusy(bool busy);
    void hideSunTimes();
    void showSunTimes(const QString& dawn, const QString& dusk);

    // Enter in the longitude box, and the first step of "Update Location Data": the compensation of the
    // longitude in the zone. False, with the message shown, when a box holds no number it takes.
    bool compensateLongitude();
    void compensationChanged();
    void compensationLeft();
    void zoneTextChanged();
    void zoneTextLeft();
    void zoneTextSettled();
    // The number a location box holds; nothing, with the message that refuses it, for any other text.
    std::optional<double> locationNumber(const QLineEdit* box, const LocationBox& rule);
    void refuse(const QString& text);
    void zoneChosen(int entry);
    void storeZone(const QString& text);
    // The zone the box holds, or while it holds any other text the zone in force.
    double timeZone() const;

    RecordBinding config_;
    FirmwareDownload* firmware_;
    // A box refused as it is left keeps the focus, and the click that left it does nothing.
    FocusKeeper* focusKeeper_;
    bool busy_ = false;
    // No query of the running sequence has gone unanswered yet.
    bool sequenceAnswered_ = true;
    // The list entry of the zone in force: the project's, or the one chosen or left in the box since.
    int zoneEntry_ = 0;
    // The compensation box's last number, which it takes back when it is left holding any other text.
    QString compensationShown_;

    QLabel* label1_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QLabel* label7_ = nullptr;
    QGroupBox* frame1_ = nullptr;
    std::array<QLineEdit*, 2> text2_{};
    std::array<QLineEdit*, 3> text3_{};
    QCheckBox* check2_ = nullptr;
    QCheckBox* check1_ = nullptr;
    QPushButton* command1_ = nullptr;
    QGroupBox* frame2_ = nullptr;
    QLineEdit* text4_ = nullptr;
    QLineEdit* text5_ = nullptr;
    QLineEdit* text6_ = nullptr;
    QComboBox* combo1_ = nullptr;
    QLineEdit* text7_ = nullptr;
    QPushButton* command2_ = nullptr;
    QLabel* label8_ = nullptr;
    QLabel* label9_ = nullptr;
    QPushButton* cmdRefresh_ = nullptr;
    QPushButton* cmdGetCode_ = nullptr;
};

// Time Clock > Setup: shows the window (created on first use).
void showTz4SetupWindow();

}  // namespace kestal
