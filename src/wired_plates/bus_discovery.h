#pragma once
// Finding the wired devices on the bus one at a time: each search message is answered by one device
// that was not reported yet, the device is asked its type with the are-you-there check, and every
// device of a type that discovery adds gets a row in its type's table, with the map and name read from
// the device, when the table does not hold its address yet. Everything the replies carry is decoded
// into numbers in range; the table and its fields come from the type's profile, never from a reply.
#include "link/wired_reply_match.h"
#include "wired_device_profile.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace kestal {

class WiredDeviceTable;

inline constexpr uint8_t kSearchMessage = 0xF7;
inline constexpr uint8_t kSearchReply = 0xF8;
// Code, one byte the run does not read, then the address in four bytes.
inline constexpr int kSearchReplyBytes = 6;
// The type of a device whose answer names none.
inline constexpr int kUnnamedDeviceType = 9999;
inline constexpr int kDiscoveredNameLength = 16;

inline constexpr qint64 kSearchReplyWaitMs = 1000;
// The bus counts as quiet after a window of this length without a packet.
inline constexpr qint64 kQuietWindowMs = 500;
// A bus that never falls quiet (devices reporting all the time) must not hold the run for ever.
inline constexpr int kMaxQuietWindows = 20;
// Searches in a row answered only by devices found already (twins of one identity, replies carried
// again): a device that answers every search must not hold the run for ever either.
inline constexpr int kMaxSearchesWithoutNewDevice = 8;

struct FoundAddress {
    int uid = 0;
    int room = 0;
    int device = 0;
    bool operator==(const FoundAddress&) const = default;
};

// The address in positions 2 to 5 of a search reply: device number, room bits 0-7, room bits 8-9 with
// UID bits 0-5, UID bits 6-10 (as the assign-address message has it). None for a reply of another code
// or too short to hold an address.
std::optional<FoundAddress> decodeSearchReply(const uint8_t* bytes, int count);

// The type an are-you-there answer names: its position 1 when it has at least two bytes, else 9999.
int answeredDeviceType(const uint8_t* bytes, int count);

// What discovery does with a device type.
struct DiscoveredType {
    int typeCode = 0;
    QString foundText;              // the status while the device is handled
    bool readsInputEnable = false;  // the module's enabled inputs are read into InputEnable
    QList<QPair<QString, QString>> fixedFields;
};
// The type's handling; nullptr for a type discovery reports and skips.
const DiscoveredType* findDiscoveredType(int typeCode);

// What was read from a new device.
struct DeviceReadings {
    QString map;   // hex text as stored; ignored for a type without a map
    QString name;  // the printable characters
    std::optional<int> inputEnable;
};

// The row of a new device: UID, room and device in plain decimal, the name left-aligned and
// blank-padded to 16 characters (a longer one cut), the map, and the type's fixed fields. A module
// whose enabled inputs could not be read gets the mask of a newly commissioned one.
QList<QPair<QString, QString>> discoveredRow(const WiredDeviceProfile& profile, const DiscoveredType& type,
                                             const FoundAddress& address, const DeviceReadings& readings);

// Whether a row's keys hold the address by numeric value. A row with an empty key never does.
bool rowHoldsAddress(const QString& uid, const QString& room, const QString& device,
                     const FoundAddress& address);

// What the run says when a device it found has the unique ID of another one it found at another
// address.
QString sharedUidText(int uid, const FoundAddress& first, const FoundAddress& second);

// "Finished searching. Found  <n> devices ( <m> new)."
QString finishedText(int found, int added);
// The same counts when the interface never asked for a search's bytes: the bus was not searched.
QString searchNotTakenText(int found, int added);

inline const QString kSearchingText = QStringLiteral("Searching for devices.....");
inline const QString kDeviceFoundText = QStringLiteral("Device found.....");
inline const QString kQueryingText = QStringLiteral("Querying device.....");
inline const QString kNoAnswerText = QStringLiteral("Device did not respond to query.....");
inline const QString kStoppedText = QStringLiteral("Stopped by user.");

// One discovery run at a time. The run waits on the program clock and the link's reply flags, letting
// events run, so Stop works throughout; Stop takes effect once the device in hand is handled.
class BusDiscovery : public QObject {
    Q_OBJECT
  public:
    explicit BusDiscovery(QObject* parent = nullptr);
    ~BusDiscovery() override;

    bool isRunning() const { return running_; }
    int foundCount() const { return found_; }
    int newCount() const { return added_; }
    // Whether every found device of a supported type is told to identify itself ("com 8").
    void setIdentify(bool identify) { identify_ = identify; }

    // A whole run; returns when it has ended. Refused (false) while a run is in progress.
    bool run();
    void requestStop() { stopRequested_ = true; }

  Q_SIGNALS:
    void statusChanged(const QString& text);
    void deviceFound(int uid, int room, int device);
    void runningChanged(bool running);

  private:
    enum class Step { Search, AwaitReply, AwaitQuiet, Query, EndOfPass, Finished };

    Step search();
    Step awaitReply();
    // The search was answered only by devices found in this run already.
    Step answeredByFoundDevices();
    // Says so when a device found now has the unique ID of one found at another address.
    void tellSharedUid(const FoundAddress& address);
    Step awaitQuiet();
    Step query();
    Step handleAnswer(int type);
    // False after a database error, which ends the run.
    bool addWhenMissing(const DiscoveredType& type);
    std::optional<DeviceReadings> readNewDevice(const WiredDeviceProfile& profile,
                                                const DiscoveredType& type) const;
    WiredDeviceTable* tableOf(const WiredDeviceProfile& profile);
    bool databaseError(const QString& error);
    void setStatus(const QString& text);

    bool running_ = false;
    bool stopRequested_ = false;
    bool identify_ = true;
    bool firstSearch_ = true;
    bool lastPass_ = false;
    int found_ = 0;
    int added_ = 0;
    qint64 replyDeadline_ = 0;
    std::optional<FoundAddress> address_;
    // The run's replies are counted as one operation: nothing read from a device is stored until the
    // bus was quiet after it and no reply of it could be another's.
    WiredReadOperation* operation_ = nullptr;
    // The answers to the search in hand; several devices may answer one search.
    std::optional<WiredReplyMatch> searchMatch_;
    // The devices found in this run: a search reply naming one of them again is a stale one, or the
    // twin of one that shares its identity.
    QList<FoundAddress> foundInRun_;
    // Found addresses at which two devices answered the check: a search reply naming one of them again
    // is the other device.
    QList<FoundAddress> sharedInRun_;
    int searchesWithoutNewDevice_ = 0;
    // The tables of the run, by type code, opened on first use.
    std::map<int, std::unique_ptr<WiredDeviceTable>> tables_;
};

}  // namespace kestal
