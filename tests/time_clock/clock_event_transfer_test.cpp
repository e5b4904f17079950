/*
 * Drives uploadEvents and downloadEvents against a simulated clock and compares both ends: the
 * command lines and clock memory on one side, the Events table, progress values and messages on
 * the other. Cancel is played by clearing the global gTransferOk from a progress callback or a
 * command handler while the transfer runs. LostDownload puts one test body through a table of
 * cancels and faults, none of which may change the project. The last test repeats an upload and a
 * download over a pty pair.
 */
#include "clock_event_transfer.h"
#include "clock_event_table.h"
#include "clock_fixture.h"
#include "clock_memory_map.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "database/database_test_support.h"
#include "device_identity.h"
#include "link/link_state.h"
#include "link/sim_over_pty.h"
#include "sim_time_clock.h"

#include <gtest/gtest.h>

using namespace kestal;
using test::eventRow;

namespace {

// An erased slot is eight 0xFF bytes. The download skips such slots, and the upload writes them
// after its last event, which overwrites whatever the clock held there before.
const QByteArray kEmptySlot(8, '\xFF');

// Blocks 0 to 16 as the upload writes them: the slotBytes, then empty ones.
QByteArray uploadedImage(const QList<QByteArray>& slotBytes) {
    // At 8 bytes a slot, 136 slots make 1088 bytes, or 17 blocks of 64; three events are followed
    // by 133 empty slots. The list must not exceed kEventSlotsWritten, because repeated() gives
    // nothing for a negative count and the image would run past block 16.
    QByteArray image = slotBytes.join();
    image.append(kEmptySlot.repeated(clock_memory::kEventSlotsWritten - slotBytes.size()));
    return image;
}

// Compares only the fields that expected holds and ignores what else the row contains. Downloads
// need this, because the kept first row still has old values in fields its slot leaves out.
void expectFields(const EventRow& row, const EventRow& expected) {
    for (int i = 0; i < kEventFieldCount; ++i) {
        if (expected.values[i])
            EXPECT_EQ(row.values[i], expected.values[i])
                << eventColumn(static_cast<EventField>(i)).toStdString();
    }
}

}  // namespace

class EventTransferTest : public test::ClockFixture {
  protected:
    void store(const QList<EventRow>& rows) { test::storeEventRows(project.database(), rows); }
    TransferOutcome upload() { return uploadEvents(project.database(), progress); }
    TransferOutcome download() { return downloadEvents(project.database(), progress); }

    test::RecordingProgress progress;
};

TEST_F(EventTransferTest, UploadWritesBlocksInRisingOrder) {
    store({test::morningScene(), test::duskLevel(), test::dawnMacroStop()});
    EXPECT_EQ(upload(), TransferOutcome::Done);

    const QByteArray image =
        uploadedImage({test::morningSceneSlot(), test::duskLevelSlot(), test::dawnMacroStopSlot()});
    QStringList expected;
    for (int block = 0; block <= 16; ++block)
        expected += test::blockWriteLines(block, image.mid(64 * block, 64));
    EXPECT_EQ(sim.receivedLines(), expected);
    EXPECT_EQ(clockBytes(0, image.size()), image);
    EXPECT_EQ(clockBytes(image.size(), 256), QByteArray(256, '\xFF')) << "nothing written beyond block 16";
    EXPECT_EQ(progress.captions, QStringList{"Uploading..."});
    EXPECT_EQ(progress.maxima, QList<int>{17});
    // begin() records a 1 of its own, then setValue() runs once for each block from 1 to 17, so 1
    // comes twice and the list has 18 entries.
    QList<int> values{1};
    for (int value = 1; value <= 17; ++value)
        values.append(value);
    EXPECT_EQ(progress.values, values);
    EXPECT_EQ(progress.ended, 1);
    EXPECT_TRUE(env.messages.shown().isEmpty()) << "no message reports completion";
}

TEST_F(EventTransferTest, DownloadReadsFourPagesIntoTheRows) {
    // The factory project holds one row in Events, with the comment Default; the checks on rows[0]
    // below rely on it.
    const QList<EventRow> before = project.storedRows();
    ASSERT_EQ(before.size(), 1);
    // The gap in slot 1 must neither end the reading nor produce a row: slots 0, 2 and 127 become
    // rows 0, 1 and 2.
    test::putEventSlots(memory, {test::morningSceneSlot(), kEmptySlot, test::duskLevelSlot()});
    // Four pages of 256 bytes hold 128 slots of 8 bytes, so slot 127, at address 1016, is the last
    // one read.
    memory.setBytes(0, clock_memory::eventSlotAddress(127), test::dawnMacroStopSlot());
    // Slots 128 to 135 are never read.
    memory.setBytes(0, clock_memory::eventSlotAddress(128), test::morningSceneSlot());
    EXPECT_EQ(download(), TransferOutcome::Done);

    QStringList expected;
    for (int page = 0; page <= 3; ++page)
        expected += test::pageReadLines(page);
    EXPECT_EQ(sim.receivedLines(), expected);
    EXPECT_EQ(progress.captions, QStringList{"Downloading..."});
    EXPECT_EQ(progress.maxima, QList<int>{4});
    EXPECT_EQ(progress.values, (QList<int>{1, 1, 2, 3, 4}));
    EXPECT_EQ(progress.ended, 1);
    EXPECT_TRUE(env.messages.shown().isEmpty());

    const QList<EventRow> rows = project.storedRows();
    ASSERT_EQ(rows.size(), 3);
    // The first event goes into the row that was kept: what the slot leaves out stays as it was.
    EXPECT_EQ(rows[0].rowId, before[0].rowId);
    EXPECT_EQ(rows[0].comment, QStringLiteral("Default"));
    // The slot of a scene event gives no Macro, so this 0 is the kept row's own value; the
    // appended rows[1] has none.
    EXPECT_EQ(rows[0].stored(EventField::Macro), 0);
    expectFields(rows[0], test::morningScene());
    expectFields(rows[1], test::duskLevel());
    EXPECT_EQ(rows[1].stored(EventField::Macro), std::nullopt) << "an appended row holds no value there";
    EXPECT_EQ(rows[1].comment, QString());
    expectFields(rows[2], test::dawnMacroStop());
}

TEST_F(EventTransferTest, UploadedEventsDownloadToTheirFields) {
    const QList<EventRow> sent{test::duskLevel(), test::dawnMacroStop(), test::morningScene(),
                               eventRow({{EventField::Enable, 1},
                                         {EventField::Type, 1},
                                         {EventField::Level, 100},
                                         {EventField::Trigger, 0},
                                         {EventField::DOW, 127},
                                         {EventField::Scene, 2},
                                         {EventField::Hour, 0},
                                         {EventField::Minute, 0},
                                         {EventField::Macro, 64}})};
    store(sent);
    ASSERT_EQ(upload(), TransferOutcome::Done);
    // Replaces the sent rows with one unrelated row, so a download that did nothing could not
    // pass. The first event goes into this row and the other three are appended.
    store({eventRow({{EventField::Room, 99}})});
    ASSERT_EQ(download(), TransferOutcome::Done);
    const QList<EventRow> rows = project.storedRows();
    ASSERT_EQ(rows.size(), sent.size());
    for (int i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        expectFields(rows[i], sent[i]);
    }
}

// No slot holds an event, yet the table must not become empty: the first of three rows stays with
// its rowid, comment and values, and only Enable becomes 0.
TEST_F(EventTransferTest, ErasedClockLeavesOneDisabledRow) {
    store({test::morningScene(), test::duskLevel(), test::dawnMacroStop()});
    const QList<EventRow> before = project.storedRows();
    EXPECT_EQ(download(), TransferOutcome::Done);
    const QList<EventRow> rows = project.storedRows();
    ASSERT_EQ(rows.size(), 1);
    EventRow expected = before[0];
    expected.set(EventField::Enable, 0);
    EXPECT_EQ(rows[0].rowId, expected.rowId);
    EXPECT_EQ(rows[0].values, expected.values);
    EXPECT_EQ(rows[0].comment, expected.comment);
}

struct LostDownloadCase {
    // Also becomes the last part of the test's name, so it must be unique and free of spaces and
    // punctuation.
    const char* what;
    std::function<void(test::ClockFixture&, test::RecordingProgress&)> arrange;
    bool reported;
};

// GoogleTest finds this overload by argument lookup; without it, failure output would show the
// struct as raw bytes.
void PrintTo(const LostDownloadCase& c, std::ostream* os) {
    *os << c.what;
}

// The arrange functions get a ClockFixture, whose memory member is protected. These static members
// may reach it through a LostDownload, so they cast down and hand it out. The cast is valid only
// because the test body passes itself as the fixture.
class LostDownload : public EventTransferTest, public ::testing::WithParamInterface<LostDownloadCase> {
  public:
    static sim::SimInstallation& simOf(test::ClockFixture& fixture) {
        return static_cast<LostDownload&>(fixture).sim;
    }
    static sim::SimDeviceMemory& memoryOf(test::ClockFixture& fixture) {
        return static_cast<LostDownload&>(fixture).memory;
    }
};

TEST_P(LostDownload, LeavesTheTableAsItWas) {
    store({test::morningScene(), test::duskLevel()});
    // This event differs from both stored rows, so a download that wrote even part of its result
    // would change the dump.
    test::putEventSlots(memory, {test::dawnMacroStopSlot()});
    const QString before = project.dump();
    GetParam().arrange(*this, progress);
    const TransferOutcome outcome = download();
    EXPECT_EQ(project.dump(), before);
    EXPECT_EQ(progress.ended, 1) << "the windows come back";
    if (GetParam().reported) {
        EXPECT_EQ(outcome, TransferOutcome::Failed);
        ASSERT_EQ(env.messages.shown().size(), 1);
        EXPECT_EQ(env.messages.shown()[0].text,
                  QStringLiteral("Problem downloading data.  Please try again."));
        EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Trouble"));
        EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Exclamation);
    } else {
        EXPECT_EQ(outcome, TransferOutcome::Cancelled);
        EXPECT_TRUE(env.messages.shown().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LostDownload,
    ::testing::Values(
        LostDownloadCase{"Cancel",
                         [](test::ClockFixture&, test::RecordingProgress& progress) {
                             progress.onValue = [](int value) {
                                 if (value == 3)
                                     gTransferOk = false;
                             };
                         },
                         false},
        // Cancel while the last page is read: it was asked for, so nothing is written.
        LostDownloadCase{"CancelDuringTheLastPage",
                         [](test::ClockFixture& fixture, test::RecordingProgress&) {
                             // The last progress value precedes this page, so the flag has to be
                             // looked at again after the read. Returning nullopt means the handler
                             // gives no reply of its own.
                             LostDownload::simOf(fixture).addCommandHandler(
                                 [](const QString& line) -> std::optional<QString> {
                                     if (line == QLatin1String("eadd  3"))
                                         gTransferOk = false;
                                     return std::nullopt;
                                 });
                         },
                         false},
        // A page that fails once Cancel was pressed is no problem to report.
        LostDownloadCase{"CancelWhileAPageFails",
                         [](test::ClockFixture& fixture, test::RecordingProgress&) {
                             // The handler runs after this function has returned, so it captures
                             // the installation, which belongs to the fixture, and no local
                             // object.
                             sim::SimInstallation& sim = LostDownload::simOf(fixture);
                             sim.addCommandHandler([&sim](const QString& line) -> std::optional<QString> {
                                 if (line == QLatin1String("eadd  1")) {
                                     gTransferOk = false;
                                     // The fault is set only now, so page 0 has been read normally
                                     // and the bre of page 1 is the first to go unanswered. The
                                     // flag is already cleared when the read fails, which makes
                                     // the outcome Cancelled and not Failed.
                                     sim.setFault(sim::Fault::Silence, 0, -1, QStringLiteral("bre"));
                                 }
                                 return std::nullopt;
                             });
                         },
                         false},
        LostDownloadCase{"SilentPage",
                         [](test::ClockFixture& fixture, test::RecordingProgress&) {
                             LostDownload::simOf(fixture).setFault(sim::Fault::Silence, 0, -1,
                                                                   QStringLiteral("eadd  2"));
                         },
                         true},
        LostDownloadCase{"ShortPage",
                         [](test::ClockFixture& fixture, test::RecordingProgress&) {
                             LostDownload::memoryOf(fixture).shortenReads(5);
                         },
                         true},
        // A clock answering with one block: bytes of an earlier transfer must not be taken for the page.
        LostDownloadCase{"OneBlockPage",
                         [](test::ClockFixture& fixture, test::RecordingProgress&) {
                             // The value is not 0xFF, so leftover bytes would not pass for empty
                             // slots but would reach the table and change the dump.
                             std::fill(std::begin(gBlockBuffer), std::end(gBlockBuffer), 0x01);
                             LostDownload::memoryOf(fixture).setOneBlockPages(true);
                         },
                         true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(EventTransferTest, NoClockGivesTheMessageAndNoTraffic) {
    // Presence is checked before progress starts, so neither direction shows a caption, sends a
    // line or touches the table; each gives the message once.
    gTimeClockPresent = false;
    const QString before = project.dump();
    EXPECT_EQ(upload(), TransferOutcome::NoClock);
    EXPECT_EQ(download(), TransferOutcome::NoClock);
    EXPECT_TRUE(sim.received().isEmpty());
    EXPECT_TRUE(progress.captions.isEmpty());
    EXPECT_EQ(project.dump(), before);
    ASSERT_EQ(env.messages.shown().size(), 2);
    for (const MessageRequest& shown : env.messages.shown()) {
        EXPECT_EQ(shown.text, QStringLiteral("TZ4 not detected."));
        EXPECT_EQ(shown.title, QStringLiteral("No TZ4"));
        EXPECT_EQ(shown.icon, MessageIcon::Exclamation);
    }
}

TEST_F(EventTransferTest, CancelStopsTheUploadBeforeItsNextBlock) {
    store({test::morningScene()});
    // setValue(n) comes before the nth block is written, so clearing the flag at 4 leaves three
    // writes, blocks 0 to 2.
    progress.onValue = [](int value) {
        if (value == 4)
            gTransferOk = false;
    };
    EXPECT_EQ(upload(), TransferOutcome::Cancelled);
    EXPECT_EQ(memory.blockWrites(), 3);
    EXPECT_EQ(progress.ended, 1);
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(EventTransferTest, FailedBlockEndsTheUploadWithAMessage) {
    store({test::morningScene()});
    // Page 1 starts with block 4, because four blocks of 64 bytes fill a page of 256. Blocks 0 to
    // 3 are written before the silence, and page 2 must not be addressed.
    sim.setFault(sim::Fault::Silence, 0, -1, QStringLiteral("eadd  1"));
    EXPECT_EQ(upload(), TransferOutcome::Failed);
    EXPECT_EQ(memory.blockWrites(), 4);
    EXPECT_FALSE(sim.receivedLines().contains(QStringLiteral("eadd  2")));
    EXPECT_EQ(progress.ended, 1);
    EXPECT_EQ(env.messages.texts(), QStringList{"Problem uploading data.  Please try again."});
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Trouble"));
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Exclamation);
}

TEST_F(EventTransferTest, RowsBeyondTheLastSlotAreReported) {
    QList<EventRow> rows;
    for (int i = 0; i < 140; ++i)
        rows.append(eventRow({{EventField::Room, i + 1}, {EventField::Trigger, 2}}));
    // Rows that stay behind are not checked.
    rows.last().set(EventField::Hour, 99);
    store(rows);
    EXPECT_EQ(upload(), TransferOutcome::Done);
    // Byte 4 of a slot holds the room, and rooms count up from 1, so the first and last slots
    // written show 1 and 136. Without the cast to quint8, 136 would read as -120 in a signed char.
    for (int slot : {0, 135})
        EXPECT_EQ(quint8(clockBytes(clock_memory::eventSlotAddress(slot) + 4, 1)[0]), slot + 1);
    // Slot 136 would begin block 17. That it stays empty shows that row 137 was left out; 140 rows
    // less 136 give the 4 in the message.
    EXPECT_EQ(clockBytes(clock_memory::eventSlotAddress(136), 8), kEmptySlot);
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].text,
              QStringLiteral("Only the first 136 events fit in the TZ4; 4 events were not uploaded."));
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Information"));
}

TEST_F(EventTransferTest, ValueThatCannotBecomeAByteIsRefusedBeforeAnythingIsSent) {
    struct Case {
        EventField field;
        qint64 value;
        const char* text;
    };
    // Hour 24 and offset 60 lie one past their upper limits, Level -3 lies below zero, and Macro
    // 128 falls into the gap between the two accepted ranges, 1 to 64 and 129 to 192.
    const Case cases[] = {
        {EventField::Hour, 24,
         "Event 2 cannot be uploaded: its Hour is 24, and the TZ4 takes 0 to 23.  Nothing was sent."},
        {EventField::Level, -3,
         "Event 2 cannot be uploaded: its Level is -3, and the TZ4 takes 0 to 100.  Nothing was sent."},
        {EventField::DDOffset, 60,
         "Event 2 cannot be uploaded: its Offset Minutes is 60, and the TZ4 takes -59 to 59.  Nothing was "
         "sent."},
        {EventField::Macro, 128,
         "Event 2 cannot be uploaded: its Macro is 128, and the TZ4 takes 1 to 64, or 129 to 192 to stop a "
         "macro.  "
         "Nothing was sent."},
    };
    for (const Case& c : cases) {
        // The base event is a scene at a time of day, which needs no Level, Macro or dawn/dusk
        // offset. Those fields are refused all the same, so the check does not depend on the
        // event's type or trigger.
        EventRow bad = test::morningScene();
        bad.set(c.field, c.value);
        store({test::duskLevel(), bad});
        env.messages.clear();
        EXPECT_EQ(upload(), TransferOutcome::Refused);
        EXPECT_EQ(env.messages.texts(), QStringList{QString::fromLatin1(c.text)});
    }
    EXPECT_TRUE(sim.received().isEmpty());
    EXPECT_TRUE(progress.captions.isEmpty());
}

TEST_F(EventTransferTest, OlderClockWarnsOnceAndWritesNoOffset) {
    // One below 10500, the number the fixture uses for version 1.5.0, so this is the highest
    // version that gets no offset.
    gTimeClockVersion = 10499;
    store({test::morningScene(), test::duskLevel(), test::dawnMacroStop()});
    EXPECT_EQ(upload(), TransferOutcome::Done);
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Version Problem"));
    EXPECT_EQ(env.messages.shown()[0].text,
              QStringLiteral("TZ4 Version need to be 1.5.0 or higher to use the dawn/dusk offset function\r"
                             "Please contact Kivo for upgrade instructions."));
    EXPECT_EQ(env.messages.shown()[0].buttons, MessageButtons::Ok);
    // Byte 1 of a slot holds the minute of a timed event, or the offset of a dawn or dusk event.
    // On this clock the offsets -15 and 20 both end up as 0.
    const auto byte1 = [this](int slot) {
        return quint8(clockBytes(clock_memory::eventSlotAddress(slot) + 1, 1)[0]);
    };
    EXPECT_EQ(byte1(0), 30) << "a time of day keeps its minute";
    EXPECT_EQ(byte1(1), 0);
    EXPECT_EQ(byte1(2), 0);

    env.messages.clear();
    // A second upload stays silent but must still write 0 for the offset. The fixture clears
    // gOffsetWarningShown before each test.
    EXPECT_EQ(upload(), TransferOutcome::Done);
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_EQ(byte1(1), 0);
}

TEST_F(EventTransferTest, DatabaseErrorRollsTheDownloadBack) {
    store({test::morningScene(), test::duskLevel()});
    test::putEventSlots(memory, {test::dawnMacroStopSlot()});
    const QString before = project.dump();
    // Has to come after the rows are stored, since storing them needs a writable database too.
    test::makeUnwritable(project.database());
    EXPECT_EQ(download(), TransferOutcome::Failed);
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_FALSE(env.messages.shown()[0].text.isEmpty());
    EXPECT_EQ(env.messages.shown()[0].title, programTitle());
    EXPECT_EQ(project.dump(), before);
}

// The same transfers through a COM port on a pty pair, the clock at its far end.
using EventTransferOverPty = test::ClockOverPty;

TEST_F(EventTransferOverPty, UploadAndDownload) {
    test::storeEventRows(project.database(),
                         {test::morningScene(), test::duskLevel(), test::dawnMacroStop()});
    EXPECT_EQ(uploadEvents(project.database(), progress), TransferOutcome::Done);
    const QByteArray image =
        uploadedImage({test::morningSceneSlot(), test::duskLevelSlot(), test::dawnMacroStopSlot()});
    EXPECT_EQ(memory.bytes(0, 0, image.size()), image);
    EXPECT_EQ(sim.receivedLines().size(), 17 * 4);

    test::storeEventRows(project.database(), {eventRow({{EventField::Room, 1}})});
    // Without this, the upload's 68 lines would be counted together with the download's 12, three
    // for each of four pages.
    sim.clearReceived();
    EXPECT_EQ(downloadEvents(project.database(), progress), TransferOutcome::Done);
    EXPECT_EQ(sim.receivedLines().size(), 4 * 3);
    const QList<EventRow> rows = project.storedRows();
    ASSERT_EQ(rows.size(), 3);
    expectFields(rows[0], test::morningScene());
    expectFields(rows[1], test::duskLevel());
    expectFields(rows[2], test::dawnMacroStop());
    EXPECT_TRUE(env.messages.shown().isEmpty());
}
