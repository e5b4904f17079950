/*
 * Encodes the chosen module options into a mode byte and an optional profile value, writes them,
 * and builds and checks the soak test's report text. The encoders only compute; writeKiv4Settings
 * sends their results and learns of failure through the shared gTransferOk flag.
 */
#include "kiv4_settings.h"

#include "common/settings.h"
#include "link/link_state.h"
#include "link/reply_wait.h"

namespace kestal {

int kiv4ModeByte(const Kiv4Settings& settings) {
    // None and TrailingEdge both leave the two low bits at 0. The parts added below use separate
    // bits, so leading edge with DALI and relay inhibit gives 1 + 64 + 128 = 193.
    int mode = 0;
    if (settings.dimMode == Kiv4DimMode::AutoDetect)
        mode = 2;
    else if (settings.dimMode == Kiv4DimMode::LeadingEdge)
        mode = 1;
    if (settings.ballastInterface == Kiv4Interface::Dali)
        mode += 64;
    else if (settings.ballastInterface == Kiv4Interface::Dsi)
        mode += 32;
    if (settings.relayInhibit)
        mode += 128;
    return mode;
}

std::optional<int> kiv4ProfileSwitch(const Kiv4Settings& settings) {
    if (!settings.changeProfile)
        return std::nullopt;
    return settings.profileDisabled ? 0 : 1;
}

bool writeKiv4Settings(const Kiv4Settings& settings) {
    // The flag is shared with other exchanges, so it is set before the first write; otherwise an
    // earlier failure would be returned as this one's.
    gTransferOk = true;
    writeEepromByte(kKiv4ModeAddress, kiv4ModeByte(settings));
    if (const std::optional<int> profile = kiv4ProfileSwitch(settings))
        writeEepromByte(kKiv4ProfileAddress, *profile);
    return gTransferOk;
}

QString soakReportLine(int address, int value) {
    return QStringLiteral("005:%1:%2:011")
        .arg(address, 3, 10, QLatin1Char('0'))
        .arg(value, 3, 10, QLatin1Char('0'));
}

bool soakReportMatches(const QString& received, int address, int value) {
    return received.startsWith(soakReportLine(address, value));
}

int soakTestPort() {
    bool ok = false;
    const int port = setting(QString::fromLatin1(kSoakTestPortSetting), kDefaultSoakTestPort).toInt(&ok);
    return ok ? port : kDefaultSoakTestPort;
}

}  // namespace kestal
