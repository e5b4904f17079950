#pragma once
// The room editor on a project whose Rooms rows a test lays down, with the main window loaded on the
// simulated installation behind a cable link: what the editor sends reaches the simulator, what it
// writes reaches the project file.
#include "channel_window.h"
#include "main_window_fixture.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QListWidget;

namespace kestal::test {

class ChannelWindowFixture : public MainWindowFixture {
  protected:
    ChannelWindowFixture();
    ~ChannelWindowFixture() override;

    // Loads the main window and the room editor, shows the editor, and forgets what loading sent and
    // showed.
    rooms::ChannelWindow* open();
    rooms::ChannelWindow* channel() const;

    template <class W>
    W* control(const QString& name) const {
        return channel()->findChild<W*>(name);
    }
    QLineEdit* box(const QString& name) const;
    QStringList lines() const { return cable.sim.receivedLines(); }
    void clearLines() { cable.sim.clearReceived(); }
    // One row per query result, values joined by "|".
    QStringList rows(const QString& sql) const;

    // As the user does it.
    void click(const QString& button);
    void clickEntry(QListWidget* list, int row);
    void choose(const QString& comboName, int index);
    void releaseSlider(int channel, int value);
    // Moves the focus from one control to another as a user's Tab would.
    void moveFocus(QWidget* from, QWidget* to);
    void activate();
    // From now on records in mainWindowEnabled each time an upload disables or enables the main window.
    void watchMainWindow();

    SimulatedCable cable;
    QList<bool> mainWindowEnabled;

  private:
    std::optional<std::function<void(bool)>> mainWindowHook_;
};

}  // namespace kestal::test
