// kivo-sim: the simulated installation as a program, for driving the real Kestal without hardware.
//   kivo-sim --pty <device side of a pty pair> [--time-clock | --remote]   or   kivo-sim --tcp <port>
// (--time-clock: the time clock at the end of its cable instead of the interface; --remote: the
// hand-held remote; --tcp: a network bridge; on the pty a unit with a serial boot loader answers
// "RE <boot-loader guard>" by entering it, and the faults below reach its greeting and answers too)
// Commands on standard input, one per line:
//   status <room> <channel> <value>   packet <hex address> <hex data>   line <text>
//   fault none|silence|garbage|drop|refusewrites   fault late <ms>   received   quit
//   put <hex address> <hex bytes>     dump <hex address> <count>   (device memory, default area; dump
//   prints the bytes as one line of hex digits)
//   putblock <bank> <block> <hex bytes>   dumpblock <bank> <block> <count>   (device memory from the
//   start of a 64-byte block of a memory bank, numbers in decimal)
//   version <text>   (the bridge's version line from now on, e.g. "version Kivo V1.02.02
//   KVNET NOV-BRIDGE"; on the pty, the interface's answer to "VER", which it leaves without a line
//   until this is given, e.g. "version KIVO V1.04 RS232 KVCOM"; not with --time-clock or --remote)
//   blocks   (the blocks of the default area written so far, in order, as decimal numbers on one line)
//   fault erase-silent | header-unreadable   (the remote: "FAC" unanswered, block 0 unreadable)
//   wired-device <uid> <room> <device> <type>   announce <uid>   (a wired device on the bus, a link
//   unit (3) or DMX gateway (5) with its factory memory; it announces setup mode)
//   wired-status <uid> <hex bytes>   (the device's live status, e.g. "wired-status 200 01000E104000" for
//   a PIR sensor that sees movement, one hour before its auto-off, at half light)
//   wired-version <hex bytes>   (the bytes after 0xFD with which the wired bus answers are-you-there
//   while no device was added, e.g. "wired-version 0200010207" for a radio bridge 1.2.7)
//   wired-memory <uid> <source> <hex address> <hex bytes>   (the device's memory: 0 EEPROM, 1 external
//   EEPROM, 2 live status)
//   fault wired-repeat <n> before|after   fault wired-hold <n> before|after   (the data reply to the
//   n-th read request from now goes out again, or only, with the answer to the next read request,
//   before or after the interface's "OK" to it)
//   fault wired-foreign <uid> <after> <count> instead|also   (after <after> good ones, <count> answers
//   to reads and are-you-there come from that device, instead of the addressed one's or before it)
//   fault wired-answer <text>   (the interface answers every wired message with the text, not "OK",
//   and puts none on the bus)
//   fault wired-behind data|ok|both status <room> <channel> <value> | packet <hex address> <hex data> |
//   noise <percent> <seed>   (a line right behind the interface's "Data?", "OK" or both: a status
//   report or another device's packet behind every one, or a noise frame behind that share of them,
//   drawn from the seed)
//   fault wired-cut <n> <digits>   fault wired-nonhex <n> <pair>   (the data reply to the n-th read
//   request from now keeps only its first <digits> hex digits, or has "ZZ" for its pair <pair>, 0 the code)
//   fault wired-second <uid> <after> <ms>   (after <after> good ones, the next answer to a read or
//   are-you-there is given again <ms> later by that device, from the addressed device's address)
//   fault wired-stale-search   (the next search reply goes out again after the next search's "OK")
//   fault wired-slow <ms>   (every device answers each read request <ms> after the interface's "OK" to
//   it: a slow sensor; are-you-there is still answered at once)
//   fault wired-unsteady <seed> <duplicate %> <late %>   (answers to reads and are-you-there given again
//   with the next read's answer, before or after its "OK", or only 600 ms later, at random from the seed)
//   ("fault none" ends these too)
//   fault status-behind|status-ahead|status-instead|packet-behind <command word>...   (the interface's
//   answer to every line starting with one of the words comes with a status report right behind or
//   ahead of it, or is lost and a status report comes in its place, or comes with another device's
//   packet behind it)
// With KIVO_SIM_TRAFFIC=<file> on the pty, it keeps the bytes it read and sent there (sim_traffic_counts.h).
#include "firmware_guards.h"
#include "link/block_transfer.h"
#include "remote/remote_erase_guard.h"
#include "sim_bridge_commands.h"
#include "sim_clock_setup.h"
#include "sim_device_memory.h"
#include "sim_endpoints.h"
#include "sim_installation.h"
#include "sim_interface_identity.h"
#include "sim_remote.h"
#include "sim_serial_boot_loader.h"
#include "sim_time_clock.h"
#include "sim_traffic_counts.h"
#include "sim_wired_bus.h"
#include "sim_wired_units.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

using namespace kestal::sim;

namespace {

// The interface's answer to "VER" once the "version" command has given one; until then the command
// keeps its usual answer (the prompt without a line).
std::shared_ptr<QString> addInterfaceVersion(SimInstallation& sim) {
    auto reply = std::make_shared<QString>();
    sim.addCommandHandler([reply](const QString& line) -> std::optional<QString> {
        if (reply->isEmpty() || line.trimmed().toUpper() != QLatin1String("VER"))
            return std::nullopt;
        return *reply;
    });
    return reply;
}

// Device memory is at most 16 MiB; larger numbers are refused.
constexpr qint64 kLargestAddress = 16 * 1024 * 1024;
constexpr int kBlockBytes = 64;
constexpr int kLargestBank = 255;

std::optional<qint64> addressOf(const QString& text) {
    bool ok = false;
    const qint64 address = text.toLongLong(&ok, 16);
    return ok && address >= 0 && address < kLargestAddress ? std::optional<qint64>(address) : std::nullopt;
}

// The byte address of a block of a bank given in decimal, and the bank.
std::optional<std::pair<int, qint64>> blockAddressOf(const QString& bankText, const QString& blockText) {
    bool bankOk = false;
    bool blockOk = false;
    const int bank = bankText.toInt(&bankOk);
    const qint64 block = blockText.toLongLong(&blockOk);
    if (!bankOk || !blockOk || bank < 0 || bank > kLargestBank || block < 0 ||
        block >= kLargestAddress / kBlockBytes)
        return std::nullopt;
    return std::make_pair(bank, block * kBlockBytes);
}

// A wired version reply's bytes after 0xFD: 1 to 7 bytes, so that the packet holds at most 8.
std::optional<QByteArray> wiredVersionOf(const QString& hex) {
    static const QRegularExpression digits(QStringLiteral("^([0-9A-Fa-f]{2}){1,7}$"));
    if (!digits.match(hex).hasMatch())
        return std::nullopt;
    return QByteArray::fromHex(hex.toLatin1());
}

// "fault wired-behind data|ok|both status <room> <channel> <value> | packet <hex address> <hex data> |
// noise <percent> <seed>": a line right behind the interface's "Data?", "OK" or both. False for words
// it does not know.
bool addLineBehindFault(SimWiredBus& bus, const QStringList& words) {
    using Behind = SimLinesBehindAnswers::Behind;
    std::optional<Behind> behind;
    if (words.value(2) == QLatin1String("data"))
        behind = Behind::DataPrompt;
    else if (words.value(2) == QLatin1String("ok"))
        behind = Behind::Ok;
    else if (words.value(2) == QLatin1String("both"))
        behind = Behind::Both;
    const QString what = words.value(3);
    if (!behind)
        return false;
    bool ok[3] = {false, false, false};
    if (what == QLatin1String("status") && words.size() == 7) {
        const int room = words[4].toInt(&ok[0]), channel = words[5].toInt(&ok[1]),
                  value = words[6].toInt(&ok[2]);
        if (!ok[0] || !ok[1] || !ok[2])
            return false;
        bus.linesBehindAnswers().putLine(*behind,
                                         QStringLiteral("<%1:%2:%3").arg(room).arg(channel).arg(value));
        return true;
    }
    if (what == QLatin1String("packet") && words.size() == 6) {
        const quint32 address = words[4].toUInt(&ok[0], 16);
        const QByteArray data = QByteArray::fromHex(words[5].toLatin1());
        if (!ok[0] || data.isEmpty() || data.size() > 8)
            return false;
        bus.linesBehindAnswers().putLine(*behind, SimLinesBehindAnswers::packetText(address, data));
        return true;
    }
    if (what == QLatin1String("noise") && words.size() == 6) {
        const int percent = words[4].toInt(&ok[0]);
        const uint seed = words[5].toUInt(&ok[1]);
        if (!ok[0] || !ok[1] || percent < 0 || percent > 100)
            return false;
        bus.linesBehindAnswers().putNoise(*behind, percent, seed);
        return true;
    }
    return false;
}

// "fault wired-...": what the link does to the wired answers it carries. False for words it does not
// know.
bool addWiredLinkFault(SimWiredBus& bus, const QString& command, const QStringList& words) {
    const QString kind = words[1];
    const auto place = [&words](int at) -> std::optional<SimWiredBus::LatePlace> {
        if (words.value(at) == QLatin1String("before"))
            return SimWiredBus::LatePlace::BeforeOk;
        if (words.value(at) == QLatin1String("after"))
            return SimWiredBus::LatePlace::AfterOk;
        return std::nullopt;
    };
    if ((kind == QLatin1String("wired-repeat") || kind == QLatin1String("wired-hold")) && words.size() == 4 &&
        words[2].toInt() > 0 && place(3)) {
        if (kind == QLatin1String("wired-repeat"))
            bus.repeatReply(words[2].toInt(), *place(3));
        else
            bus.holdBackReply(words[2].toInt(), *place(3));
        return true;
    }
    if (kind == QLatin1String("wired-foreign") && words.size() == 6 &&
        (words[5] == QLatin1String("instead") || words[5] == QLatin1String("also"))) {
        bus.answerFromDevice(words[2].toInt(), words[4].toInt(), words[3].toInt(),
                             words[5] == QLatin1String("instead"));
        return true;
    }
    if (kind == QLatin1String("wired-behind"))
        return addLineBehindFault(bus, words);
    const auto number = [&words](int at) {
        bool ok = false;
        const int value = words.value(at).toInt(&ok);
        return ok && value >= 0 ? std::optional<int>(value) : std::nullopt;
    };
    if ((kind == QLatin1String("wired-cut") || kind == QLatin1String("wired-nonhex")) && words.size() == 4 &&
        number(2) > 0 && number(3)) {
        if (kind == QLatin1String("wired-cut"))
            bus.cutReply(*number(2), *number(3));
        else
            bus.spoilReplyPair(*number(2), *number(3));
        return true;
    }
    if (kind == QLatin1String("wired-second") && words.size() == 5 && number(2) && number(3) && number(4)) {
        bus.answerAgainFromDevice(*number(2), *number(3), *number(4));
        return true;
    }
    if (kind == QLatin1String("wired-slow") && words.size() == 3 && number(2)) {
        bus.answerReadsLate(*number(2));
        return true;
    }
    if (kind == QLatin1String("wired-stale-search") && words.size() == 2) {
        bus.repeatNextSearchReply();
        return true;
    }
    if (kind == QLatin1String("wired-unsteady") && words.size() == 5 && number(2) && number(3) && number(4)) {
        bus.setUnsteadyAnswers(quint32(*number(2)), *number(3), *number(4));
        return true;
    }
    if (kind == QLatin1String("wired-answer") && words.size() >= 3) {
        bus.answerMessagesWith(command.section(QLatin1Char(' '), 2, -1, QString::SectionSkipEmpty));
        return true;
    }
    return false;
}

// "fault status-behind|status-ahead|status-instead|packet-behind <command word>...": a device's line
// beside the interface's answer to a command.
std::optional<Fault> lineFaultOf(const QString& kind) {
    if (kind == QLatin1String("status-behind"))
        return Fault::StatusBehind;
    if (kind == QLatin1String("status-ahead"))
        return Fault::StatusAhead;
    if (kind == QLatin1String("status-instead"))
        return Fault::StatusInstead;
    if (kind == QLatin1String("packet-behind"))
        return Fault::PacketBehind;
    return std::nullopt;
}

// The blocks of the default area written so far.
QString blockLogText(const SimDeviceMemory& memory) {
    QStringList blocks;
    for (const int block : memory.blocksWritten(0))
        blocks.append(QString::number(block));
    return blocks.join(QLatin1Char(' '));
}

// Keeps the counts in `path`. Connected after the endpoint's own handlers: a reply is handed to the port
// within the read that asked for it, so it is counted as sent before that read counts.
void countTraffic(SimInstallation& sim, QSerialPort& port, const QString& path) {
    static SimTrafficCounts counts(path);
    if (!counts.isMapped()) {
        fprintf(stderr, "kivo-sim: cannot map %s\n", qPrintable(path));
        return;
    }
    static qint64 sent = 0;
    static qint64 promised = 0;
    QObject::connect(&sim, &SimInstallation::transmit, [](const QByteArray& bytes) {
        sent += bytes.size();
        counts.setWritten(sent + promised);
    });
    // Bytes due later count as on their way from the start.
    QObject::connect(&sim, &SimInstallation::promised, [](qint64 bytes) {
        promised += bytes;
        counts.setWritten(sent + promised);
    });
    QObject::connect(&port, &QSerialPort::readyRead, [&sim] { counts.setRead(sim.receivedTotal()); });
}

// What a command line can change: the installation, its device memory, and the remote or the bridge
// when the simulator plays one.
void runCommand(SimInstallation& sim, SimDeviceMemory& memory, SimWiredBus& wiredBus, SimRemote* remote,
                QString* versionReply, const QString& command, QTextStream& out) {
    const QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    const QString verb = words[0];
    if (verb == QLatin1String("status") && words.size() == 4) {
        sim.emitStatus(words[1].toInt(), words[2].toInt(), words[3].toInt());
    } else if (verb == QLatin1String("packet") && words.size() == 3) {
        sim.emitPacket(words[1].toUInt(nullptr, 16), QByteArray::fromHex(words[2].toLatin1()));
    } else if (verb == QLatin1String("line")) {
        sim.emitLine(command.mid(5));
    } else if (verb == QLatin1String("fault") && words.size() == 2 && remote &&
               (words[1] == QLatin1String("erase-silent") ||
                words[1] == QLatin1String("header-unreadable"))) {
        if (words[1] == QLatin1String("erase-silent"))
            remote->setEraseSilent(true);
        else
            remote->setHeaderUnreadable(true);
    } else if (verb == QLatin1String("fault") && words.size() >= 2 && words[1].startsWith(u"wired-")) {
        if (!addWiredLinkFault(wiredBus, command, words))
            out << "unknown command" << Qt::endl;
    } else if (verb == QLatin1String("fault") && words.size() >= 2) {
        sim.clearFaults();
        if (words[1] == QLatin1String("none"))
            wiredBus.clearLinkFaults();
        memory.setRefusingWrites(words[1] == QLatin1String("refusewrites"));
        const QString kind = words[1];
        if (remote && kind == QLatin1String("none")) {
            remote->setEraseSilent(false);
            remote->setHeaderUnreadable(false);
        }
        if (kind == QLatin1String("silence"))
            sim.setFault(Fault::Silence);
        else if (kind == QLatin1String("garbage"))
            sim.setFault(Fault::Garbage);
        else if (kind == QLatin1String("drop"))
            sim.setFault(Fault::DropConnection, 0, 1);
        else if (kind == QLatin1String("late") && words.size() == 3)
            sim.setFault(Fault::LatePrompt, words[2].toInt());
        else if (const std::optional<Fault> line = lineFaultOf(kind)) {
            for (const QString& word : words.mid(2))
                sim.setFault(*line, 0, -1, word);
        }
    } else if (verb == QLatin1String("wired-device") && words.size() == 5) {
        addWiredUnit(wiredBus, words[1].toInt(), words[2].toInt(), words[3].toInt(), words[4].toInt());
    } else if (verb == QLatin1String("wired-version") && words.size() == 2 && wiredVersionOf(words[1])) {
        wiredBus.setVersion(*wiredVersionOf(words[1]));
    } else if (verb == QLatin1String("wired-status") && words.size() == 3) {
        wiredBus.setLiveStatus(words[1].toInt(), QByteArray::fromHex(words[2].toLatin1()));
    } else if (verb == QLatin1String("wired-memory") && words.size() == 5 && addressOf(words[3]) &&
               wiredBus.device(words[1].toInt())) {
        const SimWiredBus::Device* device = wiredBus.device(words[1].toInt());
        wiredBus.setMemory(device->room, device->device, words[2].toInt(), int(*addressOf(words[3])),
                           QByteArray::fromHex(words[4].toLatin1()));
    } else if (verb == QLatin1String("announce") && words.size() == 2) {
        wiredBus.announceSetup(words[1].toInt());
    } else if (verb == QLatin1String("put") && words.size() == 3 && addressOf(words[1])) {
        memory.setBytes(0, *addressOf(words[1]), QByteArray::fromHex(words[2].toLatin1()));
    } else if (verb == QLatin1String("dump") && words.size() == 3 && addressOf(words[1])) {
        const int count = qBound(0, words[2].toInt(), 65536);
        out << memory.bytes(0, *addressOf(words[1]), count).toHex().toUpper() << Qt::endl;
    } else if (verb == QLatin1String("putblock") && words.size() == 4 && blockAddressOf(words[1], words[2])) {
        const auto [bank, address] = *blockAddressOf(words[1], words[2]);
        memory.setBytes(bank, address, QByteArray::fromHex(words[3].toLatin1()));
    } else if (verb == QLatin1String("dumpblock") && words.size() == 4 &&
               blockAddressOf(words[1], words[2])) {
        const auto [bank, address] = *blockAddressOf(words[1], words[2]);
        const int count = qBound(0, words[3].toInt(), 65536);
        out << memory.bytes(bank, address, count).toHex().toUpper() << Qt::endl;
    } else if (verb == QLatin1String("version") && versionReply && words.size() >= 2) {
        *versionReply = command.mid(8);
    } else if (verb == QLatin1String("blocks")) {
        out << blockLogText(memory) << Qt::endl;
    } else if (verb == QLatin1String("received")) {
        out << sim.received().toHex() << Qt::endl;
    } else if (verb == QLatin1String("quit")) {
        QCoreApplication::quit();
    } else {
        out << "unknown command" << Qt::endl;
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    SimInstallation sim;
    // Device memory takes the write guard the program is set to (KESTAL_HOME's kestal.ini).
    SimDeviceMemory deviceMemory(sim, kestal::blockWriteGuard());
    SimWiredBus wiredBus(sim);
    std::unique_ptr<QObject> endpoint;
    std::shared_ptr<QString> versionReply;
    QTextStream out(stdout);
    const bool timeClock = args.size() == 4 && args[3] == QLatin1String("--time-clock");
    const bool remoteMode = args.size() == 4 && args[3] == QLatin1String("--remote");
    std::unique_ptr<SimRemote> remote;
    if ((args.size() == 3 || timeClock || remoteMode) && args[1] == QLatin1String("--pty")) {
        if (timeClock) {
            addTimeClock(sim, deviceMemory);
            static SimClockSetup setup(sim);
        }
        static SimSerialBootLoader bootLoader(sim, kestal::bootLoaderGuard());
        if (remoteMode) {
            // The erase guard the program is set to, as for the write guard.
            remote = std::make_unique<SimRemote>(sim, deviceMemory, kestal::remoteEraseGuard());
            addInterfaceIdentity(sim, {kRemoteVersionReply, QStringLiteral(""), QStringLiteral("")});
        }
        if (!timeClock && !remoteMode)
            versionReply = addInterfaceVersion(sim);
        auto serial = std::make_unique<SimSerialEndpoint>(sim, args[2]);
        if (!serial->isOpen()) {
            fprintf(stderr, "kivo-sim: cannot open %s\n", qPrintable(args[2]));
            return 1;
        }
        if (qEnvironmentVariableIsSet(kTrafficCountsVariable))
            countTraffic(sim, serial->port(), qEnvironmentVariable(kTrafficCountsVariable));
        endpoint = std::move(serial);
    } else if (args.size() == 3 && args[1] == QLatin1String("--tcp")) {
        versionReply = addBridgeCommands(sim);
        auto tcp = std::make_unique<SimTcpEndpoint>(sim, static_cast<quint16>(args[2].toUInt()));
        out << "listening on 127.0.0.1:" << tcp->port() << Qt::endl;
        endpoint = std::move(tcp);
    } else {
        fprintf(stderr, "usage: kivo-sim --pty <path> [--time-clock | --remote] | --tcp <port>\n");
        return 2;
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            runCommand(sim, deviceMemory, wiredBus, remote.get(), versionReply.get(),
                       QString::fromUtf8(pending.left(end)).trimmed(), out);
            pending.remove(0, end + 1);
        }
    });
    return app.exec();
}
