#pragma once
// Fields of the comma-separated files the program writes for spreadsheets.
#include <QString>

namespace kestal {

enum class CsvQuoting {
    WhenNeeded,  // only a field holding a comma, a double quote, CR or LF
    Always,
};

// A field the program makes itself (a number, a fixed caption): quoted as asked, inner quotes doubled.
QString csvField(const QString& text, CsvQuoting quoting);

// Text from the project (a name, a description, a comment), which may come from anyone's file. A
// spreadsheet takes a field starting with "=", "+", "-", "@", a tab or CR for a formula and runs it, so
// such a text is written with an apostrophe in front, inside quotes: the spreadsheet shows it as text.
QString csvTextField(const QString& text, CsvQuoting quoting);

}  // namespace kestal
