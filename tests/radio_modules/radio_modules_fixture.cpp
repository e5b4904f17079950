#include "radio_modules_fixture.h"

#include "../database/database_test_support.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "link/link_hooks.h"
#include "link/uploading_dialog.h"
#include "radio_modules_registration.h"
#include "support/stub_windows.h"

#include <QAbstractButton>
#include <QAction>
#include <QPushButton>
#include <QTest>

namespace kestal::test {

RadioModulesFixture::RadioModulesFixture() {
    registerRadioModulesSubsystem();
}

RadioModulesFixture::~RadioModulesFixture() {
    if (watching_)
        linkHooks().setMainWindowEnabled = mainWindowHook_;
    unloadAllWindows();
}

void RadioModulesFixture::loadProgram() {
    loadMainWindow();
    processPendingEvents();
    clearLines();
    env.messages.clear();
}

void RadioModulesFixture::runMenu(const QString& item) {
    QAction* action = menuItem(item);
    ASSERT_NE(action, nullptr) << item.toStdString();
    ASSERT_TRUE(action->isEnabled()) << item.toStdString();
    action->trigger();
    processPendingEvents();
}

QStringList RadioModulesFixture::rows(const QString& sql) const {
    return sqliteRows(defaultDatabase(), sql);
}

void RadioModulesFixture::click(QWidget* window, const QString& button) {
    auto* target = window->findChild<QAbstractButton*>(button);
    ASSERT_NE(target, nullptr) << button.toStdString();
    QTest::mouseClick(target, Qt::LeftButton);
    processPendingEvents();
}

void RadioModulesFixture::watchMainWindow() {
    if (!watching_)
        mainWindowHook_ = linkHooks().setMainWindowEnabled;
    watching_ = true;
    linkHooks().setMainWindowEnabled = [this](bool enabled) {
        mainWindowEnabled.append(enabled);
        if (mainWindowHook_)
            mainWindowHook_(enabled);
    };
}

void RadioModulesFixture::cancelOn(const QString& line) {
    cable.sim.addCommandHandler([line](const QString& received) -> std::optional<QString> {
        if (received.startsWith(line))
            QTest::mouseClick(WindowRegistry::loaded<UploadingDialog>()->findChild<QPushButton*>(
                                  QStringLiteral("CancelButton")),
                              Qt::LeftButton);
        return std::nullopt;
    });
}

}  // namespace kestal::test
