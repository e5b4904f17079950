#pragma once
// The reception desk on a project whose rooms and reception row a test lays down, with the main window
// loaded and the simulated installation behind one of the program's links: a COM port over a pty pair,
// the USB-HID interface over the fake HID transport, or a fake cable link in this process. What the
// desk sends reaches the simulator; what it writes reaches the settings.
#include "link/link.h"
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

// The program's COM port link, counting the bytes the program hands it and takes from it, so a test
// knows when nothing is on its way through the pty pair.
class CountingComLink final : public Link {
  public:
    bool isConnected() const override;
    void sendText(const QByteArray& bytes) override;
    bool collectReceived(QByteArray& received) override;
    bool decodesPartialText() const override;
    void dropPendingOutput() override;
    bool isLost() const override;

    qint64 sentBytes = 0;
    qint64 collectedBytes = 0;
};

class DeskFixture : public MainWindowFixture {
  protected:
    DeskFixture();
    ~DeskFixture() override;

    // A field of the stored reception row, set before the desk reads the settings (SQL value text).
    void setReception(const QString& field, const QString& sqlValue);
    // The rooms (as setRooms) and fields of the reception row at once: one run of sqlite3, not one each.
    void setRoomsAndReception(const QString& columns, const QStringList& rows,
                              const QList<std::pair<QString, QString>>& fields);
    // Unloads every window but the main window and puts the factory project back, so the next case
    // starts afresh; or the copy of a project prepared once for all cases.
    void restoreProject(const QString& preparedCopy = QString());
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
    void clearLines();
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
    // Whether every byte sent on the COM port reached the installation and every byte it answered
    // was taken by the program.
    bool nothingInFlightOnComPort() const;

    sim::SimInstallation* sim_ = nullptr;
    CountingComLink countingComLink_;
    // What the installation heard before its record was cleared, and all it answered.
    qint64 heardBeforeClear_ = 0;
    qint64 transmittedBytes_ = 0;
};

}  // namespace kestal::test
