#pragma once
// "Start Upgrade": the checked file's program records go to wired devices of one type as raw bus frames
// of up to 8 bytes, each contiguous run behind an address sequence ("RO:240,3", the address channel, an
// address frame, the data channel), paced by blocking pauses; a final frame carries the check word
// over all data sent, by which the devices accept the new image. With "Upgrade All Similar Devices" a
// broadcast first addresses every device of the type.
#include <QByteArray>
#include <QtGlobal>

namespace kestal {

class FirmwareUpgradeView;

// The pause after each data frame, and before the final frame; neither lets events run.
inline constexpr qint64 kWiredDataFramePauseMs = 50;
inline constexpr qint64 kWiredFinalFramePauseMs = 100;
// The wait after the upgrade-all broadcast, events running.
inline constexpr qint64 kUpgradeAllWaitMs = 1500;
inline constexpr int kWiredFrameBytes = 8;

// The device types that take firmware over the bus: wall plate, link unit, DMX gateway, curtain unit,
// volt-free module, PIR sensor.
bool isWiredFirmwareType(int deviceType);

// The frames of a run.
QByteArray upgradeAllFrame(int deviceType, int variant);
QByteArray wiredAddressFrame(int address, int upperAddress);
QByteArray wiredFinalFrame(quint16 checkWord);

void upgradeWiredDevices(FirmwareUpgradeView& view);

}  // namespace kestal
