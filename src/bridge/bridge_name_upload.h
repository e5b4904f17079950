#pragma once
// "Upload": writes the room, channel and scene name tables into bank 0 and, from firmware 1.02.03, the
// level table into bank 1, then advances the bridge's change counter, so that its mobile pages reload.
// Any area that the bridge refuses stops the upload with a message naming it, and a Cancel stops it
// before the next area; either way the change counter stays as it was.
#include "bridge_name_tables.h"

#include <QString>

namespace kestal {

// The progress of the upload (in the program: the shared progress dialog "Uploading", with the bridge
// window and the main window disabled meanwhile).
class NameUploadProgress {
  public:
    virtual ~NameUploadProgress() = default;
    // Disables the windows and shows the dialog's caption and a bar of `maximum` standing at 1.
    virtual void begin(const QString& caption, int maximum) = 0;
    virtual void setStep(const QString& text) = 0;
    virtual void setValue(int value) = 0;
    // Hides the dialog and enables the windows again, then says what the bridge holds when the upload
    // was cut short.
    virtual void end() = 0;
    // For an upload left without end() (an exception): hides the dialog and enables the windows again,
    // saying nothing.
    virtual void abandon() = 0;
};

enum class NameUploadOutcome {
    NoRooms,    // nothing to upload: said so, nothing written
    Cancelled,  // Cancel stopped it between two areas
    Failed,     // the bridge did not take a block, or its header could not be read: said so
    Done,
};

inline constexpr int kNameUploadSteps = 273;
inline const QString kNoRoomsText = QStringLiteral(
    "There are no rooms to upload.  Press the 'Get Room Data' button to create a list of rooms.");

// Uploads the tables as they are. Names are stored back as the bridge got them (sanitised), and tables
// longer than the bridge takes are cut to what was written.
NameUploadOutcome uploadBridgeNames(BridgeNameTables& tables, qint32 bridgeVersion,
                                    NameUploadProgress& progress);

}  // namespace kestal
