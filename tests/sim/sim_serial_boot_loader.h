#pragma once
// A unit with a serial boot loader behind the simulated link: the time clock or the hand-held remote at
// the end of its cable, or a unit on the COM port. "RE <guard>" makes it leave the command protocol;
// from the next byte on it speaks the boot loader's exchange. It greets the poll byte 0xC1 with "AK"
// (the poll that completes the entry command goes unanswered, as the unit is still starting its boot
// loader), then takes block packets (0x00, address high and low, 0x40, 64 bytes, checksum) and EEPROM
// packets (0x40, address, byte, 0x00, checksum), keeps what they carry when the checksum is right, and
// answers each "K" ("E" for a wrong checksum). Faults: no greeting, or a late one; wrong answers or none;
// and the installation's faults for every line (silence, garbage, a late or dropped answer), which its
// greeting and answers take as the interface's replies do.
#include <QByteArray>
#include <QList>
#include <array>
#include <functional>
#include <optional>

#include <QString>

namespace kestal::sim {

class SimInstallation;

class SimSerialBootLoader {
  public:
    static constexpr quint8 kPoll = 0xC1;
    static constexpr int kBlockPacketBytes = 69;
    static constexpr int kEepromPacketBytes = 5;

    SimSerialBootLoader(SimInstallation& installation, int guard);

    bool entered() const { return entered_; }
    // Poll bytes received since the entry.
    int polls() const { return polls_; }
    // Every whole packet received, in order.
    const QList<QByteArray>& packets() const { return packets_; }
    // Program memory (0xFF where nothing was written) and EEPROM.
    QByteArray program(int address, int count) const;
    quint8 eeprom(int address) const { return eeprom_[static_cast<size_t>(address & 0xFF)]; }

    // The greeting comes only after `polls` polls besides the entry's own (never when negative).
    void greetAfterPolls(int polls) { pollsBeforeGreeting_ = polls; }
    // From packet `first` (counted from 0) on, `count` packets (all when negative) are answered with
    // `answer` instead of "K"; an empty answer is none at all.
    void answerWith(const QByteArray& answer, int first = 0, int count = -1);
    // Called after each whole packet with its index, before it is answered.
    std::function<void(int packet)> afterPacket;

  private:
    std::optional<QString> handleLine(const QString& line);
    void receive(const QByteArray& bytes);
    void takeByte(quint8 byte);
    void completePacket();
    QByteArray answerFor(int packet, bool valid) const;

    SimInstallation& installation_;
    int guard_;
    bool entered_ = false;
    int polls_ = 0;
    int pollsBeforeGreeting_ = 0;
    QByteArray packet_;
    int packetLength_ = 0;
    QList<QByteArray> packets_;
    QByteArray program_ = QByteArray(0x10000, '\xFF');
    std::array<quint8, 256> eeprom_;
    QByteArray faultAnswer_;
    int faultFirst_ = -1;
    int faultCount_ = 0;
};

}  // namespace kestal::sim
