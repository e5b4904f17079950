/*
 * Compares the whole text listing of USB devices, line by line, for a mixed set of interfaces and
 * cables and for none. The listing function takes no transport as an argument, so both fakes must
 * exist, filled with their devices, before it is called.
 */
#include "link/usb_device_listing.h"

#include "support/fake_ftdi_transport.h"
#include "support/fake_hid_transport.h"

#include <gtest/gtest.h>

using namespace kestal;

TEST(UsbDeviceListing, SaysWhatIsPresentAndWhatTheProgramWouldUse) {
    test::FakeHidTransport hid;
    test::FakeFtdiTransport ftdi;
    HidDeviceInfo other = test::FakeHidTransport::kivoInterface("/dev/hidraw1");
    // Only the product text differs from a real interface, which is enough for the listing to
    // reject it while still showing it.
    other.product = QStringLiteral("Other gadget");
    hid.devices = {other, test::FakeHidTransport::kivoInterface("/dev/hidraw2")};
    ftdi.addCable("FT232R USB UART", "A1");
    ftdi.addCable("KIVO TZ4 Time Clock", "B2");
    ftdi.addCable("KIVO KVH", "C3");
    // Index 2 is the KIVO KVH cable. With its strings unreadable it is listed by number alone, not
    // judged by name, and the access hint closes the list.
    ftdi.cables[2].stringsReadable = false;
    const QStringList lines = describeUsbDevices();
    EXPECT_EQ(lines, (QStringList{
                         "USB-HID interface (vendor 04D8, product 1110):",
                         "  /dev/hidraw1  \"KIVO\" \"Other gadget\"  not a KIVO interface",
                         "  /dev/hidraw2  \"KIVO\" \"KVCOM USB Interface.\"  KIVO interface",
                         "FTDI cables:",
                         "  0  \"FT232R USB UART\" serial \"A1\"  not a KIVO cable",
                         "  1  \"KIVO TZ4 Time Clock\" serial \"B2\"  KIVO cable",
                         "  2  strings unreadable",
                         "  (no access: see the README on giving a user access to the devices)",
                     }));
    EXPECT_EQ(hid.openDevices, 0) << "the access check lets the device go again";
}

TEST(UsbDeviceListing, NothingPresent) {
    test::FakeHidTransport hid;
    test::FakeFtdiTransport ftdi;
    EXPECT_EQ(describeUsbDevices(), (QStringList{"USB-HID interface (vendor 04D8, product 1110):",
                                                 "  none found", "FTDI cables:", "  none found"}));
}
