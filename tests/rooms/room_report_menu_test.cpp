// Reports > Room Report on a project of several rooms, against the simulated installation: the exact
// bytes of the file, nothing sent, nothing written, and the room editor's pending edit reported.
#include "../database/database_test_support.h"
#include "channel_window_fixture.h"
#include "common/message_box.h"
#include "common/wait.h"
#include "room_report.h"

#include "support/clipped_text.h"
#include "support/failing_sync.h"
#include "support/progress_watch.h"
#include "support/refused_writes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>

using namespace kestal;

namespace {

const QByteArray kColumns =
    ",Description,1,2,3,4,Group Commands,Programming From Controllers,House Commands,Power-Up,Scene Fade,"
    "Scene Decay,Fade Start,Fade Acceleration,Fader Max";
const QByteArray kBuiltInRates = " 3.1, 2, 8.1, 2, 5.8";
const QByteArray kDefaultRates = "Default,Default,Default,Default,Default";

class RoomReportMenuTest : public test::ChannelWindowFixture {
  protected:
    // Three rooms in another order than their numbers: 12 with a partial ignore mask and "Per
    // Channel" power-up and no fade rates at all; 4 with the built-in flags, levels of 15, 16 and 14
    // characters and fade rates of its own, "Default" or missing; 300 with a name and descriptions that
    // need quoting and a power-up digit outside the list.
    void severalRooms() {
        const QString hallFlags = QStringLiteral("02") + QString(14, u'0') + QString(16, u'0') +
                                  QStringLiteral("001") + QString(13, u'0') + QString(16, u'0');
        setRooms(
            QStringLiteral("RoomNumber, RoomName, PowerUp, comment, dimvals1, dimvals2, dimvals3, dimvals4, "
                           "Channel0Faderates, Channel1Faderates, Channel2Faderates, Channel5Faderates, "
                           "Channel1Description, Channel2Description"),
            {QStringLiteral("12, 'Hall', 'A592A00000000000', '%1', NULL, NULL, NULL, NULL, NULL, "
                            "'Default', NULL, NULL, NULL, NULL")
                 .arg(hallFlags),
             QStringLiteral("4, 'Kitchen', '5555555555555555', NULL, char(8222) || 'R' || '%1', "
                            "'D%2x', '%3', '', '1433CF3394', 'Default', 'FF00FFFF80', NULL, 'Hall lights', "
                            "'Spots, \"warm\"'")
                 .arg(QString(13, u' '), QString(14, u' '), QString(14, u'D')),
             QStringLiteral("300, 'Annex, Caf' || char(233), 'F555555555555555', '1', NULL, NULL, NULL, "
                            "'%1', 'Default', NULL, NULL, '1433CF3394', 'Line' || char(13) || char(10) || "
                            "'Two', char(937) || ' zone'")
                 .arg(QString(15, u'd'))});
    }

    // The report of the file name chosen in the save dialog; false when no report was confirmed.
    bool report(const QString& path, int filterIndex = 0) {
        const qsizetype shown = env.messages.shown().size();
        dialogs.choose(path, filterIndex);
        menuItem(QStringLiteral("mnuRoomReport"))->trigger();
        processPendingEvents();
        return env.messages.shown().size() == shown + 1 &&
               env.messages.shown().constLast().title == QStringLiteral("Report Complete");
    }
};

// Worked out by hand from the rows above.
QByteArray expectedCsv() {
    QList<QByteArray> lines{
        "ROOM,4,Kitchen", kColumns,
        "Channel 1,Hall lights,100%,36%,0%,0%,DISABLED,ENABLED,ENABLED,100%," + kBuiltInRates,
        "Channel 2,\"Spots, \"\"warm\"\"\",50%,0%,0%,0%,DISABLED,ENABLED,ENABLED,100%, 40, 0, "
        "10, 10, 5"};
    for (int c = 3; c <= 15; ++c)
        lines.append("Channel " + QByteArray::number(c) + ",,0%,0%,0%,0%,DISABLED,ENABLED,ENABLED,100%," +
                     kBuiltInRates);
    lines << "ROOM,12,Hall" << kColumns
          << "Channel 1,,0%,0%,0%,0%,ENABLED,ENABLED,DISABLED,100%," + kDefaultRates
          << "Channel 2,,0%,0%,0%,0%,ENABLED,DISABLED,ENABLED,Off," + kDefaultRates
          << "Channel 3,,0%,0%,0%,0%,ENABLED,ENABLED,ENABLED,Scene 2," + kDefaultRates
          << "Channel 4,,0%,0%,0%,0%,ENABLED,ENABLED,ENABLED,," + kDefaultRates;
    for (int c = 5; c <= 15; ++c)
        lines.append("Channel " + QByteArray::number(c) +
                     ",,0%,0%,0%,0%,ENABLED,ENABLED,ENABLED,Last Scene," + kDefaultRates);
    lines << "ROOM,300,\"Annex, Caf\xe9\"" << kColumns
          << "Channel 1,\"Line\r\nTwo\",0%,0%,0%,68%,ENABLED,ENABLED,ENABLED,," + kDefaultRates
          << "Channel 2,? zone,0%,0%,0%,68%,ENABLED,ENABLED,ENABLED,," + kDefaultRates;
    for (int c = 3; c <= 15; ++c)
        lines.append("Channel " + QByteArray::number(c) + ",,0%,0%,0%,68%,ENABLED,ENABLED,ENABLED,," +
                     (c == 5 ? kBuiltInRates : kDefaultRates));
    return lines.join("\r\n") + "\r\n";
}

TEST_F(RoomReportMenuTest, CsvIsTheHandWorkedFileAndTouchesNeitherInstallationNorProject) {
    severalRooms();
    ASSERT_NE(loadMainWindow(), nullptr);
    clearLines();
    const QString dump = test::sqliteDump(defaultDatabase());
    const QString path = programFile(QStringLiteral("Room Report.csv"));

    ASSERT_TRUE(report(path));
    EXPECT_EQ(test::fileBytes(path), expectedCsv());
    EXPECT_EQ(lines(), QStringList());
    EXPECT_EQ(test::sqliteDump(defaultDatabase()), dump);
    // The room editor is not loaded for it.
    EXPECT_FALSE(loadedWindowNames().contains(QStringLiteral("Channel")));
}

// A name typed without an extension takes that of the form chosen in the dialog's list, and the report
// is written in that form.
TEST_F(RoomReportMenuTest, ANameWithoutExtensionIsWrittenInTheFormChosen) {
    severalRooms();
    ASSERT_NE(loadMainWindow(), nullptr);
    const QString typed = programFile(QStringLiteral("Room Report"));
    ASSERT_TRUE(report(typed, 0));
    EXPECT_EQ(env.messages.shown().constLast().text, QStringLiteral("Report created at:\r") + typed + ".rtf");
    EXPECT_TRUE(test::fileBytes(typed + ".rtf").startsWith("{\\rtf1\\ansi"));
    ASSERT_TRUE(report(typed, 1));
    EXPECT_EQ(test::fileBytes(typed + ".csv"), expectedCsv());
    EXPECT_FALSE(QFile::exists(typed));
}

// Texts of the project that a spreadsheet would run as formulas are written as text.
TEST_F(RoomReportMenuTest, TextsThatLookLikeFormulasAreWrittenAsText) {
    setRooms(QStringLiteral("RoomNumber, RoomName, Channel1Description, Channel2Description"),
             {QStringLiteral("4, '@Kitchen', '=HYPERLINK(\"http://x\",\"y\")', '+1'")});
    ASSERT_NE(loadMainWindow(), nullptr);
    const QString path = programFile(QStringLiteral("Room Report.csv"));
    ASSERT_TRUE(report(path));
    const QList<QByteArray> lines = test::fileBytes(path).split('\n');
    ASSERT_GT(lines.size(), 3);
    EXPECT_EQ(lines[0], "ROOM,4,\"'@Kitchen\"\r");
    EXPECT_TRUE(lines[2].startsWith("Channel 1,\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",0%,"))
        << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith("Channel 2,\"'+1\",0%,")) << lines[3].toStdString();
}

// The whole file as the report has always written it, byte for byte: kept in the fixtures folder, so that
// any change in how the report is produced shows here as a changed byte.
TEST_F(RoomReportMenuTest, BothFormsAreTheGoldenFilesByteForByte) {
    const QDateTime started(QDate(2027, 3, 5), QTime(7, 4, 59));
    const auto golden = [](const char* name) {
        return test::fileBytes(QStringLiteral(KESTAL_ROOMS_FIXTURES "/") + QString::fromLatin1(name));
    };
    const auto written = [&](const QString& name) {
        const QString path = programFile(name);
        QString error;
        EXPECT_TRUE(rooms::writeRoomReport(defaultDatabase(), path, started, "05/03/2027", &error))
            << error.toStdString();
        return test::fileBytes(path);
    };
    severalRooms();
    EXPECT_EQ(written("Three.rtf"), golden("room_report_three_rooms.rtf"));
    EXPECT_EQ(written("Three.csv"), golden("room_report_three_rooms.csv"));
    setRooms(QStringLiteral("RoomNumber"), {});
    EXPECT_EQ(written("None.rtf"), golden("room_report_no_rooms.rtf"));
    EXPECT_EQ(written("None.csv"), QByteArray());
}

// Rooms are written to the file one at a time as they are read: after each room the file holds the
// report up to that room's end, and progress names it.
TEST_F(RoomReportMenuTest, EachRoomIsWrittenAsItIsRead) {
    severalRooms();
    const QDateTime started(QDate(2027, 3, 5), QTime(7, 4, 59));
    const QByteArray golden =
        test::fileBytes(QStringLiteral(KESTAL_ROOMS_FIXTURES "/room_report_three_rooms.rtf"));
    QBuffer file;
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QList<std::pair<int, int>> told;
    const auto progress = [&](int written, int total) {
        told.append({written, total});
        // The file ends after the options of the room just written, and holds no more rooms.
        EXPECT_TRUE(golden.startsWith(file.data())) << written;
        EXPECT_EQ(file.data().count("{\\b\\i\\ul ROOM   "), written);
        EXPECT_TRUE(file.data().endsWith("\\pard\\plain \\ql " +
                                         QByteArray("\\li0\\ri0\\widctlpar\\intbl\\aspalpha\\aspnum\\faauto"
                                                    "\\adjustright\\rin0\\lin0 ") +
                                         "\\fs24\\lang2057\\langfe1033\\cgrid\\langnp2057\\langfenp1033 "
                                         "{\\row }\r\n"));
    };
    QString error;
    ASSERT_TRUE(rooms::writeRoomReport(defaultDatabase(), rooms::RoomReportFormat::RichText, file, started,
                                       "05/03/2027", &error, progress))
        << error.toStdString();
    EXPECT_EQ(file.data(), golden);
    EXPECT_EQ(told, (QList<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
}

// A large project shows how far its report has come, over the windows; a small one shows nothing.
TEST_F(RoomReportMenuTest, ALargeProjectShowsProgress) {
    ASSERT_NE(loadMainWindow(), nullptr);
    for (const int count : {3, 250}) {
        QStringList rows;
        for (int room = 1; room <= count; ++room)
            rows.append(QString::number(room));
        setRooms(QStringLiteral("RoomNumber"), rows);
        bool reported = false;
        {
            // Whatever runs while the report works sees the dialog.
            const test::ProgressWatch watch([](QProgressDialog* dialog) {
                EXPECT_EQ(dialog->windowTitle(), programTitle());
                EXPECT_TRUE(test::clippedTexts(dialog).isEmpty())
                    << test::clippedTexts(dialog).join('\n').toStdString();
            });
            reported = report(programFile(QStringLiteral("Large.csv")));
            if (count < 200) {
                EXPECT_EQ(watch.maximum, -1);
            } else {
                EXPECT_EQ(watch.maximum, count);
                EXPECT_GT(watch.largest, 0);
                EXPECT_TRUE(watch.modal);
                EXPECT_EQ(watch.label, QStringLiteral("Writing the room report..."));
            }
        }
        ASSERT_TRUE(reported);
        EXPECT_FALSE(test::ProgressWatch::anyShown());
        EXPECT_EQ(test::fileBytes(programFile(QStringLiteral("Large.csv"))).count("ROOM,"), count);
    }
}

TEST_F(RoomReportMenuTest, TheFormFollowsTheName) {
    severalRooms();
    ASSERT_NE(loadMainWindow(), nullptr);
    clearLines();
    // The menu's dialog gives every name the extension of a form; the report itself writes CSV for any
    // name that does not end in ".rtf".
    const auto reportByName = [this](const QString& path) {
        QString error;
        return rooms::writeRoomReport(defaultDatabase(), path, QDateTime::currentDateTime(), "05/03/2027",
                                      &error);
    };
    struct Case {
        const char* name;
        bool richText;
        bool fromTheMenu;
    };
    const Case cases[] = {{"a.Rtf", true, true},  {"b.RTF", true, true},       {"c.rtf", true, true},
                          {"d.csv", false, true}, {"e.rtf.bak", false, false}, {"f", false, false}};
    for (const auto& [name, richText, fromTheMenu] : cases) {
        const QString path = programFile(QString::fromLatin1(name));
        if (fromTheMenu)
            ASSERT_TRUE(report(path)) << name;
        else
            ASSERT_TRUE(reportByName(path)) << name;
        const QByteArray bytes = test::fileBytes(path);
        if (richText) {
            EXPECT_TRUE(
                bytes.startsWith("{\\rtf1\\ansi\\ansicpg1252\\uc1 \\deff0\\deflang1033\\deflangfe1033\r\n"))
                << name;
            EXPECT_EQ(bytes.count("\\page\r\n"), 2) << name;
            EXPECT_TRUE(bytes.contains("{\\b\\i\\ul ROOM   300    Annex, Caf\\'e9}")) << name;
            EXPECT_TRUE(bytes.contains("{Channel 1\\cell Line\\'0d\\'0aTwo\\cell 0%")) << name;
            EXPECT_TRUE(bytes.contains("{Channel 2\\cell \\u937? zone\\cell 0%")) << name;
        } else {
            EXPECT_EQ(bytes, expectedCsv()) << name;
        }
    }
    EXPECT_EQ(lines(), QStringList());
    // Another extension is not taken by the menu's dialog.
    EXPECT_FALSE(report(programFile(QStringLiteral("g.rtf.bak"))));
    EXPECT_EQ(env.messages.shown().constLast().title, QStringLiteral("Wrong Extension"));
    EXPECT_FALSE(QFile::exists(programFile(QStringLiteral("g.rtf.bak"))));
}

TEST_F(RoomReportMenuTest, AnOpenEditorsPendingEditIsWrittenFirstAndItKeepsItsRow) {
    severalRooms();
    open();
    QLineEdit* text3 = box(QStringLiteral("Text3"));
    ASSERT_EQ(text3->text(), QStringLiteral("4"));
    QLineEdit* description = box(QStringLiteral("Text1_3"));
    description->setFocus();
    QTest::keyClicks(description, QStringLiteral("Pendant, new"));
    const QString query = QStringLiteral("SELECT Channel3Description FROM Rooms WHERE RoomNumber = 4");
    ASSERT_NE(rows(query), QStringList{QStringLiteral("Pendant, new")});
    clearLines();

    const QString path = programFile(QStringLiteral("Rooms.csv"));
    ASSERT_TRUE(report(path));
    EXPECT_TRUE(test::fileBytes(path).contains(
        "\r\nChannel 3,\"Pendant, new\",0%,0%,0%,0%,DISABLED,ENABLED,ENABLED,100%," + kBuiltInRates +
        "\r\n"));
    EXPECT_EQ(rows(query), QStringList{QStringLiteral("Pendant, new")});
    EXPECT_EQ(text3->text(), QStringLiteral("4"));
    EXPECT_EQ(description->text(), QStringLiteral("Pendant, new"));
    EXPECT_TRUE(channel()->isVisible());
    EXPECT_EQ(lines(), QStringList());
}

// A report the disk refuses (a file-size limit, a full or read-only filesystem, a folder that is not there)
// says where and why, as a save does, and leaves the old file whole and no part of the new one.
TEST_F(RoomReportMenuTest, AReportTheDiskRefusesSaysWhyAndLeavesTheOldFileWhole) {
    severalRooms();
    ASSERT_NE(loadMainWindow(), nullptr);
    const QByteArray old = "an older report";
    const auto writeOld = [&](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(old) == old.size();
    };
    const auto refused = [&](const QString& path, const QString& why) {
        const qsizetype shown = env.messages.shown().size();
        EXPECT_FALSE(report(path));
        ASSERT_EQ(env.messages.shown().size(), shown + 1);
        const MessageRequest& box = env.messages.shown().constLast();
        EXPECT_EQ(box.text, QStringLiteral("The room report could not be written to %1:\r%2").arg(path, why));
        EXPECT_EQ(box.title, QStringLiteral("File Trouble"));
        EXPECT_EQ(box.icon, MessageIcon::Critical);
    };
    const auto entries = [](const QString& folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden);
    };

    // The disk takes no more than 64 bytes in one file (as root, file modes stop nothing).
    const QString path = programFile(QStringLiteral("Old Report.rtf"));
    ASSERT_TRUE(writeOld(path));
    const QStringList before = entries(programFile(QString()));
    {
        const test::FileSizeLimit limit(64);
        refused(path, QStringLiteral("File too large"));
    }
    EXPECT_EQ(test::fileBytes(path), old);
    EXPECT_EQ(entries(programFile(QString())), before);

    refused(programFile(QStringLiteral("missing/Room Report.csv")),
            QStringLiteral("No such file or directory"));

    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only filesystem" : "full filesystem");
        constexpr qint64 kOnePage = 4096;
        test::SmallFilesystem disk(kOnePage);
        if (!disk.isReady())
            GTEST_SKIP() << disk.whyNot();
        const QString onDisk = disk.filePath(QStringLiteral("Room Report.rtf"));
        ASSERT_TRUE(writeOld(onDisk));
        // The old report takes the one page there is.
        if (readOnly)
            ASSERT_TRUE(disk.makeReadOnly());
        const QStringList onDiskBefore = entries(disk.path());
        refused(onDisk, readOnly ? QStringLiteral("Existing file %1 is not writable").arg(onDisk)
                                 : QStringLiteral("No space left on device"));
        if (readOnly)
            refused(disk.filePath(QStringLiteral("New Report.csv")), QStringLiteral("Read-only file system"));
        EXPECT_EQ(test::fileBytes(onDisk), old);
        EXPECT_EQ(entries(disk.path()), onDiskBefore);
    }
}

// A disk that refuses the report's sync or close (a network share, a quota, a failing disk) is told as a
// refused write is, never as a report created; the old report stays whole with nothing beside it.
TEST_F(RoomReportMenuTest, AReportWhoseSyncOrCloseIsRefusedSaysWhyAndKeepsTheOldReport) {
    severalRooms();
    ASSERT_NE(loadMainWindow(), nullptr);
    QTemporaryDir reports;
    const QString path = reports.filePath(QStringLiteral("Room Report.csv"));
    const QByteArray old = "an older report";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
    file.close();
    for (const test::LateRefusal& refusal : test::kFileRefusals) {
        SCOPED_TRACE(test::describe(refusal));
        const qsizetype shown = env.messages.shown().size();
        {
            const test::FailingSync disk(refusal, reports.path());
            EXPECT_FALSE(report(path, 1));
            EXPECT_TRUE(disk.refused());
        }
        ASSERT_EQ(env.messages.shown().size(), shown + 1);
        const MessageRequest& box = env.messages.shown().constLast();
        EXPECT_EQ(box.text, QStringLiteral("The room report could not be written to %1:\r%2")
                                .arg(path, qt_error_string(refusal.error)));
        EXPECT_EQ(box.title, QStringLiteral("File Trouble"));
        EXPECT_EQ(test::fileBytes(path), old);
        EXPECT_EQ(QDir(reports.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("Room Report.csv")});
    }
    // With the disk well again the report is written.
    ASSERT_TRUE(report(path, 1));
    EXPECT_EQ(test::fileBytes(path), expectedCsv());
}

// The folder's sync refused after the rename: the report is in place, whole, and said to be created,
// with the words that its lasting through a power loss is not assured (not that it was not written).
TEST_F(RoomReportMenuTest, AReportWhoseFolderSyncIsRefusedIsSaidToBeWrittenButNotAssured) {
    severalRooms();
    ASSERT_NE(loadMainWindow(), nullptr);
    QTemporaryDir reports;
    const QString path = reports.filePath(QStringLiteral("Room Report.csv"));
    {
        const test::FailingSync disk({test::RefusedCall::Sync, 2, EIO}, reports.path());
        EXPECT_TRUE(report(path, 1));
        EXPECT_TRUE(disk.refused());
    }
    const MessageRequest& box = env.messages.shown().constLast();
    EXPECT_EQ(box.text,
              QStringLiteral("Report created at:\r%1\r\rThe file %1 is written, but its safety on a "
                             "power loss is not assured: the system refused to sync its folder "
                             "(Input/output error).")
                  .arg(path));
    EXPECT_EQ(box.icon, MessageIcon::Exclamation);
    EXPECT_EQ(test::fileBytes(path), expectedCsv());
    EXPECT_EQ(QDir(reports.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Room Report.csv")});
}

}  // namespace
