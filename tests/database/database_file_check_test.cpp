/*
 * Checks how unusable data files are reported to the user, and that a good one passes without a
 * message. Each FileCase puts one kind of bad path in the test folder, or names one that exists
 * elsewhere or not at all, and derives the expected message boxes from that path. Two
 * parameterised tests run every case: one through checkDatabaseFile, which ends the program, and
 * one through checkChosenDatabaseFile, which only refuses the file. Both compare the boxes
 * recorded by the fixture, in order, through expectShown.
 */
#include "database/database_file_check.h"
#include "database/factory_database.h"
#include "database_test_support.h"

#include <sys/stat.h>
#include <QDir>
#include <QFile>

namespace kestal::test {
namespace {

// Also serves as the key by which the test of a chosen file drops this box from the expected list,
// so the cases must use this constant and not a copy with other wording.
const QString kEndMessage = QStringLiteral(
    "The application encountered a problem with the Kivo Data File and cannot continue.\r\n"
    "If the problem persists then reinstall the application.");

struct Shown {
    QString text;
    QString title;
};

// The name becomes part of the GoogleTest test name, so it has to be unique and made of letters,
// digits or underscores. As a plain function pointer, expected takes a function or a lambda
// without captures.
struct FileCase {
    const char* name;
    std::function<QString(DatabaseTest&, const QString& folder)> makeFile;
    QList<Shown> (*expected)(const QString& path);
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FileCase; without it a case would be printed as raw bytes.
void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

// Returns the path so that a case can write the file and hand on its name in one expression. The
// file is opened without the Text flag, so line ends are stored as given, and empty content still
// creates a file.
QString writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

// A single box without kEndMessage, so both tests expect the same list for these cases.
QList<Shown> corrupt(const QString& path) {
    return {{QStringLiteral("Database file corrupt.\r\nData file: '%1'").arg(path),
             QStringLiteral("File Problem")}};
}

// Two boxes in the order in which they appear: the error itself, then the notice that the program
// cannot continue.
QList<Shown> notARegularFile(const QString& path) {
    return {{QStringLiteral(
                 "Data File Error: 75\r\nPath/File access error: not a regular file\r\nData file: '%1'")
                 .arg(path),
             QStringLiteral("Data file error.")},
            {kEndMessage, QStringLiteral("Data File Error")}};
}

class DatabaseFile : public DatabaseTest, public ::testing::WithParamInterface<FileCase> {};

// Must return void, because ASSERT_EQ leaves a function with a plain return. That return ends only
// this helper, not the test that called it.
void expectShown(const RecordingMessageBoxes& messages, const QList<Shown>& expected) {
    QList<Shown> shown;
    for (const MessageRequest& request : messages.shown()) {
        EXPECT_EQ(request.icon, MessageIcon::Critical);
        EXPECT_EQ(request.buttons, MessageButtons::Ok);
        shown.append({request.text, request.title});
    }
    // Has to stop here when the counts differ, since the loop below uses one index for both lists.
    ASSERT_EQ(shown.size(), expected.size());
    for (int i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].text, expected[i].text);
        EXPECT_EQ(shown[i].title, expected[i].title);
    }
}

TEST_P(DatabaseFile, FailingFileIsReportedAndEndsTheProgram) {
    const QString file = GetParam().makeFile(*this, folder.path());
    EXPECT_EQ(checkDatabaseFile(file), DatabaseFileCheck::EndProgram);
    expectShown(messages, GetParam().expected(file));
}

// A file chosen while a project is open: the program goes on, so it does not say it cannot.
TEST_P(DatabaseFile, FailingChosenFileIsReportedWithoutEndingTheProgram) {
    const QString file = GetParam().makeFile(*this, folder.path());
    EXPECT_FALSE(checkChosenDatabaseFile(file));
    QList<Shown> expected = GetParam().expected(file);
    // For a missing file this leaves one box of the two, the one saying that it cannot be found.
    expected.removeIf([](const Shown& s) { return s.text == kEndMessage; });
    expectShown(messages, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Database, DatabaseFile,
    ::testing::Values(
        FileCase{"TextFile",
                 [](DatabaseTest&, const QString& dir) {
                     return writeFile(dir + QStringLiteral("/notes.kvd"),
                                      "Just some notes.\r\nNothing more.\r\n");
                 },
                 corrupt},
        FileCase{"JetFile",
                 [](DatabaseTest&, const QString& dir) {
                     // The length is given because the text begins with a zero byte, at which a
                     // QByteArray built from the pointer alone would end. It counts 4 bytes, the
                     // 15 of the name and a closing zero, 20 in all; the padding brings the file
                     // to 2020 bytes.
                     return writeFile(
                         dir + QStringLiteral("/old.mdb"),
                         QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2000, '\0'));
                 },
                 corrupt},
        FileCase{"EmptyFile",
                 [](DatabaseTest&, const QString& dir) {
                     return writeFile(dir + QStringLiteral("/empty.kvd"), {});
                 },
                 corrupt},
        FileCase{"ShortHeader",
                 [](DatabaseTest&, const QString& dir) {
                     // These are 15 bytes, one short of the 16 byte string that opens an SQLite
                     // file, which includes a closing zero.
                     return writeFile(dir + QStringLiteral("/short.kvd"), QByteArray("SQLite format 3"));
                 },
                 corrupt},
        FileCase{"MissingFile",
                 [](DatabaseTest&, const QString& dir) { return dir + QStringLiteral("/none.kvd"); },
                 [](const QString& path) {
                     // Here the folder exists and only the file is absent. When the folder is
                     // absent too, the MissingFolder case expects error 76 instead of this text.
                     return QList<Shown>{{QStringLiteral("Data file '%1' cannot be found.").arg(path),
                                          QStringLiteral("Data file error.")},
                                         {kEndMessage, QStringLiteral("Data File Error")}};
                 }},
        FileCase{
            "Folder",
            [](DatabaseTest&, const QString& dir) {
                // The folder carries the suffix of a data file, so its name alone does not give it
                // away.
                QDir(dir).mkdir(QStringLiteral("project.kvd"));
                return dir + QStringLiteral("/project.kvd");
            },
            [](const QString& path) {
                return QList<Shown>{
                    {QStringLiteral("Data File Error: 75\r\nPath/File access error: a folder, not a file\r\n"
                                    "Data file: '%1'")
                         .arg(path),
                     QStringLiteral("Data file error.")},
                    {kEndMessage, QStringLiteral("Data File Error")}};
            }},
        // Neither is opened: a pipe without a writer would keep the check waiting for ever.
        FileCase{"Pipe",
                 [](DatabaseTest&, const QString& dir) {
                     // The pipe is created but nobody opens it for writing, so opening it to read
                     // in blocking mode would not return.
                     const QString pipe = dir + QStringLiteral("/pipe.kvd");
                     ::mkfifo(QFile::encodeName(pipe).constData(), 0600);
                     return pipe;
                 },
                 notARegularFile},
        FileCase{"Device", [](DatabaseTest&, const QString&) { return QStringLiteral("/dev/zero"); },
                 notARegularFile},
        FileCase{
            "MissingFolder",
            [](DatabaseTest&, const QString& dir) { return dir + QStringLiteral("/gone/lights.mdb"); },
            [](const QString& path) {
                return QList<Shown>{
                    {QStringLiteral("Data File Error: 76\r\nPath not found\r\nData file: '%1'").arg(path),
                     QStringLiteral("Data file error.")},
                    {kEndMessage, QStringLiteral("Data File Error")}};
            }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DatabaseTest, DatabaseFilePassesQuietly) {
    const QString file = path(QStringLiteral("lights.mdb"));
    // Asserted first, because without a valid database the checks below would fail for another
    // reason.
    ASSERT_TRUE(createFactoryTables(file));
    EXPECT_EQ(checkDatabaseFile(file), DatabaseFileCheck::Passed);
    EXPECT_TRUE(checkChosenDatabaseFile(file));
    // Looked at after both checks, so it covers the messages of either one. The file is named .mdb
    // like the rejected JetFile, so it is the content that makes the difference.
    EXPECT_TRUE(messages.shown().isEmpty());
}

}  // namespace
}  // namespace kestal::test
