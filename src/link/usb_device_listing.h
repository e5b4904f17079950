#pragma once
// A check for the user: which USB interfaces and cables the program can see, and whether it may use
// them (run as "Kivo Zodazivu --list-devices").
#include <QStringList>

namespace kestal {

// One line per device found, each saying whether it is one the program would use; a hint line when
// nothing is found or a device's strings cannot be read (usually missing access rights).
QStringList describeUsbDevices();

}  // namespace kestal
