// The settings catalogue names every kestal.ini setting the program reads: the README's table shows the
// same keys and defaults, no code reads a key outside it, and a key outside it is not read.
#include "common/settings_catalogue.h"
#include "common/settings.h"
#include "link/bridge_settings.h"
#include "support/child_process.h"
#include "support/link_test_environment.h"
#include "support/loopback_settings.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <optional>

using namespace kestal;

namespace {

QStringList catalogueRows() {
    QStringList rows;
    for (const CataloguedSetting& entry : settingsCatalogue())
        rows.append(QString::fromLatin1(entry.key) + QStringLiteral(" = ") +
                    QString::fromLatin1(entry.defaultValue));
    return rows;
}

QString readmeText() {
    QFile file(QStringLiteral(KESTAL_SOURCE_DIR "/README.md"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// "Section/Key = default" for each row of the README's settings table, in its order.
QStringList readmeRows() {
    const QString text = readmeText();
    const qsizetype start = text.indexOf(QStringLiteral("\n## Settings in kestal.ini\n"));
    if (start < 0)
        return {QStringLiteral("no section \"Settings in kestal.ini\" in the README")};
    const qsizetype end = text.indexOf(QStringLiteral("\n## "), start + 1);
    static const QRegularExpression row(
        QStringLiteral("^\\| *(\\w+) *\\| *`([^`]+)` *\\| *(.*?) *\\| *(.*?) *\\|$"));
    QStringList rows;
    for (const QString& line : text.mid(start, end - start).split(u'\n')) {
        const QRegularExpressionMatch match = row.match(line);
        if (!match.hasMatch())
            continue;
        QString defaultValue = match.captured(3);
        defaultValue = defaultValue == QLatin1String("(none)") ? QString() : defaultValue.remove(u'`');
        const QString meaning = match.captured(4);
        rows.append(match.captured(1) + u'/' + match.captured(2) + QStringLiteral(" = ") + defaultValue +
                    (meaning.isEmpty() ? QStringLiteral(" (what it changes is missing)") : QString()));
    }
    return rows;
}

// Text literals of the program's code that look like "Section/Key" with a section of the catalogue.
QSet<QString> keysNamedInCode(const QSet<QString>& sections) {
    static const QRegularExpression literal(QStringLiteral("\"([A-Za-z]+)/([A-Za-z0-9%<>]+)\""));
    QSet<QString> keys;
    for (const char* folder : {"/src", "/tests/sim"}) {
        QDirIterator files(QStringLiteral(KESTAL_SOURCE_DIR) + QLatin1String(folder),
                           {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (path.endsWith(QLatin1String("/settings_catalogue.cpp")))
                continue;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
                if (line.trimmed().startsWith(QLatin1String("//")))
                    continue;  // comments name keys without reading them
                for (const QRegularExpressionMatch& match : literal.globalMatch(line)) {
                    if (sections.contains(match.captured(1)))
                        keys.insert(match.captured(1) + u'/' + match.captured(2));
                }
            }
        }
    }
    return keys;
}

TEST(SettingsCatalogue, TheReadmeTableShowsEveryCataloguedSettingWithItsDefault) {
    EXPECT_EQ(readmeRows(), catalogueRows());
}

TEST(SettingsCatalogue, EveryKeyTheCodeNamesIsCataloguedAndEveryCataloguedKeyIsRead) {
    QSet<QString> sections;
    QSet<QString> catalogued;
    for (const CataloguedSetting& entry : settingsCatalogue()) {
        const QString key = QString::fromLatin1(entry.key);
        sections.insert(key.section(u'/', 0, 0));
        catalogued.insert(key);
    }
    QSet<QString> named = keysNamedInCode(sections);
    // The COM ports' key is built from the port's number.
    if (named.remove(QStringLiteral("ComPorts/COM%1")))
        named.insert(QStringLiteral("ComPorts/COM<n>"));
    QStringList notCatalogued = (named - catalogued).values();
    QStringList neverNamed = (catalogued - named).values();
    notCatalogued.sort();
    neverNamed.sort();
    EXPECT_EQ(notCatalogued, QStringList()) << "read by the code, missing from the catalogue";
    EXPECT_EQ(neverNamed, QStringList()) << "catalogued, read nowhere";
}

TEST(SettingsCatalogue, OnlyCataloguedKeysAreReadFromTheFile) {
    const test::LinkTestEnvironment env;
    setSetting(QStringLiteral("Devices/WriteGuard"), 12);
    setSetting(QStringLiteral("Devices/NotCatalogued"), 12);
    setSetting(QStringLiteral("ComPorts/COM14"), QStringLiteral("/dev/ttyACM5"));
    setSetting(QStringLiteral("ComPorts/COM15"), QStringLiteral("/dev/ttyACM6"));
    const struct {
        const char* key;
        QVariant read;
    } cases[] = {
        {"Devices/WriteGuard", 12},
        {"Devices/NotCatalogued", QStringLiteral("fallback")},
        {"ComPorts/COM14", QStringLiteral("/dev/ttyACM5")},
        {"ComPorts/COM15", QStringLiteral("fallback")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setting(QString::fromLatin1(c.key), QStringLiteral("fallback")).toString(),
                  c.read.toString())
            << c.key;
}

// A network setting is one the catalogue marks so, or one whose default is an address or a web
// address: a new setting with an address for its default cannot be left unmarked.
bool isNetworkSetting(const CataloguedSetting& entry) {
    const QString value = QString::fromLatin1(entry.defaultValue);
    const QUrl url(value, QUrl::StrictMode);
    // A bare number would read as an address ("47" as 0.0.0.47): an address is written in full.
    const bool address = (value.count(u'.') == 3 || value.contains(u':')) && !QHostAddress(value).isNull();
    return entry.kind != SettingKind::Value || address || (url.isValid() && !url.host().isEmpty());
}

bool isLoopback(SettingKind kind, const QString& value) {
    const QString host = kind == SettingKind::WebAddress ? QUrl(value).host() : value;
    return QHostAddress(host).isLoopback();
}

// Every test environment points every network setting at this machine, whatever the program's
// defaults: a test that happens to start a discovery, a search or a version check stays on loopback.
// Tests with a link environment have its program folder; any other test, the folder each test of a
// test program started without one gets.
class TestEnvironmentSettings : public ::testing::TestWithParam<bool> {};

TEST_P(TestEnvironmentSettings, PointEveryNetworkSettingAtThisMachine) {
    std::optional<test::LinkTestEnvironment> env;
    if (GetParam())
        env.emplace();
    int network = 0;
    for (const CataloguedSetting& entry : settingsCatalogue()) {
        if (!isNetworkSetting(entry))
            continue;
        ++network;
        EXPECT_NE(entry.kind, SettingKind::Value) << entry.key << ": mark it as a network setting";
        const QString value =
            setting(QString::fromLatin1(entry.key), QString::fromLatin1(entry.defaultValue)).toString();
        EXPECT_TRUE(isLoopback(entry.kind, value)) << entry.key << " = " << value.toStdString();
    }
    EXPECT_GE(network, 6);
}

INSTANTIATE_TEST_SUITE_P(Every, TestEnvironmentSettings, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "LinkTestEnvironment" : "FreshProgram";
                         });

// Whoever runs the suite may have a KESTAL_HOME of their own (an installation, its kestal.ini holding
// real addresses): the test program, started so, still gives every test its own folder pointed at this
// machine, and reads and writes nothing of theirs.
constexpr char kCallersFolderChild[] = "KESTAL_CALLERS_FOLDER_CHILD";

TEST(TestEnvironmentSettingsChild, HoldWithTheCallersFolder) {
    if (!qEnvironmentVariableIsSet(kCallersFolderChild))
        GTEST_SKIP() << "run by TestEnvironmentSettingsOfACaller.HoldWhateverFolderTheCallerNames";
    EXPECT_NE(qEnvironmentVariable(kProgramFolderVariable), qEnvironmentVariable("KESTAL_CALLERS_FOLDER"));
    // Written and read back in the test's own folder.
    ASSERT_TRUE(setSetting(QStringLiteral("Web/ServerUrl"), QStringLiteral("http://127.0.0.1:10")));
    EXPECT_EQ(setting(QStringLiteral("Web/ServerUrl"), QString()).toString(),
              QStringLiteral("http://127.0.0.1:10"));
}

TEST(TestEnvironmentSettingsOfACaller, HoldWhateverFolderTheCallerNames) {
    if (qEnvironmentVariableIsSet(kCallersFolderChild))
        GTEST_SKIP();
    QTemporaryDir callers;
    const QByteArray theirs =
        "[Web]\nServerUrl=http://www.kivo.invalid\n[AudioPlayers]\nSearchAddress=239.255.255.250\n";
    const QString ini = QDir(callers.path()).filePath(QStringLiteral("kestal.ini"));
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(theirs), theirs.size());
    }
    QProcess child;
    test::startThisProgramAsChild(
        child, kCallersFolderChild,
        QStringLiteral("Every/TestEnvironmentSettings.*:TestEnvironmentSettingsChild.*"),
        {{QString::fromLatin1(kProgramFolderVariable), callers.path()},
         {QStringLiteral("KESTAL_CALLERS_FOLDER"), callers.path()}});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 3 tests."))) << output.toStdString();
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), theirs);
    EXPECT_EQ(QDir(callers.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("kestal.ini")});
}

// The bridge discovery address of the kestal.ini that these printf formats write (each %s standing for
// a path), as the program reads it.
QString bridgeDiscoveryAddressOf(const QStringList& formats) {
    if (formats.isEmpty())
        return QStringLiteral("no kestal.ini written");
    QTemporaryDir folder;
    const QString ini = folder.filePath(QStringLiteral("kestal.ini"));
    QFile file(ini);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write ") + ini;
    for (QString format : formats)
        file.write(format.replace(QStringLiteral("\\n"), QStringLiteral("\n"))
                       .replace(QStringLiteral("%s"), QStringLiteral("/x"))
                       .toUtf8());
    file.close();
    return QSettings(ini, QSettings::IniFormat).value(QString::fromLatin1(kDiscoveryAddressKey)).toString();
}

QString sourceText(const char* path) {
    QFile file(QStringLiteral(KESTAL_SOURCE_DIR) + QLatin1Char('/') + QLatin1String(path));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The kestal.ini that a user following the README's recipe, or scripts/screenshots, makes for a run on
// the simulator keeps a bridge discovery on this machine: a project with AutoDetect ticked would
// otherwise broadcast onto the user's network.
TEST(SettingsCatalogue, TheKestalIniOfTheRecipeAndTheToolsKeepsTheBridgeDiscoveryOnThisMachine) {
    static const QRegularExpression format(QStringLiteral("printf '([^']*)'"));
    const auto formatsIn = [](const QString& lines) {
        QStringList formats;
        for (QRegularExpressionMatchIterator it = format.globalMatch(lines); it.hasNext();)
            formats.append(it.next().captured(1));
        return formats;
    };
    QStringList recipe;
    for (const QString& line : sourceText("README.md").split(u'\n')) {
        if (line.contains(QStringLiteral("printf")) && line.contains(QStringLiteral("> ")) &&
            line.contains(QStringLiteral("kestal.ini")))
            recipe.append(line);
    }
    EXPECT_EQ(bridgeDiscoveryAddressOf(formatsIn(recipe.join(u'\n'))), QStringLiteral("127.0.0.1"))
        << recipe.join(u'\n').toStdString();
    // The screenshots' settings: the block of lines that ends in their kestal.ini.
    const QString script = sourceText("scripts/screenshots");
    const qsizetype end = script.indexOf(QStringLiteral("} > \"$home/kestal.ini\""));
    const qsizetype start = script.lastIndexOf(QStringLiteral("\n{\n"), end);
    ASSERT_TRUE(start >= 0 && end > start) << "no settings block in scripts/screenshots";
    EXPECT_EQ(bridgeDiscoveryAddressOf(formatsIn(script.mid(start, end - start))),
              QStringLiteral("127.0.0.1"));
}

}  // namespace
