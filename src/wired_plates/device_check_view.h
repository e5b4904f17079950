#pragma once
// Every wired window's device half shows the last check alike: its status text, and the buttons that
// need the device enabled only while it answered.
#include <QList>

class QLabel;
class QPushButton;

namespace kestal {

struct DeviceCheck;

// Before a check: no status, every device button off.
void clearDeviceCheck(QLabel* status, const QList<QPushButton*>& deviceButtons);
// The check's status text; the device buttons follow whether the device was online.
void showDeviceCheck(const DeviceCheck& check, QLabel* status, const QList<QPushButton*>& deviceButtons);

}  // namespace kestal
