#pragma once
// Closing the open link when the program ends.
namespace kestal {

// Closes the USB link in use the way the quit paths do: the USB-HID interface with its stop report
// (closeKVUSB), else the cable (ftdiClose). The bridge socket and the COM port are released when the
// program ends.
void closeOpenLink();

}  // namespace kestal
