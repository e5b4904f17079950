#include "command_line.h"

#include "program_files.h"

namespace kestal {

namespace {

const QString kUpgradeSwitch = QStringLiteral("/UPGRADE");
const QString kMakeHexSwitch = QStringLiteral("/MKHEX");

bool runsAsDownloadedUpgrade(const QString& programFileName) {
    return programFileName == kUpgradeFileName || programFileName == kUpdateFileName;
}

}  // namespace

QString withoutEnclosingQuotes(const QString& text) {
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        return text.mid(1, text.size() - 2);
    return text;
}

CommandLine parseCommandLine(const QStringList& arguments, const QString& programFileName) {
    CommandLine line;
    const bool upgradeAsked = std::any_of(arguments.begin(), arguments.end(), [](const QString& argument) {
        return argument.compare(kUpgradeSwitch, Qt::CaseInsensitive) == 0;
    });
    if (upgradeAsked || runsAsDownloadedUpgrade(programFileName)) {
        line.mode = StartMode::Upgrade;
        return line;
    }
    // "/MKHEX" alone is the developer mode too, which then says that no hex file was named: a project
    // of that name is never what was meant.
    if (!arguments.isEmpty() && arguments.first() == kMakeHexSwitch) {
        line.mode = StartMode::MakeHex;
        line.words = arguments;
        return line;
    }
    if (!arguments.isEmpty())
        line.projectPath = withoutEnclosingQuotes(arguments.first());
    return line;
}

QString upgradeFileName(const QString& programFileName) {
    return programFileName == kUpdateFileName ? kUpdateFileName : kUpgradeFileName;
}

}  // namespace kestal
