/*
 * Builds the password window and acts on the entry. The button and the Enter key both lead to
 * command1Click, which asks entryOpensDesk and either reports the refusal and stays open, or runs
 * the opener, shows the reception mode and hides the window.
 */
#include "unlock_window.h"

#include "common/message_box.h"
#include "common/twips.h"
#include "common/twips_placement.h"
#include "reception_mode.h"
#include "unlock_check.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kestal {

UnlockWindow::UnlockWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmUnlock"));
    setWindowTitle(QStringLiteral("Unlock"));
    auto* label1 = new QLabel(QStringLiteral("Enter Unlock Password"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    placeInTwips(label1, 120, 120, 3960, 285);
    text1_ = new QLineEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setEchoMode(QLineEdit::Password);
    placeInTwips(text1_, 120, 480, 2640, 315);
    label1->setBuddy(text1_);
    auto* command1 = new QPushButton(QStringLiteral("Unlock"), this);
    command1->setObjectName(QStringLiteral("Command1"));
    placeInTwips(command1, 2880, 465, 1200, 345);
    connect(command1, &QPushButton::clicked, this, &UnlockWindow::command1Click);
    connect(text1_, &QLineEdit::returnPressed, this, &UnlockWindow::command1Click);
    setFixedSize(twipsToPixels(4200), twipsToPixels(960));
}

// The window is hidden rather than closed after use, so the last entry would still be in the box
// if it were not cleared here.
void UnlockWindow::showEvent(QShowEvent* event) {
    text1_->clear();
    text1_->setFocus();
    QWidget::showEvent(event);
}

void UnlockWindow::command1Click() {
    if (!entryOpensDesk(receptionSettings(), text1_->text())) {
        // A damaged hash would answer every entry as wrong: it is said as damage instead.
        if (const QString damage = unlockDamage(receptionSettings()); !damage.isEmpty())
            showMessage(damage, MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Unlock"));
        else
            showMessage(QStringLiteral("Wrong Password"), MessageButtons::Ok, MessageIcon::Exclamation,
                        QStringLiteral("Unlock"));
        return;
    }
    // The opener may be unset, and calling an empty std::function throws.
    if (unlockMainWindowOpener())
        unlockMainWindowOpener()();
    showReceptionMode();
    hide();
}

// The static is created at the first call and returned by reference, so what a caller assigns
// stays in force for later unlocks.
std::function<void()>& unlockMainWindowOpener() {
    static std::function<void()> opener;
    return opener;
}

}  // namespace kestal
