#pragma once
// What the Communication window shows and keeps, apart from its widgets: the link list for the current
// link state, the entries' port numbers, the bridge option bits, and the settings row of the project.
#include "common/record_binding.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace kestal {

struct LinkListing {
    QStringList entries;
    int selected = -1;  // the entry to select, or -1
};

// The link list: the open USB link alone, else the present COM ports; the configured port's entry is
// selected only while the serial port is open.
LinkListing buildLinkListing(int configuredPort, bool serialPortOpen);
// "COM<port>:"
QString commPortEntry(int port);
bool isUsbEntry(const QString& entry);
// The port of an entry "COM<n>:": the text from its fourth character on, read as a number.
int portOfEntry(const QString& entry);

// A box's text read as a number: its leading numeric part, 0 when there is none.
int boxNumber(const QString& text);
// The bridge option bits of the two check boxes (bit 0 Enable, bit 1 AutoDetect); no other bits.
int bridgeOptionBits(bool enable, bool autoDetect);
// Whether bit `bit` is set in the box's number (rounded to the nearest whole number).
bool bridgeOptionBit(const QString& bitsText, int bit);

// The settings row of the project (table Config): COM port, bridge options and bridge address.
class CommunicationSettings {
  public:
    static inline const QString kPortColumn = QStringLiteral("commport");
    static inline const QString kBridgeOptionsColumn = QStringLiteral("config3");
    static inline const QString kBridgeAddressColumn = QStringLiteral("config4");

    CommunicationSettings();
    // Reads the row of the database at `databasePath`; false when it cannot be read.
    bool load(const QString& databasePath);
    // The row's values as the window's boxes show them ("" for an empty field).
    QString text(const QString& column) const;
    // Writes one field now: a number for the port and the options, text for the address.
    bool write(const QString& column, const QString& boxText);

  private:
    RecordBinding row_;
};

}  // namespace kestal
