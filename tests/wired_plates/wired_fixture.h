#pragma once
// A project with wired devices on the simulated bus: the factory project database in a temporary
// program folder, the usage tables cleared, and the simulated installation in this process (or at the
// far end of a pty) with a wall plate (UID 100, room 4, device 1) on its bus.
#include "clone_plate_window.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "link/sim_in_process.h"
#include "link/sim_over_pty.h"
#include "sim_wired_bus.h"
#include "wired_setup_window.h"

#include <QGuiApplication>
#include <QWindow>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kestal::test {

// The UID of the factory project's link unit in every test's project: the highest, which no test types.
inline constexpr int kFactoryLinkUnitUid = 2046;

// The project of a test: a copy of the factory database, open as gDatabasePath.
class WiredProject {
  public:
    explicit WiredProject(const QTemporaryDir& programFolder);
    ~WiredProject();

    QString database() const { return database_; }
    // Replaces the rows of canPlate: each "uid|room|device|name|options|map".
    void setPlates(const QStringList& rows) const;
    // The rows of a query by the sqlite3 program.
    QStringList rows(const QString& sql) const;

  private:
    QString database_;
};

// The assign-address messages (0x21) among what went on the bus, in order.
QList<QByteArray> assignMessages(const QList<QByteArray>& messages);

// Texts typed into the UID, room or device box of New Device or Clone Plate that are not one whole
// number of the box's range (text after the number, a fraction, nothing), with the message refusing each.
struct RefusedAddressBox {
    const char* box;
    const char* typed;
    QString message;
};
QList<RefusedAddressBox> refusedAddressBoxes();

// A wired setup window shown and activated, once its targeting ran.
template <class W>
W* openWiredWindow() {
    auto* window = WindowRegistry::instance<W>();
    window->show();
    window->activateWindow();
    waitFor([window] { return QGuiApplication::focusWindow() == window->windowHandle(); }, 1000);
    waitFor([window] { return window->editorReady(); }, 5000);
    processPendingEvents();
    return window;
}

// What the tests do with the wall-plate window.
struct PlateWindowDriver {
    // The window shown and activated (so its targeting runs).
    static CanPlateSetup* open();
    static void click(QWidget* window, const char* name);
    template <class W>
    static W* child(QWidget* window, const char* name) {
        return window->findChild<W*>(QString::fromLatin1(name));
    }
    static void selectLine(CanPlateSetup* window, int line);
    // The window's Clone button clicked; the dialog it opened.
    static ClonePlateWindow* clickClone(CanPlateSetup* window);
    // A new wall plate (UID 500, room 1, device 50) joins `bus` and announces setup mode; the dialog
    // takes it and enables its Add.
    static void announceNewPlate(sim::SimWiredBus& bus, ClonePlateWindow* dialog);
};

class WiredFixture : public SimInProcess {
  protected:
    WiredFixture();
    ~WiredFixture() override;

    WiredProject project;
    sim::SimWiredBus bus{sim};
};

class WiredOverPty : public SimOverPty {
  protected:
    WiredOverPty();
    ~WiredOverPty() override;
    void SetUp() override;

    WiredProject project;
    sim::SimWiredBus bus{sim};
};

// Memory bytes that tell their places apart: byte i is (7 i + seed) modulo 256.
inline QByteArray mapPattern(int count, int seed) {
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i)
        bytes[i] = char((i * 7 + seed) & 0xFF);
    return bytes;
}

inline QString hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// A name as a device keeps it: 16 bytes, here ended by zero bytes.
inline QByteArray deviceName(const char* name) {
    QByteArray bytes(name);
    bytes.append(16 - bytes.size(), '\0');
    return bytes;
}

}  // namespace kestal::test
