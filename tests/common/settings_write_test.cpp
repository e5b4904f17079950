// Settings written into kestal.ini are read back at once, also when a new file of the old size follows
// the old one within the same millisecond (the settings' reader keeps what it read of a file while its
// size and time stay the same).
#include "common/settings.h"

#include "support/refused_writes.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>

namespace kestal {
namespace {

TEST(SettingsWrite, EachValueWrittenIsTheOneReadBack) {
    // A filesystem in memory, where a write and its sync take well under a millisecond, where one can
    // be mounted; elsewhere the test folder.
    const test::SmallFilesystem memory(1 << 20);
    QTemporaryDir folder;
    const QString home = memory.isReady() ? memory.path() : folder.path();
    qputenv(kProgramFolderVariable, QFile::encodeName(home));
    const QString key = QStringLiteral("Reception/PasswordHashIterations");
    for (int i = 0; i < 40; ++i) {
        const QString value = QString::number(1000 + i % 2);
        const FilePlacement written = setSetting(key, value);
        ASSERT_TRUE(written) << written.reason().toStdString();
        ASSERT_EQ(setting(key, QVariant()).toString(), value) << i;
    }
}

// A setting's line is written as the settings' own writer writes it, so that it reads back as it was
// set: blanks at its ends, list and comment characters, quotes, backslashes, control characters, a
// leading '@', characters past ASCII, numbers and truth values.
TEST(SettingsWrite, ALineReadsBackAsTheSettingsOwnWriterWritesIt) {
    QTemporaryDir folder;
    qputenv(kProgramFolderVariable, QFile::encodeName(folder.path()));
    const QList<QVariant> values{QString(),
                                 QStringLiteral("plain"),
                                 QStringLiteral(" leading"),
                                 QStringLiteral("trailing "),
                                 QStringLiteral("a,b"),
                                 QStringLiteral("a;b"),
                                 QStringLiteral("a=b"),
                                 QStringLiteral("say \"hi\""),
                                 QStringLiteral("C:\\Firmware\\x.def"),
                                 QStringLiteral("@Variant(0)"),
                                 QStringLiteral("@@"),
                                 QStringLiteral("tab\there\nnext\r\\v\v\f\a\b"),
                                 QStringLiteral("\x01"
                                                "abc\x1f"
                                                "9"),
                                 QStringLiteral("#no comment"),
                                 QStringLiteral("[no section]"),
                                 QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"),
                                 QStringLiteral("http://127.0.0.1:9/a?b=c"),
                                 1000,
                                 -5,
                                 9761U,
                                 true,
                                 2.5,
                                 qulonglong(1) << 40};
    const QString ini = QDir(folder.path()).filePath(QStringLiteral("kestal.ini"));
    const QString theirs = QDir(folder.path()).filePath(QStringLiteral("theirs.ini"));
    for (const QVariant& value : values) {
        SCOPED_TRACE(value.toString().toStdString());
        QFile::remove(ini);
        QFile::remove(theirs);
        for (const QString& key : {QStringLiteral("Web/ServerUrl"), QStringLiteral("Outside")}) {
            const FilePlacement written = setSetting(key, value);
            ASSERT_TRUE(written) << written.reason().toStdString();
            EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value(key).toString(), value.toString());
            QSettings writer(theirs, QSettings::IniFormat);
            writer.setValue(key, value.toString());
        }
        QFile mine(ini);
        QFile theirFile(theirs);
        ASSERT_TRUE(mine.open(QIODevice::ReadOnly) && theirFile.open(QIODevice::ReadOnly));
        QByteArray expected = theirFile.readAll();
        // Theirs names the settings outside any section; ours keeps them before the first one.
        expected.replace("[General]\n", "");
        QList<QByteArray> ourLines = mine.readAll().split('\n');
        QList<QByteArray> theirLines = expected.split('\n');
        ourLines.removeAll(QByteArray());
        theirLines.removeAll(QByteArray());
        std::sort(ourLines.begin(), ourLines.end());
        std::sort(theirLines.begin(), theirLines.end());
        EXPECT_EQ(ourLines, theirLines);
    }
}

// Keys and values the settings file does not take are refused in words, and the file is left alone.
TEST(SettingsWrite, AKeyOrValueItCannotHoldIsRefused) {
    QTemporaryDir folder;
    qputenv(kProgramFolderVariable, QFile::encodeName(folder.path()));
    ASSERT_TRUE(setSetting(QStringLiteral("Devices/WriteGuard"), 47));
    const QByteArray before = [&] {
        QFile file(QDir(folder.path()).filePath(QStringLiteral("kestal.ini")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const struct {
        QString key;
        QVariant value;
        QString reason;
    } cases[] = {
        {QStringLiteral("A/B/C"), 1, QStringLiteral("\"A/B/C\" is not a key of the settings file")},
        {QStringLiteral("Group/with blank"), 1,
         QStringLiteral("\"Group/with blank\" is not a key of the settings file")},
        {QStringLiteral("/key"), 1, QStringLiteral("\"/key\" is not a key of the settings file")},
        {QStringLiteral("Devices/WriteGuard"), QStringList{QStringLiteral("1")},
         QStringLiteral("the value of Devices/WriteGuard is neither text nor a number")},
        {QStringLiteral("Devices/WriteGuard"), QString(QChar(0)),
         QStringLiteral("the value of Devices/WriteGuard holds a NUL character")},
    };
    for (const auto& c : cases) {
        const FilePlacement written = setSetting(c.key, c.value);
        EXPECT_FALSE(written);
        EXPECT_EQ(written.reason(), c.reason);
    }
    QFile file(QDir(folder.path()).filePath(QStringLiteral("kestal.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // No value is no setting: its line goes.
    ASSERT_TRUE(setSetting(QStringLiteral("Devices/WriteGuard"), QVariant()));
    EXPECT_EQ(setting(QStringLiteral("Devices/WriteGuard"), 12).toInt(), 12);
}

}  // namespace
}  // namespace kestal
