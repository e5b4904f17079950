/*
 * Switches the program to another project file in a fixed order: choose, test and upgrade, unload
 * the windows, change the path, then reload. Until the test succeeds the open project stays as it
 * was, and leaving early only hides this window. The COM port is read before the switch and put
 * back after it.
 */
#include "load_data_window.h"

#include "common/file_dialog.h"
#include "common/program_state.h"
#include "common/project_database.h"
#include "common/window_registry.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/options_window.h"
#include "link/wired_usage.h"
#include "project_open.h"
#include "room_map.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace kestal {

namespace {

FileDialogRequest openDialogRequest() {
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.filter = QStringLiteral("Kivo Database Files (*.kvd)");
    request.folder = QFileInfo(gDatabasePath).absolutePath();
    request.fileMustExist = true;
    return request;
}

}  // namespace

LoadDataWindow::LoadDataWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LoadData"));
    setWindowTitle(QStringLiteral("Load Datafile"));
    label1_ = new QLabel(QStringLiteral("Please wait while the application initialises."), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setAlignment(Qt::AlignCenter);
    QFont font = label1_->font();
    font.setPointSize(font.pointSize() * 2);
    label1_->setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label1_);
}

void LoadDataWindow::openProject() {
    hide();
    // The COM port of the project being left, carried over into the one opened.
    gCommPortNumber = WindowRegistry::instance<OptionsWindow>()->commPortNumber();

    const FileDialogAnswer answer = showFileDialog(openDialogRequest());
    if (answer.outcome != FileDialogOutcome::Chosen)
        return;
    setEnabled(false);
    show();
    // The window can be destroyed during the calls below, so it is tracked here and tested before
    // its members are used again.
    QPointer<LoadDataWindow> self(this);
    // The file is checked and upgraded before anything lets go of the open project.
    const bool usable = prepareProjectToOpen(answer.path);
    if (!self)
        return;
    if (!usable) {
        hide();
        setEnabled(true);
        return;
    }

    gConfirmExit = false;
    unloadSecondaryForms();
    // Windows such as EventsGridWindow take this path when they are built, so it changes after the
    // old windows are unloaded and before the main window is reloaded.
    gDatabasePath = answer.path;
    WindowRegistry::instance<OptionsWindow>()->setCommPortText(QString::number(gCommPortNumber));
    loadCanUsage();
    makeRoomMap();
    callHook(linkHooks().reloadMainWindow);
    // Set back before the test of `self`, so it is restored even when this window is gone.
    gConfirmExit = true;
    if (!self)
        return;
    hide();
    setEnabled(true);
}

void runLoadData() {
    QPointer<LoadDataWindow> window = WindowRegistry::instance<LoadDataWindow>();
    window->openProject();
    // The pointer is null when the open has already destroyed the window, and nothing is left to
    // unload.
    if (window)
        WindowRegistry::unload(window);
}

}  // namespace kestal
