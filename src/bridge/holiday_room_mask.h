#pragma once
// The rooms that take part in the bridge's holiday mode: one bit per room 0 to 1023 (room r in byte
// r / 8, bit r % 8 from the least significant), a set bit taking part. The project keeps it as 256
// hex digits, the bridge in two 64-byte blocks (rooms 0 to 511, then 512 to 1023).
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <bitset>
#include <optional>

namespace kestal {

class HolidayRoomMask {
  public:
    static constexpr int kRooms = 1024;
    static constexpr int kBytes = kRooms / 8;
    static constexpr int kStoredDigits = 2 * kBytes;

    // Every room taking part.
    HolidayRoomMask();

    // The stored text read as its last 256 characters behind 256 "F" (a short text leaves the first
    // rooms taking part); each pair reads up to its first non-hex character.
    static HolidayRoomMask fromStoredText(QStringView text);
    // 256 upper-case hex digits.
    QString storedText() const;

    // The 128 mask bytes; shorter input leaves the rooms beyond it excluded.
    static HolidayRoomMask fromBytes(const QByteArray& bytes);
    QByteArray bytes() const;

    // A room outside 0 to 1023 never takes part and cannot be changed.
    bool isIncluded(int room) const;
    void setIncluded(int room, bool included);
    // Rooms `from` to `to` (both inside the mask, from <= to).
    void setRange(int from, int to, bool included);

    bool operator==(const HolidayRoomMask&) const = default;

  private:
    std::bitset<kRooms> included_;
};

// The line that stands for a room in the range boxes and the excluded-rooms list: "Room" and the
// blank-led number, and " (name)" for a named room. The double blank is what roomOfLine finds.
QString holidayRoomLine(int room, const QString& name);
// The room of such a line: the third part when split at single blanks, when it is a room of the mask.
std::optional<int> holidayRoomOfLine(QStringView line);

}  // namespace kestal
