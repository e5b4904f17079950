#pragma once
// The firmware window's two ways of sending: command lines through the command channel, and raw bytes
// straight to the cable or the serial port, past the channel, for the serial boot loader.
#include <QByteArray>
#include <QStringView>

namespace kestal::bootloader {

// How long a command line may stay untaken by the link.
inline constexpr qint64 kCommandLineTimeoutMs = 4000;
// The pause after every eighth raw byte of a boot-loader block, so the device keeps up.
inline constexpr qint64 kRawPauseMs = 10;
inline constexpr int kRawBytesPerPause = 8;

// Sends the line with its carriage return and waits, events running, while the send is still in
// progress, at most 4 s; then tells the user once ("Error communicating with the device (1).").
// Returns whether the line was taken.
[[nodiscard]] bool sendCommandLine(QStringView line);

// Writes the bytes as they are: to the cable when it is connected or is the time clock's, else to the
// COM port. Then pauses 10 ms, events running, when blockByteCount is a multiple of 8 (0 included).
void sendRaw(const QByteArray& data);
// The same without the pause.
void writeRaw(const QByteArray& data);
// Whether the raw senders use the cable (else the COM port).
bool rawUsesCable();
// Everything the cable or the COM port has received that nobody has read yet.
QByteArray readRaw();
// Drops what the cable or the COM port has received so far.
void clearRawInput();

}  // namespace kestal::bootloader
