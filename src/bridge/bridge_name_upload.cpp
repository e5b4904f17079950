#include "bridge_name_upload.h"

#include "bridge_area_transfer.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/wait.h"
#include "link/block_transfer.h"
#include "link/link_state.h"

#include <utility>

namespace kestal {

namespace {

namespace map = bridge_memory;

const QString kTroubleTitle = QStringLiteral("Trouble");
const QString kTooManyTitle = QStringLiteral("Too many");

// Shown when the upload stops at a block the bridge did not take or give.
QString blockProblemText(const QString& what, const map::Area& area, qint32 block) {
    return QStringLiteral(
               "Problem uploading %1 to the bridge (bank %2, block %3).  The upload has been stopped.")
        .arg(what, plainNumber(qint64(area.bank)), plainNumber(qint64(block)));
}

// Cuts a table to `limit` entries, saying so first.
void limitTable(QList<BridgeNameEntry>& table, int limit, const QString& text) {
    if (table.size() <= limit)
        return;
    showMessage(text, MessageButtons::Ok, MessageIcon::Exclamation, kTooManyTitle);
    table.resize(limit);
}

// The upload's progress from construction until end(), which the upload calls once, where it finishes.
// A run left without it (an exception) brings the windows back without the notice: its destructor may
// run while the stack unwinds.
class UploadRun {
  public:
    explicit UploadRun(NameUploadProgress& progress) : progress_(progress) {
        progress_.begin(QStringLiteral("Uploading Configuration Data"), kNameUploadSteps);
    }
    ~UploadRun() {
        if (!std::exchange(ended_, true))
            progress_.abandon();
    }
    UploadRun(const UploadRun&) = delete;
    UploadRun& operator=(const UploadRun&) = delete;

    void step(const QString& text) { progress_.setStep(text); }
    // Writes a whole area, one block at a time, the bar moving on after each block. False at the first
    // block the bridge did not take, with its message to show.
    bool writeArea(const QString& what, const map::Area& area, const QByteArray& image) {
        qint32 failedBlock = 0;
        const bool written = writeBridgeArea(
            area, image,
            [this](int) {
                if (value_ < kNameUploadSteps)
                    progress_.setValue(++value_);
            },
            &failedBlock);
        if (!written)
            failure_ = blockProblemText(what, area, failedBlock);
        return written;
    }
    // Reads the header, advances its change counter and writes it back, byte 0 as read.
    bool advanceChangeCounter() {
        const QString what = QStringLiteral("the change counter");
        if (!getBlock64(map::kHeader.firstBlock, map::kHeader.bank, map::kHeaderBytes)) {
            failure_ = blockProblemText(what, map::kHeader, map::kHeader.firstBlock);
            return false;
        }
        gBlockBuffer[map::kChangeCounterByte] =
            map::advancedChangeCounter(gBlockBuffer[map::kChangeCounterByte]);
        if (!putBlock(map::kHeader.firstBlock, map::kHeader.bank, map::kHeaderBytes)) {
            failure_ = blockProblemText(what, map::kHeader, map::kHeader.firstBlock);
            return false;
        }
        return true;
    }
    // Hides the progress and enables the windows, then shows what stopped the upload (nothing for a
    // block that Cancel cut short).
    NameUploadOutcome fail() {
        end();
        if (!gTransferOk)
            return NameUploadOutcome::Cancelled;
        showMessage(failure_, MessageButtons::Ok, MessageIcon::Critical, kTroubleTitle);
        return NameUploadOutcome::Failed;
    }
    // Hides the progress and enables the windows, then says what a cut upload left. Nothing the second
    // time.
    void end() {
        if (std::exchange(ended_, true))
            return;
        progress_.end();
    }

  private:
    NameUploadProgress& progress_;
    int value_ = 1;
    bool ended_ = false;
    QString failure_;
};

// The tables in turn under `run`, then the change counter.
NameUploadOutcome uploadTables(UploadRun& run, BridgeNameTables& tables, qint32 bridgeVersion) {
    run.step(QStringLiteral("Uploading Bridge data"));
    processPendingEvents();
    gTransferOk = true;

    run.step(QStringLiteral("Uploading Room data"));
    limitTable(
        tables.rooms, kBridgeNameRecords,
        QStringLiteral("The maximum number of rooms has been exceeded.  Some rooms will not be uploaded"));
    if (!gTransferOk)
        return NameUploadOutcome::Cancelled;
    if (!run.writeArea(QStringLiteral("Room data"), map::kRoomNames, encodeRoomNames(tables.rooms)))
        return run.fail();

    run.step(QStringLiteral("Uploading Channel data"));
    limitTable(tables.channels, kBridgeUploadLimit,
               QStringLiteral(
                   "The maximum number of channels has been exceeded.  Some channels will not be uploaded"));
    if (!gTransferOk)
        return NameUploadOutcome::Cancelled;
    if (!run.writeArea(QStringLiteral("Channel data"), map::kChannelNames,
                       encodeChannelNames(tables.channels)))
        return run.fail();

    run.step(QStringLiteral("Uploading Scene data"));
    limitTable(tables.scenes, kBridgeUploadLimit,
               QStringLiteral(
                   "The maximum number of scenes has been exceeded.  Some channels will not be uploaded"));
    if (!gTransferOk)
        return NameUploadOutcome::Cancelled;
    if (!run.writeArea(QStringLiteral("Scene data"), map::kSceneNames, encodeSceneNames(tables.scenes)))
        return run.fail();

    if (map::hasLevelTable(bridgeVersion)) {
        run.step(QStringLiteral("Uploading Level data"));
        if (!gTransferOk)
            return NameUploadOutcome::Cancelled;
        if (!run.writeArea(QStringLiteral("Level data"), map::kLevels, encodeLevels(tables.channels)))
            return run.fail();
    }

    if (!gTransferOk)
        return NameUploadOutcome::Cancelled;
    if (!run.advanceChangeCounter())
        return run.fail();
    return NameUploadOutcome::Done;
}

}  // namespace

NameUploadOutcome uploadBridgeNames(BridgeNameTables& tables, qint32 bridgeVersion,
                                    NameUploadProgress& progress) {
    if (tables.rooms.isEmpty()) {
        showMessage(kNoRoomsText, MessageButtons::Ok, MessageIcon::Critical, kTroubleTitle);
        return NameUploadOutcome::NoRooms;
    }
    UploadRun run(progress);
    const NameUploadOutcome outcome = uploadTables(run, tables, bridgeVersion);
    run.end();
    return outcome;
}

}  // namespace kestal
