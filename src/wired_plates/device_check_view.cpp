/*
 * Shows a device check in a window's controls: clearDeviceCheck resets label and buttons
 * beforehand, and showDeviceCheck enables the same buttons only if the device was online.
 */
#include "device_check_view.h"

#include "wired_device_access.h"

#include <QLabel>
#include <QPushButton>

namespace kestal {

void clearDeviceCheck(QLabel* status, const QList<QPushButton*>& deviceButtons) {
    status->clear();
    for (QPushButton* button : deviceButtons)
        button->setEnabled(false);
}

void showDeviceCheck(const DeviceCheck& check, QLabel* status, const QList<QPushButton*>& deviceButtons) {
    status->setText(check.status);
    for (QPushButton* button : deviceButtons)
        button->setEnabled(check.online);
}

}  // namespace kestal
