#pragma once
// Closing the open link when the program ends.
namespace kestal {

// Closes the link in use the way the quit paths do: the USB-HID interface with its stop report
// (closeKVUSB), else the cable (ftdiClose), else the bridge socket. The COM port is released when the
// program ends.
void closeOpenLink();

}  // namespace kestal
