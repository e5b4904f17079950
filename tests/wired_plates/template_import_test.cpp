// Importing a template file through the wall-plate window: all of the file or none of it, whether the
// database refuses a row, the user cancels, or the program is killed while it writes the rows.
#include "../database/database_test_support.h"
#include "support/child_process.h"
#include "support/clipped_text.h"
#include "support/progress_watch.h"
#include "support/recording_file_dialogs.h"
#include "template_file_import.h"
#include "wired_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <cstdio>

using namespace kestal;
using namespace kestal::test;

namespace {

// Set in the environment of the test program run as the child that is killed during its import.
constexpr char kChildVariable[] = "KESTAL_TEMPLATE_IMPORT_CHILD";
constexpr int kLargeFileTemplates = 3000;

QByteArray templateLine(const QString& name) {
    return name.toLatin1() + ",Imported," + QByteArray(960, 'A') + ",WALLPLATE\r\n";
}

class TemplateImportTest : public WiredFixture {
  protected:
    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
    int templateCount() const {
        return project.rows(QStringLiteral("SELECT count(*) FROM canPlateMaps")).value(0).toInt();
    }
    // A template file of `count` new templates, "Imported 1" on.
    QString writeFile(const char* name, int count) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# KIVO Template file created\r\n");
        for (int n = 1; n <= count; ++n)
            file.write(templateLine(QStringLiteral("Imported %1").arg(n)));
        return file.fileName();
    }
    void importFile(CanPlateSetup* window, const QString& file) {
        dialogs.choose(file);
        PlateWindowDriver::click(window, "cmdImport");
    }

    // Imports a file of three new templates through the window on the project changed by `script`, and
    // expects none of them added; the last message shown.
    MessageRequest importThreeIntoChangedProject(const QString& script) {
        runSqliteScript(project.database(), script);
        CanPlateSetup* window = PlateWindowDriver::open();
        const int before = templateCount();
        importFile(window, writeFile("three.kwp", 3));
        EXPECT_EQ(templateCount(), before);
        EXPECT_EQ(clippedTexts(window), QStringList());
        return env.messages.shown().isEmpty() ? MessageRequest{} : env.messages.shown().last();
    }

    RecordingFileDialogs dialogs;
    QTemporaryDir folder;
};

TEST_F(TemplateImportTest, ARowTheDatabaseRefusesAddsNoneOfTheFile) {
    const MessageRequest said = importThreeIntoChangedProject(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON canPlateMaps "
                       "WHEN NEW.mapName = 'Imported 2' BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    EXPECT_EQ(said.title, QStringLiteral("Trouble"));
    EXPECT_TRUE(said.text.startsWith(QStringLiteral("No templates were added: "))) << said.text.toStdString();
}

// A project opened before its maps' column was declared a number (the open refuses such a file now):
// the table refuses the maps, and the import says so instead of adding the templates without them.
TEST_F(TemplateImportTest, MapsTheTableRefusesAddNoneOfTheFile) {
    const MessageRequest said = importThreeIntoChangedProject(
        QStringLiteral("ALTER TABLE canPlateMaps RENAME COLUMN MapData TO MapBefore;"
                       "ALTER TABLE canPlateMaps ADD COLUMN MapData INTEGER;"));
    EXPECT_EQ(said.text, QStringLiteral("No templates were added: Data type conversion error."));
}

// A file whose reading fails partway, as one on a USB stick pulled out while it is read.
class FileThatFailsAfter : public QBuffer {
  public:
    FileThatFailsAfter(const QByteArray& bytes, qint64 readable) : readable_(readable) {
        setData(bytes);
        open(QIODevice::ReadOnly);
    }

  protected:
    qint64 readData(char* data, qint64 most) override {
        if (pos() >= readable_) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        return QBuffer::readData(data, std::min(most, readable_ - pos()));
    }

  private:
    qint64 readable_;
};

TEST_F(TemplateImportTest, AFileWhoseReadingFailsAddsNoneOfIt) {
    QByteArray bytes = "# KIVO Template file created\r\n";
    for (int n = 1; n <= 20; ++n)
        bytes += templateLine(QStringLiteral("Imported %1").arg(n));
    FileThatFailsAfter file(bytes, bytes.size() / 2);
    MapTemplateTable table(project.database(), QStringLiteral("WALLPLATE"));
    const int before = templateCount();
    const TemplateFileImport imported =
        importTemplateFile(file, table, QStringLiteral("WALLPLATE"), [](qint64, qint64) { return true; });
    EXPECT_EQ(imported.outcome, TemplateFileImport::Outcome::Failed);
    EXPECT_EQ(imported.error, QStringLiteral("Input/output error"));
    EXPECT_EQ(templateCount(), before);
}

TEST_F(TemplateImportTest, ALargeFileShowsItsProgressCancelAddsNoneAndAWholeImportAddsAll) {
    CanPlateSetup* window = PlateWindowDriver::open();
    const int before = templateCount();
    const QString file = writeFile("large.kwp", kLargeFileTemplates);

    // Cancel pressed with the mouse once the bar has moved.
    QStringList clipped;
    int valueAtCancel = -1;
    {
        const ProgressWatch watch([&](QProgressDialog* dialog) {
            if (valueAtCancel >= 0 || dialog->value() <= 0)
                return;
            valueAtCancel = dialog->value();
            clipped = clippedTexts(dialog);
            QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
        });
        importFile(window, file);
        EXPECT_TRUE(watch.modal);
        EXPECT_EQ(watch.label, QStringLiteral("Importing templates..."));
        EXPECT_LT(valueAtCancel, watch.maximum);
    }
    EXPECT_GT(valueAtCancel, 0);
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(ProgressWatch::anyShown());
    EXPECT_EQ(templateCount(), before);
    EXPECT_EQ(env.messages.shown().last().text,
              QStringLiteral("Import cancelled.  No templates were added."));

    importFile(window, file);
    EXPECT_EQ(templateCount(), before + kLargeFileTemplates);
    EXPECT_EQ(env.messages.shown().last().text,
              QStringLiteral("Added 3000 Records. 0 duplicates. 0 Errors."));
    EXPECT_EQ(env.messages.shown().last().title, QStringLiteral("Teplate import"));
    EXPECT_EQ(PlateWindowDriver::child<QLineEdit>(window, "txtMapPresetName")->text(),
              QStringLiteral("Imported 3000"));
}

// In the child: every database connection opened from now on stops the process for good once half of
// the large file's rows are written, inside the write (of one transaction, or of none when that is
// broken), after telling the parent.
void stopHalfwayThroughTheRows() {
    static int written = 0;
    const auto hookConnection = [](sqlite3* database, char**, const sqlite3_api_routines*) {
        sqlite3_update_hook(
            database,
            [](void*, int operation, const char*, const char* table, sqlite3_int64) {
                if (operation != SQLITE_INSERT || qstrcmp(table, "canPlateMaps") != 0 ||
                    ++written < kLargeFileTemplates / 2)
                    return;
                std::printf("halfway\n");
                std::fflush(stdout);
                for (;;)
                    ::pause();
            },
            nullptr);
        return SQLITE_OK;
    };
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(+hookConnection));
}

// Run by the next test in a process of its own: imports a large file and stops for good halfway
// through writing its rows, telling the parent where its project is and when it is halfway.
TEST_F(TemplateImportTest, ChildImportStopsHalfway) {
    if (!qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP() << "run by KilledHalfwayThroughAnImportTheProjectIsAsBefore";
    folder.setAutoRemove(false);
    env.programFolder.setAutoRemove(false);
    CanPlateSetup* window = PlateWindowDriver::open();
    const QString file = writeFile("large.kwp", kLargeFileTemplates);
    std::printf("database %s\nbefore %d\n", qPrintable(project.database()), templateCount());
    std::printf("folders %s %s\n", qPrintable(folder.path()), qPrintable(env.programFolder.path()));
    std::fflush(stdout);
    stopHalfwayThroughTheRows();
    importFile(window, file);
    std::printf("finished\n");
    std::fflush(stdout);
}

TEST_F(TemplateImportTest, KilledHalfwayThroughAnImportTheProjectIsAsBefore) {
    if (qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP();
    QProcess child;
    startThisProgramAsChild(child, kChildVariable,
                            QStringLiteral("TemplateImportTest.ChildImportStopsHalfway"));
    ASSERT_TRUE(child.waitForStarted());
    QString database;
    QStringList folders;
    int before = -1;
    bool halfway = false;
    while (!halfway && child.state() == QProcess::Running) {
        child.waitForReadyRead(60000);
        while (child.canReadLine()) {
            const QString line = QString::fromLocal8Bit(child.readLine()).trimmed();
            if (line.startsWith(QStringLiteral("database ")))
                database = line.mid(9);
            else if (line.startsWith(QStringLiteral("before ")))
                before = line.mid(7).toInt();
            else if (line.startsWith(QStringLiteral("folders ")))
                folders = line.mid(8).split(QLatin1Char(' '));
            else if (line == QStringLiteral("halfway"))
                halfway = true;
        }
    }
    // Only while it runs: an ended child's id reads 0, the whole process group of this test run.
    signalRunningChild(child, SIGKILL);
    child.waitForFinished();
    EXPECT_TRUE(halfway) << child.readAllStandardOutput().toStdString();
    ASSERT_FALSE(database.isEmpty());
    EXPECT_EQ(sqliteQuery(database, QStringLiteral("SELECT count(*) FROM canPlateMaps")).toInt(), before);
    EXPECT_EQ(sqliteQuery(database, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    for (const QString& made : folders)
        QDir(made).removeRecursively();
}

}  // namespace
