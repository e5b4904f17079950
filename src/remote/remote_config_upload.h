#pragma once
// "Upload" of the remote configuration window: erases the remote's configuration, rewrites its header
// and writes the gathered rooms, scenes and channels, the sixteen groups and the virtual buttons into
// their blocks. The logo area is never touched. Everything that must fit a byte is checked before any
// traffic, and the link is read once before the erase is sent.
#include "remote_config_image.h"
#include "remote_config_lists.h"

#include <QList>
#include <QString>

namespace kestal {

class RemoteTransferProgress;

inline const QString kNoRoomsToUploadText = QStringLiteral(
    "There are no rooms to upload.  Press the 'Get Room Data' button to create a list of rooms.");
inline const QString kInvalidHouseText =
    QStringLiteral("Invalid House Number Detected.  The House Number has been set to 1");
// The erase is answered within this time.
inline constexpr qint64 kRemoteEraseTimeoutMs = 4000;
// The bar's maximum until the erase is confirmed.
inline constexpr int kUnconfirmedUploadMaximum = 847;

// What the upload needs of the configuration window and the main window.
class RemoteUploadHost {
  public:
    virtual ~RemoteUploadHost() = default;
    virtual RemoteStartUp startUpChoices() const = 0;
    // Shows the group records from the first on, at most `limit` of them, each in turn (which stores
    // the edits of the one shown before), and gives what their boxes held; the last one stays shown.
    virtual QList<RemoteGroupBoxes> walkGroups(int limit) = 0;
    // The main window's house box; a change of it counts as typed there.
    virtual QString houseText() const = 0;
    virtual void setHouseText(const QString& text) = 0;
    // Shows the house number written into the header.
    virtual void showHouseWritten(int house) = 0;
    virtual RemoteTransferProgress& progress() = 0;
};

enum class RemoteUploadOutcome {
    NoRooms,       // nothing gathered: refused before anything changed
    GroupRefused,  // a group's number, flags or member does not fit its byte: refused before any traffic
    ReadFailed,    // the header could not be read (before the erase, or after it)
    WriteFailed,   // a block write failed after its attempts
    Cancelled,     // Cancel ended it; the blocks written before stay written, and once the erase went out
                   // a message says that the remote's configuration was erased
    Done,
};

RemoteUploadOutcome uploadRemoteConfig(const RemoteConfigLists& lists, RemoteUploadHost& host);

// Sends "FAC <erase guard>" and waits for the remote. True only when a reply line "OK" completed after
// the send, within kRemoteEraseTimeoutMs.
[[nodiscard]] bool eraseRemoteConfig();

// The house byte of a house box's text when the text is one whole number from 0 to 255; nothing for any
// other text ("", "12abc", "2.5", "300").
std::optional<quint8> remoteHouseByte(const QString& houseText);

}  // namespace kestal
