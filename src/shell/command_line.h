#pragma once
// What the program is asked to do by its arguments. The first argument names a project database (a
// path in one pair of double quotes, as a file manager may pass it, loses them); "/UPGRADE" anywhere
// swaps in the downloaded upgrade; "/MKHEX" first runs the developer mode that scrambles a firmware
// file (named by a later argument). Switches are whole arguments, never parts of one.
#include <QString>
#include <QStringList>

namespace kestal {

enum class StartMode { Normal, Upgrade, MakeHex };

struct CommandLine {
    StartMode mode = StartMode::Normal;
    // Normal: the project database named, empty for the default one.
    QString projectPath;
    // MakeHex: the arguments, in order, for the developer mode's scan.
    QStringList words;
};

// `arguments` come without the program's own name; `programFileName` is the executable's file name.
CommandLine parseCommandLine(const QStringList& arguments, const QString& programFileName);

// The downloaded upgrade to swap in: "kivoUpdate" when the program runs under that name, else
// "kivoUpgrade".
QString upgradeFileName(const QString& programFileName);

// The text with one pair of enclosing double quotes removed, when it has them.
QString withoutEnclosingQuotes(const QString& text);

}  // namespace kestal
