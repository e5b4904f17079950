#include "diagnostic_console.h"

#include "bootloader_callers.h"
#include "bridge_service_records.h"
#include "command_history.h"
#include "common/number_text.h"
#include "common/program_state.h"
#include "common/project_database.h"
#include "common/window_registry.h"
#include "console_expression.h"
#include "control_panel.h"
#include "diagnostic_log.h"
#include "input_while_busy/input_while_busy.h"
#include "link/command_channel.h"
#include "link/console_echo.h"
#include "link/link_hooks.h"
#include "main_window.h"
#include "main_window_seams.h"
#include "web_upgrade_window.h"

#include <QAction>
#include <QDir>
#include <cmath>
#include <limits>
#include <optional>

namespace kestal {

namespace {

const QString kOk = QStringLiteral("OK");

// The reply of a keyword, or nothing when the typed keyword stays in the input line.
using Reply = std::optional<QString>;

Reply setFlag(bool& flag) {
    flag = true;
    return kOk;
}

Reply openWindowReplying(const QString& name, const Reply& reply) {
    return WindowRegistry::open(name) ? reply : Reply(windowNotAvailableReply(name));
}

// Sets bits in the main window's option box: its number (0 when it holds none) OR the bits.
void addOptionBits(qint64 bits) {
    ControlPanel* panel = loadedControlPanel();
    if (!panel)
        return;
    const double current = numericValue(panel->optionFlagsText());
    if (std::abs(current) > double(std::numeric_limits<qint32>::max()))
        return;  // no longer a flag value: the step is left out
    panel->setOptionFlagsText(QString::number(roundHalfEven(current) | bits));
}

Reply clearOutput() {
    consoleEcho().setText(QStringLiteral(">\r\n"));
    return QString();
}

Reply logOn() {
    const QString path = QDir::toNativeSeparators(diagnosticLogPath());
    switch (diagnosticLog().start(path, gDatabasePath)) {
        case DiagnosticLog::StartResult::Started:
            return QStringLiteral("Loggin on. File:") + path;
        case DiagnosticLog::StartResult::AlreadyOn:
            return QStringLiteral("Logging already enabled.");
        case DiagnosticLog::StartResult::Failed:
            break;
    }
    return QStringLiteral("Log file could not be created: %1 (%2)").arg(path, diagnosticLog().failure());
}

Reply logOff() {
    return diagnosticLog().stop() ? QStringLiteral("Logging Disabled.")
                                  : QStringLiteral("Logging not enabled!");
}

Reply ignoreOptions() {
    callHook(mainWindowSeams().showIgnoreOptionsButton, true);
    addOptionBits(2);
    return kOk;
}

Reply timeClockItems() {
    if (auto* window = WindowRegistry::loaded<MainWindow>()) {
        for (const char* name : {"mnuEventsTZ4", "mnuMacroTZ4", "mnuMapTZ4"}) {
            if (QAction* item = window->menuItem(QString::fromLatin1(name)))
                item->setVisible(true);
        }
    }
    addOptionBits(1);
    return kOk;
}

Reply resetOptionFlags() {
    if (ControlPanel* panel = loadedControlPanel())
        panel->setOptionFlagsText(QString());
    return kOk;
}

struct Keyword {
    const char* word;
    std::function<Reply()> run;
};

// In the order they are tried.
const QList<Keyword>& keywords() {
    static const QList<Keyword> table = {
        {"EDITALLPROFILES", [] { return setFlag(gEditAllProfiles); }},
        {"MAPTOGGLES", [] { return setFlag(gMapTogglesEnabled); }},
        {"MKHOLIDAY", [] { return openWindowReplying(QStringLiteral("frmHolidayDiag"), kOk); }},
        {"CFL", [] { return openWindowReplying(QStringLiteral("CFL"), kOk); }},
        {"LOG ON", logOn},
        {"LOG OFF", logOff},
        {"CLEAR", clearOutput},
        {"CLS", clearOutput},
        {"BOOTLOADER",
         [] {
             showFirmwareWindow();
             return Reply(kOk);
         }},
        {"KIV4", [] { return openWindowReplying(QStringLiteral("frmKiv4Opt"), kOk); }},
        {"IGNORE", ignoreOptions},
        {"RESETFLAGS", resetOptionFlags},
        {"MKHEX",
         [] {
             offerFirmwareScrambling();
             return Reply(kOk);
         }},
        {"WEBUPGRADE",
         [] {
             showWebUpgradeWindow();
             return Reply();
         }},
        {"DECODECAN", [] { return setFlag(gDecodeCanEnabled); }},
        {"SONOS", [] { return setFlag(gAudioControlEnabled); }},
        {"TZ4", timeClockItems},
        {"BREVENT", [] { return openWindowReplying(QStringLiteral("frmBridgeEvents"), Reply()); }},
        {"BRMAP", [] { return openWindowReplying(QStringLiteral("frmBridgeMap"), Reply()); }},
        {"BLINDS", [] { return openWindowReplying(QStringLiteral("frmKVCUB485"), Reply()); }},
    };
    return table;
}

// Carries out a keyword; false when the line is none.
bool runKeyword(const QString& typed, const std::function<void(const QString&)>& setInputLine) {
    const QString line = typed.toUpper();
    for (const Keyword& keyword : keywords()) {
        if (line == QLatin1StringView(keyword.word)) {
            if (const Reply reply = keyword.run())
                setInputLine(*reply);
            return true;
        }
    }
    // The bridge's records are written through a device exchange: during another window's transfer the
    // line is turned away and stays as typed, no failure shown for what was not sent.
    if (line.startsWith(QLatin1StringView("CLOCKADJUST"))) {
        if (!clockTrimOf(line) || !TransferActivity::turnAwayStray())
            setInputLine(adjustBridgeClock(line));
        return true;
    }
    if (line == QLatin1StringView("ERASEBACKUP")) {
        if (TransferActivity::turnAwayStray())
            return true;
        setInputLine(QString());
        setInputLine(eraseBridgeBackup());
        return true;
    }
    return false;
}

// Blanks only, as the console has always trimmed.
QString trimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ')
        ++first;
    while (last > first && text[last - 1] == u' ')
        --last;
    return text.mid(first, last - first);
}

}  // namespace

QString windowNotAvailableReply(const QString& windowName) {
    return QStringLiteral("Window not available: ") + windowName;
}

void runConsoleLine(const QString& typed, const std::function<void(const QString&)>& setInputLine) {
    if (runKeyword(typed, setInputLine))
        return;
    // Turned away during another window's transfer, the line stays in the input line and out of the
    // history, as if Enter had not been pressed.
    if (TransferActivity::turnAwayStray())
        return;
    const QString line = trimBlanks(typed);
    commandHistory().record(line);
    // The line goes out as typed (rewritten only by the two aids): sending what the user types is the
    // console's job.
    sendCommandLine(rewriteConsoleLine(line));
    setInputLine(QString());
    commandHistory().lineSent();
}

}  // namespace kestal
