#pragma once
// A transfer run against the simulated installation as a user lives it: the installation answers
// late, the user's gestures are made as it takes the transfer's lines (inside the transfer's waits),
// and what reached it is told apart: the lines while the transfer ran and those after. Also the
// program's windows and their controls found by name, a window made the active one as the window system
// does on a click on its title bar, and a named button clicked.
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace kestal::sim {
class SimInstallation;
}

namespace kestal::test {

// A loaded window of the program by its name; nullptr when none is loaded.
QWidget* loadedWindow(const QString& name);
// The window made the active one, waiting (boundedly) until the window system says so.
void activateWindowNamed(const QString& name);
// A control of a loaded window, by the window's name and its own; nullptr when either is not there.
template <class W>
W* controlOf(const QString& windowName, const QString& name) {
    QWidget* target = loadedWindow(windowName);
    return target ? target->findChild<W*>(name) : nullptr;
}
// A left click on a named button of a loaded window, as the user's (the test fails without the button).
void clickButtonOf(const QString& windowName, const QString& button);

class TransferRecording {
  public:
    // What reached the installation: while the transfer ran, and after.
    struct Wire {
        QStringList during;
        QStringList after;
        // The gestures not made because the transfer ended first.
        int gesturesLeft = 0;
    };
    // What the user does once the installation has taken `atLine` lines of the transfer.
    struct Gesture {
        int atLine;
        std::function<void()> act;
    };

    // Watches what `installation` receives from now on; it may outlive this.
    explicit TransferRecording(sim::SimInstallation& installation);

    // Starts the transfer with `start` while the installation answers late, makes the gestures as the
    // transfer goes on, and lets everything settle. A line counts as the transfer's while the progress
    // dialog is shown or, for a transfer that shows none (`withoutDialog`), while the transfer runs.
    Wire run(const std::function<void()>& start, const QList<Gesture>& gestures = {},
             bool withoutDialog = false);

  private:
    struct State;
    sim::SimInstallation& installation_;
    std::shared_ptr<State> state_;
};

}  // namespace kestal::test
