#pragma once
// The project's table Macro as the macro editor and transfers use it: one row per macro, in stored
// order (row id), the row at position p holding the clock's macro p. The editor and the transfers read
// and write only the two step texts and the comment; every statement has bound values.
#include <QList>
#include <QString>
#include <optional>

namespace kestal {

struct MacroRow {
    qint64 rowId = 0;
    QString macroNum;  // as its box shows it; empty when the field holds no value
    QString data1;     // steps 1 to 16
    QString data2;     // steps 17 to 32
    QString comment;
};

// The new step texts of one row.
struct MacroHalves {
    qint64 rowId = 0;
    QString data1;
    QString data2;
};

// Every row, in stored order; nullopt with the engine's text in `error`.
std::optional<QList<MacroRow>> readMacroRows(const QString& databasePath, QString* error);
// Writes the step texts and the comment of one row. False with the engine's text in `error`.
bool writeMacroRow(const QString& databasePath, const MacroRow& row, QString* error);
// Writes the step texts of several rows, all or nothing.
bool writeMacroHalves(const QString& databasePath, const QList<MacroHalves>& rows, QString* error);

}  // namespace kestal
