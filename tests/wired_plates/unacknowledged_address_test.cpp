// Giving a device its address when the bus cannot take it: the serial cable pulled out (the pty pair
// gone), an interface that says nothing, or one whose answer to the address message is not its "OK" (it
// refuses the line, or says nothing while a device's status line comes in). Clone, Replace Missing Plate
// and commissioning say that the address was not acknowledged, store no row and mark nothing in use, and
// their dialog stays open for another try.
#include "commissioning.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "link/wired_usage.h"
#include "new_can_window.h"
#include "wired_fixture.h"
#include "wired_plates_registration.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace kestal;
using namespace kestal::test;

namespace {

const QString kPlateMap = QString(960, QLatin1Char('0'));

QString notAcknowledged(const QString& nothingDone) {
    return QStringLiteral(
               "The interface did not acknowledge the address message, so the device may not have its "
               "new address.  %1  Check the link and try again.")
        .arg(nothingDone);
}

// How the bus goes away before the user's click. A silent interface may still have put the message on
// the bus: only a pulled cable is sure to leave the devices as they were.
enum class LostBus { PulledCable, SilentInterface, RefusedMessage, StatusLineForAnswer };

QString nameOf(LostBus lost) {
    switch (lost) {
        case LostBus::PulledCable:
            return QStringLiteral("PulledCable");
        case LostBus::SilentInterface:
            return QStringLiteral("SilentInterface");
        case LostBus::RefusedMessage:
            return QStringLiteral("RefusedMessage");
        case LostBus::StatusLineForAnswer:
            break;
    }
    return QStringLiteral("StatusLineForAnswer");
}

void PrintTo(LostBus lost, std::ostream* os) {
    *os << nameOf(lost).toStdString();
}

}  // namespace

class UnacknowledgedAddressTest : public WiredOverPty, public ::testing::WithParamInterface<LostBus> {
  protected:
    UnacknowledgedAddressTest() { registerWiredPlatesSubsystem(); }

    // The bus goes away; what goes on it from now on is recorded afresh.
    void loseBus() {
        switch (GetParam()) {
            case LostBus::PulledCable:
                pullCable();
                break;
            case LostBus::SilentInterface:
                sim.setFault(sim::Fault::Silence);
                break;
            case LostBus::RefusedMessage:
                bus.answerMessagesWith(QStringLiteral("Error"));
                break;
            case LostBus::StatusLineForAnswer:
                bus.answerMessagesWith(QStringLiteral("<4:1:3"));
                break;
        }
        bus.clearMessages();
        env.messages.clear();
    }
    // Add of the clone dialog in `mode`, once the new plate announced itself and the bus went away.
    ClonePlateWindow* cloneWithoutBus(const char* modeButton) {
        plates = PlateWindowDriver::open();
        ClonePlateWindow* dialog = PlateWindowDriver::clickClone(plates);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return nullptr;
        EXPECT_TRUE(PlateWindowDriver::child<QRadioButton>(dialog, modeButton)->isChecked());
        PlateWindowDriver::click(dialog, "cmdNext");
        PlateWindowDriver::announceNewPlate(bus, dialog);
        loseBus();
        PlateWindowDriver::click(dialog, "cmdAdd");
        processPendingEvents();
        return dialog;
    }
    QStringList plateRows() const {
        return project.rows(QStringLiteral("SELECT UniqudId, RoomNumber, DeviceNumber FROM canPlate"));
    }

    CanPlateSetup* plates = nullptr;
};

TEST_P(UnacknowledgedAddressTest, CloneAddsNoPlate) {
    ClonePlateWindow* dialog = cloneWithoutBus("optAddType_1");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(env.messages.texts(),
              QStringList{notAcknowledged(QStringLiteral("Nothing was added to the project."))});
    EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Trouble"));
    EXPECT_EQ(plateRows(), QStringList{"100|4|1"});
    if (GetParam() == LostBus::PulledCable) {
        EXPECT_TRUE(bus.messages().isEmpty());
        EXPECT_EQ(bus.device(101), nullptr);
    }
    EXPECT_FALSE(gUidInUse[101]);
    EXPECT_FALSE(gAddressInUse[4][101]);
    EXPECT_EQ(WindowRegistry::loaded<ClonePlateWindow>(), dialog) << "open for another try";
}

TEST_P(UnacknowledgedAddressTest, ReplaceMissingPlateDoesNotSayAddressed) {
    project.setPlates({QStringLiteral("300|4|2|Landing|0|") + kPlateMap});
    ClonePlateWindow* dialog = cloneWithoutBus("optAddType_0");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(env.messages.texts(),
              QStringList{notAcknowledged(QStringLiteral("Nothing was changed in the project."))});
    EXPECT_EQ(plateRows(), QStringList{"300|4|2"});
    if (GetParam() == LostBus::PulledCable)
        EXPECT_EQ(bus.device(300), nullptr) << "the new plate keeps its own address";
    EXPECT_EQ(WindowRegistry::loaded<ClonePlateWindow>(), dialog);
}

TEST_P(UnacknowledgedAddressTest, CommissioningAddsNoRow) {
    env.messages.answers = {MessageAnswer::Yes};
    bus.announceSetup(100);
    ASSERT_TRUE(waitFor([] { return WindowRegistry::loaded<NewCanWindow>() != nullptr; }, 5000));
    processPendingEvents();
    auto* newCan = WindowRegistry::loaded<NewCanWindow>();
    newCan->findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("Porch"));
    loseBus();
    QTest::mouseClick(newCan->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    processPendingEvents();
    EXPECT_EQ(env.messages.texts(),
              QStringList{notAcknowledged(QStringLiteral("Nothing was added to the project."))});
    EXPECT_EQ(project.rows(QStringLiteral("SELECT count(*) FROM canPlate WHERE RoomName = 'Porch'")),
              QStringList{"0"});
    EXPECT_FALSE(gUidInUse[101]);
    EXPECT_FALSE(gAddressInUse[4][101]);
    EXPECT_EQ(newCan->setupMailbox(), QStringLiteral("2")) << "the announcement is kept for another try";
}

INSTANTIATE_TEST_SUITE_P(, UnacknowledgedAddressTest,
                         ::testing::Values(LostBus::PulledCable, LostBus::SilentInterface,
                                           LostBus::RefusedMessage, LostBus::StatusLineForAnswer),
                         [](const auto& info) { return nameOf(info.param).toStdString(); });
