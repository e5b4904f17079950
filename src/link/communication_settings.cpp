/*
 * Translates between the link state, the texts in the window's boxes and the project's settings
 * row. The listing is built from the shared link flags, and entry texts are read back into port
 * numbers. Box texts pass through boxNumber() before they are stored, except the bridge address,
 * which stays text.
 */
#include "communication_settings.h"

#include "common/number_text.h"
#include "link_state.h"

namespace kestal {

namespace {

// isUsbEntry() recognises these entries by their first three letters, so each has to begin with
// "USB".
const QString kUsbHidEntry = QStringLiteral("USB (KVUSB)");
const QString kTimeClockEntry = QStringLiteral("USB (TZ4)");
const QString kRemoteEntry = QStringLiteral("USB (SR)");

}  // namespace

LinkListing buildLinkListing(int configuredPort, bool serialPortOpen) {
    if (gUsbHidConnected)
        return {{kUsbHidEntry}, 0};
    if (gFtdiConnected)
        return {{gFtdiIsTimeClock ? kTimeClockEntry : kRemoteEntry}, 0};
    LinkListing listing;
    // An index into the entries, not a port number: with COM3 and COM5 present and 5 configured,
    // it becomes 1. It stays -1 when the configured port is absent.
    int configured = -1;
    for (int port = 1; port <= kMaxCommPort; ++port) {
        if (!gCommPortAvailable[port])
            continue;
        if (port == configuredPort)
            configured = static_cast<int>(listing.entries.size());
        listing.entries.append(commPortEntry(port));
    }
    if (serialPortOpen)
        listing.selected = configured;
    return listing;
}

QString commPortEntry(int port) {
    return QStringLiteral("COM%1:").arg(port);
}

bool isUsbEntry(const QString& entry) {
    return entry.startsWith(QStringLiteral("USB"));
}

// For "COM12:" the text read is "12:", whose leading number gives 12.
int portOfEntry(const QString& entry) {
    return boxNumber(entry.mid(3));
}

int boxNumber(const QString& text) {
    const double value = numericValue(text);
    // Written as a negated range test so that a value that is not a number fails it too. The test
    // comes before the cast, which is undefined for a double outside the range of int; the cast
    // then drops the fraction, so 3.9 gives 3.
    if (!(value > -32768.0 && value < 32768.0))
        return 0;
    return static_cast<int>(value);
}

int bridgeOptionBits(bool enable, bool autoDetect) {
    return (enable ? 1 : 0) + (autoDetect ? 2 : 0);
}

bool bridgeOptionBit(const QString& bitsText, int bit) {
    const double value = numericValue(bitsText);
    if (!(value > -2147483648.0 && value < 2147483648.0))
        return false;
    // For "3", bit 1 gives 3 >> 1 = 1, so it is set; "2.5" rounds to 2, which has bit 1 set and
    // bit 0 clear.
    return (roundHalfEven(value) >> bit) & 1;
}

CommunicationSettings::CommunicationSettings()
    : row_(QStringLiteral("Config"), {kPortColumn, kBridgeOptionsColumn, kBridgeAddressColumn}) {
    row_.setRowNoun(QStringLiteral("project's settings record"));
}

bool CommunicationSettings::load(const QString& databasePath) {
    return row_.load(databasePath);
}

QString CommunicationSettings::text(const QString& column) const {
    const QVariant value = row_.value(column);
    return value.isNull() ? QString() : value.toString();
}

bool CommunicationSettings::write(const QString& column, const QString& boxText) {
    if (column == kBridgeAddressColumn)
        return row_.setValue(column, boxText);
    return row_.setValue(column, boxNumber(boxText));
}

}  // namespace kestal
