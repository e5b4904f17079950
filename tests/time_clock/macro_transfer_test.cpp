/*
 * Runs the macro uploads and downloads against a simulated time clock and compares the lines the
 * simulator received, the bytes in its memory and the rows of a project database. A macro is 128
 * bytes in the clock and two texts of 128 hex digits in its row, so the tests keep converting
 * between row positions, block numbers and pages. The progress object logs the reported values and
 * can also cancel a run from its callback. The last two fixtures repeat transfers over a pty pair
 * and check that a bridge is sent nothing.
 */
#include "macro_transfer.h"

#include "clock_fixture.h"
#include "clock_memory_map.h"
#include "common/message_box.h"
#include "common/project_database.h"
#include "common/wait.h"
#include "database/database_test_support.h"
#include "device_identity.h"
#include "link/bridge_fixture.h"
#include "link/link_state.h"
#include "macro_table.h"
#include "sim_time_clock.h"

#include <gtest/gtest.h>
#include <QSqlQuery>

using namespace kestal;

namespace {

using clock_memory::kMacroBytes;
using clock_memory::kMacroCount;
using clock_memory::kMacroStart;
using clock_memory::macroAddress;
using clock_memory::macroFirstBlock;
using clock_memory::macroSecondBlock;
using clock_memory::pageAddress;

// Half a macro as the table stores it: 128 hex digits are 64 bytes, or 16 steps of 4 bytes. The
// rows of a fresh project hold this text, so after a download it marks a row that was left alone.
const QString kZeroHalf(128, QLatin1Char('0'));

QList<MacroRow> macroRows(const QString& databasePath) {
    QString error;
    // A failed read becomes an empty list and its error text is dropped. Tests that assert the
    // size before indexing stop there with a clear failure.
    return readMacroRows(databasePath, &error).value_or(QList<MacroRow>());
}

// Whether the row holds the texts of that image.
::testing::AssertionResult holdsImage(const MacroRow& row, const QByteArray& image) {
    // Both halves must match. QString compares case-sensitively, so hex digits in the other letter
    // case count as a difference too.
    if (row.data1 == test::macroHalfText(image, 0) && row.data2 == test::macroHalfText(image, 1))
        return ::testing::AssertionSuccess();
    // Sixteen digits are the first 8 bytes, that is the first two steps, which is enough to
    // recognise which image the row got.
    return ::testing::AssertionFailure()
           << "row " << row.macroNum.toStdString() << " holds " << row.data1.left(16).toStdString() << "...";
}

}  // namespace

class MacroTransferTest : public test::ClockFixture {
  protected:
    // Puts every macro's image into the clock.
    void putImagesInClock() {
        // The bytes go straight into the simulator's memory, not over the link, so the received
        // lines a test compares afterwards come from the transfer alone.
        for (int macro = 0; macro < kMacroCount; ++macro)
            memory.setBytes(0, macroAddress(macro), test::macroImage(macro));
    }
    // Keeps the rows with the lowest rowids, so count 5 leaves positions 0 to 4. The ASSERT in
    // this void helper returns from the helper only; the calling test would run on after a
    // failure.
    void keepOnlyRows(int count) {
        DatabaseConnection connection(project.database());
        QSqlQuery query(connection.database());
        ASSERT_TRUE(query.exec(QStringLiteral("DELETE FROM Macro WHERE rowid NOT IN "
                                              "(SELECT rowid FROM Macro ORDER BY rowid LIMIT %1)")
                                   .arg(count)));
    }
    // Cancels from inside the run: the callback clears gTransferOk when the progress reports
    // exactly this value. It captures the value by copy because it is called long after this
    // method has returned.
    void cancelAtValue(int value) {
        progress.onValue = [value](int at) {
            if (at == value)
                gTransferOk = false;
        };
    }
    // Reads the database again on each call, so a list taken before a transfer stays a snapshot to
    // compare with one taken after it.
    QList<MacroRow> rows() const { return macroRows(project.database()); }

    test::RecordingProgress progress;
};

TEST_F(MacroTransferTest, UploadAllWritesEveryBlockInOrder) {
    test::storeMacroImages(project.database());
    EXPECT_EQ(uploadAllMacros(project.database(), progress), TransferOutcome::Done);

    // The expected traffic is built macro by macro, first half before second, so the comparison
    // checks the order of the blocks as well as their content. 64 macros of two blocks make the
    // 128 writes counted below.
    QStringList expected;
    QByteArray all;
    for (int macro = 0; macro < kMacroCount; ++macro) {
        const QByteArray image = test::macroImage(macro);
        expected += test::blockWriteLines(macroFirstBlock(macro), image.left(kBlockBytes));
        expected += test::blockWriteLines(macroSecondBlock(macro), image.mid(kBlockBytes));
        all += image;
    }
    EXPECT_EQ(sim.receivedLines(), expected);
    EXPECT_EQ(memory.blockWrites(), 128);
    EXPECT_EQ(clockBytes(kMacroStart, all.size()), all);
    // Memory that was not written reads FF. The byte just before macro 0 and the one just after
    // macro 63 must still hold it, which shows that the run stays inside the macro area.
    EXPECT_EQ(clockBytes(kMacroStart - 1, 1), QByteArray(1, '\xFF'));
    EXPECT_EQ(clockBytes(macroAddress(kMacroCount), 1), QByteArray(1, '\xFF'));
    EXPECT_EQ(progress.captions, QStringList{"Uploading.."});
    EXPECT_EQ(progress.maxima, QList<int>{64});
    // Value 1 comes twice: once as the starting value and once for the first macro. The run
    // therefore reports 65 values for a maximum of 64.
    QList<int> values{1};
    for (int value = 1; value <= 64; ++value)
        values.append(value);
    EXPECT_EQ(progress.values, values);
    EXPECT_EQ(progress.ended, 1);
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

// A fresh project's rows are all zeros while the clock starts at FF, so zeros in the clock prove
// that disabled steps are really sent and not skipped as empty.
TEST_F(MacroTransferTest, UploadAllOfTheFactoryRowsWritesZeros) {
    EXPECT_EQ(uploadAllMacros(project.database(), progress), TransferOutcome::Done);
    EXPECT_EQ(memory.blockWrites(), 128);
    EXPECT_EQ(clockBytes(kMacroStart, kMacroCount * kMacroBytes),
              QByteArray(kMacroCount * kMacroBytes, '\0'));
}

TEST_F(MacroTransferTest, UploadWritesTheRowsTwoBlocks) {
    test::storeMacroImages(project.database());
    EXPECT_EQ(uploadMacro(project.database(), 5), TransferOutcome::Done);
    const QByteArray image = test::macroImage(5);
    // Macro blocks start at 32 and each macro takes two, so position 5 has 32 + 2 * 5 = 42 and 43.
    // Position 4, just below, must keep its FF bytes.
    EXPECT_EQ(sim.receivedLines(),
              test::blockWriteLines(42, image.left(64)) + test::blockWriteLines(43, image.mid(64)));
    EXPECT_EQ(clockBytes(macroAddress(5), kMacroBytes), image);
    EXPECT_EQ(clockBytes(macroAddress(4), kMacroBytes), QByteArray(kMacroBytes, '\xFF'));
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(MacroTransferTest, DownloadTakesTheRowsHalfOfItsPage) {
    putImagesInClock();
    const QList<MacroRow> before = rows();
    EXPECT_EQ(downloadMacro(project.database(), 5), TransferOutcome::Done);
    // A page is 256 bytes and holds two macros, starting at page 8. Position 5 lies in page 8 + 5
    // / 2 = 10, and being odd it takes the upper half. One page read is enough for one macro.
    EXPECT_EQ(sim.receivedLines(), test::pageReadLines(10));
    const QList<MacroRow> after = rows();
    ASSERT_EQ(after.size(), 64);
    // Bytes 128 to 255 of page 10.
    EXPECT_TRUE(holdsImage(after[5], memory.bytes(0, pageAddress(10) + 128, 128)));
    EXPECT_TRUE(holdsImage(after[5], test::macroImage(5)));
    EXPECT_EQ(after[5].comment, before[5].comment);
    EXPECT_EQ(after[5].macroNum, QStringLiteral("6"));
    // Position 4 is the important one here: it shares page 10 with position 5, so its bytes were
    // read too but must not be stored. The others guard against a row chosen one off or at either
    // end.
    for (int position : {0, 4, 6, 63}) {
        EXPECT_EQ(after[position].data1, kZeroHalf) << position;
        EXPECT_EQ(after[position].data2, kZeroHalf) << position;
    }
}

TEST_F(MacroTransferTest, DownloadAllFillsEveryRowIncludingTheLast) {
    putImagesInClock();
    // Joins the comments of the whole table into one text, so a single comparison afterwards shows
    // that the download replaced step data only.
    const QString comments =
        test::sqliteQuery(project.database(), QStringLiteral("SELECT group_concat(Comment) FROM Macro"));
    EXPECT_EQ(downloadAllMacros(project.database(), progress), TransferOutcome::Done);
    QStringList expected;
    // Pages 8 to 39 are 32 pages of two macros each. The progress therefore counts pages, not
    // macros, and reports 33 values: the starting one and one for each page.
    for (int page = 8; page <= 39; ++page)
        expected += test::pageReadLines(page);
    EXPECT_EQ(sim.receivedLines(), expected);
    const QList<MacroRow> after = rows();
    ASSERT_EQ(after.size(), 64);
    for (int position = 0; position < 64; ++position)
        EXPECT_TRUE(holdsImage(after[position], test::macroImage(position))) << position;
    EXPECT_EQ(
        test::sqliteQuery(project.database(), QStringLiteral("SELECT group_concat(Comment) FROM Macro")),
        comments);
    EXPECT_EQ(progress.captions, QStringList{"Downloading.."});
    EXPECT_EQ(progress.maxima, QList<int>{32});
    EXPECT_EQ(progress.values.size(), 33);
    EXPECT_EQ(progress.values.last(), 32);
    EXPECT_EQ(progress.ended, 1);
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(MacroTransferTest, CancelDuringDownloadAllKeepsThePagesRead) {
    putImagesInClock();
    // Value 14 is page 21: Cancel after page 20 was read.
    cancelAtValue(14);
    EXPECT_EQ(downloadAllMacros(project.database(), progress), TransferOutcome::Cancelled);
    EXPECT_FALSE(sim.receivedLines().contains(QStringLiteral("eadd  21")));
    const QList<MacroRow> after = rows();
    for (int position = 0; position < 64; ++position) {
        // Value 1 belongs to page 8, so value 14 belongs to page 21 and is reported before that
        // page is requested. Pages 8 to 20 are 13 pages, or 26 macros, hence positions 0 to 25 are
        // filled and the rest keep their zeros.
        if (position <= 25)
            EXPECT_TRUE(holdsImage(after[position], test::macroImage(position))) << position;
        else
            EXPECT_EQ(after[position].data1, kZeroHalf) << position;
    }
    EXPECT_EQ(progress.ended, 1);
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(MacroTransferTest, FailedPageKeepsItsRowsAndTheRunGoesOn) {
    putImagesInClock();
    // Page 12 holds positions (12 - 8) * 2 = 8 and 9. The fault answers that one request with
    // silence, so the pages on both sides of it must still arrive, and the run reports the trouble
    // in a single message.
    sim.setFault(sim::Fault::Silence, 0, -1, QStringLiteral("eadd  12"));
    EXPECT_EQ(downloadAllMacros(project.database(), progress), TransferOutcome::Failed);
    const QList<MacroRow> after = rows();
    EXPECT_TRUE(holdsImage(after[7], test::macroImage(7)));
    EXPECT_EQ(after[8].data1, kZeroHalf);
    EXPECT_EQ(after[9].data2, kZeroHalf);
    EXPECT_TRUE(holdsImage(after[10], test::macroImage(10)));
    EXPECT_TRUE(holdsImage(after[63], test::macroImage(63)));
    EXPECT_EQ(env.messages.texts(), QStringList{"Problem downloading data.  Please try again."});

    env.messages.clear();
    // The fault is still set, so the single download of position 9 meets the same silent page and
    // must fail without touching the row.
    EXPECT_EQ(downloadMacro(project.database(), 9), TransferOutcome::Failed);
    EXPECT_EQ(rows()[9].data1, kZeroHalf);
    EXPECT_EQ(env.messages.texts(), QStringList{"Problem downloading data.  Please try again."});
}

TEST_F(MacroTransferTest, CancelDuringUploadAllSendsNoFurtherHalf) {
    cancelAtValue(4);
    EXPECT_EQ(uploadAllMacros(project.database(), progress), TransferOutcome::Cancelled);
    // Value 4 is reported before the fourth macro is sent. Three macros of two blocks have gone
    // out by then, which gives 6 writes.
    EXPECT_EQ(memory.blockWrites(), 6);
    EXPECT_EQ(progress.ended, 1);
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(MacroTransferTest, BlockTheClockDoesNotTakeEndsTheUpload) {
    // Block 36 (macro 3's first half) lies in page 9.
    sim.setFault(sim::Fault::Silence, 0, -1, QStringLiteral("eadd  9"));
    EXPECT_EQ(uploadAllMacros(project.database(), progress), TransferOutcome::Failed);
    // Page 8 takes blocks 32 to 35, the first two macros, before page 9 stays silent. Unlike a
    // download, which passes over a failed page, the upload stops at the first block that is not
    // taken, so page 10 is never addressed.
    EXPECT_EQ(memory.blockWrites(), 4);
    EXPECT_FALSE(sim.receivedLines().contains(QStringLiteral("eadd  10")));
    EXPECT_EQ(progress.ended, 1);
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].text, QStringLiteral("Problem uploading data.  Please try again."));
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Trouble"));
}

TEST_F(MacroTransferTest, HalvesThatAreNotHexDigitsAreNotWrittenAndNamed) {
    test::storeMacroImages(project.database());
    const QByteArray image1 = test::macroImage(1);
    // Two ways for a half to be unusable: this one has the right length but one character that is
    // no hex digit, while the text "0102" stored for position 4 has proper digits but is far too
    // short.
    QString garbled = test::macroHalfText(image1, 1);
    garbled[100] = QLatin1Char('G');
    test::storeMacroTexts(project.database(), 1, test::macroHalfText(image1, 0), garbled);
    test::storeMacroTexts(project.database(), 4, QStringLiteral("0102"),
                          test::macroHalfText(test::macroImage(4), 1));
    EXPECT_EQ(uploadAllMacros(project.database(), progress), TransferOutcome::Failed);
    // Each half is judged by itself, so 128 - 2 = 126 blocks are still written, including the good
    // first half of position 1. The outcome is Failed all the same, because the clock does not
    // hold the whole table.
    EXPECT_EQ(memory.blockWrites(), 126);
    EXPECT_EQ(clockBytes(macroAddress(1), 64), image1.left(64));
    EXPECT_EQ(clockBytes(macroAddress(1) + 64, 64), QByteArray(64, '\xFF')) << "no garbage written";
    EXPECT_EQ(clockBytes(macroAddress(4), 64), QByteArray(64, '\xFF'));
    EXPECT_EQ(clockBytes(macroAddress(63), 128), test::macroImage(63));
    // The message counts from 1: position 1 is "Macro 2", and its second half of 16 steps is
    // "steps 17 to 32".
    EXPECT_EQ(env.messages.texts(),
              QStringList{"Problem uploading data.  Please try again.\n\n"
                          "Macro 2, steps 17 to 32, is not 128 hex digits and was not uploaded.\n"
                          "Macro 5, steps 1 to 16, is not 128 hex digits and was not uploaded."});
}

TEST_F(MacroTransferTest, MissingRowsAreSkipped) {
    putImagesInClock();
    keepOnlyRows(5);
    EXPECT_EQ(uploadAllMacros(project.database(), progress), TransferOutcome::Done);
    EXPECT_EQ(memory.blockWrites(), 10);
    EXPECT_EQ(uploadMacro(project.database(), 5), TransferOutcome::Refused);
    EXPECT_EQ(memory.blockWrites(), 10);

    // The upload above has put the rows' zeros into the clock, so the images are needed again for
    // the download to bring back something recognisable.
    putImagesInClock();
    sim.clearReceived();
    EXPECT_EQ(downloadAllMacros(project.database(), progress), TransferOutcome::Done);
    // Five rows end at position 4, in page 8 + 4 / 2 = 10. That page is read although position 5
    // in its other half has no row.
    EXPECT_EQ(sim.receivedLines(), test::pageReadLines(8) + test::pageReadLines(9) + test::pageReadLines(10))
        << "no page whose two rows are missing is read";
    const QList<MacroRow> after = rows();
    ASSERT_EQ(after.size(), 5);
    for (int position = 0; position < 5; ++position)
        EXPECT_TRUE(holdsImage(after[position], test::macroImage(position))) << position;
}

TEST_F(MacroTransferTest, WithoutTheClockNothingIsSent) {
    // A bridge holds other things at these addresses.
    gTimeClockPresent = false;
    gBridgePresent = true;
    test::storeMacroImages(project.database());
    // The dump covers the whole project, so the comparison at the end would also notice a change
    // outside the macro table.
    const QString before = project.dump();
    EXPECT_EQ(uploadAllMacros(project.database(), progress), TransferOutcome::NoClock);
    EXPECT_EQ(uploadMacro(project.database(), 0), TransferOutcome::NoClock);
    EXPECT_EQ(downloadAllMacros(project.database(), progress), TransferOutcome::NoClock);
    EXPECT_EQ(downloadMacro(project.database(), 0), TransferOutcome::NoClock);
    EXPECT_TRUE(sim.received().isEmpty());
    // The clock is checked before the progress starts: no caption is set, and each of the four
    // calls shows its own message.
    EXPECT_TRUE(progress.captions.isEmpty());
    EXPECT_EQ(project.dump(), before);
    ASSERT_EQ(env.messages.shown().size(), 4);
    for (const MessageRequest& shown : env.messages.shown()) {
        EXPECT_EQ(shown.text,
                  QStringLiteral("TZ4 not detected! Please connect the TZ4 your computer and try again."));
        EXPECT_EQ(shown.title, programTitle());
        EXPECT_EQ(shown.icon, MessageIcon::Exclamation);
    }
}

TEST_F(MacroTransferTest, DatabaseErrorLeavesTheTableAsItWas) {
    putImagesInClock();
    // Taken after the clock is filled and before the file is made unwritable. The pages themselves
    // can be read, so the failure comes from storing them, and no row may be left half changed.
    const QString before = project.dump();
    test::makeUnwritable(project.database());
    EXPECT_EQ(downloadAllMacros(project.database(), progress), TransferOutcome::Failed);
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_FALSE(env.messages.shown()[0].text.isEmpty());
    EXPECT_EQ(project.dump(), before);
}

// The same transfers through a COM port on a pty pair, the clock at its far end.
using MacroTransferOverPty = test::ClockOverPty;

TEST_F(MacroTransferOverPty, UploadAllThenDownloadAll) {
    test::storeMacroImages(project.database());
    ASSERT_EQ(uploadAllMacros(project.database(), progress), TransferOutcome::Done);
    for (int macro : {0, 31, 63})
        EXPECT_EQ(memory.bytes(0, macroAddress(macro), kMacroBytes), test::macroImage(macro)) << macro;
    // A block write takes four lines, so the 128 blocks give 512.
    EXPECT_EQ(sim.receivedLines().size(), 128 * 4);

    // Clears the rows so that what is found after the download must have come from the clock and
    // cannot be left over from the upload.
    for (int macro = 0; macro < kMacroCount; ++macro)
        test::storeMacroTexts(project.database(), macro, kZeroHalf, kZeroHalf);
    // Gives the last macro different bytes from those uploaded. Finding image 62 in row 63 then
    // proves that the last page was really read.
    memory.setBytes(0, macroAddress(63), test::macroImage(62));
    ASSERT_EQ(downloadAllMacros(project.database(), progress), TransferOutcome::Done);
    const QList<MacroRow> after = macroRows(project.database());
    ASSERT_EQ(after.size(), 64);
    EXPECT_TRUE(holdsImage(after[0], test::macroImage(0)));
    EXPECT_TRUE(holdsImage(after[62], test::macroImage(62)));
    EXPECT_TRUE(holdsImage(after[63], test::macroImage(62)));

    sim.clearReceived();
    ASSERT_EQ(uploadMacro(project.database(), 5), TransferOutcome::Done);
    ASSERT_EQ(downloadMacro(project.database(), 5), TransferOutcome::Done);
    // Two blocks of four lines for the upload and three lines for one page read: 11 in all.
    EXPECT_EQ(sim.receivedLines().size(), 2 * 4 + 3);
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

// With a bridge as the link no time clock is detected: no transfer sends anything to the bridge.
class MacroTransferOverBridge : public test::BridgeFixture {
  protected:
    test::ClockProject project{env.programFolder};
    test::RecordingProgress progress;
};

TEST_F(MacroTransferOverBridge, NothingIsSent) {
    tcpBridgeInit();
    ASSERT_TRUE(gBridgeConnected);
    gTimeClockPresent = false;
    // The bridge connection sends lines of its own. Waiting for this one before clearing keeps a
    // late line from being taken for transfer traffic in the emptiness check below.
    ASSERT_TRUE(waitFor([this] { return sim.receivedLines().contains(QStringLiteral("ST 1")); }, 5000));
    sim.clearReceived();
    env.messages.clear();
    test::storeMacroImages(project.database());
    const QString before = project.dump();
    EXPECT_EQ(uploadAllMacros(project.database(), progress), TransferOutcome::NoClock);
    EXPECT_EQ(uploadMacro(project.database(), 0), TransferOutcome::NoClock);
    EXPECT_EQ(downloadAllMacros(project.database(), progress), TransferOutcome::NoClock);
    EXPECT_EQ(downloadMacro(project.database(), 0), TransferOutcome::NoClock);
    // Gives anything still queued the chance to reach the simulator; without it the check for
    // silence could pass too early.
    processPendingEvents();
    EXPECT_TRUE(sim.received().isEmpty());
    EXPECT_EQ(project.dump(), before);
    EXPECT_EQ(env.messages.texts(),
              QStringList(4, QStringLiteral(
                                 "TZ4 not detected! Please connect the TZ4 your computer and try again.")));
}
