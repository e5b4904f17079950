/*
 * Drives the switch settings window through its own controls: text goes into the house and room
 * boxes, clicks go to the switches, and the tests read the effect on the other side. Bank 1
 * belongs to the house and Text1, bank 2 to the room and Text2. The window comes from the
 * registry, which the fixture empties after each test, so no number carries over. Two tests look
 * closer at a single switch: the order of its signals and the way it is painted.
 */
#include "dilswitch_window.h"
#include "dil_switch.h"

#include "common/window_registry.h"
#include "support/clipped_text.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace kestal;

namespace {

class DilswitchWindowTest : public ::testing::Test {
  protected:
    ~DilswitchWindowTest() override {
        for (QWidget* w : WindowRegistry::loadedWindows())
            WindowRegistry::unload(w);
        // Deletions put off with deleteLater run here, without an event loop, so that they do not
        // reach into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The first call in a test creates the window; later calls have to return the same one, as the
    // helpers below look it up afresh each time.
    DilswitchWindow* window() const { return WindowRegistry::instance<DilswitchWindow>(); }
    QLineEdit* box(const char* name) const {
        return window()->findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    DILSW* switchOf(int bank, int bit) const {
        return window()->findChild<DILSW*>(QStringLiteral("DILSW%1_%2").arg(bank).arg(bit));
    }
    // The bank's switches as a string, bit 7 first as the window shows them.
    QString pattern(int bank) const {
        QString shown;
        for (int bit = kDilSwitchCount - 1; bit >= 0; --bit)
            shown += QString::number(switchOf(bank, bit)->value());
        return shown;
    }
    // Releases the mouse over a switch at a fraction of its width.
    void clickSwitch(int bank, int bit, double across) {
        DILSW* control = switchOf(bank, bit);
        // A switch is 47 pixels wide, so 0.25 lands at x = 11, in the half that turns it on, and
        // 0.75 at x = 35, in the half that turns it off.
        QTest::mouseClick(control, Qt::LeftButton, {},
                          QPoint(int(control->width() * across), control->height() / 2));
    }
};

TEST_F(DilswitchWindowTest, HasTheNamedControls) {
    EXPECT_EQ(window()->objectName(), QStringLiteral("Dilswitch"));
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("Switch Settings"));
    EXPECT_EQ(window()->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("HOUSE"));
    EXPECT_EQ(window()->findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("ROOM"));
    EXPECT_EQ(window()->findChild<QCheckBox*>(QStringLiteral("Check1"))->text(), QStringLiteral("Show PCB"));
    EXPECT_EQ(box("Text1")->text(), QStringLiteral("0"));
    EXPECT_EQ(box("Text2")->text(), QStringLiteral("0"));
    // Columns of eight: bit 7 at the top, 360 twips (24 pixels) apart; house on the left, each box below.
    for (int bank : {1, 2}) {
        for (int bit = 0; bit < kDilSwitchCount; ++bit) {
            ASSERT_TRUE(switchOf(bank, bit)) << bank << "_" << bit;
            EXPECT_EQ(switchOf(bank, bit)->y() - switchOf(bank, 7)->y(), (7 - bit) * 24);
            EXPECT_EQ(switchOf(bank, bit)->size(), QSize(47, 17));
        }
    }
    EXPECT_LT(switchOf(1, 0)->x(), switchOf(2, 0)->x());
    EXPECT_GT(box("Text1")->y(), switchOf(1, 0)->y());
    EXPECT_EQ(box("Text1")->x(), switchOf(1, 0)->x());
    EXPECT_EQ(box("Text2")->x(), switchOf(2, 0)->x());
    window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    EXPECT_EQ(test::clippedTexts(window()), QStringList());
}

TEST_F(DilswitchWindowTest, NumbersShowAsSwitchPatterns) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"5", "5", "00000101"},     {"255", "255", "11111111"}, {"0", "0", "00000000"},
        {"300", "0", "00000000"},   {"256", "56", "00111000"},  {"1234", "234", "11101010"},
        {"1.5", "1.5", "00000001"}, {"abc", "0", "00000000"},
    };
    for (const auto& [typed, shown, switches] : cases) {
        window()->setHouseText(QString::fromLatin1(typed));
        window()->setRoomText(QString::fromLatin1(typed));
        EXPECT_EQ(window()->houseText(), QString::fromLatin1(shown)) << typed;
        // 256 is cut to 56, which is 32 + 16 + 8, so bits 5, 4 and 3 are on: 00111000.
        EXPECT_EQ(pattern(1), QString::fromLatin1(switches)) << typed;
        EXPECT_EQ(pattern(2), QString::fromLatin1(switches)) << typed;
    }
    window()->setHouse(5);
    window()->setRoom(300);
    EXPECT_EQ(pattern(1), QStringLiteral("00000101"));
    EXPECT_EQ(window()->roomText(), QStringLiteral("0"));
    EXPECT_EQ(pattern(2), QStringLiteral("00000000"));
}

TEST_F(DilswitchWindowTest, TypingIsTidiedKeyByKey) {
    const std::pair<const char*, const char*> cases[] = {
        {"300", "0"}, {"256", "56"}, {"1234", "234"}, {"42", "42"}};
    for (const auto& [typed, shown] : cases) {
        box("Text2")->clear();
        // The text is tidied after each key, so 1234 stands as 123 until the 4 makes it too large
        // and the 1 drops off.
        QTest::keyClicks(box("Text2"), QString::fromLatin1(typed));
        EXPECT_EQ(box("Text2")->text(), QString::fromLatin1(shown)) << typed;
        // The cursor has to stay behind the last digit, or the next key would land in the middle
        // of the number.
        EXPECT_EQ(box("Text2")->cursorPosition(), std::min<int>(3, box("Text2")->text().size()));
    }
    // The box starts at "0": typing 7 after it gives "07", which is 7.
    box("Text1")->setText(QStringLiteral("0"));
    // False moves the cursor without selecting, so the 7 is added to the 0 and does not replace
    // it.
    box("Text1")->end(false);
    QTest::keyClick(box("Text1"), Qt::Key_7);
    EXPECT_EQ(box("Text1")->text(), QStringLiteral("7"));
    EXPECT_EQ(pattern(1), QStringLiteral("00000111"));
}

TEST_F(DilswitchWindowTest, ClickingASwitchChangesTheNumber) {
    window()->setRoom(3);
    QSignalSpy roomChanged(window(), &DilswitchWindow::roomChanged);
    // Bit 7 adds 128 to 3, which gives 131; turning bit 1 off below takes 2 away and leaves 129.
    clickSwitch(2, 7, 0.25);
    EXPECT_EQ(window()->roomText(), QStringLiteral("131"));
    EXPECT_EQ(pattern(2), QStringLiteral("10000011"));
    clickSwitch(2, 1, 0.75);
    EXPECT_EQ(window()->roomText(), QStringLiteral("129"));
    EXPECT_EQ(roomChanged.count(), 2);
    EXPECT_EQ(roomChanged.last().at(0).toString(), QStringLiteral("129"));
    EXPECT_EQ(window()->houseText(), QStringLiteral("0"));
}

TEST_F(DilswitchWindowTest, ClickingTheHalfThatMatchesChangesNothing) {
    window()->setHouse(5);
    // 5 is 101 in binary, so bit 2 is on already and a click on its left half asks for the value
    // it has.
    DILSW* bit2 = switchOf(1, 2);
    QSignalSpy change(bit2, &DILSW::change);
    QSignalSpy click(bit2, &DILSW::click);
    QSignalSpy houseChanged(window(), &DilswitchWindow::houseChanged);
    clickSwitch(1, 2, 0.25);
    EXPECT_EQ(change.count(), 0);
    EXPECT_EQ(click.count(), 1);
    EXPECT_EQ(houseChanged.count(), 0);
    EXPECT_EQ(window()->houseText(), QStringLiteral("5"));
}

TEST_F(DilswitchWindowTest, AChangeComesBeforeTheClickItCompletes) {
    DILSW* control = switchOf(1, 0);
    QStringList order;
    QObject::connect(control, &DILSW::change, [&] { order << "change"; });
    QObject::connect(control, &DILSW::click, [&] { order << "click"; });
    clickSwitch(1, 0, 0.1);
    EXPECT_EQ(order, QStringList({"change", "click"}));
    // Setting the value raises nothing.
    control->setValue(0);
    // Still the two entries of the mouse click, although the value went from 1 to 0.
    EXPECT_EQ(order.size(), 2);
}

TEST_F(DilswitchWindowTest, TheLeverIsDrawnInTheLeftThirdWhenOn) {
    DILSW control;
    // At 100 pixels wide an x position is also a percentage, and y = 20 is the middle row.
    control.resize(100, 40);
    // Dark pixels on the middle row in the left third (5 % to 35 %) and in the right third short of the
    // body's right edge (65 % to 94 %).
    const auto darkPixels = [&control](int from, int to) {
        // Each grab paints the control anew, shown or not, so it reflects the value set just
        // before.
        const QImage image = control.grab().toImage();
        int dark = 0;
        for (int x = from; x <= to; ++x)
            dark += qGray(image.pixel(x, 20)) < 128 ? 1 : 0;
        return dark;
    };
    control.setValue(1);
    EXPECT_EQ(darkPixels(5, 35), 7);
    EXPECT_EQ(darkPixels(65, 94), 0);
    control.setValue(0);
    EXPECT_EQ(darkPixels(5, 35), 0);
    EXPECT_EQ(darkPixels(65, 94), 6);
    // Values other than 0 and 1 can be set; 2 is drawn like on.
    control.setValue(2);
    EXPECT_EQ(darkPixels(5, 35), 7);
}

TEST_F(DilswitchWindowTest, ShowPcbShowsThePicture) {
    auto* image = window()->findChild<QLabel*>(QStringLiteral("Image1"));
    auto* check = window()->findChild<QCheckBox*>(QStringLiteral("Check1"));
    window()->show();
    // The window is shown by now, so the picture is invisible because it is hidden itself, not
    // because its parent is.
    EXPECT_FALSE(image->isVisible());
    check->click();
    EXPECT_TRUE(image->isVisible());
    EXPECT_FALSE(image->pixmap().isNull());
    check->click();
    EXPECT_FALSE(image->isVisible());
}

TEST_F(DilswitchWindowTest, TheMainWindowsBoxesCreateTheWindowHidden) {
    showHouseInSwitchSettings(QStringLiteral("12"));
    showRoomInSwitchSettings(QStringLiteral("300"));
    // Asks for a window that exists already; window() would create one and hide a failure of the
    // two calls above.
    auto* loaded = WindowRegistry::loaded<DilswitchWindow>();
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->isVisible());
    EXPECT_EQ(loaded->houseText(), QStringLiteral("12"));
    EXPECT_EQ(pattern(1), QStringLiteral("00001100"));
    EXPECT_EQ(loaded->roomText(), QStringLiteral("0"));
    showSwitchSettings();
    EXPECT_TRUE(loaded->isVisible());
    EXPECT_EQ(WindowRegistry::byName(QStringLiteral("Dilswitch")), loaded);
}

}  // namespace
