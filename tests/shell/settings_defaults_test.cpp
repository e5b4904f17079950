// Each catalogued setting's default, as the README's table shows it, is what the program uses while
// kestal.ini does not set it.
#include "bridge/audio_player_settings.h"
#include "common/design_font.h"
#include "common/settings.h"
#include "common/settings_catalogue.h"
#include "database/reception_defaults.h"
#include "link/block_transfer.h"
#include "link/bridge_settings.h"
#include "link/com_port_link.h"
#include "maintenance/firmware_guards.h"
#include "maintenance/kiv4_settings.h"
#include "maintenance/web_settings.h"
#include "make_hex_job.h"
#include "reception/password_hash.h"
#include "reception/unlock_check.h"
#include "remote/remote_erase_guard.h"
#include "support/link_test_environment.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QHash>
#include <functional>

using namespace kestal;

namespace {

// Writes a plain decimal number with no digit grouping, so 1400 becomes "1400". The test compares
// texts, so the form has to match the catalogue's character for character.
QString number(qint64 value) {
    return QString::number(value);
}

// Asks the program for the device path of COM1 to COM14 and joins the paths with one space.
// expandedComPortDefaults() has to list its paths in the same order and with the same separator,
// since the two results are compared as whole strings.
QString comPortDefaults() {
    QStringList paths;
    for (int port = 1; port <= 14; ++port)
        paths.append(commPortDevicePath(port));
    return paths.join(u' ');
}

// What the program uses for each setting, as the catalogue writes its default.
const QHash<QString, std::function<QString()>>& usedValues() {
    namespace audio = audio_settings;
    // Built on the first call and kept, so the constFind() and constEnd() of two separate calls
    // refer to the same hash. The values are functions rather than texts: a setting is read when
    // its function is called, which the test does after it has removed kestal.ini, and not when
    // the table is built.
    static const QHash<QString, std::function<QString()>> values = {
        {"ComPorts/COM<n>", comPortDefaults},
        {"Display/FontSize", [] { return QString::number(configuredFontPointSize()); }},
        {"Devices/WriteGuard", [] { return number(blockWriteGuard()); }},
        {"Devices/RemoteEraseGuard", [] { return number(remoteEraseGuard()); }},
        {"Devices/ResetGuard", [] { return number(resetGuard()); }},
        {"Devices/BootLoaderGuard", [] { return number(bootLoaderGuard()); }},
        {"Devices/UpgradeAllGuard",
         [] {
             // The guard is held in a local because its data() is read in the next statement.
             // QByteArray copies the bytes, and toHex(' ') puts a space between them: the bytes
             // 0x0a and 0xff would give "0A FF".
             const UpgradeAllGuard guard = upgradeAllGuard();
             return QByteArray(reinterpret_cast<const char*>(guard.data()), qsizetype(guard.size()))
                 .toHex(' ')
                 .toUpper();
         }},
        {"Bridge/DiscoveryAddress", discoveryAddress},
        {"Bridge/DiscoveryPort", [] { return number(discoveryPort()); }},
        {"Bridge/DiscoveryReplyPort", [] { return number(discoveryReplyPort()); }},
        {"Bridge/TcpPort", [] { return number(bridgeTcpPort()); }},
        {"Bridge/UdpTestPort", [] { return number(udpTestPort()); }},
        {"Bridge/UdpTestLocalPortR", [] { return number(udpTestLocalPortR()); }},
        {"Bridge/UdpTestLocalPortS", [] { return number(udpTestLocalPortS()); }},
        {"Bridge/UdpTestText", udpTestText},
        {"AudioPlayers/SearchAddress", audio::searchAddress},
        {"AudioPlayers/SearchPort", [] { return number(audio::searchPort()); }},
        {"AudioPlayers/FinderPort", [] { return number(audio::finderLocalPort()); }},
        {"AudioPlayers/ConsolePort", [] { return number(audio::consoleLocalPort()); }},
        {"AudioPlayers/SonosPort", [] { return number(audio::sonosPort()); }},
        {"AudioPlayers/LinnPort", [] { return number(audio::linnPort()); }},
        {"AudioPlayers/ConsolePlayerAddress", audio::consolePlayerAddress},
        {"AudioPlayers/ConsoleQueryAddress", audio::consoleQueryAddress},
        {"AudioPlayers/ListenerAddress", audio::listenerAddress},
        {"AudioPlayers/ListenerPort", [] { return number(audio::listenerPort()); }},
        {"AudioPlayers/SearchMs", [] { return number(audio::searchMs()); }},
        {"AudioPlayers/FetchMs", [] { return number(audio::fetchMs()); }},
        {"AudioPlayers/ConnectMs", [] { return number(audio::connectMs()); }},
        {"AudioPlayers/MaxDocumentBytes", [] { return number(audio::maxDocumentBytes()); }},
        {"Web/ServerUrl", webServerUrl},
        {"Web/PublicKey", webPublicKeyHex},
        {"Web/MaxProgramBytes", [] { return number(webMaxProgramBytes()); }},
        {"Reception/DefaultPassword", defaultReceptionPassword},
        // No code is built in: while none is set, no entry is the service code.
        {"Reception/ServiceCode",
         [] { return isServiceCode(QStringLiteral("NIGHTDESK")) ? QStringLiteral("set") : QString(); }},
        {"Reception/PasswordHashIterations", [] { return number(passwordHashIterations()); }},
        {"Service/SoakTestPort", [] { return number(soakTestPort()); }},
        {"Firmware/BridgeDefinitions", bridgeDefinitionsPath},
        {"Firmware/DmxDefinitions", dmxDefinitionsPath},
    };
    return values;
}

// The catalogue writes the COM ports' defaults by ranges; spelled out, port by port.
QString expandedComPortDefaults() {
    // The device numbers start again at 0 for each kind, while the COM numbers run on: 4 + 4 + 6
    // paths make 14, so COM5 is /dev/ttyUSB0, COM9 is /dev/ttyACM0 and COM14 is /dev/ttyACM5.
    QStringList paths;
    for (int port = 0; port < 4; ++port)
        paths.append(QStringLiteral("/dev/ttyS%1").arg(port));
    for (int port = 0; port < 4; ++port)
        paths.append(QStringLiteral("/dev/ttyUSB%1").arg(port));
    for (int port = 0; port < 6; ++port)
        paths.append(QStringLiteral("/dev/ttyACM%1").arg(port));
    return paths.join(u' ');
}

// Walks the catalogue and looks each key up in usedValues(), so a setting added to the catalogue
// also needs a row there before this passes.
TEST(SettingsDefaults, EveryCataloguedDefaultIsWhatTheProgramUsesWhileTheSettingIsUnset) {
    // Has to exist before the file is removed, since it supplies the kestal.ini in question.
    // QFile::remove() returns false when there is no file, so the assertion also shows that one
    // was there.
    const test::LinkTestEnvironment env;
    // The built-in defaults: without the kestal.ini that points the test's network settings at this
    // machine.
    ASSERT_TRUE(QFile::remove(settingsPath()));
    for (const CataloguedSetting& entry : settingsCatalogue()) {
        const QString key = QString::fromLatin1(entry.key);
        const auto used = usedValues().constFind(key);
        // Ends the test at a key without a row, because the iterator is dereferenced below and
        // must not be the end.
        ASSERT_NE(used, usedValues().constEnd()) << entry.key << ": add how the program uses it above";
        QString expected = QString::fromLatin1(entry.defaultValue);
        if (key == QLatin1String("ComPorts/COM<n>")) {
            // The catalogue's text is pinned word for word first, because the expanded list is
            // written out by hand and not derived from it. When a range changes, this text, the
            // loops of expandedComPortDefaults() and the upper bound in comPortDefaults() change
            // together.
            EXPECT_EQ(expected, "COM1-4: /dev/ttyS0-3; COM5-8: /dev/ttyUSB0-3; COM9-14: /dev/ttyACM0-5");
            expected = expandedComPortDefaults();
        }
        EXPECT_EQ((*used)(), expected) << entry.key;
    }
}

}  // namespace
