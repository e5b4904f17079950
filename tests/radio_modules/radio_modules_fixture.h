#pragma once
// The radio module windows on the default project, with the main window loaded on the simulated
// installation behind a cable link: what they send reaches the simulator, what they store the project.
#include "main_window_fixture.h"
#include "sim_on_com_port.h"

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

// The same with the installation behind the program's COM port, the far end of a pty, instead of the
// cable: what the windows send goes through the serial link code.
class RadioModulesOverPty : public RadioModulesFixture {
  protected:
    // The cable's fake link stays disconnected: the COM port carries the lines.
    void SetUp() override { gFtdiConnected = false; }
    // Loads the main window, opens the COM port and forgets what was sent.
    bool loadProgramOnComPort();

    sim::SimInstallation& sim() { return comPort.sim; }
    // What reached the installation once `expected` could have (unanswered lines arrive in their own
    // time); with nothing expected, after one idle grace.
    QString sent(const QString& expected = QString());
    void expectSent(const QString& expected) { EXPECT_EQ(sent(expected), expected); }
    QStringList lines();
    void clearLines();
    // Every "add:"/"dat:" pair received, as "address=value".
    QStringList writes();
    // The byte at `address` of the module the interface addresses now.
    int memory(int address) {
        return sim().moduleMemory(sim().currentRoom(), sim().currentChannel(), address);
    }

    SimOnComPort comPort{env};
};

}  // namespace kestal::test
