/*
 * Carries out the main window's menu items through a shared table of functions, the seams, so that
 * this code needs no knowledge of the windows it opens. An item whose function is not set counts
 * as unavailable, and choosing it does nothing. Some items do work of their own first: a warning,
 * a channel reset, the preparation of a window or the choice of a report file.
 */
#include "main_menu_actions.h"

#include "common/file_dialog.h"
#include "common/message_box.h"
#include "common/program_state.h"
#include "main_window_seams.h"

#include <QWidget>

namespace kestal {

namespace {

// Both items open the one volt-free window, so their availability hangs on its own seam and not on
// the menuWindows table.
bool isVoltFreeItem(const QString& itemName) {
    return itemName == QLatin1String("mnuPIR") || itemName == QLatin1String("mnuVoltFree");
}

}  // namespace

// Created empty on the first call and shared by all callers. It is handed out by reference, so a
// function set later takes effect at the next click.
MainWindowSeams& mainWindowSeams() {
    static MainWindowSeams seams;
    return seams;
}

bool isMenuItemAvailable(const QString& itemName) {
    const MainWindowSeams& seams = mainWindowSeams();
    if (isVoltFreeItem(itemName))
        return bool(seams.voltFreeWindow);
    if (itemName == QLatin1String("mnuRoomReport"))
        return bool(seams.roomReport);
    const auto window = seams.menuWindows.constFind(itemName);
    // An entry may exist and still hold no function; calling an empty std::function would throw.
    return window != seams.menuWindows.constEnd() && bool(*window);
}

void showMenuWindow(const QString& itemName) {
    const auto window = mainWindowSeams().menuWindows.constFind(itemName);
    if (window != mainWindowSeams().menuWindows.constEnd() && *window)
        (*window)();
}

// The warning comes until it is once accepted: Cancel returns before the flag is set, so the next
// click asks again.
void profileEditorClick() {
    if (!gProfileWarningShown &&
        showMessage(QStringLiteral("Warning. The Profile Editor is intended for expert users only.\r\n"
                                   "Please ensure you have the correct Room and Channels selected.\r\n"
                                   "Loading inappropriate data can cause the modules to exhibit undesirable "
                                   "behaviour.\r\n"
                                   "IF YOU ARE UNSURE PLEASE DON'T CONTINUE!"),
                    MessageButtons::OkCancel, MessageIcon::Exclamation,
                    QStringLiteral("Uploading Warning")) == MessageAnswer::Cancel)
        return;
    gProfileWarningShown = true;
    showMenuWindow(QStringLiteral("mnuProfile"));
}

void fadeRatesClick() {
    // Set before the window opens, so that a channel left from earlier use is not carried into it.
    gFadeRateChannel = -1;
    showMenuWindow(QStringLiteral("mnuadcon"));
}

// The window is prepared for the role before it is shown, and the refresh comes last, told whether
// the preparation readied the boxes.
void voltFreeClick(VoltFreeRole role) {
    const MainWindowSeams& seams = mainWindowSeams();
    if (!seams.voltFreeWindow)
        return;
    QWidget* window = seams.voltFreeWindow();
    if (!window)
        return;
    const bool boxesReadied = prepareVoltFreeWindow(window, role);
    window->show();
    if (seams.voltFreeRefresh)
        seams.voltFreeRefresh(boxesReadied);
}

void roomReportClick() {
    if (!mainWindowSeams().roomReport)
        return;
    FileDialogRequest request;
    request.filter = QStringLiteral("Formatted Report (Rich Text) (*.rtf);;Spread Sheet (CSV) (*.csv)");
    request.confirmOverwrite = true;
    request.folderKind = QStringLiteral("Room Report");
    // A project named "Hall" is offered "Hall Room Report".
    request.defaultName = gProjectName.isEmpty() ? QStringLiteral("Room Report")
                                                 : gProjectName + QStringLiteral(" Room Report");
    // The name always ends in the extension of its form, so the report takes the form the user chose.
    const FileDialogAnswer answer = showSaveDialog(request);
    if (answer.outcome != FileDialogOutcome::Chosen || answer.path.isEmpty())
        return;
    // A report that could not be written says so, as a save does: no file is left of it.
    const auto report = mainWindowSeams().roomReport;
    // Serves both outcomes: the reason when the report fails, or a remark when it succeeds, which
    // then changes the closing message's icon from Information to Exclamation.
    QString error;
    if (!report(answer.path, &error)) {
        showMessage(QStringLiteral("The room report could not be written to %1:\r%2").arg(answer.path, error),
                    MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("File Trouble"));
        return;
    }
    // Written, but the system did not confirm it will outlast a power loss: said beside the usual words.
    showMessage(QStringLiteral("Report created at:\r") + answer.path +
                    (error.isEmpty() ? QString() : QStringLiteral("\r\r") + error),
                MessageButtons::Ok, error.isEmpty() ? MessageIcon::Information : MessageIcon::Exclamation,
                QStringLiteral("Report Complete"));
}

}  // namespace kestal
