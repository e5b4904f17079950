#pragma once
// A fresh program around the main window: a temporary program folder whose default project and
// factory copy are the factory database, every COM port pointing at nothing, the main window's,
// Communication window's and program end's hooks registered, recorded message boxes and file dialogs.
// A simulated installation can be put behind the hand-held remote's cable link.
#include "link/link_state.h"
#include "main_window.h"
#include "sim_installation.h"
#include "support/fake_link.h"
#include "support/link_test_environment.h"
#include "support/recording_file_dialogs.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <QVariant>

class QAction;

namespace kestal::test {

// The simulated installation behind a fake cable link: the real command channel and decoder.
class SimulatedCable {
  public:
    SimulatedCable();
    ~SimulatedCable();

    FakeLink link{&gFtdiConnected};
    sim::SimInstallation sim;
};

class MainWindowFixture : public ::testing::Test {
  protected:
    MainWindowFixture();
    ~MainWindowFixture() override;

    QString programFile(const QString& name) const;
    QString defaultDatabase() const;
    QString factoryDatabase() const;
    // A project file in the program folder, copied from the factory database.
    QString projectFile(const QString& name) const;
    // The project's settings row (table Config) of `database` (the default one when empty).
    void setConfig(const QString& column, const QVariant& value, const QString& database = QString());
    QVariant config(const QString& column, const QString& database = QString()) const;
    // Replaces the rooms of the default project: each row a list of SQL values for `columns`.
    void setRooms(const QString& columns, const QStringList& rows);

    // The program's seam: loads the main window and shows it; then lets the activation events run.
    MainWindow* loadMainWindow();
    MainWindow* mainWindow() const;
    // A menu item of the main window, by its name.
    QAction* menuItem(const QString& name) const;
    // Opens the menu bar's menu and the submenus of `path` (menu item names, the item last) with the
    // mouse and clicks the item, as a user does; then lets the windows settle.
    void clickMenu(const QStringList& path);
    // Keys typed as a user does: each press goes to the widget that has the keyboard (an open menu,
    // else the focused widget), and so does its release, which may be another one by then.
    static void typeKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Tabs (Shift+Tab backwards) from the focused control through `window` until the focus is back
    // there; the controls the focus went through, in order.
    static QStringList tabAround(QWidget* window, bool backwards = false);
    // The names of the loaded windows, sorted.
    static QStringList loadedWindowNames();
    // The main window's room box typed anew with `text` and not left: the user switches to `next` as
    // the window system does on a click on its title bar. The box keeps the text and the focus.
    void retypeMainRoomBoxAndSwitchTo(const QString& text, QWidget* next);

    LinkTestEnvironment env;
    RecordingFileDialogs dialogs;
};

}  // namespace kestal::test
