/*
 * Drives the reception desk in tests against a simulated installation and decides when the
 * exchange between the two has come to rest. Opening the desk picks one of three links and keeps a
 * plain pointer to that link's simulator, which the later steps on lines and settling read. Over
 * the COM port, byte counters on both sides are compared. The cable and USB-HID cases watch
 * instead for a round that brings nothing new. Test data goes into the project database as SQL and
 * has to be there before the desk reads it. Clicks and drags run the pending events before they
 * return.
 */
#include "desk_fixture.h"

#include "../database/database_test_support.h"
#include "common/program_state.h"
#include "common/settings.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "link/com_port_link.h"
#include "link/receive_decoder.h"
#include "link/usb_hid_link.h"
#include "password_hash.h"
#include "platform/hid_control.h"
#include "reception_files.h"
#include "reception_mode.h"
#include "reception_registration.h"
#include "shell/fader_slider.h"
#include "support/stub_windows.h"
#include "unlock_window.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace kestal::test {

namespace {

// Upper limit for a single wait, whether for the prompt, for lines or for one COM port round in
// settle().
constexpr int kPromptWaitMs = 2000;
// What the USB-HID interface carries per input report.
constexpr int kReportCharacters = 7;

bool waitForPrompt() {
    return waitFor([] { return gReplyReceived; }, kPromptWaitMs);
}

}  // namespace

SimOnUsbHid::SimOnUsbHid() {
    hid.devices.push_back(FakeHidTransport::kivoInterface());
    // Text reports: byte 0 is 16 × n + 4 for the n characters that follow.
    hid.onWrite = [this](const QByteArray& report) {
        // The unsigned cast keeps the shift below from seeing a negative number. Three characters
        // give 16 × 3 + 4 = 52, or 0x34: the low half 4 marks text, the high half 3 is the length.
        // Reports with another low half are ignored.
        const auto kind = static_cast<uchar>(report.at(0));
        if ((kind & 0x0F) == 4)
            sim.receive(report.mid(1, kind >> 4));
    };
    // The lambda holds `this`, so the object must stay where it was built. `sim` is declared after
    // `hid` and therefore destroyed first, which ends the connection while the report queue still
    // exists.
    QObject::connect(&sim, &sim::SimInstallation::transmit, &sim, [this](const QByteArray& bytes) {
        // An answer of 16 bytes becomes three reports carrying 7, 7 and 2 characters; an empty one
        // adds none.
        for (qsizetype at = 0; at < bytes.size(); at += kReportCharacters) {
            const QByteArray piece = bytes.mid(at, kReportCharacters);
            QByteArray report(8, '\0');
            // Byte 0 is the plain character count here, unlike the output reports. The replacement
            // below swaps equally many bytes, so the report stays 8 bytes long with zeros after a
            // short piece.
            report[0] = static_cast<char>(piece.size());
            report.replace(1, piece.size(), piece);
            hid.inputReports.append(report);
        }
    });
}

SimOnUsbHid::~SimOnUsbHid() {
    // The timer stops before the link is taken down, and both happen while `hid` still exists,
    // since members are destroyed only after this body.
    stopReceiveTimer();
    usbHidLink().control().disconnect();
    gUsbHidConnected = false;
}

bool SimOnUsbHid::open() {
    if (!connectUsbHid())
        return false;
    // Receiving has to run before the prompt is sent, because the wait below ends only when
    // gReplyReceived is set.
    startReceiveTimer(15);
    sim.emitRaw(">");
    return waitForPrompt();
}

bool CountingComLink::isConnected() const {
    return comPortLink().isConnected();
}

void CountingComLink::sendText(const QByteArray& bytes) {
    // Counts what the program hands over, not what has arrived; nothingInFlightOnComPort()
    // compares it with what the simulator heard.
    sentBytes += bytes.size();
    comPortLink().sendText(bytes);
}

bool CountingComLink::collectReceived(QByteArray& received) {
    // The buffer may already hold bytes from earlier, so only its growth counts: from 5 to 12
    // bytes adds 7.
    const qsizetype before = received.size();
    const bool ok = comPortLink().collectReceived(received);
    collectedBytes += received.size() - before;
    return ok;
}

bool CountingComLink::decodesPartialText() const {
    return comPortLink().decodesPartialText();
}

void CountingComLink::dropPendingOutput() {
    comPortLink().dropPendingOutput();
}

bool CountingComLink::isLost() const {
    return comPortLink().isLost();
}

DeskFixture::DeskFixture() {
    registerReceptionSubsystem();
    // Storing the settings hashes the password: what opens the desk is tested elsewhere, not its cost.
    setSetting(QString::fromLatin1(kPasswordHashIterationsSetting), kMinimumPasswordHashIterations);
}

DeskFixture::~DeskFixture() {
    // Windows go first, while the link objects and the simulator they may still use are alive.
    unloadAllWindows();
    // The counting link is a member and dies with the fixture, so the program gets its own COM
    // port link back before that.
    if (comPort)
        installLink(LinkKind::ComPort, &comPortLink());
    receptionDeskUpdate() = nullptr;
    unlockMainWindowOpener() = nullptr;
    gCurrentScene = 0;
}

namespace {

// The value is pasted in as SQL, so a text needs its own quotes, as in 'abc'. Only the row with
// the lowest rowid changes; in an empty table the subquery yields NULL and nothing is updated.
QString receptionUpdate(const QString& field, const QString& sqlValue) {
    return QStringLiteral("UPDATE reception SET %1 = %2 WHERE rowid = (SELECT min(rowid) FROM reception);\n")
        .arg(field, sqlValue);
}

}  // namespace

void DeskFixture::setReception(const QString& field, const QString& sqlValue) {
    runSqliteScript(defaultDatabase(), receptionUpdate(field, sqlValue));
}

void DeskFixture::setRoomsAndReception(const QString& columns, const QStringList& rows,
                                       const QList<std::pair<QString, QString>>& fields) {
    // All statements share one transaction. Existing rooms are deleted first, so an empty `rows`
    // leaves the table empty.
    QString script = QStringLiteral("BEGIN;\nDELETE FROM Rooms;\n");
    for (const QString& row : rows)
        script += QStringLiteral("INSERT INTO Rooms (%1) VALUES (%2);\n").arg(columns, row);
    for (const auto& [field, sqlValue] : fields)
        script += receptionUpdate(field, sqlValue);
    script += QStringLiteral("COMMIT;\n");
    runSqliteScript(defaultDatabase(), script);
}

void DeskFixture::restoreProject(const QString& preparedCopy) {
    // The windows go without closing, so the settings window stores nothing (storing hashes the
    // factory password, which takes long). The main window stays.
    for (QWidget* window : WindowRegistry::loadedWindows()) {
        if (window == mainWindow())
            continue;
        // Taken out of the registry before deletion, so that it holds no pointer to a deleted
        // window.
        WindowRegistry::forget(window);
        delete window;
    }
    // QFile::copy does not overwrite an existing file, so the old database has to go first.
    QFile::remove(defaultDatabase());
    QFile::copy(preparedCopy.isEmpty() ? QStringLiteral(KESTAL_FACTORY_DATABASE) : preparedCopy,
                defaultDatabase());
    // A copy takes over the permissions of its source, so a read-only factory file would otherwise
    // give a database that cannot be written.
    QFile::setPermissions(defaultDatabase(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void DeskFixture::putPicture(const QString& name, const QColor& colour) {
    // Saving an image does not create missing folders.
    QDir().mkpath(receptionGraphicsFolder());
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(colour);
    // Saved as PNG whatever the name says: the reader tells the format by the content.
    ASSERT_TRUE(picture.save(QDir(receptionGraphicsFolder()).filePath(name), "PNG"));
}

ReceptionDesk* DeskFixture::openDesk(DeskLink link) {
    if (!mainWindow())
        loadMainWindow();
    switch (link) {
        case DeskLink::Cable:
            cable = std::make_unique<SimulatedCable>();
            sim_ = &cable->sim;
            break;
        case DeskLink::ComPort:
            comPort = std::make_unique<SimOnComPort>(env);
            sim_ = &comPort->sim;
            // The counting link and the counter on `transmit` are both in place before open(), so
            // the opening exchange is counted on both sides and the totals can match later.
            installLink(LinkKind::ComPort, &countingComLink_);
            QObject::connect(sim_, &sim::SimInstallation::transmit, sim_,
                             [this](const QByteArray& bytes) { transmittedBytes_ += bytes.size(); });
            EXPECT_TRUE(comPort->open());
            break;
        case DeskLink::UsbHid:
            usbHid = std::make_unique<SimOnUsbHid>();
            sim_ = &usbHid->sim;
            EXPECT_TRUE(usbHid->open());
            break;
    }
    ReceptionDesk* shown = showReceptionDesk();
    // The result is not checked: without focus after a second the test goes on.
    waitFor([shown] { return QGuiApplication::focusWindow() == shown->windowHandle(); }, 1000);
    settle();
    // Clearing comes after settle(), otherwise late start-up lines would show up in the test's own
    // lines.
    clearLines();
    env.messages.clear();
    return shown;
}

ReceptionDesk* DeskFixture::desk() const {
    return WindowRegistry::loaded<ReceptionDesk>();
}

// Valid only after openDesk(); until then the pointer is null.
sim::SimInstallation& DeskFixture::installation() {
    return *sim_;
}

// Counts from the last clearLines(), and more lines than asked for also satisfy it.
bool DeskFixture::waitForLines(int count) {
    return waitFor([this, count] { return lines().size() >= count; }, kPromptWaitMs);
}

void DeskFixture::clearLines() {
    // The byte total is carried over because sentBytes is never reset: 40 bytes heard before
    // clearing and 12 after it still match 52 sent.
    heardBeforeClear_ += sim_->received().size();
    sim_->clearReceived();
}

bool DeskFixture::nothingInFlightOnComPort() const {
    return countingComLink_.sentBytes == heardBeforeClear_ + sim_->received().size() &&
           countingComLink_.collectedBytes == transmittedBytes_;
}

// Each link has its own test for rest. After 20 rounds the function returns without reporting that
// traffic was still moving.
void DeskFixture::settle() {
    constexpr int kMostRounds = 20;
    if (comPort) {
        // The pty pair is real input and output: wait for exactly what is on its way, which ends as
        // soon as it arrived instead of after an idle grace of real time per round.
        for (int round = 0; round < kMostRounds; ++round) {
            const qint64 sentBefore = countingComLink_.sentBytes;
            waitFor([this] { return nothingInFlightOnComPort(); }, kPromptWaitMs);
            processPendingEvents();
            // Handling an answer can make the desk send again, so a round counts as quiet only if
            // processing the events sent nothing new.
            if (countingComLink_.sentBytes == sentBefore && nothingInFlightOnComPort())
                return;
        }
        return;
    }
    if (cable) {
        // The cable's installation answers within the same round of events: what is on its way is in
        // the link's queue or the posted events, and no real idle time needs to pass.
        for (int round = 0; round < kMostRounds; ++round) {
            const qsizetype before = sim_->received().size();
            processPendingEvents();
            if (sim_->received().size() == before && cable->link.incoming.isEmpty())
                return;
        }
        return;
    }
    for (int round = 0; round < kMostRounds; ++round) {
        const qsizetype before = sim_->received().size();
        // Nothing is awaited: this lets one idle grace period of real time pass.
        waitFor([] { return false; }, 1);
        // Reports still queued mean answers the program has not taken yet, even when the simulator
        // heard nothing new.
        const bool repliesDecoded = !usbHid || usbHid->hid.inputReports.isEmpty();
        if (sim_->received().size() == before && repliesDecoded)
            return;
    }
}

void DeskFixture::chooseRoom(int row) {
    QTableView* view = control<QTableView>(QStringLiteral("DBGrid1Rows"));
    // visualRect() gives viewport coordinates, so the click goes to the viewport and not to the
    // view itself.
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    processPendingEvents();
}

void DeskFixture::click(const QString& name) {
    auto* button = control<QAbstractButton>(name);
    // On failure this leaves only click(); the calling test carries on.
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    processPendingEvents();
}

void DeskFixture::chooseChannel(int entry) {
    auto* list = control<QListWidget>(QStringLiteral("LstChannel"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(entry)).center());
    processPendingEvents();
}

void DeskFixture::dragSlider(int slider, int value) {
    auto* target = control<FaderSlider>(QStringLiteral("Slider1_%1").arg(slider));
    QTest::mousePress(target, Qt::LeftButton);
    // The value changes between press and release, so the slider is held down while it moves, as
    // in a real drag.
    target->setValue(value);
    QTest::mouseRelease(target, Qt::LeftButton);
    processPendingEvents();
}

QColor DeskFixture::buttonColour(int button) const {
    // Reads the colour set in the button's palette, not the pixels drawn.
    return control<QPushButton>(QStringLiteral("Command3_%1").arg(button))->palette().color(QPalette::Button);
}

}  // namespace kestal::test
