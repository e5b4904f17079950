#pragma once
// The main window on the simulated installation behind a cable link, with the module service windows
// registered: what they write reaches the simulated modules.
#include "main_window_fixture.h"

#include <QAbstractButton>
#include <QStringList>

namespace kestal::test {

class ServiceWindowsFixture : public MainWindowFixture {
  protected:
    ServiceWindowsFixture();
    ~ServiceWindowsFixture() override;

    // Loads the main window at room `room`, channel entry `channelEntry` ("ALL" is entry 0), and
    // forgets what that sent.
    void loadAt(int room, int channelEntry);
    // The loaded window named `name` and a control of it.
    static QWidget* window(const QString& name);
    template <class W>
    static W* control(const QString& windowName, const QString& name) {
        QWidget* top = window(windowName);
        return top ? top->findChild<W*>(name) : nullptr;
    }
    static void click(const QString& windowName, const QString& button);
    QStringList lines() const { return cable.sim.receivedLines(); }

    SimulatedCable cable;
    // Each time an upload enables or disables the main window.
    QList<bool> mainWindowEnabled;
};

}  // namespace kestal::test
