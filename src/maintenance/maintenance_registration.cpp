/*
 * Plugs the maintenance functions into the rest of the program by filling shared tables and hooks:
 * menu entries, window openers by name, link callbacks and the firmware upgrade paths. Nothing is
 * started or shown here; the work happens when the main window, the link or the download client
 * calls what was stored.
 */
#include "maintenance_registration.h"

#include "bootloader_callers.h"
#include "bridge_upgrade.h"
#include "common/window_registry.h"
#include "diagnostic_console.h"
#include "diagnostic_log.h"
#include "diagnostic_window.h"
#include "download_client.h"
#include "firmware_upgrade_paths.h"
#include "link/console_echo.h"
#include "link/link_hooks.h"
#include "link/tools_window.h"
#include "main_window_seams.h"
#include "serial_boot_loader_upgrade.h"
#include "service_windows.h"
#include "tools_downloads.h"
#include "version_check.h"
#include "web_upgrade_window.h"
#include "wired_upgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

namespace kestal {

void registerMaintenanceSubsystem() {
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuCheckUpdate"), [] { checkLatest(true, false); });
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuDiag"), showDiagnosticWindow);
    setWebUpgradeOpener(showWebUpgradeWindow);
    WindowRegistry::setOpener(QStringLiteral("frmWebUpgrade"), showWebUpgradeWindow);
    WindowRegistry::setOpener(QStringLiteral("Diagnostic"), showDiagnosticWindow);

    LinkHooks& hooks = linkHooks();
    hooks.getUpdateClicked = getUpdateClicked;
    hooks.getLatestVersionClicked = getLatestVersionClicked;
    hooks.upgradeClicked = developerUpgradeClicked;
    // A successful write ends here. On failure the path and reason are put into the note at once,
    // while the log still holds them for this failure.
    hooks.writeTrafficLog = [](const QByteArray& bytes) {
        if (diagnosticLog().write(bytes))
            return;
        // Told in the console once the traffic that met the failure has been shown.
        const QString note =
            QStringLiteral(" [the log file %1 could not be written (%2): logging has stopped]")
                .arg(QDir::toNativeSeparators(diagnosticLog().path()), diagnosticLog().failure());
        // The zero delay queues the append behind the running code. The note is captured by value
        // because the hook has returned by then.
        QTimer::singleShot(0, qApp, [note] { consoleEcho().append(note); });
    };
    // Text already echoed to the console is kept; the greeting goes only into an empty one.
    if (consoleEcho().text().isEmpty())
        consoleEcho().setText(kConsoleGreeting);
    // The tools window is looked up at each call and not created, so progress text is dropped
    // while it is not loaded.
    setToolsProgressDisplay([](const QString& text) {
        if (auto* tools = WindowRegistry::loaded<ToolsWindow>())
            tools->setProgressText(text);
    });
    // The download client's progress goes to the web upgrade window while it is shown.
    QObject::disconnect(&toolsDownloadClient(), &DownloadClient::progress, nullptr, nullptr);
    // The disconnect above removes every receiver of this signal, so registering again does not
    // add a second one. The connection has no context object, hence the window is looked up at
    // each signal instead of being captured.
    QObject::connect(&toolsDownloadClient(), &DownloadClient::progress, [] {
        auto* window = WindowRegistry::loaded<WebUpgradeWindow>();
        if (window && window->isVisible())
            window->updateProgerss();
    });
    mainWindowSeams().showUpgradeAll = showFirmwareUpgradeAll;
    // The three functions are taken by position: bridge, serial boot loader, wired devices.
    firmwareUpgradePaths() = {upgradeBridge, upgradeSerialBootLoader, upgradeWiredDevices};
    registerServiceWindows();
}

}  // namespace kestal
