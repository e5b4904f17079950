#pragma once
// The reception desk on a project whose rooms and reception row a test lays down, with the main window
// loaded and the simulated installation behind one of the program's links: a COM port over a pty pair,
// the USB-HID interface over the fake HID transport, or a fake cable link in this process. What the
// desk sends reaches the simulator; what it writes reaches the settings.
#include "main_window_fixture.h"
#include "reception_desk.h"
#include "sim_on_com_port.h"
#include "support/fake_hid_transport.h"

#include <QStringList>
#include <memory>

class QAbstractButton;

namespace kestal::test {

enum class DeskLink { Cable, ComPort, UsbHid };

// The installation behind the USB-HID interface: output reports' text goes to it, its answers come
// back as input reports of up to seven characters.
class SimOnUsbHid {
  public:
    SimOnUsbHid();
    ~SimOnUsbHid();
    bool open();

    FakeHidTransport hid;
    sim::SimInstallation sim;
};

class DeskFixture : public MainWindowFixture {
  protected:
    DeskFixture();
    ~DeskFixture() override;

    // A field of the stored reception row, set before the desk reads the settings (SQL value text).
    void setReception(const QString& field, const QString& sqlValue);
    // Unloads every window but the main window and puts the factory project back, so the next case
    // starts afresh.
    void restoreProject();
    // A file in the graphics folder.
    void putPicture(const QString& name, const QColor& colour);

    // Loads the main window, puts the installation behind the link, shows the desk and forgets what
    // that sent and showed.
    ReceptionDesk* openDesk(DeskLink link = DeskLink::Cable);
    ReceptionDesk* desk() const;
    sim::SimInstallation& installation();

    template <class W>
    W* control(const QString& name) const {
        W* found = desk()->findChild<W*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QStringList lines() const { return sim_->receivedLines(); }
    void clearLines() { sim_->clearReceived(); }
    // Waits until the installation has received `count` lines (they travel through a pty or reports).
    bool waitForLines(int count);
    // Lets the lines and answers on their way arrive and be decoded.
    void settle();

    // As the user does it.
    void chooseRoom(int row);
    void click(const QString& name);
    void chooseChannel(int entry);
    // Presses a slider, moves it to `value` and lets go.
    void dragSlider(int slider, int value);
    QColor buttonColour(int button) const;

    std::unique_ptr<SimulatedCable> cable;
    std::unique_ptr<SimOnComPort> comPort;
    std::unique_ptr<SimOnUsbHid> usbHid;

  private:
    sim::SimInstallation* sim_ = nullptr;
};

}  // namespace kestal::test
