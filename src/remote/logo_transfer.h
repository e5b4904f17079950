#pragma once
// Moving logos between the editor and the remote: "Upload" writes the image into the chosen slot (and,
// for a logo, its room into the logo-to-room table), "Download" reads a slot into the image, "Clear All
// Mappings" gives logos 1 to 32 no room. Nothing reaches the remote before the choices are checked; a
// failed block ends a transfer with its message, and a download replaces the image only when the whole
// slot was read.
#include "logo_image.h"

#include <QString>

namespace kestal {

class RemoteTransferProgress;

inline const QString kLogoSlotProblemText = QStringLiteral("Problem with icon number");
inline const QString kLogoRoomProblemText = QStringLiteral("Problem with room number");
inline const QString kLogoUploadCaption = QStringLiteral("Uploading..");
inline const QString kLogoDownloadCaption = QStringLiteral("Downloading...");
inline constexpr int kLogoSlots = 11;

// What the transfers need of the logo editor.
class LogoTransferHost {
  public:
    virtual ~LogoTransferHost() = default;
    // The chosen entry of the slot list and of the room list, -1 when the text typed is none of them.
    virtual int slotChoice() const = 0;
    virtual int roomChoice() const = 0;
    virtual QString roomText() const = 0;
    virtual LogoImage image() const = 0;
    // A downloaded image: shown in place of the old one, with the drawing tools made idle.
    virtual void showDownloaded(const LogoImage& image) = 0;
    virtual RemoteTransferProgress& progress() = 0;
};

enum class LogoTransferOutcome {
    SlotRefused,  // no slot chosen: nothing sent
    RoomRefused,  // the room does not fit a byte: nothing sent
    ReadFailed,   // a block could not be read: a download keeps the image it had
    WriteFailed,  // a block write failed: nothing after it is written
    Cancelled,    // Cancel ended it before the next block
    Done,
};

LogoTransferOutcome uploadLogo(LogoTransferHost& host);
LogoTransferOutcome downloadLogo(LogoTransferHost& host);
// Reads the logo-to-room table, sets the entries of logos 1 to 32 to "no room" and writes it back.
LogoTransferOutcome clearAllLogoMappings();

}  // namespace kestal
