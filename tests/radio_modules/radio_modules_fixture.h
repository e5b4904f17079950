#pragma once
// The radio module windows on the default project, with the main window loaded on the simulated
// installation behind a cable link: what they send reaches the simulator, what they store the project.
#include "main_window_fixture.h"

#include <QStringList>

class QWidget;

namespace kestal::test {

class RadioModulesFixture : public MainWindowFixture {
  protected:
    RadioModulesFixture();
    ~RadioModulesFixture() override;

    // Loads the main window and forgets what that sent.
    void loadProgram();
    // Runs a main menu item and lets its window settle.
    void runMenu(const QString& item);
    QStringList lines() const { return cable.sim.receivedLines(); }
    void clearLines() { cable.sim.clearReceived(); }
    QStringList rows(const QString& sql) const;
    void click(QWidget* window, const QString& button);
    // From now on records in mainWindowEnabled each time an upload disables or enables the main window.
    void watchMainWindow();
    // Presses Cancel of "Uploading" as soon as the simulator receives a line starting with `line`.
    void cancelOn(const QString& line);

    SimulatedCable cable;
    QList<bool> mainWindowEnabled;

  private:
    std::function<void(bool)> mainWindowHook_;
    bool watching_ = false;
};

}  // namespace kestal::test
