#pragma once
// What the link-unit and DMX-gateway window tests share: opening a window as the user does, replacing
// the rows of their tables, and the memory writes that went on the bus.
#include "bootloader_state.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "database/database_test_support.h"
#include "link/hex_dump_window.h"
#include "wired_fixture.h"

#include <gtest/gtest.h>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <QGuiApplication>
#include <QListWidget>
#include <QPair>
#include <QWindow>

namespace kestal::test {

// The window shown and activated, so its activation steps have run.
template <class W>
W* openUnitWindow() {
    auto* window = WindowRegistry::instance<W>();
    window->show();
    window->activateWindow();
    waitFor([window] { return QGuiApplication::focusWindow() == window->windowHandle(); }, 1000);
    processPendingEvents();
    return window;
}

inline void selectDeviceLine(QWidget* window, const char* list, int line) {
    window->findChild<QListWidget*>(QString::fromLatin1(list))->setCurrentRow(line);
    processPendingEvents();
}

// Replaces the rows of a table: each row's values in the order of `columns`, separated by "|".
inline void setTableRows(const WiredProject& project, const QString& table, const QString& columns,
                         const QStringList& rows) {
    QString script = QStringLiteral("DELETE FROM %1;\n").arg(table);
    for (const QString& row : rows) {
        QStringList values;
        for (const QString& value : row.split(QLatin1Char('|')))
            values.append(QLatin1Char('\'') + value + QLatin1Char('\''));
        script += QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);\n").arg(table, columns, values.join(u','));
    }
    runSqliteScript(project.database(), script);
}

// The memory writes on the bus as (first address, bytes): the five-byte messages of one block and the
// message that ends it joined into one write.
inline QList<QPair<int, int>> writtenRuns(const QList<QByteArray>& messages) {
    QList<QPair<int, int>> runs;
    int lastCount = 0;
    for (const QByteArray& message : messages) {
        if (message.size() < 4 || uint8_t(message[0]) != 0x22)
            continue;
        const int address = uint8_t(message[1]) | uint8_t(message[2]) << 8;
        const int count = int(message.size()) - 3;
        if (!runs.isEmpty() && lastCount == 5 && runs.back().first + runs.back().second == address)
            runs.back().second += count;
        else
            runs.append({address, count});
        lastCount = count;
    }
    return runs;
}

// Ident ("com 8" to the unit), Show EEProm (the whole memory dumped) and Upgrade (the firmware window
// set to the type and variant) of a window showing the unit at (room, device).
inline void checkDeviceOperations(QWidget* window, const sim::SimWiredBus& bus, int room, int device,
                                  int type, int variant) {
    const qsizetype identified = bus.identified().size();
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdIdent")), Qt::LeftButton);
    EXPECT_EQ(bus.identified().size(), identified + 1);
    EXPECT_EQ(bus.identified().value(identified), quint32(room << 8 | device));
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdShowEeprom")), Qt::LeftButton);
    auto* dump = WindowRegistry::loaded<HexDumpWindow>();
    ASSERT_NE(dump, nullptr);
    EXPECT_TRUE(dump->text()->toPlainText().contains(QStringLiteral("3F0:  "))) << "1024 bytes";
    bootloader::upgradeDeviceType = bootloader::upgradeVariant = -1;
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdUpgrade")), Qt::LeftButton);
    EXPECT_EQ(bootloader::upgradeDeviceType, type);
    EXPECT_EQ(bootloader::upgradeVariant, variant);
}

}  // namespace kestal::test
