#pragma once
// The firmware upgrades' tests: a view that records what a run shows in the firmware window, and files
// checked by the firmware window's own check, as its file choice does.
#include "bootloader_state.h"
#include "bootloader_window.h"
#include "common/window_registry.h"
#include "firmware_upgrade_paths.h"
#include "hex_fixture.h"
#include "sim_installation.h"
#include "support/stub_windows.h"

#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

namespace kestal::test {

class RecordingUpgradeView final : public FirmwareUpgradeView {
  public:
    QString filePath() const override { return path; }
    qint64 counterShown(int index) const override { return counters.value(index); }
    bool upgradeAllTicked() const override { return upgradeAll; }
    bool verifyTicked() const override { return verify; }
    void setStatus(const QString& text) override { statuses.append(text); }
    void setPacketsSent(int count) override { packetsSent = count; }
    void setErrors(int count) override { errors = count; }
    void showProgress(int maximum) override {
        progressMaximum = maximum;
        progressShown = true;
        progress.clear();
    }
    void setProgress(int value) override { progress.append(value); }
    void hideProgress() override { progressShown = false; }
    void firmwareSent() override { sent = true; }
    void firmwareWhole() override { whole = true; }

    QString status() const { return statuses.isEmpty() ? QString() : statuses.last(); }

    QString path;
    QMap<int, qint64> counters;
    bool upgradeAll = false;
    bool verify = false;
    QStringList statuses;
    int packetsSent = -1;
    int errors = -1;
    int progressMaximum = 0;
    bool progressShown = false;
    QList<int> progress;
    bool sent = false;
    bool whole = false;
};

// What the firmware window says of a run cut short once firmware went out.
inline const QString kPartialFirmwareNotice =
    QStringLiteral("The unit holds a partial upload of its firmware.  Please repeat the upload.");

// Clicks a button (the firmware window's Cancel) as a user does, once: at the first line the simulated
// interface gets for which the armed condition holds, or when click() is called.
class ClickAtLine {
  public:
    explicit ClickAtLine(sim::SimInstallation& sim) : state_(std::make_shared<State>()) {
        sim.addCommandHandler([state = state_](const QString& line) -> std::optional<QString> {
            if (!state->clicked && state->at && state->at(line))
                state->click();
            return std::nullopt;
        });
    }
    ~ClickAtLine() { state_->at = {}; }
    ClickAtLine(const ClickAtLine&) = delete;
    ClickAtLine& operator=(const ClickAtLine&) = delete;

    // From now on `button` is clicked at the first line for which `at` holds (none: only by click()).
    void arm(QPushButton* button, std::function<bool(const QString& line)> at) {
        state_->button = button;
        state_->at = std::move(at);
        state_->clicked = false;
    }
    void click() { state_->click(); }
    bool clicked() const { return state_->clicked; }

  private:
    struct State {
        void click() {
            clicked = true;
            if (button)
                QTest::mouseClick(button, Qt::LeftButton);
        }
        QPointer<QPushButton> button;
        std::function<bool(const QString&)> at;
        bool clicked = false;
    };
    std::shared_ptr<State> state_;
};

// Puts the firmware window's lasting state back to a fresh program's.
inline void resetFirmwareState() {
    bootloader::firmwareImage.fill(0);
    bootloader::imageLength = 0;
    bootloader::fileLineCount = 0;
    bootloader::lastCheck = {};
    bootloader::blockChecksum = 0;
    bootloader::blockByteCount = 0;
    bootloader::cancelRequested = false;
    bootloader::upgradeDeviceType = 0;
    bootloader::upgradeVariant = 0;
}

// Writes the file into `folder` and checks it with the firmware window; the view then holds the
// window's file path and counters. Returns the path.
inline QString checkFirmware(const QString& folder, const QByteArray& text, RecordingUpgradeView& view,
                             const QString& name = QStringLiteral("fw.hex")) {
    const QString path = folder + QLatin1Char('/') + name;
    writeFile(path, text);
    auto* window = WindowRegistry::instance<BootloaderWindow>();
    window->setFilePath(path);
    window->checkFile();
    view.path = path;
    for (int i = 0; i < BootloaderWindow::kCounterCount - 1; ++i)
        view.counters[i] = window->counterValue(i);
    return path;
}

// A boot-loader block packet and an EEPROM packet as the unit expects them.
inline QByteArray blockPacket(int address, const QByteArray& data) {
    QByteArray packet;
    packet.append('\0')
        .append(static_cast<char>(address >> 8))
        .append(static_cast<char>(address & 0xFF))
        .append('\x40');
    packet.append(data);
    quint8 sum = 0;
    for (int i = 1; i < packet.size(); ++i)
        sum += static_cast<quint8>(packet[i]);
    return packet.append(static_cast<char>(-sum));
}

inline QByteArray eepromPacket(int address, quint8 byte) {
    QByteArray packet;
    packet.append('\x40').append(static_cast<char>(address)).append(static_cast<char>(byte)).append('\0');
    quint8 sum = 0;
    for (const char c : packet)
        sum += static_cast<quint8>(c);
    return packet.append(static_cast<char>(-sum));
}

// The test program's bytes from `from` up to `to`.
inline QByteArray programBytes(int from, int to) {
    QByteArray bytes;
    for (int address = from; address < to; ++address)
        bytes.append(static_cast<char>(programByte(address)));
    return bytes;
}

}  // namespace kestal::test
