#pragma once
// What "Get Room Data" gathers for the hand-held remote and "Upload" sends: its rooms, channels, scenes
// and virtual buttons. The lists belong to the program, not to the configuration window, so they keep
// their content when the window is closed and shown again.
#include <QList>
#include <QString>
#include <QtGlobal>

namespace kestal {

// Rooms 0 to 255 (audio zones 248 to 255).
struct RemoteRoomEntry {
    qint16 number = 0;
    // 64 + room type: 64 lighting, 65 curtains and blinds, 66 switch (on off), 67 audio zone.
    quint8 typeCode = 64;
    // At most 14 characters.
    QString name;
};

// One shape for a channel, a scene and a virtual button.
struct RemoteItemEntry {
    qint16 room = 0;
    // Channel: 64 + channel 1..15 (audio source: 64 + source 1..8). Scene: 64 + scene 1..4. Button:
    // 64 + source index 0..7.
    quint8 code = 64;
    // Buttons only: 73 to 127.
    quint8 buttonId = 0;
    // Channels at most 14 characters; scene and button names as stored.
    QString name;
};

inline constexpr int kRemoteRoomCapacity = 65;
inline constexpr int kRemoteItemCapacity = 257;
// How many records of each kind the remote itself holds.
inline constexpr int kRemoteRoomRecords = 64;
inline constexpr int kRemoteItemRecords = 256;

// Entries from index 0 up to a capacity. Past it an entry is not stored but still counted, so the count
// can exceed what the list holds; the count stops at the largest 16-bit number.
template <class Entry, int Capacity>
class RemoteList {
  public:
    static constexpr int kCapacity = Capacity;

    void clear() {
        entries_.clear();
        count_ = 0;
    }
    void add(const Entry& entry) {
        if (entries_.size() < Capacity)
            entries_.append(entry);
        if (count_ < 32767)
            ++count_;
    }
    // How many entries were added since the last clear.
    qint16 count() const { return count_; }
    // The stored entries: the first min(count, capacity).
    const QList<Entry>& entries() const { return entries_; }

  private:
    QList<Entry> entries_;
    qint16 count_ = 0;
};

struct RemoteConfigLists {
    RemoteList<RemoteRoomEntry, kRemoteRoomCapacity> rooms;
    RemoteList<RemoteItemEntry, kRemoteItemCapacity> channels;
    RemoteList<RemoteItemEntry, kRemoteItemCapacity> scenes;
    RemoteList<RemoteItemEntry, kRemoteItemCapacity> buttons;
};

// The program's one set of lists, empty until the first gathering.
RemoteConfigLists& remoteConfigLists();

}  // namespace kestal
