// The room editor, Add Rooms, Ignore Options and Fade Rates show every caption whole in each of their
// views, in the design font and in a larger one.
#include "add_rooms_window.h"
#include "channel_window_fixture.h"
#include "common/design_font.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "fade_rates_window.h"
#include "ignore_window.h"
#include "support/clipped_text.h"

#include <QRadioButton>
#include <QTest>

using namespace kestal;

namespace {

class RoomsWindowFitTest : public test::ChannelWindowFixture, public ::testing::WithParamInterface<double> {
  protected:
    void expectFits(QWidget* window, const char* view) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << view;
        processPendingEvents();
        EXPECT_EQ(test::clippedTexts(window), QStringList()) << view;
        // To look at them as a user does.
        if (!qEnvironmentVariableIsEmpty("KESTAL_TEST_PICTURES"))
            window->grab().save(QStringLiteral("/tmp/%1_%2.png").arg(QLatin1String(view)).arg(GetParam()));
    }
};

TEST_P(RoomsWindowFitTest, EveryCaptionFits) {
    const test::ScopedFontSize font(GetParam());
    setRooms(QStringLiteral("RoomNumber, RoomName, comment"),
             {QStringLiteral("4, 'Kitchen', '0003'"), QStringLiteral("4, 'Hall', NULL")});
    setConfig(QStringLiteral("config2"), 2);
    rooms::ChannelWindow* window = open();
    ASSERT_NE(window, nullptr);
    // The duplicate warning, the Ignore Options button, a grayed flag and the curtain marks shown.
    click(QStringLiteral("Command3_1"));
    choose(QStringLiteral("cmboRoomType"), 1);
    expectFits(window, "Channel");
    click(QStringLiteral("chkChType"));
    expectFits(window, "Channel_types");
    click(QStringLiteral("cmdResize"));
    expectFits(window, "Channel_resized");
    click(QStringLiteral("cmdResize"));
    expectFits(window, "Channel_resized_again");

    click(QStringLiteral("Command10"));
    auto* addRooms = WindowRegistry::loaded<rooms::AddRoomsWindow>();
    ASSERT_NE(addRooms, nullptr);
    expectFits(addRooms, "frmAddRooms");
    QTest::mouseClick(addRooms->findChild<QRadioButton*>(QStringLiteral("Option1_1")), Qt::LeftButton);
    expectFits(addRooms, "frmAddRooms_manual");

    activate();
    click(QStringLiteral("Command8"));
    auto* ignore = WindowRegistry::loaded<rooms::IgnoreWindow>();
    ASSERT_NE(ignore, nullptr);
    expectFits(ignore, "Ignore");

    activate();
    click(QStringLiteral("cmdFade_2"));
    auto* fadeRates = WindowRegistry::loaded<rooms::FadeRatesWindow>();
    ASSERT_NE(fadeRates, nullptr);
    expectFits(fadeRates, "Advanced");
}

INSTANTIATE_TEST_SUITE_P(DesignAndLargerFont, RoomsWindowFitTest, ::testing::Values(kDesignPointSize, 12.0));

}  // namespace
