/*
 * Asks for a target file, copies the open project there and reloads the main window on the old or
 * the new project. command1Click drives the whole sequence, with this window serving as the wait
 * notice from before the copy until the reload is over. The project in use is the global
 * gDatabasePath, which changes only when the copy succeeded and the second button was used.
 */
#include "save_data_window.h"

#include "common/file_dialog.h"
#include "common/message_box.h"
#include "common/program_state.h"
#include "common/project_database.h"
#include "common/window_registry.h"
#include "link/link_hooks.h"
#include "project_copy.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace kestal {

namespace {

FileDialogRequest saveDialogRequest() {
    FileDialogRequest request;
    request.filter = QStringLiteral("KIVO Database Files (*.kvd)");
    request.folder = QFileInfo(gDatabasePath).absolutePath();
    request.confirmOverwrite = true;
    return request;
}

// Without a target, as when the file dialog itself failed, the line naming the data file is left
// out.
void reportCopyProblem(const QString& description, const QString& target = QString()) {
    const QString file = target.isEmpty() ? QString() : QStringLiteral("\rData file: '%1'").arg(target);
    showMessage(QStringLiteral("Problem copying databases:\r") + description + file, MessageButtons::Ok,
                MessageIcon::Critical, QStringLiteral("File Trouble"));
}

}  // namespace

SaveDataWindow::SaveDataWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SaveData"));
    setWindowTitle(QStringLiteral("Save Database"));
    command1_[kSaveCopy] = new QPushButton(QStringLiteral("Save a Copy"), this);
    command1_[kSaveCopy]->setToolTip(
        QStringLiteral("Save a copy of the current file and continue to edit the current file"));
    command1_[kSaveAndEdit] = new QPushButton(QStringLiteral("Save and edit"), this);
    command1_[kSaveAndEdit]->setToolTip(
        QStringLiteral("save the current file to a new name and edit the new file"));
    label1_ = new QLabel(
        QStringLiteral("Save a copy of the current database and continue to edit the current database."),
        this);
    label2_ = new QLabel(
        QStringLiteral("Save a copy of the current databse and open the new database for editing"), this);
    label3_ = new QLabel(QStringLiteral("Please wait while the application initializes."), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label2_->setObjectName(QStringLiteral("Label2"));
    label3_->setObjectName(QStringLiteral("Label3"));
    label1_->setWordWrap(true);
    label2_->setWordWrap(true);
    label3_->setAlignment(Qt::AlignCenter);
    label3_->hide();

    auto* layout = new QGridLayout(this);
    // The index is at once the slot in command1_, the suffix of the object name and the grid row,
    // so label1_ and label2_ line up with their buttons by using the same constants.
    for (int index : {kSaveCopy, kSaveAndEdit}) {
        command1_[index]->setObjectName(QStringLiteral("Command1_%1").arg(index));
        layout->addWidget(command1_[index], index, 0);
        connect(command1_[index], &QPushButton::clicked, this, [this, index] { command1Click(index); });
    }
    layout->addWidget(label1_, kSaveCopy, 1);
    layout->addWidget(label2_, kSaveAndEdit, 1);
    layout->addWidget(label3_, 2, 0, 1, 2);
}

void SaveDataWindow::command1Click(int index) {
    // A name without an extension gets ".kvd"; another extension is refused.
    const FileDialogAnswer answer = showSaveDialog(saveDialogRequest());
    if (answer.outcome == FileDialogOutcome::Failed)
        reportCopyProblem(answer.errorText);
    // Catches a cancelled dialog and the failure just reported. Up to here no window or global has
    // been touched, so leaving needs no cleanup.
    if (answer.outcome != FileDialogOutcome::Chosen)
        return;
    const QString& target = answer.path;

    // Stays false until the reload hook has returned; each path from here on must reach the line
    // that sets it to true again.
    gConfirmExit = false;
    showWaitNotice();
    unloadSecondaryForms();
    WindowRegistry::unload(WindowRegistry::byName(QStringLiteral("Tools")));
    // A failed copy doesn't return early: the secondary forms and Tools are already unloaded, so
    // the reload below runs in either case, then with gDatabasePath unchanged. On success the path
    // is switched before the hook is called, so that code reading it during the reload gets the
    // copy's name.
    const ProjectCopyResult copy = copyProjectDatabase(gDatabasePath, target);
    if (!copy.ok)
        reportCopyProblem(copy.errorText, target);
    else if (index == kSaveAndEdit)
        gDatabasePath = target;
    // The copy is whole under its name; only its lasting through a power loss is in doubt.
    if (copy.ok && !copy.cautionText.isEmpty())
        showMessage(copy.cautionText, MessageButtons::Ok, MessageIcon::Exclamation,
                    QStringLiteral("File Trouble"));
    // The reload may destroy this window. The guarded pointer turns null then, and no member may
    // be used after the hook without testing it; gConfirmExit is a global and can be set
    // regardless.
    QPointer<SaveDataWindow> self(this);
    callHook(linkHooks().reloadMainWindow);
    gConfirmExit = true;
    if (self)
        endWaitNotice();
}

void SaveDataWindow::showWaitNotice() {
    show();
    label3_->show();
    for (QPushButton* button : command1_)
        button->hide();
    // Disabling the window disables its children too, so no second save can be started from it by
    // mouse or keyboard during the wait.
    setEnabled(false);
}

void SaveDataWindow::endWaitNotice() {
    // Hidden first, so the buttons don't reappear on screen for a moment. The rest undoes
    // showWaitNotice, since the same window object is shown again for the next save and would
    // otherwise come up disabled and without buttons.
    hide();
    for (QPushButton* button : command1_)
        button->show();
    label3_->hide();
    setEnabled(true);
}

}  // namespace kestal
