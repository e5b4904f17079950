/*
 * Sends the gathered configuration to the remote block by block. uploadRemoteConfig settles what
 * can be refused beforehand, then hands the lists and the converted groups to a ConfigUpload for a
 * single run. That run reads the header, erases the remote, writes the header with the new
 * choices, then rooms, scenes, channels, groups and buttons in that order. Each block goes through
 * ConfigUpload::write, whose Step tells the callers to go on or stop. Two flags about the erase
 * decide which message a Cancel brings and whether blocks without records can be skipped.
 */
#include "remote_config_upload.h"

#include "common/clock.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/wait.h"
#include "link/link_state.h"
#include "link/reply_wait.h"
#include "remote_erase_guard.h"
#include "remote_transfer.h"
#include "shell/command_reply.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace kestal {

namespace {

namespace map = remote_memory;
using map::Block;

// Compared with the whole reply line, so a longer line that merely contains it does not confirm
// the erase.
const QString kOk = QStringLiteral("OK");
// Shown for a Cancel, a failed header read and a failed block write once the erase has been tried.
const QString kErasedNote =
    QStringLiteral("The remote's configuration was erased.  Please repeat the upload.");

enum class RecordKind { Room, Channel, Scene, Button };

// A section of records four to a block, in the order the upload writes them.
struct RecordSection {
    // Selects the list in countOf and the record layout in place.
    RecordKind kind;
    int firstBlock;
    // The remote's capacity for this kind, not the number of entries at hand; countOf gives that.
    int records;
    const char* startCaption;
    // Replaces the start caption from the first slot that has no entry.
    const char* emptyCaption;
};

constexpr RecordSection kRoomSection{RecordKind::Room, map::kFirstRoomBlock, map::kRoomRecords,
                                     "Uploading Room data", "Clearing old Room data"};
constexpr RecordSection kSceneSection{RecordKind::Scene, map::kFirstSceneBlock, map::kSceneRecords,
                                      "Uploading Scene data", "Clearing old Scene data"};
constexpr RecordSection kChannelSection{RecordKind::Channel, map::kFirstChannelBlock, map::kChannelRecords,
                                        "Uploading Channel data", "Clearing old Channel data"};
constexpr RecordSection kButtonSection{RecordKind::Button, map::kFirstButtonBlock, map::kButtonRecords,
                                       "Uploading Button data", "Clearing old Button data"};

// The entries of a list that the remote can hold.
template <class List>
int sentCount(const List& list, int records) {
    // All three limits matter: the count goes on rising after the list stops storing, and the list
    // may store more than the remote takes. With 70 rooms counted, 65 stored and 64 records, 64
    // are sent.
    return std::min<int>({int(list.count()), int(list.entries().size()), records});
}

// Expects a group that groupRefusal refuses. It asks again which box is at fault, since
// remoteGroupRecord returns nothing but the absence of a record. The position counts from 1, as
// the user sees it.
void showGroupRefused(int position, const RemoteGroupBoxes& boxes) {
    const QString name = boxes.name.trimmed();
    const QString group = QStringLiteral("Group %1").arg(position) +
                          (name.isEmpty() ? QString() : QStringLiteral(" (\"%1\")").arg(name));
    const GroupRefusal refusal = groupRefusal(boxes);
    QString what;
    QString wanted;
    switch (refusal.box) {
        case GroupRefusal::Box::Flags:
            what = QStringLiteral("flags \"%1\"").arg(boxes.flags.trimmed());
            wanted = QStringLiteral("flags from 0 to 255");
            break;
        case GroupRefusal::Box::Member:
            // The refusal counts members from 1, the list from 0.
            what = QStringLiteral("member %1 \"%2\"")
                       .arg(refusal.member)
                       .arg(boxes.members.value(refusal.member - 1).trimmed());
            wanted = QStringLiteral("a room from 0 to 254, or 255 for an empty slot");
            break;
        // Covers the number box, the one kind of refusal without a case of its own.
        default:
            what = QStringLiteral("number \"%1\"").arg(boxes.number.trimmed());
            wanted = QStringLiteral("a number from 0 to 255");
            break;
    }
    // Only the literal gets its places filled, not the group text before it, and both arguments go
    // in at one pass. A name or box text that holds "%1" or "%2" is therefore shown as typed.
    showMessage(group + QStringLiteral(" has the %1, which the remote cannot hold.  Give it %2, then upload "
                                       "again.")
                            .arg(what, wanted),
                MessageButtons::Ok, MessageIcon::Exclamation, QStringLiteral("Trouble"));
}

// Says which lists hold more than the remote does; the upload then sends the first ones.
void showOverflow(const RemoteConfigLists& lists) {
    struct Kind {
        const char* name;
        int count;
        int capacity;
    };
    // Uses the counts rather than the stored sizes, so the message gives the true total even where
    // a list stopped storing.
    const Kind kinds[] = {{"rooms", lists.rooms.count(), map::kRoomRecords},
                          {"channels", lists.channels.count(), map::kChannelRecords},
                          {"scenes", lists.scenes.count(), map::kSceneRecords},
                          {"buttons", lists.buttons.count(), map::kButtonRecords}};
    QStringList lines;
    for (const Kind& kind : kinds) {
        if (kind.count > kind.capacity)
            lines.append(QStringLiteral("Only the first %1 of the %2 %3 fit the remote.")
                             .arg(kind.capacity)
                             .arg(kind.count)
                             .arg(QLatin1String(kind.name)));
    }
    if (lines.isEmpty())
        return;
    lines.append(QStringLiteral("The others are not uploaded."));
    showMessage(lines.join(QStringLiteral("\r\n")), MessageButtons::Ok, MessageIcon::Information,
                QStringLiteral("Information"));
}

// One upload from header to buttons, meant for one run because the erase flags are never reset. It
// keeps references to the lists and the host, which must outlive it, and owns the groups.
class ConfigUpload {
  public:
    ConfigUpload(const RemoteConfigLists& lists, QList<RemoteGroupRecord> groups, RemoteUploadHost& host)
        : lists_(lists), groups_(std::move(groups)), host_(host) {}

    RemoteUploadOutcome run();

  private:
    // Next lets the upload go on. Failed means that the problem has already been shown; Cancelled
    // still needs cancelled() to tell the user.
    enum class Step { Next, Cancelled, Failed };

    // The upload under `run`, its messages shown while the progress is up.
    RemoteUploadOutcome transfer(RemoteTransferRun& run);
    int countOf(const RecordSection& section) const;
    void place(Block& block, int slot, RecordKind kind, int index) const;
    RemoteUploadOutcome writeHeader();
    Step writeSection(RemoteTransferRun& run, const RecordSection& section);
    Step writeGroups(RemoteTransferRun& run);
    Step write(int block, Block& bytes);
    RemoteUploadOutcome outcomeOf(Step step) const;
    RemoteUploadOutcome cancelled() const;

    const RemoteConfigLists& lists_;
    const QList<RemoteGroupRecord> groups_;
    RemoteUploadHost& host_;
    // Set just before the erase is tried, whatever comes of it; from then on a Cancel shows the
    // erased note.
    bool eraseSent_ = false;
    // True only after the remote answered OK. Without that, old records may still be there, so
    // writeSection overwrites every block of its section.
    bool eraseConfirmed_ = false;
};

int ConfigUpload::countOf(const RecordSection& section) const {
    switch (section.kind) {
        case RecordKind::Room:
            return sentCount(lists_.rooms, section.records);
        case RecordKind::Channel:
            return sentCount(lists_.channels, section.records);
        case RecordKind::Scene:
            return sentCount(lists_.scenes, section.records);
        case RecordKind::Button:
            return sentCount(lists_.buttons, section.records);
    }
    return 0;
}

// The index has to be below countOf for the same kind, as the entry is fetched without a further
// check.
void ConfigUpload::place(Block& block, int slot, RecordKind kind, int index) const {
    switch (kind) {
        case RecordKind::Room:
            placeRoomRecord(block, slot, lists_.rooms.entries()[index]);
            break;
        case RecordKind::Channel:
            placeChannelRecord(block, slot, lists_.channels.entries()[index]);
            break;
        case RecordKind::Scene:
            placeSceneRecord(block, slot, lists_.scenes.entries()[index]);
            break;
        case RecordKind::Button:
            placeButtonRecord(block, slot, lists_.buttons.entries()[index]);
            break;
    }
}

RemoteUploadOutcome ConfigUpload::run() {
    RemoteTransferRun run(host_.progress(), QStringLiteral("Uploading Configuration Data"),
                          kUnconfirmedUploadMaximum);
    // transfer returns from many places; calling it from here gives them all the one finish below.
    const RemoteUploadOutcome outcome = transfer(run);
    run.finish();
    return outcome;
}

RemoteUploadOutcome ConfigUpload::transfer(RemoteTransferRun& run) {
    // Nothing is erased unless the remote can be read.
    Block header;
    if (!readRemoteBlock(map::kHeaderBlock, header)) {
        // A Cancel is told apart from a failed read first, so that it brings no problem message.
        if (run.cancelled())
            return RemoteUploadOutcome::Cancelled;
        showRemoteReadProblem();
        return RemoteUploadOutcome::ReadFailed;
    }
    // Last look before the erase: up to here a Cancel leaves the remote's configuration as it was.
    if (run.cancelled())
        return RemoteUploadOutcome::Cancelled;

    run.setCaption(QStringLiteral("Erasing old data.."));
    eraseSent_ = true;
    // An unconfirmed erase does not stop the upload. It goes on with the maximum set at the start
    // and writes the sections in full.
    eraseConfirmed_ = eraseRemoteConfig();
    if (eraseConfirmed_)
        run.setMaximum(countOf(kRoomSection) + countOf(kChannelSection) + countOf(kSceneSection) +
                       map::kGroupRecords + countOf(kButtonSection) + 1);
    if (const RemoteUploadOutcome header = writeHeader(); header != RemoteUploadOutcome::Done)
        return header;

    run.setCaption(QStringLiteral("Uploading KVHH data"));
    processPendingEvents();

    // Stops at the first section that does not end in Next, so no later block is written after a
    // failure or a Cancel.
    for (const RecordSection* section : {&kRoomSection, &kSceneSection, &kChannelSection}) {
        if (const Step step = writeSection(run, *section); step != Step::Next)
            return outcomeOf(step);
    }
    if (const Step step = writeGroups(run); step != Step::Next)
        return outcomeOf(step);
    if (const Step step = writeSection(run, kButtonSection); step != Step::Next)
        return outcomeOf(step);
    return RemoteUploadOutcome::Done;
}

RemoteUploadOutcome ConfigUpload::outcomeOf(Step step) const {
    // Meant for Failed and Cancelled only: Next would come out as a Cancel, so the callers test
    // for it first.
    return step == Step::Failed ? RemoteUploadOutcome::WriteFailed : cancelled();
}

// Cancel ends the upload at once. Once the erase went out the remote holds no whole configuration, and
// the user is told so.
RemoteUploadOutcome ConfigUpload::cancelled() const {
    if (eraseSent_)
        showMessage(kErasedNote, MessageButtons::Ok, MessageIcon::Exclamation, kRemoteProblemTitle);
    return RemoteUploadOutcome::Cancelled;
}

// Reads the header again after the erase, sets the house and the start-up choices, writes it back.
RemoteUploadOutcome ConfigUpload::writeHeader() {
    Block header;
    // The bytes that updateRemoteHeader leaves alone go back as the remote holds them now, after
    // the erase, not as they were in the first read.
    if (!readRemoteBlock(map::kHeaderBlock, header)) {
        if (isTransferCancelled())
            return cancelled();
        showRemoteReadProblem(kErasedNote);
        return RemoteUploadOutcome::ReadFailed;
    }
    std::optional<quint8> house = remoteHouseByte(host_.houseText());
    // Tests whether there is a value, not whether it is zero: house 0 is accepted.
    if (!house) {
        showMessage(kInvalidHouseText, MessageButtons::Ok, MessageIcon::Exclamation,
                    QStringLiteral("Warning"));
        // A house that cannot be used does not end the upload; house 1 goes out instead and the
        // box is changed to match.
        house = 1;
        host_.setHouseText(QStringLiteral("1"));
    }
    updateRemoteHeader(header, *house, host_.startUpChoices());
    host_.showHouseWritten(*house);
    const Step step = write(map::kHeaderBlock, header);
    return step == Step::Next ? RemoteUploadOutcome::Done : outcomeOf(step);
}

// Writes a block and starts the next one unset; a block that still fails after its attempts ends the
// upload, and so does a Cancel during the block. Every block goes after the erase: a failed one leaves
// the remote erased, and the message says so.
ConfigUpload::Step ConfigUpload::write(int block, Block& bytes) {
    if (!writeRemoteBlock(block, bytes)) {
        // Asked before any message, so a Cancel during the block is not reported as a write
        // problem.
        if (isTransferCancelled())
            return Step::Cancelled;
        showRemoteWriteProblem(kErasedNote);
        return Step::Failed;
    }
    // Without this, slots that the next block leaves unfilled would send the records of this one
    // again.
    bytes = map::unsetBlock();
    return Step::Next;
}

// Walks the section slot by slot and writes a block whenever its last slot is reached. With 5
// rooms, the second block takes room index 4 in slot 0, leaves slots 1 to 3 unset and is written
// at i = 7. At i = 8 a confirmed erase ends the section; otherwise unset blocks are written up to
// the section's capacity to cover old records.
ConfigUpload::Step ConfigUpload::writeSection(RemoteTransferRun& run, const RecordSection& section) {
    run.setCaption(QString::fromLatin1(section.startCaption));
    const int count = countOf(section);
    Block block = map::unsetBlock();
    int blockNumber = section.firstBlock;
    for (int i = 0; i < section.records; ++i) {
        run.advance();
        const int slot = i % map::kRecordsPerBlock;
        if (i < count)
            place(block, slot, section.kind, i);
        else
            run.setCaption(QString::fromLatin1(section.emptyCaption));
        // Only a full round of slots is written, so the section's capacity has to be a multiple of
        // the records per block.
        if (slot == map::kRecordsPerBlock - 1) {
            if (const Step step = write(blockNumber++, block); step != Step::Next)
                return step;
        }
        // After a confirmed erase the blocks past the last record are already clear.
        if (eraseConfirmed_ && slot == 0 && i >= count)
            break;
        if (run.cancelled())
            return Step::Cancelled;
    }
    return Step::Next;
}

// The sixteen groups go two to a block; Cancel ends them in the block in hand.
ConfigUpload::Step ConfigUpload::writeGroups(RemoteTransferRun& run) {
    run.setCaption(QStringLiteral("Uploading Group data"));
    Block block = map::unsetBlock();
    // Runs over all the remote's groups, not just those given, so a group that is absent goes out
    // as an unset record.
    for (int g = 0; g < map::kGroupRecords; ++g) {
        run.advance();
        if (g < groups_.size())
            placeGroupRecord(block, g % map::kGroupsPerBlock, groups_[g]);
        // Group index 5 lies in slot 1 and completes the third group block, kFirstGroupBlock + 2.
        if (g % map::kGroupsPerBlock == map::kGroupsPerBlock - 1) {
            if (const Step step = write(map::kFirstGroupBlock + g / map::kGroupsPerBlock, block);
                step != Step::Next)
                return step;
        }
    }
    return Step::Next;
}

}  // namespace

// Does its refusing before the remote is touched: with no rooms, or with one group that cannot be
// converted, it returns while the old configuration is still whole. Lists that are too long only
// bring a notice, and the upload follows.
RemoteUploadOutcome uploadRemoteConfig(const RemoteConfigLists& lists, RemoteUploadHost& host) {
    if (lists.rooms.count() <= 0) {
        showMessage(kNoRoomsToUploadText, MessageButtons::Ok, MessageIcon::Critical,
                    QStringLiteral("Trouble"));
        return RemoteUploadOutcome::NoRooms;
    }
    QList<RemoteGroupRecord> groups;
    const QList<RemoteGroupBoxes> boxes = host.walkGroups(map::kGroupRecords);
    // The first refused group ends the attempt, so the user hears of one group at a time.
    for (int g = 0; g < boxes.size(); ++g) {
        const std::optional<RemoteGroupRecord> group = remoteGroupRecord(boxes[g]);
        if (!group) {
            showGroupRefused(g + 1, boxes[g]);
            return RemoteUploadOutcome::GroupRefused;
        }
        groups.append(*group);
    }
    showOverflow(lists);
    return ConfigUpload(lists, std::move(groups), host).run();
}

// Sends the erase command and waits for its answer. False covers a Cancel before the send, no
// answer in time and any answer other than OK, so it does not prove that the remote kept its data.
bool eraseRemoteConfig() {
    if (isTransferCancelled())
        return false;
    // Taken before the command goes out, so the time limit includes the sending.
    const qint64 start = clock().nowMs();
    // Only a line completed after this send counts: an "OK" left from an earlier exchange does not.
    const CommandReply reply(QStringLiteral("FAC ") + plainNumber(qint64(remoteEraseGuard())));
    // Any reply ends the wait, so an answer other than OK does not use up the whole time; the line
    // is then checked again below.
    const bool answered = waitForReply([&reply] { return gReplyReceived || reply.line() == kOk; },
                                       start + kRemoteEraseTimeoutMs);
    return answered && reply.line() == kOk;
}

std::optional<quint8> remoteHouseByte(const QString& houseText) {
    // Text without a number is refused like a house out of range, not taken as house 0; so is text that
    // only starts with one or holds a fraction: the remote gets no other house than the box shows.
    const std::optional<qint64> house = wholeNumberTextIn(houseText, 0, 255);
    // The caller chooses what to do without a house; writeHeader warns and takes 1.
    if (!house)
        return std::nullopt;
    return static_cast<quint8>(*house);
}

}  // namespace kestal
