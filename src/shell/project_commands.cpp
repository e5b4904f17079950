/*
 * Carries out the File menu's project commands. Restoring the defaults checks the factory copy,
 * unloads the windows, copies the file over the working database, then rebuilds the CAN usage and
 * room map before the main window is shown again. Opening a project wraps runLoadData() so that
 * the status panel texts survive it.
 */
#include "project_commands.h"

#include "common/message_box.h"
#include "common/program_state.h"
#include "common/project_database.h"
#include "common/window_registry.h"
#include "database/database_file_check.h"
#include "database/factory_database.h"
#include "database/load_data_window.h"
#include "database/project_copy.h"
#include "database/room_map.h"
#include "database/save_data_window.h"
#include "link/options_window.h"
#include "link/wired_usage.h"
#include "main_window.h"

#include <QPointer>

namespace kestal {

void fileNewClick() {
    const MessageAnswer answer = showMessage(
        QStringLiteral(
            "Revert all values to defaults.  You will loose all the current settings.  Are you sure?"),
        MessageButtons::OkCancel, MessageIcon::Exclamation, QStringLiteral("Warning"));
    if (answer == MessageAnswer::Ok)
        restoreDefaultDatabase();
}

void restoreDefaultDatabase() {
    // Refused before any window lets go of the open project.
    if (const QString problem = factoryCopyProblem(); !problem.isEmpty()) {
        reportDataFileError(factoryDatabasePath(), problem);
        return;
    }
    // Taken before the database is replaced and put back into the options window after it, so the
    // configured port outlives the copy.
    const QString commPort = QString::number(WindowRegistry::instance<OptionsWindow>()->commPortNumber());
    // Stays false while the main window is unloaded and shown again. A new early return below this
    // line would have to set it back to true.
    gConfirmExit = false;
    // The save window serves as the notice to wait, taking no input meanwhile.
    QPointer<SaveDataWindow> notice = WindowRegistry::instance<SaveDataWindow>();
    notice->showWaitNotice();
    // Every window lets go of the database before it is replaced.
    unloadSecondaryForms();
    unloadMainWindow();
    const ProjectCopyResult copy = copyProjectDatabase(factoryDatabasePath(), workingDatabasePath());
    // gDatabasePath changes only when the copy succeeded. After a failure it keeps its former
    // value, and the steps below still run so that the user gets a main window back.
    if (copy.ok) {
        gDatabasePath = workingDatabasePath();
        if (!copy.cautionText.isEmpty())
            showMessage(copy.cautionText, MessageButtons::Ok, MessageIcon::Exclamation,
                        QStringLiteral("File Trouble"));
    } else {
        // Both files named: the factory copy may be the one that is missing.
        showMessage(QStringLiteral("Problem copying databases:\r%1\rFactory copy: '%2'\rData file: '%3'")
                        .arg(copy.errorText, factoryDatabasePath(), workingDatabasePath()),
                    MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("File Trouble"));
    }
    loadCanUsage();
    makeRoomMap();
    WindowRegistry::instance<OptionsWindow>()->setCommPortText(commPort);
    showMainWindow();
    gConfirmExit = true;
    // The QPointer becomes null if the notice window was destroyed in the meantime.
    if (notice)
        notice->endWaitNotice();
}

void fileOpenClick() {
    QString linkName;
    QString linkState;
    if (auto* window = WindowRegistry::loaded<MainWindow>()) {
        linkName = window->statusPanel(1);
        linkState = window->statusPanel(2);
    }
    runLoadData();
    // The window is looked up again because the pointer taken before runLoadData() may belong to a
    // main window that has since been unloaded.
    if (auto* window = WindowRegistry::loaded<MainWindow>()) {
        window->setStatusPanel(1, linkName);
        window->setStatusPanel(2, linkState);
    }
}

void fileSaveClick() {
    WindowRegistry::instance<SaveDataWindow>()->show();
}

}  // namespace kestal
