/*
 * Builds a plain text report of the USB interfaces and cables that can be seen. Two helpers append
 * to one list, HID first and FTDI second, each under its own heading. A failure in one part
 * becomes a line of the report and does not stop the other.
 */
#include "usb_device_listing.h"

#include "common/windows1252.h"
#include "ftdi_link.h"
#include "platform/ftdi_driver.h"
#include "platform/hid_control.h"
#include "platform/hid_transport.h"
#include "usb_hid_link.h"

namespace kestal {

namespace {

const QString kAccessHint =
    QStringLiteral("  (no access: see the README on giving a user access to the devices)");

void describeHid(QStringList& lines) {
    const HidMatch match = usbHidInterfaceMatch();
    // The IDs in this heading are fixed text; they have to be changed together with those in
    // usbHidInterfaceMatch().
    lines.append(QStringLiteral("USB-HID interface (vendor 04D8, product 1110):"));
    bool any = false;
    // The search goes by vendor and product ID alone, so a device with other strings is still
    // listed, as not a KIVO interface.
    for (const HidDeviceInfo& device : hidTransport().enumerate(match.vendorId, match.productId)) {
        any = true;
        const bool usable = HidControl::matches(match, device);
        // All four values go into one arg() call: a "%1" inside a device's own string is then
        // shown as it is and not replaced.
        lines.append(
            QStringLiteral("  %1  \"%2\" \"%3\"  %4")
                .arg(QString::fromStdString(device.path), device.manufacturer, device.product,
                     usable ? QStringLiteral("KIVO interface") : QStringLiteral("not a KIVO interface")));
        // hidapi reads the strings without opening the device; opening tells whether access is granted.
        if (usable && !hidTransport().open(device))
            lines.append(kAccessHint);
    }
    if (!any)
        lines.append(QStringLiteral("  none found"));
}

void describeFtdi(QStringList& lines) {
    lines.append(QStringLiteral("FTDI cables:"));
    // Without the driver nothing can be listed, so this is told apart from a listing that failed
    // and from one that found nothing.
    if (!FtdiDriver::isAvailable()) {
        lines.append(QStringLiteral("  the USB library cannot be used"));
        return;
    }
    const auto devices = FtdiDriver::listDevices();
    if (!devices) {
        lines.append(QStringLiteral("  listing failed"));
        return;
    }
    // No return is needed here, as the loop below has nothing to go through.
    if (devices->empty())
        lines.append(QStringLiteral("  none found"));
    for (const FtdiDeviceInfo& device : *devices) {
        const QString id = QString::fromStdString(device.id);
        // A missing description means the strings could not be read, so the cable cannot be
        // judged; the hint follows and the next device is taken.
        if (!device.description) {
            lines.append(QStringLiteral("  %1  strings unreadable").arg(id));
            lines.append(kAccessHint);
            continue;
        }
        const bool kivo = isKivoCableDescription(*device.description);
        // A missing serial number is shown as an empty pair of quotes; it does not affect whether
        // the cable is recognised.
        lines.append(QStringLiteral("  %1  \"%2\" serial \"%3\"  %4")
                         .arg(id, fromWindows1252(*device.description),
                              fromWindows1252(device.serialNumber.value_or(QByteArray())),
                              kivo ? QStringLiteral("KIVO cable") : QStringLiteral("not a KIVO cable")));
    }
}

}  // namespace

QStringList describeUsbDevices() {
    QStringList lines;
    describeHid(lines);
    describeFtdi(lines);
    return lines;
}

}  // namespace kestal
