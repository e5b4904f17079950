#pragma once
// The time-clock windows driven as a user drives them: opened as the menu opens them, against the
// simulated clock, their controls found by name, clicked, picked from and typed into. And the main
// window with the clock detected, for the Time Clock menu.
#include "clock_fixture.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "holiday_view_window.h"
#include "shell/main_window_fixture.h"
#include "sim_device_memory.h"
#include "sim_time_clock.h"
#include "support/stub_windows.h"
#include "time_clock_registration.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWindow>

namespace kestal::test {

// `Window` as `showWindow` (the menu's seam) opens it, over `Fixture`'s project and clock.
template <class Window, void (*showWindow)(), class Fixture = ClockFixture>
class ClockWindowTest : public Fixture {
  protected:
    // The holiday page labels outlive their window: each test starts without any.
    ClockWindowTest() { forgetHolidayBlockLabels(); }
    ~ClockWindowTest() override { unloadAllWindows(); }

    // Opens the window as the menu does and waits until it is the active window, so focus moves
    // between its boxes as a user's does, and its first paint has filled its lists.
    Window* open() {
        showWindow();
        Window* shown = window();
        waitFor([shown] { return QGuiApplication::focusWindow() == shown->windowHandle(); }, 1000);
        processPendingEvents();
        return shown;
    }
    Window* window() const { return WindowRegistry::loaded<Window>(); }

    template <class W = QWidget>
    W* control(const QString& name) const {
        W* found = window()->template findChild<W*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    template <class W = QWidget>
    W* control(const char* name) const {
        return control<W>(QString::fromLatin1(name));
    }
    QLineEdit* box(const char* name) const { return control<QLineEdit>(name); }
    QComboBox* combo(const char* name) const { return control<QComboBox>(name); }
    QAbstractButton* button(const QString& name) const { return control<QAbstractButton>(name); }
    QAbstractButton* button(const char* name) const { return control<QAbstractButton>(name); }
    QListWidget* list1() const { return control<QListWidget>("List1"); }
    bool enabled(const char* name) const { return control(name)->isEnabled(); }

    // Clicks a push button in its middle, a check box or option button on its box (a wide one's
    // middle may lie past its caption, where a click does nothing).
    void click(const QString& name) const {
        QAbstractButton* target = button(name);
        const QPoint box(target->height() / 2, target->height() / 2);
        QTest::mouseClick(target, Qt::LeftButton, {},
                          qobject_cast<QPushButton*>(target) ? target->rect().center() : box);
    }
    void click(const char* name) const { click(QString::fromLatin1(name)); }
    // Picks an entry as a click in the drop-down list does.
    void choose(const char* name, const QString& entry) const {
        QComboBox* list = combo(name);
        const int index = list->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    // Clicks line `line` of List1.
    void clickLine(int line) const {
        QListWidget* list = list1();
        ASSERT_LT(line, list->count());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(line)).center());
    }
    static QStringList lines(const QListWidget* list) {
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown.append(list->item(i)->text());
        return shown;
    }
    // The lines of List1.
    QStringList lines() const { return lines(list1()); }
    QStringList entries(const char* name) const {
        QStringList shown;
        const QComboBox* list = combo(name);
        for (int i = 0; i < list->count(); ++i)
            shown.append(list->itemText(i));
        return shown;
    }
    // Replaces the text of a box by typing.
    void retype(QLineEdit* edit, const QString& text) const {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
};

// The main window over the default project with the time clock's subsystem registered and a clock
// behind the cable, for the Time Clock menu.
class TimeClockMenuFixture : public MainWindowFixture {
  protected:
    TimeClockMenuFixture() { registerTimeClockSubsystem(); }

    // Puts the clock behind the cable and loads the main window, which detects it.
    MainWindow* loadWithClock() {
        sim::addTimeClock(cable.sim, memory);
        setConfig(QStringLiteral("config2"), 1);
        return loadMainWindow();
    }

    SimulatedCable cable;
    sim::SimDeviceMemory memory{cable.sim, kDefaultWriteGuard};
};

}  // namespace kestal::test
