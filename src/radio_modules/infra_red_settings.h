#pragma once
// An infra-red receiver's settings: the entries of its choice lists, the mode byte and the command bytes
// it is sent, and the reading of a stored row of table InfraRed.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>

namespace kestal::radio {

inline constexpr int kIrModeAddress = 38;
inline constexpr int kIrFirstCommandAddress = 41;  // Off, Scene 1 … 4, Fade Up, Fade Down follow
inline constexpr int kIrSingleRoomSystem = 5;      // VCR1
inline constexpr int kIrMultiRoomSystem = 27;      // Kivo Multiroom
inline constexpr std::array<int, 7> kIrDefaultCommands = {0, 1, 2, 3, 4, 32, 33};

QStringList irModeEntries();
QStringList irIncrementEntries();
QStringList irSystemEntries();   // 32 entries
QStringList irCommandEntries();  // 64 entries
QStringList irFunctionNames();   // the seven labels

// System (0..31) plus the offset of the room mode and increment; the increment counts only with rooms.
int irModeByte(int modeIndex, int incrementIndex, int system);

// The list positions a stored row holds, -1 where the stored value is missing or outside its list (that
// list is then left unselected and nothing is written back). Fields in the order Mode, RoomIncrement,
// RC5Base, Off, S1, S2, S3, S4, Up, Down.
inline constexpr int kIrRowFields = 10;
QStringList irRowFieldNames();
using IrRowPositions = std::array<int, kIrRowFields>;
IrRowPositions irRowPositions(const std::array<QVariant, kIrRowFields>& stored);

}  // namespace kestal::radio
